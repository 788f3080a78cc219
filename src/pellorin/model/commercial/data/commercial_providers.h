#pragma once

#include "core/session/auth_state.h"
#include "model/commercial/data/commercial_statement_storage.h"
#include "model/projects/data/projects_providers.h"

#include "state/change_notice.h"
#include "state/provider.h"
#include "state/stream_provider.h"

#include <memory>

namespace pellorin {

// The backend calls of the commercial document: the client's, unless a test puts another in its
// place.
inline const state::StateProvider<std::shared_ptr<CommercialStatementsRemote>> commercialStatementsRemoteProvider{
    [](state::Ref &ref) -> std::shared_ptr<CommercialStatementsRemote> {
        backend::BackendClient *client = ref.watch(backendClientProvider);
        return client ? std::make_shared<ClientCommercialStatementsRemote>(*client) : nullptr;
    },
    state::Lifetime::KeepAlive, QStringLiteral("commercialStatementsRemoteProvider")};

// Told by the commercial document's storage after a save or a merge of variations, by the project's
// id (the CVR is kept in the same document); the commercial readers watch it.
inline const state::ChangeNotice commercialChanged{QStringLiteral("commercialChanged")};

// The commercial document's storage over the app settings store; none without a backend.
inline const state::Provider<std::shared_ptr<CommercialStatementStorage>> commercialStatementStorageProvider{
    [](state::Ref &ref) -> std::shared_ptr<CommercialStatementStorage> {
        const auto remote = ref.watch(commercialStatementsRemoteProvider);
        return remote ? std::make_shared<CommercialStatementStorage>(remote, LocalTextStore::appSettings(),
                                                                     CommercialStorageLimits(),
                                                                     commercialChanged.notifier(ref))
                      : nullptr;
    },
    state::Lifetime::KeepAlive, QStringLiteral("commercialStatementStorageProvider")};

// A project's commercial document as it changes on the server: the stamped text after the first
// read and after every change, an empty text when the row or its document is missing. A failed read
// or a broken channel is the provider's error (the last text stays beside it) until the rows are
// read again.
inline const state::StreamProviderFamily<QString, QString> commercialStatementJsonStreamProvider{
    [](state::Ref &ref, state::StreamSink<QString> sink, QString projectId) {
        const auto storage = ref.watch(commercialStatementStorageProvider);
        if (!storage) {
            sink.addError(std::make_exception_ptr(AppError(commercial_messages::noBackendToFollow)));
            return;
        }
        std::shared_ptr<CommercialRowsFeed> feed = storage->watchCommercialStatementJson(
            projectId, [sink](const QString &text) { sink.add(text); },
            [sink](const AppError &error) { sink.addError(std::make_exception_ptr(error)); });
        ref.onDispose([feed]() mutable { feed.reset(); });
    },
    state::Lifetime::AutoDispose, QStringLiteral("commercialStatementJsonStreamProvider")};

// The project a commercial screen shows: the same family as the project screens', so both share
// one value per project.
inline const auto &commercialProjectProvider = projectScreenProvider;

} // namespace pellorin
