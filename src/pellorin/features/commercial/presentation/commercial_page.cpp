/*
 * Drives one project's commercial statement screen from five provider feeds: project, member,
 * assignments, resource estimates and action records. The feeds land in members, phase() reduces
 * those members and the page state to one of seven phases, and onStateChanged() either rebuilds
 * the frame or refreshes the widgets already there. The document starts loading once both a
 * project and a positive access answer are known. Edits go straight to the page state, while
 * commands that need a dialog run as coroutines: they wait for the answer, check that the page
 * still exists, then hand the result to the state.
 */
#include "features/commercial/presentation/commercial_page.h"

#include "async/detach.h"
#include "core/navigation/app_navigation.h"
#include "core/theme/commercial_palette.h"
#include "core/theme/metrics.h"
#include "core/theme/pellorin_theme.h"
#include "model/commercial/data/commercial_logging.h"
#include "model/commercial/data/commercial_providers.h"
#include "features/commercial/presentation/commercial_dialogs.h"
#include "features/commercial/presentation/commercial_estimate_dialogs.h"
#include "features/commercial/domain/internal_estimate.h"
#include "model/projects/data/project_data_providers.h"
#include "features/commercial/presentation/commercial_page_ports.h"
#include "features/commercial/presentation/commercial_statement_view.h"
#include "features/commercial/presentation/commercial_workbook_dialogs.h"
#include "core/session/current_member.h"
#include "model/members/data/permissions_providers.h"
#include "model/members/domain/commercial_access.h"
#include "model/records/data/project_action_items_providers.h"
#include "shared/kit/material_symbols.h"
#include "shared/kit/buttons.h"
#include "shared/kit/kit_views.h"
#include "shared/kit/provider_attachment.h"
#include "shared/kit/transient_message.h"
#include "shared/portal/desktop_portal_shell.h"
#include "shared/portal/portal_panel.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace pellorin::commercial {

namespace commercial_page {
namespace {

constexpr int kTooltipDelayMs = 550;

// Does nothing when there is no current navigation, so a click in a page hosted without one is
// simply ignored.
void go(const QString &location) {
    if (AppNavigation *navigation = AppNavigation::current()) {
        navigation->go(location);
    }
}

// The object name is a stable handle for finding the button, independent of its visible label. The
// delay travels as a dynamic property, so whatever shows the tooltip has to read it from the
// button.
PellorinButton *headerButton(const QString &name, const QString &label, const QString &symbol, const QString &tooltip) {
    PellorinButton *button = outlinedButton(label, symbol);
    button->setObjectName(name);
    button->setToolTip(tooltip);
    button->setProperty(kTooltipDelayProperty, kTooltipDelayMs);
    return button;
}

} // namespace
} // namespace commercial_page

// An empty Services leaves each function unset, and the other constructor then fills every one
// with the app's own dialog or ports.
CommercialPage::CommercialPage(Options options, QWidget *parent)
    : CommercialPage(std::move(options), Services{}, parent) { }

// Services are completed before anything else uses them, so the rest of the class can call each
// one without testing it. A caller may replace a single dialog and still get the defaults for the
// others.
CommercialPage::CommercialPage(Options options, Services services, QWidget *parent)
    : QWidget(parent), m_options(std::move(options)), m_services(std::move(services)) {
    setObjectName(QStringLiteral("commercialPage"));
    if (!m_services.ports) {
        m_services.ports = commercialPagePorts;
    }
    if (!m_services.statementDialog) {
        m_services.statementDialog = showFinancialStatementDialog;
    }
    if (!m_services.notRequiredDialog) {
        m_services.notRequiredDialog = showMarkNotRequiredDialog;
    }
    if (!m_services.confirmReload) {
        m_services.confirmReload = confirmReloadLatestStatement;
    }
    if (!m_services.confirmNewReviewLink) {
        m_services.confirmNewReviewLink = confirmNewClientReviewLink;
    }
    if (!m_services.breakdownDialog) {
        m_services.breakdownDialog = showCommercialBreakdownDialog;
    }
    if (!m_services.evidenceDialog) {
        m_services.evidenceDialog = showVariationEvidenceDialog;
    }
    if (!m_services.cvrAllocationDialog) {
        m_services.cvrAllocationDialog = showCvrAllocationDialog;
    }
    if (!m_services.estimateDialog) {
        m_services.estimateDialog = showInternalEstimateDialog;
    }
    if (!m_services.resourceRequestDialog) {
        m_services.resourceRequestDialog = showRequestResourceBreakdownDialog;
    }
    m_host = new QVBoxLayout(this);
    m_host->setContentsMargins(insets::flush);
    // The first frame is built before any provider is attached, so the page has content even if
    // the scope arrives later. At this point there is no project and no page state, which
    // rebuild() and everything it calls must tolerate.
    rebuild();
    attachToProviderScope(this, [this](state::ProviderContainer &container) { attach(container); });
}

// The signals are cut before close() because a change reported while closing would run
// onStateChanged() and build widgets inside a page that is being destroyed.
CommercialPage::~CommercialPage() {
    if (m_state) {
        disconnect(m_state, nullptr, this, nullptr);
        m_state->close(); // unsaved edits go to a last save that outlives the page
    }
}

// For project "p1" this gives "/projects/p1/commercial". The same address goes to the ports and to
// the frame as its current route, so both agree on where the page lives.
QString CommercialPage::routePath() const {
    return QStringLiteral("/projects/") + m_options.projectId + QStringLiteral("/commercial");
}

// Completes the ports, creates the page state and then subscribes to the providers. The state has
// to come first: the listeners call startLoadWhenAllowed(), which does nothing while there is no
// state.
void CommercialPage::attach(state::ProviderContainer &container) {
    CommercialPagePorts ports = m_services.ports(container, routePath());
    // The workbook dialogs open over this page.
    QPointer<QWidget> page(this);
    // Ports that arrive already set are kept, so a test can supply its own chooser. The fallbacks
    // hold a QPointer instead of a plain pointer, because they are stored in the ports and could
    // be called when the page is gone; the pointer then reads as null and does not dangle.
    if (!ports.chooseExcelStatement) {
        ports.chooseExcelStatement = [page](QList<ProjectFinancialStatement> statements) {
            return showChooseFinancialStatementForExcelDialog(page, std::move(statements));
        };
    }
    if (!ports.chooseImportStatement) {
        ports.chooseImportStatement = [page](QList<ProjectFinancialStatement> statements, QString workbookId) {
            return showChooseFinancialStatementForImportDialog(page, std::move(statements), workbookId);
        };
    }
    if (!ports.importDecisionTime) {
        ports.importDecisionTime = [page](QString statementName, int matched, int changed) {
            return showImportDecisionTimeDialog(page, statementName, matched, changed);
        };
    }
    if (!ports.shareReviewLink) {
        ports.shareReviewLink = [page](QString subject, QString text) {
            return shareExternalReviewLink(page.data(), std::move(subject), std::move(text));
        };
    }
    // Storage is what decides whether there is a backend. The ports are moved into the state here,
    // so every fallback has to be filled in above this line. The state is a child of the page and
    // is deleted with it.
    if (ports.storage) {
        m_state = new CommercialPageState(std::move(ports), this);
        connect(m_state, &CommercialPageState::changed, this, &CommercialPage::onStateChanged);
        connect(m_state, &CommercialPageState::transientMessage, this,
                [this](const QString &text) { showTransientMessage(this, text); });
    } else {
        // Without a backend there is no document to read or save.
        m_unavailable = QStringLiteral("The Financial Statement needs a connection to the server to open.");
    }
    // Loading is tried before onStateChanged(), so the phase is worked out after the load has had
    // its chance to begin. The member and assignment listeners keep the same order, since any of
    // the three may be the last piece that was missing.
    container.listen(
        commercialProjectProvider(m_options.projectId), this,
        [this](const state::AsyncValue<Project> &project) {
            m_project = project;
            // An update without a value leaves m_shownProject alone. If a reload fails after the
            // project was shown once, the statement stays on screen, because phase() looks at
            // m_project's error only when there is no shown project.
            if (project.hasValue()) {
                m_shownProject = project.value(); // the previous one stays while it reloads
            }
            startLoadWhenAllowed();
            onStateChanged();
        },
        true);
    container.listen(
        currentWorkspaceMemberProvider, this,
        [this](const state::AsyncValue<std::optional<WorkspaceMember>> &member) {
            m_member = member;
            startLoadWhenAllowed();
            onStateChanged();
        },
        true);
    container.listen(
        projectAssignmentsProvider(m_options.projectId), this,
        [this](const state::AsyncValue<QList<ProjectAssignment>> &assignments) {
            m_assignments = assignments;
            startLoadWhenAllowed();
            onStateChanged();
        },
        true);
    container.listen(
        variationResourceEstimatesProvider(m_options.projectId), this,
        [this](const state::AsyncValue<QMap<QString, VariationResourceEstimate>> &estimates) {
            // Estimates do not affect the phase, so they go straight to the view when there is
            // one. They are also kept in m_estimates for a view built later, and an update without
            // a value leaves the previous map in place.
            if (estimates.hasValue()) {
                m_estimates = estimates.value();
                if (m_view) {
                    m_view->setEstimates(m_estimates);
                }
            }
        },
        true);
    // Records affect neither the phase nor the load. They reach the view through refreshInPlace(),
    // which also tells it whether the first set is still on its way.
    container.listen(
        projectActionItemsProvider(m_options.projectId), this,
        [this](const state::AsyncValue<QList<ProjectActionItem>> &records) {
            m_records = records;
            onStateChanged();
        },
        true);
}

// Three answers: true, false, or nothing while it is still unknown. A failed member or assignment
// read counts as false, so an error ends in the refusal panel and not in endless loading.
std::optional<bool> CommercialPage::access() const {
    if (!m_member.hasValue()) {
        return m_member.hasError() ? std::optional<bool>(false) : std::nullopt;
    }
    const std::optional<WorkspaceMember> &member = m_member.value();
    // Allocators and refused members are known without the project's assignments.
    const bool decided = !member || !member->isActive() || member->isCompanyAdmin() || !member->canViewCommercial ||
                         member->canManageUsers || member->canAssignProjects;
    if (decided) {
        // The empty list stands for assignments not looked at. This holds only while
        // canReadCommercialDocument() reaches the same answer for these members whatever their
        // assignments, so a change to its rules must be matched in the condition above.
        return members::canReadCommercialDocument(member, {});
    }
    if (!m_assignments.hasValue()) {
        return m_assignments.hasError() ? std::optional<bool>(false) : std::nullopt;
    }
    return members::canReadCommercialDocument(member, m_assignments.value());
}

// The document is read only once the member is known to be allowed it.
void CommercialPage::startLoadWhenAllowed() {
    // Comparing with an optional that holds true turns away both "not known yet" and "refused".
    // The flag is set once and not cleared, so later project, member or assignment updates do not
    // start a second load.
    if (m_loadStarted || !m_state || !m_shownProject || access() != std::optional<bool>(true)) {
        return;
    }
    m_loadStarted = true;
    async::detach(m_state->ensureLoaded(*m_shownProject), m_state.data(), lcCommercial);
}

// The order of the checks is the priority of the screens: project first, then a missing backend,
// then access, then the document. Code after the first check may rely on m_shownProject being set,
// and shell() does so for its subtitles.
CommercialPage::Phase CommercialPage::phase() const {
    if (!m_shownProject) {
        return m_project.hasError() ? Phase::projectFailed : Phase::projectLoading;
    }
    if (m_unavailable) {
        return Phase::statementFailed;
    }
    const std::optional<bool> allowed = access();
    if (!allowed) {
        return Phase::accessLoading;
    }
    if (!*allowed) {
        return Phase::accessRefused;
    }
    // A recorded read failure wins over loading. While the state is loading, no failure gives
    // statementLoading and a failure gives statementFailed. A state that has no project yet counts
    // as loading too, which covers the time before the load has begun.
    if (!m_state || m_state->isLoading() || !m_state->project()) {
        return m_state && m_state->readFailure() ? Phase::statementFailed : Phase::statementLoading;
    }
    return m_state->readFailure() ? Phase::statementFailed : Phase::statement;
}

// The project name is compared as well as the phase because the frame prints it in its header, and
// refreshInPlace() does not touch the header text. Anything else, such as an edited line, keeps
// the existing widgets; a rebuild would replace the field being typed in.
void CommercialPage::onStateChanged() {
    const QString title = m_shownProject ? m_shownProject->projectName : QString();
    if (m_shownPhase != phase() || title != m_shownTitle) {
        rebuild();
    } else {
        refreshInPlace();
    }
}

// Phase and title are recorded before the widgets are built, since refreshInPlace() at the end
// reads m_shownPhase to decide whether the view may be filled. Leaving them stale would also make
// the next state change rebuild again.
void CommercialPage::rebuild() {
    const Phase now = phase();
    m_shownPhase = now;
    m_shownTitle = m_shownProject ? m_shownProject->projectName : QString();
    QWidget *body = nullptr;
    switch (now) {
    case Phase::projectLoading:
        body = new PellorinLoadingState(QStringLiteral("Opening the Financial Statement"),
                                        QStringLiteral("Loading funding packages, allowances and variations."));
        break;
    case Phase::projectFailed: body = failurePanel(m_project.errorMessage()); break;
    case Phase::accessLoading:
        body = new PellorinLoadingState(QStringLiteral("Opening the Financial Statement"),
                                        QStringLiteral("Loading funding packages, allowances and variations."));
        break;
    case Phase::accessRefused: body = accessPanel(); break;
    case Phase::statementLoading:
        body = new PellorinLoadingState(QStringLiteral("Reconciling the Financial Statement"),
                                        QStringLiteral("Loading linked actions, variations and project values."));
        break;
    case Phase::statementFailed:
        // Without m_unavailable, phase() returns statementFailed only when a state exists and has
        // a failure, so m_state can be used here without a test.
        body = failurePanel(m_unavailable ? *m_unavailable : m_state->readFailure().value_or(QString()));
        break;
    case Phase::statement: body = statementBody(); break;
    }
    // This runs while the old frame still exists. The members for the Save button, notice and view
    // may therefore be pointed at new widgets before the old ones are deleted.
    QWidget *next = shell(body, now);
    if (m_current) {
        // The old frame may be running the click that led here.
        m_current->hide();
        // Deletion waits for the event loop, so the old frame is hidden first to keep the two from
        // showing together.
        m_current->deleteLater();
    }
    m_current = next;
    m_host->addWidget(next);
    // When the page is not visible yet, showing it later brings up the new frame along with it.
    if (isVisible()) {
        next->show();
    }
    // A new statement body has no statement in it yet, and a new Save button has its default
    // label. This call gives both their current content.
    refreshInPlace();
}

QWidget *CommercialPage::failurePanel(const QString &text) {
    auto *message = new QLabel(text);
    message->setObjectName(QStringLiteral("commercialLoadError"));
    // The text can be an error message from elsewhere. Plain text keeps any markup in it from
    // being interpreted, which QLabel would otherwise do by guessing the format.
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    setStyleRole(message, "textRole", QStringLiteral("error"));
    return new PortalPanel(message, insets::panel);
}

QWidget *CommercialPage::accessPanel() {
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("commercialAccessRequired"));
    auto *column = new QVBoxLayout(content);
    column->setSpacing(space::items);
    column->setAlignment(Qt::AlignHCenter);
    auto *lock = new QLabel;
    lock->setPixmap(materialPixmap(u"lock", QColor(commercialpalette::accessLock), 40));
    column->addWidget(lock, 0, Qt::AlignHCenter);
    auto *title = new QLabel(QStringLiteral("Commercial access required"));
    setStyleRole(title, "textRole", QStringLiteral("title"));
    column->addWidget(title, 0, Qt::AlignHCenter);
    auto *text =
        new QLabel(QStringLiteral("Financial statement information is available only to authorised commercial users."));
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignHCenter);
    setStyleRole(text, "textRole", QStringLiteral("muted"));
    column->addWidget(text);
    PellorinButton *back = outlinedButton(QStringLiteral("Return to dashboard"), QStringLiteral("dashboard"));
    back->setObjectName(QStringLiteral("commercialReturnToDashboard"));
    // Goes to the dashboard even when the page was given a return path; that path serves the
    // frame's own back link.
    connect(back, &QPushButton::clicked, this, [] { commercial_page::go(QStringLiteral("/dashboard")); });
    column->addWidget(back, 0, Qt::AlignHCenter);
    return new PortalPanel(content, insets::panel, true);
}

// Builds the hidden notice and the statement view and stores both in members, so that
// refreshInPlace() can find them later. Apart from the estimates, no data is set here.
QWidget *CommercialPage::statementBody() {
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::groups);

    auto *notice = new QWidget;
    notice->setObjectName(QStringLiteral("commercialChangedElsewhere"));
    auto *noticeRow = new QHBoxLayout(notice);
    noticeRow->setContentsMargins(insets::flush);
    auto *noticeText =
        new QLabel(QStringLiteral("This Financial Statement was changed elsewhere while you had unsaved edits."));
    noticeText->setWordWrap(true);
    setStyleRole(noticeText, "notice", QStringLiteral("warning"));
    noticeRow->addWidget(noticeText, 1);
    PellorinButton *reload = outlinedButton(QStringLiteral("Reload latest version"), QStringLiteral("refresh"));
    reload->setObjectName(QStringLiteral("commercialReloadLatest"));
    connect(reload, &QPushButton::clicked, this, [this] { async::detach(reloadLatest(), this, lcCommercial); });
    noticeRow->addWidget(reload, 0, Qt::AlignVCenter);
    notice->hide();
    m_notice = notice;
    column->addWidget(notice);

    // Commands that need no question first go to the page state directly. Those that open a dialog
    // start one of this page's coroutines through async::detach, as the view's callbacks cannot
    // wait for a result. The statement phase is reached only with a state present, which is why
    // the direct edits use m_state as it is.
    CommercialStatementCommands commands;
    commands.selectStatement = [this](std::optional<QString> id) { m_state->setSelectedStatementId(std::move(id)); };
    commands.addLine = [this](CommercialSection section) { m_state->addLine(section); };
    commands.updateLine = [this](CommercialSection section, qint64 id, std::function<void(CommercialLine &)> change) {
        m_state->updateLine(section, id, change);
    };
    commands.submitContractorReply = [this](CommercialSection section, qint64 id, const QString &text) {
        m_state->submitContractorReply(section, id, text);
    };
    commands.deleteLine = [this](CommercialSection section, qint64 id) { m_state->deleteLine(section, id); };
    commands.changeVatRate = [this](const QString &text) { m_state->changeVatRate(text); };
    commands.addValuationEntry = [this] { m_state->addValuationEntry(); };
    commands.updateValuationEntry = [this](qint64 id, std::function<void(CommercialValuationEntry &)> change) {
        m_state->updateValuationEntry(id, change);
    };
    commands.removeValuationEntry = [this](qint64 id) { m_state->removeValuationEntry(id); };
    commands.addFinancialStatement = [this] { async::detach(addFinancialStatement(), this, lcCommercial); };
    commands.editFinancialStatement = [this](const ProjectFinancialStatement &statement) {
        async::detach(editFinancialStatement(statement), this, lcCommercial);
    };
    commands.addVariationFromAction = [this](const ProjectActionItem &record) {
        if (m_state) {
            async::detach(m_state->addVariationFromAction(record), m_state.data(), lcCommercial);
        }
    };
    commands.markVariationNotRequired = [this](const ProjectActionItem &record) {
        async::detach(markVariationNotRequired(record), this, lcCommercial);
    };
    commands.requestVariationResourceBreakdown = [this](const ProjectActionItem &record) {
        async::detach(requestVariationResourceBreakdown(record), this, lcCommercial);
    };
    commands.openBreakdown = [this](CommercialSection section, qint64 id) {
        async::detach(openBreakdown(section, id), this, lcCommercial);
    };
    commands.openEvidence = [this](CommercialSection section, qint64 id) {
        async::detach(openVariationEvidence(section, id), this, lcCommercial);
    };
    commands.openCvrAllocations = [this](qint64 id) { async::detach(openCvrAllocations(id), this, lcCommercial); };
    commands.reviewEstimate = [this](CommercialSection section, qint64 id) {
        async::detach(reviewInternalEstimate(section, id), this, lcCommercial);
    };
    m_view = new CommercialStatementView(std::move(commands));
    // Estimates may have arrived before this view existed, when the listener had no view to give
    // them to.
    m_view->setEstimates(m_estimates);
    column->addWidget(m_view);
    return body;
}

// Each part is guarded on its own because the widgets exist in different phases: Save is in the
// header while the statement loads and once it is shown, the notice and the view only in the
// statement body.
void CommercialPage::refreshInPlace() {
    if (m_save && m_state) {
        // Saving is tested first, so a running save shows "Saving" whatever isSaved() says. With
        // neither true the label is "Save". Text and symbol are set only when the label changes,
        // which spares the button an update on every edit.
        const QString label = m_state->isSaving()  ? QStringLiteral("Saving")
                              : m_state->isSaved() ? QStringLiteral("Saved")
                                                   : QStringLiteral("Save");
        if (m_save->text() != label) {
            m_save->setText(label);
            m_save->setSymbol(m_state->isSaved() ? QStringLiteral("check") : QStringLiteral("save"));
        }
        m_save->setToolTip(
            m_state->isSaved()
                ? QStringLiteral("Saved securely to Supabase. Linked live CVR and report values are up to date.")
                : QStringLiteral("Save this Financial Statement and update its linked live CVR and report values."));
    }
    if (m_notice && m_state) {
        m_notice->setVisible(m_state->isChangedElsewhere());
    }
    // The phase is checked as well as the pointer because, after leaving the statement, m_view
    // still points at the old view until its delayed deletion. Without the check that hidden view
    // would go on receiving data.
    if (m_view && m_state && m_shownPhase == Phase::statement && m_state->project()) {
        static const QList<ProjectActionItem> none;
        // The last argument is true only for a first load: loading with no value gives true and an
        // empty list, while reloading with earlier records gives false and those records. A view
        // told "loading" therefore has no older list to show.
        m_view->setInput(*m_shownProject, m_state->statement(), m_state->selectedStatementId(),
                         m_records.hasValue() ? m_records.value() : none,
                         m_records.isLoading() && !m_records.hasValue());
    }
}

QWidget *CommercialPage::shell(QWidget *body, Phase phase) {
    // Base for the header's links: for project "p1" it is "/projects/p1", and the CVR button adds
    // "/cvr" to it. The click handlers copy the string, as they run long after this method has
    // returned.
    const QString base = QStringLiteral("/projects/") + m_options.projectId;
    DesktopPortalShell::Options options;
    options.title = QStringLiteral("Financial Statement");
    options.currentRoute = routePath();
    options.projectId = m_options.projectId;
    if (m_shownProject) {
        options.projectName = m_shownProject->projectName;
    }
    // The dashboard is the default way back. A return path replaces it and brings its own tooltip,
    // since the link then leads somewhere more specific.
    options.backRoute = QStringLiteral("/dashboard");
    if (m_options.returnPath) {
        options.backRoute = *m_options.returnPath;
        options.backTooltip = QStringLiteral("Back to project commercial breakdown");
    }
    // Cleared because the previous frame's button lives on until its delayed deletion. In phases
    // without a Save button the pointer stays null and refreshInPlace() skips that part.
    m_save = nullptr;
    switch (phase) {
    case Phase::projectLoading: options.subtitle = QStringLiteral("Loading project financial statement."); break;
    case Phase::projectFailed:
    case Phase::statementFailed: {
        options.subtitle = QStringLiteral("The commercial statement could not be loaded.");
        PellorinButton *back = outlinedButton(QStringLiteral("Project overview"), QStringLiteral("arrow_back"));
        back->setObjectName(QStringLiteral("commercialProjectOverview"));
        connect(back, &QPushButton::clicked, this, [base] { commercial_page::go(base); });
        options.actions.append(back);
        break;
    }
    case Phase::accessLoading:
    case Phase::accessRefused:
        // Dereferencing the project is valid here and in the statement phases because phase()
        // returns them only after m_shownProject has been set.
        options.subtitle = m_shownProject->projectName + QStringLiteral(" / Financial Statement");
        break;
    // Both phases share the full header, and the buttons are not disabled while the statement
    // loads. The state's methods can therefore be called before its document is there.
    case Phase::statementLoading:
    case Phase::statement: {
        options.subtitle = m_shownProject->projectName + QStringLiteral(" / Financial Statement");
        PellorinButton *overview = commercial_page::headerButton(
            QStringLiteral("commercialProjectOverview"), QStringLiteral("Project overview"),
            QStringLiteral("arrow_back"), QStringLiteral("Return to the project overview."));
        connect(overview, &QPushButton::clicked, this, [base] { commercial_page::go(base); });
        options.actions.append(overview);
        PellorinButton *cvr = commercial_page::headerButton(
            QStringLiteral("commercialBackToCvr"), QStringLiteral("Back to CVR"), QStringLiteral("insights"),
            QStringLiteral("Return to this project\u2019s Cost Value Reconciliation."));
        connect(cvr, &QPushButton::clicked, this, [base] { commercial_page::go(base + QStringLiteral("/cvr")); });
        options.actions.append(cvr);
        PellorinButton *excel = commercial_page::headerButton(
            QStringLiteral("commercialExcel"), QStringLiteral("Excel"), QStringLiteral("grid_on"),
            QStringLiteral("Choose a financial statement and export a branded Excel workbook with live formulas."));
        connect(excel, &QPushButton::clicked, this, [this] {
            if (m_state) {
                async::detach(m_state->downloadExcel(), m_state.data(), lcCommercial);
            }
        });
        options.actions.append(excel);
        PellorinButton *import = commercial_page::headerButton(
            QStringLiteral("commercialImportClientExcel"), QStringLiteral("Import client Excel"),
            QStringLiteral("upload_file"),
            QStringLiteral("Import client approval statuses and comments from a returned Pellorin Excel statement."));
        connect(import, &QPushButton::clicked, this, [this] {
            if (m_state) {
                async::detach(m_state->importClientExcel(), m_state.data(), lcCommercial);
            }
        });
        options.actions.append(import);
        PellorinButton *links = commercial_page::headerButton(
            QStringLiteral("commercialLinksSent"), QStringLiteral("Commercial links sent"), QStringLiteral("link"),
            QStringLiteral("Create a branded report showing the commercial links sent, included items and responses."));
        connect(links, &QPushButton::clicked, this, [this] {
            if (m_state) {
                async::detach(m_state->previewIssueLog(), m_state.data(), lcCommercial);
            }
        });
        options.actions.append(links);
        PellorinButton *review = commercial_page::headerButton(
            QStringLiteral("commercialLiveReviewLink"), QStringLiteral("Live review link"), QStringLiteral("share"),
            QStringLiteral("Copy a client review link that updates this commercial statement."));
        connect(review, &QPushButton::clicked, this, [this] {
            if (m_state) {
                async::detach(m_state->copyClientReviewLink(), m_state.data(), lcCommercial);
            }
        });
        options.actions.append(review);
        // Beside the link it ends: only the statement's commercial members reach this header.
        PellorinButton *newLink = commercial_page::headerButton(
            QStringLiteral("commercialNewReviewLink"), QStringLiteral("New review link"), QStringLiteral("link_off"),
            QStringLiteral("End the review link shared before and share a new one."));
        // Goes through the page and not straight to the state like its neighbours, because ending
        // the earlier link has to be confirmed first.
        connect(newLink, &QPushButton::clicked, this,
                [this] { async::detach(makeNewReviewLink(), this, lcCommercial); });
        options.actions.append(newLink);
        PellorinButton *pdf = commercial_page::headerButton(
            QStringLiteral("commercialPdfReport"), QStringLiteral("PDF report"), QStringLiteral("picture_as_pdf"),
            QStringLiteral("Create a clean issue PDF of the financial statement."));
        connect(pdf, &QPushButton::clicked, this, [this] {
            if (m_state) {
                async::detach(m_state->previewPdf(), m_state.data(), lcCommercial);
            }
        });
        options.actions.append(pdf);
        // Made as a primary button, so the object name and tooltip delay that headerButton() would
        // set are set by hand. The tooltip and the current label come from refreshInPlace().
        m_save = primaryButton(QStringLiteral("Save"), QStringLiteral("save"));
        m_save->setObjectName(QStringLiteral("commercialSave"));
        m_save->setProperty(kTooltipDelayProperty, commercial_page::kTooltipDelayMs);
        connect(m_save, &QPushButton::clicked, this, [this] {
            if (m_state) {
                async::detach(m_state->saveNow(), m_state.data(), lcCommercial);
            }
        });
        options.actions.append(m_save);
        break;
    }
    }
    return new DesktopPortalShell(options, body);
}

// The pattern for all dialog commands: the page may be destroyed while the dialog is open, so
// nothing of it may be read after the wait until the guard has been tested. The guard comes first
// in the condition for that reason, as even m_state is a member of the page. A result that carries
// no statement adds nothing.
QCoro::Task<> CommercialPage::addFinancialStatement() {
    QPointer<CommercialPage> guard(this);
    const std::optional<FinancialStatementDialogResult> result =
        co_await m_services.statementDialog(this, std::nullopt);
    if (!guard || !m_state || !result || !result->statement) {
        co_return;
    }
    m_state->addFinancialStatement(*result->statement);
}

// The statement is taken by value because its id is needed after the wait, when a reference to the
// caller's object could already be dangling.
QCoro::Task<> CommercialPage::editFinancialStatement(ProjectFinancialStatement statement) {
    QPointer<CommercialPage> guard(this);
    const std::optional<FinancialStatementDialogResult> result = co_await m_services.statementDialog(this, statement);
    if (!guard || !m_state || !result) {
        co_return;
    }
    // Unlike when adding, a result without a statement is passed on, so
    // applyFinancialStatementResult() has to handle that case.
    m_state->applyFinancialStatementResult(statement.id, *result);
}

QCoro::Task<> CommercialPage::reloadLatest() {
    QPointer<CommercialPage> guard(this);
    const bool confirmed = co_await m_services.confirmReload(this);
    if (!guard || !confirmed || !m_state) {
        co_return;
    }
    co_await m_state->reloadLatest();
}

QCoro::Task<> CommercialPage::makeNewReviewLink() {
    QPointer<CommercialPage> guard(this);
    const bool confirmed = co_await m_services.confirmNewReviewLink(this);
    if (!guard || !confirmed || !m_state) {
        co_return;
    }
    co_await m_state->newClientReviewLink();
}

QCoro::Task<> CommercialPage::markVariationNotRequired(ProjectActionItem record) {
    QPointer<CommercialPage> guard(this);
    const std::optional<QString> comment = co_await m_services.notRequiredDialog(this, record);
    // Only a missing value means cancelled. An empty comment still counts as an answer and is
    // handed to the state.
    if (!guard || !m_state || !comment) {
        co_return;
    }
    co_await m_state->markVariationNotRequired(record, *comment);
}

QCoro::Task<> CommercialPage::requestVariationResourceBreakdown(ProjectActionItem record) {
    QPointer<CommercialPage> guard(this);
    const std::optional<QString> note = co_await m_services.resourceRequestDialog(this, record);
    if (!guard || !m_state || !note) {
        co_return;
    }
    co_await m_state->requestVariationResourceBreakdown(record, *note);
}

// The dialog works on a copy of the line, and the result is applied by section and id. No
// reference into the register is held while the dialog is open, so lines may be added or removed
// in the meantime.
QCoro::Task<> CommercialPage::openBreakdown(CommercialSection section, qint64 lineId) {
    QPointer<CommercialPage> guard(this);
    const std::optional<CommercialLine> line = m_state ? m_state->findLine(section, lineId) : std::nullopt;
    // An empty line covers two cases, no page state and no line with this id. Past this test
    // m_state is known to exist, which the dialog call below depends on for the file services.
    if (!line || !m_shownProject) {
        co_return;
    }
    const std::optional<CommercialBreakdownResult> result =
        co_await m_services.breakdownDialog(this, *m_shownProject, *line, m_state->lineFiles());
    if (!guard || !m_state || !result) {
        co_return;
    }
    co_await m_state->applyBreakdownResult(section, lineId, *result);
}

QCoro::Task<> CommercialPage::openVariationEvidence(CommercialSection section, qint64 lineId) {
    QPointer<CommercialPage> guard(this);
    if (section != CommercialSection::variations) {
        co_return; // provisional sums keep no evidence of their own
    }
    const std::optional<CommercialLine> line = m_state ? m_state->findLine(section, lineId) : std::nullopt;
    if (!line || !m_shownProject) {
        co_return;
    }
    const std::optional<VariationEvidenceResult> result =
        co_await m_services.evidenceDialog(this, *m_shownProject, *line, m_state->lineFiles());
    if (!guard || !m_state || !result) {
        co_return;
    }
    // No section is passed, since the check at the top leaves variations as the only possibility.
    co_await m_state->applyVariationEvidence(lineId, *result);
}

QCoro::Task<> CommercialPage::openCvrAllocations(qint64 lineId) {
    QPointer<CommercialPage> guard(this);
    if (!m_state) {
        co_return;
    }
    // Three outcomes: nothing, which ends quietly; a text, which explains to the user why the
    // dialog does not open; or the dialog's input. The text must be handled first, because
    // std::get below throws if the variant holds the other type.
    const auto input = m_state->cvrAllocationInput(lineId);
    if (!input) {
        co_return;
    }
    if (const QString *message = std::get_if<QString>(&*input)) {
        showTransientMessage(this, *message);
        co_return;
    }
    const std::optional<QList<CommercialCvrAllocation>> allocations =
        co_await m_services.cvrAllocationDialog(this, std::get<CvrAllocationDialogInput>(*input));
    if (!guard || !m_state || !allocations) {
        co_return;
    }
    co_await m_state->applyCvrAllocations(lineId, *allocations);
}

QCoro::Task<> CommercialPage::reviewInternalEstimate(CommercialSection section, qint64 lineId) {
    QPointer<CommercialPage> guard(this);
    const std::optional<CommercialLine> line = m_state ? m_state->findLine(section, lineId) : std::nullopt;
    // The estimate is found through the action the line came from. A line with no source action,
    // or one whose action has no estimate, opens nothing.
    if (!line || line->sourceActionId.isEmpty() || !m_estimates.contains(line->sourceActionId)) {
        co_return;
    }
    // A copy, because the provider listener may replace m_estimates while the dialog is open. The
    // rows copied later then match what the user was shown.
    const VariationResourceEstimate estimate = m_estimates.value(line->sourceActionId);
    const bool copy = co_await m_services.estimateDialog(this, estimate);
    if (!guard || !m_state || !copy) {
        co_return;
    }
    // The change is computed from the line as it is now, not from the copy taken before the
    // dialog. Using the earlier copy would overwrite breakdown rows edited in the meantime.
    m_state->updateLine(section, lineId, [estimate](CommercialLine &changed) {
        changed.breakdownItems = commercial::breakdownRowsWithEstimate(changed.breakdownItems, estimate);
    });
    // openBreakdown() looks the line up again and so starts from the rows just copied in.
    // Cancelling that second dialog does not take them out, as they are already part of the line.
    co_await openBreakdown(section, lineId);
}

} // namespace pellorin::commercial
