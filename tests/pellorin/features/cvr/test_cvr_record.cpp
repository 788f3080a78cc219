// The CVR record: its stored form (pence twins, sorted exclusion lists, strict list keys), line
// logs kept in step with their pounds fields, and the totals over active lines.

#include "core/values/canonical_json.h"
#include "model/commercial/domain/cvr_record.h"

#include <QDateTime>
#include <QJsonArray>
#include <QRegularExpression>

#include "test_registry.h"

using namespace pellorin;

namespace {

// Budget and actual are in pounds. No custom section is set, so the line counts under the section
// passed in, and its id doubles as its description.
CvrCostLine recordTestLine(const QString &id, CvrSection section, double budget, double actual) {
    CvrCostLine line;
    line.id = id;
    line.section = section;
    line.description = id;
    line.originalBudget = budget;
    line.actualCost = actual;
    return line;
}

// Money lives in the lines as pounds in doubles, while totals and comparisons work in whole pence
// and the stored form carries both. The tests set pounds, then check the pence methods or the
// JSON, and several read that JSON back to see what survives. Each one builds its own record.
class TestCvrRecord : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The year is padded to four digits, so date texts keep one width and sort in date order.
    void dateTextPadsTheYear() { QCOMPARE(cvr::dateText(QDate(987, 3, 4)), QStringLiteral("0987-03-04")); }

    void roundTripKeepsEverything() {
        CvrRecord record = CvrRecord::blank(QStringLiteral("main-works"));
        record.periodEnding = QDate(2026, 11, 30);
        // Microseconds are given so that the written text can be checked for all six digits.
        record.updatedAt = Instant::parse(QStringLiteral("2026-12-01T09:30:00.123456Z"));
        // Both lists start out of order, so the sorted arrays expected below cannot come from mere
        // copying.
        record.excludedProgrammeTrades = {QStringLiteral("zeta"), QStringLiteral("Alpha"), QStringLiteral("beta")};
        record.excludedSourceKeys = {QStringLiteral("provisional::b"), QStringLiteral("labour-trade:a")};
        CvrCostLine line = recordTestLine(QStringLiteral("l1"), CvrSection::subcontractors, 1000.25, 0);
        line.sourceKey = QStringLiteral("trade:groundworks");
        line.sourceManaged = true;
        CvrCostEntry entry;
        entry.id = QStringLiteral("e1");
        entry.date = QDate(2026, 11, 3);
        entry.amount = 250.5;
        // Adding the entry also raises the line's actual cost, from 0 to 250.50 pounds, which is
        // the 25050 pence checked in the JSON.
        line.addCostEntry(entry);
        CvrApprovedChangeEntry change;
        // An approved change may reduce the budget: -10 pounds is written as -1000 pence.
        change.amount = -10;
        change.sourceKey = QStringLiteral("variation::7");
        change.clientApprovedValue = 12.5;
        line.addApprovedChangeEntry(change);
        record.lines.append(line);
        CvrTransfer transfer;
        transfer.fromLineId = QStringLiteral("l1");
        // No line l2 exists here. The transfer goes straight into the log, so no line amount
        // moves, and the stored form keeps the entry as it is.
        transfer.toLineId = QStringLiteral("l2");
        transfer.amount = 5;
        // 10:00 at one hour ahead of UTC is 09:00 UTC, the form in which it is written.
        transfer.createdAt = *Instant::parse(QStringLiteral("2026-12-01T10:00:00+01:00"));
        record.transfers.append(transfer);
        record.closedAt = Instant::parse(QStringLiteral("2026-12-02T00:00:00Z"));
        record.snapshotProgrammeProgressByLineId.insert(QStringLiteral("l1"), 54.5);

        const QJsonObject json = record.toJson();
        QCOMPARE(json.value("schema_version").toInteger(), 4);
        QCOMPARE(json.value("period_ending").toString(), QStringLiteral("2026-11-30"));
        // The arrays are written sorted, so the same set of trades gives the same JSON whatever
        // order they were added in.
        QCOMPARE(json.value("excluded_programme_trades").toArray(),
                 QJsonArray({QStringLiteral("Alpha"), QStringLiteral("beta"), QStringLiteral("zeta")}));
        QCOMPARE(json.value("excluded_source_keys").toArray(),
                 QJsonArray({QStringLiteral("labour-trade:a"), QStringLiteral("provisional::b")}));
        QCOMPARE(json.value("updated_at").toString(), QStringLiteral("2026-12-01T09:30:00.123456Z"));
        // A time without microseconds is written with three decimals, unlike updated_at above,
        // which needs six.
        QCOMPARE(json.value("closed_at").toString(), QStringLiteral("2026-12-02T00:00:00.000Z"));
        const QJsonObject lineJson = json.value("lines").toArray().first().toObject();
        QCOMPARE(lineJson.value("original_budget").toDouble(), 1000.25);
        // The pence twin is a whole number beside the pounds: 1000.25 pounds gives 100025.
        QCOMPARE(lineJson.value("original_budget_pence").toInteger(), 100025);
        QCOMPARE(lineJson.value("actual_cost_pence").toInteger(), 25050);
        QCOMPARE(lineJson.value("approved_changes_pence").toInteger(), -1000);
        const QJsonObject changeJson = lineJson.value("approved_change_entries").toArray().first().toObject();
        QCOMPARE(changeJson.value("client_approved_value_pence").toInteger(), 1250);
        QCOMPARE(json.value("transfers").toArray().first().toObject().value("created_at").toString(),
                 QStringLiteral("2026-12-01T09:00:00.000Z"));
        // A snapshot value that was not set leaves its key out.
        QVERIFY(!json.contains("snapshot_statement_name"));

        // A copy through the stored form is the same record, down to every id.
        const CvrRecord copy = CvrRecord::fromJson(json);
        QCOMPARE(canonicalJson(copy.toJson()), canonicalJson(json));
        // Entry ids must be read and not made anew, since removal finds entries by id.
        QCOMPARE(copy.lines.first().costEntries.first().id, QStringLiteral("e1"));
        QCOMPARE(copy.lines.first().approvedChangeEntries.first().sourceKey, change.sourceKey);
    }

    void penceTwinsAndRounding() {
        // Pounds alone are read to the nearest penny and written back with their twin.
        const CvrCostLine stored = CvrCostLine::fromJson(QJsonObject{{"id", "a"}, {"client_value", 12.345}});
        // 12.345 pounds is 1234.5 pence; the half rounds up to 1235, and the pounds field is
        // settled at 12.35 to match.
        QCOMPARE(stored.clientValue, 12.35);
        QCOMPARE(stored.toJson().value("client_value_pence").toInteger(), 1235);
        // A value set directly keeps its float; its pence follow its decimal text.
        CvrCostLine line;
        // A double cannot hold 10.005 exactly, so scaling it by 100 could land on either side of
        // the half. Going by the decimal text makes it 1000.5 pence, hence 1001.
        line.actualCost = 10.005;
        QCOMPARE(line.actualCostPence(), qint64(1001));
        const QJsonObject json = line.toJson();
        QCOMPARE(json.value("actual_cost").toDouble(), 10.005);
        QCOMPARE(json.value("actual_cost_pence").toInteger(), 1001);
        // After a round trip the extra half penny is gone and the pounds agree with their pence.
        QCOMPARE(CvrCostLine::fromJson(json).actualCost, 10.01);
    }

    void sectionsMissingOrEmpty() {
        // The JSON has no sections key at all, which brings in the seven default sections.
        QJsonObject json{{"lines", QJsonArray{recordTestLine("a", CvrSection::plant, 100, 40).toJson()}}};
        const CvrRecord withDefaults = CvrRecord::fromJson(json);
        QCOMPARE(withDefaults.sections.size(), 7);
        QCOMPARE(withDefaults.sections.first().id, QStringLiteral("provisionalSums"));
        QCOMPARE(withDefaults.sections.last().name, QStringLiteral("Contingency"));
        QCOMPARE(withDefaults.originalBudgetPence(), qint64(10000));

        json.insert("sections", QJsonArray());
        const CvrRecord without = CvrRecord::fromJson(json);
        // A stored empty list is respected and not replaced by the defaults. The line is still
        // kept, but no section counts it, so its budget of 100 and its cost of 40 both drop out of
        // the totals.
        QVERIFY(without.sections.isEmpty());
        QCOMPARE(without.lines.size(), 1);
        QCOMPARE(without.originalBudgetPence(), qint64(0));
        QCOMPARE(without.forecastFinalCostPence(), qint64(0));

        json.insert("sections", "not a list");
        // A value of the wrong kind here falls back to the defaults, while the list keys tested
        // further down make the read fail.
        QCOMPARE(CvrRecord::fromJson(json).sections.size(), 7);
    }

    void orphanCustomSectionLineIsKeptButNotCounted() {
        CvrRecord record;
        // A custom section has its own id and also names a built-in section, here preliminaries.
        CvrSectionDefinition custom{newCvrSectionId(), QStringLiteral("Scaffold"), CvrSection::preliminaries};
        record.sections.append(custom);
        CvrCostLine inCustom = recordTestLine("in", CvrSection::preliminaries, 300, 0);
        inCustom.customSectionId = custom.id;
        CvrCostLine orphan = recordTestLine("orphan", CvrSection::preliminaries, 5000, 4000);
        // The built-in section of this line does exist, yet the line is not counted there: a
        // custom id that matches no section takes it out of the totals.
        orphan.customSectionId = QStringLiteral("custom-gone");
        record.lines = {inCustom, orphan, recordTestLine("plain", CvrSection::plant, 200, 0)};

        // The active lines are "in" and "plain", so the budget is 300 + 200 = 500 pounds, or 50000
        // pence. The orphan's 5000 budget and 4000 cost stay out.
        QCOMPARE(record.activeLines().size(), 2);
        QCOMPARE(record.originalBudgetPence(), qint64(50000));
        QCOMPARE(record.actualCostPence(), qint64(0));
        const CvrRecord copy = CvrRecord::fromJson(record.toJson());
        QCOMPARE(copy.lines.size(), 3);
        // The unknown section id is written and read back unchanged.
        QCOMPARE(copy.lines.at(1).customSectionId, std::optional<QString>(QStringLiteral("custom-gone")));
        QVERIFY(copy.sections.last().name == QStringLiteral("Scaffold") && !copy.sections.last().isDefault());
    }

    void forecastFinalCost_data() {
        QTest::addColumn<double>("actual");
        QTest::addColumn<double>("accrued");
        QTest::addColumn<double>("forecast");
        QTest::addColumn<double>("contra");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("all add up") << 10.0 << 2.0 << 3.0 << 0.0 << qint64(1500);
        // 10 - 5 would give 5 pounds, but money already spent sets the floor at 10.
        QTest::newRow("negative accrual never below actual") << 10.0 << -5.0 << 0.0 << 0.0 << qint64(1000);
        // The contra charge is applied after that floor, so it can take the result below the
        // actual cost: 10 - 15 is -5, held at 0.
        QTest::newRow("contra charge never below zero") << 10.0 << 0.0 << 0.0 << -15.0 << qint64(0);
        QTest::newRow("contra charge alone") << 0.0 << 0.0 << 0.0 << 2.5 << qint64(250);
        // Each half penny rounds to a whole one before adding, giving 3. Adding first would give
        // 1.5 pence and round to 2.
        QTest::newRow("halves of each add as pence") << 0.005 << 0.005 << 0.005 << 0.0 << qint64(3);
    }
    void forecastFinalCost() {
        QFETCH(double, actual);
        QFETCH(double, accrued);
        QFETCH(double, forecast);
        QFETCH(double, contra);
        QFETCH(qint64, expected);
        CvrCostLine line;
        line.actualCost = actual;
        line.accruedCost = accrued;
        line.forecastToComplete = forecast;
        line.contraChargeAdjustment = contra;
        QCOMPARE(line.forecastFinalCostPence(), expected);
    }

    // Sums of many float amounts drift; totals are sums of pence.
    void totalsAreSumsOfPence() {
        CvrRecord record;
        // Adding 0.1 ten times in doubles falls just short of 1; ten lines of 10 pence make
        // exactly 100.
        for (int i = 0; i < 10; ++i) {
            record.lines.append(recordTestLine(QString::number(i), CvrSection::materials, 0.1, 0.1));
        }
        // This line carries only adjustments. The revised budget becomes 100 + 20 - 10 = 110 pence
        // while the original stays 100.
        record.lines.append(recordTestLine("x", CvrSection::materials, 0, 0));
        record.lines.last().approvedChanges = 0.2;
        record.lines.last().budgetTransfer = -0.1;
        QCOMPARE(record.originalBudgetPence(), qint64(100));
        QCOMPARE(record.revisedBudgetPence(), qint64(110));
        QCOMPARE(record.forecastFinalCostPence(), qint64(100));
        // The variance is revised budget less forecast final cost, 110 - 100, so it is positive
        // when the cost comes in under budget.
        QCOMPARE(record.costVariancePence(), qint64(10));
    }

    void entryLogsKeepTheirTotals() {
        CvrCostLine line;
        // This cost has no entry behind it. It must survive as entries come and go: 1.10 + 0.20 +
        // 0.70 makes 200 pence.
        line.actualCost = 1.1;
        CvrCostEntry twin;
        twin.id = QStringLiteral("dup");
        twin.amount = 0.2;
        line.addCostEntry(twin);
        twin.amount = 0.7;
        line.addCostEntry(twin);
        QCOMPARE(line.actualCostPence(), qint64(200));
        // Both entries share the id, so one call removes both and takes off 90 pence, leaving the
        // 1.10 set by hand.
        line.removeCostEntry(QStringLiteral("dup"));
        QVERIFY(line.costEntries.isEmpty());
        QCOMPARE(line.actualCost, 1.1);
        line.actualCost = 2.005;
        // No entry matches, yet the total is still settled to whole pence: 2.005 becomes 2.01.
        line.removeCostEntry(QStringLiteral("nothing"));
        QCOMPARE(line.actualCost, 2.01);

        CvrApprovedChangeEntry change;
        change.amount = 40.25;
        line.addApprovedChangeEntry(change);
        // The same entry added twice counts twice, 2 x 4025 = 8050 pence, and both copies go with
        // the one id.
        line.addApprovedChangeEntry(change);
        QCOMPARE(line.approvedChangesPence(), qint64(8050));
        line.removeApprovedChangeEntry(change.id);
        QCOMPARE(line.approvedChangesPence(), qint64(0));

        CvrClientVariationEntry variation;
        variation.amount = 12.5;
        // The list is assigned directly, with no add method, and the pence method still sees both
        // entries, so the total comes from the log: 2 x 1250 = 2500.
        line.clientVariationEntries = {variation, variation};
        QCOMPARE(line.manualClientVariationsPence(), qint64(2500));
        line.removeClientVariationEntry(variation.id);
        QVERIFY(line.clientVariationEntries.isEmpty());
    }

    void risksCountAsMagnitudes() {
        const CvrRecord record = CvrRecord::fromJson(QJsonObject{
            {"risks_and_opportunities",
             QJsonArray{QJsonObject{{"type", "risk"}, {"value", -250}}, QJsonObject{{"type", "odd"}, {"value", 1}},
                        QJsonObject{{"type", "opportunity"}, {"value_pence", 5000}}}}});
        // A risk stored as -250 is read as 250, so the sign of old data cannot turn a risk into a
        // gain.
        QCOMPARE(record.risksAndOpportunities.first().value, 250.0);
        // The unknown type "odd" counts as a risk: 25000 + 100 = 25100 pence.
        QCOMPARE(record.riskValuePence(), qint64(25100));
        // Only the pence twin was stored for this one, and it is enough on its own.
        QCOMPARE(record.opportunityValuePence(), qint64(5000));
        // Opportunities less risks: 5000 - 25100 = -20100.
        QCOMPARE(record.riskOpportunityAdjustmentPence(), qint64(-20100));
        QCOMPARE(record.toJson().value("risks_and_opportunities").toArray().first()["value_pence"].toInteger(), 25000);
    }

    void tolerantScalars() {
        const CvrRecord record = CvrRecord::fromJson(QJsonObject{{"financial_statement_id", ""},
                                                                 {"target_margin_percent", "12.5%"},
                                                                 {"proposed_margin_percent", true},
                                                                 {"updated_at", "yesterday"},
                                                                 {"snapshot_labour_model", QJsonArray{1}},
                                                                 {"snapshot_pending_movement", "1,200"},
                                                                 {"excluded_source_keys", QJsonArray{7, "a", "a"}}});
        QCOMPARE(record.financialStatementId, QString(""));
        // A trailing percent sign is accepted, as is the thousands comma in "1,200" below.
        QCOMPARE(record.targetMarginPercent, 12.5);
        // A boolean is not taken as the number 1; the field keeps its default of 15.
        QCOMPARE(record.proposedMarginPercent, 15.0);
        // Text that is not a time leaves the value unset, and the read goes on.
        QVERIFY(!record.updatedAt);
        QVERIFY(record.snapshotLabourModel.isEmpty());
        QCOMPARE(record.snapshotPendingMovement, std::optional<double>(1200));
        // The number 7 becomes text, and the second "a" is dropped.
        QCOMPARE(record.excludedSourceKeys, QStringList({"7", "a"}));
        // A missing key gives the combined statement id, unlike the empty text above, which is
        // kept.
        QCOMPARE(CvrRecord::fromJson({}).financialStatementId, cvrCombinedStatementId);
    }

    // Reading such a value as an empty list would lose the entries at the next save, so the read
    // has to stop with an error.
    void listKeyOfWrongKindFailsTheRead_data() {
        QTest::addColumn<QJsonObject>("stored");
        const QJsonValue wrong = QJsonObject{{"a", 1}};
        for (const char *key : {"lines", "transfers", "income_transfers", "contra_charges", "risks_and_opportunities",
                                "excluded_programme_trades", "excluded_source_keys"}) {
            // Each row holds one wrong key and nothing else, so a failure names the key at fault.
            QTest::newRow(key) << QJsonObject{{key, wrong}};
        }
        // These lists sit inside a line, so the error has to come out through the reading of the
        // whole record.
        for (const char *key : {"cost_entries", "approved_change_entries", "client_variation_entries"}) {
            QTest::newRow(key) << QJsonObject{{"lines", QJsonArray{QJsonObject{{key, "text"}}}}};
        }
    }
    void listKeyOfWrongKindFailsTheRead() {
        QFETCH(QJsonObject, stored);
        QVERIFY_THROWS_EXCEPTION(CvrFormatError, CvrRecord::fromJson(stored));
    }

    void nullListsAndOddItemsAreTolerated() {
        const CvrRecord record = CvrRecord::fromJson(QJsonObject{
            {"lines", QJsonArray{1, "x", QJsonObject{{"cost_entries", QJsonValue()}}}}, {"transfers", QJsonValue()}});
        // The number and the text are skipped; only the object makes a line. It has no id, so it
        // is given a new one, and its null cost entries count as none.
        QCOMPARE(record.lines.size(), 1);
        QVERIFY(record.lines.first().id.startsWith("cvr-"));
        QVERIFY(record.transfers.isEmpty());
    }

    void idsAreDistinct() {
        QSet<QString> ids;
        // The set drops repeats, so fewer than 1000 members would mean a clash. Many ids are made
        // within one microsecond, where the counter has to tell them apart.
        for (int i = 0; i < 1000; ++i) {
            ids.insert(newCvrId());
        }
        QCOMPARE(ids.size(), 1000);
        // "cvr-" + microseconds since the epoch + "-" + a rising counter.
        static const QRegularExpression shape(QStringLiteral("^cvr-([0-9]{16})-([0-9]+)$"));
        const QRegularExpressionMatch first = shape.match(newCvrId());
        // The two ids are made in separate statements, so their order is fixed and the counter
        // must rise by exactly one.
        const QRegularExpressionMatch second = shape.match(newCvrId());
        QVERIFY(first.hasMatch() && second.hasMatch());
        QCOMPARE(second.captured(2).toLongLong(), first.captured(2).toLongLong() + 1);
        // Clock milliseconds are scaled to microseconds, and 60'000'000 of them allow a minute of
        // difference.
        QVERIFY(qAbs(first.captured(1).toLongLong() - QDateTime::currentMSecsSinceEpoch() * 1000) < 60'000'000);
        QVERIFY(newCvrSectionId().startsWith("custom-cvr-"));
    }

    void neverSavedRecordWritesNow() {
        const CvrRecord record;
        const Instant before = Instant::now();
        const auto written = Instant::parse(record.toJson().value("updated_at").toString());
        // The text may hold whole milliseconds only, so the earlier time is cut down to match:
        // 123456 microseconds counts as 123000. Without the cut, a write within the same
        // millisecond could look earlier than the start.
        QVERIFY(written && written->utcMicroseconds() >= before.utcMicroseconds() / 1000 * 1000);
    }

    void tradeKeys_data() {
        QTest::addColumn<QString>("trade");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("programmeTrade");
        QTest::newRow("ampersand and capitals") << " Mechanical & Electrical "
                                                << "mechanical and electrical" << true;
        // A run of hyphens or spaces becomes one space, and the final mark leaves no space behind.
        QTest::newRow("hyphens and runs") << "mechanical--and   electrical!"
                                          << "mechanical and electrical" << true;
        // The accented letter is treated as a gap and not turned into a plain "e", so the key
        // starts with "caf".
        QTest::newRow("accents are gaps") << QStringLiteral("Caf\u00e9 fit-out") << "caf fit out" << true;
        // Words such as this one name parts of a programme that are not trades; they still get a
        // key but are not included.
        QTest::newRow("prelims") << "Prelims"
                                 << "prelims" << false;
        QTest::newRow("summary") << " SUMMARY "
                                 << "summary" << false;
        QTest::newRow("client") << "client"
                                << "client" << false;
        // The full stop does not hide the word, so the check works on the cleaned name and not on
        // the raw text.
        QTest::newRow("preliminaries") << "Preliminaries."
                                       << "preliminaries" << false;
        // No letters are left to form a key, so there is no trade to include.
        QTest::newRow("only symbols") << "--"
                                      << "" << false;
    }
    void tradeKeys() {
        QFETCH(QString, trade);
        QFETCH(QString, key);
        QFETCH(bool, programmeTrade);
        QCOMPARE(normaliseCvrTrade(trade), key);
        QCOMPARE(includeProgrammeTrade(trade), programmeTrade);
    }
};

} // namespace

// As the class uses Q_OBJECT in a source file, its generated moc code is included below, after the
// class it refers to.
PELLORIN_TEST_MAIN(TestCvrRecord)
#include "test_cvr_record.moc"
