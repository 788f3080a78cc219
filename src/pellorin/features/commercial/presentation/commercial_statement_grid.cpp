/*
 * Shows the lines of one section of a commercial statement as a table of editable rows, and builds
 * the row widgets when they come near the visible area. The panel keeps one Slot per line, which
 * starts with a placeholder; a zero-delay timer swaps the placeholders near the view for rows, and
 * a pass that built some is followed by another after the layout. Edits in a row leave through the
 * callbacks, and the changed line comes in again through setLines() and setLine(), which update
 * what differs. Header, rows and totals share one set of column widths: their needs together set
 * the grid's least width, and their cells are then fixed to the common widths.
 */
#include "features/commercial/presentation/commercial_statement_grid.h"

#include "async/detach.h"
#include "core/theme/commercial_palette.h"
#include "core/theme/metrics.h"
#include "core/theme/pellorin_theme.h"
#include "core/values/instant.h"
#include "model/commercial/data/commercial_logging.h"
#include "model/commercial/domain/commercial_approval_status.h"
#include "model/commercial/domain/commercial_journal.h"
#include "model/commercial/domain/commercial_money.h"
#include "model/commercial/domain/commercial_statement_text.h"
#include "features/commercial/presentation/commercial_view_parts.h"
#include "shared/kit/buttons.h"
#include "shared/kit/material_symbols.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QJsonValue>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace pellorin {

namespace {

constexpr int kGridRowHeight = 46;
// This is both the least height of a built row and the placeholder height of a line with neither
// journal nor client status.
constexpr int kDataRowMinimumHeight = 96;
constexpr int kDataRowWithCardsHeight = 160;
// Rows built at most in one pass; a pass that built some looks again once they are laid out.
constexpr int kRowsPerPass = 24;
constexpr int kPillWidth = 122;
constexpr int kTooltipDelay = 550;

// The item count of a line's internal estimate when it has one that is not empty.
std::optional<qsizetype> csgEstimateItems(const QMap<QString, VariationResourceEstimate> &estimates,
                                          const CommercialLine &line) {
    // The iterator is compared with cend() before it is read, and a line without a source action
    // has no estimate even if the map held an empty key. An empty estimate gives nullopt and not
    // 0, which makes setEstimateItems() hide the button instead of showing a zero.
    const auto found = estimates.constFind(line.sourceActionId);
    if (line.sourceActionId.isEmpty() || found == estimates.cend() || found->isEmpty()) {
        return std::nullopt;
    }
    return found->items.size();
}

QLabel *csgText(const QString &text, const QString &role = {}) {
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    if (!role.isEmpty()) {
        setStyleRole(label, "textRole", role);
    }
    return label;
}

QWidget *csgDivider() {
    auto *divider = new QWidget;
    divider->setFixedHeight(1);
    setStyleRole(divider, "surface", QStringLiteral("divider"));
    return divider;
}

QHBoxLayout *csgRowLayout(QWidget *row) {
    // The cells stand edge to edge, so the widths given to them add up across the row, and the
    // header, the lines and the totals keep the same column edges.
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(insets::flush);
    layout->setSpacing(space::none);
    return layout;
}

// A register's row of pills and figures: the label above the amount.
QWidget *csgPill(const QString &label, QLabel *&value) {
    auto *pill = new QWidget;
    // At least the pill's width, wider for a larger amount so that it shows whole.
    pill->setMinimumWidth(kPillWidth);
    // Fixed keeps the pill at its size hint, which grows with the amount, and stops the layout
    // from stretching it when the header is wide.
    pill->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    pill->setAttribute(Qt::WA_StyledBackground);
    setStyleRole(pill, "surface", QStringLiteral("lightTile"));
    auto *column = new QVBoxLayout(pill);
    column->setContentsMargins(insets::chip);
    column->setSpacing(space::none);
    column->addWidget(csgText(label, QStringLiteral("caption")));
    // Handed back by reference so the panel can update the amount later; the pill owns the label.
    value = csgText(QString(), QStringLiteral("title"));
    column->addWidget(value);
    return pill;
}

// The height a line's row is expected to take, held by its placeholder until it is built: the
// journal's cards make a row taller.
int csgPlaceholderHeight(const CommercialLine &line) {
    // A line with a journal entry or a client status gets 160, one with neither 96.
    // buildRowsInView() finds the lines in view by the geometry of these places, and a height that
    // turns out different is put right by the pass that follows the layout.
    return line.communicationJournal.isEmpty() && line.clientStatus.isEmpty() ? kDataRowMinimumHeight
                                                                              : kDataRowWithCardsHeight;
}

void csgSetText(QLabel *label, const QString &text) {
    if (label->text() != text) {
        label->setText(text);
    }
}

// The cells of a grid row, each with the first column it covers and how many: a cell of the totals
// row covers several columns (its units are theirs together).
struct CsgCell {
    QWidget *widget;
    int first;
    int count;
};

QList<CsgCell> csgCells(const QWidget *row) {
    QList<CsgCell> cells;
    // Recovers which columns each cell covers from the stretch factors that
    // addCommercialGridCell() stored. This works as long as the stretch of a cell is the sum of
    // the units of whole columns: a cell with stretch 24 takes columns until their units reach 24.
    // A null row, or one without a box layout, gives an empty list.
    const auto *layout = qobject_cast<const QBoxLayout *>(row ? row->layout() : nullptr);
    if (!layout) {
        return cells;
    }
    int column = 0;
    for (int i = 0; i < layout->count() && column < 12; ++i) {
        QWidget *cell = layout->itemAt(i)->widget();
        int units = layout->stretch(i);
        // Spacers and nested layouts have no widget, and an item without stretch has no units, so
        // neither uses up a column.
        if (!cell || units <= 0) {
            continue;
        }
        const int first = column;
        // The bound of 12 keeps the index inside kCommercialGridUnits if the stretches of a row
        // add up to more than the columns have.
        while (units > 0 && column < 12) {
            units -= kCommercialGridUnits[column++];
        }
        cells.append({cell, first, column - first});
    }
    return cells;
}

// Widens `needs` so that every cell of `row` has the room it needs: a cell over several columns that
// needs more than they do together gives the difference to the widest of them.
void csgAddNeeds(const QWidget *row, QList<int> &needs) {
    // Needs are raised and not lowered, so the call can be repeated for row after row and ends
    // with the widest demand of each column. As an example, two columns with needs of 90 and 60
    // have 150 together; a cell over both that needs 200 adds the other 50 to the one with more
    // units.
    for (const CsgCell &cell : csgCells(row)) {
        // Asks for the hint and not for minimumWidth(), because placeColumns() fixes the cell's
        // width and that would return the last width set.
        const int needed = cell.widget->minimumSizeHint().width();
        int together = 0;
        int widest = cell.first;
        for (int c = cell.first; c < cell.first + cell.count; ++c) {
            together += needs[c];
            if (kCommercialGridUnits[c] > kCommercialGridUnits[widest]) {
                widest = c;
            }
        }
        if (needed > together) {
            needs[widest] += needed - together;
        }
    }
}

constexpr int kPickIconSize = 16;

// A dense field of the grid whose least width is what it typically holds (`sample`: an amount to the
// penny, a short reference) in the style's padding, and the room of an icon at its end when it has
// one: the columns then give every field room for its usual text, and no more.
class CsgField : public QLineEdit {
public:
    explicit CsgField(QString sample, int icon = 0) : m_sample(std::move(sample)), m_icon(icon) {
        setStyleRole(this, "density", QStringLiteral("grid"));
    }
    // Measures the sample in the field's current font, adds margins and icon room, then lets the
    // style add its frame and padding through sizeFromContents(). The larger of this and the line
    // edit's own minimum counts, so a sample can widen a field but not squeeze it. The height
    // stays that of the base class.
    QSize minimumSizeHint() const override {
        const QSize base = QLineEdit::minimumSizeHint();
        QStyleOptionFrame option;
        initStyleOption(&option);
        const QMargins margins = textMargins();
        const int text = fontMetrics().horizontalAdvance(m_sample) + margins.left() + margins.right() +
                         (m_icon > 0 ? m_icon + space::related : 0) + space::tight;
        const QSize needed = style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(text, base.height()), this);
        return {std::max(base.width(), needed.width()), base.height()};
    }

private:
    QString m_sample;
    int m_icon;
};

// A line's comment: a grid field at least two lines tall whose hint, when it is empty, wraps onto
// its lines, so the whole hint reads in the column's share of the grid (one line of it would be cut
// after a word); a narrow column gives the field the further lines its hint needs. What is typed
// stays one line from the top, as in the other fields.
class CsgNoteField : public CsgField {
public:
    explicit CsgNoteField(QString sample) : CsgField(std::move(sample)) { setAlignment(Qt::AlignLeft | Qt::AlignTop); }
    QSize sizeHint() const override { return tall(CsgField::sizeHint()); }
    QSize minimumSizeHint() const override { return tall(CsgField::minimumSizeHint()); }

protected:
    void resizeEvent(QResizeEvent *event) override {
        CsgField::resizeEvent(event);
        const QRect room = hintRoom();
        // The rectangle is 100000 high so that the width alone decides the wrapping, and at least
        // 1 wide because a very narrow field can leave no room at all.
        const int needed = fontMetrics()
                               .boundingRect(QRect(room.topLeft(), QSize(std::max(1, room.width()), 100000)),
                                             int(Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap), placeholderText())
                               .height();
        // Rounds up to whole lines: with a line spacing of 15, a hint 31 high needs (31 + 14) / 15
        // = 3 lines. The result is at least 2.
        const int lines = std::max(2, (needed + fontMetrics().lineSpacing() - 1) / fontMetrics().lineSpacing());
        // updateGeometry() makes the layout ask for the hints again, which can bring another
        // resize. A change of height alone leaves the wrapping width and so the line count as they
        // are, and the comparison ends the round there.
        if (lines != m_lines) {
            m_lines = lines;
            updateGeometry();
        }
    }
    void paintEvent(QPaintEvent *event) override {
        // A line edit draws its placeholder on a single line, so an empty field is painted here in
        // full. As soon as there is text the base class paints again.
        if (!text().isEmpty() || placeholderText().isEmpty()) {
            CsgField::paintEvent(event);
            return;
        }
        // The frame as the style draws it, then the hint wrapped; a caret while the field has focus.
        QPainter painter(this);
        QStyleOptionFrame option;
        initStyleOption(&option);
        style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
        painter.setPen(palette().color(QPalette::PlaceholderText));
        painter.drawText(hintRoom(), int(Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap), placeholderText());
        // The base class has not painted, so the caret has to be drawn too. cursorRect() is wider
        // than the caret itself, hence the line of one pixel at its centre.
        if (hasFocus()) {
            const QRect caret = cursorRect();
            painter.fillRect(QRect(caret.center().x(), caret.top(), 1, caret.height()),
                             palette().color(QPalette::Text));
        }
    }

private:
    // The same rectangle serves the measuring in resizeEvent() and the drawing in paintEvent(). If
    // the two differed, the hint could wrap into more lines than the field has height for.
    QRect hintRoom() const {
        QStyleOptionFrame option;
        initStyleOption(&option);
        return style()
            ->subElementRect(QStyle::SE_LineEditContents, &option, this)
            .marginsRemoved(textMargins())
            .adjusted(space::hairline, space::hairline, -space::hairline, 0);
    }
    // The base size already holds one line, so the further ones are added: a height of 30 with a
    // line spacing of 15 and three lines becomes 60.
    QSize tall(QSize size) const { return {size.width(), size.height() + (m_lines - 1) * fontMetrics().lineSpacing()}; }

    int m_lines = 2;
};

// Holds the grid and scrolls it across when the panel is narrower than the grid's cells need; its
// height follows the grid's, so only the page scrolls up and down.
class CsgSidewaysScroll : public QScrollArea {
public:
    explicit CsgSidewaysScroll(QWidget *content) {
        setObjectName(QStringLiteral("gridScroll"));
        setFrameShape(QFrame::NoFrame);
        // The content fills the viewport while there is room and stops shrinking at its minimum
        // width, which fitGridWidth() sets; from there on the horizontal bar takes over.
        setWidgetResizable(true);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setStyleRole(this, "surface", QStringLiteral("clear"));
        // The scroll area takes ownership of the content. This has to come before fitHeight(),
        // which reads widget().
        setWidget(content);
        content->installEventFilter(this);
        fitHeight();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        // A LayoutRequest reaches the content when its layout has to be worked out again, for
        // instance after a placeholder was swapped for a taller row, and the fixed height then has
        // to follow.
        if (watched == widget() && event->type() == QEvent::LayoutRequest) {
            fitHeight();
        }
        return QScrollArea::eventFilter(watched, event);
    }
    void resizeEvent(QResizeEvent *event) override {
        QScrollArea::resizeEvent(event);
        fitHeight();
    }

private:
    // The height is the content's hint, plus the bar's height when the bar is needed: content 400
    // high and at least 1300 wide, in an area 1000 wide with a bar of 14, gives 414. Without the
    // extra, the bar would take its room from the last row.
    void fitHeight() {
        const bool across = width() < widget()->minimumWidth();
        const int height = widget()->sizeHint().height() + (across ? horizontalScrollBar()->sizeHint().height() : 0);
        // The second test catches a height that matches by chance but has not been fixed yet.
        // Leaving an unchanged height alone also ends the round of resizes that setFixedHeight()
        // starts.
        if (height != this->height() || minimumHeight() != height) {
            setFixedHeight(height);
        }
    }
};

constexpr int kDescriptionColumn = 1;

// Shares `width` among the columns `sharing` marks by their units, a column whose share falls short
// of its need taking its need; the last column takes the rounding.
void csgShareByUnits(const QList<int> &needs, const QList<bool> &sharing, int width, QList<int> &widths) {
    // Example with three sharing columns of 10 units each, a width of 300 and needs of 50, 150 and
    // 50: each share is 100, the second falls short and is held at 150, and the 150 left gives the
    // other two 75 each. A column held at its need is not released again, so the loop ends after
    // at most one round per column and a last check.
    QList<bool> atNeed(12, false);
    int left = width;
    int units = 0;
    // A column at its need leaves the others less to share, so look again until no share falls short.
    for (bool changed = true; changed;) {
        changed = false;
        left = width;
        units = 0;
        for (int c = 0; c < 12; ++c) {
            if (!sharing[c]) {
                continue;
            }
            if (atNeed[c]) {
                left -= needs.value(c);
            } else {
                units += kCommercialGridUnits[c];
            }
        }
        for (int c = 0; c < 12; ++c) {
            // units is 0 once every sharing column is at its need, and left falls below 0 when the
            // needs exceed the width; both are caught before the division.
            const double share = units > 0 ? double(std::max(left, 0)) * kCommercialGridUnits[c] / units : 0;
            if (sharing[c] && !atNeed[c] && share < needs.value(c)) {
                atNeed[c] = true;
                changed = true;
            }
        }
    }
    int total = 0;
    for (int c = 0; c < 12; ++c) {
        if (sharing[c]) {
            widths[c] = atNeed[c] ? needs.value(c) : int(double(left) * kCommercialGridUnits[c] / units);
            total += widths[c];
        }
    }
    // Cutting to whole pixels loses a little: 100 over three equal columns gives 33 each, and the
    // last column gets the 1 left over. Column 11 therefore has to be one of the sharing columns.
    if (total < width) {
        widths[11] += width - total;
    }
}

} // namespace

// The units are stored as the layout's stretch, where csgCells() reads them back. With the Ignored
// policy the content's hint has no influence on the width, so a long text in one row does not
// shift its columns against the other rows. The panel fixes the real widths later.
void addCommercialGridCell(QHBoxLayout *row, QWidget *cell, int units) {
    QSizePolicy policy = cell->sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Ignored);
    policy.setHorizontalStretch(units);
    cell->setSizePolicy(policy);
    cell->setMinimumWidth(0);
    row->addWidget(cell, units);
}

// Returns a width for each of the twelve columns. They add up to width, or to the sum of the needs
// when that is larger, and no column gets less than its need. Entries that a short needs list
// lacks count as 0.
QList<int> commercialColumnWidths(const QList<int> &needs, int width) {
    int needed = 0;
    int othersNeed = 0;
    for (int c = 0; c < 12; ++c) {
        needed += needs.value(c);
        othersNeed += c == kDescriptionColumn ? 0 : needs.value(c);
    }
    QList<int> widths(12, 0);
    for (int c = 0; c < 12; ++c) {
        widths[c] = needs.value(c);
    }
    if (needed >= width) {
        return widths; // the grid at its least width: each column its need
    }
    // The description is the text a reader reads first, so it takes what the other columns leave at
    // their needs, up to its own share by units; past that it keeps its share and the others share
    // the rest. Both ways meet where the others' needs are exactly their shares, so the columns widen
    // smoothly with the grid.
    const int share = width * kCommercialGridUnits[kDescriptionColumn] / kCommercialGridUnitTotal;
    // Say the description has a fifth of the units and needs 80, and the others need 900. At 1000
    // wide its share is 200 but the others leave 100, so it gets 100. At 1200 the others leave
    // 300, more than its share of 240, so it gets 240 and the others divide 960.
    if (width - othersNeed <= share) {
        widths[kDescriptionColumn] = width - othersNeed;
        return widths;
    }
    // The share can lie below the description's need. Taking the larger still leaves the others
    // enough, since width is above the sum of all needs at this point.
    widths[kDescriptionColumn] = std::max(needs.value(kDescriptionColumn), share);
    QList<bool> others(12, true);
    others[kDescriptionColumn] = false;
    csgShareByUnits(needs, others, width - widths[kDescriptionColumn], widths);
    return widths;
}

// ---- CommercialGridRow ----

CommercialGridRow::CommercialGridRow(CommercialSection section, qint64 lineId, CommercialRowCallbacks callbacks,
                                     CommercialDatePicker pickDate, QWidget *parent)
    : QWidget(parent), m_section(section), m_id(lineId), m_callbacks(std::move(callbacks)),
      m_pickDate(std::move(pickDate)) {
    const bool variations = section == CommercialSection::variations;
    // The same form as the panel's slot keys: section name, dash, line id.
    setObjectName(commercialSectionName(section) + u'-' + QString::number(lineId));
    setMinimumHeight(kDataRowMinimumHeight);
    QHBoxLayout *row = csgRowLayout(this);
    row->setAlignment(Qt::AlignTop);
    // Wraps a field in a cell of its own. The stretch under it keeps the field at the top when
    // another cell, such as comments with journal cards, makes the row taller.
    const auto boxed = [](QWidget *inner) {
        auto *cell = new QWidget;
        auto *layout = new QVBoxLayout(cell);
        layout->setContentsMargins(space::hairline, space::tight, space::hairline, space::tight);
        layout->setSpacing(space::tight);
        layout->addWidget(inner);
        layout->addStretch(1);
        return cell;
    };

    // The cells are added in the order of the panel's headings, each with the units of its own
    // column. csgCells() counts the columns from left to right, so a cell out of order would take
    // another column's width.
    addCommercialGridCell(row,
                          boxed(edit(QStringLiteral("item"), QStringLiteral("1"),
                                     [](CommercialLine &l, QString t) { l.item = std::move(t); })),
                          kCommercialGridUnits[0]);

    // Description with who asked and when.
    auto *description = new QWidget;
    auto *descriptionColumn = new QVBoxLayout(description);
    descriptionColumn->setContentsMargins(space::hairline, space::tight, space::hairline, space::tight);
    descriptionColumn->setSpacing(space::tight);
    descriptionColumn->addWidget(
        edit(QStringLiteral("description"),
             variations ? QStringLiteral("Variation description") : QStringLiteral("Provisional sum description"),
             [](CommercialLine &l, QString t) { l.description = std::move(t); }));
    auto *request = new QHBoxLayout;
    request->setSpacing(space::tight);
    if (variations) {
        request->addWidget(edit(QStringLiteral("requestedBy"), QStringLiteral("Requested by"),
                                [](CommercialLine &l, QString t) { l.requestedBy = std::move(t); }),
                           3);
    }
    // Built here and not by edit(): the field is read-only, so its date comes from the picker or
    // from setLine(), and it has to be put in m_fields by hand for those two to find it.
    auto *date = new CsgField(QStringLiteral("00/00/00"), kPickIconSize);
    date->setObjectName(QStringLiteral("requestedDate"));
    date->setReadOnly(true);
    date->setPlaceholderText(QStringLiteral("Date"));
    date->setCursor(Qt::PointingHandCursor);
    // Icon only: the name goes to its tooltip, since the field shows no text of the action.
    auto *pick =
        new QAction(materialIcon(u"calendar_today", QColor(PellorinTheme::accent), kPickIconSize), QString(), date);
    pick->setToolTip(QStringLiteral("Pick date"));
    date->addAction(pick, QLineEdit::TrailingPosition);
    // The picker opens from two places: the icon through this action, and a click on the field
    // itself through the event filter installed next.
    connect(pick, &QAction::triggered, this, [this] { async::detach(pickRequestedDate(), this, lcCommercial); });
    date->installEventFilter(this);
    m_fields.insert(QStringLiteral("requestedDate"), date);
    request->addWidget(date, 2);
    descriptionColumn->addLayout(request);
    if (variations) {
        // Made for variations only, so setActions() tests the pointer before it works out the
        // button's text.
        m_allocate = outlinedButton(QStringLiteral("Allocate value to CVR"));
        m_allocate->setObjectName(QStringLiteral("allocateToCvr"));
        connect(m_allocate, &QPushButton::clicked, this, [this] {
            if (m_callbacks.openCvrAllocations) {
                m_callbacks.openCvrAllocations(m_id);
            }
        });
        descriptionColumn->addWidget(m_allocate);
    }
    descriptionColumn->addStretch(1);
    addCommercialGridCell(row, description, kCommercialGridUnits[1]);

    addCommercialGridCell(row,
                          boxed(edit(QStringLiteral("bqRef"), QStringLiteral("Ref"),
                                     [](CommercialLine &l, QString t) { l.bqRef = std::move(t); })),
                          kCommercialGridUnits[2]);
    addCommercialGridCell(row,
                          boxed(edit(QStringLiteral("quantity"), QStringLiteral("1"),
                                     [](CommercialLine &l, QString t) { l.quantity = std::move(t); })),
                          kCommercialGridUnits[3]);
    addCommercialGridCell(row,
                          boxed(edit(QStringLiteral("unit"), QStringLiteral("item"),
                                     [](CommercialLine &l, QString t) { l.unit = std::move(t); })),
                          kCommercialGridUnits[4]);
    addCommercialGridCell(row,
                          boxed(edit(QStringLiteral("rate"), QStringLiteral("0.00"),
                                     [](CommercialLine &l, QString t) { l.rate = std::move(t); })),
                          kCommercialGridUnits[5]);

    // The calculated value and its copy menu.
    auto *valueCell = new QWidget;
    valueCell->setAttribute(Qt::WA_StyledBackground);
    setStyleRole(valueCell, "surface", QStringLiteral("infoNotice"));
    auto *valueRow = new QHBoxLayout(valueCell);
    valueRow->setContentsMargins(space::hairline, space::tight, space::hairline, space::tight);
    valueRow->setSpacing(space::hairline);
    m_value = csgText(QString());
    m_value->setObjectName(QStringLiteral("calculatedValue"));
    valueRow->addWidget(m_value, 1, Qt::AlignTop);
    // An icon button, as the row's other actions: a text "⋮" drew the menu's own arrow over itself.
    m_copy = new QToolButton;
    m_copy->setObjectName(QStringLiteral("copyCalculatedValue"));
    setStyleRole(m_copy, "variant", QStringLiteral("icon"));
    setStyleRole(m_copy, "density", QStringLiteral("grid"));
    m_copy->setIcon(materialIcon(u"more_vert", QColor(PellorinTheme::accent), 16));
    m_copy->setAccessibleName(QStringLiteral("Use calculated value"));
    m_copy->setPopupMode(QToolButton::InstantPopup);
    m_copy->setProperty(kTooltipDelayProperty, kTooltipDelay);
    auto *menu = new QMenu(m_copy);
    // The text is made when the entry is chosen, from the value of the last setLine(). It replaces
    // what omit holds and goes out as a line change, just as typed text does.
    menu->addAction(QStringLiteral("Copy to omit"), this, [this] {
        const QString text = commercial::decimalText(m_lineValue);
        change([text](CommercialLine &l) { l.omit = text; });
    });
    menu->addAction(QStringLiteral("Copy to add"), this, [this] {
        const QString text = commercial::decimalText(m_lineValue);
        change([text](CommercialLine &l) { l.add = text; });
    });
    m_copy->setMenu(menu);
    valueRow->addWidget(m_copy, 0, Qt::AlignTop);
    addCommercialGridCell(row, valueCell, kCommercialGridUnits[6]);

    addCommercialGridCell(row,
                          boxed(edit(QStringLiteral("omit"), QStringLiteral("0.00"),
                                     [](CommercialLine &l, QString t) { l.omit = std::move(t); })),
                          kCommercialGridUnits[7]);
    addCommercialGridCell(row,
                          boxed(edit(QStringLiteral("add"), QStringLiteral("0.00"),
                                     [](CommercialLine &l, QString t) { l.add = std::move(t); })),
                          kCommercialGridUnits[8]);

    // Comments, the reply button and the journal's latest entries.
    auto *comments = new QWidget;
    auto *commentsColumn = new QVBoxLayout(comments);
    commentsColumn->setContentsMargins(space::hairline, space::tight, space::hairline, space::tight);
    commentsColumn->setSpacing(space::tight);
    // The reply button stands under the field, so the field has the column's whole width for its
    // hint and what is typed.
    auto *commentRow = new QVBoxLayout;
    commentRow->setSpacing(space::tight);
    QLineEdit *comment = edit(QStringLiteral("comments"), QStringLiteral("Contractor response / commercial note"),
                              [](CommercialLine &l, QString t) { l.comments = std::move(t); });
    commentRow->addWidget(comment, 1);
    m_reply = outlinedButton(QStringLiteral("Add reply"));
    m_reply->setObjectName(QStringLiteral("addReply"));
    setStyleRole(m_reply, "compact", QStringLiteral("true")); // the small type of a grid's button
    setStyleRole(m_reply, "density", QStringLiteral("grid"));
    m_reply->setToolTip(QStringLiteral("Add this contractor reply to the timestamped journal."));
    m_reply->setProperty(kTooltipDelayProperty, kTooltipDelay);
    m_reply->setEnabled(false);
    // textChanged and not textEdited, so the button also follows a comment that setLine() writes.
    // Blanks alone leave it disabled.
    connect(comment, &QLineEdit::textChanged, m_reply,
            [this](const QString &text) { m_reply->setEnabled(!text.trimmed().isEmpty()); });
    // submitContractorReply is called without a test, as are updateLine and deleteLine, so the
    // owner has to set these three. The callbacks for breakdown, estimate, evidence and CVR
    // allocations may stay empty; their buttons then do nothing.
    connect(m_reply, &QPushButton::clicked, this,
            [this, comment] { m_callbacks.submitContractorReply(m_section, m_id, comment->text()); });
    commentRow->addWidget(m_reply, 0, Qt::AlignLeft);
    commentsColumn->addLayout(commentRow);
    m_cards = new QVBoxLayout;
    m_cards->setSpacing(space::tight);
    commentsColumn->addLayout(m_cards);
    commentsColumn->addStretch(1);
    addCommercialGridCell(row, comments, kCommercialGridUnits[9]);

    // Status.
    m_status = new QComboBox;
    m_status->setObjectName(QStringLiteral("lineStatus"));
    setStyleRole(m_status, "density", QStringLiteral("grid"));
    m_status->setFocusPolicy(Qt::StrongFocus);
    m_status->addItems(kCommercialStatuses);
    // activated comes from the user's choice and not from setCurrentIndex(), so showing a line
    // does not write its status back.
    connect(m_status, &QComboBox::activated, this, [this](int index) {
        const QString chosen = m_status->itemText(index);
        if (!chosen.isEmpty()) {
            change([chosen](CommercialLine &l) { l.status = chosen; });
        }
    });
    addCommercialGridCell(row, boxed(m_status), kCommercialGridUnits[10]);

    // Row actions.
    auto *actions = new QWidget;
    auto *actionsColumn = new QVBoxLayout(actions);
    actionsColumn->setContentsMargins(space::hairline, space::tight, space::hairline, space::tight);
    const auto action = [this, actionsColumn](const QString &name, std::function<void()> press) {
        auto *button = new QToolButton;
        button->setObjectName(name);
        button->setProperty("variant", QStringLiteral("icon"));
        button->setProperty(kTooltipDelayProperty, kTooltipDelay);
        // Text beside the icon only for a badge's count (set with it); no count, no room for one.
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        connect(button, &QToolButton::clicked, this, std::move(press));
        actionsColumn->addWidget(button, 0, Qt::AlignHCenter);
        return button;
    };
    m_breakdown = action(QStringLiteral("openBreakdown"), [this] {
        if (m_callbacks.openBreakdown) {
            m_callbacks.openBreakdown(m_section, m_id);
        }
    });
    if (variations) {
        m_estimate = action(QStringLiteral("reviewEstimate"), [this] {
            if (m_callbacks.reviewEstimate) {
                m_callbacks.reviewEstimate(m_section, m_id);
            }
        });
        m_estimate->setIcon(materialIcon(u"engineering", QColor(commercialpalette::estimateAction), 18));
        m_estimate->setToolTip(
            QStringLiteral("Review the internal site resource estimate. This is never shown to the client."));
        m_estimate->hide();
        m_evidence = action(QStringLiteral("openEvidence"), [this] {
            if (m_callbacks.openEvidence) {
                m_callbacks.openEvidence(m_section, m_id);
            }
        });
        m_evidence->setIcon(materialIcon(u"folder", QColor(commercialpalette::evidenceAction), 18));
        m_evidence->setToolTip(QStringLiteral("Attach the breakdown sent by email and the client approval evidence."));
    }
    m_delete = symbolButton(QStringLiteral("delete"), QStringLiteral("Delete this row."));
    m_delete->setObjectName(QStringLiteral("deleteLine"));
    m_delete->setProperty(kTooltipDelayProperty, kTooltipDelay);
    connect(m_delete, &QAbstractButton::clicked, this, [this] { m_callbacks.deleteLine(m_section, m_id); });
    actionsColumn->addWidget(m_delete, 0, Qt::AlignHCenter);
    actionsColumn->addStretch(1);
    addCommercialGridCell(row, actions, kCommercialGridUnits[11]);
}

bool CommercialGridRow::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_fields.value(QStringLiteral("requestedDate")) && event->type() == QEvent::MouseButtonRelease) {
        async::detach(pickRequestedDate(), this, lcCommercial);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

QLineEdit *CommercialGridRow::edit(const QString &key, const QString &hint,
                                   std::function<void(CommercialLine &, QString)> apply) {
    // The samples set how wide a column has to be at least, not what may be typed; a longer entry
    // scrolls inside its field. A key without a sample is measured with four digits.
    static const QHash<QString, QString> typical{{QStringLiteral("item"), QStringLiteral("V00")},
                                                 {QStringLiteral("bqRef"), QStringLiteral("B/Q 00.0")},
                                                 {QStringLiteral("quantity"), QStringLiteral("000")},
                                                 {QStringLiteral("unit"), QStringLiteral("item")},
                                                 {QStringLiteral("rate"), QStringLiteral("00000.00")},
                                                 {QStringLiteral("omit"), QStringLiteral("00000.00")},
                                                 {QStringLiteral("add"), QStringLiteral("00000.00")},
                                                 {QStringLiteral("comments"), QStringLiteral("Note")},
                                                 {QStringLiteral("description"), QStringLiteral("Description")},
                                                 {QStringLiteral("requestedBy"), QStringLiteral("Requested")}};
    const QString sample = typical.value(key, QStringLiteral("0000"));
    CsgField *field = key == QLatin1String("comments") ? new CsgNoteField(sample) : new CsgField(sample);
    field->setObjectName(key);
    field->setPlaceholderText(hint);
    // Each edit by the user sends the whole text together with apply, which knows the member to
    // set. Both are captured by value, so the function does not depend on this call's variables
    // when updateLine runs it.
    connect(field, &QLineEdit::textEdited, this,
            [this, apply](const QString &text) { change([apply, text](CommercialLine &line) { apply(line, text); }); });
    m_fields.insert(key, field);
    return field;
}

// The row keeps no line of its own to alter. It hands the change to the owner; the calculated
// value, the status colour and the cards follow with the next setLine().
void CommercialGridRow::change(std::function<void(CommercialLine &)> apply) {
    m_callbacks.updateLine(m_section, m_id, std::move(apply));
}

void CommercialGridRow::setLine(const CommercialLine &line) {
    const auto sync = [this](const QString &key, const QString &value) {
        // A field that already shows the value is left alone, so the caret stays put when a typed
        // text returns from the owner. A key without a field is skipped: allowance rows have no
        // requestedBy.
        if (QLineEdit *field = m_fields.value(key); field && field->text() != value) {
            field->setText(value);
        }
    };
    sync(QStringLiteral("item"), line.item);
    sync(QStringLiteral("description"), line.description);
    sync(QStringLiteral("requestedBy"), line.requestedBy);
    sync(QStringLiteral("requestedDate"), line.requestedDate);
    sync(QStringLiteral("bqRef"), line.bqRef);
    sync(QStringLiteral("quantity"), line.quantity);
    sync(QStringLiteral("unit"), line.unit);
    sync(QStringLiteral("rate"), line.rate);
    sync(QStringLiteral("omit"), line.omit);
    sync(QStringLiteral("add"), line.add);
    sync(QStringLiteral("comments"), line.comments);

    // Stored before the copy button is set from it, and read again later by the menu entries. A
    // negative value can be copied too, as the test is against zero.
    m_lineValue = commercial::lineValue(line);
    csgSetText(m_value, commercial::moneyText(m_lineValue));
    const bool canCopy = m_lineValue != 0;
    m_copy->setEnabled(canCopy);
    m_copy->setToolTip(canCopy ? QStringLiteral("Copy this calculated value to omit or add.")
                               : QStringLiteral("Enter quantity and rate to calculate a value."));

    // A status that is not in the list shows as the first entry, while colourStatus() still gets
    // the line's own text. The blocker keeps the new index from being announced as a change.
    const int index = kCommercialStatuses.indexOf(line.status);
    if (m_status->currentIndex() != (index < 0 ? 0 : index)) {
        const QSignalBlocker blocker(m_status);
        m_status->setCurrentIndex(index < 0 ? 0 : index);
    }
    colourStatus(line.status);
    setJournal(line);
    setActions(line);
}

void CommercialGridRow::setActions(const CommercialLine &line) {
    const bool issued = commercial::hasIssuedBreakdown(line);
    const bool requested = commercial::clientResponseValue(line.clientStatus) == QLatin1String("Breakdown requested");
    const bool draft = commercial::hasBreakdownDraft(line);
    const qsizetype evidence = line.externalBreakdownAttachments.size() + line.approvalEvidenceAttachments.size();
    QString allocation;
    if (m_allocate) {
        // Allocations come before the trade name: two of 300 and 200 read as 2 CVR allocations
        // with a total of 500, a single one without the plural s. Without any, the line's cost
        // trade is named, and without that the plain prompt stands.
        if (!line.cvrAllocations.isEmpty()) {
            double total = 0;
            for (const CommercialCvrAllocation &share : line.cvrAllocations) {
                total += commercial::moneyValue(QJsonValue(share.amount));
            }
            const qsizetype count = line.cvrAllocations.size();
            allocation = QString::number(count) + QStringLiteral(" CVR allocation") +
                         (count == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" \u00B7 ") +
                         commercial::moneyText(total);
        } else if (!line.costTrade.trimmed().isEmpty()) {
            allocation = QStringLiteral("Allocate to CVR \u00B7 ") + line.costTrade;
        } else {
            allocation = QStringLiteral("Allocate value to CVR");
        }
    }
    // What the buttons depend on is joined into one text, and they are set again only when it
    // differs from the last. The allocation is filled in last, because a later arg() would replace
    // a %1 or the like inside a trade name.
    const QString shown =
        QStringLiteral("%1|%2|%3|%4|%5").arg(issued).arg(requested).arg(draft).arg(evidence).arg(allocation);
    if (shown == m_actionsShown) {
        return;
    }
    m_actionsShown = shown;
    // Icon and colour are chosen apart: the shape tells whether a breakdown was issued, the colour
    // whether the client asked for one. In the tooltip an issued breakdown comes before a draft.
    m_breakdown->setIcon(materialIcon(
        issued ? u"receipt_long" : u"calculate",
        QColor(requested ? commercialpalette::breakdownRequestedAction : commercialpalette::breakdownAction), 18));
    m_breakdown->setToolTip(issued  ? QStringLiteral("Open the issued cost breakdown.")
                            : draft ? QStringLiteral("Continue the draft cost breakdown.")
                                    : QStringLiteral("Prepare a cost breakdown for client review."));
    if (m_evidence) {
        // Both attachment lists count together, so two breakdown files and one approval show 3. At
        // zero the text is cleared and the style goes back to the icon alone.
        m_evidence->setText(evidence > 0 ? QString::number(evidence) : QString());
        m_evidence->setToolButtonStyle(evidence > 0 ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
    }
    if (m_allocate) {
        m_allocate->setText(allocation);
    }
}

void CommercialGridRow::setEstimateItems(std::optional<qsizetype> items) {
    // Allowance rows have no estimate button, so for them the call does nothing.
    if (!m_estimate) {
        return;
    }
    m_estimate->setVisible(items.has_value());
    m_estimate->setText(items ? QString::number(*items) : QString());
    m_estimate->setToolButtonStyle(items ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
}

void CommercialGridRow::colourStatus(const QString &status) {
    // A null QString equals an empty one, so without the second test a first status that is empty
    // would count as coloured already and the box would get no style.
    if (status == m_statusColoured && !m_statusColoured.isNull()) {
        return;
    }
    m_statusColoured = status;
    const QColor colour = commercialpalette::statusColour(status);
    QColor fill = colour;
    fill.setAlphaF(0.10);
    m_status->setProperty("statusColour", colour.name());
    m_status->setStyleSheet(
        QStringLiteral("QComboBox { background: rgba(%1, %2, %3, %4); border: 1px solid %5; color: %6; }")
            .arg(fill.red())
            .arg(fill.green())
            .arg(fill.blue())
            .arg(fill.alphaF())
            .arg(colour.name(), QColor(commercialpalette::statusText).name()));
}

void CommercialGridRow::setJournal(const CommercialLine &line) {
    // What the cards follow: the journal (appended to, never edited in place), the client's answer
    // and the contractor's latest update; the summary is worked out only when one of them changed.
    const CommercialJournalEntry *last =
        line.communicationJournal.isEmpty() ? nullptr : &line.communicationJournal.last();
    // The separator keeps neighbouring parts apart: without it, ab next to c would give the same
    // key as a next to bc. Count and last entry stand for the whole journal, so a change to an
    // earlier entry alone would not show up here.
    const QString source = QString::number(line.communicationJournal.size()) + u'\x1f' +
                           (last ? last->createdAt + u'\x1f' + last->comment + u'\x1f' + last->status : QString()) +
                           u'\x1f' + line.clientStatus + u'\x1f' + line.clientComment + u'\x1f' +
                           line.clientRespondedAt + u'\x1f' + line.clientResponder + u'\x1f' + line.contractorUpdatedAt;
    if (source == m_journalSource) {
        return;
    }
    m_journalSource = source;
    const QString summary = commercial::journalSummary(line);
    const bool clientUpdate = commercial::hasClientUpdateSinceContractorResponse(line);
    // This second test is on the result. A new contractorUpdatedAt changes the source, but if
    // neither the summary nor the kind of card changes with it, the cards stay.
    if (summary == m_journalShown && clientUpdate == m_clientUpdate) {
        return;
    }
    m_journalShown = summary;
    m_clientUpdate = clientUpdate;
    // takeAt() hands over the layout item, which has to be deleted apart from its widget. The old
    // card is hidden at once, because deleteLater() keeps it until control returns to the event
    // loop and it would show among the new cards till then.
    while (QLayoutItem *item = m_cards->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    const QString role = clientUpdate ? QStringLiteral("clientUpdate") : QStringLiteral("contractorNote");
    // Each line of the summary that is not blank becomes a card, and each piece of it a label:
    // Client | Comment: Agreed gives the heading Client and under it Comment: Agreed in a heavier
    // weight.
    for (const QString &text : summary.split(u'\n')) {
        const QString trimmed = text.trimmed();
        if (trimmed.isEmpty()) {
            continue;
        }
        QStringList pieces;
        for (const QString &piece : trimmed.split(QStringLiteral(" | "))) {
            if (!piece.trimmed().isEmpty()) {
                pieces << piece.trimmed();
            }
        }
        if (pieces.isEmpty()) {
            pieces << trimmed;
        }
        auto *card = new QWidget;
        card->setObjectName(QStringLiteral("journalCard"));
        card->setProperty("journalRole", role);
        card->setAttribute(Qt::WA_StyledBackground);
        const commercialpalette::CardColours colours =
            clientUpdate ? commercialpalette::clientUpdateCard : commercialpalette::contractorNoteCard;
        // The selectors name the card, so the border is drawn around it and not around each label
        // inside; the labels take the text colour alone.
        card->setStyleSheet(
            QStringLiteral("QWidget#journalCard { background: %1; border: 1px solid %2; "
                           "border-radius: 6px; } QWidget#journalCard QLabel { color: %3; }")
                .arg(QColor(colours.fill).name(), QColor(colours.border).name(), QColor(colours.text).name()));
        auto *column = new QVBoxLayout(card);
        column->setContentsMargins(insets::chip);
        column->setSpacing(space::none);
        QLabel *heading = csgText(pieces.first(), QStringLiteral("caption"));
        heading->setWordWrap(true);
        QFont bold = heading->font();
        bold.setWeight(QFont::Black);
        heading->setFont(bold);
        column->addWidget(heading);
        for (qsizetype i = 1; i < pieces.size(); ++i) {
            QLabel *more = csgText(pieces[i], QStringLiteral("caption"));
            more->setWordWrap(true);
            if (pieces[i].startsWith(QStringLiteral("Comment:"))) {
                QFont heavier = more->font();
                heavier.setWeight(QFont::DemiBold);
                more->setFont(heavier);
            }
            column->addWidget(more);
        }
        m_cards->addWidget(card);
    }
}

// Reads the texts back from the labels, so it gives what the cards show, with the heading first
// and the pieces joined by a bar as in the summary.
QStringList CommercialGridRow::journalCards() const {
    QStringList cards;
    for (int i = 0; i < m_cards->count(); ++i) {
        if (QWidget *card = m_cards->itemAt(i)->widget()) {
            QStringList texts;
            for (const QLabel *label : card->findChildren<QLabel *>()) {
                texts << label->text();
            }
            cards << texts.join(QStringLiteral(" | "));
        }
    }
    return cards;
}

QCoro::Task<> CommercialGridRow::pickRequestedDate() {
    // The row can be deleted while the picker is open, for instance when its line is removed. The
    // guard is null then, and it is tested before a member is used again.
    QPointer<CommercialGridRow> guard(this);
    const QDate first(2020, 1, 1);
    const QDate last(2045, 1, 1);
    const QString current = m_fields.value(QStringLiteral("requestedDate"))->text();
    // A text that does not parse as a date starts the picker at today. The start is then passed
    // through commercialDateInRange() with the same limits that the picker gets.
    const QDate initial =
        commercialDateInRange(commercial::parseStatementDate(current).value_or(QDate::currentDate()), first, last);
    const std::optional<QDate> picked = co_await m_pickDate(this, initial, first, last);
    if (!guard || !picked) {
        co_return;
    }
    // The line stores the date as text with a two-digit year: 5 March 2024 becomes 05/03/24.
    // setText() does not raise textEdited and this field has no handler for it, so the change is
    // sent by hand.
    const QString text = picked->toString(QStringLiteral("dd/MM/yy"));
    m_fields.value(QStringLiteral("requestedDate"))->setText(text);
    change([text](CommercialLine &line) { line.requestedDate = text; });
}

// ---- CommercialSectionPanel ----

CommercialSectionPanel::CommercialSectionPanel(CommercialSection section, CommercialRowCallbacks callbacks,
                                               std::function<void()> add, QWidget *parent)
    : QWidget(parent), m_section(section), m_callbacks(std::move(callbacks)),
      m_pickDate(commercialDatePicker(QStringLiteral("Select date"))) {
    const bool variations = section == CommercialSection::variations;
    setObjectName(variations ? QStringLiteral("changeControlRegister") : QStringLiteral("allowancesRegister"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::items);

    auto *header = new QHBoxLayout;
    header->setSpacing(space::items);
    header->addWidget(new CommercialAccentBar(
        QColor(variations ? commercialpalette::changeRegister : commercialpalette::allowancesRegister)));
    auto *titlesBox = new QWidget;
    auto *titles = new QVBoxLayout(titlesBox);
    titles->setContentsMargins(insets::flush);
    titles->addWidget(
        csgText(variations ? QStringLiteral("Change control register") : QStringLiteral("Allowances register"),
                QStringLiteral("section")));
    m_caption = csgText(QString(), QStringLiteral("muted"));
    m_caption->setWordWrap(true);
    titles->addWidget(m_caption);
    // The pills and the add button go under the titles in a narrow panel, the button under the
    // pills in a narrower one.
    auto *pillsBox = new QWidget;
    auto *figures = new QHBoxLayout(pillsBox);
    figures->setContentsMargins(insets::flush);
    figures->setSpacing(space::items);
    for (const QString &label : {QStringLiteral("Omit"), QStringLiteral("Add"), QStringLiteral("Net")}) {
        QLabel *value = nullptr;
        figures->addWidget(csgPill(label, value));
        m_pills.insert(label, value);
    }
    m_add = primaryButton(variations ? QStringLiteral("Add variation") : QStringLiteral("Add allowance"),
                          QStringLiteral("add"));
    m_add->setObjectName(QStringLiteral("addLine"));
    m_add->setToolTip(QStringLiteral("Add a new row to this section."));
    m_add->setProperty(kTooltipDelayProperty, kTooltipDelay);
    // add is moved into the handler and not kept as a member; an empty one makes the button do
    // nothing.
    connect(m_add, &QPushButton::clicked, this, [add = std::move(add)] {
        if (add) {
            add();
        }
    });
    header->addWidget(new CommercialWrapRow(titlesBox, new CommercialWrapRow(pillsBox, m_add)), 1);
    column->addLayout(header);
    column->addWidget(csgDivider());

    m_grid = new QWidget;
    m_grid->setObjectName(QStringLiteral("gridContent"));
    auto *grid = new QVBoxLayout(m_grid);
    grid->setContentsMargins(insets::flush);
    grid->setSpacing(space::none);
    auto *headerRow = new QWidget;
    headerRow->setObjectName(QStringLiteral("gridHeaderRow"));
    headerRow->setFixedHeight(kGridRowHeight);
    headerRow->setAttribute(Qt::WA_StyledBackground);
    setStyleRole(headerRow, "surface", QStringLiteral("gridHeader"));
    QHBoxLayout *headerCells = csgRowLayout(headerRow);
    const QStringList headings{"Item",  "Description", "B/Q Ref", "QTY",      "Unit",   "Rate",
                               "Value", "Omit",        "Add",     "Comments", "Status", ""};
    for (int i = 0; i < 12; ++i) {
        QLabel *cell = csgText(headings[i], QStringLiteral("title"));
        cell->setContentsMargins(space::tight, space::none, space::tight, space::none);
        addCommercialGridCell(headerCells, cell, kCommercialGridUnits[i]);
    }
    grid->addWidget(headerRow);
    m_headerRow = headerRow;
    // The lines have a layout of their own between header and totals, so a line's index in
    // setLines() is also its index here.
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(space::none);
    grid->addLayout(m_rows);
    auto *totals = new QWidget;
    totals->setObjectName(QStringLiteral("gridTotalsRow"));
    totals->setFixedHeight(kGridRowHeight);
    QHBoxLayout *totalCells = csgRowLayout(totals);
    // Each total keeps the cell padding the header's labels have, so neighbouring amounts stay apart.
    QLabel *subTotals = csgText(QStringLiteral("SUB TOTALS"), QStringLiteral("title"));
    subTotals->setContentsMargins(space::tight, space::none, space::tight, space::none);
    // The row has the title, an empty cell, then the amounts for omit, add and net movement. Each
    // number has to be the sum of the units of the columns the cell covers, so a change to
    // kCommercialGridUnits needs a change here, or the amounts stand under the wrong headings.
    addCommercialGridCell(totalCells, subTotals, 40);
    addCommercialGridCell(totalCells, new QWidget, 24);
    for (int units : {8, 8, 30}) {
        QLabel *cell = csgText(QString(), units == 30 ? QStringLiteral("title") : QString());
        cell->setContentsMargins(space::hairline, space::none, space::hairline, space::none);
        m_totals.append(cell);
        addCommercialGridCell(totalCells, cell, units);
    }
    grid->addWidget(totals);
    m_totalsRow = totals;
    column->addWidget(new CsgSidewaysScroll(m_grid));
    // Each change of the grid's width has to run placeColumns(), and eventFilter() learns of it
    // this way.
    m_grid->installEventFilter(this);
    fitGridWidth();
}

// The record of one line, kept for as long as the line exists, whether its row is built or not.
// Because place points first at the placeholder and then at the row, code that moves or measures
// places needs no case for either.
struct CommercialSectionPanel::Slot {
    QString key;
    CommercialLine line;             // as last given
    QWidget *place = nullptr;        // in the rows layout: the placeholder, then the row
    QPointer<CommercialGridRow> row; // once built
};

// The hash owns the slots, and m_order holds the same pointers without owning them. The widgets
// belong to the grid and go with it.
CommercialSectionPanel::~CommercialSectionPanel() { qDeleteAll(m_slotByKey); }

void CommercialSectionPanel::setLines(const QString &caption, const QList<CommercialLine> &lines,
                                      const commercial::SectionTotals &totals, bool canAdd) {
    // Lines are matched to slots by id, so a line that is still there keeps its row widget, with
    // focus and caret, when others are added or moved. The ids have to be unique within the
    // section: two lines with one id would share a slot. No rows are built in this call; the
    // scheduled pass does that.
    csgSetText(m_caption, caption);
    m_add->setEnabled(canAdd);
    QList<Slot *> order;
    order.reserve(lines.size());
    bool added = false;
    for (int index = 0; index < lines.size(); ++index) {
        const CommercialLine &line = lines[index];
        const QString key = commercialSectionName(m_section) + u'-' + QString::number(line.id);
        Slot *slot = m_slotByKey.value(key);
        if (!slot) {
            slot = new Slot{key, line, new QWidget, {}};
            slot->place->setObjectName(QStringLiteral("rowPlaceholder"));
            // The fixed height holds the line's room, so the length of the page is near its final
            // one before the row exists.
            slot->place->setFixedHeight(csgPlaceholderHeight(line));
            m_slotByKey.insert(key, slot);
            m_rows->insertWidget(index, slot->place);
            added = true;
        } else {
            // A built row gets the change now; for one not yet built the stored line is enough, as
            // buildRow() reads it.
            if (!(slot->line == line)) {
                slot->line = line;
                if (slot->row) {
                    slot->row->setLine(line);
                }
            }
            // After each step the places from 0 to index are in order. Going from A B C to C A B,
            // C is moved to 0 and the other two are then already right. The places of removed
            // lines slide to the end until they are taken out below.
            QLayoutItem *atIndex = m_rows->itemAt(index);
            if (!atIndex || atIndex->widget() != slot->place) {
                m_rows->removeWidget(slot->place);
                m_rows->insertWidget(index, slot->place);
            }
        }
        order.append(slot);
    }
    // With the same count and nothing added no line can have gone, so the search is skipped. One
    // line replaced by another leaves the count the same, which is why added is tested too.
    if (order.size() != m_order.size() || added) {
        // Lines that went take their rows with them.
        QSet<const Slot *> present(order.cbegin(), order.cend());
        for (auto it = m_slotByKey.begin(); it != m_slotByKey.end();) {
            if (!present.contains(it.value())) {
                // The slot is freed here while the old m_order still points at it, so nothing may
                // read m_order until it is replaced below.
                m_rows->removeWidget(it.value()->place);
                it.value()->place->hide();
                it.value()->place->deleteLater();
                delete it.value();
                it = m_slotByKey.erase(it);
            } else {
                ++it;
            }
        }
    }
    m_order = std::move(order);
    scheduleBuild();

    csgSetText(m_pills.value(QStringLiteral("Omit")), commercial::moneyText(totals.omitTotal));
    csgSetText(m_pills.value(QStringLiteral("Add")), commercial::moneyText(totals.addTotal));
    // Net is add less omit: 500 added and 200 omitted give 300, and more omitted than added gives
    // a negative amount.
    csgSetText(m_pills.value(QStringLiteral("Net")), commercial::moneyText(totals.addTotal - totals.omitTotal));
    csgSetText(m_totals[0], commercial::moneyText(totals.omitTotal));
    csgSetText(m_totals[1], commercial::moneyText(totals.addTotal));
    csgSetText(m_totals[2],
               QStringLiteral("Net movement ") + commercial::moneyText(totals.addTotal - totals.omitTotal));
    // Comes after m_order is replaced, since it walks the built rows in it.
    fitGridWidth();
}

// The grid is as narrow as its columns' needs together allow; a panel narrower than that scrolls it
// across.
void CommercialSectionPanel::fitGridWidth() {
    // Starting from zero lets the columns get narrower again when a wide row has gone or an amount
    // has become shorter; buildRow() by itself can only widen them.
    QList<int> needs(12, 0);
    csgAddNeeds(m_headerRow, needs);
    for (const Slot *slot : std::as_const(m_order)) {
        if (slot->row) {
            csgAddNeeds(slot->row, needs);
        }
    }
    // Taken last, because its cells cover several columns: the needs of the single columns have to
    // be known before it shows whether a total needs more than they have together.
    csgAddNeeds(m_totalsRow, needs);
    m_needs = needs;
    int needed = 0;
    for (const int need : std::as_const(m_needs)) {
        needed += need;
    }
    if (m_grid->minimumWidth() != needed) {
        m_grid->setMinimumWidth(needed);
    }
    placeColumns();
}

void CommercialSectionPanel::placeColumns() {
    if (m_needs.isEmpty()) {
        return;
    }
    // The widths are not worked out for less than the grid's minimum, at which each column just
    // has its need.
    const QList<int> widths = commercialColumnWidths(m_needs, std::max(m_grid->width(), m_grid->minimumWidth()));
    const auto place = [&widths](const QWidget *row) {
        for (const CsgCell &cell : csgCells(row)) {
            int width = 0;
            for (int c = cell.first; c < cell.first + cell.count; ++c) {
                width += widths[c];
            }
            if (cell.widget->minimumWidth() != width || cell.widget->maximumWidth() != width) {
                cell.widget->setFixedWidth(width);
            }
        }
    };
    place(m_headerRow);
    place(m_totalsRow);
    for (const Slot *slot : std::as_const(m_order)) {
        if (slot->row) {
            place(slot->row);
        }
    }
}

void CommercialSectionPanel::setEstimates(const QMap<QString, VariationResourceEstimate> &estimates) {
    if (estimates == m_estimates) {
        return;
    }
    m_estimates = estimates;
    // A slot without a row needs nothing now, since buildRow() reads m_estimates when its turn
    // comes.
    for (Slot *slot : std::as_const(m_order)) {
        if (slot->row) {
            slot->row->setEstimateItems(csgEstimateItems(m_estimates, slot->line));
        }
    }
}

void CommercialSectionPanel::buildRow(Slot &slot) {
    // The picker goes through a lambda that reads m_pickDate at each call, so rows already built
    // follow if the member is replaced.
    auto *row = new CommercialGridRow(m_section, slot.line.id, m_callbacks,
                                      [this](QWidget *context, QDate initial, QDate first, QDate last) {
                                          return m_pickDate(context, initial, first, last);
                                      });
    row->setLine(slot.line);
    row->setEstimateItems(csgEstimateItems(m_estimates, slot.line));
    QWidget *placeholder = slot.place;
    // The row goes in before the placeholder and the placeholder then comes out, so the line's
    // index in the layout does not change. After the delete slot.place still points at the old
    // widget, so it has to be set before anything reads it.
    m_rows->insertWidget(m_rows->indexOf(placeholder), row);
    m_rows->removeWidget(placeholder);
    delete placeholder;
    slot.place = row;
    slot.row = row;
    // A new row can only widen the columns; setLines() works them out afresh.
    const QList<int> before = m_needs;
    if (!m_needs.isEmpty()) {
        csgAddNeeds(row, m_needs);
    }
    // Wider needs mean new widths for the whole grid. Without them the common widths still have to
    // be put on the new row, which placeColumns() finds because slot.row is set above.
    if (m_needs != before) {
        fitGridWidth();
    } else {
        placeColumns();
    }
}

void CommercialSectionPanel::scheduleBuild() {
    // Several events can ask for a build before the timer fires; the flag folds them into one
    // pass.
    if (m_buildScheduled) {
        return;
    }
    m_buildScheduled = true;
    // After the layout has placed what changed.
    QTimer::singleShot(0, this, [this] {
        // Cleared before the pass, because buildRowsInView() calls scheduleBuild() itself when it
        // built rows, and that request would be dropped otherwise.
        m_buildScheduled = false;
        buildRowsInView();
    });
}

void CommercialSectionPanel::buildRowsInView() {
    // Nothing is built while the panel is hidden; showEvent() asks for the pass again.
    if (!isVisible() || m_order.isEmpty()) {
        return;
    }
    // What the ancestors leave in view (the scroll area's viewport among them), in this panel's
    // coordinates, widened by half a view above and below so rows are ready before they show.
    QRect shown;
    bool clipped = false;
    QPoint offset;
    // offset is the panel's position within the current parent, so a parent's rectangle moved by
    // -offset is in panel coordinates. A panel at y -300 in a viewport 600 high sees its own 300
    // to 899. The walk ends at the window.
    for (const QWidget *w = this; !w->isWindow() && w->parentWidget(); w = w->parentWidget()) {
        offset += w->pos();
        const QRect parentArea = w->parentWidget()->rect().translated(-offset);
        shown = clipped ? shown.intersected(parentArea) : parentArea;
        clipped = true;
    }
    if (!clipped) {
        shown = rect();
    }
    if (shown.isEmpty()) {
        return;
    }
    // The places are laid out in the grid, below the panel's header.
    const QRect near =
        shown.adjusted(0, -shown.height() / 2, 0, shown.height() / 2).translated(0, -m_grid->mapTo(this, QPoint()).y());
    // The places stand one under another in the order of m_order, so a binary search finds the
    // first that reaches into the range. A view from 300 to 899 has been widened by 300 on both
    // sides, to 0 to 1199, before it is moved into the grid's coordinates.
    const auto first = std::partition_point(m_order.cbegin(), m_order.cend(), [&](const Slot *slot) {
        return slot->place->geometry().bottom() < near.top();
    });
    int built = 0;
    for (auto it = first; it != m_order.cend() && (*it)->place->geometry().top() <= near.bottom(); ++it) {
        if ((*it)->row) {
            continue;
        }
        // The limit keeps a single pass short when many lines are near the view at once. The rows
        // left over come in the next pass, which is asked for below because built is above zero.
        if (built == kRowsPerPass) {
            break;
        }
        buildRow(**it);
        ++built;
    }
    // A pass that finds the rows near the view built already asks for no further one, which ends
    // the chain.
    if (built > 0) {
        // The built rows' own heights move the places after them: look again once laid out.
        scheduleBuild();
    }
}

void CommercialSectionPanel::watchAncestors() {
    // The old filters come off first, as the chain of parents may have changed since they were
    // installed. QPointer covers an ancestor that was deleted in the meantime.
    for (const QPointer<QWidget> &watched : std::as_const(m_watched)) {
        if (watched) {
            watched->removeEventFilter(this);
        }
    }
    m_watched.clear();
    // The chain is watched up to and including the window, since a move or resize at any level can
    // bring other lines into view.
    for (QWidget *w = parentWidget(); w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        w->installEventFilter(this);
        m_watched.append(w);
    }
}

bool CommercialSectionPanel::eventFilter(QObject *watched, QEvent *event) {
    // The grid is a child and not an ancestor, so its events are dealt with apart: a new width
    // there calls for new column widths.
    if (watched == m_grid) {
        if (event->type() == QEvent::Resize) {
            placeColumns();
        }
        return QWidget::eventFilter(watched, event);
    }
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize) {
        // A scroll moves the scrolled widget; a resize changes what is in view. Looked at once the
        // layouts have placed what moved.
        scheduleBuild();
    } else if (event->type() == QEvent::ParentChange && watched != window()) {
        // An ancestor below the window has another parent now, so the widgets above it are
        // different and the list is made again.
        watchAncestors();
    }
    return QWidget::eventFilter(watched, event);
}

void CommercialSectionPanel::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // The panel may have been put under another parent since it was last shown, so the ancestors
    // are collected anew each time.
    watchAncestors();
    scheduleBuild();
}

void CommercialSectionPanel::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    scheduleBuild();
}

void CommercialSectionPanel::moveEvent(QMoveEvent *event) {
    QWidget::moveEvent(event);
    scheduleBuild();
}

CommercialGridRow *CommercialSectionPanel::row(qint64 lineId) {
    Slot *slot = m_slotByKey.value(commercialSectionName(m_section) + u'-' + QString::number(lineId));
    if (!slot) {
        return nullptr;
    }
    // A row asked for by id is built now even when it is out of view, so the caller gets a widget
    // for a line that setLines() has given. An unknown id gives null. The row is deleted when its
    // line goes, so the pointer should not be kept beyond that.
    if (!slot->row) {
        buildRow(*slot);
    }
    return slot->row;
}

int CommercialSectionPanel::builtRowCount() const {
    return int(std::count_if(m_order.cbegin(), m_order.cend(), [](const Slot *slot) { return bool(slot->row); }));
}

QStringList CommercialSectionPanel::rowKeys() const {
    QStringList keys;
    // Gives the order of the last setLines(), including lines whose rows are not built yet.
    for (const Slot *slot : m_order) {
        keys << slot->key;
    }
    return keys;
}

QString CommercialSectionPanel::pill(const QString &label) const {
    const QLabel *value = m_pills.value(label);
    return value ? value->text() : QString();
}

QStringList CommercialSectionPanel::totalsRow() const {
    QStringList texts;
    for (const QLabel *label : m_totals) {
        texts << label->text();
    }
    return texts;
}

} // namespace pellorin
