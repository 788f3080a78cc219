/*
 * Carries the user through three flows: starting a new project, moving a project to another status
 * and adding to a lead's action journal. Each is a coroutine that opens a dialog, waits for the
 * answer and acts on it; the last two read and write through a bundle of functions whose standard
 * versions look up the provider container above a widget. Page and dialog are held as QPointer
 * because either can be destroyed during a wait, so they are tested again before use. Choosers
 * pass their answer back through a shared optional that stays empty on cancel. In the status flow,
 * evidence is stored before the status changes, and a failure in a later step undoes what was
 * stored.
 */
#include "features/dashboard/presentation/dashboard_project_flows.h"

#include "core/errors/app_error.h"
#include "core/session/auth_state.h"
#include "core/theme/pellorin_theme.h"
#include "core/values/json_text_writer.h"
#include "features/dashboard/data/dashboard_logging.h"
#include "features/dashboard/data/dashboard_page_data.h"
#include "features/dashboard/data/feature_summary_loader.h"
#include "features/dashboard/presentation/dashboard_page.h"
#include "features/dashboard/presentation/dashboard_page_views.h"
#include "features/preconstruction/presentation/lead_action_dialog.h"
#include "model/preconstruction/data/preconstruction_providers.h"
#include "model/projects/data/project_data_providers.h"
#include "model/projects/data/projects_providers.h"
#include "model/projects/domain/project_status.h"
#include "shared/kit/dialog_frame.h"
#include "core/platform/dialog_result.h"
#include "shared/kit/material_symbols.h"
#include "shared/kit/text_labels.h"
#include "shared/portal/portal_theme.h"
#include "state/container.h"
#include "state/notifier_provider.h"
#include "state/provider_scope.h"

#include <QApplication>
#include <QBoxLayout>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include "core/theme/metrics.h"

namespace pellorin::dashboard {

namespace project_flows {
namespace {

// Finds the container by walking from the widget at the moment of the call. A destroyed widget and
// a widget with no container end the same way, in an AppError with the no-backend text, so callers
// get a usable reference or an exception. The reference is borrowed, not owned.
state::ProviderContainer &containerAbove(const QPointer<QWidget> &context) {
    state::ProviderContainer *container = context ? state::providerContainerOf(context) : nullptr;
    if (!container) {
        throw AppError(QString::fromUtf8(noBackendMessage));
    }
    return *container;
}

// Turns a provider that yields a null repository into the same AppError as a missing container, so
// callers can use the result without a test of their own. Holding the returned shared pointer in a
// coroutine keeps the repository alive across its waits.
std::shared_ptr<PreconstructionRepository> preconstructionAbove(const QPointer<QWidget> &context) {
    auto repository = containerAbove(context).read(preconstructionRepositoryProvider);
    if (!repository) {
        throw AppError(QString::fromUtf8(noBackendMessage));
    }
    return repository;
}

// The parameters are taken by value because they must live in the coroutine frame; a reference
// could dangle once the task suspends. An error thrown by the lookup is stored in the task and
// comes out where the caller awaits it.
QCoro::Task<std::optional<QString>> loadWorkflowAbove(QPointer<QWidget> context, QString projectId) {
    const std::shared_ptr<DefectsWorkflowStorage> storage =
        containerAbove(context).read(defectsWorkflowStorageProvider);
    co_return co_await storage->loadDefectsWorkflowJson(projectId);
}

// The null test here gives a missing repository the same AppError as a missing container, which
// the status flow then treats like any failed write and rolls back.
QCoro::Task<> updateStatusAbove(QPointer<QWidget> context, QString projectId, ProjectStatus status) {
    const std::shared_ptr<ProjectsRepository> repository = containerAbove(context).read(projectsRepositoryProvider);
    if (!repository) {
        throw AppError(QString::fromUtf8(noBackendMessage));
    }
    co_await repository->updateStatus(projectId, status);
}

QCoro::Task<QList<LeadActionJournalEntry>> fetchJournalAbove(QPointer<QWidget> context, QString leadId) {
    const auto repository = preconstructionAbove(context);
    co_return co_await repository->listLeadActionJournal(leadId);
}

QCoro::Task<LeadActionJournalEntry> addEntryAbove(QPointer<QWidget> context,
                                                  preconstruction::pipeline_follow_up::LeadActionUpdate update,
                                                  QString leadId, QString workspaceId) {
    const auto repository = preconstructionAbove(context);
    // A follow-up is chosen as a date but stored as a moment, so it becomes midnight at the start
    // of that day in local time. Without a date the optional stays empty and the entry has no
    // follow-up.
    std::optional<QDateTime> followUp;
    if (update.nextFollowUp) {
        followUp = QDateTime(*update.nextFollowUp, QTime(0, 0), Qt::LocalTime);
    }
    co_return co_await repository->addLeadActionJournalEntry(update.contacted, followUp, leadId, update.summary,
                                                             workspaceId, update.contactName);
}

QCoro::Task<> storeJournalAbove(QPointer<QWidget> context, LeadJournalMap journal) {
    state::ProviderContainer &container = containerAbove(context);
    // The journal in memory is replaced before the write is awaited, so readers of the provider
    // see the new entry at once. If the write throws, memory already holds the new journal and the
    // error goes on to the caller.
    state::notifierOf(container, leadActionJournalProvider).replace(journal);
    co_await persistLeadActionJournal(journal);
}

// A row of a chooser: a leading mark, the texts and a trailing mark; a click answers `done`.
class ChooserRow : public QFrame {
public:
    // Built without a parent: the layout that receives the row gives it one, and the row's own
    // layout does the same for `lead` and `trail`. An empty description adds no label, and a null
    // `trail` leaves the end of the row bare.
    ChooserRow(QWidget *lead, const QString &title, const QString &description, QWidget *trail, QColor border,
               std::function<void()> done)
        : m_border(border), m_done(std::move(done)) {
        setCursor(Qt::PointingHandCursor);
        // Lets the row take focus by Tab as well as by click; without focus the key handler below
        // would get no events.
        setFocusPolicy(Qt::StrongFocus);
        // The visible title is a child label, so the row itself needs a name for screen readers.
        setAccessibleName(title);
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(insets::row);
        layout->setSpacing(space::items);
        layout->addWidget(lead, 0, Qt::AlignVCenter);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(space::hairline);
        QLabel *titleLabel = headingLabel(title);
        titleLabel->setObjectName(QStringLiteral("chooserTitle"));
        texts->addWidget(titleLabel);
        if (!description.isEmpty()) {
            QLabel *note = roleLabel(description, QStringLiteral("muted"));
            note->setObjectName(QStringLiteral("chooserDescription"));
            texts->addWidget(note);
        }
        layout->addLayout(texts, 1);
        if (trail) {
            layout->addWidget(trail, 0, Qt::AlignVCenter);
        }
    }
    void choose() { m_done(); }

protected:
    void mouseReleaseEvent(QMouseEvent *) override { choose(); }
    void keyPressEvent(QKeyEvent *event) override {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
            choose();
            return;
        }
        // Other keys go to the base class, which ignores them so that they travel on to the parent
        // widgets. Swallowing them here would stop keys meant for the dialog.
        QFrame::keyPressEvent(event);
    }
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(m_border, 1.5));
        painter.setBrush(Qt::NoBrush);
        // The inset keeps the whole stroke inside the widget. A pen 1.5 wide reaches 0.75 to
        // either side of its path, so on a row 400 wide the path runs from 1 to 399 and the ink
        // from 0.25 to 399.75; without the inset the outer half would be clipped.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 10, 10);
    }

private:
    QColor m_border;
    std::function<void()> m_done;
};

QLabel *chooserSymbol(const QString &symbol, const QColor &colour, int size) {
    auto *label = new QLabel;
    label->setPixmap(materialPixmap(symbol, colour, size));
    label->setFixedSize(size, size);
    return label;
}

// A dot in the status colour.
class StatusDot : public QWidget {
public:
    explicit StatusDot(QColor colour) : m_colour(colour) { setFixedSize(14, 14); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_colour);
        // The inset of 1 on each side turns the fixed 14 by 14 widget into a circle 12 across,
        // with room left for the smoothed edge.
        painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }

private:
    QColor m_colour;
};

// Opens the dialog, suspends until it finishes and returns what the rows wrote into `answer`. The
// choice travels in `answer` and not in the dialog's result, so Cancel, which writes nothing,
// yields nullopt. The shared pointer is held by both the row callbacks and this coroutine, so the
// value outlives the dialog.
template<typename T>
QCoro::Task<std::optional<T>> runChooser(QPointer<DialogFrame> dialog, std::shared_ptr<std::optional<T>> answer) {
    // Set up before open(), so the wait is already tied to the dialog when it appears.
    DialogResult finished(dialog);
    dialog->open();
    co_await finished;
    // The dialog may have gone with its parent during the wait, in which case there is nothing
    // left to free. Otherwise deletion is put off to the event loop, because this code can resume
    // while one of the dialog's own handlers is still on the stack.
    if (dialog) {
        dialog->deleteLater();
    }
    co_return std::optional<T>(*answer);
}

} // namespace
} // namespace project_flows

namespace new_project {

// The order of the rows matters as well as their content: the three pipeline destinations must
// stay first, because the short list is made by cutting the full one.
QList<DestinationRow> destinationRows(bool preconstructionOnly) {
    QList<DestinationRow> rows{
        {NewProjectDestination::lead, QStringLiteral("Lead"),
         QStringLiteral("Record the lead essentials; value and tender date are optional"), QStringLiteral("insights")},
        {NewProjectDestination::tendering, QStringLiteral("Tendering"),
         QStringLiteral("A live tender being priced and prepared"), QStringLiteral("calculate")},
        {NewProjectDestination::tenderSubmitted, QStringLiteral("Tender submitted"),
         QStringLiteral("Returned to the client and awaiting a decision"), QStringLiteral("send")},
        {NewProjectDestination::preStart, QStringLiteral("Pre-start"),
         QStringLiteral("Secured work preparing to start on site"), QStringLiteral("flag")},
        {NewProjectDestination::active, QStringLiteral("Active"), QStringLiteral("A project already live on site"),
         QStringLiteral("play_arrow")},
        {NewProjectDestination::defects, QStringLiteral("Defects"),
         QStringLiteral("A handed-over project in its defects period"), QStringLiteral("engineering")},
        {NewProjectDestination::completed, QStringLiteral("Completed"),
         QStringLiteral("A finished project for the historical record"), QStringLiteral("check_circle")}};
    if (preconstructionOnly) {
        // Keeps lead, tendering and tender submitted out of the seven rows. A pipeline destination
        // added further down would be cut off here, and a delivery one placed among the first
        // three would be offered to members limited to preconstruction.
        rows.resize(3);
    }
    return rows;
}

// Gives the page that handles a destination, or nullopt when the project form does. This and
// `initialStatus` split the destinations between them: openProjectForm dereferences the status for
// whatever has no route here, so a new destination needs an entry in one of the two.
std::optional<QString> pipelineRoute(NewProjectDestination destination) {
    switch (destination) {
    case NewProjectDestination::lead: return QStringLiteral("/pre-construction?section=leads&add=lead");
    case NewProjectDestination::tendering: return QStringLiteral("/pre-construction?add=tendering");
    case NewProjectDestination::tenderSubmitted: return QStringLiteral("/pre-construction?add=submitted");
    default: return std::nullopt;
    }
}

// The status a new project starts with, for the four destinations that go through the project
// form. Pre-start, for example, has no pipeline route and maps to `planned`, while lead has a
// route and gives nullopt here.
std::optional<ProjectStatus> initialStatus(NewProjectDestination destination) {
    switch (destination) {
    case NewProjectDestination::preStart: return ProjectStatus::planned;
    case NewProjectDestination::active: return ProjectStatus::active;
    case NewProjectDestination::defects: return ProjectStatus::defectsPeriod;
    case NewProjectDestination::completed: return ProjectStatus::completed;
    default: return std::nullopt;
    }
}

} // namespace new_project

// `context` is a raw pointer, which works because a QCoro task runs at once up to its first
// suspension, and the pointer is used only to construct the dialog before that. Afterwards the
// dialog is reached through its QPointer.
QCoro::Task<std::optional<NewProjectDestination>> selectNewProjectDestination(QWidget *context,
                                                                              bool preconstructionOnly) {
    QPointer<DialogFrame> dialog = new DialogFrame(context, QStringLiteral("Where should this project start?"), 560);
    dialog->setObjectName(QStringLiteral("newProjectDestinationDialog"));
    PellorinTheme::applyTo(dialog, PellorinTheme::light());
    auto answer = std::make_shared<std::optional<NewProjectDestination>>();
    dialog->content()->addWidget(wrappedLabel(QStringLiteral(
        "Choose its current workflow position. Pellorin will open the right setup and place it in the correct "
        "dashboard list.")));
    const QColor ink = PellorinTheme::light().onSurface;
    const QColor muted = PellorinTheme::light().mutedText;
    for (const new_project::DestinationRow &row : new_project::destinationRows(preconstructionOnly)) {
        const QPointer<DialogFrame> guard(dialog);
        // Copied out of the loop's row, since the callback runs long after the list of rows is
        // gone.
        const NewProjectDestination value = row.destination;
        auto *line =
            new project_flows::ChooserRow(project_flows::chooserSymbol(row.symbol, ink, 24), row.label, row.description,
                                          project_flows::chooserSymbol(QStringLiteral("arrow_forward"), muted, 20),
                                          muted.lighter(160), [guard, answer, value] {
                                              *answer = value;
                                              // The answer is written just before this, and that
                                              // order must hold: accept() ends the wait in
                                              // runChooser, which then reads it. The guard covers
                                              // a dialog that has already been destroyed.
                                              if (guard) {
                                                  guard->accept();
                                              }
                                          });
        line->setObjectName(QStringLiteral("destinationRow"));
        dialog->content()->addWidget(line);
    }
    dialog->addRejectButton(QStringLiteral("Cancel"));
    co_return co_await project_flows::runChooser<NewProjectDestination>(dialog, answer);
}

// Lists the statuses with the current one ticked and outlined in its own colour. The current row
// can still be chosen and then returns the same status, which changeProjectStatus treats as no
// change.
QCoro::Task<std::optional<ProjectStatus>> showProjectStatusChooser(QWidget *context, ProjectStatus current) {
    QPointer<DialogFrame> dialog = new DialogFrame(context, QStringLiteral("Change project status"), 420);
    dialog->setObjectName(QStringLiteral("projectStatusChooser"));
    PellorinTheme::applyTo(dialog, PellorinTheme::light());
    auto answer = std::make_shared<std::optional<ProjectStatus>>();
    const QColor neutral = PellorinTheme::light().mutedText.lighter(160);
    for (const ProjectStatus status : allProjectStatuses) {
        const QPointer<DialogFrame> guard(dialog);
        const QColor colour = projectstatus::color(status);
        const bool chosen = status == current;
        auto *line = new project_flows::ChooserRow(
            new project_flows::StatusDot(colour), projectstatus::label(status), QString(),
            chosen ? project_flows::chooserSymbol(QStringLiteral("check"), colour, 20) : nullptr,
            chosen ? colour : neutral, [guard, answer, status] {
                *answer = status;
                if (guard) {
                    guard->accept();
                }
            });
        line->setObjectName(chosen ? QStringLiteral("currentStatusRow") : QStringLiteral("statusRow"));
        dialog->content()->addWidget(line);
    }
    dialog->addRejectButton(QStringLiteral("Cancel"));
    co_return co_await project_flows::runChooser<ProjectStatus>(dialog, answer);
}

// Builds the bundle used by the status and journal flows. The callbacks keep a QPointer to
// `context` and look the container up on each call, so the bundle can outlive the widget; a status
// or repository call made after that throws an AppError. The dialog callbacks take their parent as
// an argument instead.
DashboardProjectFlowServices DashboardProjectFlowServices::standard(QWidget *context) {
    const QPointer<QWidget> scope(context);
    DashboardProjectFlowServices services;
    services.chooseStatus = [](QWidget *on, Project project) { return showProjectStatusChooser(on, project.status); };
    services.chooseEvidence = [](QWidget *on, Project project) {
        return project_records::showCompletionEvidenceDialog(on, project);
    };
    services.files = project_records::DefectsWorkflowServices::standard(context);
    services.loadWorkflow = [scope](QString projectId) { return project_flows::loadWorkflowAbove(scope, projectId); };
    services.updateStatus = [scope](QString projectId, ProjectStatus status) {
        return project_flows::updateStatusAbove(scope, projectId, status);
    };
    // Unlike the repository calls, a missing container gives an empty journal here and no
    // exception, so a lead then simply has no locally known entries.
    services.journal = [scope]() {
        state::ProviderContainer *container = scope ? state::providerContainerOf(scope) : nullptr;
        return container ? container->read(leadActionJournalProvider) : LeadJournalMap();
    };
    services.fetchJournal = [scope](QString leadId) { return project_flows::fetchJournalAbove(scope, leadId); };
    services.askLeadAction = [](QWidget *on, PotentialLeadSummary lead, QList<LeadActionJournalEntry> journal) {
        return preconstruction::showLeadActionUpdateDialog(on, lead, journal);
    };
    services.addJournalEntry = [scope](preconstruction::pipeline_follow_up::LeadActionUpdate update, QString leadId,
                                       QString workspaceId) {
        return project_flows::addEntryAbove(scope, update, leadId, workspaceId);
    };
    services.storeJournal = [scope](LeadJournalMap journal) {
        return project_flows::storeJournalAbove(scope, journal);
    };
    // The clock is part of the bundle so that the times stamped on documents and preview entries
    // can be controlled by whoever supplies it.
    services.now = [] { return QDateTime::currentDateTimeUtc(); };
    return services;
}

// Prefers the snapshot's own workspace and falls back to the first loaded project that names one.
// Trimming serves only to skip blank ids; the id is returned as stored. With projects holding no
// id, two spaces and then "w7", the result is "w7". Projects that have not loaded count as an
// empty list.
std::optional<QString> cachedWorkspaceId(const DashboardPageSnapshot &snapshot) {
    if (const std::optional<QString> id = snapshot.workspaceId()) {
        return id;
    }
    for (const Project &project : snapshot.projects.valueOr({})) {
        if (project.workspaceId && !project.workspaceId->trimmed().isEmpty()) {
            return project.workspaceId;
        }
    }
    return std::nullopt;
}

QCoro::Task<> openProjectForm(QPointer<DashboardPage> page) {
    // The flag stops a second form from being opened while one is still in progress.
    if (!page || page->isOpeningProjectForm()) {
        co_return;
    }
    const DashboardPageSnapshot snapshot = page->currentSnapshot();
    const std::optional<WorkspaceMember> member = snapshot.memberValue();
    const bool supportView = page->flags().supportView;
    if (!supportView && !(member && member->canManagePreconstruction())) {
        page->showMessage(QString::fromUtf8(new_project::refusedMessage));
        co_return;
    }
    // Outside support view the test above has already established that `member` holds a value,
    // which this dereference depends on. In support view the expression stops before reaching it,
    // and the full list is offered.
    const bool preconstructionOnly = !supportView && !member->isManager();
    const DashboardPagePorts ports = page->ports();
    auto choose = ports.chooseNewProjectDestination ? ports.chooseNewProjectDestination(page, preconstructionOnly)
                                                    : selectNewProjectDestination(page, preconstructionOnly);
    const std::optional<NewProjectDestination> destination = co_await std::move(choose);
    if (!destination || !page) {
        co_return;
    }
    // Lead and tender destinations are set up on the pre-construction page, so the flow ends with
    // the navigation and the form's flag is left alone.
    if (const std::optional<QString> route = new_project::pipelineRoute(*destination)) {
        dashboardGo(*route);
        co_return;
    }
    const auto open = page->ports().openProjectForm;
    if (!open) {
        co_return;
    }
    // Raised only after the chooser and the route are settled, so the early returns above have no
    // flag to lower. From here on, a surviving page must reach the line that lowers it, or no
    // further form could be opened; that is why errors from the form are caught and kept.
    page->setOpeningProjectForm(true);
    std::exception_ptr failure;
    try {
        // The snapshot is read again because the dashboard may have loaded more while the chooser
        // was open, and with it a workspace id.
        auto opening =
            open(page, cachedWorkspaceId(page->currentSnapshot()), *new_project::initialStatus(*destination));
        co_await std::move(opening);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!page) {
        co_return;
    }
    if (failure) {
        page->showMessage(supportView ? writeFailureMessage(QString(), failure, true) : workspaceError(failure));
    }
    page->setOpeningProjectForm(false);
}

// Asks for the status, and for evidence where needed, then writes in a fixed order: upload the
// file, load the workflow, save it with the document added, update the status. Cancelling either
// dialog ends the flow before anything is written. A failed write is rolled back and rethrown, so
// the caller has to report it; only success is announced here.
QCoro::Task<> changeProjectStatus(QPointer<DashboardPage> page, Project project,
                                  DashboardProjectFlowServices services) {
    if (!page) {
        co_return;
    }
    auto choosing = services.chooseStatus(page, project);
    const std::optional<ProjectStatus> status = co_await std::move(choosing);
    if (!status || *status == project.status || !page) {
        co_return;
    }
    std::optional<project_records::CompletionEvidenceSelection> evidence;
    // Only the move from active to the defects period asks for handover evidence. Going from
    // planned to active, or from completed back to the defects period, skips the dialog and leaves
    // `evidence` empty.
    if (project.status == ProjectStatus::active && *status == ProjectStatus::defectsPeriod) {
        auto asking = services.chooseEvidence(page, project);
        evidence = co_await std::move(asking);
        if (!evidence || !page) {
            co_return;
        }
    }
    if (QWidget *focus = QApplication::focusWidget()) {
        focus->clearFocus();
    }
    // These two record how far the writes got, and the roll-back reads them. If the upload fails,
    // neither is set and nothing is undone; if loading the workflow fails, only the file is
    // removed; if saving or the status update fails, the file is removed and the old workflow is
    // written back.
    std::optional<QString> storedPath;
    bool documentLoaded = false;
    std::optional<QString> loadedText;
    std::exception_ptr failure;
    try {
        // Evidence can be confirmed without a file. Then nothing is uploaded or recorded and only
        // the status changes.
        if (evidence && evidence->fileName && evidence->bytes) {
            auto uploading =
                services.files.uploadPdf(*evidence->bytes, QString::fromUtf8(project_records::defects_stage::folder),
                                         *evidence->fileName, project.id);
            storedPath = co_await std::move(uploading);
            auto loading = services.loadWorkflow(project.id);
            loadedText = co_await std::move(loading);
            documentLoaded = true;
            // The document is appended to the state just loaded, so handover documents recorded
            // earlier are kept. The text itself stays untouched in `loadedText` for the roll-back.
            DefectsWorkflowState state = defectsWorkflowStateFromJson(loadedText);
            ProjectCompletionEvidence document;
            document.type = evidence->type;
            document.fileName = *evidence->fileName;
            document.storagePath = *storedPath;
            document.uploadedAt = services.now();
            document.certificateDate = evidence->documentDate;
            document.reference = evidence->reference;
            state.handoverDocuments.append(document);
            state.updatedAt = services.now();
            auto saving = services.files.saveWorkflow(project.id, compactJsonText(state.toJson()));
            co_await std::move(saving);
        }
        auto updating = services.updateStatus(project.id, *status);
        co_await std::move(updating);
    } catch (...) {
        // The error is carried out of the handler because C++ does not allow co_await inside a
        // catch block, and the roll-back has to wait for its own calls.
        failure = std::current_exception();
    }
    if (failure) {
        // The roll-back is best effort; the message is about what failed.
        if (storedPath) {
            // Each undo step has its own try block, so a failure to remove the file is logged and
            // the workflow is still restored.
            try {
                const QStringList stored{*storedPath};
                auto removing = services.files.deleteFiles(stored);
                co_await std::move(removing);
            } catch (...) {
                qCWarning(lcDashboard) << "Removing an uploaded file after a failed status change failed:"
                                       << failureMessage(std::current_exception());
            }
        }
        if (storedPath && documentLoaded) {
            try {
                // Writes back the exact text that was loaded. A project that had no workflow gets
                // the JSON of a default state, since this step can only save and not delete.
                const QString previous = loadedText ? *loadedText : compactJsonText(DefectsWorkflowState().toJson());
                auto restoring = services.files.saveWorkflow(project.id, previous);
                co_await std::move(restoring);
            } catch (...) {
                qCWarning(lcDashboard) << "Restoring the defects workflow after a failed status change failed:"
                                       << failureMessage(std::current_exception());
            }
        }
        // The first error is the one passed on, even when a roll-back step failed as well; those
        // are only logged.
        std::rethrow_exception(failure);
    }
    if (page) {
        page->showMessage(project.projectName + QStringLiteral(" moved to ") + projectstatus::label(*status) +
                          QLatin1Char('.'));
    }
}

// Gathers the lead's entries, asks for the new action, records it and stores the journal with the
// entry appended. Preview leads, known by their id prefix, skip both the fetch and the repository
// write, so their entry is made up here. Errors from adding or storing reach the caller.
QCoro::Task<> updatePotentialLeadAction(QPointer<DashboardPage> page, PotentialLeadSummary lead,
                                        DashboardProjectFlowServices services) {
    if (!page) {
        co_return;
    }
    // Read before the waits, so the entry goes to the workspace that was current when the flow
    // began.
    const std::optional<QString> workspaceId = page->currentSnapshot().workspaceId();
    // Starting from the local entries, an empty list for an unknown lead, gives the dialog
    // something to show if the fetch fails. A successful fetch replaces them completely.
    QList<LeadActionJournalEntry> entries = services.journal().value(lead.id);
    const bool preview = lead.id.startsWith(QStringLiteral("preview-"));
    if (!preview) {
        try {
            auto fetching = services.fetchJournal(lead.id);
            entries = co_await std::move(fetching);
        } catch (...) {
            // The locally known entries stay.
            qCWarning(lcDashboard) << "Loading the lead journal failed:" << failureMessage(std::current_exception());
        }
    }
    if (!page) {
        co_return;
    }
    auto asking = services.askLeadAction(page, lead, entries);
    const std::optional<preconstruction::pipeline_follow_up::LeadActionUpdate> update = co_await std::move(asking);
    if (!update || !page) {
        co_return;
    }
    LeadActionJournalEntry entry;
    if (preview) {
        const QDateTime now = services.now();
        // The id is made from the clock: milliseconds since the epoch times 1000, so 5 ms would
        // give "local-5000". The prefix marks an entry that was not created through the
        // repository.
        entry.id = QStringLiteral("local-") + QString::number(now.toMSecsSinceEpoch() * 1000);
        entry.summary = update->summary;
        entry.recordedAt = now;
        if (update->nextFollowUp) {
            entry.nextFollowUpAt = QDateTime(*update->nextFollowUp, QTime(0, 0), Qt::LocalTime);
        }
        entry.contacted = update->contacted;
        entry.contactName = update->contactName;
    } else {
        // Checked only for real leads, since a preview entry needs no workspace. It comes after
        // the dialog, so the error appears once the user has confirmed an action.
        if (!workspaceId) {
            throw AppError(QStringLiteral("No active company workspace is available."));
        }
        auto adding = services.addJournalEntry(*update, lead.id, *workspaceId);
        entry = co_await std::move(adding);
    }
    // The journal is read again after the waits, so changes made to other leads in the meantime
    // survive. Only this lead's list is overwritten, with the entries gathered above plus the new
    // one.
    LeadJournalMap journal = services.journal();
    entries.append(entry);
    journal.insert(lead.id, entries);
    auto storing = services.storeJournal(journal);
    co_await std::move(storing);
    if (page) {
        page->showMessage(lead.name + QStringLiteral(" action journal updated."));
    }
}

} // namespace pellorin::dashboard
