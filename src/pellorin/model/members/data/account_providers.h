/*
 * Builds the shared authentication repository from the watched accounts backend and the built-in
 * account settings, and keeps it alive between uses.
 */
#pragma once

#include "core/session/auth_state.h"
#include "model/members/data/auth_repository.h"
#include "model/members/domain/account_settings.h"
#include "state/provider.h"
#include "state/stream_provider.h"

#include <memory>
#include <optional>

namespace pellorin {

inline const state::Provider<std::shared_ptr<AuthRepository>> authRepositoryProvider{
    [](state::Ref &ref) -> std::shared_ptr<AuthRepository> {
        auto backend = ref.watch(accountsBackendProvider);
        // Without a backend the provider yields null, so code that reads it must check before use.
        if (!backend) {
            return nullptr;
        }
        const AccountSettings settings = AccountSettings::built();
        return std::make_shared<AuthRepository>(backend, settings.legal, settings.webAppAddress);
    },
    state::Lifetime::KeepAlive, QStringLiteral("authRepositoryProvider")};

} // namespace pellorin
