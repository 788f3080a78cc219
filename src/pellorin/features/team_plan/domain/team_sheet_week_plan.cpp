/*
 * Chooses which projects and which assignment rows one week shows, from lists the caller passes in
 * and without changing them. Rows come from one of three sources tried in order, and whichever
 * source wins goes through the same leave filter, so the display rules are the same for each.
 */
#include "features/team_plan/domain/team_sheet_week_plan.h"

#include "model/programme/domain/team_sheet_calculations.h"

#include <algorithm>

namespace pellorin::team_plan {

QList<MasterProgrammeProjectRow> teamSheetProjectsForWeek(const QList<MasterProgrammeProjectRow> &rows,
                                                          const QDate &weekStart) {
    // Six days on from Monday, so the range tested covers the whole week including its weekend.
    const QDate sunday = weekStart.addDays(6);
    QList<MasterProgrammeProjectRow> week;
    for (const MasterProgrammeProjectRow &row : rows) {
        const ProjectStatus status = row.project.status;
        const bool needsPeople = status == ProjectStatus::planned || status == ProjectStatus::active ||
                                 status == ProjectStatus::defectsPeriod;
        if (needsPeople && row.isScheduledBetween(weekStart, sunday)) {
            week << row;
        }
    }
    std::stable_sort(
        week.begin(), week.end(),
        [](const MasterProgrammeProjectRow &a, const MasterProgrammeProjectRow &b) { return a.start < b.start; });
    return week;
}

QList<TeamSheetAssignment> teamSheetAssignmentsExcludingLeave(const QList<TeamSheetAssignment> &rows,
                                                              const QList<WorkspaceMember> &available,
                                                              const QList<ResourceLeavePeriod> &leave,
                                                              const QDate &weekStart, bool redate) {
    QList<TeamSheetAssignment> kept;
    for (const TeamSheetAssignment &row : rows) {
        const bool managerRow = isSiteManagerSchedule(row);
        const WorkspaceMember *person = nullptr;
        for (const WorkspaceMember &member : available) {
            if (member.id == row.operativeId) {
                person = &member;
                break;
            }
        }
        // A site-manager row may have no matching member, so `person` can be null past this point
        // only for such rows. The leave lookup below is skipped for them, which is what keeps
        // *person from being a null dereference.
        if (!person && !managerRow) {
            continue;
        }
        TeamSheetDaySet away;
        if (!managerRow) {
            away = team_plan::operativeUnavailableDays(*person, leave, weekStart);
        }
        TeamSheetAssignment shown = row;
        shown.days = row.days.subtracted(away);
        shown.nightDays = row.nightDays.subtracted(away);
        // Only `days` decides whether the row stays; nights alone do not keep it. A row for Monday
        // and Tuesday whose person is on leave both days goes, unless its comment has more than
        // spaces in it.
        if (shown.days.isEmpty() && shown.comments.trimmed().isEmpty()) {
            continue;
        }
        if (redate) {
            shown.weekStart = weekStart;
        }
        kept << shown;
    }
    return kept;
}

QList<TeamSheetAssignment> teamSheetStoredWeek(const QList<TeamSheetAssignment> &stored, const QDate &weekStart) {
    const QString key = teamSheetWeekKey(weekStart);
    QList<TeamSheetAssignment> week;
    for (const TeamSheetAssignment &row : stored) {
        if (teamSheetWeekKey(row.weekStart) == key) {
            week << row;
        }
    }
    return week;
}

QList<TeamSheetAssignment> teamSheetShownAssignments(const QList<TeamSheetAssignment> &stored,
                                                     const std::optional<QList<TeamSheetAssignment>> &pending,
                                                     const QStringList &weekProjectIds,
                                                     const QList<WorkspaceMember> &available,
                                                     const QList<ResourceLeavePeriod> &leave, const QDate &weekStart) {
    // An empty pending list still counts as a list: the week then shows no rows, rather than
    // falling back to the stored ones.
    if (pending) {
        return teamSheetAssignmentsExcludingLeave(*pending, available, leave, weekStart, false);
    }
    const QList<TeamSheetAssignment> week = teamSheetStoredWeek(stored, weekStart);
    // Tested before the leave filter runs, so a stored week whose rows are all hidden by leave
    // stays empty instead of filling up from the week before.
    if (!week.isEmpty()) {
        return teamSheetAssignmentsExcludingLeave(week, available, leave, weekStart, false);
    }
    QList<TeamSheetAssignment> carried;
    for (const TeamSheetAssignment &row : teamSheetStoredWeek(stored, weekStart.addDays(-7))) {
        const bool pseudo = row.projectId == QLatin1String(team_plan::trainingProjectId) ||
                            row.projectId == QLatin1String(team_plan::sickLeaveProjectId);
        if (!pseudo && weekProjectIds.contains(row.projectId)) {
            carried << row;
        }
    }
    // The carried rows still bear last week's date, so they are redated here, while the leave
    // taken off them is that of the week being shown.
    return teamSheetAssignmentsExcludingLeave(carried, available, leave, weekStart, true);
}

} // namespace pellorin::team_plan
