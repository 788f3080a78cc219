// The report export log as kept on this computer: what a recorded PDF leaves in the app settings and
// the PDF store, what a later read gives back, and what a damaged or foreign list does to it.

#include "fake_report_export_remote.h"
#include "file_size_limit.h"

#include "model/report_log/data/report_export_log.h"
#include "model/report_log/data/report_export_upload.h"

#include "async/wait_for.h"
#include "core/platform/app_settings.h"
#include "core/values/digest.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "test_registry.h"

using namespace pellorin;
using testing::FakeReportExportRemote;
using testing::FileSizeLimit;

namespace {

// Builds the standard issue for project p1, with only the bytes, the revision and the workspace
// open to the caller. Without a revision the reference falls back to "Programme" and
// revisionReference stays empty, which makes the log number the issue itself ("Issue 2").
PdfReportExport programmePdf(const QByteArray &bytes, std::optional<QString> revision,
                             std::optional<QString> workspace = QStringLiteral("ws1")) {
    PdfReportExport pdf;
    pdf.bytes = bytes;
    pdf.fileName = QStringLiteral("programme-Riverside.pdf");
    pdf.issuedTo = QStringLiteral("Harbour Trust");
    pdf.projectId = QStringLiteral("p1");
    // Has to read `revision` before the move into revisionReference further down; after that move
    // its text can no longer be relied on.
    pdf.reference = revision.value_or(QStringLiteral("Programme"));
    pdf.reportType = QStringLiteral("Programme");
    pdf.title = QStringLiteral("Programme PDF");
    pdf.workspaceId = std::move(workspace);
    pdf.issuedBy = QStringLiteral("Northgate Build");
    pdf.periodStart = QDate(2026, 3, 2);
    pdf.periodEnd = QDate(2026, 9, 30);
    pdf.revisionReference = std::move(revision);
    return pdf;
}

// The raw JSON text of one project's list, read past the log's own parsing. A missing setting
// gives an empty string, so a check that some text is absent also passes when nothing was stored
// at all.
QString storedLog(const QString &projectId) {
    return readAppSetting(QString::fromLatin1(reportExportLogSettingsPrefix) + projectId).value_or(QString());
}

QStringList idsOf(const QList<ReportExportLogEntry> &entries) {
    QStringList ids;
    for (const ReportExportLogEntry &entry : entries) {
        ids << entry.id;
    }
    return ids;
}

// Passes no revision on purpose: the reference then serves only as the document's name, and the
// log gives the revision number. Tests that need several separate documents use a different
// reference for each.
PdfReportExport referencedPdf(const QByteArray &bytes, const QString &reference,
                              std::optional<QString> workspace = QStringLiteral("ws1")) {
    PdfReportExport pdf = programmePdf(bytes, {}, std::move(workspace));
    pdf.reportType = QStringLiteral("Progress Report");
    pdf.reference = reference;
    pdf.fileName = reference + QStringLiteral(".pdf");
    return pdf;
}

// A row as another computer of the workspace would have written it.
QJsonObject uploadedRow(const QString &rowId, const QString &entryId, const QString &title, const QString &path,
                        const QString &generatedAt) {
    // Carries no revision, fingerprint or user columns, so what a test reads back for those cannot
    // have come from this row. Project p1 and workspace ws1 are fixed to match the defaults of the
    // PDF builders.
    return QJsonObject{{"id", rowId},
                       {"client_entry_id", entryId},
                       {"project_id", "p1"},
                       {"workspace_id", "ws1"},
                       {"report_type", "Programme"},
                       {"title", title},
                       {"file_name", "remote.pdf"},
                       {"storage_path", path},
                       {"generated_at", generatedAt}};
}

// A PDF large enough for a file of its own in the PDF store, different for each `seed`.
QByteArray largePdf(char seed) { return QByteArray("%PDF-") + QByteArray(300 * 1024, seed); }

QString pdfDatabasePath() {
    return QDir(async::waitForTask(localDatabaseFactory()).directory())
        .filePath(QString::fromLatin1(reportExportPdfDatabaseName));
}

// Large PDFs lie in a folder beside the database, named after it with ".files" added. The tests
// count and remove files here directly, so the name must stay in step with the store's.
QString pdfFilesFolder() { return pdfDatabasePath() + QStringLiteral(".files"); }

// Hidden files are listed too, so a half-written file under a dotted name would also upset the
// counts. Sorting by name lets two calls be compared as whole lists; a missing folder gives an
// empty one.
QStringList keptPdfFiles() { return QDir(pdfFilesFolder()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

// Writes the entry's PDF into its record the way older copies of the log did: the bytes, however
// large, in the record itself.
void writePdfInOldForm(const QString &entryId, const QByteArray &bytes) {
    // A connection name of its own keeps this direct access apart from Qt's default connection and
    // lets it be removed by name afterwards.
    const QString connection = QStringLiteral("older-copy");
    {
        // The inner braces matter: `db` and `query` must both be destroyed before removeDatabase
        // runs, because Qt complains of a connection still in use while a handle to it exists.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(pdfDatabasePath());
        QVERIFY(db.open());
        QSqlQuery query(db);
        // The entry was normally recorded first, so its (store, key) pair already exists and the
        // conflict branch replaces kind and value in place. A plain INSERT would fail on that
        // existing key.
        QVERIFY(
            query.prepare(QStringLiteral("INSERT INTO records (store, key, kind, value) VALUES (?, ?, 1, ?) "
                                         "ON CONFLICT(store, key) DO UPDATE SET kind = 1, value = excluded.value")));
        query.addBindValue(QString::fromLatin1(reportExportPdfStoreName));
        query.addBindValue(entryId);
        query.addBindValue(bytes);
        QVERIFY(query.exec());
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
}

} // namespace

// The macro must stand at global scope, hence the unnamed namespace closed above and opened again
// below. It lets an optional QByteArray be a column type in the data-driven test of reopened
// copies.
Q_DECLARE_METATYPE(std::optional<QByteArray>)

namespace {

// QTest runs init before each test and each data row, giving it a settings folder and a fake
// backend of its own. Tests then switch the fake's `offline` and `user` to play going online or
// changing user, and compare what the log returns with the raw setting, the kept files and the
// calls the fake counted.
class TestReportExportStore : public QObject {
    Q_OBJECT

private:
    // One temporary folder for the whole run; reopenStore gives each test a subfolder, so no test
    // sees another's data.
    QTemporaryDir m_dir;
    std::shared_ptr<FakeReportExportRemote> m_remote;

    // What this returns depends on the fake's state at the moment of the call: offline it is the
    // local list, online the backend's rows are merged in, and in both cases the signed-in user
    // decides which entries show.
    QList<ReportExportLogEntry> log() {
        return async::waitForTask(loadReportExportLog(m_remote, QStringLiteral("p1")));
    }
    // One background run, waited for to its end. A run takes a limited number of entries, so a
    // test with many calls it again.
    void runUploads(const QString &workspace = QStringLiteral("ws1")) {
        async::waitForTask(syncPendingPdfReportExports(m_remote, workspace));
    }
    // Puts bytes in the PDF store without a list entry (a copy kept by an earlier version of the
    // log), before the log opens the store.
    void storeBytesOnly(const QString &entryId, const QByteArray &bytes) {
        // Goes through the same database, store and entry id as the log, so the bytes are found as
        // soon as an entry with that id turns up from elsewhere.
        store::DatabaseFactory factory = async::waitForTask(localDatabaseFactory());
        factory.open(QString::fromLatin1(reportExportPdfDatabaseName), 1)
            ->store(QString::fromLatin1(reportExportPdfStoreName))
            .putBytes(entryId, bytes);
    }

    // The settings as a fresh start of the app finds them: a folder of the test's own, opened.
    void reopenStore() {
        // The folder is named after the test function and the data row, for example
        // "rowsAreReadFiveHundredAtATime-499"; without a data row the tag is empty and the name
        // ends in "-". A second call inside the same test therefore opens the same folder again
        // and finds what was written.
        pellorin::detail::resetAppPlatform(m_dir.filePath(QString::fromLatin1(QTest::currentTestFunction()) + "-" +
                                                          QString::fromLatin1(QTest::currentDataTag())));
        // Must be finished before a test goes on, because the tests read settings with plain calls
        // that do not wait.
        async::waitForTask(initialiseAppPlatform());
    }

private Q_SLOTS:
    // Every test starts offline with user A signed in.
    void init() {
        reopenStore();
        m_remote = std::make_shared<FakeReportExportRemote>();
        // Offline, a recording stays local and pending. Tests that want an upload go online
        // themselves, before recording for the immediate upload or after it for a background run.
        m_remote->offline = true;
    }
    // Lets go of the last test's folder before m_dir, which is destroyed with the test object,
    // deletes it.
    void cleanupTestCase() { pellorin::detail::resetAppPlatform({}); }

    void recordedPdfsComeBackNewestFirstWithTheirBytes() {
        const ReportExportLogEntry first =
            async::waitForTask(recordPdfReportExport(m_remote, programmePdf("%PDF-one", "Rev A")));
        const ReportExportLogEntry second =
            async::waitForTask(recordPdfReportExport(m_remote, programmePdf("%PDF-two", {})));
        // The first issue was named "Rev A" but still took number 1 of the series, so the unnamed
        // second one becomes number 2 and is labelled "Issue 2".
        QCOMPARE(second.revisionLabel(), QStringLiteral("Issue 2"));
        QCOMPARE(second.revisionSequence, std::optional<qint64>(2));
        QCOMPARE(second.supersedesEntryId, std::optional<QString>(first.id));

        // A fresh start of the app reads what was written.
        reopenStore();
        const QList<ReportExportLogEntry> log = async::waitForTask(loadReportExportLog(m_remote, QStringLiteral("p1")));
        QCOMPARE(idsOf(log), (QStringList{second.id, first.id}));
        QCOMPARE(log[1].revisionLabel(), QStringLiteral("Rev A"));
        QVERIFY(!log[1].pdfBytes); // the list is read without the PDFs; each is read when asked for
        QCOMPARE(log[1].pdfCopy(), std::optional<QByteArray>("%PDF-one"));
        QCOMPARE(log[0].pdfCopy(), std::optional<QByteArray>("%PDF-two"));
        QCOMPARE(log[0].periodStart->calendarDate(), QDate(2026, 3, 2));
        QCOMPARE(log[0].issuedBy, std::optional<QString>("Northgate Build"));
        // Each keeps the fingerprint of its own bytes, taken beside the write, in what is answered and
        // in what is stored.
        QCOMPARE(first.fileSha256, std::optional<QString>(sha256Hex(QByteArray("%PDF-one"))));
        QCOMPARE(log[1].fileSha256, first.fileSha256);
        QCOMPARE(log[0].fileSha256, std::optional<QString>(sha256Hex(QByteArray("%PDF-two"))));
        QVERIFY(log[0].matchesPdfBytes("%PDF-two"));
        QVERIFY(!storedLog("p1").contains("%PDF")); // the list never holds the bytes
        // Works offline because the local bytes still match the fingerprint, so no download is
        // needed.
        QCOMPARE(async::waitForTask(loadPdfCopyForReportExportEntry(m_remote, log[1])),
                 std::optional<QByteArray>("%PDF-one"));
        // Both recordings were made offline, yet the project is listed once: the pending list
        // holds projects, not entries.
        QCOMPARE(pendingReportExportProjects(), QStringList{"p1"});

        // The question gives the current revision in lower case. The answer still continues the
        // recorded series in its own spelling: "rev a" leads to "Rev B".
        QCOMPARE(
            async::waitForTask(suggestNextPdfReportRevision(
                m_remote, PdfRevisionQuestion{std::nullopt, std::nullopt, "rev a", "p1", "Programme", "Programme"})),
            QStringLiteral("Rev B"));
    }

    // A PDF store an older copy wrote, the bytes in the record itself, still gives its entries their
    // PDFs; a copy kept again over it goes to a file of its own, and one kept again over a file
    // takes the earlier file's place: one file for the entry at every step.
    void pdfsKeptByOlderCopiesReadAndCopiesKeptAgainLeaveOneFile() {
        const QByteArray issued = largePdf('i');
        const ReportExportLogEntry entry =
            async::waitForTask(recordPdfReportExport(m_remote, programmePdf(issued, {})));
        // The PDF is 300 KB and a little more, enough to get a file of its own; the tiny PDFs of
        // other tests would not show this.
        QCOMPARE(keptPdfFiles().size(), 1);
        // The record as an older copy of the log left it; no file beside it.
        writePdfInOldForm(entry.id, issued);
        // With the folder gone, the bytes read next can only come from the record itself.
        QVERIFY(QDir(pdfFilesFolder()).removeRecursively());
        QCOMPARE(log().first().pdfCopy(), std::optional<QByteArray>(issued));
        // The old-form bytes are the ones issued, so they also pass the fingerprint check that
        // this call makes and pdfCopy does not.
        QCOMPARE(async::waitForTask(loadPdfCopyForReportExportEntry(m_remote, log().first())),
                 std::optional<QByteArray>(issued));

        async::waitForTask(savePdfCopyForReportExportEntry(entry, largePdf('c')));
        const QStringList first = keptPdfFiles();
        QCOMPARE(first.size(), 1);
        const QByteArray again = largePdf('a');
        async::waitForTask(savePdfCopyForReportExportEntry(entry, again));
        QCOMPARE(keptPdfFiles().size(), 1);
        // The later copy gets a new file name instead of overwriting the old file. One file left
        // and a different name together show that the earlier file was removed.
        QVERIFY(keptPdfFiles() != first);
        QCOMPARE(log().first().pdfCopy(), std::optional<QByteArray>(again));
    }

    // A PDF whose file the disk refuses is listed without a copy, as a store that cannot be written
    // leaves every entry: no record names bytes that are not there, and the entries kept before
    // keep theirs.
    void aPdfTheDiskRefusesIsListedWithoutACopy() {
        // About 300 KB, well under the limit set below, and recorded before that limit applies.
        const QByteArray kept = largePdf('k');
        const ReportExportLogEntry first = async::waitForTask(recordPdfReportExport(m_remote, programmePdf(kept, {})));
        const QStringList filesBefore = keptPdfFiles();
        ReportExportLogEntry second;
        {
            // Files may grow to 1 MiB while this object lives; the PDF recorded under it is 2 MiB
            // and 5 bytes, so its file fails while the small list still fits. The braces lift the
            // limit before the store is opened again and read.
            const FileSizeLimit disk(1024 * 1024);
            second = async::waitForTask(recordPdfReportExport(
                m_remote, programmePdf(QByteArray("%PDF-") + QByteArray(2 * 1024 * 1024, 'r'), {})));
        }
        reopenStore();
        const QList<ReportExportLogEntry> entries = log();
        QCOMPARE(idsOf(entries), (QStringList{second.id, first.id}));
        QVERIFY(!entries[0].hasPdfCopy());
        QCOMPARE(entries[0].pdfCopy(), std::nullopt);
        QCOMPARE(entries[1].pdfCopy(), std::optional<QByteArray>(kept));
        // The same names as before the refused write: no partial file is left behind and the
        // earlier entry's file is untouched.
        QCOMPARE(keptPdfFiles(), filesBefore);
    }

    void takenRevisionStoresNothing() {
        async::waitForTask(recordPdfReportExport(m_remote, programmePdf("%PDF-one", "Draft 1")));
        const QString before = storedLog("p1");
        // Written as try and catch, since the label inside the exception is checked as well. "
        // draft-1 " counts as the taken "Draft 1": case, outer spaces and hyphen against space
        // make no difference. The label reported is the caller's own text, trimmed.
        try {
            async::waitForTask(recordPdfReportExport(m_remote, programmePdf("%PDF-again", " draft-1 ")));
            QFAIL("the taken revision was recorded");
        } catch (const DuplicateReportRevisionException &error) {
            QCOMPARE(error.label(), QStringLiteral("draft-1"));
        }
        // Compares the whole stored text, so even a rewritten field of the existing entry would
        // fail here, not just an added entry.
        QCOMPARE(storedLog("p1"), before);
        const QList<ReportExportLogEntry> log = async::waitForTask(loadReportExportLog(m_remote, QStringLiteral("p1")));
        QCOMPARE(log.size(), 1);
        QCOMPARE(log[0].pdfCopy(), std::optional<QByteArray>("%PDF-one"));
    }

    void pdfWithoutWorkspaceStaysHereOnly() {
        // A workspace of two spaces counts as none, so there is nowhere to upload to.
        async::waitForTask(recordPdfReportExport(m_remote, programmePdf("%PDF-one", {}, QStringLiteral("  "))));
        // The key was not written at all, not even as an empty list. A missing key makes the next
        // line rebuild the list from the logs, so that line also shows that the rebuild passes
        // over entries without a workspace.
        QCOMPARE(readAppSetting(QString::fromLatin1(pendingReportExportProjectsKey)), std::nullopt);
        QVERIFY(pendingReportExportProjects().isEmpty());
        QCOMPARE(async::waitForTask(loadReportExportLog(m_remote, QStringLiteral("p1"))).size(), 1);
    }

    void pdfWithNobodySignedInStaysHereOnly() {
        m_remote->user.reset();
        // Online, so that the missing user is the only thing holding the upload back.
        m_remote->offline = false;
        const ReportExportLogEntry entry =
            async::waitForTask(recordPdfReportExport(m_remote, programmePdf("%PDF-one", {})));
        QVERIFY(!entry.recordedBy);
        QVERIFY(pendingReportExportProjects().isEmpty());
        m_remote->user = QStringLiteral("user-a");
        // User A signs in after the recording, yet the run sends nothing: an entry recorded by
        // nobody is not taken over by the next user.
        runUploads();
        QVERIFY(m_remote->calls.filter("upload").isEmpty());
        QCOMPARE(log().size(), 1); // listed for whoever signs in
    }

    void lostPendingListIsRebuiltFromTheLogs() {
        async::waitForTask(recordPdfReportExport(m_remote, programmePdf("%PDF-one", {})));
        // Removes the pending list alone; the project's log setting stays and is what the list is
        // rebuilt from.
        async::waitForTask(removeAppSetting(QString::fromLatin1(pendingReportExportProjectsKey)));
        QCOMPARE(pendingReportExportProjects(), QStringList{"p1"});
    }

    // A copy kept later replaces the bytes but never the fingerprint of the issue: it is not handed
    // back as the issued PDF.
    void keptCopyIsReturnedOnlyWhileItMatchesTheIssue() {
        const ReportExportLogEntry entry =
            async::waitForTask(recordPdfReportExport(m_remote, programmePdf("%PDF-one", {})));
        async::waitForTask(savePdfCopyForReportExportEntry(entry, "%PDF-changed"));
        const QList<ReportExportLogEntry> log = async::waitForTask(loadReportExportLog(m_remote, QStringLiteral("p1")));
        QCOMPARE(log.size(), 1);
        QCOMPARE(log[0].pdfCopy(), std::optional<QByteArray>("%PDF-changed"));
        // The size follows the new bytes ("%PDF-changed" is 12 bytes long) while the fingerprint
        // stays that of the issue. That difference is what makes the load below refuse the copy.
        QCOMPARE(log[0].fileSizeBytes, std::optional<qint64>(12));
        QCOMPARE(log[0].fileSha256, entry.fileSha256);
        // The local bytes fail the fingerprint and there is no uploaded copy to fall back on, so
        // the answer is empty rather than the changed PDF.
        QCOMPARE(async::waitForTask(loadPdfCopyForReportExportEntry(m_remote, log[0])), std::nullopt);
    }

    void damagedOrForeignListsReadAsEmpty_data() {
        QTest::addColumn<QString>("stored");
        QTest::newRow("not JSON") << "{not json";
        QTest::newRow("not an array") << R"({"id":"pdf-1","projectId":"p1"})";
        // Lies under p1's key but names p2 as its project; the entry's own project id decides, so
        // p1 does not show it.
        QTest::newRow("another project's entry") << R"([{"id":"pdf-1","projectId":"p2","reportType":"Programme"}])";
        // "%%%" is not base64. One unreadable copy inside an entry drops the entry, not merely its
        // PDF.
        QTest::newRow("unreadable PDF copy") << R"([{"id":"pdf-1","projectId":"p1","pdfBase64":"%%%"}])";
    }
    void damagedOrForeignListsReadAsEmpty() {
        QFETCH(QString, stored);
        const QString key = QString::fromLatin1(reportExportLogSettingsPrefix) + "p1";
        // Written straight to the setting before the log first reads it, so the text meets the
        // parser exactly as given.
        async::waitForTask(writeAppSetting(key, stored));
        QVERIFY(async::waitForTask(loadReportExportLog(m_remote, QStringLiteral("p1"))).isEmpty());
        QVERIFY(pendingReportExportProjects().isEmpty());

        // The next issue starts the list afresh; its number is the first of the series.
        const ReportExportLogEntry entry =
            async::waitForTask(recordPdfReportExport(m_remote, programmePdf("%PDF-one", {})));
        // Number 1 shows that nothing in the bad list was counted, not even the entry that parsed
        // but belongs to another project.
        QCOMPARE(entry.revisionLabel(), QStringLiteral("Issue 1"));
        const QJsonArray array = QJsonDocument::fromJson(storedLog("p1").toUtf8()).array();
        // Recording replaces the unreadable list: the stored array holds the new entry alone.
        QCOMPARE(array.size(), 1);
        QCOMPARE(array[0].toObject().value("id").toString(), entry.id);
    }

    // ---- backend: merge and reopening ---------------------------------------------------------

    void backendRowsMergeIntoTheLocalLog() {
        storeBytesOnly(QStringLiteral("pdf-2"), "%PDF-elsewhere"); // kept here, its entry never listed
        const ReportExportLogEntry local =
            async::waitForTask(recordPdfReportExport(m_remote, programmePdf("%PDF-one", "Rev A")));
        m_remote->offline = false;
        // One row for each case: the first shares the local entry's id, the second has its bytes
        // in the local store, the third has an uploaded file only, and the fourth has a blank path
        // and no local bytes.
        m_remote->rows = {
            uploadedRow("row-9", local.id, "Title from the backend", "p1/x/remote.pdf", "2020-01-01T00:00:00.000Z"),
            uploadedRow("row-2", "pdf-2", "Stored here", "p1/pdf-2/remote.pdf", "2020-01-02T00:00:00.000Z"),
            uploadedRow("row-3", "pdf-3", "Not stored here", "p1/pdf-3/remote.pdf", "2020-01-03T00:00:00.000Z"),
            uploadedRow("row-4", "pdf-4", "No file", "  ", "2020-01-04T00:00:00.000Z")};
        const QList<ReportExportLogEntry> merged = log();
        // Newest first: the local entry stays in front although its row says 1 January 2020, so
        // the local date wins; then come 3 January and 2 January. pdf-4 is left out, having no
        // file to open anywhere.
        QCOMPARE(idsOf(merged), (QStringList{local.id, "pdf-3", "pdf-2"}));
        QCOMPARE(merged[0].title, local.title); // the local fields stay
        QCOMPARE(merged[0].revisionLabel(), QStringLiteral("Rev A"));
        QCOMPARE(merged[0].remoteId, std::optional<QString>("row-9"));
        QCOMPARE(merged[0].remoteStoragePath, std::optional<QString>("p1/x/remote.pdf"));
        QCOMPARE(merged[0].pdfCopy(), std::optional<QByteArray>("%PDF-one"));
        QCOMPARE(merged[1].title, QStringLiteral("Not stored here"));
        QVERIFY(!merged[1].hasPdfCopy());
        QCOMPARE(merged[2].pdfCopy(), std::optional<QByteArray>("%PDF-elsewhere"));

        // The merge never writes: the local list still lacks the backend's row.
        QVERIFY(!storedLog("p1").contains("row-9"));
        // Offline again, only the local entry is left. The bytes kept for pdf-2 do not make an
        // entry by themselves.
        m_remote->offline = true;
        QCOMPARE(idsOf(log()), QStringList{local.id});
    }

    void reopeningFallsBackToTheUploadedCopy_data() {
        QTest::addColumn<QByteArray>("localBytes");
        QTest::addColumn<QByteArray>("uploadedBytes");
        QTest::addColumn<std::optional<QByteArray>>("reopened");
        QTest::addColumn<int>("downloads");
        // The fingerprint is that of "%PDF-one" in every row. A matching local copy needs no
        // download; a changed one costs one download; if the download does not match either,
        // nothing is returned, though it was still fetched once.
        QTest::newRow("local copy matches")
            << QByteArray("%PDF-one") << QByteArray("%PDF-one") << std::optional<QByteArray>("%PDF-one") << 0;
        QTest::newRow("local copy changed")
            << QByteArray("%PDF-changed") << QByteArray("%PDF-one") << std::optional<QByteArray>("%PDF-one") << 1;
        QTest::newRow("both changed") << QByteArray("%PDF-changed") << QByteArray("%PDF-other")
                                      << std::optional<QByteArray>() << 1;
    }
    void reopeningFallsBackToTheUploadedCopy() {
        QFETCH(QByteArray, localBytes);
        QFETCH(QByteArray, uploadedBytes);
        QFETCH(std::optional<QByteArray>, reopened);
        QFETCH(int, downloads);
        ReportExportLogEntry entry = async::waitForTask(recordPdfReportExport(m_remote, programmePdf("%PDF-one", {})));
        async::waitForTask(savePdfCopyForReportExportEntry(entry, localBytes));
        // The recording was made offline, so the entry has no remote path. The test makes one up,
        // places the object there by hand, and later passes the path in through withRemote.
        entry.remoteStoragePath = QStringLiteral("p1/") + entry.id + QStringLiteral("/programme.pdf");
        m_remote->objects.insert(*entry.remoteStoragePath, uploadedBytes);
        m_remote->offline = false;
        const QList<ReportExportLogEntry> kept = log();
        QCOMPARE(async::waitForTask(
                     loadPdfCopyForReportExportEntry(m_remote, kept[0].withRemote({}, entry.remoteStoragePath))),
                 reopened);
        QCOMPARE(m_remote->count("download"), downloads);
        if (reopened && downloads > 0) {
            // Kept here for the next time: no second download.
            QCOMPARE(log()[0].pdfCopy(), reopened);
        }
    }

    void twoStoresBackToBackBothStay() {
        const ReportExportLogEntry first =
            async::waitForTask(recordPdfReportExport(m_remote, programmePdf("%PDF-one", {})));
        ReportExportLogEntry second = first;
        // An id that was never recorded: saving a copy for it also has to add it to the list.
        second.id = QStringLiteral("pdf-9");
        // Both saves are called before either is waited for, and both change p1's single list. If
        // each read the list before the other wrote it, the later write would drop one entry.
        auto one = savePdfCopyForReportExportEntry(first, "%PDF-a");
        auto two = savePdfCopyForReportExportEntry(second, "%PDF-b");
        async::waitForTask(std::move(one));
        async::waitForTask(std::move(two));
        const QList<ReportExportLogEntry> kept = log();
        const QStringList ids = idsOf(kept);
        // Compared as sets because the two entries share one generation time, and their order is
        // not the point here.
        QCOMPARE(QSet<QString>(ids.cbegin(), ids.cend()), (QSet<QString>{first.id, "pdf-9"}));
    }

    // ---- per user -----------------------------------------------------------------------------

    void entriesBelongToTheUserWhoRecordedThem() {
        const ReportExportLogEntry entry =
            async::waitForTask(recordPdfReportExport(m_remote, programmePdf("%PDF-one", {})));
        QCOMPARE(entry.recordedBy, std::optional<QString>("user-a"));

        // A signs out, B signs in on the same computer and goes online.
        m_remote->user = QStringLiteral("user-b");
        m_remote->offline = false;
        QVERIFY(log().isEmpty());
        runUploads();
        QCOMPARE(m_remote->count("upload"), 0);
        // The pending list belongs to the computer, not to the user, so B still sees p1 waiting
        // although B's run may not send A's entry.
        QCOMPARE(pendingReportExportProjects(), QStringList{"p1"});

        // A signs in again: the entry goes up and the project leaves the pending list.
        m_remote->user = QStringLiteral("user-a");
        runUploads();
        QCOMPARE(m_remote->count("upload"), 1);
        QCOMPARE(log()[0].remoteStoragePath, std::optional<QString>(reportexportupload::pdfStoragePath(entry)));
        QVERIFY(pendingReportExportProjects().isEmpty());
    }

    // ---- background runs ------------------------------------------------------------------------

    void runsTakeThreeEntriesAtATimeNewestFirst() {
        QStringList ids;
        for (int index = 1; index <= 5; ++index) {
            // Prepending keeps `ids` newest first, the same order as the log, so its first three
            // are PR-5, PR-4 and PR-3.
            ids.prepend(
                async::waitForTask(recordPdfReportExport(m_remote, referencedPdf("%PDF-" + QByteArray::number(index),
                                                                                 QStringLiteral("PR-%1").arg(index))))
                    .id);
        }
        m_remote->offline = false;
        runUploads();
        QCOMPARE(m_remote->count("upload"), 3);
        QStringList uploaded;
        for (const ReportExportLogEntry &entry : log()) {
            if (entry.hasRemotePdfCopy()) {
                uploaded << entry.id;
            }
        }
        QCOMPARE(uploaded, ids.mid(0, 3));
        // Two entries still wait, so the project must stay pending; dropping it now would leave
        // them without a later run.
        QCOMPARE(pendingReportExportProjects(), QStringList{"p1"});
        runUploads();
        // The count runs on from the first run: 3 + 2 = 5.
        QCOMPARE(m_remote->count("upload"), 5);
        QVERIFY(pendingReportExportProjects().isEmpty());
    }

    void runSkipsAnotherWorkspace() {
        async::waitForTask(recordPdfReportExport(m_remote, programmePdf("%PDF-one", {}, QStringLiteral("ws2"))));
        m_remote->offline = false;
        runUploads(QStringLiteral("ws1"));
        QCOMPARE(m_remote->count("upload"), 0);
        // A run for ws1 must leave the project pending, or the ws2 run below would find nothing to
        // do.
        QCOMPARE(pendingReportExportProjects(), QStringList{"p1"});
        runUploads(QStringLiteral("ws2"));
        QCOMPARE(m_remote->count("upload"), 1);
    }

    void rowAlreadyUploadedIsOnlyLearnt() {
        const ReportExportLogEntry entry =
            async::waitForTask(recordPdfReportExport(m_remote, programmePdf("%PDF-one", {})));
        m_remote->offline = false;
        // The row carries the local entry's id, as if an earlier upload had succeeded without this
        // computer hearing of it.
        m_remote->rows = {uploadedRow("row-7", entry.id, "Programme", "p1/done.pdf", "2026-01-01T00:00:00.000Z")};
        runUploads();
        QCOMPARE(m_remote->count("upload"), 0);
        // Unlike a plain read, a run writes what it learnt: the row's path is now in the stored
        // list, and that is what ends the waiting.
        QVERIFY(storedLog("p1").contains("p1/done.pdf"));
        QVERIFY(pendingReportExportProjects().isEmpty());
    }

    void overlappingUploadsSendOneCopy() {
        async::waitForTask(recordPdfReportExport(m_remote, referencedPdf("%PDF-1", "PR-1")));
        async::waitForTask(recordPdfReportExport(m_remote, referencedPdf("%PDF-2", "PR-2")));
        m_remote->offline = false;
        // Keeps the first run's uploads in progress while the second run is started, so that the
        // two really overlap.
        m_remote->uploadDelay = std::chrono::milliseconds(30);
        // A refresh during a run starts nothing.
        auto first = syncPendingPdfReportExports(m_remote, QStringLiteral("ws1"));
        auto second = syncPendingPdfReportExports(m_remote, QStringLiteral("ws1"));
        async::waitForTask(std::move(second));
        async::waitForTask(std::move(first));
        // Two entries, two uploads; without the guard against overlapping runs it could be four.
        QCOMPARE(m_remote->count("upload"), 2);

        // The immediate upload and a run at the same moment: one copy.
        auto recording = recordPdfReportExport(m_remote, referencedPdf("%PDF-3", "PR-3"));
        // The recording uploads its own entry at once, and this run could find the same entry
        // waiting. Whichever gets there first, the total goes from 2 to 3.
        auto run = syncPendingPdfReportExports(m_remote, QStringLiteral("ws1"));
        async::waitForTask(std::move(run));
        async::waitForTask(std::move(recording));
        QCOMPARE(m_remote->count("upload"), 3);
        QVERIFY(pendingReportExportProjects().isEmpty());
    }

    // ---- backend: writes and older tables ----------------------------------------------------------

    void immediateUploadWritesTheObjectAndFullRow() {
        m_remote->offline = false;
        const ReportExportLogEntry entry =
            async::waitForTask(recordPdfReportExport(m_remote, programmePdf("%PDF-one", "Rev A")));
        // The object path is project, entry id, file name. The entry id keeps issues that share a
        // file name apart.
        const QString path = QStringLiteral("p1/") + entry.id + QStringLiteral("/programme-Riverside.pdf");
        QCOMPARE(entry.remoteStoragePath, std::optional<QString>(path));
        QCOMPARE(entry.remoteId, std::optional<QString>("row-1"));
        QCOMPARE(m_remote->objects.value(path), QByteArray("%PDF-one"));
        const QJsonObject row = m_remote->rows.value(0);
        QCOMPARE(row.value("client_entry_id").toString(), entry.id);
        // Number 1 although the revision is named "Rev A": named issues take a place in the
        // sequence as well.
        QCOMPARE(row.value("revision_sequence").toInteger(), 1);
        QCOMPARE(row.value("file_sha256").toString(), sha256Hex(QByteArray("%PDF-one")));
        // The period's first day from its local start, in UTC.
        QCOMPARE(row.value("period_start").toString(),
                 QDate(2026, 3, 2).startOfDay().toUTC().toString(Qt::ISODateWithMs));
        // A first issue replaces nothing, and the column is sent as an explicit null: in Qt an
        // absent key reads as undefined, for which isNull is false.
        QVERIFY(row.value("issued_to").isString() && row.value("supersedes_client_entry_id").isNull());
        QVERIFY(pendingReportExportProjects().isEmpty());
    }

    void refusedRowReachesTheCallerAndRetriesWriteOnlyTheRow() {
        m_remote->offline = false;
        m_remote->rowWriteFailure = QStringLiteral("42501");
        // The object is uploaded before the row is written, so the refusal comes halfway. The
        // caller gets the exception, yet the entry is already listed and pending, which is what
        // allows the retry.
        QVERIFY_THROWS_EXCEPTION(backend::PostgrestError,
                                 async::waitForTask(recordPdfReportExport(m_remote, programmePdf("%PDF-one", {}))));
        QCOMPARE(m_remote->objects.size(), 1); // the object stays
        QCOMPARE(log().size(), 1);
        QCOMPARE(pendingReportExportProjects(), QStringList{"p1"});

        m_remote->rowWriteFailure.reset();
        // The retry finds an object at its path and downloads it to compare; being the same PDF it
        // is kept, and just the missing row is written.
        runUploads();
        QCOMPARE(m_remote->count("download"), 1); // the stored object is the same PDF
        QCOMPARE(m_remote->rows.size(), 1);
        QVERIFY(log()[0].hasRemotePdfCopy());
        QVERIFY(pendingReportExportProjects().isEmpty());
    }

    void objectWithOtherBytesLeavesAReducedRow() {
        m_remote->offline = false;
        m_remote->uploadDelay = std::chrono::milliseconds(0);
        // Recorded offline first, because the object's path contains the entry id and the foreign
        // object must be in place before the first upload.
        const ReportExportLogEntry offline = [this] {
            m_remote->offline = true;
            return async::waitForTask(recordPdfReportExport(m_remote, programmePdf("%PDF-one", "Rev A")));
        }();
        m_remote->offline = false;
        m_remote->objects.insert(reportexportupload::pdfStoragePath(offline), "%PDF-someone-else");
        runUploads();
        QCOMPARE(m_remote->rows.size(), 1);
        // The prefix marks a storage_path that carries text instead of a file path. The row has
        // hardly any other columns, so the title, period and fingerprint read back below have to
        // travel in it.
        QVERIFY(m_remote->rows[0].value("storage_path").toString().startsWith("pellorin-log-json:"));
        QCOMPARE(m_remote->rows[0].size(), 6); // the five columns and the row id

        // Read back on another computer, it is the whole entry without a file.
        m_remote->user = QStringLiteral("user-b");
        const QList<ReportExportLogEntry> read = log();
        QCOMPARE(read.size(), 1);
        QCOMPARE(read[0].id, offline.id);
        QCOMPARE(read[0].title, offline.title);
        QCOMPARE(read[0].revisionLabel(), QStringLiteral("Rev A"));
        QCOMPARE(read[0].periodEnd, offline.periodEnd);
        QCOMPARE(read[0].fileSha256, offline.fileSha256);
        QCOMPARE(read[0].remoteId, std::optional<QString>("row-1"));
        QVERIFY(!read[0].hasRemotePdfCopy());
        QCOMPARE(pendingReportExportProjects(), QStringList{"p1"}); // still waiting for its PDF
    }

    void olderTableStepsDown_data() {
        QTest::addColumn<QString>("missing");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("readsTried");
        // Reads go from the fullest set of columns to smaller ones, and the number counts the
        // refused tries plus the one that works. The series key is gone by the second set, the
        // fingerprint by the third and the entry id by the fourth.
        QTest::newRow("no series key, by code") << "revision_series_key"
                                                << "42703" << QString() << 2;
        QTest::newRow("no fingerprint, by gateway code") << "file_sha256"
                                                         << "PGRST204" << QString() << 3;
        // An empty code, so the missing column has to be recognised from the message text.
        QTest::newRow("no entry id, by message")
            << "client_entry_id" << QString() << "Could not find the 'client_entry_id' column of 'report_exports'" << 4;
    }
    void olderTableStepsDown() {
        QFETCH(QString, missing);
        QFETCH(QString, code);
        QFETCH(QString, message);
        QFETCH(int, readsTried);
        m_remote->offline = false;
        m_remote->missingColumns = {missing};
        m_remote->missingColumnCode = code;
        m_remote->missingColumnMessage = message;
        const ReportExportLogEntry entry =
            async::waitForTask(recordPdfReportExport(m_remote, programmePdf("%PDF-one", "Rev A")));
        // The full row is refused: the object goes again, a reduced row carries the entry.
        const QStringList writes = m_remote->calls.filter(QRegularExpression("^(upload|insert|remove)"));
        // The object is removed before the reduced row goes in, since that row has no place for a
        // file path; otherwise a file would stay that no row points to.
        QCOMPARE(writes, (QStringList{"upload " + reportexportupload::pdfStoragePath(entry), "insert",
                                      "remove " + reportexportupload::pdfStoragePath(entry), "insert"}));
        QVERIFY(m_remote->objects.isEmpty());
        QCOMPARE(entry.remoteId, std::optional<QString>("row-1"));
        QVERIFY(!entry.hasRemotePdfCopy());

        // Clears the calls made while recording, so the page count below belongs to the next read
        // alone.
        m_remote->calls.clear();
        m_remote->user = QStringLiteral("user-b");
        const QList<ReportExportLogEntry> read = log();
        QCOMPARE(m_remote->count("page"), readsTried);
        QCOMPARE(read.size(), 1);
        QCOMPARE(read[0].revisionLabel(), QStringLiteral("Rev A"));
    }

    void otherFailuresReadNothing() {
        m_remote->offline = false;
        m_remote->missingColumns = {QStringLiteral("storage_path")};
        // 42501 is the database's code for missing rights, not for a missing column, so smaller
        // column sets must not be tried: one page request, and an empty log although a row exists.
        m_remote->missingColumnCode = QStringLiteral("42501");
        m_remote->rows = {uploadedRow("row-1", "pdf-1", "Elsewhere", "p1/a.pdf", "2026-01-01T00:00:00.000Z")};
        QVERIFY(log().isEmpty());
        QCOMPARE(m_remote->count("page"), 1);
    }

    void rowsAreReadFiveHundredAtATime_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("pages");
        // A page shorter than 500 ends the reading. Exactly 500 rows fill the first page, so a
        // second, empty one is needed to learn that nothing follows; 501 gives 500 + 1.
        QTest::newRow("499") << 499 << 1;
        QTest::newRow("exactly 500") << 500 << 2;
        QTest::newRow("501") << 501 << 2;
    }
    void rowsAreReadFiveHundredAtATime() {
        QFETCH(int, rows);
        QFETCH(int, pages);
        m_remote->offline = false;
        for (int index = 0; index < rows; ++index) {
            // The entry ids must differ, because rows are matched to entries by that id; the other
            // fields may repeat.
            m_remote->rows.append(uploadedRow(QStringLiteral("row-%1").arg(index), QStringLiteral("pdf-%1").arg(index),
                                              "Elsewhere", "p1/a.pdf", "2026-01-01T00:00:00.000Z"));
        }
        QCOMPARE(log().size(), rows);
        QCOMPARE(m_remote->count("page"), pages);
    }
};

} // namespace

// The class with Q_OBJECT is declared in this .cpp, so the moc output is included after it, where
// the class is complete.
PELLORIN_TEST_MAIN(TestReportExportStore)
#include "test_report_export_store.moc"
