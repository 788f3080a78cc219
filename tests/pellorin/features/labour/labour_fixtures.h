/*
 * Builds the plain values from which a test assembles a ProjectLabourModel. Week plans go into a
 * role's weeks under a statement id, while roles, entries and overrides go into the model's own
 * lists. The statement id ties a costing, its weeks and its entries together, so a test must pass
 * the same one throughout.
 */
#pragma once

// Small labour models for the labour tests: roles with week plans and costings, entries and
// overrides, built in code so each test shows the figures it depends on.

#include "model/labour/domain/project_labour_model.h"

#include <QDate>
#include <QList>
#include <QString>

namespace pellorin::testing {

// Days count from Monday as 1, so the default is Monday to Friday; a quantity of 2 then makes 10
// person-days.
inline LabourWeekPlan labourWeek(const QDate &monday, int quantity, QList<int> days = {1, 2, 3, 4, 5}) {
    return {monday, quantity, days};
}

inline LabourRolePlan labourRole(const QString &id, const QString &name, const QString &statementId = QString(),
                                 double rate = 0, double hoursPerDay = 8) {
    LabourRolePlan role;
    role.id = id;
    role.name = name;
    // Without a statement id the role has no costing at all, which differs from a costing at rate
    // 0.
    if (!statementId.isEmpty()) {
        role.costings.insert(statementId, {rate, hoursPerDay, 0});
    }
    return role;
}

inline LabourActualEntry labourEntry(const QString &statementId, const QDate &week, const QString &trade, double hours,
                                     double rate, std::optional<QString> roleId = std::nullopt) {
    LabourActualEntry entry;
    entry.id = newLabourEntryId();
    entry.statementId = statementId;
    entry.weekStart = week;
    entry.tradeName = trade;
    entry.hours = hours;
    entry.hourlyRate = rate;
    entry.sourceRoleId = roleId;
    return entry;
}

// Hours are per person, so the cost is quantity times hours times rate: 1 x 10 x 15 is £150.
inline LabourForecastOverride labourOverride(const QString &statementId, const QDate &week, const QString &trade,
                                             int quantity, double hoursEach, double rate,
                                             std::optional<QString> roleId = std::nullopt) {
    LabourForecastOverride item;
    item.id = newLabourEntryId();
    item.statementId = statementId;
    item.weekStart = week;
    item.tradeName = trade;
    item.quantity = quantity;
    item.hoursPerPerson = hoursEach;
    item.hourlyRate = rate;
    item.sourceRoleId = roleId;
    return item;
}

} // namespace pellorin::testing
