/*
 * Flattens project and lead records into the summaries the report figures are computed from.
 * Calendar dates of projects become local midnights so that they compare directly with the
 * period's bounds, and optional commercial figures stay unset when their source is missing.
 */
#include "features/reports/domain/portfolio_performance_data.h"

#include "model/projects/domain/project_status.h"

#include <QTime>

namespace pellorin::reports::portfolio_performance_data {

namespace {

std::optional<QDateTime> dayStart(const std::optional<QDate> &date) {
    if (!date || !date->isValid()) {
        return std::nullopt;
    }
    return QDateTime(*date, QTime(0, 0));
}

} // namespace

PortfolioProjectReportSummary projectSummary(const Project &project, const CommercialStatementSummary &commercial) {
    PortfolioProjectReportSummary summary;
    summary.projectName = project.projectName;
    if (project.clientName) {
        summary.clientName = *project.clientName;
    }
    summary.statusLabel = projectstatus::label(project.status);
    summary.startDate = dayStart(project.projectStartDate);
    // The forecast handover wins over the proposed one when it is set.
    summary.handoverDate =
        dayStart(project.forecastHandoverDate ? project.forecastHandoverDate : project.proposedHandoverDate);
    // Pending movement is kept apart and does not raise the approved value.
    summary.approvedValue = commercial.contractSum + commercial.approvedMovement;
    summary.pendingMovement = commercial.pendingMovement;
    summary.valuedAmount = commercial.currentValuation;
    summary.forecastCost = commercial.cvrForecastCost;
    // Without a cost forecast, profit and margin stay unset rather than 0. An approved value of
    // 200,000 and a cost of 180,000 give 20,000 and 10%; an approved value of 0 gives a profit but
    // no margin.
    if (commercial.cvrForecastCost) {
        summary.forecastProfit = summary.approvedValue - *commercial.cvrForecastCost;
        if (summary.approvedValue != 0) {
            summary.forecastMarginPercent = *summary.forecastProfit / summary.approvedValue * 100;
        }
    }
    summary.hasFinancialStatement = commercial.hasStatement;
    return summary;
}

PortfolioLeadReportSummary leadSummary(const PotentialLeadSummary &lead) {
    PortfolioLeadReportSummary summary;
    summary.name = lead.name;
    summary.client = lead.client;
    summary.value = lead.value;
    if (lead.latestActionSummary) {
        summary.statusText = *lead.latestActionSummary;
    }
    if (lead.ownerName) {
        summary.ownerName = *lead.ownerName;
    }
    summary.expectedTenderDate = lead.expectedTenderDate;
    summary.nextFollowUpAt = lead.nextFollowUpAt;
    return summary;
}

} // namespace pellorin::reports::portfolio_performance_data
