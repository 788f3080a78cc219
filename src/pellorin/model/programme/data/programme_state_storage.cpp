/*
 * Keeps each project's programme document in step across three places: its server row, a cached
 * copy in the app settings, and a pending copy holding edits not yet sent. A save writes the
 * pending copy, then the cache, then starts an upload that merges the edit into the server's row
 * and drops the pending copy once it is stored. Loads prefer the pending copy, then the server,
 * then the cache. The bulk loads ask for several projects in one query and settle the ids without
 * a usable row in a shared last step. Public coroutines hold a shared pointer to the object, so it
 * must be owned by one.
 */
#include "model/programme/data/programme_state_storage.h"

#include "async/async_mutex.h"
#include "async/timeout.h"
#include "core/errors/app_error.h"
#include "core/platform/app_settings.h"
#include "core/sync/shared_project_state.h"
#include "core/values/canonical_json.h"
#include "core/values/json_text_writer.h"
#include "core/values/tolerant_json.h"
#include "model/programme/data/programme_logging.h"
#include "model/programme/domain/planner_merge.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <vector>

namespace pellorin {

namespace {

const QString statesTable = QStringLiteral("programme_states");
// Each "name:state_json->name" entry returns one member of the document as a column of its own, so
// a row carries "tasks" at its top level and the rest of the document is not fetched.
const QString taskStateColumns =
    QStringLiteral("project_id,tasks:state_json->tasks,workingWeekDays:state_json->workingWeekDays,"
                   "workBankHolidays:state_json->workBankHolidays,extraWorkingDates:state_json->extraWorkingDates,"
                   "nonWorkingPeriods:state_json->nonWorkingPeriods");
// The order here is the order of the keys in the reduced text. A key added here must also be
// selected in taskStateColumns, or no row will contain it and it is skipped.
const QStringList taskStateCalendarKeys = {QStringLiteral("workingWeekDays"), QStringLiteral("workBankHolidays"),
                                           QStringLiteral("extraWorkingDates"), QStringLiteral("nonWorkingPeriods")};

struct PendingProgrammeCopy {
    QString raw; // the stored text, to tell whether it changed during an upload
    QString value;
    // The document the edit started from, which the merge needs to tell what the edit changed;
    // none when neither the caller nor the cache had one at the first unsent save.
    std::optional<QString> base;
    // Empty when nobody was signed in at that first save; such a copy may be uploaded by whoever
    // signs in next.
    QString user;
};

// Gives nothing when the setting is missing, is not a JSON object or has no text under "value". A
// damaged copy therefore counts as no pending edit, and the next save replaces it with a base and
// user of its own.
std::optional<PendingProgrammeCopy> readPendingProgramme(const QString &projectId) {
    const auto raw = readAppSetting(ProgrammeStateStorage::pendingKey(projectId));
    if (!raw) {
        return std::nullopt;
    }
    const std::optional<QJsonObject> stored = parseJsonObject(*raw);
    if (!stored || !stored->value(QStringLiteral("value")).isString()) {
        return std::nullopt;
    }
    const QJsonObject copy = *stored;
    PendingProgrammeCopy pending{*raw, copy.value(QStringLiteral("value")).toString(), std::nullopt,
                                 copy.value(QStringLiteral("user")).toString()};
    // An absent base is stored as JSON null, so the type check keeps "no base" apart from a base
    // that is an empty text.
    if (copy.value(QStringLiteral("base")).isString()) {
        pending.base = copy.value(QStringLiteral("base")).toString();
    }
    return pending;
}

// No text becomes Undefined, not null, so a missing base stays distinct from a document that is
// JSON null.
QJsonValue decodeStateText(const std::optional<QString> &text) {
    return text ? parseJsonValue(*text) : QJsonValue(QJsonValue::Undefined);
}

QJsonObject newStateRow(const QString &projectId, const QJsonValue &state) {
    return QJsonObject{{QStringLiteral("project_id"), projectId}, {QStringLiteral("state_json"), state}};
}
// The filter for an update: it matches only while the row still has the revision that was read, so
// a write made in between leaves zero rows updated.
QJsonObject sameRevision(const QString &projectId, const QJsonValue &updatedAt) {
    return QJsonObject{{QStringLiteral("project_id"), projectId}, {QStringLiteral("updated_at"), updatedAt}};
}
// Sends the document alone. The revision check therefore depends on the server giving the row a
// new "updated_at" with each write.
QJsonObject stateValues(const QJsonValue &state) { return QJsonObject{{QStringLiteral("state_json"), state}}; }
QString pendingCopyText(const QString &value, const std::optional<QString> &base, const QString &user) {
    const QJsonObject copy{{QStringLiteral("value"), value},
                           {QStringLiteral("base"), base ? QJsonValue(*base) : QJsonValue()},
                           {QStringLiteral("user"), user}};
    return QString::fromUtf8(QJsonDocument(copy).toJson(QJsonDocument::Compact));
}
ProgrammeRowRead rowOfProject(const QString &columns, const QString &projectId) {
    ProgrammeRowRead read =
        ProgrammeRowRead::of(statesTable, columns, QStringLiteral("project_id"), QStringList(projectId));
    read.limit = 1;
    return read;
}

// One mutex per project id, shared by all storage objects in the process because they work on the
// same settings keys.
QHash<QString, std::shared_ptr<async::AsyncMutex>> &programmeUploadLocks() {
    static QHash<QString, std::shared_ptr<async::AsyncMutex>> locks;
    return locks;
}

} // namespace

namespace detail {

// Duplicates are compared untrimmed: "a", " ", "b", "a", " a" gives "a", "b", " a".
QStringList programmeStateIds(const QStringList &projectIds) {
    QStringList kept;
    QSet<QString> seen;
    for (const QString &id : projectIds) {
        if (id.trimmed().isEmpty() || seen.contains(id)) {
            continue;
        }
        seen.insert(id);
        kept << id;
    }
    return kept;
}

QJsonValue mergeProgrammeState(const QJsonValue &base, const QJsonValue &edited, const QJsonValue &server) {
    return mergeProgrammeDocuments(base, edited, server);
}

} // namespace detail

std::shared_ptr<ProgrammeStateStorage> ProgrammeStateStorage::create(std::shared_ptr<ProgrammeRemote> remote,
                                                                     ProgrammeStateLimits limits,
                                                                     state::ChangeNotifier changes) {
    // The constructor is private, which std::make_shared cannot reach, so the object is created
    // with new and handed over at once.
    return std::shared_ptr<ProgrammeStateStorage>(
        new ProgrammeStateStorage(std::move(remote), limits, std::move(changes)));
}

QString ProgrammeStateStorage::cacheKey(const QString &projectId) { return programmeStateCachePrefix + projectId; }

const SharedProjectDocument &programmeStateDocument() {
    // These names must agree with the table and columns queried in this storage, because the
    // shared sync uses them to find the same rows.
    static const SharedProjectDocument document{.name = QStringLiteral("programme"),
                                                .cachePrefix = programmeStateCachePrefix,
                                                .table = QStringLiteral("programme_states"),
                                                .column = QStringLiteral("state_json"),
                                                .keyColumn = QStringLiteral("project_id")};
    return document;
}

// Built by the shared sync's own helper, so that the sync and this storage look for a pending copy
// under one key.
QString ProgrammeStateStorage::pendingKey(const QString &projectId) {
    return pendingProjectStateKey(programmeStateDocument(), projectId);
}

std::optional<QString> ProgrammeStateStorage::readCachedProgrammeStateJson(const QString &projectId) {
    return readAppSetting(cacheKey(projectId));
}

std::optional<QString> ProgrammeStateStorage::pendingProgrammeStateValue(const QString &projectId) const {
    const auto pending = readPendingProgramme(projectId);
    if (!pending) {
        return std::nullopt;
    }
    // A copy made by "u1" is hidden from "u2" and also while nobody is signed in, since the
    // signed-in id then reads as empty and differs from "u1". A copy without an owner passes.
    if (!pending->user.isEmpty() && pending->user != m_remote->signedInUserId().value_or(QString())) {
        return std::nullopt;
    }
    return pending->value;
}

QCoro::Task<std::optional<QString>> ProgrammeStateStorage::loadProgrammeStateJson(QString projectId) {
    auto self = shared_from_this();
    // Tests only that the setting exists. For a damaged copy or another user's copy the sync sends
    // nothing, the check below finds no value, and the server is asked as usual.
    if (readAppSetting(pendingKey(projectId))) {
        co_await syncProgrammeState(projectId);
        // Still present after the sync when the upload did not finish or a newer edit arrived
        // meanwhile. After a successful upload it is gone, and the row just written is read back
        // below.
        if (auto pending = pendingProgrammeStateValue(projectId)) {
            co_return pending;
        }
    }
    QJsonArray rows;
    try {
        const ProgrammeRowRead read = rowOfProject(QStringLiteral("state_json"), projectId);
        rows = co_await async::withTimeout(m_remote->select(read), m_limits.read,
                                           QStringLiteral("The programme took too long to load."));
    } catch (...) {
        co_return readCachedProgrammeStateJson(projectId);
    }
    // A missing row and a row whose document is null are treated alike: there is no programme.
    const QJsonValue value = rows.isEmpty() ? QJsonValue() : rows.at(0).toObject().value(QStringLiteral("state_json"));
    try {
        if (value.isNull() || value.isUndefined()) {
            // Removed elsewhere: whoever reads the programme still holds the copy this cache held.
            const bool wasCached = readCachedProgrammeStateJson(projectId).has_value();
            co_await removeAppSetting(cacheKey(projectId));
            if (wasCached) {
                m_changes.notifyChanged(projectId);
            }
            co_return std::nullopt;
        }
        const QString text = jsonColumnText(value);
        co_await writeAppSetting(cacheKey(projectId), text);
        co_return text;
    } catch (...) {
        // The server has answered, so a cache that cannot be changed does not alter what the
        // caller gets.
        co_return value.isNull() || value.isUndefined() ? std::nullopt : std::optional<QString>(jsonColumnText(value));
    }
}

QCoro::Task<> ProgrammeStateStorage::saveProgrammeStateJson(QString projectId, QString stateJson,
                                                            std::optional<QString> baseValue) {
    auto self = shared_from_this();
    // Checked before anything is stored, so damaged text cannot replace an earlier pending edit or
    // the cache.
    if (parseJsonValue(stateJson).isUndefined()) {
        throw AppError(QStringLiteral("The programme could not be saved because its data is damaged."));
    }
    const auto existing = readPendingProgramme(projectId);
    // Successive unsent saves keep the first base. With A on the server, saving B and then C
    // offline leaves value C with base A, so the merge sees all changes from A to C; with base B,
    // the changes from A to B would look as if they were already on the server.
    std::optional<QString> base = existing ? existing->base : baseValue;
    if (!existing && !base) {
        // Must be read before the cache is overwritten below, because it still holds the document
        // as it was before this edit.
        base = readCachedProgrammeStateJson(projectId);
    }
    const QString user = existing ? existing->user : m_remote->signedInUserId().value_or(QString());
    // The pending copy goes first: if the cache write then fails, the edit is already kept for a
    // later upload.
    co_await writeAppSetting(pendingKey(projectId), pendingCopyText(stateJson, base, user));
    co_await writeAppSetting(cacheKey(projectId), stateJson);
    // Upload failures are caught inside the sync, so the notice below goes out whether or not the
    // server was reached.
    co_await syncProgrammeState(projectId);
    m_changes.notifyChanged(projectId);
}

QCoro::Task<> ProgrammeStateStorage::syncProgrammeState(QString projectId) {
    auto self = shared_from_this();
    auto &lock = programmeUploadLocks()[projectId];
    if (!lock) {
        lock = std::make_shared<async::AsyncMutex>();
    }
    // A copy of the pointer is needed across the wait: the reference points into the hash, and
    // another project's first sync can insert an entry and move it.
    const std::shared_ptr<async::AsyncMutex> mutex = lock;
    auto locker = co_await mutex->lock();
    try {
        co_await uploadPending(projectId);
    } catch (...) {
        // The pending copy stays for the next periodic sync.
        qCWarning(lcProgramme) << "Uploading a programme state failed:" << failureMessage(std::current_exception());
    }
}

// Expects the caller to hold the project's mutex. Exceptions leave through syncProgrammeState,
// with the pending copy still in place.
QCoro::Task<> ProgrammeStateStorage::uploadPending(QString projectId) {
    // Each round reads the pending copy and the row afresh, so an edit saved during a lost race is
    // included in the next try. After three lost races the edit stays pending.
    for (int round = 0; round < 3; ++round) {
        const auto pending = readPendingProgramme(projectId);
        const auto user = m_remote->signedInUserId();
        if (!pending || !user || (!pending->user.isEmpty() && pending->user != *user)) {
            co_return;
        }
        const ProgrammeRowRead read = rowOfProject(QStringLiteral("state_json,updated_at"), projectId);
        const QJsonArray rows = co_await async::withTimeout(m_remote->select(read), m_limits.read,
                                                            QStringLiteral("The programme took too long to load."));
        const QJsonValue edited = decodeStateText(pending->value);
        QJsonValue merged = edited;
        if (rows.isEmpty()) {
            co_await async::withTimeout(m_remote->insert(statesTable, newStateRow(projectId, edited)), m_limits.write,
                                        QStringLiteral("The programme took too long to save."));
        } else {
            const QJsonObject row = rows.at(0).toObject();
            const QJsonValue server = row.value(QStringLiteral("state_json"));
            merged = detail::mergeProgrammeState(decodeStateText(pending->base), edited, server);
            // When the server already holds the merged result nothing is sent, but the cache is
            // still refreshed and the pending copy dropped.
            if (!jsonEquals(merged, server)) {
                // Only where the row is still the one read: a lost race reads and merges again.
                const int updated = co_await async::withTimeout(
                    m_remote->update(statesTable, sameRevision(projectId, row.value(QStringLiteral("updated_at"))),
                                     stateValues(merged)),
                    m_limits.write, QStringLiteral("The programme took too long to save."));
                // No row matched the revision read above, so the merge is out of date; continuing
                // skips the cache write and keeps the pending copy.
                if (updated == 0) {
                    continue;
                }
            }
        }
        co_await writeAppSetting(cacheKey(projectId), jsonColumnText(merged));
        // A save made while the upload was waiting has changed this text. Removing it then would
        // lose that edit, so it stays for the save's own sync, which waits for the mutex.
        if (readAppSetting(pendingKey(projectId)) == pending->raw) {
            co_await removeAppSetting(pendingKey(projectId));
        }
        co_return;
    }
}

QCoro::Task<> ProgrammeStateStorage::clearProgrammeStateJson(QString projectId) {
    auto self = shared_from_this();
    // Takes the project's mutex, so an upload already under way finishes before the row is deleted
    // and cannot put it back afterwards.
    co_await syncProgrammeState(projectId);
    co_await async::withTimeout(m_remote->remove(statesTable, QStringLiteral("project_id"), projectId), m_limits.write,
                                QStringLiteral("The programme took too long to clear."));
    co_await removeAppSetting(cacheKey(projectId));
    co_await removeAppSetting(pendingKey(projectId));
    m_changes.notifyChanged(projectId);
}

// An empty array and no value mean different things to finishBulkLoad: the first is an answer
// without rows, after which cached copies are removed; the second is a failure, in which they are
// used.
QCoro::Task<std::optional<QJsonArray>> ProgrammeStateStorage::queryProjects(QString columns, QStringList ids) {
    const ProgrammeRowRead read = ProgrammeRowRead::of(statesTable, columns, QStringLiteral("project_id"), ids, true);
    try {
        co_return co_await async::withTimeout(m_remote->select(read), m_limits.read,
                                              QStringLiteral("The programmes took too long to load."));
    } catch (...) {
        // Unanswered: the caches stand in for the rows.
        co_return std::nullopt;
    }
}

// Fills in the ids the query gave nothing for. The map is changed by reference across suspensions,
// so the caller must keep it alive until this task ends, as both bulk loads do by awaiting it
// directly.
QCoro::Task<> ProgrammeStateStorage::finishBulkLoad(QStringList ids, QMap<QString, QString> &result, bool answered) {
    // Every removal is under way before the first is awaited: the store writes them in one go.
    std::vector<QCoro::Task<>> removals;
    for (const QString &id : ids) {
        if (result.contains(id)) {
            continue;
        }
        // Covers a project whose first document has not reached the server yet; its cached copy is
        // left alone as well.
        if (auto pending = pendingProgrammeStateValue(id)) {
            result.insert(id, *pending);
        } else if (answered) {
            // The project has no usable row: a copy kept from an earlier answer goes.
            if (readCachedProgrammeStateJson(id)) {
                removals.push_back(removeAppSetting(cacheKey(id)));
            }
        } else {
            const auto cached = readCachedProgrammeStateJson(id);
            if (cached && !cached->trimmed().isEmpty()) {
                result.insert(id, *cached);
            }
        }
    }
    for (QCoro::Task<> &removal : removals) {
        co_await std::move(removal);
    }
}

QCoro::Task<QMap<QString, QString>> ProgrammeStateStorage::loadProgrammeStatesJson(QStringList projectIds) {
    auto self = shared_from_this();
    QMap<QString, QString> result;
    const QStringList ids = detail::programmeStateIds(projectIds);
    if (ids.isEmpty()) {
        co_return result;
    }
    const std::optional<QJsonArray> rows = co_await queryProjects(QStringLiteral("project_id,state_json"), ids);
    // The copies are written together, in one go of the store, and only where they changed.
    std::vector<QCoro::Task<>> writes;
    try {
        // A failed query is walked as an empty list here; finishBulkLoad still learns of the
        // failure from rows.has_value().
        for (const auto entries = rows.value_or(QJsonArray()); const QJsonValue &entry : entries) {
            if (!entry.isObject()) {
                continue;
            }
            const QJsonObject row = entry.toObject();
            const QString id = row.value(QStringLiteral("project_id")).toString();
            const QJsonValue state = row.value(QStringLiteral("state_json"));
            // Left out of the result, so finishBulkLoad handles the project as one without a row.
            if (id.isEmpty() || state.isUndefined() || state.isNull()) {
                continue;
            }
            const QString value = pendingProgrammeStateValue(id).value_or(jsonColumnText(state));
            result.insert(id, value);
            if (readCachedProgrammeStateJson(id) != value) {
                writes.push_back(writeAppSetting(cacheKey(id), value));
            }
        }
        for (QCoro::Task<> &write : writes) {
            co_await std::move(write);
        }
        co_await finishBulkLoad(ids, result, rows.has_value());
    } catch (...) {
        // A cache that cannot be written or removed changes nothing for this answer.
        qCWarning(lcProgramme) << "Loading the programme states failed:" << failureMessage(std::current_exception());
    }
    co_return result;
}

// The reduced texts are not written to the cache, where they would replace the full document that
// other loads and the merge base rely on.
QCoro::Task<QMap<QString, QString>> ProgrammeStateStorage::loadProgrammeTaskStatesJson(QStringList projectIds) {
    auto self = shared_from_this();
    QMap<QString, QString> result;
    const QStringList ids = detail::programmeStateIds(projectIds);
    if (ids.isEmpty()) {
        co_return result;
    }
    const std::optional<QJsonArray> rows = co_await queryProjects(taskStateColumns, ids);
    try {
        for (const auto entries = rows.value_or(QJsonArray()); const QJsonValue &entry : entries) {
            const QJsonObject row = entry.toObject();
            if (!row.value(QStringLiteral("tasks")).isArray()) {
                continue;
            }
            const QString id = row.value(QStringLiteral("project_id")).toString();
            if (auto pending = pendingProgrammeStateValue(id)) {
                result.insert(id, *pending);
                continue;
            }
            // Written by hand so that the keys keep their documented order.
            QString reduced = QStringLiteral("{\"tasks\":") + jsonColumnText(row.value(QStringLiteral("tasks")));
            for (const QString &key : taskStateCalendarKeys) {
                // A member the document lacks comes back as null and is left out: empty tasks,
                // workBankHolidays true and the rest null give
                // {"tasks":[],"workBankHolidays":true}.
                if (row.contains(key) && !row.value(key).isNull()) {
                    reduced += QStringLiteral(",\"%1\":").arg(key) + jsonColumnText(row.value(key));
                }
            }
            result.insert(id, reduced + QLatin1Char('}'));
        }
        co_await finishBulkLoad(ids, result, rows.has_value());
    } catch (...) {
        qCWarning(lcProgramme) << "Loading the programme task states failed:"
                               << failureMessage(std::current_exception());
    }
    co_return result;
}

} // namespace pellorin
