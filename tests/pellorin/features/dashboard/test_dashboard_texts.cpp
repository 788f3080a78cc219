// How the dashboard writes money, dates and numbers.

#include "features/dashboard/presentation/dashboard_texts.h"

#include "test_registry.h"

#include <functional>

using namespace pellorin;
using namespace pellorin::dashboard;

namespace {

using DashboardTextFormat = std::function<QString(double)>;

// Pins down the exact texts the dashboard shows for amounts, dates and job numbers. Amounts run
// through a table in which each row names a format, and `amountTexts` looks that name up in a map
// of functions, so a new format needs an entry there as well as its rows. Dates and job numbers
// are checked directly, including the words shown when a value is missing.
class TestDashboardTexts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void amountTexts_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("expected");
        QTest::newRow("exact grouped") << "exact" << 1234.5 << "GBP 1,234.50";
        // Rounding carries into the next digit: .899 becomes .90.
        QTest::newRow("exact millions rounded") << "exact" << 1234567.899 << "GBP 1,234,567.90";
        QTest::newRow("exact negative sign before the symbol") << "exact" << -1234.5 << "-GBP 1,234.50";
        // Zero reads as a missing amount in this format only; the signed format below writes the
        // same zero as GBP 0.00, without a plus.
        QTest::newRow("money zero is not set") << "money" << 0.0 << "Not set";
        QTest::newRow("money non-zero") << "money" << 20.0 << "GBP 20.00";
        QTest::newRow("signed zero") << "signed" << 0.0 << "GBP 0.00";
        QTest::newRow("signed positive") << "signed" << 1234.5 << "+GBP 1,234.50";
        QTest::newRow("signed negative") << "signed" << -20.0 << "-GBP 20.00";
        QTest::newRow("number whole") << "number" << 12.0 << "12";
        // A whole number is written bare, anything else with two decimals, so 12.5 becomes 12.50.
        QTest::newRow("number fraction") << "number" << 12.5 << "12.50";
        QTest::newRow("number small fraction") << "number" << 2.5 << "2.50";
        QTest::newRow("compact millions") << "compact" << 1234567.0 << "£1.23m";
        QTest::newRow("compact precise millions") << "precise" << 1234567.0 << "£1.235m";
        QTest::newRow("compact thousands") << "compact" << 250000.0 << "£250k";
        QTest::newRow("compact thousands rounded") << "compact" << 12345.0 << "£12k";
        QTest::newRow("compact precise thousands") << "precise" << 12345.0 << "£12.3k";
        QTest::newRow("compact below a thousand") << "compact" << 950.0 << "£950";
        QTest::newRow("compact negative keeps its sign after the pound") << "compact" << -12345.0 << "£-12k";
        // The unit is chosen from the amount before rounding: 999999 is below a million, so it is
        // divided by 1000 to 999.999 and rounds to 1000k, not to £1.00m.
        QTest::newRow("compact threshold before rounding") << "compact" << 999999.0 << "£1000k";
        QTest::newRow("compact precise threshold before rounding") << "precise" << 999999.0 << "£1000.0k";
        QTest::newRow("compact one million") << "compact" << 1000000.0 << "£1.00m";
        QTest::newRow("compact zero") << "compact" << 0.0 << "£0";
        // 2500 is exactly 2.5 thousand. Rounding halves to the even digit would give £2k here.
        QTest::newRow("compact half rounds away from zero") << "compact" << 2500.0 << "£3k";
        QTest::newRow("compact number whole") << "compactNumber" << 7.0 << "7";
        QTest::newRow("compact number one decimal") << "compactNumber" << 2.46 << "2.5";
    }
    void amountTexts() {
        QFETCH(QString, format);
        QFETCH(double, amount);
        QFETCH(QString, expected);
        const QHash<QString, DashboardTextFormat> formats{
            {"exact", dashboard_texts::moneyExact},           {"money", dashboard_texts::money},
            {"signed", dashboard_texts::moneySigned},         {"number", dashboard_texts::number},
            {"compact", dashboard_texts::compactMoney},       {"precise", dashboard_texts::compactMoneyPrecise},
            {"compactNumber", dashboard_texts::compactNumber}};
        // Checked first because a QHash gives an empty function for an unknown name, and calling
        // that would throw instead of failing the row cleanly.
        QVERIFY(formats.contains(format));
        QCOMPARE(formats.value(format)(amount), expected);
    }

    void datesAndJobNumbers() {
        QCOMPARE(dashboard_texts::date(QDate(2026, 3, 5)), QStringLiteral("5 Mar 2026"));
        QCOMPARE(dashboard_texts::date(QDate(2026, 12, 25)), QStringLiteral("25 Dec 2026"));
        QCOMPARE(dashboard_texts::date(std::nullopt), QStringLiteral("Not set"));

        Project project;
        // A job number of spaces only counts as missing and gives the same text as one that is not
        // set.
        project.jobNumber = QStringLiteral("   ");
        QCOMPARE(dashboard_texts::displayJobNumber(project), QStringLiteral("TBC"));
        project.jobNumber.reset();
        QCOMPARE(dashboard_texts::displayJobNumber(project), QStringLiteral("TBC"));
        // Spaces around a real job number are trimmed for display.
        project.jobNumber = QStringLiteral("  J-104 ");
        QCOMPARE(dashboard_texts::displayJobNumber(project), QStringLiteral("J-104"));
    }
};

} // namespace

PELLORIN_TEST_GUILESS_MAIN(TestDashboardTexts)
#include "test_dashboard_texts.moc"
