#pragma once

#include "core/backend/accounts_backend.h"
#include "core/sync/shared_project_state.h"
#include "model/projects/data/local_text_store.h"
#include "model/projects/data/project_data_remote.h"
#include "model/projects/domain/defects_workflow.h"

#include "state/change_notice.h"

#include <QMap>
#include <QStringList>

#include <chrono>
#include <memory>

namespace pellorin {

// The app-settings prefix of a project's cached defects workflow; the project's id follows.
inline const QString defectsWorkflowCachePrefix = QStringLiteral("pellorin.defectsWorkflow.v1.");

// The defects workflow as the shared project-state sync knows it: the "value" of its row in
// "app_settings" (DefectsWorkflowStorage::rowId), pending under the name "defects", merged three ways.
const SharedProjectDocument &defectsWorkflowDocument();

// The shared per-project document sync as the defects workflow uses it: saves are kept locally
// (pending and cached) and uploaded; loads prefer the user's own unsent edits, then the server,
// then the cache. The app binds it to its shared project-state sync.
class DefectsDocumentSync {
public:
    virtual ~DefectsDocumentSync() = default;
    virtual QCoro::Task<std::optional<QString>> load(QString projectId) = 0;
    // Fails only for text that is not JSON; an upload that cannot be made stays pending.
    virtual QCoro::Task<> save(QString projectId, QString json) = 0;
    // The signed-in user's unsent document of the project, or none.
    virtual std::optional<QString> pendingValue(const QString &projectId) const = 0;
};

// The defects document through the shared project-state sync: saves merge three ways into the
// server's copy under the row's revision, so editors of different defects keep each other's changes.
std::shared_ptr<DefectsDocumentSync> sharedDefectsDocumentSync(std::shared_ptr<AccountsBackend> backend);

// A project's defects and hand-over workflow document: row "project:<id>:defects_workflow" of
// `app_settings`, cached under "pellorin.defectsWorkflow.v1.<id>". A save tells the workflow's
// readers (`changes`, by the project's id); a completion also the project rows' (`projects`).
class DefectsWorkflowStorage {
public:
    static constexpr std::chrono::milliseconds bulkReadLimit{5000};
    static constexpr std::chrono::milliseconds completionLimit{12000};

    DefectsWorkflowStorage(std::shared_ptr<ProjectDataRemote> remote, std::shared_ptr<DefectsDocumentSync> sync,
                           LocalTextStore store = LocalTextStore::appSettings(), state::ChangeNotifier changes = {},
                           state::ChangeNotifier projects = {});

    static QString rowId(const QString &projectId);
    static QString cacheKey(const QString &projectId);

    QCoro::Task<std::optional<QString>> loadDefectsWorkflowJson(QString projectId);
    // Many projects in one read; pending edits win, then the rows read, then (only when the read
    // failed) the cached copies. A cached copy is forgotten once a read answered without its row.
    QCoro::Task<QMap<QString, QString>> loadDefectsWorkflowsJson(QStringList projectIds);
    // A completed workflow completes the project in the same transaction as the document is
    // stored, so the two never disagree; the backend's refusal is a ProjectCompletionException and
    // nothing is saved. A completion whose answer was lost (time-out, dropped connection) is asked
    // once more, which the backend answers as done when it was; a project completed first by
    // someone else keeps their workflow, which this copy then takes. Every other stage is saved
    // through the document sync.
    QCoro::Task<> saveDefectsWorkflowJson(QString projectId, QString json);

private:
    QCoro::Task<QJsonValue> completeProject(QJsonObject params);

    std::shared_ptr<ProjectDataRemote> m_remote;
    std::shared_ptr<DefectsDocumentSync> m_sync;
    LocalTextStore m_store;
    state::ChangeNotifier m_changes;
    state::ChangeNotifier m_projects;
};

} // namespace pellorin
