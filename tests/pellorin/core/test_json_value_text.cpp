/*
 * Checks the texts a JSON value is turned into: the full form, the scalar form that leaves lists
 * and maps empty, the optional form that keeps an absent value apart from an empty text, and the
 * trimmed form. The same functions are given plain QJsonValues, values taken from a row's stored
 * columns and QCborValues that keep the kind of each number, and all must agree. Number text is
 * also compared with what Qt's JSON writer produces, over fixed and random values. The default
 * locale is changed before the first test, so every test runs under it.
 */
#include "core/values/canonical_json.h"
#include "core/values/json_value_text.h"
#include "core/values/row_columns.h"
#include "core/values/row_reader.h"

#include <QCborArray>
#include <QCborMap>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

#include <cmath>
#include <limits>

#include "test_registry.h"

using namespace pellorin;

namespace {

// What Qt's JSON writer stores for a value, taken out of the list it has to be written in.
QString writtenJson(const QJsonValue &value) {
    const QByteArray listed = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // Drops the bracket at each end, so [0.5] becomes 0.5.
    return QString::fromUtf8(listed.mid(1, listed.size() - 2));
}

} // namespace

class TestJsonValueText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QtTest calls this slot once, before all the others. The default locale holds for the whole
    // process, and text made through it would show 1250.5 as 1250,5.
    void initTestCase() {
        // A machine locale with a decimal comma, so that a number written through it shows.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }

    // The two text columns differ only in the list and map rows, where the scalar form is empty.
    void textOfEachKind_data() {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("scalar"); // jsonScalarText
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double infinity = std::numeric_limits<double>::infinity();
        QTest::newRow("text as it is, spaces kept") << QJsonValue(" Bay 4 ") << " Bay 4 "
                                                    << " Bay 4 ";
        QTest::newRow("empty text") << QJsonValue("") << ""
                                    << "";
        QTest::newRow("blank text kept") << QJsonValue(" \t") << " \t"
                                         << " \t";
        QTest::newRow("true") << QJsonValue(true) << "true"
                              << "true";
        QTest::newRow("false") << QJsonValue(false) << "false"
                               << "false";
        // Null and undefined give the same empty text as an empty string, so these two forms
        // cannot tell them apart. A caller that needs the difference has rows::textForm.
        QTest::newRow("null") << QJsonValue() << ""
                              << "";
        QTest::newRow("undefined") << QJsonValue(QJsonValue::Undefined) << ""
                                   << "";
        QTest::newRow("integer") << QJsonValue(qint64(-42)) << "-42"
                                 << "-42";
        QTest::newRow("whole real without .0") << QJsonValue(100.0) << "100"
                                               << "100";
        // The sign of negative zero is dropped.
        QTest::newRow("negative zero") << QJsonValue(-0.0) << "0"
                                       << "0";
        QTest::newRow("seven-digit whole real, not 1.23457e+06") << QJsonValue(1234567.0) << "1234567"
                                                                 << "1234567";
        QTest::newRow("tenth, not 0.10000000000000001") << QJsonValue(0.1) << "0.1"
                                                        << "0.1";
        QTest::newRow("pounds and pence") << QJsonValue(1250.5) << "1250.5"
                                          << "1250.5";
        // Sixteen digits are enough to read back the same double, so no seventeenth is written.
        QTest::newRow("long fraction, shortest round trip") << QJsonValue(2.0 / 3) << "0.6666666666666666"
                                                            << "0.6666666666666666";
        QTest::newRow("large with fraction, no exponent") << QJsonValue(123456789.5) << "123456789.5"
                                                          << "123456789.5";
        QTest::newRow("whole real just below 2^53 as digits, not 9.005e+15")
            << QJsonValue(9005000000000000.0) << "9005000000000000"
            << "9005000000000000";
        QTest::newRow("2^53, the last exact whole") << QJsonValue(9007199254740992.0) << "9007199254740992"
                                                    << "9007199254740992";
        QTest::newRow("past 2^53, shortest form needs every digit")
            << QJsonValue(9007199254740994.0) << "9007199254740994"
            << "9007199254740994";
        // Up to 2^53 a whole real is written out in digits. Beyond that the shortest form wins:
        // 9.5e15 needs two significant digits and gets an exponent, while 9007199254740994 in the
        // row above needs all sixteen and stays as digits.
        QTest::newRow("past 2^53, shortest form with exponent") << QJsonValue(9.5e15) << "9.5e+15"
                                                                << "9.5e+15";
        QTest::newRow("1e16") << QJsonValue(1e16) << "1e+16"
                              << "1e+16";
        QTest::newRow("tiny") << QJsonValue(0.000001) << "1e-06"
                              << "1e-06";
        // These give an empty text, unlike Qt's JSON writer, which writes null for them. The
        // random comparison further down therefore uses finite numbers only.
        QTest::newRow("NaN") << QJsonValue(nan) << ""
                             << "";
        QTest::newRow("infinity") << QJsonValue(-infinity) << ""
                                  << "";
        QTest::newRow("list as compact JSON") << QJsonValue(QJsonArray{1, 2.5, "a"}) << R"([1,2.5,"a"])"
                                              << "";
        // A null inside a map is written as null, although a null on its own gives an empty text.
        QTest::newRow("map as compact JSON, keys sorted")
            << QJsonValue(QJsonObject{{"b", 1}, {"a", QJsonValue()}}) << R"({"a":null,"b":1})"
            << "";
    }

    void textOfEachKind() {
        QFETCH(QJsonValue, value);
        QFETCH(QString, text);
        QFETCH(QString, scalar);
        QCOMPARE(jsonValueText(value), text);
        QCOMPARE(jsonScalarText(value), scalar);
        // The optional form keeps an absent value apart from an empty text; the rest is the same.
        const bool absent = value.isNull() || value.isUndefined();
        // NaN and the infinities are not absent: the optional form does hold a value for them, and
        // that value is the empty text.
        QCOMPARE(rows::textForm(value).has_value(), !absent);
        QCOMPARE(rows::textForm(value).value_or(QStringLiteral("-")), absent ? QStringLiteral("-") : text);
        // The same value left where its row stores it reads the same.
        static const rows::ColumnSet columns{"v"};
        // Inserting an undefined value into a QJsonObject leaves the key out, so for that row the
        // column is missing altogether. The row is a named local so that it lives as long as the
        // stored values taken from it.
        const QJsonObject row{{"v", value}};
        const rows::StoredValues stored = columns.stored(row);
        // A column the row does not have must read as empty text in both forms, just like an
        // undefined value.
        QCOMPARE(jsonValueText(stored[0]), value.isUndefined() ? QString() : text);
        QCOMPARE(jsonScalarText(stored[0]), value.isUndefined() ? QString() : scalar);
    }

    // A number reads as the JSON writer stores it, so a stored number's text is the stored text.
    void numberTextIsTheWrittenJson() {
        // Fixed values at the edges: zero, both signs, a half, the negative end of the exact whole
        // range, and the largest and smallest positive doubles.
        QList<double> numbers{0,
                              1,
                              -1,
                              0.5,
                              1e15,
                              1e21,
                              1e-7,
                              4503599627370496.5,
                              -9007199254740992.0,
                              std::numeric_limits<double>::max(),
                              std::numeric_limits<double>::denorm_min()};
        // The fixed seed gives the same numbers on every run, so a failure can be repeated.
        QRandomGenerator random(77);
        for (int i = 0; i < 2000; ++i) {
            // The upper bound is exclusive, so the scale runs from -12 to 19 and the numbers reach
            // about 5e18 in size. That covers both sides of 2^53, where the form of whole numbers
            // changes.
            const int scale = random.bounded(-12, 20);
            const double number = (random.generateDouble() - 0.5) * std::pow(10.0, scale);
            // Each number is also added rounded, since random fractions would seldom be whole.
            // Rounding a tiny negative number gives negative zero, which passes as well because
            // -0.0 == 0.0.
            numbers << number << std::round(number);
        }
        for (const double number : numbers) {
            const QString text = jsonNumberText(number);
            QVERIFY2(text == writtenJson(QJsonValue(number)), qPrintable(text));
            QVERIFY2(text.toDouble() == number, qPrintable(text)); // and reads back as the same number
        }
    }

    void kindedValues_data() {
        QTest::addColumn<QByteArray>("json"); // one value, read keeping each number's kind
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("scalar");
        QTest::newRow("integer") << QByteArray("100") << "100"
                                 << "100";
        // The parser keeps this as a real and the 100 above as an integer; the text must not show
        // the difference.
        QTest::newRow("whole real reads like the integer") << QByteArray("100.0") << "100"
                                                           << "100";
        QTest::newRow("real") << QByteArray("12.25") << "12.25"
                              << "12.25";
        // This is 2^60 + 1. As a double it would come out as 1152921504606846976, so an integer
        // must be written from its own digits.
        QTest::newRow("integer past 2^53 keeps its digits")
            << QByteArray("1152921504606846977") << "1152921504606846977"
            << "1152921504606846977";
        QTest::newRow("text") << QByteArray(R"("RFI 12")") << "RFI 12"
                              << "RFI 12";
        QTest::newRow("flag") << QByteArray("false") << "false"
                              << "false";
        QTest::newRow("null") << QByteArray("null") << ""
                              << "";
        // Inside a container a whole real also loses its .0, and the keys come out sorted.
        QTest::newRow("map in its plain form") << QByteArray(R"({"b":2.0,"a":[1.5]})") << R"({"a":[1.5],"b":2})"
                                               << "";
    }

    void kindedValues() {
        QFETCH(QByteArray, json);
        QFETCH(QString, text);
        QFETCH(QString, scalar);
        // The value is wrapped in a list for parsing and taken out again as item 0. The result is
        // checked before use because parsing may give none.
        const std::optional<QCborValue> list = parseKindedJson("[" + json + "]");
        QVERIFY(list && list->isArray());
        const QCborValue value = list->toArray().at(0);
        QCOMPARE(jsonValueText(value), text);
        QCOMPARE(jsonScalarText(value), scalar);
        // Only null needs checking here, because an item read from JSON text is never undefined.
        QCOMPARE(rows::textForm(value).value_or(QStringLiteral("-")), value.isNull() ? QStringLiteral("-") : text);
    }

    // A kinded value read from a map: a missing member, null and a failed decode are none; an
    // empty text is a value.
    void kindedTextFormKeepsAbsentApart_data() {
        QTest::addColumn<QCborValue>("value");
        QTest::addColumn<QString>("text"); // "-": none
        const QCborMap map{{QStringLiteral("empty"), QString()}};
        // QCborMap gives an undefined value for a key it does not hold, so this row covers
        // absence, not an explicit null.
        QTest::newRow("missing member") << map.value(QStringLiteral("other")) << "-";
        QTest::newRow("null") << QCborValue(QCborValue::Null) << "-";
        QTest::newRow("invalid") << QCborValue(QCborValue::Invalid) << "-";
        QTest::newRow("empty text") << map.value(QStringLiteral("empty")) << "";
        QTest::newRow("integer") << QCborValue(qint64(7)) << "7";
        QTest::newRow("whole real") << QCborValue(7.0) << "7";
        QTest::newRow("flag") << QCborValue(false) << "false";
    }

    void kindedTextFormKeepsAbsentApart() {
        QFETCH(QCborValue, value);
        QFETCH(QString, text);
        // The "-" stands for none. No row has it as its real text, so one comparison checks both
        // the presence and the content.
        QCOMPARE(rows::textForm(value).value_or(QStringLiteral("-")), text);
    }

    void trimmedTextIsNoneWhenBlank_data() {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("text"); // "-": none
        QTest::newRow("padded text") << QJsonValue("  Acme Build \n") << "Acme Build";
        QTest::newRow("inner spaces kept") << QJsonValue(" Bay  4 ") << "Bay  4";
        // Whether there is a value is decided after trimming: nothing is left of this text, so it
        // is none and not an empty string.
        QTest::newRow("blank text") << QJsonValue(" \t ") << "-";
        QTest::newRow("null") << QJsonValue() << "-";
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << "-";
        QTest::newRow("zero is a value") << QJsonValue(0) << "0";
        // The test is on the text and not on whether the value is empty or false: an empty list
        // has the text [], which is not blank. Zero and false are kept for the same reason.
        QTest::newRow("empty list is a value") << QJsonValue(QJsonArray()) << "[]";
        QTest::newRow("false is a value") << QJsonValue(false) << "false";
        QTest::newRow("number as written") << QJsonValue(12.5) << "12.5";
    }

    void trimmedTextIsNoneWhenBlank() {
        QFETCH(QJsonValue, value);
        QFETCH(QString, text);
        const std::optional<QString> trimmed = trimmedJsonText(value);
        QCOMPARE(trimmed.value_or(QStringLiteral("-")), text);
    }
};

PELLORIN_TEST_GUILESS_MAIN(TestJsonValueText)
#include "test_json_value_text.moc"
