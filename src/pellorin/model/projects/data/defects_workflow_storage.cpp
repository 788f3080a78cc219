/*
 * Loads and saves the defects workflow document of a project, singly through a shared-state sync
 * and in bulk by one direct backend read. A save still pending in the sync takes precedence over
 * the server's text in the bulk read, and cached text is used only when that read failed. Saving a
 * workflow in its completed stage first asks the backend to complete the project, checks the
 * answer, and only then stores the document. Listeners are told after the step they depend on has
 * succeeded.
 */
#include "model/projects/data/defects_workflow_storage.h"

#include "core/values/json_text_writer.h"
#include "core/values/tolerant_json.h"
#include "model/projects/data/projects_repository.h"

#include "async/timeout.h"
#include "core/sync/shared_project_state.h"
#include "core/values/instant.h"
#include "core/values/row_reader.h"
#include "backend/errors.h"
#include "core/values/canonical_json.h"

#include <QJsonDocument>
#include <QLoggingCategory>
#include <QSet>

namespace pellorin {

namespace {

Q_LOGGING_CATEGORY(lcDefects, "pellorin.projects.defects")

const QString appSettingsTable = QStringLiteral("app_settings");

// Clearing a cached copy is housekeeping, so a failure is logged and the bulk read still answers.
// The store is held by reference and must outlive the await.
QCoro::Task<> removeQuietly(const LocalTextStore &store, QString key) {
    try {
        co_await store.remove(std::move(key));
    } catch (const std::exception &error) {
        qCDebug(lcDefects) << "local copy not removed:" << error.what();
    }
}

class SharedDefectsDocumentSync : public DefectsDocumentSync {
public:
    explicit SharedDefectsDocumentSync(std::shared_ptr<AccountsBackend> backend)
        : m_sync(std::move(backend), {defectsWorkflowDocument()}) { }

    QCoro::Task<std::optional<QString>> load(QString projectId) override {
        co_return co_await m_sync.loadSharedProjectState(defectsWorkflowDocument(), projectId);
    }
    QCoro::Task<> save(QString projectId, QString json) override {
        // Text that does not parse is refused before the sync sees it, so it cannot become a
        // pending save.
        if (parseJsonValue(json).isUndefined()) {
            throw AppError(QStringLiteral("The defects workflow could not be saved: it is not valid JSON."));
        }
        co_await m_sync.saveSharedProjectState(defectsWorkflowDocument(), projectId, json);
    }
    std::optional<QString> pendingValue(const QString &projectId) const override {
        return m_sync.pendingProjectStateValue(defectsWorkflowDocument(), projectId);
    }

private:
    SharedProjectStateSync m_sync;
};

// Whether a call may have been carried out by the backend although its answer never arrived.
bool answerMayHaveBeenLost(const std::exception &error) {
    // A timeout says only that waiting ended; the backend may still have carried the call out.
    if (dynamic_cast<const async::TimeoutError *>(&error)) {
        return true;
    }
    if (const auto *network = dynamic_cast<const backend::NetworkError *>(&error)) {
        return network->isTransient();
    }
    // Every other error counts as a definite answer and does not lead to a second call.
    return false;
}

void verifyCompletion(const QJsonValue &answer, const QString &projectId) {
    // The answer may be a row or an array of rows, of which the first is taken. An empty array
    // gives an empty object, which has no id and so fails the check below.
    const QJsonObject row = answer.isArray() ? answer.toArray().first().toObject() : answer.toObject();
    const auto id = rows::textForm(row.value(QLatin1String("id")));
    const auto status = rows::textForm(row.value(QLatin1String("status")));
    // Both the id and the status must confirm the completion. The status is trimmed but its case
    // matters: " Completed " passes, "completed" does not.
    if (!id || *id != projectId || !status || status->trimmed() != QLatin1String("Completed")) {
        throw AppError(QString::fromUtf8(projectsdata::statusNotSaved));
    }
}

} // namespace

const SharedProjectDocument &defectsWorkflowDocument() {
    static const SharedProjectDocument document{.name = QStringLiteral("defects"),
                                                .cachePrefix = defectsWorkflowCachePrefix,
                                                .table = appSettingsTable,
                                                .column = QStringLiteral("value"),
                                                .keyColumn = QStringLiteral("id"),
                                                .rowKeyOf = &DefectsWorkflowStorage::rowId};
    return document;
}

std::shared_ptr<DefectsDocumentSync> sharedDefectsDocumentSync(std::shared_ptr<AccountsBackend> backend) {
    return std::make_shared<SharedDefectsDocumentSync>(std::move(backend));
}

DefectsWorkflowStorage::DefectsWorkflowStorage(std::shared_ptr<ProjectDataRemote> remote,
                                               std::shared_ptr<DefectsDocumentSync> sync, LocalTextStore store,
                                               state::ChangeNotifier changes, state::ChangeNotifier projects)
    : m_remote(std::move(remote)), m_sync(std::move(sync)), m_store(std::move(store)), m_changes(std::move(changes)),
      m_projects(std::move(projects)) { }

// Project p7 gives "project:p7:defects_workflow". The shared document and the bulk read both build
// their row ids here, so they address the same row.
QString DefectsWorkflowStorage::rowId(const QString &projectId) {
    return QStringLiteral("project:") + projectId + QStringLiteral(":defects_workflow");
}

// Uses the same prefix as the shared document's cachePrefix; change both together.
QString DefectsWorkflowStorage::cacheKey(const QString &projectId) { return defectsWorkflowCachePrefix + projectId; }

QCoro::Task<std::optional<QString>> DefectsWorkflowStorage::loadDefectsWorkflowJson(QString projectId) {
    co_return co_await m_sync->load(projectId);
}

QCoro::Task<QMap<QString, QString>> DefectsWorkflowStorage::loadDefectsWorkflowsJson(QStringList projectIds) {
    QStringList ids;
    QSet<QString> seen;
    for (const QString &id : projectIds) {
        // Blank and repeated ids are dropped and the first order kept: p1, p1, blank, p2 becomes
        // p1, p2. Trimming only tests for blank; the id itself is used as given.
        if (!id.trimmed().isEmpty() && !seen.contains(id)) {
            seen.insert(id);
            ids.append(id);
        }
    }
    QMap<QString, QString> result;
    if (ids.isEmpty()) {
        co_return result;
    }
    // Rows are matched back by their id, so the order in which the backend returns them does not
    // matter.
    QHash<QString, QString> projectOfRow;
    QJsonArray rowIds;
    for (const QString &id : ids) {
        projectOfRow.insert(rowId(id), id);
        rowIds.append(rowId(id));
    }
    // Separates a read that came back from one that failed, since only a failed read may fall back
    // to cached text.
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
            // A row that was not asked for, or one without a value, is left to the second loop.
            if (projectId.isEmpty() || value.isNull() || value.isUndefined()) {
                continue;
            }
            // An unsent local save wins over the server's text, and the winner is also what gets
            // cached.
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
        // Pending text is looked up again because a project may have an unsent save and no server
        // row yet.
        if (const auto pending = m_sync->pendingValue(id)) {
            result.insert(id, *pending);
        } else if (answered) {
            // Once the read has come back, a project still without text loses its cached copy and
            // is absent from the result.
            co_await removeQuietly(m_store, cacheKey(id));
        } else if (const auto cached = m_store.read(cacheKey(id))) {
            result.insert(id, *cached);
        }
    }
    co_return result;
}

QCoro::Task<QJsonValue> DefectsWorkflowStorage::completeProject(QJsonObject params) {
    // The remote is not checked here; saveDefectsWorkflowJson does so before calling.
    auto call = m_remote->rpc(QStringLiteral("complete_project_defects_workflow"), params);
    co_return co_await async::withTimeout(std::move(call), completionLimit,
                                          QStringLiteral("Completing the project timed out."));
}

QCoro::Task<> DefectsWorkflowStorage::saveDefectsWorkflowJson(QString projectId, QString json) {
    const DefectsWorkflowState state = defectsWorkflowStateFromJson(json);
    // Completion changes the project as well as the document, so it needs the backend directly and
    // throws without one.
    if (state.stage == DefectsWorkflowStage::completed) {
        if (!m_remote) {
            throw AppError(QString::fromUtf8(noBackendMessage));
        }
        const QJsonValue document = parseJsonValue(json);
        // Inserting an undefined value would drop the key, so a document that does not parse is
        // sent as null and the parameter stays present.
        const QJsonObject params{{QStringLiteral("p_project_id"), projectId},
                                 {QStringLiteral("p_workflow"), document.isUndefined() ? QJsonValue() : document}};
        QJsonValue answer;
        bool unanswered = false;
        try {
            answer = co_await completeProject(params);
        } catch (const std::exception &error) {
            projectsdata::rethrowCompletionRefusal(error);
            // Only an error that may hide a completed call earns a second attempt; the rest go to
            // the caller.
            if (!answerMayHaveBeenLost(error)) {
                throw;
            }
            // C++ does not allow co_await inside a catch handler, so the flag carries the decision
            // out to the retry below.
            unanswered = true;
        }
        if (unanswered) {
            // The backend may have completed the project and lost only its answer. Asking again is
            // safe: a completion already made is answered as done, so the outcome is known either way.
            qCDebug(lcDefects) << "completion unanswered; asking again";
            try {
                // The same parameters are sent once more. A second failure, even another timeout,
                // reaches the caller, so there are at most two calls.
                answer = co_await completeProject(params);
            } catch (const std::exception &error) {
                projectsdata::rethrowCompletionRefusal(error);
                throw;
            }
        }
        verifyCompletion(answer, projectId);
        // Told before the workflows are compared, because the project is completed whichever copy
        // of the document stands.
        m_projects.notifyChanged(projectId); // completed with the document
        const QJsonValue stored = answer.toObject().value(QLatin1String("workflow"));
        // Without a workflow object in the answer, or with one equal to ours, the document is
        // saved below as usual.
        if (stored.isObject() && !jsonEquals(stored, document)) {
            // Completed by someone else first: their workflow stands and this copy takes it.
            co_await m_sync->load(projectId);
            m_changes.notifyChanged(projectId);
            co_return;
        }
    }
    // Reached by unfinished workflows too, which skip the completion call. If this save throws,
    // the change is not announced.
    co_await m_sync->save(projectId, json);
    m_changes.notifyChanged(projectId);
}

} // namespace pellorin
