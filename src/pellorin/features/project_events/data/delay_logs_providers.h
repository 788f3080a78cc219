#pragma once

#include "core/session/backend_client_provider.h"
#include "features/project_events/data/delay_eot_state_storage_shared.h"

#include "state/provider.h"

#include <memory>

namespace pellorin::project_events {

// The delay and extension-of-time document storage over the app's backend; none without one.
inline const state::Provider<std::shared_ptr<DelayEotStateStorage>> delayEotStateStorageProvider{
    [](state::Ref &ref) -> std::shared_ptr<DelayEotStateStorage> {
        const std::shared_ptr<AccountsBackend> backend = ref.watch(accountsBackendProvider);
        return backend ? std::make_shared<DelayEotStateStorage>(backend) : nullptr;
    },
    state::Lifetime::KeepAlive, QStringLiteral("delayEotStateStorageProvider")};

} // namespace pellorin::project_events
