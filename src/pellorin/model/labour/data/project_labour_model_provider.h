#pragma once

#include "core/errors/app_error.h"
#include "core/session/auth_state.h"
#include "core/session/backend_client_provider.h"
#include "model/labour/data/labour_cvr_sync_storage.h"
#include "model/labour/data/project_labour_model_remote.h"
#include "model/labour/data/project_labour_model_storage_shared.h"
#include "state/change_notice.h"
#include "state/future_provider.h"
#include "state/provider.h"
#include "state/stream_provider.h"

#include <memory>

namespace pellorin {

// The labour model's backend calls: the app's client, unless a test puts another in its place. None
// without a client: loads then read the local copy and saves fail.
inline const state::StateProvider<std::shared_ptr<ProjectLabourModelRemote>> projectLabourModelRemoteProvider{
    [](state::Ref &ref) -> std::shared_ptr<ProjectLabourModelRemote> {
        backend::BackendClient *client = ref.watch(backendClientProvider);
        return client ? std::make_shared<ClientProjectLabourModelRemote>(*client) : nullptr;
    },
    state::Lifetime::KeepAlive, QStringLiteral("projectLabourModelRemoteProvider")};

// Told by the labour model's storage after each stored model, by the project's id.
inline const state::ChangeNotice labourModelChanged{QStringLiteral("labourModelChanged")};

// The signed-in user's labour model storage: its local copies are that user's.
inline const state::Provider<std::shared_ptr<ProjectLabourModelStorage>> projectLabourModelStorageProvider{
    [](state::Ref &ref) {
        return std::make_shared<ProjectLabourModelStorage>(
            ref.watch(projectLabourModelRemoteProvider), ref.watch(signedInUserIdProvider),
            ref.watch(labourCvrSyncPort), LabourModelCopyStore::appSettings(), ProjectLabourModelStorageLimits(),
            labourModelChanged.notifier(ref));
    },
    state::Lifetime::KeepAlive, QStringLiteral("projectLabourModelStorageProvider")};

// One realtime subscription per project: the count of signals heard (the stream opening, each
// change of the model, each rejoin), so that every signal is a new value. Dropped, and its
// subscription ended, with its last listener.
inline const state::StreamProviderFamily<quint64, QString> projectLabourModelChangesProvider{
    [](state::Ref &ref, state::StreamSink<quint64> sink, QString projectId) {
        const auto storage = ref.watch(projectLabourModelStorageProvider);
        auto heard = std::make_shared<quint64>(0);
        std::shared_ptr<LabourModelChangesFeed> feed = storage->watchProjectLabourModel(
            projectId, [sink, heard]() { sink.add(++*heard); },
            [sink](const QString &message) { sink.addError(std::make_exception_ptr(AppError(message))); });
        ref.onDispose([feed]() mutable { feed.reset(); });
    },
    state::Lifetime::AutoDispose, QStringLiteral("projectLabourModelChangesProvider")};

// A project's labour model as its readers may see it, loaded again after every signal of its
// changes and after every save of this app (the storage tells it). Never fails.
inline const state::FutureProviderFamily<ProjectLabourModel, QString> projectLabourModelProvider{
    [](state::Ref &ref, QString projectId) -> QCoro::Task<ProjectLabourModel> {
        labourModelChanged.watch(ref, projectId);
        ref.watch(projectLabourModelChangesProvider(projectId));
        const auto storage = ref.watch(projectLabourModelStorageProvider);
        co_return co_await storage->loadProjectLabourModel(projectId);
    },
    state::Lifetime::AutoDispose, QStringLiteral("projectLabourModelProvider")};

} // namespace pellorin
