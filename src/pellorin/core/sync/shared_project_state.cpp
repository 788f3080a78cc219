/*
 * Keeps local edits of per-project JSON documents in the settings store until they are merged into
 * the backend's row. A save writes a pending record (text, base and user) and the cached copy,
 * then starts an upload. The upload reads the row, merges base, local and remote, writes under a
 * check of the row's revision, and only then refreshes the cache and drops the pending record. A
 * load tries the pending edit first, then the server, then the cache. The settings store must be
 * opened before it is read, and one process-wide mutex per document keeps uploads of the same
 * document from overlapping.
 */
#include "core/sync/shared_project_state.h"

#include "async/async_mutex.h"
#include "async/timeout.h"
#include "core/errors/app_error.h"
#include "core/errors/app_logging.h"
#include "core/platform/app_settings.h"
#include "core/values/canonical_json.h"
#include "core/values/instant.h"
#include "core/values/json_text_writer.h"
#include "core/values/tolerant_json.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <algorithm>

#include <stdexcept>

namespace pellorin {

namespace {

// "None" and null are the same value to the merge's equality tests.
QJsonValue undefinedAsNull(const QJsonValue &value) { return value.isUndefined() ? QJsonValue() : value; }
// A missing value equals an explicit null here, so callers that must tell a deleted member from a
// null one also compare presence.
bool sameJson(const QJsonValue &a, const QJsonValue &b) { return jsonEquals(undefinedAsNull(a), undefinedAsNull(b)); }

// An empty array passes, so a list emptied locally still merges by identity: base [1], local []
// and remote [1, 2], written as ids, give [2]. An undefined base does not pass, because it is no
// array.
bool isListOfIdentified(const QJsonValue &value) {
    if (!value.isArray()) {
        return false;
    }
    for (const auto elements = value.toArray(); const QJsonValue &element : elements) {
        if (!element.isObject()) {
            return false;
        }
        const QJsonValue id = element.toObject().value(QStringLiteral("id"));
        if (id.isNull() || id.isUndefined()) {
            return false;
        }
    }
    return true;
}

// The encoded id serves as the hash key, so ids need not be strings.
QByteArray idOf(const QJsonValue &element) { return canonicalJson(element.toObject().value(QStringLiteral("id"))); }

QHash<QByteArray, QJsonValue> indexById(const QJsonArray &list) {
    QHash<QByteArray, QJsonValue> index;
    for (const QJsonValue &element : list) {
        index.insert(idOf(element), element); // a later duplicate wins
    }
    return index;
}

// The result follows the server's order, with elements added locally put at the end in their local
// order; a local change of order alone is not carried over. With ids as letters, base [a, b],
// local [b, c] and remote [a, b, d] give [b, d, c]: a was deleted locally, d is new on the server
// and c is new here.
QJsonValue mergeLists(const QJsonArray &base, const QJsonArray &local, const QJsonArray &remote) {
    const auto baseIndex = indexById(base);
    const auto localIndex = indexById(local);
    const auto remoteIndex = indexById(remote);
    QJsonArray merged;
    for (const QJsonValue &element : remote) {
        const QByteArray id = idOf(element);
        // When both sides added the same id, the base is undefined and the two objects merge as if
        // it were empty: local members win and members only the server has stay.
        if (localIndex.contains(id)) {
            merged.append(mergeSharedProjectChanges(baseIndex.value(id, QJsonValue(QJsonValue::Undefined)),
                                                    localIndex.value(id), element));
        } else if (!baseIndex.contains(id)) {
            // In neither the base nor the local list, so it was added on the server since the base
            // was taken.
            merged.append(element);
        } // else deleted locally
    }
    for (const QJsonValue &element : local) {
        const QByteArray id = idOf(element);
        // An element that is in the base but gone from the server was deleted there. It stays out
        // even if it was edited locally.
        if (!remoteIndex.contains(id) && !baseIndex.contains(id)) {
            merged.append(element);
        }
    }
    return merged;
}

// Starts from the server's object and applies only what changed locally. Base {a:1, b:2}, local
// {a:5} and remote {a:1, b:2, c:3} give {a:5, c:3}: a was edited, b was deleted, and c is never
// visited because only names from base and local are walked.
QJsonValue mergeObjects(const QJsonObject &base, const QJsonObject &local, const QJsonObject &remote) {
    QJsonObject merged = remote;
    QStringList names = base.keys();
    for (const QString &name : local.keys()) {
        if (!base.contains(name)) {
            names << name;
        }
    }
    for (const QString &name : names) {
        const bool inBase = base.contains(name);
        const bool inLocal = local.contains(name);
        // Presence is compared as well as value: a member that was null in the base and is now
        // gone would otherwise pass as unchanged, and its deletion would be lost.
        if (inBase == inLocal && sameJson(base.value(name), local.value(name))) {
            continue; // unchanged locally: the server's member stands
        }
        if (inLocal) {
            // A member the server no longer has arrives as an undefined remote, so a local edit of
            // it is put back whole.
            merged.insert(name, mergeSharedProjectChanges(base.value(name), local.value(name), remote.value(name)));
        } else {
            merged.remove(name);
        }
    }
    return merged;
}

// The JSON column of a row: a column that comes back as text holds the encoded document.
QJsonValue documentColumnValue(const QJsonValue &value) {
    if (value.isString()) {
        const QJsonValue decoded = parseJsonValue(value.toString());
        // In an upload this ends the run with the row untouched and the pending copy kept. Going
        // on with an undefined remote would let the default merge replace the stored document with
        // the local one.
        if (decoded.isUndefined()) {
            throw AppError(QStringLiteral("The stored document could not be read."));
        }
        return decoded;
    }
    return value;
}

// A pending record as stored. The value and the base are still JSON text, decoded only by the
// upload run; raw is the exact stored text, kept so the run can tell whether the record changed
// while it was waiting for the backend.
struct PendingDocumentUpload {
    QString raw;
    QString value;
    QJsonValue base; // undefined when there was none
    std::optional<QString> user;
};

// Returns none both for a missing record and for one that is not a JSON object. A base that is not
// a string is read as no base at all.
std::optional<PendingDocumentUpload> readPending(const QString &key) {
    const auto raw = readAppSetting(key);
    if (!raw) {
        return std::nullopt;
    }
    const std::optional<QJsonObject> stored = parseJsonObject(*raw);
    if (!stored) {
        return std::nullopt;
    }
    const QJsonObject object = *stored;
    PendingDocumentUpload pending{*raw, object.value(QStringLiteral("value")).toString(),
                                  QJsonValue(QJsonValue::Undefined), std::nullopt};
    if (object.value(QStringLiteral("base")).isString()) {
        pending.base = QJsonValue(object.value(QStringLiteral("base")).toString());
    }
    // An empty user is nobody, as older copies wrote it.
    if (const QString user = object.value(QStringLiteral("user")).toString(); !user.isEmpty()) {
        pending.user = user;
    }
    return pending;
}

// The counterpart of readPending: a missing base or user is written as null. The same value, base
// and user give the same text, so saving identical content again does not look like a newer edit
// to a running upload.
QString pendingText(const QString &value, const QJsonValue &base, const std::optional<QString> &user) {
    const QJsonObject object{{QStringLiteral("value"), value},
                             {QStringLiteral("base"), base.isString() ? base : QJsonValue()},
                             {QStringLiteral("user"), user ? QJsonValue(*user) : QJsonValue()}};
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Another user's edit: never shown to nor uploaded by the one signed in now.
bool belongsToAnother(const PendingDocumentUpload &pending, const std::optional<QString> &signedIn) {
    // With nobody signed in, a record that names a user counts as another's. A record without a
    // user is open to whoever is signed in.
    return pending.user && pending.user != signedIn;
}

// The settings store answers every read with none while it is closed, which would pass for "nothing
// pending" and "no base". Opened first, the reads below see what is stored; a store that cannot be
// opened leaves them empty and the writes report it.
QCoro::Task<> openSettingsStore() {
    try {
        co_await initialiseAppPlatform();
    } catch (...) {
        qCWarning(lcApp) << "The settings store could not be opened:" << failureMessage(std::current_exception());
    }
}

// Shared by all instances and keyed by the pending key, so two sync objects cannot upload the same
// document at once. The hash itself has no lock, so it must be used from one thread.
QHash<QString, std::shared_ptr<async::AsyncMutex>> &inFlight() {
    static QHash<QString, std::shared_ptr<async::AsyncMutex>> runs;
    return runs;
}

// Asks for at most one row, so callers look only at the first element of the answer.
RowQuery rowOf(const SharedProjectDocument &kind, const QString &key, const QString &columns) {
    RowQuery query;
    query.table = kind.table;
    query.columns = columns;
    query.filters = {RowFilter{kind.keyColumn, RowFilter::Op::eq, key}};
    query.limit = 1;
    return query;
}
// Holds the row key too, so one payload serves both insert and update. The new time stamp becomes
// the row's revision, which is what makes another writer's check against the old one miss.
QJsonObject payloadOf(const SharedProjectDocument &kind, const QString &key, const QJsonValue &merged) {
    return QJsonObject{
        {kind.keyColumn, key}, {kind.column, merged}, {QStringLiteral("updated_at"), Instant::now().toIsoUtc()}};
}
// Matches the row only while it still has the revision that was read. The time stamp goes back as
// the JSON value received, without parsing, so no change of format or precision can spoil the
// match.
QList<RowFilter> sameDocumentRevision(const SharedProjectDocument &kind, const QString &key,
                                      const QJsonValue &updatedAt) {
    return {RowFilter{kind.keyColumn, RowFilter::Op::eq, key},
            RowFilter{QStringLiteral("updated_at"), RowFilter::Op::eq, updatedAt}};
}
// Narrows the given project ids to those in the workspace. No order is requested because the
// caller puts the ids into a set.
RowQuery projectsOfWorkspace(const QString &workspaceId, const QStringList &ids) {
    RowQuery query;
    query.table = QStringLiteral("projects");
    query.columns = QStringLiteral("id");
    query.filters = {RowFilter{QStringLiteral("workspace_id"), RowFilter::Op::eq, workspaceId},
                     RowFilter{QStringLiteral("id"), RowFilter::Op::in, QJsonArray::fromStringList(ids)}};
    query.orderBy.reset();
    return query;
}

// A pending key's kind among those a sync handles; none for another sync's kind.
const SharedProjectDocument *kindNamed(const QList<SharedProjectDocument> &kinds, QStringView name) {
    // The pointer refers into the caller's list and is valid only while that list lives unchanged.
    const auto found = std::find_if(kinds.cbegin(), kinds.cend(),
                                    [name](const SharedProjectDocument &kind) { return kind.name == name; });
    return found == kinds.cend() ? nullptr : &*found;
}

} // namespace

QString sharedProjectStateRemoteKey(const SharedProjectDocument &kind, const QString &projectId) {
    return kind.rowKeyOf ? kind.rowKeyOf(projectId) : projectId;
}

QString sharedProjectStateCacheKey(const SharedProjectDocument &kind, const QString &projectId) {
    if (kind.cachePrefix.isEmpty()) {
        throw std::logic_error("no cache prefix for the shared document kind " + kind.name.toStdString());
    }
    return kind.cachePrefix + projectId;
}

// The name and id are split again at the first dot after the prefix, so a kind's name must not
// contain a dot, while an id may: "notes.p.1" reads back as kind "notes" and project "p.1".
QString pendingProjectStateKey(const SharedProjectDocument &kind, const QString &projectId) {
    return pendingProjectStatePrefix + kind.name + QLatin1Char('.') + projectId;
}

// Calls itself through the object and list merges, so each nested value is settled on its own. The
// first test must come first: an unchanged local value yields to the server even when the server
// has none. For plain values, base 1, local 1 and remote 2 give 2, while base 1, local 3 and
// remote 2 give 3.
QJsonValue mergeSharedProjectChanges(const QJsonValue &base, const QJsonValue &local, const QJsonValue &remote) {
    if (sameJson(base, local)) {
        return remote;
    }
    // A missing base counts as an empty object: each non-null local member is then a local change,
    // and members only the server has are kept.
    if (local.isObject() && (base.isUndefined() || base.isNull() || base.isObject()) && remote.isObject()) {
        return mergeObjects(base.toObject(), local.toObject(), remote.toObject());
    }
    // All three must qualify, so a list without a base is not merged by identity and falls through
    // to the local value.
    if (isListOfIdentified(base) && isListOfIdentified(local) && isListOfIdentified(remote)) {
        return mergeLists(base.toArray(), local.toArray(), remote.toArray());
    }
    return local;
}

// A null backend is accepted: uploads then leave the pending copy waiting, and loads answer from
// the local store.
SharedProjectStateSync::SharedProjectStateSync(std::shared_ptr<AccountsBackend> backend,
                                               QList<SharedProjectDocument> kinds, SharedProjectStateLimits limits,
                                               SharedProjectStateUploaders uploaders)
    : m_backend(std::move(backend)), m_kinds(std::move(kinds)), m_limits(limits), m_uploaders(std::move(uploaders)) { }

std::optional<QString> SharedProjectStateSync::signedInUser() const {
    const auto user = m_backend ? m_backend->currentUser() : std::nullopt;
    return user ? std::optional<QString>(user->id) : std::nullopt;
}

// Reads the store directly without opening it, so a caller that needs a reliable answer opens the
// store first, as the load does.
std::optional<QString> SharedProjectStateSync::pendingProjectStateValue(const SharedProjectDocument &kind,
                                                                        const QString &projectId) const {
    const auto pending = readPending(pendingProjectStateKey(kind, projectId));
    if (!pending || belongsToAnother(*pending, signedInUser())) {
        return std::nullopt;
    }
    return pending->value;
}

QCoro::Task<> SharedProjectStateSync::saveSharedProjectState(SharedProjectDocument kind, QString projectId,
                                                             QString json, std::optional<QString> baseValue) {
    if (parseJsonValue(json).isUndefined()) {
        throw AppError(QStringLiteral("The document could not be saved because its data is damaged."));
    }
    // A save that found no base would count every member as its own change and write over the
    // edits of others, so the base is read from the opened store.
    co_await openSettingsStore();
    const QString key = pendingProjectStateKey(kind, projectId);
    const auto existing = readPending(key);
    QJsonValue base;
    // An unsent edit keeps its first base, because the cache already holds that edit. Say the
    // server has {a:1}, the first save {a:2} is unsent, and the second is {a:2, b:3}. With the
    // cached {a:2} as base, a would look unchanged and the server's 1 would stand; with the kept
    // {a:1}, both a and b go up.
    if (existing) {
        base = existing->base;
    } else if (baseValue) {
        base = *baseValue;
    } else if (const auto cached = readAppSetting(sharedProjectStateCacheKey(kind, projectId))) {
        base = *cached;
    }
    const std::optional<QString> user = existing && existing->user ? existing->user : signedInUser();
    // The pending record is written before the cache. If work stopped between the two in the other
    // order, the edit would exist only in the cache, where the next successful load replaces it
    // with the server's copy. The cache must also be read as the base before it is overwritten
    // here.
    co_await writeAppSetting(key, pendingText(json, base, user));
    co_await writeAppSetting(sharedProjectStateCacheKey(kind, projectId), json);
    co_await syncSharedProjectState(kind, projectId);
}

QCoro::Task<> SharedProjectStateSync::syncSharedProjectState(SharedProjectDocument kind, QString projectId) {
    // An entry holding an empty function is passed over, and the kind then uses the upload run
    // below.
    if (const auto own = m_uploaders.find(kind.name); own != m_uploaders.end() && own->second) {
        // Copied first: the uploader keeps its own lock and merge, and may outlive this sync.
        const SharedProjectStateUploader upload = own->second;
        co_await upload(projectId);
        co_return;
    }
    // One run per document: a caller that finds one running waits for it, then runs again, which
    // uploads whatever was saved meanwhile (a run finds nothing to do when nothing is pending).
    const QString key = pendingProjectStateKey(kind, projectId);
    auto &slot = inFlight()[key];
    if (!slot) {
        slot = std::make_shared<async::AsyncMutex>();
    }
    // The reference into the hash must not be used past the next suspension: another document's
    // sync may insert a slot and move the entries. The copied pointer also keeps the mutex alive
    // while it is awaited.
    const std::shared_ptr<async::AsyncMutex> mutex = slot;
    auto locker = co_await mutex->lock();
    co_await uploadRun(kind, projectId);
}

// Expects the document's mutex to be held. The pending copy is removed only once the server's row
// is known to hold the merged result; all other ways out leave it for a later run. The merged text
// becomes the cached copy, and so the base of the next save.
QCoro::Task<> SharedProjectStateSync::uploadRun(SharedProjectDocument kind, QString projectId) {
    const QString key = pendingProjectStateKey(kind, projectId);
    const QString rowKey = sharedProjectStateRemoteKey(kind, projectId);
    const QString readColumns = kind.column + QStringLiteral(",updated_at");
    if (!m_backend) {
        co_return; // no backend: the pending copy waits
    }
    co_await openSettingsStore();
    try {
        for (int attempt = 0; attempt < 3; ++attempt) {
            // Read anew on each attempt, since a save may have replaced the record, or the
            // signed-in user may have changed, during the waits of the previous one.
            const auto pending = readPending(key);
            if (!pending || belongsToAnother(*pending, signedInUser())) {
                co_return;
            }
            const RowQuery read = rowOf(kind, rowKey, readColumns);
            const QJsonArray rows = co_await async::withTimeout(m_backend->select(read), m_limits.read,
                                                                QStringLiteral("Reading the document took too long."));
            const QJsonValue local = parseJsonValue(pending->value);
            if (local.isUndefined()) {
                co_return;
            }
            QJsonValue base(QJsonValue::Undefined);
            // A base that is present but unreadable ends the run. Treating it as no base would
            // count all local members as edits and write over other users' changes.
            if (pending->base.isString()) {
                base = parseJsonValue(pending->base.toString());
                if (base.isUndefined()) {
                    co_return;
                }
            }
            QJsonValue merged = local;
            // With no row on the server there is nothing to merge, so the local document is
            // inserted whole.
            if (rows.isEmpty()) {
                const QJsonObject payload = payloadOf(kind, rowKey, merged);
                co_await async::withTimeout(m_backend->insert(kind.table, payload, std::nullopt), m_limits.write,
                                            QStringLiteral("Saving the document took too long."));
            } else {
                const QJsonObject row = rows.at(0).toObject();
                const QJsonValue remote = documentColumnValue(row.value(kind.column));
                merged = kind.merge ? kind.merge(base, local, remote) : mergeSharedProjectChanges(base, local, remote);
                // If the server already holds the merged result, no write is needed, but the run
                // still goes on to refresh the cache and drop the pending copy.
                if (!sameJson(merged, remote)) {
                    const QJsonValue updatedAt = row.value(QStringLiteral("updated_at"));
                    if (updatedAt.isNull() || updatedAt.isUndefined()) {
                        co_return; // a row without a revision is never overwritten
                    }
                    const QJsonObject payload = payloadOf(kind, rowKey, merged);
                    const QJsonValue updated = co_await async::withTimeout(
                        m_backend->update(kind.table, sameDocumentRevision(kind, rowKey, updatedAt), payload,
                                          kind.keyColumn),
                        m_limits.write, QStringLiteral("Saving the document took too long."));
                    if (!updated.isObject()) {
                        continue; // another writer changed the row in between: merge again
                    }
                }
            }
            // This also catches a pending copy cleared during the write: a further attempt finds
            // no record and ends, and the cache is not refilled with the cleared document. After
            // the third attempt, a newer edit stays pending for a later run.
            if (readAppSetting(key) != pending->raw) {
                continue; // saved again meanwhile: upload the newer value against the row just written
            }
            // Both take effect now, in this turn, so a save cannot slip in between them.
            auto cacheWrite = writeAppSetting(sharedProjectStateCacheKey(kind, projectId), compactJsonText(merged));
            auto pendingRemoval = removeAppSetting(key);
            co_await std::move(cacheWrite);
            co_await std::move(pendingRemoval);
            co_return;
        }
    } catch (...) {
        // Quietly: the pending copy stays for the next refresh or load.
        qCWarning(lcApp) << "Uploading a shared project state failed:" << failureMessage(std::current_exception());
    }
}

QCoro::Task<std::optional<QString>> SharedProjectStateSync::loadSharedProjectState(SharedProjectDocument kind,
                                                                                   QString projectId) {
    co_await openSettingsStore();
    if (pendingProjectStateValue(kind, projectId)) {
        co_await syncSharedProjectState(kind, projectId);
        // The edit did not get through, so it is returned as it is. Reading on would overwrite the
        // cache with a server copy that lacks it.
        if (auto pending = pendingProjectStateValue(kind, projectId)) {
            co_return pending;
        }
    }
    const QString cacheKey = sharedProjectStateCacheKey(kind, projectId);
    try {
        // Thrown inside the try so that having no backend takes the same path as an unreachable
        // server and ends with the cached copy.
        if (!m_backend) {
            throw AppError(QString::fromUtf8(noBackendMessage));
        }
        const RowQuery read = rowOf(kind, sharedProjectStateRemoteKey(kind, projectId), kind.column);
        const QJsonArray rows = co_await async::withTimeout(m_backend->select(read), m_limits.read,
                                                            QStringLiteral("Reading the document took too long."));
        const QJsonValue value = rows.isEmpty() ? QJsonValue() : rows.at(0).toObject().value(kind.column);
        // The server answered and has no document, which differs from a failed read: the cached
        // copy is dropped so it cannot come back in a later load or serve as the base of a new
        // save.
        if (value.isNull() || value.isUndefined()) {
            co_await removeAppSetting(cacheKey);
            co_return std::nullopt;
        }
        const QString text = jsonColumnText(value);
        co_await writeAppSetting(cacheKey, text);
        co_return text;
    } catch (...) {
        co_return readAppSetting(cacheKey);
    }
}

// Collects the pending keys of the kinds handled here, asks the backend which of their projects
// belong to the workspace, and uploads those one after another. The question is needed because a
// pending key names no workspace.
QCoro::Task<> SharedProjectStateSync::syncPendingProjectStates(QString workspaceId) {
    struct Entry {
        SharedProjectDocument kind;
        QString projectId;
    };
    QList<Entry> entries;
    QStringList projectIds;
    co_await openSettingsStore();
    QStringList keys = appSettingKeys().values();
    keys.sort(); // a stable order across runs
    for (const QString &key : keys) {
        if (!key.startsWith(pendingProjectStatePrefix)) {
            continue;
        }
        const QString rest = key.mid(pendingProjectStatePrefix.size());
        const qsizetype dot = rest.indexOf(QLatin1Char('.'));
        const SharedProjectDocument *kind = dot < 0 ? nullptr : kindNamed(m_kinds, QStringView(rest).left(dot));
        if (!kind) {
            continue;
        }
        entries.append(Entry{*kind, rest.mid(dot + 1)});
        // Several kinds may be pending for one project; its id is sent only once in the query.
        if (!projectIds.contains(entries.last().projectId)) {
            projectIds << entries.last().projectId;
        }
    }
    if (entries.isEmpty()) {
        co_return;
    }
    try {
        const RowQuery query = projectsOfWorkspace(workspaceId, projectIds);
        const QJsonArray rows = co_await async::withTimeout(m_backend->select(query), m_limits.read,
                                                            QStringLiteral("Reading the projects took too long."));
        QSet<QString> ofWorkspace;
        for (const QJsonValue &row : rows) {
            ofWorkspace.insert(row.toObject().value(QStringLiteral("id")).toString());
        }
        // Counts runs started, whether or not they upload anything. Entries of other workspaces
        // are skipped before the count, so they use up none of the three.
        int started = 0;
        for (const Entry &entry : entries) {
            if (started == 3) {
                break;
            }
            if (!ofWorkspace.contains(entry.projectId)) {
                continue;
            }
            ++started;
            co_await syncSharedProjectState(entry.kind, entry.projectId);
        }
    } catch (...) {
        // Ends quietly; the next pulse tries again.
        qCWarning(lcApp) << "Syncing the shared project states failed:" << failureMessage(std::current_exception());
    }
}

// Leaves the cached copy alone and does not wait for a running upload, which notices the missing
// record when it compares the stored text after its write.
QCoro::Task<> SharedProjectStateSync::clearPendingProjectState(SharedProjectDocument kind, QString projectId) {
    co_await removeAppSetting(pendingProjectStateKey(kind, projectId));
}

} // namespace pellorin
