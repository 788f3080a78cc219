/*
 * Runs the labour page of one project, operational or commercial, on top of a LabourModelSession
 * that holds the model and does the loading and saving. attach() starts the session and listens to
 * the project, and rebuild() turns the present state into a fresh frame: a notice, a loading state
 * or the body from modelView(). Edits start detached coroutines that ask in a dialog, check again
 * that the page and an editable session are there, write to the model and end in modelChanged().
 * That call tells the session, then refreshes the body in place or rebuilds when its shape
 * changes.
 */
#include "features/labour/presentation/project_labour_model_page.h"

#include "async/detach.h"
#include "core/errors/app_error.h"
#include "core/navigation/app_navigation.h"
#include "core/pdf/pdf_output.h"
#include "core/ports/port.h"
#include "core/session/active_workspace.h"
#include "core/session/current_member.h"
#include "core/theme/metrics.h"
#include "core/theme/pellorin_theme.h"
#include "core/values/money.h"
#include "core/values/tolerant_json.h"
#include "model/labour/data/labour_logging.h"
#include "features/labour/data/labour_model_pdf_service.h"
#include "model/labour/data/project_labour_model_provider.h"
#include "features/labour/domain/labour_number_text.h"
#include "features/labour/domain/labour_operations_plan.h"
#include "features/labour/domain/labour_tracking.h"
#include "features/labour/presentation/labour_budget_rates_dialog.h"
#include "features/labour/presentation/labour_commercial_body.h"
#include "features/labour/presentation/labour_dialogs.h"
#include "features/labour/presentation/labour_entry_dialogs.h"
#include "features/labour/presentation/labour_operations_body.h"
#include "model/company/data/programme_defaults_providers.h"
#include "model/programme/data/programme_providers.h"
#include "model/programme/data/team_sheet_providers.h"
#include "model/company/domain/programme_title_defaults.h"
#include "model/projects/data/projects_providers.h"
#include "model/report_log/data/report_export_log.h"
#include "model/report_log/data/report_log_providers.h"
#include "shared/kit/buttons.h"
#include "shared/kit/kit_views.h"
#include "shared/kit/provider_attachment.h"
#include "shared/kit/transient_message.h"
#include "shared/portal/desktop_portal_shell.h"
#include "shared/portal/portal_panel.h"
#include "state/container.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace pellorin::labour {

namespace model_page {
namespace {

QLabel *wrapped(const QString &text, const QString &role = {}) {
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    if (!role.isEmpty()) {
        setStyleRole(label, "textRole", role);
    }
    return label;
}

// Does nothing while there is no current navigation, so a click on Back is then without effect.
void go(const QString &location) {
    if (AppNavigation *navigation = AppNavigation::current()) {
        navigation->go(location);
    }
}

// A task that is ready with no value. It gives the programme reader something of the same type to
// return when there is no storage to ask.
QCoro::Task<std::optional<QString>> noText() { co_return std::nullopt; }

// The readers below are plain coroutines taking what they use by value: a coroutine lambda's
// captures live in the lambda object, which may be gone before the coroutine ends.
QCoro::Task<std::optional<QString>> activeWorkspaceId(QPointer<state::ProviderContainer> container) {
    // The container is held weakly and may be gone by the time the session asks; that reads as
    // having no active workspace. It isn't touched again after the await.
    if (!container) {
        co_return std::nullopt;
    }
    const std::optional<Workspace> workspace = co_await container->future(activeWorkspaceProvider);
    co_return workspace ? std::optional<QString>(workspace->id) : std::nullopt;
}

// The workspace's title block defaults: the built-in ones when nothing usable is stored.
QCoro::Task<ProgrammeTitleDefaults> titleDefaults(std::shared_ptr<ProgrammeDefaultsStorage> storage,
                                                  std::optional<QString> workspaceId) {
    // Without a storage or a usable workspace id there is nothing to look up, so the storage isn't
    // asked at all.
    if (!storage || !workspaceId || workspaceId->trimmed().isEmpty()) {
        co_return ProgrammeTitleDefaults::builtIn();
    }
    // Text that doesn't parse and a load that throws both end at the built-in defaults below. The
    // exception is logged and goes no further, so a PDF can still be made without the stored title
    // block.
    try {
        const std::optional<QString> text = co_await storage->loadProgrammeDefaultsJson(*workspaceId);
        const std::optional<QJsonObject> object = parseJsonObject(text.value_or(QString()));
        if (object) {
            co_return ProgrammeTitleDefaults::fromJson(*object);
        }
    } catch (const std::exception &error) {
        qCWarning(lcLabour) << "title defaults unreadable:" << failureMessage(error);
    }
    co_return ProgrammeTitleDefaults::builtIn();
}

} // namespace
} // namespace model_page

// Being active is required of company admins too; the admin right replaces only canViewCommercial.
// No member at all means no access.
bool labourCommercialAccess(const std::optional<WorkspaceMember> &member) {
    return member && member->isActive() && (member->isCompanyAdmin() || member->canViewCommercial);
}

// The first rebuild() puts up a frame before the page has a session, which is why
// layoutSignature() and refreshSaveButton() accept a null m_session. attach() follows once a
// container is at hand.
ProjectLabourModelPage::ProjectLabourModelPage(Options options, QWidget *parent)
    : QWidget(parent), m_options(std::move(options)) {
    setObjectName(QStringLiteral("projectLabourModelPage"));
    m_host = new QVBoxLayout(this);
    m_host->setContentsMargins(insets::flush);
    rebuild();
    attachToProviderScope(this, [this](state::ProviderContainer &container) { attach(container); });
}

ProjectLabourModelPage::~ProjectLabourModelPage() {
    if (m_session) {
        // Disconnected first, so that nothing close() signals can call rebuild() on a page that is
        // being destroyed.
        disconnect(m_session.get(), nullptr, this, nullptr);
        m_session->close(); // unsaved edits go to a last save that outlives the page
    }
}

PellorinButton *ProjectLabourModelPage::saveButton() const { return m_save; }
PellorinButton *ProjectLabourModelPage::pdfButton() const { return m_pdf; }
LabourOperationsBody *ProjectLabourModelPage::operationsBody() const { return m_operations; }
LabourCommercialBody *ProjectLabourModelPage::commercialView() const { return m_commercial; }

// The session comes before the listeners, because their callbacks call rebuild(), which loads
// through the session as soon as the project has a value. The member is listened to on the
// commercial page alone; the operational page never looks at m_member to decide what to show.
void ProjectLabourModelPage::attach(state::ProviderContainer &container) {
    startSession(container);
    container.listen(
        projectScreenProvider(m_options.projectId), this,
        [this](const state::AsyncValue<Project> &project) {
            m_project = project;
            rebuild();
        },
        true);
    if (m_options.commercial) {
        container.listen(
            currentWorkspaceMemberProvider, this,
            [this](const state::AsyncValue<std::optional<WorkspaceMember>> &member) {
                m_member = member;
                rebuild();
            },
            true);
    }
}

// Gives the session its storages as functions, so it can load without knowing the container. The
// storages are read once, here, and the lambdas share ownership of them, which keeps them alive
// for a session that is still saving after the page has closed.
void ProjectLabourModelPage::startSession(state::ProviderContainer &container) {
    LabourModelSession::Options options;
    options.projectId = m_options.projectId;
    options.commercial = m_options.commercial;
    const std::shared_ptr<ProgrammeStateStorage> programme = container.read(programmeStateStorageProvider);
    const std::shared_ptr<TeamSheetStorage> teamSheet = container.read(teamSheetStorageProvider);
    LabourModelSources &sources = options.sources;
    sources.statements = container.read(labourStatementSourcePort);
    sources.cachedProgrammeJson = [](const QString &projectId) {
        return ProgrammeStateStorage::readCachedProgrammeStateJson(projectId);
    };
    sources.programmeJson = [programme](QString projectId) {
        return programme ? programme->loadProgrammeStateJson(std::move(projectId)) : model_page::noText();
    };
    // Unlike the storages, the container isn't owned here. The QPointer turns null when it is
    // destroyed, and activeWorkspaceId() checks for that.
    sources.activeWorkspaceId = [guard = QPointer<state::ProviderContainer>(&container)] {
        return model_page::activeWorkspaceId(guard);
    };
    sources.teamSheet = [teamSheet](QString workspaceId) {
        return teamSheet->loadTeamSheetWorkspaceState(std::move(workspaceId));
    };
    m_session = LabourModelSession::create(std::move(options), container.read(projectLabourModelStorageProvider));
    m_actualWeek = labourWeekKey(m_session->today()); // the log opens on the current week
    // rebuild() throws the whole frame away, and scroll position and keyboard focus with it. A
    // state change that leaves the signature alone, such as a finished save, therefore updates
    // only the buttons.
    connect(m_session.get(), &LabourModelSession::stateChanged, this, [this] {
        if (layoutSignature() != m_signature) {
            rebuild();
        } else {
            refreshSaveButton();
        }
    });
    connect(m_session.get(), &LabourModelSession::messageReported, this,
            [this](const QString &text, std::chrono::milliseconds duration) {
                showTransientMessage(this, text, duration);
            });
}

QWidget *ProjectLabourModelPage::statePanel(const QString &text, const QString &objectName) {
    // m_stateText repeats what the page currently says in place of a body. rebuild() clears it
    // first, so it stays empty while a model is on show.
    m_stateText = text;
    auto *label = model_page::wrapped(text);
    label->setObjectName(objectName);
    return new PortalPanel(label, insets::panel);
}

// What decides the frame and the body's shape; an edit or a save changes only the Save button.
QString ProjectLabourModelPage::layoutSignature() const {
    // The project and the member each become 2 with a value, 1 with an error and 0 with neither.
    // The project's details are not part of it; the listeners rebuild for those themselves.
    QStringList parts;
    parts << QString::number(m_project.hasValue()   ? 2
                             : m_project.hasError() ? 1
                                                    : 0)
          << QString::number(m_member.hasValue()   ? 2
                             : m_member.hasError() ? 1
                                                   : 0);
    if (m_session) {
        // The placeholder for "no error" is a control character, so an error whose text is empty
        // still differs from no error. Joining with a separator keeps neighbouring fields apart: 1
        // and 12 would otherwise read the same as 11 and 2.
        parts << QString::number(m_session->hasModel()) << QString::number(m_session->isLoading())
              << m_session->loadError().value_or(QStringLiteral("\u0001"))
              << QString::number(m_session->commercialDenied()) << QString::number(m_session->shapeRevision());
    }
    return parts.join(u'\u0002');
}

// Chooses the frame from the project, then the member, then the session. The order is needed:
// labourCommercialAccess() takes m_member.value(), so a missing value has to be caught before it,
// and the session loads only once access is settled. The signature is noted at the start because
// stateChanged compares against it.
void ProjectLabourModelPage::rebuild() {
    m_signature = layoutSignature();
    m_stateText.clear();
    m_body = nullptr;
    QWidget *next = nullptr;
    if (m_project.hasValue()) {
        const Project project = m_project.value();
        // On the commercial page nothing of the model is built or loaded until the member is
        // known, so no commercial figure can show first and be taken away later.
        if (m_options.commercial && !m_member.hasValue()) {
            m_stateText = QStringLiteral("Checking commercial access");
            next = shell(new PellorinLoadingState(m_stateText), project);
        } else if (m_options.commercial &&
                   (!labourCommercialAccess(m_member.value()) || (m_session && m_session->commercialDenied()))) {
            next = shell(statePanel(QStringLiteral("You do not have access to commercial information."),
                                    QStringLiteral("labourNoAccess")),
                         project);
        } else if (m_session) {
            m_session->ensureLoaded(project);
            // Asked a second time, because ensureLoaded() may itself have found the access denied.
            // The check above covers a denial from an earlier load.
            if (m_session->commercialDenied()) {
                next = shell(statePanel(QStringLiteral("You do not have access to commercial information."),
                                        QStringLiteral("labourNoAccess")),
                             project);
            } else {
                next = shell(modelView(), project);
            }
        } else {
            m_stateText = QStringLiteral("Opening labour model");
            next = shell(new PellorinLoadingState(m_stateText), project);
        }
    } else if (m_project.hasError()) {
        next = shell(statePanel(QStringLiteral("The labour model could not be opened. ") + m_project.errorMessage(),
                                QStringLiteral("labourProjectError")),
                     std::nullopt);
    } else {
        m_stateText = QStringLiteral("Opening labour model");
        next = shell(new PellorinLoadingState(m_stateText), std::nullopt);
    }
    if (m_current) {
        // The old frame may be running the click that led here.
        m_current->hide();
        // Deleted later rather than now: one of the old frame's own buttons may still be in its
        // click handler, and it has to outlive that call.
        m_current->deleteLater();
    }
    m_current = next;
    m_host->addWidget(next);
    // A child added to a page already on screen isn't shown at once. When the page is still
    // hidden, its own show() will bring the frame along.
    if (isVisible()) {
        next->show();
    }
    // shell() has just made new buttons with their plain labels, so they still need the session's
    // present state.
    refreshSaveButton();
}

// Covers four situations. Without a model there is either a panel with a retry button, if the load
// failed, or a loading state. With a model the body is always shown, and a reload in progress or a
// failed one only adds a thin bar or a retry button above it, so the user keeps the figures
// already there. The caller makes sure m_session is set.
QWidget *ProjectLabourModelPage::modelView() {
    if (!m_session->hasModel()) {
        if (m_session->loadError()) {
            auto *box = new QWidget;
            auto *column = new QVBoxLayout(box);
            column->setContentsMargins(insets::flush);
            column->setSpacing(space::items);
            m_stateText = QStringLiteral("Could not load labour information. Please retry.");
            auto *text = model_page::wrapped(m_stateText);
            text->setObjectName(QStringLiteral("labourLoadError"));
            column->addWidget(text);
            auto *retry = primaryButton(QStringLiteral("Retry"), QStringLiteral("refresh"));
            retry->setObjectName(QStringLiteral("labourRetry"));
            connect(retry, &QPushButton::clicked, this, [this] {
                if (m_session) {
                    m_session->retry();
                }
            });
            column->addWidget(retry, 0, Qt::AlignLeft);
            return new PortalPanel(box, insets::panel);
        }
        m_stateText = QStringLiteral("Reconciling labour information");
        return new PellorinLoadingState(m_stateText,
                                        QStringLiteral("Loading the Team Plan, actual labour and future forecast."));
    }
    auto *view = new QWidget;
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::items);
    if (m_session->isLoading()) {
        auto *progress = new QProgressBar;
        progress->setObjectName(QStringLiteral("labourLoadingBar"));
        // A range of 0 to 0 makes the bar run without a percentage, as the length of the load
        // isn't known.
        progress->setRange(0, 0);
        progress->setTextVisible(false);
        progress->setMaximumHeight(3);
        column->addWidget(progress);
    }
    if (m_session->loadError()) {
        auto *retry =
            textButton(QStringLiteral("Could not update labour information. Retry"), QStringLiteral("refresh"));
        retry->setObjectName(QStringLiteral("labourUpdateRetry"));
        connect(retry, &QPushButton::clicked, this, [this] {
            if (m_session) {
                m_session->retry();
            }
        });
        column->addWidget(retry, 0, Qt::AlignLeft);
    }
    QWidget *body = m_options.commercial ? commercialBody() : operationsView();
    body->setObjectName(m_options.commercial ? QStringLiteral("labourCommercialBody")
                                             : QStringLiteral("labourOperationsBody"));
    // Nothing can be edited until the server's copy is in.
    body->setEnabled(m_session->isEditable());
    m_body = body;
    column->addWidget(body);
    column->addStretch(1);
    return view;
}

// Returns a holder with either the commercial body or the panel for a project without weeks.
// m_commercial is set only in the first case, and modelChanged() relies on a null there to know
// that the body has to be built anew.
QWidget *ProjectLabourModelPage::commercialBody() {
    m_commercial = nullptr;
    auto *holder = new QWidget;
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(insets::flush);
    if (projectWeeks().isEmpty()) {
        column->addWidget(labourNoWeeksPanel());
        return holder;
    }
    // The body keeps this function and calls it whenever it needs its inputs, so selection, week
    // filter and model are read fresh each time. The QPointer covers a call after the page has
    // gone, which gets empty inputs.
    QPointer<ProjectLabourModelPage> page(this);
    auto *body = new LabourCommercialBody([page]() {
        LabourCommercialInputs inputs;
        if (!page || !page->m_session || !page->m_session->hasModel()) {
            return inputs;
        }
        const LabourModelSession &session = *page->m_session;
        // A pointer into the session's own model, not a copy: it is good only while the session
        // holds that model, and edits show through it.
        inputs.model = &session.model();
        inputs.statements = session.statements();
        if (inputs.statements.isEmpty()) {
            // A document without statements is priced as one for the whole project.
            inputs.statements.append({labourProjectStatementId, QStringLiteral("Project financial statement")});
        }
        inputs.statementId = session.selectedStatementId();
        inputs.weeks = page->projectWeeks();
        inputs.assignments = session.teamSheet().assignments;
        inputs.today = session.today();
        inputs.actualWeek = page->m_actualWeek;
        return inputs;
    });
    connect(body, &LabourCommercialBody::statementChosen, this, &ProjectLabourModelPage::selectStatement);
    connect(body, &LabourCommercialBody::proposalDeclined, this, &ProjectLabourModelPage::declineProposal);
    // Accepting a proposal writes nothing yet. It opens the week dialog with the proposal
    // attached, and the proposal travels on to applyLabourWeekEdit() if the dialog is confirmed.
    connect(body, &LabourCommercialBody::proposalAccepted, this, [this](const LabourExtensionProposal &proposal) {
        editWeek(proposal.role.id, proposal.week.weekStart, proposal);
    });
    connect(body, &LabourCommercialBody::weekTapped, this,
            [this](const QString &roleId, const QDate &week) { editWeek(roleId, week); });
    // The statement is looked up at the click, so the rates go to the one selected then and not to
    // the one selected when the body was built.
    connect(body, &LabourCommercialBody::ratesRequested, this, [this](const QString &roleId) {
        if (m_session) {
            editCommercialRates(roleId, m_session->selectedStatementId());
        }
    });
    connect(body, &LabourCommercialBody::addRoleRequested, this, &ProjectLabourModelPage::addRole);
    // The week filter is a matter of the page alone. The body is refreshed to show it, but
    // modelChanged() isn't called, since there is nothing to save.
    connect(body, &LabourCommercialBody::actualWeekChosen, this, [this](std::optional<QString> key) {
        m_actualWeek = std::move(key);
        if (m_commercial) {
            m_commercial->refresh();
        }
    });
    // An empty id asks editActualEntry() for a new entry; the week may be invalid when all weeks
    // are shown.
    connect(body, &LabourCommercialBody::addActualRequested, this,
            [this](const QDate &week) { editActualEntry(QString(), week); });
    connect(body, &LabourCommercialBody::editActualRequested, this, [this](const QString &id) { editActualEntry(id); });
    connect(body, &LabourCommercialBody::deleteActualRequested, this, &ProjectLabourModelPage::deleteActualEntry);
    connect(body, &LabourCommercialBody::addForecastRequested, this, [this] { editForecastOverride(std::nullopt); });
    connect(body, &LabourCommercialBody::editForecastRequested, this,
            [this](const LabourForecastLine &line) { editForecastOverride(line); });
    connect(body, &LabourCommercialBody::deleteForecastRequested, this,
            &ProjectLabourModelPage::deleteForecastOverride);
    m_commercial = body;
    column->addWidget(body);
    return holder;
}

// Empty without a session, a model or a project, as well as for a project with no weeks to show.
// Callers treat all of these alike and fall back to the panel about missing dates or to a rebuild.
QList<QDate> ProjectLabourModelPage::projectWeeks() const {
    if (!m_session || !m_session->hasModel() || !m_project.hasValue()) {
        return {};
    }
    return labourProjectWeeks(m_session->model(), m_session->calendar(), m_project.value(), m_options.commercial,
                              m_session->selectedStatementId());
}

QWidget *ProjectLabourModelPage::operationsView() {
    m_operations = nullptr;
    const QList<QDate> weeks = projectWeeks();
    auto *holder = new QWidget;
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(insets::flush);
    if (weeks.isEmpty()) {
        column->addWidget(labourNoWeeksPanel());
        return holder;
    }
    // The body holds the session weakly, so a body waiting to be deleted doesn't keep the session
    // alive. Once the session or its model is gone the function answers null, which the schedule
    // draws as no labour types.
    std::weak_ptr<LabourModelSession> weak = m_session;
    auto *body = new LabourOperationsBody(
        [weak]() -> const ProjectLabourModel * {
            const std::shared_ptr<LabourModelSession> session = weak.lock();
            return session && session->hasModel() ? &session->model() : nullptr;
        },
        m_session->calendar(), weeks);
    connect(body, &LabourOperationsBody::addRequested, this, &ProjectLabourModelPage::addRole);
    connect(body, &LabourOperationsBody::editRequested, this, &ProjectLabourModelPage::editRole);
    connect(body, &LabourOperationsBody::deleteRequested, this, &ProjectLabourModelPage::deleteRole);
    connect(body, &LabourOperationsBody::weekTapped, this,
            [this](const QString &roleId, const QDate &week) { editWeek(roleId, week); });
    m_operations = body;
    column->addWidget(body);
    return holder;
}

// Every edit of the model ends here. The weeks are worked out after the edit, because it may have
// added or removed some. A body that is there and still has weeks is refreshed in place, which
// keeps it and its scrolling; first weeks gained or last weeks lost need a different body.
void ProjectLabourModelPage::modelChanged() {
    if (!m_session) {
        return;
    }
    m_session->changed();
    const QList<QDate> weeks = projectWeeks();
    if (m_operations && !weeks.isEmpty()) {
        m_operations->refresh(weeks);
    } else if (m_commercial && !weeks.isEmpty()) {
        m_commercial->refresh();
    } else {
        rebuild(); // the body changes shape: the schedule appears or gives way to the dates panel
    }
}

// Selecting a statement changes what is shown and priced but no plan, so the body is refreshed
// without modelChanged(). An empty id is ignored, as is a choice made before the model can be
// edited.
void ProjectLabourModelPage::selectStatement(const QString &statementId) {
    if (!m_session || !m_session->isEditable() || statementId.isEmpty()) {
        return;
    }
    m_session->selectStatement(statementId);
    if (m_commercial) {
        m_commercial->refresh();
    }
}

void ProjectLabourModelPage::declineProposal(const LabourExtensionProposal &proposal) {
    if (!m_session || !m_session->isEditable()) {
        return;
    }
    // Only the review is recorded: no plan week is written.
    reviewLabourExtension(m_session->model(), m_session->selectedStatementId(), proposal);
    modelChanged();
}

// Like the other edit methods, this starts a coroutine that takes the page as a QPointer and its
// arguments by value. The dialog may stay open for long, and by then the page and the strings the
// signal referred to may be gone.
void ProjectLabourModelPage::editCommercialRates(const QString &roleId, const QString &statementId) {
    async::detach(runEditRates(this, roleId, statementId), QCoreApplication::instance(), lcLabour);
}

QCoro::Task<> ProjectLabourModelPage::runEditRates(QPointer<ProjectLabourModelPage> page, QString roleId,
                                                   QString statementId) {
    // The same check comes before and after the dialog in most of these coroutines: first so that
    // no dialog opens for nothing, then because the page may have closed or the model become
    // read-only in the meantime.
    if (!page || !page->m_session || !page->m_session->isEditable()) {
        co_return;
    }
    // This pointer leads into the model's list and is good only until the await. A reload or
    // another edit may change the list while the dialog is open, so the type is found again by id
    // before anything is written.
    const LabourRolePlan *role = page->m_session->model().roleById(roleId);
    if (!role) {
        co_return;
    }
    const std::optional<LabourRoleCosting> costing =
        co_await showBudgetRatesDialog(page, role->name, role->costing(statementId));
    if (!page || !costing || !page->m_session || !page->m_session->isEditable()) {
        co_return;
    }
    // The role may have gone while the dialog was open.
    for (LabourRolePlan &plan : page->m_session->model().roles) {
        if (plan.id == roleId) {
            // Costings are kept by statement, so this writes the rates for the statement the
            // dialog was opened for and leaves the type's other statements alone.
            plan.costings.insert(statementId, *costing);
            page->modelChanged();
            co_return;
        }
    }
}

void ProjectLabourModelPage::editActualEntry(const QString &entryId, const QDate &initialWeek) {
    async::detach(runEditActual(this, entryId, initialWeek), QCoreApplication::instance(), lcLabour);
}

void ProjectLabourModelPage::deleteActualEntry(const QString &entryId) {
    async::detach(runDeleteActual(this, entryId), QCoreApplication::instance(), lcLabour);
}

void ProjectLabourModelPage::editForecastOverride(std::optional<LabourForecastLine> line) {
    async::detach(runEditForecast(this, std::move(line)), QCoreApplication::instance(), lcLabour);
}

void ProjectLabourModelPage::deleteForecastOverride(const LabourForecastLine &line) {
    async::detach(runDeleteForecast(this, line), QCoreApplication::instance(), lcLabour);
}

namespace model_page {
namespace {

// Returns a copy, so callers can hold it across a dialog while the model's list changes. An
// unknown id gives nullopt.
std::optional<LabourActualEntry> entry(const ProjectLabourModel &model, const QString &entryId) {
    for (const LabourActualEntry &entry : model.actualEntries) {
        if (entry.id == entryId) {
            return entry;
        }
    }
    return std::nullopt;
}

QStringList roleNames(const ProjectLabourModel &model) {
    QStringList names;
    for (const LabourRolePlan &role : model.roles) {
        names.append(role.name);
    }
    return names;
}

} // namespace
} // namespace model_page

// An empty id means a new entry. An id that finds no entry ends the coroutine, so that editing an
// entry which has just been deleted can't turn into adding one.
QCoro::Task<> ProjectLabourModelPage::runEditActual(QPointer<ProjectLabourModelPage> page, QString entryId,
                                                    QDate initialWeek) {
    if (!page || !page->m_session || !page->m_session->isEditable()) {
        co_return;
    }
    const ProjectLabourModel &model = page->m_session->model();
    // Taken before the dialog, so the entry belongs to the statement it was opened from even if
    // another one is selected meanwhile.
    const QString statementId = page->m_session->selectedStatementId();
    const std::optional<LabourActualEntry> entry = entryId.isEmpty() ? std::nullopt : model_page::entry(model, entryId);
    if (!entryId.isEmpty() && !entry) {
        co_return;
    }
    LabourActualDialogRequest request;
    request.editing = entry.has_value();
    request.roleNames = model_page::roleNames(model);
    request.today = page->m_session->today();
    LabourActualForm &start = request.start;
    if (entry) {
        // An entry linked to a labour type opens with that type's present name, the same one its
        // row in the log shows; without a link, or with the type gone, the stored trade is used.
        const LabourRolePlan *role = entry->sourceRoleId ? model.roleById(*entry->sourceRoleId) : nullptr;
        start.trade = role ? role->name : entry->tradeName;
        start.operative = entry->operativeName;
        start.agencyName = entry->agencyName;
        start.notes = entry->notes;
        start.hours = labourDecimalText(entry->hours);
        start.rate = labourDecimalText(entry->hourlyRate);
        start.week = entry->weekStart;
        start.agency = entry->isAgency;
    } else {
        // A new entry starts on the week the log is filtered to. With all weeks shown that date is
        // invalid, and the Monday of the current week is used.
        start.week = initialWeek.isValid() ? initialWeek : labourMondayOf(request.today);
    }
    const std::optional<LabourActualForm> form = co_await showActualLabourDialog(page, std::move(request));
    if (!page || !form || !page->m_session || !page->m_session->isEditable()) {
        co_return;
    }
    // The model is fetched again from the session after the await. `entry` holds the state from
    // before the dialog, and it is empty for a new entry.
    saveLabourActualEntry(page->m_session->model(), statementId, *form, entry);
    page->modelChanged();
}

QCoro::Task<> ProjectLabourModelPage::runDeleteActual(QPointer<ProjectLabourModelPage> page, QString entryId) {
    if (!page || !page->m_session || !page->m_session->isEditable()) {
        co_return;
    }
    // The copy serves only to word the question. The deletion goes by id, and modelChanged() is
    // skipped if it reports that nothing was deleted.
    const std::optional<LabourActualEntry> entry = model_page::entry(page->m_session->model(), entryId);
    if (!entry) {
        co_return;
    }
    // The question quotes the entry's stored trade, whatever its role is called now.
    const QString message = QStringLiteral("Remove ") + entry->operativeName + QStringLiteral(" \u00B7 ") +
                            entry->tradeName + QStringLiteral(" \u00B7 ") +
                            labourMoney(penceOf(entry->hours * entry->hourlyRate)) + u'?';
    const bool confirmed =
        co_await showConfirmLabourRemovalDialog(page, QStringLiteral("Delete actual labour entry?"), message);
    if (!page || !confirmed || !page->m_session || !page->m_session->isEditable()) {
        co_return;
    }
    if (deleteLabourActualEntry(page->m_session->model(), entryId)) {
        page->modelChanged();
    }
}

// Without a line this adds an extra forecast; with one it edits that line. The starting values
// come partly from the line and partly from the stored override behind it, as the notes are read
// from the override alone.
QCoro::Task<> ProjectLabourModelPage::runEditForecast(QPointer<ProjectLabourModelPage> page,
                                                      std::optional<LabourForecastLine> line) {
    if (!page || !page->m_session || !page->m_session->isEditable()) {
        co_return;
    }
    const ProjectLabourModel &model = page->m_session->model();
    const QString statementId = page->m_session->selectedStatementId();
    // A pointer into the model, used only to fill the form before the dialog opens. It may be null
    // for a new line or one without a stored override, so each use below has a fallback.
    const LabourForecastOverride *found = line ? labourOverrideOf(model, *line) : nullptr;
    // Forecasts start with the week after the current one: on a Wednesday this is the Monday five
    // days ahead.
    const QDate nextWeek = labourMondayOf(page->m_session->today()).addDays(7);
    LabourForecastDialogRequest request;
    request.editing = line.has_value();
    request.roleNames = model_page::roleNames(model);
    request.firstWeek = nextWeek;
    LabourForecastForm &start = request.start;
    start.trade = line ? line->tradeName : QString();
    start.operatives = line ? QString::number(line->quantity) : QStringLiteral("1");
    // The line holds the hours of all its operatives, while the form asks for the hours of one:
    // 120 hours over 3 operatives open as 40. A quantity of 0 can't be divided by and opens with
    // the default of 40, as a new line does.
    start.weeklyHours =
        line && line->quantity != 0 ? labourDecimalText(line->hours / line->quantity) : QStringLiteral("40");
    start.rate = line ? labourDecimalText(line->hourlyRate) : QString();
    start.agencyName = found ? found->agencyName : QString();
    start.notes = found ? found->notes : QString();
    start.week = line ? line->weekStart : nextWeek;
    // The stored override decides first, then the line itself; a new forecast starts as in-house
    // labour.
    start.agency = found ? found->isAgency : line ? line->isAgency : false;
    const QList<QDate> weeks = page->projectWeeks();
    // The dates on offer end with the seventh day of the last project week, provided that week is
    // later than the starting one. A project with no weeks, or whose weeks are already over, still
    // gets 365 days from the start instead of an empty range.
    request.lastDay = !weeks.isEmpty() && weeks.last() > start.week ? weeks.last().addDays(6) : start.week.addDays(365);
    const std::optional<LabourForecastForm> form = co_await showForecastLabourDialog(page, std::move(request));
    if (!page || !form || !page->m_session || !page->m_session->isEditable()) {
        co_return;
    }
    saveLabourForecastOverride(page->m_session->model(), statementId, *form, line);
    page->modelChanged();
}

QCoro::Task<> ProjectLabourModelPage::runDeleteForecast(QPointer<ProjectLabourModelPage> page,
                                                        LabourForecastLine line) {
    if (!page || !page->m_session || !page->m_session->isEditable()) {
        co_return;
    }
    const LabourForecastOverride *found = labourOverrideOf(page->m_session->model(), line);
    if (!found) {
        co_return; // gone meanwhile
    }
    // Worked out before the dialog, because `found` points into the model and mustn't be used
    // after the await. An override tied to a labour type replaces a prediction, so the question
    // speaks of restoring it; one without is deleted outright.
    const bool extra = !found->sourceRoleId.has_value();
    const QString title =
        extra ? QStringLiteral("Delete extra forecast?") : QStringLiteral("Restore predicted forecast?");
    const QString message =
        extra ? QStringLiteral("Remove this extra ") + line.tradeName + QStringLiteral(" forecast from the week?")
              : QStringLiteral("Remove this manual override and return to the original predicted ") + line.tradeName +
                    QStringLiteral(" allowance for this week?");
    const bool confirmed = co_await showConfirmLabourRemovalDialog(page, title, message);
    if (!page || !confirmed || !page->m_session || !page->m_session->isEditable()) {
        co_return;
    }
    // The override is looked for again by its line, and if it has gone during the question there
    // is nothing to tell the session.
    if (deleteLabourForecastOverride(page->m_session->model(), line)) {
        page->modelChanged();
    }
}

void ProjectLabourModelPage::addRole() { async::detach(runAddRole(this), QCoreApplication::instance(), lcLabour); }

void ProjectLabourModelPage::editRole(const QString &roleId) {
    async::detach(runEditRole(this, roleId), QCoreApplication::instance(), lcLabour);
}

void ProjectLabourModelPage::deleteRole(const QString &roleId) {
    async::detach(runDeleteRole(this, roleId), QCoreApplication::instance(), lcLabour);
}

// `proposal` is set only when the user accepts a suggested extension; a tap on a week leaves it
// empty.
void ProjectLabourModelPage::editWeek(const QString &roleId, const QDate &week,
                                      std::optional<LabourExtensionProposal> proposal) {
    async::detach(runEditWeek(this, roleId, week, std::move(proposal)), QCoreApplication::instance(), lcLabour);
}

// Nothing of the model is needed for the question, so the page, the session and its editability
// are checked once, when the name is in. The statement selected at that moment is the one passed
// on.
QCoro::Task<> ProjectLabourModelPage::runAddRole(QPointer<ProjectLabourModelPage> page) {
    const std::optional<QString> name =
        co_await showLabourTypeDialog(page, QStringLiteral("Add labour type"), QString(), false);
    if (!page || !name || !page->m_session || !page->m_session->isEditable()) {
        co_return;
    }
    LabourModelSession &session = *page->m_session;
    if (addLabourRole(session.model(), *name, page->m_options.commercial, session.selectedStatementId())) {
        page->modelChanged();
    }
}

QCoro::Task<> ProjectLabourModelPage::runEditRole(QPointer<ProjectLabourModelPage> page, QString roleId) {
    if (!page || !page->m_session || !page->m_session->isEditable()) {
        co_return;
    }
    const LabourRolePlan *role = page->m_session->model().roleById(roleId);
    if (!role) {
        co_return;
    }
    // The name is copied because `role` points into the model, which may change while the dialog
    // is open.
    const QString current = role->name;
    const std::optional<QString> answer =
        co_await showLabourTypeDialog(page, QStringLiteral("Edit labour type"), current, true);
    if (!page || !answer || !page->m_session || !page->m_session->isEditable()) {
        co_return;
    }
    // The dialog answers either with a name or with a marker that asks for deletion. The marker
    // has to be caught before the rename, or it would become the type's name. deleteRole() then
    // starts its own coroutine with its own question.
    if (*answer == labourDeleteMarker) {
        page->deleteRole(roleId);
        co_return;
    }
    // A blank name keeps the present one; the model is saved either way.
    renameLabourRole(page->m_session->model(), roleId, *answer);
    page->modelChanged();
}

QCoro::Task<> ProjectLabourModelPage::runDeleteRole(QPointer<ProjectLabourModelPage> page, QString roleId) {
    if (!page || !page->m_session || !page->m_session->isEditable()) {
        co_return;
    }
    const LabourRolePlan *role = page->m_session->model().roleById(roleId);
    if (!role) {
        co_return;
    }
    const QString name = role->name;
    const bool confirmed = co_await showDeleteLabourTypeDialog(page, name);
    if (!page || !confirmed || !page->m_session || !page->m_session->isEditable()) {
        co_return;
    }
    // Removal goes by id, so it doesn't matter where the type stands in the list by now.
    // modelChanged() runs only when a type was in fact removed.
    if (removeLabourRole(page->m_session->model(), roleId)) {
        page->modelChanged();
    }
}

// Edits one labour type's plan for one week. On the commercial page a week beyond the plan needs
// rates first, so up to two dialogs follow each other, and after each one the page, the session
// and the labour type have to be looked at afresh.
QCoro::Task<> ProjectLabourModelPage::runEditWeek(QPointer<ProjectLabourModelPage> page, QString roleId, QDate week,
                                                  std::optional<LabourExtensionProposal> proposal) {
    if (!page || !page->m_session || !page->m_session->isEditable()) {
        co_return;
    }
    const bool commercial = page->m_options.commercial;
    const QString statementId = page->m_session->selectedStatementId();
    const bool extension = commercial && isLabourExtensionWeek(page->m_session->model(), statementId, week);
    // Looks the type up on each call, because it is asked both before and after the rates dialog.
    // Both figures have to be above zero: a rate of 20 with 0 hours a day is not priced. The
    // captured references point into this coroutine's own frame, which lasts across the awaits.
    const auto priced = [&page, &roleId, &statementId] {
        const LabourRolePlan *role = page->m_session->model().roleById(roleId);
        const LabourRoleCosting costing = role ? role->costing(statementId) : LabourRoleCosting();
        return costing.hourlyRate > 0 && costing.hoursPerDay > 0;
    };
    if (extension && !priced()) {
        // An extension week is priced at the type's rates: they are asked for first.
        if (page->m_options.openRates) {
            // Copied into the coroutine, since the original lives in the page's options and would
            // go with the page while its task is still running.
            const auto openRates = page->m_options.openRates;
            co_await openRates(page, roleId, statementId);
        } else {
            co_await runEditRates(page, roleId, statementId);
        }
        // Closing the rates dialog without usable rates ends the edit here. priced() reads through
        // `page` and the session, so it has to stay last in this condition.
        if (!page || !page->m_session || !page->m_session->isEditable() || !priced()) {
            co_return;
        }
    }
    // Found here and not earlier, because a pointer taken before the rates dialog might no longer
    // be valid.
    const LabourRolePlan *role = page->m_session->model().roleById(roleId);
    if (!role) {
        co_return;
    }
    LabourWeekDialogRequest request;
    request.roleName = role->name;
    request.week = week;
    request.start = labourWeekDialogStart(*role, week, page->m_session->calendar(), commercial, statementId, proposal);
    request.extension = extension;
    std::optional<LabourWeekEdit> edit = co_await showLabourWeekDialog(page, std::move(request));
    if (!page || !edit || !page->m_session || !page->m_session->isEditable()) {
        co_return;
    }
    // The dialog is given the type's name but not its id, so the id is filled in here before the
    // edit is applied.
    edit->roleId = roleId;
    if (!commercial) {
        // Runs before the edit is applied, so projectWeeks() still gives the weeks as they were on
        // show. The commercial page leaves this step out.
        keepLabourPlanningWeeks(page->m_session->model(), page->projectWeeks());
    }
    if (applyLabourWeekEdit(page->m_session->model(), *edit, commercial, statementId, extension, proposal)) {
        page->modelChanged();
    }
}

// One PDF at a time: m_pdfBusy is set before the coroutine starts, so a second click finds it set
// and returns. It is cleared at the end of runDownloadPdf().
void ProjectLabourModelPage::downloadOperationsPdf() {
    if (!m_session || !m_session->hasModel() || m_pdfBusy || !m_project.hasValue()) {
        return;
    }
    m_pdfBusy = true;
    refreshPdfButton();
    async::detach(runDownloadPdf(this, m_project.value()), QCoreApplication::instance(), lcLabour);
}

QCoro::Task<> ProjectLabourModelPage::runDownloadPdf(QPointer<ProjectLabourModelPage> page, Project project) {
    try {
        // What is printed is saved first; a failed save says so itself and the PDF goes on.
        const std::shared_ptr<LabourModelSession> session = page->m_session;
        // The local shared_ptr keeps the session alive through the save even if the page closes,
        // and the page is checked straight afterwards.
        co_await session->saveAndWait();
        if (!page) {
            co_return;
        }
        // From here to the next await everything needed from the page is gathered, so the rest can
        // finish without it. Later on the page is used only for messages and its button, each time
        // after a check.
        state::ProviderContainer *container = state::providerContainerOf(page);
        const std::shared_ptr<ProgrammeDefaultsStorage> defaultsStorage =
            container ? container->read(programmeDefaultsStorageProvider) : nullptr;
        SaveLocationChooser choose = portOf(page, pdfSaveLocationPort);
        const std::shared_ptr<ReportExportLog> log = ReportExportLog::over(reportExportRemoteOf(container));
        // A copy, so edits made while the file is being chosen and written don't reach the
        // document.
        const ProjectLabourModel model = page->m_session->model();
        const QList<QDate> weeks = page->projectWeeks();
        const ProgrammeTitleDefaults defaults =
            co_await model_page::titleDefaults(defaultsStorage, project.workspaceId);
        const LabourModelPdfService::Shared shared = co_await LabourModelPdfService::shareOperationsLabourModel(
            std::move(choose), defaults.companyLogoBytes(), defaults.companyName, model, project, weeks);
        if (shared.written) {
            // Only a document someone received is logged.
            PdfReportExport pdf;
            pdf.bytes = shared.bytes;
            pdf.fileName = project.projectName + QStringLiteral("-operational-labour-model.pdf");
            pdf.issuedTo = project.clientName;
            pdf.projectId = project.id;
            // The log refers to the job number, or to the project's name when the number is
            // missing or nothing but spaces.
            const QString job = project.jobNumber.value_or(QString()).trimmed();
            pdf.reference = job.isEmpty() ? project.projectName : job;
            pdf.reportType = QStringLiteral("Operational Labour Model");
            pdf.title = QStringLiteral("Operational Labour Model");
            pdf.workspaceId = project.workspaceId;
            // The export is recorded even if the page has closed by now; only the message depends
            // on it.
            co_await log->record(std::move(pdf));
            if (page) {
                showTransientMessage(page, QStringLiteral("Operational Labour Model PDF created."),
                                     std::chrono::seconds(4));
            }
        }
    } catch (const std::exception &error) {
        if (page) {
            showTransientMessage(page,
                                 QStringLiteral("The Labour Model PDF could not be created. ") + failureMessage(error));
        }
    }
    // Reached after success, after a failure and when no file was written, so the button becomes
    // usable again in each case.
    if (page) {
        page->m_pdfBusy = false;
        page->refreshPdfButton();
    }
}

// The button exists only on the operational page and only once the project is known; in other
// states this returns at once. It stays disabled during a load as well as during an export.
void ProjectLabourModelPage::refreshPdfButton() {
    if (!m_pdf || !m_session) {
        return;
    }
    m_pdf->setText(m_pdfBusy ? QStringLiteral("Preparing PDF…") : QStringLiteral("Download PDF"));
    m_pdf->setEnabled(!m_pdfBusy && !m_session->isLoading());
}

void ProjectLabourModelPage::refreshSaveButton() {
    if (!m_save || !m_session) {
        return;
    }
    const bool loading = m_session->isLoading();
    const bool saving = m_session->isSaving();
    const bool saved = m_session->isSaved();
    // The first state that applies gives the label: a load wins over a save, and a save over the
    // saved state. The button stays enabled when it reads "Saved", as only loading and saving
    // disable it.
    m_save->setText(loading  ? QStringLiteral("Updating\u2026")
                    : saving ? QStringLiteral("Saving\u2026")
                    : saved  ? QStringLiteral("Saved")
                             : QStringLiteral("Save"));
    m_save->setSymbol(saved ? QStringLiteral("cloud_done") : QStringLiteral("cloud_upload"));
    m_save->setEnabled(!saving && !loading);
    // The PDF button also depends on whether the session is loading, so it is brought up to date
    // together with this one.
    refreshPdfButton();
    m_save->setToolTip(saved
                           ? QStringLiteral("Saved securely to Supabase. Linked live CVR labour values are up to date.")
                           : QStringLiteral("Save the Labour Model securely and update its linked live CVR values."));
}

// Wraps a body in the portal frame and makes the page's buttons anew each time, in the order PDF,
// Save, Back. With a project the operational page has all three and the commercial page the last
// two; without a project only Back is there.
QWidget *ProjectLabourModelPage::shell(QWidget *body, const std::optional<Project> &project) {
    const QString base = QStringLiteral("/projects/") + m_options.projectId;
    DesktopPortalShell::Options options;
    options.title =
        m_options.commercial ? QStringLiteral("Commercial Labour Model") : QStringLiteral("Operational Labour Model");
    options.subtitle = !project ? QStringLiteral("Project labour planning")
                                : project->projectName + QStringLiteral(" \u00B7 ") +
                                      (m_options.commercial ? QStringLiteral("price the operational allowance")
                                                            : QStringLiteral("weekly internal site-team allowance"));
    options.currentRoute =
        base + (m_options.commercial ? QStringLiteral("/labour-model/commercial") : QStringLiteral("/labour-model"));
    options.projectId = m_options.projectId;
    if (project) {
        options.projectName = project->projectName;
    }
    options.showProjectSidebar = false;
    // Back leads to the return path if one was given and otherwise to the project's own page. An
    // `onBack` function takes the place of both.
    const QString backTo = m_options.returnPath.value_or(base);
    options.backRoute = backTo;
    if (m_options.backLabel) {
        options.backTooltip = QStringLiteral("Back to ") + m_options.backLabel->toLower();
    }
    if (m_options.onBack) {
        options.onBack = m_options.onBack;
    }

    // The old buttons belong to the frame being replaced. Clearing the pointers first means that a
    // frame without a project leaves them null, and the refresh methods then do nothing.
    m_save = nullptr;
    m_pdf = nullptr;
    if (project && !m_options.commercial) {
        m_pdf = outlinedButton(QStringLiteral("Download PDF"), QStringLiteral("picture_as_pdf"));
        m_pdf->setObjectName(QStringLiteral("labourDownloadPdf"));
        connect(m_pdf, &QPushButton::clicked, this, &ProjectLabourModelPage::downloadOperationsPdf);
        options.actions.append(m_pdf);
    }
    if (project) {
        m_save = primaryButton(QStringLiteral("Save"), QStringLiteral("cloud_upload"));
        m_save->setObjectName(QStringLiteral("labourSave"));
        connect(m_save, &QPushButton::clicked, this, [this] {
            if (m_session) {
                m_session->save(true);
            }
        });
        options.actions.append(m_save);
    }
    auto *back =
        outlinedButton(m_options.backLabel.value_or(QStringLiteral("Project workspace")), QStringLiteral("arrow_back"));
    back->setObjectName(QStringLiteral("labourBack"));
    const std::function<void()> onBack = m_options.onBack;
    // Both values are captured by copy, because they are locals of this function and the click
    // comes after it has returned.
    connect(back, &QPushButton::clicked, this, [onBack, backTo] {
        if (onBack) {
            onBack();
        } else {
            model_page::go(backTo);
        }
    });
    options.actions.append(back);
    return new DesktopPortalShell(options, body);
}

} // namespace pellorin::labour
