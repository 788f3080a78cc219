// The written forms of dates, amounts and counts, worked out by hand, with a machine locale that is
// not en-GB so that none of them can lean on it.

#include "core/values/count_text.h"
#include "core/values/date_forms.h"
#include "core/values/money_forms.h"

#include <QLocale>

#include "test_registry.h"

using namespace pellorin;

namespace {

using DateForm = QString (*)(const QDate &);

// Pairs the name a test row carries with the function it stands for. The date rows store the form
// as text, and dateFormNamed turns that text back into a function pointer when the test body runs.
struct NamedDateForm {
    const char *name;
    DateForm form;
};

// This table feeds the lookup in dateFormNamed and the loop at the end of dateForms_data, so a new
// entry gets its invalid-date row without further work. Its name must be spelled in the rows
// exactly as it is here.
const NamedDateForm namedDateForms[] = {
    {"short numeric", formatDateShortNumeric},
    {"numeric full", formatDateNumericFull},
    {"dotted short", formatDateDottedShort},
    {"dotted", formatDateDotted},
    {"medium", formatDateMedium},
    {"medium padded", formatDateMediumPadded},
    {"iso", formatDateIso},
};

// Exact, case-sensitive match on the name. An unknown name gives null, which the caller has to
// check before calling through the result.
DateForm dateFormNamed(const QString &name) {
    for (const auto &entry : namedDateForms) {
        if (name == QLatin1String(entry.name)) {
            return entry.form;
        }
    }
    return nullptr;
}

// Qt Test runs each slot once for every row its _data twin adds. The type and name in a QFETCH
// must match the addColumn of that twin, and the values in a row must follow the order of the
// columns.
class TestDisplayForms : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once, before the first test. A form that took its month names or separators from the
    // default locale would now write "janv." for "Jan" or a decimal comma, and its row would fail.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::French, QLocale::France)); }

    void dateForms_data() {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("text");
        const QDate january(2027, 1, 4);
        const QDate december(2026, 12, 17);
        // A year of three digits, for the forms that must fill the year to four: 987 becomes 0987.
        const QDate early(987, 3, 9);
        QTest::newRow("short numeric pads day and month") << "short numeric" << january << "04/01/27";
        // The century is dropped, so 2100 is written 00 and can't be told from 2000.
        QTest::newRow("short numeric keeps two year digits") << "short numeric" << QDate(2100, 10, 31) << "31/10/00";
        QTest::newRow("numeric full") << "numeric full" << january << "04/01/2027";
        QTest::newRow("dotted short") << "dotted short" << december << "17.12.26";
        QTest::newRow("dotted short pads day and month") << "dotted short" << january << "04.01.27";
        QTest::newRow("dotted") << "dotted" << december << "17.12.2026";
        QTest::newRow("medium leaves the day unpadded") << "medium" << january << "4 Jan 2027";
        // Some en-GB locale data shortens September to "Sept", so month names taken from such data
        // would fail here.
        QTest::newRow("medium September is three letters") << "medium" << QDate(2026, 9, 30) << "30 Sep 2026";
        QTest::newRow("medium padded") << "medium padded" << january << "04 Jan 2027";
        QTest::newRow("medium padded leaves a two-digit day") << "medium padded" << december << "17 Dec 2026";
        QTest::newRow("numeric full pads an early year") << "numeric full" << early << "09/03/0987";
        QTest::newRow("iso") << "iso" << january << "2027-01-04";
        QTest::newRow("iso pads an early year") << "iso" << early << "0987-03-09";
        QTest::newRow("leap day") << "dotted" << QDate(2028, 2, 29) << "29.02.2028";
        // Each form must answer an invalid date with empty text. QCOMPARE treats a null and an
        // empty QString as equal, so either passes.
        for (const auto &entry : namedDateForms) {
            QTest::newRow(qPrintable(QStringLiteral("invalid date, ") + QLatin1String(entry.name)))
                << QString::fromLatin1(entry.name) << QDate() << QString();
        }
    }
    void dateForms() {
        QFETCH(QString, form);
        QFETCH(QDate, date);
        QFETCH(QString, text);
        const DateForm write = dateFormNamed(form);
        // A failed QVERIFY returns from the test, so a misspelled form name is reported here and
        // the null pointer is never called.
        QVERIFY(write);
        QCOMPARE(write(date), text);
    }

    void missingDates_data() {
        QTest::addColumn<std::optional<QDate>>("date");
        QTest::addColumn<QString>("text");
        QTest::newRow("present") << std::optional<QDate>(QDate(2026, 3, 7)) << "7 Mar 2026";
        QTest::newRow("absent") << std::optional<QDate>() << "Not set";
        // The optional holds a value, but that value is a null QDate. Checking the optional alone
        // would let through the empty text that formatDateMedium gives for an invalid date, in
        // place of the fallback.
        QTest::newRow("present but invalid") << std::optional<QDate>(QDate()) << "Not set";
    }
    void missingDates() {
        QFETCH(std::optional<QDate>, date);
        QFETCH(QString, text);
        QCOMPARE(dateTextOr(date, formatDateMedium, QStringLiteral("Not set")), text);
    }

    void exactMoney_data() {
        QTest::addColumn<double>("pounds");
        QTest::addColumn<QString>("text");
        QTest::newRow("millions") << 2450000.0 << "GBP 2,450,000.00";
        QTest::newRow("zero") << 0.0 << "GBP 0.00";
        // The sign has to follow the rounded amount: -0.001 rounds to no pennies, and a sign taken
        // from the input would give "-GBP 0.00".
        QTest::newRow("negative zero is zero") << -0.001 << "GBP 0.00";
        QTest::newRow("negative sign before the symbol") << -1250.5 << "-GBP 1,250.50";
        // The double nearest to 1.005 lies just below it, and 1.005 * 100 comes out just under
        // 100.5. Rounding that product plainly gives 1.00, so the form must allow for the binary
        // error to reach 1.01.
        QTest::newRow("half a penny rounds away from zero") << 1.005 << "GBP 1.01";
        QTest::newRow("negative half a penny") << -1.005 << "-GBP 1.01";
        // Rounding has to come before the split into pounds and pennies: 999 pounds split off
        // first would leave 99.5 pennies, which round to 100. The thousands separator also appears
        // only after the carry.
        QTest::newRow("pennies carry into pounds") << 999.995 << "GBP 1,000.00";
    }
    void exactMoney() {
        QFETCH(double, pounds);
        QFETCH(QString, text);
        QCOMPARE(formatMoneyGbp(pounds), text);
    }

    // Both compact forms share these rows, since they are expected to differ in nothing but the
    // prefix, "GBP " or "£".
    void compactMoney_data() {
        QTest::addColumn<double>("pounds");
        QTest::addColumn<QString>("gbp");
        QTest::addColumn<QString>("sterling");
        QTest::newRow("one million") << 1000000.0 << "GBP 1.0m" << QStringLiteral("£1.0m");
        QTest::newRow("millions round to one decimal") << 2450000.0 << "GBP 2.5m" << QStringLiteral("£2.5m");
        QTest::newRow("millions without separators") << 12345678.0 << "GBP 12.3m" << QStringLiteral("£12.3m");
        // The unit is chosen from the amount before rounding: 999,999 is below a million, so it is
        // counted in thousands, and 999.999 then rounds to 1000. The result has neither a
        // separator nor a step up to "1.0m".
        QTest::newRow("just under a million stays in thousands") << 999999.0 << "GBP 1000k" << QStringLiteral("£1000k");
        QTest::newRow("thousands are whole") << 1200.0 << "GBP 1k" << QStringLiteral("£1k");
        // 2.5 thousand goes up to 3, where rounding halves to the even digit would give 2.
        QTest::newRow("thousands half up") << 2500.0 << "GBP 3k" << QStringLiteral("£3k");
        QTest::newRow("under a thousand") << 999.0 << "GBP 999" << QStringLiteral("£999");
        QTest::newRow("pounds half up") << 12.5 << "GBP 13" << QStringLiteral("£13");
        QTest::newRow("zero") << 0.0 << "GBP 0" << QStringLiteral("£0");
        // A negative amount gets no k or m, whatever its size, and its sign stands after the
        // prefix, unlike in formatMoneyGbp, which puts it in front.
        QTest::newRow("negative is never shortened") << -2500.0 << "GBP -2500" << QStringLiteral("£-2500");
        QTest::newRow("negative millions stay whole") << -2000000.0 << "GBP -2000000" << QStringLiteral("£-2000000");
    }
    void compactMoney() {
        QFETCH(double, pounds);
        QFETCH(QString, gbp);
        QFETCH(QString, sterling);
        QCOMPARE(formatMoneyCompact(pounds), gbp);
        QCOMPARE(formatPoundsCompact(pounds), sterling);
    }

    void counts_data() {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("none takes the plural") << qint64(0) << "0 projects";
        QTest::newRow("one takes the singular") << qint64(1) << "1 project";
        QTest::newRow("two take the plural") << qint64(2) << "2 projects";
        QTest::newRow("eleven") << qint64(11) << "11 projects";
        // Only exactly 1 takes the singular; a test on the magnitude would write "-1 project".
        QTest::newRow("minus one") << qint64(-1) << "-1 projects";
    }
    void counts() {
        QFETCH(qint64, count);
        QFETCH(QString, text);
        QCOMPARE(countText(count, QStringLiteral("project"), QStringLiteral("projects")), text);
    }
};

} // namespace

PELLORIN_TEST_GUILESS_MAIN(TestDisplayForms)
#include "test_display_forms.moc"
