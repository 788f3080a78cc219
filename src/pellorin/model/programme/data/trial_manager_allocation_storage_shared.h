#pragma once

#include "state/change_notice.h"

#include <QCoroTask>
#include <QMap>
#include <QString>

namespace pellorin {

// Tentative managers: a local-only map, project id -> manager name ("TBC" or a name chosen on the
// resource plan), that wins over the manager the project's assignments give. It owns its key and
// format; the dashboard reads it through `loadTrialManagerAllocations`. A change tells the readers
// `changes` names (the resource plan's).

QString trialManagerAllocationsKey(const QString &workspaceId);
// Never fails: a missing or undecodable copy is an empty map; values are read as text.
QMap<QString, QString> loadTrialManagerAllocations(const QString &workspaceId);
// A settings-store failure is thrown.
QCoro::Task<> saveTrialManagerAllocation(QString managerName, QString projectId, QString workspaceId,
                                         state::ChangeNotifier changes = {});
// Removes the key once no project is left.
QCoro::Task<> clearTrialManagerAllocation(QString projectId, QString workspaceId, state::ChangeNotifier changes = {});

} // namespace pellorin
