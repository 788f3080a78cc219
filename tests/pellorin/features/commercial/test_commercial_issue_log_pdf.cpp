// The register of review links sent read back: the empty register, the order of the links, the
// count, and each item's snapshot against the latest position of its line.

#include "features/commercial/data/commercial_issue_log_pdf.h"

#include "pdf_readback.h"
#include "pdfkit/document.h"

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::commercial;
using namespace pellorin::testing;

namespace {

// Builds small statements, renders them to PDF in memory and searches the text read back from the
// pages, so a check covers the layout code as well as the data. The builders here supply a
// project, snapshots and link entries, and issueText turns a statement into one string for both
// tests. The time zone set in initTestCase has to be in place before anything is rendered, because
// expected times are local ones. The earliest issue date and the file name are checked by direct
// calls instead.
Project issueProject() {
    Project project;
    project.id = QStringLiteral("p-1");
    project.projectName = QStringLiteral("Harbour View");
    project.clientName = QStringLiteral("Acme Homes");
    return project;
}

// Pages are joined with a blank so that the last word of one page does not run into the first word
// of the next.
QString issueText(const CommercialDocument &statement) {
    CommercialIssueLogPdfRequest request;
    request.project = issueProject();
    request.statement = statement;
    return pdfPageTexts(pdfkit::renderPdf(issue_log_pdf::document(request))).join(QLatin1Char(' '));
}

// The figures and the Pending statuses differ from those on the live line in the second test,
// which is how that test tells the snapshot from the line. The padded requester comes out trimmed,
// and the reply date carries no time on purpose.
CommercialIssueLogItem issueItem(qint64 lineId, const QString &item) {
    CommercialIssueLogItem snapshot;
    snapshot.section = QStringLiteral("Variations");
    snapshot.lineId = lineId;
    snapshot.item = item;
    snapshot.description = QStringLiteral("Snapshot of ") + item;
    snapshot.omit = QStringLiteral("10");
    snapshot.add = QStringLiteral("90");
    snapshot.status = QStringLiteral("Pending");
    snapshot.clientStatus = QStringLiteral("Pending");
    snapshot.clientRespondedAt = QStringLiteral("2026-02-01");
    snapshot.contractorComment = QStringLiteral("Priced from drawings");
    snapshot.requestedBy = QStringLiteral(" Site manager ");
    snapshot.bqRef = QStringLiteral("B7");
    return snapshot;
}

// The issuer is left empty, and the register then prints "by Contractor".
CommercialIssueLogEntry issueEntry(const QString &label, const QString &issuedAt,
                                   const QList<CommercialIssueLogItem> &items) {
    CommercialIssueLogEntry entry;
    entry.linkLabel = label;
    entry.issuedAt = issuedAt;
    entry.issuedBy = QString();
    entry.issuedTo = QStringLiteral("Jo Client");
    entry.items = items;
    return entry;
}

} // namespace

class TestCommercialIssueLogPdf : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // tzset makes the C library read TZ again. Without the fixed zone the expected local times
    // would depend on the machine running the test.
    void initTestCase() {
        qputenv("TZ", "Europe/London");
        tzset();
    }

    void emptyRegister() {
        CommercialDocument statement;
        const QString text = issueText(statement);
        QVERIFY(text.contains(QStringLiteral("Commercial Links Sent Register")));
        QVERIFY(text.contains(QStringLiteral("This register records each commercial review link sent to the client")));
        QVERIFY(text.contains(QStringLiteral("No commercial review links have been recorded.")));
        QVERIFY(text.contains(QStringLiteral("Page 1 of 1")));
        // An empty log gives no date at all rather than an invalid one.
        QCOMPARE(issue_log_pdf::earliestIssue(statement), std::nullopt);
        QCOMPARE(commercialIssueLogPdfFileName(issueProject()),
                 QStringLiteral("harbour-view-commercial-links-sent.pdf"));
    }

    void itemsShowTheirLinesLatestPosition() {
        CommercialDocument statement;
        CommercialLine answered = CommercialLine::blank(QStringLiteral("V1"));
        // This is the lineId of the V1 snapshot in the first link. No line carries id 2.
        answered.id = 1;
        answered.description = QStringLiteral("Current description");
        answered.status = QStringLiteral("Client review");
        answered.clientStatus = QStringLiteral("Approved");
        answered.clientRespondedAt = QStringLiteral("2026-04-03T13:05:00.000Z");
        answered.add = QStringLiteral("999");
        statement.variations << answered;
        // Line 2 was deleted after the link went out.
        statement.financialIssueLog = {
            issueEntry(QStringLiteral("Second link"), QStringLiteral("2026-04-02T10:00:00.000Z"),
                       {issueItem(2, QStringLiteral("V2"))}),
            issueEntry(QStringLiteral("First link"), QStringLiteral("2026-03-30T10:00:00.000Z"),
                       {issueItem(1, QStringLiteral("V1")), issueItem(2, QStringLiteral("V2"))})};
        const QString text = issueText(statement);
        // The log is stored newest first here, so this passes only if the register sorts by issue
        // time.
        QVERIFY(text.indexOf(QStringLiteral("First link")) < text.indexOf(QStringLiteral("Second link")));
        QVERIFY(text.contains(QStringLiteral("Issued 30/03/26 11:00 by Contractor to Jo Client")));
        QVERIFY(text.contains(QStringLiteral("1 items")));
        QVERIFY(text.contains(QStringLiteral("2 items")));
        // The answered line: its current status, answer and time beside the snapshot's figures.
        QVERIFY(text.contains(QStringLiteral("Variations V1 Snapshot of V1 Site manager |")));
        // Omit 10 and add 90 are the snapshot's. The status column reads Approved although the
        // line's own status is "Client review", so the client's answer decides it, and 13:05 UTC
        // prints as 14:05.
        QVERIFY(text.contains(QStringLiteral("10 90 Approved Approved 03/04/26 14:05")));
        QVERIFY(!text.contains(QStringLiteral("Current description")));
        QVERIFY(!text.contains(QStringLiteral("999")));
        // The deleted line: everything from the snapshot, its date-only reply without a time.
        QVERIFY(text.contains(QStringLiteral("10 90 Pending Pending 01/02/26 Priced from drawings B/Q B7")));
        // The earliest date comes from the second stored entry, so taking the first one would
        // fail.
        QCOMPARE(issue_log_pdf::earliestIssue(statement), std::optional<QDate>(QDate(2026, 3, 30)));
    }
};

PELLORIN_TEST_MAIN(TestCommercialIssueLogPdf)
#include "test_commercial_issue_log_pdf.moc"
