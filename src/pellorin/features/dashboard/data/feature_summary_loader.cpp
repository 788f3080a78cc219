#include "features/dashboard/data/feature_summary_loader.h"

#include "async/timeout.h"
#include "core/errors/app_error.h"
#include "core/platform/app_settings.h"
#include "core/values/tolerant_json.h"
#include "features/commercial/data/commercial_providers.h"
#include "features/commercial/domain/commercial_variation_logs.h"
#include "features/dashboard/data/dashboard_logging.h"
#include "features/dashboard/data/dashboard_reads.h"
#include "features/dashboard/domain/programme_state_tasks.h"
#include "features/programme/data/programme_providers.h"
#include "features/projects/data/project_data_providers.h"
#include "features/records/data/project_action_items_providers.h"

#include <QJsonDocument>

#include <chrono>

namespace pellorin {

namespace {

using namespace std::chrono_literals;

constexpr auto projectRowsLimit = 12s;

// Through the app's document storages; a storage missing for want of a backend reads nothing.
class StorageProjectSources : public DashboardProjectSources {
public:
    StorageProjectSources(std::shared_ptr<ProgrammeStateStorage> programme,
                          std::shared_ptr<CommercialStatementStorage> commercial,
                          std::shared_ptr<DefectsWorkflowStorage> defects)
        : m_programme(std::move(programme)), m_commercial(std::move(commercial)), m_defects(std::move(defects)) { }

    QCoro::Task<QMap<QString, QString>> programmeStates(QStringList projectIds) override {
        if (!m_programme) {
            co_return QMap<QString, QString>();
        }
        co_return co_await m_programme->loadProgrammeStatesJson(std::move(projectIds));
    }
    QCoro::Task<QHash<QString, QString>> commercialDocuments(QStringList projectIds) override {
        if (!m_commercial) {
            co_return QHash<QString, QString>();
        }
        co_return co_await m_commercial->loadCommercialStatementsJson(std::move(projectIds));
    }
    QCoro::Task<std::optional<QString>> defectsWorkflowJson(QString projectId) override {
        if (!m_defects) {
            co_return std::nullopt;
        }
        co_return co_await m_defects->loadDefectsWorkflowJson(std::move(projectId));
    }

private:
    std::shared_ptr<ProgrammeStateStorage> m_programme;
    std::shared_ptr<CommercialStatementStorage> m_commercial;
    std::shared_ptr<DefectsWorkflowStorage> m_defects;
};

QStringList projectIdsOf(const QList<Project> &projects) {
    QStringList ids;
    ids.reserve(projects.size());
    for (const Project &project : projects) {
        ids << project.id;
    }
    return ids;
}

template<typename T>
std::optional<QString> documentOf(const T &documents, const QString &projectId) {
    const auto found = documents.constFind(projectId);
    return found == documents.cend() ? std::nullopt : std::optional<QString>(*found);
}

QCoro::Task<QJsonArray> dashboardProjectRows(state::Ref &ref, QString table, QString projectId,
                                             std::optional<QString> newestFirstBy, QString timeoutMessage) {
    const std::shared_ptr<ProjectDataRemote> remote = projectsdetail::requireRemote(ref);
    ProjectRowsRead read;
    read.table = std::move(table);
    read.filters = {RowFilter{QStringLiteral("project_id"), RowFilter::Op::eq, QJsonValue(projectId)}};
    read.newestFirstBy = std::move(newestFirstBy);
    auto selecting = remote->select(std::move(read));
    co_return co_await async::withTimeout(std::move(selecting), projectRowsLimit, std::move(timeoutMessage));
}

QCoro::Task<QList<ProgrammeTask>> rowTasks(state::Ref &ref, Project project, std::optional<QString> stateJson) {
    QList<ProgrammeTask> fromState = dashboardprogramme::tasksFromState(project, stateJson);
    if (!fromState.isEmpty()) {
        co_return fromState;
    }
    auto reading = ref.container().future(programmeTasksProvider(project.id));
    co_return co_await dashboardreads::listOrEmpty(std::move(reading));
}

QCoro::Task<DefectsWorkflowState> rowDefects(std::shared_ptr<DashboardProjectSources> sources, QString projectId) {
    if (!sources) {
        co_return DefectsWorkflowState{};
    }
    const std::optional<QString> text = co_await sources->defectsWorkflowJson(std::move(projectId));
    co_return defectsWorkflowStateFromJson(text);
}

// One project's row: every read starts at once; a failed list reads empty and a failed variation
// summary none, but a failed defects read fails the row.
QCoro::Task<DashboardFeatureProjectRow> featureRow(state::Ref &ref, std::shared_ptr<DashboardProjectSources> sources,
                                                   Project project, std::optional<QString> commercialJson,
                                                   std::optional<QString> programmeStateJson) {
    state::ProviderContainer &container = ref.container();
    const QString id = project.id;
    auto tasks = rowTasks(ref, project, std::move(programmeStateJson));
    auto records = dashboardreads::listOrEmpty(container.future(projectActionItemSummariesProvider(id)));
    auto delays = dashboardreads::listOrEmpty(container.future(delayLogsProvider(id)));
    auto progress = dashboardreads::listOrEmpty(container.future(progressUpdatesProvider(id)));
    auto visits = dashboardreads::listOrEmpty(container.future(siteVisitsProvider(id)));
    auto variations = dashboardreads::valueOrNone(container.future(variationFinancialSummaryProvider(id)));
    auto reports = dashboardreads::listOrEmpty(container.future(reportExportLogProvider(id)));
    auto defects = rowDefects(std::move(sources), id);

    DashboardFeatureProjectRow row;
    row.tasks = co_await std::move(tasks);
    row.records = co_await std::move(records);
    row.delays = co_await std::move(delays);
    row.progressUpdates = co_await std::move(progress);
    row.visits = co_await std::move(visits);
    const std::optional<std::optional<VariationFinancialSummary>> variationRead = co_await std::move(variations);
    row.variationSummary = variationRead ? *variationRead : std::nullopt;
    row.reports = co_await std::move(reports);
    row.defectsWorkflow = co_await std::move(defects);
    if (std::optional<VariationFinancialSummary> fromDocument =
            dashboardloading::commercialVariationSummary(project, commercialJson)) {
        row.variationSummary = fromDocument;
    }
    row.project = std::move(project);
    co_return row;
}

QCoro::Task<> storeFeatureTotals(QString key, QString text) {
    try {
        co_await writeAppSetting(std::move(key), std::move(text));
    } catch (const std::exception &error) {
        // The stored totals only bridge the next start; the next run writes them again.
        qCWarning(lcDashboard) << "Storing the feature totals failed:" << failureMessage(error);
    }
}

} // namespace

namespace dashboardloading {

std::shared_ptr<DashboardProjectSources> storageProjectSources(state::Ref &ref) {
    return std::make_shared<StorageProjectSources>(ref.watch(programmeStateStorageProvider),
                                                   ref.watch(commercialStatementStorageProvider),
                                                   ref.watch(defectsWorkflowStorageProvider));
}

QCoro::Task<QList<DelayLog>> delayLogs(state::Ref &ref, QString projectId) {
    QJsonArray rows;
    try {
        auto reading = dashboardProjectRows(ref, QStringLiteral("delay_logs"), projectId, QStringLiteral("created_at"),
                                            QStringLiteral("Loading the delay log timed out."));
        rows = co_await std::move(reading);
    } catch (const std::exception &error) {
        if (!projectsdata::isMissingTable(error)) {
            throw;
        }
    }
    QList<DelayLog> delays;
    for (const QJsonValue &row : rows) {
        delays << DelayLog::fromJson(row.toObject());
    }
    co_return delays;
}

QCoro::Task<QList<DashboardReportExportRow>> reportExportLog(state::Ref &ref, QString projectId) {
    QJsonArray rows;
    try {
        auto reading =
            dashboardProjectRows(ref, QStringLiteral("report_exports"), projectId, QStringLiteral("created_at"),
                                 QStringLiteral("Loading the report log timed out."));
        rows = co_await std::move(reading);
    } catch (const std::exception &error) {
        // Without the backend's part the log holds what is kept locally.
        qCWarning(lcDashboard) << "Loading the report log failed:" << failureMessage(error);
    }
    QList<DashboardReportExportRow> entries;
    for (const QJsonValue &row : rows) {
        entries << DashboardReportExportRow::fromRow(row.toObject());
    }
    co_return entries;
}

std::optional<VariationFinancialSummary> commercialVariationSummary(const Project &project,
                                                                    const std::optional<QString> &commercialJson) {
    const std::optional<QJsonObject> object = parseJsonObject(commercialJson.value_or(QString()));
    if (!object) {
        return std::nullopt;
    }
    try {
        if (commercialVariationLogs(project, object).isEmpty()) {
            return std::nullopt;
        }
        return commercialVariationFinancialSummary(project, object);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

QCoro::Task<DashboardFeatureSummary> featureSummary(state::Ref &ref) {
    const std::shared_ptr<DashboardProjectSources> sources = ref.watch(dashboardProjectSourcesProvider);
    const state::FutureProvider<std::optional<Workspace>> active = activeWorkspaceProvider;
    const state::FutureProvider<QList<Project>> visible = projectsProvider;
    auto workspaceRead = ref.watchFuture(active);
    auto projectsRead = ref.watchFuture(visible);
    const std::optional<Workspace> workspace = co_await std::move(workspaceRead);
    const QList<Project> projects = co_await std::move(projectsRead);

    QMap<QString, QString> states;
    QHash<QString, QString> documents;
    if (sources && !projects.isEmpty()) {
        const QStringList ids = projectIdsOf(projects);
        auto statesRead = sources->programmeStates(ids);
        auto documentsRead = sources->commercialDocuments(ids);
        states = co_await std::move(statesRead);
        documents = co_await std::move(documentsRead);
    }

    state::Ref *current = &ref;
    std::function<QCoro::Task<DashboardFeatureProjectRow>(Project)> mapper = [current, sources, states,
                                                                              documents](Project project) {
        const QString id = project.id;
        return featureRow(*current, sources, std::move(project), documentOf(documents, id), documentOf(states, id));
    };
    // A run that a newer one replaced builds no further rows; its result is discarded anyway.
    std::function<bool()> keepGoing = [current] { return current->mounted(); };
    auto building =
        mapWithConcurrency<Project, DashboardFeatureProjectRow>(projects, std::move(mapper), 2, std::move(keepGoing));
    const DashboardFeatureSummary summary(co_await std::move(building));

    if (workspace && ref.mounted()) {
        co_await storeFeatureTotals(dashboardFeatureCacheKey(workspace->id), summary.figures().toJsonText());
    }
    co_return summary;
}

QCoro::Task<CommercialPortfolioSummary> commercialPortfolio(state::Ref &ref) {
    const std::shared_ptr<DashboardProjectSources> sources = ref.watch(dashboardProjectSourcesProvider);
    const state::FutureProvider<QList<Project>> visible = projectsProvider;
    const QList<Project> projects = co_await ref.watchFuture(visible);
    QHash<QString, QString> documents;
    if (sources && !projects.isEmpty()) {
        auto reading = sources->commercialDocuments(projectIdsOf(projects));
        documents = co_await std::move(reading);
    }
    co_return dashboardcommercial::portfolioFromDocuments(projects, documents);
}

} // namespace dashboardloading

QString dashboardFeatureCacheKey(const QString &workspaceId) {
    return QStringLiteral("pellorin.dashboard.featureTotals.v1.") + workspaceId;
}

std::optional<DashboardFeatureTotals> readCachedFeatureTotals(const std::optional<QString> &workspaceId) {
    if (!workspaceId || workspaceId->isEmpty()) {
        return std::nullopt;
    }
    const std::optional<QJsonObject> stored =
        parseJsonObject(readAppSetting(dashboardFeatureCacheKey(*workspaceId)).value_or(QString()));
    if (!stored) {
        return std::nullopt;
    }
    try {
        return DashboardFeatureTotals::fromJson(*stored);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

} // namespace pellorin
