/*
 * Wires the dashboard to the rest of the program: it registers the page by name and fills the port
 * and panel structures with the standard functions. Nothing is shown here; the stored lambdas
 * create widgets or start flows when they are called later.
 */
#include "features/dashboard/presentation/dashboard_pages.h"
#include <QCoreApplication>
#include "features/dashboard/data/dashboard_logging.h"
#include "async/detach.h"

#include "core/navigation/page_registry.h"
#include "features/dashboard/presentation/feature_breakdown_dialog.h"
#include "features/dashboard/presentation/financial_period_panel.h"
#include "features/dashboard/presentation/financial_snapshot.h"
#include "features/dashboard/presentation/portfolio_insight_panel.h"
#include "features/dashboard/presentation/profitability_panel.h"
#include "features/dashboard/presentation/project_controls_panel.h"
#include "features/dashboard/presentation/project_portfolio_panel.h"
#include "features/preconstruction/presentation/tender_follow_up.h"

namespace pellorin::dashboard {

void registerDashboardPages() {
    registerAppPage(QStringLiteral("DashboardPage"), [](const AppPageRequest &request) -> QWidget * {
        // A request without a "breakdown" query passes an empty string to the page.
        return new DashboardPage(request.state.query(QStringLiteral("breakdown")).value_or(QString()));
    });
}

DashboardPagePorts standardDashboardPagePorts() {
    DashboardPagePorts ports;
    ports.chooseNewProjectDestination = selectNewProjectDestination;
    // The port hands over a plain QWidget, so it is cast back to DashboardPage; the cast gives
    // null for a widget of another class. The services are obtained for that page on each call.
    ports.changeProjectStatus = [](QWidget *page, Project project) {
        return changeProjectStatus(qobject_cast<DashboardPage *>(page), project,
                                   DashboardProjectFlowServices::standard(page));
    };
    ports.updateLeadAction = [](QWidget *page, PotentialLeadSummary lead) {
        return updatePotentialLeadAction(qobject_cast<DashboardPage *>(page), lead,
                                         DashboardProjectFlowServices::standard(page));
    };
    ports.showFeatureBreakdown = showFeatureBreakdownDialog;
    ports.showFinancialBreakdown = showFinancialBreakdownDialog;
    ports.setupPrompt = showDashboardSetupPrompt;
    return ports;
}

DashboardPanelFactories standardDashboardPanels() {
    PortfolioPipelineActions pipeline;
    pipeline.updateFollowUp = [](QWidget *row, const PreconstructionTenderSummary &tender) {
        // The function returns at once and the task runs on detached. Its context is the
        // application object, not the row that was clicked.
        async::detach(preconstruction::updateTenderFollowUp(row, tender), QCoreApplication::instance(), lcDashboard);
    };
    pipeline.viewJournal = [](QWidget *row, const PreconstructionTenderSummary &tender) {
        async::detach(preconstruction::viewTenderJournal(row, tender), QCoreApplication::instance(), lcDashboard);
    };
    DashboardPanelFactories panels;
    // pipeline is captured by value, since the local variable is gone by the time the factory
    // runs. Each call of a factory makes a new panel without a parent, so the caller has to place
    // it.
    panels.projectPortfolio = [pipeline]() -> DashboardSlotPanel * { return new ProjectPortfolioPanel(pipeline); };
    panels.portfolioInsight = []() -> DashboardSlotPanel * { return new PortfolioInsightPanel; };
    panels.financialPeriod = []() -> DashboardSlotPanel * { return new FinancialPeriodPanel; };
    panels.profitability = []() -> DashboardSlotPanel * { return new DashboardProfitabilityPanel; };
    panels.projectControls = []() -> DashboardSlotPanel * { return new ProjectControlsPanel; };
    return panels;
}

} // namespace pellorin::dashboard
