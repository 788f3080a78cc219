/*
 * Shows a section's commercial lines as a grid and turns its button presses into requests to the
 * page. Edits are not written to the model here: they leave as change functions through
 * changeLine(), and setLines() brings new line contents in, replacing only the rows that differ.
 * Row heights are settled in two passes, an estimate when a row arrives and an exact measurement
 * once it is painted or its data changes, with m_fitted remembering which lines have been
 * measured. After the rows are sized, fitHeight() makes the widget as high as its content, so the
 * surrounding page does the vertical scrolling.
 */
#include "features/commercial/presentation/commercial_line_register.h"

#include "async/detach.h"
#include "core/theme/commercial_palette.h"
#include "core/theme/metrics.h"
#include "core/theme/pellorin_theme.h"
#include "model/commercial/data/commercial_logging.h"
#include "model/commercial/domain/commercial_statement_text.h"
#include "shared/register/register_actions_delegate.h"
#include "shared/register/register_cards_delegate.h"
#include "shared/register/register_choice_delegate.h"
#include "shared/register/register_header.h"
#include "shared/register/register_live_text_delegate.h"

#include <QAbstractScrollArea>
#include <QMenu>
#include <QScrollArea>
#include <QPaintEvent>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

namespace pellorin::commercial {

namespace {

constexpr int kHeaderHeight = 46;
constexpr int kLeastRowHeight = 96;
// What a row with journal cards usually takes, held until its cards are worked out.
constexpr int kRowWithCardsHeight = 160;
// Below this the columns keep their least widths and the register scrolls sideways.
constexpr int kLeastGridWidth = 990;
// What a column's units are divided by to get its share of the width; at the least width of 990
// one unit is 9 pixels.
constexpr int kUnitTotal = 110;

using Model = CommercialRegisterModel;

// The estimate's item count of a line that has one that is not empty.
std::optional<qsizetype> clrEstimateItems(const QMap<QString, VariationResourceEstimate> &estimates,
                                          const CommercialLine &line) {
    // Looking up an empty id is harmless, and the end check comes before the iterator is
    // dereferenced. A line with no source id, no estimate or an empty estimate gives none rather
    // than zero.
    const auto found = estimates.constFind(line.sourceActionId);
    if (line.sourceActionId.isEmpty() || found == estimates.cend() || found->isEmpty()) {
        return std::nullopt;
    }
    return found->items.size();
}

// The base look shared by the text, cards, actions and status delegates, so the cells of one row
// have the same padding and rules. The value column takes a copy with eliding turned off.
RegisterTextDelegate::Look clrLook() {
    RegisterTextDelegate::Look look;
    look.ink = QColor(commercialpalette::gridInk);
    look.focusRing = QColor(PellorinTheme::accent);
    look.padding = QMargins(space::tight, space::related, space::tight, space::related);
    look.rule = QColor(commercialpalette::gridRule);
    look.elide = true;
    return look;
}

RegisterActionsDelegate::Buttons clrButtons(RegisterActionsDelegate::Placement placement, int size) {
    RegisterActionsDelegate::Buttons buttons;
    buttons.placement = placement;
    buttons.size = size;
    buttons.ink = QColor(commercialpalette::gridButtonInk);
    buttons.muted = QColor(commercialpalette::gridMutedAction);
    buttons.border = QColor(commercialpalette::gridButtonBorder);
    buttons.danger = QColor(commercialpalette::gridMutedAction);
    buttons.labelPixelSize = 11;
    return buttons;
}

} // namespace

CommercialLineRegister::CommercialLineRegister(CommercialSection section, CommercialRowCallbacks callbacks,
                                               QWidget *parent)
    : RegisterView(parent), m_section(section), m_callbacks(std::move(callbacks)),
      m_pickDate(commercialDatePicker(QStringLiteral("Select date"))) {
    setObjectName(section == CommercialSection::variations ? QStringLiteral("changeControlGrid")
                                                           : QStringLiteral("allowancesGrid"));
    // The model gets changeLine() as its way to report edits, so typing in a cell and pressing a
    // button take the same route to the page.
    m_lines = new Model(
        section, [this](qint64 id, std::function<void(CommercialLine &)> change) { changeLine(id, std::move(change)); },
        this);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    RegisterHeaderLook header;
    header.band = QColor(commercialpalette::gridHeaderBand);
    header.ink = QColor(commercialpalette::gridHeaderInk);
    header.mutedInk = QColor(commercialpalette::gridHeaderInk);
    header.padding = QMargins(space::tight, space::none, space::tight, space::none);
    setHeaderLook(header, kHeaderHeight);
    setUniformRowHeight(kLeastRowHeight);
    QPalette ground = palette();
    ground.setColor(QPalette::Base, QColor(commercialpalette::gridGround));
    setPalette(ground);
    setModel(m_lines);

    const RegisterTextDelegate::Look look = clrLook();
    setItemDelegate(new RegisterLiveTextDelegate(look, this));
    RegisterCardsDelegate::Cards cards;
    // One delegate draws both the description and the comments, and rowHeightFor() asks this same
    // object for its heights, so what is measured matches what is drawn.
    m_described =
        new RegisterCardsDelegate(look, clrButtons(RegisterActionsDelegate::Placement::below, 24), cards, this);
    setColumnDelegate(Model::description, m_described);
    setColumnDelegate(Model::comments, m_described);
    // The calculated value is a figure: drawn smaller when the column is narrow rather than cut short,
    // with the whole of the cell's width (its copy menu under it; the row is tall enough for both).
    RegisterTextDelegate::Look figure = look;
    figure.elide = false;
    setColumnDelegate(Model::value, new RegisterActionsDelegate(
                                        figure, clrButtons(RegisterActionsDelegate::Placement::below, 24), this));
    setColumnDelegate(Model::actions, new RegisterActionsDelegate(
                                          look, clrButtons(RegisterActionsDelegate::Placement::below, 24), this));
    RegisterTileDelegate::Tile tile;
    tile.radius = radius::hairline;
    tile.inset = QMargins(space::related, space::hairline, space::related, space::hairline);
    setColumnDelegate(Model::status, new RegisterChoiceDelegate(look, tile, kCommercialStatuses, this));

    // These connections come after setModel(), and Qt runs slots in the order they were connected,
    // so whatever setModel() connected to the same signals has run before the rows are fitted.
    connect(this, &RegisterView::actionPressed, this, &CommercialLineRegister::onPressed);
    // However the model says its rows changed, every row it then shows has its height: rows that
    // come are sized as they come; a reset, a move or a new layout sizes every row again (after a
    // reset the header keeps the heights by place, not by line, so a line with a journal would take
    // the height of whichever row stood there); a row's exact height is forgotten with the row, so a
    // line that goes and comes back, or is shown again after a reset, is sized again.
    connect(m_lines, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) { fitRows(first, last, false); });
    // Listens to the signal sent before the removal because the records are still in the model
    // then; afterwards the line ids of these rows could no longer be read.
    connect(m_lines, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this](const QModelIndex &, int first, int last) {
        for (int row = first; row <= last; ++row) {
            m_fitted.remove(m_lines->record(row).line.id);
        }
    });
    connect(m_lines, &QAbstractItemModel::modelReset, this, [this] {
        m_fitted.clear();
        fitRows(0, m_lines->rowCount() - 1, false);
    });
    const auto fitAll = [this] { fitRows(0, m_lines->rowCount() - 1, false); };
    connect(m_lines, &QAbstractItemModel::rowsMoved, this, fitAll);
    connect(m_lines, &QAbstractItemModel::layoutChanged, this, fitAll);
    // Changed rows are measured exactly even when out of view, since a changed text or journal
    // makes the old height unreliable.
    connect(m_lines, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &from, const QModelIndex &to) { fitRows(from.row(), to.row(), true); });
    placeColumns();
    fitHeight();
}

// Only variations carry an item count; for other sections it is none on both sides of the
// comparison, so estimates cannot cause a row to be made again there.
void CommercialLineRegister::setLines(const QList<CommercialLine> &lines,
                                      const QMap<QString, VariationResourceEstimate> &estimates) {
    const auto itemsOf = [this, &estimates](const CommercialLine &line) {
        return m_section == CommercialSection::variations ? clrEstimateItems(estimates, line) : std::nullopt;
    };
    const QList<CommercialRegisterRow> &shown = m_lines->records();
    // The ids must match place by place, not just as a set: 1, 2, 3 against 1, 3, 2 counts as a
    // move and takes the second branch.
    bool sameLines = shown.size() == lines.size();
    for (qsizetype i = 0; sameLines && i < lines.size(); ++i) {
        sameLines = shown.at(i).line.id == lines.at(i).id;
    }
    if (sameLines) {
        // The usual refresh, after an edit: the same lines in the same order, one or two of them
        // changed. Only those are made again and put in place.
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const std::optional<qsizetype> items = itemsOf(lines.at(i));
            // The item count is compared as well as the line, because an estimate can change while
            // the line itself stays equal.
            if (shown.at(i).estimateItems != items || !(shown.at(i).line == lines.at(i))) {
                m_lines->setRecord(commercialRegisterRow(lines.at(i), items));
            }
        }
    } else {
        // Lines came, went or moved: the rows of lines that stayed as they were are taken again
        // as they stand, with their cards.
        QHash<qint64, int> at;
        at.reserve(shown.size());
        for (int row = 0; row < shown.size(); ++row) {
            at.insert(shown.at(row).line.id, row);
        }
        // The new list is built completely from copies before setRecords(), because `shown` refers
        // to the model's own list and must stay readable until then.
        QList<CommercialRegisterRow> rows;
        rows.reserve(lines.size());
        for (const CommercialLine &line : lines) {
            const std::optional<qsizetype> items = itemsOf(line);
            const int before = at.value(line.id, -1);
            if (before >= 0 && shown.at(before).estimateItems == items && shown.at(before).line == line) {
                rows.append(shown.at(before));
            } else {
                rows.append(commercialRegisterRow(line, items));
            }
        }
        m_lines->setRecords(rows);
    }
    // The rows' heights were fitted as they came or changed; the register's own once, after them.
    fitHeight();
}

// Looks through the columns from the left and presses the first cell that offers the button. The
// answer is false when the line is not shown or no cell of it has the button.
bool CommercialLineRegister::press(qint64 lineId, CommercialRegisterModel::Button button) {
    const int row = m_lines->rowOf(lineId);
    if (row < 0) {
        return false;
    }
    for (int column = 0; column < Model::columnCount; ++column) {
        const QModelIndex index = m_lines->index(row, column);
        const qsizetype at = m_lines->buttons(m_lines->record(row), column).indexOf(button);
        if (at >= 0) {
            setCurrentIndex(index);
            // The number passed is the button's position within the cell's list, not its enum
            // value; onPressed() has the model turn such a position back into a button.
            pressAction(index, int(at));
            return true;
        }
    }
    return false;
}

// The change is a function to be applied to the line by the receiver, so it names only the field
// it sets and leaves the other fields as they are. Without an updateLine callback the change is
// dropped.
void CommercialLineRegister::changeLine(qint64 lineId, std::function<void(CommercialLine &)> change) {
    if (m_callbacks.updateLine) {
        m_callbacks.updateLine(m_section, lineId, std::move(change));
    }
}

void CommercialLineRegister::onPressed(const QModelIndex &index, int action) {
    if (!index.isValid() || index.row() >= m_lines->rowCount()) {
        return;
    }
    const CommercialRegisterRow &row = m_lines->record(index.row());
    // The id is copied because `row` refers into the model, while the menu actions and dialogs
    // started below finish later, when rows may have moved or been replaced.
    const qint64 id = row.line.id;
    // Lets a page leave out callbacks it does not support: the button then does nothing instead of
    // calling an empty std::function, which would throw.
    const auto ask = [this, id](const std::function<void(CommercialSection, qint64)> &request) {
        if (request) {
            request(m_section, id);
        }
    };
    switch (m_lines->buttonAt(index, action)) {
    case Model::Button::requestedBy: async::detach(askRequestedBy(id), this, lcCommercial); break;
    case Model::Button::requestedDate: async::detach(pickRequestedDate(id), this, lcCommercial); break;
    case Model::Button::allocate:
        if (m_callbacks.openCvrAllocations) {
            m_callbacks.openCvrAllocations(id);
        }
        break;
    case Model::Button::copyValue: {
        // At most one copy menu exists at a time. m_copyMenu is a QPointer, so it is already null
        // if the earlier menu deleted itself on closing, and deleting null is harmless.
        delete m_copyMenu;
        m_copyMenu = new QMenu(this);
        m_copyMenu->setObjectName(QStringLiteral("copyCalculatedValue"));
        m_copyMenu->setAttribute(Qt::WA_DeleteOnClose);
        // The text is fixed when the menu opens, so what gets copied is the value shown at the
        // press even if the line is recalculated meanwhile.
        const QString text = commercial::decimalText(row.value);
        m_copyMenu->addAction(QStringLiteral("Copy to omit"), this,
                              [this, id, text] { changeLine(id, [text](CommercialLine &l) { l.omit = text; }); });
        m_copyMenu->addAction(QStringLiteral("Copy to add"), this,
                              [this, id, text] { changeLine(id, [text](CommercialLine &l) { l.add = text; }); });
        const QRect cell = visualRect(index);
        // Places the menu at the middle of the cell's bottom edge: for a cell 100 wide whose right
        // edge is at 299, x is 249. popup() returns at once, which is why the actions capture what
        // they need by value.
        m_copyMenu->popup(viewport()->mapToGlobal(cell.bottomRight() - QPoint(cell.width() / 2, 0)));
        break;
    }
    case Model::Button::reply:
        if (m_callbacks.submitContractorReply) {
            m_callbacks.submitContractorReply(m_section, id, row.line.comments);
        }
        break;
    case Model::Button::breakdown: ask(m_callbacks.openBreakdown); break;
    case Model::Button::estimate: ask(m_callbacks.reviewEstimate); break;
    case Model::Button::evidence: ask(m_callbacks.openEvidence); break;
    case Model::Button::remove: ask(m_callbacks.deleteLine); break;
    case Model::Button::none: break;
    }
}

// Keeps the line id rather than the model index across the wait, as rows can move while the picker
// is open. Text that does not parse as a date makes the picker start from today.
QCoro::Task<> CommercialLineRegister::pickRequestedDate(qint64 lineId) {
    QPointer<CommercialLineRegister> guard(this);
    const QModelIndex index = m_lines->indexOf(lineId);
    const QString current = index.isValid() ? m_lines->record(index.row()).line.requestedDate : QString();
    const QDate first(2020, 1, 1);
    const QDate last(2045, 1, 1);
    const QDate initial =
        commercialDateInRange(commercial::parseStatementDate(current).value_or(QDate::currentDate()), first, last);
    const std::optional<QDate> picked = co_await m_pickDate(this, initial, first, last);
    // The guard is tested first: if the register was destroyed while the picker was open,
    // changeLine() must not be reached.
    if (!guard || !picked) {
        co_return;
    }
    // Stored with two year digits, so 5 March 2026 becomes 05/03/26. The picker's bounds lie
    // within one century, so the two digits still name a single year.
    const QString text = picked->toString(QStringLiteral("dd/MM/yy"));
    changeLine(lineId, [text](CommercialLine &line) { line.requestedDate = text; });
}

// Does nothing until setTextPrompt() has supplied a prompt, since there is no default one as there
// is for the date.
QCoro::Task<> CommercialLineRegister::askRequestedBy(qint64 lineId) {
    QPointer<CommercialLineRegister> guard(this);
    const QModelIndex index = m_lines->indexOf(lineId);
    if (!index.isValid() || !m_askRequestedBy) {
        co_return;
    }
    const QString current = m_lines->record(index.row()).line.requestedBy;
    const std::optional<QString> typed = co_await m_askRequestedBy(this, current);
    // A cancelled prompt and an unchanged text both send nothing. An empty text is not a cancel:
    // it is passed on and clears the field if that held a name.
    if (!guard || !typed || *typed == current) {
        co_return;
    }
    const QString text = *typed;
    changeLine(lineId, [text](CommercialLine &line) { line.requestedBy = text; });
}

void CommercialLineRegister::placeColumns() {
    const int width = std::max(viewport()->width(), kLeastGridWidth);
    int used = 0;
    for (int column = 0; column < Model::columnCount; ++column) {
        // Integer division rounds each share down, so the last column takes whatever is left and
        // the widths add up to the full width. At a width of 1000, a column of 7 units would get
        // 63 pixels.
        const int share = column == Model::columnCount - 1 ? width - used : width * Model::units[column] / kUnitTotal;
        used += share;
        // Setting only widths that differ spares the view a new layout when a resize leaves a
        // column as it was.
        if (columnWidth(column) != share) {
            setColumnWidth(column, share);
        }
    }
}

// The height is the largest of the least height, the comments cell, the description cell and the
// stack of action buttons. Unless `exactly` is set, a line with a journal takes the usual height
// in place of measuring its comments; the description is measured either way.
int CommercialLineRegister::rowHeightFor(int row, bool exactly) const {
    const CommercialRegisterRow &record = m_lines->record(row);
    int height = kLeastRowHeight;
    const QFont font = this->font();
    if (!exactly && !commercialJournalIsEmpty(record.line)) {
        height = kRowWithCardsHeight;
    } else {
        height = std::max(height, m_described->heightFor(m_lines->index(row, Model::comments), font));
    }
    height = std::max(height, m_described->heightFor(m_lines->index(row, Model::description), font));
    // The actions column: its symbol buttons one under another.
    const auto count = int(m_lines->buttons(record, Model::actions).size());
    // The 24 here has to stay equal to the button size given to the actions delegate in the
    // constructor. Three buttons need 72 plus three tight gaps and the related space above and
    // below.
    return std::max(height, count * (24 + space::tight) + 2 * space::related);
}

void CommercialLineRegister::fitRows(int first, int last, bool exactly) {
    // The range is clamped at both ends: an empty model passes a last row of -1, and a fit queued
    // by painting may run after rows have gone.
    for (int row = std::max(first, 0); row <= last && row < m_lines->rowCount(); ++row) {
        const qint64 id = m_lines->record(row).line.id;
        // A row sized exactly once stays exact: its height is worked out again rather than trusted
        // to have moved with it.
        const bool exact = exactly || m_fitted.contains(id);
        if (exact) {
            m_fitted.insert(id);
        }
        // A line without a journal has no cards to work out, so it is measured in full at once,
        // yet it enters m_fitted only on an exact pass. A line with a journal gets the usual
        // height on arrival and its own when the queued pass after painting calls this with
        // `exactly` set.
        const int height = rowHeightFor(row, exact || commercialJournalIsEmpty(m_lines->record(row).line));
        if (rowHeight(row) != height) {
            setRowHeightAt(row, height);
        }
    }
}

void CommercialLineRegister::paintEvent(QPaintEvent *event) {
    // The rows coming into view get their exact heights, once laid out again.
    const int top = rowAt(event->rect().top());
    const int bottom = rowAt(event->rect().bottom());
    bool unfitted = false;
    for (int row = std::max(top, 0); top >= 0 && row <= (bottom < 0 ? m_lines->rowCount() - 1 : bottom); ++row) {
        unfitted = unfitted || !m_fitted.contains(m_lines->record(row).line.id);
    }
    if (unfitted && !m_fitQueued) {
        m_fitQueued = true;
        // Heights are changed from the event loop because doing so here would alter the layout in
        // the middle of painting. m_fitQueued keeps repeated paints from queuing more than one
        // pass, and the pass enters its rows in m_fitted, so the repaint it causes does not queue
        // another for them.
        QTimer::singleShot(0, this, [this, top, bottom] {
            m_fitQueued = false;
            fitRows(top, bottom < 0 ? m_lines->rowCount() - 1 : bottom, true);
            fitHeight();
        });
    }
    RegisterView::paintEvent(event);
}

void CommercialLineRegister::fitHeight() {
    const int height = contentHeight();
    // The minimum is checked too, because a widget may happen to have the right height without
    // being fixed to it. Skipping the call when both match avoids needless layout work in the
    // page.
    if (height != this->height() || minimumHeight() != height) {
        setFixedHeight(height);
    }
}

void CommercialLineRegister::resizeEvent(QResizeEvent *event) {
    RegisterView::resizeEvent(event);
    placeColumns();
}

void CommercialLineRegister::currentChanged(const QModelIndex &current, const QModelIndex &previous) {
    RegisterView::currentChanged(current, previous);
    // The register is as high as its rows: the page around it scrolls to the keyboard's cell.
    if (!current.isValid()) {
        return;
    }
    // Walks up to the nearest enclosing scroll area and stops there; without one nothing is
    // scrolled.
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        if (auto *area = qobject_cast<QScrollArea *>(w)) {
            const QRect cell = visualRect(current);
            // ensureVisible() expects coordinates of the scrolled widget, hence the mapping. Half
            // the cell's size as margins around its centre brings the whole cell into view: 100
            // and 48 for a cell of 200 by 96.
            const QPoint at = viewport()->mapTo(area->widget(), cell.center());
            area->ensureVisible(at.x(), at.y(), cell.width() / 2, cell.height() / 2);
            break;
        }
    }
}

} // namespace pellorin::commercial
