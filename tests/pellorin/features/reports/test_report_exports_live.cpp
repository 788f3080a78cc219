// The report export log against the test backend: an entry's PDF and row go up, a retry writes only
// the row, a foreign object leaves a reduced row that reads back whole, rows come 500 a page, and
// the database keeps each company's rows, each author's rows and the commercial reports to the
// members they belong to.

#include "model/report_log/data/report_export_remote.h"
#include "model/report_log/data/report_export_upload.h"

#include "async/wait_for.h"
#include "backend/errors.h"
#include "backend_http.h"
#include "core/values/digest.h"
#include "live_backend.h"

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::testing;
using async::waitForTask;

namespace {

// The app's remote, counting the pages it reads.
class CountingRemote : public ClientReportExportRemote {
public:
    using ClientReportExportRemote::ClientReportExportRemote;
    // Rises by one for each readPage call, whatever it returns, so a read that yields no rows
    // counts too.
    int pages = 0;
    // The count goes up before the await, so a read that throws is still counted. The arguments
    // are taken by value because a coroutine may suspend, and its frame must own them until it
    // resumes.
    QCoro::Task<QJsonArray> readPage(QString columns, QString projectId, qint64 from, qint64 to) override {
        ++pages;
        co_return co_await ClientReportExportRemote::readPage(columns, projectId, from, to);
    }
};

// The slots run in declaration order against one workspace and one project, and the rows they
// write pile up there. That is why they look for their own entries by id instead of checking
// totals; the paging test, which needs an exact total, makes a project of its own.
class TestReportExportsLive : public QObject {
    Q_OBJECT

    BackendHttp b;
    QString workspaceId, projectId, adminId, adminEmail, managerEmail, viewerEmail, outsiderEmail;
    // Held for the whole run because the administrator's remotes in every slot are built from it.
    std::unique_ptr<backend::BackendClient> adminClient;
    int issued = 0;

    // Builds an entry in memory only; nothing reaches the backend until a test syncs or uploads
    // it. The bytes tell entries apart, and the type matters only to the commercial report test.
    ReportExportLogEntry entry(const QByteArray &bytes, const QString &type = QStringLiteral("Programme")) {
        ReportExportDraft draft;
        draft.pdfBytes = bytes;
        draft.fileName = QStringLiteral("Programme (rev A).pdf");
        draft.projectId = projectId;
        draft.workspaceId = workspaceId;
        draft.reportType = type;
        draft.title = type + QStringLiteral(" PDF");
        // The counter is raised before use, so the first entry carries REF-1 and the next REF-2.
        draft.reference = QStringLiteral("REF-%1").arg(++issued);
        draft.revisionReference = QStringLiteral("Rev A");
        draft.revisionSequence = 1;
        draft.periodEnd = reportPeriodInstant(QDate(2026, 5, 31));
        return ReportExportLogEntry::create(draft);
    }
    // Asks with the service key instead of a member's token, so the result does not hang on what a
    // signed-in member may read. It matches on client_entry_id, so a row without that column
    // filled is not found.
    QJsonArray rowsOf(const QString &entryId) {
        return b
            .get("/rest/v1/report_exports?select=id,storage_path,created_by&client_entry_id=eq." + entryId,
                 b.serviceKey)
            .rows();
    }
    // Returns the new project's id, or an empty string for any status other than 201.
    QString newProject(const QString &name) {
        const Reply project = b.send("POST", "/rest/v1/projects",
                                     QJsonObject{{"workspace_id", workspaceId}, {"project_name", name}}, b.serviceKey);
        return project.status == 201 ? project.rows().first()["id"].toString() : QString();
    }

private Q_SLOTS:
    // Order matters here: the sign-up gives the token that finds the workspace, the workspace is
    // needed for the joins and the project, and the project for the assignment. A failed check
    // here keeps Qt Test from running the other slots.
    void initTestCase() {
        PELLORIN_NEED_TEST_BACKEND();
        adminEmail = uniqueEmail("rel.admin");
        managerEmail = uniqueEmail("rel.manager");
        viewerEmail = uniqueEmail("rel.viewer");
        outsiderEmail = uniqueEmail("rel.outsider");
        QByteArray adminToken;
        std::tie(adminToken, adminId) =
            b.signUp(adminEmail, {{"full_name", "Ada Admin"}, {"business_name", "Log Build"}});
        workspaceId = b.workspaceOf(adminToken);
        QVERIFY(!b.join(adminId, workspaceId, managerEmail, "Max Manager", "manager").first.isEmpty());
        const auto viewer = b.join(adminId, workspaceId, viewerEmail, "Vic Viewer", "user");
        QVERIFY(!viewer.first.isEmpty());
        // The outsider signs up with a separate business and is never joined to the workspace,
        // which makes this account the other company in the access test.
        QVERIFY(!b.signUp(outsiderEmail, {{"full_name", "Otto Outsider"}, {"business_name", "Other Build"}})
                     .first.isEmpty());
        projectId = newProject("Log Yard");
        QVERIFY(!projectId.isEmpty());
        // The viewer reaches the project by an assignment without commercial figures.
        const QJsonObject assignment{{"project_id", projectId},
                                     {"workspace_id", workspaceId},
                                     {"member_id", b.memberRowOf(viewer.second)},
                                     {"can_view", true}};
        // Sent with the administrator's own token, not the service key, so the assignment is made
        // as that member.
        QCOMPARE(b.send("POST", "/rest/v1/project_assignments", assignment, adminToken).status, 201);
        adminClient = liveClient(adminEmail);
    }

    void uploadWritesObjectAndRowAndARetryOnlyTheRow() {
        auto remote = std::make_shared<ClientReportExportRemote>(*adminClient);
        const ReportExportLogEntry first = entry("%PDF-first");
        const auto uploaded = waitForTask(reportexportupload::syncEntry(remote, first));
        QVERIFY(uploaded && uploaded->remoteId && uploaded->hasRemotePdfCopy());
        // The path is project id, entry id, then a cleaned file name: in "Programme (rev A).pdf"
        // the space and bracket together become one hyphen, as do the inner space and the closing
        // bracket, giving "Programme-rev-A-.pdf".
        QCOMPARE(*uploaded->remoteStoragePath, projectId + "/" + first.id + QStringLiteral("/Programme-rev-A-.pdf"));
        QCOMPARE(waitForTask(remote->downloadPdf(*uploaded->remoteStoragePath)), QByteArray("%PDF-first"));
        const QJsonArray rows = rowsOf(first.id);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0]["id"].toString(), *uploaded->remoteId);

        // The PDF went up but the row write failed: the retry finds the same bytes and writes the row.
        const ReportExportLogEntry second = entry("%PDF-second");
        // Stores the object at the very path syncEntry will use, and writes no row, which is the
        // state a half-finished sync leaves behind.
        waitForTask(remote->uploadPdf(reportexportupload::pdfStoragePath(second), "%PDF-second"));
        const auto retried = waitForTask(reportexportupload::syncEntry(remote, second));
        QVERIFY(retried && retried->hasRemotePdfCopy());
        QCOMPARE(rowsOf(second.id).size(), 1);

        const QList<ReportExportLogEntry> read = waitForTask(reportexportupload::loadRemote(remote, projectId));
        QStringList ids;
        for (const ReportExportLogEntry &each : read) {
            ids << each.id;
        }
        QVERIFY(ids.contains(first.id) && ids.contains(second.id));
        // The ids were gathered in the order of the list, so the index fits both, and the check
        // above has already ruled out -1.
        const ReportExportLogEntry back = read[ids.indexOf(first.id)];
        QCOMPARE(back.fileSha256, first.fileSha256);
        QCOMPARE(back.revisionLabel(), QStringLiteral("Rev A"));
        QCOMPARE(back.periodEnd, first.periodEnd);
    }

    void objectWithOtherBytesLeavesAReducedRow() {
        auto remote = std::make_shared<ClientReportExportRemote>(*adminClient);
        const ReportExportLogEntry issue = entry("%PDF-mine");
        // Occupies the entry's path with different bytes, so the sync cannot count that object as
        // its own PDF. It must still succeed and return a remote id.
        waitForTask(remote->uploadPdf(reportexportupload::pdfStoragePath(issue), "%PDF-not-mine"));
        const auto written = waitForTask(reportexportupload::syncEntry(remote, issue));
        QVERIFY(written && written->remoteId);
        QVERIFY(!written->hasRemotePdfCopy());
        const QJsonArray rows = rowsOf(issue.id); // a reduced row has no entry id column
        QCOMPARE(rows.size(), 0);

        const QList<ReportExportLogEntry> read = waitForTask(reportexportupload::loadRemote(remote, projectId));
        // The entry's own id has to come back from the reduced row, although the query on
        // client_entry_id just found nothing.
        const auto found = std::find_if(read.cbegin(), read.cend(),
                                        [&](const ReportExportLogEntry &each) { return each.id == issue.id; });
        QVERIFY(found != read.cend());
        QCOMPARE(found->title, issue.title);
        QCOMPARE(found->reference, issue.reference);
        QCOMPARE(found->fileSha256, issue.fileSha256);
        QCOMPARE(found->remoteId, written->remoteId);
        QVERIFY(!found->hasRemotePdfCopy());
    }

    // A full page cannot show that it is the last. The first read brings all 500 rows and a
    // second, empty one ends the loop; with 499 rows the first page would already be short.
    void fiveHundredRowsTakeTwoReads() {
        const QString project = newProject("Busy Yard");
        QJsonArray rows;
        for (int index = 0; index < 500; ++index) {
            // Every row has the same generated_at, so time alone gives them no order; only the
            // entry id and path differ.
            rows.append(QJsonObject{{"project_id", project},
                                    {"workspace_id", workspaceId},
                                    {"report_type", "Programme"},
                                    {"client_entry_id", QStringLiteral("pdf-%1").arg(index)},
                                    {"storage_path", project + QStringLiteral("/pdf-%1/a.pdf").arg(index)},
                                    {"generated_at", "2026-01-01T00:00:00Z"},
                                    {"created_by", adminId}});
        }
        QCOMPARE(b.send("POST", "/rest/v1/report_exports", rows, b.serviceKey).status, 201);
        auto remote = std::make_shared<CountingRemote>(*adminClient);
        QCOMPARE(waitForTask(reportexportupload::loadRemote(remote, project)).size(), 500);
        QCOMPARE(remote->pages, 2);
    }

    void rowsStayWithTheirCompanyAndAuthor() {
        auto admin = std::make_shared<ClientReportExportRemote>(*adminClient);
        const auto uploaded = waitForTask(reportexportupload::syncEntry(admin, entry("%PDF-guarded")));
        QVERIFY(uploaded && uploaded->remoteId);

        auto outsiderClient = liveClient(outsiderEmail);
        ClientReportExportRemote outsider(*outsiderClient);
        // A barred read shows up as an empty page, not as an error, whereas the barred writes
        // below must throw. The administrator's row is already in the project, so empty means
        // hidden.
        QVERIFY(
            waitForTask(outsider.readPage(reportexportrows::columnLists().constLast(), projectId, 0, 499)).isEmpty());
        // The entry carries the administrator's project and workspace ids, so this is an attempt
        // to write into another company's log.
        QVERIFY_THROWS_EXCEPTION(backend::PostgrestError,
                                 waitForTask(outsider.insertRow(reportexportrows::reducedRow(entry("%PDF-x")))));
        QVERIFY_THROWS_EXCEPTION(backend::StorageError,
                                 waitForTask(outsider.uploadPdf(projectId + "/pdf-1/x.pdf", "%PDF-x")));

        // A colleague who sees the project still cannot change the administrator's row.
        auto managerClient = liveClient(managerEmail);
        ClientReportExportRemote manager(*managerClient);
        // Proves that the manager can read the project's rows, so the failed update below cannot
        // be put down to a project out of reach.
        QVERIFY(
            !waitForTask(manager.readPage(reportexportrows::columnLists().constLast(), projectId, 0, 499)).isEmpty());
        QVERIFY_THROWS_EXCEPTION(backend::PostgrestError, waitForTask(manager.updateRow(
                                                              *uploaded->remoteId, QJsonObject{{"title", "Changed"}})));
    }

    void commercialReportsStayWithTheCommercialAudience() {
        auto admin = std::make_shared<ClientReportExportRemote>(*adminClient);
        // Only the report type sets this entry apart from those of the other tests; project,
        // workspace and author are the same.
        const auto review =
            waitForTask(reportexportupload::syncEntry(admin, entry("%PDF-review", "Project Close-Out Review")));
        QVERIFY(review && review->hasRemotePdfCopy());

        auto viewerClient = liveClient(viewerEmail);
        auto viewer = std::make_shared<ClientReportExportRemote>(*viewerClient);
        const QList<ReportExportLogEntry> seen = waitForTask(reportexportupload::loadRemote(viewer, projectId));
        // This slot adds only the commercial report, so the rows seen here come from the slots
        // before it. Without this check an empty list would pass the next one.
        QVERIFY(!seen.isEmpty()); // the other reports of the project
        QVERIFY(std::none_of(seen.cbegin(), seen.cend(), [](const ReportExportLogEntry &each) {
            return each.reportType == QLatin1String("Project Close-Out Review");
        }));
        // The stored object is guarded as well as the row: knowing the exact path does not let the
        // viewer fetch the PDF.
        QVERIFY_THROWS_EXCEPTION(backend::StorageError, waitForTask(viewer->downloadPdf(*review->remoteStoragePath)));

        // The administrator still gets both row and file, so the viewer's misses come from access
        // and not from a lost upload.
        const QList<ReportExportLogEntry> all = waitForTask(reportexportupload::loadRemote(admin, projectId));
        QVERIFY(std::any_of(all.cbegin(), all.cend(), [&](const ReportExportLogEntry &each) {
            return each.id == review->id && each.hasRemotePdfCopy();
        }));
        QCOMPARE(waitForTask(admin->downloadPdf(*review->remoteStoragePath)), QByteArray("%PDF-review"));
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestReportExportsLive)
#include "test_report_exports_live.moc"
