#pragma once

#include "model/projects/domain/project.h"

#include <QDateTime>
#include <QString>

namespace pellorin::commercial {

// The project's week on the statement's title panel: "Not set" without a start date; otherwise the
// whole calendar days d from the start to the local day of `now`, "Week " d div 7 + 1 from the
// start on, and "Week -" (-d - 1) div 7 + 1 before it (the seven days before the start are week -1).
// Days are calendar days, so a clock change between the two never moves the week.
QString projectWeekLabel(const Project &project, const QDateTime &now);

} // namespace pellorin::commercial
