#pragma once

#include "core/session/access_records.h"

#include <optional>

namespace pellorin {

// The member tests of the action log, which shows and edits the design register's rows with the
// project records. An absent member fails all three.
bool isActiveActionMember(const std::optional<WorkspaceMember> &member);
// Managers and company administrators who are active members.
bool hasActionLogAccess(const std::optional<WorkspaceMember> &member);
// Active company administrators, and active members allowed to see commercial figures.
bool hasCommercialAccess(const std::optional<WorkspaceMember> &member);

} // namespace pellorin
