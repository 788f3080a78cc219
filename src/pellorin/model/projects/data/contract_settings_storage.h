#pragma once

#include "model/projects/data/local_text_store.h"
#include "model/projects/data/project_data_remote.h"
#include "model/projects/domain/contract_settings.h"

#include <chrono>
#include <memory>

namespace pellorin {

// A project's contract settings: one row of `project_contract_settings` and a local copy in the
// app settings store, so that they are there offline. A save that could not reach the backend is
// marked pending; until it has been uploaded the local copy wins over the server's older one. Held
// by a shared pointer: each public coroutine keeps the storage alive until it answers.
class ContractSettingsStorage : public std::enable_shared_from_this<ContractSettingsStorage> {
public:
    static constexpr std::chrono::milliseconds backendLimit{5000};

    explicit ContractSettingsStorage(std::shared_ptr<ProjectDataRemote> remote,
                                     LocalTextStore store = LocalTextStore::appSettings(),
                                     std::chrono::milliseconds limit = backendLimit);

    static QString localKey(const QString &projectId);
    static QString pendingKey(const QString &projectId);
    static QString pendingPrefix();

    // Never fails: an unsent local save is uploaded first and wins while it cannot be; then the
    // server's row (which replaces the local copy); then the local copy; then empty settings.
    QCoro::Task<ProjectContractSettings> load(QString projectId);
    // Writes the local copy (its failure reaches the caller), then upserts the row; a failed upsert
    // leaves the copy marked pending for the next load.
    QCoro::Task<> save(QString projectId, ProjectContractSettings settings);
    // Uploads every save still marked pending (for the refresh pulse's upload of offline work);
    // answers how many went up. Failures leave the marks for the next time.
    QCoro::Task<int> uploadPending();

private:
    QCoro::Task<bool> upload(QString projectId, ProjectContractSettings settings);
    std::optional<ProjectContractSettings> localCopy(const QString &projectId) const;

    std::shared_ptr<ProjectDataRemote> m_remote;
    LocalTextStore m_store;
    std::chrono::milliseconds m_limit;
};

} // namespace pellorin
