#pragma once

// What the dashboard tests share: value types for data tables and the zone the day counts run in.

#include "model/commercial/domain/commercial_statement_summary.h"
#include "features/dashboard/domain/commercial_portfolio.h"
#include "features/dashboard/domain/dashboard_page_rules.h"
#include "features/dashboard/domain/feature_rows.h"
#include "model/projects/domain/project.h"

#include <QMetaType>

#include <ctime>
#include <optional>

Q_DECLARE_METATYPE(std::optional<QDate>)
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<pellorin::dashboard::DashboardReportingPeriod>)
Q_DECLARE_METATYPE(pellorin::Project)
Q_DECLARE_METATYPE(pellorin::CommercialValuationEntrySummary)
Q_DECLARE_METATYPE(pellorin::dashboard::DashboardFeatureProjectRow)
Q_DECLARE_METATYPE(pellorin::dashboard::DashboardFeatureBreakdown)
Q_DECLARE_METATYPE(std::optional<pellorin::dashboard::DashboardFeatureTotals>)

namespace pellorin::dashboard_testing {

// Calendar days are counted in the United Kingdom's zone, clock changes included.
inline void useLondonTime() {
    qputenv("TZ", "Europe/London");
    tzset();
}

// A project's commercial summary with the given contract and movements (a document when `statement`).
inline CommercialStatementSummary commercialSummaryOf(const Project &project, double contract, double approved = 0,
                                                      double pending = 0, bool statement = true) {
    CommercialStatementSummary summary;
    summary.projectId = project.id;
    summary.projectName = project.projectName;
    summary.status = project.status;
    summary.contractSum = contract;
    summary.approvedMovement = approved;
    summary.pendingMovement = pending;
    summary.hasStatement = statement;
    return summary;
}

inline QDateTime londonTime(int year, int month, int day, int hour = 12, int minute = 0) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::LocalTime);
}

} // namespace pellorin::dashboard_testing
