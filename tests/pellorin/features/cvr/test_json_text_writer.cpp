// The JSON text writer against QJsonDocument's compact text, value by value: escapes, unicode,
// reals and integers as a QJsonValue stores them, nesting and empty containers; and a CVR record
// written straight to text reading back as the map Qt writes the same way.

#include "features/cvr/data/cvr_storage.h"
#include "features/cvr/domain/cvr_record.h"
#include "core/values/json_text_writer.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>
#include <limits>

#include "test_registry.h"

using namespace pellorin;

namespace {

// The value sits in a one-item array because a QJsonDocument holds only an object or an array at
// its top level. 0.1 therefore comes back as [0.1], and jtwWrapped has to add the same brackets
// for the two texts to compare equal.
QByteArray jtwQtText(const QJsonValue &value) {
    return QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
}

// The callback should write exactly one value, since jtwQtText puts exactly one item between its
// brackets.
QByteArray jtwWrapped(const std::function<void(JsonTextWriter &)> &write) {
    JsonTextWriter writer;
    writer.beginArray();
    write(writer);
    writer.endArray();
    return writer.take();
}

// A record with every optional key set and texts that need escaping; amounts in whole pence so a
// copy read back is equal field by field.
CvrRecord jtwRichRecord() {
    CvrRecord record = CvrRecord::blank(QStringLiteral("main \"works\""));
    record.periodEnding = QDate(2026, 3, 29);
    record.targetMarginPercent = 12.5;
    record.proposedMarginPercent = 15;
    // One time has microseconds and the other below has none, so both forms pass through the text.
    // These two fields take the result of parse as it is; the createdAt fields further down
    // dereference it, which is valid only because their literals parse.
    record.updatedAt = Instant::parse(QStringLiteral("2026-03-29T01:30:00.123456Z"));
    record.closedAt = Instant::parse(QStringLiteral("2026-03-30T09:00:00Z"));
    record.sections.append({QStringLiteral("custom-1"), QStringLiteral("Fit-out \u00e9tage"), CvrSection::materials});
    record.excludedProgrammeTrades = {QStringLiteral("Alpha"), QStringLiteral("zeta")}; // as read back: sorted
    record.excludedSourceKeys = {QStringLiteral("labour-trade:b")};
    CvrCostLine line;
    line.id = QStringLiteral("l1");
    line.section = CvrSection::materials;
    // Names the section appended to the record above, so the two ids have to change together.
    line.customSectionId = QStringLiteral("custom-1");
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
    line.committedCost = 123456789.12;
    line.accruedCost = 7.1;
    line.accrualManualOverride = true;
    line.forecastToComplete = 1e9;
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
    // A line with nothing set but its id, so default values are written beside the full line. The
    // transfers and the contra charge below refer to both lines by id.
    CvrCostLine plain;
    plain.id = QStringLiteral("l2");
    record.lines.append(plain);
    CvrTransfer transfer;
    transfer.id = QStringLiteral("t1");
    transfer.fromLineId = QStringLiteral("l1");
    transfer.toLineId = QStringLiteral("l2");
    transfer.amount = 5;
    transfer.createdAt = *Instant::parse(QStringLiteral("2026-03-29T10:00:00.000001Z"));
    record.transfers.append(transfer);
    // Only the id changes before the second append, so t2 carries the same lines, amount and time
    // as t1.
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
    // Inserted as l2, then l1, the reverse of key order. The text must still list l1 first,
    // because it is compared with text from a QJsonObject, which keeps its keys sorted.
    record.snapshotProgrammeProgressByLineId.insert(QStringLiteral("l2"), 54.545454545454);
    record.snapshotProgrammeProgressByLineId.insert(QStringLiteral("l1"), 100);
    record.snapshotLabourModel = QJsonObject{{"roles", QJsonArray{QJsonObject{{"name", "Joiner"}, {"rate", 18.5}}}},
                                             {"project_id", "p1"},
                                             {"empty", QJsonObject{}}};
    return record;
}

// Qt Test runs a slot once for each row of the slot with the same name plus _data, and QFETCH
// finds a column by its name and type. A new case usually needs just a new row, because most
// expected texts are computed by Qt at run time.
class TestJsonTextWriter : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void textsAsQtWritesThem_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << QStringLiteral("Groundworks & drainage / phase 2");
        // A null QString, which must still come out as the string "" and not as a JSON null.
        QTest::newRow("empty") << QString();
        QTest::newRow("quote and backslash") << QStringLiteral("a \"b\" c\\d");
        QTest::newRow("named escapes") << QStringLiteral("\b\f\n\r\t");
        // JSON demands an escape only below U+0020, so U+0001 and U+001F need one and U+007F does
        // not.
        QTest::newRow("other controls") << QString::fromUtf16(u"\u0001\u001f\u007f end");
        QTest::newRow("latin and euro") << QStringLiteral("caf\u00e9 \u00a3 \u20ac 100");
        QTest::newRow("pair beyond the basic plane") << QString::fromUtf16(u"\U0001F3D7 crane");
        QTest::newRow("lone high half") << QString(QChar(0xD83D)) + QStringLiteral("x");
        // With nothing after the half, the writer must also not look beyond the end of the text.
        QTest::newRow("lone low half at the end") << QStringLiteral("x") + QString(QChar(0xDC00));
        QTest::newRow("halves swapped") << QString(QChar(0xDC00)) + QString(QChar(0xD83D));
        // The length 3 is needed: without it fromUtf16 stops at the NUL and the row would test
        // just "a".
        QTest::newRow("nul inside") << QString::fromUtf16(u"a\u0000b", 3);
    }
    void textsAsQtWritesThem() {
        QFETCH(QString, text);
        QCOMPARE(jtwWrapped([&](JsonTextWriter &w) { w.string(text); }), jtwQtText(text));
        // The same text as a key.
        JsonTextWriter writer;
        writer.beginObject();
        writer.key(text);
        writer.integer(1);
        writer.endObject();
        QCOMPARE(writer.text(), QJsonDocument(QJsonObject{{text, 1}}).toJson(QJsonDocument::Compact));
    }

    void realsAsAQJsonValueStoresThem_data() {
        QTest::addColumn<double>("value");
        QTest::newRow("tenth") << 0.1;
        QTest::newRow("half penny") << 10.005;
        QTest::newRow("negative") << -2.5;
        QTest::newRow("whole") << 100.0;
        QTest::newRow("negative whole") << -7.0;
        QTest::newRow("zero") << 0.0;
        // Negative zero compares equal to zero as a double, so only a comparison of the written
        // text can show a difference in sign.
        QTest::newRow("negative zero") << -0.0;
        QTest::newRow("small") << 1.5e-7;
        QTest::newRow("huge") << 1.5e300;
        QTest::newRow("2^53") << 9007199254740992.0;
        // From 2^53 upwards neighbouring doubles are 2 apart, so this is the next value after the
        // row above; 2^53 + 1 cannot be held in a double.
        QTest::newRow("2^53 + 2") << 9007199254740994.0;
        QTest::newRow("1e16") << 1e16;
        QTest::newRow("1e21") << 1e21;
        QTest::newRow("pounds and pence") << 123456789.125;
        QTest::newRow("long fraction") << 1.0 / 3.0;
        // JSON has no number for NaN or the infinities. Qt writes null for them, so these three
        // rows expect [null].
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity();
        QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity();
    }
    void realsAsAQJsonValueStoresThem() {
        QFETCH(double, value);
        QCOMPARE(jtwWrapped([&](JsonTextWriter &w) { w.real(value); }), jtwQtText(value));
    }

    void integersAsStored_data() {
        QTest::addColumn<qint64>("value");
        QTest::newRow("zero") << qint64(0);
        QTest::newRow("minus one") << qint64(-1);
        QTest::newRow("pence") << qint64(123456789);
        // This is 2^53 + 1, which a double cannot hold: a detour through one would end in 992
        // instead of 993. The row fails if either integer() or the generic value() converts on the
        // way.
        QTest::newRow("past 2^53") << qint64(9007199254740993);
        QTest::newRow("largest") << std::numeric_limits<qint64>::max();
        // Its magnitude does not fit in a qint64, so writing a minus sign and then the negated
        // value would overflow.
        QTest::newRow("smallest") << std::numeric_limits<qint64>::min();
    }
    void integersAsStored() {
        QFETCH(qint64, value);
        QCOMPARE(jtwWrapped([&](JsonTextWriter &w) { w.integer(value); }), jtwQtText(value));
        // Read back from text, an integer keeps its kind through the generic path.
        const QJsonValue parsed = QJsonDocument::fromJson(jtwQtText(value)).array().first();
        QCOMPARE(jtwWrapped([&](JsonTextWriter &w) { w.value(parsed); }), jtwQtText(parsed));
    }

    void nestedValuesAsQtWritesThem_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("empty object") << QByteArray("{}");
        QTest::newRow("empty list") << QByteArray("[]");
        QTest::newRow("empty containers inside") << QByteArray(R"({"b":[],"a":{},"c":[{},[]]})");
        // A QJsonObject sorts its keys by code unit, upper case before underscore before lower
        // case, so the expected order is Alpha, _x, alpha, zeta.
        QTest::newRow("keys out of order") << QByteArray(R"({"zeta":1,"Alpha":2,"alpha":3,"_x":null})");
        // The expected text is what Qt writes after parsing, not the row itself: 2.50, for
        // example, becomes 2.5.
        QTest::newRow("scalars") << QByteArray(R"([true,false,null,0,-0,1.0,1e2,2.50,"s",-1.25e-3])");
        // The first number fits a qint64 and keeps all its digits. The last is above the largest
        // qint64, 9223372036854775807, so it is read as a double and loses some.
        QTest::newRow("big numbers as read") << QByteArray(R"([9007199254740993,1e300,-9223372036854775808,1e16,12345678901234567890])");
        // In a raw literal the backslashes reach the JSON parser, which decodes them; the writer
        // is handed a real é and a real newline and must choose its own escapes.
        QTest::newRow("deep") << QByteArray(R"({"a":{"b":{"c":[1,[2,[3,{"d":"\u00e9\n"}]]]}}})");
    }
    void nestedValuesAsQtWritesThem() {
        QFETCH(QByteArray, json);
        const QJsonDocument document = QJsonDocument::fromJson(json);
        // A row with a typing error parses to a null document, which would otherwise fall through
        // to the array branch below.
        QVERIFY(!document.isNull());
        JsonTextWriter writer;
        if (document.isObject()) {
            writer.object(document.object());
        } else {
            writer.array(document.array());
        }
        QCOMPARE(writer.text(), document.toJson(QJsonDocument::Compact));
    }

    void recordTextIsWhatQtWritesForItsMap() {
        const CvrRecord record = jtwRichRecord();
        const QByteArray text = record.toJsonText();
        const QJsonDocument read = QJsonDocument::fromJson(text);
        QVERIFY(read.isObject());
        // Parsing sorts the keys and drops duplicates, so writing the result again gives the same
        // bytes only if the record's text already had Qt's key order, spacing, escapes and number
        // forms.
        QCOMPARE(text, QJsonDocument(read.object()).toJson(QJsonDocument::Compact));
        // The check above compares the text only with itself, so a key left out would pass it.
        // Comparing with the map from toJson() catches that.
        QCOMPARE(record.toJson(), read.object());
        QVERIFY(CvrRecord::fromJson(read.object()) == record);
        // A blank record too: its empty lists and default sections.
        const CvrRecord blank = CvrRecord::blank(QStringLiteral("fs-1"));
        // Compared only with its own parse and not with toJson(): updatedAt is not set here, and
        // an unset time is written as now, so two separate calls could differ.
        const QByteArray blankText = blank.toJsonText();
        QCOMPARE(blankText, QJsonDocument(QJsonDocument::fromJson(blankText).object()).toJson(QJsonDocument::Compact));
    }

    void documentTextPutsTheRecordsInTheirPlace_data() {
        QTest::addColumn<QByteArray>("document");
        QTest::newRow("no other keys") << QByteArray("{}");
        // The neighbours sit close to the records key in sorted order: "cvr" is a prefix of it and
        // comes before, "cvr_recordz" differs in the last letter and comes after. The old list
        // must go, and the nested keys under zeta come out as a, b.
        QTest::newRow("records replaced, keys either side")
            << QByteArray(R"({"a":1,"cvr":"x","cvr_records":[{"old":true}],"cvr_recordz":2,"zeta":[{"b":1,"a":2}]})");
        QTest::newRow("records absent, keys after only") << QByteArray(R"({"variations":[],"vat_rate":"20"})");
        QTest::newRow("records absent, keys before only") << QByteArray(R"({"add":"1,250.00","c":null})");
        // The other key starts with an underscore, which sorts before c, so the records are
        // written last here.
        QTest::newRow("records not a list")
            << QByteArray(R"({"cvr_records":"broken","__pellorin_read_revision":"2026-01-01T00:00:00.000001+00:00"})");
    }
    void documentTextPutsTheRecordsInTheirPlace() {
        QFETCH(QByteArray, document);
        const QJsonObject map = QJsonDocument::fromJson(document).object();
        CvrRecord blank = CvrRecord::blank(QStringLiteral("fs-2"));
        blank.updatedAt = Instant::parse(QStringLiteral("2026-04-01T00:00:00Z")); // else written as now
        // Two records, so that the comma between them is tested too.
        const QList<CvrRecord> records{jtwRichRecord(), blank};
        QJsonObject expected = map;
        // insert replaces a value already under the key, or adds the key at its sorted place,
        // which covers both the rows with old records and those without.
        expected.insert("cvr_records", QJsonArray{records[0].toJson(), records[1].toJson()});
        QCOMPARE(cvr::documentTextWithRecords(map, records),
                 QString::fromUtf8(QJsonDocument(expected).toJson(QJsonDocument::Compact)));
    }

    // The expected text is spelled out here instead of taken from Qt. A comma belongs before every
    // member or item but the first, and none directly after a key: the closed empty list still
    // counts as the value of a, so b needs a comma, as does true after the empty object.
    void separatorsBetweenMembersAndItems() {
        JsonTextWriter writer;
        writer.beginObject();
        writer.key(QLatin1StringView("a"));
        writer.beginArray();
        writer.endArray();
        writer.key(QLatin1StringView("b"));
        writer.beginArray();
        writer.beginObject();
        writer.endObject();
        writer.boolean(true);
        writer.null();
        writer.real(2.5);
        writer.endArray();
        writer.key(QLatin1StringView("c"));
        writer.string(u"x");
        writer.endObject();
        QCOMPARE(writer.text(), QByteArray(R"({"a":[],"b":[{},true,null,2.5],"c":"x"})"));
    }
};

} // namespace

// The class with Q_OBJECT is defined in a source file, not a header, so its moc output has to be
// included below for the meta-object code to be built.
PELLORIN_TEST_MAIN(TestJsonTextWriter)
#include "test_json_text_writer.moc"
