/*
 * Gathers one statement's budget, actual and forecast costs per labour trade, and lists the weeks
 * to gather them over. Three passes add to one shared list of sources, matched by normalised trade
 * name, so the order of the passes fixes the order of the result.
 */
#include "model/labour/domain/labour_cvr_sources.h"

#include "model/labour/domain/labour_forecast.h"

#include <QHash>

#include <algorithm>

namespace pellorin {

QList<LabourCvrSource> labourCvrSources(const ProjectLabourModel &model, const QString &statementId,
                                        const QList<QDate> &weeks, const QDate &today) {
    QList<LabourCvrSource> sources;
    QHash<QString, qsizetype> byKey;
    // The returned reference points into the list and may dangle after the next append, so each
    // pass uses it at once and never keeps it.
    auto sourceFor = [&](const QString &name) -> LabourCvrSource & {
        const QString key = normaliseLabourTrade(name);
        const auto at = byKey.constFind(key);
        if (at != byKey.cend()) {
            return sources[*at];
        }
        byKey.insert(key, sources.size());
        sources.append({QStringLiteral("labour-trade:") + key, name.trimmed(), 0, 0, 0});
        return sources.last();
    };
    for (const LabourRolePlan &role : model.roles) {
        sourceFor(role.name).budget += role.budget(statementId);
    }
    for (const LabourActualEntry &entry : model.actualEntries) {
        if (entry.statementId != statementId) {
            continue;
        }
        // A linked entry counts under its role's present name, even if its own trade name differs;
        // that name serves when there is no link or the role is not found.
        const LabourRolePlan *role = entry.sourceRoleId ? model.roleById(*entry.sourceRoleId) : nullptr;
        sourceFor(role ? role->name : entry.tradeName).actual += entry.cost();
    }
    for (const LabourForecastLine &line : labourForecastLines(model, statementId, weeks, today)) {
        sourceFor(line.tradeName).forecast += line.cost;
    }
    return sources;
}

QList<QDate> labourCvrSyncWeeks(const ProjectLabourModel &model, const QString &statementId) {
    QList<QDate> weeks;
    for (const QDate &week : model.planningWeeks) {
        weeks.append(labourMondayOf(week));
    }
    for (const LabourRolePlan &role : model.roles) {
        for (const LabourWeekPlan &plan : role.forecastPlan(statementId)) {
            weeks.append(labourMondayOf(plan.weekStart));
        }
    }
    std::sort(weeks.begin(), weeks.end());
    // unique() drops only neighbouring repeats, so the sort has to come first.
    weeks.erase(std::unique(weeks.begin(), weeks.end()), weeks.end());
    return weeks;
}

} // namespace pellorin
