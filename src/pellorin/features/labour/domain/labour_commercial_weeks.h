#pragma once

#include "model/labour/domain/labour_forecast.h"
#include "model/labour/domain/project_labour_model.h"
#include "model/programme/domain/team_sheet_assignment.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace pellorin::labour {

// How a week's position reads at a glance.
enum class LabourStatusTone { amber, red, green };

// One labour type in one week of a statement's commercial plan: what the quantity surveyor planned,
// the week's budget, the Team Plan bookings and the actual or forecast cost, with a status.
struct LabourCommercialWeek {
    int operatives = 0;
    int days = 0;
    bool overrun = false; // after the statement's frozen baseline end
    double budget = 0;    // pounds, the commercial plan's week only: never an extension week
    int booked = 0;       // distinct (day, operative) pairs on the Team Plan
    bool future = false;
    double forecast = 0; // pounds, future weeks
    double actual = 0;   // pounds, the other weeks
    QString status;
    LabourStatusTone tone = LabourStatusTone::amber;

    int personDays() const { return operatives * days; }
    bool overBooked() const { return booked > personDays(); }
};

// What every cell of a statement's commercial weekly plan reads, worked out once per model change:
// the forecast lines over the weeks, and the actual entries and Team Plan bookings indexed by week,
// so that each cell finds its own without scanning the model. Holds a reference to the model,
// which must outlive it unchanged.
class LabourCommercialWeekIndex {
public:
    LabourCommercialWeekIndex(const ProjectLabourModel &model, QString statementId, const QList<QDate> &weeks,
                              const QList<TeamSheetAssignment> &assignments, const QDate &today);

    LabourCommercialWeek week(const LabourRolePlan &role, const QDate &date) const;
    const QList<LabourForecastLine> &forecastLines() const { return m_lines; }

private:
    double forecastCost(const LabourRolePlan &role, qint64 monday) const;
    int bookedDays(const LabourRolePlan &role, qint64 monday) const;

    const ProjectLabourModel &m_model;
    QString m_statementId;
    qint64 m_currentMonday;
    QList<LabourForecastLine> m_lines;
    // Forecast cost by "<role id>|<monday>" and, for lines without a role, "#<trade>|<monday>".
    QHash<QString, double> m_forecast;
    // The statement's entries by the Julian day of their week's Monday, each with its trade in the
    // compared form, worked out once.
    struct Entry {
        const LabourActualEntry *entry;
        QString trade;
    };
    QHash<qint64, QList<Entry>> m_entries;
    // Each role's name in the compared form, by role id.
    QHash<QString, QString> m_roleTrades;
    std::optional<QString> m_baselineEnd;
    // Distinct booked (day, operative) pairs by "<trade>|<monday>".
    QHash<QString, int> m_booked;
};

// Costs to date, future forecast and their sum for the statement: every entry of the statement
// whatever its week, and every forecast line, predicted and manual alike. Whole pence: a sum of rounded amounts
// is not rounded again.
struct LabourLiveFigures {
    qint64 costsToDatePence = 0;
    qint64 futureForecastPence = 0;
    qint64 forecastFinalCostPence() const { return costsToDatePence + futureForecastPence; }
};
LabourLiveFigures labourLiveFigures(const ProjectLabourModel &model, const QString &statementId,
                                    const QList<LabourForecastLine> &lines);
// The sum of every role's budget for the statement.
qint64 labourStatementBudgetPence(const ProjectLabourModel &model, const QString &statementId);

} // namespace pellorin::labour
