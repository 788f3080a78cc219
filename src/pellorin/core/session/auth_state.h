#pragma once

#include "core/session/backend_client_provider.h"
#include "state/provider.h"
#include "state/stream_provider.h"

#include <optional>

namespace pellorin {

// The authentication events of the client; a new listener first receives the most recent one.
inline const state::StreamProvider<backend::AuthState> authStateProvider{
    [](state::Ref &ref, state::StreamSink<backend::AuthState> sink) {
        backend::BackendClient *client = ref.watch(backendClientProvider);
        if (!client) {
            sink.add(backend::AuthState{backend::AuthChangeEvent::SignedOut, std::nullopt});
            return;
        }
        auto *context = new QObject();
        client->auth().onAuthStateChange(context, [sink](const backend::AuthState &state) { sink.add(state); });
        ref.onDispose([context] { delete context; });
    },
    state::Lifetime::KeepAlive, QStringLiteral("authStateProvider")};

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

} // namespace pellorin
