#pragma once

#include "core/session/access_records.h"
#include "model/programme/domain/master_programme_row.h"
#include "model/programme/domain/resource_cover_periods.h"
#include "model/programme/domain/team_sheet_assignment.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace pellorin {

// What the team sheet works out for one week (its Monday is `weekStart`): who is away on which days,
// which days are free, who may still be placed and in what order, who runs each project's site, how
// the sheet's own people appear as members, and who the PDF lists as not fully placed. Pure
// functions; none fails on ordinary input. People are matched to leave by name, trimmed and without
// regard to case, never by id. Leave role keys: "siteOperative" and "siteManager" are annual leave,
// "siteOperativeSick" and "siteManagerSick" sick leave.

// A site-manager line of a project card: the manager's name (its identity) and the text shown.
struct SiteManagerDisplay {
    QString name;
    QString label;
    bool operator==(const SiteManagerDisplay &) const = default;
};

// A person the team sheet PDF lists as not fully placed in the week.
struct TeamSheetPdfUnplaced {
    QString name;
    TeamSheetDaySet daysToPlace;
    TeamSheetDaySet trainingDays;
    TeamSheetDaySet sickDays;
    TeamSheetDaySet leaveDays;
    bool operator==(const TeamSheetPdfUnplaced &) const = default;
};

// The base days ({6, 7} for the weekend, else Monday to Friday) less every allocated, leave or sick day.
TeamSheetDaySet teamSheetAvailableDays(const TeamSheetDaySet &allocated, const TeamSheetDaySet &leave,
                                       const TeamSheetDaySet &sick, bool weekend);
// Day -> how many of the given rows of the operative claim it; days without a row are absent.
QMap<int, int> teamSheetAllocationCountsFor(const QList<TeamSheetAssignment> &assignments, const QString &operativeId);

namespace team_plan {

// A member's leave counts "siteOperative" periods, and "siteManager" ones when the member's access
// role is site manager (likewise for sick leave).
TeamSheetDaySet operativeLeaveDays(const WorkspaceMember &member, const QList<ResourceLeavePeriod> &leave,
                                   const QDate &weekStart);
TeamSheetDaySet operativeSickLeaveDays(const WorkspaceMember &member, const QList<ResourceLeavePeriod> &leave,
                                       const QDate &weekStart);
TeamSheetDaySet operativeUnavailableDays(const WorkspaceMember &member, const QList<ResourceLeavePeriod> &leave,
                                         const QDate &weekStart);
// A row's leave counts both roles' periods whatever the person's role; none for a site-manager row
// or a blank name.
TeamSheetDaySet assignmentLeaveDays(const TeamSheetAssignment &assignment, const QList<ResourceLeavePeriod> &leave,
                                    const QDate &weekStart);
TeamSheetDaySet assignmentSickLeaveDays(const TeamSheetAssignment &assignment, const QList<ResourceLeavePeriod> &leave,
                                        const QDate &weekStart);
TeamSheetDaySet assignmentUnavailableDays(const TeamSheetAssignment &assignment,
                                          const QList<ResourceLeavePeriod> &leave, const QDate &weekStart);

// The people offered for placing: active site operatives, and site-manager-like members who run no
// project that week; one per id (a later one takes an earlier one's place), by surname.
QList<WorkspaceMember> availableTeamSheetOperatives(const QList<WorkspaceMember> &members,
                                                    const QList<MasterProgrammeProjectRow> &projectRows,
                                                    const QDate &weekStart);
// The last word of the trimmed, lower-cased name, U+0000, then all its words; empty for a blank name.
QString surnameSortKey(const QString &name);
// The managers covering the project in the week (else its site manager, else "Not assigned"), each
// labelled with a phone when one is known.
QList<SiteManagerDisplay> siteManagerLines(const MasterProgrammeProjectRow &row, const QList<WorkspaceMember> &members,
                                           const QDate &weekStart);
// The sheet's own people as members of the workspace.
QList<WorkspaceMember> customOperativeMembers(const QList<TeamSheetOperative> &operatives, const QString &workspaceId);
// The cover without the named manager's days from..to; sorted by start.
QList<SiteManagerCoverPeriod> removeNamedManagerRange(const QList<SiteManagerCoverPeriod> &covers,
                                                      const QString &managerName, const QDate &from, const QDate &to);
// The members not fully placed Monday to Friday, in the members' order.
QList<TeamSheetPdfUnplaced> teamSheetUnplacedPdfRows(const QList<TeamSheetAssignment> &assignments,
                                                     const QList<ResourceLeavePeriod> &leave,
                                                     const QList<WorkspaceMember> &members, const QDate &weekStart);
// The job title without the "(trial resource)" marker; "Site Operative" for a blank title.
QString teamSheetJobDescription(const WorkspaceMember &member);
// The job description's first letter in upper case; "O" when there is none.
QString teamSheetTradeInitial(const WorkspaceMember &member);
bool isSiteResourceMember(const WorkspaceMember &member);
// "Days", "Off", "Nights" or "Days / nights"; "Days" without a row.
QString assignmentPatternLabel(const std::optional<TeamSheetAssignment> &assignment);
// "Mon, Wed, Fri".
QString dayNames(const TeamSheetDaySet &days);

} // namespace team_plan

} // namespace pellorin
