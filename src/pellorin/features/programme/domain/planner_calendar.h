#pragma once

#include "features/programme/domain/planner_item.h"
#include "features/programme/domain/programme_task.h"

#include <QDate>
#include <QList>
#include <QSet>

namespace pellorin {

// A programme's working calendar as the planner schedules by it: the week length, whether bank
// holidays are worked, days worked although the week or a holiday says otherwise, and days inside
// non-working periods. Every test works on calendar days.
struct PlannerCalendar {
    int workingWeekDays = 5; // 5, 6 or 7; any other value behaves as 5
    bool workBankHolidays = false;
    QSet<QDate> extraWorkingDates;
    QSet<QDate> nonWorkingDates;

    // First rule that applies: inside a non-working period, no; an extra working date, yes; a bank
    // holiday not worked, no; then by week length (7: every day, 6: not Sunday, else Monday to
    // Friday).
    bool isWorkingDate(const QDate &date) const;
    // The first working day on or after the date.
    QDate nextWorkingDate(const QDate &date) const;
    // By 0: the next working day on or after the date. Otherwise steps day by day in the sign's
    // direction, counting working days only, so the result is a working day and never the date.
    QDate shiftWorkingDate(const QDate &date, int days) const;
    // Working days from start to end, both included, within 1..999; 1 when the end is before the
    // start.
    int workingDurationBetween(const QDate &start, const QDate &end) const;
    // A row's working-day length: its bar, or the sum of its segments, within 1..999.
    int programmeDurationFor(const PlannerItem &row) const;
    // The test in the form the progress calculations take.
    ProgrammeWorkingDayTest workingDayTest() const;
};

// Every calendar day inside the periods, both ends included; a period ending before it starts adds
// nothing.
QSet<QDate> nonWorkingDatesOf(const QList<NonWorkingPeriod> &periods);

} // namespace pellorin
