// A project's reports page against the test backend: a member opens it, issues the potential event
// record of an early warning from its register, and the log read again holds the issue.

#include "async/wait_for.h"
#include "backend_http.h"
#include "core/platform/app_settings.h"
#include "core/session/backend_client_provider.h"
#include "model/records/data/project_action_items_providers.h"
#include "features/reports/presentation/project_reports_page.h"
#include "live_backend.h"
#include "shared/kit/buttons.h"
#include "state/provider_scope.h"

#include <QApplication>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTimer>

#include "composed_app.h"
#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::reports;
using namespace pellorin::testing;

namespace {

// Drives a real ProjectReportsPage in a composed AppContainer and checks results both on the page
// and by querying the backend directly. initTestCase creates one account, workspace and project,
// overrides the container's backend client and binds the page's sources with two steps faked: the
// delay document and the PDF preview. Both tests share that project, the container, the window and
// the preview counter, while each makes and deletes its own page. Qt Test runs the slots in
// declaration order, and the log test expects an empty export log, so no test that records an
// issue for this project may come before it.
QCoro::Task<std::optional<QString>> noDelayDocument() { co_return std::nullopt; }

// Finishes without waiting, so the page can go straight on to logging. The counter is taken by
// value, which keeps it alive in the coroutine frame.
QCoro::Task<> previewClosed(std::shared_ptr<int> previews) {
    ++*previews;
    co_return;
}

class TestProjectReportsPageLive : public QObject {
    Q_OBJECT

    BackendHttp b;
    QTemporaryDir dir;
    QString workspaceId, projectId, email;
    // Declared before the container and the window, so that members destroyed in reverse order
    // never leave the container holding a dead client pointer.
    std::unique_ptr<backend::BackendClient> client;
    std::unique_ptr<testing::AppContainer> container;
    std::unique_ptr<QWidget> window;
    std::shared_ptr<int> previews = std::make_shared<int>(0);

private Q_SLOTS:
    void initTestCase() {
        PELLORIN_NEED_TEST_BACKEND();
        // The temporary directory is handed over before initialisation, so the order of these two
        // calls matters.
        pellorin::detail::resetAppPlatform(dir.path());
        async::waitForTask(initialiseAppPlatform());
        email = uniqueEmail("reports.admin");
        QByteArray token;
        QString userId;
        std::tie(token, userId) = b.signUp(email, {{"full_name", "Rhea Reports"}, {"business_name", "Report Build"}});
        workspaceId = b.workspaceOf(token);
        const Reply project = b.send("POST", "/rest/v1/projects?select=id",
                                     QJsonObject{{"workspace_id", workspaceId}, {"project_name", "Quay Works"}}, token);
        // 201 is HTTP's "Created". With any other status the setup stops here, and Qt Test then
        // runs none of the test functions, so an unusable project id is never used.
        QCOMPARE(project.status, 201);
        projectId = project.rows().first()["id"].toString();
        client = liveClient(email);
        container = std::make_unique<testing::AppContainer>();
        // The provider gets a plain pointer and does not own the client, so the client has to
        // outlive the container.
        backend::BackendClient *raw = client.get();
        container->overrideProvider(backendClientProvider,
                                    state::Provider<backend::BackendClient *>([raw](state::Ref &) { return raw; }));
        // Everything is the app's but the preview, which a test cannot close.
        ProjectReportSources sources = ProjectReportSources::of(*container);
        sources.loadDelayStateJson = [](QString) { return noDelayDocument(); };
        // A local copy lets the lambda own a share of the counter instead of capturing this.
        const std::shared_ptr<int> counted = previews;
        sources.previewPdf = [counted](QByteArray) { return previewClosed(counted); };
        // Binding follows the two replacements and precedes the making of a page, so pages work
        // with the faked steps.
        bindPort(*container, projectReportSourcesPort, sources);
        window = std::make_unique<QWidget>();
        state::attachProviderContainer(window.get(), container.get());
        window->resize(1280, 900);
        window->show();
    }
    // The window goes first because the container is attached to it, then the container, which
    // still holds the client's raw pointer.
    void cleanupTestCase() {
        window.reset();
        container.reset();
        pellorin::detail::resetAppPlatform({});
    }

    void aPotentialEventRecordIsLoggedAsTheFirstIssue() {
        const std::shared_ptr<ProjectActionItemsRepository> records =
            container->read(projectActionItemsRepositoryProvider);
        QVERIFY(records);
        ProjectActionItem warning;
        // Microseconds in the id keep it distinct from rows that earlier runs left on the same
        // backend.
        warning.id = QStringLiteral("reports-live-") + QString::number(Instant::now().utcMicroseconds());
        warning.projectId = projectId;
        warning.workspaceId = workspaceId;
        // The category is what brings this record into the register: neither the title nor the
        // client name has early warning wording.
        warning.category = QStringLiteral("Early warning");
        warning.title = QStringLiteral("Steel delivery may slip");
        warning.ownerName = QStringLiteral("Cleo Client");
        // The record must be stored before the page is made, so that the page's first load can
        // find it.
        async::waitForTask(records->create(warning));

        auto *page = new ProjectReportsPage({projectId, QStringLiteral("commercial"), std::nullopt}, window.get());
        page->resize(window->size());
        page->show();
        QWidget *panel = nullptr;
        // The assignment sits inside the retried condition, so the lookup is repeated until the
        // register appears. The long timeouts leave room for network reads.
        QTRY_VERIFY_WITH_TIMEOUT((panel = page->findChild<QWidget *>(QStringLiteral("potentialEventRegister"))), 15000);
        PellorinButton *button = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((button = panel->findChild<PellorinButton *>(QStringLiteral("recordPdf"))), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(page->reportExportLog().isData(), 15000);
        // An empty log before the click proves that the entry read later comes from this click,
        // and makes "Issue 1" the expected label.
        QVERIFY(page->reportExportLog().value().isEmpty());
        button->click();
        QTRY_COMPARE_WITH_TIMEOUT(*previews, 1, 30000);
        // The log may be loading again after the issue, so value() is asked for only once isData()
        // holds.
        QTRY_VERIFY_WITH_TIMEOUT(page->reportExportLog().isData() && !page->reportExportLog().value().isEmpty(), 15000);
        const ReportExportLogEntry entry = page->reportExportLog().value().first();
        QCOMPARE(entry.reportType, QStringLiteral("Potential Event Record"));
        QCOMPARE(entry.revisionLabel(), QStringLiteral("Issue 1"));
        // The record has no reference of its own, so only the part after the separator is
        // compared.
        QVERIFY2(entry.title.endsWith(QStringLiteral(" - Steel delivery may slip")), qPrintable(entry.title));
        QCOMPARE(entry.issuedTo, std::optional<QString>(QStringLiteral("Cleo Client")));
        // The issue went up to the company's log.
        QTRY_COMPARE_WITH_TIMEOUT(
            b.get("/rest/v1/report_exports?select=id&project_id=eq." + projectId, b.serviceKey).rows().size(),
            qsizetype(1), 15000);
        delete page;
    }

    // Deleting a visit from the site visit history removes its report record alone: the note linked
    // to it stays in the project's records.
    void deletingAVisitReportKeepsItsNotes() {
        const std::shared_ptr<ProjectActionItemsRepository> records =
            container->read(projectActionItemsRepositoryProvider);
        // One stamp serves both records, which keeps the pair distinct from earlier runs.
        const QString stamp = QString::number(Instant::now().utcMicroseconds());
        ProjectActionItem visit;
        visit.id = QStringLiteral("visit-live-") + stamp;
        visit.projectId = projectId;
        visit.workspaceId = workspaceId;
        visit.category = QStringLiteral("Site meeting report");
        visit.title = QStringLiteral("Week 4 - Progress meeting");
        visit.tags = {QStringLiteral("site-report")};
        async::waitForTask(records->create(visit));
        ProjectActionItem note;
        note.id = QStringLiteral("visit-note-live-") + stamp;
        note.projectId = projectId;
        note.workspaceId = workspaceId;
        note.category = QStringLiteral("Site note");
        note.title = QStringLiteral("Scaffold checked");
        // The link is the visit's id inside the tag: visit "visit-live-17" gives the note the tag
        // "site-report:visit-live-17".
        note.tags = {QStringLiteral("site-report:") + visit.id};
        async::waitForTask(records->create(note));
        // The container may still hold the list the other test's page read, which lacks these two
        // records.
        container->invalidate(projectActionItemsProvider(projectId));

        auto *page = new ProjectReportsPage({projectId, std::nullopt, std::nullopt}, window.get());
        page->resize(window->size());
        page->show();
        QTRY_VERIFY_WITH_TIMEOUT(page->findChild<QWidget *>(QStringLiteral("siteVisitHistoryRow")), 15000);

        // deleteVisitReport waits for an answer while waitForTask blocks this function, so the
        // confirmation has to be pressed from a timer started beforehand. It repeats because the
        // dialog does not exist yet at the first ticks.
        auto *answer = new QTimer(page);
        answer->setInterval(5);
        connect(answer, &QTimer::timeout, answer, [answer] {
            // The search covers the whole application, so it does not depend on which window owns
            // the dialog.
            for (QWidget *widget : QApplication::allWidgets()) {
                if (widget->objectName() != QStringLiteral("deleteSiteVisitReport") || !widget->isVisible()) {
                    continue;
                }
                for (PellorinButton *button : widget->findChildren<PellorinButton *>()) {
                    if (button->text() == QStringLiteral("Delete report")) {
                        // Stopping before the click keeps a later tick from pressing again while
                        // the click is being handled.
                        answer->stop();
                        button->click();
                        return;
                    }
                }
            }
        });
        answer->start();
        async::waitForTask(page->deleteVisitReport(visit));
        // Both ids are asked for directly at the backend, so one row with the note's id proves
        // that the visit went and the note stayed.
        const QJsonArray left = b.get("/rest/v1/project_action_items?select=id&project_id=eq." + projectId +
                                          "&id=in.(" + visit.id + "," + note.id + ")",
                                      b.serviceKey)
                                    .rows();
        QCOMPARE(left.size(), 1);
        QCOMPARE(left.first()["id"].toString(), note.id);
        // This project has had just one visit, so finding no history row at all means the page has
        // dropped it.
        QTRY_VERIFY_WITH_TIMEOUT(!page->findChild<QWidget *>(QStringLiteral("siteVisitHistoryRow")), 15000);
        delete page;
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestProjectReportsPageLive)
#include "test_project_reports_page_live.moc"
