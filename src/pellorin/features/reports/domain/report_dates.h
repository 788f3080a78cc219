#pragma once

#include "core/values/instant.h"

#include <QDate>

namespace pellorin::reports {

// The calendar day a report prints for a stored time: a time with a zone falls on its local day, one
// written without a zone on its day as written.
inline QDate reportCalendarDay(const Instant &time) {
    if (!time.isValid()) {
        return QDate();
    }
    return time.hadZone() ? time.toDateTime().toLocalTime().date() : time.calendarDate();
}

} // namespace pellorin::reports
