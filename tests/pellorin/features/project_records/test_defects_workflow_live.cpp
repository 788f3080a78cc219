// Completion documents against the test backend: the correspondence files (paths, safe names, one
// removal request, refused to another company) and the defects stage flow over the real workflow
// storage and files: cancelled uploads leave the bucket, a completion stores the document and
// completes the project, and a refused completion removes its upload and keeps the earlier state.

#include "backend_http.h"
#include "event_turns.h"
#include "live_backend.h"
#include "memory_text_store.h"

#include "async/wait_for.h"
#include "backend/backend_client.h"
#include "core/backend/client_accounts_backend.h"
#include "core/platform/app_settings.h"
#include "features/project_records/presentation/defects_workflow_dialog.h"
#include "features/project_events/data/project_event_correspondence.h"
#include "model/projects/data/defects_workflow_storage.h"
#include "model/projects/data/project_data_remote.h"
#include "model/projects/data/projects_repository.h"
#include "shared/kit/buttons.h"
#include "shared/kit/transient_message.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <QUuid>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::project_records;
using namespace pellorin::testing;
using async::waitForTask;

namespace {

// Every file the tests upload has exactly this content, which downloads compares byte for byte.
const QByteArray livePdf = "%PDF-1.4\n% completion\n";

// True only if the file arrives complete and unchanged. A refusal, a removed file and a lost
// connection all give false, so tests that expect false first show, or show right after, that a
// permitted download works.
bool downloads(project_events::ProjectEventCorrespondenceRepository &files, const QString &path) {
    try {
        return waitForTask(files.downloadPdf(path)) == livePdf;
    } catch (const std::exception &) {
        return false;
    }
}

class TestDefectsWorkflowLive : public QObject {
    Q_OBJECT

    BackendHttp b;
    QString workspaceId;
    // Declared ahead of the repositories and the storage that are built from them. Members are
    // destroyed in reverse order, so the clients go last.
    std::unique_ptr<backend::BackendClient> adminClient, outsiderClient;
    std::unique_ptr<project_events::ProjectEventCorrespondenceRepository> files, outsiderFiles;
    std::unique_ptr<DefectsWorkflowStorage> storage;
    std::unique_ptr<QWidget> screen;
    // A folder of its own for the app's local data, deleted by Qt along with the test object.
    QTemporaryDir machine;

    // Creates the project through the admin's account and returns its id. The override store finds
    // nothing and keeps nothing, so local details play no part.
    QString newProject(const QString &name) {
        const auto repository = std::make_shared<ProjectsRepository>(
            std::make_shared<ClientAccountsBackend>(*adminClient),
            DetailOverrideStore{[](const QString &) { return std::optional<QString>(); },
                                [](const QString &, const QString &) {}});
        ProjectDraft draft;
        // A new id for each call, so two projects made by this helper are never the same request.
        draft.requestId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        draft.values.workspaceId = workspaceId;
        draft.values.projectName = name;
        draft.values.projectStartDate = QDate::currentDate().addDays(-300);
        // Waiting here keeps the local repository alive until creation has finished.
        return waitForTask(repository->createProject(draft)).id;
    }

    // Reads the row with the service key instead of through the app's own classes, so the check
    // does not depend on the code under test. The project must exist, because first() needs a row.
    QString projectStatus(const QString &projectId) {
        return b.get("/rest/v1/projects?select=status&id=eq." + projectId, b.serviceKey)
            .rows()
            .first()
            .toObject()["status"]
            .toString();
    }

    // Reads what is really stored for the project. No row gives a default state, so a project
    // whose stage was never saved compares equal to DefectsWorkflowState{}.
    DefectsWorkflowState storedWorkflow(const QString &projectId) {
        const QJsonArray rows =
            b.get("/rest/v1/app_settings?select=value&id=eq.project:" + projectId + ":defects_workflow", b.serviceKey)
                .rows();
        if (rows.isEmpty()) {
            return {};
        }
        const QJsonValue value = rows.first().toObject().value("value");
        // The value may come back as a JSON object or as a string that holds JSON text; the string
        // has to be parsed once more before the state can be read.
        return DefectsWorkflowState::fromJson(
            value.isString() ? QJsonDocument::fromJson(value.toString().toUtf8()).object() : value.toObject());
    }

    // The app's services over the live storage; `refuseCompletion` stands in for a backend check
    // that refuses.
    DefectsWorkflowServices liveServices(bool refuseCompletion = false) {
        DefectsWorkflowServices s;
        s.saveWorkflow = [this, refuseCompletion](QString projectId, QString json) -> QCoro::Task<> {
            // Refuses only a state whose stage is completed. Putting back an earlier stage, such
            // as snaggingArranged, passes on to the real storage, so the restore can be tested
            // after the refusal.
            if (refuseCompletion && defectsWorkflowStateFromJson(json).stage == DefectsWorkflowStage::completed) {
                throw ProjectCompletionException(QStringLiteral("The client has not signed the certificate."));
            }
            co_await storage->saveDefectsWorkflowJson(projectId, json);
        };
        s.uploadPdf = [this](QByteArray bytes, QString folder, QString name, QString projectId) {
            return files->uploadPdf(std::move(bytes), folder, name, projectId);
        };
        s.downloadPdf = [this](QString path) { return files->downloadPdf(path); };
        s.deleteFiles = [this](QStringList paths) { return files->deleteFiles(paths); };
        s.showPdf = [](QByteArray) -> QCoro::Task<> { co_return; };
        s.pickDate = [](QWidget *, QDate initial, QDate, QDate) -> QCoro::Task<std::optional<QDate>> {
            co_return initial;
        };
        // Gives the same file each time, so adding twice uploads two files of equal name and
        // content that differ only in their paths.
        s.chooseEvidence = [](QWidget *) -> QCoro::Task<std::optional<CompletionEvidenceSelection>> {
            CompletionEvidenceSelection selection;
            selection.fileName = QStringLiteral("Practical completion.pdf");
            selection.bytes = livePdf;
            co_return selection;
        };
        return s;
    }

    // Gives the flow up to 50 rounds of queued work to show its dialog, and returns null if it
    // never does.
    DefectsWorkflowDialog *shownDialog() {
        for (int i = 0; i < 50; ++i) {
            testing::runQueuedWork();
            for (DefectsWorkflowDialog *dialog : screen->findChildren<DefectsWorkflowDialog *>()) {
                if (dialog->isVisible()) {
                    return dialog;
                }
            }
        }
        return nullptr;
    }

    // Filled in by hand, not read from the backend. Setting the status here changes nothing in the
    // stored project.
    Project projectOf(const QString &projectId, const QString &name) {
        Project project;
        project.id = projectId;
        project.projectName = name;
        project.status = ProjectStatus::defectsPeriod;
        return project;
    }

private Q_SLOTS:
    void initTestCase() {
        PELLORIN_NEED_TEST_BACKEND();
        const QString adminEmail = uniqueEmail("defects.admin");
        const QString outsiderEmail = uniqueEmail("defects.outsider");
        QByteArray adminToken;
        QString adminId;
        std::tie(adminToken, adminId) =
            b.signUp(adminEmail, {{"full_name", "Ada Admin"}, {"business_name", "Yard Co"}});
        workspaceId = b.workspaceOf(adminToken);
        // Signed up with a different business, so its client stands outside the admin's company in
        // the file checks.
        b.signUp(outsiderEmail, {{"full_name", "Otto Other"}, {"business_name", "Other Co"}});
        adminClient = liveClient(adminEmail);
        outsiderClient = liveClient(outsiderEmail);
        files = std::make_unique<project_events::ProjectEventCorrespondenceRepository>(*adminClient);
        outsiderFiles = std::make_unique<project_events::ProjectEventCorrespondenceRepository>(*outsiderClient);
        // Points the app at the temporary folder before the storage is built.
        detail::resetAppPlatform(machine.path());
        auto remote = std::make_shared<ClientProjectDataRemote>(*adminClient);
        auto texts = std::make_shared<QHash<QString, QString>>();
        storage = std::make_unique<DefectsWorkflowStorage>(
            remote, sharedDefectsDocumentSync(std::make_shared<ClientAccountsBackend>(*adminClient)),
            testing::memoryTextStore(texts));
    }
    void init() {
        screen = std::make_unique<QWidget>();
        screen->resize(900, 700);
        screen->show();
    }
    void cleanup() { screen.reset(); }
    // Lets go of the temporary folder while it still exists; machine is destroyed only with the
    // test object.
    void cleanupTestCase() { detail::resetAppPlatform({}); }

    void correspondenceFiles() {
        const QString projectId = newProject("Letters Yard");
        // The outer blanks are trimmed and each run of other unsuitable characters becomes one
        // hyphen: the blank and bracket before "final" give one, the closing bracket another,
        // hence "final-.pdf".
        const QString first =
            waitForTask(files->uploadPdf(livePdf, "completion-evidence", " Letter to client (final).pdf ", projectId));
        const QString second =
            waitForTask(files->uploadPdf(livePdf, "completion-evidence", "Letter to client (final).pdf", projectId));
        QVERIFY(first.startsWith(projectId + "/completion-evidence/"));
        QVERIFY(first.endsWith("-Letter-to-client-final-.pdf"));
        // Both names are the same once trimmed, so the part in front of the name has to keep the
        // second upload from landing on the first.
        QVERIFY(first != second);
        QVERIFY(downloads(*files, first));

        // Another company neither reads, adds nor removes.
        QVERIFY(!downloads(*outsiderFiles, first));
        QVERIFY_THROWS_EXCEPTION(
            std::exception, waitForTask(outsiderFiles->uploadPdf(livePdf, "completion-evidence", "x.pdf", projectId)));
        // The backend may answer with an error or quietly remove nothing, and both are accepted.
        // What counts is the next check, that the owner can still download the file.
        try {
            waitForTask(outsiderFiles->deleteFiles({first}));
        } catch (const std::exception &) { }
        QVERIFY(downloads(*files, first));

        // Blank entries are dropped and must not stop the valid path beside them from being
        // removed. The second file shows that nothing else goes with it.
        waitForTask(files->deleteFiles({"  ", "", first}));
        QVERIFY(!downloads(*files, first));
        QVERIFY(downloads(*files, second));
        waitForTask(files->deleteFiles({" "})); // nothing to send
        // Nothing usable is left of this name, so the fixed fallback is taken instead of an empty
        // one.
        QCOMPARE(project_events::ProjectEventCorrespondenceRepository::safeFileName("%%%"),
                 QStringLiteral("contract-correspondence.pdf"));
    }

    void cancelledUploadsLeaveTheBucket() {
        const QString projectId = newProject("Cancel Yard");
        auto flow = changeDefectsWorkflow(screen.get(), projectOf(projectId, "Cancel Yard"), {}, 0, liveServices());
        DefectsWorkflowDialog *dialog = shownDialog();
        QVERIFY(dialog);
        waitForTask(dialog->addHandoverDocument());
        waitForTask(dialog->addHandoverDocument());
        // Copied while the dialog is open, since it should not be used once the flow has finished.
        const QStringList uploaded = dialog->uploadedPaths();
        QCOMPARE(uploaded.size(), 2);
        // Shows that the upload reached the bucket; without it the failed downloads after the
        // cancel would prove little.
        QVERIFY(downloads(*files, uploaded.first()));
        dialog->cancelButton()->click();
        waitForTask(std::move(flow));
        QVERIFY(!downloads(*files, uploaded.at(0)));
        QVERIFY(!downloads(*files, uploaded.at(1)));
        // Cancelling must not write a stage either, and a missing row reads as the default state.
        QCOMPARE(storedWorkflow(projectId), DefectsWorkflowState{});
    }

    void completionStoresAndCompletes() {
        const QString projectId = newProject("Complete Yard");
        auto flow = changeDefectsWorkflow(screen.get(), projectOf(projectId, "Complete Yard"), {}, 0, liveServices());
        DefectsWorkflowDialog *dialog = shownDialog();
        QVERIFY(dialog);
        // The project has no evidence yet, so saving becomes possible only after the upload that
        // follows.
        dialog->setStage(DefectsWorkflowStage::completed);
        waitForTask(dialog->addHandoverDocument());
        dialog->saveButton()->click();
        waitForTask(std::move(flow));
        // Saving the workflow as completed must also move the project itself, which is checked in
        // its own row.
        QCOMPARE(projectStatus(projectId), QStringLiteral("Completed"));
        const DefectsWorkflowState stored = storedWorkflow(projectId);
        QCOMPARE(stored.stage, DefectsWorkflowStage::completed);
        QCOMPARE(stored.handoverDocuments.size(), 1);
        // After a success the upload is kept, and the stored path must lead to the file.
        QVERIFY(downloads(*files, stored.handoverDocuments.first().storagePath));
        QCOMPARE(TransientMessage::current(screen.get())->text(),
                 QStringLiteral("Complete Yard completed and removed from the Defects section."));
    }

    void refusedCompletionKeepsTheEarlierState() {
        const QString projectId = newProject("Refused Yard");
        DefectsWorkflowState earlier;
        earlier.stage = DefectsWorkflowStage::snaggingArranged;
        earlier.scheduledDate = QDate(2026, 3, 5);
        // Written straight to the storage, so the earlier state is really there before the flow
        // starts. The same value is handed to the flow as the state to put back.
        waitForTask(storage->saveDefectsWorkflowJson(
            projectId, QString::fromUtf8(QJsonDocument(earlier.toJson()).toJson(QJsonDocument::Compact))));
        auto flow =
            changeDefectsWorkflow(screen.get(), projectOf(projectId, "Refused Yard"), earlier, 0, liveServices(true));
        DefectsWorkflowDialog *dialog = shownDialog();
        QVERIFY(dialog);
        dialog->setStage(DefectsWorkflowStage::completed);
        waitForTask(dialog->addHandoverDocument());
        // Taken before the click, because the flow closes the dialog and then removes this file.
        const QString uploaded = dialog->uploadedPaths().value(0);
        dialog->saveButton()->click();
        waitForTask(std::move(flow));
        QVERIFY(!downloads(*files, uploaded));
        // The whole earlier state, stage and date included, must be in the storage after the
        // refusal.
        QCOMPARE(storedWorkflow(projectId), earlier);
        QVERIFY(projectStatus(projectId) != QLatin1String("Completed"));
        // The reason given by the refusal reaches the user word for word, not the general message
        // about the connection.
        QCOMPARE(TransientMessage::current(screen.get())->text(),
                 QStringLiteral("The client has not signed the certificate."));
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestDefectsWorkflowLive)
#include "test_defects_workflow_live.moc"
