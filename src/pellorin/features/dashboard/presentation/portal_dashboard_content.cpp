#include "features/dashboard/presentation/portal_dashboard_content.h"
#include "features/dashboard/data/dashboard_logging.h"
#include "async/detach.h"

#include "features/dashboard/data/dashboard_page_data.h"
#include "features/dashboard/presentation/dashboard_page_views.h"
#include "features/dashboard/presentation/dashboard_portfolio_panels.h"
#include "features/dashboard/presentation/dashboard_texts.h"
#include "features/dashboard/presentation/dashboard_view_pieces.h"
#include "shared/portal/portal_panel.h"

#include <QPointer>
#include <QVBoxLayout>
#include "core/theme/metrics.h"

namespace pellorin {

const DashboardPanelFactory &DashboardPanelFactories::of(DashboardPanelSlot slot) const {
    switch (slot) {
    case DashboardPanelSlot::projectPortfolio: return projectPortfolio;
    case DashboardPanelSlot::portfolioInsight: return portfolioInsight;
    case DashboardPanelSlot::financialPeriod: return financialPeriod;
    case DashboardPanelSlot::profitability: return profitability;
    case DashboardPanelSlot::projectControls: break;
    }
    return projectControls;
}

DashboardPortfolioView DashboardPortfolioView::build(const QList<Project> &projects,
                                                     const CommercialPortfolioSummary &commercial,
                                                     const DashboardFeatureSummary &feature,
                                                     const std::optional<DashboardReportingPeriod> &period,
                                                     const std::optional<ProjectStatus> &status) {
    DashboardPortfolioView view;
    view.periodProjects = dashboardpage::filterProjectsByPeriod(projects, period);
    view.visibleProjects = dashboardpage::filterProjectsByStatus(view.periodProjects, status);

    QSet<QString> visibleIds;
    visibleIds.reserve(view.visibleProjects.size());
    for (const Project &project : std::as_const(view.visibleProjects)) {
        visibleIds.insert(project.id);
    }
    QList<DashboardFeatureProjectRow> rows;
    for (const DashboardFeatureProjectRow &row : feature.rows()) {
        if (visibleIds.contains(row.project.id)) {
            view.featureRowByProject.insert(row.project.id, rows.size());
            rows.append(row);
        }
    }
    view.featureRows = DashboardFeatureSummary(std::move(rows));

    QHash<QString, const CommercialStatementSummary *> byProject;
    byProject.reserve(commercial.summaries.size());
    for (const CommercialStatementSummary &summary : commercial.summaries) {
        byProject.insert(summary.projectId, &summary);
    }
    view.periodRows.reserve(view.visibleProjects.size());
    for (const Project &project : std::as_const(view.visibleProjects)) {
        const CommercialStatementSummary *found = byProject.value(project.id);
        const CommercialStatementSummary summary =
            found ? *found : CommercialStatementSummary::fromProjectAndJson(project, std::nullopt);
        view.periodRows.append(dashboardperiod::periodCommercialRow(project, summary, period));
        view.periodCommercial.summaries.append(view.periodRows.last().periodSummary);
        view.periodSummaryByProject.insert(project.id, view.periodRows.last().periodSummary);
    }
    return view;
}

PortalDashboardContent::PortalDashboardContent(DashboardContentParts parts, QWidget *parent)
    : QWidget(parent), m_layout(new QVBoxLayout(this)),
      m_hero(new PortfolioHero([this] { setFinancialPeriod(std::nullopt); },
                               [this] { async::detach(pickFinancialPeriod(), this, lcDashboard); })),
      m_banner(new DashboardSupplementaryDataBanner(false, false,
                                                    [this] {
                                                        if (m_inputs.retrySupplementary) {
                                                            m_inputs.retrySupplementary();
                                                        }
                                                    })),
      m_statusBar(new DashboardStatusFilterBar), m_performance(new AdminPortfolioPerformanceSummary),
      m_overview(new PreconstructionOverviewPanel), m_pickDate(std::move(parts.pickDate)) {
    setObjectName(QStringLiteral("portalDashboardContent"));
    m_layout->setContentsMargins(insets::flush);
    m_layout->setSpacing(space::groups);
    m_statusPanel = new PortalPanel(m_statusBar, insets::card);
    m_statusPanel->setObjectName(QStringLiteral("statusFilterPanel"));
    const auto slot = [this, &parts](DashboardPanelSlot which) -> QWidget * {
        const DashboardPanelFactory &factory = parts.panels.of(which);
        DashboardSlotPanel *panel = factory ? factory() : nullptr;
        if (!panel) {
            return nullptr;
        }
        m_slots.insert(int(which), panel);
        return panel;
    };
    // The fixed order of the panels; each shows only for the members it is meant for.
    QList<QWidget *> order{m_hero,
                           m_banner,
                           m_statusPanel,
                           slot(DashboardPanelSlot::projectPortfolio),
                           m_performance,
                           slot(DashboardPanelSlot::portfolioInsight),
                           m_overview,
                           slot(DashboardPanelSlot::financialPeriod),
                           slot(DashboardPanelSlot::profitability),
                           slot(DashboardPanelSlot::projectControls)};
    for (QWidget *panel : order) {
        if (panel) {
            m_layout->addWidget(panel);
            panel->hide();
        }
    }
    m_layout->addStretch();
}

void PortalDashboardContent::setInputs(DashboardContentInputs inputs) {
    // The stored period belongs to the workspace: read on creation and whenever the id changes.
    if (!m_hasInputs || inputs.workspaceId != m_periodWorkspace) {
        m_periodWorkspace = inputs.workspaceId;
        m_period = savedDashboardFinancialPeriod(inputs.workspaceId);
    }
    m_inputs = std::move(inputs);
    m_hasInputs = true;
    rebuild();
}

void PortalDashboardContent::setStatusFilter(std::optional<ProjectStatus> status) {
    m_status = status;
    rebuild();
}

void PortalDashboardContent::setFinancialPeriod(std::optional<DashboardReportingPeriod> period) {
    m_period = period;
    rebuild();
    storeDashboardFinancialPeriod(m_inputs.workspaceId, period);
}

QCoro::Task<> PortalDashboardContent::pickFinancialPeriod() {
    QPointer<PortalDashboardContent> self(this);
    const auto picker = m_pickDate;
    const QDate today = dashboardtext::todayDate();
    const QDate first(2000, 1, 1);
    const QDate last(today.year() + 10, 12, 31);
    DatePickerOptions startOptions;
    startOptions.helpText = QStringLiteral("Select reporting period start date");
    startOptions.cancelText = QStringLiteral("Cancel");
    startOptions.confirmText = QStringLiteral("Select start");
    startOptions.builder = dashboardview::pellorinCalendarBuilder;
    const QDate startInitial = m_period ? m_period->start : today;
    auto askStart = picker(this, startInitial, first, last, startOptions);
    const std::optional<QDate> start = co_await std::move(askStart);
    if (!self || !start) {
        co_return;
    }
    DatePickerOptions endOptions = startOptions;
    endOptions.helpText = QStringLiteral("Select reporting period end date");
    endOptions.confirmText = QStringLiteral("Apply period");
    const std::optional<DashboardReportingPeriod> current = self->m_period;
    const QDate endInitial = current && !(current->end < *start) ? current->end : *start;
    auto askEnd = picker(self, endInitial, *start, last, endOptions);
    const std::optional<QDate> end = co_await std::move(askEnd);
    if (!self || !end) {
        co_return;
    }
    self->setFinancialPeriod(DashboardReportingPeriod{*start, *end});
}

DashboardPanelInputs PortalDashboardContent::panelInputs() {
    DashboardPanelInputs inputs;
    inputs.page = &m_inputs;
    inputs.view = &m_view;
    inputs.period = m_period;
    inputs.statusFilter = m_status;
    inputs.setStatusFilter = [this](std::optional<ProjectStatus> status) { setStatusFilter(status); };
    inputs.pickPeriod = [this] { async::detach(pickFinancialPeriod(), this, lcDashboard); };
    inputs.clearPeriod = [this] { setFinancialPeriod(std::nullopt); };
    return inputs;
}

void PortalDashboardContent::rebuild() {
    m_view =
        DashboardPortfolioView::build(m_inputs.projects, m_inputs.commercial, m_inputs.feature, m_period, m_status);
    const bool admin = m_inputs.isCompanyAdmin;

    PortfolioHeroInputs hero;
    hero.visibleProjects = m_view.visibleProjects;
    hero.maySeePreconstruction = m_inputs.maySeePreconstruction;
    hero.tenders = m_inputs.tenders;
    hero.period = m_period;
    hero.periodRows = m_view.periodRows;
    hero.showFinancialOverview = !admin;
    m_hero->setInputs(hero);
    m_hero->show();

    const bool failed = m_inputs.commercialFailed || m_inputs.featureFailed;
    m_banner->setFailures(m_inputs.commercialFailed, m_inputs.featureFailed);
    m_banner->setVisible(failed);

    DashboardSlotPanel *projects = m_slots.value(int(DashboardPanelSlot::projectPortfolio));
    if (!projects) {
        m_statusBar->setChips(dashboardpage::statusChips(m_view.periodProjects, m_status, std::nullopt, false, {}),
                              dashboardpage::statusHeadline(m_status, std::nullopt),
                              [this](const DashboardStatusChipModel &chip) { setStatusFilter(chip.status); });
    }
    m_statusPanel->setVisible(!projects);

    if (admin) {
        m_performance->setInputs(m_inputs.tenders, m_view.periodCommercial.summaries, m_period);
    }
    m_performance->setVisible(admin);
    const bool overview = !admin && m_inputs.maySeePreconstruction;
    if (overview) {
        m_overview->setTenders(m_inputs.tenders);
    }
    m_overview->setVisible(overview);

    const DashboardPanelInputs inputs = panelInputs();
    for (auto it = m_slots.cbegin(); it != m_slots.cend(); ++it) {
        const auto slot = DashboardPanelSlot(it.key());
        const bool forAdmins = slot == DashboardPanelSlot::financialPeriod;
        const bool forOthers =
            slot == DashboardPanelSlot::portfolioInsight || slot == DashboardPanelSlot::profitability;
        const bool shown = (!forAdmins || admin) && (!forOthers || !admin);
        if (shown) {
            it.value()->setInputs(inputs);
        }
        it.value()->setVisible(shown);
    }
}

QStringList PortalDashboardContent::shownPanels() const {
    QStringList names;
    for (int i = 0; i < m_layout->count(); ++i) {
        QWidget *panel = m_layout->itemAt(i)->widget();
        if (panel && !panel->isHidden()) {
            names << panel->objectName();
        }
    }
    return names;
}

} // namespace pellorin
