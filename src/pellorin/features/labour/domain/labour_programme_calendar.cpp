/*
 * Turns a stored programme into its weeks' working days by finding the earliest start and latest
 * end among its tasks and filing each working day of that span under its Monday, the same key a
 * lookup derives from the date it is given.
 */
#include "features/labour/domain/labour_programme_calendar.h"

#include "model/programme/domain/programme_calendar_days.h"
#include "model/programme/domain/programme_state_document.h"
#include "model/programme/domain/programme_working_calendar.h"

namespace pellorin::labour {

namespace {

// The Monday of the date's week, by calendar days.
QDate calendarMondayOf(const QDate &date) { return addProgrammeCalendarDays(date, 1 - date.dayOfWeek()); }

} // namespace

LabourProgrammeCalendar LabourProgrammeCalendar::fromStateJson(const std::optional<QString> &stateJson) {
    LabourProgrammeCalendar calendar;
    const std::optional<ProgrammeStateDocument> document = ProgrammeStateDocument::fromText(stateJson);
    if (!document || !document->hasTaskList()) {
        return calendar;
    }
    std::optional<QDate> first;
    std::optional<QDate> last;
    for (const ProgrammeStateRow &task : document->rows()) {
        // A task's dates as the days written, whatever time of day or zone follows them.
        const std::optional<QDate> start = task.startDate().writtenDay();
        const std::optional<QDate> end = task.endDate().writtenDay();
        if (!start || !end) {
            continue;
        }
        first = first ? std::min(*first, *start) : *start;
        last = last ? std::max(*last, *end) : *end;
    }
    // One task from the 10th to the 5th gives a first day after the last, which counts as no
    // programme.
    if (!first || !last || *last < *first) {
        return calendar;
    }
    const ProgrammeWorkingCalendar working = document->calendar();
    for (const QDate &day : programmeCalendarDates(*first, *last)) {
        if (working.isNonWorkingDay(day)) {
            continue;
        }
        // The key is made only here, so a week without a working day is missing from weeks().
        calendar.m_workingDaysByWeek[calendarMondayOf(day)].append(day.dayOfWeek());
    }
    // Set last, so the early returns above leave the calendar empty.
    calendar.m_start = first;
    calendar.m_end = last;
    return calendar;
}

// A Wednesday moves by 1 - 3 = -2 days to its Monday; a week without a key gives an empty list.
QList<int> LabourProgrammeCalendar::workingDaysForWeek(const QDate &date) const {
    return m_workingDaysByWeek.value(calendarMondayOf(date));
}

} // namespace pellorin::labour
