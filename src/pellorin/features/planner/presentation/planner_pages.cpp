/*
 * Ties two page names to factories that turn a request's loosely typed arguments into an options
 * struct and build the page from it. Arguments that are absent fall back to a default or leave an
 * optional unset, so a route may pass just the ones it has.
 */
#include "features/planner/presentation/planner_pages.h"

#include "core/navigation/page_registry.h"
#include "features/planner/presentation/project_module_setup_page.h"
#include "features/planner/presentation/project_programme_builder_page.h"
#include "core/navigation/app_navigation.h"

namespace pellorin::planner {

void registerPlannerPages() {
    registerAppPage(QStringLiteral("ProjectModuleSetupPage"), [](const AppPageRequest &request) -> QWidget * {
        ProjectModuleSetupPage::Options options;
        options.projectId = request.args.value(QStringLiteral("id")).toString();
        // A module name that fromName does not recognise, or none at all, opens the programme
        // module.
        options.module = projectmodule::fromName(request.args.value(QStringLiteral("module")).toString())
                             .value_or(ProjectModuleType::programme);
        const QVariant returnPath = request.args.value(QStringLiteral("returnPath"));
        if (returnPath.isValid() && !returnPath.isNull()) {
            options.returnLocation = returnPath.toString();
        }
        options.openedFromTender = request.args.value(QStringLiteral("openedFromTender")).toBool();
        const QVariant project = request.args.value(QStringLiteral("project"));
        // The type must match exactly, so a value that could merely be converted to Project is
        // left out.
        if (project.metaType() == QMetaType::fromType<Project>()) {
            options.project = project.value<Project>();
        }
        return new ProjectModuleSetupPage(options);
    });
    registerAppPage(QStringLiteral("ProjectProgrammeBuilderPage"), [](const AppPageRequest &request) -> QWidget * {
        ProjectProgrammeBuilderPage::Options options;
        options.projectId = request.args.value(QStringLiteral("id")).toString();
        options.blankProgramme = request.args.value(QStringLiteral("blankStart")).toBool();
        // Keeps an absent or null argument apart from an empty string, which still counts as
        // given. It holds the request by reference, so it must not outlive this call.
        const auto text = [&request](const char *key) -> std::optional<QString> {
            const QVariant value = request.args.value(QLatin1String(key));
            return value.isValid() && !value.isNull() ? std::optional<QString>(value.toString()) : std::nullopt;
        };
        options.source = text("source");
        options.backLocation = text("returnPath");
        options.backLabel = text("backLabel");
        // The handler is set only on request. It looks up the navigation when it runs, not now,
        // and does nothing if there is none.
        if (request.args.value(QStringLiteral("backClosesPage")).toBool()) {
            options.onBack = []() {
                if (AppNavigation *navigation = AppNavigation::current()) {
                    navigation->pop();
                }
            };
        }
        return new ProjectProgrammeBuilderPage(options);
    });
}

} // namespace pellorin::planner
