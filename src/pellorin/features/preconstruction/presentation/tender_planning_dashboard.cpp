/*
 * Shows one tender as a header with stage actions, an optional route card and a numbered planning
 * checklist. The constructor builds the fixed frame once, and present() then fills it from the
 * tender, its route row and its design records. The route subscription supplies the planning
 * project id, which decides whose design records are followed, and each accepted change ends in
 * present(). Clicks on steps go through runStep() to the callbacks passed in.
 */
#include "features/preconstruction/presentation/tender_planning_dashboard.h"

#include "shared/portal/portal_panel.h"

#include "core/ports/port.h"
#include "core/theme/metrics.h"
#include "model/records/data/design_providers.h"
#include "features/design/presentation/tender_workflow_row.h"
#include "features/preconstruction/domain/pipeline_money.h"
#include "features/preconstruction/presentation/intelligence_page_ports.h"
#include "features/preconstruction/presentation/pipeline_views.h"
#include "shared/kit/buttons.h"
#include "shared/kit/kit_views.h"
#include "shared/kit/provider_attachment.h"
#include "shared/kit/text_labels.h"
#include "state/container.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace pellorin::preconstruction {

namespace tender_planning_dashboard {
namespace {

// The host has no parent yet, and adding the children to its layout makes them its own. The caller
// has to place the host in a layout or panel, which then takes ownership of it all.
QWidget *headerColumn(const QList<QWidget *> &children, int spacing) {
    auto *host = new QWidget;
    auto *layout = new QVBoxLayout(host);
    layout->setContentsMargins(insets::flush);
    layout->setSpacing(spacing);
    for (QWidget *child : children)
        layout->addWidget(child);
    return host;
}

QFrame *stepDivider() {
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setObjectName(QStringLiteral("stepDivider"));
    return line;
}

} // namespace
} // namespace tender_planning_dashboard

// The order inside matters: the labels, the advance button and m_steps must exist before present()
// runs, and present() runs before the providers are attached so that a checklist stands there from
// the start.
TenderPlanningDashboard::TenderPlanningDashboard(TenderRecord tender, TenderDashboardActions actions,
                                                 std::function<void(PlanningStepAction, const TenderRecord &)> runStep,
                                                 QWidget *parent)
    : QWidget(parent), m_tender(std::move(tender)), m_actions(std::move(actions)), m_runStep(std::move(runStep)) {
    setObjectName(QStringLiteral("tenderPlanningDashboard"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(insets::flush);
    m_layout->setSpacing(space::groups);

    // The header and its stage actions.
    auto *name = sizedLabel(QString(), 22, QFont::Black, QStringLiteral("primary"));
    name->setObjectName(QStringLiteral("dashboardTenderName"));
    auto *line = roleLabel(QString(), QStringLiteral("muted"));
    line->setObjectName(QStringLiteral("dashboardTenderLine"));
    m_name = name;
    m_line = line;
    auto *head = new QWidget;
    auto *headRow = new QHBoxLayout(head);
    headRow->setContentsMargins(insets::flush);
    headRow->setSpacing(space::items);
    headRow->addWidget(
        tender_planning_dashboard::headerColumn(
            {roleLabel(QStringLiteral("PRE-CONSTRUCTION DASHBOARD"), QStringLiteral("caption"), false), name, line},
            space::related),
        1);
    // An action without a callback gets no button at all. This is decided once, so the set of
    // header buttons stays fixed for the widget's life.
    if (m_actions.archiveTender) {
        m_archive = outlinedButton(QStringLiteral("Lost / withdraw"), QStringLiteral("archive"));
        m_archive->setObjectName(QStringLiteral("dashboardArchive"));
        // Reads m_tender at the moment of the click, so the action receives the tender last given
        // to setTender().
        connect(m_archive, &QPushButton::clicked, this, [this] { m_actions.archiveTender(m_tender); });
        headRow->addWidget(m_archive, 0, Qt::AlignVCenter);
    }
    if (m_actions.advanceTender) {
        m_advance = primaryButton(advanceButtonLabel(m_tender.status), QStringLiteral("arrow_forward"));
        m_advance->setObjectName(QStringLiteral("dashboardAdvance"));
        connect(m_advance, &QPushButton::clicked, this, [this] { m_actions.advanceTender(m_tender); });
        headRow->addWidget(m_advance, 0, Qt::AlignVCenter);
    }
    // A card of its own: its heading and buttons keep the card's padding from its edge.
    m_layout->addWidget(new PortalPanel(head, insets::card));

    // The procurement route card.
    const IntelligencePagePorts ports = offeredPagePorts(parent);
    // Both the port and the card it returns may be empty, and the dashboard then goes without this
    // panel. The card is made once for this tender id, outside present().
    if (ports.tenderDesignCard) {
        m_routeCard = ports.tenderDesignCard(m_tender.id, false);
        if (m_routeCard)
            m_layout->addWidget(new PortalPanel(m_routeCard, insets::card));
    }

    auto *steps = new QWidget;
    steps->setObjectName(QStringLiteral("planningSteps"));
    m_steps = new QVBoxLayout(steps);
    m_steps->setContentsMargins(insets::flush);
    m_steps->setSpacing(space::related);
    m_layout->addWidget(pipelineSurface(steps));
    present();
    // The container is kept by address for later subscriptions, because follow() and
    // followRecords() both need it; they do not subscribe while it is null.
    attachToProviderScope(this, [this](state::ProviderContainer &container) {
        m_container = &container;
        follow();
    });
}

void TenderPlanningDashboard::follow() {
    if (!m_container)
        return;
    m_routeSubscription = m_container->listen(
        preconstructionRouteProvider(std::pair(m_tender.id, false)), this,
        [this](const state::AsyncValue<std::optional<PreconstructionRouteRow>> &row) {
            // A row not read (yet, or at all) counts as none: the standard checklist.
            const std::optional<PreconstructionRouteRow> read =
                row.hasValue() && !row.hasError() ? row.value() : std::nullopt;
            // An unchanged row stops here, which spares the whole checklist from being torn down
            // and rebuilt.
            if (read == m_route)
                return;
            m_route = read;
            // Runs before present(), so that m_records already belongs to the new project when the
            // checklist is worked out.
            followRecords(m_route ? m_route->planningProjectId : std::nullopt);
            present();
        },
        true);
}

// Moves the design record subscription to another project. It leaves m_records in one of two
// different states: no value while a project's register is still unread, and an empty list when
// there is no project to read from.
void TenderPlanningDashboard::followRecords(const std::optional<QString> &projectId) {
    if (projectId == m_recordsProject)
        return;
    // Closed before m_records is reset, so that a late result for the previous project cannot
    // overwrite the new state.
    m_recordsSubscription.close();
    m_recordsProject = projectId;
    // Without a planning project the design records count as an empty register.
    m_records = projectId ? std::nullopt : std::optional<QList<DesignRecord>>(QList<DesignRecord>());
    if (!projectId || !m_container)
        return;
    m_recordsSubscription = m_container->listen(
        designRecordsProvider(*projectId), this,
        [this](const state::AsyncValue<QList<DesignRecord>> &records) {
            // Stricter than the route test in follow(): a register that is loading again also
            // counts as unread, even if it still carries an older value.
            m_records = records.hasValue() && !records.hasError() && !records.isLoading()
                            ? std::optional<QList<DesignRecord>>(records.value())
                            : std::nullopt;
            present();
        },
        true);
}

// Sends five actions to the dashboard's own callbacks and the others to m_runStep. Those five
// return even when their callback is empty, so such a click does nothing and is not passed on to
// m_runStep.
void TenderPlanningDashboard::runStep(const PlanningStep &step) {
    const auto run = [this](const std::function<void(const TenderRecord &)> &action) {
        if (action)
            action(m_tender);
    };
    switch (step.action) {
    case PlanningStepAction::projectInformation: run(m_actions.editPreconstructionInformation); return;
    case PlanningStepAction::bidApproval: run(m_actions.handleBidApproval); return;
    case PlanningStepAction::submission: run(m_actions.openTenderSubmission); return;
    case PlanningStepAction::award: run(m_actions.convertWonTender); return;
    case PlanningStepAction::tenderControls: run(m_actions.editTender); return;
    default: break;
    }
    if (m_runStep)
        m_runStep(step.action, m_tender);
}

// Meant for a newer state of the same tender. The route card and the route subscription stay bound
// to the id given at construction, as only the header text and the checklist are refreshed here.
void TenderPlanningDashboard::setTender(TenderRecord tender) {
    m_tender = std::move(tender);
    present();
}

// Rebuilds everything that varies, from scratch, and may run any number of times. Widget pointers
// taken from an earlier run must not be kept, as the rows are replaced.
void TenderPlanningDashboard::present() {
    m_name->setText(m_tender.name);
    // The return moment is shown in local time: 14:30 UTC reads 15:30 for a user one hour ahead.
    m_line->setText(m_tender.client + QStringLiteral(" · ") + pipelineMoney(m_tender.tenderValue) +
                    QStringLiteral(" · Return ") +
                    m_tender.returnDate.toLocalTime().toString(QStringLiteral("d MMM yyyy · HH:mm")));
    if (m_advance)
        m_advance->setText(advanceButtonLabel(m_tender.status));
    const PlanningRoute route = planningRoute(m_route);
    m_checklist = planningChecklist(m_tender, route, m_records);
    // takeAt() hands the layout item over, so it is deleted here. The widget goes through
    // deleteLater() because this can run inside a row's own click, when the action taken calls
    // setTender(); deleting the row at once would destroy it while its handler is running.
    while (QLayoutItem *item = m_steps->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    // The list must be emptied together with the layout, since its pointers refer to the rows just
    // scheduled for deletion.
    m_rows.clear();
    const IntelligencePagePorts ports = offeredPagePorts(this);
    for (qsizetype index = 0; index < m_checklist.steps.size(); ++index) {
        // A divider goes before each step but the first, so three steps get two dividers.
        if (index > 0)
            m_steps->addWidget(tender_planning_dashboard::stepDivider());
        // The design block goes in front of the step at this index. With a value of 2 it follows
        // steps 0 and 1, and if the step at index 2 is numbered 3, the port is given 2, the number
        // just before it. When the port returns nothing, the extra divider is left out too.
        if (m_checklist.designStepsAfter && index == *m_checklist.designStepsAfter && ports.tenderDesignSteps) {
            if (QWidget *design = ports.tenderDesignSteps(m_tender.id, route.planningProjectId, route.route,
                                                          m_checklist.steps.at(index).number - 1)) {
                m_steps->addWidget(design);
                m_steps->addWidget(tender_planning_dashboard::stepDivider());
            }
        }
        // Copied, and captured by value below, because m_checklist is replaced at the next run
        // while the row's callback may still be called.
        const PlanningStep step = m_checklist.steps.at(index);
        design::TenderWorkflowRow::Options options;
        options.tenderId = m_tender.id;
        options.step = step.stepKey();
        options.label = step.title;
        options.description = step.subtitle;
        options.number = step.number;
        options.icon = step.icon;
        options.completedByDefault = step.completed;
        options.notApplicableByDefault = step.notRequired;
        options.defaultStatusText = step.statusLabel.value_or(QString());
        options.onTap = [this, step] { runStep(step); };
        auto *row = new design::TenderWorkflowRow(std::move(options));
        row->setObjectName(QStringLiteral("planningStep:") + step.stepKey());
        m_rows << row;
        m_steps->addWidget(row);
    }

    // This section sits in the outer layout, so clearing m_steps does not remove it. The pointer
    // is reset before the early return below; otherwise a later run would use a deleted widget.
    if (m_designSection) {
        m_designSection->deleteLater();
        m_designSection = nullptr;
    }
    if (!route.designAndBuild)
        return;
    auto *section = new QWidget;
    section->setObjectName(QStringLiteral("designThroughDelivery"));
    auto *layout = new QVBoxLayout(section);
    layout->setContentsMargins(insets::flush);
    layout->setSpacing(space::items);
    layout->addWidget(headingLabel(QStringLiteral("Throughout design and delivery")));
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(space::items);
    const QList<DesignRecordKind> kinds{DesignRecordKind::meeting, DesignRecordKind::change};
    for (const DesignRecordKind kind : kinds) {
        auto *open = outlinedButton(designkind::label(kind), QStringLiteral("forum"));
        open->setObjectName(QStringLiteral("designRegister:") + designkind::name(kind));
        // Both buttons start the same action, and the kind is not passed on; it only sets the
        // button's label and object name.
        connect(open, &QPushButton::clicked, this, [this] {
            if (m_runStep)
                m_runStep(PlanningStepAction::designRegister, m_tender);
        });
        buttons->addWidget(open);
    }
    // A second loop keeps the groups apart: the two register buttons come first, then the two
    // status buttons in the same order.
    for (const DesignRecordKind kind : kinds) {
        buttons->addWidget(new design::WorkflowStepStatusButton(
            m_tender.id, QStringLiteral("design:") + designkind::name(kind), designkind::label(kind)));
    }
    buttons->addStretch(1);
    layout->addLayout(buttons);
    layout->addWidget(wrappedLabel(QStringLiteral("Two-stage / PCSA projects can move to award before technical design "
                                                  "is complete. Release packages individually when ready.")));
    // Keeps the outer surface and not the inner section, so that deleting it in the next run
    // removes the frame together with its content.
    m_designSection = pipelineSurface(section);
    m_layout->addWidget(m_designSection);
}

} // namespace pellorin::preconstruction
