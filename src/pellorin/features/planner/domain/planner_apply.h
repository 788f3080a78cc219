#pragma once

#include "model/programme/domain/planner_document.h"

#include <QString>

#include <optional>

namespace pellorin::planner {

// The page's own project details, which stand in for blank titles of a document.
struct PlannerPageProject {
    QString projectName;
    std::optional<QString> siteAddress;
};

// Lays a decoded document over the planner's programme: rows, key and titles from the document,
// settings the document does not give kept, the calendar, selections and anchor checked against the
// new rows, every row restyled from the key.
void applyProgrammeState(PlannerProgramme &programme, const SavedProgrammeState &saved, const PlannerPageProject &page);
// The same for a copy that comes back from storage or a refresh, keeping the user's view: trade
// filter and section filter while they still apply, mode, timeline, arrows, baselines, columns and
// the collapsed sections that are still sections.
void applySharedProgrammeData(PlannerProgramme &programme, const SavedProgrammeState &saved,
                              const PlannerPageProject &page);
// Appends task, trade, start, duration, finish and actions where the order lacks them.
void normaliseColumnOrder(QList<PlannerColumn> &order);

} // namespace pellorin::planner
