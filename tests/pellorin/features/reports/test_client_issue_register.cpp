// The client issue register's content without the page: which issues it lists, the detail boxes of
// an issue's card, the copy state, the header logo, and how it is logged.

#include "features/reports/data/client_issue_register_pdf.h"
#include "features/reports/domain/client_issue_register.h"

#include "async/wait_for.h"

#include "pdf_readback.h"
#include "test_registry.h"

#include <QBuffer>
#include <QImage>

#include <ctime>

using namespace pellorin;
using namespace pellorin::reports;

namespace {

// Sixty-four hex characters, the length of a SHA-256 digest written as text. The card is expected
// to show it whole, neither shortened nor grouped.
const QString fingerprint = QStringLiteral("ab12cd34ef56ab12cd34ef56ab12cd34ef56ab12cd34ef56ab12cd34ef56ab12");

// Fills just the fields that the tests lean on. The others keep their defaults, so a case about a
// recorded period, recipient or file sets it afterwards. The reference is the id in upper case, so
// entry "a" shows as "Reference=A".
ReportExportLogEntry registerEntry(const QString &id, const QString &type, const QString &at) {
    ReportExportLogEntry entry;
    entry.id = id;
    entry.projectId = QStringLiteral("p-1");
    entry.reportType = type;
    entry.reference = id.toUpper();
    entry.title = type;
    entry.fileName = id + QStringLiteral(".pdf");
    // The parsed value is dereferenced at once, so the text given must be a valid instant such as
    // "2026-03-01T10:00:00Z".
    entry.generatedAt = *Instant::parse(at);
    entry.revisionSequence = 1;
    return entry;
}

// Flattens each detail to "label=value", so one QCOMPARE checks the labels, the values and their
// order, and a detail too many or too few fails it as well.
QStringList registerDetailLabels(const QList<client_issue_register::RegisterDetail> &details) {
    QStringList labels;
    for (const client_issue_register::RegisterDetail &detail : details) {
        labels << detail.label + QLatin1Char('=') + detail.value;
    }
    return labels;
}

// Builds a real PNG in memory, so the logo case needs no image file on disk. The fill matters
// because a new QImage starts with undefined pixels.
QString logoBase64() {
    QImage logo(60, 30, QImage::Format_RGB32);
    logo.fill(Qt::darkBlue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    logo.save(&buffer, "PNG");
    return QString::fromLatin1(png.toBase64());
}

class TestClientIssueRegister : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A POSIX TZ value counts hours west of Greenwich, so "UTC-1" is one hour ahead of UTC: 23:30
    // UTC on 1 March is 00:30 on 2 March. The logged dates below rest on this zone, whatever the
    // machine's own is. The earlier value is kept for cleanupTestCase.
    void initTestCase() {
        m_zone = qgetenv("TZ");
        qputenv("TZ", "UTC-1");
        // The C library rereads TZ here; without the call, local times could still follow the zone
        // it had read before.
        tzset();
    }
    void cleanupTestCase() {
        qputenv("TZ", m_zone);
        tzset();
    }

    // "a" carries the exact type and is dropped. "b" differs from it in case alone and stays, so
    // the match is case-sensitive. What remains keeps the order of the log.
    void earlierRegistersAreLeftOutByExactType() {
        const QList<ReportExportLogEntry> log{registerEntry("a", "Client Issue Register", "2026-03-03T10:00:00Z"),
                                              registerEntry("b", "client issue register", "2026-03-02T10:00:00Z"),
                                              registerEntry("c", "Programme", "2026-03-01T10:00:00Z")};
        QStringList ids;
        for (const ReportExportLogEntry &entry : client_issue_register::registerEntries(log)) {
            ids << entry.id;
        }
        QCOMPARE(ids, QStringList({"b", "c"}));
    }

    void theDetailsOfACard_data() {
        QTest::addColumn<bool>("full");
        QTest::addColumn<QStringList>("details");
        QTest::newRow("everything recorded") << true
                                             << QStringList{"Reference=A",
                                                            "Status=Issued - Superseded",
                                                            "Revision=Rev B",
                                                            "Supersedes=A (Rev A)",
                                                            "Report period=02 Mar 2026 - 08 Mar 2026",
                                                            "Issued to=Harbour Trust",
                                                            "Issued by=Northgate Build",
                                                            "File size=2.0 KB",
                                                            "SHA-256=" + fingerprint,
                                                            "Copy=Saved on this device"};
        QTest::newRow("the least") << false
                                   << QStringList{"Reference=A",
                                                  "Status=Issued - Current issue",
                                                  "Revision=Issue 1",
                                                  "Issued to=Not recorded",
                                                  "Issued by=Not recorded",
                                                  "Copy=Metadata only"};
    }
    void theDetailsOfACard() {
        QFETCH(bool, full);
        QFETCH(QStringList, details);
        ReportExportLogEntry entry = registerEntry("a", "Progress Report", "2026-03-08T10:00:00Z");
        std::optional<QString> superseded;
        if (full) {
            entry.revisionReference = QStringLiteral("Rev B");
            // Midnight UTC is 01:00 in the zone set above, so both ends of the period keep their
            // calendar day on the card.
            entry.periodStart = Instant::parse(QStringLiteral("2026-03-02T00:00:00Z"));
            entry.periodEnd = Instant::parse(QStringLiteral("2026-03-08T00:00:00Z"));
            // The blanks around the name must be gone from the card, which expects "Issued
            // to=Harbour Trust".
            entry.issuedTo = QStringLiteral(" Harbour Trust ");
            entry.issuedBy = QStringLiteral("Northgate Build");
            // 2048 / 1024 = 2, shown with one decimal as "2.0 KB".
            entry.fileSizeBytes = 2048;
            entry.fileSha256 = fingerprint;
            // Both a held PDF and a cloud path are set, and the card names only the device copy.
            entry.pdfBytes = QByteArray("%PDF-held");
            entry.remoteStoragePath = QStringLiteral("w/p/a.pdf");
            superseded = QStringLiteral("A (Rev A)");
        } else {
            // Blanks alone count as nothing recorded, the same as the issuedBy left unset here.
            entry.issuedTo = QStringLiteral("   ");
        }
        // The second argument tells whether this is the current issue: the full case passes false
        // and expects "Issued - Superseded", the other passes true and expects "Issued - Current
        // issue".
        QCOMPARE(registerDetailLabels(client_issue_register::entryDetails(entry, !full, superseded)), details);
    }

    // One entry is walked through the states in turn, which shows their precedence: bytes on the
    // device first, then a cloud path, then metadata alone.
    void theCopyState() {
        ReportExportLogEntry entry = registerEntry("a", "Programme", "2026-03-08T10:00:00Z");
        QCOMPARE(client_issue_register::copyState(entry), QStringLiteral("Metadata only"));
        entry.remoteStoragePath = QStringLiteral("w/p/a.pdf");
        QCOMPARE(client_issue_register::copyState(entry), QStringLiteral("Secure cloud copy"));
        // An empty byte array is not a held copy, so the cloud path still decides.
        entry.pdfBytes = QByteArray();
        QCOMPARE(client_issue_register::copyState(entry), QStringLiteral("Secure cloud copy"));
        entry.pdfBytes = QByteArray("%PDF-held");
        QCOMPARE(client_issue_register::copyState(entry), QStringLiteral("Saved on this device"));
    }

    // The header's logo box only with a logo that decodes.
    void theLogoBox_data() {
        QTest::addColumn<QString>("logo");
        QTest::addColumn<bool>("image");
        QTest::newRow("a logo") << logoBase64() << true;
        QTest::newRow("no logo") << QString() << false;
        QTest::newRow("a logo that does not decode") << QStringLiteral("bm90IGFuIGltYWdl") << false;
    }
    void theLogoBox() {
        QFETCH(QString, logo);
        QFETCH(bool, image);
        ProgrammeTitleDefaults defaults;
        // Without a logo the field keeps its default instead of being set to an empty string.
        if (!logo.isEmpty()) {
            defaults.companyLogoBase64 = logo;
        }
        Project project;
        project.id = QStringLiteral("p-1");
        project.projectName = QStringLiteral("Harbour View Flats");
        const QByteArray pdf = async::waitForTask(client_issue_register_pdf::buildClientIssueRegisterPdf(
            defaults, {registerEntry("a", "Programme", "2026-03-08T10:00:00Z")}, project));
        QVERIFY(testing::qpdfAccepts(pdf));
        // The search works on the raw file because PDF keeps an image's dictionary outside
        // compressed object streams. The space between the two names is optional in PDF syntax, so
        // both spellings count.
        QCOMPARE(pdf.contains("/Subtype /Image") || pdf.contains("/Subtype/Image"), image);
        const QString text = testing::pdfPageTexts(pdf).join(QLatin1Char(' '));
        QVERIFY(text.contains(QStringLiteral("No site address recorded")));
        // The project has neither address nor client: a missing address gets a sentence of its
        // own, while a missing client drops its label too.
        QVERIFY(!text.contains(QStringLiteral("Client:")));
    }

    void howARegisterIsLogged() {
        Project project;
        project.id = QStringLiteral("p-1");
        project.workspaceId = QStringLiteral("w-1");
        project.projectName = QStringLiteral("Harbour View Flats");
        project.clientName = QStringLiteral("Harbour Trust");
        ProgrammeTitleDefaults defaults;
        defaults.companyName = QStringLiteral("Northgate Build");
        // 23:30 UTC on the 1st is the 2nd here.
        const QList<ReportExportLogEntry> entries{registerEntry("b", "Programme", "2026-03-05T10:00:00Z"),
                                                  registerEntry("a", "Programme", "2026-03-01T23:30:00Z")};
        // Built without a zone, this is local time, so the reference repeats 16:05 unshifted.
        const QDateTime now(QDate(2026, 3, 9), QTime(16, 5));
        const PdfReportExport pdf =
            client_issue_register_pdf::registerExport(project, defaults, entries, "%PDF-r", now);
        QCOMPARE(pdf.reference, QStringLiteral("Client Issue Register - 09/03/2026 16:05"));
        // The start is the local day of the oldest entry, which is last in the list: 1 March 23:30
        // UTC plus one hour falls on 2 March.
        QCOMPARE(pdf.periodStart, std::optional<QDate>(QDate(2026, 3, 2)));
        // The end is the day of the export, 9 March, not that of the newest entry, 5 March.
        QCOMPARE(pdf.periodEnd, std::optional<QDate>(QDate(2026, 3, 9)));
        QCOMPARE(pdf.fileName, QStringLiteral("harbour-view-flats-client-issue-register.pdf"));
        QCOMPARE(pdf.revisionReference, std::optional<QString>());
        // With no entries there is no oldest one, so the period has no start.
        const PdfReportExport empty = client_issue_register_pdf::registerExport(project, defaults, {}, "%PDF-r", now);
        QCOMPARE(empty.periodStart, std::optional<QDate>());
    }

private:
    QByteArray m_zone;
};

} // namespace

PELLORIN_TEST_MAIN(TestClientIssueRegister)
#include "test_client_issue_register.moc"
