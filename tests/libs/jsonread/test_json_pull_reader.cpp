// The pull reader: values read as Qt's parser reads them, text it leaves to Qt refused, and the
// walk through objects and arrays with the exact text of a value.

#include "jsonread/json_pull_reader.h"

#include <QCborValue>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include "test_registry.h"

using namespace pellorin::jsonread;

namespace {

// Qt's value of one JSON text.
QJsonValue qtValue(const QByteArray &text) {
    // The brackets are needed because fromJson() takes only an object or array at the top level.
    // Text that Qt rejects gives an empty array, and at(0) is then Undefined.
    return QJsonDocument::fromJson(QByteArray("[") + text + QByteArray("]")).array().at(0);
}

// Qt's own parser is the yardstick. Where the reader returns a value, it must equal Qt's, and
// where it can't promise that, it must throw JsonReadError. Reading ends with finish(), which is
// what notices text left over after the value.
class TestJsonPullReader : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void valuesReadAsQtReadsThem_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("integer") << QByteArray("12");
        QTest::newRow("whole real is an integer") << QByteArray("12.0");
        QTest::newRow("exponent whole") << QByteArray("1E2");
        QTest::newRow("negative zero") << QByteArray("-0.0");
        QTest::newRow("fraction") << QByteArray("4.35");
        // This is 2^53 + 1, which a double can't hold; going through one would give
        // 9007199254740992.
        QTest::newRow("integer past 2^53 kept exactly") << QByteArray("9007199254740993");
        // With a fraction part the same digits do go through a double, and so end in 992.
        QTest::newRow("real past 2^53 rounded") << QByteArray("9007199254740993.0");
        // 2^63 is one past the largest qint64, so this whole real can't become an integer, while
        // -2^63 in the next row just fits.
        QTest::newRow("2^63 as a real") << QByteArray("9.2233720368547758e18");
        QTest::newRow("-2^63 as a real") << QByteArray("-9.2233720368547758e18");
        // Below the smallest normal double but not zero, so it is kept; a number that rounds to
        // zero is refused in the other table.
        QTest::newRow("subnormal") << QByteArray("1e-320");
        QTest::newRow("escapes and pairs")
            << QByteArray("\"\\u00e9\\ud83d\\ude00 \\\"q\\\" \\\\ \\/ \\b\\f\\n\\r\\t\"");
        // The last three bytes are U+FFFE, a noncharacter that is still valid UTF-8 and must pass.
        QTest::newRow("raw UTF-8") << QByteArray("\"Zo\xc3\xab \xf0\x9f\x94\xa8 \xef\xbf\xbe\"");
        // The decoded string has three characters; a nul must not end it early.
        QTest::newRow("escaped nul") << QByteArray(R"("a\u0000b")");
        QTest::newRow("flags and null") << QByteArray("[true,false,null]");
        QTest::newRow("nested containers") << QByteArray(R"( {"b" : [1, {"a": []}], "a" : {}} )");
    }
    void valuesReadAsQtReadsThem() {
        QFETCH(QByteArray, text);
        JsonPullReader reader(text);
        const QJsonValue value = reader.readValue();
        reader.finish();
        const QJsonValue expected = qtValue(text);
        // Guards the row itself: text that Qt rejects would leave nothing to compare with.
        QVERIFY(!expected.isUndefined());
        QCOMPARE(value, expected);
        // The number's kind too: an integer stays one, whatever field rule reads it.
        QCOMPARE(QCborValue::fromJsonValue(value).type(), QCborValue::fromJsonValue(expected).type());
        // Compares integers in full 64 bits. Rows that hold no number give the default 0 on both
        // sides.
        QCOMPARE(value.toInteger(), expected.toInteger());
    }

    void textLeftToQtIsRefused_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("trailing point (Qt takes it)") << QByteArray("1.");
        QTest::newRow("leading point (Qt takes it)") << QByteArray(".5");
        QTest::newRow("raw control character (Qt takes it)") << QByteArray("\"a\x01\"");
        QTest::newRow("lone surrogate (Qt takes it)") << QByteArray(R"("\ud800")");
        QTest::newRow("reversed pair") << QByteArray(R"("\ude00\ud83d")");
        // The largest qint64 is 9223372036854775807. Qt falls back to a rounded real here, and the
        // reader refuses instead.
        QTest::newRow("integer past qint64 (Qt makes a real)") << QByteArray("99999999999999999999");
        QTest::newRow("leading zero") << QByteArray("012");
        QTest::newRow("overflow") << QByteArray("1e400");
        QTest::newRow("underflow to zero") << QByteArray("2.5e-400");
        // Two bytes for U+0000, which UTF-8 allows only as a single byte.
        QTest::newRow("overlong UTF-8") << QByteArray("\"\xc0\x80\"");
        // These bytes would decode to U+D800, half of a surrogate pair, which UTF-8 may not hold.
        QTest::newRow("encoded surrogate") << QByteArray("\"\xed\xa0\x80\"");
        // The first byte announces three, but the closing quote stands where the third should be.
        // Trusting the announced length would swallow the quote.
        QTest::newRow("cut UTF-8") << QByteArray("\"\xe2\x82\"");
        QTest::newRow("unknown escape") << QByteArray(R"("\a")");
        QTest::newRow("trailing comma") << QByteArray("[1,]");
        QTest::newRow("missing colon") << QByteArray(R"({"a" 1})");
        QTest::newRow("missing comma") << QByteArray("[1 2]");
        QTest::newRow("bare word") << QByteArray("tru");
        QTest::newRow("unterminated string") << QByteArray("\"abc");
        QTest::newRow("text after the document") << QByteArray("{} x");
        QTest::newRow("empty text") << QByteArray("");
        // The brackets balance, so depth is the only thing wrong with this text.
        QTest::newRow("nesting past 512") << QByteArray(600, '[') + QByteArray(600, ']');
    }
    void textLeftToQtIsRefused() {
        QFETCH(QByteArray, text);
        // The lambda, called on the spot, makes one expression of three steps, since the error may
        // come from any of them: "{} x" is skipped without trouble up to the x. Using skipValue()
        // also shows that a skipped value is checked as strictly as one that is read.
        QVERIFY_THROWS_EXCEPTION(JsonReadError, [&text] {
            JsonPullReader reader(text);
            reader.skipValue();
            reader.finish();
        }());
    }

    // A plain integer is read as readValue() reads it; anything else is left unread for readValue().
    void integersReadWhenPlain_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("read");
        QTest::newRow("integer") << QByteArray("12") << true;
        QTest::newRow("negative") << QByteArray("-7") << true;
        QTest::newRow("zero") << QByteArray("0") << true;
        QTest::newRow("negative zero") << QByteArray("-0") << true;
        QTest::newRow("largest") << QByteArray("9223372036854775807") << true;
        // Its magnitude, 2^63, doesn't fit a positive qint64, so the digits can't simply be
        // gathered in one and negated.
        QTest::newRow("smallest") << QByteArray("-9223372036854775808") << true;
        // The digits before the point already overflow, yet the text is a valid real. It has to be
        // left for readValue(), not refused.
        QTest::newRow("past the largest") << QByteArray("9223372036854775808.5") << false;
        QTest::newRow("whole real") << QByteArray("12.0") << false;
        QTest::newRow("exponent") << QByteArray("1e2") << false;
        QTest::newRow("a text of digits") << QByteArray("\"3\"") << false;
        QTest::newRow("a flag") << QByteArray("true") << false;
        QTest::newRow("a list") << QByteArray("[1]") << false;
    }
    void integersReadWhenPlain() {
        QFETCH(QByteArray, text);
        QFETCH(bool, read);
        JsonPullReader reader(text);
        const std::optional<qint64> integer = reader.readInteger();
        QCOMPARE(integer.has_value(), read);
        if (integer) {
            QCOMPARE(QJsonValue(*integer), qtValue(text));
        } else {
            // Works only if the failed attempt moved nothing. Had "12" of "12.0" been consumed,
            // readValue() would start at ".0".
            QCOMPARE(reader.readValue(), qtValue(text));
        }
        reader.finish();
    }

    // Walks one document in reading order. beginObject() and beginArray() step inside, and
    // nextKey() and nextElement() move to the next entry or return false at the end. Each value is
    // read or skipped before the next step.
    void walkingObjectsAndArrays() {
        const QByteArray text =
            R"({"n\u0061me" : "x", "list":[ 1 , "t\u0077o", "three" ], "doc" : { "a" : [ 1, 2 ] } , "last":null})";
        JsonPullReader reader(text);
        // peek() only looks: beginObject() still finds the object after it.
        QCOMPARE(reader.peek(), JsonPullReader::Kind::Object);
        reader.beginObject();
        QVERIFY(reader.nextKey());
        QCOMPARE(reader.key().toByteArray(), QByteArray("name")); // escapes in a name decoded
        QCOMPARE(reader.readString(), QStringLiteral("x"));
        QVERIFY(reader.nextKey());
        QCOMPARE(reader.keyString(), QStringLiteral("list"));
        reader.beginArray();
        QVERIFY(reader.nextElement());
        QCOMPARE(reader.peek(), JsonPullReader::Kind::Number);
        QCOMPARE(reader.readValue(), QJsonValue(1));
        QVERIFY(reader.nextElement());
        QCOMPARE(reader.readStringUtf8().toByteArray(), QByteArray("two")); // escapes decoded here too
        QVERIFY(reader.nextElement());
        QCOMPARE(reader.readString(), QStringLiteral("three"));
        // This false also leaves the array, so the nextKey() after it continues in the outer
        // object.
        QVERIFY(!reader.nextElement());
        QVERIFY(reader.nextKey());
        // A value's text exactly as the document holds it, inner spacing and all.
        QCOMPARE(reader.rawValue().toByteArray(), QByteArray(R"({ "a" : [ 1, 2 ] })"));
        QVERIFY(reader.nextKey());
        QCOMPARE(reader.peek(), JsonPullReader::Kind::Null);
        reader.skipValue();
        QVERIFY(!reader.nextKey());
        reader.finish();
    }

    // Asking for the wrong kind throws; nothing is converted or skipped to make the call fit.
    void aCallThatDoesNotFitIsRefused() {
        const QByteArray text = R"({"a":[1]})";
        JsonPullReader reader(text);
        QVERIFY_THROWS_EXCEPTION(JsonReadError, reader.beginArray());
        // Starts over with a fresh reader, so nothing here depends on the state a reader is in
        // after it has thrown.
        JsonPullReader strings(text);
        strings.beginObject();
        QVERIFY(strings.nextKey());
        QVERIFY_THROWS_EXCEPTION(JsonReadError, strings.readString());
    }
};

} // namespace

PELLORIN_TEST_GUILESS_MAIN(TestJsonPullReader)
#include "test_json_pull_reader.moc"
