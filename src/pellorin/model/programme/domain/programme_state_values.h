#pragma once

#include "model/programme/domain/programme_task.h"
#include "model/projects/domain/project.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// How screens outside the planner read the values of a saved programme state document's rows. The
// planner writes them loosely (numbers as text, colours with an alpha byte), so every reader here is
// forgiving; the rows built from them are shown and printed, never saved.
namespace pellorin::programmestate {

// The calendar day of an ISO-8601 date or date-time (its UTC day when the text carries a zone).
std::optional<QDate> stateDate(const QJsonValue &value);
// "#" and the low 24 bits as six upper-case hexadecimal digits; the programme chart's accent when
// unreadable.
QString hexColour(const QJsonValue &value);

// One task object, without its plan's working calendar, segments or links, and with the summary
// section its "sectionName" gives; none without a readable id, start or end. Throws RowTypeError for
// a "critical" that is neither a boolean nor null.
std::optional<ProgrammeTask> taskFromState(const Project &project, const QJsonObject &task);

} // namespace pellorin::programmestate
