#pragma once

#include "core/session/access_records.h"
#include "model/programme/domain/master_programme_row.h"
#include "model/programme/domain/resource_cover_periods.h"
#include "model/programme/domain/team_sheet_assignment.h"
#include "model/programme/domain/team_sheet_calculations.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace pellorin::team_plan {

// The changes the team sheet makes to one week's rows. Pure functions over the week's full list: each
// answers the list to save, or none when the change leaves the week as it was (nothing is saved then).
// Within a week a row is named by its project and its person (`operativeId`); every edit keeps
// `nightDays` inside `days`.

// The position of the person's row on the project, or -1.
qsizetype teamSheetRowIndex(const QList<TeamSheetAssignment> &rows, const QString &projectId,
                            const QString &operativeId);

// The list as the week stores it: each row loses the days its person (by name) is on leave or off
// sick; a row left without a day and without a comment goes.
QList<TeamSheetAssignment> teamSheetWithoutLeaveDays(const QList<TeamSheetAssignment> &rows,
                                                     const QList<ResourceLeavePeriod> &leave, const QDate &weekStart);

// Places the member on the project for the proposed days less those on leave, on `shift`: a new row,
// or the person's row there gaining the days (as nights on the night shift, else as days). None when
// every proposed day is on leave.
std::optional<QList<TeamSheetAssignment>> teamSheetPlaced(const QList<TeamSheetAssignment> &rows,
                                                          const WorkspaceMember &member, const QString &projectId,
                                                          const TeamSheetDaySet &proposedDays, const QString &shift,
                                                          const QList<ResourceLeavePeriod> &leave,
                                                          const QDate &weekStart);

// Moves the person's row to another project; where the person already has a row there the two become
// one (days and nights united; the moved row's shift, and its hours and comments when not empty).
// None when the row is already on that project.
std::optional<QList<TeamSheetAssignment>> teamSheetMoved(const QList<TeamSheetAssignment> &rows,
                                                         const TeamSheetAssignment &moved,
                                                         const QString &targetProjectId, const QDate &weekStart);

// Without the person's rows on the row's project.
QList<TeamSheetAssignment> teamSheetRemoved(const QList<TeamSheetAssignment> &rows, const TeamSheetAssignment &row);

// One day of the person's row around its cycle: a day-shift row off, day, night, off; a night-shift
// row off, night, off. A row left without a day goes. None when the person has no row there.
std::optional<QList<TeamSheetAssignment>> teamSheetDayCycled(const QList<TeamSheetAssignment> &rows,
                                                             const TeamSheetAssignment &row, int day);

enum class TeamSheetRowText { workingHours, comments };

// The row's hours or comments set to the trimmed text; none when there is no row or nothing changes.
std::optional<QList<TeamSheetAssignment>> teamSheetRowTextSet(const QList<TeamSheetAssignment> &rows,
                                                              const TeamSheetAssignment &row, TeamSheetRowText field,
                                                              const QString &text);

// The member's training days. An empty choice keeps a training row that carries notes (without
// days) and removes one that does not.
QList<TeamSheetAssignment> teamSheetTrainingSet(const QList<TeamSheetAssignment> &rows, const WorkspaceMember &member,
                                                const TeamSheetDaySet &days, const QDate &weekStart);

// The member's weekly notes, kept on the training row: made without days when there is none, removed
// with the notes when it has no days. None when nothing changes.
std::optional<QList<TeamSheetAssignment>> teamSheetWeeklyNotesSet(const QList<TeamSheetAssignment> &rows,
                                                                  const WorkspaceMember &member, const QString &text,
                                                                  const QDate &weekStart);

// One change of a site-manager line's row: a day around its cycle (day, night, off; the row stays
// without days), or its hours or comments. A line without a stored row starts from Monday to Friday
// on days. None for the "Not assigned" line or a text that changes nothing.
struct TeamSheetManagerChange {
    std::optional<int> day;
    std::optional<TeamSheetRowText> field;
    QString text;
};
std::optional<QList<TeamSheetAssignment>>
teamSheetManagerRowChanged(const QList<TeamSheetAssignment> &rows, const SiteManagerDisplay &line,
                           const QString &projectId, const TeamSheetManagerChange &change, const QDate &weekStart);

// What moving a site manager from one project to another for the week writes: the cover of both
// projects, the dates on the target, and whether the manager joins others already covering it.
struct TeamSheetManagerMove {
    QDate start;
    QDate end;
    QList<SiteManagerCoverPeriod> sourceCover;
    QList<SiteManagerCoverPeriod> targetCover;
    bool additional = false;
};
// None when the two are one project, the target has no workspace, they belong to different
// workspaces, or the target does not run in the week.
std::optional<TeamSheetManagerMove> teamSheetManagerMove(const MasterProgrammeProjectRow &source,
                                                         const MasterProgrammeProjectRow &target,
                                                         const QString &managerName, const QDate &weekStart);
// Who takes over the source's site when the moved manager was its own: the first other manager
// covering the week in its new cover; none when the source was someone else's or nobody covers it.
std::optional<QString> teamSheetSourceManagerAfterMove(const MasterProgrammeProjectRow &source,
                                                       const QList<SiteManagerCoverPeriod> &sourceCover,
                                                       const QString &managerName, const QDate &weekStart);
// The week's rows with the manager's row moved from the source to the target (Monday to Friday on
// days when the source had none).
QList<TeamSheetAssignment> teamSheetManagerRowsMoved(const QList<TeamSheetAssignment> &rows, const QString &managerName,
                                                     const QString &sourceId, const QString &targetId,
                                                     const QDate &weekStart);

// The member's rows after their leave was replaced by `periods`: the days the periods cover come off
// every row of theirs and their sick-leave rows go. None when the week does not change that way.
std::optional<QList<TeamSheetAssignment>> teamSheetLeaveApplied(const QList<TeamSheetAssignment> &rows,
                                                                const WorkspaceMember &member,
                                                                const QList<ResourceLeavePeriod> &periods,
                                                                const QDate &weekStart);

// Without the rows of the people whose ids are given.
QList<TeamSheetAssignment> teamSheetWithoutOperatives(const QList<TeamSheetAssignment> &rows,
                                                      const QStringList &operativeIds);

// How the operative pool places people: the whole weekday (or weekend) block or chosen days of it, on
// days or nights. Changing the block or the mode resets the proposed days; the last proposed day
// cannot be taken away.
struct TeamSheetPoolSettings {
    bool splitWeek = false;
    bool weekendAvailability = false;
    QString shift = QStringLiteral("day");
    TeamSheetDaySet proposedDays = TeamSheetDaySet::weekdays();

    TeamSheetPoolSettings withWeekendAvailability(bool weekend) const;
    TeamSheetPoolSettings withSplitWeek(bool split) const;
    TeamSheetPoolSettings withProposedDayToggled(int day) const;
    bool operator==(const TeamSheetPoolSettings &) const = default;
};

} // namespace pellorin::team_plan
