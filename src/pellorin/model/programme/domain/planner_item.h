#pragma once

#include "model/programme/domain/programme_working_calendar.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace pellorin {

// The planner's rows and their companions. Rows are values: every change replaces a row by a copy
// at the same list position, so nothing here is changed in place once it sits in a programme.

enum class ItemType { section, task, milestone };
enum class DependencyType { finishStart, startStart, finishFinish, startFinish };
enum class BarPattern {
    solid,
    hatched,
    crossHatched,
    dotted,
    checkered,
    brick,
    wood,
    tile,
    water,
    electric,
    ducting,
    vertical,
    horizontal
};
// The columns of the planner's task grid, in the order every list of them uses.
enum class PlannerColumn { type, summary, task, trade, start, duration, finish, progress, status, actions };
enum class PlannerMode { build, progress };

// One bar of a split row. Valid when it does not end before it starts.
struct TaskSegment {
    QDate startDate;
    QDate endDate; // inclusive
    QString label;

    bool isValid() const { return startDate.isValid() && endDate.isValid() && endDate >= startDate; }
    bool operator==(const TaskSegment &) const = default;
};

// A link from a predecessor row to the row that holds it. The lag counts working days; a negative
// lag is a lead. A segment index names the bar of a split row the link attaches to (none: the whole
// bar).
struct TaskDependency {
    qint64 predecessorId = 0;
    DependencyType type = DependencyType::finishStart;
    int lagDays = 0;
    std::optional<int> predecessorSegmentIndex;
    std::optional<int> successorSegmentIndex;

    bool operator==(const TaskDependency &) const = default;
};

// A stretch of the working calendar in which no work is done (a shutdown, say).
using NonWorkingPeriod = ProgrammeNonWorkingPeriod;

// One entry of a programme's trade key.
struct TradeStyle {
    QString name;
    quint32 color = 0; // ARGB
    BarPattern pattern = BarPattern::solid;

    bool operator==(const TradeStyle &) const = default;
};

// One row of the planner: a section heading a group, a task bar or a one-day milestone.
struct PlannerItem {
    qint64 id = 0; // identity within the programme; sections, links, the anchor and movements refer to it
    QString name;
    QString trade;
    ItemType type = ItemType::task;
    QDate startDate;
    QDate endDate; // inclusive
    QDate baselineStartDate;
    QDate baselineEndDate;
    int actual = 0;    // percent complete
    qint64 order = 0;  // display position; the list position means nothing
    quint32 color = 0; // ARGB; a section's band colour
    BarPattern pattern = BarPattern::solid;
    std::optional<qint64> sectionId;
    QList<TaskSegment> segments; // empty for one continuous bar
    QList<TaskDependency> dependencies;
    bool critical = false;
    std::optional<int> plannedOverride; // percent entered by hand; none: calculated

    // A row whose baseline is its bar, with no links.
    static PlannerItem make(qint64 id, const QString &name, const QString &trade, ItemType type, const QDate &start,
                            const QDate &end, int actual, qint64 order, quint32 color);

    bool operator==(const PlannerItem &) const = default;
};

// Finish-to-start links with no lag, one per predecessor in the given order.
QList<TaskDependency> finishStartLinks(const QList<qint64> &predecessorIds);

// The row with its dates set to the span of its valid segments. Sections, milestones, rows without
// segments or without a valid one, and rows already on the span come back unchanged.
PlannerItem normalisePlannerItemSegmentBounds(const PlannerItem &row);

// The first row with the id, or null. Rows are looked up by id everywhere; the first match wins.
const PlannerItem *findPlannerItem(const QList<PlannerItem> &rows, qint64 id);
// Its list position, or -1.
qsizetype plannerItemIndex(const QList<PlannerItem> &rows, qint64 id);

// The date text the planner shows: "dd/MM/yy".
QString plannerDateText(const QDate &date);

} // namespace pellorin
