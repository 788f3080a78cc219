/*
 * Forwards the planner's storage calls to two stores: programme state by project and the trade
 * template by workspace. It adds no caching and no error handling, so an exception from a store
 * reaches whoever awaits the call.
 */
#include "features/planner/data/planner_storage.h"

#include "features/planner/data/trade_template_storage.h"
#include "model/programme/data/programme_state_storage.h"

namespace pellorin::planner {

// Both pointers must be set, since the methods use them without a check.
ProgrammePlannerStorage::ProgrammePlannerStorage(std::shared_ptr<ProgrammeStateStorage> states,
                                                 std::shared_ptr<TradeTemplateStorage> trades)
    : m_states(std::move(states)), m_trades(std::move(trades)) { }

std::optional<QString> ProgrammePlannerStorage::readCachedProgrammeStateJson(const QString &projectId) {
    // A static call that does not go through m_states, and the one read here that answers without
    // suspending.
    return ProgrammeStateStorage::readCachedProgrammeStateJson(projectId);
}

QCoro::Task<std::optional<QString>> ProgrammePlannerStorage::loadProgrammeStateJson(QString projectId) {
    co_return co_await m_states->loadProgrammeStateJson(projectId);
}

QCoro::Task<> ProgrammePlannerStorage::saveProgrammeStateJson(QString projectId, QString text,
                                                              std::optional<QString> base) {
    co_await m_states->saveProgrammeStateJson(projectId, text, base);
}

QCoro::Task<> ProgrammePlannerStorage::clearProgrammeStateJson(QString projectId) {
    co_await m_states->clearProgrammeStateJson(projectId);
}

QCoro::Task<std::optional<QString>> ProgrammePlannerStorage::loadTradeTemplateJson(QString workspaceId) {
    co_return co_await m_trades->loadTradeTemplateJson(workspaceId);
}

QCoro::Task<> ProgrammePlannerStorage::saveTradeTemplateJson(QString json, QString workspaceId) {
    // The store's answer, whether the template had changed, is dropped here, so callers only learn
    // that the save finished.
    co_await m_trades->saveTradeTemplateJson(json, workspaceId);
}

} // namespace pellorin::planner
