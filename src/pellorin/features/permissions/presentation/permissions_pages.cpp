/*
 * Registers a factory under the name "TeamAccessPage" that builds a new page for each request and
 * ignores the request's contents.
 */
#include "features/permissions/presentation/permissions_pages.h"

#include "core/navigation/page_registry.h"
#include "features/permissions/presentation/team_access_page.h"

namespace pellorin::permissions {

void registerPermissionsPages() {
    registerAppPage(QStringLiteral("TeamAccessPage"),
                    [](const AppPageRequest &) -> QWidget * { return new TeamAccessPage; });
}

} // namespace pellorin::permissions
