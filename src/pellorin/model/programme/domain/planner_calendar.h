#pragma once

#include "model/programme/domain/planner_item.h"
#include "model/programme/domain/programme_working_calendar.h"

namespace pellorin {

// The planner schedules by the project's one working calendar.
using PlannerCalendar = ProgrammeWorkingCalendar;

// A row's working-day length: its bar, or the sum of its segments, within 1..999.
int programmeDurationFor(const ProgrammeWorkingCalendar &calendar, const PlannerItem &row);

} // namespace pellorin
