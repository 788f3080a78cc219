#pragma once

#include "core/backend/accounts_backend.h"

#include <QCoroTask>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace pellorin {

// Three-way merge of decoded JSON (an undefined value stands for "none"): objects merge by member,
// lists of objects that all carry an "id" merge by identity, anything else takes the local value
// whole. A member or element deleted locally stays deleted; one deleted on the server stays deleted.
QJsonValue mergeSharedProjectChanges(const QJsonValue &base, const QJsonValue &local, const QJsonValue &remote);

using SharedProjectMerge = QJsonValue (*)(const QJsonValue &base, const QJsonValue &local, const QJsonValue &remote);

// The per-project JSON documents that several users edit and that travel through one local-first
// path: each save is cached and kept as a pending upload, then merged into the server's copy under
// an optimistic check of the row's "updated_at". What each document is belongs to whoever owns it
// (a model concept or a feature), which describes it here; this mechanism knows no document kinds.
struct SharedProjectDocument {
    QString name;        // the kind's name in pending keys, unique among the documents of one sync
    QString cachePrefix; // where the project's copy is cached: this prefix (ending with the dot), then its id
    QString table;       // backend table
    QString column;      // the JSON column
    QString keyColumn;   // the row key column
    // The row key of the project's document; the project's id itself when none.
    QString (*rowKeyOf)(const QString &projectId) = nullptr;
    // How an edit meets a server copy that changed since its base.
    SharedProjectMerge merge = mergeSharedProjectChanges;
};

// The row key of the project's document in the kind's table.
QString sharedProjectStateRemoteKey(const SharedProjectDocument &kind, const QString &projectId);
// The project's cache key. Throws std::logic_error for a kind described without a prefix, never
// writing under a made-up key.
QString sharedProjectStateCacheKey(const SharedProjectDocument &kind, const QString &projectId);
QString pendingProjectStateKey(const SharedProjectDocument &kind, const QString &projectId);
inline const QString pendingProjectStatePrefix = QStringLiteral("pellorin.pendingProjectState.v1.");

struct SharedProjectStateLimits {
    std::chrono::milliseconds read{5000};
    std::chrono::milliseconds write{5000};
};

// The upload run of a kind whose owner merges its document its own way: it uploads the project's
// pending copy (under the same pending key) and is the one uploader of that kind, so the refresh
// pulse, loads and saves all go through it. Kinds without one use their merge rule below. Keyed by
// the kind's name.
using SharedProjectStateUploader = std::function<QCoro::Task<>(QString projectId)>;
using SharedProjectStateUploaders = std::map<QString, SharedProjectStateUploader>;

// The store of the shared documents against one backend. It is given the kinds it handles, each as
// its owner describes it; the pending copies it finds are matched back to them by name, and one of
// another kind is left for the sync that handles that kind. Nothing is held in memory between calls
// except which uploads run, and that is process-wide: one upload run per document at a time.
class SharedProjectStateSync {
public:
    SharedProjectStateSync(std::shared_ptr<AccountsBackend> backend, QList<SharedProjectDocument> kinds,
                           SharedProjectStateLimits limits = {}, SharedProjectStateUploaders uploaders = {});

    // The signed-in user's unsent edit wins (after one upload attempt), then the server's copy (which
    // refreshes the cache), then the cache when the server cannot be read. Never throws.
    QCoro::Task<std::optional<QString>> loadSharedProjectState(SharedProjectDocument kind, QString projectId);
    // Records the text as pending and cached, then makes one upload run. Throws AppError for text
    // that is not JSON, before anything is written; upload failures leave the pending copy.
    QCoro::Task<> saveSharedProjectState(SharedProjectDocument kind, QString projectId, QString json,
                                         std::optional<QString> baseValue = std::nullopt);
    // Completes when no upload of the document runs any more and its pending copy has been tried (by
    // the kind's own uploader when it has one).
    QCoro::Task<> syncSharedProjectState(SharedProjectDocument kind, QString projectId);
    // Uploads up to three pending documents of the workspace's projects; the rest wait for later.
    QCoro::Task<> syncPendingProjectStates(QString workspaceId);
    // The pending text, unless it belongs to another user than the signed-in one.
    std::optional<QString> pendingProjectStateValue(const SharedProjectDocument &kind, const QString &projectId) const;
    // Forgets the project's unsent edit of the kind (its document was cleared).
    QCoro::Task<> clearPendingProjectState(SharedProjectDocument kind, QString projectId);

private:
    QCoro::Task<> uploadRun(SharedProjectDocument kind, QString projectId);
    std::optional<QString> signedInUser() const;

    std::shared_ptr<AccountsBackend> m_backend;
    QList<SharedProjectDocument> m_kinds;
    SharedProjectStateLimits m_limits;
    SharedProjectStateUploaders m_uploaders;
};

} // namespace pellorin
