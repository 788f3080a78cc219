// The planner's working-day calendar: the order of its rules, shifts that never return the day they
// start from, durations kept within 1..999, and the bank holidays of England and Wales for any year.

#include "features/programme/domain/bank_holidays.h"
#include "features/programme/domain/planner_calendar.h"
#include "features/programme/domain/planner_document.h"

#include "test_registry.h"

using namespace pellorin;

namespace {

QDate calendarDay(int y, int m, int d) { return QDate(y, m, d); }

// Passes the week length through as given, so a row can hand the calendar a length it doesn't
// recognise, such as 9. Bank holidays are days off unless the second argument says otherwise.
PlannerCalendar weekOf(int days, bool bankHolidaysWorked = false) {
    PlannerCalendar calendar;
    calendar.workingWeekDays = days;
    calendar.workBankHolidays = bankHolidaysWorked;
    return calendar;
}

// Qt Test runs each private slot as a test. A slot whose name ends in _data fills a table first,
// and the slot of the same name then runs once per row, reading its values with QFETCH. Column
// names and types must match between the two, or the fetch fails at run time rather than at
// compile time.
class TestPlannerCalendar : public QObject {
    Q_OBJECT

private Q_SLOTS:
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
        // The rows build up the order of the rules. Week length and bank holidays decide an
        // ordinary day, an extra date overrides both, and a non-working period overrides the extra
        // date.
        QTest::newRow("weekday") << 5 << false << monday << false << false << true;
        QTest::newRow("saturday in a five-day week") << 5 << false << saturday << false << false << false;
        QTest::newRow("saturday in a six-day week") << 6 << false << saturday << false << false << true;
        QTest::newRow("sunday in a six-day week") << 6 << false << sunday << false << false << false;
        QTest::newRow("sunday in a seven-day week") << 7 << false << sunday << false << false << true;
        // A length of 9 must not count as seven or more: the Saturday stays a day off, just as in
        // the five-day row.
        QTest::newRow("week length 9 behaves as five") << 9 << false << saturday << false << false << false;
        QTest::newRow("Christmas 2026 not worked") << 5 << false << christmas26 << false << false << false;
        QTest::newRow("Christmas 2026 worked") << 5 << true << christmas26 << false << false << true;
        // A seven-day week opens the weekend but not the bank holidays; those depend on their own
        // flag alone.
        QTest::newRow("bank holiday in a seven-day week") << 7 << false << christmas26 << false << false << false;
        QTest::newRow("extra date on a sunday") << 5 << false << sunday << true << false << true;
        QTest::newRow("extra date on a bank holiday") << 5 << false << christmas26 << true << false << true;
        // The same Monday is an extra date and inside a shut period, in a seven-day week. All that
        // speaks for working it loses to the period.
        QTest::newRow("period beats extra date") << 7 << false << monday << true << true << false;
        QTest::newRow("period on a weekday") << 5 << false << monday << false << true << false;
    }
    void workingDayRules() {
        QFETCH(int, weekDays);
        QFETCH(bool, bankHolidaysWorked);
        QFETCH(QDate, date);
        QFETCH(bool, extra);
        QFETCH(bool, inPeriod);
        QFETCH(bool, working);
        PlannerCalendar calendar = weekOf(weekDays, bankHolidaysWorked);
        if (extra) {
            calendar.extraWorkingDates.insert(date);
        }
        if (inPeriod) {
            // The period runs from two days before the date to one day after, so the date lies
            // inside it and not on an edge. For Monday 15 June it covers 13 to 16 June.
            calendar.nonWorkingDates = nonWorkingDatesOf({{date.addDays(-2), date.addDays(1), QStringLiteral("Shut")}});
        }
        QCOMPARE(calendar.isWorkingDate(date), working);
    }

    void shifts_data() {
        QTest::addColumn<int>("weekDays");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<int>("days");
        QTest::addColumn<QDate>("expected");
        QTest::newRow("+1 from Friday") << 5 << calendarDay(2026, 6, 12) << 1 << calendarDay(2026, 6, 15);
        QTest::newRow("-1 from Monday") << 5 << calendarDay(2026, 6, 15) << -1 << calendarDay(2026, 6, 12);
        // A shift of 0 moves forward to the next working day when it starts on a day off, here
        // Sunday 14 to Monday 15 June. From a working day it stays put, as the next row shows.
        QTest::newRow("0 from Sunday") << 5 << calendarDay(2026, 6, 14) << 0 << calendarDay(2026, 6, 15);
        QTest::newRow("0 from a working day") << 5 << calendarDay(2026, 6, 10) << 0 << calendarDay(2026, 6, 10);
        QTest::newRow("+2 from Thursday") << 5 << calendarDay(2026, 6, 11) << 2 << calendarDay(2026, 6, 15);
        QTest::newRow("+1 from Saturday, six days") << 6 << calendarDay(2026, 6, 13) << 1 << calendarDay(2026, 6, 15);
        // Christmas Day 2026 is a Friday and Boxing Day falls on the Saturday, so its holiday
        // moves to Monday 28. One working day after Thursday 24 is therefore Tuesday 29.
        QTest::newRow("+1 over Christmas") << 5 << calendarDay(2026, 12, 24) << 1 << calendarDay(2026, 12, 29);
        // Going back from Tuesday 7 April passes Easter Monday, the weekend and Good Friday on the
        // 3rd before it reaches Thursday 2 April.
        QTest::newRow("-1 over Easter Monday") << 5 << calendarDay(2026, 4, 7) << -1 << calendarDay(2026, 4, 2);
        // Counting from Wednesday 20 May: 21 and 22 are days 1 and 2, Monday 25 is a bank holiday,
        // 26 to 29 are days 3 to 6, and 1 to 4 June are days 7 to 10.
        QTest::newRow("+10 over a bank holiday") << 5 << calendarDay(2026, 5, 20) << 10 << calendarDay(2026, 6, 4);
    }
    void shifts() {
        QFETCH(int, weekDays);
        QFETCH(QDate, from);
        QFETCH(int, days);
        QFETCH(QDate, expected);
        const PlannerCalendar calendar = weekOf(weekDays);
        const QDate shifted = calendar.shiftWorkingDate(from, days);
        QCOMPARE(shifted, expected);
        // Whatever the starting day, the result must itself be a working day, and that includes a
        // shift of 0.
        QVERIFY(calendar.isWorkingDate(shifted));
        // Just a shift of 0 may give back its starting day, so the second check is limited to the
        // other shifts.
        if (days != 0) {
            QVERIFY(shifted != from);
        }
    }

    void durations_data() {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<int>("expected");
        // No working day lies in this range, yet the duration is 1: the count is raised to the
        // lower limit. The reversed range in the next row ends at the same limit.
        QTest::newRow("one Saturday") << calendarDay(2026, 6, 13) << calendarDay(2026, 6, 13) << 1;
        QTest::newRow("end before start") << calendarDay(2026, 6, 15) << calendarDay(2026, 6, 12) << 1;
        QTest::newRow("a working week") << calendarDay(2026, 6, 15) << calendarDay(2026, 6, 21) << 5;
        // 21 to 24 December give four days and 29 to 31 December three. The 25th, the 28th and 1
        // January are bank holidays, and the rest are weekends, so the total is 7.
        QTest::newRow("Christmas fortnight") << calendarDay(2026, 12, 21) << calendarDay(2027, 1, 3) << 7;
        // Eight years hold far more than 999 working days, so this row reaches the upper limit.
        QTest::newRow("2,000 working days") << calendarDay(2026, 1, 5) << calendarDay(2034, 1, 1) << 999;
    }
    void durations() {
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        QFETCH(int, expected);
        QCOMPARE(weekOf(5).workingDurationBetween(start, end), expected);
    }

    void splitRowDurationSumsItsSegments() {
        PlannerItem row = PlannerItem::make(1, QStringLiteral("Split"), QStringLiteral("Joinery"), ItemType::task,
                                            calendarDay(2026, 6, 13), calendarDay(2026, 6, 21), 0, 1, 0xFF000000);
        // Each segment is a single weekend with no working day of its own. The lower limit of 1
        // applies per segment before the sum, giving 1 + 1 = 2; the working week between them is
        // not counted.
        row.segments = {{calendarDay(2026, 6, 13), calendarDay(2026, 6, 14), {}},
                        {calendarDay(2026, 6, 20), calendarDay(2026, 6, 21), {}}};
        QCOMPARE(weekOf(5).programmeDurationFor(row), 2); // two weekends count one day each
        row.segments = {};
        // With no segments the row's own dates count again: 13 to 21 June holds one Monday to
        // Friday, so 5.
        QCOMPARE(weekOf(5).programmeDurationFor(row), 5);
    }

    void periodsGiveTheirDays() {
        // Both ends of a period belong to it, so 3 to 5 August gives three days. The second period
        // ends before it starts and adds nothing.
        const auto days = nonWorkingDatesOf({{calendarDay(2026, 8, 3), calendarDay(2026, 8, 5), QStringLiteral("a")},
                                             {calendarDay(2026, 8, 10), calendarDay(2026, 8, 9), QStringLiteral("b")}});
        QCOMPARE(days, (QSet<QDate>{calendarDay(2026, 8, 3), calendarDay(2026, 8, 4), calendarDay(2026, 8, 5)}));
    }

    void calendarOfAStoredDocument() {
        const PlannerCalendar calendar = workingCalendarFromState(QStringLiteral(
            R"({"workingWeekDays":6,"workBankHolidays":true,"extraWorkingDates":["2026-06-14"],
                "nonWorkingPeriods":[{"startDate":"2026-06-15","endDate":"2026-06-16","reason":"Shutdown"}]})"));
        QVERIFY(calendar.isWorkingDate(calendarDay(2026, 6, 13)));  // Saturday, six-day week
        QVERIFY(calendar.isWorkingDate(calendarDay(2026, 6, 14)));  // extra Sunday
        // The 16th is the last day of the stored period, which shows that the end date is read as
        // inclusive.
        QVERIFY(!calendar.isWorkingDate(calendarDay(2026, 6, 16))); // shutdown
        QVERIFY(calendar.isWorkingDate(calendarDay(2026, 8, 31)));  // bank holiday worked
        // A week length of the wrong JSON type falls back to five days, and the bank holiday flag,
        // which this text doesn't give, falls back to not worked. The absent document below also
        // leaves Saturday a day off.
        const PlannerCalendar fallback = workingCalendarFromState(QStringLiteral("{\"workingWeekDays\":\"x\"}"));
        QCOMPARE(fallback.workingWeekDays, 5);
        QVERIFY(!fallback.isWorkingDate(calendarDay(2026, 8, 31)));
        QVERIFY(!workingCalendarFromState(std::nullopt).isWorkingDate(calendarDay(2026, 6, 13)));
    }

    void bankHolidays_data() {
        QTest::addColumn<int>("year");
        QTest::addColumn<QList<QDate>>("expected");
        // Builds a year's dates from month and day pairs. They must be given in date order,
        // because the lists are compared element by element.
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
        // Christmas Day 2027 is a Saturday and Boxing Day a Sunday, so both holidays move, to
        // Monday 27 and Tuesday 28. In 2028 it is New Year's Day that moves, from Saturday to
        // Monday 3 January.
        QTest::newRow("2027") << 2027
                              << list(2027, {{1, 1}, {3, 26}, {3, 29}, {5, 3}, {5, 31}, {8, 30}, {12, 27}, {12, 28}});
        QTest::newRow("2028") << 2028
                              << list(2028, {{1, 3}, {4, 14}, {4, 17}, {5, 1}, {5, 29}, {8, 28}, {12, 25}, {12, 26}});
        QTest::newRow("2029") << 2029
                              << list(2029, {{1, 1}, {3, 30}, {4, 2}, {5, 7}, {5, 28}, {8, 27}, {12, 25}, {12, 26}});
        QTest::newRow("2030") << 2030
                              << list(2030, {{1, 1}, {4, 19}, {4, 22}, {5, 6}, {5, 27}, {8, 26}, {12, 25}, {12, 26}});
        // The late May holiday moved to 2 June and 3 June was added beside it, so there is no date
        // at the end of May; 19 September is a one-off as well. Rules by weekday alone would get
        // this year wrong.
        QTest::newRow("2022 jubilee and funeral")
            << 2022
            << list(2022, {{1, 3}, {4, 15}, {4, 18}, {5, 2}, {6, 2}, {6, 3}, {8, 29}, {9, 19}, {12, 26}, {12, 27}});
        QTest::newRow("2020 early May moved to Friday")
            << 2020 << list(2020, {{1, 1}, {4, 10}, {4, 13}, {5, 8}, {5, 25}, {8, 31}, {12, 25}, {12, 28}});
    }
    void bankHolidays() {
        QFETCH(int, year);
        QFETCH(QList<QDate>, expected);
        QCOMPARE(englandAndWalesBankHolidays(year), expected);
        // The quick test agrees with the list on every day of the year.
        for (QDate day(year, 1, 1); day.year() == year; day = day.addDays(1)) {
            // Equality checks both directions: a holiday the quick test misses and an ordinary day
            // it wrongly reports. The message names the day, since the loop would otherwise hide
            // which one failed.
            QVERIFY2(isBankHoliday(day) == expected.contains(day), qPrintable(day.toString(Qt::ISODate)));
        }
    }
};

} // namespace

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// below it.
PELLORIN_TEST_MAIN(TestPlannerCalendar)
#include "test_planner_calendar.moc"
