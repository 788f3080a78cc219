/*
 * Works out, for one week, how each person's weekdays split into leave, sickness, training and
 * free days, using set arithmetic on day sets. Leave is read first, then one pass over the
 * assignments gathers the days already taken, and what remains of Monday to Friday is free.
 */
#include "features/team_plan/domain/team_sheet_to_place_rules.h"

#include "model/programme/domain/team_sheet_calculations.h"

namespace pellorin::team_plan {

QList<TeamSheetToPlaceRecord> teamSheetToPlaceRecords(const QList<WorkspaceMember> &operatives,
                                                      const QList<TeamSheetAssignment> &assignments,
                                                      const QList<ResourceLeavePeriod> &leave, const QDate &weekStart) {
    const QString trainingId = QString::fromLatin1(team_plan::trainingProjectId);
    const QString sickId = QString::fromLatin1(team_plan::sickLeaveProjectId);
    QList<TeamSheetToPlaceRecord> records;
    for (const WorkspaceMember &member : operatives) {
        TeamSheetToPlaceRecord record;
        record.operative = member;
        record.leaveDays = team_plan::operativeLeaveDays(member, leave, weekStart);
        // Kept apart from record.sickLeave, which grows below with the days of sick-project rows;
        // those days reach the subtraction through `taken` instead.
        const TeamSheetDaySet sickPeriods = team_plan::operativeSickLeaveDays(member, leave, weekStart);
        record.sickLeave = sickPeriods;
        TeamSheetDaySet taken;
        bool trainingSeen = false;
        for (const TeamSheetAssignment &row : assignments) {
            // Only the person is compared, never the row's week, so the caller must pass the rows
            // of a single week.
            if (row.operativeId != member.id) {
                continue;
            }
            taken = taken.united(row.days);
            if (row.projectId == trainingId) {
                record.training = record.training.united(row.days);
                // The flag, not an empty comment, marks the first training row: its blank note
                // still wins over a later row's text.
                if (!trainingSeen) {
                    record.comments = row.comments;
                    trainingSeen = true;
                }
            } else if (row.projectId == sickId) {
                record.sickLeave = record.sickLeave.united(row.days);
            }
        }
        // Rows on Monday and Tuesday, leave on Wednesday and a sick Thursday leave only Friday.
        record.available =
            TeamSheetDaySet::weekdays().subtracted(taken).subtracted(record.leaveDays).subtracted(sickPeriods);
        if (record.leaveDays.isEmpty() && record.available.isEmpty() && record.training.isEmpty() &&
            record.sickLeave.isEmpty() && record.comments.isEmpty()) {
            continue;
        }
        records << record;
    }
    return records;
}

} // namespace pellorin::team_plan
