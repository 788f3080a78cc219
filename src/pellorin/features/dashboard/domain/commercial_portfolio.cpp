#include "features/dashboard/domain/commercial_portfolio.h"

#include "features/dashboard/domain/json_text.h"

#include <algorithm>

namespace pellorin {

bool CommercialPortfolioSummary::hasStatements() const {
    return std::any_of(summaries.cbegin(), summaries.cend(),
                       [](const CommercialStatementSummary &summary) { return summary.hasStatement; });
}

double CommercialPortfolioSummary::contractSum() const {
    double total = 0;
    for (const CommercialStatementSummary &summary : summaries) {
        total += summary.contractSum;
    }
    return total;
}

double CommercialPortfolioSummary::approvedMovement() const {
    double total = 0;
    for (const CommercialStatementSummary &summary : summaries) {
        total += summary.approvedMovement;
    }
    return total;
}

double CommercialPortfolioSummary::pendingMovement() const {
    double total = 0;
    for (const CommercialStatementSummary &summary : summaries) {
        total += summary.pendingMovement;
    }
    return total;
}

namespace dashboardcommercial {

CommercialPortfolioSummary blankCommercialSummary(const QList<Project> &projects) {
    CommercialPortfolioSummary portfolio;
    portfolio.summaries.reserve(projects.size());
    for (const Project &project : projects) {
        portfolio.summaries.append(CommercialStatementSummary::fromProjectAndJson(project, std::nullopt));
    }
    return portfolio;
}

CommercialPortfolioSummary portfolioFromDocuments(const QList<Project> &projects,
                                                  const QHash<QString, QString> &documentsByProject) {
    QHash<QString, std::optional<QJsonObject>> decoded;
    CommercialPortfolioSummary portfolio;
    portfolio.summaries.reserve(projects.size());
    for (const Project &project : projects) {
        std::optional<QJsonObject> document;
        const auto text = documentsByProject.constFind(project.id);
        if (text != documentsByProject.cend()) {
            auto found = decoded.constFind(*text);
            if (found == decoded.cend()) {
                found = decoded.insert(*text, dashboardjson::objectOf(*text));
            }
            document = *found;
        }
        portfolio.summaries.append(CommercialStatementSummary::fromProjectAndJson(project, document));
    }
    return portfolio;
}

CommercialStatementSummary scaleCommercialSummary(const CommercialStatementSummary &summary,
                                                  const std::optional<DashboardReportingPeriod> &period,
                                                  double factor) {
    CommercialStatementSummary scaled = summary;
    QList<CommercialValuationEntrySummary> inPeriod;
    double dated = 0;
    double undated = 0;
    for (const CommercialValuationEntrySummary &entry : summary.valuationEntries) {
        if (!entry.date) {
            undated += entry.value;
            continue;
        }
        const QDate day = entry.date->date();
        if (period && (day < period->start || day > period->end)) {
            continue;
        }
        inPeriod.append(entry);
        dated += entry.value;
    }
    if (summary.valuationEntries.isEmpty()) {
        scaled.currentValuation =
            summary.currentValuation ? std::optional<double>(*summary.currentValuation * factor) : std::nullopt;
    } else {
        scaled.currentValuation = dated + (period ? undated * factor : undated);
    }
    scaled.valuationEntries = inPeriod;
    scaled.contractSum = summary.contractSum * factor;
    scaled.provisionalSumOmits = summary.provisionalSumOmits * factor;
    scaled.provisionalSumAdds = summary.provisionalSumAdds * factor;
    scaled.variationOmits = summary.variationOmits * factor;
    scaled.variationAdds = summary.variationAdds * factor;
    scaled.approvedMovement = summary.approvedMovement * factor;
    scaled.pendingMovement = summary.pendingMovement * factor;
    if (summary.cvrForecastCost) {
        scaled.cvrForecastCost = *summary.cvrForecastCost * factor;
    }
    for (CommercialCvrSectionSummary &section : scaled.cvrSections) {
        section.actualCost *= factor;
        section.remainingCost *= factor;
        section.forecastCost *= factor;
    }
    return scaled;
}

QList<FinancialStatusBucket> financialRowsByStatus(const QList<CommercialStatementSummary> &summaries) {
    QList<FinancialStatusBucket> buckets;
    for (const ProjectStatus status : allProjectStatuses) {
        FinancialStatusBucket bucket{status, {}};
        for (const CommercialStatementSummary &summary : summaries) {
            if (summary.status == status) {
                bucket.summaries.append(summary);
            }
        }
        if (bucket.summaries.isEmpty()) {
            continue;
        }
        std::stable_sort(bucket.summaries.begin(), bucket.summaries.end(),
                         [](const CommercialStatementSummary &a, const CommercialStatementSummary &b) {
                             return QString::compare(a.projectName, b.projectName, Qt::CaseSensitive) < 0;
                         });
        buckets.append(bucket);
    }
    return buckets;
}

} // namespace dashboardcommercial
} // namespace pellorin
