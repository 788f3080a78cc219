/*
 * Does day arithmetic on local dates and clock times, converting each moment to local time first.
 */
#include "features/preconstruction/domain/calendar_days.h"

namespace pellorin::preconstruction {

int wholeDaysBetween(const QDateTime &from, const QDateTime &to) {
    const QDateTime start = from.toLocalTime();
    const QDateTime end = to.toLocalTime();
    auto days = static_cast<int>(start.date().daysTo(end.date()));
    // Monday 10:00 to Wednesday 09:00 spans 2 dates but gives 1; the reverse gives -1. Equal clock
    // times need no correction.
    if (days > 0 && end.time() < start.time())
        --days;
    else if (days < 0 && end.time() > start.time())
        ++days;
    return days;
}

QDateTime calendarDaysLater(const QDateTime &moment, int days) {
    const QDateTime local = moment.toLocalTime();
    return QDateTime(local.date().addDays(days), local.time());
}

QDateTime localMidnight(const QDateTime &moment) { return QDateTime(moment.toLocalTime().date(), QTime(0, 0)); }

} // namespace pellorin::preconstruction
