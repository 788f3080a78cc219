#pragma once

#include "core/session/access_records.h"
#include "model/programme/domain/team_sheet_assignment.h"

#include <QList>
#include <QString>

namespace pellorin {

// The people the master programme's staff, manager and cover pickers offer: the active members of
// the workspace and the site managers without a login that the team sheet keeps.

// One member per operative whose resource type is exactly "site_manager", in operative order.
QList<WorkspaceMember> nonLoginSiteManagerMembers(const QList<TeamSheetOperative> &operatives,
                                                  const QString &workspaceId);
// The active members (status normalised) and the sheet's site managers, by lower-cased display name.
QList<WorkspaceMember> companyStaffMembers(const QList<WorkspaceMember> &members,
                                           const QList<TeamSheetOperative> &operatives, const QString &workspaceId);

} // namespace pellorin
