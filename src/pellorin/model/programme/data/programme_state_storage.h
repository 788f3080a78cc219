#pragma once

#include "core/errors/app_error.h"
#include "core/sync/shared_project_state.h"
#include "model/programme/data/programme_remote.h"

#include "state/change_notice.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonValue>
#include <QMap>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>

namespace pellorin {

// The app-settings prefix of a project's cached programme document; the project's id follows.
inline const QString programmeStateCachePrefix = QStringLiteral("pellorin.programmeState.v1.");

// The programme document as the shared project-state sync knows it: column "state_json" of the
// project's row in "programme_states", pending under the name "programme". Its storage is the one
// uploader of its pending copies (it keeps apart rows two machines added under one id), so a sync
// handling programmes is given that storage's upload too.
const SharedProjectDocument &programmeStateDocument();

struct ProgrammeStateLimits {
    std::chrono::milliseconds read{5000};
    std::chrono::milliseconds write{5000};
};

// The only gateway to the programme state documents (table "programme_states", one row per
// project). Each project's document is cached in the app settings store; unsent edits wait in a
// pending copy ("value", "base", "user") that is merged into the server's copy when it is uploaded.
// Nothing is held in memory between calls. A save (once its pending copy is kept), a clear, and a
// load that finds the row gone while the cache still held a copy tell the programme's readers
// (`changes`, by the project's id).
class ProgrammeStateStorage : public std::enable_shared_from_this<ProgrammeStateStorage> {
public:
    static std::shared_ptr<ProgrammeStateStorage> create(std::shared_ptr<ProgrammeRemote> remote,
                                                         ProgrammeStateLimits limits = {},
                                                         state::ChangeNotifier changes = {});

    static QString cacheKey(const QString &projectId);
    static QString pendingKey(const QString &projectId);

    // The cached document text; no network.
    static std::optional<QString> readCachedProgrammeStateJson(const QString &projectId);
    // The pending edit's text when it is the signed-in user's (or nobody's); else none.
    std::optional<QString> pendingProgrammeStateValue(const QString &projectId) const;

    // A pending edit of the signed-in user wins (after one upload attempt); else the server's row,
    // which refreshes the cache (no row empties it); a failed read gives the cached text. Never throws.
    QCoro::Task<std::optional<QString>> loadProgrammeStateJson(QString projectId);
    // Records the document as pending and cached at once, then tries one upload. Throws
    // AppError for text that is not JSON; upload failures leave the pending copy.
    QCoro::Task<> saveProgrammeStateJson(QString projectId, QString stateJson,
                                         std::optional<QString> baseValue = std::nullopt);
    // Uploads a pending edit, then deletes the row, the cache and the pending copy. A failed delete
    // reaches the caller and leaves the local copies.
    QCoro::Task<> clearProgrammeStateJson(QString projectId);
    // Uploads the project's pending edit, merged into the server's copy by the keys it changed. One
    // upload per project at a time; failures end it silently.
    QCoro::Task<> syncProgrammeState(QString projectId);

    // Full documents of several projects; pending edits win. Never throws.
    QCoro::Task<QMap<QString, QString>> loadProgrammeStatesJson(QStringList projectIds);
    // The task rows and working-calendar keys of several projects' documents (a full document where
    // a pending edit or the cache serves). Never throws.
    QCoro::Task<QMap<QString, QString>> loadProgrammeTaskStatesJson(QStringList projectIds);

private:
    ProgrammeStateStorage(std::shared_ptr<ProgrammeRemote> remote, ProgrammeStateLimits limits,
                          state::ChangeNotifier changes)
        : m_remote(std::move(remote)), m_limits(limits), m_changes(std::move(changes)) { }
    QCoro::Task<> uploadPending(QString projectId);
    // The rows of the projects, none when the query failed or timed out.
    QCoro::Task<std::optional<QJsonArray>> queryProjects(QString columns, QStringList ids);
    QCoro::Task<> finishBulkLoad(QStringList ids, QMap<QString, QString> &result, bool answered);

    std::shared_ptr<ProgrammeRemote> m_remote;
    ProgrammeStateLimits m_limits;
    state::ChangeNotifier m_changes;
};

namespace detail {
// Ids whose trimmed text is not empty, without duplicates, in first-seen order (kept untrimmed).
QStringList programmeStateIds(const QStringList &projectIds);
// The edit laid over the server's document by the members it changed from its base, rows merged by
// id (see mergeProgrammeDocuments).
QJsonValue mergeProgrammeState(const QJsonValue &base, const QJsonValue &edited, const QJsonValue &server);
} // namespace detail

} // namespace pellorin
