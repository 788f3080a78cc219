#pragma once

#include "model/projects/domain/project.h"
#include "model/records/domain/project_action_item.h"
#include "model/programme/domain/site_programme_rows.h"

#include <QCoroTask>
#include <QDate>
#include <QString>

#include <functional>
#include <optional>

namespace pellorin::site {

// Reads a project's programme state document: a pending local edit, else the backend's row, else
// the device's copy (the programme state storage's order).
using ProgrammeStateReader = std::function<QCoro::Task<std::optional<QString>>(QString projectId)>;

// The site rows of the project's programme, their planned progress as of `today`. Unusable content
// gives no rows; a failing read reaches the caller, which shows its load error.
QCoro::Task<QList<MobileProgrammeTask>> loadMobileProgrammeTasks(ProgrammeStateReader read, QString projectId,
                                                                 QDate today);

// The rows a programme PDF of the site app prints: those of `snapshotSource`'s last snapshot when it
// has rows; else, with `useLiveProgrammeFallback`, the live programme's rows as of `asOf` (a failing
// read reaches the caller; unusable content gives none); else none.
QCoro::Task<QList<ProgrammeTask>> loadMobileProgrammePdfTasks(ProgrammeStateReader read, Project project, QDate asOf,
                                                              std::optional<ProjectActionItem> snapshotSource,
                                                              bool useLiveProgrammeFallback = true);

} // namespace pellorin::site
