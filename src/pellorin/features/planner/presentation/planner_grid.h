#pragma once

#include "features/planner/domain/planner_grid_rows.h"
#include "features/planner/domain/planner_view.h"
#include "shared/register/keyed_table_model.h"

#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>

class QLabel;

#include <optional>

namespace pellorin::planner {

class ProgrammePlannerPage;

// The controls drawn in the grid's cells, and which one a point falls on.
enum class PlannerCellControl {
    none,
    dragHandle,
    addBelow,
    link,
    split,
    remove,
    collapse,
    minus,
    plus,
    setActive,
    colour,
    picker,
};

// The grid's rows: the planner's listed rows (sections as their roll-ups, keyed by row id) by the
// active columns. A refresh lays the new rows over the shown ones: only cells whose text or look
// changed are signalled, added and removed rows come as inserts and removes, so an editor open in a
// cell a refresh does not touch stays open. A change of the columns resets the table.
//
// Everything a cell draws is in its row (see PlannerGridRow) and shows in one of the compared roles,
// so the delegate paints from the row alone.
class PlannerGridModel : public KeyedTableModel<PlannerGridRow> {
    Q_OBJECT

public:
    enum Role {
        RowIdRole = Qt::UserRole + 1,
        ColumnRole,
        SectionRole, // whether the row is a section, whose cells draw their own way
    };

    explicit PlannerGridModel(QObject *parent = nullptr);

    // Shows `rows` by `columns`.
    void setRows(const QList<PlannerGridRow> &rows, const QList<PlannerColumn> &columns);

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    const PlannerItem &rowAt(int row) const { return record(row).item; }
    PlannerColumn columnAt(int column) const { return m_columns.at(column); }
    int columnIndex(PlannerColumn column) const { return int(m_columns.indexOf(column)); }
    // A cell the keyboard can open: an inline editor (ItemIsEditable) or a picker.
    bool isKeyboardEditable(const QModelIndex &index) const;
    // Whether the cell opens a picker dialog (trade, start and finish of a task row).
    static bool hasPicker(const PlannerGridRow &row, PlannerColumn column);
    // The name of a row's action control, shown as its tooltip and read out for it; empty for a
    // control that is not one of the row's actions.
    static QString controlName(const PlannerGridRow &row, PlannerCellControl control);
    // The row's action controls, left to right.
    static QList<PlannerCellControl> actionControls(bool section);
    // The text a cell shows.
    static QString cellText(const PlannerGridRow &row, PlannerColumn column);
    // The fill behind a row's cells: selected, a section's band, or the grid's surface.
    static QColor fillOf(const PlannerGridRow &row);

protected:
    qint64 keyOf(const PlannerGridRow &row) const override { return row.item.id; }
    int columns() const override { return int(m_columns.size()); }
    QVariant cell(const PlannerGridRow &row, int column, int role) const override;
    QList<int> comparedRoles() const override;

private:
    QList<PlannerColumn> m_columns;
};

// Paints every cell from its row and opens the text and drop-down editors. A name is written as it
// is typed and a drop-down's choice when it is made; a duration, and a drop-down's choice moved to
// with the keys while it is closed, when the editor commits (Enter, Tab, leaving it). Escape closes
// an editor without writing: a name typed so far is put back as it was.
class PlannerGridDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    PlannerGridDelegate(ProgrammePlannerPage *page, PlannerGridModel *model, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

    // The control under a point of a cell of the given width.
    static PlannerCellControl controlAt(PlannerColumn column, bool section, const QPoint &local, int width);
    // Where a control sits in a cell; empty when the cell has none.
    static QRect controlRect(PlannerColumn column, bool section, PlannerCellControl control, const QRect &cell);
    // The row whose drag handle is held: its handle is drawn dimmed.
    void setCarriedRow(std::optional<qint64> id) { m_carriedRow = id; }

protected:
    bool eventFilter(QObject *editor, QEvent *event) override;

private:
    void putBackName(QWidget *editor) const;

    ProgrammePlannerPage *m_page;
    PlannerGridModel *m_model;
    std::optional<qint64> m_carriedRow;
};

// The grid's column titles. The grip at a title's right edge sizes the column. Where columns may be
// reordered, holding a title for half a second picks the column up: a chip with its title follows
// the pointer, the column's own title dims, the title under the chip is outlined, and letting go
// there places the column before that one.
class PlannerGridHeader : public QHeaderView {
    Q_OBJECT

public:
    static constexpr int holdMs = 500;
    static constexpr int chipMaxWidth = 170;

    explicit PlannerGridHeader(QWidget *parent = nullptr);

    void setReorderable(bool reorderable);
    bool reorderable() const { return m_reorderable; }
    // The logical index of the column being carried, and of the one it would be dropped on; -1 for none.
    int carriedSection() const { return m_carried; }
    int dropTarget() const { return m_target; }
    QLabel *dragChip() const { return m_chip; }

Q_SIGNALS:
    void sectionDropped(int moved, int target);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;

private:
    bool onGrip(int x) const;
    void pickUp();
    void moveChip(int x);
    void putDown();

    bool m_reorderable = false;
    QTimer m_hold;
    int m_pressed = -1;
    QPoint m_pressPos;
    int m_carried = -1;
    int m_target = -1;
    QLabel *m_chip;
};

// The left half of the Gantt panel: the header of column titles and one 56-high row per listed row.
// A row moves by its drag handle only after the handle was held still for a moment: a chip with the
// drag symbol then follows the pointer and the handle dims, and letting go moves the row by the
// whole rows travelled. A press that moves on at once, or lets go before the hold, moves nothing.
//
// From the keyboard: the arrows, Home and End move the current cell (outlined); Tab and Shift+Tab
// go to the next and previous cell that can be edited, row after row, and out of the grid past the
// last; Enter and F2 open the current cell's editor or picker.
class PlannerGrid : public QTableView {
    Q_OBJECT

public:
    static constexpr int rowHoldMs = 180;

    explicit PlannerGrid(ProgrammePlannerPage *page, QWidget *parent = nullptr);

    PlannerGridModel *gridModel() const { return m_model; }
    PlannerGridHeader *gridHeader() const { return m_header; }
    // Column widths, order and movability from the page's layout.
    void applyLayout(const GanttLayout &layout);
    // The page's listed rows by the layout's columns, then the layout.
    void refresh(const GanttLayout &layout);
    // Opens the cell's editor or picker; false when it has neither.
    bool openCell(const QModelIndex &index);
    // Carries out what a press on a control of a cell asks for.
    void activate(qint64 rowId, PlannerColumn column, PlannerCellControl control, const QPoint &globalPos = {});
    // The rectangle of a cell, in the viewport.
    QRect cellRect(qint64 rowId, PlannerColumn column) const;
    // The row being carried by its handle, and the chip that follows the pointer meanwhile.
    std::optional<qint64> carriedRow() const { return m_dragRow; }
    QLabel *rowDragChip() const { return m_rowChip; }

protected:
    bool viewportEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void onSectionResized(int logical, int oldSize, int newSize);
    void onSectionDropped(int moved, int target);

    ProgrammePlannerPage *m_page;
    PlannerGridModel *m_model;
    PlannerGridDelegate *m_delegate;
    PlannerGridHeader *m_header;
    bool m_applyingLayout = false;
    void pickUpRow();
    void moveRowChip(const QPoint &at);
    void putDownRow();

    QTimer m_rowHold;
    std::optional<qint64> m_heldRow;
    QPoint m_heldAt;
    std::optional<qint64> m_dragRow;
    int m_dragStartY = 0;
    QLabel *m_rowChip = nullptr;
};

// The grid's drop-downs and pickers, opened by the grid and the split bars dialog.
QString itemTypeChoiceLabel(ItemType type);

} // namespace pellorin::planner
