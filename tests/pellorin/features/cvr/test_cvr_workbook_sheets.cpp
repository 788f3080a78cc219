// The seven CVR sheets cell by cell where a fault would show: empty periods, lines outside their
// sections, progress, contra-charges, labour links, audit notes, the summary's RAG and margin texts,
// SUMIF criteria, opening balances and the labour tables.

#include "features/cvr/data/cvr_xlsx_sheets.h"

#include "cvr_workbook_fixtures.h"
#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::cvr;
using namespace pellorin::testing;
using pellorin::cvr::detail::CvrDetailBuild;

namespace {

// Goes through the sheet's XML, so the tests see the formulas, cached values and styles as written
// and not the builder's own state.
WorkbookSheetView sheetsView(const cvr::detail::CvrSheet &sheet) { return readWorkbookSheet(sheet.xml(false)); }

// The time is half past eleven at night in UTC, so a conversion to a zone east of it would move
// the posting to 3 January and change the date the transfers test expects.
CvrTransfer sheetsTransfer(const QString &from, const QString &to, double amount) {
    CvrTransfer transfer;
    transfer.fromLineId = from;
    transfer.toLineId = to;
    transfer.amount = amount;
    transfer.createdAt = *Instant::parse(QStringLiteral("2025-01-02T23:30:00Z"));
    transfer.note = QStringLiteral("moved");
    return transfer;
}

// Groundworks and Drainage in row 8 and 9 (the second in a custom section whose name holds a
// quote), and a line whose custom section no longer exists.
CvrXlsxData sheetsLinesData() {
    // The postings below are recorded without moving the lines' budget figures, so the expected
    // numbers follow from the line fields alone.
    CvrXlsxData data = workbookData();
    CvrRecord &record = data.record;
    record.sections.append({QStringLiteral("fit-out"), QStringLiteral("Fit \"out\""), CvrSection::materials});
    CvrCostLine groundworks = workbookLine("l1", CvrSection::subcontractors, "Groundworks");
    groundworks.clientValue = 1000;
    groundworks.originalBudget = 800;
    groundworks.actualCost = 300;
    groundworks.accruedCost = 50;
    groundworks.forecastToComplete = 400;
    // Set apart from the contra-charge of 80 further down: the final cost uses this adjustment,
    // while the audit note quotes the charge. Different amounts show which one a cell took.
    groundworks.contraChargeAdjustment = -150;
    // The padding is there to be trimmed before the note is joined to the audit texts.
    groundworks.notes = QStringLiteral("  Check invoice  ");
    CvrCostLine drainage = workbookLine("l2", CvrSection::materials, "Drainage");
    drainage.customSectionId = QStringLiteral("fit-out");
    drainage.clientValue = 500;
    drainage.originalBudget = 400;
    CvrCostLine orphan = workbookLine("l3", CvrSection::materials, "Orphan");
    orphan.customSectionId = QStringLiteral("gone");
    // A leak of this line into the sheet would be plain to see: the client total would be 2499
    // instead of 1500.
    orphan.clientValue = 999;
    orphan.actualCost = 999;
    record.lines = {groundworks, drainage, orphan};
    // The second transfer points at an id that no line has, so the sheets must fall back on a text
    // for the missing end.
    record.transfers = {sheetsTransfer("l1", "l2", 250), sheetsTransfer("l2", "removed", 10)};
    // No status is set; the tests rely on the default being pending.
    CvrContraCharge charge;
    charge.responsibleLineId = QStringLiteral("l1");
    charge.affectedLineId = QStringLiteral("l2");
    charge.amount = 80;
    record.contraCharges = {charge};
    return data;
}

// Rows and style indexes are written out as literals, so adding a row above a table or a style
// before the ones used here changes the expected values in several tests at once.
class TestCvrWorkbookSheets : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void emptyPeriod() {
        const CvrXlsxData data = workbookData();
        const CvrDetailBuild detail = cvr::detail::buildCvrDetailSheet(data, {});
        QCOMPARE(detail.firstLineRow, 8);
        // With no lines the last row is one less than the first, which marks an empty range. The
        // total still follows directly after it, in row 8.
        QCOMPARE(detail.lastLineRow, 7);
        QCOMPARE(detail.totalRow, 8);
        const WorkbookSheetView sheet = sheetsView(detail.sheet);
        QCOMPARE(sheet.text("A8"), QStringLiteral("CVR TOTAL"));
        // The totals are a plain 0 here, because a SUM from row 8 to row 7 would take in the
        // total's own cell and become circular.
        for (const char *column : {"C", "D", "G", "K", "O", "Q"}) {
            const QString ref = QLatin1String(column) + QStringLiteral("8");
            QCOMPARE(sheet.cell(ref).formula, QStringLiteral("0"));
            QCOMPARE(sheet.number(ref), 0.0);
            QCOMPARE(sheet.cell(ref).style, 11);
        }
        // The margin keeps its formula even when empty, since its guard turns a zero value in F8
        // into 0 instead of a division error.
        QCOMPARE(sheet.cell("R8").formula, QStringLiteral("IF(F8=0,0,Q8/F8)"));
        QCOMPARE(sheet.cell("R8").style, 15);
        QVERIFY(sheet.autoFilter.isEmpty());
        QCOMPARE(sheet.rowNumbers.last(), 8);

        const WorkbookSheetView checks = sheetsView(cvr::detail::buildCvrChecksSheet(data, detail));
        for (int row : {6, 7, 8}) {
            QCOMPARE(checks.text(QStringLiteral("E%1").arg(row)), QStringLiteral("OK"));
            QCOMPARE(checks.cell(QStringLiteral("E%1").arg(row)).type, QStringLiteral("str"));
            QCOMPARE(checks.cell(QStringLiteral("E%1").arg(row)).style, 26);
            QCOMPARE(checks.number(QStringLiteral("B%1").arg(row)), 0.0);
        }
        // The checks follow the total row handed over in the detail build, so they point at row 8
        // here and would move down as lines are added.
        QCOMPARE(checks.cell("B6").formula, QStringLiteral("'CVR Detail'!J8"));
        QCOMPARE(checks.cell("B8").formula, QStringLiteral("'CVR Detail'!P8"));
        QCOMPARE(checks.cell("E7").formula, QStringLiteral("IF(ABS(D7)<0.01,\"OK\",\"CHECK\")"));
        QCOMPARE(checks.text("B10"), QStringLiteral("PASS"));
        QVERIFY(checks.autoFilter.isEmpty());

        const WorkbookSheetView summary = sheetsView(cvr::detail::buildCvrSummarySheet(data, detail));
        // Without entries the message takes the one row an entry would have had. The net therefore
        // stands in row 19 and the figures that use it in row 23.
        QCOMPARE(summary.text("A18"), QStringLiteral("No risks or opportunities recorded"));
        QVERIFY(summary.merges.contains("A18:L18"));
        QCOMPARE(summary.cell("H19").formula, QStringLiteral("0"));
        QCOMPARE(summary.cell("D23").formula, QStringLiteral("H19"));
        QCOMPARE(summary.cell("J23").formula, QStringLiteral("IF(A8=0,0,G23/A8)"));
        QCOMPARE(summary.text("A26"), QStringLiteral("Cost heading"));
        QCOMPARE(summary.rowNumbers.last(), 26); // no section rows, so no total row
    }

    void detailLines() {
        const CvrXlsxData data = sheetsLinesData();
        const CvrDetailBuild detail = cvr::detail::buildCvrDetailSheet(data, {});
        // Three lines go in but two rows come out, since the line with the missing section gets
        // none.
        QCOMPARE(detail.lastLineRow, 9);
        QCOMPARE(detail.totalRow, 10);
        const WorkbookSheetView sheet = sheetsView(detail.sheet);
        QCOMPARE(sheet.text("A8"), QStringLiteral("Subcontractors"));
        QCOMPARE(sheet.text("A9"), QStringLiteral("Fit \"out\""));
        QCOMPARE(sheet.text("B9"), QStringLiteral("Drainage"));
        // The inner MAX keeps a negative forecast from pulling the final cost below the actual
        // cost, and the outer one keeps a large credit from taking it below zero. For Groundworks:
        // 300 + 50 + 400 = 750, less 150 gives 600. The signed adjustment follows the plus sign as
        // it is, hence "+-150.00".
        QCOMPARE(sheet.cell("O8").formula, QStringLiteral("MAX(0,MAX(K8,K8+M8+N8)+-150.00)"));
        QCOMPARE(sheet.number("O8"), 600.0);
        QCOMPARE(sheet.cell("O9").formula, QStringLiteral("MAX(0,MAX(K9,K9+M9+N9)+0.00)"));
        // The budget of 800 less the final cost of 600 leaves 200. The margin is what remains of
        // the client value, (1000 - 600) / 1000 = 0.4.
        QCOMPARE(sheet.number("P8"), 200.0);
        QCOMPARE(sheet.number("R8"), 0.4);
        // The line's own note comes first, then transfers, then contra-charges. Each posting is
        // worded from the side of the line it appears on, so the same 250 is minus here and plus
        // on Drainage.
        QCOMPARE(sheet.text("S8"), QStringLiteral("Check invoice | Cost-budget transfer -£250.00 to Drainage | "
                                                  "Pending contra-charge -£80.00 to Drainage"));
        QCOMPARE(sheet.text("S9"), QStringLiteral("Cost-budget transfer +£250.00 from Groundworks | Cost-budget "
                                                  "transfer -£10.00 to Removed row | Pending contra-charge +£80.00 "
                                                  "from Groundworks"));
        // The orphan line is in no row and no total.
        QCOMPARE(sheet.text("A10"), QStringLiteral("CVR TOTAL"));
        QCOMPARE(sheet.cell("C10").formula, QStringLiteral("SUM(C8:C9)"));
        QCOMPARE(sheet.number("C10"), 1500.0);
        QCOMPARE(sheet.number("K10"), 300.0);
        // The filter runs from the heading row to the last line and leaves the total out, so
        // sorting or filtering can't catch it.
        QCOMPARE(sheet.autoFilter, QStringLiteral("A7:T9"));
        // The hidden key column the summary sums by.
        QCOMPARE(sheet.text("T8"), QStringLiteral("subcontractors"));
        QCOMPARE(sheet.text("T9"), QStringLiteral("fit-out"));
        QVERIFY(sheet.merges.contains("A10:B10"));

        const WorkbookSheetView summary = sheetsView(cvr::detail::buildCvrSummarySheet(data, detail));
        QCOMPARE(summary.text("A27"), QStringLiteral("Subcontractors"));
        QCOMPARE(summary.text("A28"), QStringLiteral("Fit \"out\""));
        // The formula tests the section key, not its name, so the quote in the name never enters
        // it and headings with equal names stay apart. Equality also has no wildcards, unlike a
        // SUMIF criterion. Here the mask picks 0 * 1000 + 1 * 500 = 500.
        QCOMPARE(summary.cell("D28").formula,
                 QStringLiteral("SUMPRODUCT(('CVR Detail'!$T$8:$T$9=\"fit-out\")*'CVR Detail'!$F$8:$F$9)"));
        QCOMPARE(summary.cell("H27").formula,
                 QStringLiteral("SUMPRODUCT(('CVR Detail'!$T$8:$T$9=\"subcontractors\")*'CVR Detail'!$O$8:$O$9)"));
        QCOMPARE(summary.text("A29"), QStringLiteral("TOTAL ACTIVE COST HEADINGS"));
        QCOMPARE(summary.cell("D29").formula, QStringLiteral("SUM(D27:D28)"));
        // The same 1500 is reached in two ways: by adding up the section rows here, and from the
        // total row of the detail sheet in C8.
        QCOMPARE(summary.number("D29"), 1500.0);
        QCOMPARE(summary.number("C8"), 1500.0);
    }

    // Values up to 1 are taken as fractions and larger ones as percentages. The boundary matters:
    // exactly 1 means 100%, not 1%. An empty type stands for a numeric cell, which carries no type
    // attribute.
    void workCompleted_data() {
        QTest::addColumn<std::optional<double>>("progress");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("value");
        QTest::newRow("percentage") << std::optional<double>(45) << QString() << "0.45";
        QTest::newRow("fraction") << std::optional<double>(0.45) << QString() << "0.45";
        QTest::newRow("exactly one is a fraction") << std::optional<double>(1) << QString() << "1.0";
        QTest::newRow("not a number") << std::optional<double>(qQNaN()) << QString() << "0.0";
        QTest::newRow("no value") << std::optional<double>() << "inlineStr" << QString();
    }
    void workCompleted() {
        QFETCH(std::optional<double>, progress);
        QFETCH(QString, type);
        QFETCH(QString, value);
        CvrXlsxData data = sheetsLinesData();
        // A missing map entry, not a zero, is what "no value" means: it gives an empty text cell,
        // whereas a value that is not a number is written as 0.
        if (progress) {
            data.progressByLineId.insert(QStringLiteral("l1"), *progress);
        }
        const WorkbookSheetView sheet = sheetsView(cvr::detail::buildCvrDetailSheet(data, {}).sheet);
        QCOMPARE(sheet.cell("L8").type, type);
        QCOMPARE(sheet.cell("L8").value, value);
        // The style is the same in each case, so an empty cell looks like its neighbours in the
        // column.
        QCOMPARE(sheet.cell("L8").style, 14);
    }

    // Row 31 is an arbitrary figure handed in by the test, which proves that the link follows the
    // map. The roofer has a source key too but is not in the map, so it must get plain numbers.
    void labourLinesLinkToTheLabourModel() {
        CvrXlsxData data = workbookData();
        CvrCostLine joiner = workbookLine("lab", CvrSection::labour, "Joiner");
        joiner.sourceKey = QStringLiteral("labour-trade:joiner");
        joiner.originalBudget = 1600;
        joiner.actualCost = 420.5;
        joiner.forecastToComplete = 800;
        CvrCostLine unlinked = workbookLine("lab2", CvrSection::labour, "Roofer");
        unlinked.sourceKey = QStringLiteral("labour-trade:roofer");
        unlinked.originalBudget = 90;
        data.record.lines = {joiner, unlinked};
        const WorkbookSheetView sheet =
            sheetsView(cvr::detail::buildCvrDetailSheet(data, {{QStringLiteral("labour-trade:joiner"), 31}}).sheet);
        // Columns C, D and E are those of the live position table on the labour sheet: allowance,
        // actual and forecast. Moving a column there breaks these links.
        QCOMPARE(sheet.cell("G8").formula, QStringLiteral("'Labour Model'!C31"));
        QCOMPARE(sheet.cell("K8").formula, QStringLiteral("'Labour Model'!D31"));
        QCOMPARE(sheet.cell("N8").formula, QStringLiteral("'Labour Model'!E31"));
        for (const char *ref : {"G8", "K8", "N8"}) {
            QCOMPARE(sheet.cell(QLatin1String(ref)).style, 9);
        }
        // The cached number is still the line's own figure, not one read from the labour model.
        // That is why lines have to be in step with the model before a workbook is built, or a
        // recalculation would change them.
        QCOMPARE(sheet.number("G8"), 1600.0);
        QCOMPARE(sheet.number("K8"), 420.5);
        QCOMPARE(sheet.number("N8"), 800.0);
        QVERIFY(sheet.cell("G9").formula.isEmpty());
        QCOMPARE(sheet.cell("G9").style, 5);
        QCOMPARE(sheet.cell("N9").style, 5);
    }

    // In these rows the colour follows what is left after risks and opportunities: green above
    // zero, amber at zero, red below. The forecast text leaves risks out, so a 20.0% forecast can
    // still be amber.
    void ragAndMargins_data() {
        QTest::addColumn<double>("agreed");
        QTest::addColumn<double>("finalCost");
        QTest::addColumn<double>("risk");
        QTest::addColumn<double>("opportunity");
        QTest::addColumn<QString>("rag");
        QTest::addColumn<int>("ragStyle");
        QTest::addColumn<QString>("forecast");
        QTest::addColumn<QString>("gap");
        QTest::newRow("exactly nothing left") << 1000.0 << 1000.0 << 0.0 << 0.0 << "AMBER" << 27 << "Forecast: 0.0%"
                                              << "15.0 pp below proposed";
        // The loss of 0.01 is too small to show at one decimal, but it must still turn the period
        // red. The text keeps its minus sign, as -0.0%.
        QTest::newRow("a penny short") << 1000.0 << 1000.01 << 0.0 << 0.0 << "RED" << 22 << "Forecast: -0.0%"
                                       << "15.0 pp below proposed";
        QTest::newRow("behind proposed") << 10000.0 << 9250.0 << 0.0 << 0.0 << "GREEN" << 23 << "Forecast: 7.5%"
                                         << "7.5 pp below proposed";
        // The opportunity is negative here and positive in the next row, to show that its sign
        // makes no difference. This row leaves 2000 + 400 - 1500 = 900, so it stays green; the
        // next leaves 2000 + 400 - 2400 = 0.
        QTest::newRow("risks outweigh") << 10000.0 << 8000.0 << 1500.0 << -400.0 << "GREEN" << 23 << "Forecast: 20.0%"
                                        << "5.0 pp ahead proposed";
        QTest::newRow("risks take it all") << 10000.0 << 8000.0 << 2400.0 << 400.0 << "AMBER" << 27 << "Forecast: 20.0%"
                                           << "5.0 pp ahead proposed";
        QTest::newRow("no agreed value") << 0.0 << 0.0 << 0.0 << 0.0 << "AMBER" << 27 << "Forecast: 0.0%"
                                         << "15.0 pp below proposed";
    }
    void ragAndMargins() {
        QFETCH(double, agreed);
        QFETCH(double, finalCost);
        QFETCH(double, risk);
        QFETCH(double, opportunity);
        QFETCH(QString, rag);
        QFETCH(int, ragStyle);
        QFETCH(QString, forecast);
        QFETCH(QString, gap);
        CvrXlsxData data = workbookData();
        data.position.currentAgreedValue = agreed;
        CvrCostLine line = workbookLine("l1", CvrSection::materials, "Bricks");
        line.actualCost = finalCost;
        data.record.lines = {line};
        // A zero adds no entry, so the rows without risks also cover the summary's placeholder
        // row.
        if (risk != 0) {
            data.record.risksAndOpportunities.append(
                {QStringLiteral("r"), CvrRiskOpportunityType::risk, QStringLiteral("Ground"), risk, QString()});
        }
        if (opportunity != 0) {
            data.record.risksAndOpportunities.append({QStringLiteral("o"), CvrRiskOpportunityType::opportunity,
                                                      QStringLiteral("Saving"), opportunity, QStringLiteral("n")});
        }
        const CvrDetailBuild detail = cvr::detail::buildCvrDetailSheet(data, {});
        const WorkbookSheetView summary = sheetsView(cvr::detail::buildCvrSummarySheet(data, detail));
        QCOMPARE(summary.text("A11"), QStringLiteral("Original proposed: 15.0%"));
        QCOMPARE(summary.text("E11"), forecast);
        QCOMPARE(summary.text("I11"), gap);
        QCOMPARE(summary.text("A14"), rag);
        QCOMPARE(summary.cell("A14").style, ragStyle);
        // With a single line in row 8, the detail total that the summary links to is in row 9.
        QCOMPARE(summary.cell("C8").formula, QStringLiteral("'CVR Detail'!F9"));
        QCOMPARE(summary.cell("I8").formula, QStringLiteral("'CVR Detail'!O9"));
        const int entries = int(data.record.risksAndOpportunities.size());
        // The placeholder counts as one row: with no entries the net is in row 19, with two in row
        // 20. The figures follow four rows below it.
        const int net = 18 + std::max(entries, 1);
        QCOMPARE(summary.text(QStringLiteral("A%1").arg(net)), QStringLiteral("NET RISK / OPPORTUNITY ADJUSTMENT"));
        QCOMPARE(summary.number(QStringLiteral("H%1").arg(net)), std::abs(opportunity) - std::abs(risk));
        if (entries == 2) {
            QCOMPARE(summary.cell("H18").style, 24);
            // A risk is shown as a reduction and an opportunity as a gain whatever sign was
            // entered, so a plain SUM of the rows gives the net.
            QCOMPARE(summary.number("H18"), -risk);
            QCOMPARE(summary.cell("H19").style, 25);
            QCOMPARE(summary.number("H19"), std::abs(opportunity));
            QCOMPARE(summary.cell("H20").formula, QStringLiteral("SUM(H18:H19)"));
        }
        const int figures = net + 4;
        QCOMPARE(summary.cell(QStringLiteral("J%1").arg(figures)).formula,
                 QStringLiteral("IF(A8=0,0,G%1/A8)").arg(figures));
        // Works the result out apart from the sheet. For the row where risks outweigh: 10000 -
        // 8000 + 400 - 1500 = 900, a margin of 0.09. A zero agreed value gives 0, as the formula's
        // guard does.
        const double potential = agreed - finalCost + std::abs(opportunity) - std::abs(risk);
        QCOMPARE(summary.number(QStringLiteral("G%1").arg(figures)), potential);
        QCOMPARE(summary.number(QStringLiteral("J%1").arg(figures)), agreed == 0 ? 0.0 : potential / agreed);
    }

    // The opening balance is the actual cost less the dated entries: 1000 - 600 = 400. A remainder
    // under half a penny gets no row, while a negative one is kept, as 100 - 150.5 = -50.5 shows.
    void costHistoryOpeningBalance_data() {
        QTest::addColumn<double>("actual");
        QTest::addColumn<QList<double>>("entries");
        QTest::addColumn<QString>("opening");
        QTest::newRow("entries explain it all") << 1000.0 << QList<double>{600, 400} << QString();
        QTest::newRow("brought forward") << 1000.0 << QList<double>{600} << "400.0";
        QTest::newRow("less than half a penny") << 1000.004 << QList<double>{1000} << QString();
        QTest::newRow("negative") << 100.0 << QList<double>{150.5} << "-50.5";
    }
    void costHistoryOpeningBalance() {
        QFETCH(double, actual);
        QFETCH(QList<double>, entries);
        QFETCH(QString, opening);
        CvrXlsxData data = workbookData();
        CvrCostLine line = workbookLine("l1", CvrSection::materials, "Bricks");
        line.actualCost = actual;
        for (double amount : entries) {
            CvrCostEntry entry;
            entry.date = QDate(2025, 1, 1);
            entry.amount = amount;
            entry.supplier = QStringLiteral("Brick Co");
            line.costEntries.append(entry);
        }
        data.record.lines = {line};
        const WorkbookSheetView sheet = sheetsView(cvr::detail::buildCvrCostHistorySheet(data));
        // An opening balance takes row 6 and pushes the dated entries down by one.
        const int firstEntry = opening.isEmpty() ? 6 : 7;
        if (!opening.isEmpty()) {
            QCOMPARE(sheet.text("E6"), QStringLiteral("Opening balance"));
            QCOMPARE(sheet.text("F6"), opening);
            QCOMPARE(sheet.cell("C6").style, 12);
            QCOMPARE(sheet.text("G6"), QStringLiteral("Brought forward before dated cost history"));
        }
        QCOMPARE(sheet.text(QStringLiteral("A%1").arg(firstEntry)), QStringLiteral("Materials"));
        // Spreadsheet day number for 1 January 2025.
        QCOMPARE(sheet.text(QStringLiteral("C%1").arg(firstEntry)), QStringLiteral("45658"));
        QCOMPARE(sheet.text(QStringLiteral("D%1").arg(firstEntry)), QStringLiteral("Brick Co"));
        // The last entry is the last row, so the sheet ends without a total.
        QCOMPARE(sheet.rowNumbers.last(), firstEntry + int(entries.size()) - 1);
    }

    // The order is by kind, not by date: linked client variations, manual ones, the
    // brought-forward change and then the dated cost changes. Each kind has one entry here, in
    // rows 6 to 9.
    void changeHistoryOrder() {
        CvrXlsxData data = workbookData();
        CvrCostLine line = workbookLine("l1", CvrSection::subcontractors, "Roofing");
        CvrClientVariationEntry manual;
        manual.date = QDate(2025, 1, 3);
        manual.description = QStringLiteral("Extra flashing");
        manual.amount = 75;
        line.clientVariationEntries = {manual};
        CvrApprovedChangeEntry change;
        change.date = QDate(2025, 1, 4);
        change.amount = 200;
        line.approvedChangeEntries = {change};
        // The dated change explains 200 of this, so 60 must appear as brought forward.
        line.approvedChanges = 260;
        data.record.lines = {line};
        // The date is left unset to cover a linked variation without one; its cell must be empty
        // text, not day zero.
        CvrApprovedVariationSource variation;
        variation.description = QStringLiteral("VO 3");
        variation.bqRef = QStringLiteral("BQ-3");
        variation.amount = 1200;
        data.approvedVariationsByLineId.insert(QStringLiteral("l1"), {variation});

        const WorkbookSheetView sheet = sheetsView(cvr::detail::buildCvrChangeHistorySheet(data));
        QCOMPARE(sheet.text("C6"), QStringLiteral("Approved client variation"));
        QCOMPARE(sheet.cell("D6").type, QStringLiteral("inlineStr")); // no date
        QCOMPARE(sheet.cell("D6").style, 12);
        QCOMPARE(sheet.text("F6"), QStringLiteral("BQ-3"));
        QCOMPARE(sheet.text("H6"), QStringLiteral("Linked from Financial Statement"));
        QCOMPARE(sheet.text("C7"), QStringLiteral("Manual client variation"));
        QCOMPARE(sheet.text("D7"), QStringLiteral("45660"));
        QCOMPARE(sheet.text("E8"), QStringLiteral("Opening / brought-forward change"));
        QCOMPARE(sheet.text("F8"), QStringLiteral("Existing CVR value"));
        QCOMPARE(sheet.number("G8"), 60.0);
        QCOMPARE(sheet.text("C9"), QStringLiteral("Approved cost change"));
        QCOMPARE(sheet.autoFilter, QStringLiteral("A5:H9"));

        // Now the dated change explains the whole amount, so the brought-forward row goes and the
        // sheet ends one row sooner, at 8.
        data.record.lines.first().approvedChanges = 200;
        QCOMPARE(sheetsView(cvr::detail::buildCvrChangeHistorySheet(data)).rowNumbers.last(), 8);
    }

    void transfersName() {
        const CvrXlsxData data = sheetsLinesData();
        // A separate copy lets the two statuses be compared with the rest of the data equal.
        CvrXlsxData agreed = data;
        agreed.record.contraCharges.first().status = CvrContraChargeStatus::agreed;
        const WorkbookSheetView sheet = sheetsView(cvr::detail::buildCvrTransfersSheet(data));
        QCOMPARE(sheet.text("A6"), QStringLiteral("Cost budget transfer"));
        QCOMPARE(sheet.text("B6"), QStringLiteral("45659")); // the UTC day of the posting
        QCOMPARE(sheet.text("C6"), QStringLiteral("Groundworks"));
        // The same missing line reads "Removed row" in the detail sheet's notes; the two wordings
        // are separate and each is tested.
        QCOMPARE(sheet.text("D7"), QStringLiteral("Removed line"));
        QCOMPARE(sheet.text("A8"), QStringLiteral("Contra-charge"));
        QCOMPARE(sheet.text("F8"), QStringLiteral("pending"));
        QCOMPARE(sheetsView(cvr::detail::buildCvrTransfersSheet(agreed)).text("F8"), QStringLiteral("agreed"));
    }

    void labourTables() {
        CvrXlsxData data = workbookData();
        const QString statement = data.record.financialStatementId;
        ProjectLabourModel &model = data.labourModel;
        LabourRolePlan joiner;
        joiner.id = QStringLiteral("j");
        joiner.name = QStringLiteral("Joiner");
        // The labourer below gets no such costing, which tests the default price.
        joiner.costings.insert(statement, {20, 8, 0});
        joiner.weeks.insert({QDate(2024, 12, 30), 2, {1, 2, 3, 4, 5, 6}});
        // Nobody is planned in this week, so it must not count as a week used although its days
        // are filled in.
        joiner.weeks.insert({QDate(2025, 1, 6), 0, {1, 2, 3, 4, 5}});
        joiner.weeks.insert({QDate(2025, 1, 13), 1, {1, 2, 3, 4, 5}});
        LabourRolePlan labourer;
        labourer.id = QStringLiteral("l");
        labourer.name = QStringLiteral("Labourer");
        labourer.weeks.insert({QDate(2025, 1, 13), 1, {1, 2}});
        model.roles = {joiner, labourer};

        // This entry is the latest but stands first in the list, so the log has to sort. Its trade
        // says Carpentry, yet the role it is booked to puts it under Joiner.
        LabourActualEntry booked;
        booked.statementId = statement;
        booked.weekStart = QDate(2025, 1, 6);
        booked.tradeName = QStringLiteral("Carpentry");
        booked.sourceRoleId = QStringLiteral("j");
        booked.hours = 10;
        booked.hourlyRate = 20.005;
        // Linked to no role, so the name has to do the matching: spaces, case and the agency
        // prefix must not keep it from Joiner.
        LabourActualEntry byTrade = booked;
        byTrade.weekStart = QDate(2024, 12, 30);
        byTrade.tradeName = QStringLiteral(" agency joiner ");
        byTrade.sourceRoleId.reset();
        // No role matches this trade, so it keeps its own name, trimmed, and later gets a live
        // position row of its own.
        LabourActualEntry scaffold = byTrade;
        scaffold.tradeName = QStringLiteral(" Scaffolder ");
        // Belongs to another statement. If it were let in, the log would have a fourth row and the
        // tables below would move down.
        LabourActualEntry elsewhere = byTrade;
        elsewhere.statementId = QStringLiteral("loi-works");
        model.actualEntries = {booked, byTrade, scaffold, elsewhere};

        const cvr::detail::CvrLabourBuild build = cvr::detail::buildCvrLabourSheet(data);
        const WorkbookSheetView sheet = sheetsView(build.sheet);
        // Pricing: Joiner 2 weeks used of 3, 12 + 5 operative days, 2 on the weekend.
        QCOMPARE(sheet.text("A8"), QStringLiteral("Joiner"));
        QCOMPARE(sheet.text("B8"), QStringLiteral("2"));
        QCOMPARE(sheet.text("C8"), QStringLiteral("17"));
        QCOMPARE(sheet.text("D8"), QStringLiteral("2"));
        // 17 operative days of 8 hours make 136 hours, and at 20 an hour that is 2720.
        QCOMPARE(sheet.number("H8"), 2720.0);
        QCOMPARE(sheet.cell("H8").formula, QStringLiteral("F8*G8"));
        QCOMPARE(sheet.text("J8"), QStringLiteral("Joiner")); // the live position row it counts under
        // No costing: 8 hours a day at rate 0.
        QCOMPARE(sheet.text("E9"), QStringLiteral("8.0"));
        QCOMPARE(sheet.text("G9"), QStringLiteral("0.0"));
        QCOMPARE(sheet.number("H9"), 0.0);
        QCOMPARE(sheet.text("A10"), QStringLiteral("TOTAL LABOUR ALLOWANCE"));
        QCOMPARE(sheet.cell("H10").formula, QStringLiteral("SUM(H8:H9)"));
        QVERIFY(sheet.merges.contains("A12:K12"));
        // The row between the note and the log is blank, but it is still written.
        QVERIFY(sheet.rowNumbers.contains(13));

        // Actuals oldest first, each under the labour type the live position matches.
        QCOMPARE(sheet.text("A14"), QStringLiteral("ACTUAL LABOUR LOG — NAMED OPERATIVES"));
        QCOMPARE(sheet.text("B16"), QStringLiteral("Joiner"));
        QCOMPARE(sheet.text("B17"), QStringLiteral("Scaffolder"));
        QCOMPARE(sheet.text("B18"), QStringLiteral("Joiner"));
        // 10 hours at 20.005 come to 200.05.
        QCOMPARE(sheet.number("H18"), 200.05);
        QCOMPARE(sheet.text("D18"), QStringLiteral("Direct"));

        // Forecast from the week after 6 January: the joiner's and labourer's week of 13 January.
        QCOMPARE(sheet.text("A20"), QStringLiteral("FUTURE LABOUR FORECAST"));
        QCOMPARE(sheet.text("B22"), QStringLiteral("Joiner"));
        QCOMPARE(sheet.text("C22"), QStringLiteral("Original prediction"));
        // One joiner for 5 days of 8 hours at 20 an hour. The week of 6 January adds nothing, as
        // an actual is already logged for it.
        QCOMPARE(sheet.number("H22"), 800.0);
        QCOMPARE(sheet.text("B23"), QStringLiteral("Labourer"));

        // The live position: one row per trade, linked for CVR Detail.
        QCOMPARE(sheet.text("A25"), QStringLiteral("LIVE LABOUR POSITION — CVR LINK"));
        // These row numbers are what the detail sheet uses to link its labour lines. The
        // scaffolder has a row although no role plans one, because actual cost alone is enough.
        QCOMPARE(build.rowBySourceKey.value("labour-trade:joiner"), 27);
        QCOMPARE(build.rowBySourceKey.value("labour-trade:labourer"), 28);
        QCOMPARE(build.rowBySourceKey.value("labour-trade:scaffolder"), 29);
        // Matching goes through column J, the trade a role counts under, and not through its name
        // in column A, so roles with different names can be summed in one row.
        QCOMPARE(sheet.cell("C27").formula, QStringLiteral("SUMPRODUCT((J8:J9=A27)*H8:H9)"));
        QCOMPARE(sheet.cell("D27").formula, QStringLiteral("SUMPRODUCT((B16:B18=A27)*H16:H18)"));
        QCOMPARE(sheet.cell("E27").formula, QStringLiteral("SUMPRODUCT((B22:B23=A27)*H22:H23)"));
        QCOMPARE(sheet.number("C27"), 2720.0);
        QCOMPARE(sheet.number("D27"), 400.1);
        QCOMPARE(sheet.number("E27"), 800.0);
        // What is left of the allowance: 2720 less two entries of 200.05 and the forecast of 800.
        QCOMPARE(sheet.number("G27"), 1519.9);
        QCOMPARE(sheet.text("A30"), QStringLiteral("TOTAL LIVE LABOUR POSITION"));
        QCOMPARE(sheet.cell("C30").formula, QStringLiteral("SUM(C27:C29)"));
    }

    void labourWithoutActualsOrForecast() {
        CvrXlsxData data = workbookData();
        // A date far past the one planned week leaves nothing to forecast.
        data.today = QDate(2030, 1, 1);
        data.labourModel.roles.first().weeks.insert({QDate(2025, 1, 6), 1, {1}});
        const cvr::detail::CvrLabourBuild build = cvr::detail::buildCvrLabourSheet(data);
        const WorkbookSheetView sheet = sheetsView(build.sheet);
        // Three blank roles (rows 8 to 10), total 11, note 13, empty row 14, log from 15.
        QCOMPARE(sheet.text("A17"), QStringLiteral("No actual labour logged for this financial statement."));
        QVERIFY(sheet.merges.contains("A17:I17"));
        QCOMPARE(sheet.text("A21"), QStringLiteral("No future labour forecast remains."));
        QVERIFY(sheet.merges.contains("A21:H21"));
        // Each empty table still takes a title, a heading and its message row, so the live
        // position's first row comes out at 25.
        const int first = build.rowBySourceKey.value("labour-trade:site-management");
        QCOMPARE(first, 25);
        // With no entries to sum, the formula is a plain 0 and does not reach into the row that
        // holds the message.
        QCOMPARE(sheet.cell("D25").formula, QStringLiteral("0"));
        QCOMPARE(sheet.cell("E25").formula, QStringLiteral("0"));
        QCOMPARE(sheet.number("D25"), 0.0);
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestCvrWorkbookSheets)
#include "test_cvr_workbook_sheets.moc"
