#pragma once

#include "features/dashboard/domain/commercial_portfolio.h"
#include "features/dashboard/domain/feature_rows.h"

#include "model/projects/data/projects_providers.h"
#include "core/session/active_workspace.h"

#include "state/future_provider.h"
#include "state/provider.h"

#include <QCoroTask>
#include <QHash>
#include <QMap>
#include <QStringList>

#include <memory>
#include <optional>

namespace pellorin::dashboard {

// The dashboard's reads of every visible project at once: each kind is one read of all the asked
// projects (in a few pages), answered by project id, a project without rows left out. Lists come in
// the order the project's own screens show them. The batch document reads never fail; a list read
// that fails is the caller's to read as empty.
class DashboardProjectSources {
public:
    virtual ~DashboardProjectSources() = default;
    virtual QCoro::Task<QMap<QString, QString>> programmeStates(QStringList projectIds) = 0;
    virtual QCoro::Task<QHash<QString, QString>> commercialDocuments(QStringList projectIds) = 0;
    virtual QCoro::Task<QMap<QString, QString>> defectsWorkflows(QStringList projectIds) = 0;
    // The programme rows of projects without a programme document.
    virtual QCoro::Task<QMap<QString, QList<ProgrammeTask>>> programmeTasks(QStringList projectIds) = 0;
    virtual QCoro::Task<QHash<QString, QList<ProjectActionItem>>> recordSummaries(QStringList projectIds) = 0;
    virtual QCoro::Task<QHash<QString, QList<reports::DelayLog>>> delayLogs(QStringList projectIds) = 0;
    virtual QCoro::Task<QHash<QString, QList<ProgressUpdate>>> progressUpdates(QStringList projectIds) = 0;
    virtual QCoro::Task<QHash<QString, QList<SiteVisit>>> siteVisits(QStringList projectIds) = 0;
    virtual QCoro::Task<QHash<QString, VariationFinancialSummary>> variationSummaries(QStringList projectIds) = 0;
    virtual QCoro::Task<QHash<QString, QList<DashboardReportExportRow>>> reportExports(QStringList projectIds) = 0;
};

std::shared_ptr<DashboardProjectSources> storageProjectSources(state::Ref &ref);

// Joins the summaries' batch reads (the commercial documents, which both summaries read, and each
// kind of the feature summary's lists but the defects workflows): a caller asking the same sources
// for the same kind and projects while such a read is under way waits for that read's answer
// instead of reading again, so runs of a summary that overlap at start-up read each kind once.
// Nothing is kept once a read has answered.
class JoinedDocumentReads;
std::shared_ptr<JoinedDocumentReads> joinedDocumentReads();
QCoro::Task<QHash<QString, QString>> commercialDocuments(std::shared_ptr<JoinedDocumentReads> joined,
                                                         std::shared_ptr<DashboardProjectSources> sources,
                                                         QStringList projectIds);
QCoro::Task<DashboardFeatureSummary> featureSummary(state::Ref &ref);
QCoro::Task<CommercialPortfolioSummary> commercialPortfolio(state::Ref &ref);

// The commercial document's variation totals when it holds reportable variations; else none.
std::optional<VariationFinancialSummary> commercialVariationSummary(const Project &project,
                                                                    const std::optional<QString> &commercialJson);

// The loader's batch reads: the app's storages and tables unless a test puts others in.
inline const state::Provider<std::shared_ptr<DashboardProjectSources>> dashboardProjectSourcesProvider{
    [](state::Ref &ref) { return storageProjectSources(ref); }, state::Lifetime::KeepAlive,
    QStringLiteral("dashboardProjectSourcesProvider")};

inline const state::Provider<std::shared_ptr<JoinedDocumentReads>> dashboardJoinedDocumentReadsProvider{
    [](state::Ref &) { return joinedDocumentReads(); }, state::Lifetime::KeepAlive,
    QStringLiteral("dashboardJoinedDocumentReadsProvider")};

// Every visible project's project-control row from one batch read of each kind. A list that cannot
// be read is empty and a variation summary none; a failed defects read fails the run. Each
// successful run with a workspace stores its totals for the next start.
inline const state::FutureProvider<DashboardFeatureSummary> dashboardFeatureSummaryProvider{
    [](state::Ref &ref) { return featureSummary(ref); }, state::Lifetime::KeepAlive,
    QStringLiteral("dashboardFeatureSummaryProvider")};

// The commercial summaries of the visible projects from one batch read of their documents.
inline const state::FutureProvider<CommercialPortfolioSummary> commercialPortfolioSummaryProvider{
    [](state::Ref &ref) { return commercialPortfolio(ref); }, state::Lifetime::KeepAlive,
    QStringLiteral("commercialPortfolioSummaryProvider")};

QString dashboardFeatureCacheKey(const QString &workspaceId);
// The stored totals of the workspace; none without an id or a readable object.
std::optional<DashboardFeatureTotals> readCachedFeatureTotals(const std::optional<QString> &workspaceId);

} // namespace pellorin::dashboard
