/*
 * Lets a user move a project's defects workflow to another stage, with its scheduled date and
 * completion PDFs, and stores the outcome. changeDefectsWorkflow drives the flow: it awaits
 * showDefectsWorkflowDialog, saves the returned state as JSON, undoes uploads when that save fails
 * and ends with a message. The dialog works on its own copy of the state; uploads reach storage at
 * once, so their paths are tracked separately and deleted on cancel. Outside access goes through
 * DefectsWorkflowServices, whose standard form looks up the provider container at each call. The
 * coroutines hold widgets through QPointer, because a widget can be destroyed while they are
 * suspended.
 */
#include "features/project_records/presentation/defects_workflow_dialog.h"
#include "async/detach.h"

#include "core/values/date_forms.h"
#include "core/errors/app_error.h"
#include "core/pdf/pdf_output.h"
#include "core/session/auth_state.h"
#include "core/theme/pellorin_theme.h"
#include "core/values/json_text_writer.h"
#include "core/widgets/clear_layout.h"
#include "model/records/data/records_logging.h"
#include "features/project_events/data/project_event_correspondence.h"
#include "model/projects/data/project_data_providers.h"
#include "model/projects/data/projects_providers.h"
#include "core/platform/dialog_result.h"
#include "shared/kit/kit_views.h"
#include "shared/kit/text_labels.h"
#include "shared/kit/transient_message.h"
#include "shared/portal/portal_panel.h"
#include "state/container.h"
#include "state/provider_scope.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include "core/theme/metrics.h"

namespace pellorin::project_records {

namespace defects_workflow_dialog {
namespace {

// Turns both a destroyed widget and a widget without a container into the same AppError, so
// callers can use the returned reference without a check.
state::ProviderContainer &requireContainer(const QPointer<QWidget> &context) {
    state::ProviderContainer *container = context ? state::providerContainerOf(context) : nullptr;
    if (!container) {
        throw AppError(QString::fromUtf8(noBackendMessage));
    }
    return *container;
}

// Fails in two ways with one message: no container above the widget, or a container whose provider
// gives a null client. The repository is returned by value, built on that client.
project_events::ProjectEventCorrespondenceRepository correspondenceAbove(const QPointer<QWidget> &context) {
    backend::BackendClient *client = requireContainer(context).read(backendClientProvider);
    if (!client) {
        throw AppError(QString::fromUtf8(noBackendMessage));
    }
    return project_events::ProjectEventCorrespondenceRepository(*client);
}

} // namespace
} // namespace defects_workflow_dialog

// The lambdas capture a QPointer, not the raw widget, and resolve their provider when called. A
// call made after the widget is gone therefore throws from requireContainer instead of touching
// freed memory.
DefectsWorkflowServices DefectsWorkflowServices::standard(QWidget *context) {
    const QPointer<QWidget> scope(context);
    DefectsWorkflowServices services;
    services.saveWorkflow = [scope](QString projectId, QString json) -> QCoro::Task<> {
        // The shared_ptr lives in the coroutine frame, which keeps the storage alive until the
        // awaited save has finished.
        const std::shared_ptr<DefectsWorkflowStorage> storage =
            defects_workflow_dialog::requireContainer(scope).read(defectsWorkflowStorageProvider);
        co_await storage->saveDefectsWorkflowJson(projectId, json);
    };
    services.uploadPdf = [scope](QByteArray bytes, QString folder, QString fileName,
                                 QString projectId) -> QCoro::Task<QString> {
        // The repository is a local of the coroutine, so it outlives the suspended upload;
        // awaiting on a temporary helper's return without this frame would not make that lifetime
        // obvious.
        project_events::ProjectEventCorrespondenceRepository repository =
            defects_workflow_dialog::correspondenceAbove(scope);
        co_return co_await repository.uploadPdf(std::move(bytes), folder, fileName, projectId);
    };
    services.downloadPdf = [scope](QString path) -> QCoro::Task<QByteArray> {
        project_events::ProjectEventCorrespondenceRepository repository =
            defects_workflow_dialog::correspondenceAbove(scope);
        co_return co_await repository.downloadPdf(path);
    };
    services.deleteFiles = [scope](QStringList paths) -> QCoro::Task<> {
        project_events::ProjectEventCorrespondenceRepository repository =
            defects_workflow_dialog::correspondenceAbove(scope);
        co_await repository.deleteFiles(paths);
    };
    // The layout callback ignores the page format it is given and answers the same finished PDF
    // each time, since these bytes are already laid out.
    services.showPdf = [](QByteArray bytes) -> QCoro::Task<> {
        // A copy per call: the review page may lay the document out again.
        PdfOutput::Layout layout = [bytes](pdfkit::PageFormat) -> QCoro::Task<QByteArray> {
            const QByteArray copy = bytes;
            co_return copy;
        };
        co_await PdfOutput::layoutPdf(std::move(layout));
    };
    services.pickDate = CompletionEvidenceServices::standard().pickDate;
    services.chooseEvidence = [](QWidget *dialog) { return showCompletionEvidenceDialog(dialog, std::nullopt); };
    return services;
}

// Takes over the current state field by field and builds the controls once; later changes go
// through refresh and rebuildDocuments. m_cancel and m_save are not in the initialiser list, so
// they hold no valid pointer until addButton has run further down.
DefectsWorkflowDialog::DefectsWorkflowDialog(QWidget *parent, QString projectId, DefectsWorkflowState current,
                                             int outstandingSnags, DefectsWorkflowServices services)
    : DialogFrame(parent, QStringLiteral("Update defects stage"), 560), m_projectId(std::move(projectId)),
      m_outstanding(outstandingSnags), m_services(std::move(services)), m_stage(current.stage),
      m_scheduled(current.scheduledDate), m_documents(current.handoverDocuments), m_stageBox(new QComboBox),
      m_date(outlinedButton(QString(), QStringLiteral("calendar_today"))),
      m_add(outlinedButton(QStringLiteral("Add document"), QStringLiteral("upload_file"))),
      m_spinner(new PellorinSpinner(18, 2)),
      m_noDocuments(
          roleLabel(QStringLiteral("No completion certificates, non-completion certificates or client letters "
                                   "uploaded."),
                    QStringLiteral("muted"))),
      m_documentList(new QWidget), m_documentLayout(new QVBoxLayout(m_documentList)), m_closeOut(new QLabel) {
    setObjectName(QStringLiteral("defectsWorkflowDialog"));
    setModal(true);
    m_stageBox->setObjectName(QStringLiteral("defectsStage"));
    // Each item carries its stage as an int, so the order of the offered stages need not match the
    // enum values; lookups go through findData, not through the row number.
    for (const DefectsWorkflowStage stage : defects_stage::offeredStages) {
        m_stageBox->addItem(defects_stage::stageLabel(stage), int(stage));
    }
    m_stageBox->setCurrentIndex(m_stageBox->findData(int(m_stage)));
    // QComboBox emits activated only for a choice by the user, not for setCurrentIndex, so
    // setStage can move the box without being called again.
    connect(m_stageBox, &QComboBox::activated, this,
            [this](int index) { setStage(DefectsWorkflowStage(m_stageBox->itemData(index).toInt())); });
    content()->addWidget(captionedControl(QStringLiteral("Current stage"), m_stageBox));
    m_date->setObjectName(QStringLiteral("defectsScheduledDate"));
    connect(m_date, &QPushButton::clicked, this, [this] { async::detach(pickDate(), this, lcRecords); });
    content()->addWidget(m_date);

    auto *heading = new QHBoxLayout;
    heading->addWidget(roleLabel(QStringLiteral("Completion & Handover Documents"), QStringLiteral("section")), 1);
    m_spinner->setObjectName(QStringLiteral("uploadSpinner"));
    heading->addWidget(m_spinner, 0, Qt::AlignVCenter);
    m_add->setObjectName(QStringLiteral("addHandoverDocument"));
    connect(m_add, &QPushButton::clicked, this, [this] { async::detach(addHandoverDocument(), this, lcRecords); });
    heading->addWidget(m_add);
    content()->addLayout(heading);
    m_noDocuments->setObjectName(QStringLiteral("noHandoverDocuments"));
    content()->addWidget(m_noDocuments);
    m_documentLayout->setContentsMargins(insets::flush);
    m_documentLayout->setSpacing(space::related);
    content()->addWidget(m_documentList);
    m_closeOut->setObjectName(QStringLiteral("defectsCloseOut"));
    m_closeOut->setWordWrap(true);
    content()->addWidget(m_closeOut);

    m_cancel = addButton(PellorinButton::Kind::outlined, QStringLiteral("Cancel"));
    m_cancel->setObjectName(QStringLiteral("cancelDefectsStage"));
    connect(m_cancel, &QPushButton::clicked, this, &DialogFrame::closeByUser);
    m_save = addButton(PellorinButton::Kind::primary, QStringLiteral("Save stage"), QStringLiteral("save"));
    m_save->setObjectName(QStringLiteral("saveDefectsStage"));
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    // These two calls come last: refresh enables or disables m_save, which exists only once the
    // buttons have been added.
    rebuildDocuments();
    refresh();
}

// Gathers the members into a fresh state without an update time; save adds that. refresh and save
// both judge this same snapshot, so the button and the action follow one rule.
DefectsWorkflowState DefectsWorkflowDialog::completionState() const {
    DefectsWorkflowState state;
    state.stage = m_stage;
    state.scheduledDate = m_scheduled;
    state.handoverDocuments = m_documents;
    return state;
}

// Leaving a dated stage drops the date at once. With 12 May chosen, switching to an undated stage
// and back shows "Select scheduled date" again, not 12 May.
void DefectsWorkflowDialog::setStage(DefectsWorkflowStage stage) {
    m_stage = stage;
    if (!defects_stage::isDatedStage(stage)) {
        m_scheduled.reset();
    }
    // Needed when the stage is set from code; after a user's choice the box already shows this
    // index and the call is skipped.
    const int index = m_stageBox->findData(int(stage));
    if (m_stageBox->currentIndex() != index) {
        m_stageBox->setCurrentIndex(index);
    }
    refresh();
}

// Derives every visible control state from the members, so whoever changes the stage, date,
// documents or upload flag has to call it afterwards. It does not rebuild the document rows;
// rebuildDocuments does that.
void DefectsWorkflowDialog::refresh() {
    const bool dated = defects_stage::isDatedStage(m_stage);
    m_date->setVisible(dated);
    m_date->setText(m_scheduled ? formatDateNumericFull(*m_scheduled) : QStringLiteral("Select scheduled date"));
    m_add->setEnabled(!m_uploading);
    // The symbol is taken off while uploading, when the spinner beside the button takes its place.
    m_add->setSymbol(m_uploading ? QString() : QStringLiteral("upload_file"));
    m_spinner->setVisible(m_uploading);
    m_noDocuments->setVisible(m_documents.isEmpty());
    const DefectsWorkflowState state = completionState();
    const bool completing = m_stage == DefectsWorkflowStage::completed;
    m_closeOut->setVisible(completing);
    if (completing) {
        const defects_stage::CloseOut closeOut = defects_stage::closeOut(state, m_outstanding);
        m_closeOut->setText(closeOut.text);
        setStyleRole(m_closeOut, "notice", closeOut.allowed ? QStringLiteral("success") : QStringLiteral("warning"));
    }
    m_save->setEnabled(defects_stage::maySave(state, m_outstanding));
    // The constructor also comes through here, before the dialog is shown, when there is no
    // displayed size to adjust.
    if (isVisible()) {
        fitToContent();
    }
}

// Throws away all rows and builds them again from m_documents. Call it before refresh, so that the
// dialog is fitted to the new rows.
void DefectsWorkflowDialog::rebuildDocuments() {
    clearLayout(m_documentLayout);
    for (qsizetype i = 0; i < m_documents.size(); ++i) {
        const ProjectCompletionEvidence &document = m_documents.at(i);
        auto *card = new QWidget;
        card->setObjectName(QStringLiteral("handoverDocument"));
        auto *row = new QHBoxLayout(card);
        row->setContentsMargins(insets::row);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(space::hairline);
        texts->addWidget(roleLabel(QStringLiteral("Completion / Handover Document"), QStringLiteral("caption"), false));
        QLabel *type = roleLabel(completion_evidence::typeLabel(document.type), QStringLiteral("title"), false);
        type->setObjectName(QStringLiteral("documentType"));
        texts->addWidget(type);
        QLabel *name = roleLabel(document.fileName, QStringLiteral("muted"), false);
        name->setObjectName(QStringLiteral("documentFile"));
        // Names wider than 320 pixels in the label's font lose their end to an ellipsis; the
        // tooltip keeps the full name.
        name->setText(name->fontMetrics().elidedText(document.fileName, Qt::ElideRight, 320));
        name->setToolTip(document.fileName);
        texts->addWidget(name);
        row->addLayout(texts, 1);
        PellorinButton *view = outlinedButton(QStringLiteral("View PDF"), QStringLiteral("picture_as_pdf"));
        view->setObjectName(QStringLiteral("viewHandoverDocument"));
        // The row number is captured, not the document. It stays right because m_documents is only
        // appended to while the dialog lives; removing or reordering entries would need a rebuild
        // of the rows.
        connect(view, &QPushButton::clicked, this,
                [this, i] { async::detach(viewCompletionEvidence(i), this, lcRecords); });
        row->addWidget(view, 0, Qt::AlignVCenter);
        m_documentLayout->addWidget(new PortalPanel(card, insets::flush));
    }
}

// Opens the picker at the chosen date, or at today when there is none, and allows 1 January 2020
// to 1 January 2100. Dismissing it keeps the earlier date.
QCoro::Task<> DefectsWorkflowDialog::pickDate() {
    // After a co_await the dialog may be gone, so members are then reached through self once it
    // has been tested, not through this. The m_closing test also keeps a late answer from changing
    // a dialog that has already been saved or cancelled.
    QPointer<DefectsWorkflowDialog> self(this);
    const QDate initial = m_scheduled.value_or(QDate::currentDate());
    auto picking = m_services.pickDate(this, initial, QDate(2020, 1, 1), QDate(2100, 1, 1));
    const std::optional<QDate> picked = co_await std::move(picking);
    if (!self || !picked || self->m_closing) {
        co_return;
    }
    self->m_scheduled = picked;
    self->refresh();
}

// Chooses a PDF, uploads it and only then lists it, so m_documents holds no entry for a file whose
// upload failed. The selection needs both a name and bytes; otherwise nothing happens.
QCoro::Task<> DefectsWorkflowDialog::addHandoverDocument() {
    if (m_uploading) {
        co_return;
    }
    QPointer<DefectsWorkflowDialog> self(this);
    auto choosing = m_services.chooseEvidence(this);
    const std::optional<CompletionEvidenceSelection> selection = co_await std::move(choosing);
    if (!self || self->m_closing || !selection || !selection->fileName || !selection->bytes) {
        co_return;
    }
    self->m_uploading = true;
    self->refresh();
    const QString projectId = self->m_projectId;
    // A QCoro task starts running here, but an exception inside it is kept and rethrown at the
    // co_await, which is why only the await has to stand in the try block.
    auto upload = self->m_services.uploadPdf(*selection->bytes, QString::fromLatin1(defects_stage::folder),
                                             *selection->fileName, projectId);
    try {
        const QString path = co_await std::move(upload);
        if (!self || self->m_closing) {
            co_return; // the file stays stored, unlisted
        }
        // Kept apart from m_documents so that cancelling removes only this session's files. Opened
        // with two documents and given one more, the dialog lists three but deletes one path on
        // cancel.
        self->m_uploaded << path;
        ProjectCompletionEvidence document;
        document.type = selection->type;
        document.fileName = *selection->fileName;
        document.storagePath = path;
        document.uploadedAt = QDateTime::currentDateTimeUtc();
        document.certificateDate = selection->documentDate;
        document.reference = selection->reference;
        self->m_documents << document;
        self->rebuildDocuments();
    } catch (...) {
        if (self) {
            showTransientMessage(self, QString::fromUtf8(defects_stage::uploadFailedMessage));
        }
    }
    // Reached after success and after a caught failure alike, so the add button becomes usable
    // again in both cases.
    if (self) {
        self->m_uploading = false;
        self->refresh();
    }
}

// An index outside the list is ignored; with three documents, 0 to 2 are accepted. Closing the
// dialog during the download does not stop the PDF from being shown, since the dialog is needed
// only for the failure message.
QCoro::Task<> DefectsWorkflowDialog::viewCompletionEvidence(qsizetype index) {
    if (index < 0 || index >= m_documents.size()) {
        co_return;
    }
    QPointer<DefectsWorkflowDialog> self(this);
    // A copy in the coroutine frame: showPdf is called after a suspension, when the dialog and its
    // m_services may already be destroyed.
    const DefectsWorkflowServices services = m_services;
    try {
        auto download = services.downloadPdf(m_documents.at(index).storagePath);
        QByteArray bytes = co_await std::move(download);
        auto showing = services.showPdf(std::move(bytes));
        co_await std::move(showing);
    } catch (...) {
        if (self) {
            showTransientMessage(self, QString::fromUtf8(defects_stage::openFailedMessage));
        }
    }
}

// Checks maySave again, since it can be called without the button. The result and m_closing are
// set before accept, so the opener finds the state and coroutines still waiting leave the dialog
// alone.
void DefectsWorkflowDialog::save() {
    DefectsWorkflowState state = completionState();
    if (!defects_stage::maySave(state, m_outstanding)) {
        return;
    }
    // setStage clears the date too, but a state that arrived with an undated stage and a date
    // would keep it if the user never changed the stage.
    if (!defects_stage::isDatedStage(state.stage)) {
        state.scheduledDate.reset();
    }
    state.updatedAt = QDateTime::currentDateTimeUtc();
    m_result = state;
    m_closing = true;
    accept();
}

// Sets m_closing first, which makes a second cancel return at once and lets the reject at the end
// pass through to the base class. A failed removal is logged and the dialog still closes.
QCoro::Task<> DefectsWorkflowDialog::cancel() {
    if (m_closing) {
        co_return;
    }
    m_closing = true;
    QPointer<DefectsWorkflowDialog> self(this);
    const QStringList uploaded = m_uploaded;
    if (!uploaded.isEmpty()) {
        auto removing = m_services.deleteFiles(uploaded);
        try {
            co_await std::move(removing);
        } catch (...) {
            // Best effort: a file left behind is listed nowhere.
            qCWarning(lcRecords) << "Removing uploaded files of a cancelled workflow failed:"
                                 << failureMessage(std::current_exception());
        }
    }
    if (self) {
        self->reject();
    }
}

// Runs twice for one Escape: the first call finds m_closing false and starts cancel, which sets it
// and calls back here, and the second call closes the dialog.
void DefectsWorkflowDialog::reject() {
    // Escape and the window's close go through "Cancel", so that uploads are removed.
    if (!m_closing) {
        async::detach(cancel(), this, lcRecords);
        return;
    }
    DialogFrame::reject();
}

QCoro::Task<std::optional<DefectsWorkflowState>> showDefectsWorkflowDialog(QWidget *context, QString projectId,
                                                                           DefectsWorkflowState current,
                                                                           int outstandingSnags,
                                                                           DefectsWorkflowServices services) {
    // The parent may delete the dialog while it is open; the QPointer then turns null and the
    // answer is none.
    QPointer<DefectsWorkflowDialog> dialog = new DefectsWorkflowDialog(
        context, std::move(projectId), std::move(current), outstandingSnags, std::move(services));
    DialogResult finished(dialog);
    dialog->open();
    const int result = co_await finished;
    std::optional<DefectsWorkflowState> state;
    if (dialog) {
        if (result == QDialog::Accepted) {
            // This result is the dialog's own optional state, which hides QDialog::result; the
            // local int of the same name is the accepted or rejected code.
            state = dialog->result();
        }
        dialog->deleteLater();
    }
    co_return state;
}

QCoro::Task<> changeDefectsWorkflow(QWidget *context, Project project, DefectsWorkflowState previous,
                                    int outstandingSnags, std::optional<DefectsWorkflowServices> given) {
    const QPointer<QWidget> screen(context);
    if (!screen) {
        co_return;
    }
    // Held in the coroutine frame for the whole flow, so the callbacks stay alive across each
    // co_await below, whatever happens to the screen.
    const DefectsWorkflowServices services = given ? *given : DefectsWorkflowServices::standard(context);
    const QString projectId = project.id;
    const QString projectName = project.projectName;
    auto asking = showDefectsWorkflowDialog(context, projectId, previous, outstandingSnags, services);
    const std::optional<DefectsWorkflowState> result = co_await std::move(asking);
    if (!result || !screen) {
        co_return;
    }
    const QStringList uploads = defects_stage::newUploads(previous, *result);
    // The exception is stored because C++ forbids co_await inside a catch handler, and the undo
    // steps below have to await. It also lets the message at the end tell the kinds of failure
    // apart.
    std::exception_ptr failure;
    try {
        // A completed workflow completes the project in the same step, so the two never disagree.
        auto saving = services.saveWorkflow(projectId, compactJsonText(result->toJson()));
        co_await std::move(saving);
    } catch (...) {
        failure = std::current_exception();
    }
    // A failed save with no new files and a stage other than completed skips this block. With one
    // new upload, that file is deleted first and then the previous state, which does not list it,
    // is saved.
    if (failure && (!uploads.isEmpty() || result->stage == DefectsWorkflowStage::completed)) {
        // The previous state goes back whenever a completion failed, uploads or not, and whenever
        // files uploaded for this state are removed again.
        try {
            if (!uploads.isEmpty()) {
                auto removing = services.deleteFiles(uploads);
                co_await std::move(removing);
            }
            auto restoring = services.saveWorkflow(projectId, compactJsonText(previous.toJson()));
            co_await std::move(restoring);
        } catch (...) {
            // The clean-up is best effort; the message below is about the store that failed.
            qCWarning(lcRecords) << "Restoring the previous defects workflow failed:"
                                 << failureMessage(std::current_exception());
        }
    }
    // Only the message needs the screen, so the save and the undo above run even when it has been
    // closed meanwhile.
    if (!screen) {
        co_return;
    }
    QString message = defects_stage::storedMessage(*result, projectName);
    if (failure) {
        // Rethrowing the stored exception picks the text by its type: a refused completion
        // explains itself, anything else gets the general failure message.
        try {
            std::rethrow_exception(failure);
        } catch (const ProjectCompletionException &refusal) {
            message = refusal.message();
        } catch (...) {
            message = QString::fromUtf8(defects_stage::storeFailedMessage);
        }
    }
    showTransientMessage(screen, message);
}

} // namespace pellorin::project_records
