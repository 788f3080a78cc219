#pragma once

#include <QDateTime>

// Day counts as people read them off a calendar and a clock, not as elapsed seconds: across a
// clock change a day is 23 or 25 hours long and still one day.
namespace pellorin::preconstruction {

// Whole days from `from` to `to`, both read on the local calendar and clock: the calendar days
// between their dates, less one when the clock time of the later moment has not yet reached the
// earlier one's; truncated toward zero, negative when `to` is earlier.
int wholeDaysBetween(const QDateTime &from, const QDateTime &to);

// `days` calendar days after `moment` (before, when negative) at the same local clock time.
QDateTime calendarDaysLater(const QDateTime &moment, int days);

// Local midnight of the moment's local date.
QDateTime localMidnight(const QDateTime &moment);

} // namespace pellorin::preconstruction
