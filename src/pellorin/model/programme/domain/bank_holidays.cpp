#include "model/programme/domain/bank_holidays.h"

#include <algorithm>
#include <array>

namespace pellorin {

namespace {

QDate firstMondayOfMonth(int year, int month) {
    QDate day(year, month, 1);
    return day.addDays((8 - day.dayOfWeek()) % 7);
}

QDate lastMondayOfMonth(int year, int month) {
    QDate day(year, month, QDate(year, month, 1).daysInMonth());
    return day.addDays(-((day.dayOfWeek() + 6) % 7));
}

// The weekday that stands in for a fixed holiday falling on a weekend, given the days already taken.
QDate substituteWeekday(QDate day, const QList<QDate> &taken) {
    while (day.dayOfWeek() > 5 || taken.contains(day)) {
        day = day.addDays(1);
    }
    return day;
}

struct ProclaimedHolidayChange {
    QDate moved;    // the usual day that was not a holiday that year (invalid: none)
    QDate replaced; // the day given instead, or an extra day
};

// Proclamations that moved a holiday or added one.
const std::array<ProclaimedHolidayChange, 9> &proclaimedHolidayChanges() {
    static const std::array<ProclaimedHolidayChange, 9> changes{{
        {QDate(1995, 5, 1), QDate(1995, 5, 8)},  // VE Day anniversary
        {QDate(), QDate(1999, 12, 31)},          // millennium
        {QDate(2002, 5, 27), QDate(2002, 6, 4)}, // golden jubilee (spring holiday moved)
        {QDate(), QDate(2002, 6, 3)},
        {QDate(), QDate(2011, 4, 29)},           // royal wedding
        {QDate(2012, 5, 28), QDate(2012, 6, 4)}, // diamond jubilee (spring holiday moved)
        {QDate(), QDate(2012, 6, 5)},
        {QDate(2020, 5, 4), QDate(2020, 5, 8)},  // VE Day 75th anniversary
        {QDate(2022, 5, 30), QDate(2022, 6, 2)}, // platinum jubilee (spring holiday moved)
    }};
    return changes;
}

const std::array<QDate, 3> &proclaimedExtraHolidays() {
    static const std::array<QDate, 3> days{{QDate(2022, 6, 3), QDate(2022, 9, 19), QDate(2023, 5, 8)}};
    return days;
}

} // namespace

QDate easterSunday(int year) {
    // The anonymous Gregorian computus.
    const int a = year % 19;
    const int b = year / 100;
    const int c = year % 100;
    const int d = b / 4;
    const int e = b % 4;
    const int f = (b + 8) / 25;
    const int g = (b - f + 1) / 3;
    const int h = (19 * a + b - d - g + 15) % 30;
    const int i = c / 4;
    const int k = c % 4;
    const int l = (32 + 2 * e + 2 * i - h - k) % 7;
    const int m = (a + 11 * h + 22 * l) / 451;
    const int month = (h + l - 7 * m + 114) / 31;
    const int day = (h + l - 7 * m + 114) % 31 + 1;
    return QDate(year, month, day);
}

QList<QDate> englandAndWalesBankHolidays(int year) {
    QList<QDate> days;
    days << substituteWeekday(QDate(year, 1, 1), days);
    const QDate easter = easterSunday(year);
    days << easter.addDays(-2) << easter.addDays(1);
    days << firstMondayOfMonth(year, 5) << lastMondayOfMonth(year, 5) << lastMondayOfMonth(year, 8);
    // Christmas first, so that Boxing Day's substitute moves past Christmas's.
    const QDate christmas = substituteWeekday(QDate(year, 12, 25), days);
    days << christmas;
    days << substituteWeekday(QDate(year, 12, 26), days);
    for (const ProclaimedHolidayChange &change : proclaimedHolidayChanges()) {
        if (change.replaced.year() != year) {
            continue;
        }
        if (change.moved.isValid()) {
            days.removeAll(change.moved);
        }
        days << change.replaced;
    }
    for (const QDate &extra : proclaimedExtraHolidays()) {
        if (extra.year() == year) {
            days << extra;
        }
    }
    std::sort(days.begin(), days.end());
    days.erase(std::unique(days.begin(), days.end()), days.end());
    return days;
}

bool isBankHoliday(const QDate &date) {
    if (!date.isValid()) {
        return false;
    }
    const int year = date.year();
    const int month = date.month();
    const int day = date.day();
    const int weekday = date.dayOfWeek();
    // Quick answers for the fixed rules; the whole year's list only where a holiday can fall.
    switch (month) {
    case 2:
    case 7:
    case 10:
    case 11: return false;
    case 1:
        if (day > 3) {
            return false;
        }
        break;
    case 3:
    case 4: {
        const QDate easter = easterSunday(year);
        if (date == easter.addDays(-2) || date == easter.addDays(1)) {
            return true;
        }
        return year == 2011 && month == 4 && day == 29;
    }
    case 5:
    case 6:
    case 8:
    case 9:
        if (weekday > 5) {
            return false;
        }
        break;
    case 12:
        if (day < 25 && !(year == 1999 && day == 31)) {
            return false;
        }
        break;
    default: break;
    }
    // Working-day loops ask about the same year again and again.
    thread_local int cachedYear = 0;
    thread_local QList<QDate> cachedDays;
    if (cachedYear != year) {
        cachedDays = englandAndWalesBankHolidays(year);
        cachedYear = year;
    }
    return cachedDays.contains(date);
}

} // namespace pellorin
