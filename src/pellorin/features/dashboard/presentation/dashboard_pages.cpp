#include "features/dashboard/presentation/dashboard_pages.h"

#include "core/navigation/page_registry.h"
#include "features/dashboard/presentation/dashboard_page.h"

namespace pellorin {

void registerDashboardPages() {
    registerAppPage(QStringLiteral("DashboardPage"), [](const AppPageRequest &request) -> QWidget * {
        return new DashboardPage(request.state.query(QStringLiteral("breakdown")).value_or(QString()));
    });
}

} // namespace pellorin
