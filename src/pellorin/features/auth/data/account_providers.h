#pragma once

#include "features/auth/data/accounts_backend.h"
#include "state/provider_container.h"

#include <memory>
#include <optional>

namespace pellorin {

// The backend the account, workspace and permission repositories use. Start-up sets it once,
// over the application's one backend client; it stays empty without a configured backend.
inline const state::StateProvider<std::shared_ptr<AccountsBackend>> accountsBackendProvider{
    [](state::Ref &) { return std::shared_ptr<AccountsBackend>(); }, state::Lifetime::KeepAlive,
    QStringLiteral("accountsBackendProvider")};

// The signed-in user's id, kept up to date from the authentication events; providers that depend
// on who is signed in watch it and recompute when it changes.
inline const state::StateProvider<std::optional<QString>> signedInUserIdProvider{
    [](state::Ref &) { return std::optional<QString>(); }, state::Lifetime::KeepAlive,
    QStringLiteral("signedInUserIdProvider")};

} // namespace pellorin
