#pragma once

#include "backend/backend_client.h"
#include "core/backend/accounts_backend.h"
#include "core/backend/client_accounts_backend.h"
#include "features/auth/data/auth_repository.h"
#include "features/auth/domain/account_settings.h"
#include "state/provider.h"
#include "state/stream_provider.h"

#include <memory>
#include <optional>

namespace pellorin {

// The process's one backend client, once start-up has created it; never a second one.
inline const state::Provider<backend::BackendClient *> supabaseProvider{
    [](state::Ref &) -> backend::BackendClient * {
        return backend::BackendClient::hasInstance() ? &backend::BackendClient::instance() : nullptr;
    },
    state::Lifetime::KeepAlive, QStringLiteral("supabaseProvider")};

// The authentication events of the client; a new listener first receives the most recent one.
inline const state::StreamProvider<backend::AuthState> authStateProvider{
    [](state::Ref &ref, state::StreamSink<backend::AuthState> sink) {
        backend::BackendClient *client = ref.watch(supabaseProvider);
        if (!client) {
            sink.add(backend::AuthState{backend::AuthChangeEvent::SignedOut, std::nullopt});
            return;
        }
        auto *context = new QObject();
        client->auth().onAuthStateChange(context, [sink](const backend::AuthState &state) { sink.add(state); });
        ref.onDispose([context] { delete context; });
    },
    state::Lifetime::KeepAlive, QStringLiteral("authStateProvider")};

// The backend the account, workspace and permission repositories use: the client's, unless a test
// puts another in its place.
inline const state::StateProvider<std::shared_ptr<AccountsBackend>> accountsBackendProvider{
    [](state::Ref &ref) -> std::shared_ptr<AccountsBackend> {
        backend::BackendClient *client = ref.watch(supabaseProvider);
        return client ? std::make_shared<ClientAccountsBackend>(*client) : nullptr;
    },
    state::Lifetime::KeepAlive, QStringLiteral("accountsBackendProvider")};

// The signed-in user's id: providers that depend on who is signed in watch it, and recompute only
// when the id itself changes (not on token refreshes).
inline const state::StateProvider<std::optional<QString>> signedInUserIdProvider{
    [](state::Ref &ref) -> std::optional<QString> {
        const auto auth = ref.watch(authStateProvider);
        const backend::AuthState *state = auth.valuePtr();
        if (!state || !state->session) {
            return std::nullopt;
        }
        return state->session->user.id;
    },
    state::Lifetime::KeepAlive, QStringLiteral("signedInUserIdProvider")};

inline const state::Provider<std::shared_ptr<AuthRepository>> authRepositoryProvider{
    [](state::Ref &ref) -> std::shared_ptr<AuthRepository> {
        auto backend = ref.watch(accountsBackendProvider);
        if (!backend) {
            return nullptr;
        }
        const AccountSettings settings = AccountSettings::built();
        return std::make_shared<AuthRepository>(backend, settings.legal, settings.webAppAddress);
    },
    state::Lifetime::KeepAlive, QStringLiteral("authRepositoryProvider")};

} // namespace pellorin
