#pragma once

#include "core/session/access_records.h"

#include <QList>

#include <optional>

namespace pellorin::members {

// Whether a member may read a project's commercial document, as the database decides it: an active
// member who is an administrator or holds the workspace-wide commercial flag, and who is also an
// administrator, a user manager or a project allocator, or holds a live, viewable assignment of the
// project that carries its commercial flag. `projectAssignments` are the project's assignments; the
// member's own are found by member id or user id. An absent member has no access.
bool canReadCommercialDocument(const std::optional<WorkspaceMember> &member,
                               const QList<ProjectAssignment> &projectAssignments);

} // namespace pellorin::members
