#pragma once

// The backend tables that hold a company's members, their project assignments and invitations.

namespace pellorin::accessTables {

inline constexpr const char *members = "workspace_members";
inline constexpr const char *assignments = "project_assignments";
inline constexpr const char *invitations = "workspace_invitations";

} // namespace pellorin::accessTables
