// A CVR record written straight to text reads back as the map Qt writes the same way, and the
// document text puts the records in their place among the other keys.

#include "features/cvr/data/cvr_storage.h"
#include "model/commercial/domain/cvr_record.h"

#include <QJsonArray>
#include <QJsonDocument>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::cvr;

namespace {

// A record with every optional key set and texts that need escaping; amounts in whole pence so a
// copy read back is equal field by field.
CvrRecord recordTextRichRecord() {
    // Besides its optional keys the record carries values that a text writer can easily get
    // different from Qt, such as quotes, tabs, long fractions and large numbers. The tests compare
    // bytes as well as fields, so any value added here has to survive both a write and a read
    // unchanged.
    CvrRecord record = CvrRecord::blank(QStringLiteral("main \"works\""));
    record.periodEnding = QDate(2026, 3, 29);
    record.targetMarginPercent = 12.5;
    record.proposedMarginPercent = 15;
    record.updatedAt = Instant::parse(QStringLiteral("2026-03-29T01:30:00.123456Z"));
    record.closedAt = Instant::parse(QStringLiteral("2026-03-30T09:00:00Z"));
    record.sections.append({QStringLiteral("custom-1"), QStringLiteral("Fit-out \u00e9tage"), CvrSection::materials});
    record.excludedProgrammeTrades = {QStringLiteral("Alpha"), QStringLiteral("zeta")}; // as read back: sorted
    record.excludedSourceKeys = {QStringLiteral("labour-trade:b")};
    CvrCostLine line;
    line.id = QStringLiteral("l1");
    line.section = CvrSection::materials;
    line.customSectionId = QStringLiteral("custom-1");
    // Qt escapes the quotes and the newline but leaves the slash and the euro sign as they are, so
    // a writer that escaped those two as well would still give valid JSON and yet fail the byte
    // comparison.
    line.description = QStringLiteral("Tiles \u20ac / \"grade A\"\n");
    line.reference = QStringLiteral("R\t1");
    line.sourceKey = QStringLiteral("trade:tiling");
    line.sourceManaged = true;
    line.clientValue = 1000;
    line.originalBudget = 950.5;
    line.approvedChanges = -20.25;
    line.budgetTransfer = 0.01;
    line.incomeTransfer = -3;
    line.contraChargeAdjustment = 40;
    // Eleven significant digits: a writer left at Qt's default of six would give 1.23457e+08, and
    // the record read back would no longer equal this one.
    line.committedCost = 123456789.12;
    line.accruedCost = 7.1;
    line.accrualManualOverride = true;
    // Digits or an exponent are both valid JSON for this amount; the text has to take the same
    // form as Qt does.
    line.forecastToComplete = 1e9;
    // The sign lies outside the 16-bit range, so a QString holds it as two units that must be
    // turned into UTF-8 together, as one four-byte character.
    line.notes = QStringLiteral("\U0001F3D7 on site");
    CvrCostEntry cost;
    cost.id = QStringLiteral("c1");
    cost.date = QDate(2026, 3, 2);
    cost.amount = 250.5;
    cost.supplier = QStringLiteral("Supplier & Sons");
    line.addCostEntry(cost);
    CvrApprovedChangeEntry change;
    change.id = QStringLiteral("a1");
    change.date = QDate(2026, 3, 3);
    change.amount = -10;
    change.sourceKey = QStringLiteral("variation::7");
    change.clientApprovedValue = 12.5;
    line.approvedChangeEntries.append(change);
    CvrClientVariationEntry variation;
    variation.id = QStringLiteral("v1");
    variation.date = QDate(2026, 3, 4);
    variation.amount = 99.99;
    line.clientVariationEntries.append(variation);
    record.lines.append(line);
    // With just its id set, this line takes the default values through the same checks as the full
    // line before it.
    CvrCostLine plain;
    plain.id = QStringLiteral("l2");
    record.lines.append(plain);
    CvrTransfer transfer;
    transfer.id = QStringLiteral("t1");
    transfer.fromLineId = QStringLiteral("l1");
    transfer.toLineId = QStringLiteral("l2");
    transfer.amount = 5;
    // Parsing gives an optional and the star takes its value unchecked, so this text has to stay a
    // valid instant.
    transfer.createdAt = *Instant::parse(QStringLiteral("2026-03-29T10:00:00.000001Z"));
    record.transfers.append(transfer);
    // The append above stored a copy, so the new id leaves t1 as it is in transfers, and t2 goes
    // into incomeTransfers with the same ends, amount and time.
    transfer.id = QStringLiteral("t2");
    record.incomeTransfers.append(transfer);
    CvrContraCharge charge;
    charge.id = QStringLiteral("cc1");
    charge.responsibleLineId = QStringLiteral("l2");
    charge.affectedLineId = QStringLiteral("l1");
    charge.amount = 40;
    charge.status = CvrContraChargeStatus::agreed;
    charge.createdAt = *Instant::parse(QStringLiteral("2026-03-29T10:00:00Z"));
    record.contraCharges.append(charge);
    CvrRiskOpportunity risk;
    risk.id = QStringLiteral("r1");
    risk.type = CvrRiskOpportunityType::opportunity;
    risk.value = 1500;
    record.risksAndOpportunities.append(risk);
    record.snapshotStatementName = QStringLiteral("Main works");
    record.snapshotCurrentAgreedValue = 250000.75;
    record.snapshotPendingMovement = 0;
    record.snapshotApprovedVariationTotal = -12.5;
    record.snapshotApprovedClientVariationsByLineId.insert(QStringLiteral("l1"), 99.99);
    // The later line goes in first, yet the map hands out its keys sorted, so l1 comes before l2
    // in the text, as it does in a QJsonObject.
    record.snapshotProgrammeProgressByLineId.insert(QStringLiteral("l2"), 54.545454545454);
    record.snapshotProgrammeProgressByLineId.insert(QStringLiteral("l1"), 100);
    // Free JSON held inside the record: a list of objects and an empty object, with keys given out
    // of order. QJsonObject sorts them to empty, project_id, roles, and the record's text has to
    // keep that order.
    record.snapshotLabourModel = QJsonObject{{"roles", QJsonArray{QJsonObject{{"name", "Joiner"}, {"rate", 18.5}}}},
                                             {"project_id", "p1"},
                                             {"empty", QJsonObject{}}};
    return record;
}

class TestCvrRecordText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Three comparisons cover each other's gaps. Parsing the text and writing it again shows that
    // key order, spacing, escapes and number forms are Qt's, but would miss a key left out of the
    // text; the comparison with toJson() catches that, and fromJson() shows that the reader gets
    // the same record back.
    void recordTextIsWhatQtWritesForItsMap() {
        const CvrRecord record = recordTextRichRecord();
        const QByteArray text = record.toJsonText();
        const QJsonDocument read = QJsonDocument::fromJson(text);
        // Text that doesn't parse gives a null document whose object() is just empty, so this
        // check comes before the comparisons.
        QVERIFY(read.isObject());
        QCOMPARE(text, QJsonDocument(read.object()).toJson(QJsonDocument::Compact));
        QCOMPARE(record.toJson(), read.object());
        QVERIFY(CvrRecord::fromJson(read.object()) == record);
        // A blank record too: its empty lists and default sections.
        const CvrRecord blank = CvrRecord::blank(QStringLiteral("fs-1"));
        // Written once and compared with its own reparse: an unset updatedAt is written as the
        // current time, so two separate writes could differ.
        const QByteArray blankText = blank.toJsonText();
        QCOMPARE(blankText, QJsonDocument(QJsonDocument::fromJson(blankText).object()).toJson(QJsonDocument::Compact));
    }

    void documentTextPutsTheRecordsInTheirPlace_data() {
        QTest::addColumn<QByteArray>("document");
        // With no neighbours the records need no comma on either side.
        QTest::newRow("no other keys") << QByteArray("{}");
        // Both near names test the sorting: "cvr" is a prefix of cvr_records and goes before it,
        // cvr_recordz goes after it since z follows s. The old list must vanish, and the nested b
        // and a come out sorted.
        QTest::newRow("records replaced, keys either side")
            << QByteArray(R"({"a":1,"cvr":"x","cvr_records":[{"old":true}],"cvr_recordz":2,"zeta":[{"b":1,"a":2}]})");
        QTest::newRow("records absent, keys after only") << QByteArray(R"({"variations":[],"vat_rate":"20"})");
        QTest::newRow("records absent, keys before only") << QByteArray(R"({"add":"1,250.00","c":null})");
        // An underscore sorts before the small letters, so the revision key ends up ahead of
        // cvr_records, and the text "broken" gives way to the list.
        QTest::newRow("records not a list")
            << QByteArray(R"({"cvr_records":"broken","__pellorin_read_revision":"2026-01-01T00:00:00.000001+00:00"})");
    }
    void documentTextPutsTheRecordsInTheirPlace() {
        QFETCH(QByteArray, document);
        const QJsonObject map = QJsonDocument::fromJson(document).object();
        CvrRecord blank = CvrRecord::blank(QStringLiteral("fs-2"));
        blank.updatedAt = Instant::parse(QStringLiteral("2026-04-01T00:00:00Z")); // else written as now
        const QList<CvrRecord> records{recordTextRichRecord(), blank};
        // Qt builds the expected text itself: insert() replaces an existing cvr_records or puts a
        // new one at its sorted place, whichever the row needs.
        QJsonObject expected = map;
        expected.insert("cvr_records", QJsonArray{records[0].toJson(), records[1].toJson()});
        QCOMPARE(StoredCommercialDocument::ofJson(map).textWithCvrRecords(records),
                 QString::fromUtf8(QJsonDocument(expected).toJson(QJsonDocument::Compact)));
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestCvrRecordText)
#include "test_cvr_record_text.moc"
