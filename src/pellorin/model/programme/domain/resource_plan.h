#pragma once

#include "model/programme/domain/master_programme_people.h"
#include "model/programme/domain/master_programme_row.h"
#include "model/programme/domain/resource_cover_periods.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>

#include <array>
#include <utility>

namespace pellorin {

// The weekly resource plan: for one resource role, how many projects each person carries in each of
// twelve weeks, with their annual leave and the leave they cover. Pure rules over the master
// programme rows, the staff names and the workspace's leave; names compare trimmed and without
// regard to case. Every date is a calendar day, both ends of a period included.

inline constexpr std::array<ResourceRole, 4> allResourceRoles{
    ResourceRole::allocatedManager, ResourceRole::projectManager, ResourceRole::quantitySurveyor,
    ResourceRole::siteManager};
// "Allocated Account Managers", "Project Managers", "Quantity Surveyors", "Site Managers".
QString resourceRoleLabel(ResourceRole role);
// The role selector's caption: "Managers" for allocated managers, else the label.
QString resourceRoleCaption(ResourceRole role);
// The row's person in the role, trimmed; "Unassigned" when there is none. For site managers this is
// the project's site manager, whatever cover the row has.
QString resourceRowPersonName(const MasterProgrammeProjectRow &row, ResourceRole role);

// Twelve Mondays, the first the Monday of the date's week.
QList<QDate> resourceWeeks(const QDate &date);

// Whether the row is the person's in the role on some day of from..to: for site managers by the
// row's cover periods when it has any, else by the row's person and its bar.
bool resourceRowBelongsToPerson(const MasterProgrammeProjectRow &row, const QString &personName, ResourceRole role,
                                const QDate &from, const QDate &to);

// One person in one week.
struct ResourceWeekLoad {
    QDate weekStart; // a Monday
    ResourceRole role = ResourceRole::siteManager;
    QString personName;
    // One per project, by start and then by lower-cased project name.
    QList<MasterProgrammeProjectRow> rows;
    // The person's own leave in the role that overlaps the week.
    QList<ResourceLeavePeriod> leave;
    // The projects in `rows` because the person covers someone on leave that week.
    QSet<QString> coverProjectIds;
    // The most rows running on one day of the week; 0 without rows.
    int maxConcurrentProjects = 0;

    QDate weekEnd() const { return weekStart.addDays(6); }
    bool hasDateClash() const { return maxConcurrentProjects >= 2; }
    bool onLeave() const { return !leave.isEmpty(); }
    // On leave with projects and at least one own period nobody covers.
    bool leaveClash() const;
};

// One line of the plan.
struct ResourcePersonLoad {
    QString name;
    QList<ResourceWeekLoad> weeks; // in week order

    // The largest concurrent count of the weeks.
    int peak() const;
};

// Every staff name of the role (in staff order) and every name the rows carry, distinct by exact
// text, each with one load per week, in the person order ("TBC" first, "Unassigned" last).
QList<ResourcePersonLoad> resourceLoads(const QList<MasterProgrammeProjectRow> &rows, const QList<QDate> &weeks,
                                        ResourceRole role, const QStringList &availableNames,
                                        const QList<ResourceLeavePeriod> &leave);

// What a week cell shows, first state that applies.
enum class ResourceCellTone { leaveClash, onLeave, clash, single, several, none };
struct ResourceCellState {
    QString text;
    ResourceCellTone tone = ResourceCellTone::none;
    QString hoverText;
    bool hasProjects = false; // a stronger tint, and the cell opens the week detail
};
ResourceCellState resourceCellState(const ResourceWeekLoad &week);

// "Peak 2 concurrent projects", or "Available • no projects allocated" for a line without any.
QString resourcePeakText(const ResourcePersonLoad &load);
// Site managers only: the (person, week) pairs with a date clash; 0 for the other roles.
int resourceClashCount(const QList<ResourcePersonLoad> &loads, ResourceRole role);
// "1 Site Manager week clash", "3 Site Manager week clashes", "No Site Manager clashes".
QString resourceClashBadgeText(int clashes);
// "No available project managers have been added to the company team."
QString resourceEmptyPlanText(ResourceRole role);

// The week detail's starting cover period: the row's days inside the week.
std::pair<QDate, QDate> resourceWeekDetailPeriod(const MasterProgrammeProjectRow &row, const QDate &weekStart);
// The week detail's status line, and whether it warns (a site-manager date clash).
struct ResourceWeekStatus {
    QString text;
    bool warning = false;
};
ResourceWeekStatus resourceWeekStatus(const ResourceWeekLoad &week);
// The role's candidates without "TBC" and without the person whose week it is.
QList<StaffCandidate> resourceWeekCandidates(const QList<WorkspaceMember> &staff, ProjectStaffRole role,
                                             const QString &personName);
// The candidates no other row already gives for the role: site managers over start..end only, the
// other roles over the whole of the selected project.
QList<StaffCandidate> availableResourceCandidates(const QList<StaffCandidate> &candidates, ProjectStaffRole role,
                                                  const MasterProgrammeProjectRow &selected,
                                                  const QList<MasterProgrammeProjectRow> &rows, const QDate &start,
                                                  const QDate &end);

// How a site manager allocated directly joins a project's cover.
enum class SiteManagerAllocationMode { replace, additional };
// The stretches of the row nobody covers; all of it without stored cover.
QList<SiteManagerCoverGap> resourceUncoveredRanges(const MasterProgrammeProjectRow &row);
// The dates a direct allocation starts from: the first uncovered range in replace mode, else the bar.
std::pair<QDate, QDate> directAllocationDates(const MasterProgrammeProjectRow &row, SiteManagerAllocationMode mode);
QString directAllocationNote(SiteManagerAllocationMode mode, bool hasUncoveredRanges);

// The rows of the person in the role during start..end.
QList<MasterProgrammeProjectRow> leaveAffectedRows(const QList<MasterProgrammeProjectRow> &rows,
                                                   const QString &personName, ResourceRole role, const QDate &start,
                                                   const QDate &end);
// Who may cover the leave: the names without the person and anyone on leave in the same role on one
// of the days, once each, in the person order.
QStringList leaveCoverNames(const QStringList &coverNames, const QString &personName, ResourceRole role,
                            const QList<ResourceLeavePeriod> &allLeave, const QDate &start, const QDate &end);
// "1 allocated project is affected: Quay House. Select cover before saving.", or the green all-clear.
QString leaveAffectedNotice(const QList<MasterProgrammeProjectRow> &affected);

} // namespace pellorin
