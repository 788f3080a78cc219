#pragma once

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace pellorin {

// The working-day test of a project's working calendar: true for a day on which work is done.
using ProgrammeWorkingDayTest = std::function<bool(const QDate &)>;

// A stretch of the working calendar in which no day is worked (a shutdown, a holiday break).
struct ProgrammeNonWorkingPeriod {
    QDate startDate;
    QDate endDate;  // inclusive; a period ending before it starts holds no day
    QString reason; // trimmed, may be empty

    bool contains(const QDate &date) const { return date >= startDate && date <= endDate; }
    bool operator==(const ProgrammeNonWorkingPeriod &) const = default;
};

// Whether the week rule alone works the day: 7 works every day, 6 every day but Sunday, any other
// value Monday to Friday.
bool isWorkedUnderWeekRule(const QDate &date, int workingWeekDays);

// The working calendar of one project, the one calendar by which the planner schedules and by which
// progress, reports and dashboards count working days. Every test works on calendar days.
struct ProgrammeWorkingCalendar {
    int workingWeekDays = 5; // 5, 6 or 7; any other value behaves as 5
    bool workBankHolidays = false;
    QSet<QDate> extraWorkingDates;
    QList<ProgrammeNonWorkingPeriod> nonWorkingPeriods;

    // The calendar a programme state document describes ("workingWeekDays", "workBankHolidays",
    // "extraWorkingDates", "nonWorkingPeriods"). Never fails: an absent, blank or unreadable text,
    // or one that is not a JSON object, gives the default calendar; unreadable entries are skipped.
    static ProgrammeWorkingCalendar fromStateJson(const std::optional<QString> &text);
    // The same from the document already decoded.
    static ProgrammeWorkingCalendar fromStateObject(const QJsonObject &document);

    // The first rule that applies decides: inside a non-working period, not worked; an extra working
    // date, worked; a bank holiday not worked by the site, not worked; then the week rule.
    bool isNonWorkingDay(const QDate &date) const;
    // By the calendar day the time carries; its time of day plays no part.
    bool isNonWorkingDay(const QDateTime &dateTime) const { return isNonWorkingDay(dateTime.date()); }
    bool isWorkingDate(const QDate &date) const { return !isNonWorkingDay(date); }
    // The first period in the list that holds the day, or none.
    const ProgrammeNonWorkingPeriod *nonWorkingPeriodOn(const QDate &date) const;

    // The first working day on or after the date.
    QDate nextWorkingDate(const QDate &date) const;
    // By 0: the next working day on or after the date. Otherwise steps day by day in the sign's
    // direction, counting working days only, so the result is a working day and never the date.
    QDate shiftWorkingDate(const QDate &date, int days) const;
    // Working days from start to end, both included, within 1..999; 1 when the end is before the
    // start.
    int workingDurationBetween(const QDate &start, const QDate &end) const;
    // The test as a plain date predicate, for the progress calculations.
    ProgrammeWorkingDayTest workingDayTest() const;

    bool operator==(const ProgrammeWorkingCalendar &) const = default;
};

} // namespace pellorin
