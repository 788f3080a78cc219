#pragma once

#include "features/planner/domain/planner_view.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>

class QLabel;

#include <optional>

namespace pellorin {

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

// The grid's rows: the planner's listed rows (sections as their roll-ups) by the active columns.
class PlannerGridModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Role { RowIdRole = Qt::UserRole + 1, ColumnRole };

    explicit PlannerGridModel(ProgrammePlannerPage *page, QObject *parent = nullptr);

    // Takes the page's rows and columns again: cells change in place while the rows are the same
    // rows, so an editor open in the grid stays open.
    void refresh();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    const PlannerItem &rowAt(int row) const { return m_rows.at(row); }
    PlannerColumn columnAt(int column) const { return m_columns.at(column); }
    int columnIndex(PlannerColumn column) const { return int(m_columns.indexOf(column)); }
    int rowIndex(qint64 id) const;
    bool isSection(const PlannerItem &row) const;
    // The name of a row's action control, shown as its tooltip and read out for it; empty for a
    // control that is not one of the row's actions.
    QString controlName(const PlannerItem &row, PlannerCellControl control) const;
    // The row's action controls, left to right.
    static QList<PlannerCellControl> actionControls(bool section);
    // The text a cell shows.
    QString cellText(const PlannerItem &row, PlannerColumn column) const;

private:
    ProgrammePlannerPage *m_page;
    QList<PlannerItem> m_rows;
    QList<PlannerColumn> m_columns;
    QSet<qint64> m_sectionIds;
};

// Paints every cell and opens the text and drop-down editors.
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

private:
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
class PlannerGrid : public QTableView {
    Q_OBJECT

public:
    static constexpr int rowHoldMs = 180;

    explicit PlannerGrid(ProgrammePlannerPage *page, QWidget *parent = nullptr);

    PlannerGridModel *gridModel() const { return m_model; }
    PlannerGridHeader *gridHeader() const { return m_header; }
    // Column widths, order and movability from the page's layout.
    void applyLayout(const GanttLayout &layout);
    void refresh(const GanttLayout &layout);
    // Carries out what a press on a control of a cell asks for.
    void activate(qint64 rowId, PlannerColumn column, PlannerCellControl control, const QPoint &globalPos = {});
    // The rectangle of a cell, in the viewport.
    QRect cellRect(qint64 rowId, PlannerColumn column) const;
    // The row being carried by its handle, and the chip that follows the pointer meanwhile.
    std::optional<qint64> carriedRow() const { return m_dragRow; }
    QLabel *rowDragChip() const { return m_rowChip; }

protected:
    bool viewportEvent(QEvent *event) override;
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

} // namespace pellorin
