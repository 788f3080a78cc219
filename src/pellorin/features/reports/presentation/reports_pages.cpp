/*
 * Ties page names to factories, each of which builds a new widget per request. Only the project
 * page reads the request's arguments, and its two optional ones go through a shared helper.
 */
#include "features/reports/presentation/reports_pages.h"

#include "core/navigation/page_registry.h"
#include "features/reports/presentation/portfolio_performance_page/portfolio_performance_page.h"
#include "features/reports/presentation/project_reports_page.h"
#include "features/reports/presentation/reports_page.h"

namespace pellorin::reports {

namespace {

// Keeps "not given" apart from "given but empty": a missing or null argument becomes nullopt,
// while an empty string stays an empty string.
std::optional<QString> reportsArgument(const QVariant &value) {
    if (!value.isValid() || value.isNull()) {
        return std::nullopt;
    }
    return value.toString();
}

} // namespace

void registerReportsPages() {
    registerAppPage(QStringLiteral("ProjectReportsPage"), [](const AppPageRequest &request) -> QWidget * {
        ProjectReportsPage::Options options;
        // Unlike the optional arguments, a missing id ends up as an empty string.
        options.projectId = request.args.value(QStringLiteral("id")).toString();
        options.section = reportsArgument(request.args.value(QStringLiteral("section")));
        options.returnPath = reportsArgument(request.args.value(QStringLiteral("returnPath")));
        return new ProjectReportsPage(options);
    });
    registerAppPage(QStringLiteral("PortfolioPerformancePage"),
                    [](const AppPageRequest &) -> QWidget * { return new PortfolioPerformancePage; });
    registerAppPage(QStringLiteral("ReportsPage"), [](const AppPageRequest &) -> QWidget * { return new ReportsPage; });
}

} // namespace pellorin::reports
