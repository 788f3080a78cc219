#pragma once

#include "features/dashboard/domain/commercial_portfolio.h"
#include "features/dashboard/domain/feature_rows.h"

#include "features/projects/data/project_data_providers.h"
#include "features/projects/data/projects_providers.h"
#include "core/session/active_workspace.h"

#include "state/future_provider.h"
#include "state/provider.h"

#include <QCoroTask>
#include <QHash>
#include <QMap>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace pellorin {

// The dashboard's reads that are not per-project providers: the two batch reads of every project's
// programme and commercial documents, and one project's defects document. Neither batch read
// fails; a project without a document is left out of the map.
class DashboardProjectSources {
public:
    virtual ~DashboardProjectSources() = default;
    virtual QCoro::Task<QMap<QString, QString>> programmeStates(QStringList projectIds) = 0;
    virtual QCoro::Task<QHash<QString, QString>> commercialDocuments(QStringList projectIds) = 0;
    virtual QCoro::Task<std::optional<QString>> defectsWorkflowJson(QString projectId) = 0;
};

namespace dashboardloading {

std::shared_ptr<DashboardProjectSources> storageProjectSources(state::Ref &ref);
QCoro::Task<QList<DelayLog>> delayLogs(state::Ref &ref, QString projectId);
QCoro::Task<QList<DashboardReportExportRow>> reportExportLog(state::Ref &ref, QString projectId);
QCoro::Task<DashboardFeatureSummary> featureSummary(state::Ref &ref);
QCoro::Task<CommercialPortfolioSummary> commercialPortfolio(state::Ref &ref);

// The commercial document's variation totals when it holds reportable variations; else none.
std::optional<VariationFinancialSummary> commercialVariationSummary(const Project &project,
                                                                    const std::optional<QString> &commercialJson);

template<typename T, typename R>
struct ConcurrentMapping {
    QList<T> items;
    std::function<QCoro::Task<R>(T)> mapper;
    std::function<bool()> keepGoing;
    std::vector<std::optional<R>> results;
    qsizetype next = 0;
    std::exception_ptr failure;
};

template<typename T, typename R>
QCoro::Task<> mappingWorker(std::shared_ptr<ConcurrentMapping<T, R>> mapping) {
    while (mapping->next < mapping->items.size()) {
        if (mapping->keepGoing && !mapping->keepGoing()) {
            co_return;
        }
        // The shared index moves on before the wait, so no item is taken twice.
        const qsizetype index = mapping->next++;
        try {
            auto running = mapping->mapper(mapping->items.at(index));
            R result = co_await std::move(running);
            mapping->results[std::size_t(index)].emplace(std::move(result));
        } catch (...) {
            if (!mapping->failure) {
                mapping->failure = std::current_exception();
            }
            co_return; // a failure ends only its own worker
        }
    }
}

// Maps the items with at most `workers` mapper calls under way; results in item order. Waits for
// every worker to end, then throws the first failure. A mapping whose `keepGoing` turns false
// starts no further items and throws `abandoned`.
template<typename T, typename R>
QCoro::Task<QList<R>> mapWithConcurrency(QList<T> items, std::function<QCoro::Task<R>(T)> mapper, int workers = 2,
                                         std::function<bool()> keepGoing = {}) {
    if (items.isEmpty()) {
        co_return QList<R>();
    }
    auto mapping = std::make_shared<ConcurrentMapping<T, R>>();
    mapping->items = std::move(items);
    mapping->mapper = std::move(mapper);
    mapping->keepGoing = std::move(keepGoing);
    mapping->results.resize(std::size_t(mapping->items.size()));
    std::vector<QCoro::Task<>> running;
    const qsizetype count = std::min<qsizetype>(mapping->items.size(), std::max(workers, 1));
    for (qsizetype i = 0; i < count; ++i) {
        running.push_back(mappingWorker(mapping));
    }
    for (QCoro::Task<> &worker : running) {
        co_await std::move(worker);
    }
    if (mapping->failure) {
        std::rethrow_exception(mapping->failure);
    }
    QList<R> results;
    results.reserve(mapping->items.size());
    for (std::optional<R> &result : mapping->results) {
        if (!result) {
            throw std::runtime_error("The mapping was abandoned.");
        }
        results.append(std::move(*result));
    }
    co_return results;
}

} // namespace dashboardloading

// The loader's batch and defects reads: the app's document storages unless a test puts others in.
inline const state::Provider<std::shared_ptr<DashboardProjectSources>> dashboardProjectSourcesProvider{
    [](state::Ref &ref) { return dashboardloading::storageProjectSources(ref); }, state::Lifetime::KeepAlive,
    QStringLiteral("dashboardProjectSourcesProvider")};

// A project's legacy delay register (`delay_logs`), newest first; empty where the table is missing.
// Read again on every refresh pulse unless a read is under way.
inline const state::FutureProviderFamily<QList<DelayLog>, QString> delayLogsProvider{
    [](state::Ref &ref, QString projectId) -> QCoro::Task<QList<DelayLog>> {
        auto reading = std::make_shared<bool>(true);
        projectsdetail::rereadOnPulse(ref, delayLogsProvider(projectId), reading);
        auto read = dashboardloading::delayLogs(ref, projectId);
        co_return co_await projectsdetail::whileReading(reading, std::move(read));
    },
    state::Lifetime::AutoDispose, QStringLiteral("delayLogsProvider")};

// A project's issued PDFs as the backend records them (`report_exports`); a failing read gives
// none. The report screens' own local entries join here once those screens keep them.
inline const state::FutureProviderFamily<QList<DashboardReportExportRow>, QString> reportExportLogProvider{
    [](state::Ref &ref, QString projectId) { return dashboardloading::reportExportLog(ref, projectId); },
    state::Lifetime::AutoDispose, QStringLiteral("reportExportLogProvider")};

// Every visible project's project-control row, built two projects at a time after the two batch
// reads. Each successful run with a workspace stores its totals for the next start.
inline const state::FutureProvider<DashboardFeatureSummary> dashboardFeatureSummaryProvider{
    [](state::Ref &ref) { return dashboardloading::featureSummary(ref); }, state::Lifetime::KeepAlive,
    QStringLiteral("dashboardFeatureSummaryProvider")};

// The commercial summaries of the visible projects from one batch read of their documents.
inline const state::FutureProvider<CommercialPortfolioSummary> commercialPortfolioSummaryProvider{
    [](state::Ref &ref) { return dashboardloading::commercialPortfolio(ref); }, state::Lifetime::KeepAlive,
    QStringLiteral("commercialPortfolioSummaryProvider")};

QString dashboardFeatureCacheKey(const QString &workspaceId);
// The stored totals of the workspace; none without an id or a readable object.
std::optional<DashboardFeatureTotals> readCachedFeatureTotals(const std::optional<QString> &workspaceId);

} // namespace pellorin
