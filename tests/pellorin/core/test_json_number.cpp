/*
 * Checks how a JSON value is read as a real number, as a 64-bit whole number and as an int. The
 * two table-driven tests each have a _data slot that fills the rows, and QtTest then runs the slot
 * of the same name once for each row. Both bodies first compare the optional form of the reader
 * with the row, then call the form that takes a fallback on the same input, so the two forms
 * cannot drift apart. The other tests tie the row readers to one of the whole-number rules and
 * check the narrowing to int at its two limits.
 */
#include "core/values/json_number.h"
#include "core/values/row_reader.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cmath>
#include <limits>

#include "test_registry.h"

using namespace pellorin;

// QtTest stores table cells by metatype, so both types must be known to the metatype system for
// addColumn and QFETCH to carry them.
Q_DECLARE_METATYPE(pellorin::NumberText)
Q_DECLARE_METATYPE(pellorin::Fraction)

namespace {

// Undefined is what QJsonObject gives for a key it does not hold, while Null is an explicit null
// in the JSON. Both must read as no number. The null also marks "none" in the expected column, so
// one QJsonValue column can hold either a number or its absence.
const QJsonValue missing(QJsonValue::Undefined);
const QJsonValue none(QJsonValue::Null);

} // namespace

// Each row is worked by hand from the rule's contract; where two readers of the app read one value
// differently (text "12.5" as a whole number, "inf", "1,250"), the rows sit side by side so a rule
// drifting towards another shows.
class TestJsonNumber : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsReals_data() {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<NumberText>("rule");
        QTest::addColumn<QJsonValue>("expected"); // null for none
        const double inf = std::numeric_limits<double>::infinity();

        // What no rule reads.
        QTest::newRow("missing") << missing << NumberText::plain << none;
        QTest::newRow("null") << none << NumberText::amount << none;
        // A flag is not a number: false must give none, not 0. Likewise a list holding a single
        // number is not unwrapped.
        QTest::newRow("flag") << QJsonValue(false) << NumberText::amount << none;
        QTest::newRow("list of a number") << QJsonValue(QJsonArray{1}) << NumberText::amount << none;
        QTest::newRow("map") << QJsonValue(QJsonObject{{"a", 1}}) << NumberText::plain << none;
        // The text rule governs strings only. A JSON number is read even when text is refused.
        QTest::newRow("number under any rule") << QJsonValue(7.25) << NumberText::refused << QJsonValue(7.25);

        // Text refused.
        QTest::newRow("refused text") << QJsonValue("12") << NumberText::refused << none;

        // Whole text only.
        QTest::newRow("whole text") << QJsonValue(" -3 ") << NumberText::whole << QJsonValue(-3);
        QTest::newRow("whole text of a real") << QJsonValue("12.5") << NumberText::whole << none;
        QTest::newRow("whole text is not hex") << QJsonValue("0x1F") << NumberText::whole << none;
        QTest::newRow("hex") << QJsonValue("0x1F") << NumberText::wholeOrHex << QJsonValue(31);
        // Detecting the base as C does would take the leading zero for octal and give 5 * 8 + 5 =
        // 45. Only the 0x prefix changes the base.
        QTest::newRow("leading zero not octal") << QJsonValue("055") << NumberText::wholeOrHex << QJsonValue(55);

        // Plain and finite text: C-locale numbers, infinities kept or refused.
        QTest::newRow("plain real") << QJsonValue(" 2.5 ") << NumberText::plain << QJsonValue(2.5);
        QTest::newRow("plain exponent") << QJsonValue("1e3") << NumberText::plain << QJsonValue(1000);
        // The infinity lives only in the QJsonValue in memory, since JSON has no way to write one.
        QTest::newRow("plain infinity") << QJsonValue("inf") << NumberText::plain << QJsonValue(inf);
        QTest::newRow("finite infinity") << QJsonValue("inf") << NumberText::finite << none;
        // The comma makes the whole text unreadable here; reading does not stop after the 1. Under
        // the grouped rule below, the same text gives 1250.
        QTest::newRow("plain comma") << QJsonValue("1,250") << NumberText::finite << none;
        QTest::newRow("plain words") << QJsonValue("two") << NumberText::plain << none;
        QTest::newRow("plain empty") << QJsonValue("") << NumberText::plain << none;

        // Grouped: commas dropped first.
        QTest::newRow("thousands comma") << QJsonValue("1,250") << NumberText::grouped << QJsonValue(1250);
        QTest::newRow("grouped real") << QJsonValue("1,250.75") << NumberText::grouped << QJsonValue(1250.75);
        QTest::newRow("grouped blanks") << QJsonValue(" 2.5 ") << NumberText::grouped << QJsonValue(2.5);
        // Only commas are dropped, so the pound sign stays in front of 1250 and the text is no
        // number. The amount rule reads such text.
        QTest::newRow("grouped currency") << QJsonValue("£1,250") << NumberText::grouped << none;
        QTest::newRow("grouped infinity") << QJsonValue("inf") << NumberText::grouped << none;

        // Amount: digits, points and minus signs only.
        QTest::newRow("money text") << QJsonValue("£1,250,000.50") << NumberText::amount << QJsonValue(1250000.5);
        QTest::newRow("negative money") << QJsonValue("-£40") << NumberText::amount << QJsonValue(-40);
        // A minus sign is kept where it stands, so this stays 12-3 and gives none, neither 123 nor
        // 9. In "-£40" the sign ends up in front of the digits and counts.
        QTest::newRow("dash inside") << QJsonValue("12-3") << NumberText::amount << none;
        QTest::newRow("two dashes") << QJsonValue("--5") << NumberText::amount << none;
        QTest::newRow("placeholder") << QJsonValue("TBC") << NumberText::amount << none;
        QTest::newRow("empty amount") << QJsonValue("") << NumberText::amount << none;
        QTest::newRow("point first") << QJsonValue(".5") << NumberText::amount << QJsonValue(0.5);
        QTest::newRow("minus point first") << QJsonValue("-.5") << NumberText::amount << QJsonValue(-0.5);
        QTest::newRow("point last") << QJsonValue("£1.") << NumberText::amount << QJsonValue(1);
        QTest::newRow("two points") << QJsonValue("1.2.3") << NumberText::amount << none;
        QTest::newRow("point alone") << QJsonValue(".") << NumberText::amount << none;
        QTest::newRow("spaced point") << QJsonValue("1 . 5") << NumberText::amount << QJsonValue(1.5);
        // U+0663 is a digit in Unicode but not one of 0 to 9. It is skipped like the blank, so 12
        // and 4 join to 124.
        QTest::newRow("other digits passed over")
            << QJsonValue(QString::fromUtf8("12\u0663 4")) << NumberText::amount << QJsonValue(124);
        // The e is dropped and the digits close up to 15. The plain rule would read an exponent
        // here, as its 1e3 row shows.
        QTest::newRow("letters passed over") << QJsonValue("1e5") << NumberText::amount << QJsonValue(15);
        QTest::newRow("unit passed over") << QJsonValue("12 days") << NumberText::amount << QJsonValue(12);
        // Forty digits overflow any 64-bit integer, so the digits cannot be gathered in one. The
        // expected value is the same number at double precision.
        QTest::newRow("forty digits") << QJsonValue("1234567890123456789012345678901234567890") << NumberText::amount
                                      << QJsonValue(1.2345678901234568e39);
        QTest::newRow("long fraction") << QJsonValue("0.1000000000000000000000000000000000001") << NumberText::amount
                                       << QJsonValue(0.1);
    }
    void readsReals() {
        QFETCH(QJsonValue, value);
        QFETCH(NumberText, rule);
        QFETCH(QJsonValue, expected);
        const std::optional<double> read = jsonReal(value, rule);
        QCOMPARE(read.has_value(), !expected.isNull());
        // The check above has already ended the row if a value is present where none is expected,
        // so inside this branch the expected value is a real number.
        if (read) {
            QCOMPARE(*read, expected.toDouble());
        }
        // The fallback form gives the fallback exactly where the optional form gives none.
        QCOMPARE(jsonReal(value, -99.5, rule), read.value_or(-99.5));
    }

    // The expected column is qint64 because a double could not hold 9007199254740993. Zero is a
    // valid result, so a separate flag says whether anything was read; rows without a result carry
    // 0 to match value_or(0) in the test.
    void readsWholeNumbers_data() {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<Fraction>("fraction");
        QTest::addColumn<NumberText>("rule");
        QTest::addColumn<qint64>("expected");
        QTest::addColumn<bool>("read"); // false: none

        QTest::newRow("whole") << QJsonValue(42) << Fraction::refused << NumberText::refused << qint64(42) << true;
        QTest::newRow("half up") << QJsonValue(2.5) << Fraction::rounded << NumberText::whole << qint64(3) << true;
        // Halves go away from zero. Adding 0.5 and taking the floor would give -2 here.
        QTest::newRow("half down away from zero")
            << QJsonValue(-2.5) << Fraction::rounded << NumberText::whole << qint64(-3) << true;
        QTest::newRow("real cut toward zero")
            << QJsonValue(7.9) << Fraction::truncated << NumberText::whole << qint64(7) << true;
        // Taking the floor would give -8; the cut drops the fraction on either side of zero.
        QTest::newRow("negative real cut toward zero")
            << QJsonValue(-7.9) << Fraction::truncated << NumberText::whole << qint64(-7) << true;
        QTest::newRow("fraction refused")
            << QJsonValue(2.5) << Fraction::refused << NumberText::whole << qint64(0) << false;
        // The largest qint64 is 9223372036854775807, about 9.22e18. Converting a double beyond it
        // is undefined in C++, so the range has to be checked before the conversion.
        QTest::newRow("past the 64-bit range")
            << QJsonValue(9.3e18) << Fraction::truncated << NumberText::whole << qint64(0) << false;
        QTest::newRow("just inside the range")
            << QJsonValue(9.1e18) << Fraction::refused << NumberText::whole << qint64(9100000000000000000LL) << true;

        // Whole text: trimmed decimal digits, read exactly past 2^53.
        QTest::newRow("text with blanks")
            << QJsonValue("  12 ") << Fraction::truncated << NumberText::whole << qint64(12) << true;
        QTest::newRow("signed text") << QJsonValue("+4") << Fraction::truncated << NumberText::whole << qint64(4)
                                     << true;
        // This is 2^53 + 1. Going through a double would turn it into 9007199254740992, so whole
        // text has to be parsed as an integer.
        QTest::newRow("exact past 2^53") << QJsonValue("9007199254740993") << Fraction::rounded << NumberText::whole
                                         << qint64(9007199254740993LL) << true;
        // The text rule decides before the fraction rule: whole text with a fraction is refused,
        // not cut to 12. Under the finite rule, "12.7" further down does become 12.
        QTest::newRow("text of a real") << QJsonValue("12.5") << Fraction::truncated << NumberText::whole << qint64(0)
                                        << false;
        QTest::newRow("text with unit") << QJsonValue("12 months") << Fraction::truncated << NumberText::whole
                                        << qint64(0) << false;
        QTest::newRow("words") << QJsonValue("twelve") << Fraction::truncated << NumberText::whole << qint64(0)
                               << false;
        QTest::newRow("text refused") << QJsonValue("12") << Fraction::refused << NumberText::refused << qint64(0)
                                      << false;
        QTest::newRow("hex text") << QJsonValue(" -0x10 ") << Fraction::rounded << NumberText::wholeOrHex << qint64(-16)
                                  << true;
        // The sign belongs before the prefix, as in the row above. Stripping 0x and parsing the
        // rest as signed hex would wrongly accept this as -1.
        QTest::newRow("sign after hex prefix")
            << QJsonValue("0x-1") << Fraction::rounded << NumberText::wholeOrHex << qint64(0) << false;

        // A real read from text takes the fraction rule.
        QTest::newRow("real text truncated")
            << QJsonValue("12.7") << Fraction::truncated << NumberText::finite << qint64(12) << true;
        QTest::newRow("real text rounded")
            << QJsonValue("12.5") << Fraction::rounded << NumberText::finite << qint64(13) << true;
        // The plain rule does read the text, as infinity, but no qint64 can hold that, so the
        // result is none.
        QTest::newRow("infinite text") << QJsonValue("inf") << Fraction::truncated << NumberText::plain << qint64(0)
                                       << false;

        QTest::newRow("missing") << missing << Fraction::truncated << NumberText::whole << qint64(0) << false;
        QTest::newRow("flag") << QJsonValue(true) << Fraction::truncated << NumberText::whole << qint64(0) << false;
    }
    void readsWholeNumbers() {
        QFETCH(QJsonValue, value);
        QFETCH(Fraction, fraction);
        QFETCH(NumberText, rule);
        QFETCH(qint64, expected);
        QFETCH(bool, read);
        const std::optional<qint64> whole = jsonWhole(value, fraction, rule);
        QCOMPARE(whole.has_value(), read);
        QCOMPARE(whole.value_or(0), expected);
        // No row that reads a number expects -1, so a fallback cannot pass for a real result.
        QCOMPARE(jsonWhole(value, -1, fraction, rule), read ? expected : qint64(-1));
    }

    // The loose-document readers are the rounded, hex-accepting whole rule.
    void tolerantIntIsTheLooseWholeRule() {
        QCOMPARE(rows::tolerantIntOrNull(QJsonValue(2.5)), std::optional<qint64>(3));
        QCOMPARE(rows::tolerantIntOrNull(QJsonValue(" 0x1F ")), std::optional<qint64>(31));
        // A real with a fraction is rounded, but text with a fraction is refused, even by the
        // tolerant reader.
        QCOMPARE(rows::tolerantIntOrNull(QJsonValue("12.5")), std::nullopt);
        QCOMPARE(rows::tolerantInt(QJsonValue(QJsonValue::Null)), qint64(0));
    }

    void narrowsToInt() {
        QCOMPARE(intRange(qint64(std::numeric_limits<int>::max())),
                 std::optional<int>(std::numeric_limits<int>::max()));
        QCOMPARE(intRange(qint64(std::numeric_limits<int>::min())),
                 std::optional<int>(std::numeric_limits<int>::min()));
        // The limit is widened to qint64 before the 1 is added; in int the sum itself would
        // overflow. One step past either limit gives none and does not wrap.
        QCOMPARE(intRange(qint64(std::numeric_limits<int>::max()) + 1), std::nullopt);
        QCOMPARE(intRange(qint64(std::numeric_limits<int>::min()) - 1), std::nullopt);
        // None passes through, so the result of an optional whole-number reader can be handed
        // straight on.
        QCOMPARE(intRange(std::nullopt), std::nullopt);
    }
};

// The class is declared in a .cpp file, so the moc output is included after it, where the full
// class is visible.
PELLORIN_TEST_GUILESS_MAIN(TestJsonNumber)
#include "test_json_number.moc"
