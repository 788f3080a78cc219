#pragma once

#include "features/programme/domain/programme_task.h"
#include "features/projects/domain/project.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

// The dashboard's reading of a programme state document into programme rows. They live only in the
// dashboard's figures and are never saved.
namespace pellorin::dashboardprogramme {

// A whole number as it is; other numbers rounded half away from zero; anything else read as text
// and parsed as a whole number; none when that fails.
std::optional<qint64> stateInt(const QJsonValue &value);
// The calendar day of an ISO-8601 date or date-time (its UTC day when the text carries a zone).
std::optional<QDate> stateDate(const QJsonValue &value);
// "#" and the low 24 bits as six upper-case hexadecimal digits; the programme chart's accent when
// unreadable.
QString hexColour(const QJsonValue &value);

// One task object, without its plan's working calendar; none without a readable id, start or end.
// Throws RowTypeError for a "critical" that is neither a boolean nor null.
std::optional<ProgrammeTask> taskFromState(const Project &project, const QJsonObject &task);
// Every readable task of the document in order, with its working calendar. No text, text that is
// not an object with a "tasks" list, or one element that raises an error give no tasks at all.
QList<ProgrammeTask> tasksFromState(const Project &project, const std::optional<QString> &stateJson);

} // namespace pellorin::dashboardprogramme
