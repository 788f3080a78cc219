/*
 * Measures a row's length in working days by the given calendar, leaving out the gaps between
 * segments when the bar is split.
 */
#include "model/programme/domain/planner_calendar.h"

#include <algorithm>

namespace pellorin {

int programmeDurationFor(const ProgrammeWorkingCalendar &calendar, const PlannerItem &row) {
    if (row.segments.isEmpty()) {
        return calendar.workingDurationBetween(row.startDate, row.endDate);
    }
    qint64 sum = 0;
    for (const TaskSegment &segment : row.segments) {
        sum += calendar.workingDurationBetween(segment.startDate, segment.endDate);
    }
    // A sum of 0 is raised to 1, and one of 1200 is cut to 999.
    return static_cast<int>(std::clamp<qint64>(sum, 1, 999));
}

} // namespace pellorin
