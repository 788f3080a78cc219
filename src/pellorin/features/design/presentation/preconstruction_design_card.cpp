/*
 * Shows the design side of a lead or tender before construction and opens its register, health
 * check and route dialog. The card listens to the route row of its id and rebuilds its body on
 * each value; for a tender where design applies it can also build the step list, which listens to
 * the design records of the planning project. Button and row taps start coroutines that first
 * obtain a project id and then open a page through the functions of preconstructionDesignPort.
 * Widgets can be deleted during any wait, so the coroutines copy what they need beforehand and
 * reach the widget through a QPointer afterwards.
 */
#include "features/design/presentation/preconstruction_design_card.h"
#include <QCoreApplication>
#include "features/design/data/design_logging.h"
#include "async/detach.h"

#include "core/errors/app_error.h"
#include "core/theme/pellorin_theme.h"
#include "core/widgets/clear_layout.h"
#include "model/records/data/design_providers.h"
#include "features/design/presentation/tender_workflow_row.h"
#include "model/records/domain/design_record.h"
#include "model/records/domain/tender_design_steps.h"
#include "features/projects/presentation/procurement_route_fields.h"
#include "model/preconstruction/data/preconstruction_providers.h"
#include "model/projects/data/projects_providers.h"
#include "shared/kit/buttons.h"
#include "shared/kit/dialog_frame.h"
#include "core/platform/dialog_result.h"
#include "shared/kit/provider_attachment.h"
#include "shared/kit/text_labels.h"
#include "shared/kit/transient_message.h"
#include "state/container.h"
#include "state/provider_scope.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <memory>
#include <utility>
#include "core/theme/metrics.h"

namespace pellorin::design {

namespace {

// Failures are caught where a tap ends, so the same failed opening reads differently depending on
// whether it began at a step row or in openTenderDesignRegister().
const QString stepOpenFailure =
    QStringLiteral("Could not open this design step. Check your connection and access, then retry.");
const QString registerOpenFailure =
    QStringLiteral("Could not open this design step. Check access and connection, then retry.");
const QString routeSaveFailure = QStringLiteral("Could not save the route. Check your access and connection.");
const QString healthCheckFailure = QStringLiteral("Could not open the health check. Please retry.");
const QString workspaceOpenFailure = QStringLiteral("Could not open the design workspace. Please retry.");

// Default for the port's planningWorkspace. A missing container or repository becomes an AppError,
// which reaches the caller at its co_await, so callers need a single try block for both this and
// backend failures. The tender id is taken by value because the coroutine can outlive the caller's
// string.
QCoro::Task<QString> planningWorkspaceOfTender(QWidget *context, QString tenderId) {
    const QPointer<state::ProviderContainer> scope = state::providerContainerOf(context);
    if (!scope) {
        throw AppError(QString::fromUtf8(noBackendMessage));
    }
    const std::shared_ptr<PreconstructionRepository> repository = scope->read(preconstructionRepositoryProvider);
    if (!repository) {
        throw AppError(QString::fromUtf8(noBackendMessage));
    }
    // Awaiting here, instead of handing the inner task on, keeps the local shared pointer to the
    // repository alive until the call has finished.
    co_return co_await repository->ensurePlanningWorkspace(std::move(tenderId));
}

QProgressBar *thinProgressBar() {
    auto *bar = new QProgressBar;
    bar->setObjectName(QStringLiteral("designCardLoading"));
    // A range of 0 to 0 puts a Qt progress bar into its busy state, as no measure of progress is
    // available.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedHeight(3);
    return bar;
}

// Opens the tender's register in tender planning through `ports` (the planning project's and the
// register's stores tell their readers of what they write). Throws on failure.
QCoro::Task<> openTenderPlanningRegister(QPointer<QWidget> screen, QString tenderId) {
    // The port is looked up before the first wait, while the screen is still there, and the copy
    // stays in the coroutine's frame for the second call after it.
    const PreconstructionDesignPorts ports = portOf(screen.data(), preconstructionDesignPort);
    auto ensuring = ports.planningWorkspace(screen, tenderId);
    const QString projectId = co_await std::move(ensuring);
    // The screen may have been closed while the project was being fetched; the opening then ends
    // quietly, without an error.
    if (!screen) {
        co_return;
    }
    // Tender planning is on, the action log is off and the tender is named, so the page knows the
    // tender from the start. PreconstructionDesignCard::openRegister() opens the same project
    // without these two.
    DesignWorkspaceOpening opening{projectId, true, false, tenderId};
    auto page = ports.openDesignWorkspace(screen, std::move(opening));
    co_await std::move(page);
}

} // namespace

// openHealthCheck stays empty here and has to be set by whoever binds the port: calling an empty
// std::function throws std::bad_function_call, which the card would report as a failed health
// check.
PreconstructionDesignPorts standardPreconstructionDesignPorts() {
    PreconstructionDesignPorts ports;
    ports.planningWorkspace = planningWorkspaceOfTender;
    ports.openDesignWorkspace = pushDesignWorkspacePage;
    return ports;
}

// Shows the dialog without blocking the event loop and gives back both values together. An empty
// result means nothing is to be saved; pressing Save without changing anything still returns a
// choice.
QCoro::Task<std::optional<PreconstructionRouteChoice>>
showPreconstructionRouteDialog(QWidget *parent, ProcurementRoute route, bool contractorDesign) {
    // The dialog deletes itself on closing, so it is held through a QPointer and the result is
    // read from the separate working copy, not from its fields.
    const QPointer<DialogFrame> dialog = new DialogFrame(parent, QStringLiteral("Project procurement route"), 520);
    dialog->setObjectName(QStringLiteral("preconstructionRouteDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The dialog's working copy; the card's values stay as they are until the save has gone through.
    auto choice = std::make_shared<PreconstructionRouteChoice>(PreconstructionRouteChoice{route, contractorDesign});
    // Both callbacks share ownership of the working copy, so it stays valid whichever goes first,
    // the fields or this coroutine's frame.
    auto *fields = new projects::ProcurementRouteFields(
        route, contractorDesign, [choice](ProcurementRoute chosen) { choice->route = chosen; },
        [choice](bool flag) { choice->contractorDesign = flag; });
    // The activated signal comes only from a choice by the user, not from setting the box in code,
    // so writing the values back into the fields here does not trigger it again.
    QObject::connect(fields->routeBox(), &QComboBox::activated, fields,
                     [fields, choice] { fields->setValues(choice->route, choice->contractorDesign); });
    dialog->content()->addWidget(fields);
    dialog->addRejectButton(QStringLiteral("Cancel"))->setObjectName(QStringLiteral("routeCancel"));
    dialog->addAcceptButton(PellorinButton::Kind::primary, QStringLiteral("Save"))
        ->setObjectName(QStringLiteral("routeSave"));
    // open() returns at once; the coroutine is held by the co_await below until the dialog has
    // finished.
    DialogResult finished(dialog);
    dialog->open();
    const int result = co_await finished;
    // Cancel, Escape and closing the window all end here, since anything but Accepted counts as no
    // choice.
    if (result != QDialog::Accepted) {
        co_return std::nullopt;
    }
    co_return *choice;
}

// Handles its own failures: the caller's task completes normally either way and cannot tell
// whether the register opened. If the screen has gone by then, no message is shown.
QCoro::Task<> openTenderDesignRegister(QWidget *screen, QString tenderId) {
    QPointer<QWidget> guard = screen;
    try {
        auto opening = openTenderPlanningRegister(guard, tenderId);
        co_await std::move(opening);
    } catch (...) {
        if (guard) {
            showTransientMessage(guard, registerOpenFailure);
        }
    }
}

// Builds the fixed heading once and keeps the rows in a layout of their own, so present() can
// clear and rebuild them without touching the heading.
TenderDesignSteps::TenderDesignSteps(Options options, QWidget *parent)
    : QWidget(parent), m_options(std::move(options)) {
    setObjectName(QStringLiteral("tenderDesignSteps"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::related);
    if (!m_options.hideHeader) {
        auto *heading = headingLabel(m_options.route == ProcurementRoute::designBuild
                                         ? QStringLiteral("Design & Build \u2014 design workflow")
                                         : QStringLiteral("Contractor-designed packages \u2014 design workflow"));
        heading->setObjectName(QStringLiteral("designStepsHeading"));
        column->addWidget(heading);
        column->addWidget(roleLabel(
            QStringLiteral("Set the current design phase in Design management: briefing, concept, spatial "
                           "coordination or technical design. Continue design support and handover after award. "
                           "These workstreams run alongside estimating."),
            QStringLiteral("note")));
    }
    m_body = new QVBoxLayout;
    m_body->setContentsMargins(insets::flush);
    m_body->setSpacing(space::related);
    column->addLayout(m_body);
    // Without a planning project there are no records to follow. An empty list, unlike a missing
    // one, counts as known progress, so the rows appear without a loading bar or retry button, and
    // no listener is set up.
    if (!m_options.planningProjectId) {
        present(state::AsyncValue<QList<DesignRecord>>::data({}));
        return;
    }
    // Presented at once so that the rows can already be seen and tapped under the loading bar,
    // before the widget is attached to a container.
    present(state::AsyncValue<QList<DesignRecord>>::loading());
    attachToProviderScope(this, [this](state::ProviderContainer &container) {
        container.listen(
            designRecordsProvider(*m_options.planningProjectId), this,
            [this](const state::AsyncValue<QList<DesignRecord>> &records) { present(records); }, true);
    });
}

// Rebuilds every row for each state of the records. Loading and error only add a bar or a retry
// button on top; the rows follow in all cases, because opening the register does not depend on its
// progress being known.
void TenderDesignSteps::present(const state::AsyncValue<QList<DesignRecord>> &records) {
    clearLayout(m_body);
    m_rows.clear();
    if (records.isLoading()) {
        m_body->addWidget(thinProgressBar());
    } else if (records.hasError()) {
        auto *retry = textButton(QStringLiteral("Design progress unavailable \u2014 retry"));
        retry->setObjectName(QStringLiteral("designProgressRetry"));
        // The error state comes only from the listener, which exists only when there is a planning
        // project, so the empty fallback is not reached in practice.
        const QString projectId = m_options.planningProjectId.value_or(QString());
        connect(retry, &QPushButton::clicked, this, [this, projectId] {
            if (auto *scope = state::providerContainerOf(this)) {
                scope->invalidate(designRecordsProvider(projectId));
            }
        });
        m_body->addWidget(retry);
    }
    // Stays empty when the records are unknown, which the description and status functions can
    // tell apart from a known but empty register.
    std::optional<QList<DesignRecord>> available;
    if (records.hasValue()) {
        available = records.value();
    }
    const QList<DesignRecordKind> kinds = tenderDesignStepKinds();
    const QPointer<TenderDesignSteps> self = this;
    for (qsizetype place = 0; place < kinds.size(); ++place) {
        const DesignRecordKind kind = kinds.at(place);
        // The divider depends on the kind and not on the position: only the kind that comes first
        // in designkind::all() goes without one.
        if (kind != designkind::all().constFirst()) {
            auto *divider = new QFrame;
            divider->setObjectName(QStringLiteral("designStepDivider"));
            divider->setFrameShape(QFrame::HLine);
            m_body->addWidget(divider);
        }
        TenderWorkflowRow::Options row;
        row.tenderId = m_options.tenderId;
        row.step = tenderDesignStepKey(kind);
        row.label = QStringLiteral("Design Management Register");
        row.description = tenderDesignStepDescription(kind, available);
        // Numbering continues from the caller's checklist: with firstNumber 4, the rows at places
        // 0, 1 and 2 are numbered 4, 5 and 6.
        row.number = m_options.firstNumber + int(place);
        row.icon = QStringLiteral("architecture");
        row.defaultStatusText = tenderDesignStepStatusText(available);
        // The task is tied to the application object and not to this widget, which the card
        // replaces whenever a new route row arrives. The QPointer covers a tap that comes after
        // the widget is gone.
        row.onTap = [self] {
            if (self) {
                async::detach(self->openStep(), QCoreApplication::instance(), lcDesign);
            }
        };
        auto *widget = new TenderWorkflowRow(std::move(row));
        m_rows.append(widget);
        m_body->addWidget(widget);
    }
}

// Every row leads to the same register, so no step kind is passed on. After the wait no member is
// touched, only the guard.
QCoro::Task<> TenderDesignSteps::openStep() {
    QPointer<QWidget> guard = this;
    const QString tenderId = m_options.tenderId;
    try {
        auto opening = openTenderPlanningRegister(guard, tenderId);
        co_await std::move(opening);
    } catch (...) {
        if (guard) {
            showTransientMessage(guard, stepOpenFailure);
        }
    }
}

// The card stays empty until its provider delivers a first state; everything visible is made in
// present().
PreconstructionDesignCard::PreconstructionDesignCard(Options options, QWidget *parent)
    : QWidget(parent), m_options(std::move(options)) {
    setObjectName(QStringLiteral("preconstructionDesignCard"));
    m_body = new QVBoxLayout(this);
    m_body->setContentsMargins(insets::flush);
    m_body->setSpacing(space::related);
    // The section is built once the card sits under the app's providers, and follows the route row.
    attachToProviderScope(this, [this](state::ProviderContainer &container) {
        container.listen(
            preconstructionRouteProvider(std::make_pair(m_options.id, m_options.isLead)), this,
            [this](const state::AsyncValue<std::optional<PreconstructionRouteRow>> &row) { present(row); }, true);
    });
}

// Also removes the step list, which is a child of the body and brings its own listener with it.
void PreconstructionDesignCard::clearBody() { clearLayout(m_body); }

// Unlike the step list, the card shows nothing but the bar or the retry button while its row is
// loading or has failed. The stored row is dropped first, so changeRoute() and openHealthCheck()
// return early until a new one is here.
void PreconstructionDesignCard::present(const state::AsyncValue<std::optional<PreconstructionRouteRow>> &row) {
    clearBody();
    m_row.reset();
    if (row.isLoading()) {
        m_body->addWidget(thinProgressBar());
        return;
    }
    if (row.hasError()) {
        auto *retry = textButton(QStringLiteral("Load procurement route \u2014 retry"));
        retry->setObjectName(QStringLiteral("routeRetry"));
        connect(retry, &QPushButton::clicked, this, [this] {
            if (auto *scope = state::providerContainerOf(this)) {
                // The key must be the same pair of id and lead flag that the constructor listens
                // to, or the retry would reload a different entry.
                scope->invalidate(preconstructionRouteProvider(std::make_pair(m_options.id, m_options.isLead)));
            }
        });
        m_body->addWidget(retry);
        return;
    }
    // A successful load that found no row leaves the card blank, without buttons.
    if (!row.hasValue() || !row.value()) {
        return;
    }
    // Stored before the buttons are made, as their actions read the route and status from it.
    m_row = row.value();
    const ProcurementRoute route = m_row->route;
    const bool contractorDesign = m_row->contractorDesign;
    const bool applies = designApplies(route, contractorDesign);
    const bool tender = !m_options.isLead;

    auto *routeLine = selectableLabel(QStringLiteral("Procurement route: ") + procurementroute::label(route));
    routeLine->setObjectName(QStringLiteral("designCardRoute"));
    m_body->addWidget(routeLine);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(space::related);
    auto *change = outlinedButton(QStringLiteral("Change route"));
    change->setObjectName(QStringLiteral("changeRoute"));
    connect(change, &QPushButton::clicked, this, [this] { async::detach(changeRoute(), this, lcDesign); });
    buttons->addWidget(change);
    auto *health = outlinedButton(QStringLiteral("Project Health Check"));
    health->setObjectName(QStringLiteral("healthCheck"));
    connect(health, &QPushButton::clicked, this, [this] { async::detach(openHealthCheck(), this, lcDesign); });
    buttons->addWidget(health);
    // The button needs a tender, not a lead, on a route where design applies, and is left out of
    // an embedded card. The steps below do not look at the embedded flag, so an embedded card can
    // show steps without this button.
    if (applies && tender && !m_options.embedded) {
        auto *open = primaryButton(QStringLiteral("Design Management Register"));
        open->setObjectName(QStringLiteral("designRegister"));
        connect(open, &QPushButton::clicked, this, [this] { async::detach(openRegister(), this, lcDesign); });
        buttons->addWidget(open);
    }
    buttons->addStretch(1);
    m_body->addLayout(buttons);

    if (applies && tender && m_options.showSteps) {
        const QString planning = m_row->planningProjectId.value_or(QString());
        TenderDesignSteps::Options steps;
        steps.tenderId = m_options.id;
        // An empty id is treated like a missing one; otherwise the step list would listen for the
        // records of a project with no id.
        if (!planning.isEmpty()) {
            steps.planningProjectId = planning;
        }
        steps.route = route;
        m_body->addWidget(new TenderDesignSteps(std::move(steps)));
    }
    if (applies && !m_options.embedded) {
        auto *sentence = roleLabel(
            tender ? QStringLiteral("Manage the design team, deliverables, coordination meetings and approvals "
                                    "alongside the tender.")
                   : QStringLiteral("The design workflow will follow this lead into preconstruction."),
            QStringLiteral("note"));
        sentence->setObjectName(QStringLiteral("designCardSentence"));
        m_body->addWidget(sentence);
    }
}

// Asks for the route and saves it. The card's own values are not altered on success: the new route
// shows once the provider delivers a new row to present().
QCoro::Task<> PreconstructionDesignCard::changeRoute() {
    QPointer<PreconstructionDesignCard> card = this;
    QPointer<state::ProviderContainer> scope = state::providerContainerOf(this);
    if (!scope || !m_row) {
        co_return;
    }
    // Copied before the dialog opens, because a new state arriving meanwhile resets or replaces
    // the stored row.
    const QString id = m_options.id;
    const bool isLead = m_options.isLead;
    const ProcurementRoute route = m_row->route;
    const bool contractorDesign = m_row->contractorDesign;
    // The window is the parent, not the card, so a card deleted during the dialog does not take
    // the dialog with it.
    auto asking = showPreconstructionRouteDialog(window(), route, contractorDesign);
    const std::optional<PreconstructionRouteChoice> choice = co_await std::move(asking);
    // Saving needs only the container, so only that is checked again; the card matters just for
    // showing a failure.
    if (!choice || !scope) {
        co_return;
    }
    try {
        const std::shared_ptr<DesignRepository> repository = scope->read(designRepositoryProvider);
        auto saving = repository->savePreconstructionRoute(id, isLead, choice->route, choice->contractorDesign);
        co_await std::move(saving);
    } catch (...) {
        if (card) {
            showTransientMessage(card, routeSaveFailure);
        }
        co_return;
    }
}

// A lead and a tender get their project in different ways, then share the page call. The whole
// path, including the port lookup, sits in the try block, so each failure ends in the same
// message.
QCoro::Task<> PreconstructionDesignCard::openHealthCheck() {
    QPointer<PreconstructionDesignCard> card = this;
    QPointer<state::ProviderContainer> scope = state::providerContainerOf(this);
    if (!scope || !m_row) {
        co_return;
    }
    const QString id = m_options.id;
    const bool isLead = m_options.isLead;
    // Worked out before the first wait, while the stored row is certain to be there; a missing
    // status is passed on as an empty string.
    const int phase = healthCheckPhase(isLead, m_row->status.value_or(QString()));
    try {
        const PreconstructionDesignPorts ports = portOf(this, preconstructionDesignPort);
        QString projectId;
        if (isLead) {
            const std::shared_ptr<DesignRepository> repository = scope->read(designRepositoryProvider);
            auto ensuring = repository->ensureLeadHealthWorkspace(id);
            projectId = co_await std::move(ensuring);
        } else {
            auto ensuring = ports.planningWorkspace(card, id);
            projectId = co_await std::move(ensuring);
        }
        // The page needs a live widget as its context, and the card may have been deleted while
        // the project id was on its way.
        if (!card) {
            co_return;
        }
        auto page = ports.openHealthCheck(card, projectId, phase);
        co_await std::move(page);
    } catch (...) {
        if (card) {
            showTransientMessage(card, healthCheckFailure);
        }
    }
}

// Needs only the tender's id, so unlike the other two actions it does not depend on the stored
// row.
QCoro::Task<> PreconstructionDesignCard::openRegister() {
    QPointer<PreconstructionDesignCard> card = this;
    const QString id = m_options.id;
    try {
        const PreconstructionDesignPorts ports = portOf(this, preconstructionDesignPort);
        auto ensuring = ports.planningWorkspace(card, id);
        const QString projectId = co_await std::move(ensuring);
        if (!card) {
            co_return;
        }
        // Opened as an ordinary project: tender planning is off and no tender is named, in
        // contrast to the step rows, which pass both for the same planning project.
        DesignWorkspaceOpening opening{projectId, false, false, std::nullopt};
        auto page = ports.openDesignWorkspace(card, std::move(opening));
        co_await std::move(page);
    } catch (...) {
        if (card) {
            showTransientMessage(card, workspaceOpenFailure);
        }
    }
}

} // namespace pellorin::design
