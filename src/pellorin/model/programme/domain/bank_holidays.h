#pragma once

#include <QDate>
#include <QList>

namespace pellorin {

// The bank holidays of England and Wales, the one table that every working-day calculation of the
// app uses (planner, progress, reports). Computed for any year: New Year's Day, Good Friday, Easter
// Monday, the early May, spring and summer holidays, Christmas Day and Boxing Day, with the
// substitute weekdays given when a fixed holiday falls on a weekend, and the proclaimed changes and
// extra days of past years.

// The holidays of one year in date order.
QList<QDate> englandAndWalesBankHolidays(int year);

// Whether the calendar day is a bank holiday in England and Wales.
bool isBankHoliday(const QDate &date);

// Easter Sunday of a Gregorian year.
QDate easterSunday(int year);

} // namespace pellorin
