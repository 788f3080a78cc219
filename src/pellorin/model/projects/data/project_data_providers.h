/*
 * Builds the project data layer as a chain of providers: the backend client yields the data port,
 * the port yields storages and repositories, and the repositories yield reads keyed by project id.
 * The port, storages and repositories are kept alive, while the per-project reads are disposed
 * automatically. Variation logs and financial summaries are single reads, resource estimates
 * arrive as a live stream, and site visits and progress updates are read again on the background
 * pulse. Those last two share a flag between the read and its pulse listener, so a pulse cannot
 * restart a read that is still running.
 */
#pragma once

#include "core/errors/app_error.h"
#include "core/session/auth_state.h"
#include "core/session/backend_client_provider.h"
#include "model/projects/data/contract_settings_storage.h"
#include "model/projects/data/defects_workflow_storage.h"
#include "model/projects/data/projects_providers.h"
#include "model/projects/data/site_records_repository.h"
#include "model/projects/data/variations_repository.h"

#include "shared/sync/refresh_pulse.h"
#include "state/future_provider.h"
#include "state/provider.h"
#include "state/stream_provider.h"

#include <QPointer>

namespace pellorin {

// The project data port over the app's backend client; none without a configured backend.
inline const state::Provider<std::shared_ptr<ProjectDataRemote>> projectDataRemoteProvider{
    [](state::Ref &ref) -> std::shared_ptr<ProjectDataRemote> {
        // The port keeps a reference to this client, not ownership. Watching the provider ties the
        // port to the client it was built from, and a null client gives a null port instead of an
        // error.
        backend::BackendClient *client = ref.watch(backendClientProvider);
        return client ? std::make_shared<ClientProjectDataRemote>(*client) : nullptr;
    },
    state::Lifetime::KeepAlive, QStringLiteral("projectDataRemoteProvider")};

namespace projectsdetail {
// Turns a missing port into an AppError while a repository is being built, so the repositories
// made through it never hold a null remote. It watches the port, which makes the calling provider
// depend on it as well.
inline std::shared_ptr<ProjectDataRemote> requireRemote(state::Ref &ref) {
    auto remote = ref.watch(projectDataRemoteProvider);
    if (!remote) {
        throw AppError(QString::fromUtf8(noBackendMessage));
    }
    return remote;
}

// Reads `provider` again on every refresh pulse, unless its read is still under way.
template<typename P>
void rereadOnPulse(state::Ref &ref, const P &provider, std::shared_ptr<bool> reading) {
    // The QPointer turns null once the container is destroyed, so a pulse arriving late finds null
    // and does nothing instead of calling into a dead object.
    QPointer<state::ProviderContainer> container = &ref.container();
    ref.listen(backgroundSyncPulseProvider, [container, provider, reading](const int &) {
        // The flag is the same object the running read clears. Without this test, a read slower
        // than the pulse interval would be thrown away and started again at each pulse and might
        // never deliver.
        if (container && !*reading) {
            container->invalidate(provider);
        }
    });
}

// Awaits the read and clears the flag on both ways out. If a failed read left it true, the
// listener would ignore every later pulse and the error would stay without another attempt.
template<typename T>
QCoro::Task<T> whileReading(std::shared_ptr<bool> reading, QCoro::Task<T> read) {
    try {
        // The value is held in a local so that the flag is already false when the caller resumes
        // with the result.
        T value = co_await std::move(read);
        *reading = false;
        co_return value;
    } catch (...) {
        *reading = false;
        // Rethrows the original exception, so the provider reports the failure of the read itself.
        throw;
    }
}
} // namespace projectsdetail

// Told by the defects workflow's storage after each save, by the project's id; the workflow's
// readers watch it.
inline const state::ChangeNotice defectsWorkflowChanged{QStringLiteral("defectsWorkflowChanged")};

// How the defects document is kept and uploaded: the shared project-state sync.
inline const state::Provider<std::shared_ptr<DefectsDocumentSync>> defectsDocumentSyncProvider{
    [](state::Ref &ref) { return sharedDefectsDocumentSync(ref.watch(accountsBackendProvider)); },
    state::Lifetime::KeepAlive, QStringLiteral("defectsDocumentSyncProvider")};

inline const state::Provider<std::shared_ptr<DefectsWorkflowStorage>> defectsWorkflowStorageProvider{
    [](state::Ref &ref) {
        // The remote may be null here, because the port is watched directly and not through
        // requireRemote; without a backend the storage is still created. The two notifiers are
        // separate since a save concerns the workflow's readers, and a completion also the project
        // rows.
        return std::make_shared<DefectsWorkflowStorage>(
            ref.watch(projectDataRemoteProvider), ref.watch(defectsDocumentSyncProvider), LocalTextStore::appSettings(),
            defectsWorkflowChanged.notifier(ref), projectsChanged.notifier(ref));
    },
    state::Lifetime::KeepAlive, QStringLiteral("defectsWorkflowStorageProvider")};

// Like the defects storage, this one is handed the port as it is, null included.
inline const state::Provider<std::shared_ptr<ContractSettingsStorage>> contractSettingsStorageProvider{
    [](state::Ref &ref) { return std::make_shared<ContractSettingsStorage>(ref.watch(projectDataRemoteProvider)); },
    state::Lifetime::KeepAlive, QStringLiteral("contractSettingsStorageProvider")};

inline const state::Provider<std::shared_ptr<VariationsRepository>> variationsRepositoryProvider{
    [](state::Ref &ref) { return std::make_shared<VariationsRepository>(projectsdetail::requireRemote(ref)); },
    state::Lifetime::KeepAlive, QStringLiteral("variationsRepositoryProvider")};

inline const state::FutureProviderFamily<QList<VariationLog>, QString> variationLogsProvider{
    [](state::Ref &ref, QString projectId) -> QCoro::Task<QList<VariationLog>> {
        // The local shared pointer lives in the coroutine's frame and keeps the repository alive
        // until the read ends. The ref is used before the suspension and not after it.
        const auto repository = ref.watch(variationsRepositoryProvider);
        co_return co_await repository->listVariations(projectId);
    },
    state::Lifetime::AutoDispose, QStringLiteral("variationLogsProvider")};

inline const state::FutureProviderFamily<std::optional<VariationFinancialSummary>, QString>
    variationFinancialSummaryProvider{
        [](state::Ref &ref, QString projectId) -> QCoro::Task<std::optional<VariationFinancialSummary>> {
            const auto repository = ref.watch(variationsRepositoryProvider);
            co_return co_await repository->financialSummary(projectId);
        },
        state::Lifetime::AutoDispose, QStringLiteral("variationFinancialSummaryProvider")};

inline const state::Provider<std::shared_ptr<VariationResourceEstimatesRepository>>
    variationResourceEstimatesRepositoryProvider{
        [](state::Ref &ref) {
            return std::make_shared<VariationResourceEstimatesRepository>(projectsdetail::requireRemote(ref));
        },
        state::Lifetime::KeepAlive, QStringLiteral("variationResourceEstimatesRepositoryProvider")};

// A project's resource estimates by source key, live: a new map after every change of its rows.
inline const state::StreamProviderFamily<QMap<QString, VariationResourceEstimate>, QString>
    variationResourceEstimatesProvider{
        [](state::Ref &ref, state::StreamSink<QMap<QString, VariationResourceEstimate>> sink, QString projectId) {
            const auto repository = ref.watch(variationResourceEstimatesRepositoryProvider);
            // The unique handle is taken as a shared pointer because the dispose callback captures
            // it by copy. Errors of the feed go into the stream as AppError, so readers receive
            // them the same way as estimates.
            std::shared_ptr<LiveRows> feed = repository->watchForProject(
                projectId, [sink](QMap<QString, VariationResourceEstimate> estimates) { sink.add(estimates); },
                [sink](const QString &message) { sink.addError(std::make_exception_ptr(AppError(message))); });
            // Once this function returns, the callback's copy is what keeps the feed running;
            // without it the feed would stop as soon as the local went out of scope. The lambda is
            // mutable because reset changes the captured copy.
            ref.onDispose([feed]() mutable { feed.reset(); });
        },
        state::Lifetime::AutoDispose, QStringLiteral("variationResourceEstimatesProvider")};

inline const state::Provider<std::shared_ptr<SiteVisitsRepository>> siteVisitsRepositoryProvider{
    [](state::Ref &ref) { return std::make_shared<SiteVisitsRepository>(projectsdetail::requireRemote(ref)); },
    state::Lifetime::KeepAlive, QStringLiteral("siteVisitsRepositoryProvider")};

inline const state::Provider<std::shared_ptr<ProgressRepository>> progressRepositoryProvider{
    [](state::Ref &ref) { return std::make_shared<ProgressRepository>(projectsdetail::requireRemote(ref)); },
    state::Lifetime::KeepAlive, QStringLiteral("progressRepositoryProvider")};

// A project's site visits, read again on every refresh pulse.
inline const state::FutureProviderFamily<QList<SiteVisit>, QString> siteVisitsProvider{
    [](state::Ref &ref, QString projectId) -> QCoro::Task<QList<SiteVisit>> {
        // Starts as true, before the listener exists, so a pulse that comes before the list has
        // been read is already ignored.
        auto reading = std::make_shared<bool>(true);
        // The provider passed is the one for this project id, so a pulse invalidates this
        // project's visits and leaves other projects' lists alone.
        projectsdetail::rereadOnPulse(ref, siteVisitsProvider(projectId), reading);
        const auto repository = ref.watch(siteVisitsRepositoryProvider);
        auto read = repository->list(projectId);
        co_return co_await projectsdetail::whileReading(reading, std::move(read));
    },
    state::Lifetime::AutoDispose, QStringLiteral("siteVisitsProvider")};

// A project's progress updates, read again on every refresh pulse.
inline const state::FutureProviderFamily<QList<ProgressUpdate>, QString> progressUpdatesProvider{
    [](state::Ref &ref, QString projectId) -> QCoro::Task<QList<ProgressUpdate>> {
        auto reading = std::make_shared<bool>(true);
        projectsdetail::rereadOnPulse(ref, progressUpdatesProvider(projectId), reading);
        const auto repository = ref.watch(progressRepositoryProvider);
        // A failure inside the list coroutine surfaces when the task is awaited in whileReading,
        // which is where the flag gets cleared.
        auto read = repository->list(projectId);
        co_return co_await projectsdetail::whileReading(reading, std::move(read));
    },
    state::Lifetime::AutoDispose, QStringLiteral("progressUpdatesProvider")};

} // namespace pellorin
