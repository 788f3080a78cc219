/*
 * Keeps a project's defects workflow as one JSON document in a row of the app settings table, with
 * a cached copy and a pending entry in the local text store. A save writes the pending entry and
 * the cache before it tries the server, so an edit outlives a failed upload and is sent again by
 * the next load. Reads prefer the signed-in user's pending edit to the server's document, and fall
 * back on the cache when the server cannot be read. A workflow in its completed stage must first
 * be accepted by a remote procedure; a refusal there stops the save before anything is stored
 * locally.
 */
#include "features/projects/data/defects_workflow_storage.h"

#include "core/values/json_text_writer.h"
#include "core/values/tolerant_json.h"
#include "features/projects/data/projects_repository.h"

#include "async/timeout.h"
#include "core/sync/shared_project_state.h"
#include "core/values/instant.h"
#include "core/values/row_reader.h"

#include <QJsonDocument>
#include <QLoggingCategory>
#include <QSet>

namespace pellorin {

namespace {

Q_LOGGING_CATEGORY(lcDefects, "pellorin.projects.defects")

const QString appSettingsTable = QStringLiteral("app_settings");
// Bounds one document's load or upload; the bulk read and the completion call have limits of their
// own.
constexpr std::chrono::milliseconds documentLimit{5000};

// A failed removal is logged and swallowed, so a leftover cached copy cannot fail the bulk load
// that wanted it gone.
QCoro::Task<> removeQuietly(const LocalTextStore &store, QString key) {
    try {
        co_await store.remove(std::move(key));
    } catch (const std::exception &error) {
        qCDebug(lcDefects) << "local copy not removed:" << error.what();
    }
}

// Pending entry {"value", "base", "user"} under the shared sync's key; the whole document is
// uploaded, replacing the server's.
class WholeDocumentDefectsSync : public DefectsDocumentSync {
public:
    WholeDocumentDefectsSync(std::shared_ptr<ProjectDataRemote> remote, LocalTextStore store)
        : m_remote(std::move(remote)), m_store(std::move(store)) { }

    static QString pendingKey(const QString &projectId) {
        return pendingProjectStateKey(SharedProjectState::defects, projectId);
    }

    // Text that is not a JSON object gives nullopt, just like a missing entry, so callers treat a
    // damaged entry as no pending edit.
    std::optional<QJsonObject> pending(const QString &projectId) const {
        const auto text = m_store.read(pendingKey(projectId));
        return text ? parseJsonObject(*text) : std::nullopt;
    }

    // An entry with no user recorded belongs to whoever is signed in. One that names a user needs
    // that same user signed in, so without a remote or a signed-in user it is neither shown nor
    // uploaded.
    bool belongsToSignedInUser(const QJsonObject &entry) const {
        const QJsonValue user = entry.value(QLatin1String("user"));
        if (user.isNull() || user.isUndefined()) {
            return true;
        }
        const auto signedIn = m_remote ? m_remote->signedInUserId() : std::nullopt;
        return signedIn && *signedIn == user.toString();
    }

    std::optional<QString> pendingValue(const QString &projectId) const override {
        const auto entry = pending(projectId);
        if (!entry || !belongsToSignedInUser(*entry)) {
            return std::nullopt;
        }
        return rows::textForm(entry->value(QLatin1String("value")));
    }

    // Sends the pending entry if there is one this user may send. A remote failure is logged, not
    // thrown: the entry stays in the store and the caller learns the outcome by asking for
    // pendingValue again.
    QCoro::Task<> upload(QString projectId) {
        const auto entry = pending(projectId);
        if (!entry || !belongsToSignedInUser(*entry) || !m_remote) {
            co_return;
        }
        const auto text = rows::textForm(entry->value(QLatin1String("value")));
        const QJsonValue value = text ? parseJsonValue(*text) : QJsonValue(QJsonValue::Undefined);
        // A pending value that does not parse is not sent, and its entry stays where it is.
        if (value.isUndefined()) {
            co_return;
        }
        try {
            const QJsonObject row{{QStringLiteral("id"), DefectsWorkflowStorage::rowId(projectId)},
                                  {QStringLiteral("value"), value},
                                  {QStringLiteral("updated_at"), formatUtcIso(QDateTime::currentDateTimeUtc())}};
            auto call = m_remote->upsert(appSettingsTable, row, QStringLiteral("id"));
            co_await async::withTimeout(std::move(call), documentLimit,
                                        QStringLiteral("Saving the defects workflow timed out."));
            // Another save may have replaced the entry while the upload was awaited. If A was sent
            // and B is now pending, the two differ and B must stay for the next upload; removing
            // it regardless would lose B.
            if (pending(projectId) == entry) {
                co_await m_store.remove(pendingKey(projectId));
            }
        } catch (const std::exception &error) {
            qCDebug(lcDefects) << "defects workflow not uploaded:" << error.what();
        }
    }

    // Rejects invalid JSON before anything is written. After that the edit counts as saved once it
    // is in the local store, whether or not the upload succeeds.
    QCoro::Task<> save(QString projectId, QString json) override {
        if (parseJsonValue(json).isUndefined()) {
            throw AppError(QStringLiteral("The defects workflow could not be saved: it is not valid JSON."));
        }
        const auto existing = pending(projectId);
        QJsonValue base;
        QJsonValue user;
        // The base stays that of the first unsent save. With A cached, saving B offline stores
        // value B and base A, and saving C next stores value C and still base A. Taking the base
        // from the cache each time would give B, because a save also overwrites the cache.
        if (existing) {
            base = existing->value(QLatin1String("base"));
            user = existing->value(QLatin1String("user"));
        } else if (const auto cached = m_store.read(DefectsWorkflowStorage::cacheKey(projectId))) {
            base = *cached;
        }
        if (user.isNull() || user.isUndefined()) {
            // With nobody signed in the user is stored as null, which belongsToSignedInUser later
            // accepts for any account.
            const auto signedIn = m_remote ? m_remote->signedInUserId() : std::nullopt;
            user = signedIn ? QJsonValue(*signedIn) : QJsonValue();
        }
        const QJsonObject entry{{QStringLiteral("value"), json},
                                {QStringLiteral("base"), base.isUndefined() ? QJsonValue() : base},
                                {QStringLiteral("user"), user}};
        // The pending entry has to be written before the upload, which reads it back from the
        // store. Writing it ahead of the cache also means that a stop between the two writes still
        // leaves the edit to be found as pending.
        co_await m_store.write(pendingKey(projectId), jsonColumnText(entry));
        co_await m_store.write(DefectsWorkflowStorage::cacheKey(projectId), json);
        co_await upload(projectId);
    }

    // Tries to send an unsent edit before reading the server. If the edit is still pending
    // afterwards it is returned as it stands, since the server's document would be older than what
    // the user last saved.
    QCoro::Task<std::optional<QString>> load(QString projectId) override {
        if (pendingValue(projectId)) {
            co_await upload(projectId);
            if (auto still = pendingValue(projectId)) {
                co_return still;
            }
        }
        const QString cacheKey = DefectsWorkflowStorage::cacheKey(projectId);
        try {
            if (!m_remote) {
                throw AppError(QString::fromUtf8(noBackendMessage));
            }
            ProjectRowsRead read;
            read.table = appSettingsTable;
            read.columns = QStringLiteral("value");
            read.filters = {eqFilter("id", DefectsWorkflowStorage::rowId(projectId))};
            read.limit = 1;
            auto call = m_remote->select(read);
            const QJsonArray rows = co_await async::withTimeout(
                std::move(call), documentLimit, QStringLiteral("Loading the defects workflow timed out."));
            const QJsonValue value = rows.isEmpty() ? QJsonValue() : rows.first().toObject().value("value");
            // The server answered and holds no document, so the cached copy goes too; otherwise a
            // later failed read would bring the old document back.
            if (value.isNull() || value.isUndefined()) {
                co_await m_store.remove(cacheKey);
                co_return std::nullopt;
            }
            const QString text = jsonColumnText(value);
            co_await m_store.write(cacheKey, text);
            co_return text;
        } catch (const std::exception &error) {
            qCDebug(lcDefects) << "defects workflow not read:" << error.what();
        }
        // Reached after a failed read, including when there is no remote. The cached copy is the
        // answer, or nullopt if there is none.
        co_return m_store.read(cacheKey);
    }

private:
    std::shared_ptr<ProjectDataRemote> m_remote;
    LocalTextStore m_store;
};

// Accepts the row as an object or as the first element of an array. An empty array gives an empty
// object, which has no id and so counts as not saved. The row must name this project and have the
// status "Completed", apart from surrounding spaces.
void verifyCompletion(const QJsonValue &answer, const QString &projectId) {
    const QJsonObject row = answer.isArray() ? answer.toArray().first().toObject() : answer.toObject();
    const auto id = rows::textForm(row.value(QLatin1String("id")));
    const auto status = rows::textForm(row.value(QLatin1String("status")));
    if (!id || *id != projectId || !status || status->trimmed() != QLatin1String("Completed")) {
        throw AppError(QString::fromUtf8(projectsdata::statusNotSaved));
    }
}

} // namespace

std::shared_ptr<DefectsDocumentSync> wholeDocumentDefectsSync(std::shared_ptr<ProjectDataRemote> remote,
                                                              LocalTextStore store) {
    return std::make_shared<WholeDocumentDefectsSync>(std::move(remote), std::move(store));
}

DefectsWorkflowStorage::DefectsWorkflowStorage(std::shared_ptr<ProjectDataRemote> remote,
                                               std::shared_ptr<DefectsDocumentSync> sync, LocalTextStore store)
    : m_remote(std::move(remote)), m_sync(std::move(sync)), m_store(std::move(store)) { }

// Project "p1" has the row id "project:p1:defects_workflow". Loads, uploads and the bulk read all
// build it here, so they address the same row.
QString DefectsWorkflowStorage::rowId(const QString &projectId) {
    return QStringLiteral("project:") + projectId + QStringLiteral(":defects_workflow");
}

QString DefectsWorkflowStorage::cacheKey(const QString &projectId) { return defectsWorkflowCachePrefix + projectId; }

QCoro::Task<std::optional<QString>> DefectsWorkflowStorage::loadDefectsWorkflowJson(QString projectId) {
    co_return co_await m_sync->load(projectId);
}

// Reads many projects with one select. A project without a document is left out of the map, so
// callers must expect fewer entries than ids.
QCoro::Task<QMap<QString, QString>> DefectsWorkflowStorage::loadDefectsWorkflowsJson(QStringList projectIds) {
    QStringList ids;
    QSet<QString> seen;
    for (const QString &id : projectIds) {
        // Blank ids are dropped and repeated ones are asked for once; an id that is kept is used
        // untrimmed.
        if (!id.trimmed().isEmpty() && !seen.contains(id)) {
            seen.insert(id);
            ids.append(id);
        }
    }
    QMap<QString, QString> result;
    if (ids.isEmpty()) {
        co_return result;
    }
    // The rows come back with row ids only, and this leads each one back to its project.
    QHash<QString, QString> projectOfRow;
    QJsonArray rowIds;
    for (const QString &id : ids) {
        projectOfRow.insert(rowId(id), id);
        rowIds.append(rowId(id));
    }
    // Tells a server that replied from one that could not be read, which decides below what
    // becomes of the cached copies.
    bool answered = false;
    try {
        if (!m_remote) {
            throw AppError(QString::fromUtf8(noBackendMessage));
        }
        ProjectRowsRead read;
        read.table = appSettingsTable;
        read.columns = QStringLiteral("id,value");
        read.filters = {RowFilter{QStringLiteral("id"), RowFilter::Op::in, rowIds}};
        auto call = m_remote->select(read);
        const QJsonArray rows = co_await async::withTimeout(std::move(call), bulkReadLimit,
                                                            QStringLiteral("Loading the defects workflows timed out."));
        answered = true;
        for (const QJsonValue &entry : rows) {
            const QJsonObject row = entry.toObject();
            const QString projectId = projectOfRow.value(row.value(QLatin1String("id")).toString());
            const QJsonValue value = row.value(QLatin1String("value"));
            if (projectId.isEmpty() || value.isNull() || value.isUndefined()) {
                continue;
            }
            // An unsent edit of the signed-in user wins over the server's value, in the result and
            // in the cache, so a bulk refresh does not hide it.
            const QString text = m_sync->pendingValue(projectId).value_or(jsonColumnText(value));
            result.insert(projectId, text);
            co_await m_store.write(cacheKey(projectId), text);
        }
    } catch (const std::exception &error) {
        qCDebug(lcDefects) << "defects workflows not read:" << error.what();
    }
    for (const QString &id : ids) {
        if (result.contains(id)) {
            continue;
        }
        if (const auto pending = m_sync->pendingValue(id)) {
            result.insert(id, *pending);
        } else if (answered) {
            // Once the server has answered, a project with neither a result nor a pending edit
            // loses its cached copy. Without an answer the cached copy is returned instead.
            co_await removeQuietly(m_store, cacheKey(id));
        } else if (const auto cached = m_store.read(cacheKey(id))) {
            result.insert(id, *cached);
        }
    }
    co_return result;
}

QCoro::Task<> DefectsWorkflowStorage::saveDefectsWorkflowJson(QString projectId, QString json) {
    // The stage is read from the document itself. Any stage but completed goes straight to the
    // sync's save.
    const DefectsWorkflowState state = defectsWorkflowStateFromJson(json);
    if (state.stage == DefectsWorkflowStage::completed) {
        if (!m_remote) {
            throw AppError(QString::fromUtf8(noBackendMessage));
        }
        const QJsonValue document = parseJsonValue(json);
        const QJsonObject params{{QStringLiteral("p_project_id"), projectId},
                                 {QStringLiteral("p_workflow"), document.isUndefined() ? QJsonValue() : document}};
        try {
            auto call = m_remote->rpc(QStringLiteral("complete_project_defects_workflow"), params);
            const QJsonValue answer = co_await async::withTimeout(std::move(call), completionLimit,
                                                                  QStringLiteral("Completing the project timed out."));
            // A reply without an error is not enough: the returned row must show the completion,
            // or this throws and the document is not saved.
            verifyCompletion(answer, projectId);
        } catch (const std::exception &error) {
            projectsdata::rethrowCompletionRefusal(error);
            // Passes on the original error when the call above has not thrown one in its place.
            throw;
        }
    }
    co_await m_sync->save(projectId, json);
}

} // namespace pellorin
