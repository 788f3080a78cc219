#pragma once

#include <QAbstractItemDelegate>
#include <QPointer>
#include <QTableView>

class QStyleOptionViewItem;

namespace pellorin {
struct RegisterHeaderLook;
}

namespace pellorin {

// A register's table, set up the house way: no grid lines unless asked, no row numbers, rows as high
// as the register asks (never under the touch target in the touch density), one current cell, and
// the accessible names Qt's views give (each header's title, each cell's text or its
// Qt::AccessibleTextRole).
//
// The keyboard reaches everything the mouse does. Arrows move the current cell; Home and End go to
// the row's first and last cell, with Ctrl to the table's. Tab and Shift+Tab move to the next and
// previous interactive cell (editable, with buttons, or one the register opens; see
// register_roles.h), wrapping to the next row, and leave the table past its last. Enter and F2 open
// the current cell: its editor for an editable cell, the register's own dialog for a cell that
// `opens` (openRequested). On a cell with buttons Enter and Space press the focused one
// (actionPressed; a disabled one is never pressed, and Enter then edits an editable cell); Left and Right move between a cell's buttons before leaving it. In an editor
// Enter commits and moves down, Tab commits and opens the next editable cell, Escape closes it
// without writing. Typing a character on an editable cell starts its editor with that character
// (the cell's text selected, so the character replaces it).
//
// The first `frozenColumns` columns keep their place while the others scroll sideways: a second
// view over the same model and selection lies over them (frozenView(), no focus of its own), and
// the current cell is never left under it.
class RegisterView : public QTableView {
    Q_OBJECT

public:
    enum class Selects { cells, rows };

    explicit RegisterView(QWidget *parent = nullptr);
    // The frozen view goes first: as a child it would outlive this view's own part and still hand
    // its viewport's events to a view already half destroyed.
    ~RegisterView() override;

    void setSelects(Selects selects);
    void setGridLines(bool shown);
    // Every row `height` high, at least the touch target in the touch density.
    void setUniformRowHeight(int height);
    // One row's height, the same rule applied.
    void setRowHeightAt(int row, int height);
    // The delegate of a column, in this view and in the frozen one.
    void setColumnDelegate(int column, QAbstractItemDelegate *delegate);

    void setFrozenColumns(int count);
    int frozenColumns() const { return m_frozenCount; }
    // The view over the frozen columns, or null while none are frozen.
    QTableView *frozenView() const { return m_frozen; }
    // The width the frozen columns cover.
    int frozenWidth() const;

    // Whether Tab stops at the cell: editable, with buttons, or one the register opens.
    bool isInteractive(const QModelIndex &index) const;
    // Which of the current cell's buttons the keyboard is on (0 when it has none).
    int focusedAction() const { return m_focusedAction; }
    // Whether `index` shows as the keyboard's cell in the view `option` paints (this one or its
    // frozen view): it is current and the register has the focus.
    static bool hasKeyboardFocus(const QStyleOptionViewItem &option, const QModelIndex &index);
    // The register a cell is painted for: the view itself, or the one whose frozen view it is.
    static const RegisterView *ownerOf(const QWidget *paintedIn);
    // The header over the columns, in this view and in the frozen one.
    void setHeaderLook(const RegisterHeaderLook &look, int height);
    // The height that shows every row: the header, the rows, the frame and the sideways scroll bar.
    int contentHeight() const;

    // Presses a cell's button as a click or a key does; a disabled one does nothing.
    void pressAction(const QModelIndex &index, int action);

    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    void setModel(QAbstractItemModel *model) override;

Q_SIGNALS:
    // A cell's button was pressed: by a click on it, or by Space or Enter on the current cell.
    void actionPressed(const QModelIndex &index, int action);
    // A cell the register opens itself was clicked, or Enter or F2 was pressed on it.
    void openRequested(const QModelIndex &index);

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void updateGeometries() override;
    bool viewportEvent(QEvent *event) override;

private:
    int actionCount(const QModelIndex &index) const;
    // The button of `index` under `point` (viewport coordinates of `view`), or -1.
    int actionAt(const QAbstractItemView *view, const QModelIndex &index, const QPoint &point) const;
    bool handleRelease(QAbstractItemView *view, QMouseEvent *event);
    // A button's name as its tooltip; false when the point is on no button.
    bool showActionTip(QAbstractItemView *view, QEvent *event);
    QModelIndex nextInteractive(const QModelIndex &from, bool forward, bool editableOnly = false) const;
    void placeFrozen();
    void mirrorFrozenSections();
    void watchFrozenHeader();

    friend class RegisterFrozenView;
    Selects m_selects = Selects::cells;
    int m_frozenCount = 0;
    int m_focusedAction = 0;
    QTableView *m_frozen = nullptr;
};

} // namespace pellorin
