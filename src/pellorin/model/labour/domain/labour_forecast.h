#pragma once

#include "model/labour/domain/project_labour_model.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace pellorin {

// One role in one week of one statement: the week's budget against the labour recorded for it.
struct LabourWeeklyCostPosition {
    double budget = 0; // pounds
    double actual = 0; // pounds
    bool hasActuals = false;
    bool hasIncompleteActuals = false; // some entry without hours or without a rate
    bool isCurrentWeek = false;
    bool isFutureWeek = false;

    // Budget less actual, worked in whole pence; positive when under budget.
    double variance() const;
    // "Future budget", "Awaiting actuals", "Actuals incomplete", "Over budget", "Budget remaining",
    // "Under budget" or "On budget".
    QString status() const;
};

// One row of a statement's forecast: labour cost still to come in one week.
struct LabourForecastLine {
    QDate weekStart;
    QString tradeName;
    int quantity = 0;
    double hours = 0;
    double hourlyRate = 0;
    double cost = 0; // pounds, whole pence
    bool isOverride = false;
    std::optional<QString> sourceRoleId;
    std::optional<QString> overrideId;
    bool isAgency = false;
    QString agencyName;
};

// Whether the entry is booked to the role: by its role id, or, without one, by its trade.
bool labourEntryBelongsToRole(const LabourActualEntry &entry, const LabourRolePlan &role);

// `today` stands for the current date; its Monday is the current week.
LabourWeeklyCostPosition labourWeeklyCostPosition(const ProjectLabourModel &model, const LabourRolePlan &role,
                                                  const QString &statementId, const QDate &week,
                                                  const QDate &today = QDate::currentDate());

// The forecast lines of the statement over the given weeks and the roles' extension weeks: weeks
// after the current one, and the current week only for roles that have it as an extension week.
// Overrides replace a role's planned week; overrides without a role line stand on their own.
// Sorted by week, then trade.
QList<LabourForecastLine> labourForecastLines(const ProjectLabourModel &model, const QString &statementId,
                                              const QList<QDate> &weeks, const QDate &today = QDate::currentDate());

// Operatives per role name in the week: the allowance statement's forecast plan when the model has
// one, else the operational plan. Roles without operatives are left out.
QMap<QString, int> labourAllowanceForWeek(const ProjectLabourModel &model, const QDate &week);
QList<LabourWeekPlan> labourAllowanceWeeks(const ProjectLabourModel &model, const LabourRolePlan &role);

} // namespace pellorin
