/*
 * Turns the arguments of a page request into the options of the module set-up page.
 */
#include "features/programme/presentation/programme_pages.h"

#include "core/navigation/page_registry.h"
#include "features/programme/presentation/project_module_setup_page.h"

namespace pellorin {

void registerProgrammePages() {
    registerAppPage(QStringLiteral("ProjectModuleSetupPage"), [](const AppPageRequest &request) -> QWidget * {
        ProjectModuleSetupPage::Options options;
        options.projectId = request.args.value(QStringLiteral("id")).toString();
        // A module name that fromName does not recognise, or none at all, opens the programme
        // module.
        options.module = projectmodule::fromName(request.args.value(QStringLiteral("module")).toString())
                             .value_or(ProjectModuleType::programme);
        const QVariant returnPath = request.args.value(QStringLiteral("returnPath"));
        // Without this check an absent argument would become an empty string and replace the
        // default returnLocation.
        if (returnPath.isValid() && !returnPath.isNull()) {
            options.returnLocation = returnPath.toString();
        }
        options.openedFromTender = request.args.value(QStringLiteral("openedFromTender")).toBool();
        return new ProjectModuleSetupPage(options);
    });
}

} // namespace pellorin
