// The records register page against the test backend: switching tabs, filtering RFIs, a status
// change and a delete whose sibling is renumbered, all through the member's own session.

#include "async/wait_for.h"
#include "backend_http.h"
#include "core/platform/app_settings.h"
#include "model/records/data/project_action_items_repository.h"
#include "live_backend.h"
#include "register_page_harness.h"

#include <QPushButton>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::project_records;
using namespace pellorin::testing;

namespace {

// Drives the register page over a live session and checks what it did twice over, on the page's
// own header and rows and in the stored rows read straight from the backend. Both tests use the
// account and project made in initTestCase, each with its own client and page. Records left by the
// first test stay in the project, so the second counts just the rows with the checklist source.
class TestRegisterLive : public QObject {
    Q_OBJECT

    BackendHttp b;
    QTemporaryDir dir;
    // The token from the sign-up, sent with the direct requests. The page has a session of its
    // own, opened from adminEmail.
    QByteArray admin;
    QString adminEmail, workspaceId, projectId;

    // Sends a new request on each call, which lets the QTRY macros poll it. A missing row gives an
    // empty object: its fields read as empty text, and isEmpty() is how the test sees that a
    // delete has arrived.
    QJsonObject storedRecord(const QString &id) {
        const Reply reply = b.get("/rest/v1/project_action_items?id=eq." + id, admin);
        return reply.rows().isEmpty() ? QJsonObject() : reply.rows().first().toObject();
    }

private Q_SLOTS:
    void initTestCase() {
        PELLORIN_NEED_TEST_BACKEND();
        detail::resetAppPlatform(dir.path());
        adminEmail = uniqueEmail("register.admin");
        QString adminId;
        std::tie(admin, adminId) =
            b.signUp(adminEmail, {{"full_name", "Rita Register"}, {"business_name", "Reg Build"}});
        QVERIFY(!admin.isEmpty());
        workspaceId = b.workspaceOf(admin);
        const Reply p = b.send(
            "POST", "/rest/v1/projects?select=id",
            QJsonObject{{"workspace_id", workspaceId}, {"project_name", "Reg Yard"}, {"status", "Planned"}}, admin);
        // Checked before the first row is read, as a refused insert would have no row to take the
        // id from.
        QCOMPARE(p.status, 201);
        projectId = p.rows().first()["id"].toString();
    }
    void cleanupTestCase() { detail::resetAppPlatform({}); }

    void switchFilterCloseAndDelete() {
        auto client = liveClient(adminEmail);
        auto remote = std::make_shared<ClientActionRecordsRemote>(*client);
        RegisterPageHarness harness(remote);
        // Taken from the harness's own container, so the records are created through the same
        // providers the page uses.
        const auto repository = harness.container.read(projectActionItemsRepositoryProvider);
        QVERIFY(repository);
        const QDate today = QDate::currentDate();
        QStringList ids;
        for (int i = 1; i <= 3; ++i) {
            ProjectActionItem rfi;
            rfi.id = QStringLiteral("live-rfi-%1").arg(i);
            rfi.projectId = projectId;
            rfi.workspaceId = workspaceId;
            rfi.category = QStringLiteral("RFI");
            rfi.title = QStringLiteral("Query %1").arg(i);
            // Padded to three digits, so 1 gives "RFI-001". The renumbering check at the end
            // relies on this form.
            rfi.reference = QStringLiteral("RFI-%1").arg(i, 3, 10, QLatin1Char('0'));
            rfi.raisedAt = *Instant::parse(today.toString(Qt::ISODate));
            // The first RFI is due two days ago and the other two in ten days, which makes exactly
            // one of them overdue.
            rfi.dueAt = Instant::parse(today.addDays(i == 1 ? -2 : 10).toString(Qt::ISODate));
            // The ids the repository returned are kept, since the backend replaces the "live-rfi"
            // ones.
            ids << async::waitForTask(repository->create(rfi)).id;
        }
        // A record of another kind: it counts in the opening total of 4 but not in the 3 of the
        // RFIs tab.
        ProjectActionItem note;
        note.id = QStringLiteral("live-note-1");
        note.projectId = projectId;
        note.workspaceId = workspaceId;
        note.category = QStringLiteral("Site note");
        note.title = QStringLiteral("Gate left open");
        async::waitForTask(repository->create(note));

        harness.open(std::nullopt, projectId, workspaceId);
        QTRY_VERIFY_WITH_TIMEOUT(harness.registerList(), 10000);
        // The page opens without a section and shows a total alone, although one RFI is late. The
        // overdue figure is expected once the RFIs tab is chosen.
        QCOMPARE(harness.registerList()->headerCounts(), QStringList{"4 total"});

        harness.find<QPushButton>(QStringLiteral("record-tab-RFIs"))->click();
        QTRY_COMPARE(harness.page->sectionLabel(), QStringLiteral("RFIs"));
        // The filter buttons come with the new section, so the test waits for one before clicking
        // it.
        QTRY_VERIFY(harness.find<QPushButton>(QStringLiteral("workflow-filter-Overdue")));
        harness.find<QPushButton>(QStringLiteral("workflow-filter-Overdue"))->click();
        QTRY_COMPARE(harness.registerList()->headerCounts(), (QStringList{"1 total", "1 overdue"}));
        harness.find<QPushButton>(QStringLiteral("workflow-filter-All"))->click();
        QTRY_COMPARE(harness.registerList()->headerCounts(), (QStringList{"3 total", "1 overdue"}));

        // Day groups start closed, so a row can be found only after its day is opened.
        harness.expandDays();
        QTRY_VERIFY(harness.row(ids[0]));
        harness.chooseStatus(ids[0], QStringLiteral("Closed"));
        QTRY_COMPARE_WITH_TIMEOUT(storedRecord(ids[0])["status"].toString(), QStringLiteral("Closed"), 10000);
        // Read without waiting once the status has arrived, so the closing time must be stored
        // together with the status.
        QVERIFY(!storedRecord(ids[0])["closed_at"].toString().isEmpty());
        // A closed RFI stays in the total of 3 but is no longer counted as overdue, although its
        // due date is still past.
        QTRY_COMPARE_WITH_TIMEOUT(harness.registerList()->headerCounts(), (QStringList{"3 total", "0 overdue"}), 10000);

        QTRY_VERIFY(harness.row(ids[1]));
        harness.deleteRow(ids[1]);
        QTRY_VERIFY_WITH_TIMEOUT(storedRecord(ids[1]).isEmpty(), 10000);
        // Deleting the second RFI moves the third from RFI-003 to RFI-002, while the one before
        // the gap keeps RFI-001.
        QTRY_COMPARE_WITH_TIMEOUT(storedRecord(ids[2])["reference"].toString(), QStringLiteral("RFI-002"), 10000);
        QCOMPARE(storedRecord(ids[0])["reference"].toString(), QStringLiteral("RFI-001"));
        QTRY_COMPARE_WITH_TIMEOUT(harness.registerList()->headerCounts(), (QStringList{"2 total", "0 overdue"}), 10000);
    }

    // The backend gives inserted rows ids of its own: the second apply knows the entries by the
    // creation ids the rows carry.
    void checklistAppliedTwiceCreatesOnce() {
        auto client = liveClient(adminEmail);
        RegisterPageHarness harness(std::make_shared<ClientActionRecordsRemote>(*client));
        harness.open(QStringLiteral("Actions"), projectId, workspaceId);
        QTRY_VERIFY_WITH_TIMEOUT(harness.registerList(), 10000);
        const QList<project_records::ChecklistEntry> entries{
            {"scaffold", "Scaffold tags checked", QStringLiteral("Action")},
            {"roof", "Roof condition survey", QStringLiteral("Site survey")}};
        // Counts by project and source rather than by title, so the answer holds after the rows
        // are renamed.
        const auto countChecklistRows = [this] {
            return b
                .get("/rest/v1/project_action_items?project_id=eq." + projectId +
                         "&source=eq.Company%20checklist%20template",
                     admin)
                .rows()
                .size();
        };
        async::waitForTask(harness.page->importChecklistEntries(entries));
        QCOMPARE(countChecklistRows(), 2);
        // Renamed on site, so only their creation ids still tie them to the template.
        const Reply renamed = b.send("PATCH",
                                     "/rest/v1/project_action_items?project_id=eq." + projectId +
                                         "&source=eq.Company%20checklist%20template",
                                     QJsonObject{{"title", "Renamed on site"}}, admin);
        // An update may answer 200 or 204, so the whole 2xx range passes. A refused rename would
        // leave the titles matching and prove nothing.
        QVERIFY(renamed.status >= 200 && renamed.status < 300);
        async::waitForTask(harness.page->importChecklistEntries(entries));
        // Still 2. Matching by title would have found neither entry and made the count 4.
        QCOMPARE(countChecklistRows(), 2);
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestRegisterLive)
#include "test_register_live.moc"
