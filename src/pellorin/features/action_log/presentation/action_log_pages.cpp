/*
 * Registers a page factory that opens the log for one project when the request's "project"
 * argument is filled and for the whole portfolio when it is missing or empty.
 */
#include "features/action_log/presentation/action_log_pages.h"

#include "core/navigation/page_registry.h"
#include "features/action_log/presentation/global_design_action_log_page.h"

namespace pellorin::action_log {

void registerActionLogPages() {
    registerAppPage(QStringLiteral("GlobalDesignActionLogPage"), [](const AppPageRequest &request) -> QWidget * {
        const QString project = request.args.value(QStringLiteral("project")).toString();
        return new GlobalDesignActionLogPage(project.isEmpty() ? std::nullopt : std::optional<QString>(project));
    });
}

} // namespace pellorin::action_log
