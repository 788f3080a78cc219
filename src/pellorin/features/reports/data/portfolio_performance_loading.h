#pragma once

#include "features/reports/domain/portfolio_performance_data.h"

#include <QCoroTask>
#include <QHash>
#include <QStringList>

#include <functional>
#include <memory>

namespace pellorin {
class CommercialStatementStorage;
class PreconstructionRepository;
class ProjectsRepository;
} // namespace pellorin

namespace pellorin::reports {

// The reads behind the portfolio review of one workspace. Each keeps its repository's time limit;
// the commercial documents never fail (a project the server does not answer has none).
struct PortfolioPerformanceReads {
    std::function<QCoro::Task<QList<PreconstructionTenderSummary>>(QString workspaceId)> tenders;
    std::function<QCoro::Task<QList<PotentialLeadSummary>>(QString workspaceId)> leads;
    std::function<QCoro::Task<QList<Project>>(QString workspaceId)> projects;
    std::function<QCoro::Task<QHash<QString, QString>>(QStringList projectIds)> commercialDocuments;

    // Over the app's repositories; a missing one fails its read with the no-backend message.
    static PortfolioPerformanceReads over(std::shared_ptr<PreconstructionRepository> preconstruction,
                                          std::shared_ptr<ProjectsRepository> projects,
                                          std::shared_ptr<CommercialStatementStorage> commercial);
};

// Tenders, leads and projects read together (a failure of any one fails the load with its error once
// all three have ended), then the projects' commercial documents; every project and open lead is
// turned into its report summary, in the order read.
QCoro::Task<PortfolioPerformanceData> loadPortfolioPerformanceData(PortfolioPerformanceReads reads,
                                                                   QString workspaceId);

} // namespace pellorin::reports
