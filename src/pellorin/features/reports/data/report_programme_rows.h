#pragma once

#include "model/programme/domain/programme_state_document.h"
#include "model/programme/domain/programme_task.h"
#include "model/programme/domain/programme_working_calendar.h"
#include "model/projects/domain/project.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// The programme rows a report prints, read from the saved programme state document: the planner's
// rows as last saved, with their sections, split bars, links and working calendar. A report falls
// back to the backend's task rows when the document gives none.
namespace pellorin::reports::report_programme_rows {

// The trimmed label of each split bar with both days ("" when blank).
QList<ProgrammeTaskSegment> stateSegments(const QList<ProgrammeStateSegment> &segments);
// Each link with a whole-number predecessor: its id as decimal text, its type trimmed
// ("finish_start" when blank) and its lag (0 when unreadable). Segment indexes are not read.
QList<ProgrammeTaskDependency> stateDependencies(const QList<ProgrammeStateLink> &links);
// Section and summary rows by id, each to its trimmed name ("" when blank); a later row with the same
// id replaces an earlier one.
QHash<qint64, QString> sectionNames(const QList<ProgrammeStateRow> &rows);
// One row; none without a readable id, start or end. Throws RowTypeError for a critical flag that is
// neither true, false nor absent.
std::optional<ProgrammeTask> taskFromStateRow(const Project &project, const ProgrammeStateRow &row,
                                              const QHash<qint64, QString> &sections,
                                              const ProgrammeWorkingCalendar &calendar);
// Every readable row of the document, in stored order. No text, text that is not an object with a
// list of rows, or one row that raises an error give no rows at all.
QList<ProgrammeTask> tasksFromSavedState(const Project &project, const std::optional<QString> &stateJson);

} // namespace pellorin::reports::report_programme_rows
