#pragma once

#include "core/values/instant.h"
#include "model/programme/domain/planner_document.h"
#include "model/programme/domain/planner_item.h"
#include "model/programme/domain/programme_movement.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace pellorin::planner {

// Row edits of the planner: every edit is tidied, restyled from the trade key and snapped onto its
// links; from the start on site on, a change of dates needs a recorded reason, and the move is
// carried down the chain of successors.

// The edited row as it would be stored: segment bounds, trade style, links.
PlannerItem taskUpdateCandidate(const PlannerProgramme &programme, const PlannerItem &edited);
// A reason is needed for a changed start or finish of a non-section row once today has reached the
// start-on-site day.
bool shouldCaptureProgrammeMovement(const PlannerProgramme &programme, const PlannerItem &previous,
                                    const PlannerItem &updated, const QDate &today);
// The movement the reason dialog records for an edit.
ProgrammeMovement programmeMovementFor(const PlannerItem &stored, const PlannerItem &edited, const QString &reason,
                                       const Instant &changedAt);

struct TaskUpdateOptions {
    std::optional<ProgrammeMovement> movement;
    // Links saved by the dependency editor: before the row is stored, every chain by which one of
    // their predecessors already follows the row is cut, so that no loop forms.
    QList<TaskDependency> cutReverseLinksOf;
};

// Stores the row (segment references re-pointed when segments went), aligns its successors and
// appends the movement and the linked movements. False, with nothing changed, when no row has the
// id.
bool applyTaskUpdate(PlannerProgramme &programme, const PlannerItem &row, const TaskUpdateOptions &options = {});

// The rows the dependency editor offers for a row: every non-section row but the row, by start and
// order.
QList<PlannerItem> dependencyEditorCandidates(const QList<PlannerItem> &rows, const PlannerItem &edited);
// The editor's working links in the order it saves them: by predecessor id.
QList<TaskDependency> dependencyEditorResult(const QList<TaskDependency> &links);

} // namespace pellorin::planner
