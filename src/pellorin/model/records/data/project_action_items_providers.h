#pragma once

#include "core/errors/app_error.h"
#include "async/detach.h"
#include <QCoreApplication>
#include "core/session/auth_state.h"
#include "model/records/data/project_action_items_repository.h"
#include "model/records/data/records_logging.h"

#include "shared/sync/refresh_pulse.h"
#include "state/change_notice.h"
#include "state/future_provider.h"
#include "state/provider.h"

#include <QTimer>

#include <chrono>
#include <memory>
#include <utility>

namespace pellorin {

// Told by the records' stores whenever records or their photos changed (a write, a queued write sent,
// stored photos that may load again); every record list reads again.
inline const state::ChangeNotice recordsChanged{QStringLiteral("recordsChanged")};

// True while some stored photos could not be downloaded; the site app offers a photo retry.
inline const state::StateProvider<bool> actionMediaUnavailableProvider{
    [](state::Ref &) { return false; }, state::Lifetime::KeepAlive, QStringLiteral("actionMediaUnavailable")};

// The backend calls of the records: the client's, unless a test puts another in its place.
inline const state::StateProvider<std::shared_ptr<ActionRecordsRemote>> actionRecordsRemoteProvider{
    [](state::Ref &ref) -> std::shared_ptr<ActionRecordsRemote> {
        backend::BackendClient *client = ref.watch(backendClientProvider);
        return client ? std::make_shared<ClientActionRecordsRemote>(*client) : nullptr;
    },
    state::Lifetime::KeepAlive, QStringLiteral("actionRecordsRemoteProvider")};

// The one offline queue of record writes; it starts loading at once.
inline const state::Provider<std::shared_ptr<OfflineActionQueue>> offlineActionQueueProvider{
    [](state::Ref &) {
        auto queue = std::make_shared<OfflineActionQueue>();
        async::detach(
            [](std::shared_ptr<OfflineActionQueue> loading) -> QCoro::Task<> {
                try {
                    co_await loading->initialise();
                } catch (const std::exception &error) {
                    // Every later operation reports the failure to its caller.
                    qCWarning(lcRecords) << "Loading the offline record queue failed:" << failureMessage(error);
                }
            }(queue),
            QCoreApplication::instance(), lcRecords);
        return queue;
    },
    state::Lifetime::KeepAlive, QStringLiteral("offlineActionQueueProvider")};

// The records repository of the signed-in user: rebuilt, with empty photo caches, when the user
// changes. Read it, do not watch it.
inline const state::Provider<std::shared_ptr<ProjectActionItemsRepository>> projectActionItemsRepositoryProvider{
    [](state::Ref &ref) -> std::shared_ptr<ProjectActionItemsRepository> {
        ref.watch(signedInUserIdProvider);
        const auto remote = ref.watch(actionRecordsRemoteProvider);
        if (!remote) {
            return nullptr;
        }
        const auto queue = ref.read(offlineActionQueueProvider);
        QPointer<state::ProviderContainer> container(&ref.container());
        return std::make_shared<ProjectActionItemsRepository>(
            remote, queue, [changes = recordsChanged.notifier(ref)] { changes.notifyChanged(); },
            [container](bool unavailable) {
                if (container) {
                    state::setState(*container, actionMediaUnavailableProvider, unavailable);
                }
            });
    },
    state::Lifetime::KeepAlive, QStringLiteral("projectActionItemsRepositoryProvider")};

namespace detail {

// A record list stays cached for two minutes after its last listener leaves.
inline void keepRecordListCached(state::Ref &ref) {
    auto link = std::make_shared<state::KeepAliveLink>(ref.keepAlive());
    auto timer = std::make_shared<QTimer>();
    timer->setSingleShot(true);
    timer->setInterval(std::chrono::seconds(120));
    QObject::connect(timer.get(), &QTimer::timeout, [link] { link->close(); });
    ref.onCancel([timer] { timer->start(); });
    ref.onResume([timer] { timer->stop(); });
    ref.onDispose([timer] { timer->stop(); });
}

inline std::shared_ptr<ProjectActionItemsRepository> recordsRepository(state::Ref &ref) {
    recordsChanged.watch(ref);
    ref.watch(backgroundSyncPulseProvider);
    auto repository = ref.watch(projectActionItemsRepositoryProvider);
    if (!repository) {
        throw AppError(QString::fromUtf8(noBackendMessage));
    }
    keepRecordListCached(ref);
    return repository;
}

} // namespace detail

// Every record of a project, with the user's queued writes laid over them.
inline const state::FutureProviderFamily<QList<ProjectActionItem>, QString> projectActionItemsProvider{
    [](state::Ref &ref, QString projectId) -> QCoro::Task<QList<ProjectActionItem>> {
        const auto repository = detail::recordsRepository(ref);
        co_return co_await repository->listForProject(projectId);
    },
    state::Lifetime::AutoDispose, QStringLiteral("projectActionItemsProvider")};

// The same without long texts, photos and journal: for registers and dashboards.
inline const state::FutureProviderFamily<QList<ProjectActionItem>, QString> projectActionItemSummariesProvider{
    [](state::Ref &ref, QString projectId) -> QCoro::Task<QList<ProjectActionItem>> {
        const auto repository = detail::recordsRepository(ref);
        co_return co_await repository->listSummariesForProject(projectId);
    },
    state::Lifetime::AutoDispose, QStringLiteral("projectActionItemSummariesProvider")};

// The newest records with photos or of a site report, drawings left out: (limit, project id).
inline const state::FutureProviderFamily<QList<ProjectActionItem>, std::pair<int, QString>>
    projectPhotoLogItemsProvider{
        [](state::Ref &ref, std::pair<int, QString> key) -> QCoro::Task<QList<ProjectActionItem>> {
            const auto repository = detail::recordsRepository(ref);
            co_return co_await repository->listPhotoLogForProject(key.second, key.first);
        },
        state::Lifetime::AutoDispose, QStringLiteral("projectPhotoLogItemsProvider")};

} // namespace pellorin
