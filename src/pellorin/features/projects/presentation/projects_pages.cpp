#include "features/projects/presentation/projects_pages.h"

#include "core/navigation/page_registry.h"
#include "features/projects/presentation/project_health_check_page.h"
#include "features/projects/presentation/project_workspace_page.h"

namespace pellorin {

void registerProjectsPages() {
    registerAppPage(QStringLiteral("ProjectHealthCheckPage"), [](const AppPageRequest &request) -> QWidget * {
        const QVariant stage = request.args.value(QStringLiteral("stage"));
        return new ProjectHealthCheckPage(request.args.value(QStringLiteral("id")).toString(),
                                          stage.isValid() ? stage.toInt() : 1);
    });
    registerAppPage(QStringLiteral("ProjectWorkspacePage"), [](const AppPageRequest &request) -> QWidget * {
        const QVariant passed = request.args.value(QStringLiteral("project"));
        std::optional<Project> handedOver;
        if (passed.metaType() == QMetaType::fromType<Project>()) {
            handedOver = passed.value<Project>();
        }
        return new ProjectWorkspacePage(request.args.value(QStringLiteral("id")).toString(), handedOver);
    });
}

} // namespace pellorin
