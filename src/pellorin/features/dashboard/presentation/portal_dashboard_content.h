#pragma once

#include "features/dashboard/domain/commercial_portfolio.h"
#include "features/dashboard/domain/dashboard_page_rules.h"
#include "features/dashboard/domain/feature_rows.h"
#include "features/dashboard/domain/reporting_period_rows.h"
#include "model/preconstruction/domain/lead_records.h"
#include "shared/kit/dialogs.h"

#include <QCoroTask>
#include <QHash>
#include <QMap>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace pellorin::dashboard {

class AdminPortfolioPerformanceSummary;
class DashboardStatusFilterBar;
class DashboardSupplementaryDataBanner;
class PortfolioHero;
class PreconstructionOverviewPanel;

// What the dashboard page hands its content on every rebuild.
struct DashboardContentInputs {
    QList<Project> projects;
    std::optional<QString> workspaceId;
    QMap<QString, QString> accountManagerNames;
    CommercialPortfolioSummary commercial;
    bool commercialLoading = false;
    bool commercialFailed = false;
    DashboardFeatureSummary feature;
    bool featureLoading = false;
    bool featureFailed = false;
    std::optional<DashboardFeatureTotals> cachedFeatureTotals;
    bool mayManageProjects = false;
    bool maySeePreconstruction = false;
    bool isCompanyAdmin = false;
    QList<PreconstructionTenderSummary> tenders;
    QList<PotentialLeadSummary> openLeads;
    std::function<void(const PotentialLeadSummary &)> leadActionUpdate; // empty: not offered
    std::function<void()> openProjectForm;
    std::function<void()> retrySupplementary;
    std::function<void(const Project &)> changeProjectStatus; // empty: not offered
};

// The portfolio as the content's two filters leave it, worked out once per rebuild.
struct DashboardPortfolioView {
    QList<Project> periodProjects;  // the input projects inside the reporting period
    QList<Project> visibleProjects; // those of the status filter, by name
    DashboardFeatureSummary featureRows;
    QList<PeriodCommercialRow> periodRows;
    CommercialPortfolioSummary periodCommercial;
    QHash<QString, CommercialStatementSummary> periodSummaryByProject;
    QHash<QString, qsizetype> featureRowByProject; // index into featureRows.rows()

    static DashboardPortfolioView build(const QList<Project> &projects, const CommercialPortfolioSummary &commercial,
                                        const DashboardFeatureSummary &feature,
                                        const std::optional<DashboardReportingPeriod> &period,
                                        const std::optional<ProjectStatus> &status);
};

// What a panel placed in one of the content's slots is given, besides the page's inputs.
struct DashboardPanelInputs {
    const DashboardContentInputs *page = nullptr;
    const DashboardPortfolioView *view = nullptr;
    std::optional<DashboardReportingPeriod> period;
    std::optional<ProjectStatus> statusFilter;
    std::function<void(std::optional<ProjectStatus>)> setStatusFilter;
    std::function<void()> pickPeriod;
    std::function<void()> clearPeriod;
};

// A panel of a later screen in the content's fixed order; built once and handed new inputs whenever
// something it reads changed, so its own state survives.
class DashboardSlotPanel : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;
    virtual void setInputs(const DashboardPanelInputs &inputs) = 0;
};

// The slots the content keeps for panels built elsewhere. Without a panel a slot shows nothing,
// except the project portfolio's, which then shows the status filter bar on its own.
enum class DashboardPanelSlot { projectPortfolio, portfolioInsight, financialPeriod, profitability, projectControls };
using DashboardPanelFactory = std::function<DashboardSlotPanel *()>;
struct DashboardPanelFactories {
    DashboardPanelFactory projectPortfolio;
    DashboardPanelFactory portfolioInsight;
    DashboardPanelFactory financialPeriod;
    DashboardPanelFactory profitability;
    DashboardPanelFactory projectControls;

    const DashboardPanelFactory &of(DashboardPanelSlot slot) const;
};

// What the content is made with: the panels of its slots (the dashboard page gives the app's, see
// standardDashboardPanels) and the picker the period is chosen with.
struct DashboardContentParts {
    DashboardPanelFactories panels;
    std::function<QCoro::Task<std::optional<QDate>>(QWidget *context, QDate initial, QDate first, QDate last,
                                                    DatePickerOptions options)>
        pickDate = showPellorinDatePicker;
};

// What changed between two sets of the content's inputs, told apart by identity where the page
// hands on the same shared lists again (a source that did not answer keeps its list).
enum class DashboardContentChange : unsigned {
    none = 0,
    projects = 1u << 0,
    commercial = 1u << 1,
    feature = 1u << 2,
    tenders = 1u << 3,
    leads = 1u << 4,
    names = 1u << 5,
    loading = 1u << 6, // the loading and failed states of the summaries
    access = 1u << 7,  // what the member may do, and the workspace
    filters = 1u << 8, // the reporting period or the status filter
    all = (1u << 9) - 1,
};
using DashboardContentChanges = unsigned;
DashboardContentChanges dashboardContentChanges(const DashboardContentInputs &before,
                                                const DashboardContentInputs &after);

// The body of the dashboard: owns the status filter and the reporting period, and lays the panels
// out in their fixed order. New inputs update only the panels that read what changed; inputs that
// change nothing shown leave every panel as it is.
class PortalDashboardContent : public QWidget {
    Q_OBJECT

public:
    explicit PortalDashboardContent(DashboardContentParts parts = {}, QWidget *parent = nullptr);
    void setInputs(DashboardContentInputs inputs);

    std::optional<DashboardReportingPeriod> period() const { return m_period; }
    std::optional<ProjectStatus> statusFilter() const { return m_status; }
    void setStatusFilter(std::optional<ProjectStatus> status);
    // Sets the period at once and starts storing it for the workspace.
    void setFinancialPeriod(std::optional<DashboardReportingPeriod> period);
    // Asks for a start and then an end; a cancel at either step changes nothing.
    QCoro::Task<> pickFinancialPeriod();

    const DashboardPortfolioView &view() const { return m_view; }
    PortfolioHero *hero() const { return m_hero; }
    DashboardSupplementaryDataBanner *banner() const { return m_banner; }
    DashboardStatusFilterBar *statusBar() const { return m_statusBar; }
    AdminPortfolioPerformanceSummary *performance() const { return m_performance; }
    PreconstructionOverviewPanel *overview() const { return m_overview; }
    // The object names of the panels shown, top to bottom.
    QStringList shownPanels() const;

private:
    void rebuild(DashboardContentChanges changes = unsigned(DashboardContentChange::all));
    DashboardPanelInputs panelInputs();

    DashboardContentInputs m_inputs;
    bool m_hasInputs = false;
    std::optional<DashboardReportingPeriod> m_period;
    std::optional<ProjectStatus> m_status;
    std::optional<QString> m_periodWorkspace;
    DashboardPortfolioView m_view;

    QVBoxLayout *m_layout;
    PortfolioHero *m_hero;
    DashboardSupplementaryDataBanner *m_banner;
    QWidget *m_statusPanel;
    DashboardStatusFilterBar *m_statusBar;
    AdminPortfolioPerformanceSummary *m_performance;
    PreconstructionOverviewPanel *m_overview;
    QHash<int, DashboardSlotPanel *> m_slots;
    decltype(DashboardContentParts::pickDate) m_pickDate;
};

} // namespace pellorin::dashboard
