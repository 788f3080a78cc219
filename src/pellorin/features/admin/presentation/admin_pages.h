#pragma once

namespace pellorin::admin {

// Registers the owner portal with the route table ("AdminDashboardPage" for "/admin").
void registerAdminPages();

} // namespace pellorin::admin
