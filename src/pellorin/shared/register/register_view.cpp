/*
 * Runs a table whose first columns can stay in place, by laying a second view over the same model
 * and selection on top of them. setFrozenColumns builds that view, mirrorFrozenSections copies
 * hidden columns, widths and row heights into it, and placeFrozen fits it over the register's left
 * edge. Mouse releases from both views meet in handleRelease, while keys go through keyPressEvent
 * and moveCursor; both paths end in the signals actionPressed and openRequested. The mouse and the
 * keys share m_focusedAction, the button in use within the current cell, which starts again at 0
 * when the current cell changes.
 */
#include "shared/register/register_view.h"

#include "core/theme/density.h"
#include "shared/register/register_actions_delegate.h"
#include "shared/register/register_header.h"
#include "shared/register/register_roles.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QToolTip>
#include <QVariantMap>

#include <utility>

namespace pellorin {

// The view over a register's frozen columns. It takes no focus: the register keeps the keyboard,
// and a click here is handled as the register's own.
class RegisterFrozenView : public QTableView {
public:
    // The scroll bars are hidden, but their values still move the contents; setFrozenColumns ties
    // the vertical one to the register's.
    explicit RegisterFrozenView(RegisterView *owner) : QTableView(owner), m_owner(owner) {
        setFocusPolicy(Qt::NoFocus);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        // Both views must scroll in pixels, since the bars hand each other raw values: 48 would
        // mean 48 rows to a view that scrolls by item.
        setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        verticalHeader()->hide();
        verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        verticalHeader()->setMinimumSectionSize(1);
        setEditTriggers(NoEditTriggers);
    }
    RegisterView *owner() const { return m_owner; }

protected:
    void mousePressEvent(QMouseEvent *event) override {
        // This view can't take the focus, so a press here gives it to the register, and the keys
        // that follow work on the cell just clicked.
        m_owner->setFocus(Qt::MouseFocusReason);
        QTableView::mousePressEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent *event) override {
        QTableView::mouseReleaseEvent(event);
        m_owner->handleRelease(this, event);
    }
    bool viewportEvent(QEvent *event) override {
        return m_owner->showActionTip(this, event) || QTableView::viewportEvent(event);
    }

private:
    // Also this view's parent, which deletes it first thing in its destructor, so the pointer
    // holds as long as the view lives.
    RegisterView *m_owner;
};

// The member is null before the deletion starts, so a handler of the register that runs meanwhile
// finds no frozen view to touch. Without frozen columns this deletes null, which does nothing.
RegisterView::~RegisterView() { delete std::exchange(m_frozen, nullptr); }

RegisterView::RegisterView(QWidget *parent) : QTableView(parent) {
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Lets a row be lower than the style's own minimum. Fixed mode only stops the user from
    // dragging row edges; resizeSection still works.
    verticalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setHighlightSections(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setTabKeyNavigation(true);
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed |
                    QAbstractItemView::DoubleClicked);
    setSelects(Selects::cells);
}

// The frozen view must select in the same way, because a click in it changes the selection model
// both views share.
void RegisterView::setSelects(Selects selects) {
    m_selects = selects;
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(selects == Selects::rows ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    if (m_frozen) {
        m_frozen->setSelectionMode(selectionMode());
        m_frozen->setSelectionBehavior(selectionBehavior());
    }
}

void RegisterView::setGridLines(bool shown) {
    setShowGrid(shown);
    if (m_frozen) {
        m_frozen->setShowGrid(shown);
    }
}

namespace {

// In the touch density a lower height is raised to touchTarget and a higher one kept; in other
// densities the height passes through unchanged.
int rvRowHeight(const QWidget *view, int height) {
    return densityOf(view) == Density::touch ? std::max(height, touchTarget) : height;
}

} // namespace

void RegisterView::setUniformRowHeight(int height) {
    verticalHeader()->setDefaultSectionSize(rvRowHeight(this, height));
    if (m_frozen) {
        // Read back from the register's header, so the frozen view gets the height after the touch
        // rule and the rows of both views stay level.
        m_frozen->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
    }
}

// The frozen view is not told here: the header's sectionResized signal, connected in
// setFrozenColumns, carries the new height over.
void RegisterView::setRowHeightAt(int row, int height) {
    verticalHeader()->resizeSection(row, rvRowHeight(this, height));
}

// Neither view takes ownership of the delegate. For a frozen column, call this after
// setFrozenColumns, which does not hand earlier delegates to the view it makes.
void RegisterView::setColumnDelegate(int column, QAbstractItemDelegate *delegate) {
    setItemDelegateForColumn(column, delegate);
    if (m_frozen) {
        m_frozen->setItemDelegateForColumn(column, delegate);
    }
}

void RegisterView::setHeaderLook(const RegisterHeaderLook &look, int height) {
    auto *header = new RegisterHeader(look, this);
    header->setFixedHeight(height);
    setHorizontalHeader(header);
    if (m_frozen) {
        auto *frozenHeader = new RegisterHeader(look, m_frozen);
        frozenHeader->setFixedHeight(height);
        m_frozen->setHorizontalHeader(frozenHeader);
        // A connection belongs to the header it was made on, so the new frozen header needs its
        // own. It also knows nothing of hidden columns or widths yet, hence the mirroring after
        // it.
        watchFrozenHeader();
        mirrorFrozenSections();
    }
}

void RegisterView::watchFrozenHeader() {
    // The frozen view's header forgets which columns it hides when the model is reset or its columns
    // change, and it hears of that after this view does: it says when its sections are counted anew,
    // and the frozen columns are mirrored again then, or the frozen view would show every column and
    // scroll sideways over them.
    connect(m_frozen->horizontalHeader(), &QHeaderView::sectionCountChanged, this, [this] { mirrorFrozenSections(); });
}

// A header of 30, three rows of 24 and a frame of 1 give 30 + 72 + 2 = 104, plus the sideways bar
// unless its policy is always off. The bar counts even while it is not showing, and without a
// model the rows add 0.
int RegisterView::contentHeight() const {
    int rows = 0;
    if (model()) {
        for (int row = 0; row < model()->rowCount(); ++row) {
            rows += rowHeight(row);
        }
    }
    const int header = horizontalHeader()->isHidden() ? 0 : horizontalHeader()->height();
    const int bar =
        horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff ? 0 : horizontalScrollBar()->sizeHint().height();
    return header + rows + 2 * frameWidth() + bar;
}

// A negative count is taken as 0, and 0 deletes the frozen view. Any other count keeps an existing
// view and only mirrors and places it again.
void RegisterView::setFrozenColumns(int count) {
    m_frozenCount = std::max(0, count);
    if (m_frozenCount == 0) {
        delete m_frozen;
        m_frozen = nullptr;
        return;
    }
    if (!m_frozen) {
        m_frozen = new RegisterFrozenView(this);
        m_frozen->setObjectName(objectName() + QStringLiteral("Frozen"));
        m_frozen->setShowGrid(showGrid());
        m_frozen->setWordWrap(false);
        m_frozen->setSelectionMode(selectionMode());
        m_frozen->setSelectionBehavior(selectionBehavior());
        m_frozen->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
        if (auto *header = qobject_cast<RegisterHeader *>(horizontalHeader())) {
            auto *frozenHeader = new RegisterHeader(header->look(), m_frozen);
            frozenHeader->setFixedHeight(header->height());
            m_frozen->setHorizontalHeader(frozenHeader);
        }
        watchFrozenHeader();
        connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int size) {
            // This connection is bound to the register and outlives a frozen view deleted by a
            // count of 0, so the pointer is checked each time.
            if (m_frozen && column < m_frozenCount) {
                m_frozen->setColumnWidth(column, size);
                placeFrozen();
            }
        });
        connect(verticalHeader(), &QHeaderView::sectionResized, this, [this](int row, int, int size) {
            if (m_frozen) {
                m_frozen->setRowHeight(row, size);
            }
        });
        // Linking both ways does not loop, because setValue emits nothing for a value already
        // held: the register's bar goes to 120, sets the frozen one to 120, and the call back
        // changes nothing.
        connect(verticalScrollBar(), &QScrollBar::valueChanged, m_frozen->verticalScrollBar(), &QScrollBar::setValue);
        connect(m_frozen->verticalScrollBar(), &QScrollBar::valueChanged, verticalScrollBar(), &QScrollBar::setValue);
        if (model()) {
            // setModel gives a view a selection model of its own, so the register's is set after
            // it; the other way round, each view would have its own current cell.
            m_frozen->setModel(model());
            m_frozen->setSelectionModel(selectionModel());
        }
    }
    // Both are children of the register, and the frozen view has to lie on top to cover the
    // columns that scroll beneath it.
    viewport()->stackUnder(m_frozen);
    mirrorFrozenSections();
    m_frozen->show();
}

// Hidden columns add nothing: frozen columns of 80, 60 (hidden) and 40 cover 120.
int RegisterView::frozenWidth() const {
    int width = 0;
    for (int column = 0; column < m_frozenCount; ++column) {
        width += isColumnHidden(column) ? 0 : columnWidth(column);
    }
    return width;
}

void RegisterView::setModel(QAbstractItemModel *next) {
    if (model()) {
        disconnect(model(), nullptr, this, nullptr);
    }
    QTableView::setModel(next);
    if (next) {
        // A column change shifts which columns are the frozen ones. With two frozen, a column
        // inserted at 0 moves the old column 1 to 2, which the frozen view must now hide.
        const auto mirror = [this] { mirrorFrozenSections(); };
        connect(next, &QAbstractItemModel::columnsInserted, this, mirror);
        connect(next, &QAbstractItemModel::columnsRemoved, this, mirror);
        connect(next, &QAbstractItemModel::modelReset, this, mirror);
    }
    if (m_frozen) {
        m_frozen->setModel(next);
        // The register may have received a new selection model with its new model, so the shared
        // one is handed over again.
        m_frozen->setSelectionModel(selectionModel());
        mirrorFrozenSections();
    }
}

void RegisterView::mirrorFrozenSections() {
    if (!m_frozen || !model()) {
        return;
    }
    const int columns = model()->columnCount();
    for (int column = 0; column < columns; ++column) {
        // With two frozen columns, column 2 and those after it are hidden here, while 0 and 1 are
        // hidden only if the register hides them.
        m_frozen->setColumnHidden(column, column >= m_frozenCount || isColumnHidden(column));
        if (column < m_frozenCount) {
            m_frozen->setColumnWidth(column, columnWidth(column));
        }
    }
    // Heights are copied row by row because setRowHeightAt can give a row its own, so each
    // mirroring costs a step per row.
    for (int row = 0; row < model()->rowCount(); ++row) {
        m_frozen->setRowHeight(row, rowHeight(row));
    }
    placeFrozen();
}

void RegisterView::placeFrozen() {
    if (!m_frozen) {
        return;
    }
    const int header = horizontalHeader()->isHidden() ? 0 : horizontalHeader()->height();
    const int left = frameWidth() + (verticalHeader()->isHidden() ? 0 : verticalHeader()->width());
    // The frozen view has its own header, so it spans the register's header and viewport but stops
    // above the sideways bar. With a frame of 1, a header of 30, a viewport 400 high and 120 of
    // frozen width, it lies at (1, 1) and is 120 by 430.
    m_frozen->setGeometry(left, frameWidth(), frozenWidth(), viewport()->height() + header);
}

void RegisterView::resizeEvent(QResizeEvent *event) {
    QTableView::resizeEvent(event);
    placeFrozen();
}

void RegisterView::updateGeometries() {
    QTableView::updateGeometries();
    // The base sets the room for the headers around the viewport, so the frozen view is placed
    // after it, from the viewport's new height.
    placeFrozen();
}

const RegisterView *RegisterView::ownerOf(const QWidget *paintedIn) {
    // RegisterFrozenView has no Q_OBJECT, so qobject_cast could not tell it from a plain
    // QTableView. A null or unrelated widget ends in a null result, which hasKeyboardFocus checks
    // for.
    if (const auto *frozen = dynamic_cast<const RegisterFrozenView *>(paintedIn)) {
        return frozen->owner();
    }
    return qobject_cast<const RegisterView *>(paintedIn);
}

bool RegisterView::hasKeyboardFocus(const QStyleOptionViewItem &option, const QModelIndex &index) {
    const RegisterView *view = ownerOf(option.widget);
    // The focus is asked of the register even when the frozen view paints. While a cell's editor
    // has the focus the register does not, and no cell counts as the keyboard's.
    return view && view->hasFocus() && view->currentIndex() == index;
}

bool RegisterView::isInteractive(const QModelIndex &index) const {
    return index.isValid() && (index.flags() & Qt::ItemIsEnabled) &&
           ((index.flags() & Qt::ItemIsEditable) || index.data(registerrole::opens).toBool() || actionCount(index) > 0);
}

int RegisterView::actionCount(const QModelIndex &index) const {
    return index.isValid() ? int(index.data(registerrole::actions).toList().size()) : 0;
}

int RegisterView::actionAt(const QAbstractItemView *view, const QModelIndex &index, const QPoint &point) const {
    const auto *delegate = qobject_cast<const RegisterActionsDelegate *>(view->itemDelegateForIndex(index));
    const int count = actionCount(index);
    if (!delegate || count == 0) {
        return -1;
    }
    // The cell's rectangle must come from the view the point belongs to, as a cell can lie
    // elsewhere in the other one. buttonRects has to return at least `count` rectangles, since
    // each is read by position.
    const QList<QRect> rects = delegate->buttonRects(view->visualRect(index), count);
    for (int i = 0; i < count; ++i) {
        if (rects.at(i).contains(point)) {
            return i;
        }
    }
    return -1;
}

void RegisterView::pressAction(const QModelIndex &index, int action) {
    const QVariantMap button = index.data(registerrole::actions).toList().value(action).toMap();
    // The range check matters on its own: action 3 of two buttons reads as an empty map, whose
    // "enabled" falls back to true.
    if (action >= 0 && action < actionCount(index) && button.value(QStringLiteral("enabled"), true).toBool()) {
        Q_EMIT actionPressed(index, action);
    }
}

// Returns whether the click was used. A cell with buttons answers only on them: a click beside
// them does nothing, even if the cell also `opens`, and one on a disabled button is used up
// without a signal.
bool RegisterView::handleRelease(QAbstractItemView *view, QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) {
        return false;
    }
    const QPoint point = event->position().toPoint();
    const QModelIndex index = view->indexAt(point);
    if (!index.isValid() || !(index.flags() & Qt::ItemIsEnabled)) {
        return false;
    }
    if (actionCount(index) > 0) {
        const int action = actionAt(view, index, point);
        if (action >= 0) {
            // Set before the signal goes out, so a receiver that asks focusedAction() gets the
            // clicked button, and Left and Right go on from there.
            m_focusedAction = action;
            pressAction(index, action);
            return true;
        }
        return false;
    }
    if (index.data(registerrole::opens).toBool()) {
        Q_EMIT openRequested(index);
        return true;
    }
    return false;
}

bool RegisterView::showActionTip(QAbstractItemView *view, QEvent *event) {
    if (event->type() != QEvent::ToolTip) {
        return false;
    }
    auto *help = static_cast<QHelpEvent *>(event);
    const QModelIndex index = view->indexAt(help->pos());
    const int action = actionAt(view, index, help->pos());
    if (action < 0) {
        // False passes the event on to QTableView, which shows the cell's own tooltip if the model
        // gives one.
        return false;
    }
    const QVariantMap button = index.data(registerrole::actions).toList().value(action).toMap();
    QToolTip::showText(help->globalPos(), button.value(QStringLiteral("name")).toString(), view->viewport());
    return true;
}

bool RegisterView::viewportEvent(QEvent *event) {
    return showActionTip(this, event) || QTableView::viewportEvent(event);
}

void RegisterView::mouseReleaseEvent(QMouseEvent *event) {
    // The base first: it sets the current cell and ends a press before the register reacts.
    QTableView::mouseReleaseEvent(event);
    handleRelease(this, event);
}

QModelIndex RegisterView::nextInteractive(const QModelIndex &from, bool forward, bool editableOnly) const {
    if (!model()) {
        return {};
    }
    const int rows = model()->rowCount(rootIndex());
    const int columns = model()->columnCount(rootIndex());
    if (rows == 0 || columns == 0) {
        return {};
    }
    // In visual order: the columns as the header shows them, row by row.
    int row = from.isValid() ? from.row() : (forward ? 0 : rows - 1);
    // Without a valid start the search begins one step outside the table, so the first step lands
    // on its first cell, or on its last when going back.
    int visual = from.isValid() ? horizontalHeader()->visualIndex(from.column()) : (forward ? -1 : columns);
    for (int step = 0; step < rows * columns; ++step) {
        // With three columns, a step forward from visual column 2 of row 0 gives 3, which becomes
        // column 0 of row 1. Past the last row, or before the first, the search ends with an
        // invalid index rather than starting round again.
        visual += forward ? 1 : -1;
        if (visual >= columns) {
            visual = 0;
            ++row;
        } else if (visual < 0) {
            visual = columns - 1;
            --row;
        }
        if (row < 0 || row >= rows) {
            return {};
        }
        const int column = horizontalHeader()->logicalIndex(visual);
        if (isColumnHidden(column) || isRowHidden(row)) {
            continue;
        }
        const QModelIndex candidate = model()->index(row, column, rootIndex());
        if (editableOnly ? bool(candidate.flags() & Qt::ItemIsEditable) : isInteractive(candidate)) {
            return candidate;
        }
    }
    return {};
}

QModelIndex RegisterView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) {
    const QModelIndex current = currentIndex();
    switch (cursorAction) {
    case MoveNext:
    case MovePrevious: {
        const QModelIndex next = nextInteractive(current, cursorAction == MoveNext);
        // Giving back the current cell means there is nowhere left to go, which lets Tab leave the
        // table.
        return next.isValid() ? next : current;
    }
    case MoveLeft:
    case MoveRight: {
        // A cell's buttons are stepped through before the cell is left.
        const bool onward = (cursorAction == MoveRight) != (layoutDirection() == Qt::RightToLeft);
        const int to = m_focusedAction + (onward ? 1 : -1);
        // With three buttons and the last one (2) focused, a step onward gives 3, which is out of
        // range, so the base moves to the neighbouring cell. A cell without buttons has a count of
        // 0 and is left at once.
        if (current.isValid() && to >= 0 && to < actionCount(current)) {
            m_focusedAction = to;
            // The current cell stays the same, so nothing else would repaint it, and the frozen
            // view may be the one showing it.
            update(current);
            if (m_frozen) {
                m_frozen->update(current);
            }
            return current;
        }
        break;
    }
    default: break;
    }
    return QTableView::moveCursor(cursorAction, modifiers);
}

void RegisterView::keyPressEvent(QKeyEvent *event) {
    const QModelIndex current = currentIndex();
    const int key = event->key();
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    // The order below decides between a cell's uses: a button that can be pressed comes first,
    // then `opens`, then the editor. Keys with Ctrl, Alt or Meta, and keys during editing, go
    // straight to the base.
    if (state() != EditingState && current.isValid() && plain) {
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        // A disabled button is passed over: Enter then edits an editable cell as it would without it.
        const bool pressable = current.data(registerrole::actions)
                                   .toList()
                                   .value(m_focusedAction)
                                   .toMap()
                                   .value(QStringLiteral("enabled"), true)
                                   .toBool();
        // A cell without buttons also reads as pressable, through the default of true, so the
        // count has to be checked as well.
        if ((enter || key == Qt::Key_Space) && actionCount(current) > 0 && pressable) {
            pressAction(current, m_focusedAction);
            event->accept();
            return;
        }
        if ((enter || key == Qt::Key_F2) && current.data(registerrole::opens).toBool()) {
            Q_EMIT openRequested(current);
            event->accept();
            return;
        }
        if ((enter || key == Qt::Key_F2) && (current.flags() & Qt::ItemIsEditable)) {
            edit(current, EditKeyPressed, event);
            event->accept();
            return;
        }
    }
    QTableView::keyPressEvent(event);
    // Arrows at the table's edge stay with the table rather than scrolling the page around it.
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End: event->accept(); break;
    default: break;
    }
}

void RegisterView::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) {
    // Tab in an editor (committed, then this hint) opens the next editable cell, past the cells
    // that have no editor.
    if (hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::EditPreviousItem) {
        // NoHint keeps the base from moving by itself: it would go through moveCursor, which also
        // stops at cells that only have buttons or open.
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
        const QModelIndex next = nextInteractive(currentIndex(), hint == QAbstractItemDelegate::EditNextItem, true);
        if (next.isValid()) {
            setCurrentIndex(next);
            edit(next);
        }
        return;
    }
    QTableView::closeEditor(editor, hint);
    // Enter in an editor (committed, then this hint) moves down a row, as in a spreadsheet.
    if (hint == QAbstractItemDelegate::SubmitModelCache) {
        // The base's moveCursor gives back the same cell in the last row, so Enter there closes
        // the editor and stays.
        const QModelIndex below = QTableView::moveCursor(MoveDown, Qt::NoModifier);
        if (below.isValid()) {
            setCurrentIndex(below);
        }
    }
}

void RegisterView::currentChanged(const QModelIndex &current, const QModelIndex &previous) {
    // Cells differ in their number of buttons, so an index kept from the previous cell could lie
    // past the end of this one's.
    m_focusedAction = 0;
    QTableView::currentChanged(current, previous);
}

void RegisterView::focusInEvent(QFocusEvent *event) {
    QTableView::focusInEvent(event);
    if (m_frozen) {
        // The focus ring depends on the register's focus, but the base repaints only its own
        // viewport when that changes.
        m_frozen->viewport()->update();
    }
}

void RegisterView::focusOutEvent(QFocusEvent *event) {
    QTableView::focusOutEvent(event);
    if (m_frozen) {
        m_frozen->viewport()->update();
    }
}

void RegisterView::scrollTo(const QModelIndex &index, ScrollHint hint) {
    QScrollBar *bar = horizontalScrollBar();
    // The base counts a cell under the frozen view as visible, and it may scroll sideways for a
    // frozen cell. The old value is kept to undo the latter; the vertical scrolling stands.
    const int before = bar->value();
    QTableView::scrollTo(index, hint);
    if (m_frozenCount == 0 || !index.isValid()) {
        return;
    }
    if (index.column() < m_frozenCount) {
        bar->setValue(before); // a frozen cell is always in view sideways
        return;
    }
    const int covered = frozenWidth();
    const QRect cell = visualRect(index);
    if (cell.left() < covered) {
        // With 120 covered and the cell's left edge at 90, the bar goes back by 30, say from 200
        // to 170, and the cell then starts right where the frozen columns end.
        bar->setValue(bar->value() - (covered - cell.left()));
    }
}

} // namespace pellorin
