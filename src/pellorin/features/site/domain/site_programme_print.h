#pragma once

#include "model/company/domain/programme_title_defaults.h"
#include "model/programme/domain/programme_report_options.h"
#include "model/programme/domain/programme_working_calendar.h"
#include "model/projects/domain/project.h"
#include "model/records/domain/project_action_item.h"

#include <QString>

#include <optional>

namespace pellorin::site {

// What the site app's programme PDF prints besides its rows.

// The week printed after the subtitle: of the report's title, reference and
// details in that order (blank ones skipped), the first "week <n>" (a space
// needed), else the first "SN-<n>", without leading zeros; none without a
// report or a match.
std::optional<QString> programmePdfWeekNumber(const std::optional<ProjectActionItem> &report);

// The print's options from the workspace's title defaults and the project, with
// the project's working calendar (its week, bank holidays, extra working dates
// and shutdowns), so the printed durations and shading agree with the screen
// and the planner.
ProgrammeReportOptions siteProgrammeReportOptions(const Project &project, const ProgrammeTitleDefaults &defaults,
                                                  const std::optional<ProjectActionItem> &report,
                                                  const ProgrammeWorkingCalendar &calendar);

} // namespace pellorin::site
