/*
 * Registers a factory under a fixed name so that navigation can open the health check page by
 * name, without including its header.
 */
#include "features/health/presentation/health_pages.h"

#include "core/navigation/page_registry.h"
#include "features/health/presentation/project_health_check_page.h"

namespace pellorin::health {

void registerHealthPages() {
    registerAppPage(QStringLiteral("ProjectHealthCheckPage"), [](const AppPageRequest &request) -> QWidget * {
        // Without a "stage" argument the page gets stage 1.
        const QVariant stage = request.args.value(QStringLiteral("stage"));
        return new ProjectHealthCheckPage(request.args.value(QStringLiteral("id")).toString(),
                                          stage.isValid() ? stage.toInt() : 1);
    });
}

} // namespace pellorin::health
