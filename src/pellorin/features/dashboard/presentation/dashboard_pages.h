#pragma once

namespace pellorin {

// Registers the dashboard's pages with the route table ("DashboardPage" for "/dashboard").
void registerDashboardPages();

} // namespace pellorin
