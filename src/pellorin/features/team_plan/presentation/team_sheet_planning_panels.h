#pragma once

#include <QPointF>
#include <QPointer>
#include <QSizeF>
#include <QTimer>
#include <QWidget>

#include <optional>

class QLabel;
class QScrollArea;
class QStackedLayout;

namespace pellorin::team_plan {

// How far a pane scrolls in one tick of a drag held at `position` inside a pane of `size`: within the
// edge zone (a third of the height, 1 to 64) the step rises linearly to 14 at the edge, upwards at the
// top and downwards at the bottom. None outside the pane (edges included as inside) or between zones.
std::optional<double> teamSheetAutoScrollDelta(QPointF position, QSizeF size);

// The work area of the team sheet: the operatives pane beside the projects pane, or under 780 wide
// one column holding both. Both lists get long and an operative is dragged onto a card that may lie
// far down the other pane, so a drag held near a pane's top or bottom edge scrolls it, every 16 ms,
// for as long as the drag lasts.
class TeamSheetPlanningPanels : public QWidget {
    Q_OBJECT

public:
    TeamSheetPlanningPanels(QWidget *operatives, QWidget *projects, QWidget *parent = nullptr);
    ~TeamSheetPlanningPanels() override;

    // The nearest panels around `context`; none outside any.
    static TeamSheetPlanningPanels *around(QWidget *context);
    // A drag's pointer is at `globalPosition`: the panels around `context` scroll from it.
    static void dragUpdated(QWidget *context, QPoint globalPosition);
    // The drag has ended: the panels around `context` stop scrolling.
    static void dragEnded(QWidget *context);

    void dragUpdatedAt(QPoint globalPosition);
    void stopDragScroll();
    // One step of the auto-scroll (the timer's tick).
    void scrollAtPointer();
    bool autoScrolling() const { return m_timer.isActive(); }

    bool singleColumn() const { return m_singleColumn; }
    int operativesPaneWidth() const;
    // The scroll views: the operatives pane's (unattached in the single column) and the projects
    // pane's, which is the whole column in the single column.
    QScrollArea *operativesScroll() const { return m_operativesScroll; }
    QScrollArea *projectsScroll() const;

Q_SIGNALS:
    // The layout changed between one column and two panes.
    void singleColumnChanged(bool singleColumn);
    // The projects pane (or the single column) scrolled or its view changed size: other cards may
    // have come into view.
    void projectsScrolled();
    // The same for the operatives pane of the two.
    void operativesScrolled();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildPane(const QString &title, const QString &hint, QScrollArea *scroll, QLabel **hintLabel);
    QScrollArea *makeScroll(const QString &key);
    void arrange(int width);
    void scrollPane(QScrollArea *scroll, double &exact);

    QWidget *m_operatives;
    QWidget *m_projects;
    QStackedLayout *m_stack;
    QWidget *m_operativesPane;
    QScrollArea *m_operativesScroll;
    QScrollArea *m_projectsScroll;
    QScrollArea *m_columnScroll;
    QWidget *m_column;
    QLabel *m_operativesHint = nullptr;
    QLabel *m_projectsHint = nullptr;
    bool m_singleColumn = false;
    bool m_arranged = false;
    QTimer m_timer;
    std::optional<QPoint> m_pointer;
    double m_operativesOffset = 0;
    double m_projectsOffset = 0;
};

} // namespace pellorin::team_plan
