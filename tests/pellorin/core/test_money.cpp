// Money in whole pence: decimal text, floats and stored pounds/pence pairs to pence, and the rounded
// ratio product.

#include "core/values/money.h"

#include <QElapsedTimer>

#include <charconv>
#include <cmath>
#include <limits>

#include "test_registry.h"

using namespace pellorin;

namespace {

constexpr qint64 moneyTestMax = std::numeric_limits<qint64>::max();
constexpr qint64 moneyTestMin = std::numeric_limits<qint64>::min();

class TestMoney : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void penceFromText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("pence");
        QTest::newRow("thousands and half up") << "1,234.565" << qint64(123457);
        QTest::newRow("negative half away from zero") << "-12.345" << qint64(-1235);
        QTest::newRow("pound sign dropped") << QStringLiteral("\u00a3-12.345") << qint64(-1235);
        QTest::newRow("brackets are no sign") << "(50.00)" << qint64(5000);
        QTest::newRow("rounds into pounds") << "0.995" << qint64(100);
        QTest::newRow("negative below half a penny") << "-0.004" << qint64(0);
        QTest::newRow("digits past the third ignored") << "12.3449" << qint64(1234);
        QTest::newRow("comma is never a decimal point") << "1,5" << qint64(1500);
        QTest::newRow("leading point") << ".5" << qint64(50);
        QTest::newRow("trailing point") << "5." << qint64(500);
        QTest::newRow("plus sign") << "+7" << qint64(700);
        QTest::newRow("exponent") << "1.5e2" << qint64(15000);
        QTest::newRow("capital exponent") << "1.234E1" << qint64(1234);
        QTest::newRow("negative exponent rounds up") << "5e-3" << qint64(1);
        QTest::newRow("negative amount, negative exponent") << "-5e-3" << qint64(-1);
        QTest::newRow("exponent without digits") << "e5" << qint64(0);
        QTest::newRow("exponent without power") << "5e" << qint64(0);
        QTest::newRow("two points") << "1.2.3" << qint64(0);
        QTest::newRow("minus inside") << "1-2" << qint64(0);
        QTest::newRow("empty") << "" << qint64(0);
        QTest::newRow("lone minus") << "-" << qint64(0);
        QTest::newRow("letters") << "abc" << qint64(0);
        QTest::newRow("surrounding spaces") << "  42.10 " << qint64(4210);
        QTest::newRow("thirty nines") << QString(30, u'9') << moneyTestMax;
        QTest::newRow("minus thirty nines") << "-" + QString(30, u'9') << moneyTestMin;
        QTest::newRow("exponent past 64 bits counts as 0") << "1e" + QString(20, u'9') << qint64(100);
        QTest::newRow("most negative exponent fits") << "1e-9223372036854775808" << qint64(0);
        QTest::newRow("one past it counts as 0") << "1e-9223372036854775809" << qint64(100);
        QTest::newRow("huge exponent that fits") << "1e999999999999999999" << moneyTestMax;
        QTest::newRow("huge negative amount") << "-2.5e999999999999999999" << moneyTestMin;
        QTest::newRow("very negative exponent") << "7e-999999999999999999" << qint64(0);
        QTest::newRow("zeros under a huge exponent") << "0.000e999999999999999999" << qint64(0);
        QTest::newRow("largest amount exactly") << "92233720368547758.07" << moneyTestMax;
        QTest::newRow("one penny past the largest") << "92233720368547758.08" << moneyTestMax;
        QTest::newRow("smallest amount exactly") << "-92233720368547758.08" << moneyTestMin;
        QTest::newRow("leading zeros") << "000000000000000000000000012.5" << qint64(1250);
    }
    void penceFromText() {
        QFETCH(QString, text);
        QFETCH(qint64, pence);
        QCOMPARE(penceOfText(text), pence);
    }

    // A stored "1e900000000000000000" must neither expand its zeros nor take time; a generous
    // bound still catches an expansion, which would need gigabytes.
    void hugeExponentIsNotExpanded() {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < 1000; ++i) {
            QCOMPARE(penceOfText(u"1e900000000000000000"), moneyTestMax);
        }
        QVERIFY(timer.elapsed() < 5000);
    }

    void penceOfValues_data() {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<qint64>("pence");
        QTest::newRow("0.1 + 0.2") << QJsonValue(0.1 + 0.2) << qint64(30);
        QTest::newRow("10.005 by its shortest text") << QJsonValue(10.005) << qint64(1001);
        QTest::newRow("nan") << QJsonValue(std::nan("")) << qint64(0);
        QTest::newRow("integer counts as pounds") << QJsonValue(12) << qint64(1200);
        QTest::newRow("null") << QJsonValue() << qint64(0);
        QTest::newRow("text") << QJsonValue("1,234.565") << qint64(123457);
        QTest::newRow("boolean") << QJsonValue(true) << qint64(0);
        QTest::newRow("large float in exponent form") << QJsonValue(1e21) << moneyTestMax;
        QTest::newRow("tiny float in exponent form") << QJsonValue(1e-7) << qint64(0);
    }
    void penceOfValues() {
        QFETCH(QJsonValue, value);
        QFETCH(qint64, pence);
        QCOMPARE(penceOf(value), pence);
    }

    void penceOfFloats() {
        QCOMPARE(penceOf(0.1 + 0.2), qint64(30));
        QCOMPARE(penceOf(10.005), qint64(1001));
        QCOMPARE(penceOf(-10.005), qint64(-1001));
        QCOMPARE(penceOf(std::numeric_limits<double>::infinity()), qint64(0));
        QCOMPARE(penceOf(-std::numeric_limits<double>::infinity()), qint64(0));
        QCOMPARE(penceOf(std::nan("")), qint64(0));
        QCOMPARE(penceOf(qint64(5)), qint64(500));
        QCOMPARE(penceOf(-3), qint64(-300));
    }

    // Whole pence are answered without reading text: the answer is still that of the shortest text.
    void penceOfFloatsAgreesWithItsShortestText() {
        QList<double> values{
            0.125,           1234.565, -1234.565, 1.0 / 3, 0.1 + 0.2, 9999999999999.99, -9999999999999.99, 1e13 + 0.5,
            123456789012.34, -0.0,     1e-9,      2.675,   1.005};
        for (qint64 pence = -2000000; pence <= 2000000; pence += 997) {
            values << double(pence) / 100;
        }
        for (const double value : std::as_const(values)) {
            char buffer[64];
            const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
            const QString text = QString::fromLatin1(buffer, int(end - buffer));
            QVERIFY2(penceOf(value) == penceOfText(text), qPrintable(text));
        }
    }

    void storedMoney_data() {
        QTest::addColumn<QJsonValue>("pounds");
        QTest::addColumn<QJsonValue>("twin");
        QTest::addColumn<double>("expected");
        QTest::newRow("pounds alone rounded") << QJsonValue(12.345) << QJsonValue() << 12.35;
        QTest::newRow("integer twin wins") << QJsonValue(99.99) << QJsonValue(1234) << 12.34;
        QTest::newRow("real twin cut towards zero") << QJsonValue(12.345) << QJsonValue(1234.9) << 12.34;
        QTest::newRow("negative real twin cut towards zero") << QJsonValue() << QJsonValue(-1234.9) << -12.34;
        QTest::newRow("text twin of digits") << QJsonValue(12.34) << QJsonValue(" 1234 ") << 12.34;
        QTest::newRow("text twin that is no whole number") << QJsonValue(12.34) << QJsonValue("12.5") << 12.34;
        QTest::newRow("twin kept when pounds disagree") << QJsonValue(1.0) << QJsonValue("-250") << -2.5;
        QTest::newRow("boolean twin ignored") << QJsonValue("7.005") << QJsonValue(true) << 7.01;
        QTest::newRow("neither") << QJsonValue() << QJsonValue() << 0.0;
    }
    void storedMoney() {
        QFETCH(QJsonValue, pounds);
        QFETCH(QJsonValue, twin);
        QFETCH(double, expected);
        QCOMPARE(storedPounds(pounds, twin), expected);
    }

    void ratio_data() {
        QTest::addColumn<qint64>("amount");
        QTest::addColumn<qint64>("ratio");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("half rounds up") << qint64(10001) << qint64(5000) << qint64(5001);
        QTest::newRow("negative amount rounds away") << qint64(-10001) << qint64(5000) << qint64(-5001);
        QTest::newRow("two negatives are positive") << qint64(-3) << qint64(-5000) << qint64(2);
        QTest::newRow("just under half") << qint64(1) << qint64(4999) << qint64(0);
        QTest::newRow("exactly half") << qint64(1) << qint64(5000) << qint64(1);
        QTest::newRow("zero amount") << qint64(0) << qint64(-5000) << qint64(0);
        QTest::newRow("large amount without overflow")
            << qint64(4611686018427387904) << qint64(10000) << qint64(4611686018427387904);
        QTest::newRow("product past 64 bits saturates") << moneyTestMax << qint64(20000) << moneyTestMax;
    }
    void ratio() {
        QFETCH(qint64, amount);
        QFETCH(qint64, ratio);
        QFETCH(qint64, expected);
        QCOMPARE(penceTimesRatio(amount, ratio), expected);
    }
};

} // namespace

PELLORIN_TEST_GUILESS_MAIN(TestMoney)
#include "test_money.moc"
