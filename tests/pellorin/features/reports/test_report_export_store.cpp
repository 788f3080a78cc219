// The report export log as kept on this computer: what a recorded PDF leaves in the app settings and
// the PDF store, what a later read gives back, and what a damaged or foreign list does to it.

#include "features/report_log/data/report_export_log.h"

#include "async/wait_for.h"
#include "core/platform/app_settings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include "test_registry.h"

using namespace pellorin;

namespace {

PdfReportExport programmePdf(const QByteArray &bytes, std::optional<QString> revision,
                             std::optional<QString> workspace = QStringLiteral("ws1")) {
    PdfReportExport pdf;
    pdf.bytes = bytes;
    pdf.fileName = QStringLiteral("programme-Riverside.pdf");
    pdf.issuedTo = QStringLiteral("Harbour Trust");
    pdf.projectId = QStringLiteral("p1");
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

class TestReportExportStore : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    // The settings as a fresh start of the app finds them: a folder of the test's own, opened.
    void reopenStore() {
        detail::resetAppPlatform(m_dir.filePath(QString::fromLatin1(QTest::currentTestFunction()) + "-" +
                                                QString::fromLatin1(QTest::currentDataTag())));
        async::waitForTask(initialiseAppPlatform());
    }

private Q_SLOTS:
    void init() { reopenStore(); }
    void cleanupTestCase() { detail::resetAppPlatform({}); }

    void recordedPdfsComeBackNewestFirstWithTheirBytes() {
        const ReportExportLogEntry first = async::waitForTask(recordPdfReportExport(programmePdf("%PDF-one", "Rev A")));
        const ReportExportLogEntry second = async::waitForTask(recordPdfReportExport(programmePdf("%PDF-two", {})));
        QCOMPARE(second.revisionLabel(), QStringLiteral("Issue 2"));
        QCOMPARE(second.revisionSequence, std::optional<qint64>(2));
        QCOMPARE(second.supersedesEntryId, std::optional<QString>(first.id));

        // A fresh start of the app reads what was written.
        reopenStore();
        const QList<ReportExportLogEntry> log = async::waitForTask(loadReportExportLog(QStringLiteral("p1")));
        QCOMPARE(idsOf(log), (QStringList{second.id, first.id}));
        QCOMPARE(log[1].revisionLabel(), QStringLiteral("Rev A"));
        QCOMPARE(log[1].pdfBytes, std::optional<QByteArray>("%PDF-one"));
        QCOMPARE(log[0].pdfBytes, std::optional<QByteArray>("%PDF-two"));
        QCOMPARE(log[0].periodStart->calendarDate(), QDate(2026, 3, 2));
        QCOMPARE(log[0].issuedBy, std::optional<QString>("Northgate Build"));
        QVERIFY(!storedLog("p1").contains("%PDF")); // the list never holds the bytes
        QCOMPARE(async::waitForTask(loadPdfCopyForReportExportEntry(log[1])), std::optional<QByteArray>("%PDF-one"));
        QCOMPARE(pendingReportExportProjects(), QStringList{"p1"});

        QCOMPARE(async::waitForTask(suggestNextPdfReportRevision(
                     PdfRevisionQuestion{std::nullopt, std::nullopt, "rev a", "p1", "Programme", "Programme"})),
                 QStringLiteral("Rev B"));
    }

    void takenRevisionStoresNothing() {
        async::waitForTask(recordPdfReportExport(programmePdf("%PDF-one", "Draft 1")));
        const QString before = storedLog("p1");
        try {
            async::waitForTask(recordPdfReportExport(programmePdf("%PDF-again", " draft-1 ")));
            QFAIL("the taken revision was recorded");
        } catch (const DuplicateReportRevisionException &error) {
            QCOMPARE(error.label(), QStringLiteral("draft-1"));
        }
        QCOMPARE(storedLog("p1"), before);
        const QList<ReportExportLogEntry> log = async::waitForTask(loadReportExportLog(QStringLiteral("p1")));
        QCOMPARE(log.size(), 1);
        QCOMPARE(log[0].pdfBytes, std::optional<QByteArray>("%PDF-one"));
    }

    void pdfWithoutWorkspaceStaysHereOnly() {
        async::waitForTask(recordPdfReportExport(programmePdf("%PDF-one", {}, QStringLiteral("  "))));
        QCOMPARE(readAppSetting(QString::fromLatin1(pendingReportExportProjectsKey)), std::nullopt);
        QVERIFY(pendingReportExportProjects().isEmpty());
        QCOMPARE(async::waitForTask(loadReportExportLog(QStringLiteral("p1"))).size(), 1);
    }

    void lostPendingListIsRebuiltFromTheLogs() {
        async::waitForTask(recordPdfReportExport(programmePdf("%PDF-one", {})));
        async::waitForTask(removeAppSetting(QString::fromLatin1(pendingReportExportProjectsKey)));
        QCOMPARE(pendingReportExportProjects(), QStringList{"p1"});
    }

    // A copy kept later replaces the bytes but never the fingerprint of the issue: it is not handed
    // back as the issued PDF.
    void keptCopyIsReturnedOnlyWhileItMatchesTheIssue() {
        const ReportExportLogEntry entry = async::waitForTask(recordPdfReportExport(programmePdf("%PDF-one", {})));
        async::waitForTask(savePdfCopyForReportExportEntry(entry, "%PDF-changed"));
        const QList<ReportExportLogEntry> log = async::waitForTask(loadReportExportLog(QStringLiteral("p1")));
        QCOMPARE(log.size(), 1);
        QCOMPARE(log[0].pdfBytes, std::optional<QByteArray>("%PDF-changed"));
        QCOMPARE(log[0].fileSizeBytes, std::optional<qint64>(12));
        QCOMPARE(log[0].fileSha256, entry.fileSha256);
        QCOMPARE(async::waitForTask(loadPdfCopyForReportExportEntry(log[0])), std::nullopt);
    }

    void damagedOrForeignListsReadAsEmpty_data() {
        QTest::addColumn<QString>("stored");
        QTest::newRow("not JSON") << "{not json";
        QTest::newRow("not an array") << R"({"id":"pdf-1","projectId":"p1"})";
        QTest::newRow("another project's entry") << R"([{"id":"pdf-1","projectId":"p2","reportType":"Programme"}])";
        QTest::newRow("unreadable PDF copy") << R"([{"id":"pdf-1","projectId":"p1","pdfBase64":"%%%"}])";
    }
    void damagedOrForeignListsReadAsEmpty() {
        QFETCH(QString, stored);
        const QString key = QString::fromLatin1(reportExportLogSettingsPrefix) + "p1";
        async::waitForTask(writeAppSetting(key, stored));
        QVERIFY(async::waitForTask(loadReportExportLog(QStringLiteral("p1"))).isEmpty());
        QVERIFY(pendingReportExportProjects().isEmpty());

        // The next issue starts the list afresh; its number is the first of the series.
        const ReportExportLogEntry entry = async::waitForTask(recordPdfReportExport(programmePdf("%PDF-one", {})));
        QCOMPARE(entry.revisionLabel(), QStringLiteral("Issue 1"));
        const QJsonArray array = QJsonDocument::fromJson(storedLog("p1").toUtf8()).array();
        QCOMPARE(array.size(), 1);
        QCOMPARE(array[0].toObject().value("id").toString(), entry.id);
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestReportExportStore)
#include "test_report_export_store.moc"
