#pragma once

#include "features/auth/data/account_providers.h"
#include "features/commercial/data/commercial_statement_storage.h"
#include "features/projects/data/projects_providers.h"

#include "state/provider.h"

#include <memory>

namespace pellorin {

// The backend calls of the commercial document: the client's, unless a test puts another in its
// place.
inline const state::StateProvider<std::shared_ptr<CommercialStatementsRemote>> commercialStatementsRemoteProvider{
    [](state::Ref &ref) -> std::shared_ptr<CommercialStatementsRemote> {
        backend::BackendClient *client = ref.watch(supabaseProvider);
        return client ? std::make_shared<ClientCommercialStatementsRemote>(*client) : nullptr;
    },
    state::Lifetime::KeepAlive, QStringLiteral("commercialStatementsRemoteProvider")};

// The commercial document's storage over the app settings store; none without a backend.
inline const state::Provider<std::shared_ptr<CommercialStatementStorage>> commercialStatementStorageProvider{
    [](state::Ref &ref) -> std::shared_ptr<CommercialStatementStorage> {
        const auto remote = ref.watch(commercialStatementsRemoteProvider);
        return remote ? std::make_shared<CommercialStatementStorage>(remote) : nullptr;
    },
    state::Lifetime::KeepAlive, QStringLiteral("commercialStatementStorageProvider")};

// The project a commercial screen shows: the same family as the project screens', so both share
// one value per project.
inline const auto &commercialProjectProvider = projectScreenProvider;

} // namespace pellorin
