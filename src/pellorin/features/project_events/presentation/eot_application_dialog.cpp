/*
 * Runs the modal form that edits a working copy of one event, stores PDFs for it and hands the
 * edited copy back to whoever opened it. The panel sends changes through callbacks into
 * updateEvent, uploadCorrespondence and removeCorrespondence, and each answers by pushing the
 * event back with setEvent. The m_closing flag is set once, by a save or a first reject, and from
 * then on edits are ignored and a running upload gives up its batch. Uploads reach storage before
 * the event is saved, so the paths kept in m_uploaded, m_removed and the batch's own list decide
 * what is deleted and by whom.
 */
#include "features/project_events/presentation/eot_application_dialog.h"
#include "shared/kit/typed_input_guard.h"

#include "async/detach.h"
#include "core/errors/app_error.h"
#include "core/platform/dialog_result.h"
#include "core/session/backend_client_provider.h"
#include "core/theme/metrics.h"
#include "core/theme/pellorin_theme.h"
#include "features/project_events/data/project_events_logging.h"
#include "features/project_events/data/project_event_correspondence.h"
#include "features/project_events/domain/eot_submission_rules.h"
#include "features/project_events/presentation/delay_form_fields.h"
#include "features/project_events/presentation/eot_letter_essentials_panel.h"
#include "shared/kit/buttons.h"
#include "shared/kit/file_open_dialog.h"
#include "shared/kit/panel_header.h"
#include "shared/kit/text_labels.h"
#include "shared/kit/transient_message.h"
#include "shared/portal/portal_panel.h"
#include "state/container.h"
#include "state/provider_scope.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QStandardPaths>
#include <QToolButton>
#include <QVBoxLayout>

namespace pellorin::project_events {

namespace application_dialog {
namespace {

// A widget that is gone, one without a container and a container without a client all end in the
// same AppError. Both callers are coroutines, so the error reaches whoever awaits the task.
ProjectEventCorrespondenceRepository repositoryAbove(const QPointer<QWidget> &context) {
    state::ProviderContainer *container = context ? state::providerContainerOf(context) : nullptr;
    backend::BackendClient *client = container ? container->read(backendClientProvider) : nullptr;
    if (!client) {
        throw AppError(QString::fromUtf8(noBackendMessage));
    }
    return ProjectEventCorrespondenceRepository(*client);
}

// Reads the chosen files fully into memory before anything is uploaded. One unreadable file throws
// and drops the whole selection, including files already read; no chosen path gives an empty list,
// which the upload treats as nothing to do.
QCoro::Task<QList<PickedCorrespondence>> pickFromDisk() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QStringList paths =
        co_await chooseFilesToOpen(QStringLiteral("Upload PDF"), documents, QStringLiteral("PDF files (*.pdf)"));
    QList<PickedCorrespondence> files;
    for (const QString &path : paths) {
        QFile file(path);
        PickedCorrespondence picked{QFileInfo(path).fileName(), {}};
        if (!file.open(QIODevice::ReadOnly)) {
            throw AppError(QStringLiteral("%1 could not be read.").arg(picked.fileName));
        }
        picked.bytes = file.readAll();
        files << picked;
    }
    co_return files;
}

// The repository is looked up when the upload runs, not when the services are made, so a context
// destroyed in between shows up here as an AppError.
QCoro::Task<QString> upload(QPointer<QWidget> context, QByteArray bytes, QString folder, QString fileName,
                            QString projectId) {
    ProjectEventCorrespondenceRepository repository = repositoryAbove(context);
    co_return co_await repository.uploadPdf(std::move(bytes), folder, fileName, projectId);
}

QCoro::Task<> deleteFile(QPointer<QWidget> context, QStringList paths, QString projectId) {
    ProjectEventCorrespondenceRepository repository = repositoryAbove(context);
    co_await repository.deleteFiles(paths, projectId);
}

// Best effort: a file left behind is named by no event.
QCoro::Task<> discard(EotApplicationServices services, QStringList paths, QString projectId) {
    // With no paths, or a service set without deleteFiles, this finishes without touching storage,
    // so callers need not check either first.
    if (paths.isEmpty() || !services.deleteFiles) {
        co_return;
    }
    // A failed deletion is logged and goes no further: the callers still have to reset the upload
    // state or close the dialog after it.
    try {
        co_await services.deleteFiles(paths, projectId);
    } catch (const std::exception &error) {
        qCWarning(lcProjectEvents) << "Removing unused correspondence failed:" << failureMessage(error);
    }
}

} // namespace
} // namespace application_dialog

EotApplicationServices EotApplicationServices::standard(QWidget *context) {
    // The services are copied and may outlive the widget, so the callbacks hold a guarded pointer
    // that turns null when it is destroyed.
    const QPointer<QWidget> scope(context);
    EotApplicationServices services;
    services.pickFiles = [](QWidget *) { return application_dialog::pickFromDisk(); };
    // This lambda is not a coroutine itself. It passes scope by value to upload, whose frame keeps
    // its own copy, so the running task does not depend on the closure still existing.
    services.uploadPdf = [scope](QByteArray bytes, QString folder, QString fileName, QString projectId) {
        return application_dialog::upload(scope, std::move(bytes), std::move(folder), std::move(fileName),
                                          std::move(projectId));
    };
    services.deleteFiles = [scope](QStringList paths, QString projectId) {
        return application_dialog::deleteFile(scope, std::move(paths), std::move(projectId));
    };
    // The clock is not set here, so now keeps its default from the struct, the current date and
    // time.
    return services;
}

// Only the event, project and services are moved out of the request; isNew and dateFormat are
// still read from it below.
EotApplicationDialog::EotApplicationDialog(QWidget *parent, EotApplicationRequest request)
    : QDialog(parent), m_event(std::move(request.event)), m_project(std::move(request.project)),
      m_services(std::move(request.services)) {
    setObjectName(QStringLiteral("eotApplicationDialog"));
    setWindowTitle(request.isNew ? QStringLiteral("Formal Submission Record")
                                 : QStringLiteral("Edit Formal Submission"));
    setModal(true);
    PellorinTheme::applyTo(this, PellorinTheme::light());
    const QWidget *window = parent ? parent->window() : nullptr;
    // Leaves a margin on each side of the parent's window, then clamps: a room 300 wide gives 360,
    // 900 gives 900 and 1400 gives 1040. Without a parent the dialog takes its maximum size.
    const QSize room = window ? window->size() - QSize(2 * margin, 2 * margin) : QSize(maxWidth, maxHeight);
    resize(std::min(maxWidth, std::max(room.width(), 360)), std::min(maxHeight, std::max(room.height(), 420)));

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(insets::flush);
    outer->setSpacing(space::none);

    // The header band.
    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("eotApplicationHeader"));
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(margin, space::groups, space::groups,
                                  space::items); // the close button nearer the corner
    headerRow->setSpacing(space::items);
    headerRow->addWidget(new IconTile(QStringLiteral("send"), QStringLiteral("accent")), 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(space::tight);
    titles->addWidget(headingLabel(windowTitle()));
    titles->addWidget(roleLabel(QStringLiteral("Log a notice, application or claim prepared and issued outside "
                                               "Pellorin."),
                                QStringLiteral("muted")));
    headerRow->addLayout(titles, 1);
    QToolButton *close = delayLightSymbolButton(QStringLiteral("close"), QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("eotApplicationClose"));
    // The user's ways out ask before they drop what was entered; reject() from code does not.
    auto *guard = new TypedInputGuard(this);
    connect(close, &QToolButton::clicked, guard, &TypedInputGuard::closeByUser);
    headerRow->addWidget(close, 0, Qt::AlignTop);
    outer->addWidget(header);

    // The scrolling body.
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("eotApplicationBody"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setStyleRole(scroll, "surface", QStringLiteral("clear"));
    auto *body = new QWidget;
    auto *bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(margin, space::items, margin, margin);
    bodyColumn->setSpacing(space::groups);
    QLabel *note = wrappedLabel(QStringLiteral("Pellorin records the submission but does not create contractual "
                                               "wording. Upload the PDF actually issued so the project audit trail "
                                               "remains complete."));
    note->setProperty("notice", QStringLiteral("info"));
    bodyColumn->addWidget(new PortalPanel(note, insets::card, true));
    QPointer<EotApplicationDialog> self(this);
    EotLetterEssentialsPanel::Input input;
    input.event = m_event;
    input.projectProposedHandover = m_project.proposedHandoverDate;
    input.projectForecastHandover = m_project.forecastHandoverDate;
    input.dateFormat = request.dateFormat;
    // The callbacks live in the panel, so they go through a guarded pointer and do nothing once
    // the dialog is gone.
    input.update = [self](std::function<void(DelayEotEvent &)> change) {
        if (self) {
            self->updateEvent(change);
        }
    };
    input.upload = [self] {
        if (self) {
            async::detach(self->uploadCorrespondence(), self.data(), lcProjectEvents);
        }
    };
    input.remove = [self](ProjectEventAttachment attachment) {
        if (self) {
            self->removeCorrespondence(attachment);
        }
    };
    m_panel = new EotLetterEssentialsPanel(input);
    bodyColumn->addWidget(m_panel);
    bodyColumn->addStretch(1);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);

    // The footer, always in view.
    auto *footer = new QWidget;
    footer->setObjectName(QStringLiteral("eotApplicationFooter"));
    auto *footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(margin, space::items, margin, margin);
    footerRow->setSpacing(space::items);
    m_cancel = outlinedButton(QStringLiteral("Cancel"));
    m_cancel->setObjectName(QStringLiteral("eotApplicationCancel"));
    connect(m_cancel, &QPushButton::clicked, guard, &TypedInputGuard::closeByUser);
    m_save = primaryButton(QStringLiteral("Save submission record"), QStringLiteral("save"));
    m_save->setObjectName(QStringLiteral("eotApplicationSave"));
    connect(m_save, &QPushButton::clicked, this, &EotApplicationDialog::saveSubmission);
    footerRow->addWidget(m_cancel, 1);
    footerRow->addWidget(m_save, 1);
    outer->addWidget(footer);
}

void EotApplicationDialog::updateEvent(const std::function<void(DelayEotEvent &)> &change) {
    // After a save the result has already been copied from m_event, so a late change would be
    // shown but never handed back.
    if (m_closing || !change) {
        return;
    }
    change(m_event);
    // The panel works from the event it was last given, so each change has to be pushed back,
    // along with the upload state so that an edit during an upload does not reset it.
    m_panel->setEvent(m_event, m_uploading);
}

void EotApplicationDialog::showMessage(const QString &message) { TransientMessage::show(this, message); }

QCoro::Task<> EotApplicationDialog::uploadCorrespondence() {
    if (m_uploading || m_closing || !m_services.pickFiles) {
        co_return;
    }
    // The dialog can be closed or destroyed at any co_await below. The services and ids are copied
    // into locals so that the cleanup can still run without it, and self is checked before members
    // are touched again.
    QPointer<EotApplicationDialog> self(this);
    const EotApplicationServices services = m_services;
    const QString projectId = m_project.id;
    const QString folder = m_event.id;
    QList<PickedCorrespondence> picked;
    try {
        picked = co_await services.pickFiles(this);
    } catch (const std::exception &error) {
        if (self && !self->m_closing) {
            self->showMessage(QStringLiteral("The PDF could not be uploaded. ") + failureMessage(error));
        }
        co_return;
    }
    if (!self || self->m_closing || picked.isEmpty()) {
        co_return;
    }
    // A second press waits until this batch is done; the picker itself was not guarded.
    if (self->m_uploading) {
        co_return;
    }
    self->m_uploading = true;
    self->m_panel->setEvent(self->m_event, true);
    QList<ProjectEventAttachment> added;
    QStringList stored;
    std::optional<QString> failure;
    for (const PickedCorrespondence &file : picked) {
        // An empty file is skipped without a message and does not fail the batch.
        if (file.bytes.isEmpty()) {
            continue;
        }
        try {
            const QString path = co_await services.uploadPdf(file.bytes, folder, file.fileName, projectId);
            // Noted before the checks below, so a file whose upload finished after the dialog
            // closed is still among those deleted.
            stored << path;
            ProjectEventAttachment attachment;
            attachment.fileName = file.fileName;
            attachment.storagePath = path;
            attachment.uploadedAt = Instant::fromDateTime(services.now());
            added << attachment;
        } catch (const std::exception &error) {
            // Only the message is kept here, because co_await is not allowed inside a catch
            // handler; the cleanup waits until after the loop.
            failure = failureMessage(error);
        }
        // The first failure ends the batch. With three files and the second failing, the third is
        // never sent, the first is deleted again and the attachment list stays as it was.
        if (failure || !self || self->m_closing) {
            break;
        }
    }
    if (failure || !self || self->m_closing) {
        // Nothing of the batch is listed: its stored files would be named by no event.
        co_await application_dialog::discard(services, stored, projectId);
        // m_uploading stays true until the deletion has finished, so no new batch can start during
        // the cleanup.
        if (self && !self->m_closing) {
            self->m_uploading = false;
            self->m_panel->setEvent(self->m_event, false);
            if (failure) {
                self->showMessage(QStringLiteral("The PDF could not be uploaded. ") + *failure);
            }
        }
        co_return;
    }
    // Paths enter m_uploaded only once the whole batch is in. Until then this coroutine deletes
    // them itself; afterwards discardAndClose does, so no path is handled by both.
    self->m_uploaded << stored;
    self->m_event.attachments << added;
    self->m_uploading = false;
    self->m_panel->setEvent(self->m_event, false);
}

void EotApplicationDialog::removeCorrespondence(const ProjectEventAttachment &attachment) {
    if (m_closing) {
        return;
    }
    // Taken off the working copy only: the stored event still names the file until the saved one
    // replaces it, so the file goes once the page has stored it.
    const QString path = attachment.storagePath;
    // The size before and after tells whether anything was removed. An unknown path, a blank one
    // or one already noted adds nothing to m_removed. A file uploaded in this dialog and then
    // removed is in both lists: a save reports it in removedPaths, a cancel deletes it through
    // m_uploaded.
    const qsizetype before = m_event.attachments.size();
    m_event.attachments.removeIf(
        [&path](const ProjectEventAttachment &candidate) { return candidate.storagePath == path; });
    if (m_event.attachments.size() != before && !path.trimmed().isEmpty() && !m_removed.contains(path)) {
        m_removed << path;
    }
    m_panel->setEvent(m_event, m_uploading);
}

void EotApplicationDialog::saveSubmission() {
    if (m_closing) {
        return;
    }
    // An empty message means nothing is missing. Otherwise the dialog stays open with the working
    // copy untouched.
    const QString missing = missingSubmissionMessage(missingSubmissionFields(m_event));
    if (!missing.isEmpty()) {
        showMessage(missing);
        return;
    }
    // The result must be set before accept(), since finishing the dialog lets
    // showEotApplicationDialog go on and read it. A batch still uploading is not part of this
    // event; it sees m_closing and deletes its files.
    m_result = EotApplicationResult{m_event, m_removed};
    m_closing = true;
    accept();
}

void EotApplicationDialog::reject() {
    // The first call only starts the cleanup, and the dialog stays open until that is done. A
    // second call meanwhile goes straight to the base class, so a slow deletion cannot hold the
    // dialog open.
    if (!m_closing) {
        m_closing = true;
        async::detach(discardAndClose(), this, lcProjectEvents);
        return;
    }
    QDialog::reject();
}

QCoro::Task<> EotApplicationDialog::discardAndClose() {
    QPointer<EotApplicationDialog> self(this);
    // Covers only completed batches; one still running discards its own files. m_result stays
    // unset, so the opener gets no submission.
    const QStringList uploaded = m_uploaded;
    co_await application_dialog::discard(m_services, uploaded, m_project.id);
    if (self) {
        self->QDialog::reject();
    }
}

QCoro::Task<std::optional<EotApplicationResult>> showEotApplicationDialog(QWidget *context,
                                                                          EotApplicationRequest request) {
    QPointer<EotApplicationDialog> dialog = new EotApplicationDialog(context, std::move(request));
    // Created before open(), so it is in place before the dialog can finish.
    DialogResult finished(dialog);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
    const int code = co_await finished;
    std::optional<EotApplicationResult> result;
    // The parent may have destroyed the dialog during the wait; the answer is then none, as for a
    // cancel.
    if (dialog) {
        if (code == QDialog::Accepted) {
            result = dialog->result();
        }
        // The result has been copied out by now. Deletion is left to the event loop because this
        // code may be resumed from within the dialog's own finishing.
        dialog->deleteLater();
    }
    co_return result;
}

} // namespace pellorin::project_events
