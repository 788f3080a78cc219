/*
 * Ties the page's route name to a factory that builds a new plan page for each request, whatever
 * the request holds.
 */
#include "features/resource_plan/presentation/resource_plan_pages.h"

#include "core/navigation/page_registry.h"
#include "features/resource_plan/presentation/master_resource_plan_page.h"

namespace pellorin::resource_plan {

void registerResourcePlanPages() {
    registerAppPage(QStringLiteral("MasterResourcePlanPage"),
                    [](const AppPageRequest &) -> QWidget * { return new MasterResourcePlanPage; });
}

} // namespace pellorin::resource_plan
