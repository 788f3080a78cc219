/*
 * Describes the delay and extension-of-time document once and hands that description to the shared
 * project-state sync at construction, on load and on save, so the three agree on table, column and
 * cache key.
 */
#include "features/project_events/data/delay_eot_state_storage_shared.h"

namespace pellorin::project_events {

const SharedProjectDocument &delayEotStateDocument() {
    // Built on the first call and kept until the program exits, so the returned reference stays
    // valid. The same object gives both load and save their cache prefix and column; changing a
    // field moves both together.
    static const SharedProjectDocument document{.name = QStringLiteral("delay"),
                                                .cachePrefix = delayEotStateCachePrefix,
                                                .table = QStringLiteral("delay_eot_states"),
                                                .column = QStringLiteral("state_json"),
                                                .keyColumn = QStringLiteral("project_id")};
    return document;
}

DelayEotStateStorage::DelayEotStateStorage(std::shared_ptr<AccountsBackend> backend)
    : m_sync(std::move(backend), {delayEotStateDocument()}) { }

QCoro::Task<std::optional<QString>> DelayEotStateStorage::loadDelayEotStateJson(QString projectId) {
    co_return co_await m_sync.loadSharedProjectState(delayEotStateDocument(), projectId);
}

QCoro::Task<> DelayEotStateStorage::saveDelayEotStateJson(QString projectId, QString json) {
    co_await m_sync.saveSharedProjectState(delayEotStateDocument(), projectId, json);
}

} // namespace pellorin::project_events
