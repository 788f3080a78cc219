// Postings between CVR lines: transfers, contra-charges, line removal and renaming keep both
// sides and the log consistent in whole pence; suggestions of accrual and forecast.

#include "core/values/money.h"
#include "features/cvr/domain/cvr_postings.h"
#include "model/commercial/domain/cvr_sync.h"

#include <QRandomGenerator>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::cvr;

namespace {

// Lines A, B and C have no source key and keep their default money fields, so a pence check after
// a posting reads just what the postings put there. Each id doubles as the description.
CvrRecord postingRecord() {
    CvrRecord record;
    for (const char *id : {"A", "B", "C"}) {
        CvrCostLine line;
        line.id = id;
        line.description = id;
        line.section = CvrSection::materials;
        record.lines.append(line);
    }
    return record;
}

// The field comes in as a pointer to member, so one helper serves budget, income and contra-charge
// columns. Comparing in pence avoids comparing doubles. The line must exist, because the result of
// lineById is dereferenced without a check.
qint64 postingPence(CvrRecord &record, const QString &id, double CvrCostLine::*field) {
    return penceOf(record.lineById(id)->*field);
}

// In each posting call the first id gives and the second receives: the giver's field falls and the
// receiver's rises by the same pence. The log entry and the two line fields are separate state, so
// the tests check both after a change. Each test builds its own record and shares nothing with the
// others.
class TestCvrPostings : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void budgetTransfers() {
        CvrRecord record = postingRecord();
        // 100 pounds leaves A at -10000 pence and puts B at 10000. The note is stored without its
        // surrounding spaces.
        QVERIFY(postCvrBudgetTransfer(record, "A", "B", 100, "  moved  "));
        QCOMPARE(postingPence(record, "A", &CvrCostLine::budgetTransfer), qint64(-10000));
        QCOMPARE(postingPence(record, "B", &CvrCostLine::budgetTransfer), qint64(10000));
        QCOMPARE(record.transfers.size(), 1);
        QCOMPARE(record.transfers.first().note, QStringLiteral("moved"));

        const QString id = record.transfers.first().id;
        // An update has to undo the old entry before the new one counts: A goes from -10000 back
        // to 0 and then to -4000, B returns to 0, and C receives 4000.
        QVERIFY(updateCvrBudgetTransfer(record, id, "A", "C", 40, "less"));
        QCOMPARE(postingPence(record, "A", &CvrCostLine::budgetTransfer), qint64(-4000));
        QCOMPARE(postingPence(record, "B", &CvrCostLine::budgetTransfer), qint64(0));
        QCOMPARE(postingPence(record, "C", &CvrCostLine::budgetTransfer), qint64(4000));
        // The entry keeps its id through the update, so an id taken earlier still finds it for the
        // removal below.
        QCOMPARE(record.transfers.first().id, id);
        QCOMPARE(record.transfers.first().toLineId, QStringLiteral("C"));

        QVERIFY(removeCvrBudgetTransfer(record, id));
        QVERIFY(record.transfers.isEmpty());
        QCOMPARE(postingPence(record, "A", &CvrCostLine::budgetTransfer), qint64(0));
        QCOMPARE(postingPence(record, "C", &CvrCostLine::budgetTransfer), qint64(0));
    }

    // Each row must be refused by all three posting functions and by both updates tried below.
    void rejectedPostingsChangeNothing_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<double>("amount");
        QTest::newRow("same line") << "A"
                                   << "A" << 10.0;
        QTest::newRow("zero") << "A"
                              << "B" << 0.0;
        QTest::newRow("negative") << "A"
                                  << "B" << -5.0;
        // NaN compares false with every number, so a plain "amount <= 0" check would let it
        // through and spoil both lines' totals.
        QTest::newRow("not a number") << "A"
                                      << "B" << std::nan("");
        QTest::newRow("missing line") << "A"
                                      << "Z" << 10.0;
    }
    void rejectedPostingsChangeNothing() {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(double, amount);
        CvrRecord record = postingRecord();
        // Two valid entries go in first, so the updates have something real to refuse. An update
        // that undid the old entry before checking its new values would leave A and B changed.
        QVERIFY(postCvrIncomeTransfer(record, "A", "B", 25, {}));
        QVERIFY(postCvrContraCharge(record, "B", "C", CvrContraChargeStatus::agreed, 25, {}));
        const QJsonObject before = record.toJson();
        const QString transfer = record.incomeTransfers.first().id;
        const QString charge = record.contraCharges.first().id;
        QVERIFY(!postCvrBudgetTransfer(record, from, to, amount, {}));
        QVERIFY(!postCvrIncomeTransfer(record, from, to, amount, {}));
        QVERIFY(!postCvrContraCharge(record, from, to, CvrContraChargeStatus::agreed, amount, {}));
        QVERIFY(!updateCvrIncomeTransfer(record, transfer, from, to, amount, {}));
        // The status asked for differs from the stored one, so a refused update that still changed
        // the status would also show.
        QVERIFY(!updateCvrContraCharge(record, charge, from, to, CvrContraChargeStatus::pending, amount, {}));
        // The time of writing may differ between the two snapshots, so the earlier one is put
        // back. The comparison then fails only on a real change to lines or logs.
        record.updatedAt = Instant::parse(before.value("updated_at").toString());
        QCOMPARE(record.toJson(), before);
    }

    void entriesWhoseLineWentStayInTheLog() {
        CvrRecord record = postingRecord();
        QVERIFY(postCvrIncomeTransfer(record, "A", "B", 10, {}));
        QVERIFY(postCvrContraCharge(record, "A", "B", CvrContraChargeStatus::pending, 10, {}));
        // B is taken straight out of the list, not through removeCvrLine, which would also clear
        // the entries that name it. This leaves both logs pointing at a line that is gone.
        record.lines.removeIf([](const CvrCostLine &line) { return line.id == "B"; });
        // Undoing the transfer could reach only A, and the budget of movements would no longer
        // balance, so the call refuses and the entry stays.
        QVERIFY(!removeCvrIncomeTransfer(record, record.incomeTransfers.first().id));
        QVERIFY(!agreeCvrContraCharge(record, record.contraCharges.first().id));
        QVERIFY(!removeCvrContraCharge(record, record.contraCharges.first().id));
        QCOMPARE(record.incomeTransfers.size(), 1);
        // A still carries its side of the 10 pound transfer, which matches the entry left in the
        // log.
        QCOMPARE(postingPence(record, "A", &CvrCostLine::incomeTransfer), qint64(-1000));
    }

    void contraCharges() {
        CvrRecord record = postingRecord();
        // A pending charge is logged but moves no money. On agreement 30.005 pounds, or 3000.5
        // pence, becomes 3001 on both sides, so the rounded halves still cancel.
        QVERIFY(postCvrContraCharge(record, "A", "B", CvrContraChargeStatus::pending, 30.005, "damage"));
        QCOMPARE(postingPence(record, "A", &CvrCostLine::contraChargeAdjustment), qint64(0));
        const QString id = record.contraCharges.first().id;
        QVERIFY(agreeCvrContraCharge(record, id));
        QCOMPARE(postingPence(record, "A", &CvrCostLine::contraChargeAdjustment), qint64(-3001));
        QCOMPARE(postingPence(record, "B", &CvrCostLine::contraChargeAdjustment), qint64(3001));
        // Agreeing twice must fail, or A would be charged a second time and stand at -6002.
        QVERIFY(!agreeCvrContraCharge(record, id));

        // The charging line and the amount change together. A gets its 3001 back, C falls to
        // -1000, and B goes from 3001 to 0 and then to 1000.
        QVERIFY(updateCvrContraCharge(record, id, "C", "B", CvrContraChargeStatus::agreed, 10, {}));
        QCOMPARE(postingPence(record, "A", &CvrCostLine::contraChargeAdjustment), qint64(0));
        QCOMPARE(postingPence(record, "C", &CvrCostLine::contraChargeAdjustment), qint64(-1000));
        QCOMPARE(postingPence(record, "B", &CvrCostLine::contraChargeAdjustment), qint64(1000));
        // Going from agreed back to pending takes the money off both lines but keeps the entry in
        // the log.
        QVERIFY(updateCvrContraCharge(record, id, "C", "B", CvrContraChargeStatus::pending, 10, {}));
        QCOMPARE(postingPence(record, "B", &CvrCostLine::contraChargeAdjustment), qint64(0));
        QCOMPARE(record.contraCharges.size(), 1);
        // The charge is agreed again first, so that the removal has amounts to undo and not just
        // an entry to delete.
        QVERIFY(agreeCvrContraCharge(record, id));
        QVERIFY(removeCvrContraCharge(record, id));
        QVERIFY(record.contraCharges.isEmpty());
        QCOMPARE(postingPence(record, "C", &CvrCostLine::contraChargeAdjustment), qint64(0));
        QCOMPARE(postingPence(record, "B", &CvrCostLine::contraChargeAdjustment), qint64(0));
    }

    void removingALine() {
        CvrRecord record = postingRecord();
        CvrCostLine roofing;
        roofing.id = "R";
        roofing.section = CvrSection::subcontractors;
        roofing.description = "Roofing & Cladding";
        // The key holds the trade in normalised form, lower case with "&" as "and", which is what
        // the exclusion lists are checked against below.
        roofing.sourceKey = "trade:roofing and cladding";
        roofing.sourceManaged = true;
        record.lines.append(roofing);
        // R appears as giver and as receiver, so removal has to undo both directions. Before it A
        // stands at 100 - 5 = 95 pounds and B at -30 + 5 = -25; afterwards only the A to B
        // transfer of 5 counts.
        QVERIFY(postCvrBudgetTransfer(record, "R", "A", 100, {}));
        QVERIFY(postCvrBudgetTransfer(record, "B", "R", 30, {}));
        QVERIFY(postCvrBudgetTransfer(record, "A", "B", 5, {}));
        QVERIFY(postCvrIncomeTransfer(record, "R", "C", 7, {}));
        QVERIFY(postCvrContraCharge(record, "R", "C", CvrContraChargeStatus::agreed, 12, {}));
        QVERIFY(postCvrContraCharge(record, "A", "R", CvrContraChargeStatus::agreed, 3, {}));
        // This charge never reached the lines. Removing R must drop it from the log without taking
        // 50 pounds off B or R.
        QVERIFY(postCvrContraCharge(record, "B", "R", CvrContraChargeStatus::pending, 50, {}));

        removeCvrLine(record, "R");
        QVERIFY(!record.lineById("R"));
        // The removed line was managed by a source, so its full key is remembered here, and the
        // trade without its "trade:" prefix goes into the programme list.
        QCOMPARE(record.excludedSourceKeys, QStringList{"trade:roofing and cladding"});
        QCOMPARE(record.excludedProgrammeTrades, QStringList{"roofing and cladding"});
        QCOMPARE(record.transfers.size(), 1);
        QCOMPARE(postingPence(record, "A", &CvrCostLine::budgetTransfer), qint64(-500));
        QCOMPARE(postingPence(record, "B", &CvrCostLine::budgetTransfer), qint64(500));
        QVERIFY(record.incomeTransfers.isEmpty() && record.contraCharges.isEmpty());
        for (const char *id : {"A", "B", "C"}) {
            QCOMPARE(postingPence(record, id, &CvrCostLine::incomeTransfer), qint64(0));
            QCOMPARE(postingPence(record, id, &CvrCostLine::contraChargeAdjustment), qint64(0));
        }
        // The trade does not come back.
        syncCvrSources({"Roofing & cladding"}, {}, record);
        // The differently capitalised trade normalises to the excluded one, so the sync adds
        // nothing to A, B and C.
        QCOMPARE(record.lines.size(), 3);

        // A has no source key, so its removal adds no exclusion. The last transfer names A and is
        // undone, which brings B from 500 pence back to 0.
        removeCvrLine(record, "A");
        QCOMPARE(record.excludedSourceKeys.size(), 1);
        QCOMPARE(record.excludedProgrammeTrades.size(), 1);
        QCOMPARE(postingPence(record, "B", &CvrCostLine::budgetTransfer), qint64(0));
    }

    void renamingALine() {
        CvrRecord record = postingRecord();
        CvrCostLine trade;
        trade.id = "T";
        trade.section = CvrSection::subcontractors;
        trade.description = "Roofing";
        trade.sourceKey = "trade:roofing";
        trade.sourceManaged = true;
        trade.originalBudget = 800;
        record.lines.append(trade);
        // Renaming cuts a managed line loose from its source, since its name no longer matches the
        // trade. The old trade is excluded at the same time, or the next sync would add "Roofing"
        // as a second line beside this one.
        renameCvrLine(record, "T", "Roof (Smith Ltd)");
        const CvrCostLine *renamed = record.lineById("T");
        QVERIFY(!renamed->sourceManaged && !renamed->sourceKey);
        QCOMPARE(renamed->originalBudget, 800.0);
        QCOMPARE(record.excludedProgrammeTrades, QStringList{"roofing"});
        syncCvrSources({"Roofing"}, {}, record);
        // The four lines are A, B, C and the renamed T.
        QCOMPARE(record.lines.size(), 4);

        // A line with no source key only gets its new description; the exclusion list keeps its
        // single trade.
        renameCvrLine(record, "A", "Aggregates");
        QCOMPARE(record.lineById("A")->description, QStringLiteral("Aggregates"));
        QCOMPARE(record.excludedProgrammeTrades.size(), 1);
    }

    // The accrual expected is budget times progress less actual cost; the forecast is budget less
    // actual and accrued cost, never below zero.
    void suggestions_data() {
        QTest::addColumn<double>("budget");
        QTest::addColumn<double>("actual");
        QTest::addColumn<double>("accrued");
        QTest::addColumn<double>("percent");
        QTest::addColumn<double>("accrual");
        QTest::addColumn<double>("forecast");
        // A quarter of 1000 is 250, less 300 already spent gives -50. The accrual may be negative.
        QTest::newRow("costs ahead of progress") << 1000.0 << 300.0 << 0.0 << 25.0 << -50.0 << 700.0;
        QTest::newRow("costs over budget") << 1000.0 << 1200.0 << 0.0 << 100.0 << -200.0 << 0.0;
        // The accrued 150 lowers only the forecast: 1000 - 100 - 150 = 750. The accrual is the
        // whole figure and not a top-up, so it stays 500 - 100 = 400.
        QTest::newRow("accrued counts against the forecast") << 1000.0 << 100.0 << 150.0 << 50.0 << 400.0 << 750.0;
        QTest::newRow("negative budget counts as none") << -500.0 << 0.0 << 0.0 << 50.0 << 0.0 << 0.0;
        // 250 percent is held at 100, so the accrual is the full 200 and not 500.
        QTest::newRow("progress past 100 is 100") << 200.0 << 0.0 << 0.0 << 250.0 << 200.0 << 200.0;
        // Half of 3 pence is 1.5 pence, which rounds up to 2.
        QTest::newRow("percent in hundredths, half up") << 0.03 << 0.0 << 0.0 << 50.0 << 0.02 << 0.03;
    }
    void suggestions() {
        QFETCH(double, budget);
        QFETCH(double, actual);
        QFETCH(double, accrued);
        QFETCH(double, percent);
        QFETCH(double, accrual);
        QFETCH(double, forecast);
        CvrCostLine line;
        line.originalBudget = budget;
        line.actualCost = actual;
        line.accruedCost = accrued;
        QCOMPARE(suggestedCvrAccrual(line, percent), accrual);
        QCOMPARE(suggestedCvrForecastToComplete(line), forecast);
    }

    // However postings, removals and syncs interleave, every movement has its other side.
    void movementsAlwaysBalance() {
        // The fixed seed repeats the same run for a given build, so the step number in a failure
        // message can be replayed.
        QRandomGenerator random(20261216);
        CvrRecord record;
        const QList<CvrSection> sections{CvrSection::provisionalSums, CvrSection::subcontractors, CvrSection::labour,
                                         CvrSection::materials};
        // Two calls may return the same line, so some postings below are refused. Their results
        // are ignored on purpose: a refused posting has to keep the balance too.
        auto pickLine = [&]() -> QString {
            return record.lines.isEmpty() ? QString() : record.lines[random.bounded(int(record.lines.size()))].id;
        };
        // The upper bound is exclusive, so amounts run from 0.001 to 99.999 pounds and many need
        // rounding to a penny.
        auto amount = [&]() { return double(random.bounded(1, 100000)) / 1000; }; // to a tenth of a penny
        QStringList trades{"Roofing", "Glazing", "Piling", "Steel"};
        for (int step = 0; step < 1500; ++step) {
            const int action = random.bounded(12);
            // With fewer than three lines a line is added whatever was drawn, so the other actions
            // start with at least three to choose from.
            if (action == 0 || record.lines.size() < 3) {
                CvrCostLine line;
                line.section = sections[random.bounded(int(sections.size()))];
                line.description = QStringLiteral("Line %1").arg(step);
                record.lines.append(line);
            } else if (action <= 2) {
                postCvrBudgetTransfer(record, pickLine(), pickLine(), amount(), {});
            } else if (action == 3) {
                postCvrIncomeTransfer(record, pickLine(), pickLine(), amount(), {});
            } else if (action == 4) {
                postCvrContraCharge(record, pickLine(), pickLine(),
                                    random.bounded(2) ? CvrContraChargeStatus::agreed : CvrContraChargeStatus::pending,
                                    amount(), {});
            } else if (action == 5 && !record.transfers.isEmpty()) {
                // The id is copied out first, because the call may delete the entry it came from.
                const QString id = record.transfers[random.bounded(int(record.transfers.size()))].id;
                random.bounded(2) ? removeCvrBudgetTransfer(record, id)
                                  : updateCvrBudgetTransfer(record, id, pickLine(), pickLine(), amount(), {});
            } else if (action == 6 && !record.contraCharges.isEmpty()) {
                const QString id = record.contraCharges[random.bounded(int(record.contraCharges.size()))].id;
                const int what = random.bounded(3);
                what == 0   ? agreeCvrContraCharge(record, id)
                : what == 1 ? removeCvrContraCharge(record, id)
                            : updateCvrContraCharge(record, id, pickLine(), pickLine(),
                                                    CvrContraChargeStatus(random.bounded(2)), amount(), {});
            } else if (action == 7 && !record.incomeTransfers.isEmpty()) {
                const QString id = record.incomeTransfers[random.bounded(int(record.incomeTransfers.size()))].id;
                removeCvrIncomeTransfer(record, id);
            } else if (action == 8) {
                removeCvrLine(record, pickLine());
            } else if (action == 9) {
                QList<CvrProvisionalSource> sources;
                // Up to three sources are drawn from six keys, so a key can repeat within one sync
                // and be absent from the next.
                for (int i = random.bounded(4); i > 0; --i) {
                    sources.append({QStringLiteral("provisional:s:%1").arg(random.bounded(6)), "PS", amount()});
                }
                CvrSourceSyncOptions options;
                options.procurementScheduleTrades = {normaliseCvrTrade(trades[random.bounded(4)])};
                options.excludedProcurementTrades = {normaliseCvrTrade(trades[random.bounded(4)])};
                // The list loses zero to three trades from its front: "Steel" is passed each time,
                // "Roofing" only when nothing is cut.
                syncCvrSources(trades.mid(random.bounded(4)), sources, record, options);
            } else if (action == 10) {
                QList<LabourCvrSource> sources;
                for (int i = random.bounded(3); i > 0; --i) {
                    const QString trade = QStringLiteral("trade %1").arg(random.bounded(4));
                    sources.append({"labour-trade:" + normaliseLabourTrade(trade), trade, amount(), amount(), 0});
                }
                syncCvrLabourSources(sources, record);
            } else if (action == 11) {
                // Saving and reading back in mid-run checks that the stored form keeps both sides
                // equal as well.
                record = CvrRecord::fromJson(record.toJson());
            }
            // Integer sums are exact, so zero is the only right answer. Checking after each step
            // pins a break to the action that caused it.
            qint64 budget = 0, income = 0, contra = 0;
            for (const CvrCostLine &line : record.lines) {
                budget += line.budgetTransferPence();
                income += line.incomeTransferPence();
                contra += line.contraChargeAdjustmentPence();
            }
            QVERIFY2(budget == 0 && income == 0 && contra == 0, qPrintable(QStringLiteral("step %1").arg(step)));
        }
        // If nearly all postings were refused, the sums would be zero without proving anything, so
        // the logs must hold more than ten entries at the end.
        QVERIFY(record.transfers.size() + record.contraCharges.size() > 10);
    }
};

} // namespace

// The moc include below has to follow the class, because a Q_OBJECT class declared in a source
// file needs its generated code compiled in with it.
PELLORIN_TEST_MAIN(TestCvrPostings)
#include "test_cvr_postings.moc"
