#pragma once

#include "model/commercial/data/commercial_providers.h"
#include "model/preconstruction/data/preconstruction_providers.h"
#include "model/preconstruction/data/print/preconstruction_report_pdf_service.h"
#include "model/projects/data/projects_providers.h"
#include "features/reports/data/portfolio_performance_loading.h"

#include "state/family.h"
#include "state/future_provider.h"
#include "state/provider.h"

#include <functional>

namespace pellorin::reports {

// The portfolio review's data of one workspace. Read when the review opens and when it asks again
// ("Retry"); it does not follow the refresh pulse and is dropped when nothing watches it.
inline const state::FutureProviderFamily<PortfolioPerformanceData, QString> portfolioPerformanceDataProvider{
    [](state::Ref &ref, QString workspaceId) -> QCoro::Task<PortfolioPerformanceData> {
        PortfolioPerformanceReads reads = PortfolioPerformanceReads::over(
            ref.watch(preconstructionRepositoryProvider), ref.watch(projectsRepositoryProvider),
            ref.watch(commercialStatementStorageProvider));
        co_return co_await loadPortfolioPerformanceData(std::move(reads), std::move(workspaceId));
    },
    state::Lifetime::AutoDispose, QStringLiteral("portfolioPerformanceDataProvider")};

// Builds the portfolio report PDF from every tender, the options and the lead and project summaries,
// and offers it for saving under its period's file name; failures reach the caller.
using PortfolioReportShare = std::function<QCoro::Task<>(
    SaveLocationChooser choose, QList<PreconstructionTenderSummary> tenders, PreconstructionReportOptions options,
    QList<PortfolioLeadReportSummary> leads, QList<PortfolioProjectReportSummary> projects)>;

namespace detail {
inline QCoro::Task<> sharePortfolioReport(SaveLocationChooser choose, QList<PreconstructionTenderSummary> tenders,
                                          PreconstructionReportOptions options, QList<PortfolioLeadReportSummary> leads,
                                          QList<PortfolioProjectReportSummary> projects) {
    co_await PreconstructionReportPdfService::share(std::move(choose), std::move(tenders), std::move(leads),
                                                    std::move(projects), std::move(options));
}
} // namespace detail

// The report builder the portfolio page hands over to (tests put a recorder in its place).
inline const state::Provider<PortfolioReportShare> portfolioReportShareProvider{
    [](state::Ref &) { return PortfolioReportShare(detail::sharePortfolioReport); }, state::Lifetime::KeepAlive,
    QStringLiteral("portfolioReportShareProvider")};

} // namespace pellorin::reports
