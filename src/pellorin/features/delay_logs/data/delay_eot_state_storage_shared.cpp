/*
 * Loads and saves a project's delay and extension-of-time JSON by passing each call to m_sync as
 * the delay kind of shared state, with the cache prefix set once at construction.
 */
#include "features/delay_logs/data/delay_eot_state_storage_shared.h"

namespace pellorin {

namespace {

SharedProjectStateCaches delayEotCaches() {
    SharedProjectStateCaches caches;
    // The other fields keep their defaults, since both calls below use the delay kind.
    caches.delay = delayEotStateCachePrefix;
    return caches;
}

} // namespace

DelayEotStateStorage::DelayEotStateStorage(std::shared_ptr<AccountsBackend> backend)
    : m_sync(std::move(backend), delayEotCaches()) { }

QCoro::Task<std::optional<QString>> DelayEotStateStorage::loadDelayEotStateJson(QString projectId) {
    co_return co_await m_sync.loadSharedProjectState(SharedProjectState::delay, projectId);
}

QCoro::Task<> DelayEotStateStorage::saveDelayEotStateJson(QString projectId, QString json) {
    co_await m_sync.saveSharedProjectState(SharedProjectState::delay, projectId, json);
}

} // namespace pellorin
