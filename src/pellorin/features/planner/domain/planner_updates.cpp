/*
 * Computes and stores the edit of a single planner row. The flow is candidate first, then the
 * question whether the date change must be explained, then a movement built from the stored and
 * edited rows, and last the store itself, which takes that movement through its options. Only the
 * store changes the programme; the other functions work on copies and return values. The two
 * dependency editor helpers at the end filter and sort lists and hold no state.
 */
#include "features/planner/domain/planner_updates.h"

#include "model/programme/domain/planner_anchor.h"
#include "features/planner/domain/planner_scheduling.h"
#include "features/planner/domain/planner_trades.h"
#include "model/programme/domain/programme_calendar_days.h"

#include <algorithm>

namespace pellorin::planner {

// The scheduler is given a copy of the rows, so a preview leaves the programme as it was.
// Restyling comes before alignment, and the aligned row is what the caller gets back.
PlannerItem taskUpdateCandidate(const PlannerProgramme &programme, const PlannerItem &edited) {
    const PlannerItem styled = applyTradeStyle(normalisePlannerItemSegmentBounds(edited), programme.trades);
    QList<PlannerItem> rows = programme.tasks;
    return DependencyScheduler(rows, programme.calendar()).alignItemToDependencies(styled);
}

bool shouldCaptureProgrammeMovement(const PlannerProgramme &programme, const PlannerItem &previous,
                                    const PlannerItem &updated, const QDate &today) {
    if (previous.type == ItemType::section || updated.type == ItemType::section) {
        return false;
    }
    // The start-on-site day itself already counts: only a today strictly before it skips the
    // reason.
    if (today < startOnSiteDate(programme, today)) {
        return false;
    }
    return previous.startDate != updated.startDate || previous.endDate != updated.endDate;
}

ProgrammeMovement programmeMovementFor(const PlannerItem &stored, const PlannerItem &edited, const QString &reason,
                                       const Instant &changedAt) {
    ProgrammeMovement movement;
    // The id joins the instant in microseconds with the row id, so different rows moved at the
    // same instant still get different ids.
    movement.id = QStringLiteral("programme-move-%1-%2").arg(changedAt.utcMicroseconds()).arg(edited.id);
    movement.taskId = edited.id;
    movement.taskName = edited.name;
    movement.trade = edited.trade;
    movement.oldStartDate = stored.startDate;
    movement.oldEndDate = stored.endDate;
    movement.newStartDate = edited.startDate;
    movement.newEndDate = edited.endDate;
    movement.startDeltaDays = programmeCalendarDayDifference(edited.startDate, stored.startDate);
    movement.finishDeltaDays = programmeCalendarDayDifference(edited.endDate, stored.endDate);
    movement.reason = reason.trimmed();
    movement.changedAt = changedAt;
    return movement;
}

// The row is only tidied here, not restyled or aligned to its own links; taskUpdateCandidate does
// that beforehand. The index is looked up first, so an unknown id returns before anything is
// touched.
bool applyTaskUpdate(PlannerProgramme &programme, const PlannerItem &edited, const TaskUpdateOptions &options) {
    PlannerItem row = normalisePlannerItemSegmentBounds(edited);
    const qsizetype position = plannerItemIndex(programme.tasks, row.id);
    if (position < 0) {
        return false;
    }
    DependencyScheduler scheduler(programme.tasks, programme.calendar());
    for (const TaskDependency &link : options.cutReverseLinksOf) {
        scheduler.removeReverseDependencyPath(link.predecessorId, row.id);
    }
    const PlannerItem stored = programme.tasks.at(position);
    // Fewer segments than stored means that indexes into them may have shifted. The row's own
    // links refer to its segments as successor, other rows' links refer to them as predecessor, so
    // both sides are remapped while the old segments are still at hand.
    if (row.segments.size() < stored.segments.size()) {
        for (TaskDependency &link : row.dependencies) {
            link.successorSegmentIndex =
                remapRemovedSegmentIndex(link.successorSegmentIndex, stored.segments, row.segments);
        }
        for (qsizetype i = 0; i < programme.tasks.size(); ++i) {
            if (i == position) {
                continue;
            }
            PlannerItem &other = programme.tasks[i];
            for (TaskDependency &link : other.dependencies) {
                if (link.predecessorId == row.id) {
                    link.predecessorSegmentIndex =
                        remapRemovedSegmentIndex(link.predecessorSegmentIndex, stored.segments, row.segments);
                }
            }
        }
    }
    programme.tasks[position] = row;
    // The scheduler was built on the rows before the edit, so its index is renewed before the
    // successors are walked. The edited row starts out as visited because its dates are already
    // settled.
    scheduler.rebuildIndex();
    QSet<qint64> visited{row.id};
    QList<ProgrammeMovement> linked;
    scheduler.alignSuccessors(row.id, visited, options.movement, &linked);
    // Successors are aligned in either case, but their movements are kept only when the edit
    // itself carries one, which then precedes them.
    if (options.movement) {
        programme.programmeMovements << *options.movement << linked;
    }
    return true;
}

QList<PlannerItem> dependencyEditorCandidates(const QList<PlannerItem> &rows, const PlannerItem &edited) {
    QList<PlannerItem> candidates;
    for (const PlannerItem &row : rows) {
        if (row.type != ItemType::section && row.id != edited.id) {
            candidates << row;
        }
    }
    std::stable_sort(candidates.begin(), candidates.end(), [](const PlannerItem &a, const PlannerItem &b) {
        return a.startDate != b.startDate ? a.startDate < b.startDate : a.order < b.order;
    });
    return candidates;
}

QList<TaskDependency> dependencyEditorResult(const QList<TaskDependency> &links) {
    QList<TaskDependency> ordered = links;
    std::stable_sort(ordered.begin(), ordered.end(), [](const TaskDependency &a, const TaskDependency &b) {
        // Links to the same predecessor keep their relative order, since the sort is stable.
        return a.predecessorId < b.predecessorId;
    });
    return ordered;
}

} // namespace pellorin::planner
