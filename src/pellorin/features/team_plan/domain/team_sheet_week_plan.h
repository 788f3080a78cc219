#pragma once

#include "core/session/access_records.h"
#include "model/programme/domain/master_programme_row.h"
#include "model/programme/domain/resource_cover_periods.h"
#include "model/programme/domain/team_sheet_assignment.h"

#include <QDate>
#include <QList>
#include <QStringList>

#include <optional>

namespace pellorin::team_plan {

// What one week of the team sheet shows, worked out from its sources. Pure functions.

// The projects that need people in the week of `weekStart`: planned, active or in their defects
// period, and scheduled in the week; earliest start first (ties keep the rows' order).
QList<MasterProgrammeProjectRow> teamSheetProjectsForWeek(const QList<MasterProgrammeProjectRow> &rows,
                                                          const QDate &weekStart);

// The rows as the week shows them to people on leave: each loses its person's annual and sick days;
// a row whose person is not among `available` goes (a site-manager row stays, and keeps its days);
// a row left without a day and without a comment goes. With `redate`, kept rows take `weekStart`.
QList<TeamSheetAssignment> teamSheetAssignmentsExcludingLeave(const QList<TeamSheetAssignment> &rows,
                                                              const QList<WorkspaceMember> &available,
                                                              const QList<ResourceLeavePeriod> &leave,
                                                              const QDate &weekStart, bool redate);

// The rows the week shows: the page's own last saved list while it has one for this week; else the
// stored rows of the week; else, when the week has none stored, last week's rows on this week's
// projects carried forward (training and sickness stay behind). Each through the leave filter.
QList<TeamSheetAssignment> teamSheetShownAssignments(const QList<TeamSheetAssignment> &stored,
                                                     const std::optional<QList<TeamSheetAssignment>> &pending,
                                                     const QStringList &weekProjectIds,
                                                     const QList<WorkspaceMember> &available,
                                                     const QList<ResourceLeavePeriod> &leave, const QDate &weekStart);

// The stored rows whose week has the key of `weekStart`, in stored order.
QList<TeamSheetAssignment> teamSheetStoredWeek(const QList<TeamSheetAssignment> &stored, const QDate &weekStart);

} // namespace pellorin::team_plan
