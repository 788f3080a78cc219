// The JSON text writer against QJsonDocument's compact text, value by value: escapes, unicode,
// reals and integers as a QJsonValue stores them, nesting and empty containers; and the compact
// and column texts of any value.

#include "core/values/json_text_writer.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>
#include <limits>

#include "test_registry.h"

using namespace pellorin;

namespace {

// QJsonDocument takes only a list or an object at the top, so the value goes in as the one item of
// a list: 0.1 gives [0.1].
QByteArray jtwQtText(const QJsonValue &value) {
    return QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
}

// Puts the writer's output in the same one-item list that jtwQtText produces, so the two can be
// compared byte for byte. The callback must write exactly one value, since a key or a second item
// would no longer match.
QByteArray jtwWrapped(const std::function<void(JsonTextWriter &)> &write) {
    JsonTextWriter writer;
    writer.beginArray();
    write(writer);
    writer.endArray();
    return writer.take();
}

// Most expected texts come from Qt at run time, so the writer is held to the Qt it is built with.
// Only the compact text and separator tests spell out their results.
class TestJsonTextWriter : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void textsAsQtWritesThem_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << QStringLiteral("Groundworks & drainage / phase 2");
        QTest::newRow("empty") << QString();
        QTest::newRow("quote and backslash") << QStringLiteral("a \"b\" c\\d");
        QTest::newRow("named escapes") << QStringLiteral("\b\f\n\r\t");
        // U+0001 and U+001F are control characters without a short escape. U+007F lies outside the
        // range below U+0020 that JSON requires to be escaped.
        QTest::newRow("other controls") << QString::fromUtf16(u"\u0001\u001f\u007f end");
        QTest::newRow("latin and euro") << QStringLiteral("caf\u00e9 \u00a3 \u20ac 100");
        // One character stored as two UTF-16 units, which have to be joined into a single
        // four-byte UTF-8 sequence.
        QTest::newRow("pair beyond the basic plane") << QString::fromUtf16(u"\U0001F3D7 crane");
        // Half of a surrogate pair has no valid UTF-8 form of its own, so the writer must do
        // whatever Qt does with it. The three rows put a half before an ordinary character, at the
        // very end where no next unit exists, and in the wrong order.
        QTest::newRow("lone high half") << QString(QChar(0xD83D)) + QStringLiteral("x");
        QTest::newRow("lone low half at the end") << QStringLiteral("x") + QString(QChar(0xDC00));
        QTest::newRow("halves swapped") << QString(QChar(0xDC00)) + QString(QChar(0xD83D));
        // The length is given because fromUtf16 would otherwise stop at the nul and leave just
        // "a".
        QTest::newRow("nul inside") << QString::fromUtf16(u"a\u0000b", 3);
    }
    void textsAsQtWritesThem() {
        QFETCH(QString, text);
        QCOMPARE(jtwWrapped([&](JsonTextWriter &w) { w.string(text); }), jtwQtText(text));
        // The same text as a key.
        JsonTextWriter writer;
        // Keys need the same escaping as values. The empty row also checks that an empty key is
        // written, as {"":1}.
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
        QTest::newRow("negative zero") << -0.0;
        QTest::newRow("small") << 1.5e-7;
        QTest::newRow("huge") << 1.5e300;
        QTest::newRow("2^53") << 9007199254740992.0;
        // Above 2^53 doubles are 2 apart, so this is the next one after the row before it.
        QTest::newRow("2^53 + 2") << 9007199254740994.0;
        QTest::newRow("1e16") << 1e16;
        QTest::newRow("1e21") << 1e21;
        QTest::newRow("pounds and pence") << 123456789.125;
        QTest::newRow("long fraction") << 1.0 / 3.0;
        // JSON has no form for NaN or the infinities, and Qt writes null for them. Comparing texts
        // also avoids the problem that NaN never equals itself.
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
        // This value and the largest one change if they pass through a double: they would become
        // 9007199254740992 and 9223372036854775808.
        QTest::newRow("past 2^53") << qint64(9007199254740993);
        QTest::newRow("largest") << std::numeric_limits<qint64>::max();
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
        // QJsonObject keeps its keys sorted by code unit, so both sides write Alpha, _x, alpha,
        // zeta, whatever order the source had.
        QTest::newRow("keys out of order") << QByteArray(R"({"zeta":1,"Alpha":2,"alpha":3,"_x":null})");
        QTest::newRow("scalars") << QByteArray(R"([true,false,null,0,-0,1.0,1e2,2.50,"s",-1.25e-3])");
        // The last number is above the largest qint64, so Qt keeps it as a double, while the first
        // and third still fit as exact integers.
        QTest::newRow("big numbers as read")
            << QByteArray(R"([9007199254740993,1e300,-9223372036854775808,1e16,12345678901234567890])");
        QTest::newRow("deep") << QByteArray(R"({"a":{"b":{"c":[1,[2,[3,{"d":"\u00e9\n"}]]]}}})");
    }
    void nestedValuesAsQtWritesThem() {
        QFETCH(QByteArray, json);
        const QJsonDocument document = QJsonDocument::fromJson(json);
        // A row with broken JSON gives a null document. Checking that first makes a typo in the
        // table fail here and not as a puzzling mismatch below.
        QVERIFY(!document.isNull());
        JsonTextWriter writer;
        if (document.isObject()) {
            writer.object(document.object());
        } else {
            writer.array(document.array());
        }
        QCOMPARE(writer.text(), document.toJson(QJsonDocument::Compact));
    }

    void compactTextOfAnyValue_data() {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("map") << QJsonValue(QJsonObject{{"b", 1.5}, {"a", "x"}}) << R"({"a":"x","b":1.5})";
        QTest::newRow("list") << QJsonValue(QJsonArray{1, QJsonValue(), true}) << "[1,null,true]";
        QTest::newRow("text is quoted and escaped") << QJsonValue("Bay 4\n") << "\"Bay 4\\n\"";
        QTest::newRow("whole real") << QJsonValue(100.0) << "100";
        QTest::newRow("real") << QJsonValue(0.1) << "0.1";
        QTest::newRow("flag") << QJsonValue(false) << "false";
        QTest::newRow("null") << QJsonValue() << "null";
        QTest::newRow("undefined written as null") << QJsonValue(QJsonValue::Undefined) << "null";
    }
    void compactTextOfAnyValue() {
        QFETCH(QJsonValue, value);
        QFETCH(QString, text);
        QCOMPARE(compactJsonText(value), text);
        // A text column keeps a string as the JSON text it already is, anything else as JSON.
        QCOMPARE(jsonColumnText(value), value.isString() ? value.toString() : text);
        // For an undefined value the expected text in the table is the only check.
        if (!value.isUndefined()) {
            const QByteArray listed = jtwQtText(value);
            // Cuts one bracket from each end: [100] has 5 characters, and mid(1, 3) leaves 100.
            QCOMPARE(compactJsonText(value), QString::fromUtf8(listed.mid(1, listed.size() - 2)));
        }
    }

    // Commas depend on what came before at the same level. Closing the empty list must count as a
    // written value, so that "b" gets its comma, while the first item after a key or an opening
    // bracket gets none. Closing the inner object must return to the state of the list around it,
    // or the comma before true would be lost.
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

// The class sits in an unnamed namespace and so is visible only in this file, which is why its moc
// output has to be included here.
PELLORIN_TEST_MAIN(TestJsonTextWriter)
#include "test_json_text_writer.moc"
