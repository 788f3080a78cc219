// The Project Event Register read back from the PDF: the empty register, the summary counts, a
// submission's and a potential event's blocks, and "Page N of M" on every page of a long register.

#include "features/project_events/data/project_event_register_pdf.h"

#include "async/wait_for.h"
#include "features/project_events/domain/potential_event_correspondence.h"

#include <QBuffer>
#include <QCborMap>
#include <QImage>
#include <QTest>

#include "delay_test_types.h"
#include "pdf_readback.h"
#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::project_events;
using pellorin::testing::pdfPageTexts;

namespace {

// The generated date is nine days after the project start, which puts the register in project week
// 2: 9 / 7 is 1 whole week, plus 1. No site address is set, so the header has to use its fallback
// text.
ProjectEventRegisterInput registerInput() {
    ProjectEventRegisterInput input;
    input.project.id = QStringLiteral("p1");
    input.project.projectName = QStringLiteral("Harbourside Medical Centre");
    input.project.projectStartDate = QDate(2026, 6, 1);
    input.generated = QDateTime(QDate(2026, 6, 10), QTime(9, 5));
    return input;
}

// File names are numbered from 1 and begin with the reference, so a name found in the PDF text can
// be traced to its event. The claimed days, cost and submission type are left at their defaults.
DelayEotEvent registerEvent(const QString &reference, int files) {
    DelayEotEvent event;
    event.id = QStringLiteral("delay-") + reference;
    event.reference = reference;
    event.title = QStringLiteral("Late steel ") + reference;
    event.eventDate = QDate(2026, 5, 4);
    event.noticeDate = QDate(2026, 5, 6);
    for (int i = 0; i < files; ++i) {
        ProjectEventAttachment attachment;
        attachment.fileName = QStringLiteral("%1-letter-%2.pdf").arg(reference).arg(i + 1);
        event.attachments << attachment;
    }
    return event;
}

// Pages are joined with a space into one string, so the checks do not depend on which page a block
// landed on. A phrase that is broken by a page's header or footer would still not match.
QString registerText(const ProjectEventRegisterInput &input) {
    const QByteArray bytes = async::waitForTask(buildProjectEventRegisterPdf(input));
    return pdfPageTexts(bytes).join(QLatin1Char(' '));
}

class TestProjectEventRegisterPdf : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void anEmptyRegisterSaysSo() {
        const QString text = registerText(registerInput());
        QVERIFY(text.contains(QStringLiteral("No potential events have been recorded.")));
        QVERIFY(text.contains(QStringLiteral("No formal submissions have been recorded.")));
        // The summary prints zeros for an empty register; the three figures are not left out.
        QVERIFY(text.contains(QStringLiteral("Potential events 0 Formal submissions 0 Uploaded correspondence 0")));
        // The header's columns read interleaved.
        QVERIFY(text.contains(QStringLiteral("Issue date")));
        QVERIFY(text.contains(QStringLiteral("10.06.2026")));
        QVERIFY(text.contains(QStringLiteral("Project week")));
        QVERIFY(text.contains(QStringLiteral("Week 2")));
        QVERIFY(text.contains(QStringLiteral("Site address not recorded")));
        QVERIFY(text.contains(QStringLiteral("Page 1 of 1")));
    }

    // Covers the fallbacks of a submission block together with the total of uploaded files.
    void submissionsShowTheirFacts() {
        ProjectEventRegisterInput input = registerInput();
        // A title of spaces counts as missing, so the heading uses the submission type after the
        // reference. Resetting the dates, which the helper fills in, brings out the "Not set"
        // texts.
        DelayEotEvent untitled = registerEvent(QStringLiteral("PE-002"), 0);
        untitled.title = QStringLiteral("  ");
        untitled.submissionType = QStringLiteral("Delay notice");
        untitled.eventDate.reset();
        untitled.noticeDate.reset();
        untitled.daysClaimed = 5;
        untitled.potentialCost = 1250.5;
        input.events = {registerEvent(QStringLiteral("PE-001"), 2), registerEvent(QStringLiteral("PE-003"), 3),
                        untitled};
        const QString text = registerText(input);
        // The total is summed over the events: 2 + 3 + 0 files.
        QVERIFY(text.contains(QStringLiteral("Uploaded correspondence 5")));
        QVERIFY(text.contains(QStringLiteral("PE-002 | Delay notice")));
        QVERIFY(text.contains(QStringLiteral("Event date Not set Submission date Not set")));
        // The claimed 5 comes first, and the two figures that were never set print as 0 instead of
        // being blank. The money line below follows the same pattern with two decimals, so 1250.5
        // becomes 1250.50.
        QVERIFY(text.contains(QStringLiteral("5 / 0 / 0 Working days")));
        QVERIFY(text.contains(QStringLiteral("GBP 1250.50 / GBP 0.00 / GBP 0.00")));
        QVERIFY(text.contains(QStringLiteral("None uploaded")));
        QVERIFY(text.contains(QStringLiteral("PE-001-letter-1.pdf, PE-001-letter-2.pdf")));
    }

    // A potential event comes from an action record, so part of its block is picked out of free
    // text and the client journal instead of from dedicated fields.
    void potentialEventsShowTheirNotice() {
        ProjectEventRegisterInput input = registerInput();
        ProjectActionItem record;
        record.id = QStringLiteral("ewn-1");
        record.reference = QStringLiteral("EW-001");
        record.title = QStringLiteral("Crane down");
        record.status = QStringLiteral("Notice issued");
        // Instant::parse returns an optional; the dereference relies on this literal being well
        // formed.
        record.raisedAt = *Instant::parse("2026-06-02T09:00:00");
        record.ownerName = QStringLiteral("Alex Client");
        // The contract and purpose are read from labelled lines inside the details text, so the
        // labels and line breaks here matter to the checks below.
        record.details = QStringLiteral("Contract framework: JCT\nCommunication purpose: Early warning\n");
        record.evidenceNote = QStringLiteral("Site diary");
        QCborMap letter;
        // The type marks a journal entry as correspondence, which is what lets its file name reach
        // the supporting list.
        letter.insert(QStringLiteral("type"), QString::fromLatin1(projectEventCorrespondenceEntryType));
        letter.insert(QStringLiteral("file_name"), QStringLiteral("notice.pdf"));
        // Same type but a blank file name. It must leave no trace: the check below expects the
        // evidence text straight after notice.pdf.
        QCborMap unnamed = letter;
        unnamed.insert(QStringLiteral("file_name"), QStringLiteral(" "));
        record.clientJournal = {letter, unnamed};
        input.records = {record};
        const QString text = registerText(input);
        // The stored status "Notice issued" is shown to the reader as "Sent to client".
        QVERIFY(text.contains(QStringLiteral("EW-001 | Crane down Sent to client")));
        QVERIFY(text.contains(QStringLiteral("Logged 02 Jun 2026 | Contact: Alex Client")));
        QVERIFY(text.contains(QStringLiteral("Contract: JCT | Purpose: Early warning")));
        QVERIFY(text.contains(QStringLiteral("Supporting correspondence: notice.pdf Evidence: Site diary")));
        QVERIFY(text.contains(QStringLiteral("Potential events 1 Formal submissions 0")));
    }

    // The logo box stands only when the defaults carry a logo the reader can draw.
    void theLogoComesFromTheDefaults() {
        // Three builds from the same input, changing just the logo, so the presence of an image
        // object can be put down to the logo.
        ProjectEventRegisterInput input = registerInput();
        const QByteArray without = async::waitForTask(buildProjectEventRegisterPdf(input));
        QImage logo(220, 92, QImage::Format_RGB32);
        logo.fill(Qt::darkBlue);
        QByteArray png;
        QBuffer buffer(&png);
        // The buffer must be open for writing before the save, otherwise no PNG bytes would reach
        // the array.
        buffer.open(QIODevice::WriteOnly);
        logo.save(&buffer, "PNG");
        input.defaults.companyLogoBase64 = QString::fromLatin1(png.toBase64());
        const QByteArray with = async::waitForTask(buildProjectEventRegisterPdf(input));
        // Searching the raw bytes works because a PDF image's dictionary stands outside its
        // compressed stream data.
        QVERIFY(!without.contains("/Subtype /Image"));
        QVERIFY(with.contains("/Subtype /Image"));
        // This decodes as Base64 but not as a picture, so the logo is dropped while the register
        // is still built.
        input.defaults.companyLogoBase64 = QStringLiteral("bm90IGFuIGltYWdl"); // "not an image"
        const QByteArray unreadable = async::waitForTask(buildProjectEventRegisterPdf(input));
        QVERIFY(!unreadable.contains("/Subtype /Image"));
    }

    // Sixty events force many page breaks, and one long text forces a break inside a block.
    void aLongRegisterNumbersEveryPage() {
        ProjectEventRegisterInput input = registerInput();
        for (int i = 0; i < 60; ++i) {
            // The number is padded to three digits, giving PE-001 to PE-060.
            input.events << registerEvent(QStringLiteral("PE-%1").arg(i + 1, 3, 10, QLatin1Char('0')), 1);
        }
        // A block taller than a page is split rather than refused.
        input.events[1].claimUpdate =
            QStringLiteral("The client's reply is awaited on the revised sequence. ").repeated(150);
        const QByteArray bytes = async::waitForTask(buildProjectEventRegisterPdf(input));
        // Checks the file structure with a separate PDF tool, apart from the text read back below.
        QVERIFY(pellorin::testing::qpdfAccepts(bytes));
        const QStringList pages = pdfPageTexts(bytes);
        // Makes sure that the register really is long; on one or two pages the loop below would
        // prove little.
        QVERIFY(pages.size() > 5);
        for (int i = 0; i < pages.size(); ++i) {
            QVERIFY2(pages.at(i).contains(QStringLiteral("Harbourside Medical Centre | Project Event Register")),
                     qPrintable(QString::number(i)));
            // The total has to be the final page count on each page, including the first, although
            // it is known only once the whole register has been laid out.
            QVERIFY(pages.at(i).contains(QStringLiteral("Page %1 of %2").arg(i + 1).arg(pages.size())));
        }
        // The last event must still be there, which shows that splitting the long block did not
        // cut off what follows it.
        QVERIFY(pages.join(QLatin1Char(' ')).contains(QStringLiteral("PE-060 | Late steel PE-060")));
    }
};

} // namespace

// As the class is declared in this .cpp file, its generated .moc is included below it to supply
// the meta-object.
PELLORIN_TEST_MAIN(TestProjectEventRegisterPdf)
#include "test_project_event_register_pdf.moc"
