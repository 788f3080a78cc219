#pragma once

#include "model/programme/domain/resource_plan.h"

#include <QDate>
#include <QList>
#include <QPixmap>
#include <QWidget>

class QToolButton;

namespace pellorin::resource_plan {

// The resource plan's grid of fixed cells: the header ("Person / weekly project count" and each
// week's Monday), then one line per person: the person cell (mark, name, peak line, the leave and
// allocate buttons) and one equal-width cell per week. Cells are painted; only the two buttons of a
// line are widgets. A week cell with projects asks for the week detail when pressed.
class ResourcePlanGrid : public QWidget {
    Q_OBJECT

public:
    static constexpr int personWidth = 330;
    static constexpr int weekWidth = 76;
    static constexpr int headerHeight = 40;
    static constexpr int lineHeight = 58;

    explicit ResourcePlanGrid(QWidget *parent = nullptr);

    // `canManage` enables the buttons of every line but "Unassigned".
    void setPlan(QList<ResourcePersonLoad> loads, QList<QDate> weeks, bool canManage);
    const QList<ResourcePersonLoad> &loads() const { return m_loads; }
    int lineCount() const { return int(m_loads.size()); }
    QRect cellRect(int line, int week) const;
    ResourceCellState cellState(int line, int week) const;
    QString peakText(int line) const;
    QToolButton *leaveButton(int line) const;
    QToolButton *allocateButton(int line) const;
    QSize sizeHint() const override;

Q_SIGNALS:
    void weekPressed(int line, int week);
    void leavePressed(int line);
    void allocatePressed(int line);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;

private:
    // The (line, week) under the point; week -1 in the person cell, line -1 outside the lines.
    std::pair<int, int> cellAt(const QPoint &point) const;
    void rebuildButtons(bool canManage);

    QList<ResourcePersonLoad> m_loads;
    QList<QDate> m_weeks;
    QList<QList<ResourceCellState>> m_cells;
    QList<QToolButton *> m_leaveButtons;
    QList<QToolButton *> m_allocateButtons;
    QPixmap m_personMark;
};

} // namespace pellorin::resource_plan
