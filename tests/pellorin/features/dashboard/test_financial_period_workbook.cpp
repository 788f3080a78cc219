// The financial period workbook: the data taken from the screen's rows, and the sheet read back from
// the written package (cells, formulas with their cached figures, merges, pane, filter, page set-up,
// logo), then recalculated by a spreadsheet program.

#include "dashboard_fixtures.h"
#include "async/wait_for.h"
#include "features/dashboard/data/financial_period_workbook.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cmath>

#include "test_registry.h"
#include "workbook_parts.h"

using namespace pellorin;
using namespace pellorin::dashboard;
using namespace pellorin::testing;

namespace {

// The sheet of a written workbook with its shared strings resolved.
WorkbookSheetView periodSheet(const QByteArray &workbook) {
    // Cells that hold text store an index into the shared string part, so both parts are read and
    // joined here. Without the second part a text cell could not be compared with its words.
    return readWorkbookSheet(workbookPart(workbook, QStringLiteral("xl/worksheets/sheet1.xml")),
                             workbookSharedStrings(workbookPart(workbook, QStringLiteral("xl/sharedStrings.xml"))));
}

// Encodes a small one-colour picture in memory, so the logo tests need no image file on disk.
// QBuffer writes straight into bytes, which is why bytes can be returned while the buffer is still
// open. The format is the name of a Qt image writer, such as PNG or JPEG.
QByteArray periodImage(const char *format) {
    QImage image(120, 40, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Two CVR summary lines; one project with a CVR whose lines they are, one without.
DashboardFinancialPeriodXlsxData periodWorkbookData() {
    // The figures are chosen to agree with each other. The section lines add up to 900 + 300 =
    // 1200 paid and 300 + 0 = 300 pending, which are the paid and pending outgoings of the first
    // project, and together they make its forecast of 1500. Change one side and the totals block
    // and the project table no longer tell the same story.
    DashboardFinancialPeriodXlsxData data;
    // The name holds characters that XML must escape and a control character, U+0007, that XML 1.0
    // cannot carry at all. The cell and the document title are expected to show the name without
    // the control character.
    data.companyName = QStringLiteral("Hale & Sons <Build>\u0007");
    data.periodStart = QStringLiteral("01/03/2026");
    data.periodEnd = QStringLiteral("31/03/2026");
    data.generated = QStringLiteral("05/04/2026 09:30");
    data.sections = {{QStringLiteral("Labour"), 900, 300, 1200}, {QStringLiteral("Materials"), 300, 0, 300}};
    DashboardFinancialPeriodXlsxRow withCvr;
    withCvr.projectName = QStringLiteral("Quay Street");
    withCvr.jobNumber = QStringLiteral("J-1");
    withCvr.accountManager = QStringLiteral("Ann Lee");
    withCvr.projectManager = QStringLiteral("Bo Ray");
    withCvr.quantitySurveyor = QStringLiteral("TBC");
    withCvr.status = QStringLiteral("Active");
    withCvr.projectStart = QStringLiteral("01/02/2026");
    withCvr.projectEnd = QStringLiteral("03/04/2026");
    // From 1 February to 3 April, both ends included, is 28 + 31 + 3 = 62 days, and the whole of
    // March, 31 days, lies inside the period.
    withCvr.liveDays = 31;
    withCvr.totalDays = 62;
    withCvr.contractSum = 10000;
    withCvr.agreedVariations = 500;
    withCvr.pendingVariations = 250;
    withCvr.hasCvr = true;
    withCvr.paidOutgoings = 1200;
    withCvr.pendingOutgoings = 300;
    withCvr.forecastOutgoings = 1500;
    // The day counts, the outgoings and hasCvr keep their defaults here, so this row shows what
    // the sheet writes for values that were never given.
    DashboardFinancialPeriodXlsxRow without;
    without.projectName = QStringLiteral("Mill Lane");
    without.jobNumber = QStringLiteral("TBC");
    without.status = QStringLiteral("Pre-start");
    without.projectStart = QStringLiteral("Not set");
    without.projectEnd = QStringLiteral("Not set");
    without.contractSum = 4000;
    // A negative variation with pence checks sign and decimals: 4000 - 100.25 = 3899.75 for this
    // row, and 500 - 100.25 = 399.75 in the agreed total.
    without.agreedVariations = -100.25;
    data.rows = {withCvr, without};
    return data;
}

// The recalculating program answers #NUM! for the visible-rows-only subtotal (109); with no row
// hidden the plain subtotal (9) sums the same cells, so the package is recalculated with that.
QByteArray visibleSubtotalsAsSums(const QByteArray &workbook) {
    // Takes the package apart and writes it again with the same entry names in the same order.
    // Only the sheet part is changed; the other parts pass through as they were read.
    const archive::ZipReader reader(workbook);
    QList<archive::ZipEntry> entries;
    for (const QString &name : reader.entryNames()) {
        QByteArray bytes = reader.read(name, 64 << 20).value_or(QByteArray());
        if (name == QStringLiteral("xl/worksheets/sheet1.xml")) {
            // QByteArray::replace changes each occurrence, which matters for the margin formula,
            // where the call stands four times. The cached figures beside the formulas are left
            // alone.
            bytes.replace("SUBTOTAL(109,", "SUBTOTAL(9,");
        }
        entries.append({name, bytes});
    }
    return archive::writeZip(entries);
}

// Qt Test runs the private slots one after another, and a slot whose name ends in _data supplies
// the rows for the slot of the same name without that ending. The class has no fields: each test
// builds its own data and workbook, so the tests do not depend on their order.
class TestFinancialPeriodWorkbook : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Follows the data from projects and commercial summaries through periodCommercialRow to
    // workbookData, before any sheet is written. The dated project is apportioned to March and the
    // undated one is not, so both ways of counting are seen in one result.
    void dataFollowsTheScreenRows() {
        Project dated;
        dated.id = QStringLiteral("p-dated");
        dated.projectName = QStringLiteral("Zeal House");
        // The spaces around the job number and the manager's name must be gone in the result, as
        // Z-9 and Pat Kim.
        dated.jobNumber = QStringLiteral(" Z-9 ");
        dated.projectManagerName = QStringLiteral("  Pat Kim ");
        dated.status = ProjectStatus::onHold;
        // 20 February to 11 March, both ends included, is 9 + 11 = 20 days, of which 11 fall in
        // March. Each amount of this project is therefore multiplied by 11/20.
        dated.projectStartDate = QDate(2026, 2, 20);
        dated.proposedHandoverDate = QDate(2026, 3, 11);
        Project undated;
        undated.id = QStringLiteral("p-undated");
        undated.projectName = QStringLiteral("Arch Court");
        undated.quantitySurveyorName = QStringLiteral(" ");
        CommercialStatementSummary cvr;
        cvr.contractSum = 2000;
        cvr.approvedMovement = 100;
        cvr.cvrForecastCost = 1000;
        // The lines add up to 400 + 50 = 450 paid and 500 + 50 = 550 pending, together the
        // forecast cost of 1000 set above. In March that becomes 247.50 paid, 302.50 pending and
        // 550 forecast.
        cvr.cvrSections = {{"m", "Materials", 400, 500, 900}, {"l", "Labour", 50, 50, 100}};
        CommercialStatementSummary plain;
        plain.contractSum = 700;
        // This line has the same first field as the Labour line of the other summary, and its
        // label differs only in case. The two must end up as one line in the workbook, so two
        // sections are expected from three lines.
        plain.cvrSections = {{"l", "labour", 10, 0, 10}};
        const DashboardReportingPeriod march{QDate(2026, 3, 1), QDate(2026, 3, 31)};
        // The screen lists the undated project first; the sheet puts it last.
        const QList<PeriodCommercialRow> rows{dashboard::periodCommercialRow(undated, plain, march),
                                              dashboard::periodCommercialRow(dated, cvr, march)};
        ProgrammeTitleDefaults defaults;
        defaults.companyName = QStringLiteral("Hale Build");
        defaults.accentColour = 0xFF112233;
        // The account managers arrive as a map from project id to name. The name for the dated
        // project is trimmed, and the blank one for the undated project counts as missing and
        // reads TBC.
        const DashboardFinancialPeriodXlsxData data = period_workbook::workbookData(
            {{"p-dated", "  Sam Cole  "}, {"p-undated", " "}}, march, rows, defaults, QByteArray("logo"),
            QDateTime(QDate(2026, 4, 5), QTime(9, 30), Qt::LocalTime));
        QCOMPARE(data.companyName, QStringLiteral("Hale Build"));
        QCOMPARE(data.periodStart, QStringLiteral("01/03/2026"));
        QCOMPARE(data.periodEnd, QStringLiteral("31/03/2026"));
        QCOMPARE(data.generated, QStringLiteral("05/04/2026 09:30"));
        QCOMPARE(data.accentColour, QRgb(0xFF112233));
        QCOMPARE(data.logo, QByteArray("logo"));
        // The CVR summary lines keep the screen's order: "labour" of the first row comes first.
        QCOMPARE(data.sections.size(), 2);
        QCOMPARE(data.sections.at(0).label, QStringLiteral("labour"));
        // The merged line adds 10 from the undated project, counted in full, and 50 * 11 / 20 =
        // 27.50 from the dated one, which makes 37.50.
        QCOMPARE(data.sections.at(0).paid, 10 + 50 * 11 / 20.0);
        QCOMPARE(data.sections.at(1).label, QStringLiteral("Materials"));

        QCOMPARE(data.rows.size(), 2);
        // Zeal House before Arch Court also shows that the rows are not sorted by name: the dates
        // decide here.
        const DashboardFinancialPeriodXlsxRow &first = data.rows.at(0);
        QCOMPARE(first.projectName, QStringLiteral("Zeal House"));
        QCOMPARE(first.jobNumber, QStringLiteral("Z-9"));
        QCOMPARE(first.accountManager, QStringLiteral("Sam Cole"));
        QCOMPARE(first.projectManager, QStringLiteral("Pat Kim"));
        // No quantity surveyor was set on this project, and a missing name is written as TBC
        // instead of an empty cell.
        QCOMPARE(first.quantitySurveyor, QStringLiteral("TBC"));
        QCOMPARE(first.status, QStringLiteral("On-Hold"));
        QCOMPARE(first.projectStart, QStringLiteral("20/02/2026"));
        QCOMPARE(first.projectEnd, QStringLiteral("11/03/2026"));
        QCOMPARE(first.liveDays, std::optional<qint64>(11));
        QCOMPARE(first.totalDays, std::optional<qint64>(20));
        QVERIFY(first.hasCvr);
        QCOMPARE(first.contractSum, 1100.0);
        QCOMPARE(first.paidOutgoings, 450 * 11 / 20.0);
        QCOMPARE(first.pendingOutgoings, 550 * 11 / 20.0);
        QCOMPARE(first.forecastOutgoings, 550.0);
        const DashboardFinancialPeriodXlsxRow &last = data.rows.at(1);
        QCOMPARE(last.projectName, QStringLiteral("Arch Court"));
        QCOMPARE(last.jobNumber, QStringLiteral("TBC"));
        QCOMPARE(last.accountManager, QStringLiteral("TBC"));
        QCOMPARE(last.projectManager, QStringLiteral("TBC"));
        QCOMPARE(last.status, QStringLiteral("Pre-start"));
        QCOMPARE(last.projectStart, QStringLiteral("Not set"));
        QCOMPARE(last.projectEnd, QStringLiteral("Not set"));
        // Without dates there is no day count at all, which is not the same as zero days. The
        // count stays unset here, and the sheet later shows an unset count as 0.
        QCOMPARE(last.liveDays, std::optional<qint64>());
        // The summary of this project has a section line but no forecast cost. The project counts
        // as having no CVR, although its line is still part of the sections above.
        QVERIFY(!last.hasCvr);
        QCOMPARE(last.contractSum, 700.0); // undated projects count in full
        QCOMPARE(last.forecastOutgoings, 0.0);
        // The file name writes the dates as year, month and day, while the cells show day, month
        // and year with slashes, which a file name could not hold.
        QCOMPARE(period_workbook::fileName(march),
                 QStringLiteral("pellorin-financial-period-2026-03-01-to-2026-03-31.xlsx"));
    }

    // The row numbers follow from the n section lines and m projects. Sections start at row 11,
    // their total is at 11 + n, the profit figures at 15 + n, the table header at 17 + n, the
    // first project at 18 + n, the total at 19 + n + m and the note one row below. An empty
    // formula column means that the cell must hold a plain value; for a formula cell, the value is
    // its cached result.
    void sheetCells_data() {
        QTest::addColumn<QString>("ref");
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("value");
        // n = 2 sections, m = 2 projects: header row 19, projects 20 and 21, total row 23.
        QTest::newRow("company") << "C1"
                                 << ""
                                 << "Hale & Sons <Build>";
        QTest::newRow("subtitle") << "C2"
                                  << ""
                                  << "FINANCIAL PERIOD REPORT";
        QTest::newRow("period") << "C3"
                                << ""
                                << "01/03/2026 – 31/03/2026";
        QTest::newRow("generated") << "O3"
                                   << ""
                                   << "05/04/2026 09:30";
        QTest::newRow("income title") << "A5"
                                      << ""
                                      << "INCOME · WHAT THE COMPANY IS BEING PAID";
        QTest::newRow("pending heading") << "M6"
                                         << ""
                                         << "Pending variations · excluded";
        // Function 109 leaves out hidden rows, so the headline figures follow the filter on the
        // project table. With both projects visible this is 10000 + 4000.
        QTest::newRow("contract sum") << "A7"
                                      << "SUBTOTAL(109,L20:L21)"
                                      << "14000";
        QTest::newRow("agreed") << "G7"
                                << "SUBTOTAL(109,M20:M21)"
                                << "399.75";
        QTest::newRow("pending") << "M7"
                                 << "SUBTOTAL(109,N20:N21)"
                                 << "250";
        // 10500 + 3899.75 = 14399.75, the same as the contract sums of 14000 plus the agreed
        // 399.75. The pending 250 is not in it.
        QTest::newRow("approved income") << "S7"
                                         << "SUBTOTAL(109,O20:O21)"
                                         << "14399.75";
        QTest::newRow("outgoings heading") << "U10"
                                           << ""
                                           << "Forecast outgoing";
        QTest::newRow("first section") << "A11"
                                       << ""
                                       << "Labour";
        QTest::newRow("section paid") << "M11"
                                      << ""
                                      << "900";
        QTest::newRow("section forecast") << "U12"
                                          << "M12+Q12"
                                          << "300";
        QTest::newRow("outgoings total") << "A13"
                                         << ""
                                         << "OUTGOINGS TOTAL";
        // The outgoings block uses a plain SUM. Its lines stand above the project table and
        // outside the filter range, so hiding a project does not change these totals.
        QTest::newRow("paid total") << "M13"
                                    << "SUM(M11:M12)"
                                    << "1200";
        QTest::newRow("pending total") << "Q13"
                                       << "SUM(Q11:Q12)"
                                       << "300";
        QTest::newRow("forecast total") << "U13"
                                        << "M13+Q13"
                                        << "1500";
        QTest::newRow("profit title") << "A15"
                                      << ""
                                      << "PROFIT · APPROVED INCOME LESS FORECAST OUTGOINGS";
        // Counts the visible projects with a CVR by adding up the flags in hidden column X, here 1
        // + 0.
        QTest::newRow("coverage") << "A17"
                                  << "SUBTOTAL(109,X20:X21)"
                                  << "1";
        // Row 21 has no profit cell, because that project has no CVR, so the sum is the 9000 of
        // the first project alone.
        QTest::newRow("forecast profit") << "Q17"
                                         << "SUBTOTAL(109,S20:S21)"
                                         << "9000";
        // Forecast outgoings plus profit give the income of just the projects with a CVR: 1500 +
        // 9000 = 10500, so the margin is about 85.7%. Dividing by the approved income of 14399.75
        // would count the income of a project whose costs are unknown. The test for zero keeps a
        // division error out of the cell when no such project is visible. The expected value has
        // 17 significant digits, enough to restore the same double.
        QTest::newRow("margin") << "U17"
                                << "IF(SUBTOTAL(109,R20:R21)+SUBTOTAL(109,S20:S21)=0,0,SUBTOTAL(109,S20:S21)/"
                                   "(SUBTOTAL(109,R20:R21)+SUBTOTAL(109,S20:S21)))"
                                << QString::number(9000.0 / 10500, 'g', 17);
        QTest::newRow("first heading") << "A19"
                                       << ""
                                       << "Project";
        // Column K is hidden and has no cells in the project rows, but its header cell is still
        // written, inside the filter's header range A to U.
        QTest::newRow("spacer heading") << "K19"
                                        << ""
                                        << "Financial spacer";
        QTest::newRow("flag heading") << "X19"
                                      << ""
                                      << "CVR included flag";
        QTest::newRow("project") << "A20"
                                 << ""
                                 << "Quay Street";
        QTest::newRow("manager") << "C20"
                                 << ""
                                 << "Ann Lee";
        QTest::newRow("live days") << "I20"
                                   << ""
                                   << "31";
        // Approved income is contract sum plus agreed variations, 10000 + 500. The pending 250
        // stays in column N and out of this sum.
        QTest::newRow("income") << "O20"
                                << "L20+M20"
                                << "10500";
        QTest::newRow("row forecast") << "R20"
                                      << "P20+Q20"
                                      << "1500";
        QTest::newRow("row profit") << "S20"
                                    << "O20-R20"
                                    << "9000";
        // Within one row the income itself can be the divisor, since this cell is written only for
        // a project with a CVR. An income of zero gives a margin of 0.
        QTest::newRow("row margin") << "T20"
                                    << "IF(O20=0,0,S20/O20)" << QString::number(9000.0 / 10500, 'g', 17);
        QTest::newRow("included") << "U20"
                                  << ""
                                  << "Included";
        QTest::newRow("flag") << "X20"
                              << ""
                              << "1";
        // The day count was never set on this row, and the cell shows 0.
        QTest::newRow("no cvr days") << "I21"
                                     << ""
                                     << "0";
        QTest::newRow("no cvr income") << "O21"
                                       << "L21+M21"
                                       << "3899.75";
        QTest::newRow("not prepared") << "U21"
                                      << ""
                                      << "Not prepared";
        // The flag is written as 0 and not left out, so that each project row has a number in
        // column X for the count in A17.
        QTest::newRow("no cvr flag") << "X21"
                                     << ""
                                     << "0";
        QTest::newRow("subtotal label") << "A23"
                                        << ""
                                        << "VISIBLE SUBTOTAL";
        QTest::newRow("subtotal contract") << "L23"
                                           << "SUBTOTAL(109,L20:L21)"
                                           << "14000";
        QTest::newRow("subtotal pending") << "N23"
                                          << "SUBTOTAL(109,N20:N21)"
                                          << "250";
        QTest::newRow("subtotal profit") << "S23"
                                         << "SUBTOTAL(109,S20:S21)"
                                         << "9000";
        // Divides by R23 + S23 and not by the income in O23, for the same reason as U17: O23
        // includes the project without a CVR.
        QTest::newRow("subtotal margin") << "T23"
                                         << "IF(R23+S23=0,0,S23/(R23+S23))" << QString::number(9000.0 / 10500, 'g', 17);
        // This is plain text, fixed when the workbook is written. The count that follows the
        // filter is the formula in A17.
        QTest::newRow("cvr projects") << "U23"
                                      << ""
                                      << "1 CVR projects";
        QTest::newRow("note") << "A24"
                              << ""
                              << "Approved income excludes pending client variations. Paid outgoings are CVR costs "
                                 "entered; pending outgoings are the remaining forecast cost. Values are apportioned "
                                 "by calendar days inside the reporting period.";
    }
    // Writes and reads back the workbook for each data row, so a failure names a single cell.
    void sheetCells() {
        QFETCH(QString, ref);
        QFETCH(QString, formula);
        QFETCH(QString, value);
        const WorkbookSheetView sheet = periodSheet(buildDashboardFinancialPeriodXlsx(periodWorkbookData()));
        // Looks for the cell first, so that a cell that was never written is reported by its
        // reference.
        QVERIFY2(sheet.cells.contains(ref), qPrintable(ref));
        QCOMPARE(sheet.cell(ref).formula, formula);
        // A plain cell is compared as a number when the expected text parses to something other
        // than zero, such as 31. Names and dates do not parse and give 0, so they fall through to
        // the text comparison, as does an expected 0.
        if (formula.isEmpty() && value.toDouble() != 0) {
            QCOMPARE(sheet.number(ref), value.toDouble());
        } else if (!formula.isEmpty()) {
            // Cached figures pass through text and floating-point sums, so a formula cell gets a
            // small tolerance instead of an exact match.
            QVERIFY2(std::abs(sheet.number(ref) - value.toDouble()) < 1e-9, qPrintable(sheet.text(ref)));
        } else {
            QCOMPARE(sheet.text(ref), value);
        }
    }

    void sheetLayout() {
        const QByteArray workbook = buildDashboardFinancialPeriodXlsx(periodWorkbookData());
        const WorkbookSheetView sheet = periodSheet(workbook);
        // A project without a CVR has no outgoings, profit or margin cells.
        for (const char *column : {"P", "Q", "R", "S", "T"}) {
            QVERIFY2(!sheet.cells.contains(QString::fromLatin1(column) + "21"), column);
        }
        QVERIFY(!sheet.cells.contains("K20"));
        QVERIFY(!sheet.cells.contains("V20"));
        // Blank rows 4, 8, 14 and 18 are never written; the spacer before the total row is 6 high.
        for (int blank : {4, 8, 14, 18}) {
            QVERIFY(!sheet.rowNumbers.contains(blank));
        }
        // Heights are compared as numbers, so the way the file spells them does not matter. A row
        // missing from the sheet would read as 0 and fail.
        const QMap<int, QString> heights{{1, "30"},  {2, "24"},  {3, "22"},  {6, "22"},  {7, "29"},  {10, "28"},
                                         {11, "24"}, {12, "24"}, {13, "27"}, {16, "22"}, {17, "29"}, {19, "34"},
                                         {20, "27"}, {21, "27"}, {22, "6"},  {23, "28"}, {24, "26"}};
        for (auto it = heights.cbegin(); it != heights.cend(); ++it) {
            QCOMPARE(sheet.heights.value(it.key()).toDouble(), it.value().toDouble());
        }
        // The list is compared in order, so merges are expected row by row and from left to right.
        // Rows 19 to 22 have none: the table must stay unmerged, as spreadsheet programs refuse to
        // sort a range with unevenly merged cells.
        QCOMPARE(sheet.merges,
                 QStringList({"A1:B1",   "C1:X1",   "A2:B2",   "C2:X2",   "A3:B3",   "C3:L3",   "M3:N3",
                              "O3:X3",   "A5:X5",   "A6:F6",   "G6:L6",   "M6:R6",   "S6:X6",   "A7:F7",
                              "G7:L7",   "M7:R7",   "S7:X7",   "A9:X9",   "A10:L10", "M10:P10", "Q10:T10",
                              "U10:X10", "A11:L11", "M11:P11", "Q11:T11", "U11:X11", "A12:L12", "M12:P12",
                              "Q12:T12", "U12:X12", "A13:L13", "M13:P13", "Q13:T13", "U13:X13", "A15:X15",
                              "A16:D16", "E16:H16", "I16:L16", "M16:P16", "Q16:T16", "U16:X16", "A17:D17",
                              "E17:H17", "I17:L17", "M17:P17", "Q17:T17", "U17:X17", "A23:K23", "A24:X24"}));
        // The filter covers the header and the projects and stops before the spacer and the total
        // row, so filtering cannot hide the total. It also leaves out the hidden columns V to X.
        QCOMPARE(sheet.autoFilter, QStringLiteral("A19:U21"));
        // The first row that scrolls is the first project. Everything down to the table header
        // stays in view, which must agree with the ySplit of 19 checked below.
        QCOMPARE(sheet.paneTopLeft, QStringLiteral("A20"));
        QCOMPARE(sheet.dimension, QStringLiteral("A1:X24"));

        const QString xml = workbookPart(workbook, QStringLiteral("xl/worksheets/sheet1.xml"));
        QVERIFY(xml.contains(R"(showGridLines="0")"));
        QVERIFY(xml.contains(R"(ySplit="19")"));
        QVERIFY(xml.contains(R"(state="frozen")"));
        QVERIFY(xml.contains(R"(<pageSetUpPr fitToPage="1"/>)"));
        QVERIFY(xml.contains(R"(defaultRowHeight="18")"));
        QVERIFY(xml.contains(
            R"(<pageMargins left="0.25" right="0.25" top="0.4" bottom="0.4" header="0.2" footer="0.2"/>)"));
        // Picks out the whole element and checks its attributes one at a time, so their order is
        // free. A fitToHeight of 0 lets the print run to as many pages as the rows need while the
        // width is still fitted.
        const QRegularExpression setup(R"(<pageSetup [^>]*>)");
        const QString pageSetup = setup.match(xml).captured();
        QVERIFY2(pageSetup.contains(R"(paperSize="8")") && pageSetup.contains(R"(orientation="landscape")") &&
                     pageSetup.contains(R"(fitToHeight="0")"),
                 qPrintable(pageSetup));
        // Hidden columns K and V to X; the widths of the others as set.
        QVERIFY(xml.contains(QRegularExpression(R"(<col min="11" max="11" width="[0-9.]+" hidden="1")")));
        // Column numbers in the file count from 1, so 11 is K and 22 to 24 are V to X. The pattern
        // leaves the width of a hidden column open.
        QVERIFY(xml.contains(QRegularExpression(R"(<col min="22" max="24" width="[0-9.]+" hidden="1")")));
        QVERIFY(xml.contains(QRegularExpression(R"(<col min="1" max="1" width="29.7109375" customWidth="1"/>)")));

        const QString book = workbookPart(workbook, QStringLiteral("xl/workbook.xml"));
        QVERIFY(book.contains(R"(<sheet name="Financial Period" sheetId="1")"));
        // Spreadsheet programs keep the filter range a second time as this hidden name, so it must
        // match the autoFilter of the sheet. The sheet name is quoted because it contains a space,
        // and localSheetId counts sheets from 0.
        QVERIFY2(book.contains(R"(<definedName name="_xlnm._FilterDatabase" localSheetId="0" hidden="1">)"
                               R"('Financial Period'!$A$19:$U$21</definedName>)"),
                 qPrintable(book));
        // Asks the program that opens the file to work out the formulas afresh. The cached figures
        // serve readers that do not calculate.
        QVERIFY(book.contains(R"(fullCalcOnLoad="1")"));
        const QString core = workbookPart(workbook, QStringLiteral("docProps/core.xml"));
        // This compares raw XML, so the escaped forms are expected here, whereas the cell tests
        // see the name after parsing.
        QVERIFY2(core.contains("<dc:title>Hale &amp; Sons &lt;Build&gt; Financial Period Report</dc:title>"),
                 qPrintable(core));
        QVERIFY(core.contains("<dc:creator>Pellorin</dc:creator>"));
    }

    // With n = 0 and m = 0 the blocks move up: outgoings total to row 11, profit figures to 15,
    // table header to 17, spacer to 18, total to 19 and note to 20.
    void emptyPeriodHasZeroFormulasAndAHeaderOnlyFilter() {
        DashboardFinancialPeriodXlsxData data = periodWorkbookData();
        data.sections.clear();
        data.rows.clear();
        const QByteArray workbook = buildDashboardFinancialPeriodXlsx(data);
        const WorkbookSheetView sheet = periodSheet(workbook);
        QCOMPARE(sheet.text("A11"), QStringLiteral("OUTGOINGS TOTAL"));
        // With no rows to add up, a range would run backwards, for example from row 18 to row 17,
        // and take in the header. These cells hold the formula 0 instead.
        for (const char *ref : {"A7", "S7", "M11", "Q11", "A15", "U15", "L19", "S19"}) {
            QCOMPARE(sheet.cell(ref).formula, QStringLiteral("0"));
        }
        // This formula refers to two single cells that still exist, so it keeps its usual form.
        QCOMPARE(sheet.cell("U11").formula, QStringLiteral("M11+Q11"));
        QCOMPARE(sheet.text("A17"), QStringLiteral("Project"));
        QCOMPARE(sheet.heights.value(18).toDouble(), 6.0);
        QCOMPARE(sheet.text("A19"), QStringLiteral("VISIBLE SUBTOTAL"));
        QCOMPARE(sheet.text("U19"), QStringLiteral("0 CVR projects"));
        QVERIFY(sheet.text("A20").startsWith("Approved income excludes"));
        // The filter shrinks to the header row alone, and the frozen pane still ends just below
        // it. The hidden defined name must shrink in the same way.
        QCOMPARE(sheet.autoFilter, QStringLiteral("A17:U17"));
        QCOMPARE(sheet.paneTopLeft, QStringLiteral("A18"));
        QVERIFY(workbookPart(workbook, QStringLiteral("xl/workbook.xml")).contains("'Financial Period'!$A$17:$U$17"));
    }

    // An empty media column means that no logo may be drawn.
    void logoIsDrawnOnlyForPngAndJpeg_data() {
        QTest::addColumn<QByteArray>("logo");
        QTest::addColumn<QString>("media");
        QTest::newRow("png") << periodImage("PNG") << "xl/media/image1.png";
        QTest::newRow("jpeg") << periodImage("JPEG") << "xl/media/image1.jpeg";
        // The length is given because the bytes contain zeros. Without it the array would end at
        // the first zero.
        QTest::newRow("gif") << QByteArray("GIF89a\x01\0\x01\0\0\0\0;", 14) << "";
        // Starts like a JPEG but holds no picture, so looking at the first bytes is not enough to
        // accept a logo.
        QTest::newRow("broken jpeg") << QByteArray("\xFF\xD8\xFF\xE0 not an image") << "";
        QTest::newRow("none") << QByteArray() << "";
    }
    void logoIsDrawnOnlyForPngAndJpeg() {
        QFETCH(QByteArray, logo);
        QFETCH(QString, media);
        DashboardFinancialPeriodXlsxData data = periodWorkbookData();
        data.logo = logo;
        const QByteArray workbook = buildDashboardFinancialPeriodXlsx(data);
        const QStringList entries = archive::ZipReader(workbook).entryNames();
        const QString drawing = workbookPart(workbook, QStringLiteral("xl/drawings/drawing1.xml"));
        const QString types = workbookPart(workbook, QStringLiteral("[Content_Types].xml"));
        QCOMPARE(periodSheet(workbook).hasDrawing, !media.isEmpty());
        // An unusable logo must leave no trace: no drawing part, no media file and no image
        // content type. The checks after this block are about a drawn logo and do not apply.
        if (media.isEmpty()) {
            QVERIFY(drawing.isEmpty());
            QVERIFY(!entries.contains(QStringLiteral("xl/media/image1.png")));
            QVERIFY(!types.contains("image/"));
            return;
        }
        QVERIFY2(entries.contains(media), qPrintable(entries.join(' ')));
        // The picture is stored byte for byte as it was given, not decoded and saved again.
        QCOMPARE(archive::ZipReader(workbook).read(media, 1 << 20).value_or(QByteArray()), logo);
        // Stretched over A1:B2: from the top-left corner to the corner of C3.
        QVERIFY(drawing.contains("<xdr:from><xdr:col>0</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>0</xdr:row>"
                                 "<xdr:rowOff>0</xdr:rowOff></xdr:from>"));
        QVERIFY2(drawing.contains("<xdr:to><xdr:col>2</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>2</xdr:row>"
                                  "<xdr:rowOff>0</xdr:rowOff></xdr:to>"),
                 qPrintable(drawing));
        QVERIFY(drawing.contains(R"(descr="Company logo")"));
    }

    // Waits for the background task and reads one project cell back, which shows that a complete
    // workbook came out of it and not an empty result.
    void buildsOffTheUiThread() {
        const QByteArray workbook =
            async::waitForTask(buildDashboardFinancialPeriodXlsxInBackground(periodWorkbookData()));
        QCOMPARE(periodSheet(workbook).text("A20"), QStringLiteral("Quay Street"));
    }

    // Writes the adjusted package to a temporary folder, has ssconvert recalculate it into a CSV
    // table, and compares that with the cached figures of the unadjusted workbook. This catches a
    // formula and a cached figure that disagree, which comparing each with fixed text could miss.
    void recalculatedFormulasEqualTheCachedFigures() {
        const QString ssconvert = QStandardPaths::findExecutable(QStringLiteral("ssconvert"));
        if (ssconvert.isEmpty()) {
            QSKIP("ssconvert (Debian package gnumeric) is not installed; scripts/install-deps installs it.");
        }
        const QByteArray workbook = buildDashboardFinancialPeriodXlsx(periodWorkbookData());
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QFile file(dir.filePath(QStringLiteral("period.xlsx")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(visibleSubtotalsAsSums(workbook));
        // Closing writes out what is still buffered. The other process must find the whole file.
        file.close();
        QProcess process;
        // The raw format exports the figures without their cell formats. Otherwise a margin shown
        // as a rounded percentage could not be compared with its cached fraction.
        process.start(ssconvert,
                      {QStringLiteral("--recalc"), QStringLiteral("--export-type=Gnumeric_stf:stf_assistant"),
                       QStringLiteral("--export-options=format=raw separator=, quoting-mode=auto"), file.fileName(),
                       dir.filePath(QStringLiteral("period.csv"))});
        // Allows three minutes in place of Qt's default of 30 seconds. The call also returns false
        // when the program could not be started.
        QVERIFY(process.waitForFinished(180000));
        QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());
        QFile csv(dir.filePath(QStringLiteral("period.csv")));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const RecalcTable table = recalcCsv(QString::fromUtf8(csv.readAll()));
        const WorkbookSheetView sheet = periodSheet(workbook);
        int compared = 0;
        for (auto it = sheet.cells.begin(); it != sheet.cells.end(); ++it) {
            if (it->formula.isEmpty()) {
                continue;
            }
            const int row = recalcRowIndex(it.key());
            const int column = recalcColumnIndex(it.key());
            // The exported table may have fewer rows or shorter rows than the sheet. A cell
            // outside it gives an empty text, which does not parse as a number, so the check below
            // fails with a message instead of an index error.
            const QString recalculated =
                row < table.size() && column < table.at(row).size() ? table.at(row).at(column) : QString();
            bool ok = false;
            const double value = recalculated.toDouble(&ok);
            // An error text such as #NUM! does not parse either and fails here. The tolerance is
            // half a penny.
            QVERIFY2(ok && std::abs(value - it->value.toDouble()) < 0.005,
                     qPrintable(QStringLiteral("%1 = %2: cached %3, recalculated %4")
                                    .arg(it.key(), it->formula, it->value, recalculated)));
            ++compared;
        }
        // Keeps the loop from passing without having compared anything. Adding or removing a
        // formula cell changes this number.
        QCOMPARE(compared, 29);
    }
};

} // namespace

// The class with Q_OBJECT is defined in a source file, so the generated moc code has to be
// included below, after the class.
PELLORIN_TEST_MAIN(TestFinancialPeriodWorkbook)
#include "test_financial_period_workbook.moc"
