/*
 * Registers the route name ProjectDelayLogPage with a factory that turns a request's loosely typed
 * arguments into the options of a new page.
 */
#include "features/project_events/presentation/delay_log_pages.h"

#include "core/navigation/page_registry.h"
#include "features/project_events/presentation/project_delay_log_page.h"

namespace pellorin::project_events {

void registerDelayLogPages() {
    registerAppPage(QStringLiteral("ProjectDelayLogPage"), [](const AppPageRequest &request) -> QWidget * {
        ProjectDelayLogPage::Options options;
        options.projectId = request.args.value(QStringLiteral("id")).toString();
        const QVariant project = request.args.value(QStringLiteral("project"));
        // The project argument is used only when it holds a Project whose id equals the route's
        // id; otherwise options.project keeps its default, so a mismatched project is not shown
        // under this id.
        if (project.metaType() == QMetaType::fromType<Project>() && project.value<Project>().id == options.projectId) {
            options.project = project.value<Project>();
        }
        const QVariant returnPath = request.args.value(QStringLiteral("returnPath"));
        if (returnPath.isValid() && !returnPath.isNull() && !returnPath.toString().isEmpty()) {
            options.returnPath = returnPath.toString();
        }
        return new ProjectDelayLogPage(options);
    });
}

} // namespace pellorin::project_events
