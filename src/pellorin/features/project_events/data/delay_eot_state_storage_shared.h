#pragma once

#include "core/backend/accounts_backend.h"
#include "core/sync/shared_project_state.h"
#include "features/project_events/data/delay_eot_state_keys.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace pellorin::project_events {

// Each project's delay and extension-of-time document (`delay_eot_states.state_json`), kept local
// first and shared through the project-state sync: a save is cached and pending at once and
// uploaded with a three-way merge under the row's "updated_at" check.
class DelayEotStateStorage {
public:
    explicit DelayEotStateStorage(std::shared_ptr<AccountsBackend> backend);

    // The signed-in user's unsent copy (after one upload attempt), else the backend's (which
    // refreshes the cache; no row clears it), else the cache when the backend cannot be read.
    // Never throws.
    QCoro::Task<std::optional<QString>> loadDelayEotStateJson(QString projectId);
    // Keeps the text as the pending and cached copy, then makes one upload attempt whose failure
    // leaves the copy for the background refresh. Throws AppError, storing nothing, for text that
    // is not JSON, and when the local store cannot be written.
    QCoro::Task<> saveDelayEotStateJson(QString projectId, QString json);

private:
    SharedProjectStateSync m_sync;
};

} // namespace pellorin::project_events
