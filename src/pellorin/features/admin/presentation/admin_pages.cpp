/*
 * Ties the name "AdminDashboardPage" to a builder that ignores the request and returns a new page,
 * passing it no parent.
 */
#include "features/admin/presentation/admin_pages.h"

#include "features/admin/presentation/admin_dashboard_page.h"

#include "core/navigation/page_registry.h"

namespace pellorin::admin {

void registerAdminPages() {
    registerAppPage(QStringLiteral("AdminDashboardPage"),
                    [](const AppPageRequest &) -> QWidget * { return new AdminDashboardPage; });
}

} // namespace pellorin::admin
