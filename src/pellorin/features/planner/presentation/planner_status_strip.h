#pragma once

#include "features/planner/domain/planner_view.h"

#include <QWidget>

#include <functional>

class QLabel;

namespace pellorin {
class ElidedLabel;
} // namespace pellorin

namespace pellorin::planner {

// The strip at the top of the planner: project name, "As at" date and revision, and five quick
// metrics (planned, actual, variance, activities, due within a week). A long name ends in an
// ellipsis and the metrics wrap onto a second row beside it, so the strip never makes the page
// wider than a narrow window.
class PlannerStatusStrip : public QWidget {
    Q_OBJECT

public:
    explicit PlannerStatusStrip(QWidget *parent = nullptr);
    void show(const QString &projectName, const QDate &today, const QString &revision,
              const PlannerStatusFigures &figures);
    // The value text of a metric by its label ("Planned", "Due / 7d"), and its colour.
    QString metricText(const QString &label) const;
    QColor metricColour(const QString &label) const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitMetrics();
    ElidedLabel *m_name;
    ElidedLabel *m_asAt;
    QWidget *m_metrics;
};

// Past due, live now and next seven days, three rows each at most.
class SiteFocusPanel : public QWidget {
    Q_OBJECT

public:
    explicit SiteFocusPanel(QWidget *parent = nullptr);
    void show(const QList<PlannerItem> &rows, const QDate &today,
              const std::function<int(const PlannerItem &)> &planned);
    // The count and the lines a column shows, by its title.
    QStringList columnLines(const QString &title) const;

private:
    QWidget *m_columns;
};

} // namespace pellorin::planner
