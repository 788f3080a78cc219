/*
 * Draws the pre-construction screen from the controller's state and starts the lead, tender,
 * workflow, planning and team operations its controls ask for. Controls change the controller or
 * launch a detached operation; the controller's changed signal and the member subscription both
 * lead back to render(), which picks one view to show. Two nested stacks decide what is visible:
 * the outer one swaps the normal shell for the access refusal, the inner one swaps loading, error,
 * registers and a single tender. The constructor makes the controller first, then the operations,
 * then the widgets, and renders last, because each stage uses the pointers set by the one before.
 */
#include "features/preconstruction/presentation/intelligence_page.h"

#include "core/navigation/app_navigation.h"
#include "core/session/current_member.h"
#include "core/theme/metrics.h"
#include "core/widgets/clear_layout.h"
#include "model/preconstruction/data/preconstruction_logging.h"
#include "features/preconstruction/domain/pipeline_money.h"
#include "features/preconstruction/domain/pipeline_sections.h"
#include "features/preconstruction/presentation/lead_operations.h"
#include "features/preconstruction/presentation/pipeline_views.h"
#include "features/preconstruction/presentation/submitted_tender_dashboard.h"
#include "features/preconstruction/presentation/tender_operations.h"
#include "features/preconstruction/presentation/tender_planning_dashboard.h"
#include "features/preconstruction/presentation/tender_planning_operations.h"
#include "features/preconstruction/presentation/tender_team_operations.h"
#include "features/preconstruction/presentation/tender_workflow_operations.h"
#include "shared/kit/buttons.h"
#include "shared/kit/panel_header.h"
#include "shared/kit/provider_attachment.h"
#include "shared/kit/text_labels.h"
#include "shared/kit/transient_message.h"
#include "shared/portal/desktop_portal_shell.h"
#include "shared/portal/portal_top_bar.h"
#include "state/container.h"
#include "async/detach.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QLineEdit>
#include <QProgressBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace pellorin::preconstruction {

namespace intelligence_page {
namespace {

// Used for the shell's first subtitle and again by render() when a tender is closed, so both show
// the same text. It holds non-translated UTF-8 and is converted at each use.
const char *const introduction =
    "Enter and track leads, then add formal tender information to move the same record automatically into "
    "Tendering.";

// Adding a child to the layout makes the host its parent, so the children live and die with the
// host. The host itself has no parent until the caller places it.
QWidget *stacked(const QList<QWidget *> &children, int spacing = space::groups) {
    auto *host = new QWidget;
    auto *layout = new QVBoxLayout(host);
    layout->setContentsMargins(insets::flush);
    layout->setSpacing(spacing);
    for (QWidget *child : children)
        layout->addWidget(child);
    return host;
}

// A header with its action at the right end.
QWidget *besideAction(QWidget *header, QWidget *action) {
    // The header takes the stretch and the action keeps its own width, which pushes the action to
    // the right edge.
    auto *host = new QWidget;
    auto *row = new QHBoxLayout(host);
    row->setContentsMargins(insets::flush);
    row->setSpacing(space::items);
    row->addWidget(header, 1);
    row->addWidget(action, 0, Qt::AlignVCenter);
    return host;
}

// The lead outcome while the page's lead operations are still there.
QCoro::Task<> recordOutcomeWith(QPointer<LeadOperations> leads, IntelligenceOpportunity lead) {
    // The pointer is a parameter, so the coroutine keeps its own copy. It is checked once, before
    // the operation starts; if the operations are gone, the task completes without doing anything.
    if (leads)
        co_await leads->recordOutcome(std::move(lead));
}

} // namespace
} // namespace intelligence_page

using namespace intelligence_page;

// Nothing may call render() until the shell, the stacks and the registers exist, since render()
// uses them without null checks. That is why the controller's signals are connected, the provider
// scope attached and the first render made at the end.
IntelligencePage::IntelligencePage(bool live, bool persistence, PipelineQuery query, QWidget *parent)
    : QWidget(parent), m_live(live) {
    setObjectName(QStringLiteral("intelligencePage"));
    // The last callback lets the controller ask whether the page is on screen at that moment; it
    // is evaluated on each call, not captured as a value here.
    m_controller = new PipelineController(
        live, persistence, std::move(query), [this] { return isVisible(); }, this);
    m_leads = new LeadOperations(this, m_controller);
    m_tenders = new TenderOperations(this, m_controller);
    m_tenderWorkflow = new TenderWorkflowOperations(this, m_controller);
    // Lead and tender operations are separate objects, so receiving a tender from a lead is passed
    // across by callback. It is set once both exist, and the QPointer turns a late call into a
    // no-op.
    m_leads->setReceiveTender([tenders = QPointer<TenderOperations>(m_tenders)](IntelligenceOpportunity lead) {
        if (tenders)
            async::detach(tenders->receiveTenderFromOpportunity(std::move(lead)), tenders, lcPreconstruction);
    });
    m_leads->setRecordDecision(
        [leads = QPointer<LeadOperations>(m_leads)](IntelligenceOpportunity lead, OpportunityDecision decision) {
            if (leads)
                async::detach(leads->recordDecision(std::move(lead), decision), leads, lcPreconstruction);
        });
    m_planning = new TenderPlanningOperations(this, m_controller);
    m_team = new TenderTeamOperations(this, m_controller);
    // Each control runs its operation detached, for as long as the page's operations are there.
    const auto detached = []<typename Operations>(Operations *owner, QCoro::Task<> (Operations::*run)(TenderRecord)) {
        // The dashboard passes a reference, but the operations take their TenderRecord by value,
        // so a suspended operation keeps its own copy even if the dashboard moves on to another
        // tender. The owner is passed to detach together with the task.
        return [operations = QPointer<Operations>(owner), run](const TenderRecord &tender) {
            if (operations)
                async::detach((operations->*run)(tender), operations, lcPreconstruction);
        };
    };
    m_dashboardActions.editTender = detached(m_tenders, &TenderOperations::editTender);
    m_dashboardActions.editPreconstructionInformation =
        detached(m_tenders, &TenderOperations::editPreconstructionInformation);
    m_dashboardActions.archiveTender = detached(m_tenders, &TenderOperations::archiveTender);
    m_dashboardActions.convertWonTender = detached(m_tenders, &TenderOperations::convertWonTender);
    TenderWorkflowOperations *workflow = m_tenderWorkflow;
    m_dashboardActions.advanceTender = detached(workflow, &TenderWorkflowOperations::advanceTender);
    m_dashboardActions.openTenderSubmission = detached(workflow, &TenderWorkflowOperations::openTenderSubmission);
    m_dashboardActions.handleBidApproval = detached(workflow, &TenderWorkflowOperations::handleBidApproval);
    m_dashboardActions.returnToTendering = detached(workflow, &TenderWorkflowOperations::returnToTendering);
    m_dashboardActions.updateFollowUp = detached(workflow, &TenderWorkflowOperations::updateFollowUp);
    // Unlike the callbacks above, this one hands back the task, so the caller can wait for the
    // outcome to be recorded. A plain function makes the coroutine because a coroutine lambda
    // would reach its captures through the closure, which may be gone by the time it resumes.
    m_leads->setRecordOutcome([leads = QPointer<LeadOperations>(m_leads)](IntelligenceOpportunity lead) {
        return recordOutcomeWith(leads, std::move(lead));
    });

    m_back = outlinedButton(QStringLiteral("Dashboard"), QStringLiteral("arrow_back"));
    m_back->setObjectName(QStringLiteral("pipelineBack"));
    m_teamAccess = outlinedButton(QStringLiteral("Team Access"), QStringLiteral("group"));
    m_masterProgramme = outlinedButton(QStringLiteral("Master Programme"), QStringLiteral("timeline"));
    // Back goes one level at a time: with a tender open it returns to the registers, otherwise it
    // leaves for the dashboard. render() changes the button's text by the same test, so keep the
    // two in step.
    connect(m_back, &QPushButton::clicked, this, [this] {
        if (m_controller->state().selectedTender())
            m_controller->closeTender();
        else
            go(QStringLiteral("/dashboard"));
    });
    connect(m_teamAccess, &QPushButton::clicked, this, [this] { go(QStringLiteral("/team-access")); });
    connect(m_masterProgramme, &QPushButton::clicked, this,
            [this] { go(QStringLiteral("/pre-construction/master-programme")); });

    // Loading and load failure.
    auto *loadingBox = new QWidget;
    auto *loadingLayout = new QVBoxLayout(loadingBox);
    auto *spinner = new QProgressBar;
    // An equal minimum and maximum of 0 makes QProgressBar show a busy indicator instead of a
    // percentage.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedWidth(160);
    loadingLayout->addStretch(1);
    loadingLayout->addWidget(spinner, 0, Qt::AlignHCenter);
    loadingLayout->addWidget(new QLabel(QStringLiteral("Loading live pre-construction portfolio…")), 0,
                             Qt::AlignHCenter);
    loadingLayout->addStretch(1);
    m_loading = pipelineSurface(loadingBox);
    m_loading->setFixedHeight(220);

    auto *errorBox = new QWidget;
    auto *errorLayout = new QVBoxLayout(errorBox);
    errorLayout->setSpacing(space::items);
    errorLayout->addWidget(new IconTile(QStringLiteral("cloud_off"), QStringLiteral("danger"), 40), 0,
                           Qt::AlignHCenter);
    m_errorText = headingLabel(QString());
    m_errorText->setObjectName(QStringLiteral("loadError"));
    m_errorText->setAlignment(Qt::AlignCenter);
    m_errorText->setWordWrap(true);
    errorLayout->addWidget(m_errorText);
    m_retry = primaryButton(QStringLiteral("Retry"), QStringLiteral("refresh"));
    errorLayout->addWidget(m_retry, 0, Qt::AlignHCenter);
    // Reloading goes through the controller; the page leaves the error view when the controller's
    // next change makes render() choose another one.
    connect(m_retry, &QPushButton::clicked, this,
            [this] { async::detach(m_controller->load(), this, lcPreconstruction); });
    m_error = pipelineSurface(errorBox);

    // The three registers.
    m_selector = new SectionSelector;
    connect(m_selector, &SectionSelector::chosen, m_controller, &PipelineController::selectSection);
    m_leadRegister = new LeadRegisterView;
    connect(m_leadRegister, &LeadRegisterView::searchChanged, m_controller, &PipelineController::setLeadSearch);
    connect(m_leadRegister, &LeadRegisterView::leadAction, m_leads, &LeadOperations::handleQuickAction);
    // The register sends just an id, so the lead is looked up in the controller's current list. An
    // id that is no longer there opens nothing.
    connect(m_leadRegister, &LeadRegisterView::leadOpened, m_leads, [this](const QString &leadId) {
        for (const IntelligenceOpportunity &lead : m_controller->state().opportunities) {
            if (lead.id == leadId) {
                async::detach(m_leads->openLeadWorkspace(lead), m_leads, lcPreconstruction);
                return;
            }
        }
    });
    m_portfolio = new QWidget;
    m_portfolioLayout = new QVBoxLayout(m_portfolio);
    m_portfolioLayout->setContentsMargins(insets::flush);
    m_portfolioLayout->setSpacing(space::groups);
    // The lead register and the tender portfolio share this one view under the selector;
    // renderSections() shows one and hides the other.
    m_sections = stacked({pipelineSurface(m_selector), m_leadRegister, m_portfolio});

    m_tender = new QWidget;
    m_tenderLayout = new QVBoxLayout(m_tender);
    m_tenderLayout->setContentsMargins(insets::flush);

    m_body = new QStackedWidget;
    // Views are chosen later by pointer, so their order here matters only for the first one:
    // QStackedWidget starts on the first widget added, which is the loading view.
    for (QWidget *frame : {m_loading, m_error, m_sections, m_tender})
        m_body->addWidget(frame);
    // The stretch below the body takes up spare height, so short content stays at the top of the
    // page.
    auto *bodyHost = stacked({m_body});
    static_cast<QVBoxLayout *>(bodyHost->layout())->addStretch(1);

    DesktopPortalShell::Options options;
    options.title = QStringLiteral("Pre-construction");
    options.subtitle = QString::fromUtf8(introduction);
    options.currentRoute = QStringLiteral("/pre-construction");
    options.showProjectSidebar = false;
    options.backRoute = QStringLiteral("/dashboard");
    options.actions = {m_back, m_teamAccess, m_masterProgramme};
    m_shell = new DesktopPortalShell(options, bodyHost);
    m_leadRegister->followScroll(m_shell->scrollArea());

    // Holds just the normal shell at first. showRefusal() adds a second page if access is ever
    // refused.
    m_frames = new QStackedWidget;
    m_frames->addWidget(m_shell);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(insets::flush);
    layout->addWidget(m_frames);

    connect(m_controller, &PipelineController::changed, this, &IntelligencePage::render);
    connect(m_controller, &PipelineController::message, this,
            [this](const QString &text) { showTransientMessage(this, text); });
    // Renders first so the page already matches the controller's state when the requested
    // operation starts on top of it. Each task is detached with the operations object that runs
    // it.
    connect(m_controller, &PipelineController::launchRequested, this, [this](PipelineLaunch launch) {
        render();
        switch (launch) {
        case PipelineLaunch::newLead: async::detach(m_leads->addManualLead(), m_leads, lcPreconstruction); break;
        case PipelineLaunch::tenderReceived:
            async::detach(m_tenders->addIndependentTender(TenderWorkStatus::received), m_tenders, lcPreconstruction);
            break;
        case PipelineLaunch::tenderSubmitted:
            async::detach(m_tenders->addIndependentTender(TenderWorkStatus::submitted), m_tenders, lcPreconstruction);
            break;
        }
    });
    // Attaching can set the member and call render(), so it has to come after all the widgets
    // above are in place.
    attachToProviderScope(this, [this](state::ProviderContainer &container) { attach(container); });
    // Gives the page a view even if no provider container has arrived yet; a live page whose
    // member is not known yet shows loading.
    render();
}

// Remembers the container for the tender rows, then subscribes to the current member before the
// controller attaches. A page that is not live skips the subscription, and render() then skips the
// access check as well.
void IntelligencePage::attach(state::ProviderContainer &container) {
    m_container = &container;
    if (m_live) {
        m_memberSubscription = container.listen(
            currentWorkspaceMemberProvider, this,
            [this](const state::AsyncValue<std::optional<WorkspaceMember>> &value) {
                m_member = value;
                render();
            },
            true);
    }
    m_controller->attach(container);
}

void IntelligencePage::addExternalTender() {
    async::detach(m_tenders->addIndependentTender(), m_tenders, lcPreconstruction);
}

TenderPlanningDashboard *IntelligencePage::planningDashboard() const { return m_planningDashboard; }

SubmittedTenderDashboard *IntelligencePage::submittedDashboard() const { return m_submittedDashboard; }

// Replaces the whole set of actions, including those the constructor wired up. An action left
// empty in the new set does not fall back to the earlier one.
void IntelligencePage::setDashboardActions(TenderDashboardActions actions) {
    m_dashboardActions = std::move(actions);
    // The dashboards are made again with the new actions.
    clearLayout(m_tenderLayout);
    // Both pointers must be cleared before render(). Otherwise renderTender() could find a
    // dashboard with the same tender id and update a widget that was just removed, and the new
    // actions would never be used.
    m_planningDashboard = nullptr;
    m_submittedDashboard = nullptr;
    render();
}

// Maps a step on a tender dashboard to the operation that carries it out. Most steps are
// coroutines run against the planning operations; opening the master programme is a direct call,
// and the team step belongs to a different operations object.
void IntelligencePage::runPlanningStep(PlanningStepAction action, const TenderRecord &tender) {
    TenderPlanningOperations *planning = m_planning;
    // Ties the task to the planning operations. The team step cannot use this helper because its
    // task runs on m_team, which must be the object passed to detach.
    const auto run = [planning](QCoro::Task<> task) { async::detach(std::move(task), planning, lcPreconstruction); };
    switch (action) {
    case PlanningStepAction::healthCheck: run(planning->openHealthCheck(tender)); return;
    case PlanningStepAction::tenderDocuments: run(planning->openTenderReports(tender)); return;
    case PlanningStepAction::initialSiteVisit: run(planning->openInitialSiteVisit(tender)); return;
    case PlanningStepAction::procurement: run(planning->openTenderProcurement(tender)); return;
    case PlanningStepAction::programme: run(planning->prepareTenderProgramme(tender)); return;
    case PlanningStepAction::labourModel: run(planning->prepareTenderLabourModel(tender)); return;
    case PlanningStepAction::masterProgramme: planning->openMasterProgramme(); return;
    case PlanningStepAction::designRegister: run(planning->openDesignRegister(tender)); return;
    case PlanningStepAction::estimating: run(planning->allocateEstimator(tender)); return;
    case PlanningStepAction::team:
        async::detach(m_team->managePreconstructionTeam(tender), m_team, lcPreconstruction);
        return;
    // Listed by name with no default branch, so a compiler that warns about unhandled enumerators
    // will point here when a step is added. These steps do nothing in this function.
    case PlanningStepAction::projectInformation:
    case PlanningStepAction::bidApproval:
    case PlanningStepAction::submission:
    case PlanningStepAction::award:
    case PlanningStepAction::tenderControls: return; // the dashboard's own actions
    }
}

// Without a current navigation the request is dropped silently, so callers need no check of their
// own.
void IntelligencePage::go(const QString &route) {
    if (AppNavigation *navigation = AppNavigation::current())
        navigation->go(route);
}

// Reads the title from the normal shell even while the refusal is showing, so a refused page
// reports the title it last had there. Use shownBody() to tell the two apart.
QString IntelligencePage::title() const {
    const auto *bar = m_shell->findChild<PortalTopBar *>();
    return bar ? bar->title() : QString();
}

// Found by object name, the same lookup render() uses to write the subtitle. If the shell's label
// is renamed, this returns an empty string and the subtitle stops updating.
QString IntelligencePage::subtitle() const {
    const auto *label = m_shell->findChild<QLabel *>(QStringLiteral("portalSubtitle"));
    return label ? label->text() : QString();
}

// The outer stack is tested first because the inner one keeps its last view while the refusal
// covers it; testing the inner one alone could answer "tender" on a refused page.
QString IntelligencePage::shownBody() const {
    if (m_frames->currentWidget() != m_shell)
        return QStringLiteral("refused");
    QWidget *current = m_body->currentWidget();
    if (current == m_loading)
        return QStringLiteral("loading");
    if (current == m_error)
        return QStringLiteral("error");
    if (current == m_tender)
        return QStringLiteral("tender");
    return QStringLiteral("sections");
}

// The refusal shell is built the first time it is needed and reused afterwards. The normal shell
// stays in the stack behind it, so regaining access needs no rebuild.
void IntelligencePage::showRefusal() {
    if (!m_refusalShell) {
        auto *box = new QWidget;
        auto *layout = new QVBoxLayout(box);
        layout->setSpacing(space::items);
        layout->addWidget(new IconTile(QStringLiteral("lock"), QStringLiteral("accent"), 40), 0, Qt::AlignHCenter);
        auto *text = headingLabel(QStringLiteral("Only Preconstruction team members, Estimators, company managers and "
                                                 "administrators can view Leads and Pre-construction."));
        text->setAlignment(Qt::AlignCenter);
        text->setWordWrap(true);
        layout->addWidget(text);
        m_returnToDashboard = primaryButton(QStringLiteral("Return to dashboard"));
        connect(m_returnToDashboard, &QPushButton::clicked, this, [this] { go(QStringLiteral("/dashboard")); });
        layout->addWidget(m_returnToDashboard, 0, Qt::AlignHCenter);
        DesktopPortalShell::Options options;
        options.title = QStringLiteral("Preconstruction access required");
        options.subtitle = QStringLiteral("Lead and pre-construction records are restricted.");
        options.currentRoute = QStringLiteral("/pre-construction");
        options.showProjectSidebar = false;
        options.backRoute = QStringLiteral("/dashboard");
        m_refusalShell = new DesktopPortalShell(options, stacked({pipelineSurface(box)}));
        m_frames->addWidget(m_refusalShell);
    }
    m_frames->setCurrentWidget(m_refusalShell);
}

// Goes through the cases in a fixed order, each returning once it has chosen a view: access,
// loading, load failure, open tender, registers. The header is set between the access check and
// the loading check, so it is already right for whichever view follows. It can run repeatedly, as
// nothing depends on which view was shown before.
void IntelligencePage::render() {
    const IntelligencePageState &state = m_controller->state();
    if (m_live) {
        // A member that is still loading counts as unknown even if it carries an earlier value, so
        // the page waits instead of deciding on it. An error counts as known and goes on to the
        // check below.
        const bool memberKnown = !m_member.isLoading() && (m_member.hasValue() || m_member.hasError());
        if (memberKnown) {
            const std::optional<WorkspaceMember> *member = m_member.valuePtr();
            // Three cases end in refusal: no value at all, a value saying there is no member, and
            // a member without the permission. A failed lookup that yields no value therefore
            // refuses access.
            if (!member || !*member || !(*member)->canManagePreconstruction()) {
                showRefusal();
                return;
            }
        }
        // Brings the normal shell back after an earlier refusal once the member is allowed, or
        // while the member is being looked up again.
        m_frames->setCurrentWidget(m_shell);
        if (!memberKnown) {
            m_body->setCurrentWidget(m_loading);
            return;
        }
    }

    // Null when no tender is open. It is used within this pass and not stored, because the
    // controller's state can change afterwards.
    const TenderRecord *selected = state.selectedTender();
    auto *titleBar = m_shell->findChild<PortalTopBar *>();
    auto *subtitleLabel = m_shell->findChild<QLabel *>(QStringLiteral("portalSubtitle"));
    if (selected) {
        QString subtitle = selected->client + QStringLiteral(" · ") + tenderStatusLabel(selected->status) +
                           QStringLiteral(" · ") + pipelineMoney(selected->tenderValue);
        // An open tender stays readable after a failed refresh, so the failure is added to the
        // subtitle instead of replacing the page.
        if (state.persistenceError)
            subtitle += QStringLiteral(" · Refresh unavailable — showing saved records");
        if (titleBar)
            titleBar->setTitle(selected->name);
        if (subtitleLabel)
            subtitleLabel->setText(subtitle);
    } else {
        if (titleBar)
            titleBar->setTitle(QStringLiteral("Pre-construction"));
        if (subtitleLabel)
            subtitleLabel->setText(QString::fromUtf8(introduction));
    }
    m_back->setText(selected ? QStringLiteral("All pre-construction") : QStringLiteral("Dashboard"));
    // The shortcut belongs to the two tender registers, so it is hidden on the leads section and
    // while a tender is open.
    m_masterProgramme->setVisible(!selected && state.section != PreconstructionSection::leads);

    // Comes before the error check, so a reload shows the loading view even if the previous error
    // is still in the state.
    if (state.loading) {
        m_body->setCurrentWidget(m_loading);
        return;
    }
    // The full error view needs both lists to be empty. With an error but 2 saved leads and no
    // tenders, the test fails and the saved leads are shown.
    if (state.persistenceError && state.opportunities.isEmpty() && state.liveTenders.isEmpty()) {
        m_errorText->setText(*state.persistenceError);
        m_body->setCurrentWidget(m_error);
        return;
    }
    if (selected) {
        renderTender(*selected);
        m_body->setCurrentWidget(m_tender);
        return;
    }
    // The content is filled before the stack switches to it, so the view does not appear with the
    // previous content.
    renderSections();
    m_body->setCurrentWidget(m_sections);
}

// Works out all three registers on each pass, because the selector shows a count for each of them,
// and then fills the one that is chosen. Leads update a lasting view, while the tender registers
// are built afresh.
void IntelligencePage::renderSections() {
    const IntelligencePageState &state = m_controller->state();
    // One moment is used for the search texts, the sections and the lead register, so a pass that
    // runs across midnight does not mix two days in them.
    const QDateTime now = QDateTime::currentDateTime();
    // The leads' search texts hold while only the search text changes (and the day stays).
    if (!m_controller->changingSearchOnly() || m_searchTextsDay != now.date())
        m_searchTexts.reset();
    // Built when a search first needs them. Typing "r" builds the texts and typing "ro" reuses
    // them; a search of blanks leaves them unset, and a null pointer is passed below. Any other
    // change, or a new day, has already dropped them above.
    if (!m_searchTexts && !state.leadSearch.trimmed().isEmpty()) {
        m_searchTexts = leadSearchTexts(state.opportunities, state.leads, now);
        m_searchTextsDay = now.date();
    }
    const PipelineSections sections =
        pipelineSections(state.opportunities, state.liveTenders, state.leads, state.leadSearch, now,
                         m_searchTexts ? &*m_searchTexts : nullptr);
    // The leads count comes from visibleLeads, whereas the register below is given listedLeads as
    // well, so the two numbers need not agree.
    m_selector->show(state.section, sections.visibleLeads.size(), sections.tendering.size(), sections.submitted.size());
    const bool leads = state.section == PreconstructionSection::leads;
    m_leadRegister->setVisible(leads);
    m_portfolio->setVisible(!leads);
    if (leads) {
        m_leadRegister->setOfferTender(m_leads->offersTender());
        m_leadRegister->show(sections.listedLeads, sections.visibleLeads, state.leads, state.leadHistory,
                             state.leadSearch, now);
        return;
    }

    const bool submitted = state.section == PreconstructionSection::submitted;
    // Both branches name lists inside sections, so this binds without a copy and is valid until
    // the function returns.
    const QList<TenderRecord> &tenders = submitted ? sections.submitted : sections.tendering;
    clearLayout(m_portfolioLayout);
    // clearLayout has just removed the old rows, so the pointer is reset at once. It also stays
    // null when the register is empty and the function returns early.
    m_tenderRows = nullptr;
    auto *head = new PanelHeader(
        submitted ? QStringLiteral("send") : QStringLiteral("engineering"),
        submitted ? QStringLiteral("TENDER SUBMITTED") : QStringLiteral("TENDERING PORTFOLIO"),
        submitted ? QStringLiteral("Submitted and awarded tenders awaiting Pre-Start. Projects disappear from this "
                                   "register once Pre-Start is created.")
                  : QStringLiteral("Tenders still being prepared are shown earliest return first."));
    if (submitted) {
        m_portfolioLayout->addWidget(pipelineSurface(head));
    } else {
        auto *add = primaryButton(QStringLiteral("Add external tender"), QStringLiteral("add"));
        add->setObjectName(QStringLiteral("addExternalTender"));
        connect(add, &QPushButton::clicked, this, &IntelligencePage::addExternalTender);
        m_portfolioLayout->addWidget(pipelineSurface(besideAction(head, add)));
    }
    // An empty register returns before any row list is made. The tendering one offers a button
    // that starts the same operation as the header's; the submitted one has only the message.
    if (tenders.isEmpty()) {
        auto *empty = new PanelHeader(
            QStringLiteral("inventory_2"),
            submitted ? QStringLiteral("No submitted tenders") : QStringLiteral("No tenders being prepared"),
            submitted ? QStringLiteral("Submitted tenders will appear here until they move to Pre-Start.")
                      : QStringLiteral("Add an independently received tender, or enter formal tender information "
                                       "against an existing Lead."));
        empty->setObjectName(QStringLiteral("tendersEmpty"));
        if (submitted) {
            m_portfolioLayout->addWidget(pipelineSurface(empty));
        } else {
            auto *first = primaryButton(QStringLiteral("Add first tender"), QStringLiteral("add"));
            first->setObjectName(QStringLiteral("addFirstTender"));
            connect(first, &QPushButton::clicked, this, &IntelligencePage::addExternalTender);
            // A button of its own width under the message, not a bar across the panel.
            QWidget *emptyState = stacked({empty, first}, space::items);
            emptyState->layout()->setAlignment(first, Qt::AlignLeft);
            m_portfolioLayout->addWidget(pipelineSurface(emptyState));
        }
        return;
    }
    m_tenderRows = new LazyRows;
    m_tenderRows->setObjectName(QStringLiteral("tenderRows"));
    m_portfolioLayout->addWidget(pipelineSurface(m_tenderRows));
    const QDate today = QDate::currentDate();
    QPointer<PipelineController> controller(m_controller);
    state::ProviderContainer *container = m_container;
    // The row builder may run after this function has returned, as rows are made on demand, so it
    // captures the list and the date by value. Capturing the tenders reference itself would leave
    // it pointing into the destroyed sections.
    m_tenderRows->reset(tenders.size(), [tenders, today, controller, container](qsizetype index) -> QWidget * {
        auto *row = new TenderListRow(tenders.at(index), today, container);
        // The controller is the connection's context, so the link ends with it. Opening a tender
        // changes the controller's state, and the page follows through render().
        QObject::connect(row, &TenderListRow::opened, controller, [controller](const QString &id) {
            if (controller)
                controller->openTender(id);
        });
        return row;
    });
    // Rows are tied to the shell's scroll area, because the page scrolls as a whole and the list
    // has no scrolling of its own here.
    m_tenderRows->followScroll(m_shell->scrollArea());
}

// Keeps at most one dashboard alive, planning or submitted, and updates it in place where it can.
// The tender's own record decides the kind, so a tender that is submitted while open switches
// dashboard on the next render.
void IntelligencePage::renderTender(const TenderRecord &tender) {
    // Captures the page itself. The dashboards that hold this callback are children of m_tender,
    // which sits inside the page, so they do not outlive it in normal ownership.
    const auto runStep = [this](PlanningStepAction action, const TenderRecord &held) { runPlanningStep(action, held); };
    if (isSubmittedRecord(tender)) {
        // The submitted dashboard keeps its journal from one tender to the next.
        if (m_submittedDashboard) {
            m_submittedDashboard->setTender(tender);
            return;
        }
        clearLayout(m_tenderLayout);
        // Must be reset along with the layout. If tender T1 is planned, submitted and then
        // returned to tendering, a stale pointer would still match T1's id below and a removed
        // widget would be updated.
        m_planningDashboard = nullptr;
        m_submittedDashboard =
            new SubmittedTenderDashboard(tender, m_controller->records(), m_dashboardActions, runStep, m_tender);
        m_tenderLayout->addWidget(m_submittedDashboard);
        return;
    }
    // The planning dashboard of the same tender follows it in place (its rows and the scroll stay).
    if (m_planningDashboard && m_planningDashboard->tender().id == tender.id) {
        m_planningDashboard->setTender(tender);
        return;
    }
    // Reached when no planning dashboard exists or the open one is for another tender. Going from
    // tender A to tender B therefore starts a new dashboard, unlike the submitted one, which takes
    // on the new tender.
    clearLayout(m_tenderLayout);
    m_submittedDashboard = nullptr;
    m_planningDashboard = new TenderPlanningDashboard(tender, m_dashboardActions, runStep, m_tender);
    m_tenderLayout->addWidget(m_planningDashboard);
}

} // namespace pellorin::preconstruction
