/*
 * Turns the dashboard page's data into a column of panels and refreshes only the panels that a
 * change touches. setInputs compares new inputs with the stored ones and gets a bit mask of
 * changes; the status filter and the reporting period add their own bit. rebuild then works out
 * the shared portfolio view first, if one of its sources changed, and hands it to the panels whose
 * input mask overlaps the changes. Slot panels come from factories supplied at construction and
 * read the page's inputs and the view through pointers, so both live as long as this widget.
 * Panels stay hidden until the first setInputs.
 */
#include "features/dashboard/presentation/portal_dashboard_content.h"
#include "features/dashboard/data/dashboard_logging.h"
#include "async/detach.h"

#include "features/dashboard/data/dashboard_page_data.h"
#include "features/dashboard/presentation/dashboard_page_views.h"
#include "features/dashboard/presentation/dashboard_portfolio_panels.h"
#include "features/dashboard/presentation/dashboard_texts.h"
#include "features/dashboard/presentation/dashboard_view_pieces.h"
#include "shared/kit/today_ring_calendar.h"
#include "shared/portal/portal_panel.h"

#include <QPointer>
#include <QVBoxLayout>
#include "core/theme/metrics.h"

namespace pellorin::dashboard {

namespace portal_content {
namespace {

// The same list when it is the same shared list (or both are empty): what a source that did not
// answer again hands on.
template<typename List>
bool sameSharedList(const List &a, const List &b) {
    // Compares the address of the data, not the elements, so the cost does not grow with the list.
    // Two lists with equal content in separate buffers count as different, which costs a refresh
    // but never hides a change. Empty lists are matched by size because their data pointers say
    // nothing useful.
    return a.size() == b.size() && (a.isEmpty() || a.constData() == b.constData());
}

using Change = DashboardContentChange;

constexpr DashboardContentChanges bits(std::initializer_list<Change> changes) {
    DashboardContentChanges mask = 0;
    for (Change change : changes) {
        mask |= unsigned(change);
    }
    return mask;
}

// What the portfolio view is worked out from.
constexpr DashboardContentChanges viewInputs =
    bits({Change::projects, Change::commercial, Change::feature, Change::filters});

// What each slot's panel reads, besides the view; the project portfolio reads everything.
DashboardContentChanges slotInputs(DashboardPanelSlot slot) {
    // Each mask decides when a visible slot panel gets setInputs again. A panel that starts to
    // read another part of the page's inputs needs that bit here, or it keeps showing old values
    // when only that part changes.
    switch (slot) {
    case DashboardPanelSlot::projectPortfolio: return unsigned(Change::all);
    case DashboardPanelSlot::portfolioInsight: return viewInputs | bits({Change::loading});
    case DashboardPanelSlot::financialPeriod: return viewInputs | bits({Change::access});
    case DashboardPanelSlot::profitability: return viewInputs;
    case DashboardPanelSlot::projectControls: break;
    }
    return viewInputs | bits({Change::loading});
}

} // namespace
} // namespace portal_content

// Returns 0 when nothing that is compared differs. The filters bit is not set here, because the
// period and the status live in the widget and not in the inputs; setInputs and the setters add
// it.
DashboardContentChanges dashboardContentChanges(const DashboardContentInputs &before,
                                                const DashboardContentInputs &after) {
    DashboardContentChanges changes = 0;
    const auto mark = [&changes](bool changed, portal_content::Change change) {
        if (changed) {
            changes |= unsigned(change);
        }
    };
    mark(!portal_content::sameSharedList(before.projects, after.projects), portal_content::Change::projects);
    mark(!portal_content::sameSharedList(before.commercial.summaries, after.commercial.summaries),
         portal_content::Change::commercial);
    mark(!portal_content::sameSharedList(before.feature.rows(), after.feature.rows()), portal_content::Change::feature);
    // Tenders and leads are made again by the page on every build: compared by value, which is
    // quick while the lists are still shared.
    mark(before.tenders != after.tenders, portal_content::Change::tenders);
    mark(before.openLeads != after.openLeads, portal_content::Change::leads);
    mark(before.accountManagerNames != after.accountManagerNames, portal_content::Change::names);
    // Five values share one bit, so a change in a single one, such as featureLoading going from
    // true to false, refreshes all panels that read loading.
    mark(before.commercialLoading != after.commercialLoading || before.commercialFailed != after.commercialFailed ||
             before.featureLoading != after.featureLoading || before.featureFailed != after.featureFailed ||
             before.cachedFeatureTotals != after.cachedFeatureTotals,
         portal_content::Change::loading);
    // std::function objects cannot be compared with each other, so only the presence of an action
    // counts. Swapping one action for another raises no bit; gaining or losing one does, since it
    // can change what a panel offers.
    mark(before.workspaceId != after.workspaceId || before.mayManageProjects != after.mayManageProjects ||
             before.maySeePreconstruction != after.maySeePreconstruction ||
             before.isCompanyAdmin != after.isCompanyAdmin ||
             bool(before.leadActionUpdate) != bool(after.leadActionUpdate) ||
             bool(before.changeProjectStatus) != bool(after.changeProjectStatus) ||
             bool(before.openProjectForm) != bool(after.openProjectForm),
         portal_content::Change::access);
    return changes;
}

// Returns a reference into this object, so it must not outlive it. The factory may be empty, and
// the caller has to test it before calling.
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

// Narrows the projects by period and then by status, and derives the rest from the visible ones.
// periodProjects keeps the list before the status filter, which the status chips are built from.
DashboardPortfolioView DashboardPortfolioView::build(const QList<Project> &projects,
                                                     const CommercialPortfolioSummary &commercial,
                                                     const DashboardFeatureSummary &feature,
                                                     const std::optional<DashboardReportingPeriod> &period,
                                                     const std::optional<ProjectStatus> &status) {
    DashboardPortfolioView view;
    view.periodProjects = filterProjectsByPeriod(projects, period);
    view.visibleProjects = filterProjectsByStatus(view.periodProjects, status);

    QSet<QString> visibleIds;
    visibleIds.reserve(view.visibleProjects.size());
    for (const Project &project : std::as_const(view.visibleProjects)) {
        visibleIds.insert(project.id);
    }
    QList<DashboardFeatureProjectRow> rows;
    for (const DashboardFeatureProjectRow &row : feature.rows()) {
        if (visibleIds.contains(row.project.id)) {
            // Stores the index the row is about to take, so this has to come before the append:
            // the first kept row gets 0, the next 1. If a project had two rows, the map would
            // point to the later one.
            view.featureRowByProject.insert(row.project.id, rows.size());
            rows.append(row);
        }
    }
    view.featureRows = DashboardFeatureSummary(std::move(rows));

    // Holds pointers into commercial.summaries, which is const and outlives this local hash, so no
    // summary is copied for the lookup. With two summaries for one project the later one wins.
    QHash<QString, const CommercialStatementSummary *> byProject;
    byProject.reserve(commercial.summaries.size());
    for (const CommercialStatementSummary &summary : commercial.summaries) {
        byProject.insert(summary.projectId, &summary);
    }
    view.periodRows.reserve(view.visibleProjects.size());
    for (const Project &project : std::as_const(view.visibleProjects)) {
        // value() gives a null pointer for a project without a statement. Such a project gets a
        // summary made from the project alone, so periodRows has one row per visible project, in
        // the same order.
        const CommercialStatementSummary *found = byProject.value(project.id);
        const CommercialStatementSummary summary =
            found ? *found : CommercialStatementSummary::fromProjectAndJson(project, std::nullopt);
        view.periodRows.append(periodCommercialRow(project, summary, period));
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
                                                        // Looks the action up when it is called, not when
                                                        // the banner is made: m_inputs is still empty at
                                                        // construction and is replaced by each setInputs.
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
    // A slot whose factory is empty or returns null gives nullptr and is left out of m_slots. The
    // layout loop skips it, and rebuild reads a missing portfolio entry as the cue to show the
    // plain status bar.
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
            // Adding to the layout also gives the panel its parent, which then owns it.
            m_layout->addWidget(panel);
            panel->hide();
        }
    }
    m_layout->addStretch();
}

void PortalDashboardContent::setInputs(DashboardContentInputs inputs) {
    // The stored period belongs to the workspace: read on creation and whenever the id changes.
    const std::optional<DashboardReportingPeriod> period = m_period;
    // The period is loaded before the comparison below, so a switch of workspace refreshes the
    // panels once, with the new workspace's period already in place.
    if (!m_hasInputs || inputs.workspaceId != m_periodWorkspace) {
        m_periodWorkspace = inputs.workspaceId;
        m_period = savedDashboardFinancialPeriod(inputs.workspaceId);
    }
    // Must run before the inputs are moved into m_inputs, as it needs the old and the new side by
    // side. The first call has nothing to compare with and marks everything.
    DashboardContentChanges changes =
        m_hasInputs ? dashboardContentChanges(m_inputs, inputs) : unsigned(portal_content::Change::all);
    // When the old period is empty, equal has_value() results mean both are empty; otherwise both
    // hold a value and can be dereferenced.
    const bool samePeriod = m_period.has_value() == period.has_value() &&
                            (!period || (m_period->start == period->start && m_period->end == period->end));
    if (!samePeriod) {
        changes |= unsigned(portal_content::Change::filters);
    }
    // The actions are the page's own and stay current even when nothing else changed.
    m_inputs = std::move(inputs);
    m_hasInputs = true;
    if (changes != 0) {
        rebuild(changes);
    }
}

// Rebuilds even when the status is the one already set. The status is kept only in this widget,
// unlike the period, which is also stored.
void PortalDashboardContent::setStatusFilter(std::optional<ProjectStatus> status) {
    m_status = status;
    rebuild(unsigned(portal_content::Change::filters));
}

// Shows the new period first and then stores it under the current workspace. An empty period is
// passed on too, so clearing goes the same way as setting.
void PortalDashboardContent::setFinancialPeriod(std::optional<DashboardReportingPeriod> period) {
    m_period = period;
    rebuild(unsigned(portal_content::Change::filters));
    storeDashboardFinancialPeriod(m_inputs.workspaceId, period);
}

QCoro::Task<> PortalDashboardContent::pickFinancialPeriod() {
    // The widget can be destroyed while a picker is open. After each co_await the coroutine checks
    // this pointer before it touches a member again.
    QPointer<PortalDashboardContent> self(this);
    // A copy held by the coroutine, so the second question does not depend on the member.
    const auto picker = m_pickDate;
    const QDate today = dashboard_texts::todayDate();
    const QDate first(2000, 1, 1);
    // The range runs to the end of the tenth year ahead: in 2030 the last day offered is 31
    // December 2040.
    const QDate last(today.year() + 10, 12, 31);
    DatePickerOptions startOptions;
    startOptions.helpText = QStringLiteral("Select reporting period start date");
    startOptions.cancelText = QStringLiteral("Cancel");
    startOptions.confirmText = QStringLiteral("Select start");
    startOptions.builder = pellorinCalendarBuilder;
    const QDate startInitial = m_period ? m_period->start : today;
    auto askStart = picker(this, startInitial, first, last, startOptions);
    const std::optional<QDate> start = co_await std::move(askStart);
    if (!self || !start) {
        co_return;
    }
    DatePickerOptions endOptions = startOptions;
    endOptions.helpText = QStringLiteral("Select reporting period end date");
    endOptions.confirmText = QStringLiteral("Apply period");
    // Read again after the wait, because the period may have changed while the first picker was
    // open.
    const std::optional<DashboardReportingPeriod> current = self->m_period;
    // Suggests the current end unless it lies before the new start. With a period of 1 to 31
    // March, a start of 10 March suggests 31 March, and a start of 5 April suggests 5 April
    // itself. The start is also the earliest day passed to the picker, so a one-day period is
    // possible.
    const QDate endInitial = current && !(current->end < *start) ? current->end : *start;
    auto askEnd = picker(self, endInitial, *start, last, endOptions);
    const std::optional<QDate> end = co_await std::move(askEnd);
    if (!self || !end) {
        co_return;
    }
    self->setFinancialPeriod(DashboardReportingPeriod{*start, *end});
}

// page and view point at members that are assigned in place, so the addresses hold across
// rebuilds, while period and statusFilter are copies taken now. The callbacks capture this widget
// and must not be called after it is gone.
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

void PortalDashboardContent::rebuild(DashboardContentChanges changes) {
    // Captures the mask by reference, so the widening to all just below also counts for the checks
    // that follow.
    const auto changed = [&changes](DashboardContentChanges of) { return (changes & of) != 0; };
    // Who the member is decides which panels show: every panel is handed its inputs again.
    if (changed(unsigned(portal_content::Change::access))) {
        changes = unsigned(portal_content::Change::all);
    }
    // Comes before the panels are fed, since they read m_view. A change of tenders, leads, names
    // or loading alone keeps the view as it is.
    if (changed(portal_content::viewInputs)) {
        m_view =
            DashboardPortfolioView::build(m_inputs.projects, m_inputs.commercial, m_inputs.feature, m_period, m_status);
    }
    const bool admin = m_inputs.isCompanyAdmin;

    if (changed(portal_content::viewInputs | portal_content::bits({portal_content::Change::tenders}))) {
        PortfolioHeroInputs hero;
        hero.visibleProjects = m_view.visibleProjects;
        hero.maySeePreconstruction = m_inputs.maySeePreconstruction;
        hero.tenders = m_inputs.tenders;
        hero.period = m_period;
        hero.periodRows = m_view.periodRows;
        hero.showFinancialOverview = !admin;
        m_hero->setInputs(hero);
    }
    m_hero->show();

    const bool failed = m_inputs.commercialFailed || m_inputs.featureFailed;
    if (changed(portal_content::bits({portal_content::Change::loading}))) {
        m_banner->setFailures(m_inputs.commercialFailed, m_inputs.featureFailed);
    }
    m_banner->setVisible(failed);

    DashboardSlotPanel *projects = m_slots.value(int(DashboardPanelSlot::projectPortfolio));
    // The chips are fed only when no portfolio panel was made. They count over periodProjects, so
    // picking one status does not empty the others.
    if (!projects && changed(portal_content::viewInputs)) {
        m_statusBar->setChips(statusChips(m_view.periodProjects, m_status, std::nullopt, false, {}),
                              statusHeadline(m_status, std::nullopt),
                              [this](const DashboardStatusChipModel &chip) { setStatusFilter(chip.status); });
    }
    m_statusPanel->setVisible(!projects);

    // Non-admins' changes are not passed on to this panel. Nothing is missed, because becoming an
    // admin sets the access bit, which marks everything and feeds it then.
    if (admin && changed(portal_content::viewInputs | portal_content::bits({portal_content::Change::tenders}))) {
        m_performance->setInputs(m_inputs.tenders, m_view.periodCommercial.summaries, m_period);
    }
    m_performance->setVisible(admin);
    const bool overview = !admin && m_inputs.maySeePreconstruction;
    if (overview && changed(portal_content::bits({portal_content::Change::tenders}))) {
        m_overview->setTenders(m_inputs.tenders);
    }
    m_overview->setVisible(overview);

    const DashboardPanelInputs inputs = panelInputs();
    for (auto it = m_slots.cbegin(); it != m_slots.cend(); ++it) {
        const auto slot = DashboardPanelSlot(it.key());
        const bool forAdmins = slot == DashboardPanelSlot::financialPeriod;
        const bool forOthers =
            slot == DashboardPanelSlot::portfolioInsight || slot == DashboardPanelSlot::profitability;
        // Financial period shows for admins only, insight and profitability for everyone else, and
        // the project portfolio and project controls for both. A hidden panel gets no inputs and
        // catches up through the access bit once the role changes.
        const bool shown = (!forAdmins || admin) && (!forOthers || !admin);
        if (shown && changed(portal_content::slotInputs(slot))) {
            it.value()->setInputs(inputs);
        }
        it.value()->setVisible(shown);
    }
}

QStringList PortalDashboardContent::shownPanels() const {
    QStringList names;
    for (int i = 0; i < m_layout->count(); ++i) {
        QWidget *panel = m_layout->itemAt(i)->widget();
        // The trailing stretch has no widget and gives null. isHidden() reports the panel's own
        // flag, so the answer holds even while the window itself is not on screen, where
        // isVisible() would be false.
        if (panel && !panel->isHidden()) {
            names << panel->objectName();
        }
    }
    return names;
}

} // namespace pellorin::dashboard
