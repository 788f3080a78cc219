#pragma once

#include "features/master_programme/presentation/master_programme_cells.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QTableView>

#include <optional>

namespace pellorin::master_programme {

// The master programme's lines as an item model: one row per project, one column per table column.
// Lines are replaced in place when the same projects come back, so the view keeps its scroll and hover.
class MasterProgrammeTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    void setLines(const QList<MasterProgrammeLine> &lines);
    void setContext(const MasterProgrammeCellContext &context);
    const QList<MasterProgrammeLine> &lines() const { return m_lines; }
    const MasterProgrammeCellContext &context() const { return m_context; }
    int rowOf(const QString &projectId) const;
    // The line's chart for the current context, worked out on its first paint and kept until the
    // lines or the context change, so a repaint only draws.
    const GanttCellLayout &ganttLayout(int row) const;

private:
    QList<MasterProgrammeLine> m_lines;
    MasterProgrammeCellContext m_context;
    mutable QList<std::optional<GanttCellLayout>> m_gantt;
};

// The table itself: a fixed 2671-wide grid under a two-band header, scrolled sideways as one piece.
// Each press reaches the part of the line under it; the view says which, and the page acts.
class MasterProgrammeTableView : public QTableView {
    Q_OBJECT

public:
    explicit MasterProgrammeTableView(QWidget *parent = nullptr);

    MasterProgrammeTableModel *lines() const { return m_model; }
    // Where a part of a project's line is on the viewport, empty when the project is not shown.
    QRect targetRect(const QString &projectId, MasterProgrammeColumn column,
                     MasterProgrammeTarget target = MasterProgrammeTarget::line) const;
    // The height that shows every line without a vertical scroll.
    int fullHeight() const;
    // Lays `widget` (the column menu; none removes it) over the header at the right end of the
    // site resources caption; the table owns it from then on.
    void setResourceHeaderWidget(QWidget *widget);
    QWidget *resourceHeaderWidget() const { return m_resourceHeaderWidget; }

Q_SIGNALS:
    void targetPressed(const QString &projectId, pellorin::master_programme::MasterProgrammeTarget target,
                       const QRect &globalRect);

protected:
    bool viewportEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    struct Hit {
        int row = -1;
        MasterProgrammeColumn column = MasterProgrammeColumn::project;
        QPoint inCell;
    };
    Hit hitAt(const QPoint &viewportPoint) const;

    void placeResourceHeaderWidget();

    MasterProgrammeTableModel *m_model;
    QPersistentModelIndex m_pressed;
    QPointer<QWidget> m_resourceHeaderWidget;
};

} // namespace pellorin::master_programme
