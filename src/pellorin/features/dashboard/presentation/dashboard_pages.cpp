#include "features/dashboard/presentation/dashboard_pages.h"

#include "core/navigation/page_registry.h"
#include "features/dashboard/presentation/dashboard_page.h"
#include "features/dashboard/presentation/feature_breakdown_dialog.h"
#include "features/dashboard/presentation/financial_period_panel.h"
#include "features/dashboard/presentation/financial_snapshot.h"
#include "features/dashboard/presentation/portfolio_insight_panel.h"
#include "features/dashboard/presentation/profitability_panel.h"
#include "features/dashboard/presentation/project_controls_panel.h"
#include "features/dashboard/presentation/project_portfolio_panel.h"
#include "features/dashboard/presentation/tender_follow_up.h"

namespace pellorin {

void registerDashboardPages() {
    registerProjectControlsPanel();
    PortfolioPipelineActions pipeline;
    pipeline.updateFollowUp = [](QWidget *row, const PreconstructionTenderSummary &tender) {
        updateTenderFollowUp(row, tender);
    };
    pipeline.viewJournal = [](QWidget *row, const PreconstructionTenderSummary &tender) {
        viewTenderJournal(row, tender);
    };
    registerProjectPortfolioPanel(pipeline);
    registerFinancialPeriodPanel();
    registerPortfolioInsightPanel();
    registerProfitabilityPanel();
    DashboardPagePorts ports = DashboardPage::ports();
    if (!ports.changeProjectStatus) {
        ports.changeProjectStatus = [](QWidget *page, Project project) {
            return dashboardflows::changeProjectStatus(qobject_cast<DashboardPage *>(page), project,
                                                       DashboardProjectFlowServices::standard(page));
        };
    }
    if (!ports.updateLeadAction) {
        ports.updateLeadAction = [](QWidget *page, PotentialLeadSummary lead) {
            return dashboardflows::updatePotentialLeadAction(qobject_cast<DashboardPage *>(page), lead,
                                                             DashboardProjectFlowServices::standard(page));
        };
    }
    if (!ports.showFeatureBreakdown) {
        ports.showFeatureBreakdown = showFeatureBreakdownDialog;
    }
    if (!ports.showFinancialBreakdown) {
        ports.showFinancialBreakdown = showFinancialBreakdownDialog;
    }
    DashboardPage::setPorts(std::move(ports));
    registerAppPage(QStringLiteral("DashboardPage"), [](const AppPageRequest &request) -> QWidget * {
        return new DashboardPage(request.state.query(QStringLiteral("breakdown")).value_or(QString()));
    });
}

} // namespace pellorin
