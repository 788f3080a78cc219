// The close-out review's printed values (texts, tiles, close-out position, labour totals, record
// tables, plain typography) and the document read back with poppler: the empty project, the
// running header and page numbers, the tile value sizes and a file that qpdf accepts.

#include "features/reports/data/lessons_learned_pdf_service.h"
#include "features/reports/domain/lessons_report_content.h"

#include "async/wait_for.h"
#include "model/company/domain/programme_title_defaults.h"
#include "model/projects/domain/project.h"

#include <QTest>

#include "pdf_readback.h"

#include <ctime>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::reports;

namespace {

// A fixed "now" keeps the results repeatable. Elapsed days and a project period that ends today
// are both counted to 17 June 2026.
const QDateTime closeOutPdfNow(QDate(2026, 6, 17), QTime(12, 0));

// The name contains an en dash so that tests can see it printed as a plain hyphen. The id has to
// match the `projectId` of the records, since the inputs are narrowed to one project by id.
Project closeOutPdfProject() {
    Project p;
    p.id = "p1";
    p.projectName = QString::fromUtf8("Kings Road \u2013 Block A");
    return p;
}

// The timestamps must be valid ISO text, because the parse results are dereferenced unchecked.
// Passing `closed` sets the closing time and the "Closed" status together, so a record cannot have
// one without the other.
ProjectActionItem closeOutPdfRecord(const QString &id, const QString &category, const QString &raised,
                                    const std::optional<QString> &closed = std::nullopt) {
    ProjectActionItem r;
    r.id = id;
    r.projectId = "p1";
    r.reference = id;
    r.title = "Record " + id;
    r.category = category;
    r.raisedAt = *Instant::parse(raised);
    if (closed) {
        r.closedAt = *Instant::parse(*closed);
        r.status = "Closed";
    }
    return r;
}

// Narrows the inputs to the project first, then gives the same kept set to both the analysis and
// the content, so that totals and tables describe the same records.
LessonsReportContent closeOutContent(const Project &project, const LessonsLearnedInputs &inputs) {
    const LessonsLearnedInputs kept = inputs.keptFor(project.id);
    const LessonsAnalysis analysis(kept.records, closeOutPdfNow, kept.delays, kept.movements, kept.programmeRows,
                                   kept.variations);
    return LessonsReportContent::of(project, kept, analysis);
}

// Returns "<missing>" when no field has the label, which keeps an absent field distinct from one
// that is present but empty. Tests also compare against it to prove that a field is left out.
QString fieldValue(const QList<LessonsField> &fields, const QString &label) {
    for (const LessonsField &field : fields) {
        if (field.label == label) {
            return field.value;
        }
    }
    return QStringLiteral("<missing>");
}

// Waits for the asynchronous build and returns the finished bytes. The inputs go in without the
// narrowing that closeOutContent does. The company name is set because the later pages print it.
QByteArray closeOutPdf(const LessonsLearnedInputs &inputs, const Project &project = closeOutPdfProject()) {
    ProgrammeTitleDefaults defaults;
    defaults.companyName = "Sample Build Ltd";
    return async::waitForTask(LessonsLearnedPdfService::build(inputs, defaults, project, closeOutPdfNow));
}

// The height of the first word box on any page that starts `word`.
qreal glyphHeight(const QByteArray &bytes, const QString &word) {
    // The text of a box must equal `word` exactly, so punctuation attached to it would prevent a
    // match. A document that fails to load skips the loop and gives -1, the same as a word that is
    // not found.
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(bytes);
    for (int i = 0; document && i < document->numPages(); ++i) {
        const std::unique_ptr<Poppler::Page> page(document->page(i));
        for (const auto &box : page->textList()) {
            if (box->text() == word) {
                return box->boundingBox().height();
            }
        }
    }
    return -1;
}

class TestCloseOutPdf : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the tests. The records carry UTC times while the report counts calendar
    // days, so the result depends on the local zone; London is an hour ahead of UTC in June. tzset
    // makes the C library pick up the changed variable.
    void initTestCase() {
        qputenv("TZ", "Europe/London");
        tzset();
    }

    // The formatters run while the table is being built, so each row already holds the finished
    // text and printedTexts only compares two strings.
    void printedTexts_data() {
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QString>("expected");
        QTest::newRow("money") << lessons_report_content::money(1234.5) << "GBP 1,234.50";
        QTest::newRow("negative money") << lessons_report_content::money(-1234.5) << "-GBP 1,234.50";
        QTest::newRow("signed zero") << lessons_report_content::signedMoney(0) << "GBP 0.00";
        QTest::newRow("signed gain") << lessons_report_content::signedMoney(250) << "+GBP 250.00";
        QTest::newRow("signed loss") << lessons_report_content::signedMoney(-1000) << "-GBP 1,000.00";
        // The sign is decided on the rounded amount; otherwise 0.001 would print as "+GBP 0.00".
        QTest::newRow("a rounding-to-zero amount is zero") << lessons_report_content::signedMoney(0.001) << "GBP 0.00";
        QTest::newRow("whole quantity") << lessons_report_content::quantity(12.0) << "12";
        QTest::newRow("part quantity") << lessons_report_content::quantity(12.5) << "12.5";
        QTest::newRow("no days") << lessons_report_content::days(std::nullopt) << "Not measured";
        // The singular is also chosen after rounding: 1.4 becomes 1, hence "1 day".
        QTest::newRow("one day") << lessons_report_content::days(1.4) << "1 day";
        // 2.5 goes to 3; rounding halves to the even number would give 2.
        QTest::newRow("half rounds away") << lessons_report_content::days(2.5) << "3 days";
        QTest::newRow("photos") << lessons_report_content::photoCount(1) + "," + lessons_report_content::photoCount(0)
                                << "1 photo,0 photos";
        QTest::newRow("signed percent") << lessons_report_content::signedPercent(5) +
                                               lessons_report_content::signedPercent(0) +
                                               lessons_report_content::signedPercent(-12)
                                        << "+5%0%-12%";
        QTest::newRow("signed points") << lessons_report_content::signedPoints(3) << "+3 pts";
        // Parts are trimmed and blank ones dropped before joining, so no doubled separator
        // appears. If nothing is left, the result is a single dash, as the next row shows.
        QTest::newRow("join skips blanks") << lessons_report_content::joinParts({" A ", "", "  ", "B"}) << "A - B";
        QTest::newRow("join of nothing") << lessons_report_content::joinParts({"", " "}) << "-";
        QTest::newRow("date") << lessons_report_content::date(QDate(2026, 6, 5)) << "05 Jun 2026";
        QTest::newRow("no date") << lessons_report_content::dateOrDash(std::nullopt) << "-";
        // Covers curly quotes, en and em dashes, the ellipsis, which grows to three characters,
        // and the no-break space, which becomes an ordinary one.
        QTest::newRow("plain typography") << lessons_report_content::safe(QString::fromUtf8(
                                                 "\u2018a\u2019 \u201Cb\u201D c\u2013d\u2014e\u2026\u00A0f"))
                                          << "'a' \"b\" c-d-e... f";
    }
    void printedTexts() {
        QFETCH(QString, actual);
        QFETCH(QString, expected);
        QCOMPARE(actual, expected);
    }

    // With no inputs the fixed parts must still be there, with wording that says what is missing,
    // while the optional sections disappear. The content is checked first, then the printed file.
    void emptyProjectKeepsEveryFixedPart() {
        const LessonsReportContent c = closeOutContent(closeOutPdfProject(), {});
        QStringList values;
        for (const LessonsTile &tile : c.glance) {
            values << tile.value;
        }
        // The order of the tiles is part of the check. Ratios show "0 / 0" instead of attempting a
        // percentage of nothing.
        QCOMPARE(values, QStringList({"0", "0 pts", "No linked records", "No dated decisions", "No RFIs recorded",
                                      "0 / 0", "No actions recorded", "0", "0 / 0", "No snags recorded",
                                      "No snags recorded", "Start date not set"}));
        QCOMPARE(c.findings.size(), 2);
        QCOMPARE(c.closeOutPosition.size(), 10);
        QCOMPARE(fieldValue(c.closeOutPosition, "Project period"), "Start not set");
        QCOMPARE(fieldValue(c.closeOutPosition, "Handover outlook"), "Forecast not set");
        QCOMPARE(fieldValue(c.closeOutPosition, "Defects period"), "Not recorded");
        QCOMPARE(fieldValue(c.closeOutPosition, "Evidence captured"), "0 visits | 0 photos");
        QVERIFY(c.commercial.isEmpty());
        // These sections are optional values, and an unset one means that its heading and table
        // are not printed at all.
        QVERIFY(!c.labour && !c.programme && !c.rfis && !c.snags && !c.delays && !c.siteVisits);
        QCOMPARE(c.coverage.size(), 8);
        QCOMPARE(c.jobClientLine, QString());
        QCOMPARE(c.projectName, "Kings Road - Block A");

        const QByteArray bytes = closeOutPdf({});
        const QStringList pages = testing::pdfPageTexts(bytes);
        QVERIFY(!pages.isEmpty());
        // The pages are joined because the test does not depend on which page a section lands on.
        const QString all = pages.join(' ');
        for (const char *part : {"Project Close-Out Review", "Performance at a glance", "Close-out position",
                                 "Priority lessons and improvement actions", "Data coverage and review notes",
                                 "Records analysed", "No dated decisions"}) {
            QVERIFY2(all.contains(QLatin1String(part)), part);
        }
        // The printed counterpart of the empty commercial list and the unset programme section
        // above.
        QVERIFY(!all.contains("Commercial close-out"));
        QVERIFY(!all.contains("Programme performance"));
        QVERIFY(pages.first().contains(QStringLiteral("Page 1 of %1").arg(pages.size())));
        // The first page carries its page number but not the running header, which begins on page
        // 2.
        QVERIFY(!pages.first().contains("Block A | Project Close-Out Review"));
        QVERIFY(testing::qpdfAccepts(bytes));
    }

    // Each row names the field it is about, so one test body can check both the period and the
    // handover outlook against different pairs of dates.
    void closeOutPosition_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<std::optional<QDate>>("proposed");
        QTest::addColumn<std::optional<QDate>>("forecast");
        QTest::addColumn<QString>("expected");
        const std::optional<QDate> none;
        // With both dates set, the forecast decides the end of the period: 4 September, not the
        // proposed 1 August.
        QTest::newRow("period ends at the forecast") << "Project period" << std::optional(QDate(2026, 8, 1))
                                                     << std::optional(QDate(2026, 9, 4)) << "02 Mar 2026 - 04 Sep 2026";
        QTest::newRow("period ends at the proposed date")
            << "Project period" << std::optional(QDate(2026, 8, 1)) << none << "02 Mar 2026 - 01 Aug 2026";
        QTest::newRow("period ends today without either")
            << "Project period" << none << none << "02 Mar 2026 - 17 Jun 2026";
        QTest::newRow("forecast alone") << "Handover outlook" << none << std::optional(QDate(2026, 9, 4))
                                        << "04 Sep 2026";
        // The outlook compares the forecast with the proposed date: 4 September against 5
        // September is "1 day earlier", in the singular. With a forecast alone there is nothing to
        // compare, so the date itself is printed.
        QTest::newRow("one day earlier") << "Handover outlook" << std::optional(QDate(2026, 9, 5))
                                         << std::optional(QDate(2026, 9, 4)) << "1 day earlier";
        QTest::newRow("on target") << "Handover outlook" << std::optional(QDate(2026, 9, 4))
                                   << std::optional(QDate(2026, 9, 4)) << "On target";
    }
    void closeOutPosition() {
        QFETCH(QString, label);
        QFETCH(std::optional<QDate>, proposed);
        QFETCH(std::optional<QDate>, forecast);
        QFETCH(QString, expected);
        Project p = closeOutPdfProject();
        p.projectStartDate = QDate(2026, 3, 2);
        p.proposedHandoverDate = proposed;
        p.forecastHandoverDate = forecast;
        p.defectsLiabilityMonths = 1;
        p.defectsEndDate = QDate(2027, 9, 4);
        const LessonsReportContent c = closeOutContent(p, {});
        QCOMPARE(fieldValue(c.closeOutPosition, label), expected);
        QCOMPARE(fieldValue(c.closeOutPosition, "Defects liability"), "1 month");
        // Only the end of the defects period is set. The first dash stands for the unknown start
        // and the second is the separator.
        QCOMPARE(fieldValue(c.closeOutPosition, "Defects period"), "- - 04 Sep 2027");
    }

    // Covers number formats, the labour total row and the net value of a variation, using small
    // figures that can be added up by hand.
    void commercialLabourAndVariations() {
        LessonsLearnedInputs inputs;
        LessonsFinancialPosition position;
        position.forecastMargin = 12.36;
        position.forecastProfit = -50;
        position.retentionPercentage = 5;
        inputs.financialPosition = position;
        // The figures run in pairs, planned then recorded: days, hours, cost. For the joiner that
        // is 10 against 12.5 days, 80 against 100 hours and 1000 against 1250.
        inputs.labour = {LessonsLabourComparison{"Joiner", 10, 12.5, 80, 100, 1000, 1250},
                         LessonsLabourComparison{"Labourer", 4, 12.0, 32, 30, 400, 400}};
        VariationLog omit;
        omit.projectId = "p1";
        omit.title = "Omit kerbs";
        omit.submittedAddValue = 100;
        omit.submittedOmitValue = 350;
        inputs.variations = {omit};
        const LessonsReportContent c = closeOutContent(closeOutPdfProject(), inputs);

        QCOMPARE(fieldValue(c.commercial, "Forecast margin"), "12.4%");
        QCOMPARE(fieldValue(c.commercial, "Forecast profit"), "-GBP 50.00");
        QCOMPARE(fieldValue(c.commercial, "Retention"), "5.0%");
        // A position without a valuation drops the field altogether instead of printing a dash or
        // a zero.
        QCOMPARE(fieldValue(c.commercial, "Current valuation"), "<missing>");
        QVERIFY(c.labour);
        QCOMPARE(c.labour->rows.size(), 3);
        QCOMPARE(c.labour->rows[0],
                 QStringList({"Joiner", "10", "12.5", "80", "100", "GBP 1,000.00", "GBP 1,250.00", "+GBP 250.00"}));
        QCOMPARE(c.labour->rows[1][2], "12");
        // Planned and recorded cost are both 400, and a zero difference carries no sign.
        QCOMPARE(c.labour->rows[1][7], "GBP 0.00");
        // The total row is added after the two trades: 10 + 4 = 14 days, 12.5 + 12 = 24.5, 80 + 32
        // = 112 h, 100 + 30 = 130, and 1,650 - 1,400 = +250.
        QCOMPARE(c.labour->rows[2],
                 QStringList({"TOTAL", "14", "24.5", "112", "130", "GBP 1,400.00", "GBP 1,650.00", "+GBP 250.00"}));
        QVERIFY(c.variations);
        QCOMPARE(c.variations->rows[0].first(), "Omit kerbs");
        // The submitted add of 100 less the omit of 350 gives -250, so an omission prints as a
        // negative amount.
        QCOMPARE(c.variations->rows[0].last(), "-GBP 250.00");
    }

    void recordTablesCountElapsedCalendarDays() {
        LessonsLearnedInputs inputs;
        // Open records count up to the fixed "now" and closed ones up to their closing date: 7 to
        // 17 June is 10 days, 1 to 4 June is 3, and a record raised this morning is 0.
        inputs.records = {closeOutPdfRecord("RFI-1", "RFI", "2026-06-07T09:00:00Z"),
                          closeOutPdfRecord("RFI-2", "RFI", "2026-06-01T09:00:00Z", "2026-06-04T17:00:00Z"),
                          closeOutPdfRecord("RFI-3", "RFI", "2026-06-17T08:00:00Z"),
                          closeOutPdfRecord("SN-1", "Snag", "2026-06-10T09:00:00Z")};
        inputs.records[0].title = QString::fromUtf8("Door \u201Cfinish\u201D");
        inputs.records[3].clientStatus = " Signed Off ";
        const LessonsReportContent c = closeOutContent(closeOutPdfProject(), inputs);
        QVERIFY(c.rfis);
        // Rows are looked up by reference because the table is sorted by the date raised and not
        // in input order.
        QHash<QString, QStringList> byReference;
        for (const QStringList &row : c.rfis->rows) {
            byReference.insert(row.first(), row);
        }
        QCOMPARE(byReference["RFI-1"][5], "10 days");
        QCOMPARE(byReference["RFI-2"][5], "3 days");
        QCOMPARE(byReference["RFI-3"][5], "0 days");
        QCOMPARE(byReference["RFI-1"][1], "Door \"finish\"");
        QCOMPARE(byReference["RFI-2"][7], "Closed. Confirm the response was recorded and shared.");
        QCOMPARE(c.rfis->rows.first().first(), "RFI-3"); // newest raised first
        QVERIFY(c.snags);
        QCOMPARE(c.snags->rows[0][6], "No completion photo");
        // The status was entered as " Signed Off "; the table trims it and prints it in sentence
        // case.
        QCOMPARE(c.snags->rows[0][7], "Signed off");
    }

    // The delay note keeps its own typography and is only trimmed, while other texts are reduced
    // to plain characters. The same en dash is therefore expected to survive here but not in the
    // project name.
    void plainTypographyEverywhereButTheNote() {
        LessonsLearnedInputs inputs;
        ProjectActionItem record = closeOutPdfRecord("AC-1", "Action", "2026-06-01T09:00:00Z");
        record.riskAllocation = QString::fromUtf8("Client\u2019s design");
        inputs.records = {record};
        Project p = closeOutPdfProject();
        p.delayNotes = QString::fromUtf8("  Delayed \u2013 steel  ");
        p.handoverStatus = QString::fromUtf8("Agreed\u2026");
        const LessonsReportContent c = closeOutContent(p, inputs);
        QCOMPARE(c.delayNote, QString::fromUtf8("Delayed \u2013 steel"));
        QCOMPARE(fieldValue(c.closeOutPosition, "Handover status"), "Agreed...");
        QVERIFY(!c.themeChips.isEmpty());
        QVERIFY(!c.delays); // themes alone, with no delay records
        const QString all = testing::pdfPageTexts(closeOutPdf(inputs, p)).join(' ');
        // The heading is printed although there are no delay records, as the themes and the note
        // still need a place.
        QVERIFY(all.contains("Delay causes and recurring themes"));
        QVERIFY(all.contains(QString::fromUtf8("Delayed \u2013 steel")));
    }

    // Job and client are trimmed, and a blank value counts as missing. The separator appears only
    // when both are present, and with neither the line is empty.
    void jobAndClientLine_data() {
        QTest::addColumn<QString>("job");
        QTest::addColumn<QString>("client");
        QTest::addColumn<QString>("expected");
        QTest::newRow("both") << " J-2041 "
                              << "Northshire"
                              << "Job J-2041 - Client: Northshire";
        QTest::newRow("job only") << "J-2041"
                                  << " "
                                  << "Job J-2041";
        QTest::newRow("client only") << ""
                                     << "Northshire"
                                     << "Client: Northshire";
        QTest::newRow("neither") << ""
                                 << ""
                                 << "";
    }
    void jobAndClientLine() {
        QFETCH(QString, job);
        QFETCH(QString, client);
        QFETCH(QString, expected);
        Project p = closeOutPdfProject();
        p.jobNumber = job;
        p.clientName = client;
        QCOMPARE(closeOutContent(p, {}).jobClientLine, expected);
    }

    // 120 records push the RFI table over several pages, which is needed to see the running
    // header, the "Page x of y" text and the company line repeat.
    void longReportNumbersPagesAndHeadsLaterOnes() {
        LessonsLearnedInputs inputs;
        for (int i = 0; i < 120; ++i) {
            inputs.records << closeOutPdfRecord(QStringLiteral("RFI-%1").arg(i), "RFI", "2026-05-01T09:00:00Z");
        }
        inputs.variations = {};
        const QByteArray bytes = closeOutPdf(inputs);
        const QStringList pages = testing::pdfPageTexts(bytes);
        QVERIFY(pages.size() >= 3);
        const QString m = QString::number(pages.size());
        QVERIFY(!pages[0].contains("Block A | Project Close-Out Review"));
        // Starts at index 1 because the first page has no running header; index i is printed as
        // page i + 1. On a failure the message shows the start of the page concerned.
        for (int i = 1; i < pages.size(); ++i) {
            QVERIFY2(pages[i].contains("Kings Road - Block A | Project Close-Out Review"),
                     qPrintable(pages[i].left(80)));
            QVERIFY(pages[i].contains(QStringLiteral("Page %1 of %2").arg(i + 1).arg(m)));
            QVERIFY(pages[i].contains("Sample Build Ltd | Internal project review"));
        }
        // The last record added must reach the file, which shows that the table carries on over
        // page breaks and is not cut off.
        QVERIFY(pages.join(' ').contains("RFI-119"));
        QVERIFY(testing::qpdfAccepts(bytes));
    }

    // The two empty-state tiles differ by one character and fall on either side of the length at
    // which a value is set in smaller type, so the empty project is enough to show both sizes.
    void longTileValuesPrintSmaller() {
        const QByteArray bytes = closeOutPdf({});
        // "No linked records" has 17 characters, "No dated decisions" 18.
        const qreal large = glyphHeight(bytes, "linked");
        const qreal small = glyphHeight(bytes, "dated");
        // glyphHeight gives -1 for a word it cannot find, so this check must come before the sizes
        // are compared.
        QVERIFY(large > 0 && small > 0);
        // Asking for a difference of more than 15% means that a slight variation in the measured
        // boxes does not pass for a change of type size.
        QVERIFY2(large > small * 1.15, qPrintable(QStringLiteral("%1 vs %2").arg(large).arg(small)));
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestCloseOutPdf)
#include "test_close_out_pdf.moc"
