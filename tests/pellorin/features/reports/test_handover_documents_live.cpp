// The hand-over document log against the test backend: a document uploaded from the Commercial tab
// lands in the correspondence bucket under the project's folder and in the project's defects
// workflow, and the bucket refuses a name under a project of another company.

#include "async/wait_for.h"
#include "backend_http.h"
#include "core/platform/app_settings.h"
#include "core/session/backend_client_provider.h"
#include "features/reports/presentation/handover_document_log.h"
#include "features/reports/presentation/project_reports_page.h"
#include "live_backend.h"
#include "shared/kit/buttons.h"
#include "state/provider_scope.h"

#include <QTemporaryDir>

#include "composed_app.h"
#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::reports;
using namespace pellorin::testing;

namespace {

// Stands in for the file picker and completes at once, with no dialog to close. The upload test
// compares both the name and the bytes again at its end, so change them there as well.
QCoro::Task<std::optional<PickedHandoverPdf>> chosenHandoverPdf() {
    co_return PickedHandoverPdf{QStringLiteral("Practical completion.pdf"),
                                QByteArray("%PDF-1.7 practical completion")};
}

// Returns without opening anything, so code that awaits the preview carries on at once.
QCoro::Task<> previewSkipped(QByteArray) { co_return; }

// Answers whether the call failed.
QCoro::Task<bool> refused(QCoro::Task<QString> upload) {
    bool failed = false;
    try {
        // The task is moved because a QCoro task cannot be copied. Awaiting it rethrows what the
        // upload threw, and any std::exception then counts as a refusal.
        co_await std::move(upload);
    } catch (const std::exception &) {
        failed = true;
    }
    co_return failed;
}

// Signs up two companies with a project each, then acts as the first one throughout. Two
// containers share one client: `container` serves the widgets and takes replaced ports, while
// `composed` keeps the app's own sources to read from.
class TestHandoverDocumentsLive : public QObject {
    Q_OBJECT

    BackendHttp b;
    QTemporaryDir dir;
    QString projectId, otherProjectId;
    // Both containers hand out this client as a raw pointer, so it has to outlive them. Being
    // declared first, it is destroyed after them.
    std::unique_ptr<backend::BackendClient> client;
    std::unique_ptr<testing::AppContainer> container;
    std::unique_ptr<testing::AppContainer> composed; // where the app's own sources are read
    std::unique_ptr<QWidget> window;

    // Signs up a user, looks up the workspace that came with the account and creates a project in
    // it. Any status but 201 gives an empty id, which initTestCase() checks for.
    QString projectOf(const QString &email, const QString &name) {
        QByteArray token;
        QString userId;
        std::tie(token, userId) = b.signUp(email, {{"full_name", "Hana Handover"}, {"business_name", name}});
        const QString workspaceId = b.workspaceOf(token);
        const Reply project = b.send("POST", "/rest/v1/projects?select=id",
                                     QJsonObject{{"workspace_id", workspaceId}, {"project_name", name}}, token);
        return project.status == 201 ? project.rows().first()["id"].toString() : QString();
    }

private Q_SLOTS:
    void initTestCase() {
        PELLORIN_NEED_TEST_BACKEND();
        pellorin::detail::resetAppPlatform(dir.path());
        async::waitForTask(initialiseAppPlatform());
        const QString email = uniqueEmail("handover.admin");
        projectId = projectOf(email, QStringLiteral("Dock Road"));
        otherProjectId = projectOf(uniqueEmail("handover.other"), QStringLiteral("Elsewhere Ltd"));
        QVERIFY(!projectId.isEmpty() && !otherProjectId.isEmpty());
        // Only the first account gets a client. Of the second, just the project id is kept, as the
        // target of the refused upload.
        client = liveClient(email);
        container = std::make_unique<testing::AppContainer>();
        composed = std::make_unique<testing::AppContainer>();
        backend::BackendClient *raw = client.get();
        for (testing::AppContainer *each : {container.get(), composed.get()}) {
            each->overrideProvider(backendClientProvider,
                                   state::Provider<backend::BackendClient *>([raw](state::Ref &) { return raw; }));
        }
        window = std::make_unique<QWidget>();
        state::attachProviderContainer(window.get(), container.get());
        window->resize(1280, 900);
        window->show();
    }
    void cleanupTestCase() {
        // The window goes before the container attached to it, and both containers go before the
        // client they point at.
        window.reset();
        container.reset();
        composed.reset();
        pellorin::detail::resetAppPlatform({});
    }

    void anUploadLandsInTheBucketAndTheWorkflow() {
        // The app's sources, as composed, but for the preview, which a test cannot close.
        ProjectReportSources sources = composed->read(projectReportSourcesPort);
        sources.previewPdf = previewSkipped;
        // Binding replaces the port in `container` only. The sources were read from `composed`, so
        // the page gets the real upload and download with just the preview swapped.
        bindPort(*container, projectReportSourcesPort, sources);
        bindPort(*container, handoverPdfPickerPort, HandoverPdfPicker(chosenHandoverPdf));

        // The page is a child of the window, so a check that fails and returns early still leaves
        // it an owner. On success it is deleted at the end of the test.
        auto *page = new ProjectReportsPage({projectId, QStringLiteral("commercial"), std::nullopt}, window.get());
        page->resize(window->size());
        page->show();
        CompletionHandoverDocumentLog *log = nullptr;
        // The macro evaluates its expression again until it is true, so the assignment inside
        // repeats the search until the log has been built.
        QTRY_VERIFY_WITH_TIMEOUT((log = page->findChild<CompletionHandoverDocumentLog *>()), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(log->workflow().isData(), 15000);
        // The project is new, so an empty list here means that the one document found later came
        // from this upload.
        QVERIFY(log->workflow().value().handoverDocuments.isEmpty());
        log->findChild<PellorinButton *>(QStringLiteral("handoverUploadDocument"))->click();
        ReportHandoverUploadDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = page->findChild<ReportHandoverUploadDialog *>()));
        dialog->fileButton()->click();
        // A click on a disabled button does nothing, so the test waits for the picked file to
        // enable it.
        QTRY_VERIFY(dialog->uploadButton()->isEnabled());
        dialog->uploadButton()->click();
        // isData() is tested first so that value() is read only when there is data, as the log may
        // be reloading during the wait.
        QTRY_VERIFY_WITH_TIMEOUT(log->workflow().isData() && log->workflow().value().handoverDocuments.size() == 1,
                                 30000);
        const ProjectCompletionEvidence document = log->workflow().value().handoverDocuments.first();
        QCOMPARE(document.type, CompletionEvidenceType::practicalCompletion);
        QCOMPARE(document.fileName, QStringLiteral("Practical completion.pdf"));
        QVERIFY2(document.storagePath.startsWith(projectId + QStringLiteral("/completion-evidence/")),
                 qPrintable(document.storagePath));

        // The workflow document as the backend now holds it, and the object in the bucket.
        const std::optional<QString> stored = async::waitForTask(sources.loadDefectsWorkflowJson(projectId));
        // Compares the whole entry, so each field that equality covers has to survive being stored
        // as JSON and read back.
        QCOMPARE(defectsWorkflowStateFromJson(stored).handoverDocuments, QList<ProjectCompletionEvidence>{document});
        QCOMPARE(async::waitForTask(sources.downloadCorrespondencePdf(document.storagePath, projectId)),
                 QByteArray("%PDF-1.7 practical completion"));
        delete page;
    }

    // The client is signed in as the first company, while the target project belongs to the
    // second.
    void aNameUnderAnotherCompanysProjectIsRefused() {
        const ProjectReportSources sources = composed->read(projectReportSourcesPort);
        QVERIFY(async::waitForTask(
            refused(sources.uploadCorrespondencePdf(QByteArray("%PDF-1.7 stray"), QStringLiteral("completion-evidence"),
                                                    QStringLiteral("stray.pdf"), otherProjectId))));
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestHandoverDocumentsLive)
#include "test_handover_documents_live.moc"
