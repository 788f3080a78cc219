/*
 * Draws the pieces a portfolio review is put together from: framed sections, coloured tiles, a
 * wide table and a project row. Tiles, table cells and project rows are painted by hand, and what
 * is reserved for them is worked out from font metrics beforehand, so the measuring and painting
 * code must keep the same fonts, gaps and padding. The card functions turn labels, counts and
 * pence into the lines of a ReviewTile. A ReportTable shows either the empty state or a
 * ReportTableCanvas, which measures its columns while the table sizes the scroll area around it.
 */
#include "features/reports/presentation/portfolio_performance_page/portfolio_review_pieces.h"

#include "core/theme/contrast.h"
#include "core/theme/metrics.h"
#include "core/theme/portfolio_palette.h"
#include "features/reports/domain/portfolio_texts.h"
#include "shared/kit/flow_layout.h"
#include "shared/kit/material_symbols.h"
#include "shared/kit/text_labels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace pellorin::reports::portfolio_review_pieces {

namespace {

constexpr int sectionRadius = 18;
constexpr int tilePadding = 14;
constexpr int lineGap = 4;
constexpr int markSpace = 10; // an accent bar's or a dot's room
constexpr int cellPadding = 12;
constexpr int fittedFloorPoints = 11; // the size a large line steps down to at most before it is cut

// fromRgba keeps the alpha held in a palette value; the QColor constructor that takes a QRgb would
// ignore it.
QColor tileRgb(QRgb value) { return QColor::fromRgba(value); }

QFont fontOf(const QFont &base, int points, QFont::Weight weight) {
    QFont font(base);
    font.setPointSize(points);
    font.setWeight(weight);
    return font;
}

// Alpha runs from 0 to 255, so the tile's fill at 20 is about 8 percent of its hue and its border
// at 90 about 35 percent.
QColor tintOf(QColor colour, int alpha) {
    colour.setAlpha(alpha);
    return colour;
}

// The rectangle is drawn in by half a pixel on each side so that the one-pixel border falls within
// whole pixels and is not cut at the widget's edge: a width of 190 runs from 0.5 to 189.5.
// Antialiasing stays on for whatever the caller paints next.
void paintPanel(QPainter &painter, const QRectF &rect, QColor fill, QColor border, qreal radius) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(border, 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

QString moneyOf(qint64 pence) { return portfolio_texts::moneyOfPence(pence); }

} // namespace

// The content comes in without needing a parent: adding it to the layout makes it a child of this
// card, which then deletes it. One content widget can therefore serve only one card.
SectionCard::SectionCard(const QString &title, const QString &subtitle, QWidget *content, QWidget *parent)
    : QFrame(parent), m_title(title) {
    setObjectName(QStringLiteral("portfolioSection"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(insets::panel);
    layout->setSpacing(space::tight);
    layout->addWidget(tintedLabel(title, 17, QFont::Black, tileRgb(portfoliopalette::title)));
    layout->addWidget(tintedLabel(subtitle, 10, QFont::Normal, tileRgb(portfoliopalette::muted)));
    layout->addSpacing(space::items);
    layout->addWidget(content);
}

void SectionCard::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    paintPanel(painter, rect(), tileRgb(portfoliopalette::surface), tileRgb(portfoliopalette::border), sectionRadius);
}

// A width above 0 fixes the tile at that width; 0 lets it expand sideways. The height is fixed
// either way, and is worked out in the body from m_lines, because the lines parameter has been
// moved from by then.
ReviewTile::ReviewTile(int width, QColor colour, Mark mark, QList<TileLine> lines, bool tinted, QWidget *parent)
    : QWidget(parent), m_width(width), m_colour(colour), m_mark(mark), m_lines(std::move(lines)), m_tinted(tinted) {
    setObjectName(QStringLiteral("portfolioTile"));
    if (m_width > 0) {
        setFixedWidth(m_width);
    }
    setSizePolicy(m_width > 0 ? QSizePolicy::Fixed : QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(contentHeight());
}

QStringList ReviewTile::texts() const {
    QStringList texts;
    for (const TileLine &line : m_lines) {
        texts << line.text;
    }
    return texts;
}

// Adds up exactly the steps paintEvent takes down the tile: padding, the bar's room, then each
// line with a gap between lines but none after the last. Change one and the other must follow, or
// the last line is cut or left floating.
int ReviewTile::contentHeight() const {
    int height = 2 * tilePadding + (m_mark == Mark::bar ? markSpace : 0);
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        height += lineHeight(i);
        height += i > 0 ? lineGap : 0;
    }
    return height;
}

// A wrapping line is measured in the width it will be painted in: a 190-pixel tile leaves 190 - 28
// = 162, and a dot narrows the first line further. Without a fixed width there is nothing to
// measure against, so a line marked to wrap then counts as a single line, as it does in
// paintEvent.
int ReviewTile::lineHeight(qsizetype index) const {
    const TileLine &line = m_lines.at(index);
    const QFontMetrics metrics(fontOf(font(), line.points, line.weight));
    if (!line.wraps || m_width <= 0) {
        return metrics.height();
    }
    const int room = m_width - 2 * tilePadding - (index == 0 && m_mark == Mark::dot ? markSpace + space::related : 0);
    return metrics.boundingRect(QRect(0, 0, room, QWIDGETSIZE_MAX), Qt::TextWordWrap, line.text).height();
}

QSize ReviewTile::sizeHint() const { return {m_width > 0 ? m_width : 160, contentHeight()}; }
QSize ReviewTile::minimumSizeHint() const { return {m_width > 0 ? m_width : 120, contentHeight()}; }

void ReviewTile::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    // The tint is nearly transparent, so the opaque surface goes down first with the border, and
    // the tint is laid over it one pixel in to leave that border uncovered.
    const QColor fill = m_tinted ? tintOf(m_colour, 20) : tileRgb(portfoliopalette::emptySurface);
    paintPanel(painter, rect(), tileRgb(portfoliopalette::surface), tintOf(m_colour, 90), radius::card);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), radius::card - 1, radius::card - 1);
    int y = tilePadding;
    if (m_mark == Mark::bar) {
        painter.setBrush(m_colour);
        painter.drawRoundedRect(QRectF(tilePadding, y, 28, 4), 2, 2);
        y += markSpace;
    }
    const int left = tilePadding;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const TileLine &line = m_lines.at(i);
        const QFont lineFont = fontOf(font(), line.points, line.weight);
        const QFontMetrics metrics(lineFont);
        int x = left;
        if (i == 0 && m_mark == Mark::dot) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(m_colour);
            painter.drawEllipse(QRectF(x, y + (metrics.height() - markSpace) / 2.0, markSpace, markSpace));
            x += markSpace + space::related;
        }
        // Taken from the widget's real width, since m_width is 0 for a tile that stretches.
        const int room = width() - x - tilePadding;
        if (line.wraps && m_width > 0) {
            painter.setFont(lineFont);
            painter.setPen(
                contrast::readableInk(line.colour, contrast::laidOver(fill, tileRgb(portfoliopalette::surface))));
            const int height = lineHeight(i);
            painter.drawText(QRect(x, y, room, height), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, line.text);
            y += height + lineGap;
            continue;
        }
        // A line wider than the tile steps down in size (two points, a large line to 11) before it is
        // cut, so that a fallback text ("No dated returns") or an outcome's value reads whole.
        QFont shownFont = lineFont;
        // The lower of 11 and two points under the line's own size: a 16-point value may step down
        // through 15 to 11, while an 11-point line stops at 9 and an 8-point one at 6. The loop
        // ends as soon as the text fits; at the floor, elidedText cuts what is still too long.
        const int floor = std::min(fittedFloorPoints, line.points - 2);
        for (int points = line.points; points > floor && QFontMetrics(shownFont).horizontalAdvance(line.text) > room;) {
            shownFont = fontOf(font(), --points, line.weight);
        }
        painter.setFont(shownFont);
        // A line in the tile's own hue (an outcome's label, a coverage figure) keeps that hue, deepened
        // where it would not read on the tint it stands on.
        painter.setPen(
            contrast::readableInk(line.colour, contrast::laidOver(fill, tileRgb(portfoliopalette::surface))));
        painter.drawText(QRect(x, y, room, metrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetrics(shownFont).elidedText(line.text, Qt::ElideRight, room));
        // Steps by the height of the unshrunk font, which is what contentHeight counted, so a line
        // that was made smaller does not pull the ones below it upwards.
        y += metrics.height() + lineGap;
    }
}

// The label wraps within the fixed 190 pixels and makes the tile taller, while the value stays on
// one line and shrinks from 16 points to at most 11. The label is put in capitals before the tile
// is built because capitals are wider and must be the text that is measured.
ReviewTile *metricCard(const QString &label, const QString &value, QColor accent) {
    return new ReviewTile(190, accent, ReviewTile::Mark::bar,
                          {{label.toUpper(), 8, QFont::Bold, tileRgb(portfoliopalette::muted), true},
                           {value, 16, QFont::Black, tileRgb(portfoliopalette::title)}});
}

ReviewTile *stageCard(const QString &label, int count, qint64 valuePence, QColor colour) {
    return new ReviewTile(180, colour, ReviewTile::Mark::dot,
                          {{QString::number(count), 18, QFont::Black, tileRgb(portfoliopalette::title)},
                           {label, 10, QFont::DemiBold, tileRgb(portfoliopalette::body)},
                           {moneyOf(valuePence), 10, QFont::Normal, tileRgb(portfoliopalette::muted)}});
}

// Width 0 leaves the tile to share its row with its neighbours, so both lines rely on shrinking
// and the ellipsis instead of on wrapping.
ReviewTile *outcomeTile(const QString &label, int count, qint64 valuePence, QColor colour) {
    return new ReviewTile(0, colour, ReviewTile::Mark::none,
                          {{label, 10, QFont::Bold, colour},
                           {QString::number(count) + QStringLiteral(" projects · ") + moneyOf(valuePence), 11,
                            QFont::DemiBold, tileRgb(portfoliopalette::title)}});
}

QColor coverageColour(double share) {
    if (share >= 0.9) {
        return tileRgb(portfoliopalette::good);
    }
    return share >= 0.6 ? tileRgb(portfoliopalette::watch) : tileRgb(portfoliopalette::poor);
}

// A total of 0 counts as a share of 0, which avoids the division and reads "0 of 0 · 0%" in the
// lowest colour. 17 of 20 gives 0.85, so "17 of 20 · 85%" in the watch colour. The colour follows
// the unrounded share: 897 of 1000 prints as 90% but is still below 0.9.
ReviewTile *coverageCard(const QString &label, int count, int total) {
    const double share = total == 0 ? 0 : double(count) / total;
    const QColor colour = coverageColour(share);
    const QString figure = QString::number(count) + QStringLiteral(" of ") + QString::number(total) +
                           QStringLiteral(" · ") + QString::number(qRound(share * 100)) + QStringLiteral("%");
    return new ReviewTile(
        220, colour, ReviewTile::Mark::none,
        {{label, 10, QFont::DemiBold, tileRgb(portfoliopalette::body)}, {figure, 14, QFont::Black, colour}});
}

// The cards keep the order of the list. The host is returned without a parent, so the caller has
// to place it in a layout or own it.
QWidget *cardFlow(const QList<QWidget *> &cards, int gap) {
    auto *host = new QWidget;
    auto *flow = new FlowLayout(host, gap);
    flow->setContentsMargins(insets::flush);
    for (QWidget *card : cards) {
        flow->addWidget(card);
    }
    return host;
}

EmptyReportState::EmptyReportState(QWidget *parent) : QFrame(parent) {
    setObjectName(QStringLiteral("emptyReportState"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(insets::panel);
    layout->addWidget(tintedLabel(QStringLiteral("No records fall within this reporting period."), 10, QFont::Normal,
                                  tileRgb(portfoliopalette::muted)));
}

void EmptyReportState::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    paintPanel(painter, rect(), tileRgb(portfoliopalette::emptySurface), tileRgb(portfoliopalette::border),
               radius::card);
}

// The height depends on the number of rows alone, one rowHeight each plus one for the headings: 12
// rows make 13 * 52 = 676 pixels. That is why a later change of font measures the widths again but
// leaves the height.
ReportTableCanvas::ReportTableCanvas(QStringList headings, QList<QStringList> rows, QWidget *parent)
    : QWidget(parent), m_headings(std::move(headings)), m_rows(std::move(rows)) {
    setObjectName(QStringLiteral("reportTable"));
    measure();
    setFixedHeight(tableHeight());
}

void ReportTableCanvas::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    // The cells are drawn in the font the widget ends up with (the sheet's, once it is polished in
    // its page), so their widths are measured again in it.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        measure();
        updateGeometry();
        update();
    }
}

// Each column asks for its widest text plus 12 pixels on either side, held within its limits. A
// widest text of 80 pixels asks for 104, which stands in a later column but becomes 130 in the
// first; one of 300 asks for 324 and is held to 250 in the first and 190 elsewhere, where the
// ellipsis takes over. The three fonts and the capitals must match paintEvent. The list is cleared
// first because this runs again on font and style changes.
void ReportTableCanvas::measure() {
    m_natural.clear();
    const QFontMetrics heading(fontOf(font(), 8, QFont::Bold));
    const QFontMetrics first(fontOf(font(), 10, QFont::DemiBold));
    const QFontMetrics other(fontOf(font(), 10, QFont::Normal));
    for (qsizetype c = 0; c < m_headings.size(); ++c) {
        int wanted = heading.horizontalAdvance(m_headings.at(c).toUpper());
        for (qsizetype r = 0; r < m_rows.size(); ++r) {
            wanted = std::max(wanted, (c == 0 ? first : other).horizontalAdvance(cellText(int(r), int(c))));
        }
        wanted += 2 * cellPadding;
        m_natural << (c == 0 ? std::clamp(wanted, firstMin, firstMax) : std::clamp(wanted, otherMin, otherMax));
    }
}

int ReportTableCanvas::naturalWidth() const {
    int total = 0;
    for (int width : m_natural) {
        total += width;
    }
    return total;
}

// The row must exist, but the column may lie past the end of a short row. Texts beyond the last
// heading are never asked for, as both measuring and painting count columns by the headings.
QString ReportTableCanvas::cellText(int row, int column) const {
    const QStringList &texts = m_rows.at(row);
    return column < texts.size() ? texts.at(column) : portfolio_texts::dash;
}

QSize ReportTableCanvas::sizeHint() const { return {naturalWidth(), tableHeight()}; }
QSize ReportTableCanvas::minimumSizeHint() const { return {naturalWidth(), tableHeight()}; }

// Whole pixels left over go one each to the leading columns, so the widths add up exactly to the
// widget's. With 100 spare pixels over 7 columns, each gets 14 and the first two one more: 2 * 15
// + 5 * 14 = 100. When the widget is no wider than its natural width, the natural widths stand.
QList<int> ReportTableCanvas::columnWidths() const {
    // The room beyond the natural widths goes to the columns evenly, so the table fills its space.
    QList<int> widths = m_natural;
    const int extra = width() - naturalWidth();
    if (extra > 0 && !widths.isEmpty()) {
        for (qsizetype c = 0; c < widths.size(); ++c) {
            widths[c] += extra / int(widths.size()) + (c < extra % widths.size() ? 1 : 0);
        }
    }
    return widths;
}

void ReportTableCanvas::paintEvent(QPaintEvent *event) {
    QPainter painter(this);
    const QList<int> widths = columnWidths();
    // The table keeps the section card's white under its rows wherever it lies, its ink being dark.
    painter.fillRect(rect(), tileRgb(portfoliopalette::surface));
    painter.fillRect(QRect(0, 0, width(), rowHeight), tileRgb(portfoliopalette::headingRow));
    const QFont headingFont = fontOf(font(), 8, QFont::Bold);
    const QFont firstFont = fontOf(font(), 10, QFont::DemiBold);
    const QFont otherFont = fontOf(font(), 10, QFont::Normal);
    // Draws one row of cells for the headings and the records alike. It leaves its own font and
    // pen set on the painter.
    auto drawRow = [&](int y, const std::function<QString(int)> &text, bool heading) {
        int x = 0;
        for (int c = 0; c < int(widths.size()); ++c) {
            const QFont cellFont = heading ? headingFont : (c == 0 ? firstFont : otherFont);
            painter.setFont(cellFont);
            painter.setPen(tileRgb(heading ? portfoliopalette::muted : portfoliopalette::title));
            const QRect cell(x + cellPadding, y, widths.at(c) - 2 * cellPadding, rowHeight);
            painter.drawText(cell, Qt::AlignLeft | Qt::AlignVCenter,
                             QFontMetrics(cellFont).elidedText(text(c), Qt::ElideRight, cell.width()));
            x += widths.at(c);
        }
    };
    drawRow(
        0, [&](int c) { return m_headings.at(c).toUpper(); }, true);
    // Only rows near the area to repaint are drawn. Row r starts at (r + 1) * 52, below the
    // headings, hence the - 1. For an area from y 260 to 519, firstRow is 260 / 52 - 1 = 4 and
    // lastRow is 519 / 52 + 1 = 10, which is exclusive, so rows 4 to 9 are drawn, the last being
    // one to spare.
    const int firstRow = std::max(0, event->rect().top() / rowHeight - 1);
    const int lastRow = std::min(int(m_rows.size()), event->rect().bottom() / rowHeight + 1);
    painter.setPen(QPen(tileRgb(portfoliopalette::border), 1));
    for (int r = firstRow; r < lastRow; ++r) {
        const int y = (r + 1) * rowHeight;
        // Set again for each row, because drawRow has left the text colour on the painter.
        painter.setPen(QPen(tileRgb(portfoliopalette::border), 1));
        painter.drawLine(0, y, width(), y);
        drawRow(
            y, [&](int c) { return cellText(r, c); }, false);
    }
}

ReportTable::ReportTable(QStringList headings, QList<QStringList> rows, QWidget *parent)
    : QWidget(parent), m_rowCount(int(rows.size())) {
    setObjectName(QStringLiteral("portfolioReportTable"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(insets::flush);
    // m_canvas and m_scroll stay null on this path. isEmptyState reads that, and fitHeight returns
    // early because of it. The row count was taken in the initialiser list, before the rows are
    // moved into the canvas.
    if (rows.isEmpty()) {
        layout->addWidget(new EmptyReportState);
        return;
    }
    m_canvas = new ReportTableCanvas(std::move(headings), std::move(rows));
    m_scroll = new QScrollArea;
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The canvas grows with the viewport, which gives columnWidths its spare room, but does not go
    // below its minimumSizeHint, the natural width, so a narrow space brings up the sideways
    // scrollbar. No vertical bar is needed since fitHeight makes the area as tall as the whole
    // table.
    m_scroll->setWidgetResizable(true);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->setWidget(m_canvas);
    m_scroll->viewport()->setAutoFillBackground(false);
    layout->addWidget(m_scroll);
    fitHeight();
}

void ReportTable::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    fitHeight();
}

// Runs at construction and on each resize, since a change of width can bring the scrollbar in or
// take it away. Without the extra height the bar would cover part of the last row. A table exactly
// as wide as its space gets none.
void ReportTable::fitHeight() {
    if (!m_canvas) {
        return;
    }
    // The sideways scrollbar takes its room under the rows only when the table is wider than its space.
    const bool wider = m_canvas->naturalWidth() > width();
    const int bar = wider ? m_scroll->horizontalScrollBar()->sizeHint().height() : 0;
    m_scroll->setFixedHeight(m_canvas->tableHeight() + bar);
}

FinancialProjectRow::FinancialProjectRow(QString name, QString detail, QList<QPair<QString, QString>> values,
                                         QWidget *parent)
    : QWidget(parent), m_name(std::move(name)), m_detail(std::move(detail)), m_values(std::move(values)) {
    setObjectName(QStringLiteral("financialProjectRow"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(sizeHint().height());
}

QStringList FinancialProjectRow::values() const {
    QStringList texts;
    for (const auto &[caption, value] : m_values) {
        texts << value;
    }
    return texts;
}

QSize FinancialProjectRow::sizeHint() const {
    const int height = QFontMetrics(fontOf(font(), 11, QFont::Bold)).height() +
                       QFontMetrics(fontOf(font(), 9, QFont::Normal)).height() + lineGap + 2 * tilePadding;
    return {560, height};
}

QSize FinancialProjectRow::minimumSizeHint() const { return {360, sizeHint().height()}; }

void FinancialProjectRow::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    paintPanel(painter, rect(), tileRgb(portfoliopalette::emptySurface), tileRgb(portfoliopalette::border),
               radius::card);
    const int inner = width() - 2 * tilePadding;
    // The name takes three shares and each figure one. At 700 pixels with four figures, inner is
    // 672 and a share 96: the name column starts at 14, the figures at 302, 398, 494 and 590, and
    // the last share ends at 686, one padding from the edge. With no figures the divisor is still
    // 3.
    const int share = inner / (3 + int(m_values.size()));
    const QFont nameFont = fontOf(font(), 11, QFont::Bold);
    const QFont smallFont = fontOf(font(), 9, QFont::Normal);
    const QFont captionFont = fontOf(font(), 7, QFont::Bold);
    const QFont valueFont = fontOf(font(), 10, QFont::DemiBold);
    // Draws one line, cut to its room, and returns the y at which the line below it starts, so
    // name and detail, or caption and value, stack by their own font heights.
    auto line = [&](const QFont &lineFont, QRgb colour, const QString &text, int x, int y, int room) {
        const QFontMetrics metrics(lineFont);
        painter.setFont(lineFont);
        painter.setPen(tileRgb(colour));
        painter.drawText(QRect(x, y, room, metrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(text, Qt::ElideRight, room));
        return y + metrics.height() + lineGap;
    };
    const int nameRoom = 3 * share - space::items;
    const int next = line(nameFont, portfoliopalette::title, m_name, tilePadding, tilePadding, nameRoom);
    line(smallFont, portfoliopalette::muted, m_detail, tilePadding, next, nameRoom);
    int x = tilePadding + 3 * share;
    for (const auto &[caption, value] : m_values) {
        const int below = line(captionFont, portfoliopalette::muted, caption.toUpper(), x, tilePadding, share - 6);
        line(valueFont, portfoliopalette::title, value, x, below, share - 6);
        x += share;
    }
}

QWidget *managementActions() {
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("managementActions"));
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(insets::flush);
    layout->setSpacing(space::related);
    layout->addWidget(tintedLabel(QStringLiteral("Management controls carried into the report"), 12, QFont::Bold,
                                  tileRgb(portfoliopalette::title)));
    for (const char *text : {"Review count conversion and value conversion separately.",
                             "Review client and workstream performance alongside sample size.",
                             "Escalate tenders priced below the company margin target.",
                             "Keep live, submitted and provisional values separate from secured work.",
                             "Review monthly output against weighted and rolling three-month targets."}) {
        // The row and its labels have no parent until addLayout hands them to the panel. The
        // stretch of 1 gives the text the spare width and leaves the icon its own size, aligned
        // with the top of the text.
        auto *row = new QHBoxLayout;
        row->setSpacing(space::related);
        auto *icon = new QLabel;
        icon->setPixmap(
            materialPixmap(u"check_circle", tileRgb(portfoliopalette::accent), 16, panel->devicePixelRatioF()));
        row->addWidget(icon, 0, Qt::AlignTop);
        row->addWidget(tintedLabel(QString::fromUtf8(text), 10, QFont::Normal, tileRgb(portfoliopalette::body)), 1);
        layout->addLayout(row);
    }
    return panel;
}

} // namespace pellorin::reports::portfolio_review_pieces
