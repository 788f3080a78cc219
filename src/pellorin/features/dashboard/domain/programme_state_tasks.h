#pragma once

#include "model/programme/domain/programme_task.h"
#include "model/projects/domain/project.h"

#include <QList>
#include <QString>

#include <optional>

// The dashboard's reading of a programme state document into programme rows. They live only in the
// dashboard's figures and are never saved.
namespace pellorin::dashboard {

// Every readable task of the document in order (programmestate::taskFromState), with its working
// calendar. No text, text that is not a document with a list of rows, or one element that raises an
// error give no tasks at all.
QList<ProgrammeTask> tasksFromState(const Project &project, const std::optional<QString> &stateJson);

} // namespace pellorin::dashboard
