/*
 * Draws one project's event register in the portal frame and runs the actions that need a dialog,
 * a confirmation or an export. The constructor builds a first frame at once; attach() later
 * creates the page state and subscribes to it, to the project and to the action items. Updates
 * from these sources end in refreshWorkspace(), which hands the workspace a whole new input of
 * values and callbacks, while the frame itself is rebuilt only when the project's name or load
 * status changes. The longer actions are coroutines: the page or its state can be destroyed while
 * they wait, so they hold QPointers and test them before going on.
 */
#include "features/project_events/presentation/project_delay_log_page.h"

#include "async/detach.h"
#include "core/errors/app_error.h"
#include "core/navigation/app_navigation.h"
#include "core/platform/dialog_result.h"
#include "core/theme/metrics.h"
#include "features/project_events/data/project_events_logging.h"
#include "features/project_events/domain/potential_event_correspondence.h"
#include "features/project_events/presentation/correspondence_library.h"
#include "features/project_events/presentation/delay_log_exports.h"
#include "model/projects/data/projects_providers.h"
#include "model/records/data/project_action_items_providers.h"
#include "shared/kit/buttons.h"
#include "shared/kit/dialog_frame.h"
#include "shared/kit/kit_views.h"
#include "shared/kit/provider_attachment.h"
#include "shared/kit/text_labels.h"
#include "shared/kit/transient_message.h"
#include "shared/portal/desktop_portal_shell.h"
#include "shared/portal/portal_panel.h"
#include "state/container.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace pellorin::project_events {

namespace log_page {
namespace {

const QString title = QStringLiteral("Project Event Register");

void go(const QString &location) {
    if (AppNavigation *navigation = AppNavigation::current()) {
        navigation->go(location);
    }
}

// The dialog's save, given the page's state only while it lives.
QCoro::Task<ProjectActionItem> savePotentialEvent(QPointer<DelayLogPageState> state, ProjectActionItem record,
                                                  bool isNew) {
    // The result has to be a record, so a closed page can only be answered with an exception,
    // which reaches whoever awaits the save.
    if (!state) {
        throw AppError(QStringLiteral("The Project Event Register was closed."));
    }
    co_return co_await state->savePotentialEvent(record, isNew);
}

// The newest copy of the project, else the one the page holds.
QCoro::Task<Project> latestProject(DelayLogServices services, QString projectId, Project fallback) {
    // latestProjectOr takes no separate id, so the id travels inside the fallback. Setting it here
    // makes the page's own project id the one passed on, whatever the carried project held.
    fallback.id = projectId;
    co_return co_await project_events::latestProjectOr(services, fallback);
}

// The standard services need the widget the dialog opens over, so they are filled in here at the
// call. Services already set in the request are replaced.
QCoro::Task<std::optional<EotApplicationResult>> showApplication(QWidget *context, EotApplicationRequest request) {
    request.services = EotApplicationServices::standard(context);
    co_return co_await showEotApplicationDialog(context, std::move(request));
}

} // namespace
} // namespace log_page

// Uses open() rather than exec(), so no nested event loop runs: the coroutine suspends at the
// await and resumes when the dialog has finished. The strings are taken by value because they must
// live as long as the suspended coroutine.
QCoro::Task<bool> confirmDelayRemoval(QWidget *context, QString title, QString message, QString confirmLabel) {
    QPointer<DialogFrame> dialog = new DialogFrame(context, title, 460);
    dialog->setObjectName(QStringLiteral("confirmDelayRemoval"));
    dialog->content()->addWidget(wrappedLabel(message));
    dialog->addRejectButton(QStringLiteral("Cancel"));
    dialog->addAcceptButton(PellorinButton::Kind::destructive, confirmLabel, QStringLiteral("delete"))
        ->setObjectName(QStringLiteral("confirmDelayRemovalButton"));
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
    DialogResult finished(dialog);
    const int result = co_await finished;
    // The dialog can be destroyed while the coroutine is suspended, so the pointer is tested
    // first. deleteLater() leaves the deletion to the event loop, in case the dialog is still
    // running the code that resumed this coroutine.
    if (dialog) {
        dialog->deleteLater();
    }
    co_return result == QDialog::Accepted;
}

ProjectDelayLogPage::ProjectDelayLogPage(Options options, QWidget *parent)
    : ProjectDelayLogPage(std::move(options), Services{}, parent) { }

ProjectDelayLogPage::ProjectDelayLogPage(Options options, Services services, QWidget *parent)
    : QWidget(parent), m_options(std::move(options)), m_services(std::move(services)) {
    setObjectName(QStringLiteral("projectDelayLogPage"));
    // Each empty function is replaced on its own, so a caller can supply one and keep the defaults
    // for the rest. This has to come before attachToProviderScope(), because attach() calls two of
    // them and calling an empty std::function throws.
    if (!m_services.services) {
        m_services.services = delayLogServices;
    }
    if (!m_services.timer) {
        m_services.timer = async::makeSaveTimer;
    }
    if (!m_services.confirm) {
        m_services.confirm = confirmDelayRemoval;
    }
    if (!m_services.application) {
        m_services.application = log_page::showApplication;
    }
    // With a carried project the first frame already shows the workspace instead of the loading
    // view.
    if (m_options.project) {
        m_project = state::AsyncValue<Project>::data(*m_options.project);
    }
    m_host = new QVBoxLayout(this);
    m_host->setContentsMargins(insets::flush);
    // There is no page state yet. The frame copes with that: workspaceInput() returns early with
    // only the project and records, and the register button stays disabled.
    rebuildFrame();
    attachToProviderScope(this, [this](state::ProviderContainer &container) { attach(container); });
}

ProjectDelayLogPage::~ProjectDelayLogPage() {
    if (m_state) {
        // The state is a child of the page and is deleted only after this body, by the base class
        // destructor. Disconnecting before close() keeps signals sent while closing from calling
        // into a page that is being destroyed.
        disconnect(m_state, nullptr, this, nullptr);
        m_state->close(); // a change still waiting is saved by a task of its own
    }
}

void ProjectDelayLogPage::attach(state::ProviderContainer &container) {
    m_state = new DelayLogPageState(m_options.projectId, m_services.services(container), m_services.timer(), this);
    // When no sheet is bound, m_sheet stays empty and the workspace gets no callbacks for creating
    // or opening potential events.
    m_sheet = boundPort(container, earlyWarningNoticeSheetPort);
    // The register button sits in the top bar, outside the workspace input, so it needs its own
    // refresh.
    connect(m_state, &DelayLogPageState::stateChanged, this, [this] {
        refreshWorkspace();
        refreshRegisterButton();
    });
    connect(m_state, &DelayLogPageState::failureReported, this,
            [this](const QString &message) { showTransientMessage(this, message); });
    // A carried project is not subscribed to: the page goes on showing that copy.
    // openPotentialEvent() and openApplication() still ask for the newest project before they open
    // a dialog.
    if (!m_options.project) {
        container.listen(
            projectProvider(m_options.projectId), this,
            [this](const state::AsyncValue<Project> &project) {
                // A failed refresh keeps the project shown.
                if (project.hasValue() || !m_project.hasValue()) {
                    // An update without a value, whether loading or failed, is taken only while
                    // the page has no project yet. So loading followed by an error shows the
                    // error, but a project followed by an error still shows the project.
                    m_project = project;
                }
                rebuildFrame();
            },
            true);
    }
    container.listen(
        projectActionItemsProvider(m_options.projectId), this,
        [this](const state::AsyncValue<QList<ProjectActionItem>> &records) {
            // Kept as an async value, not just a list, so the workspace also receives the loading
            // and error states.
            m_records = records;
            refreshWorkspace();
        },
        true);
    // Started after the connections above because a QCoro task runs at once up to its first
    // suspension, and signals sent in that stretch would otherwise be lost.
    async::detach(m_state->loadState(), m_state.data(), lcProjectEvents);
    // With a carried project the signature has not changed, so this only refreshes the workspace,
    // now with the state behind it.
    rebuildFrame();
}

// Covers what frame() reads from the project, which is its name alone. A project called "error"
// gives "project|error", so the prefix keeps it apart from the failed state's "error".
QString ProjectDelayLogPage::frameSignature() const {
    if (m_project.hasValue()) {
        const Project &project = m_project.value();
        return QStringLiteral("project|") + project.projectName;
    }
    return m_project.hasError() ? QStringLiteral("error") : QStringLiteral("loading");
}

// Swaps the whole frame only when the signature differs. Otherwise the existing widgets stay and
// changes to other project fields reach the workspace through its input.
void ProjectDelayLogPage::rebuildFrame() {
    const QString signature = frameSignature();
    if (m_current && signature == m_frameSignature) {
        refreshWorkspace();
        return;
    }
    m_frameSignature = signature;
    // Remembers the open tab, so a renamed project does not send the user back to the first one.
    // m_tab is left alone when there is no workspace to ask.
    if (m_workspace) {
        m_tab = m_workspace->currentTab();
    }
    QWidget *next = nullptr;
    if (m_project.hasValue()) {
        auto *workspace = new DelayWorkspace;
        workspace->setCurrentTab(m_tab);
        m_workspace = workspace;
        next = frame(workspace, m_project.value(), true);
    } else if (m_project.hasError()) {
        // The old workspace lives on until deleteLater() takes effect, so the QPointer would not
        // be null yet. Clearing it here stops refreshWorkspace() from feeding a workspace that is
        // on its way out.
        m_workspace = nullptr;
        QLabel *message =
            wrappedLabel(QStringLiteral("Unable to load this project. Please go back to the dashboard and reopen it."));
        message->setObjectName(QStringLiteral("delayLogProjectError"));
        next = frame(new PortalPanel(message, insets::panel), std::nullopt, false);
    } else {
        m_workspace = nullptr;
        next = frame(new PellorinLoadingState(QStringLiteral("Loading project event records.")), std::nullopt, false);
    }
    if (m_current) {
        // The old frame may be running the click that led here.
        m_current->hide();
        m_current->deleteLater();
    }
    m_current = next;
    m_host->addWidget(next);
    // While the page is still hidden, the new frame appears together with it. On a visible page it
    // has to be shown here.
    if (isVisible()) {
        next->show();
    }
    // A newly made workspace has no input until this call.
    refreshWorkspace();
}

// The project argument decides the subtitle, the sidebar and the back target. With withActions
// set, the top bar buttons are made as well and m_registerButton moves to the new one.
QWidget *ProjectDelayLogPage::frame(QWidget *body, const std::optional<Project> &project, bool withActions) {
    DesktopPortalShell::Options options;
    options.title = log_page::title;
    if (project) {
        options.subtitle = project->projectName +
                           QStringLiteral(" / Potential events, formal submissions and supporting correspondence");
        options.projectId = m_options.projectId;
        options.projectName = project->projectName;
        options.currentRoute = QStringLiteral("/projects/") + m_options.projectId + QStringLiteral("/delay-log");
    } else {
        // Without a project argument the page is either loading or has failed; m_project tells
        // which.
        options.subtitle = m_project.hasError() ? QStringLiteral("This project could not be loaded.")
                                                : QStringLiteral("Loading project event records.");
        options.showProjectSidebar = false;
        options.currentRoute = QStringLiteral("/projects/") + m_options.projectId + QStringLiteral("/delay-log");
    }
    // The return path counts only once the project is shown. A loading or failed page goes back to
    // the dashboard, which is also where the error text sends the user.
    if (project && m_options.returnPath) {
        options.backRoute = *m_options.returnPath;
        options.backTooltip = QStringLiteral("Back to delay breakdown");
    } else {
        options.backRoute = QStringLiteral("/dashboard");
    }
    if (withActions) {
        auto *registerPdf = new PellorinButton(PellorinButton::Kind::outlined, QStringLiteral("Project Event PDF"),
                                               QStringLiteral("picture_as_pdf"));
        registerPdf->setObjectName(QStringLiteral("delayLogRegisterPdf"));
        QPointer<ProjectDelayLogPage> self(this);
        connect(registerPdf, &QPushButton::clicked, this, [self] {
            if (self) {
                async::detach(self->exportProjectEventRegister(), self.data(), lcProjectEvents);
            }
        });
        m_registerButton = registerPdf;
        // The frame can be rebuilt while a report is being created, so the new button takes on the
        // current state at once instead of waiting for the next signal.
        refreshRegisterButton();
        options.actions << registerPdf;
        auto *overview = new PellorinButton(PellorinButton::Kind::outlined, QStringLiteral("Project overview"),
                                            QStringLiteral("arrow_back"));
        overview->setObjectName(QStringLiteral("delayLogProjectOverview"));
        const QString route = QStringLiteral("/projects/") + m_options.projectId;
        connect(overview, &QPushButton::clicked, this, [route] { log_page::go(route); });
        options.actions << overview;
    }
    return new DesktopPortalShell(options, body);
}

// Before attach() the button shows its normal text but is disabled. While a report is built it
// reads "Creating report..." and is disabled too, so a second click cannot start another.
void ProjectDelayLogPage::refreshRegisterButton() {
    if (!m_registerButton) {
        return;
    }
    const bool building = m_state && m_state->isBuildingRegisterPdf();
    m_registerButton->setText(building ? QStringLiteral("Creating report...") : QStringLiteral("Project Event PDF"));
    m_registerButton->setEnabled(m_state && !building);
}

// Builds a full snapshot each time, so a callback set in an earlier input disappears when its
// condition no longer holds. The conditions differ by group: exports need a project, changes to
// submissions need a document that can be changed, and opening a potential event needs the sheet.
// The callbacks hold the page weakly and do nothing once it is gone.
DelayWorkspaceInput ProjectDelayLogPage::workspaceInput() {
    DelayWorkspaceInput input;
    input.project = m_project.hasValue() ? std::optional<Project>(m_project.value()) : std::nullopt;
    input.records = m_records;
    if (!m_state) {
        return input;
    }
    const DelayLogPageState &page = *m_state;
    input.document = page.document();
    input.linkedItems = page.linkedItems();
    input.visibleSignals = page.visibleSignals();
    input.showProgrammeChanges = page.showProgrammeChanges();
    input.programmeMovementCount = page.programmeMovementCount();
    const std::optional<DelayEotEvent> selected = page.selectedEvent();
    input.selectedEventId = selected ? std::optional<QString>(selected->id) : std::nullopt;
    input.loading = page.isLoading();
    input.openingPotentialEvent = page.isOpeningPotentialEvent();
    input.reprintingRecordId = page.reprintingRecordId();
    // The state of the document is not judged while it loads. An unreadable document takes
    // precedence over a read-only one, so at most one notice is shown.
    if (!page.isLoading() && page.documentUnreadable()) {
        input.documentNotice = delay_log_messages::unreadable;
    } else if (!page.isLoading() && !page.mayWriteDocument()) {
        input.documentNotice = delay_log_messages::readOnly;
    }
    QPointer<ProjectDelayLogPage> self(this);
    input.selectEvent = [self](QString id) {
        if (self && self->m_state) {
            self->m_state->selectEvent(id);
        }
    };
    input.openSubmissionPdfs = [self](QString id) {
        if (self) {
            async::detach(self->openSubmissionCorrespondence(id), self.data(), lcProjectEvents);
        }
    };
    input.toggleProgrammeChanges = [self] {
        if (self && self->m_state) {
            self->m_state->toggleProgrammeChanges();
        }
    };
    const std::optional<Project> project = input.project;
    // These callbacks keep a copy of the project as it is now. A project update runs
    // rebuildFrame(), which refreshes the workspace in either case, so the copies are replaced
    // along with the view.
    if (project) {
        input.exportSubmissionRecord = [self, project](QString id) {
            if (self && self->m_state) {
                async::detach(project_events::exportFormalSubmissionRecord(self->m_state, *project, id),
                              self->m_state.data(), lcProjectEvents);
            }
        };
        // With nothing to export the callback stays empty.
        if (page.hasExportContent()) {
            input.exportCsv = [self, project] {
                if (self && self->m_state) {
                    async::detach(project_events::exportCsv(self->m_state, *project), self->m_state.data(),
                                  lcProjectEvents);
                }
            };
        }
        input.reprintPotentialEvent = [self, project](ProjectActionItem record) {
            if (self && self->m_state) {
                async::detach(project_events::reprintPotentialEventRecord(self->m_state, *project, record),
                              self->m_state.data(), lcProjectEvents);
            }
        };
    }
    // The submission dialog needs a project to work on as well as a document that can be changed.
    // openApplication() tests both again, since either may differ by the time of the click.
    if (page.canChangeDocument() && project) {
        input.newSubmission = [self] {
            if (self) {
                async::detach(self->openApplication(std::nullopt), self.data(), lcProjectEvents);
            }
        };
        input.openSubmission = [self](QString id) {
            if (self) {
                async::detach(self->openApplication(id), self.data(), lcProjectEvents);
            }
        };
    }
    if (page.canChangeDocument()) {
        input.addSignal = [self](PotentialDelaySignal signal) {
            if (self && self->m_state) {
                self->m_state->addEventFromSignal(signal);
            }
        };
        input.dismissSignal = [self](PotentialDelaySignal signal) {
            if (self && self->m_state) {
                self->m_state->dismissSignal(signal);
            }
        };
        input.setSubmissionStatus = [self](QString id, QString status) {
            if (self && self->m_state) {
                self->m_state->updateFormalSubmissionStatus(id, status);
            }
        };
        // Deletion goes through the page, not straight to the state, because the user is asked
        // first.
        input.deleteSubmission = [self](QString id) {
            if (self) {
                async::detach(self->confirmDeleteEvent(id), self.data(), lcProjectEvents);
            }
        };
    }
    // Potential events are project records, not the document: they stay usable whatever the
    // document allows.
    if (m_sheet) {
        input.newPotentialEvent = [self] {
            if (self) {
                async::detach(self->openPotentialEvent(std::nullopt), self.data(), lcProjectEvents);
            }
        };
        input.openPotentialEvent = [self](ProjectActionItem record) {
            if (self) {
                async::detach(self->openPotentialEvent(record), self.data(), lcProjectEvents);
            }
        };
    }
    // Deleting, changing the status and showing the PDFs do not use the sheet, so they are set
    // without it.
    input.deletePotentialEvent = [self](ProjectActionItem record) {
        if (self) {
            async::detach(self->confirmDeletePotentialEvent(record), self.data(), lcProjectEvents);
        }
    };
    input.setPotentialEventStatus = [self](ProjectActionItem record, QString status) {
        if (self && self->m_state) {
            async::detach(self->m_state->updatePotentialEventStatus(record, status), self->m_state.data(),
                          lcProjectEvents);
        }
    };
    input.openPotentialEventPdfs = [self](ProjectActionItem record) {
        if (self) {
            self->openPotentialEventCorrespondence(record);
        }
    };
    return input;
}

// Does nothing while the page shows its loading or error view, so it can be called at any time.
// rebuildFrame() fills the workspace once there is one.
void ProjectDelayLogPage::refreshWorkspace() {
    if (m_workspace) {
        m_workspace->setInput(workspaceInput());
    }
}

// Fetches fresh project data, records and title defaults, shows the sheet over the page and then
// refreshes the state. A missing record means a new potential event.
QCoro::Task<> ProjectDelayLogPage::openPotentialEvent(std::optional<ProjectActionItem> record) {
    if (!m_state || !m_sheet || !m_project.hasValue()) {
        co_return;
    }
    QPointer<DelayLogPageState> state = m_state;
    // A refusal here returns without the matching endOpeningPotentialEvent(), which belongs to the
    // call that was accepted.
    if (!state->beginOpeningPotentialEvent()) {
        co_return;
    }
    auto guard = QPointer<ProjectDelayLogPage>(this);
    // The services, the id and the sheet are copied into the coroutine, because the page's members
    // must not be read after an await unless the page is known to be alive.
    const DelayLogServices services = state->services();
    const QString projectId = m_options.projectId;
    const EarlyWarningNoticeSheet sheet = *m_sheet;
    const bool isNew = !record.has_value();
    try {
        // The project comes first because the title defaults are looked up by its workspace id.
        // When services.currentRecords is empty, the sheet gets an empty record list.
        const Project project = co_await log_page::latestProject(services, projectId, m_project.value());
        QList<ProjectActionItem> records;
        if (services.currentRecords) {
            records = co_await services.currentRecords(projectId);
        }
        const ProgrammeTitleDefaults defaults = co_await project_events::titleDefaultsOr(services, project.workspaceId);
        // From here the page serves as the sheet's parent, so it has to be alive.
        if (!guard || !state) {
            co_return;
        }
        EarlyWarningNoticeRequest request;
        request.records = records;
        request.project = project;
        request.titleDefaults = defaults;
        request.initialItem = record;
        // The sheet calls this while it is still open. It holds the state weakly, and
        // savePotentialEvent throws if the state has gone.
        request.save = [state, isNew](ProjectActionItem built) {
            return log_page::savePotentialEvent(state, built, isNew);
        };
        co_await sheet(this, request);
        if (!guard || !state) {
            co_return;
        }
        // Runs however the sheet was closed, since its result is not looked at.
        co_await state->refreshAfterPotentialEventChange();
    } catch (const std::exception &error) {
        if (guard && state) {
            state->reportFailure(delay_log_messages::openFailed + failureMessage(error));
        }
    }
    // Reached after success and after a caught error alike, so the opening flag is released
    // whenever the page and state still exist. The early returns inside the try happen only when
    // one of them is gone.
    if (guard && state) {
        state->endOpeningPotentialEvent();
    }
}

QCoro::Task<> ProjectDelayLogPage::confirmDeleteEvent(QString eventId) {
    if (!m_state) {
        co_return;
    }
    QString reference;
    // The reference is only for the wording of the question; the deletion itself goes by id.
    for (const DelayEotEvent &event : m_state->document().events) {
        if (event.id == eventId) {
            reference = event.reference;
        }
    }
    auto guard = QPointer<ProjectDelayLogPage>(this);
    // Copied out of the page: if the page is destroyed while the question is open, its m_services
    // goes too, and the function being awaited must outlive that.
    const auto confirm = m_services.confirm;
    const QString message = QStringLiteral("This removes ") + reference +
                            QStringLiteral(" and its uploaded correspondence from the Project Event Register. Anything "
                                           "already sent to the client will not be recalled.");
    const bool confirmed = co_await confirm(this, QStringLiteral("Delete formal submission?"), message,
                                            QStringLiteral("Delete submission"));
    // The order matters: m_state is a member, so the guard has to be tested before it is read.
    if (!confirmed || !guard || !m_state) {
        co_return;
    }
    QPointer<DelayLogPageState> state = m_state;
    co_await state->deleteEvent(eventId);
}

// The record is taken by value, so the one named in the question is the one deleted, even if the
// list is refreshed meanwhile.
QCoro::Task<> ProjectDelayLogPage::confirmDeletePotentialEvent(ProjectActionItem record) {
    auto guard = QPointer<ProjectDelayLogPage>(this);
    const auto confirm = m_services.confirm;
    const QString message =
        QStringLiteral("This removes ") + record.displayReference() +
        QStringLiteral(" from the Project Event Register. Any correspondence already sent to the client will not be "
                       "recalled.");
    const bool confirmed =
        co_await confirm(this, QStringLiteral("Delete potential event?"), message, QStringLiteral("Delete event"));
    if (!confirmed || !guard || !m_state) {
        co_return;
    }
    QPointer<DelayLogPageState> state = m_state;
    co_await state->deletePotentialEvent(record);
}

QCoro::Task<> ProjectDelayLogPage::openSubmissionCorrespondence(QString eventId) {
    if (!m_state) {
        co_return;
    }
    auto guard = QPointer<ProjectDelayLogPage>(this);
    QPointer<DelayLogPageState> state = m_state;
    try {
        co_await state->saveNow();
    } catch (const std::exception &error) {
        // The correspondence is stored apart from the document: it still opens.
        qCWarning(lcProjectEvents) << "Saving before opening correspondence failed:" << failureMessage(error);
    }
    // Saving can take a while, and the user may have left the page by then; a library dialog
    // should not open over another one.
    if (!guard || !state || !isVisible()) {
        co_return;
    }
    // The event is looked up after the save, so its attachments are current. If it was deleted
    // meanwhile, nothing opens.
    for (const DelayEotEvent &event : state->document().events) {
        if (event.id == eventId) {
            showCorrespondenceLibrary(
                this, event.attachments, QStringLiteral("No PDF correspondence has been uploaded for this submission."),
                event.reference, CorrespondenceLibraryServices::standard(this, m_options.projectId));
            co_return;
        }
    }
}

// Runs the dialog on a copy or a draft, stores the result through the state and last deletes files
// that no event names any more. Cancelling the dialog leaves the register's events unchanged.
QCoro::Task<> ProjectDelayLogPage::openApplication(std::optional<QString> eventId) {
    if (!m_state || !m_project.hasValue() || !m_state->canChangeDocument()) {
        co_return;
    }
    auto guard = QPointer<ProjectDelayLogPage>(this);
    QPointer<DelayLogPageState> state = m_state;
    const DelayLogServices services = state->services();
    const auto application = m_services.application;
    const Project project = co_await log_page::latestProject(services, m_options.projectId, m_project.value());
    if (!guard || !state) {
        co_return;
    }
    EotApplicationRequest request;
    request.project = project;
    request.isNew = !eventId.has_value();
    if (eventId) {
        std::optional<DelayEotEvent> stored;
        for (const DelayEotEvent &event : state->document().events) {
            if (event.id == *eventId) {
                stored = event;
            }
        }
        // The event may have been removed while the project was being fetched.
        if (!stored) {
            co_return;
        }
        state->selectEvent(*eventId);
        // The dialog edits a copy made through the stored form, never the register's own event.
        request.event = DelayEotEvent::fromJson(stored->toJson().toJsonObject(), services.now());
    } else {
        // The draft joins the register only through addEvent() below, after the dialog has
        // returned a result.
        request.event = state->newEventDraft();
    }
    const std::optional<EotApplicationResult> result = co_await application(this, request);
    if (!result || !guard || !state) {
        co_return;
    }
    // The state can turn the change down. The removed files are then kept, because the stored
    // event may still name them.
    const bool stored = eventId ? state->replaceEvent(result->event) : state->addEvent(result->event);
    if (!stored) {
        co_return;
    }
    // Files taken off the submission go once the saved event, which no longer names them, is kept.
    QStringList unused;
    // All events are searched, not just the saved one, because another may name the same file.
    // With a.pdf and b.pdf taken off and b.pdf still attached elsewhere, only a.pdf is deleted.
    for (const QString &path : result->removedPaths) {
        bool named = false;
        for (const DelayEotEvent &event : state->document().events) {
            for (const ProjectEventAttachment &attachment : event.attachments) {
                named = named || attachment.storagePath == path;
            }
        }
        if (!named) {
            unused << path;
        }
    }
    if (unused.isEmpty()) {
        co_return;
    }
    // Copied before the awaits below, after which the page may be gone; the rest uses local values
    // only.
    const QString projectId = m_options.projectId;
    try {
        // If this save throws, the deletion is skipped, so the stored document is not left naming
        // a file that has been deleted.
        co_await state->saveNow();
        if (services.deleteFiles) {
            co_await services.deleteFiles(unused, projectId);
        }
    } catch (const std::exception &error) {
        // Best effort: the event no longer names the file.
        qCWarning(lcProjectEvents) << "Removing correspondence taken off a submission failed:" << failureMessage(error);
    }
}

QCoro::Task<> ProjectDelayLogPage::exportProjectEventRegister() {
    if (!m_state || !m_project.hasValue()) {
        co_return;
    }
    // The namespace is needed: unqualified, the name would find this member function instead of
    // the free one.
    co_await project_events::exportProjectEventRegister(m_state, m_project.value());
}

// No save comes first, unlike for submissions: the attachments are read from the record itself and
// not from the register's document.
void ProjectDelayLogPage::openPotentialEventCorrespondence(const ProjectActionItem &record) {
    showCorrespondenceLibrary(this, potentialEventAttachments(record),
                              QStringLiteral("No PDF correspondence has been uploaded for this potential event."),
                              record.displayReference(),
                              CorrespondenceLibraryServices::standard(this, m_options.projectId));
}

} // namespace pellorin::project_events
