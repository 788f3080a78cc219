#pragma once

#include "core/session/access_records.h"
#include "model/labour/domain/team_plan_labour_allowance.h"
#include "model/programme/domain/resource_cover_periods.h"
#include "model/programme/domain/team_sheet_assignment.h"
#include "model/projects/domain/project.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace pellorin::site {

// The site workforce view's rules: who of the team sheet is shown for a project
// and week, with which phone and e-mail, and the texts of the labour allowance
// figures. People are matched by the name before the first "|", trimmed and
// lower-cased (team-sheet names may carry a "|" suffix).

// What the view shows, gathered once per load: the project's team-sheet rows of
// every week with the generated site-manager rows of this week and next, the
// workspace's operatives, and the contact details found for each name key.
struct MobileWorkforceData {
    QList<TeamSheetAssignment> assignments;
    QList<TeamSheetOperative> operatives;
    QHash<QString, QString> phonesByName;
    QHash<QString, QString> emailsByName;
    bool operator==(const MobileWorkforceData &) const = default;
};

// What the workspace holds for the view (empty without a workspace).
struct MobileWorkforceSourcesData {
    TeamSheetWorkspaceState teamSheet;
    QHash<QString, QList<SiteManagerCoverPeriod>> coverByProject;
    QList<ResourceLeavePeriod> leave;
    QList<WorkspaceMember> members;
};

// Monday of the date's week, and that Monday as "yyyy-MM-dd".
QDate workforceMondayOf(const QDate &date);
QString workforceWeekKey(const QDate &date);

// The data of `project` as of `today`: contacts from the project's site
// manager, then every operative, then every member (a later source wins for a
// name; blank names and values are skipped, values trimmed); the project's rows
// plus the site managers generated for this week and next.
MobileWorkforceData mobileWorkforceData(const Project &project, const QString &projectId,
                                        const MobileWorkforceSourcesData &sources, const QDate &today);

// An agency row nobody fills yet ("Admin to source", "to be sourced", or the
// agency placeholder "Agency <job>" of the team sheet's agency ids): never
// shown and never counted.
bool isMobileUnfilledAgencyRequirement(const TeamSheetAssignment &assignment);

// One row of a week card.
struct MobileTeamMember {
    TeamSheetAssignment assignment; // a site manager's is a display copy (cleaned
                                    // name, "Site Management")
    std::optional<QString> phone;
    std::optional<QString> email;
    bool isAgency = false;
    bool phoneIsAgencyContact = false;
    bool emailIsAgencyContact = false;
    bool operator==(const MobileTeamMember &) const = default;
};

// The shown members of the project by week key, each week in team-plan order:
// rows with days, not unfilled agency requirements, one member per row.
QMap<QString, QList<MobileTeamMember>> mobileWorkforceWeeks(const MobileWorkforceData &data, const QString &projectId);

// The tab the view opens on for `initialWeek`: 0 this week (also without one),
// 1 any later week, 2 (History) an earlier one.
int mobileWorkforceInitialTab(const std::optional<QDate> &initialWeek, const QDate &today);

// A number as it is dialled: only digits and + * # , ; kept (empty: nothing to
// dial).
QString mobileDialledNumber(const QString &phone);
// The first characters of the first two words, upper-cased.
QString mobileInitials(const QString &name);

// "None", "Mon–Fri" with " + Sat" and " + Sun", else the days as "Mon, Wed".
QString workforceBudgetDaysText(const TeamSheetDaySet &days);
// "On allowance", else "N days remaining" (positive) or "N days over"
// (negative).
QString workforceBalanceText(int days);

// The lines of a trade's commercial allowance under the cumulative figures.
struct WorkforceAllowanceLine {
    QString label;
    QString value;
    bool highlighted = false; // over the allowance
    bool muted = false;       // the weekly and projected balances when not over
    bool dividerBefore = false;
    bool operator==(const WorkforceAllowanceLine &) const = default;
};
QList<WorkforceAllowanceLine> workforceAllowanceLines(const TeamPlanLabourAllowance &allowance, const QDate &asOf);

} // namespace pellorin::site
