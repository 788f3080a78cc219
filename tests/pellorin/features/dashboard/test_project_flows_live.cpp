// The status change's storage against the test backend: an active project moved into its defects
// period with a completion document stores the file and the workflow document and moves the
// status; a status update that fails afterwards removes the file and puts the loaded document back.

#include "backend_http.h"
#include "live_backend.h"
#include "memory_text_store.h"

#include "async/wait_for.h"
#include "backend/backend_client.h"
#include "core/backend/client_accounts_backend.h"
#include "core/platform/app_settings.h"
#include "features/dashboard/data/dashboard_page_data.h"
#include "features/dashboard/presentation/dashboard_page.h"
#include "features/dashboard/presentation/dashboard_project_flows.h"
#include "features/project_events/data/project_event_correspondence.h"
#include "model/projects/data/defects_workflow_storage.h"
#include "model/projects/data/project_data_remote.h"
#include "model/projects/data/projects_repository.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <QUuid>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::dashboard;
using namespace pellorin::testing;
using async::waitForTask;

namespace {

// Runs changeProjectStatus with its two dialogs answered by lambdas while uploads, workflow saves
// and status updates go through real repositories, then reads the backend to see what is left
// there. initTestCase signs up one account, and both tests share its workspace, client,
// repositories and page. Each test creates its own project, so neither sees the other's status or
// workflow document. liveServices builds the services afresh for each run, and its statusFails
// argument is what separates the stored run from the rolled-back one.
const QByteArray flowLivePdf = "%PDF-1.4\n% practical completion\n";

class LiveFlowPageData : public DashboardPageData {
public:
    DashboardPageSnapshot snapshot() const override { return {}; }
    void retryAll() override { }
    void retrySupplementary() override { }
    void exitSupportView() override { }
    QCoro::Task<> signOut() override { co_return; }
};

class TestProjectFlowsLive : public QObject {
    Q_OBJECT

    BackendHttp b;
    QString workspaceId;
    QTemporaryDir dir;
    // Declared ahead of the repositories built from it. Members are destroyed in reverse order, so
    // the client goes after them.
    std::unique_ptr<backend::BackendClient> client;
    std::unique_ptr<project_events::ProjectEventCorrespondenceRepository> files;
    std::unique_ptr<DefectsWorkflowStorage> storage;
    std::shared_ptr<ProjectsRepository> projects;
    std::unique_ptr<DashboardPage> page;

    // Creates the project through the repository and returns the id the flow and the checks use.
    // The fresh requestId keeps each creation a request of its own.
    QString newActiveProject(const QString &name) {
        ProjectDraft draft;
        draft.requestId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        draft.values.workspaceId = workspaceId;
        draft.values.projectName = name;
        draft.values.status = ProjectStatus::active;
        draft.values.projectStartDate = QDate::currentDate().addDays(-300);
        return waitForTask(projects->createProject(draft)).id;
    }

    // Reads the status column over REST with the service key instead of asking ProjectsRepository,
    // so the check does not rest on the class that wrote the value.
    QString storedStatus(const QString &projectId) {
        return b.get("/rest/v1/projects?select=status&id=eq." + projectId, b.serviceKey)
            .rows()
            .first()
            .toObject()["status"]
            .toString();
    }

    std::optional<QString> storedWorkflowText(const QString &projectId) {
        return waitForTask(storage->loadDefectsWorkflowJson(projectId));
    }

    // True only when the download gives back exactly the uploaded bytes. A download that throws
    // counts as not stored, which is how the rollback test sees that the file has gone.
    bool fileStored(const QString &path) {
        try {
            return waitForTask(files->downloadPdf(path)) == flowLivePdf;
        } catch (const std::exception &) {
            return false;
        }
    }

    // The lambdas keep `this` and the `uploads` pointer, so the caller's list must outlive the
    // flow. Both tests ensure that by waiting for the task while the list is still in scope.
    DashboardProjectFlowServices liveServices(QStringList *uploads, bool statusFails) {
        DashboardProjectFlowServices s;
        s.chooseStatus = [](QWidget *, Project) -> QCoro::Task<std::optional<ProjectStatus>> {
            co_return ProjectStatus::defectsPeriod;
        };
        s.chooseEvidence = [](QWidget *,
                              Project) -> QCoro::Task<std::optional<project_records::CompletionEvidenceSelection>> {
            project_records::CompletionEvidenceSelection selection;
            selection.fileName = QStringLiteral("Practical completion.pdf");
            selection.bytes = flowLivePdf;
            selection.reference = QStringLiteral("PC-01");
            co_return selection;
        };
        // The path is noted only after the upload has succeeded, so the list holds finished
        // uploads. `uploads` is read from the closure after the co_await, not from the coroutine
        // frame, so the closure has to live until the task ends.
        s.files.uploadPdf = [this, uploads](QByteArray bytes, QString folder, QString name,
                                            QString projectId) -> QCoro::Task<QString> {
            const QString path = co_await files->uploadPdf(bytes, folder, name, projectId);
            *uploads << path;
            co_return path;
        };
        s.files.deleteFiles = [this](QStringList paths) { return files->deleteFiles(paths); };
        s.files.saveWorkflow = [this](QString projectId, QString json) {
            return storage->saveDefectsWorkflowJson(projectId, json);
        };
        s.loadWorkflow = [this](QString projectId) { return storage->loadDefectsWorkflowJson(projectId); };
        // The failing variant throws before the repository is called, so the stored status is
        // untouched. As this is a coroutine, the error reaches the flow when it awaits the task.
        s.updateStatus = [this, statusFails](QString projectId, ProjectStatus status) -> QCoro::Task<> {
            if (statusFails) {
                throw AppError(QStringLiteral("The project status was not saved."));
            }
            co_await projects->updateStatus(projectId, status);
        };
        s.now = [] { return QDateTime::currentDateTimeUtc(); };
        return s;
    }

private Q_SLOTS:
    // The order matters: the backend check precedes any request, the sign-up supplies the token
    // for the workspace lookup and the account that liveClient is given, and the page is built
    // once the app platform is initialised.
    void initTestCase() {
        PELLORIN_NEED_TEST_BACKEND();
        const QString email = uniqueEmail("flows.admin");
        QByteArray token;
        QString userId;
        std::tie(token, userId) = b.signUp(email, {{"full_name", "Flo Admin"}, {"business_name", "Flow Co"}});
        workspaceId = b.workspaceOf(token);
        client = liveClient(email);
        files = std::make_unique<project_events::ProjectEventCorrespondenceRepository>(*client);
        auto remote = std::make_shared<ClientProjectDataRemote>(*client);
        auto texts = std::make_shared<QHash<QString, QString>>();
        storage = std::make_unique<DefectsWorkflowStorage>(
            remote, sharedDefectsDocumentSync(std::make_shared<ClientAccountsBackend>(*client)),
            testing::memoryTextStore(texts));
        // The override store reads as empty and drops writes, so no local project detail takes
        // part in these tests.
        projects = std::make_shared<ProjectsRepository>(
            std::make_shared<ClientAccountsBackend>(*client),
            DetailOverrideStore{[](const QString &) { return std::optional<QString>(); },
                                [](const QString &, const QString &) {}});
        pellorin::detail::resetAppPlatform(dir.path());
        waitForTask(initialiseAppPlatform());
        page = std::make_unique<DashboardPage>(QString(), std::make_shared<LiveFlowPageData>());
        page->show();
    }
    // The page goes first, while the platform it was built on is still set up.
    void cleanupTestCase() {
        page.reset();
        pellorin::detail::resetAppPlatform({});
    }

    void evidenceStoredThenStatus() {
        const QString projectId = newActiveProject("Evidence Yard");
        Project project;
        project.id = projectId;
        project.projectName = QStringLiteral("Evidence Yard");
        project.status = ProjectStatus::active;
        QStringList uploads;
        // The full path: the status lambda answers defectsPeriod, the evidence lambda supplies the
        // PDF with reference PC-01, and the flow uploads, saves the workflow and updates the
        // status.
        waitForTask(dashboard::changeProjectStatus(page.get(), project, liveServices(&uploads, false)));
        QCOMPARE(uploads.size(), 1);
        QVERIFY(uploads.first().startsWith(projectId + QStringLiteral("/completion-evidence/")));
        QVERIFY(fileStored(uploads.first()));
        const DefectsWorkflowState stored = defectsWorkflowStateFromJson(storedWorkflowText(projectId));
        QCOMPARE(stored.handoverDocuments.size(), 1);
        // The stored document must point at the very path the upload returned; otherwise the file
        // would exist with nothing leading to it.
        QCOMPARE(stored.handoverDocuments.first().storagePath, uploads.first());
        QCOMPARE(stored.handoverDocuments.first().reference, std::optional<QString>(QStringLiteral("PC-01")));
        QCOMPARE(storedStatus(projectId), projectstatus::storedText(ProjectStatus::defectsPeriod));
    }

    void failedStatusRollsBack() {
        const QString projectId = newActiveProject("Rollback Yard");
        // A workflow document is saved beforehand so the rollback has real content to restore.
        // With none, a restored document could not be told from one that was merely cleared.
        DefectsWorkflowState earlier;
        earlier.stage = DefectsWorkflowStage::meetingScheduled;
        earlier.scheduledDate = QDate(2026, 9, 1);
        const QString earlierText = QString::fromUtf8(QJsonDocument(earlier.toJson()).toJson(QJsonDocument::Compact));
        waitForTask(storage->saveDefectsWorkflowJson(projectId, earlierText));
        Project project;
        project.id = projectId;
        project.projectName = QStringLiteral("Rollback Yard");
        project.status = ProjectStatus::active;
        QStringList uploads;
        // Undoing the earlier steps must not swallow the error: the caller still has to receive
        // the AppError.
        QVERIFY_THROWS_EXCEPTION(
            AppError, waitForTask(dashboard::changeProjectStatus(page.get(), project, liveServices(&uploads, true))));
        // One recorded upload proves the flow got past the storage step before failing, so the
        // missing file below was removed and not simply never sent.
        QCOMPARE(uploads.size(), 1);
        QVERIFY(!fileStored(uploads.first()));
        // Compared as parsed states, so a difference in JSON layout or key order does not matter.
        QCOMPARE(defectsWorkflowStateFromJson(storedWorkflowText(projectId)), earlier);
        QCOMPARE(storedStatus(projectId), projectstatus::storedText(ProjectStatus::active));
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestProjectFlowsLive)
#include "test_project_flows_live.moc"
