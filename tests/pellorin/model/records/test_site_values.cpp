// The readers of stored dates, optional texts and photo sources that the site's records, reports and
// screens share: none fails, what cannot be read gives a neutral result.

#include "model/records/domain/site_values.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::site;

namespace {

// Qt Test finds the private slots through the meta object and runs them in order. A slot whose
// name ends in _data only fills the table for the slot it is named after, which then runs once for
// each row. The tests share no state, so they can be moved or run singly.
class SiteValuesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void dayHelpers() {
        const QDateTime lateLocal(QDate(2024, 3, 5), QTime(23, 59), Qt::LocalTime);
        QCOMPARE(mobileDateOnly(lateLocal), QDateTime(QDate(2024, 3, 5), QTime(0, 0), Qt::LocalTime));
        // The day is taken from the date-time's own fields, not after a conversion to local time.
        // East of Greenwich 23:30 UTC is already the next local day, so converting first would
        // give 6 March there.
        const QDateTime lateUtc(QDate(2024, 3, 5), QTime(23, 30), Qt::UTC);
        QCOMPARE(mobileDateOnly(lateUtc), QDateTime(QDate(2024, 3, 5), QTime(0, 0), Qt::LocalTime));
        // The end of a day is its last millisecond, still inside the day, so a range built on it
        // does not touch the next midnight. The leap day checks that the date itself is kept.
        QCOMPARE(mobileEndOfDay(QDateTime(QDate(2024, 2, 29), QTime(8, 0), Qt::LocalTime)),
                 QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59, 999), Qt::LocalTime));
        QVERIFY(sameDay(QDateTime(QDate(2025, 1, 1), QTime(0, 0)), QDateTime(QDate(2025, 1, 1), QTime(23, 59))));
        QVERIFY(!sameDay(QDateTime(QDate(2024, 12, 31), QTime(23, 59)), QDateTime(QDate(2025, 1, 1), QTime(0, 0))));
        // Here 23:30 UTC meets 01:00 local time. They count as the same day because each gives its
        // own written date, whatever zone the test runs in.
        QVERIFY(sameDay(lateUtc, QDateTime(QDate(2024, 3, 5), QTime(1, 0), Qt::LocalTime)));
    }

    void textHelpers() {
        // Text is trimmed before it is judged, so blanks alone count as missing and give way to
        // the fallback.
        QCOMPARE(fallback(QStringLiteral("   "), QStringLiteral("None")), QStringLiteral("None"));
        QCOMPARE(fallback(QStringLiteral("  Slab  "), QStringLiteral("None")), QStringLiteral("Slab"));
        // Only the stored text is trimmed: the fallback comes back with its spaces.
        QCOMPARE(fallback(std::nullopt, QStringLiteral(" as is ")), QStringLiteral(" as is "));
        QCOMPARE(text(QStringLiteral("   ")), std::nullopt);
        QCOMPARE(text(QStringLiteral(" a ")), std::optional<QString>(QStringLiteral("a")));
        // Of six entries four survive: null and the blank string are dropped, numbers and booleans
        // become text. Unlike text(), the list keeps the spaces around " kept ".
        const QJsonArray mixed{QStringLiteral(" kept "), QJsonValue(), 12, QStringLiteral("   "), true, 1.5};
        QCOMPARE(stringList(mixed), (QStringList{QStringLiteral(" kept "), QStringLiteral("12"), QStringLiteral("true"),
                                                 QStringLiteral("1.5")}));
        // Anything but an array gives an empty list; a lone string is not wrapped into a list of
        // one.
        QCOMPARE(stringList(QJsonObject{{"a", "b"}}), QStringList());
        QCOMPARE(stringList(QStringLiteral("text")), QStringList());
    }

    void dateFromValue_data() {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QDate>("expected"); // invalid: none
        const QDate fifthMarch(2024, 3, 5);
        QTest::newRow("iso date") << QJsonValue("2024-03-05") << fifthMarch;
        QTest::newRow("utc date-time") << QJsonValue("2024-03-05T10:15:00Z") << fifthMarch;
        // Half past midnight at +02:00 is 22:30 UTC on the day before, hence 5 March and not 6.
        QTest::newRow("offset takes the utc day") << QJsonValue("2024-03-06T00:30:00+02:00") << fifthMarch;
        QTest::newRow("slashes") << QJsonValue("05/03/2024") << fifthMarch;
        QTest::newRow("short slashes") << QJsonValue("5/3/2024") << fifthMarch;
        QTest::newRow("dots") << QJsonValue("05.03.2024") << fifthMarch;
        QTest::newRow("month name") << QJsonValue("05 Mar 2024") << fifthMarch;
        QTest::newRow("padded") << QJsonValue("  05/03/2024 ") << fifthMarch;
        // The digits are read as year, month and day, 2024 03 05, whether they are stored as a
        // number or as text.
        QTest::newRow("compact number") << QJsonValue(20240305) << fifthMarch;
        QTest::newRow("compact text") << QJsonValue("20240305") << fifthMarch;
        // An impossible day is refused, not rolled over to 1 May.
        QTest::newRow("31 April") << QJsonValue("31/04/2024") << QDate();
        // Day comes first, and a month of 13 does not make the reader try the two the other way
        // round.
        QTest::newRow("month 13") << QJsonValue("05/13/2024") << QDate();
        QTest::newRow("year first slashes") << QJsonValue("2024/03/05") << QDate();
        QTest::newRow("lower-case month") << QJsonValue("05 mar 2024") << QDate();
        QTest::newRow("dash separators") << QJsonValue("05-03-2024") << QDate();
        QTest::newRow("empty") << QJsonValue("") << QDate();
        QTest::newRow("spaces") << QJsonValue("   ") << QDate();
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << QDate();
        QTest::newRow("null") << QJsonValue() << QDate();
    }
    void dateFromValue() {
        QFETCH(QJsonValue, value);
        QFETCH(QDate, expected);
        // The day is passed in so that no result depends on the clock of the machine running the
        // test.
        const std::optional<QDate> read = mobileDateFromValue(value, QDate(2026, 6, 1));
        // An empty optional is turned into an invalid QDate, which is how the table writes "none".
        QCOMPARE(read.value_or(QDate()), expected);
    }

    void twoDigitYearsFollowTheCenturyWindow_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("expected");
        QTest::newRow("2020s") << "05/03/24" << QDate(2026, 6, 1) << QDate(2024, 3, 5);
        QTest::newRow("twenty years ahead stays") << "05/03/46" << QDate(2026, 6, 1) << QDate(2046, 3, 5);
        // The window ends twenty years after today's year: 2026 + 20 = 2046. So 46 stays 2046,
        // while 47 would be 2047 and drops a century to 1947.
        QTest::newRow("beyond twenty years goes back") << "05/03/47" << QDate(2026, 6, 1) << QDate(1947, 3, 5);
        QTest::newRow("one digit") << "5/3/9" << QDate(2026, 6, 1) << QDate(2009, 3, 5);
        // The window belongs to the form with slashes. With dots the year is taken literally, so
        // 24 is the year 24.
        QTest::newRow("dotted year as written") << "05.03.24" << QDate(2026, 6, 1) << QDate(24, 3, 5);
    }
    void twoDigitYearsFollowTheCenturyWindow() {
        QFETCH(QString, text);
        QFETCH(QDate, today);
        QFETCH(QDate, expected);
        QCOMPARE(mobileDateFromValue(QJsonValue(text), today).value_or(QDate()), expected);
    }

    void dateTimeValueReadsItsDay() {
        QCOMPARE(mobileDateFromValue(QDateTime(QDate(2024, 3, 5), QTime(22, 0))),
                 std::optional<QDate>(QDate(2024, 3, 5)));
        // An invalid date-time gives no day at all, not an invalid one wrapped in an optional.
        QCOMPARE(mobileDateFromValue(QDateTime()), std::nullopt);
    }

    void imageSourceBytes() {
        QCOMPARE(bytesFromImageSource(QStringLiteral("data:image/jpeg;base64,aGk=")), std::optional<QByteArray>("hi"));
        QCOMPARE(bytesFromImageSource(QStringLiteral("aGk=")), std::optional<QByteArray>("hi"));
        // A storage path is not taken for base64, so a caller can tell a photo held elsewhere from
        // one carried in the text itself.
        QCOMPARE(bytesFromImageSource(QStringLiteral("p1/mobile-evidence/12.jpg")), std::nullopt);
        // A header with nothing after it gives no bytes, not an empty array that would pass for a
        // photo.
        QCOMPARE(bytesFromImageSource(QStringLiteral("data:image/jpeg;base64,")), std::nullopt);
    }
};

} // namespace

PELLORIN_TEST_GUILESS_MAIN(SiteValuesTest)
#include "test_site_values.moc"
