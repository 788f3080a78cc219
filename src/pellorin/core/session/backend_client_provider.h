#pragma once

#include "backend/backend_client.h"
#include "core/backend/accounts_backend.h"
#include "core/backend/client_accounts_backend.h"
#include "state/provider.h"

#include <memory>

namespace pellorin {

// The process's one backend client, once start-up has created it; never a second one. Null when
// the app was built without a backend address (start-up then shows the set-up page instead).
inline const state::Provider<backend::BackendClient *> backendClientProvider{
    [](state::Ref &) -> backend::BackendClient * {
        return backend::BackendClient::hasInstance() ? &backend::BackendClient::instance() : nullptr;
    },
    state::Lifetime::KeepAlive, QStringLiteral("backendClientProvider")};

// The backend the account, workspace and permission repositories use: the client's, unless a test
// puts another in its place.
inline const state::StateProvider<std::shared_ptr<AccountsBackend>> accountsBackendProvider{
    [](state::Ref &ref) -> std::shared_ptr<AccountsBackend> {
        backend::BackendClient *client = ref.watch(backendClientProvider);
        return client ? std::make_shared<ClientAccountsBackend>(*client) : nullptr;
    },
    state::Lifetime::KeepAlive, QStringLiteral("accountsBackendProvider")};

} // namespace pellorin
