/*
 * Fills summary structs from a few arguments and gives other text fields fixed or derived values,
 * so a case needs to state only what it tests. The builders share no state and return plain
 * values. Times are local throughout: localAt gives a moment within a day, while projectOf turns
 * its dates into midnight.
 */
#pragma once

// Small tenders, leads and projects for the portfolio performance tests, each built from the one
// or two fields a case turns on.

#include "features/reports/domain/portfolio_figures.h"
#include "features/reports/domain/portfolio_performance_data.h"

#include <QDateTime>
#include <QTimeZone>

#include <QMetaType>

#include <optional>

// Lets the type travel in a QVariant, as test data columns need; the macro has to stand outside
// any namespace.
Q_DECLARE_METATYPE(pellorin::reports::ReportPeriod)

namespace pellorin::portfoliotesting {

// A local time on `date`.
inline QDateTime localAt(QDate date, int hour = 12, int minute = 0, int second = 0) {
    return QDateTime(date, QTime(hour, minute, second));
}

inline PreconstructionTenderSummary tenderOf(double value, const QString &status,
                                             std::optional<QDateTime> returnDate = std::nullopt) {
    PreconstructionTenderSummary tender;
    // Made from status and value, so two tenders alike in both share an id.
    tender.id = QStringLiteral("t-%1-%2").arg(status).arg(value);
    tender.name = QStringLiteral("Tender ") + QString::number(value);
    tender.client = QStringLiteral("Client not recorded");
    tender.workstream = QStringLiteral("Unclassified");
    tender.region = QStringLiteral("Unclassified");
    tender.value = value;
    tender.status = status;
    tender.returnDate = std::move(returnDate);
    return tender;
}

inline PortfolioProjectReportSummary projectOf(const QString &status, double approved,
                                               std::optional<QDate> start = std::nullopt,
                                               std::optional<QDate> handover = std::nullopt) {
    PortfolioProjectReportSummary project;
    project.projectName = status + QStringLiteral(" project");
    project.statusLabel = status;
    project.approvedValue = approved;
    // A date that is not given leaves the project's field at its default.
    if (start) {
        project.startDate = QDateTime(*start, QTime(0, 0));
    }
    if (handover) {
        project.handoverDate = QDateTime(*handover, QTime(0, 0));
    }
    return project;
}

inline PortfolioLeadReportSummary leadOf(const QString &name, double value) {
    PortfolioLeadReportSummary lead;
    lead.name = name;
    lead.client = name + QStringLiteral(" client");
    lead.value = value;
    return lead;
}

} // namespace pellorin::portfoliotesting
