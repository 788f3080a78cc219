/*
 * Registers a factory that makes a new page for each request, reading the optional week and origin
 * from the address and moving them into the page's options.
 */
#include "features/team_plan/presentation/team_plan_pages.h"

#include "core/navigation/page_registry.h"
#include "features/team_plan/presentation/team_sheet_page.h"

#include <utility>

namespace pellorin::team_plan {

void registerTeamPlanPages() {
    registerAppPage(QStringLiteral("TeamSheetPage"), [](const AppPageRequest &request) -> QWidget * {
        TeamSheetPage::Options options;
        options.week = request.state.query(QStringLiteral("week"));
        options.from = request.state.query(QStringLiteral("from"));
        return new TeamSheetPage(std::move(options));
    });
}

} // namespace pellorin::team_plan
