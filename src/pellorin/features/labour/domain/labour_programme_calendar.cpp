#include "features/labour/domain/labour_programme_calendar.h"

#include "core/values/calendar.h"
#include "core/values/tolerant_json.h"
#include "model/programme/domain/programme_calendar_days.h"
#include "model/programme/domain/programme_working_calendar.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace pellorin {

namespace {

// The Monday of the date's week, by calendar days.
QDate calendarMondayOf(const QDate &date) { return addProgrammeCalendarDays(date, 1 - date.dayOfWeek()); }

// A task date as the calendar day written, whatever time of day or zone follows it.
std::optional<QDate> taskDay(const QJsonValue &value) {
    const QString text = value.isString() ? value.toString().trimmed() : QString();
    if (text.size() < 10) {
        return std::nullopt;
    }
    const QDate day = QDate::fromString(text.left(10), Qt::ISODate);
    if (!day.isValid() || !parseDateOnly(text)) {
        return std::nullopt;
    }
    return day;
}

} // namespace

LabourProgrammeCalendar LabourProgrammeCalendar::fromStateJson(const std::optional<QString> &stateJson) {
    LabourProgrammeCalendar calendar;
    if (!stateJson || stateJson->trimmed().isEmpty()) {
        return calendar;
    }
    const QJsonValue tasks = parseJsonObject(*stateJson).value_or(QJsonObject()).value(QStringLiteral("tasks"));
    if (!tasks.isArray()) {
        return calendar;
    }
    std::optional<QDate> first;
    std::optional<QDate> last;
    for (const QJsonValue &item : tasks.toArray()) {
        if (!item.isObject()) {
            continue;
        }
        const std::optional<QDate> start = taskDay(item.toObject().value(QStringLiteral("startDate")));
        const std::optional<QDate> end = taskDay(item.toObject().value(QStringLiteral("endDate")));
        if (!start || !end) {
            continue;
        }
        first = first ? std::min(*first, *start) : *start;
        last = last ? std::max(*last, *end) : *end;
    }
    if (!first || !last || *last < *first) {
        return calendar;
    }
    const ProgrammeWorkingCalendar working = ProgrammeWorkingCalendar::fromStateJson(stateJson);
    for (const QDate &day : programmeCalendarDates(*first, *last)) {
        if (working.isNonWorkingDay(day)) {
            continue;
        }
        calendar.m_workingDaysByWeek[calendarMondayOf(day)].append(day.dayOfWeek());
    }
    calendar.m_start = first;
    calendar.m_end = last;
    return calendar;
}

QList<int> LabourProgrammeCalendar::workingDaysForWeek(const QDate &date) const {
    return m_workingDaysByWeek.value(calendarMondayOf(date));
}

} // namespace pellorin
