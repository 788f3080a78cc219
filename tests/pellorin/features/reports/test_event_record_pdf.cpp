// Event record documents: reading a stored submission (numbers, dates, attachments in both key
// spellings), which facts and sections print, splitting a potential event's labelled details,
// local times of zoned stamps, and the documents read back with poppler and checked with qpdf.

#include "features/reports/data/project_event_record_pdf_service.h"

#include "async/wait_for.h"
#include "core/errors/app_error.h"
#include "core/pdf/pdf_output.h"
#include "model/company/domain/programme_title_defaults.h"
#include "model/projects/domain/project.h"
#include "model/records/domain/project_action_item.h"
#include "pdfkit/pdfkit.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include "pdf_readback.h"

#include <ctime>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::reports;

namespace {

// Follows an event record from stored data to finished PDF. The earlier tests stop at the record
// content, a list of facts and a list of sections, made from a formal submission's JSON or from a
// potential event's item, details text and journal. The last three go on to the document, render
// it and read the pages back. Helper functions build the inputs and look up single rows. Expected
// clock times depend on the London zone set in initTestCase, which Qt Test runs before the other
// slots. The moment here is the issue time printed on the rendered pages.
const QDateTime recordIssued(QDate(2026, 6, 20), QTime(14, 5));

// Text that is not valid JSON yields an empty object without an error, so a typing slip in a test
// row behaves like a submission with no fields.
QJsonObject eventJson(const char *text) { return QJsonDocument::fromJson(QByteArray(text)).object(); }

// Returns nullopt when the row is not printed, which keeps a left-out row apart from one printed
// with an empty value. If a label occurs twice, the first one wins.
std::optional<QString> factValue(const EventRecordContent &content, const QString &label) {
    for (const EventRecordFact &fact : content.facts) {
        if (fact.label == label) {
            return fact.value;
        }
    }
    return std::nullopt;
}

// Same lookup for sections: an absent title gives nullopt, not an empty body.
std::optional<QString> sectionBody(const EventRecordContent &content, const QString &title) {
    for (const EventRecordSection &section : content.sections) {
        if (section.title == title) {
            return section.body;
        }
    }
    return std::nullopt;
}

// The site address holds only spaces, which the document must treat as missing and print as "Site
// address not recorded".
Project recordProject() {
    Project p;
    p.id = "p1";
    p.projectName = "Riverside Primary School";
    p.jobNumber = "J-2041";
    p.clientName = "Northshire Council";
    p.siteAddress = "  ";
    return p;
}

// The stored status prints as "Sent to client", and 09:30 UTC in June prints as 10:30 in London.
// Both results are expected in the longer document test.
ProjectActionItem potentialEvent(const QString &details) {
    ProjectActionItem item;
    item.id = "a1";
    item.projectId = "p1";
    item.reference = "PE-004";
    item.title = "Late steel";
    item.details = details;
    item.status = "Sent outside Pellorin";
    // Instant::parse returns an optional that is dereferenced without a check here, so the literal
    // must be a readable time.
    item.raisedAt = *Instant::parse("2026-06-15T09:30:00Z");
    return item;
}

// A JSON null becomes a null value in the map and not a missing key, which the journal test uses
// for raised_by.
QCborMap journalEntry(const char *json) { return QCborMap::fromJsonObject(eventJson(json)); }

// Draws a plain logo in memory, so the tests need no image file. The format is named because a
// buffer has no file ending from which QImage could work it out.
QByteArray logoPng() {
    QImage image(220, 90, QImage::Format_RGB32);
    image.fill(QColor(0xFF1570EF));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

using testing::pdfPageTexts;
using testing::qpdfAccepts;

class TestEventRecordPdf : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Must come before any local time is worked out. London is one hour ahead of UTC in summer and
    // level with it in winter, so the expected times differ by season.
    void initTestCase() {
        qputenv("TZ", "Europe/London");
        // Makes the C library take up the changed TZ variable at once.
        tzset();
        // Two later tests build their document directly, with no task to wait for, so the theme is
        // loaded up front.
        async::waitForTask(pellorinPdfTheme());
    }

    // Shows what an almost empty submission falls back to: a standard title, the Draft status and
    // one fact.
    void submissionWithOnlyAReference() {
        const EventRecordContent c = formalSubmissionRecordContent(
            ProjectFormalSubmissionRecord::fromJson(eventJson(R"({"reference":"EOT-07"})")));
        QCOMPARE(c.documentName, QString("Formal Submission Record"));
        QCOMPARE(c.reference, QString("EOT-07"));
        QCOMPARE(c.recordTitle, QString("Formal submission"));
        QCOMPARE(c.status, QString("Draft"));
        // Comparing the whole list also proves that facts without a value leave no empty rows
        // behind.
        QCOMPARE(c.facts, (QList<EventRecordFact>{{"Submission type", "Formal submission"}}));
        // The correspondence section is printed even without attachments and says that there are
        // none, while other empty sections are dropped.
        QCOMPARE(c.sections,
                 (QList<EventRecordSection>{{"Source correspondence", "No source PDF correspondence uploaded."}}));
    }

    // A row gives the stored JSON, the label to look up and the text to find there. It covers
    // numbers stored as text, rounding, placeholders and dates that do not exist.
    void submissionFacts_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("expected"); // empty: the row is left out

        const QString time = "Time claimed / assessed / agreed";
        const QString money = "Amount claimed / assessed / agreed";
        const QString handover = "Baseline / programme / revised handover";
        // The text "7" counts as a number. Days that are not given print as 0, and the unit falls
        // back to working days.
        QTest::newRow("days as text") << R"({"daysClaimed":"7"})" << time << "7 / 0 / 0 Working days";
        // A real number is rounded to whole days, here from 6.5 up to 7.
        QTest::newRow("days as a real") << R"({"daysClaimed":6.5})" << time << "7 / 0 / 0 Working days";
        // The same 6.5 as text is not a whole number and counts as 0. With the three values at 0
        // the row is left out.
        QTest::newRow("days as a real text") << R"({"daysClaimed":"6.5"})" << time << "";
        // The agreed 0 is printed because the other two values are not zero, and the unit loses
        // its outer spaces.
        QTest::newRow("three days and a unit")
            << R"({"daysClaimed":10,"daysAssessed":4,"daysAgreed":0,"timeUnit":" Calendar days "})" << time
            << "10 / 4 / 0 Calendar days";
        QTest::newRow("all days zero") << R"({"daysClaimed":0,"daysAssessed":"0"})" << time << "";
        QTest::newRow("amount claimed") << R"({"potentialCost":12500})" << money
                                        << "GBP 12,500.00 / GBP 0.00 / GBP 0.00";
        // Unlike days, an amount given as text may have decimals. The minus sign goes in front of
        // the currency, not between it and the number.
        QTest::newRow("amount as text, negative")
            << R"({"assessedCost":"250.5","agreedCost":-1234.5})" << money << "GBP 0.00 / GBP 250.50 / -GBP 1,234.50";
        // One known date is enough to print the row, and the gaps say "Not recorded".
        QTest::newRow("baseline handover only")
            << R"({"baselineHandoverDate":"2026-09-01"})" << handover << "01 Sep 2026 / Not recorded / Not recorded";
        // "soon" is not a date and counts as missing, which leaves no date at all and so no row.
        QTest::newRow("no handover dates") << R"({"revisedHandoverDate":"soon"})" << handover << "";
        // A placeholder is treated like an empty value in any letter case, as the mixed spelling
        // in the next row confirms.
        QTest::newRow("contract not set") << R"({"contractType":"NOT SET"})"
                                          << "Contract framework"
                                          << "";
        QTest::newRow("contract not recorded") << R"({"contractType":"not Recorded"})"
                                               << "Contract framework"
                                               << "";
        QTest::newRow("contract given") << R"({"contractType":"JCT D&B 2016"})"
                                        << "Contract framework"
                                        << "JCT D&B 2016";
        QTest::newRow("signatory and role") << R"({"signatoryName":"A Hale","signatoryRole":" PM "})"
                                            << "Submitted by"
                                            << "A Hale / PM";
        // A missing name must not leave a separator in front of the role.
        QTest::newRow("role only") << R"({"signatoryRole":"QS"})"
                                   << "Submitted by"
                                   << "QS";
        QTest::newRow("event date") << R"({"eventDate":"2026-03-04"})"
                                    << "Event date"
                                    << "04 Mar 2026";
        // The 30th of February is rejected and must not roll over into March.
        QTest::newRow("impossible date") << R"({"eventDate":"2026-02-30"})"
                                         << "Event date"
                                         << "";
        // A recipient stored as a number is read as text and not dropped.
        QTest::newRow("numeric recipient") << R"({"letterRecipient":42})"
                                           << "Submitted to"
                                           << "42";
    }

    void submissionFacts() {
        QFETCH(QString, json);
        QFETCH(QString, label);
        QFETCH(QString, expected);
        // The temporary bytes from toUtf8() live until the whole expression ends, which is long
        // enough for eventJson to read them through a plain pointer.
        const EventRecordContent c =
            formalSubmissionRecordContent(ProjectFormalSubmissionRecord::fromJson(eventJson(json.toUtf8())));
        // An empty expectation becomes nullopt, so a row printed with an empty value fails the
        // test as well.
        QCOMPARE(factValue(c, label), expected.isEmpty() ? std::nullopt : std::optional<QString>(expected));
    }

    // The fallbacks already apply while the JSON is read, before any record content is built. A
    // blank title takes the submission type, and a null status becomes Draft just like an absent
    // one.
    void submissionTitleFallsBackToItsType() {
        const auto r = ProjectFormalSubmissionRecord::fromJson(
            eventJson(R"({"title":"  ","submissionType":"Notice of delay","status":null})"));
        QCOMPARE(r.title, QString("Notice of delay"));
        QCOMPARE(r.status, QString("Draft"));
    }

    // A row holds only the inside of the JSON object, since the slot adds the braces. The empty
    // first row therefore tests "{}".
    void attachmentLabels_data() {
        QTest::addColumn<QString>("attachments");
        QTest::addColumn<QString>("expected");
        QTest::newRow("absent") << ""
                                << "No source PDF correspondence uploaded.";
        QTest::newRow("null") << R"("attachments":null)"
                              << "No source PDF correspondence uploaded.";
        // A time without a zone is printed as written. The next row adds the second spelling of
        // the keys, a space in place of the T and a time without seconds.
        QTest::newRow("camel case") << R"("attachments":[{"fileName":"a.pdf","uploadedAt":"2026-01-05T09:30:00"}])"
                                    << "a.pdf | uploaded 05 Jan 2026 09:30";
        QTest::newRow("snake case") << R"("attachments":[{"file_name":"b.pdf","uploaded_at":"2026-01-05 09:30"}])"
                                    << "b.pdf | uploaded 05 Jan 2026 09:30";
        // A null under the first spelling must not hide the value stored under the second.
        QTest::newRow("camel null falls to snake") << R"("attachments":[{"fileName":null,"file_name":"c.pdf"}])"
                                                   << "c.pdf";
        // 09:30 UTC in June is 10:30 in London, so an upload time with a zone is changed to local
        // time.
        QTest::newRow("zoned upload in summer time")
            << R"("attachments":[{"fileName":"d.pdf","uploadedAt":"2026-06-05T09:30:00Z"}])"
            << "d.pdf | uploaded 05 Jun 2026 10:30";
        // The first entry shows both repairs: the default name stands in and the unreadable time
        // is left off. The 5 and the "x" are passed over without an error, and the labels that
        // remain stand one to a line.
        QTest::newRow("no name, bad time, non-objects skipped")
            << R"("attachments":[{"uploadedAt":"yesterday"},5,"x",{"fileName":"e.pdf"}])"
            << "Correspondence.pdf\ne.pdf";
    }

    void attachmentLabels() {
        QFETCH(QString, attachments);
        QFETCH(QString, expected);
        const auto record = ProjectFormalSubmissionRecord::fromJson(eventJson(("{" + attachments + "}").toUtf8()));
        QCOMPARE(sectionBody(formalSubmissionRecordContent(record), "Source correspondence"), expected);
    }

    // Absent and null attachments count as none, but a value of the wrong shape must throw.
    // Reading it as an empty list would print that no correspondence was uploaded although
    // something was stored.
    void attachmentsThatAreNotAListFail() {
        QVERIFY_THROWS_EXCEPTION(RowTypeError,
                                 ProjectFormalSubmissionRecord::fromJson(eventJson(R"({"attachments":"a.pdf"})")));
        QVERIFY_THROWS_EXCEPTION(RowTypeError,
                                 ProjectFormalSubmissionRecord::fromJson(eventJson(R"({"attachments":{}})")));
    }

    // A row gives a details text and the blocks expected from it, with an empty value where a
    // label is missing.
    void detailsBlocks_data() {
        QTest::addColumn<QString>("details");
        QTest::addColumn<QString>("framework");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QStringList>("affected");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("impact");
        QTest::addColumn<QString>("mitigation");

        // The affected lines mix dashes, stars, uneven spacing and a line with no bullet. They
        // come out in one form, "- " and the text, and the lone dash at the end gives no item.
        const QString written = "Contract framework: NEC4 ECC\n\nCommunication purpose: Early warning\n\n"
                                "Communication status: Draft\n\nSubject: Steel delivery slipping\n\n"
                                "Description of matter / risk:\nMill rolling moved.\n\n"
                                "This matter may affect:\n- Frame\n*   Roof\n-    Cladding\nDrainage\n-\n\n"
                                "Potential impact:\nTwo weeks.\n\nProposed mitigation / action required:\nResequence.";
        QTest::newRow("as the dialog writes it")
            << written << "NEC4 ECC"
            << "Steel delivery slipping" << QStringList{"- Frame", "- Roof", "- Cladding", "- Drainage"}
            << "Mill rolling moved."
            << "Two weeks."
            << "Resequence.";
        // Blocks here follow each other without blank lines, so a block has to end at the next
        // label and not at an empty line.
        QTest::newRow("labels in another letter case")
            << "CONTRACT FRAMEWORK: JCT\nSUBJECT: Wet ground\nDESCRIPTION OF MATTER / RISK:\nClay.\n"
               "potential IMPACT:\nPumping.\nPROPOSED MITIGATION / ACTION REQUIRED:\nDewater."
            << "JCT"
            << "Wet ground" << QStringList{} << "Clay."
            << "Pumping."
            << "Dewater.";
        // The mitigation is the last block and runs to the end of the text, including lines that
        // look like labels. "Subject: late" therefore turns up twice, as the subject and inside
        // the mitigation.
        QTest::newRow("text after the mitigation runs to the end")
            << "Proposed mitigation / action required:\nDewater.\n\nNotes: pump hire booked\nSubject: late"
            << ""
            << "late" << QStringList{} << ""
            << ""
            << "Dewater.\n\nNotes: pump hire booked\nSubject: late";
        // Free text without labels fills no block. potentialEventFactsAndSections shows the
        // effect: such text is not printed as a section.
        QTest::newRow("no labels") << "Steel is late again."
                                   << ""
                                   << "" << QStringList{} << ""
                                   << ""
                                   << "";
        // A capital dotted I lower-cases to two characters: positions found in a lower-cased copy
        // would cut the blocks three characters early.
        QTest::newRow("letters whose lower case is longer")
            << "Subject: \u0130\u0130\u0130 bridge scour\nDescription of matter / risk:\nPier \u0130 undermined.\n"
               "Potential impact:\nClosure."
            << ""
            << "\u0130\u0130\u0130 bridge scour" << QStringList{} << "Pier \u0130 undermined."
            << "Closure."
            << "";
    }

    // QTEST compares a value with the named column of the current row, so the names here must
    // match those in detailsBlocks_data.
    void detailsBlocks() {
        QFETCH(QString, details);
        const PotentialEventSections s = potentialEventSections(details);
        QTEST(s.contractFramework, "framework");
        QTEST(s.subject, "subject");
        QTEST(s.affectedItems, "affected");
        QTEST(s.description, "description");
        QTEST(s.impact, "impact");
        QTEST(s.mitigation, "mitigation");
    }

    // Only the status wording is tested: one stored phrase is replaced, a blank gets a default,
    // and anything else is kept with its outer spaces removed.
    void potentialEventStatus_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("expected");
        QTest::newRow("sent outside, any case") << "SENT outside PELLORIN"
                                                << "Sent to client";
        QTest::newRow("blank") << "  "
                               << "Logged only";
        QTest::newRow("other kept") << " Acknowledged "
                                    << "Acknowledged";
    }

    void potentialEventStatus() {
        QFETCH(QString, status);
        ProjectActionItem item = potentialEvent("");
        item.status = status;
        QTEST(potentialEventRecordContent(item).status, "expected");
    }

    // These rows pin how the raised time moves to London time, in both seasons and across
    // midnight.
    void loggedTime_data() {
        QTest::addColumn<QString>("raised");
        QTest::addColumn<QString>("expected");
        QTest::newRow("zoned, summer") << "2026-06-15T09:30:00Z"
                                       << "15 Jun 2026 10:30";
        QTest::newRow("zoned, winter") << "2026-01-15T09:30:00+00:00"
                                       << "15 Jan 2026 09:30";
        // 23:30 at two hours behind UTC is 01:30 UTC on the 16th, and summer time makes it 02:30.
        // The printed date must move along with the hour.
        QTest::newRow("offset crossing midnight") << "2026-06-15T23:30:00-02:00"
                                                  << "16 Jun 2026 02:30";
        // Without a zone there is nothing to convert from, so 09:30 stays 09:30 even in summer.
        QTest::newRow("without a zone, as written") << "2026-06-15T09:30:00"
                                                    << "15 Jun 2026 09:30";
    }

    void loggedTime() {
        QFETCH(QString, raised);
        ProjectActionItem item = potentialEvent("");
        item.raisedAt = *Instant::parse(raised);
        // A missing row turns into an empty string here, which then fails against the expected
        // time instead of stopping the lookup.
        QTEST(factValue(potentialEventRecordContent(item), "Logged").value_or(QString()), "expected");
    }

    // Puts the item, its details text and its journal together and checks which source wins where
    // they overlap.
    void potentialEventFactsAndSections() {
        ProjectActionItem item = potentialEvent("Subject: Steel delivery\n\nDescription of matter / risk:\nLate.");
        item.raisedBy = "Record Raiser";
        item.dueAt = *Instant::parse("2026-06-30");
        item.priority = "Red";
        // The blank allocation leaves "Red" on its own in the priority row, without a separator
        // after it.
        item.riskAllocation = "  ";
        item.ownerCompany = "Acme Steel";
        // The placeholder counts as no evidence note, so the sections below hold nothing for it.
        item.evidenceNote = "not recorded";
        // There are two meta entries. Position and company come from the later one, whose
        // raised_by is null, and the name comes from the item, so "First Author" in the earlier
        // entry is not printed.
        item.clientJournal = {
            journalEntry(R"({"type":"potential-event-meta","raised_by":"First Author","contact_details":"01"})"),
            journalEntry(
                R"({"type":"project-event-correspondence","file_name":" ","uploaded_at":"2026-06-16T08:00Z"})"),
            journalEntry(R"({"type":"potential-event-meta","raised_by":null,"position":"QS","company":"Main Co"})"),
            journalEntry(R"({"type":"project-event-correspondence","file_name":"letter.pdf"})")};

        const EventRecordContent c = potentialEventRecordContent(item);
        QCOMPARE(c.reference, QString("PE-004"));
        // The subject in the details takes precedence over the item's own title, "Late steel".
        QCOMPARE(c.recordTitle, QString("Steel delivery"));
        // The whole list is compared, so the order of the rows is fixed too, and facts without a
        // value must be absent.
        QCOMPARE(c.facts, (QList<EventRecordFact>{{"Logged", "15 Jun 2026 10:30"},
                                                  {"Review / response due", "30 Jun 2026"},
                                                  {"Recorded by", "Record Raiser / QS / Main Co"},
                                                  {"Priority / risk", "Red"},
                                                  {"Client / contact", "Acme Steel"}}));
        // 08:00 UTC prints as 09:00, the blank file name gets the default, and the entry without a
        // time ends after its name.
        QCOMPARE(c.sections,
                 (QList<EventRecordSection>{
                     {"Description of matter / risk", "Late."},
                     {"Source correspondence", "Correspondence.pdf | uploaded 16 Jun 2026 09:00\nletter.pdf"}}));

        // With no subject to read, the record title falls back to the item's title. The unlabelled
        // text appears in no section, which leaves just the correspondence note.
        item.details = "No labels at all";
        item.clientJournal.clear();
        const EventRecordContent bare = potentialEventRecordContent(item);
        QCOMPARE(bare.recordTitle, QString("Late steel"));
        QCOMPARE(bare.sections,
                 (QList<EventRecordSection>{{"Source correspondence", "No source PDF correspondence uploaded."}}));
    }

    // Takes a submission with a logo through document, renderer and text extraction, and expects
    // it to fit on one page.
    void submissionDocumentReadBack() {
        ProgrammeTitleDefaults defaults;
        defaults.companyName = "Sample Build Ltd";
        // The logo is handed over as base64 text, so the PNG bytes are encoded first.
        defaults.companyLogoBase64 = QString::fromLatin1(logoPng().toBase64());
        const auto record = ProjectFormalSubmissionRecord::fromJson(
            eventJson(R"({"reference":"EOT-07","title":"Storm damage","status":"Submitted","contractType":"not set",
                         "daysClaimed":10,"potentialCost":12500,"cause":"Named storm.","attachments":[]})"));
        const QByteArray bytes = pdfkit::renderPdf(ProjectEventRecordPdfService::document(
            defaults, recordProject(), formalSubmissionRecordContent(record), recordIssued));
        const QStringList pages = pdfPageTexts(bytes);
        QCOMPARE(pages.size(), 1);
        const QString page = pages.first();
        // The strings are searched one by one in the extracted text, and a failure names the one
        // that is missing. They cover the header, the facts, the sections and the footer.
        for (const char *expected :
             {"Riverside Primary School", "Job J-2041", "Client: Northshire Council", "Sample Build Ltd",
              "Site address not recorded", "Issued", "20 Jun 2026", "14:05", "Formal Submission Record",
              "EOT-07 | Storm damage", "Submitted", "This is a factual project record, not a contractual notice.",
              "10 / 0 / 0 Working days", "GBP 12,500.00 / GBP 0.00 / GBP 0.00", "Event / factual background",
              "Named storm.", "No source PDF correspondence uploaded.",
              "Riverside Primary School | EOT-07 | Formal Submission Record", "Page 1 of 1"}) {
            QVERIFY2(page.contains(QString::fromUtf8(expected)), expected);
        }
        // The placeholder contract type and the missing response date must leave no label on the
        // page.
        QVERIFY(!page.contains("Contract framework"));
        QVERIFY(!page.contains("Response due"));
        // Text can sometimes be extracted from a damaged file, so the structure gets its own check
        // with a second tool.
        QVERIFY(qpdfAccepts(bytes));
    }

    // Ninety lines are more than one page holds, which forces the mitigation to break across
    // pages.
    void longPotentialEventRunsOntoFurtherPages() {
        QStringList steps;
        for (int i = 1; i <= 90; ++i) {
            steps << QStringLiteral("Step %1: resequence the works around the late delivery.").arg(i);
        }
        ProjectActionItem item =
            potentialEvent("Subject: Steel\n\nProposed mitigation / action required:\n" + steps.join('\n'));
        ProgrammeTitleDefaults defaults;
        // The logo decodes to bytes that are no image. The document must still render, without the
        // picture.
        defaults.companyLogoBase64 = QString::fromLatin1(QByteArray("not an image").toBase64());
        const QByteArray bytes = pdfkit::renderPdf(ProjectEventRecordPdfService::document(
            defaults, recordProject(), potentialEventRecordContent(item), recordIssued));
        const QStringList pages = pdfPageTexts(bytes);
        // The exact number of pages depends on fonts and spacing, so the test asks for two or more
        // and takes the real total from the result.
        QVERIFY(pages.size() >= 2);
        QVERIFY(pages[0].contains("Potential Event Record"));
        QVERIFY(pages[0].contains("Sent to client"));
        QVERIFY(pages[0].contains("15 Jun 2026 10:30"));
        // The footer has to repeat on each page and show the final page count, which is known only
        // once the whole text is laid out.
        for (int i = 0; i < pages.size(); ++i) {
            QVERIFY(pages[i].contains("Riverside Primary School | PE-004 | Potential Event Record"));
            QVERIFY(pages[i].contains(QStringLiteral("Page %1 of %2").arg(i + 1).arg(pages.size())));
        }
        // Finding the last step proves that the end of the text was not cut off at a page break.
        QVERIFY(pages.join(' ').contains("Step 90: resequence"));
        QVERIFY(qpdfAccepts(bytes));
    }

    // Goes through the asynchronous build call instead of document() and renderPdf(), with a
    // submission that has nothing filled in.
    void buildLoadsFontsAndReturnsAPdf() {
        const QByteArray bytes = async::waitForTask(ProjectEventRecordPdfService::buildFormalSubmissionRecord(
            ProgrammeTitleDefaults::builtIn(), recordProject(), ProjectFormalSubmissionRecord{}));
        QVERIFY(bytes.startsWith("%PDF-"));
        // Without a reference the heading starts with "Submission". Using value(0) gives an empty
        // string if no page could be read, so the check fails instead of reading past the end of
        // the list.
        QVERIFY(pdfPageTexts(bytes).value(0).contains("Submission | Formal submission"));
    }
};

} // namespace

// As a Q_OBJECT class inside a .cpp file, the test needs its .moc file included after the
// definition. The generated code also has to sit in this file to reach a class in an unnamed
// namespace.
PELLORIN_TEST_MAIN(TestEventRecordPdf)
#include "test_event_record_pdf.moc"
