// The project's working calendar: reading it from a stored programme document, the order of its
// rules, shifts that never return the day they start from, durations kept within 1..999, and the bank
// holidays of England and Wales for any year.

#include "model/programme/domain/bank_holidays.h"
#include "model/programme/domain/planner_calendar.h"
#include "model/programme/domain/programme_working_calendar.h"

#include "programme_print_fixtures.h"
#include "test_registry.h"

using namespace pellorin;

namespace {

// Shorthand for a date. QDate takes year, month, day in that order and turns an impossible day
// into an invalid date instead of failing, so a mistyped row would carry an invalid date into the
// test.
QDate calendarDay(int y, int m, int d) { return QDate(y, m, d); }

// Builds a calendar with just the week length and the holiday switch set. The week length is
// stored as given, without clamping, so a test can hand the rules a value such as 9 that the
// document reader would have brought down to 7.
ProgrammeWorkingCalendar weekOf(int days, bool bankHolidaysWorked = false) {
    ProgrammeWorkingCalendar calendar;
    calendar.workingWeekDays = days;
    calendar.workBankHolidays = bankHolidaysWorked;
    return calendar;
}

class TestProgrammeWorkingCalendar : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The rows fix the order in which the rules win: a non-working period first, then an extra
    // working date, then bank holidays, then the length of the week. The columns extra and
    // inPeriod are flags that the test body turns into calendar entries around the row's date.
    void workingDayRules_data() {
        QTest::addColumn<int>("weekDays");
        QTest::addColumn<bool>("bankHolidaysWorked");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<bool>("extra");
        QTest::addColumn<bool>("inPeriod");
        QTest::addColumn<bool>("working");
        const QDate saturday = calendarDay(2026, 6, 13);
        const QDate sunday = calendarDay(2026, 6, 14);
        const QDate monday = calendarDay(2026, 6, 15);
        const QDate christmas26 = calendarDay(2026, 12, 25);
        QTest::newRow("weekday") << 5 << false << monday << false << false << true;
        QTest::newRow("saturday in a five-day week") << 5 << false << saturday << false << false << false;
        QTest::newRow("saturday in a six-day week") << 6 << false << saturday << false << false << true;
        QTest::newRow("sunday in a six-day week") << 6 << false << sunday << false << false << false;
        QTest::newRow("sunday in a seven-day week") << 7 << false << sunday << false << false << true;
        // A length outside 5..7 is read by the rules as a five-day week, so Saturday is off.
        // Treating 9 as "seven or more" would make this Saturday a working day.
        QTest::newRow("week length 9 behaves as five") << 9 << false << saturday << false << false << false;
        QTest::newRow("Christmas 2026 not worked") << 5 << false << christmas26 << false << false << false;
        QTest::newRow("Christmas 2026 worked") << 5 << true << christmas26 << false << false << true;
        // 25 December 2026 is a Friday. A seven-day week opens the weekend but not the bank
        // holidays, which need their own switch.
        QTest::newRow("bank holiday in a seven-day week") << 7 << false << christmas26 << false << false << false;
        QTest::newRow("extra date on a sunday") << 5 << false << sunday << true << false << true;
        QTest::newRow("extra date on a bank holiday") << 5 << false << christmas26 << true << false << true;
        // Monday 15 June is a weekday in a seven-day week and also an extra date, yet the period
        // still closes it. No other rule can reopen a day inside a period.
        QTest::newRow("period beats extra date") << 7 << false << monday << true << true << false;
        QTest::newRow("period on a weekday") << 5 << false << monday << false << true << false;
        // 26 December 2026 falls on a Saturday, so its holiday moves to Monday the 28th, and it is
        // that Monday which is lost from the week.
        QTest::newRow("Boxing Day substitute 2026")
            << 5 << false << calendarDay(2026, 12, 28) << false << false << false;
        QTest::newRow("Boxing Day substitute worked")
            << 5 << true << calendarDay(2026, 12, 28) << false << false << true;
        // Working the bank holidays does not open the weekend: the 26th is an ordinary Saturday in
        // a five-day week and stays off.
        QTest::newRow("Saturday after Christmas, holidays worked")
            << 5 << true << calendarDay(2026, 12, 26) << false << false << false;
        // Any year's holidays count, not only one year's list.
        QTest::newRow("New Year's Day 2027") << 5 << false << calendarDay(2027, 1, 1) << false << false << false;
        // The same weekday one week after the holiday is worked, which shows that 1 January was
        // closed by the holiday rule and not by the week.
        QTest::newRow("Friday after New Year 2027") << 5 << false << calendarDay(2027, 1, 8) << false << false << true;
    }
    void workingDayRules() {
        QFETCH(int, weekDays);
        QFETCH(bool, bankHolidaysWorked);
        QFETCH(QDate, date);
        QFETCH(bool, extra);
        QFETCH(bool, inPeriod);
        QFETCH(bool, working);
        ProgrammeWorkingCalendar calendar = weekOf(weekDays, bankHolidaysWorked);
        if (extra) {
            calendar.extraWorkingDates.insert(date);
        }
        if (inPeriod) {
            // The period runs from two days before the date to one day after it, so the date lies
            // strictly inside and the result does not hang on how the end days are treated. For
            // Monday 15 June it covers 13 to 16 June.
            calendar.nonWorkingPeriods = {{date.addDays(-2), date.addDays(1), QStringLiteral("Shut")}};
        }
        QCOMPARE(calendar.isWorkingDate(date), working);
        QCOMPARE(calendar.isNonWorkingDay(date), !working);
        // A time of day plays no part, even a minute before midnight.
        QCOMPARE(calendar.isNonWorkingDay(QDateTime(date, QTime(23, 59))), !working);
        // workingDayTest() hands out the same rule as a callable, for code that wants a predicate
        // and not the calendar. It has to give the same answer as isWorkingDate for the row's
        // date.
        QCOMPARE(calendar.workingDayTest()(date), working);
    }

    // A period includes both its first and its last day. One whose end lies before its start is
    // accepted in the list but matches nothing, so it cannot close days by accident.
    void periodsHoldTheirDaysOnly() {
        ProgrammeWorkingCalendar calendar;
        calendar.nonWorkingPeriods = {{calendarDay(2026, 8, 3), calendarDay(2026, 8, 14), QStringLiteral("Summer")},
                                      {calendarDay(2026, 9, 10), calendarDay(2026, 9, 9), QStringLiteral("Reversed")}};
        calendar.extraWorkingDates = {calendarDay(2026, 8, 5)};
        QVERIFY(calendar.isNonWorkingDay(calendarDay(2026, 8, 3)));
        QVERIFY(calendar.isNonWorkingDay(calendarDay(2026, 8, 5))); // the period wins over the extra date
        QVERIFY(calendar.isNonWorkingDay(calendarDay(2026, 8, 14)));
        QVERIFY(!calendar.isNonWorkingDay(calendarDay(2026, 8, 17)));
        // nonWorkingPeriodOn gives access to the matching period itself, so its reason can be
        // shown. When no period holds the day the result equals nullptr, so callers must test it
        // before reading the reason.
        QCOMPARE(calendar.nonWorkingPeriodOn(calendarDay(2026, 8, 14))->reason, QStringLiteral("Summer"));
        QVERIFY(!calendar.isNonWorkingDay(calendarDay(2026, 9, 9))); // a reversed period holds no day
        QVERIFY(!calendar.isNonWorkingDay(calendarDay(2026, 9, 10)));
        QVERIFY(calendar.nonWorkingPeriodOn(calendarDay(2026, 9, 9)) == nullptr);
    }

    // A shift counts working days and leaves the starting day out of the count. A shift of 0 keeps
    // a working day where it is and moves a day off forward to the next working day.
    void shifts_data() {
        QTest::addColumn<int>("weekDays");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<int>("days");
        QTest::addColumn<QDate>("expected");
        QTest::newRow("+1 from Friday") << 5 << calendarDay(2026, 6, 12) << 1 << calendarDay(2026, 6, 15);
        QTest::newRow("-1 from Monday") << 5 << calendarDay(2026, 6, 15) << -1 << calendarDay(2026, 6, 12);
        QTest::newRow("0 from Sunday") << 5 << calendarDay(2026, 6, 14) << 0 << calendarDay(2026, 6, 15);
        QTest::newRow("0 from a working day") << 5 << calendarDay(2026, 6, 10) << 0 << calendarDay(2026, 6, 10);
        // Friday 12 June is the first day counted, the weekend is passed over, and Monday 15 June
        // is the second.
        QTest::newRow("+2 from Thursday") << 5 << calendarDay(2026, 6, 11) << 2 << calendarDay(2026, 6, 15);
        // The start may itself be a worked Saturday. Sunday is still off in a six-day week, so one
        // day on is Monday.
        QTest::newRow("+1 from Saturday, six days") << 6 << calendarDay(2026, 6, 13) << 1 << calendarDay(2026, 6, 15);
        // From Thursday 24 December the shift passes Christmas Day, the weekend and the substitute
        // holiday on Monday 28, and lands on Tuesday 29.
        QTest::newRow("+1 over Christmas") << 5 << calendarDay(2026, 12, 24) << 1 << calendarDay(2026, 12, 29);
        // Going back from Tuesday 7 April it skips Easter Monday, the weekend and Good Friday on
        // the 3rd, so one working day back is Thursday 2 April.
        QTest::newRow("-1 over Easter Monday") << 5 << calendarDay(2026, 4, 7) << -1 << calendarDay(2026, 4, 2);
        // 21 and 22 May are days 1 and 2, Monday 25 May is a holiday, 26 to 29 May are days 3 to
        // 6, and 1 to 4 June are days 7 to 10.
        QTest::newRow("+10 over a bank holiday") << 5 << calendarDay(2026, 5, 20) << 10 << calendarDay(2026, 6, 4);
    }
    void shifts() {
        QFETCH(int, weekDays);
        QFETCH(QDate, from);
        QFETCH(int, days);
        QFETCH(QDate, expected);
        const ProgrammeWorkingCalendar calendar = weekOf(weekDays);
        const QDate shifted = calendar.shiftWorkingDate(from, days);
        QCOMPARE(shifted, expected);
        QVERIFY(calendar.isWorkingDate(shifted));
        // A shift other than zero must move the date, otherwise a caller that steps day by day
        // would never advance. Zero is left out because a working day rightly stays put.
        if (days != 0) {
            QVERIFY(shifted != from);
        }
    }

    // Both end dates count. The result is held within 1..999, so a bar has a length of at least
    // one day even when it covers no working day or its dates are reversed.
    void durations_data() {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<int>("expected");
        QTest::newRow("one Saturday") << calendarDay(2026, 6, 13) << calendarDay(2026, 6, 13) << 1;
        QTest::newRow("end before start") << calendarDay(2026, 6, 15) << calendarDay(2026, 6, 12) << 1;
        QTest::newRow("a working week") << calendarDay(2026, 6, 15) << calendarDay(2026, 6, 21) << 5;
        // 21 to 24 December give four days and 29 to 31 December three. Christmas Day, the
        // substitute on the 28th and New Year's Day fall out, which leaves 7.
        QTest::newRow("Christmas fortnight") << calendarDay(2026, 12, 21) << calendarDay(2027, 1, 3) << 7;
        // Eight years of five-day weeks hold about 2,000 working days, so the upper limit decides
        // the result.
        QTest::newRow("2,000 working days") << calendarDay(2026, 1, 5) << calendarDay(2034, 1, 1) << 999;
    }
    void durations() {
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        QFETCH(int, expected);
        QCOMPARE(weekOf(5).workingDurationBetween(start, end), expected);
    }

    // With segments, each one is measured on its own and the lengths are added, so the gap between
    // them is not counted and the minimum of one day applies per segment. Without segments the bar
    // is measured from start to end: 13 to 21 June holds Monday to Friday, 15 to 19 June, which is
    // 5.
    void splitRowDurationSumsItsSegments() {
        PlannerItem row = PlannerItem::make(1, QStringLiteral("Split"), QStringLiteral("Joinery"), ItemType::task,
                                            calendarDay(2026, 6, 13), calendarDay(2026, 6, 21), 0, 1, 0xFF000000);
        row.segments = {{calendarDay(2026, 6, 13), calendarDay(2026, 6, 14), {}},
                        {calendarDay(2026, 6, 20), calendarDay(2026, 6, 21), {}}};
        QCOMPARE(programmeDurationFor(weekOf(5), row), 2); // two weekends count one day each
        row.segments = {};
        QCOMPARE(programmeDurationFor(weekOf(5), row), 5);
    }

    // The reader has no failure result: absent, blank or broken text gives the defaults, a
    // five-day week with holidays off and both lists empty. A bad member falls back alone, and a
    // bad list entry is dropped without losing its neighbours.
    void readFromStoredDocument_data() {
        QTest::addColumn<std::optional<QString>>("text");
        QTest::addColumn<int>("weekDays");
        QTest::addColumn<bool>("bankHolidaysWorked");
        QTest::addColumn<QList<QDate>>("extraDates");
        QTest::addColumn<int>("periods");
        const QList<QDate> none;
        QTest::newRow("absent") << std::optional<QString>() << 5 << false << none << 0;
        QTest::newRow("blank") << std::optional<QString>(QStringLiteral("  ")) << 5 << false << none << 0;
        QTest::newRow("not JSON") << std::optional<QString>(QStringLiteral("{workingWeekDays:6")) << 5 << false << none
                                  << 0;
        QTest::newRow("array") << std::optional<QString>(QStringLiteral("[6]")) << 5 << false << none << 0;
        // The argument is placed in the JSON as it stands, so the quotes belong to it: "\"6\""
        // makes a text value and "6" a number.
        const auto days = [](const char *value) {
            return std::optional<QString>(QStringLiteral("{\"workingWeekDays\":%1}").arg(QLatin1String(value)));
        };
        QTest::newRow("text six") << days("\"6\"") << 6 << false << none << 0;
        QTest::newRow("number six") << days("6") << 6 << false << none << 0;
        QTest::newRow("four clamps up") << days("4") << 5 << false << none << 0;
        QTest::newRow("nine clamps down") << days("9") << 7 << false << none << 0;
        // A number with a fraction is refused and replaced by the default 5; rounding would have
        // given 6 or 7. Whole numbers outside the range are clamped instead, as 9 becomes 7.
        QTest::newRow("six and a half") << days("6.5") << 5 << false << none << 0;
        QTest::newRow("text x") << days("\"x\"") << 5 << false << none << 0;
        QTest::newRow("null") << days("null") << 5 << false << none << 0;
        // The switch must be a real JSON boolean. Text is accepted for the week length but not
        // here, so "true" in quotes leaves holidays off.
        QTest::newRow("holidays worked as text")
            << std::optional<QString>(QStringLiteral(R"({"workBankHolidays":"true"})")) << 5 << false << none << 0;
        QTest::newRow("holidays worked") << std::optional<QString>(QStringLiteral(R"({"workBankHolidays":true})")) << 5
                                         << true << none << 0;
        // Of four entries, "soon" and null are skipped, and the date with a midnight time counts
        // as its day, which leaves two dates.
        QTest::newRow("extra dates, unreadable skipped")
            << std::optional<QString>(
                   QStringLiteral(R"({"extraWorkingDates":["2026-06-14","soon",null,"2026-06-21T00:00:00.000"]})"))
            << 5 << false << QList<QDate>{calendarDay(2026, 6, 14), calendarDay(2026, 6, 21)} << 0;
        QTest::newRow("extra dates not a list")
            << std::optional<QString>(QStringLiteral(R"({"extraWorkingDates":"2026-06-14"})")) << 5 << false << none
            << 0;
        // Two of the five entries survive: the August period and the reversed December one. The
        // reader checks that both dates can be read, not their order; a reversed period is kept
        // and simply holds no day.
        QTest::newRow("periods: without end, not an object and unreadable start dropped")
            << std::optional<QString>(QStringLiteral(
                   R"({"nonWorkingPeriods":[{"startDate":"2026-08-03","endDate":"2026-08-14","reason":" Summer "},)"
                   R"({"startDate":"2026-09-01"},"2026-10-01",{"startDate":"x","endDate":"2026-10-02"},)"
                   R"({"startDate":"2026-12-24","endDate":"2026-12-23"}]})"))
            << 5 << false << none << 2;
    }
    void readFromStoredDocument() {
        QFETCH(std::optional<QString>, text);
        QFETCH(int, weekDays);
        QFETCH(bool, bankHolidaysWorked);
        QFETCH(QList<QDate>, extraDates);
        QFETCH(int, periods);
        const ProgrammeWorkingCalendar calendar = ProgrammeWorkingCalendar::fromStateJson(text);
        QCOMPARE(calendar.workingWeekDays, weekDays);
        QCOMPARE(calendar.workBankHolidays, bankHolidaysWorked);
        // The calendar keeps extra dates as a set, so neither their order nor repeats in the
        // document matter.
        QCOMPARE(calendar.extraWorkingDates, QSet<QDate>(extraDates.cbegin(), extraDates.cend()));
        QCOMPARE(calendar.nonWorkingPeriods.size(), periods);
    }

    // Reasons are trimmed, and a missing reason becomes empty text without costing the period its
    // place. A date written with a midnight time is reduced to its day.
    void storedPeriodsKeepTheirDatesAndReasons() {
        const auto calendar = ProgrammeWorkingCalendar::fromStateJson(
            QStringLiteral(R"({"workingWeekDays":6,"extraWorkingDates":["2026-08-05"],"nonWorkingPeriods":[)"
                           R"({"startDate":"2026-08-03","endDate":"2026-08-14","reason":" Summer shutdown "},)"
                           R"({"startDate":"2026-12-24T00:00:00.000","endDate":"2027-01-04"}]})"));
        QCOMPARE(calendar.nonWorkingPeriods,
                 (QList<ProgrammeNonWorkingPeriod>{
                     {calendarDay(2026, 8, 3), calendarDay(2026, 8, 14), QStringLiteral("Summer shutdown")},
                     {calendarDay(2026, 12, 24), calendarDay(2027, 1, 4), QString()}}));
        QVERIFY(calendar.isNonWorkingDay(calendarDay(2026, 8, 5)));   // the period wins over the extra date
        QVERIFY(!calendar.isNonWorkingDay(calendarDay(2026, 8, 15))); // Saturday in a six-day week
    }

    // Expected dates are in calendar order, and the comparison is of lists, so the function must
    // return them in that order too. The years are picked to cover holidays falling on weekends
    // and the one-off changes by proclamation.
    void bankHolidays_data() {
        QTest::addColumn<int>("year");
        QTest::addColumn<QList<QDate>>("expected");
        const auto list = [](int year, std::initializer_list<std::pair<int, int>> days) {
            QList<QDate> dates;
            for (const auto &[month, day] : days) {
                dates << QDate(year, month, day);
            }
            return dates;
        };
        QTest::newRow("2025") << 2025
                              << list(2025, {{1, 1}, {4, 18}, {4, 21}, {5, 5}, {5, 26}, {8, 25}, {12, 25}, {12, 26}});
        QTest::newRow("2026") << 2026
                              << list(2026, {{1, 1}, {4, 3}, {4, 6}, {5, 4}, {5, 25}, {8, 31}, {12, 25}, {12, 28}});
        // Christmas Day 2027 is a Saturday and Boxing Day a Sunday, so both move, to Monday 27 and
        // Tuesday 28. The second substitute must step past the first.
        QTest::newRow("2027") << 2027
                              << list(2027, {{1, 1}, {3, 26}, {3, 29}, {5, 3}, {5, 31}, {8, 30}, {12, 27}, {12, 28}});
        // 1 January 2028 is a Saturday, so the holiday is taken on Monday the 3rd.
        QTest::newRow("2028") << 2028
                              << list(2028, {{1, 3}, {4, 14}, {4, 17}, {5, 1}, {5, 29}, {8, 28}, {12, 25}, {12, 26}});
        QTest::newRow("2029") << 2029
                              << list(2029, {{1, 1}, {3, 30}, {4, 2}, {5, 7}, {5, 28}, {8, 27}, {12, 25}, {12, 26}});
        QTest::newRow("2030") << 2030
                              << list(2030, {{1, 1}, {4, 19}, {4, 22}, {5, 6}, {5, 27}, {8, 26}, {12, 25}, {12, 26}});
        // The late May holiday moved to 2 June, with 3 June and 19 September added, which makes
        // ten days instead of eight. Christmas Day was a Sunday: Monday 26 stays Boxing Day and
        // the substitute for Christmas is Tuesday 27.
        QTest::newRow("2022 jubilee and funeral")
            << 2022
            << list(2022, {{1, 3}, {4, 15}, {4, 18}, {5, 2}, {6, 2}, {6, 3}, {8, 29}, {9, 19}, {12, 26}, {12, 27}});
        // The usual first Monday, 4 May, must be absent as well as 8 May present; the move
        // replaces the day and does not add one.
        QTest::newRow("2020 early May moved to Friday")
            << 2020 << list(2020, {{1, 1}, {4, 10}, {4, 13}, {5, 8}, {5, 25}, {8, 31}, {12, 25}, {12, 28}});
    }
    void bankHolidays() {
        QFETCH(int, year);
        QFETCH(QList<QDate>, expected);
        QCOMPARE(englandAndWalesBankHolidays(year), expected);
        // The quick test agrees with the list on every day of the year.
        for (QDate day(year, 1, 1); day.year() == year; day = day.addDays(1)) {
            // Checking the days that are not holidays matters as much as the holidays, since a
            // wrong yes would close a working day. The message names the failing date, which the
            // loop would otherwise hide.
            QVERIFY2(isBankHoliday(day) == expected.contains(day), qPrintable(day.toString(Qt::ISODate)));
        }
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestProgrammeWorkingCalendar)
#include "test_planner_calendar.moc"
