// The Project Evidence Report PDF read back with poppler: its front matter and review position, which
// sections a choice gives, the title block with and without a logo, and on a full project the page
// size, the page count in every footer, the repeated and once-drawn table headers and the fills of
// highlighted weather rows.

#include "features/reports/data/evidence_report_pdf_service.h"

#include "async/wait_for.h"
#include "pdf_readback.h"
#include "reports_test_types.h"
#include "test_registry.h"

#include <QBuffer>
#include <QCborArray>
#include <QCborMap>
#include <QImage>
#include <QPainter>

using namespace pellorin;
using namespace pellorin::reports;

namespace {

// Passed to the report as the current time, so what counts as overdue does not depend on the day
// the tests run.
const QDateTime reportNow(QDate(2026, 3, 16), QTime(10, 0));

// The date and time are taken as local time, like the other dates in these fixtures.
Instant evidenceAt(const QDate &date, const QTime &time = QTime(9, 0)) {
    return Instant::fromDateTime(QDateTime(date, time));
}

// The hand-over window runs from 5 January to 30 June 2026 and holds the weather days used below.
// No project manager or other contact is set, so those particulars start out blank.
Project evidenceProject() {
    Project project;
    project.id = QStringLiteral("p-1");
    project.projectName = QStringLiteral("Quay Street Offices");
    project.clientName = QStringLiteral("Quay Estates");
    project.projectStartDate = QDate(2026, 1, 5);
    project.proposedHandoverDate = QDate(2026, 6, 30);
    return project;
}

// The smallest input that builds a report: a project and a company name but no records. By default
// all the sections are chosen; a test that looks at one part passes its own list of keys.
EvidenceReportInputs emptyInputs(QStringList sections = evidence_report_data::allKeys()) {
    EvidenceReportInputs inputs;
    inputs.project = evidenceProject();
    inputs.titleDefaults.companyName = QStringLiteral("Quay Build Ltd");
    inputs.options.sections = std::move(sections);
    return inputs;
}

// The printed reference is the id in capitals, so "rfi-00" is searched for as "RFI-00". No status
// or due date is set, and the tests count such a record as open and not overdue.
ProjectActionItem evidenceRecord(const QString &id, const QString &category, const QDate &raised) {
    ProjectActionItem item;
    item.id = id;
    item.projectId = QStringLiteral("p-1");
    item.reference = id.toUpper();
    item.category = category;
    item.title = category + QStringLiteral(" ") + id;
    item.raisedAt = evidenceAt(raised);
    return item;
}

// The service builds the PDF as a task. This waits for it and returns the finished bytes, so the
// tests can stay synchronous.
QByteArray built(const EvidenceReportInputs &inputs) {
    return async::waitForTask(EvidenceReportPdfService::build(inputs, reportNow));
}

// Pages are joined with a space so that a word ending one page does not run into the first word of
// the next.
QString allText(const QByteArray &bytes) { return testing::pdfPageTexts(bytes).join(QLatin1Char(' ')); }

// Where a word first stands on a page, in points; an empty rectangle when it is not there.
QRectF wordBox(const QByteArray &bytes, int pageIndex, const QString &word) {
    // Loading gives a null pointer when the bytes are not a readable PDF. That case and a page
    // index past the end both give the empty rectangle, which callers check with isEmpty.
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(bytes);
    if (!document || pageIndex >= document->numPages()) {
        return {};
    }
    // Poppler hands over ownership of the page, so it is held in a unique_ptr.
    const std::unique_ptr<Poppler::Page> page(document->page(pageIndex));
    for (const auto &box : page->textList()) {
        // Each box holds one word and must match in full, so a phrase with spaces would not be
        // found.
        if (box->text() == word) {
            return box->boundingBox();
        }
    }
    return {};
}

// Returns the index of the first page at or after "from" that holds the text, counted from zero,
// or -1. A start past the last page also gives -1, because the loop does not run.
int pageWith(const QStringList &pages, const QString &text, int from = 0) {
    for (int i = from; i < pages.size(); ++i) {
        if (pages[i].contains(text)) {
            return i;
        }
    }
    return -1;
}

// Draws a plain logo in memory, so the tests need no image file. It is 200 by 80 pixels, a ratio
// of 2.5 to 1.
QByteArray pngLogo() {
    QImage image(200, 80, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A project with every section filled: RFIs enough for two pages, and a weather window of 80 days
// with weekends and some days past the rainfall threshold.
EvidenceReportInputs fullInputs() {
    EvidenceReportInputs inputs = emptyInputs();
    // The note is long and doubled so that an RFI row takes several lines and 60 of them cannot
    // fit on one page.
    const QString longNote =
        QStringLiteral("The bearing of the steel lintel over the new opening needs confirming against the "
                       "structural engineer's calculation, with the padstone size and the cavity tray detail. ")
            .repeated(2);
    // One RFI a day from 6 January, so the last is raised on 6 March, before the report's time of
    // 16 March.
    for (int i = 0; i < 60; ++i) {
        // Pads the number to two digits, giving "rfi-00" to "rfi-59", so that text order agrees
        // with number order.
        ProjectActionItem rfi = evidenceRecord(QStringLiteral("rfi-%1").arg(i, 2, 10, QLatin1Char('0')),
                                               QStringLiteral("RFI"), QDate(2026, 1, 6).addDays(i));
        rfi.details = longNote;
        inputs.records << rfi;
    }
    inputs.records << evidenceRecord(QStringLiteral("act-1"), QStringLiteral("Action"), QDate(2026, 1, 7));
    ProjectActionItem snag = evidenceRecord(QStringLiteral("snag-1"), QStringLiteral("Snag"), QDate(2026, 2, 1));
    // A handover source gives the list type that the snag register includes.
    snag.source = QStringLiteral("Handover snag list");
    inputs.records << snag;
    // The first day, 2 February 2026, is a Monday, and the 80th is 22 April, so the whole run lies
    // inside the project's dates and i % 7 gives the weekday with 0 for Monday.
    for (int i = 0; i < 80; ++i) {
        ProjectWeatherDay day;
        day.id = QStringLiteral("w-%1").arg(i);
        day.weatherDate = QDateTime(QDate(2026, 2, 2).addDays(i), QTime(0, 0));
        day.rainfallMm = i % 7 == 2 ? 12.0 : 0.5; // every Wednesday past the threshold
        // The two words let the page text show which kind of row is where: "Downpour" appears only
        // on days over the 3.0mm threshold and "Overcast" on the others.
        day.conditions = i % 7 == 2 ? QStringLiteral("Downpour") : QStringLiteral("Overcast");
        day.temperatureMinC = 6;
        day.temperatureMaxC = 11;
        inputs.weatherDays << day;
    }
    // The first issue has no file size, cloud copy or checksum, so those lines can only come from
    // the second.
    ReportExportLogEntry first;
    first.id = QStringLiteral("pdf-1");
    first.reportType = QStringLiteral("Progress Report");
    first.title = QStringLiteral("Progress Report");
    first.reference = QStringLiteral("PR-1");
    first.fileName = QStringLiteral("progress-1.pdf");
    first.generatedAt = evidenceAt(QDate(2026, 2, 1));
    // Copying keeps the type, title and reference the same, which is what makes the two issues one
    // series. Only the details of the file and its date change.
    ReportExportLogEntry second = first;
    second.id = QStringLiteral("pdf-2");
    second.generatedAt = evidenceAt(QDate(2026, 3, 1));
    second.fileName = QStringLiteral("progress-2.pdf");
    // 2048 bytes should print as "2.0 KB", since 2048 / 1024 = 2.
    second.fileSizeBytes = 2048;
    second.remoteStoragePath = QStringLiteral("p-1/pdf-2.pdf");
    // A SHA-256 checksum has 64 hexadecimal digits, so this is a value of the right length and
    // easy to find.
    second.fileSha256 = QString(64, QLatin1Char('a'));
    // The newer issue is put first, while the older one is expected to be marked as superseded.
    inputs.reportExportLog = {second, first};
    return inputs;
}

} // namespace

// Each slot builds a whole report from its own inputs and reads the bytes back, so the checks
// cover what is on the page and not the service's inner state. Most compare text in reading order,
// where the cells of a table row follow one another with a space between. The last two slots also
// use word positions, and the last one rendered colours. No state passes from one slot to another.
class TestEvidenceReportPdf : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Nothing recorded: zero counts, the clear review position, every chosen section's heading and
    // empty messages, and no snag register or movement history.
    void anEmptyProjectGivesItsHeadingsAndEmptyMessages() {
        const QString text = allText(built(emptyInputs()));
        QVERIFY(text.contains(QStringLiteral("No open exceptions were identified in the selected records.")));
        // The table's heading row is read before its figures, so the five zeros belong to the five
        // headings in the same order.
        QVERIFY(
            text.contains(QStringLiteral("Programme activities RFIs Actions Variations Potential records 0 0 0 0 0")));
        // The loop reports the first phrase that is missing by name, which a single combined check
        // could not do.
        for (const char *expected : {"Project Particulars",
                                     "Project manager",
                                     "Delay Attribution Summary",
                                     "No attributed delay days have been recorded.",
                                     "Programme Record",
                                     "No programme activities have been recorded.",
                                     "RFI Schedule",
                                     "No RFIs have been recorded.",
                                     "Action Tracker",
                                     "No actions have been recorded.",
                                     "Potential Events",
                                     "No potential events have been recorded.",
                                     "Variations And Commercial Position",
                                     "No variation records have been recorded.",
                                     "Commercial Links Sent",
                                     "No commercial review links have been recorded.",
                                     "No other project records have been recorded.",
                                     "No progress updates have been recorded.",
                                     "No site visits have been recorded.",
                                     "No photo evidence is attached to mobile or desktop project records.",
                                     "Weather Record",
                                     "Rainfall threshold 3.0mm",
                                     "Stored weather records included 0",
                                     "No weather records have been recorded.",
                                     "Issued PDF / Notice History",
                                     "No issued PDF records have been logged.",
                                     "No pre-start, contract, completion or handover documents have been uploaded."}) {
            QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
        }
        // These parts depend on records and not only on the chosen sections: all sections are
        // chosen here and they must still be absent.
        QVERIFY(!text.contains(QStringLiteral("Snag / Completion Register")));
        QVERIFY(!text.contains(QStringLiteral("Programme Movement")));
        QVERIFY(!text.contains(QStringLiteral("Variation Correspondence")));
        QVERIFY(!text.contains(QStringLiteral("Site-Supplied Variation Records")));
    }

    // The exceptions in their order, and the other records counted as "Potential records".
    void theReviewPositionListsTheExceptionsInOrder() {
        // Only the issue history is chosen, yet the review position and the counts must appear,
        // because they belong to the front matter.
        EvidenceReportInputs inputs = emptyInputs({QString::fromLatin1(evidence_report_data::issuedPdfs)});
        ProjectActionItem overdue = evidenceRecord(QStringLiteral("a-1"), QStringLiteral("Action"), QDate(2026, 2, 1));
        // Due on 1 March and still open on 16 March, so this one record counts both as overdue and
        // as the open action.
        overdue.dueAt = evidenceAt(QDate(2026, 3, 1));
        ProjectActionItem closedAction =
            evidenceRecord(QStringLiteral("a-2"), QStringLiteral("Action"), QDate(2026, 2, 2));
        // Closed, so it is missing from the exceptions but still counted among the two actions in
        // the totals.
        closedAction.status = QStringLiteral("Closed");
        ProjectActionItem early =
            evidenceRecord(QStringLiteral("ew-1"), QStringLiteral("Early warning"), QDate(2026, 2, 3));
        // The early warning is the one potential event and is not counted among the other records.
        // The record with the lower-case category "variation" counts twice in the totals, once as
        // a variation and once as another record.
        inputs.records = {overdue,
                          closedAction,
                          evidenceRecord(QStringLiteral("r-1"), QStringLiteral("RFI"), QDate(2026, 2, 4)),
                          evidenceRecord(QStringLiteral("v-1"), QStringLiteral("variation"), QDate(2026, 2, 5)),
                          evidenceRecord(QStringLiteral("d-1"), QStringLiteral("Site diary"), QDate(2026, 2, 6)),
                          early};
        // Of the two logs only the one left at its default approval status needs review. Together
        // with the site-supplied variation that makes the two in the expected text.
        VariationLog approved;
        approved.title = QStringLiteral("Approved");
        approved.approvalStatus = VariationApprovalStatus::approved;
        VariationLog pending;
        pending.title = QStringLiteral("Pending");
        inputs.variationLogs = {approved, pending};
        // One log keeps its default status and the other is resolved, so one open delay is
        // expected.
        DelayLog open;
        DelayLog closed;
        closed.status = DelayStatus::resolved;
        inputs.delayLogs = {open, closed};
        const QString text = allText(built(inputs));
        // The full line is matched with its separators, so a changed order or count fails, and the
        // message then prints the text that was read.
        QVERIFY2(text.contains(QStringLiteral(
                     "1 overdue project record(s) | 1 open RFI(s) | 1 open action(s) | 2 variation(s) requiring "
                     "review | 1 potential event record(s) | 1 open delay record(s)")),
                 qPrintable(text));
        // Activities, RFIs, actions, variations (two logs and the site-supplied one), other records (the
        // diary and the lower-case variation).
        QVERIFY(text.contains(QStringLiteral("Potential records 0 1 2 3 2")));
    }

    // Only the issue history chosen: the front matter, the snag register when there are snags, and
    // the two issue tables; movements that exist print nothing when their section is off.
    void onlyTheIssueHistoryChosen() {
        // The records include a snag, an RFI and a programme movement, but only the issue history
        // is chosen.
        EvidenceReportInputs inputs = emptyInputs({QString::fromLatin1(evidence_report_data::issuedPdfs)});
        ProjectActionItem snag = evidenceRecord(QStringLiteral("s-1"), QStringLiteral("Snag"), QDate(2026, 2, 1));
        // The title is replaced by a phrase that appears nowhere else in the inputs, so finding it
        // proves that the register printed the row.
        snag.title = QStringLiteral("Scuffed door");
        inputs.records = {snag, evidenceRecord(QStringLiteral("r-1"), QStringLiteral("RFI"), QDate(2026, 2, 2))};
        // The movement is a real slip of three days, so its absence below is due to the section
        // being off and not to a lack of data.
        ProgrammeMovement moved;
        moved.taskName = QStringLiteral("Roof");
        moved.finishDeltaDays = 3;
        inputs.programmeMovements = {moved};
        const QString text = allText(built(inputs));
        QVERIFY(text.contains(QStringLiteral("Review position")));
        QVERIFY(text.contains(QStringLiteral("Snag / Completion Register")));
        QVERIFY(text.contains(QStringLiteral("Scuffed door")));
        QVERIFY(text.contains(QStringLiteral("Issued PDF / Notice History")));
        QVERIFY(text.contains(QStringLiteral("Project Contract & Handover Documents")));
        for (const char *absent : {"Programme Movement", "Roof", "RFI Schedule", "Project Particulars",
                                   "Weather Record", "Delay Attribution Summary"}) {
            QVERIFY2(!text.contains(QString::fromUtf8(absent)), absent);
        }
    }

    // Rows of the record, commercial and document sections as a user reads them.
    void recordCommercialAndDocumentRows() {
        // Four sections are chosen, which keeps the text short enough to match whole rows.
        EvidenceReportInputs inputs = emptyInputs({QString::fromLatin1(evidence_report_data::projectParticulars),
                                                   QString::fromLatin1(evidence_report_data::siteEvidence),
                                                   QString::fromLatin1(evidence_report_data::variations),
                                                   QString::fromLatin1(evidence_report_data::issuedPdfs)});
        // A placeholder of "TBC" is printed as blank, so the label "Project manager" is followed
        // directly by the next label.
        inputs.project.projectManagerName = QStringLiteral("TBC");
        inputs.project.quantitySurveyorName = QStringLiteral("Ann Lee");
        SiteVisit withPhotos;
        withPhotos.visitDate = QDateTime(QDate(2026, 2, 10), QTime(10, 0));
        withPhotos.notes = QStringLiteral("Walked the roof");
        withPhotos.photos = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
        // This visit has no visit date, so its creation date, 11 February, is printed instead.
        SiteVisit without;
        without.createdAt = QDateTime(QDate(2026, 2, 11), QTime(10, 0));
        without.notes = QStringLiteral("Checked the drainage");
        // Given in reverse, so that the check on positions below proves the visits are sorted by
        // date.
        inputs.siteVisits = {without, withPhotos};
        ProjectActionItem photographed =
            evidenceRecord(QStringLiteral("n-1"), QStringLiteral("Site note"), QDate(2026, 2, 3));
        photographed.title = QStringLiteral("Cracked kerb");
        photographed.photoUrls = {QStringLiteral("kerb.jpg"), QStringLiteral("kerb2.jpg")};
        // Its only photo is a completion photo inside the snag metadata. That does not count as
        // photo evidence, so the title must not be printed.
        ProjectActionItem completionOnly =
            evidenceRecord(QStringLiteral("n-2"), QStringLiteral("Site note"), QDate(2026, 2, 4));
        completionOnly.title = QStringLiteral("Painted railing");
        QCborMap meta;
        meta.insert(QStringLiteral("type"), QStringLiteral("snag-meta"));
        meta.insert(QStringLiteral("completion_photos"), QCborArray{QStringLiteral("done.jpg")});
        completionOnly.clientJournal = {meta};
        inputs.records = {photographed, completionOnly};
        VariationLog log;
        log.title = QStringLiteral("Extra lintel");
        inputs.variationLogs = {log};
        ProjectCompletionEvidence certificate;
        certificate.type = CompletionEvidenceType::practicalCompletion;
        certificate.fileName = QStringLiteral("pc.pdf");
        // Noon UTC is still 30 June in zones from 12 hours behind up to just under 12 hours ahead,
        // so the printed date does not hang on the zone of the machine.
        certificate.uploadedAt = QDateTime(QDate(2026, 6, 30), QTime(12, 0), Qt::UTC);
        certificate.certificateDate = QDate(2026, 6, 30);
        // Copies the certificate, so the upload date stays the same and only the type, file name
        // and certificate date differ.
        ProjectCompletionEvidence letter = certificate;
        letter.type = CompletionEvidenceType::letterOfIntent;
        letter.fileName = QStringLiteral("loi.pdf");
        letter.certificateDate = QDate(2025, 12, 1);
        // The certificate comes first here, but the letter has the earlier certificate date and is
        // expected first in the table.
        inputs.handoverDocuments = {certificate, letter};

        QString text = allText(built(inputs));
        QVERIFY(text.contains(QStringLiteral("Project manager Quantity surveyor Ann Lee")));
        // The dashes are the empty cells of the row, and the three photos appear as a count, not
        // as names.
        QVERIFY(text.contains(QStringLiteral("10.02.2026 - - - - Walked the roof 3 photo(s) logged")));
        QVERIFY(text.contains(QStringLiteral("11.02.2026 - - - - Checked the drainage -")));
        QVERIFY(text.indexOf(QStringLiteral("Walked the roof")) < text.indexOf(QStringLiteral("Checked the drainage")));
        QVERIFY(text.contains(QStringLiteral("Cracked kerb 2")));
        QVERIFY(!text.contains(QStringLiteral("Painted railing")));
        // Without a summary the variation table follows the heading.
        QVERIFY(text.contains(QStringLiteral("Variations And Commercial Position Submitted Reference Title")));
        // An absent text would have index -1 and count as earlier, so the next check, which needs
        // the letter's whole row, is part of this one.
        QVERIFY(text.indexOf(QStringLiteral("Letter of Intent (LOI)")) <
                text.indexOf(QStringLiteral("Practical Completion Certificate")));
        QVERIFY(text.contains(QStringLiteral("01.12.2025 Letter of Intent (LOI) - 30.06.2026")));

        // The same inputs are built a second time with a summary, so the only change is the set of
        // figures between the heading and the variation table.
        VariationFinancialSummary summary;
        summary.startingContractSum = 250000;
        // Amounts print with thousands separators and two decimals: 1234.5 becomes "GBP 1,234.50".
        summary.submittedAddTotal = 1234.5;
        summary.eotClaimedTotal = 12;
        inputs.variationSummary = summary;
        text = allText(built(inputs));
        QVERIFY(text.contains(QStringLiteral("Variations And Commercial Position Starting contract sum GBP 250,000.00 "
                                             "Submitted net total GBP 1,234.50")));
        QVERIFY(text.contains(QStringLiteral("Time adjustment claimed 12 days")));
    }

    // Covers the two layouts of the block, and the company name printed when the given one is only
    // spaces.
    void theTitleBlock_data() {
        QTest::addColumn<bool>("logo");
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("preparedBy");
        QTest::newRow("no logo, blank company") << false << "  "
                                                << "Pellorin";
        QTest::newRow("logo") << true << "Quay Build Ltd"
                              << "Quay Build Ltd";
    }
    // Without a logo the title starts at the block's inner margin; with one it follows the logo box
    // and its gap.
    void theTitleBlock() {
        QFETCH(bool, logo);
        QFETCH(QString, company);
        QFETCH(QString, preparedBy);
        EvidenceReportInputs inputs = emptyInputs({QString::fromLatin1(evidence_report_data::issuedPdfs)});
        // Replaces the name set by emptyInputs, so the blank row really tests the fallback.
        inputs.titleDefaults.companyName = company;
        if (logo) {
            // The logo travels as base64 text, which is plain ASCII, so the Latin-1 conversion
            // loses nothing.
            inputs.titleDefaults.companyLogoBase64 = QString::fromLatin1(pngLogo().toBase64());
        }
        const QByteArray bytes = built(inputs);
        QVERIFY(allText(bytes).contains(preparedBy));
        // The first "Project" on the page is taken as the start of the title, so its left edge
        // shows where the title column begins.
        const QRectF title = wordBox(bytes, 0, QStringLiteral("Project"));
        QVERIFY(!title.isEmpty());
        // In points: 24 + 0.8 + 12 = 36.8, the left edge of the title when there is no logo.
        const qreal inner = 24 + 0.8 + 12; // margin, border, inner margin
        if (logo) {
            // With a logo the title starts 145 points for the box and 14 for the gap further in,
            // at 195.8. The tolerance of 2 points allows for the space a glyph leaves at its left
            // side.
            QVERIFY2(qAbs(title.left() - (inner + 145 + 14)) < 2, qPrintable(QString::number(title.left())));
        } else {
            QVERIFY2(qAbs(title.left() - inner) < 2, qPrintable(QString::number(title.left())));
        }
    }

    // A full project: landscape A4, every footer counts the pages, the RFI table's header opens its
    // next page again, and the highlighted weather table draws its header once.
    void aFullReportReadBack() {
        // One build serves all the checks below, so page indexes found in the text can be used on
        // the loaded document.
        const QByteArray bytes = built(fullInputs());
        QVERIFY(testing::qpdfAccepts(bytes));
        const std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(bytes);
        QVERIFY(document);
        // The page lives only until the end of this statement, but the size is copied out. A4 on
        // its side is 297 by 210 mm, which at 72 points to 25.4 mm gives 841.89 by 595.28.
        const QSizeF size = std::unique_ptr<Poppler::Page>(document->page(0))->pageSizeF();
        QVERIFY2(qAbs(size.width() - 841.89) < 0.5 && qAbs(size.height() - 595.28) < 0.5,
                 qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())));

        const QStringList pages = testing::pdfPageTexts(bytes);
        QVERIFY(pages.size() >= 4);
        for (int i = 0; i < pages.size(); ++i) {
            QVERIFY2(pages[i].contains(QStringLiteral("Quay Street Offices | Project Evidence Report")),
                     qPrintable(pages[i]));
            // The footer must be the last text on its page, and the total must be the final number
            // of pages, which is known only once the whole report has been laid out.
            QVERIFY2(pages[i].endsWith(QStringLiteral("Page %1 of %2").arg(i + 1).arg(pages.size())),
                     qPrintable(pages[i]));
        }

        const QString rfiHeader = QStringLiteral("Raised Required back Supplied Ref RFI Status Days late Responsible");
        // The section heading marks where the table starts. The page after it must hold more RFI
        // rows and the header again.
        const int rfiStart = pageWith(pages, QStringLiteral("RFI Schedule"));
        QVERIFY(rfiStart >= 0);
        // Shows first that the table really goes on to this page; otherwise a missing header would
        // say nothing about repetition.
        QVERIFY(pages[rfiStart + 1].contains(QStringLiteral("RFI-")));
        QVERIFY2(pages[rfiStart + 1].contains(rfiHeader), qPrintable(pages[rfiStart + 1]));

        const QString weatherHeader = QStringLiteral("Date Conditions Rainfall Temperature Wind / peak gust Threshold");
        const int weatherStart = pageWith(pages, QStringLiteral("Weather Record"));
        QVERIFY(weatherStart >= 0);
        // The table may start on the heading's page or be pushed to the next, depending on how
        // much room is left, so both are accepted.
        QVERIFY(pages[weatherStart].contains(weatherHeader) || pages[weatherStart + 1].contains(weatherHeader));
        const int headerPage = pageWith(pages, weatherHeader, weatherStart);
        // The weather rows continue on the page after the header, so the absence of the header
        // from there on, checked next, means that it is drawn once.
        QVERIFY(pages[headerPage + 1].contains(QStringLiteral("Overcast")));
        QCOMPARE(pageWith(pages, weatherHeader, headerPage + 1), -1);
        // Wednesdays reached the threshold; weekends are grey and not counted (80 days: 12 Wednesdays).
        QVERIFY(pages.join(QLatin1Char(' ')).contains(QStringLiteral("Total days highlighted red 12")));
        QVERIFY(pages.join(QLatin1Char(' ')).contains(QStringLiteral("Stored weather records included 80")));

        // The issue log: the older of the series is superseded, the newer is current with its file lines.
        const QString text = pages.join(QLatin1Char(' '));
        // Cuts the text at the issue history, so a match cannot come from an earlier section.
        const QString issues = text.mid(text.indexOf(QStringLiteral("Issued PDF / Notice History")));
        // Lines of one row are read across its cells: the status cell's second line follows the file name.
        for (const char *expected : {"progress-1.pdf Superseded", "progress-2.pdf Current issue",
                                     "2.0 KB Supersedes PR-1 (Original", "Secure cloud copy", "SHA-256 aaaa"}) {
            QVERIFY2(issues.contains(QString::fromUtf8(expected)), qPrintable(issues));
        }
        // The older issue's status reads "Superseded", which is a different word, so only the
        // newer issue's note is counted.
        QCOMPARE(issues.count(QStringLiteral("Supersedes")), 1);

        // A red row's fill, at the row of a red day, left of its text inside the cell.
        const int redPage = pageWith(pages, QStringLiteral("Downpour"), headerPage);
        const QRectF downpour = wordBox(bytes, redPage, QStringLiteral("Downpour"));
        QVERIFY(!downpour.isEmpty());
        const std::unique_ptr<Poppler::Page> page(document->page(redPage));
        // At 144 dots per inch one point is two pixels, which is why the positions below are
        // doubled.
        const QImage image = page->renderToImage(144, 144);
        // The sample is taken 2 points to the left of the word and at half its height, inside the
        // cell's padding, so it hits the fill and not a letter. A word starting at 100 points is
        // sampled at pixel 196.
        const QPoint inCell((downpour.left() - 2) * 2, downpour.center().y() * 2);
        // Comparing names reduces both colours to their red, green and blue values, so the image's
        // pixel format does not matter.
        QCOMPARE(image.pixelColor(inCell).name(), QColor(0xFF, 0xE4, 0xE6).name());
        // Saturday 7 February 2026 is a non-working day: grey.
        const int greyPage = pageWith(pages, QStringLiteral("07.02.2026"), headerPage);
        const QRectF saturday = wordBox(bytes, greyPage, QStringLiteral("07.02.2026"));
        const QImage greyImage = std::unique_ptr<Poppler::Page>(document->page(greyPage))->renderToImage(144, 144);
        QCOMPARE(greyImage.pixelColor(QPoint((saturday.left() - 2) * 2, saturday.center().y() * 2)).name(),
                 QColor(0xB0, 0xBE, 0xC5).name());
    }
};

// As in the data tests, the moc include after this line supplies the generated code for the
// Q_OBJECT class declared in this .cpp.
PELLORIN_TEST_MAIN(TestEvidenceReportPdf)
#include "test_evidence_report_pdf.moc"
