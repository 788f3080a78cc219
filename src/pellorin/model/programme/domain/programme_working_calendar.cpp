/*
 * Decides which calendar days a project works, then steps over and counts them. A calendar is read
 * from a state document, with defaults standing in for what cannot be read. The day rules meet in
 * isNonWorkingDay; the forward walk, the shift, the duration count and the exported predicate all
 * reach it through isWorkingDate, so a change to the rules there changes them together. The walks
 * are bounded, because a calendar may hold periods that leave no day to find.
 */
#include "model/programme/domain/programme_working_calendar.h"

#include "core/values/calendar.h"
#include "core/values/json_value_text.h"
#include "core/values/tolerant_json.h"
#include "model/programme/domain/bank_holidays.h"
#include "model/programme/domain/programme_calendar_days.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <algorithm>
#include <cstdlib>

namespace pellorin {

namespace {

constexpr int longestWorkingDuration = 999;
// Beyond this many calendar days a working-day walk gives up: a calendar in which nothing works.
constexpr int workingDayWalkLimit = 366 * 20;

std::optional<QDate> calendarDate(const QJsonValue &value) { return parseDateOnly(jsonScalarText(value)); }

int weekDaysFrom(const QJsonObject &document) {
    if (!document.contains(QStringLiteral("workingWeekDays"))) {
        return 5;
    }
    bool whole = false;
    // The conversion fails for text such as "5.5" or an empty one, which then gives 5. Whole
    // numbers out of range are clamped instead: 3 becomes 5 and 9 becomes 7.
    const qint64 days = jsonScalarText(document.value(QStringLiteral("workingWeekDays"))).trimmed().toLongLong(&whole);
    return whole ? int(std::clamp<qint64>(days, 5, 7)) : 5;
}

} // namespace

bool isWorkedUnderWeekRule(const QDate &date, int workingWeekDays) {
    if (workingWeekDays == 7) {
        return true;
    }
    if (workingWeekDays == 6) {
        return date.dayOfWeek() != Qt::Sunday;
    }
    return date.dayOfWeek() <= Qt::Friday;
}

ProgrammeWorkingCalendar ProgrammeWorkingCalendar::fromStateJson(const std::optional<QString> &text) {
    ProgrammeWorkingCalendar calendar;
    if (!text || text->trimmed().isEmpty()) {
        return calendar;
    }
    const std::optional<QJsonObject> parsed = parseJsonObject(*text);
    if (!parsed) {
        return calendar;
    }
    return fromStateObject(*parsed);
}

ProgrammeWorkingCalendar ProgrammeWorkingCalendar::fromStateObject(const QJsonObject &document) {
    ProgrammeWorkingCalendar calendar;
    calendar.workingWeekDays = weekDaysFrom(document);
    // Only a JSON true turns this on; the string "true", the number 1 or an absent key leaves it
    // off.
    calendar.workBankHolidays = document.value(QStringLiteral("workBankHolidays")) == QJsonValue(true);
    const QJsonValue extra = document.value(QStringLiteral("extraWorkingDates"));
    if (extra.isArray()) {
        for (const auto entries = extra.toArray(); const QJsonValue &entry : entries) {
            if (const auto date = calendarDate(entry)) {
                calendar.extraWorkingDates.insert(*date);
            }
        }
    }
    const QJsonValue periods = document.value(QStringLiteral("nonWorkingPeriods"));
    if (periods.isArray()) {
        for (const auto entries = periods.toArray(); const QJsonValue &entry : entries) {
            if (!entry.isObject()) {
                continue;
            }
            const QJsonObject period = entry.toObject();
            const auto start = calendarDate(period.value(QStringLiteral("startDate")));
            const auto end = calendarDate(period.value(QStringLiteral("endDate")));
            if (!start || !end) {
                continue;
            }
            const QString reason = jsonScalarText(period.value(QStringLiteral("reason")));
            // Document order is kept, and it matters where periods overlap: nonWorkingPeriodOn
            // reports the first match, and with it that period's reason.
            calendar.nonWorkingPeriods << ProgrammeNonWorkingPeriod{*start, *end, reason.trimmed()};
        }
    }
    return calendar;
}

const ProgrammeNonWorkingPeriod *ProgrammeWorkingCalendar::nonWorkingPeriodOn(const QDate &date) const {
    for (const ProgrammeNonWorkingPeriod &period : nonWorkingPeriods) {
        if (period.contains(date)) {
            // Points into this calendar's own list, so it is valid only while the calendar lives
            // and its periods are unchanged.
            return &period;
        }
    }
    return nullptr;
}

bool ProgrammeWorkingCalendar::isNonWorkingDay(const QDate &date) const {
    if (nonWorkingPeriodOn(date)) {
        return true;
    }
    // Comes after the periods and before the bank holidays: an extra date inside a shutdown stays
    // unworked, while one on a bank holiday or a Sunday is worked.
    if (extraWorkingDates.contains(date)) {
        return false;
    }
    if (!workBankHolidays && isBankHoliday(date)) {
        return true;
    }
    return !isWorkedUnderWeekRule(date, workingWeekDays);
}

QDate ProgrammeWorkingCalendar::nextWorkingDate(const QDate &date) const {
    QDate day = date;
    // Gives up after 7320 steps (366 * 20); the day returned is then simply where the walk stopped
    // and may not be a working one.
    for (int step = 0; step < workingDayWalkLimit && !isWorkingDate(day); ++step) {
        day = addProgrammeCalendarDays(day, 1);
    }
    return day;
}

QDate ProgrammeWorkingCalendar::shiftWorkingDate(const QDate &date, int days) const {
    if (days == 0) {
        return nextWorkingDate(date);
    }
    const int direction = days > 0 ? 1 : -1;
    int remaining = std::abs(days);
    QDate day = date;
    // The limit grows by seven calendar days for each day asked, so a long shift over ordinary
    // weeks is not cut short by the fixed allowance.
    for (int step = 0; remaining > 0 && step < workingDayWalkLimit + std::abs(days) * 7; ++step) {
        // Steps before testing, so the starting date is never counted. From a Friday, 2 days in a
        // plain five-day week pass Saturday and Sunday, count Monday and return Tuesday.
        day = addProgrammeCalendarDays(day, direction);
        if (isWorkingDate(day)) {
            --remaining;
        }
    }
    return day;
}

int ProgrammeWorkingCalendar::workingDurationBetween(const QDate &start, const QDate &end) const {
    if (end < start) {
        return 1;
    }
    int count = 0;
    for (const QDate &day : programmeCalendarDates(start, end)) {
        // The count rises only on working days, and the loop leaves at the cap instead of testing
        // the rest of a very long span.
        if (isWorkingDate(day) && ++count >= longestWorkingDuration) {
            break;
        }
    }
    // The lower bound matters for a span with no working day: Saturday to Sunday in a five-day
    // week counts 0 and gives 1.
    return std::clamp(count, 1, longestWorkingDuration);
}

ProgrammeWorkingDayTest ProgrammeWorkingCalendar::workingDayTest() const {
    // Captures a copy, so the predicate may outlive this calendar and does not see later changes
    // to it.
    return [calendar = *this](const QDate &date) { return calendar.isWorkingDate(date); };
}

} // namespace pellorin
