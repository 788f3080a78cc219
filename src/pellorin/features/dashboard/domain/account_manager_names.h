#pragma once

#include "core/session/access_records.h"

#include <QList>
#include <QMap>
#include <QString>

namespace pellorin::dashboard {

// Project id to the name of its manager, from the live manager assignments (newest first): a
// primary manager's name replaces a shared manager's; among primary managers the oldest stays,
// among shared managers only the newest. Members are found by member id, else by user id; a
// missing member or a blank name leaves the assignment out.
QMap<QString, QString> managerNames(const QList<ProjectAssignment> &newestFirst, const QList<WorkspaceMember> &members);

// The names with the tentative allocations laid over them (each replaces or adds its project).
QMap<QString, QString> withAllocations(QMap<QString, QString> names, const QMap<QString, QString> &allocations);

} // namespace pellorin::dashboard
