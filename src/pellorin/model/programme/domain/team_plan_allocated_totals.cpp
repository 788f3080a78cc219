/*
 * Counts person-days per trade for one project by putting person-and-date keys into sets, so
 * overlapping rows cannot count twice. A hash from lower-cased trade to list position finds the
 * total for each row, which means the first spelling met is the one shown. Sorting comes last
 * because it invalidates those positions.
 */
#include "model/programme/domain/team_plan_allocated_totals.h"

#include "model/programme/domain/programme_calendar_days.h"
#include "model/programme/domain/team_plan_managers.h"

#include <QHash>

#include <algorithm>

namespace pellorin {

QList<TeamPlanTradeTotal> teamPlanAllocatedTotals(const QList<TeamSheetAssignment> &assignments,
                                                  const QString &projectId, const QDate &asOf) {
    // For a Wednesday this is the Monday twelve days later, and for a Sunday the Monday eight days
    // later.
    const QDate horizon = addProgrammeCalendarDays(team_plan::mondayOf(asOf), 14);
    const QString siteManagement = QStringLiteral("Site Management");
    QList<TeamPlanTradeTotal> totals;
    QHash<QString, qsizetype> indexOf;
    for (const TeamSheetAssignment &row : assignments) {
        if (row.projectId != projectId) {
            continue;
        }
        const QString trade = isTeamPlanSiteManager(row) ? siteManagement : teamPlanTradeName(row.jobDescription);
        const QString person = teamPlanPersonKey(row);
        for (int d : row.days) {
            // Day 1 is the week start itself, so day 3 lies two days after it.
            const QDate date = addProgrammeCalendarDays(row.weekStart, d - 1);
            if (!(date < horizon)) {
                continue;
            }
            const QString lookup = trade.toLower();
            auto it = indexOf.constFind(lookup);
            // A total is created only for a day before the horizon, so a trade with nothing but
            // later days does not appear.
            if (it == indexOf.constEnd()) {
                it = indexOf.insert(lookup, totals.size());
                totals.append({trade.isEmpty() ? QStringLiteral("Other allocated labour") : trade, {}, {}});
            }
            const QString key = person + QLatin1Char(':') + teamSheetWeekKey(date);
            TeamPlanTradeTotal &total = totals[*it];
            (date > asOf ? total.daysAhead : total.daysToDate).insert(key);
        }
    }
    std::stable_sort(totals.begin(), totals.end(), [&](const TeamPlanTradeTotal &a, const TeamPlanTradeTotal &b) {
        const bool aFirst = a.trade == siteManagement;
        const bool bFirst = b.trade == siteManagement;
        if (aFirst != bFirst) {
            return aFirst;
        }
        return a.trade.toLower() < b.trade.toLower();
    });
    return totals;
}

} // namespace pellorin
