#pragma once

#include "model/programme/domain/resource_cover_periods.h"
#include "model/programme/domain/team_sheet_assignment.h"
#include "model/projects/domain/project.h"

#include <QDate>
#include <QList>
#include <QString>

namespace pellorin {

// A project's team-sheet rows as its site and labour views read them: which rows are site managers,
// the trade a row counts under, the display order, and the site managers the sheet knows only from
// cover periods, added as generated rows.

// A generated manager row, or a row whose trimmed job description reads as site manager or site
// management in any case and spelling ("Site Manager", "site_management", "SiteManager").
bool isTeamPlanSiteManager(const TeamSheetAssignment &assignment);
// The text trimmed with white-space runs made one space; "Site Management" for a site-manager trade.
QString teamPlanTradeName(const QString &text);
// Who a row stands for when people are counted: "manager:" and the name before any "|" (trimmed,
// lower-cased) for a site-manager row, so a manager counts once under a generated and a hand-made
// row; otherwise the operative id.
QString teamPlanPersonKey(const TeamSheetAssignment &assignment);
// Site-manager rows first, then by trade, then by name (both lower-cased): negative, zero or positive.
int compareTeamPlanAssignments(const TeamSheetAssignment &a, const TeamSheetAssignment &b);

// The rows followed by a generated row per site manager on site Monday to Friday in each week of
// `weekDates` (any date of the week): the cover periods covering a day, else (without any cover) the
// project's site manager; a manager on site-manager leave with a cover person hands the day to them,
// without one nobody is on site. A stored row of the project, week and manager, even one without
// days, stops the generated one.
QList<TeamSheetAssignment> teamPlanWithSiteManagers(const QList<TeamSheetAssignment> &assignments,
                                                    const QList<SiteManagerCoverPeriod> &coverPeriods,
                                                    const QList<ResourceLeavePeriod> &leavePeriods,
                                                    const Project &project, const QList<QDate> &weekDates);

namespace team_plan {
// The name before the first "|", trimmed and lower-cased.
QString managerNameKey(const QString &operativeName);
} // namespace team_plan

} // namespace pellorin
