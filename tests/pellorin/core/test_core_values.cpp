/*
 * Pins down the plain value helpers: reading and writing instants and dates, calendar arithmetic,
 * canonical JSON and its fingerprint, ids, base64, en-GB formatting, and reading JSON rows by
 * column or in parallel chunks. Most checks are tables: a slot ending in _data fills the rows and
 * the slot of the same name runs once for each. The time zone is state shared by the whole
 * process. initTestCase sets it to London before the first test, the expected UTC times rest on
 * that, and a test that changes it must put it back.
 */
#include "core/values/calendar.h"
#include "core/values/canonical_json.h"
#include "core/values/digest.h"
#include "core/values/en_gb_format.h"
#include "core/values/ids.h"
#include "core/values/instant.h"
#include "core/values/row_chunks.h"
#include "core/values/row_columns.h"

#include <QJsonDocument>
#include <QLocale>
#include <QSet>
#include <QUuid>

#include <algorithm>
#include <ctime>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "test_registry.h"

using namespace pellorin;

class TestCoreValues : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this slot once, before the other slots and their data tables, so the tables
    // too may build local times.
    void initTestCase();
    void isoParsing_data();
    void isoParsing();
    void rawTextKeepsMicroseconds();
    void plainDateFollowsZoneChange();
    void dateOnlyReading_data();
    void dateOnlyReading();
    void dayDifferenceIgnoresClockChanges_data();
    void dayDifferenceIgnoresClockChanges();
    void monthAddition_data();
    void monthAddition();
    void canonicalJsonIgnoresKeyOrder();
    void canonicalJsonKeepsIntegersAndRealsApart_data();
    void canonicalJsonKeepsIntegersAndRealsApart();
    void kindedIntegerAndRealDiffer();
    void kindedParserRefusesMalformedText_data();
    void kindedParserRefusesMalformedText();
    void uuidsAndRecordIds();
    void base64Forms_data();
    void base64Forms();
    void datePatterns_data();
    void datePatterns();
    void numbers_data();
    void numbers();
    void columnSetReadsByName();
    void columnSetAgreesWithLookupByName_data();
    void columnSetAgreesWithLookupByName();
    void chunksVisitEveryRowOnce_data();
    void chunksVisitEveryRowOnce();
    void chunksFailOnTheEarliestBadRow();
};

void TestCoreValues::initTestCase() {
    // A zone with clock changes, and a machine locale that is not en-GB, so that neither can
    // hide a fault.
    qputenv("TZ", "Europe/London");
    // The C library keeps the zone it last read; tzset makes it read the changed TZ variable.
    tzset();
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

// An empty utc marks text that must be refused. isoParsing returns before it looks at hadZone for
// such a row, so the false there is only a filler.
void TestCoreValues::isoParsing_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("utc"); // empty: not readable
    QTest::addColumn<bool>("hadZone");
    // London is an hour ahead of UTC in June, so local midnight on the 5th is 23:00 on the 4th in
    // UTC. The January row below has no such shift.
    QTest::newRow("date only is local midnight (BST)") << "2024-06-05"
                                                       << "2024-06-04T23:00:00.000000Z" << false;
    QTest::newRow("date only in winter") << "2024-01-05"
                                         << "2024-01-05T00:00:00.000000Z" << false;
    QTest::newRow("T and Z") << "2024-06-05T10:20:30Z"
                             << "2024-06-05T10:20:30.000000Z" << true;
    QTest::newRow("space and micro fraction") << "2024-06-05 10:20:30.123456+00:00"
                                              << "2024-06-05T10:20:30.123456Z" << true;
    // The seventh digit is dropped, not rounded: .1234567 gives .123456, where rounding would give
    // .123457.
    QTest::newRow("seven digits cut to six") << "2024-06-05T10:20:30.1234567Z"
                                             << "2024-06-05T10:20:30.123456Z" << true;
    QTest::newRow("short fraction, positive offset") << "2024-06-05T10:20:30.5+02:00"
                                                     << "2024-06-05T08:20:30.500000Z" << true;
    // An offset is subtracted to reach UTC, so a negative one adds: 23:30 plus 2:30 is 02:00 on
    // the next day.
    QTest::newRow("negative offset without colon") << "2024-06-05T23:30:00-0230"
                                                   << "2024-06-06T02:00:00.000000Z" << true;
    QTest::newRow("offset hours only") << "2024-06-05T10:00+01"
                                       << "2024-06-05T09:00:00.000000Z" << true;
    QTest::newRow("basic form") << "20240605T102030Z"
                                << "2024-06-05T10:20:30.000000Z" << true;
    QTest::newRow("hour only") << "2024-06-05T10Z"
                               << "2024-06-05T10:00:00.000000Z" << true;
    QTest::newRow("lower-case z, surrounding spaces") << " 2024-06-05t10:20z "
                                                      << "2024-06-05T10:20:00.000000Z" << true;
    QTest::newRow("local time") << "2024-06-05T10:20:30"
                                << "2024-06-05T09:20:30.000000Z" << false;
    // On this day the clocks jump from 01:00 to 02:00, so 01:30 never shows. It is read with the
    // winter offset of zero, giving 01:30 UTC, which a London clock shows as 02:30.
    QTest::newRow("local time skipped by the clocks") << "2026-03-29T01:30:00"
                                                      << "2026-03-29T01:30:00.000000Z" << false;
    // 01:30 happens twice on this day, at 00:30 UTC in summer time and at 01:30 UTC in winter
    // time. The earlier one is expected.
    QTest::newRow("local time repeated by the clocks") << "2026-10-25T01:30:00"
                                                       << "2026-10-25T00:30:00.000000Z" << false;
    QTest::newRow("month 13") << "2024-13-01"
                              << "" << false;
    QTest::newRow("30 February") << "2024-02-30"
                                 << "" << false;
    QTest::newRow("hour 25") << "2024-06-05T25:00"
                             << "" << false;
    QTest::newRow("offset out of range") << "2024-06-05T10:20:30+25:00"
                                         << "" << false;
    QTest::newRow("words") << "yesterday"
                           << "" << false;
    QTest::newRow("empty") << ""
                           << "" << false;
    QTest::newRow("trailing junk") << "2024-06-05T10:20:30Zjunk"
                                   << "" << false;
    // Nine digits after a comma are cut to six, and 10:20:30 plus 5:30 gives 15:50:30.
    QTest::newRow("comma fraction, long negative offset") << "2024-06-05T10:20:30,123456789-05:30"
                                                          << "2024-06-05T15:50:30.123456Z" << true;
    QTest::newRow("mark without digits") << "2024-06-05T10:20:30.Z"
                                         << "" << false;
    QTest::newRow("offset with a letter") << "2024-06-05T10:20:30+01:0x"
                                          << "" << false;
    QTest::newRow("space before the zone") << "2024-06-05T10:20:30 +01:00"
                                           << "2024-06-05T09:20:30.000000Z" << true;
    // Hour 24 is refused, not carried over to midnight of the next day.
    QTest::newRow("midnight written as 24") << "2024-06-05T24:00:00Z"
                                            << "" << false;
}

void TestCoreValues::isoParsing() {
    QFETCH(QString, text);
    QFETCH(QString, utc);
    QFETCH(bool, hadZone);
    const auto instant = Instant::parse(text);
    // The quick reading of the common shapes agrees with the general one in every respect.
    const auto general = detail::parseInstantByPattern(text);
    // Compared before the block below reads through both optionals: once they agree, testing
    // instant alone is enough to know that general holds a value too.
    QCOMPARE(instant.has_value(), general.has_value());
    if (instant) {
        QCOMPARE(instant->utcMicroseconds(), general->utcMicroseconds());
        QCOMPARE(instant->hadZone(), general->hadZone());
        QCOMPARE(instant->calendarDate(), general->calendarDate());
    }
    if (utc.isEmpty()) {
        QVERIFY(!instant);
        // The QDateTime reader must refuse just what Instant refuses, or the two would disagree on
        // which texts are dates.
        QVERIFY(!parseDateTime(text));
        return;
    }
    QVERIFY(instant);
    QCOMPARE(instant->toIsoUtc(), utc);
    QCOMPARE(instant->hadZone(), hadZone);
    QCOMPARE(instant->raw(), text);
    const QDateTime dateTime = *parseDateTime(text);
    // Text with a zone comes back in UTC, whatever offset it was written with; text without one
    // stays local time.
    QCOMPARE(dateTime.timeSpec(), hadZone ? Qt::UTC : Qt::LocalTime);
    // Compared in milliseconds because QDateTime holds nothing finer, while the instant keeps
    // microseconds.
    QCOMPARE(dateTime.toMSecsSinceEpoch(), instant->toUtc().toMSecsSinceEpoch());
}

// Local midnights are remembered per zone: reading the same plain date after TZ changes must not
// give the old zone's answer.
void TestCoreValues::plainDateFollowsZoneChange() {
    // Parses afresh on each call, so the answer follows the zone in force at that moment.
    const auto utcOf = [] { return Instant::parse(QStringLiteral("2024-06-05"))->toIsoUtc(); };
    QCOMPARE(utcOf(), QStringLiteral("2024-06-04T23:00:00.000000Z"));
    // New York is four hours behind UTC in June, so its midnight on the 5th is 04:00 UTC.
    qputenv("TZ", "America/New_York");
    tzset();
    const QString newYork = utcOf();
    // London comes back before anything is compared: a failed QCOMPARE leaves the function at
    // once, and the later tests would then run in the New York zone.
    qputenv("TZ", "Europe/London");
    tzset();
    QCOMPARE(newYork, QStringLiteral("2024-06-05T04:00:00.000000Z"));
    QCOMPARE(utcOf(), QStringLiteral("2024-06-04T23:00:00.000000Z"));
}

void TestCoreValues::rawTextKeepsMicroseconds() {
    const QString stamp = QStringLiteral("2024-06-05T10:20:30.123456+00:00");
    const auto a = Instant::parse(stamp);
    const auto b = Instant::parse(QStringLiteral("2024-06-05T10:20:30.123457Z"));
    QVERIFY(a && b);
    QCOMPARE(a->raw(), stamp); // what an optimistic lock sends back
    // Same millisecond in a QDateTime, yet different revisions.
    QCOMPARE(a->toUtc(), b->toUtc());
    // Equality and order must see the last microsecond. Two revisions saved within one millisecond
    // would otherwise pass for the same one.
    QVERIFY(*a != *b);
    QVERIFY(*a < *b);
    QCOMPARE(a->utcMicroseconds() + 1, b->utcMicroseconds());
    // Formatting round-trips through the parser.
    QCOMPARE(Instant::parse(a->toIsoUtc())->utcMicroseconds(), a->utcMicroseconds());
    // Before 1970 too.
    const auto old = Instant::parse(QStringLiteral("1969-12-31T23:59:59.999999Z"));
    // This is one microsecond before the epoch, a count of -1. Splitting it into seconds and
    // fraction must round down, to second -1 and fraction 999999; rounding towards zero would
    // leave second 0 with a negative fraction.
    QCOMPARE(old->toIsoUtc(), QStringLiteral("1969-12-31T23:59:59.999999Z"));
    // A QDateTime has milliseconds only, so the last three of the six digits are filled with
    // zeros.
    QCOMPARE(formatUtcIso(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5, 678), Qt::UTC)),
             QStringLiteral("2024-01-02T03:04:05.678000Z"));
    // Text in the zone it was read in: milliseconds, microseconds only when there are any.
    QCOMPARE(a->toIsoText(), QStringLiteral("2024-06-05T10:20:30.123456Z"));
    // The offset is worked into UTC and the text ends in Z. The fraction .12 has nothing below the
    // millisecond, so three digits are written, not six.
    QCOMPARE(Instant::parse(QStringLiteral("2024-06-05T10:20:30.12+01:00"))->toIsoText(),
             QStringLiteral("2024-06-05T09:20:30.120Z"));
    // Text read without a zone is written without one: the local clock time comes back with no Z
    // and no shift.
    QCOMPARE(Instant::parse(QStringLiteral("2024-06-05 10:20"))->toIsoText(),
             QStringLiteral("2024-06-05T10:20:00.000"));
    QCOMPARE(formatIsoText(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5, 6), Qt::UTC)),
             QStringLiteral("2024-01-02T03:04:05.006Z"));
    QCOMPARE(formatIsoText(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5, 6), Qt::LocalTime)),
             QStringLiteral("2024-01-02T03:04:05.006"));
    // A local time is converted to UTC.
    QCOMPARE(formatUtcIso(QDateTime(QDate(2024, 6, 5), QTime(10, 0), Qt::LocalTime)),
             QStringLiteral("2024-06-05T09:00:00.000000Z"));
}

// Three rules meet in this table. A plain date is taken as it stands, a time with a zone gives its
// day in UTC, and a time without a zone gives the day as written. An invalid QDate marks a value
// that must give no date.
void TestCoreValues::dateOnlyReading_data() {
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<QDate>("date"); // invalid: none
    QTest::newRow("plain date") << QJsonValue(QStringLiteral("2024-06-05")) << QDate(2024, 6, 5);
    QTest::newRow("Z late evening gives the UTC day")
        << QJsonValue(QStringLiteral("2024-06-05T23:30:00Z")) << QDate(2024, 6, 5);
    // 23:30 at two hours behind UTC is 01:30 UTC on the 6th, so the day moves forward.
    QTest::newRow("offset crossing midnight gives the UTC day")
        << QJsonValue(QStringLiteral("2024-06-05T23:30:00-02:00")) << QDate(2024, 6, 6);
    // 00:30 at two hours ahead of UTC is 22:30 UTC on the 5th, so the day moves back.
    QTest::newRow("offset before midnight UTC")
        << QJsonValue(QStringLiteral("2024-06-06T00:30:00+02:00")) << QDate(2024, 6, 5);
    QTest::newRow("no zone gives the day as written")
        << QJsonValue(QStringLiteral("2024-06-05T23:30:00")) << QDate(2024, 6, 5);
    // Going through UTC would lose a day here: 00:30 in British Summer Time is 23:30 UTC on the
    // 4th.
    QTest::newRow("no zone just after midnight (BST)")
        << QJsonValue(QStringLiteral("2024-06-05T00:30:00")) << QDate(2024, 6, 5);
    // 01:15 does not exist on this day in London, yet the date written beside it is still good.
    QTest::newRow("no zone inside the spring gap")
        << QJsonValue(QStringLiteral("2026-03-29T01:15:00")) << QDate(2026, 3, 29);
    QTest::newRow("plain date the clocks go forward") << QJsonValue(QStringLiteral("2026-03-29")) << QDate(2026, 3, 29);
    QTest::newRow("31 June is no date") << QJsonValue(QStringLiteral("2024-06-31")) << QDate();
    QTest::newRow("month 13 is no date") << QJsonValue(QStringLiteral("2024-13-01")) << QDate();
    // A JSON number is read by its digits, as the form without hyphens: 20240605 is 5 June 2024.
    QTest::newRow("integer as text") << QJsonValue(20240605) << QDate(2024, 6, 5);
    QTest::newRow("not a date") << QJsonValue(QStringLiteral("soon")) << QDate();
    QTest::newRow("boolean") << QJsonValue(true) << QDate();
    QTest::newRow("null") << QJsonValue() << QDate();
}

void TestCoreValues::dateOnlyReading() {
    QFETCH(QJsonValue, value);
    QFETCH(QDate, date);
    const auto read = dateOnlyFromJson(value);
    if (!date.isValid()) {
        QVERIFY(!read);
        return;
    }
    QVERIFY(read);
    QCOMPARE(*read, date);
    QCOMPARE(dateOnlyText(*read), date.toString(Qt::ISODate));
    // The written form must read back to the same day, so a date can be stored as text and loaded
    // without drifting.
    QCOMPARE(parseDateOnly(dateOnlyText(*read)), std::optional<QDate>(date));
}

void TestCoreValues::dayDifferenceIgnoresClockChanges_data() {
    QTest::addColumn<QDateTime>("from");
    QTest::addColumn<QDateTime>("to");
    QTest::addColumn<qint64>("days");
    // Builds a local time, so the clock changes of the London zone apply to it.
    const auto local = [](int y, int m, int d, int h = 0, int min = 0) {
        return QDateTime(QDate(y, m, d), QTime(h, min), Qt::LocalTime);
    };
    // 29 March 2026 has 23 hours in London, 25 October 2026 has 25.
    QTest::newRow("over the March change") << local(2026, 3, 28) << local(2026, 3, 30) << qint64(2);
    // Dividing the 23 hours by 24 and dropping the rest would give 0 days; the dates differ by 1.
    QTest::newRow("March change day, 23 hours") << local(2026, 3, 29) << local(2026, 3, 30) << qint64(1);
    QTest::newRow("over the October change") << local(2026, 10, 24) << local(2026, 10, 26) << qint64(2);
    QTest::newRow("October change day, 25 hours") << local(2026, 10, 25) << local(2026, 10, 26) << qint64(1);
    // These midnights lie 49 hours apart, and the count is still two days, with a minus sign
    // because the end comes before the start.
    QTest::newRow("backwards over October") << local(2026, 10, 26) << local(2026, 10, 24) << qint64(-2);
    // What counts is the change of date, not the time passed: two minutes over midnight are one
    // day, while the nine hours of the "same day" row are none.
    QTest::newRow("two minutes across midnight") << local(2026, 3, 28, 23, 59) << local(2026, 3, 29, 0, 1) << qint64(1);
    QTest::newRow("late to early next day") << local(2026, 10, 24, 23, 0) << local(2026, 10, 25, 1, 0) << qint64(1);
    QTest::newRow("same day") << local(2026, 6, 5, 9) << local(2026, 6, 5, 18) << qint64(0);
    QTest::newRow("leap February") << local(2024, 1, 31) << local(2024, 3, 1) << qint64(30);
}

void TestCoreValues::dayDifferenceIgnoresClockChanges() {
    QFETCH(QDateTime, from);
    QFETCH(QDateTime, to);
    QFETCH(qint64, days);
    QCOMPARE(calendarDaysBetween(from, to), days);
    // The overload for plain dates must agree, so a caller may drop the times without changing the
    // count.
    QCOMPARE(calendarDaysBetween(from.date(), to.date()), days);
}

void TestCoreValues::monthAddition_data() {
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("months");
    QTest::addColumn<QDate>("overflowing");
    QTest::addColumn<QDate>("clamped");
    // February 2025 has 28 days, so day 31 lies three days past its end. The overflowing form runs
    // on to 3 March, the clamped one stops at 28 February.
    QTest::newRow("31 Jan + 1") << QDate(2025, 1, 31) << 1 << QDate(2025, 3, 3) << QDate(2025, 2, 28);
    QTest::newRow("31 Jan + 1, leap year") << QDate(2024, 1, 31) << 1 << QDate(2024, 3, 2) << QDate(2024, 2, 29);
    QTest::newRow("31 Mar - 1") << QDate(2025, 3, 31) << -1 << QDate(2025, 3, 3) << QDate(2025, 2, 28);
    QTest::newRow("31 Aug + 1") << QDate(2025, 8, 31) << 1 << QDate(2025, 10, 1) << QDate(2025, 9, 30);
    QTest::newRow("into next year") << QDate(2025, 12, 15) << 1 << QDate(2026, 1, 15) << QDate(2026, 1, 15);
    // Thirteen months back from January 2025 crosses two year ends and lands in December 2023. The
    // month sum goes below zero here, where a plain remainder in C++ would be negative too.
    QTest::newRow("back over a year") << QDate(2025, 1, 15) << -13 << QDate(2023, 12, 15) << QDate(2023, 12, 15);
    // 2025 has no 29 February, so adding twelve months needs the same choice as adding one: 1
    // March or 28 February.
    QTest::newRow("29 Feb + 12") << QDate(2024, 2, 29) << 12 << QDate(2025, 3, 1) << QDate(2025, 2, 28);
    QTest::newRow("zero") << QDate(2025, 5, 31) << 0 << QDate(2025, 5, 31) << QDate(2025, 5, 31);
}

void TestCoreValues::monthAddition() {
    QFETCH(QDate, date);
    QFETCH(int, months);
    QFETCH(QDate, overflowing);
    QFETCH(QDate, clamped);
    QCOMPARE(addMonthsOverflowing(date, months), overflowing);
    QCOMPARE(addMonthsClamped(date, months), clamped);
    // Qt numbers Monday as 1.
    QCOMPARE(startOfWeek(date).dayOfWeek(), 1);
    // A Monday is its own start of week, zero days back, and a Sunday is six days after it. For 31
    // January 2025, a Friday, the start is the 27th, four days before.
    QVERIFY(startOfWeek(date).daysTo(date) >= 0 && startOfWeek(date).daysTo(date) < 7);
}

void TestCoreValues::canonicalJsonIgnoresKeyOrder() {
    const QJsonObject first = QJsonDocument::fromJson(R"({"b":[1,2.5,"x\n"],"a":{"z":null,"y":true}})").object();
    const QJsonObject second =
        QJsonDocument::fromJson(R"({ "a" : { "y" : true, "z" : null }, "b" : [1, 2.5, "x\n"] })").object();
    const QByteArray expected = R"({"a":{"y":true,"z":null},"b":[1,2.5,"x\n"]})";
    QCOMPARE(canonicalJson(first), expected);
    QCOMPARE(canonicalJson(second), expected);
    QVERIFY(jsonEquals(first, second));
    // The digest is fixed, not just compared between the two objects. A change to the canonical
    // text that hit both alike would pass the checks above but fail here.
    QCOMPARE(jsonFingerprint(first),
             QStringLiteral("d75172a8c639fc473287595aa04c786273ed0eae67a7972854a5e597e68f3070"));
    // The well-known SHA-256 test value for "abc". It tells a fault in the hash from a fault in
    // the canonical text.
    QCOMPARE(sha256Hex(QByteArray("abc")),
             QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    // Keys sort by UTF-16 code units: a surrogate pair (U+1F600) before U+FF01.
    QJsonObject unicodeKeys;
    unicodeKeys.insert(QString::fromUtf8("\xEF\xBC\x81"), 1);
    unicodeKeys.insert(QString::fromUtf8("\xF0\x9F\x98\x80"), 2);
    // U+1F600 is stored as the units D83D DE00, and D83D is below FF01, so it comes first. Sorting
    // by code point or by UTF-8 bytes would turn the two round.
    QCOMPARE(canonicalJson(unicodeKeys), QByteArray("{\"\xF0\x9F\x98\x80\":2,\"\xEF\xBC\x81\":1}"));
    // Array order does matter.
    QVERIFY(!jsonEquals(QJsonArray{1, 2}, QJsonArray{2, 1}));
    // Text escapes: quotes, backslashes and control characters; other text stays UTF-8.
    const QJsonValue text(QStringLiteral("\"\\\x01£"));
    QCOMPARE(canonicalJson(text), QByteArray("\"\\\"\\\\\\u0001\xC2\xA3\""));
    // The text is wrapped in an array so that QJsonDocument has a container at the top level to
    // parse.
    QCOMPARE(QJsonDocument::fromJson("[" + canonicalJson(text) + "]").array().first(), text);
}

void TestCoreValues::canonicalJsonKeepsIntegersAndRealsApart_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QByteArray>("canonical");
    QTest::newRow("integer") << QByteArray("[100]") << QByteArray("[100]");
    QTest::newRow("whole real") << QByteArray("[100.0]") << QByteArray("[100.0]");
    // The exponent makes this number a real although its value is whole, so it is written with .0
    // to keep it apart from the integer 100.
    QTest::newRow("whole real with exponent") << QByteArray("[1e2]") << QByteArray("[100.0]");
    QTest::newRow("shortest real") << QByteArray("[0.10]") << QByteArray("[0.1]");
    // From this size on a real is written with an exponent, while the real of about 1.8e19 further
    // down is still written out in full.
    QTest::newRow("large real") << QByteArray("[1e21]") << QByteArray("[1e+21]");
    QTest::newRow("negative real") << QByteArray("[-2.50]") << QByteArray("[-2.5]");
    // 9007199254740993 is 2^53 + 1, the first whole number a double cannot hold. Passing through a
    // double would turn its last digit into 2.
    QTest::newRow("integer beyond double precision")
        << QByteArray("[9007199254740993]") << QByteArray("[9007199254740993]");
    // 2^64 does not fit in 64 bits, so it falls back to a real. The shortest digits that name that
    // double end in 52000, and .0 shows its kind.
    QTest::newRow("integer beyond 64 bits is a real")
        << QByteArray("[18446744073709551616]") << QByteArray("[18446744073709552000.0]");
    QTest::newRow("small real") << QByteArray("[0.000001234]") << QByteArray("[0.000001234]");
    // Small reals change to an exponent between these two rows: 0.000001234 is written out, 1.5e-7
    // is not.
    QTest::newRow("tiny real") << QByteArray("[-1.5e-7]") << QByteArray("[-1.5e-7]");
    // Zero keeps its sign as a real, so -0.0 and 0.0 have different canonical texts.
    QTest::newRow("negative zero real") << QByteArray("[-0.0]") << QByteArray("[-0.0]");
    QTest::newRow("nested, keys sorted") << QByteArray(R"({"cost":{"b":100.0,"a":100}})")
                                         << QByteArray(R"({"cost":{"a":100,"b":100.0}})");
    QTest::newRow("escapes and unicode") << QByteArray(R"(["a\"b\\c\/\u00e9\ud83d\ude00\n"])")
                                         << QByteArray("[\"a\\\"b\\\\c/\xC3\xA9\xF0\x9F\x98\x80\\n\"]");
}

void TestCoreValues::canonicalJsonKeepsIntegersAndRealsApart() {
    QFETCH(QByteArray, json);
    QFETCH(QByteArray, canonical);
    const auto kinded = parseKindedJson(json);
    QVERIFY(kinded);
    QCOMPARE(canonicalJson(*kinded), canonical);
    // Written back and read again, every number keeps its kind.
    const auto again = parseKindedJson(kindedJsonText(*kinded));
    QVERIFY(again);
    // The text written in between need not be canonical itself; it only has to read back to the
    // same values and kinds.
    QCOMPARE(canonicalJson(*again), canonical);
}

void TestCoreValues::kindedIntegerAndRealDiffer() {
    const auto integerCost = parseKindedJson(R"({"cost_impact":100,"title":"x"})");
    const auto realCost = parseKindedJson(R"({"title":"x","cost_impact":100.0})");
    const auto sameInteger = parseKindedJson(R"({"title":"x","cost_impact":100})");
    QVERIFY(integerCost && realCost && sameInteger);
    // 100 and 100.0 are equal as numbers, but here the kind is part of the value, so the
    // comparison and the fingerprint must both tell them apart.
    QVERIFY(!jsonEquals(*integerCost, *realCost));
    QVERIFY(jsonFingerprint(*integerCost) != jsonFingerprint(*realCost));
    QVERIFY(jsonEquals(*integerCost, *sameInteger));
    // Values built in code keep the kind of their C++ type.
    QVERIFY(!jsonEquals(QCborValue(100), QCborValue(100.0)));
    // Qt's own JSON values agree with the kinded ones where they can hold the value.
    const QJsonObject fromQt = QJsonDocument::fromJson(R"({"cost_impact":100,"title":"x"})").object();
    // Whole numbers parsed by Qt must come out as integers, or the same row would get two
    // fingerprints depending on which parser read it.
    QCOMPARE(canonicalJson(fromQt), canonicalJson(*integerCost));
    QCOMPARE(canonicalJson(QJsonValue(2.5)), canonicalJson(QCborValue(2.5)));
}

void TestCoreValues::kindedParserRefusesMalformedText_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("empty") << QByteArray("");
    QTest::newRow("trailing comma") << QByteArray("[1,]");
    // JSON numbers are stricter than C++ ones: neither a zero before other digits nor a dot
    // without digits after it is allowed.
    QTest::newRow("leading zero") << QByteArray("[01]");
    QTest::newRow("bare dot") << QByteArray("[1.]");
    QTest::newRow("unquoted key") << QByteArray("{a:1}");
    QTest::newRow("single quotes") << QByteArray("['a']");
    // In this ordinary literal \n is a real line break, which a JSON string must not hold
    // unescaped.
    QTest::newRow("raw newline in string") << QByteArray("[\"a\nb\"]");
    QTest::newRow("unterminated") << QByteArray("{\"a\":\"b");
    // A complete value is not enough; whatever follows it, apart from blanks, makes the text
    // invalid.
    QTest::newRow("two values") << QByteArray("1 2");
    // The raw literal passes the backslash and the x through as two characters, an escape JSON
    // does not have.
    QTest::newRow("bad escape") << QByteArray(R"(["\x"])");
}

void TestCoreValues::kindedParserRefusesMalformedText() {
    QFETCH(QByteArray, json);
    QString error;
    QVERIFY(!parseKindedJson(json, &error));
    // Only the start of the message is fixed, so its details may change without breaking the test.
    QVERIFY(error.startsWith(QStringLiteral("Invalid JSON")));
}

void TestCoreValues::uuidsAndRecordIds() {
    // Reference values of the URL namespace (as produced by other UUID libraries).
    QCOMPARE(uuidV5Url(QStringLiteral("https://www.python.org/")),
             QStringLiteral("5406f80d-92e9-51cd-a176-77445955e733"));
    // A version 5 id is worked out from the name alone, so the same name gives the same id on
    // every machine. Fixing one value guards ids made earlier from such names.
    QCOMPARE(uuidV5Url(QStringLiteral("pellorin:p1:checklist:fire-safety")),
             QStringLiteral("cb683d69-04e1-57dc-9fc3-00622c8c7fd3"));
    const QString v4 = newUuidV4();
    QCOMPARE(QUuid::fromString(v4).version(), QUuid::Random);
    QVERIFY(v4 != newUuidV4());
    QCOMPARE(v4, v4.toLower());

    // Record ids: prefix, hyphen, microsecond stamp; never repeated, even in a tight loop.
    const qint64 before = Instant::now().utcMicroseconds();
    QSet<QString> ids;
    qint64 previous = 0;
    for (int i = 0; i < 1000; ++i) {
        const QString id = newRecordId(QStringLiteral("action"));
        QVERIFY(id.startsWith(QStringLiteral("action-")));
        // "action-" is seven characters long, so the rest must be the stamp alone. Text that is
        // not a number gives 0, which fails the next check.
        const qint64 stamp = id.mid(7).toLongLong();
        // The loop can make several ids within one microsecond, so the clock alone would repeat
        // itself. Each stamp must be higher than the one before.
        QVERIFY(stamp > previous);
        // A stamp may run ahead of the clock to stay unique, but it must not start behind it.
        QVERIFY(stamp >= before);
        previous = stamp;
        ids.insert(id);
    }
    QCOMPARE(ids.size(), 1000);
}

void TestCoreValues::base64Forms_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("base64");
    QTest::addColumn<QString>("base64url");
    QTest::addColumn<QString>("base64urlBare");
    // These 24 bits split into the six-bit values 62, 63, 63 and 62, the two whose characters
    // differ between the alphabets: + and / against - and _.
    QTest::newRow("url-unsafe bytes") << QByteArray("\xfb\xff\xfe", 3) << "+//+"
                                      << "-__-"
                                      << "-__-";
    QTest::newRow("one pad") << QByteArray("ab") << "YWI="
                             << "YWI="
                             << "YWI";
    QTest::newRow("two pads") << QByteArray("a") << "YQ=="
                              << "YQ=="
                              << "YQ";
    QTest::newRow("empty") << QByteArray() << ""
                           << ""
                           << "";
}

void TestCoreValues::base64Forms() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, base64);
    QFETCH(QString, base64url);
    QFETCH(QString, base64urlBare);
    QCOMPARE(toBase64(bytes), base64);
    QCOMPARE(toBase64Url(bytes), base64url);
    QCOMPARE(toBase64Url(bytes, Base64Padding::Omit), base64urlBare);
    // The empty row matters here: empty text decodes to an optional that holds no bytes, which is
    // not the same as the empty optional of a refusal.
    QCOMPARE(fromBase64(base64), std::optional<QByteArray>(bytes));
    QCOMPARE(fromBase64Url(base64url), std::optional<QByteArray>(bytes));
    // Padding is optional when reading the URL form, so both spellings give the same bytes.
    QCOMPARE(fromBase64Url(base64urlBare), std::optional<QByteArray>(bytes));
    // Malformed input is refused, not half-decoded.
    QVERIFY(!fromBase64(QStringLiteral("YW I=")));
    // The standard form does need its padding; the same text with one = added is accepted above.
    QVERIFY(!fromBase64(QStringLiteral("YWI")));
    // One character carries six bits, too few for a byte, so no padding could complete it.
    QVERIFY(!fromBase64Url(QStringLiteral("Y")));
    // The characters of the standard alphabet are refused in the URL form, so the two cannot be
    // mixed up unnoticed.
    QVERIFY(!fromBase64Url(QStringLiteral("+//+")));
}

void TestCoreValues::datePatterns_data() {
    QTest::addColumn<QDateTime>("when");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("text");
    // A UTC time is printed by its own clock: the table expects 14:07, not the 15:07 a London
    // clock would show in June.
    const QDateTime june(QDate(2026, 6, 5), QTime(14, 7, 9), Qt::UTC);
    const QDateTime september(QDate(2026, 9, 12), QTime(0, 30), Qt::UTC);
    QTest::newRow("d MMM yyyy") << june << "d MMM yyyy"
                                << "5 Jun 2026";
    QTest::newRow("dd/MM/yyyy") << june << "dd/MM/yyyy"
                                << "05/06/2026";
    QTest::newRow("dd/MM/yy") << june << "dd/MM/yy"
                              << "05/06/26";
    QTest::newRow("dd MMM") << june << "dd MMM"
                            << "05 Jun";
    QTest::newRow("weekdays") << june << "EEE, EEEE"
                              << "Fri, Friday";
    QTest::newRow("MMMM yyyy") << june << "MMMM yyyy"
                               << "June 2026";
    // The short name has three letters like the other months, where newer en-GB locale data has
    // "Sept".
    QTest::newRow("September short") << september << "d MMM"
                                     << "12 Sep";
    QTest::newRow("24-hour time") << june << "d MMM yyyy HH:mm:ss"
                                  << "5 Jun 2026 14:07:09";
    // On a 12-hour clock the hour after midnight is 12, not 0, so 00:30 becomes 12:30 am.
    QTest::newRow("12-hour time") << september << "h:mm a"
                                  << "12:30 am";
    // Letters between single quotes are copied as they are. Two quotes together, as in the next
    // row, give one apostrophe.
    QTest::newRow("quoted literal") << june << "d 'of' MMMM"
                                    << "5 of June";
    QTest::newRow("quote escape") << june << "''yy"
                                  << "'26";
}

void TestCoreValues::datePatterns() {
    QFETCH(QDateTime, when);
    QFETCH(QString, pattern);
    QFETCH(QString, text);
    QCOMPARE(formatDateTimePattern(when, pattern), text);
    // A plain date has no hour to print, so the date-only formatter is compared just for patterns
    // without an hour letter.
    if (!pattern.contains(u'H') && !pattern.contains(u'h')) {
        QCOMPARE(formatDatePattern(when.date(), pattern), text);
    }
}

// The formatters run while the table is filled, so one text comparison can serve functions with
// different arguments.
void TestCoreValues::numbers_data() {
    QTest::addColumn<QString>("actual");
    QTest::addColumn<QString>("expected");
    QTest::newRow("money") << formatMoney(1250.5) << "£1,250.50";
    QTest::newRow("negative money") << formatMoney(-1234) << "-£1,234.00";
    // Halves go away from zero, on both sides: 1234.5 gives 1,235 and -1234.5 gives -1,235.
    // Rounding halves to the even digit would give 1,234.
    QTest::newRow("whole pounds, half up") << formatMoney(1234.5, 0) << "£1,235";
    QTest::newRow("whole pounds, negative half away") << formatMoney(-1234.5, 0) << "-£1,235";
    // The sign is decided after rounding; -0.004 rounds to nothing, and "-£0.00" would look like a
    // debt.
    QTest::newRow("tiny negative is zero") << formatMoney(-0.004) << "£0.00";
    QTest::newRow("GBP symbol") << formatMoney(12500, 2, QStringLiteral("GBP ")) << "GBP 12,500.00";
    // The double nearest to 1.005 lies slightly below it, so rounding its exact value would give
    // 1.00. The expected 1.01 comes from rounding the number as it is written; 2.675 is the same
    // case.
    QTest::newRow("decimal half as written") << formatDecimal(1.005, 2) << "1.01";
    QTest::newRow("decimal 2.675") << formatDecimal(2.675, 2) << "2.68";
    // Rounding up runs through all the nines and adds a digit in front, so grouping has to come
    // after it: 999.995 becomes 1000.00 and then 1,000.00.
    QTest::newRow("carry into thousands") << formatDecimal(999.995, 2) << "1,000.00";
    QTest::newRow("no grouping") << formatDecimal(1234567.891, 1, false) << "1234567.9";
    QTest::newRow("percent") << formatDecimal(45.6, 0) << "46";
    QTest::newRow("grouped") << formatGrouped(1250000) << "1,250,000";
    QTest::newRow("grouped small negative") << formatGrouped(-950) << "-950";
    // The lowest 64-bit value has no positive counterpart, so grouping must not start by negating
    // it.
    QTest::newRow("grouped minimum") << formatGrouped(std::numeric_limits<qint64>::min())
                                     << "-9,223,372,036,854,775,808";
    QTest::newRow("pence") << formatPence(125050) << "£1,250.50";
    // Whole pounds come to 0 here, and 0 has no sign. The minus has to come from the full amount,
    // and the 5 pence need a leading zero.
    QTest::newRow("negative pence") << formatPence(-5) << "-£0.05";
}

void TestCoreValues::numbers() {
    QFETCH(QString, actual);
    QFETCH(QString, expected);
    QCOMPARE(actual, expected);
}

void TestCoreValues::columnSetReadsByName() {
    const rows::ColumnSet columns{"id", "status", "missing", "cleared", "lead"};
    QCOMPARE(columns.size(), 5);
    // Members in another order than the set, one the set does not name, one null, one nested.
    const QJsonObject row{{"lead", QJsonObject{{"name", "Yard"}}},
                          {"extra", 1},
                          {"cleared", QJsonValue::Null},
                          {"status", "won"},
                          {"id", 42}};
    const rows::ColumnSet::Values values = columns.read(row);
    // The result has one slot for each column of the set, in the set's order, however many members
    // the row has.
    QCOMPARE(values.size(), 5);
    QCOMPARE(values[0], QJsonValue(42));
    QCOMPARE(values[1], QJsonValue("won"));
    // A column the row lacks reads as undefined and one that holds null reads as null, so callers
    // can tell "not sent" from "cleared".
    QVERIFY(values[2].isUndefined());
    QVERIFY(values[3].isNull());
    QCOMPARE(values[4].toObject().value("name").toString(), QStringLiteral("Yard"));
    // An empty row reads every column as missing.
    for (const QJsonValue &value : columns.read(QJsonObject())) {
        QVERIFY(value.isUndefined());
    }
}

void TestCoreValues::columnSetAgreesWithLookupByName_data() {
    // Rows read in turn through one set, so each row meets the positions the rows before it left.
    QTest::addColumn<QStringList>("rowTexts");
    QTest::newRow("one layout") << QStringList{R"({"amount":1,"id":"a","status":"won"})",
                                               R"({"amount":2,"id":"b","status":"lost"})"};
    // QJsonObject keeps its members sorted by key, so id stands first in row one but fourth in row
    // two, after a, b and c. A remembered position has to be checked against the key.
    QTest::newRow("members move between rows")
        << QStringList{R"({"id":"a","status":"won"})", R"({"a":0,"b":0,"c":0,"id":"b","status":"lost"})",
                       R"({"status":"open"})", R"({"id":"c"})"};
    // The keys i and idx and both capital spellings stand first, where id stood in the row before.
    // Neither a shared beginning nor the same letters in another case may count as a match.
    QTest::newRow("a near name where the column stood")
        << QStringList{R"({"id":1,"x":0})", R"({"i":5,"id":2})", R"({"idx":7})", R"({"ID":8,"Id":9})"};
    // status was the fifth member and the next row has only one, so the remembered position lies
    // past the end. The last row has no members at all.
    QTest::newRow("fewer members than the last row")
        << QStringList{R"({"a":0,"b":0,"c":0,"d":0,"status":"won"})", R"({"status":"lost"})", R"({})"};
    // Qt's parser keeps the last of two equal keys, so id reads 2 and status reads null.
    QTest::newRow("duplicate keys keep the last") << QStringList{R"({"id":1,"id":2,"status":"a","status":null})"};
    QTest::newRow("escaped and non-ASCII keys")
        << QStringList{R"({"st\u0061tus":"won","\u00e9":1,"a\"b":2})", R"({"statüs":"x","status":"y","ü":3})",
                       R"({"a\"b":4,"id\u0000":5,"id":6})"};
    // Sorted, id and status stand at positions 1 and 2 in the short rows and at 2 and 4 in the
    // long ones, so the right positions change with every row.
    QTest::newRow("two layouts in turn") << QStringList{
        R"({"amount":1,"id":"a","status":"won"})", R"({"a\"b":0,"amount":2,"id":"b","note":"n","status":"x"})",
        R"({"amount":3,"id":"c","status":"y"})", R"({"a\"b":1,"amount":4,"id":"d","note":"m","status":"z"})",
        R"({"amount":5,"id":"e","status":"w"})"};
    // A column once found to be absent must not be given up for good. It turns up at position 9,
    // then at 2, is absent again and comes back at 0.
    QTest::newRow("a missing column turns up among other members")
        << QStringList{R"({"id":1})", R"({"k0":0,"k1":0,"k2":0,"k3":0,"k4":0,"k5":0,"k6":0,"k7":0,"k8":0,"missing":5})",
                       R"({"id":2,"k0":0,"missing":6,"zz":0})", R"({"id":3,"k0":0,"zz":0})", R"({"missing":7})"};
    // Both layouts have three members but id stands second in one and first in the other, so the
    // member count alone does not identify a layout.
    QTest::newRow("two layouts of one size in turn")
        << QStringList{R"({"amount":1,"id":"a","status":"won"})", R"({"id":"b","note":"n","status":"x"})",
                       R"({"amount":2,"id":"c","status":"y"})", R"({"id":"d","note":"m","status":"z"})"};
    // The first and third rows both have two members, but id stands first in one and is absent
    // from the other, which has amount there. The fourth row has id first again.
    QTest::newRow("a column missing from the layout of the row's size")
        << QStringList{R"({"id":"a","note":"x"})", R"({"amount":1,"b":0,"id":"b"})", R"({"amount":2,"status":"s"})",
                       R"({"id":"c","note":"y"})", R"({"note":"z","zz":0})"};
    // The text "1,250.00" must stay text, the empty string must not read as null, and the 17-digit
    // integer is too large for a double to hold exactly.
    QTest::newRow("every kind of value") << QStringList{
        R"({"amount":[1,2],"id":{"x":1},"note":null,"status":true})",
        R"({"amount":-0.5,"id":"","note":"n","status":12345678901234567})",
        R"({"amount":"1,250.00","id":false,"status":[]})"};
}

void TestCoreValues::columnSetAgreesWithLookupByName() {
    QFETCH(QStringList, rowTexts);
    // Values made at once and values left in the row, each through a set of its own that meets
    // the rows in turn.
    const rows::ColumnSet columns{"id", "status", "amount", "note", "a\"b", "missing"};
    const rows::ColumnSet storedColumns{"id", "status", "amount", "note", "a\"b", "missing"};
    // Same names in the same order as the two sets, so index i means the same column in all three.
    const QStringList names{"id", "status", "amount", "note", "a\"b", "missing"};
    for (const QString &text : rowTexts) {
        QJsonParseError error{};
        const QJsonObject row = QJsonDocument::fromJson(text.toUtf8(), &error).object();
        // Broken row text would parse to an empty object. Every column would then be missing on
        // both sides and the row would pass without testing anything.
        QCOMPARE(error.error, QJsonParseError::NoError);
        const rows::ColumnSet::Values values = columns.read(row);
        // Read from a row that is gone once read: the stored values keep it.
        const rows::StoredValues stored = storedColumns.stored(QJsonDocument::fromJson(text.toUtf8()).object());
        QCOMPARE(values.size(), names.size());
        QCOMPARE(stored.size(), names.size());
        for (qsizetype i = 0; i < names.size(); ++i) {
            const QJsonValue expected = row.value(names[i]);
            const QString where = QStringLiteral("%1 in %2").arg(names[i], text);
            // The type is compared as well as the value, so a missing column cannot pass for a
            // null one.
            QVERIFY2(values[i] == expected && values[i].type() == expected.type(), qPrintable(where));
            const rows::StoredValue own = stored[i];
            QVERIFY2(own.value() == expected && own.type() == expected.type(), qPrintable(where));
            QVERIFY2(own.isUndefined() == expected.isUndefined() && own.isNull() == expected.isNull() &&
                         own.isString() == expected.isString() && own.isDouble() == expected.isDouble() &&
                         own.isBool() == expected.isBool(),
                     qPrintable(where));
            // The fallbacks -1 and true differ from the usual 0 and false, so an accessor that
            // ignored its fallback on a value of another type would show up.
            QVERIFY2(own.toString() == expected.toString() && own.toDouble(-1) == expected.toDouble(-1) &&
                         own.toBool(true) == expected.toBool(true),
                     qPrintable(where));
        }
    }
}

void TestCoreValues::chunksVisitEveryRowOnce_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("chunk");
    QTest::newRow("no rows") << 0 << 100;
    QTest::newRow("fewer rows than a chunk") << 7 << 100;
    QTest::newRow("whole chunks") << 1000 << 250;
    // 1001 rows in chunks of 250 make four full chunks and one of a single row, which must stop at
    // the count.
    QTest::newRow("a short last chunk") << 1001 << 250;
    QTest::newRow("one row a chunk") << 64 << 1;
}

void TestCoreValues::chunksVisitEveryRowOnce() {
    QFETCH(int, count);
    QFETCH(int, chunk);
    std::vector<int> visits(std::size_t(count), 0);
    rows::inParallelChunks(count, chunk, [&visits](qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to; ++i) {
            // Chunks may run at the same time. This needs no lock as long as they do not overlap,
            // since each then writes to elements of its own.
            ++visits[std::size_t(i)];
        }
    });
    // Counting the entries that are exactly 1 catches both faults: a skipped row leaves 0 and a
    // row visited twice leaves 2.
    QCOMPARE(std::count(visits.cbegin(), visits.cend(), 1), qsizetype(count));
}

// Read in order, a list fails on its first bad row; read in chunks it must fail on the same one,
// whichever chunk happens to finish first.
void TestCoreValues::chunksFailOnTheEarliestBadRow() {
    // Row 4000 opens a chunk when they are cut at every hundred, so it can throw before the first
    // chunk has walked as far as 95. Row 95 must still win.
    const QSet<int> bad{730, 95, 4000};
    try {
        rows::inParallelChunks(5000, 100, [&bad](qsizetype from, qsizetype to) {
            for (qsizetype i = from; i < to; ++i) {
                if (bad.contains(int(i))) {
                    // The message is the row number, which lets the handler tell which failure
                    // came through. Throwing also ends this chunk at its first bad row.
                    throw std::runtime_error(std::to_string(i));
                }
            }
        });
        // Reached only if no exception came out of the call, which would mean the failures inside
        // the chunks were lost.
        QFAIL("a bad row was passed over");
    } catch (const std::runtime_error &error) {
        QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("95"));
    }
}

PELLORIN_TEST_GUILESS_MAIN(TestCoreValues)
#include "test_core_values.moc"
