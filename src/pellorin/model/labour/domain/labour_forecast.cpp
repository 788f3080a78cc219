/*
 * Sets a role's weekly budget against its actual costs and builds the cost lines of a statement's
 * forecast. Weeks are matched by their Mondays, and the week of `today` divides past from future.
 * A forecast line comes either from a role's plan or from an override, which takes the plan's
 * place; the current week enters only as an extension, where a planned line carries what the
 * actual entries leave over. The allowance functions read headcounts from the same role plans.
 */
#include "model/labour/domain/labour_forecast.h"

#include "core/values/money.h"

#include <QSet>

#include <algorithm>

namespace pellorin {

namespace {

// Puts an amount on whole pence, so 1234 pence comes back as 12.34.
double forecastPounds(double value) { return double(penceOf(value)) / 100; }

// The summed cost of the role's entries of the statement in the week of `monday`.
double roleActualInWeek(const ProjectLabourModel &model, const LabourRolePlan &role, const QString &statementId,
                        const QDate &monday, bool *any = nullptr, bool *incomplete = nullptr) {
    double actual = 0;
    if (!monday.isValid()) {
        return actual;
    }
    // The week as a day range (an entry without a date lies below it): the cheapest test goes
    // first, as it runs over every entry of the model.
    const qint64 first = monday.toJulianDay();
    // Monday to Sunday with both ends included, so an entry dated midweek still counts.
    const qint64 last = first + 6;
    for (const LabourActualEntry &entry : model.actualEntries) {
        const qint64 day = entry.weekStart.toJulianDay();
        if (day < first || day > last || entry.statementId != statementId || !labourEntryBelongsToRole(entry, role)) {
            continue;
        }
        actual += entry.cost();
        if (any) {
            *any = true;
        }
        // An entry lacking hours or a rate still adds its cost; it only marks the week as
        // incomplete. The flags are set here but never cleared, so the caller must start them at
        // false.
        if (incomplete && (entry.hours <= 0 || entry.hourlyRate <= 0)) {
            *incomplete = true;
        }
    }
    return actual;
}

// The override's own figures replace the role's plan and rates: 2 people at 40 hours each and 25
// pounds an hour give 80 hours and 2000 pounds.
LabourForecastLine overrideLine(const LabourForecastOverride &item, const QString &tradeName,
                                const std::optional<QString> &roleId) {
    LabourForecastLine line;
    line.weekStart = labourMondayOf(item.weekStart);
    line.tradeName = tradeName;
    line.quantity = item.quantity;
    line.hours = item.quantity * item.hoursPerPerson;
    line.hourlyRate = item.hourlyRate;
    line.cost = forecastPounds(line.hours * line.hourlyRate);
    line.isOverride = true;
    line.sourceRoleId = roleId;
    line.overrideId = item.id;
    line.isAgency = item.isAgency;
    line.agencyName = item.agencyName;
    return line;
}

bool hasExtensionWeek(const LabourRolePlan &role, const QString &statementId, const QDate &monday) {
    const auto extension = role.commercialExtensionWeeks.constFind(statementId);
    return extension != role.commercialExtensionWeeks.cend() && extension->contains(monday);
}

} // namespace

// Subtracts whole pence, so the result carries no rounding residue from the two sums.
double LabourWeeklyCostPosition::variance() const { return double(penceOf(budget) - penceOf(actual)) / 100; }

// The first matching test wins, so incomplete actuals hide an overspend. With 500 budgeted and 500
// spent, the current week reads "Budget remaining" and a past week "On budget".
QString LabourWeeklyCostPosition::status() const {
    if (isFutureWeek) {
        return QStringLiteral("Future budget");
    }
    if (!hasActuals) {
        return QStringLiteral("Awaiting actuals");
    }
    if (hasIncompleteActuals) {
        return QStringLiteral("Actuals incomplete");
    }
    const qint64 left = penceOf(budget) - penceOf(actual);
    if (left < 0) {
        return QStringLiteral("Over budget");
    }
    if (isCurrentWeek) {
        return QStringLiteral("Budget remaining");
    }
    return left != 0 ? QStringLiteral("Under budget") : QStringLiteral("On budget");
}

// A link decides alone: an entry linked to another role does not match here even when the trade
// names agree.
bool labourEntryBelongsToRole(const LabourActualEntry &entry, const LabourRolePlan &role) {
    if (entry.sourceRoleId) {
        return *entry.sourceRoleId == role.id;
    }
    return normaliseLabourTrade(entry.tradeName) == normaliseLabourTrade(role.name);
}

LabourWeeklyCostPosition labourWeeklyCostPosition(const ProjectLabourModel &model, const LabourRolePlan &role,
                                                  const QString &statementId, const QDate &week, const QDate &today) {
    const QDate current = labourMondayOf(today);
    const QDate monday = labourMondayOf(week);
    LabourWeeklyCostPosition position;
    position.budget = role.weekBudget(statementId, week);
    position.actual =
        roleActualInWeek(model, role, statementId, monday, &position.hasActuals, &position.hasIncompleteActuals);
    position.isCurrentWeek = monday == current;
    position.isFutureWeek = monday > current;
    return position;
}

QList<LabourForecastLine> labourForecastLines(const ProjectLabourModel &model, const QString &statementId,
                                              const QList<QDate> &weeks, const QDate &today) {
    const QDate current = labourMondayOf(today);
    QList<QDate> candidates;
    QSet<QDate> seen;
    // Keeps each week once: a Wednesday and a Friday of the same week give one candidate.
    auto addCandidate = [&](const QDate &date) {
        const QDate monday = labourMondayOf(date);
        if (!seen.contains(monday)) {
            seen.insert(monday);
            candidates.append(monday);
        }
    };
    for (const QDate &date : weeks) {
        addCandidate(date);
    }
    // Extension weeks of any role join the candidates, even outside `weeks`. The flag records
    // whether one of them is the current week.
    bool currentIsExtension = false;
    for (const LabourRolePlan &role : model.roles) {
        const auto extension = role.commercialExtensionWeeks.constFind(statementId);
        if (extension == role.commercialExtensionWeeks.cend()) {
            continue;
        }
        for (const LabourWeekPlan &plan : *extension) {
            addCandidate(plan.weekStart);
            currentIsExtension = currentIsExtension || labourMondayOf(plan.weekStart) == current;
        }
    }
    QList<QDate> forecastWeeks;
    for (const QDate &monday : candidates) {
        // With the current Monday on 8 January, 1 January is dropped, 15 January is kept, and 8
        // January is kept only as an extension.
        if (monday > current || (monday == current && currentIsExtension)) {
            forecastWeeks.append(monday);
        }
    }
    const QSet<QDate> forecastSet(forecastWeeks.begin(), forecastWeeks.end());

    // These pointers lead into the model's own list, which stays unchanged during the call, so
    // they also identify the overrides in `used`.
    QList<const LabourForecastOverride *> inPlay;
    for (const LabourForecastOverride &item : model.forecastOverrides) {
        if (item.statementId == statementId && forecastSet.contains(labourMondayOf(item.weekStart))) {
            inPlay.append(&item);
        }
    }
    QSet<const LabourForecastOverride *> used;

    QList<LabourForecastLine> lines;
    for (const LabourRolePlan &role : model.roles) {
        const LabourRoleCosting rates = role.costing(statementId);
        for (const QDate &monday : forecastWeeks) {
            const bool isCurrent = monday == current;
            // Another role's extension may have let the current week in; a role without its own
            // gets no planned line for it. An override linked to such a role is still added by the
            // last loop.
            if (isCurrent && !hasExtensionWeek(role, statementId, monday)) {
                continue;
            }
            const auto byRole = std::find_if(inPlay.begin(), inPlay.end(), [&](const LabourForecastOverride *item) {
                return item->sourceRoleId == role.id && labourMondayOf(item->weekStart) == monday;
            });
            // Looked up before the plan, so an override gives a line even where the role has
            // nobody planned. Only the first match is taken; a further one for the same role and
            // week gets its own line below.
            if (byRole != inPlay.end()) {
                used.insert(*byRole);
                lines.append(overrideLine(**byRole, role.name, role.id));
                continue;
            }
            const LabourWeekPlan plan = role.forecastWeek(statementId, monday);
            if (plan.quantity < 1) {
                continue;
            }
            double planned = plan.operativeDays() * rates.hoursPerDay * rates.hourlyRate;
            // The current week is partly spent. A plan of 5 operative days at 8 hours and 20
            // pounds costs 800; with 300 already booked, 500 remains. Bookings above the plan
            // leave 0, not a negative cost.
            if (isCurrent) {
                planned -= roleActualInWeek(model, role, statementId, monday);
            }
            LabourForecastLine line;
            line.weekStart = monday;
            line.tradeName = role.name;
            line.quantity = plan.quantity;
            line.hourlyRate = rates.hourlyRate;
            line.cost = forecastPounds(planned < 0 ? 0 : planned);
            if (isCurrent) {
                // Hours follow from the remaining cost, so 500 pounds at 20 an hour gives 25. The
                // test avoids dividing by a zero rate.
                line.hours = rates.hourlyRate > 0 ? line.cost / rates.hourlyRate : 0;
            } else {
                line.hours = plan.operativeDays() * rates.hoursPerDay;
            }
            line.sourceRoleId = role.id;
            lines.append(line);
        }
    }
    // Overrides that no role took up keep their own trade name and whatever role link they have.
    for (const LabourForecastOverride *item : inPlay) {
        if (!used.contains(item)) {
            lines.append(overrideLine(*item, item->tradeName, item->sourceRoleId));
        }
    }
    // The sort is stable, so lines of the same week and trade stay in the order they were added:
    // by role, then the leftover overrides.
    std::stable_sort(lines.begin(), lines.end(), [](const LabourForecastLine &a, const LabourForecastLine &b) {
        if (a.weekStart != b.weekStart) {
            return a.weekStart < b.weekStart;
        }
        return a.tradeName < b.tradeName;
    });
    return lines;
}

QMap<QString, int> labourAllowanceForWeek(const ProjectLabourModel &model, const QDate &week) {
    QMap<QString, int> out;
    for (const LabourRolePlan &role : model.roles) {
        // Once an allowance statement is chosen, its forecast plan replaces the role's own weeks.
        const LabourWeekPlan plan = model.commercialAllowanceStatementId
                                        ? role.forecastWeek(*model.commercialAllowanceStatementId, week)
                                        : role.week(week);
        // A trade missing from the result has nobody planned that week.
        if (plan.quantity > 0) {
            out.insert(role.name, plan.quantity);
        }
    }
    return out;
}

QList<LabourWeekPlan> labourAllowanceWeeks(const ProjectLabourModel &model, const LabourRolePlan &role) {
    // Makes the same choice of plan as labourAllowanceForWeek, so the two must change together.
    if (model.commercialAllowanceStatementId) {
        return role.forecastPlan(*model.commercialAllowanceStatementId).plans();
    }
    return role.weeks.plans();
}

} // namespace pellorin
