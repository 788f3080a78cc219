/*
 * Registers the factory that builds a ProjectWorkspacePage from the request's "id" and, when one
 * is passed, a ready Project.
 */
#include "features/projects/presentation/projects_pages.h"

#include "core/navigation/page_registry.h"
#include "features/projects/presentation/project_workspace_page.h"

namespace pellorin::projects {

void registerProjectsPages() {
    registerAppPage(QStringLiteral("ProjectWorkspacePage"), [](const AppPageRequest &request) -> QWidget * {
        const QVariant passed = request.args.value(QStringLiteral("project"));
        std::optional<Project> handedOver;
        // A missing argument or one of another type leaves handedOver empty, and the page starts
        // from the id.
        if (passed.metaType() == QMetaType::fromType<Project>()) {
            handedOver = passed.value<Project>();
        }
        return new ProjectWorkspacePage(request.args.value(QStringLiteral("id")).toString(), handedOver);
    });
}

} // namespace pellorin::projects
