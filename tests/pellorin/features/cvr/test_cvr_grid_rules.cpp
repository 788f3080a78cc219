// The CVR grid's numbers and texts worked out apart from its widgets: figure column widths, the
// table split, row and tile heights, breakpoints, header help and summary texts; a line row's
// derived figures, hover and detail texts and edit rules; the cells' count texts, history rows and
// the closed review's row.

#include "features/cvr/domain/cvr_postings.h"
#include "features/cvr/presentation/cvr_page/cvr_frame_views.h"
#include "features/cvr/presentation/cvr_page/cvr_grid_rules.h"
#include "features/cvr/presentation/cvr_page/cvr_line_figures.h"
#include "features/cvr/presentation/cvr_page/cvr_page_library.h"

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::cvr;

namespace {

// The money fields keep their defaults, so each test sets just the amounts that its expected
// figures are worked out from.
CvrCostLine gridLine(const QString &id, const QString &description) {
    CvrCostLine line;
    line.id = id;
    line.description = description;
    line.section = CvrSection::subcontractors;
    return line;
}

// Stands for an approved variation linked from outside the line: its amount reaches the figures
// through the source list, not through a field of the cost line.
CvrApprovedVariationSource credited(const QString &key, double amount) {
    CvrApprovedVariationSource source;
    source.sourceKey = key;
    source.amount = amount;
    return source;
}

} // namespace

// Rules are called with plain values, without a grid or a page. A slot with a _data partner runs
// once for each row of its table, and QTEST compares a result with the column it names.
class TestCvrGridRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void figureColumnsFollowTheWidestAmountOfTheRecord_data() {
        QTest::addColumn<double>("amount");
        QTest::addColumn<bool>("wider");
        // An amount of -1 is the mark for a record without lines; the slot below then adds none.
        QTest::newRow("no lines") << -1.0 << false;
        QTest::newRow("small amounts") << 950.0 << false;
        QTest::newRow("twelve million in another summary") << 12345678.90 << true;
        QTest::newRow("as a negative cost") << -12345678.90 << true;
    }
    void figureColumnsFollowTheWidestAmountOfTheRecord() {
        QFETCH(double, amount);
        QFETCH(bool, wider);
        CvrRecord record;
        if (amount != -1.0) {
            CvrCostLine line = gridLine("a", "Roofing");
            // A section other than gridLine's own: the width follows the whole record, so an
            // amount in one summary widens the columns of the others too.
            line.section = CvrSection::materials;
            line.actualCost = amount;
            record.lines.append(line);
        }
        const double width = cvrMoneyColumnWidth(record, 1);
        // Together with the next check this pins the narrow rows: not above the minimum and not
        // below it means exactly the minimum.
        QCOMPARE(width > cvrMinimumFigureColumn, wider);
        QVERIFY(width >= cvrMinimumFigureColumn);
        if (wider) {
            // The sample has an 8 for each digit and a minus sign even for a positive amount, so
            // 12345678.90 and its negative ask for the same width.
            QCOMPARE(cvrMoneyColumnSample(record), QStringLiteral("-£88,888,888.88"));
        }
    }

    void theTableSplitsIntoFrozenAndScrollingParts_data() {
        QTest::addColumn<double>("panel");
        QTest::addColumn<double>("minimum");
        QTest::addColumn<double>("figures");
        QTest::addColumn<double>("column");
        // The rows agree with thirteen equal columns plus 220 of fixed width: 13 × 180 + 220 =
        // 2560. That is more than the panel of 1000 can show, so the columns stay at their minimum
        // and the figures scroll.
        QTest::newRow("narrow: the figures scroll") << 1000.0 << 180.0 << 2560.0 << 180.0;
        // The figures get 3320 of the 3632, and (3320 - 220) / 13 = 238.4615 is the stretched
        // column.
        QTest::newRow("wide: columns stretch evenly") << 3632.0 << 180.0 << 3320.0 << 238.4615;
        // With a minimum of 240 the figures need 13 × 240 + 220 = 3340, more than the panel, so
        // the columns are held at 240 and not squeezed.
        QTest::newRow("a wide amount holds columns at its width") << 2000.0 << 240.0 << 3340.0 << 240.0;
    }
    void theTableSplitsIntoFrozenAndScrollingParts() {
        QFETCH(double, panel);
        QFETCH(double, minimum);
        const CvrTableSplit split = cvrTableSplit(panel, minimum);
        QTEST(split.figuresWidth, "figures");
        QFETCH(double, column);
        // The expected width is rounded to four places, 3100 / 13 being 238.461538..., so it is
        // compared within a tolerance.
        QVERIFY2(std::abs(split.columnWidth() - column) < 0.001, qPrintable(QString::number(split.columnWidth())));
    }

    void heightsFollowTheTextScaleWithinLimits_data() {
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("tile");
        // At scale 1 a row is 80 high and a tile 96. A scale of 0.8 is raised to 1, 1.5 gives 120
        // and 144, and 2.5 is cut to 2, which gives 160 and 192.
        QTest::newRow("smaller text is held at 1") << 0.8 << 80 << 96;
        QTest::newRow("one and a half") << 1.5 << 120 << 144;
        QTest::newRow("above 2 is held at 2") << 2.5 << 160 << 192;
    }
    void heightsFollowTheTextScaleWithinLimits() {
        QFETCH(double, scale);
        QTEST(cvrRowHeight(scale), "row");
        QTEST(cvrMetricTileHeight(scale), "tile");
    }

    void metricColumnsBreakAtTheirWidths_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        // Pairs on either side of each breakpoint: 680, 1050 and 1500 already belong to the wider
        // layout, and one pixel less still gets the narrower one.
        for (const auto &[width, columns] :
             QList<std::pair<int, int>>{{679, 1}, {680, 2}, {1049, 2}, {1050, 4}, {1499, 4}, {1500, 8}}) {
            QTest::addRow("%d", width) << width << columns;
        }
    }
    void metricColumnsBreakAtTheirWidths() {
        QFETCH(int, width);
        QTEST(cvrMetricColumns(width), "columns");
    }

    void headersTakeTheirHelpFromTheGuide_data() {
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("guideTitle"); // empty: no help
        // Some headers differ from the titles in the guide, here by one letter, so the lookup has
        // to map them and cannot rely on equal text.
        QTest::newRow("cost to date") << "Cost to date"
                                      << "Costs to date";
        QTest::newRow("cost variance") << "Cost variance"
                                       << "Variance";
        QTest::newRow("accrual") << "Accrual"
                                 << "Accruals";
        // Where header and title are the same words, outer spaces and letter case do not count.
        QTest::newRow("same title, other case") << " revised BUDGET "
                                                << "Revised budget";
        QTest::newRow("margin") << "Margin"
                                << "";
        QTest::newRow("notes") << "Notes"
                               << "";
    }
    void headersTakeTheirHelpFromTheGuide() {
        QFETCH(QString, header);
        QFETCH(QString, guideTitle);
        // Stays empty when no guide entry has the title, which is how the rows without help expect
        // none. The expected text is taken from the guide itself, so its wording can change
        // without touching this table.
        std::optional<QString> expected;
        for (const CvrGuideEntry &entry : cvrColumnGuide()) {
            if (entry.title == guideTitle) {
                expected = entry.text;
            }
        }
        QCOMPARE(cvrColumnHelp(header), expected);
    }

    void summaryTexts_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("base");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("placeholder");
        QTest::addColumn<QString>("empty");
        QTest::newRow("default labour") << "labour"
                                        << "Labour" << int(CvrSection::labour)
                                        << "Direct labour and labour-only resources."
                                        << "New labour item"
                                        << "No labour costs have been added.";
        // Shows where each text comes from when a summary is not a default one: the detail is a
        // general sentence, the placeholder uses the custom name in lower case, and the empty text
        // follows the section it is based on.
        QTest::newRow("custom on provisional sums")
            << "c-1"
            << "Design Fees" << int(CvrSection::provisionalSums) << "Custom cost summary for this CVR."
            << "New design fees item"
            << "No provisional sums are included in this Financial Statement.";
        QTest::newRow("default contingency") << "contingency"
                                             << "Contingency" << int(CvrSection::contingency)
                                             << "Project risk allowances that can be transferred to live cost lines."
                                             << "New contingency item"
                                             << "No contingency costs have been added.";
    }
    void summaryTexts() {
        QFETCH(QString, id);
        QFETCH(QString, name);
        QFETCH(int, base);
        // The table carries the section as an int, so it is cast back here.
        const CvrSectionDefinition section{id, name, CvrSection(base)};
        QTEST(cvrSectionDetail(section), "detail");
        QTEST(cvrLinePlaceholder(section), "placeholder");
        QTEST(cvrEmptySectionText(section), "empty");
    }

    void derivedFiguresOfALine_data() {
        QTest::addColumn<double>("clientValue");
        QTest::addColumn<double>("budget");
        QTest::addColumn<double>("actual");
        QTest::addColumn<double>("linked");
        QTest::addColumn<QString>("stillToPay");
        QTest::addColumn<QString>("margin");
        QTest::addColumn<QString>("profit");
        // Client value 1000 + 250 = 1250; final cost 200 paid + 600 to come = 800. Profit is 450
        // and the margin 450 / 1250 = 36%.
        QTest::newRow("income and a linked variation") << 1000.0 << 800.0 << 200.0 << 250.0 << "£600.00"
                                                       << "36.0%"
                                                       << "£450.00";
        // The suggested forecast is held at zero and does not become -0.01, so the final cost is
        // the 1000.01 paid. Without a client value the margin is a dash, while the profit is still
        // shown.
        QTest::newRow("paid a penny over the forecast: nothing left to pay")
            << 0.0 << 1000.0 << 1000.01 << 0.0 << "£0.00"
            << "\u2014"
            << "-£1,000.01";
        // Only a zero client value has no margin: the profit is -500 - 100 = -600, and -600 / -500
        // = 120%.
        QTest::newRow("a negative client value still has a margin") << -500.0 << 100.0 << 0.0 << 0.0 << "£100.00"
                                                                    << "120.0%"
                                                                    << "-£600.00";
    }
    void derivedFiguresOfALine() {
        QFETCH(double, clientValue);
        QFETCH(double, budget);
        QFETCH(double, actual);
        QFETCH(double, linked);
        CvrRecord record;
        CvrCostLine line = gridLine("a", "Roofing");
        line.clientValue = clientValue;
        line.originalBudget = budget;
        line.actualCost = actual;
        // Worked out from the budget and the cost, so it has to come after both are set: 800 - 200
        // gives 600 in the first row.
        line.forecastToComplete = suggestedCvrForecastToComplete(line);
        record.lines.append(line);
        QList<CvrApprovedVariationSource> sources;
        if (linked != 0) {
            sources.append(credited("vo-1", linked));
        }
        const CvrLineFigures f = cvrLineFigures(record, line, std::nullopt, sources, {});
        // Figures are kept in whole pence and turned back into pounds only to be written.
        QTEST(cvrMoney(double(f.stillToPayPence) / 100), "stillToPay");
        QTEST(f.marginText, "margin");
        QTEST(cvrMoney(double(f.forecastProfitPence) / 100), "profit");
        // No progress is passed, so the work completed has no percentage and no accrual is worked
        // out or suggested.
        QCOMPARE(f.workCompletedText, QStringLiteral("Not linked"));
        QVERIFY(!f.accrualAutomatic && !f.accrualSuggested);
        if (f.marginText == QStringLiteral("\u2014")) {
            QCOMPARE(f.marginFormula, QStringLiteral("No margin is shown until this row has a current client value."));
        }
    }

    void hoverTextsExplainEachCalculation() {
        CvrRecord record;
        CvrCostLine line = gridLine("a", "Roofing");
        line.clientValue = 1000;
        line.originalBudget = 800;
        line.approvedChanges = 100;
        // A negative transfer takes money off this line: 800 + 100 - 250 = 650 is the revised
        // budget that the formulas below start from.
        line.budgetTransfer = -250;
        line.actualCost = 300;
        line.accruedCost = 50;
        line.forecastToComplete = 200;
        record.lines.append(line);
        const CvrLineFigures f = cvrLineFigures(record, line, 40.0, {}, {});
        // The transfer is written as a minus sign and its size, not as plus a negative amount. The
        // sign inside the formulas is the typographic minus, not the hyphen that money texts such
        // as -£40.00 use, so the expected texts have to keep the two apart.
        QCOMPARE(f.revisedBudgetHover,
                 QStringLiteral("£800.00 baseline + £100.00 budget adjustments \u2212 £250.00 transfers = £650.00"));
        QCOMPARE(f.currentValueHover, QStringLiteral("£1,000.00 client income + £0.00 approved client variations + "
                                                     "£0.00 local income transfers = £1,000.00 current client value"));
        // The final cost is 300 paid + 50 accrued + 200 to come = 550. Taking off what is paid
        // leaves 250, which is the accrual and the future work again.
        QCOMPARE(f.stillToPayHover,
                 QStringLiteral("£550.00 forecast final cost \u2212 £300.00 costs paid to date = £250.00 still to pay. "
                                "This comprises £50.00 accrual and £200.00 future work."));
        QCOMPARE(f.costVarianceFormula, QStringLiteral("£650.00 revised budget \u2212 £550.00 forecast final cost = "
                                                       "£100.00. Positive is under budget; negative is over budget."));
        QCOMPARE(f.costVarianceSource, QStringLiteral("CVR budget and cost forecast"));
        QCOMPARE(f.forecastProfitFormula,
                 QStringLiteral("£1,000.00 current client value \u2212 £550.00 forecast final cost = £450.00."));
        // The formula names its two amounts but not the result, since the cell itself shows the
        // percentage.
        QCOMPARE(f.marginFormula,
                 QStringLiteral("£450.00 forecast profit \u00F7 £1,000.00 current client value \u00D7 100."));
        QCOMPARE(f.workCompletedText, QStringLiteral("40.0%"));
        // A progress is given and the line has no override, so the accrual counts as automatic.
        // The figures still use the 50 stored on the line, as the still-to-pay text shows.
        QVERIFY(f.accrualAutomatic);
        // The basis is the revised budget of 650, not the baseline of 800. Only the start of the
        // explanation is checked.
        QVERIFY(f.accrualExplanation->startsWith(
            QStringLiteral("£650.00 forecast cost basis \u00D7 40.0% work completed")));
    }

    void detailTextsNameTheOtherLine_data() {
        QTest::addColumn<int>("kind"); // 0 budget transfers, 1 contra pending, 2 contra agreed
        QTest::addColumn<QString>("detail");
        QTest::newRow("three transfers, the last from a removed line")
            << 0 << "+£75.00 \u2190 removed row \u00B7 +2 more";
        QTest::newRow("pending contra-charge on the responsible line") << 1 << "Pending \u2212£40.00 \u2192 Drainage";
        QTest::newRow("agreed contra-charge on the responsible line") << 2 << "Contra \u2212£40.00 \u2192 Drainage";
    }
    void detailTextsNameTheOtherLine() {
        QFETCH(int, kind);
        CvrRecord record;
        record.lines = {gridLine("a", "Roofing"), gridLine("b", "Drainage")};
        if (kind == 0) {
            CvrTransfer out{newCvrId(), "a", "b", 100};
            CvrTransfer in{newCvrId(), "b", "a", 50};
            // No line has the id "gone", so the text says "removed row". The last transfer of the
            // list is the one spelled out and the two before it are counted. The amount of -75
            // reads as +£75.00, the arrow telling which way the text points.
            CvrTransfer removed{newCvrId(), "gone", "a", -75};
            record.transfers = {out, in, removed};
            QTEST(*cvrBudgetTransferDetail(record, "a"), "detail");
            // Budget transfers leave the income side without a detail, so its cell has nothing to
            // show.
            QCOMPARE(cvrIncomeTransferDetail(record, "a"), std::nullopt);
        } else {
            CvrContraCharge charge;
            charge.responsibleLineId = "a";
            charge.affectedLineId = "b";
            charge.amount = 40;
            charge.status = kind == 1 ? CvrContraChargeStatus::pending : CvrContraChargeStatus::agreed;
            record.contraCharges = {charge};
            QTEST(*cvrContraChargeDetail(record, "a"), "detail");
            // The affected line reads the same charge from the other end: a plus, the arrow turned
            // round and the responsible line's name. Only that part is looked for, so the check
            // holds for both statuses.
            QVERIFY(cvrContraChargeDetail(record, "b")->contains(QStringLiteral("+£40.00 \u2190 Roofing")));
        }
    }

    void labourLinesFromTheLabourModelAreReadOnly_data() {
        QTest::addColumn<QString>("sourceKey");
        QTest::addColumn<bool>("managed");
        QTest::newRow("labour role") << "labour:site-manager" << true;
        QTest::newRow("labour trade") << "labour-trade:bricklayer" << true;
        QTest::newRow("no source") << "" << false;
        // What counts is how the key begins: "labour:" and "labour-trade:" are managed, while
        // "trade:" is not, even on a line of the labour section.
        QTest::newRow("another prefix") << "trade:bricklayer" << false;
    }
    void labourLinesFromTheLabourModelAreReadOnly() {
        QFETCH(QString, sourceKey);
        CvrCostLine line = gridLine("a", "Bricklayer");
        line.section = CvrSection::labour;
        // An empty key in the table leaves the field unset and does not store an empty text in it.
        if (!sourceKey.isEmpty()) {
            line.sourceKey = sourceKey;
        }
        QTEST(isCvrLabourManaged(line), "managed");
        // The record is empty and does not hold the line. The texts compared here depend on the
        // line's own section and source key.
        const CvrLineFigures f = cvrLineFigures(CvrRecord(), line, std::nullopt, {}, {});
        QCOMPARE(f.stillToPaySubtitle,
                 isCvrLabourManaged(line) ? QStringLiteral("From Labour Model") : QStringLiteral("Edit forecast"));
        QCOMPARE(f.costVarianceSource.startsWith(QStringLiteral("Pellorin Labour Model")), isCvrLabourManaged(line));
    }

    // A budget typed on an automatic line moves its accrual and forecast; an overridden accrual
    // stays and only the forecast follows; restoring brings the automatic accrual back.
    void editRulesMoveWhatFollowsTheEdit_data() {
        QTest::addColumn<bool>("overridden");
        QTest::addColumn<double>("accrual");
        QTest::addColumn<double>("forecast");
        // Half of a budget of 1000 is accrued, 500, and the forecast takes the other 500.
        QTest::newRow("automatic accrual") << false << 500.0 << 500.0;
        // The typed 70 stays, so the forecast is 1000 - 70 = 930.
        QTest::newRow("overridden accrual") << true << 70.0 << 930.0;
    }
    void editRulesMoveWhatFollowsTheEdit() {
        QFETCH(bool, overridden);
        CvrCostLine line = gridLine("a", "Roofing");
        line.accruedCost = 70;
        line.accrualManualOverride = overridden;
        // Nothing is paid on this line, so accrual and forecast have to add up to the new budget
        // after each of the edits in this test.
        applyCvrBaselineBudget(line, 1000, 50.0);
        QTEST(line.accruedCost, "accrual");
        QTEST(line.forecastToComplete, "forecast");
        // A budget edit neither sets nor clears the override; only the two calls below change it.
        QCOMPARE(line.accrualManualOverride, overridden);

        // Typing an accrual sets the override even on a line that was automatic, and the forecast
        // gives way: 1000 - 100 = 900.
        applyCvrManualAccrual(line, 100);
        QVERIFY(line.accrualManualOverride);
        QCOMPARE(line.accruedCost, 100.0);
        QCOMPARE(line.forecastToComplete, 900.0);
        // The typed 100 is dropped and worked out again from the progress: 50% of 1000 is 500, and
        // the forecast falls from 900 to 500.
        restoreCvrAutomaticAccrual(line, 50.0);
        QVERIFY(!line.accrualManualOverride);
        QCOMPARE(line.accruedCost, 500.0);
        QCOMPARE(line.forecastToComplete, 500.0);
    }

    void cellTexts() {
        // An income text has neither a pound sign nor thousands separators, unlike the texts from
        // cvrMoney.
        QCOMPARE(cvrClientIncomeText(1234.5), QStringLiteral("1234.50"));
        QCOMPARE(cvrClientIncomeText(-80), QStringLiteral("-80.00"));
        // Zero reads as an invitation to add, one takes the singular and more take the plural; the
        // cost entries below follow the same pattern.
        QCOMPARE(cvrClientVariationCountText(0), QStringLiteral("Add variations"));
        QCOMPARE(cvrClientVariationCountText(1), QStringLiteral("1 variation"));
        QCOMPARE(cvrClientVariationCountText(2), QStringLiteral("2 variations"));
        QCOMPARE(cvrCostEntryCountText(0), QStringLiteral("Add costs"));
        QCOMPARE(cvrCostEntryCountText(1), QStringLiteral("1 entry"));
        QCOMPARE(cvrCostEntryCountText(2), QStringLiteral("2 entries"));
        QCOMPARE(cvrChangeHistorySubtitle(3, 0), QStringLiteral("3 approved"));
        QCOMPARE(cvrChangeHistorySubtitle(0, 0), QStringLiteral("Add adjustment"));
        // One variation that lacks a cost outranks the three approved changes: the subtitle then
        // asks for the cost and leaves the count out.
        QCOMPARE(cvrChangeHistorySubtitle(3, 1), QStringLiteral("VO COST REQUIRED"));
        QCOMPARE(cvrUncostedVariationsHover(1, 120),
                 QStringLiteral("1 approved client variation allocation (£120.00) need a forecast cost."));
        // With no explanation passed the text ends in a general sentence, and the amount it offers
        // to restore is the automatic 80.
        QCOMPARE(cvrAccrualHover(false, 80, std::nullopt),
                 QStringLiteral("Manual override. Select to restore the automatic accrual of £80.00. This accrual is "
                                "calculated automatically from the linked information."));
    }

    void historyRows() {
        // No date marks the opening balance. A reference of just a space counts as blank, like the
        // empty detail, and both show a dash.
        const CvrHistoryRowTexts opening = cvrCostHistoryRowTexts(std::nullopt, "", " ", "", 250);
        QCOMPARE(opening.date, QStringLiteral("Opening"));
        QCOMPARE(opening.main, QStringLiteral("Not specified"));
        QCOMPARE(opening.reference, QStringLiteral("\u2014"));
        QCOMPARE(opening.detail, QStringLiteral("\u2014"));
        QCOMPARE(opening.amount, QStringLiteral("£250.00"));
        const CvrHistoryRowTexts change =
            cvrApprovedChangeRowTexts(QDate(2026, 12, 3), "Extra piling", "VO-4", "Agreed on site", -40, 1500);
        QCOMPARE(change.date, QStringLiteral("03/12/2026"));
        // The client value is put in front of the note. The row's own amount is the budget change
        // of -40, a separate figure.
        QCOMPARE(change.detail, QStringLiteral("Client value £1,500.00 \u00B7 Agreed on site"));
        QCOMPARE(change.amount, QStringLiteral("-£40.00"));
    }

    void closedReviewRowsUseTheFiguresAtClose() {
        CvrCostLine line = gridLine("a", "Roofing");
        line.clientValue = 1000;
        CvrClientVariationEntry entry;
        entry.amount = 250;
        line.clientVariationEntries = {entry};
        line.incomeTransfer = -100;
        line.originalBudget = 500;
        line.actualCost = 650;
        line.forecastToComplete = 0;
        // The second argument adds to the client value: 1000 + 250 variation - 100 transfer + 50 =
        // 1200.
        const QStringList row = cvrClosedReviewRow(line, 50);
        // The cells are matched to their headings by position, so a column added to one list and
        // not to the other fails here.
        QCOMPARE(row.size(), cvrClosedReviewHeaders.size());
        QCOMPARE(row.at(1), QStringLiteral("£1,200.00"));
        QCOMPARE(row.at(2), QStringLiteral("£500.00"));
        // Budget 500 less a final cost of 650 gives -150. The next cell is the profit, 1200 - 650
        // = 550.
        QCOMPARE(row.at(6), QStringLiteral("-£150.00"));
        QCOMPARE(row.at(7), QStringLiteral("£550.00"));
        // With nothing added the client value falls back to the line's own 1000 + 250 - 100 =
        // 1150.
        QCOMPARE(cvrClosedReviewRow(line, 0).at(1), QStringLiteral("£1,150.00"));
    }
};

PELLORIN_TEST_MAIN(TestCvrGridRules)
#include "test_cvr_grid_rules.moc"
