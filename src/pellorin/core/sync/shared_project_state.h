#pragma once

#include "core/backend/accounts_backend.h"

#include <QCoroTask>
#include <QJsonValue>
#include <QString>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace pellorin {

// The per-project JSON documents that several users edit and that travel through one local-first
// path: each save is cached and kept as a pending upload, then merged three ways into the server's
// copy under an optimistic check of the row's "updated_at".
enum class SharedProjectState { programme, progressDraft, delay, defects };

struct SharedProjectStateInfo {
    QString name;      // the kind's name in pending keys
    QString table;     // backend table
    QString column;    // the JSON column
    QString keyColumn; // the row key column
};

// Where each kind's document is cached in the app settings: the prefix the project's id follows,
// ending with the dot. Each prefix is defined by the feature that edits that document and handed
// in by whoever makes the sync; a sync that handles one kind only is given that kind's prefix.
struct SharedProjectStateCaches {
    QString programme;
    QString progressDraft;
    QString delay;
    QString defects;

    // The project's cache key. Throws std::logic_error for a kind this set has no prefix for (a
    // sync wired without it), never writing under a made-up key.
    QString keyOf(SharedProjectState kind, const QString &projectId) const;
};

const SharedProjectStateInfo &sharedProjectStateInfo(SharedProjectState kind);
std::optional<SharedProjectState> sharedProjectStateNamed(const QString &name);
// The row key of the project's document in the kind's table.
QString sharedProjectStateRemoteKey(SharedProjectState kind, const QString &projectId);
QString pendingProjectStateKey(SharedProjectState kind, const QString &projectId);
inline const QString pendingProjectStatePrefix = QStringLiteral("pellorin.pendingProjectState.v1.");

// Three-way merge of decoded JSON (an undefined value stands for "none"): objects merge by member,
// lists of objects that all carry an "id" merge by identity, anything else takes the local value
// whole. A member or element deleted locally stays deleted; one deleted on the server stays deleted.
QJsonValue mergeSharedProjectChanges(const QJsonValue &base, const QJsonValue &local, const QJsonValue &remote);

struct SharedProjectStateLimits {
    std::chrono::milliseconds read{5000};
    std::chrono::milliseconds write{5000};
};

// The upload run of a kind whose feature merges its document its own way: it uploads the project's
// pending copy (under the same pending key) and is the one uploader of that kind, so the refresh
// pulse, loads and saves all go through it. Kinds without one use the three-way merge below.
using SharedProjectStateUploader = std::function<QCoro::Task<>(QString projectId)>;
using SharedProjectStateUploaders = std::map<SharedProjectState, SharedProjectStateUploader>;

// The store of the shared documents against one backend. Nothing is held in memory between calls
// except which uploads run, and that is process-wide: one upload run per document at a time.
class SharedProjectStateSync {
public:
    SharedProjectStateSync(std::shared_ptr<AccountsBackend> backend, SharedProjectStateCaches caches,
                           SharedProjectStateLimits limits = {}, SharedProjectStateUploaders uploaders = {});

    // The signed-in user's unsent edit wins (after one upload attempt), then the server's copy (which
    // refreshes the cache), then the cache when the server cannot be read. Never throws.
    QCoro::Task<std::optional<QString>> loadSharedProjectState(SharedProjectState kind, QString projectId);
    // Records the text as pending and cached, then makes one upload run. Throws AppError for text
    // that is not JSON, before anything is written; upload failures leave the pending copy.
    QCoro::Task<> saveSharedProjectState(SharedProjectState kind, QString projectId, QString json,
                                         std::optional<QString> baseValue = std::nullopt);
    // Completes when no upload of the document runs any more and its pending copy has been tried (by
    // the kind's own uploader when it has one).
    QCoro::Task<> syncSharedProjectState(SharedProjectState kind, QString projectId);
    // Uploads up to three pending documents of the workspace's projects; the rest wait for later.
    QCoro::Task<> syncPendingProjectStates(QString workspaceId);
    // The pending text, unless it belongs to another user than the signed-in one.
    std::optional<QString> pendingProjectStateValue(SharedProjectState kind, const QString &projectId) const;
    // Forgets the unsent programme edit of the project (its programme was cleared).
    QCoro::Task<> clearPendingProjectState(QString projectId);

private:
    QCoro::Task<> uploadRun(SharedProjectState kind, QString projectId);
    std::optional<QString> signedInUser() const;

    std::shared_ptr<AccountsBackend> m_backend;
    SharedProjectStateCaches m_caches;
    SharedProjectStateLimits m_limits;
    SharedProjectStateUploaders m_uploaders;
};

} // namespace pellorin
