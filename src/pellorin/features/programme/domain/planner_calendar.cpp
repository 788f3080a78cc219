/*
 * Answers working-day questions by walking the calendar one day at a time and asking isWorkingDate
 * about each day, so the order of the rules is kept in one place. Shifts, durations and the test
 * handed to the progress calculations all rest on it. nonWorkingDatesOf turns periods into the
 * kind of date set that isWorkingDate looks in first.
 */
#include "features/programme/domain/planner_calendar.h"

#include "features/programme/domain/bank_holidays.h"
#include "features/programme/domain/programme_calendar_days.h"

#include <algorithm>

namespace pellorin {

namespace {
constexpr int longestPlannerDuration = 999;
// Beyond this many calendar days a working-day walk gives up: a calendar in which nothing works.
constexpr int workingDayWalkLimit = 366 * 20;
} // namespace

bool PlannerCalendar::isWorkingDate(const QDate &date) const {
    if (nonWorkingDates.contains(date)) {
        return false;
    }
    if (extraWorkingDates.contains(date)) {
        return true;
    }
    if (!workBankHolidays && isBankHoliday(date)) {
        return false;
    }
    const int weekday = date.dayOfWeek();
    if (workingWeekDays == 7) {
        return true;
    }
    if (workingWeekDays == 6) {
        return weekday != Qt::Sunday;
    }
    return weekday <= Qt::Friday;
}

QDate PlannerCalendar::nextWorkingDate(const QDate &date) const {
    QDate day = date;
    // After 7320 steps the walk returns the day it has reached without testing it, so a calendar
    // with no working days still gets an answer.
    for (int step = 0; step < workingDayWalkLimit && !isWorkingDate(day); ++step) {
        day = addProgrammeCalendarDays(day, 1);
    }
    return day;
}

QDate PlannerCalendar::shiftWorkingDate(const QDate &date, int days) const {
    if (days == 0) {
        return nextWorkingDate(date);
    }
    const int direction = days > 0 ? 1 : -1;
    int remaining = std::abs(days);
    QDate day = date;
    // The allowance grows by a week for each day asked for. In a plain five-day week, shifting a
    // Friday by 2 passes Saturday and Sunday, counts Monday and returns Tuesday.
    for (int step = 0; remaining > 0 && step < workingDayWalkLimit + std::abs(days) * 7; ++step) {
        day = addProgrammeCalendarDays(day, direction);
        if (isWorkingDate(day)) {
            --remaining;
        }
    }
    return day;
}

int PlannerCalendar::workingDurationBetween(const QDate &start, const QDate &end) const {
    if (end < start) {
        return 1;
    }
    int count = 0;
    for (const QDate &day : programmeCalendarDates(start, end)) {
        // Counting stops at the cap, so the rest of a very long range is not tested.
        if (isWorkingDate(day) && ++count >= longestPlannerDuration) {
            break;
        }
    }
    // A range with no working day in it, such as a lone weekend in a five-day week, counts 0 and
    // is raised to 1.
    return std::clamp(count, 1, longestPlannerDuration);
}

int PlannerCalendar::programmeDurationFor(const PlannerItem &row) const {
    if (row.segments.isEmpty()) {
        return workingDurationBetween(row.startDate, row.endDate);
    }
    // Each segment adds at least 1, even one that lies wholly on days off. The sum is 64-bit, so
    // the cap is applied before it is narrowed to int.
    qint64 sum = 0;
    for (const TaskSegment &segment : row.segments) {
        sum += workingDurationBetween(segment.startDate, segment.endDate);
    }
    return static_cast<int>(std::clamp<qint64>(sum, 1, longestPlannerDuration));
}

ProgrammeWorkingDayTest PlannerCalendar::workingDayTest() const {
    // The test holds its own copy of the calendar, so it may outlive this one and does not see
    // later changes to it.
    return [calendar = *this](const QDate &date) { return calendar.isWorkingDate(date); };
}

QSet<QDate> nonWorkingDatesOf(const QList<NonWorkingPeriod> &periods) {
    QSet<QDate> dates;
    for (const NonWorkingPeriod &period : periods) {
        for (const QDate &day : programmeCalendarDates(period.startDate, period.endDate)) {
            dates.insert(day);
        }
    }
    return dates;
}

} // namespace pellorin
