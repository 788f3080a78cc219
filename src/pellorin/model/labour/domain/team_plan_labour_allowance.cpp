/*
 * Compares, trade by trade, the person-days a project's labour model allows with the people its
 * team sheet allocates. teamPlanLabourAllowances fills two date maps per trade, first from the
 * model's roles and weeks, then from the sheet's rows. The struct's methods derive totals from
 * those maps on demand and keep no running sums. The to-date methods count asOf itself as past,
 * projectedDays adds the dates after it, and the week methods ignore asOf.
 */
#include "model/labour/domain/team_plan_labour_allowance.h"

#include "model/labour/domain/labour_forecast.h"
#include "model/programme/domain/programme_calendar_days.h"
#include "model/programme/domain/team_plan_managers.h"

#include <algorithm>

namespace pellorin {

int TeamPlanLabourAllowance::totalAllowance() const {
    int total = 0;
    for (int value : allowanceByDate) {
        total += value;
    }
    return total;
}

int TeamPlanLabourAllowance::allowanceToDate() const {
    int total = 0;
    // QMap iterates in ascending date order, so the loop can stop at the first date after asOf.
    // The asOf date itself is included.
    for (auto it = allowanceByDate.cbegin(); it != allowanceByDate.cend() && !(it.key() > asOf); ++it) {
        total += it.value();
    }
    return total;
}

int TeamPlanLabourAllowance::allocatedToDate() const {
    int total = 0;
    for (auto it = allocatedByDate.cbegin(); it != allocatedByDate.cend() && !(it.key() > asOf); ++it) {
        // Each set holds distinct person keys, so its size is that date's person-days.
        total += int(it.value().size());
    }
    return total;
}

int TeamPlanLabourAllowance::projectedDays() const {
    // Later dates are gathered from both maps into one set, so a date found in both is counted
    // once.
    QSet<QDate> later;
    for (auto it = allowanceByDate.cbegin(); it != allowanceByDate.cend(); ++it) {
        if (it.key() > asOf) {
            later.insert(it.key());
        }
    }
    for (auto it = allocatedByDate.cbegin(); it != allocatedByDate.cend(); ++it) {
        if (it.key() > asOf) {
            later.insert(it.key());
        }
    }
    int total = allocatedToDate();
    for (const QDate &date : std::as_const(later)) {
        // With 5 allocated to date, a later day with allowance 3 and 2 people adds 3, and one with
        // no allowance and 1 person adds 1, giving 9. value() yields 0 or an empty set for a
        // missing date.
        total += std::max(allowanceByDate.value(date), int(allocatedByDate.value(date).size()));
    }
    return total;
}

int TeamPlanLabourAllowance::allowanceForWeek(const QDate &weekStart) const {
    const QDate monday = team_plan::mondayOf(weekStart);
    int total = 0;
    for (auto it = allowanceByDate.cbegin(); it != allowanceByDate.cend(); ++it) {
        // Both dates pass through mondayOf, so weekStart need not be the first day of its week.
        if (team_plan::mondayOf(it.key()) == monday) {
            total += it.value();
        }
    }
    return total;
}

int TeamPlanLabourAllowance::allocatedForWeek(const QDate &weekStart) const {
    const QDate monday = team_plan::mondayOf(weekStart);
    int total = 0;
    for (auto it = allocatedByDate.cbegin(); it != allocatedByDate.cend(); ++it) {
        if (team_plan::mondayOf(it.key()) == monday) {
            total += int(it.value().size());
        }
    }
    return total;
}

TeamSheetDaySet TeamPlanLabourAllowance::allowanceDaysForWeek(const QDate &weekStart) const {
    const QDate monday = team_plan::mondayOf(weekStart);
    TeamSheetDaySet days;
    for (auto it = allowanceByDate.cbegin(); it != allowanceByDate.cend(); ++it) {
        if (team_plan::mondayOf(it.key()) == monday) {
            // Qt numbers weekdays from Monday as 1 to Sunday as 7. The key alone decides, which
            // works because the builder adds only quantities above zero.
            days.insert(it.key().dayOfWeek());
        }
    }
    return days;
}

QList<std::pair<QString, TeamPlanLabourAllowance>>
teamPlanLabourAllowances(const QList<TeamSheetAssignment> &assignments, const ProjectLabourModel &labourModel,
                         const QDate &asOf) {
    QList<std::pair<QString, TeamPlanLabourAllowance>> entries;
    // Finds or appends by linear search, which keeps first-seen order. The reference points into
    // the list and may dangle after the next append, so use it before calling entryFor again.
    const auto entryFor = [&](const QString &key) -> TeamPlanLabourAllowance & {
        for (auto &entry : entries) {
            if (entry.first == key) {
                return entry.second;
            }
        }
        entries.append({key, TeamPlanLabourAllowance{asOf, {}, {}}});
        return entries.last().second;
    };
    for (const LabourRolePlan &role : labourModel.roles) {
        // Taken before the weeks are read, so a role without any allowance still gets an entry.
        TeamPlanLabourAllowance &entry = entryFor(normaliseLabourTrade(teamPlanTradeName(role.name)));
        for (const LabourWeekPlan &week : labourAllowanceWeeks(labourModel, role)) {
            if (week.quantity <= 0) {
                continue;
            }
            for (int d : week.workingDays) {
                if (d >= 1 && d <= 7) {
                    // Day 1 is weekStart itself and day 3 is two days later. Roles sharing a trade
                    // key add up: quantities 2 and 1 on one date give 3.
                    entry.allowanceByDate[addProgrammeCalendarDays(week.weekStart, d - 1)] += week.quantity;
                }
            }
        }
    }
    const QString siteManagement = QStringLiteral("Site Management");
    for (const TeamSheetAssignment &row : assignments) {
        if (row.projectId != labourModel.projectId) {
            continue;
        }
        // Site managers are grouped under one trade whatever their job description says.
        const QString trade = isTeamPlanSiteManager(row) ? siteManagement : teamPlanTradeName(row.jobDescription);
        TeamPlanLabourAllowance &entry = entryFor(normaliseLabourTrade(trade));
        const QString person = teamPlanPersonKey(row);
        for (int d : row.days) {
            // A person on two rows for the same trade and date counts once, but counts in each
            // trade if the trades differ.
            entry.allocatedByDate[addProgrammeCalendarDays(row.weekStart, d - 1)].insert(person);
        }
    }
    return entries;
}

} // namespace pellorin
