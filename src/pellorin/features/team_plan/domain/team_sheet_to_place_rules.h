#pragma once

#include "core/session/access_records.h"
#include "model/programme/domain/resource_cover_periods.h"
#include "model/programme/domain/team_sheet_assignment.h"

#include <QDate>
#include <QList>
#include <QString>

namespace pellorin::team_plan {

// One person of the "Operatives to place" list for a week: their annual and sick leave, their
// training days and note, and the weekdays still free after every allocation and leave.
struct TeamSheetToPlaceRecord {
    WorkspaceMember operative;
    TeamSheetDaySet leaveDays;
    TeamSheetDaySet sickLeave; // sick leave periods and rows on the sick-leave project
    TeamSheetDaySet training;  // every training row's days
    QString comments;          // the first training row's note
    TeamSheetDaySet available; // Monday to Friday less every row's days and both kinds of leave
    bool operator==(const TeamSheetToPlaceRecord &) const = default;
};

// The people to list, in the operatives' order: everyone with leave, training, free weekdays or a
// note; a person placed all week with nothing else to say is left out.
QList<TeamSheetToPlaceRecord> teamSheetToPlaceRecords(const QList<WorkspaceMember> &operatives,
                                                      const QList<TeamSheetAssignment> &assignments,
                                                      const QList<ResourceLeavePeriod> &leave, const QDate &weekStart);

} // namespace pellorin::team_plan
