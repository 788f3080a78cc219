#pragma once

#include "features/site/domain/site_programme_rows.h"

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

} // namespace pellorin::site
