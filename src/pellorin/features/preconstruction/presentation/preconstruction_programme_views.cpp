/*
 * Draws the programme's summary figures, estimator workload grid and tender cards, and provides
 * the date field with its picker. The two tables are single painted widgets: setRows stores the
 * rows, derives counts or colours from them, updates the size and schedules a repaint, and
 * paintEvent then draws from that stored state. In the card table the same rectangle functions
 * serve painting, clicks and tooltips, so what is drawn and what reacts stay in the same place.
 * Clicks leave it as signals with a row index, which refers to the rows of the latest setRows
 * call. The tiles and the date button are built from ordinary child widgets whose text is
 * rewritten when a value is set.
 */
#include "features/preconstruction/presentation/preconstruction_programme_views.h"
#include <QCoreApplication>
#include "model/preconstruction/data/preconstruction_logging.h"
#include "async/detach.h"

#include "core/values/date_forms.h"
#include "core/theme/board_palette.h"
#include "core/theme/contrast.h"
#include "core/values/en_gb_format.h"
#include "shared/kit/buttons.h"
#include "shared/kit/dialogs.h"
#include "shared/kit/material_symbols.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include "core/theme/metrics.h"

namespace pellorin::preconstruction {

namespace preconstruction_programme_views {
namespace {

// Palette entries converted once, for the colours that several painters below share; colours
// needed in one or two places are converted where they are used.
const QColor ink = QColor::fromRgba(boardpalette::ink);
const QColor muted = QColor::fromRgba(boardpalette::muted);
const QColor border = QColor::fromRgba(boardpalette::border);
const QColor softBorder = QColor::fromRgba(boardpalette::softBorder);
const QColor headerFill = QColor::fromRgba(boardpalette::headerFill);
const QColor evenWeek = QColor::fromRgba(boardpalette::evenWeek);
const QColor oddWeek = QColor::fromRgba(boardpalette::oddWeek);
const QColor amber = QColor::fromRgba(boardpalette::warning);

// Pixel measures of the workload grid. sizeHint and paintEvent both build on them, so a change
// here moves the drawing and the reserved space together.
constexpr int workloadNameWidth = 200;
constexpr int workloadWeekWidth = 76;
constexpr int workloadHeader = 34;
constexpr int workloadLine = 32;

// Mixes the colour with white and stays opaque: a share of 0 gives white, 1 gives the colour
// itself. A channel of 0.2 at a share of 0.16 becomes 1 - 0.8 * 0.16 = 0.872. Being opaque, the
// result can be handed to the contrast check as the real background.
QColor tint(const QColor &colour, qreal share) {
    return QColor::fromRgbF(1 - (1 - colour.redF()) * share, 1 - (1 - colour.greenF()) * share,
                            1 - (1 - colour.blueF()) * share);
}

// Works on its own copy, so the caller's colour keeps its alpha.
QColor withAlpha(QColor colour, qreal alpha) {
    colour.setAlphaF(alpha);
    return colour;
}

// Scales each channel towards black: a share of 0.18 keeps 82% of it, so 0.5 becomes 0.41. The
// source's alpha is not carried over.
QColor shadedToBlack(const QColor &colour, qreal share) {
    return QColor::fromRgbF(colour.redF() * (1 - share), colour.greenF() * (1 - share), colour.blueF() * (1 - share));
}

// Sizes are in pixels because the text goes into boxes with fixed pixel heights; family and other
// attributes come from the base font.
QFont sizedFont(const QFont &base, int pixelSize, bool bold) {
    QFont font = base;
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

// Leaves the year out, for week headings and the start of a range whose end shows it.
QString weekDayMonth(const QDate &day) { return formatDatePattern(day, u"d MMM"); }
QString fullDate(const QDate &day) { return formatDateMedium(day); }

void drawProgrammeSymbol(QPainter &painter, const QRectF &box, QStringView name, const QColor &colour, int pixelSize) {
    // An unknown symbol name that yields no glyph draws nothing, and the painter is left
    // untouched.
    const QString glyph = materialSymbol(name);
    if (glyph.isEmpty()) {
        return;
    }
    // The symbol font and pen must not leak: drawChip goes on to draw its text in the font its
    // caller had set.
    painter.save();
    painter.setFont(materialSymbolFont(pixelSize));
    painter.setPen(colour);
    painter.drawText(box, Qt::AlignCenter, glyph);
    painter.restore();
}

// A chip: an icon and one line cut with an ellipsis.
void drawChip(QPainter &painter, const QRect &box, QStringView symbol, const QString &text, const QColor &colour) {
    painter.save();
    painter.setPen(QPen(softBorder, 1));
    painter.setBrush(QColor::fromRgba(boardpalette::chipFill));
    // Moving the edges in by half a pixel puts the one-pixel outline on whole pixels and keeps it
    // inside the box.
    painter.drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    drawProgrammeSymbol(painter, QRectF(box.left() + 4, box.top(), 18, box.height()), symbol, colour, 14);
    // The text starts 24 pixels in, clear of the icon, which takes the pixels from 4 to 22, and
    // stops 6 short of the right edge. An 88-pixel chip leaves 58 for text.
    const QRect textBox = box.adjusted(24, 0, -6, 0);
    painter.setPen(colour);
    painter.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft,
                     painter.fontMetrics().elidedText(text, Qt::ElideRight, textBox.width()));
    painter.restore();
}

} // namespace
} // namespace preconstruction_programme_views

using namespace preconstruction_programme_views;

// Labels are compared exactly, including case, so a reworded or differently capitalised label
// falls through to the general colour at the end.
QColor programmeStatusColour(const QString &label) {
    if (label == QLatin1String("Tender submitted")) {
        return QColor::fromRgba(boardpalette::stageSubmitted);
    }
    if (label == QLatin1String("Internal review")) {
        return QColor::fromRgba(boardpalette::stageInternalReview);
    }
    if (label == QLatin1String("Estimating")) {
        return QColor::fromRgba(boardpalette::stageEstimating);
    }
    return QColor::fromRgba(boardpalette::stageOther);
}

// Date button -------------------------------------------------------------------------------------

ProgrammeDateButton::ProgrammeDateButton(QString label, std::optional<QDate> date, QString symbol, QWidget *parent)
    : QWidget(parent), m_label(std::move(label)), m_date(date) {
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(insets::flush);
    layout->setSpacing(space::tight);
    m_button = outlinedButton(QString(), symbol);
    m_button->setObjectName(QStringLiteral("programmeDateButton"));
    // Reads m_label because the label parameter was moved from in the initialiser list and no
    // longer holds the text.
    m_clear = symbolButton(QStringLiteral("close"), QStringLiteral("Clear ") + m_label);
    layout->addWidget(m_button, 1);
    layout->addWidget(m_clear);
    // The picker is a coroutine, so the click starts it detached and returns at once. The
    // application object, not this widget, is passed as its context; pick checks for itself
    // whether the widget still exists.
    connect(m_button, &QPushButton::clicked, this,
            [this] { async::detach(pick(), QCoreApplication::instance(), lcPreconstruction); });
    connect(m_clear, &QToolButton::clicked, this, [this] {
        // setDate emits nothing, so a clear by the user has to announce the change itself. The
        // date is stored first, so a listener that calls date() already sees it empty.
        setDate(std::nullopt);
        Q_EMIT changed(std::nullopt);
    });
    refresh();
}

// Updates the value and the display silently; a dialog can fill the field from code without
// setting off its own changed handler.
void ProgrammeDateButton::setDate(std::optional<QDate> date) {
    m_date = date;
    refresh();
}

void ProgrammeDateButton::refresh() {
    // Brings the text and the clear button into line with m_date; whatever changes the date has to
    // call this afterwards.
    m_button->setText(m_label + (m_date ? QStringLiteral(" · ") + fullDate(*m_date) : QStringLiteral(" · Not set")));
    m_clear->setVisible(m_date.has_value());
}

QCoro::Task<> ProgrammeDateButton::pick() {
    // The widget can be destroyed while the picker is open. The guarded pointer becomes null in
    // that case, and it is tested before any member is touched after the wait.
    QPointer<ProgrammeDateButton> self(this);
    DatePickerOptions options;
    options.helpText = m_label;
    // The picker opens on the current date of the field, or on today when none is set.
    const std::optional<QDate> picked = co_await showPellorinDatePicker(this, m_date.value_or(QDate::currentDate()),
                                                                        QDate(2020, 1, 1), QDate(2100, 1, 1), options);
    // A dismissed picker gives no date and leaves the field as it was, without a signal; clearing
    // is done only by the clear button.
    if (!self || !picked) {
        co_return;
    }
    setDate(*picked);
    Q_EMIT changed(*picked);
}

// Summary tiles -----------------------------------------------------------------------------------

namespace preconstruction_programme_views {
namespace {

// One figure's card: a caption over a value, with a coloured strip along the bottom. The caller
// creates the value label and keeps a pointer for updating it, while the layout makes the label a
// child of the tile, which then deletes it.
class SummaryTile : public QWidget {
public:
    SummaryTile(const QString &label, QColor accent, QLabel *value) : m_accent(accent) {
        setAttribute(Qt::WA_StyledBackground, false);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(space::groups, space::items, space::groups, space::groups);
        layout->setSpacing(space::tight);
        auto *caption = new QLabel(label);
        caption->setObjectName(QStringLiteral("summaryLabel"));
        QPalette palette = caption->palette();
        palette.setColor(QPalette::WindowText, muted);
        caption->setPalette(palette);
        value->setPalette(palette);
        // Starts from the palette just assigned and replaces only the text colour, so the figure
        // stands out against the muted caption.
        QPalette strong = value->palette();
        strong.setColor(QPalette::WindowText, ink);
        value->setPalette(strong);
        value->setFont(sizedFont(value->font(), 24, true));
        layout->addWidget(caption);
        layout->addWidget(value);
        setMinimumHeight(92);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(softBorder, 1));
        painter.setBrush(QColor::fromRgba(boardpalette::surface));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_accent);
        // The accent strip is 4 pixels high, ends 6 above the bottom edge and is inset 16 on both
        // sides, so it follows the tile's width.
        painter.drawRoundedRect(QRectF(16, height() - 10, width() - 32, 4), 2, 2);
    }

private:
    QColor m_accent;
};

} // namespace
} // namespace preconstruction_programme_views

ProgrammeSummaryTiles::ProgrammeSummaryTiles(QWidget *parent) : QWidget(parent) {
    m_grid = new QGridLayout(this);
    m_grid->setContentsMargins(insets::flush);
    m_grid->setSpacing(space::items);
    // The order here is the order of the indexes in setSummary and of the texts from values(). A
    // tile moved or inserted needs the same change in setSummary, or figures appear under the
    // wrong captions.
    const QList<QPair<QString, QColor>> tiles{
        {QStringLiteral("Live tenders"), QColor::fromRgba(boardpalette::liveTenders)},
        {QStringLiteral("Due in 14 days"), QColor::fromRgba(boardpalette::dueSoon)},
        {QStringLiteral("Projected tender pipeline value"), QColor::fromRgba(boardpalette::pipelineValue)},
        {QStringLiteral("Estimator unallocated"), QColor::fromRgba(boardpalette::unallocated)}};
    for (const auto &[label, accent] : tiles) {
        auto *value = new QLabel(QStringLiteral("0"));
        m_values.append(value);
        m_tiles.append(new SummaryTile(label, accent, value));
    }
    // Adding the tiles to the grid also makes them children of this widget; until this call they
    // have no parent.
    arrange(false);
}

void ProgrammeSummaryTiles::setSummary(const ProgrammeSummary &summary) {
    m_values.at(0)->setText(QString::number(summary.liveTenders));
    m_values.at(1)->setText(QString::number(summary.dueInFourteenDays));
    m_values.at(2)->setText(programmeMoney(summary.pipelineValue));
    m_values.at(3)->setText(QString::number(summary.estimatorUnallocated));
}

QStringList ProgrammeSummaryTiles::values() const {
    QStringList texts;
    for (const QLabel *value : m_values) {
        texts.append(value->text());
    }
    return texts;
}

void ProgrammeSummaryTiles::arrange(bool wrapped) {
    // Recorded here so that resizeEvent can tell whether the arrangement really has to change.
    m_wrapped = wrapped;
    // The tiles leave the grid before they are placed again, otherwise the layout would hold a
    // second entry for the same widget.
    for (QWidget *tile : m_tiles) {
        m_grid->removeWidget(tile);
    }
    for (int i = 0; i < m_tiles.size(); ++i) {
        // In one line, tile i goes to column i. Wrapped, tile 2 goes to row 1, column 0 and tile 3
        // to row 1, column 1.
        m_grid->addWidget(m_tiles.at(i), wrapped ? i / 2 : 0, wrapped ? i % 2 : i);
    }
    for (int column = 0; column < 4; ++column) {
        // Columns 2 and 3 are empty when wrapped. Their stretch goes back to 0, or they would keep
        // half the width and squeeze the tiles to the left.
        m_grid->setColumnStretch(column, wrapped && column > 1 ? 0 : 1);
    }
}

void ProgrammeSummaryTiles::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    const bool wrap = width() < wrapWidth;
    // Rearranges only when the width crosses the limit: 849 wraps, 850 does not. Other resizes
    // leave the grid alone.
    if (wrap != m_wrapped) {
        arrange(wrap);
    }
}

// Workload ----------------------------------------------------------------------------------------

EstimatorWorkloadTable::EstimatorWorkloadTable(QWidget *parent) : QWidget(parent) {
    // The size hint is the minimum width and extra width is welcome; the height is fixed by the
    // number of lines.
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
}

void EstimatorWorkloadTable::setRows(QList<PreconstructionProgrammeRow> rows, const QDateTime &windowStart) {
    m_rows = std::move(rows);
    m_weeks = programmeWindowWeeks(windowStart);
    m_names = programmeWorkloadNames(m_rows);
    // A missing or blank estimator on even one row means that the last of the workload names is
    // the unallocated line. Both this function and paintEvent depend on that position.
    m_unallocatedLast = std::any_of(m_rows.begin(), m_rows.end(), [](const auto &row) {
        return !row.estimator || row.estimator->trimmed().isEmpty();
    });
    // Builds one list per name with one count per week, in the order of m_names and m_weeks.
    // paintEvent indexes the three together without checks, so they must be rebuilt as a set.
    m_counts.clear();
    for (qsizetype line = 0; line < m_names.size(); ++line) {
        const bool unallocated = m_unallocatedLast && line == m_names.size() - 1;
        QList<int> counts;
        for (const QDate &week : m_weeks) {
            // Each week is counted from midnight at the start of its date.
            const QDateTime at(week, QTime(0, 0));
            // The unallocated line needs its own count, since its label is not an estimator's name
            // that could be matched against the rows.
            counts.append(unallocated ? unallocatedTenderCountForWeek(m_rows, at)
                                      : estimatorTenderCountForWeek(m_rows, m_names.at(line), at));
        }
        m_counts.append(counts);
    }
    // The number of lines may have changed, so the enclosing layout has to ask for the size again
    // before the repaint.
    updateGeometry();
    update();
}

// Gives -1 when the line or the week is out of range, which cannot be mistaken for a real count of
// 0.
int EstimatorWorkloadTable::count(int line, int week) const { return m_counts.value(line).value(week, -1); }

QSize EstimatorWorkloadTable::sizeHint() const {
    // The extra pixel in each direction leaves room for the closing lines. With ten weeks and
    // three names this is 961 by 131.
    return {workloadNameWidth + programmeWeekCount * workloadWeekWidth + 1,
            workloadHeader + int(m_names.size()) * workloadLine + 1};
}

void EstimatorWorkloadTable::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Spare width is shared among the weeks, but a column never gets narrower than its minimum. At
    // 1200 pixels and ten weeks each gets 100; at 900 it stays at 76 and not 70.
    const int weekWidth = std::max(workloadWeekWidth, (width() - workloadNameWidth) / programmeWeekCount);
    painter.fillRect(QRect(0, 0, width(), workloadHeader), headerFill);
    painter.setFont(sizedFont(font(), 12, true));
    painter.setPen(QColor::fromRgba(boardpalette::onBar));
    painter.drawText(QRect(12, 0, workloadNameWidth - 12, workloadHeader), Qt::AlignVCenter | Qt::AlignLeft,
                     QStringLiteral("Estimator"));
    for (int w = 0; w < m_weeks.size(); ++w) {
        painter.drawText(QRect(workloadNameWidth + w * weekWidth, 0, weekWidth, workloadHeader), Qt::AlignCenter,
                         QStringLiteral("w/c ") + weekDayMonth(m_weeks.at(w)));
    }
    const EstimatorColours colours(m_rows);
    for (int line = 0; line < m_names.size(); ++line) {
        const int top = workloadHeader + line * workloadLine;
        const bool unallocated = m_unallocatedLast && line == m_names.size() - 1;
        // The unallocated line takes colour 0 directly; the others are looked up by name.
        const QColor colour = unallocated ? boardpalette::estimatorColour(0)
                                          : boardpalette::estimatorColour(colours.index(m_names.at(line)));
        painter.fillRect(QRect(0, top, width(), workloadLine),
                         line % 2 == 0 ? QColor::fromRgba(boardpalette::surface) : evenWeek);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawEllipse(QRectF(12, top + workloadLine / 2.0 - 4, 8, 8));
        painter.setPen(ink);
        painter.setFont(sizedFont(font(), 13, true));
        const QRect nameBox(28, top, workloadNameWidth - 34, workloadLine);
        painter.drawText(nameBox, Qt::AlignVCenter | Qt::AlignLeft,
                         painter.fontMetrics().elidedText(m_names.at(line), Qt::ElideRight, nameBox.width()));
        for (int w = 0; w < m_weeks.size(); ++w) {
            const int value = m_counts.at(line).at(w);
            // A 40 by 22 box centred in its column: a column of 100 pixels leaves 30 on either
            // side.
            const QRectF cell(workloadNameWidth + w * weekWidth + (weekWidth - 40) / 2.0, top + 5, 40,
                              workloadLine - 10);
            // A week without tenders gets a plain box with grey outline and figure, so that the
            // busy weeks stand out in colour.
            const QColor ground = value == 0 ? QColor::fromRgba(boardpalette::surface) : tint(colour, 0.16);
            painter.setPen(value == 0 ? QPen(border, 1) : QPen(withAlpha(colour, 0.72), 1));
            painter.setBrush(ground);
            painter.drawRoundedRect(cell, 8, 8);
            // A count in the estimator's hue, deepened where the pale tint leaves it too faint to read.
            painter.setPen(value == 0 ? muted : contrast::readableInk(colour, ground));
            painter.drawText(cell, Qt::AlignCenter, QString::number(value));
        }
        painter.setPen(QPen(softBorder, 1));
        painter.drawLine(0, top + workloadLine, width(), top + workloadLine);
    }
}

// Tender cards ------------------------------------------------------------------------------------

ProgrammeTableView::ProgrammeTableView(QWidget *parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMouseTracking(true);
}

void ProgrammeTableView::setRows(QList<PreconstructionProgrammeRow> rows, const QDateTime &windowStart,
                                 const EstimatorColours &colours) {
    // The rows must be stored before the height is set below, because sizeHint reads their number.
    m_rows = std::move(rows);
    m_windowStart = windowStart;
    // Keeps one colour per row, at the same index as in m_rows. The colour table comes from the
    // caller, so it can cover more rows than the ones shown here.
    m_colours.clear();
    for (const PreconstructionProgrammeRow &row : m_rows) {
        m_colours.append(boardpalette::estimatorColour(colours.index(row.estimator)));
    }
    // The view is as tall as its cards need: three rows give 36 + 3 * 124 = 408 pixels, none
    // leaves just the header.
    setFixedHeight(sizeHint().height());
    update();
}

// While disabled, the edit and archive symbols are drawn pale and mouseReleaseEvent emits nothing;
// the tooltips go on working.
void ProgrammeTableView::setActionsEnabled(bool enabled) {
    m_actionsEnabled = enabled;
    update();
}

QSize ProgrammeTableView::sizeHint() const { return {900, headerHeight + int(m_rows.size()) * cardHeight}; }

QRect ProgrammeTableView::cardRect(int index) const {
    // Each row owns a band of cardHeight, and 4 pixels are taken off above and below, which leaves
    // an 8-pixel gap between cards. Row 0 starts at 40 and is 116 high.
    return QRect(0, headerHeight + index * cardHeight, width(), cardHeight).adjusted(0, 4, 0, -4);
}

QRect ProgrammeTableView::barArea(int index) const {
    const QRect card = cardRect(index);
    // The details take the left 30% and the timeline the rest. The header, the buttons and
    // paintCard compute the same share, so a new split has to be made in each of them.
    const int left = int(width() * 0.3);
    return QRect(left, card.top(), width() - left, card.height()).adjusted(0, 1, -1, -1);
}

std::optional<QRectF> ProgrammeTableView::barRect(int index) const {
    const std::optional<ProgrammeBarSpan> span = programmeBarSpan(m_rows.at(index), m_windowStart);
    // No span for this window means no bar: nothing is painted and no bar tooltip appears. The
    // index itself must be valid, as it is not checked here.
    if (!span) {
        return std::nullopt;
    }
    const QRect area = barArea(index);
    // Converting to qreal first avoids whole-number division, which would reduce the fraction to
    // 0. In an area 700 pixels wide covering 70 days, day 14 starts 140 pixels in and 21 days are
    // 210 wide.
    const qreal left = area.left() + qreal(span->startDay) / span->totalDays * area.width();
    // A very short tender still gets a visible bar. This may carry it past the right edge of the
    // area, where paintBar's clipping cuts it off.
    const qreal width = std::max<qreal>(qreal(span->dayCount) / span->totalDays * area.width(), minimumBarWidth);
    return QRectF(left, area.center().y() - 13, width, 26);
}

QRect ProgrammeTableView::editButtonRect(int index) const {
    const QRect card = cardRect(index);
    // Measured back from the split, so the buttons stay at the right end of the details. At a
    // width of 1000, edit covers 236 to 262 and archive 266 to 292, which is 8 pixels before the
    // timeline.
    return QRect(int(width() * 0.3) - 64, card.top() + 8, 26, 26);
}

QRect ProgrammeTableView::archiveButtonRect(int index) const { return editButtonRect(index).translated(30, 0); }

QString ProgrammeTableView::barTooltip(int index) const {
    const PreconstructionProgrammeRow &row = m_rows.at(index);
    return row.estimator.value_or(QStringLiteral("Unallocated")) + QStringLiteral(" · ") +
           weekDayMonth(row.startDate().date()) + QStringLiteral(" to ") + fullDate(row.returnAt.date());
}

void ProgrammeTableView::paintEvent(QPaintEvent *event) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect exposed = event->rect();
    // The header is redrawn only when the exposed area reaches it; scrolling further down skips
    // it.
    if (exposed.top() < headerHeight) {
        const int left = int(width() * 0.3);
        painter.fillRect(QRect(0, 0, width(), headerHeight), headerFill);
        painter.setPen(QColor::fromRgba(boardpalette::onBar));
        painter.setFont(sizedFont(font(), 12, true));
        painter.drawText(QRect(12, 0, left - 12, headerHeight), Qt::AlignVCenter | Qt::AlignLeft,
                         QStringLiteral("Tender details"));
        const QList<QDate> weeks = programmeWindowWeeks(m_windowStart);
        const qreal weekWidth = qreal(width() - left) / weeks.size();
        for (int w = 0; w < weeks.size(); ++w) {
            painter.drawText(QRectF(left + w * weekWidth, 0, weekWidth, headerHeight), Qt::AlignCenter,
                             weekDayMonth(weeks.at(w)));
        }
    }
    // Turns the exposed strip into a range of rows. From 300 to 600, (300 - 36) / 124 = 2 and (600
    // - 36) / 124 = 4, so cards 2 to 4 are drawn. With no rows, last is -1 and the loop does not
    // run.
    const int first = std::max(0, (exposed.top() - headerHeight) / cardHeight);
    const int last = std::min(int(m_rows.size()) - 1, (exposed.bottom() - headerHeight) / cardHeight);
    m_lastPainted = 0;
    for (int i = first; i <= last; ++i) {
        paintCard(painter, i);
        ++m_lastPainted;
    }
}

void ProgrammeTableView::paintCard(QPainter &painter, int index) const {
    const PreconstructionProgrammeRow &row = m_rows.at(index);
    const QRect card = cardRect(index);
    painter.save();
    painter.setPen(QPen(softBorder, 1));
    painter.setBrush(QColor::fromRgba(boardpalette::surface));
    painter.drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);

    const int left = int(width() * 0.3);
    const QRect edit = editButtonRect(index);
    const QRect archive = archiveButtonRect(index);

    // Status pill, right-aligned before the two buttons.
    const QColor statusColour = programmeStatusColour(row.statusLabel);
    // The font has to be set before the label is measured, or the pill would be sized for other
    // text.
    painter.setFont(sizedFont(painter.font(), 11, true));
    // A long status is held to a third of the details column and cut with an ellipsis, so it
    // cannot push the name out. With 300 pixels of details, the pill is at most 100 wide and the
    // name keeps at least 108.
    const int pillWidth = std::min(painter.fontMetrics().horizontalAdvance(row.statusLabel) + 16, left / 3);
    const QRect pill(edit.left() - 8 - pillWidth, card.top() + 10, pillWidth, 22);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(statusColour, 0.10));
    painter.drawRoundedRect(pill, 11, 11);
    painter.setPen(statusColour);
    painter.drawText(pill, Qt::AlignCenter,
                     painter.fontMetrics().elidedText(row.statusLabel, Qt::ElideRight, pill.width() - 8));

    const QColor actionInk = m_actionsEnabled ? ink : border;
    drawProgrammeSymbol(painter, edit, u"edit", actionInk, 18);
    drawProgrammeSymbol(painter, archive, u"archive", actionInk, 18);

    painter.setPen(ink);
    painter.setFont(sizedFont(painter.font(), 14, true));
    // The name ends 8 pixels before the pill, so it gains room when the status is short.
    const QRect nameBox(card.left() + 12, card.top() + 8, pill.left() - card.left() - 20, 26);
    painter.drawText(nameBox, Qt::AlignVCenter | Qt::AlignLeft,
                     painter.fontMetrics().elidedText(row.name, Qt::ElideRight, nameBox.width()));
    painter.setPen(muted);
    painter.setFont(sizedFont(painter.font(), 12, false));
    const QRect scopeBox(card.left() + 12, card.top() + 36, left - 24, 18);
    painter.drawText(scopeBox, Qt::AlignVCenter | Qt::AlignLeft,
                     painter.fontMetrics().elidedText(row.scope, Qt::ElideRight, scopeBox.width()));

    painter.setFont(sizedFont(painter.font(), 11, false));
    // Three chips share the column after 12 pixels of margin on each side and two gaps of 6: 300
    // pixels give (300 - 36) / 3 = 88 each.
    const int chipWidth = (left - 24 - 12) / 3;
    const auto chip = [&](int line, int column) {
        return QRect(card.left() + 12 + column * (chipWidth + 6), card.top() + 58 + line * 28, chipWidth, 24);
    };
    drawChip(painter, chip(0, 0), u"payments", programmeMoney(row.value), ink);
    // A tender without an estimator is picked out in the warning colour.
    drawChip(painter, chip(0, 1), u"person", row.estimator.value_or(QStringLiteral("Unallocated")),
             row.estimator ? ink : amber);
    drawChip(painter, chip(0, 2), u"today", QString::number(row.durationWeeks) + QStringLiteral(" weeks"), ink);
    drawChip(painter, chip(1, 0), u"flag", fullDate(row.returnAt.date()), ink);
    drawChip(painter, chip(1, 1), u"event",
             row.proposedStartDate ? QStringLiteral("SOS ") + fullDate(*row.proposedStartDate)
                                   : QStringLiteral("SOS not set"),
             ink);
    drawChip(painter, chip(1, 2), u"event",
             row.proposedHandoverDate ? QStringLiteral("H/O ") + fullDate(*row.proposedHandoverDate)
                                      : QStringLiteral("H/O not set"),
             ink);
    // The card's fonts and pens are dropped before the bar is painted, so paintBar starts from the
    // painter's state at the call.
    painter.restore();
    paintBar(painter, index);
}

void ProgrammeTableView::paintBar(QPainter &painter, int index) const {
    const QRect area = barArea(index);
    painter.save();
    // Keeps the glow and any part of the bar beyond the timeline from spilling into the details or
    // the card's edge.
    painter.setClipRect(area);
    const qreal weekWidth = qreal(area.width()) / programmeWeekCount;
    for (int w = 0; w < programmeWeekCount; ++w) {
        const QRectF column(area.left() + w * weekWidth, area.top(), weekWidth, area.height());
        painter.fillRect(column, w % 2 == 0 ? evenWeek : oddWeek);
        painter.setPen(QPen(softBorder, 1));
        painter.drawLine(column.topLeft(), column.bottomLeft());
    }
    painter.setPen(QPen(border, 1));
    painter.drawLine(QPointF(area.left(), area.center().y()), QPointF(area.right(), area.center().y()));
    const std::optional<QRectF> bar = barRect(index);
    if (bar) {
        const PreconstructionProgrammeRow &row = m_rows.at(index);
        const QColor colour = m_colours.at(index);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // A soft shadow made of three faint layers, largest first and moved down 3 pixels. They
        // overlap towards the middle, so the colour grows stronger close to the bar.
        for (int blur = 3; blur >= 1; --blur) {
            painter.setBrush(withAlpha(colour, 0.08));
            painter.drawRoundedRect(bar->adjusted(-blur, -blur + 3, blur, blur + 3), 9 + blur, 9 + blur);
        }
        // The bar's label is white: a hue too light for it starts the shading a little deeper, so
        // the label reads from the bar's first pixel.
        const QColor onBar = QColor::fromRgba(boardpalette::onBar);
        QLinearGradient fill(bar->topLeft(), bar->topRight());
        fill.setColorAt(0, contrast::readableFace(colour, [&onBar](const QColor &) { return onBar; }));
        fill.setColorAt(1, shadedToBlack(colour, 0.18));
        painter.setBrush(fill);
        painter.drawRoundedRect(*bar, 9, 9);
        painter.setPen(onBar);
        // Narrow bars leave the text out and show only the flag; the tooltip still gives the
        // estimator and the dates.
        if (bar->width() >= 120) {
            painter.setFont(sizedFont(painter.font(), 11, true));
            // The 24 pixels on the right are kept for the flag, which begins 20 pixels before the
            // bar's end.
            const QRectF label = bar->adjusted(10, 0, -24, 0);
            painter.drawText(label, Qt::AlignVCenter | Qt::AlignLeft,
                             painter.fontMetrics().elidedText(
                                 row.estimator.value_or(QStringLiteral("Unallocated")) + QStringLiteral(" · ") +
                                     QString::number(row.durationWeeks) + QStringLiteral("w"),
                                 Qt::ElideRight, int(label.width())));
        }
        drawProgrammeSymbol(painter, QRectF(bar->right() - 20, bar->top(), 18, bar->height()), u"flag",
                            QColor::fromRgba(boardpalette::onBar), 14);
    }
    painter.restore();
}

void ProgrammeTableView::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton || !m_actionsEnabled) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const QPoint at = event->position().toPoint();
    // The header test below is needed as well as the index test: integer division rounds towards
    // zero, so y = 10 gives (10 - 36) / 124 = 0 and would count as the first row.
    const int index = (at.y() - headerHeight) / cardHeight;
    if (at.y() < headerHeight || index < 0 || index >= m_rows.size()) {
        return;
    }
    // Only the two buttons react; a click elsewhere on the card does nothing.
    if (editButtonRect(index).contains(at)) {
        Q_EMIT editRequested(index);
    } else if (archiveButtonRect(index).contains(at)) {
        Q_EMIT archiveRequested(index);
    }
}

bool ProgrammeTableView::event(QEvent *event) {
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QPoint at = help->pos();
        const int index = (at.y() - headerHeight) / cardHeight;
        QString tip;
        // The index is checked before the rectangles are used, because barRect reads the row and
        // needs a valid one.
        if (at.y() >= headerHeight && index >= 0 && index < m_rows.size()) {
            if (editButtonRect(index).contains(at)) {
                tip = QStringLiteral("Edit programme");
            } else if (archiveButtonRect(index).contains(at)) {
                tip = QStringLiteral("Archive tender");
            } else if (const auto bar = barRect(index); bar && bar->contains(at)) {
                tip = barTooltip(index);
            }
        }
        // Over an empty spot, a tip still showing from a previous target is taken away.
        if (tip.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), tip, this);
        }
        return true;
    }
    return QWidget::event(event);
}

} // namespace pellorin::preconstruction
