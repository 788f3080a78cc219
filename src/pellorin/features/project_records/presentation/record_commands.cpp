/*
 * Carries out a status change, delete, edit or diary save on a project record as a coroutine that
 * asks the user where needed, writes through the injected Services and shows a failed write as a
 * transient message. The edit is the hub: it passes diary entries on to the diary command and a
 * delete chosen in the editor on to the delete command. Services::standard looks up the repository
 * above a widget at the time of the call. That widget can vanish during a suspension, so it is
 * held in a QPointer and tested before a failure is shown.
 */
#include "features/project_records/presentation/record_commands.h"

#include "async/timeout.h"
#include "core/errors/app_error.h"
#include "model/programme/data/programme_providers.h"
#include "model/programme/domain/programme_display_text.h"
#include "model/records/data/project_action_items_providers.h"
#include "model/records/domain/record_kinds.h"
#include "model/records/domain/record_references.h"
#include "features/project_records/presentation/action_edit_dialog.h"
#include "features/project_records/presentation/daily_diary_dialog.h"
#include "shared/kit/dialogs.h"
#include "shared/kit/dialog_frame.h"
#include "core/platform/dialog_result.h"
#include "shared/kit/text_labels.h"
#include "shared/kit/transient_message.h"
#include "state/container.h"
#include "state/provider_scope.h"

#include <QVBoxLayout>

namespace pellorin::project_records {

namespace {

// The strings are taken by value so that the coroutine frame owns them while the dialog is open.
QCoro::Task<bool> confirmRecordDelete(QWidget *context, QString title, QString text) {
    auto *dialog = new DialogFrame(context, title, 440);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->content()->addWidget(wrappedLabel(text));
    dialog->addRejectButton(QStringLiteral("Cancel"));
    dialog->addAcceptButton(PellorinButton::Kind::primary, QStringLiteral("Delete"));
    // Set up before open(), which returns at once, so that the awaitable is in place when the
    // dialog finishes. Afterwards just the integer result is read, because the dialog deletes
    // itself on closing; anything but Accepted counts as a refusal.
    DialogResult finished(dialog);
    dialog->open();
    const int result = co_await finished;
    co_return result == QDialog::Accepted;
}

// A vanished widget, no container above it and a null repository all end in the same AppError.
// Called inside a coroutine, the throw is stored in the task and surfaces at the caller's
// co_await, where the commands catch it like a failed write.
std::shared_ptr<ProjectActionItemsRepository> repositoryAbove(const QPointer<QWidget> &context) {
    state::ProviderContainer *container = context ? state::providerContainerOf(context) : nullptr;
    std::shared_ptr<ProjectActionItemsRepository> repository =
        container ? container->read(projectActionItemsRepositoryProvider) : nullptr;
    if (!repository) {
        throw AppError(QString::fromUtf8(noBackendMessage));
    }
    return repository;
}

// Tries the cached programme document, then the stored one, then the repository's task list.
// Failures while loading are swallowed and end in an empty list, so that a record can still be
// edited when no programme can be read.
QCoro::Task<QList<ProgrammeTask>> linkableProgrammeTasks(QPointer<QWidget> context, QString projectId) {
    state::ProviderContainer *container = context ? state::providerContainerOf(context) : nullptr;
    if (!container) {
        co_return QList<ProgrammeTask>();
    }
    // Both are read before the first suspension, since the raw container pointer must not be used
    // once the widget may be gone.
    const auto storage = container->read(programmeStateStorageProvider);
    const auto repository = container->read(programmeRepositoryProvider);
    std::optional<QString> document = ProgrammeStateStorage::readCachedProgrammeStateJson(projectId);
    if (!document && storage) {
        try {
            document = co_await storage->loadProgrammeStateJson(projectId);
        } catch (const std::exception &) {
            document.reset();
        }
    }
    // An empty list inside the optional still counts as an answer; the repository is asked just
    // when no list comes back at all.
    if (std::optional<QList<ProgrammeTask>> tasks = programmeActionLinkTasks(document, projectId)) {
        co_return *tasks;
    }
    if (!repository) {
        co_return QList<ProgrammeTask>();
    }
    try {
        co_return co_await async::withTimeout(repository->list(projectId), std::chrono::seconds(5),
                                              QStringLiteral("Loading the programme timed out."));
    } catch (const std::exception &) {
        co_return QList<ProgrammeTask>();
    }
}

} // namespace

RecordCommands::Services RecordCommands::Services::standard(QWidget *context) {
    // The lambdas can be called after the widget is destroyed, so they capture this guard and not
    // the raw pointer.
    const QPointer<QWidget> guard(context);
    Services services;
    services.update = [guard](ProjectActionItem record) -> QCoro::Task<ProjectActionItem> {
        // Looked up on each call, so a provider change is picked up. The local shared pointer
        // keeps the repository alive until the awaited write ends.
        const auto repository = repositoryAbove(guard);
        co_return co_await repository->update(std::move(record));
    };
    services.deleteRecord = [guard](QString id) -> QCoro::Task<> {
        const auto repository = repositoryAbove(guard);
        co_await repository->deleteRecord(std::move(id));
    };
    services.confirm = confirmRecordDelete;
    // Not a coroutine itself: it moves the request's parts into the dialog call and returns that
    // task. The date picker is passed in with its limits already fixed.
    services.editRecord = [](QWidget *where, ActionEditRequest request) {
        return showActionEditDialog(
            where, std::move(request.record), std::move(request.linkableTasks), std::move(request.surveyDrawings),
            std::move(request.dateFormat), [](QWidget *over, QDate initial) {
                return showPellorinDatePicker(over, initial, QDate(2020, 1, 1), QDate(2045, 1, 1));
            });
    };
    services.deleteEvidenceFiles = [guard](QStringList paths) -> QCoro::Task<> {
        // The editor services stay in the coroutine frame because the awaited deletion is started
        // from them.
        const ActionEditorServices editor = ActionEditorServices::standard(guard);
        co_await editor.deleteEvidence(std::move(paths));
    };
    services.linkableTasks = [guard](QString projectId) { return linkableProgrammeTasks(guard, std::move(projectId)); };
    services.editDiary = showDailyDiaryEntryDialog;
    return services;
}

RecordCommands::RecordCommands(QWidget *context, Services services)
    : m_context(context), m_services(std::move(services)) { }

// The coroutines below copy what they need before their first suspension and never touch `this`
// after it: the page that owns this object may be gone when they resume.

QCoro::Task<> RecordCommands::changeStatus(ProjectActionItem record, QString status) {
    // Copying the whole struct keeps the callables alive in this frame, including those first
    // called after a suspension.
    const Services services = m_services;
    const QPointer<QWidget> context = m_context;
    ProjectActionItem changed = record.editedCopy();
    changed.status = status;
    // The match is exact and case-sensitive. Closing stamps the current time, also on a record
    // that was closed before; another status clears it, so reopening leaves no old closing time
    // behind.
    if (status == QLatin1String("Closed")) {
        changed.closedAt = Instant::fromDateTime(services.now());
    } else {
        changed.closedAt.reset();
    }
    try {
        co_await services.update(changed);
    } catch (const std::exception &) {
        if (context && context->isVisible()) {
            showTransientMessage(context, failureMessage(std::current_exception()));
        }
        co_return;
    }
}

QCoro::Task<> RecordCommands::deleteItem(ProjectActionItem record, QList<ProjectActionItem> allRecords) {
    const Services services = m_services;
    const QPointer<QWidget> context = m_context;
    const bool confirmed =
        co_await services.confirm(context, QStringLiteral("Delete action?"),
                                  QStringLiteral("This will permanently remove ") + record.displayReference() +
                                      QStringLiteral(" from the action register."));
    if (!confirmed) {
        co_return;
    }
    try {
        co_await services.deleteRecord(record.id);
        // The siblings come from the list passed in by the caller, not from a new read, so it has
        // to match the register as it was before the delete.
        const QList<ProjectActionItem> siblings = records::renumberableSiblingsAfterDelete(allRecords, record);
        // All or nothing: when hasIssuedClientRecord holds for the siblings, none of them is
        // renumbered and the gap stays.
        if (!siblings.isEmpty() && !records::hasIssuedClientRecord(siblings)) {
            for (const ProjectActionItem &write :
                 records::renumberedActionItems(siblings, Instant::fromDateTime(services.now()))) {
                co_await services.update(write);
            }
        }
    } catch (const std::exception &) {
        // What was written stays; the list reads again only after a complete command.
        if (context && context->isVisible()) {
            showTransientMessage(context, failureMessage(std::current_exception()));
        }
        co_return;
    }
}

QCoro::Task<> RecordCommands::showEditDialog(Project project, ProjectActionItem record,
                                             QList<ProjectActionItem> allRecords) {
    // Diary entries have their own dialog and leave here before any programme tasks are loaded.
    if (records::isDailyDiaryItem(record)) {
        co_await editDailyDiaryEntry(std::move(record));
        co_return;
    }
    const Services services = m_services;
    const QPointer<QWidget> context = m_context;
    RecordCommands *self = this;
    ActionEditRequest request;
    // Copied, not moved, because the record is needed again if the editor answers with a delete.
    request.record = record;
    const QList<ProgrammeTask> tasks = co_await services.linkableTasks(project.id);
    for (const ProgrammeTask &task : tasks) {
        // Section rows are headings to the editor's list, not link targets. Lowering the case
        // first drops "Section" as well as "section".
        if (task.taskType.toLower() != QLatin1String("section")) {
            request.linkableTasks.append(task);
        }
    }
    if (!context) {
        co_return;
    }
    for (const ProjectActionItem &candidate : allRecords) {
        // A drawing is offered when at least one of its photos is embedded as a data:image/
        // string; one that has other photo addresses alone is left out.
        if ((records::isSiteSurveyDrawingItem(candidate) || records::isSnagDrawingItem(candidate)) &&
            std::any_of(candidate.photoUrls.cbegin(), candidate.photoUrls.cend(),
                        [](const QString &photo) { return photo.startsWith(QLatin1String("data:image/")); })) {
            request.surveyDrawings.append(candidate);
        }
    }
    // Plain QString order is case-sensitive, so "Zone" sorts before "attic". Equal titles may come
    // out in either order.
    std::sort(request.surveyDrawings.begin(), request.surveyDrawings.end(),
              [](const ProjectActionItem &a, const ProjectActionItem &b) { return a.title < b.title; });
    const std::optional<ActionEditResult> result = co_await services.editRecord(context, request);
    if (!result || !context) {
        co_return;
    }
    // Tested first, so a delete request wins even if the result also carries an updated record.
    if (result->deleteRequested) {
        // The page still exists (its context does), and so does the command object it owns.
        co_await self->deleteItem(std::move(record), std::move(allRecords));
        co_return;
    }
    if (!result->updated) {
        co_return;
    }
    try {
        // The save has to come before the file removal: if it fails, the stored record still
        // refers to its evidence, and the return below leaves those files in place.
        co_await services.update(*result->updated);
    } catch (const std::exception &) {
        if (context && context->isVisible()) {
            showTransientMessage(context, QString::fromUtf8(recordNotSavedMessage));
        }
        co_return;
    }
    // The callable may be unset, in which case the files are left alone. A failed removal does not
    // undo the save; the prefix tells the user which half went wrong.
    if (!result->removedEvidencePaths.isEmpty() && services.deleteEvidenceFiles) {
        try {
            co_await services.deleteEvidenceFiles(result->removedEvidencePaths);
        } catch (const std::exception &) {
            if (context && context->isVisible()) {
                showTransientMessage(context, QString::fromUtf8(evidenceNotRemovedPrefix) +
                                                  failureMessage(std::current_exception()));
            }
        }
    }
}

QCoro::Task<> RecordCommands::editDailyDiaryEntry(ProjectActionItem record) {
    const Services services = m_services;
    const QPointer<QWidget> context = m_context;
    const std::optional<records::DailyDiaryDraft> draft =
        co_await services.editDiary(context, records::dailyDiaryDraftFor(record));
    if (!draft || !context) {
        co_return;
    }
    // No value means the draft holds nothing to save: the user is told, and the stored entry stays
    // as it was.
    const std::optional<ProjectActionItem> saved = records::dailyDiaryEntryWithDraft(record, *draft, services.now());
    if (!saved) {
        // The pointer needs no new test here, as nothing has suspended since the check above.
        if (context->isVisible()) {
            showTransientMessage(context, QString::fromUtf8(emptyDiaryMessage));
        }
        co_return;
    }
    try {
        co_await services.update(*saved);
    } catch (const std::exception &) {
        if (context && context->isVisible()) {
            showTransientMessage(context, failureMessage(std::current_exception()));
        }
        co_return;
    }
}

} // namespace pellorin::project_records
