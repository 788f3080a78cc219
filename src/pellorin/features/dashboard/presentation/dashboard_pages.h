#pragma once

#include "features/dashboard/presentation/dashboard_page.h"
#include "features/dashboard/presentation/portal_dashboard_content.h"

namespace pellorin::dashboard {

// Registers the dashboard's pages with the route table ("DashboardPage" for "/dashboard").
void registerDashboardPages();

// The dashboard's own ties of its page (status changes, lead actions, the breakdown dialogs, the
// new-project chooser and the setup prompt); the composition root adds the notifications entry and
// the project form, which other features own.
DashboardPagePorts standardDashboardPagePorts();

// The panels of the dashboard content's slots.
DashboardPanelFactories standardDashboardPanels();

} // namespace pellorin::dashboard
