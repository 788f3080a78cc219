/*
 * Ties the route name "CvrPage" to a factory that builds a new page for the project id in the
 * request's arguments.
 */
#include "features/cvr/presentation/cvr_pages.h"

#include "core/navigation/page_registry.h"
#include "features/cvr/presentation/cvr_page/cvr_page.h"

namespace pellorin::cvr {

void registerCvrPages() {
    registerAppPage(QStringLiteral("CvrPage"), [](const AppPageRequest &request) -> QWidget * {
        CvrPage::Options options;
        options.projectId = request.args.value(QStringLiteral("id")).toString();
        return new CvrPage(options);
    });
}

} // namespace pellorin::cvr
