/*
 * Draws the CVR page from a CvrPageState, which holds the record and carries out the commands.
 * Each state change ends in onStateChanged, which compares a signature of the body: a different
 * one rebuilds the whole frame, an equal one only refreshes the existing widgets, so that fields
 * keep their focus. User actions travel the other way, through callbacks that hold a guarded
 * pointer to the state and detach its longer tasks. Until a provider container is attached there
 * is no state, and the page shows its loading body.
 */
#include "features/cvr/presentation/cvr_page/cvr_page.h"

#include "async/detach.h"
#include "core/navigation/app_navigation.h"
#include "core/session/current_member.h"
#include "core/theme/metrics.h"
#include "core/theme/named_colours.h"
#include "core/theme/pellorin_theme.h"
#include "features/cvr/data/cvr_logging.h"
#include "features/cvr/presentation/cvr_page/cvr_container_store.h"
#include "features/cvr/presentation/cvr_page/cvr_frame_views.h"
#include "features/cvr/presentation/cvr_page/cvr_grid_rules.h"
#include "features/cvr/presentation/cvr_page/cvr_page_dialogs.h"
#include "features/cvr/presentation/cvr_page/cvr_page_library.h"
#include "features/cvr/presentation/cvr_page/cvr_summary_panels.h"
#include "model/labour/data/project_labour_model_provider.h"
#include "model/company/data/programme_defaults_storage.h"
#include "model/projects/data/projects_providers.h"
#include "shared/kit/buttons.h"
#include "shared/kit/kit_views.h"
#include "shared/kit/material_symbols.h"
#include "shared/kit/provider_attachment.h"
#include "shared/kit/text_scale.h"
#include "shared/kit/transient_message.h"
#include "shared/portal/desktop_portal_shell.h"
#include "shared/portal/portal_panel.h"

#include "state/container.h"

#include <QCoreApplication>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace pellorin::cvr {

namespace {

// Does nothing when there is no current navigation.
void cvrGo(const QString &location) {
    if (AppNavigation *navigation = AppNavigation::current()) {
        navigation->go(location);
    }
}

QString cvrSaveSymbol(CvrSaveButton::Icon icon) {
    switch (icon) {
    case CvrSaveButton::Icon::lock: return QStringLiteral("lock");
    case CvrSaveButton::Icon::check: return QStringLiteral("check");
    // Leaves the switch for the shared return below, which also gives a symbol for a value outside
    // the enumeration.
    case CvrSaveButton::Icon::save: break;
    }
    return QStringLiteral("save");
}

// The project's labour model as the signed-in member may see it; the blank model once the page's
// container is gone.
QCoro::Task<ProjectLabourModel> loadCvrPageLabourModel(QPointer<state::ProviderContainer> scope, QString projectId) {
    // The container can go between the making of the loader and its call, hence the guarded
    // pointer and this test.
    if (!scope) {
        co_return ProjectLabourModel::blank(projectId);
    }
    // The shared pointer keeps the storage alive across the wait, and the container is not touched
    // after it.
    const std::shared_ptr<ProjectLabourModelStorage> storage = scope->read(projectLabourModelStorageProvider);
    co_return co_await storage->loadProjectLabourModel(projectId);
}

} // namespace

// Answers the built-in defaults when there is no storage, when the workspace id is missing or only
// spaces, and when the read throws. The parameters are taken by value because the coroutine uses
// them after its caller may have moved on.
QCoro::Task<ProgrammeTitleDefaults> loadCvrDefaults(std::shared_ptr<ProgrammeDefaultsStorage> storage,
                                                    std::optional<QString> workspaceId) {
    if (!storage || !workspaceId || workspaceId->trimmed().isEmpty()) {
        co_return ProgrammeTitleDefaults::builtIn();
    }
    std::optional<QString> text;
    try {
        QCoro::Task<std::optional<QString>> reading = storage->loadProgrammeDefaultsJson(*workspaceId);
        text = co_await std::move(reading);
    } catch (...) {
        // A failed read is logged and goes no further, so the caller gets usable defaults instead
        // of an exception.
        qCWarning(lcCvr).noquote() << "Reading the title defaults failed:" << failureMessage(std::current_exception());
        co_return ProgrammeTitleDefaults::builtIn();
    }
    co_return ProgrammeTitleDefaults::fromStoredText(text);
}

// Passes empty services on, so each of them gets the default chosen in the other constructor.
CvrPage::CvrPage(Options options, QWidget *parent) : CvrPage(std::move(options), Services{}, parent) { }

CvrPage::CvrPage(Options options, Services services, QWidget *parent)
    : QWidget(parent), m_options(std::move(options)), m_services(std::move(services)) {
    setObjectName(QStringLiteral("cvrPage"));
    // Each service is defaulted on its own, so a caller can supply one and leave the rest empty.
    if (!m_services.timer) {
        m_services.timer = async::makeSaveTimer;
    }
    if (!m_services.dialogs) {
        m_services.dialogs = cvrPageDialogs;
    }
    if (!m_services.store) {
        m_services.store = [](state::ProviderContainer &container) {
            // The loader made here may be called long after this function returns, so it holds the
            // container by a guarded pointer and not by reference.
            QPointer<state::ProviderContainer> scope(&container);
            return cvrPageStoreOf(
                container, [scope](QString projectId) { return loadCvrPageLabourModel(scope, std::move(projectId)); });
        };
    }
    m_host = new QVBoxLayout(this);
    m_host->setContentsMargins(insets::flush);
    // Gives the page a loading body before any container is attached; m_state is still null here,
    // which rebuild, shell and refreshInPlace allow for.
    rebuild();
    attachToProviderScope(this, [this](state::ProviderContainer &container) { attach(container); });
}

CvrPage::~CvrPage() {
    if (m_state) {
        // Disconnected before dispose, so that a signal sent while disposing cannot reach a page
        // that is being destroyed.
        disconnect(m_state, nullptr, this, nullptr);
        m_state->dispose(); // unsaved edits go to a last save that outlives the page
    }
}

// Makes the page state from the container's store and then feeds it the project and the member.
// The state's signals are connected before either listener is added, so a change that these bring
// about reaches the page.
void CvrPage::attach(state::ProviderContainer &container) {
    CvrPageState::Options options;
    options.projectId = m_options.projectId;
    options.reportFinalFailure = m_services.reportFinalFailure;
    if (!options.reportFinalFailure) {
        // The page is gone by the time its last save fails: the window it was shown in says so.
        options.reportFinalFailure = [window = QPointer<QWidget>(window())](const QString &message) {
            if (window) {
                showTransientMessage(window, message, std::chrono::seconds(8));
            }
        };
    }
    m_state = new CvrPageState(std::move(options), m_services.store(container), m_services.dialogs(this),
                               m_services.timer(), this);
    connect(m_state, &CvrPageState::stateChanged, this, &CvrPage::onStateChanged);
    connect(m_state, &CvrPageState::messageShown, this,
            [this](const QString &text) { showTransientMessage(this, text); });
    // Offered once the loaded page has been drawn.
    connect(m_state, &CvrPageState::initialSetupRequested, this, [this] {
        // The zero timer runs on a later turn of the event loop, by which time the state may be
        // gone, so it is tested again inside.
        QTimer::singleShot(0, this, [this] {
            if (m_state) {
                async::detach(m_state->showInitialSetup(), m_state.data(), lcCvr);
            }
        });
    });
    container.listen(
        projectScreenProvider(m_options.projectId), this,
        [this](const state::AsyncValue<Project> &project) {
            // The project is kept before the state hears of it, because setProject can lead to a
            // rebuild that reads its name. A loading or failed value leaves the last known project
            // in place.
            if (project.hasValue()) {
                m_project = project.value();
            }
            if (m_state) {
                m_state->setProject(project);
            }
        },
        true);
    container.listen(
        currentWorkspaceMemberProvider, this,
        [this](const state::AsyncValue<std::optional<WorkspaceMember>> &member) {
            if (m_state) {
                m_state->setMember(member);
            }
        },
        true);
}

// Names what the built body depends on: its kind and subtitle and, once loaded, the statement and
// the period. Moving to another period changes the last part and so rebuilds the page; a change
// that leaves all the parts equal, as typing in a line's field can, is refreshed in place.
// Whatever must force a new body has to show up in this text.
QString CvrPage::bodySignature() const {
    if (!m_state) {
        return QStringLiteral("none");
    }
    QString signature = QString::number(int(m_state->bodyKind())) + QLatin1Char('|') + m_state->frame().subtitle;
    if (m_state->bodyKind() == CvrPageBodyKind::loaded && m_state->record()) {
        signature += QLatin1Char('|') + m_state->statementId().value_or(QString()) + QLatin1Char('|') +
                     cvrPeriodKey(*m_state->record());
    }
    return signature;
}

void CvrPage::onStateChanged() {
    if (bodySignature() != m_signature) {
        rebuild();
    } else {
        refreshInPlace();
    }
}

void CvrPage::rebuild() {
    // Taken before building, so the next state change is compared with the body now being drawn.
    m_signature = bodySignature();
    // The views of the body going away must not be refreshed while they wait to be deleted.
    m_panels.clear();
    // With no remembered figures, the first refresh of the new panels counts their line contexts
    // as changed and reads them all.
    m_panelFigures.reset();
    m_panelOrder.clear();
    m_hero = nullptr;
    m_metrics = nullptr;
    m_marginTarget = nullptr;
    m_summariesHeading = nullptr;
    m_banner = nullptr;
    m_review = nullptr;
    m_risks = nullptr;
    m_costSummary = nullptr;
    m_sections = nullptr;
    m_sectionColumn = nullptr;
    QWidget *body = nullptr;
    // A page without a state is drawn as project loading; the cases that read m_state are
    // therefore reached only when there is one.
    const CvrPageBodyKind kind = m_state ? m_state->bodyKind() : CvrPageBodyKind::projectLoading;
    switch (kind) {
    case CvrPageBodyKind::projectLoading: body = new PellorinLoadingState(cvr_page_state::loadingProject); break;
    case CvrPageBodyKind::projectError: body = failurePanel(m_state->errorText(), false); break;
    case CvrPageBodyKind::memberLoading: body = new PellorinLoadingState(cvr_page_state::checkingAccess); break;
    case CvrPageBodyKind::accessDenied: body = accessPanel(); break;
    case CvrPageBodyKind::loading:
        body = new PellorinLoadingState(cvr_page_state::reconciling, cvr_page_state::reconcilingDetail);
        break;
    case CvrPageBodyKind::loadFailed: body = failurePanel(m_state->errorText(), true); break;
    case CvrPageBodyKind::loaded: body = loadedBody(); break;
    }
    // Building the frame also resets the action button pointers, so none of them still points into
    // the old frame when that is deleted.
    QWidget *next = shell(body);
    if (m_current) {
        // The old frame may be running the click that led here.
        m_current->hide();
        m_current->deleteLater();
    }
    m_current = next;
    m_host->addWidget(next);
    // A child added to a parent that is already visible starts hidden, so it is shown here;
    // otherwise it appears along with the page.
    if (isVisible()) {
        next->show();
    }
    // The loaded body's widgets are made without their figures, and this first refresh fills them
    // in.
    refreshInPlace();
}

// Wraps a body in the portal frame with its title, route and action buttons. Before there is a
// state it uses a default frame and a fixed subtitle.
QWidget *CvrPage::shell(QWidget *body) {
    const CvrPageFrame frame = m_state ? m_state->frame() : CvrPageFrame{};
    DesktopPortalShell::Options options;
    options.title = QStringLiteral("Cost Value Reconciliation");
    options.subtitle = m_state ? frame.subtitle : QStringLiteral("Loading project profitability.");
    options.currentRoute = QStringLiteral("/projects/") + m_options.projectId + QStringLiteral("/cvr");
    options.projectId = m_options.projectId;
    if (!m_project.projectName.isEmpty()) {
        options.projectName = m_project.projectName;
    }
    options.backRoute = QStringLiteral("/dashboard");
    // These buttons belong to the frame being replaced. They stay null when the new one offers no
    // actions, which is why refreshInPlace tests each of them.
    m_save = nullptr;
    m_excel = nullptr;
    m_duplicate = nullptr;
    if (m_state && frame.hasActions) {
        PellorinButton *statement =
            outlinedButton(QStringLiteral("Financial Statement"), QStringLiteral("request_quote"));
        statement->setObjectName(QStringLiteral("cvrFinancialStatement"));
        // Detached with the page as its owner, since this task is the page's own; the other
        // actions belong to the state.
        connect(statement, &QPushButton::clicked, this,
                [this] { async::detach(openFinancialStatement(), this, lcCvr); });
        options.actions.append(statement);
        m_excel = outlinedButton(QStringLiteral("Excel"), QStringLiteral("grid_on"));
        m_excel->setObjectName(QStringLiteral("cvrExcel"));
        connect(m_excel, &QPushButton::clicked, this, [this] {
            if (m_state) {
                async::detach(m_state->downloadExcel(), m_state.data(), lcCvr);
            }
        });
        options.actions.append(m_excel);
        m_duplicate = outlinedButton(QStringLiteral("Duplicate CVR"), QStringLiteral("content_copy"));
        m_duplicate->setObjectName(QStringLiteral("cvrDuplicate"));
        connect(m_duplicate, &QPushButton::clicked, this, [this] {
            if (m_state) {
                async::detach(m_state->duplicate(false), m_state.data(), lcCvr);
            }
        });
        options.actions.append(m_duplicate);
        // Label and symbol are set for the first drawing; refreshInPlace keeps them current and
        // adds the tooltip and the enabled state.
        m_save = primaryButton(frame.saveButton.label, cvrSaveSymbol(frame.saveButton.icon));
        m_save->setObjectName(QStringLiteral("cvrSave"));
        connect(m_save, &QPushButton::clicked, this, [this] {
            if (m_state) {
                async::detach(m_state->save(), m_state.data(), lcCvr);
            }
        });
        options.actions.append(m_save);
    }
    return new DesktopPortalShell(options, body);
}

QWidget *CvrPage::failurePanel(const QString &text, bool retry) {
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setSpacing(space::items);
    auto *message = new QLabel(text);
    message->setObjectName(QStringLiteral("cvrLoadError"));
    // Plain text, so that an error message containing markup is shown as it reads.
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    setStyleRole(message, "textRole", QStringLiteral("error"));
    column->addWidget(message);
    // Only a failed CVR load is offered a retry; a project error is shown with its text alone.
    if (retry) {
        PellorinButton *again = outlinedButton(QStringLiteral("Try again"), QStringLiteral("refresh"));
        again->setObjectName(QStringLiteral("cvrRetry"));
        connect(again, &QPushButton::clicked, this, [this] {
            if (m_state) {
                m_state->retryLoad();
            }
        });
        column->addWidget(again, 0, Qt::AlignLeft);
    }
    return new PortalPanel(content, insets::panel);
}

// Shown in place of the record when the state answers accessDenied; the one action on it leads
// away from the page.
QWidget *CvrPage::accessPanel() {
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("cvrAccessDenied"));
    auto *column = new QVBoxLayout(content);
    column->setSpacing(space::items);
    column->setAlignment(Qt::AlignHCenter);
    auto *lock = new QLabel;
    lock->setPixmap(materialPixmap(u"lock", QColor(namedColour::amber), 48));
    column->addWidget(lock, 0, Qt::AlignHCenter);
    auto *title = new QLabel(QStringLiteral("Commercial access required"));
    setStyleRole(title, "textRole", QStringLiteral("title"));
    column->addWidget(title, 0, Qt::AlignHCenter);
    auto *text = new QLabel(
        QStringLiteral("CVR cost and profitability information is available only to authorised commercial users."));
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignHCenter);
    setStyleRole(text, "textRole", QStringLiteral("muted"));
    column->addWidget(text);
    PellorinButton *back = outlinedButton(QStringLiteral("Return to dashboard"), QStringLiteral("dashboard"));
    back->setObjectName(QStringLiteral("cvrReturnToDashboard"));
    // Captures nothing, so it needs neither the page state nor a guard.
    connect(back, &QPushButton::clicked, this, [] { cvrGo(QStringLiteral("/dashboard")); });
    column->addWidget(back, 0, Qt::AlignHCenter);
    return new PortalPanel(content, insets::panel);
}

// Makes the widgets and stores their pointers for refreshInPlace, which supplies the data. A block
// that is not listed leaves its pointer null from rebuild, and the refresh passes over it. Needs a
// non-null page state.
QWidget *CvrPage::loadedBody() {
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("cvrLoadedBody"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::items);
    // The body draws the blocks the page state lists, in its order.
    using Block = CvrLoadedBody::Block;
    for (const Block block : m_state->loadedBody().blocks) {
        switch (block) {
        case Block::hero:
            m_hero = new CvrHero(heroActions());
            column->addWidget(m_hero);
            break;
        case Block::metrics:
            m_metrics = new CvrMetricGrid;
            column->addWidget(m_metrics);
            break;
        case Block::marginTarget:
            // The callback holds the state and not the page, and tests it on each edit.
            m_marginTarget = new CvrMarginTarget([state = m_state](const QString &text) {
                if (state) {
                    state->setProposedMarginText(text);
                }
            });
            column->addWidget(m_marginTarget);
            break;
        case Block::risksAndOpportunities:
            m_risks = new CvrRiskOpportunityPanel(riskActions());
            column->addWidget(m_risks);
            break;
        case Block::costSummary:
            m_costSummary = new CvrCostSummary;
            column->addWidget(m_costSummary);
            break;
        case Block::summariesHeading:
            m_summariesHeading = new CvrSummariesHeading(summariesHeadingActions());
            column->addWidget(m_summariesHeading);
            break;
        case Block::sectionPanels:
            // Starts empty: refreshInPlace makes the section panels and puts them in order, since
            // sections can come and go without a new body.
            m_sections = new QWidget;
            m_sectionColumn = new QVBoxLayout(m_sections);
            m_sectionColumn->setContentsMargins(insets::flush);
            m_sectionColumn->setSpacing(cvrSectionGap);
            column->addWidget(m_sections);
            break;
        // No pointer is kept, as the guide has nothing to refresh.
        case Block::columnGuide: column->addWidget(new CvrColumnGuide); break;
        case Block::closedBanner:
            m_banner = new CvrClosedBanner;
            column->addWidget(m_banner);
            break;
        case Block::closedReview:
            m_review = new CvrClosedReview;
            column->addWidget(m_review);
            break;
        }
    }
    // Takes up the spare height, so the blocks stay together at the top.
    column->addStretch(1);
    return body;
}

// The callbacks hold a guarded copy of the state pointer, so one called after the state has gone
// does nothing. Needs a non-null page state, because the record decides which actions are offered.
CvrHeroActions CvrPage::heroActions() const {
    QPointer<CvrPageState> state = m_state;
    CvrHeroActions actions;
    actions.selectStatement = [state](const QString &id) {
        if (state) {
            async::detach(state->selectStatement(id), state.data(), lcCvr);
        }
    };
    actions.selectPeriod = [state](const QString &key) {
        if (state) {
            async::detach(state->selectPeriod(key), state.data(), lcCvr);
        }
    };
    // A closed period can still be left for another statement or period, but pickPeriod and
    // closePeriod stay empty.
    if (m_state->record() && m_state->record()->isClosed()) {
        return actions;
    }
    actions.pickPeriod = [state] {
        if (state) {
            async::detach(state->pickPeriod(), state.data(), lcCvr);
        }
    };
    actions.closePeriod = [state] {
        if (state) {
            async::detach(state->closeCurrentPeriod(), state.data(), lcCvr);
        }
    };
    return actions;
}

// Adding and editing share one call on the state: no entry id adds an entry of the given type, an
// id names the entry to edit. Toggling and removing finish at once and so are not detached.
CvrRiskPanelActions CvrPage::riskActions() const {
    QPointer<CvrPageState> state = m_state;
    CvrRiskPanelActions actions;
    actions.toggle = [state] {
        if (state) {
            state->toggleRisks();
        }
    };
    actions.addRisk = [state] {
        if (state) {
            async::detach(state->editRiskOpportunity(std::nullopt, CvrRiskOpportunityType::risk), state.data(), lcCvr);
        }
    };
    actions.addOpportunity = [state] {
        if (state) {
            async::detach(state->editRiskOpportunity(std::nullopt, CvrRiskOpportunityType::opportunity), state.data(),
                          lcCvr);
        }
    };
    actions.edit = [state](const QString &entryId) {
        if (state) {
            async::detach(state->editRiskOpportunity(entryId, CvrRiskOpportunityType::risk), state.data(), lcCvr);
        }
    };
    actions.remove = [state](const QString &entryId) {
        if (state) {
            state->removeRiskOpportunity(entryId);
        }
    };
    return actions;
}

// Both actions are bound whatever the state of the period; whether transfers are enabled is passed
// to the heading on each refresh.
CvrSummariesHeadingActions CvrPage::summariesHeadingActions() const {
    QPointer<CvrPageState> state = m_state;
    CvrSummariesHeadingActions actions;
    actions.transfers = [state] {
        if (state) {
            async::detach(state->showTransfersMenu(), state.data(), lcCvr);
        }
    };
    actions.addSummary = [state] {
        if (state) {
            async::detach(state->addSection(), state.data(), lcCvr);
        }
    };
    return actions;
}

// Brings the existing widgets up to date without replacing them. It runs after every state change
// that leaves the signature as it was, and once at the end of each rebuild, so it must cope with
// any body and with widgets that are missing.
void CvrPage::refreshInPlace() {
    if (!m_state) {
        return;
    }
    if (m_save) {
        const CvrSaveButton button = m_state->saveButton();
        m_save->setText(button.label);
        m_save->setSymbol(cvrSaveSymbol(button.icon));
        m_save->setToolTip(button.tooltip);
        m_save->setEnabled(button.enabled);
    }
    const CvrPageFrame frame = m_state->frame();
    if (m_excel) {
        m_excel->setEnabled(frame.excelEnabled);
    }
    if (m_duplicate) {
        m_duplicate->setEnabled(frame.duplicateEnabled);
        m_duplicate->setSymbol(frame.duplicateBusy ? QStringLiteral("hourglass_empty")
                                                   : QStringLiteral("content_copy"));
    }
    // The buttons above belong to the frame and apply to any body; everything below needs a loaded
    // record.
    if (m_state->bodyKind() != CvrPageBodyKind::loaded || !m_state->record()) {
        return;
    }
    const CvrLoadedBody body = m_state->loadedBody();
    const CvrRecord &record = *m_state->record();
    const double textScale = pellorinTextScale();
    if (m_hero) {
        m_hero->refresh(m_project, body.statements, body.statementId, record,
                        m_state->periodRecordsForSelectedStatement());
    }
    if (m_metrics) {
        m_metrics->setMetrics(body.metrics, textScale);
    }
    if (m_marginTarget) {
        // The order follows CvrMarginTargetModel: key, proposed text, editable, forecast text,
        // gap. The field can be edited only while body.open holds.
        m_marginTarget->refresh(
            {body.proposedMarginKey, body.proposedMarginText, body.open, body.forecastMarginText, body.marginGap});
    }
    if (m_summariesHeading) {
        m_summariesHeading->refresh(body.transfersEnabled);
    }
    if (m_banner) {
        m_banner->refresh(record);
    }
    if (m_review) {
        m_review->refresh(record);
    }
    // Without derived figures the panel is left as it stands, because its totals are worked out
    // from them.
    if (m_risks && m_state->figures()) {
        m_risks->refresh(record, m_state->figures()->forecastProfit, m_state->figures()->position.currentAgreedValue,
                         m_state->risksExpanded());
    }
    if (m_costSummary) {
        // The actions are made anew on each refresh, since the transfers among them depend on
        // whether they are enabled now.
        m_costSummary->refresh(record, m_state->costSummaryExpanded(), costSummaryActions(body.transfersEnabled));
    }
    if (m_sectionColumn) {
        // Worked out once from the whole record and given to every panel, so all the sections
        // start from the same minimum column width.
        const double minimumColumn = cvrMoneyColumnWidth(record, textScale);
        const int rowHeight = cvrRowHeight(textScale);
        QStringList order;
        for (const CvrSectionPanelModel &model : body.sections) {
            order.append(model.section.id);
        }
        // Drops the panels whose section has gone. erase answers the next entry, so the iterator
        // is advanced by hand only when a panel stays.
        for (auto it = m_panels.begin(); it != m_panels.end();) {
            if (order.contains(it.key())) {
                ++it;
                continue;
            }
            m_sectionColumn->removeWidget(it.value());
            // Deleted later and not at once, as the panel may be handling the click that removed
            // its section.
            it.value()->deleteLater();
            it = m_panels.erase(it);
        }
        for (const CvrSectionPanelModel &model : body.sections) {
            if (!m_panels.contains(model.section.id)) {
                auto *panel = new CvrSectionPanel(m_state, gridOpeners(), rowHeight);
                m_panels.insert(model.section.id, panel);
                // Stands in for the new id so that the order comparison below fails: from "a, b",
                // adding c leaves "a, b, line break" against the wanted "a, b, c", and the panels
                // are laid out again.
                m_panelOrder.append(QStringLiteral("\n"));
            }
        }
        if (order != m_panelOrder) {
            // Every panel is taken out of the layout before any is put back, because addWidget
            // appends at the end. removeWidget leaves a panel's parent and contents alone, so the
            // same panels are moved and not remade.
            for (CvrSectionPanel *panel : std::as_const(m_panels)) {
                m_sectionColumn->removeWidget(panel);
            }
            for (const QString &id : order) {
                // Each id has a panel by now, since the loop above made the ones that were
                // missing.
                m_sectionColumn->addWidget(m_panels.value(id));
            }
            m_panelOrder = order;
        }
        // One lookup by line id is built for all the panels. It holds pointers to lines, so it is
        // made afresh on each pass and not kept.
        const QHash<QString, const CvrCostLine *> lines = cvrLinesById(record);
        // Lines' contexts are looked at again only when what they are read from changed since the
        // panels last saw it: an edit of one line then reworks that line's row alone.
        const std::optional<CvrDerivedFigures> &figures = m_state->figures();
        // Figures missing now or at the last pass also count as a change, so the contexts are
        // never taken as equal without a comparison.
        const bool contextsChanged = !figures || !m_panelFigures || !sameCvrLineContexts(*m_panelFigures, *figures);
        for (const CvrSectionPanelModel &model : body.sections) {
            m_panels.value(model.section.id)->refresh(model, minimumColumn, lines, contextsChanged);
        }
        // Stored only after every panel has been refreshed, so the next pass compares with what
        // the panels last saw.
        m_panelFigures = figures;
    }
}

// Starts from the openers given in the services and fills only the empty ones, so a supplied
// opener takes the place of the state's own history view.
CvrGridOpeners CvrPage::gridOpeners() const {
    CvrGridOpeners openers = m_services.openers;
    QPointer<CvrPageState> state = m_state;
    // Makes an opener for one kind of history: the kind is bound here, and the line id comes with
    // the click.
    const auto open = [state](CvrLineHistory which) {
        return [state, which](const QString &lineId) {
            if (state) {
                async::detach(state->showLineHistory(which, lineId), state.data(), lcCvr);
            }
        };
    };
    if (!openers.costHistory) {
        openers.costHistory = open(CvrLineHistory::costs);
    }
    if (!openers.budgetAdjustments) {
        openers.budgetAdjustments = open(CvrLineHistory::budgetAdjustments);
    }
    if (!openers.clientVariations) {
        openers.clientVariations = open(CvrLineHistory::clientVariations);
    }
    return openers;
}

// Toggling the summary and agreeing a contra charge are always bound; the three transfers are
// added only when offered.
CvrCostSummaryActions CvrPage::costSummaryActions(bool transfersOffered) const {
    QPointer<CvrPageState> state = m_state;
    CvrCostSummaryActions actions;
    actions.toggle = [state] {
        if (state) {
            state->toggleCostSummary();
        }
    };
    actions.agreeContraCharge = [state](const QString &chargeId) {
        if (state) {
            state->agreeContraCharge(chargeId);
        }
    };
    // Returning here leaves the transfer callbacks empty.
    if (!transfersOffered) {
        return actions;
    }
    // Binds the kind of posting and starts each transfer without a preset second argument.
    const auto post = [state](CvrPostingKind kind) {
        return [state, kind] {
            if (state) {
                async::detach(state->postTransfer(kind, std::nullopt), state.data(), lcCvr);
            }
        };
    };
    actions.budgetTransfer = post(CvrPostingKind::budget);
    actions.incomeTransfer = post(CvrPostingKind::income);
    actions.contraCharge = post(CvrPostingKind::contra);
    return actions;
}

// Waits for the save to finish before going to the project's commercial page, so the move does not
// overtake it. The page or its state can go during the wait, so both are held by guarded pointers.
QCoro::Task<> CvrPage::openFinancialStatement() {
    QPointer<CvrPage> guard(this);
    if (!m_state) {
        co_return;
    }
    QPointer<CvrPageState> state = m_state;
    // Built before the wait, so no member of the page has to be read after it.
    const QString target = QStringLiteral("/projects/") + m_options.projectId + QStringLiteral("/commercial");
    QCoro::Task<bool> saving = state->save();
    co_await std::move(saving);
    // Once the page has gone or its state is disposed, the user has already left, and moving them
    // now would pull them away from where they are.
    if (!guard || !state || state->isDisposed()) {
        co_return;
    }
    cvrGo(target);
}

} // namespace pellorin::cvr
