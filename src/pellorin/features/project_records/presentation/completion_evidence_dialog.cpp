/*
 * Collects one completion or handover PDF with a type, an optional date and an optional reference,
 * and hands the result to whoever awaits the dialog. Two replaceable pickers feed m_documentDate
 * and m_pdf, and refresh() derives the button texts and the upload button's state from those two.
 * Both finishing buttons fill m_selection before accepting, because showCompletionEvidenceDialog()
 * reads it only after an accepted result. The caller can therefore tell three outcomes apart: a
 * selection with bytes, a default selection without a document, and no selection after a cancel.
 */
#include "features/project_records/presentation/completion_evidence_dialog.h"
#include "model/records/data/records_logging.h"
#include "async/detach.h"

#include "core/values/date_forms.h"
#include "shared/kit/today_ring_calendar.h"
#include "core/platform/dialog_result.h"
#include "shared/kit/dialogs.h"
#include "shared/kit/file_open_dialog.h"
#include "shared/kit/text_labels.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace pellorin::project_records {

namespace completion_evidence_dialog {
namespace {

// A cancelled chooser and a file that cannot be opened both end as nullopt, which the dialog takes
// as no new choice. Whether the contents are a PDF is not checked here but in
// CompletionEvidenceDialog::pickPdf(), so a replaced picker goes through the same check.
QCoro::Task<std::optional<PickedCompletionPdf>> pickPdfFromDisk() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // writableLocation() may answer an empty path or a folder that does not exist yet; the chooser
    // then starts in the home folder.
    const QString start = !documents.isEmpty() && QDir(documents).exists() ? documents : QDir::homePath();
    const std::optional<QString> chosen =
        co_await chooseFileToOpen(QStringLiteral("Choose document PDF"), start, QStringLiteral("PDF files (*.pdf)"));
    if (!chosen) {
        co_return std::nullopt;
    }
    QFile file(*chosen);
    if (!file.open(QIODevice::ReadOnly)) {
        co_return std::nullopt;
    }
    // Only the bare file name is kept, as it becomes the button text and the stored name. The
    // contents are read whole, so nothing later depends on the file staying on disk.
    co_return PickedCompletionPdf{QFileInfo(*chosen).fileName(), file.readAll()};
}

QCoro::Task<std::optional<QDate>> pickEvidenceDate(QWidget *context, QDate initial, QDate first, QDate last) {
    DatePickerOptions options;
    options.builder = pellorinCalendarBuilder;
    co_return co_await showPellorinDatePicker(context, initial, first, last, options);
}

} // namespace
} // namespace completion_evidence_dialog

CompletionEvidenceServices CompletionEvidenceServices::standard() {
    return CompletionEvidenceServices{completion_evidence_dialog::pickPdfFromDisk,
                                      completion_evidence_dialog::pickEvidenceDate};
}

// The project decides the title, the width, the wording and whether there is a way on without a
// document. The date and file buttons are made without text because refresh() sets it at the end.
CompletionEvidenceDialog::CompletionEvidenceDialog(QWidget *parent, std::optional<Project> project,
                                                   CompletionEvidenceServices services)
    : DialogFrame(parent,
                  project ? QStringLiteral("Move to Defects Period")
                          : QStringLiteral("Add Completion / Handover Document"),
                  project ? 640 : 520),
      m_project(std::move(project)), m_services(std::move(services)), m_type(new QComboBox), m_reference(new QLineEdit),
      m_date(outlinedButton(QString(), QStringLiteral("calendar_today"))),
      m_file(outlinedButton(QString(), QStringLiteral("upload_file"))),
      m_fileError(roleLabel(QString::fromUtf8(completion_evidence::notPdfMessage), QStringLiteral("error"))) {
    setObjectName(QStringLiteral("completionEvidenceDialog"));
    const CompletionEvidenceServices standardServices = CompletionEvidenceServices::standard();
    // Each picker is filled in on its own, so a caller may replace one and leave the other empty
    // to get the standard one.
    if (!m_services.pickPdf) {
        m_services.pickPdf = standardServices.pickPdf;
    }
    if (!m_services.pickDate) {
        m_services.pickDate = standardServices.pickDate;
    }
    if (m_project) {
        QLabel *lead =
            roleLabel(m_project->projectName + QStringLiteral(" is being moved from Active to Defects Period."),
                      QStringLiteral("title"));
        lead->setObjectName(QStringLiteral("evidenceLead"));
        content()->addWidget(lead);
    }
    content()->addWidget(roleLabel(
        m_project
            ? QStringLiteral("You can attach the formal completion or handover evidence now. This remains optional "
                             "because the client or contract administrator may issue it later.")
            : QStringLiteral("Upload a completion certificate, non-completion certificate, handover record or "
                             "other client / contract administrator letter."),
        QStringLiteral("muted")));
    m_type->setObjectName(QStringLiteral("evidenceType"));
    for (const CompletionEvidenceType type : completion_evidence::offeredTypes()) {
        // The enum value travels as the item's data and uploadAndContinue() reads it back from
        // there, so labels and their order can change without affecting the chosen type.
        m_type->addItem(completion_evidence::typeLabel(type), int(type));
    }
    content()->addWidget(captionedControl(QStringLiteral("Document type"), m_type));
    m_reference->setObjectName(QStringLiteral("evidenceReference"));
    content()->addWidget(captionedControl(QStringLiteral("Document reference (optional)"), m_reference));
    m_date->setObjectName(QStringLiteral("evidenceDate"));
    connect(m_date, &QPushButton::clicked, this, [this] { async::detach(pickCertificateDate(), this, lcRecords); });
    content()->addWidget(m_date);
    m_file->setObjectName(QStringLiteral("evidenceFile"));
    connect(m_file, &QPushButton::clicked, this, [this] { async::detach(pickPdf(), this, lcRecords); });
    content()->addWidget(m_file);
    m_fileError->setObjectName(QStringLiteral("evidenceFileError"));
    // The label has its message from construction; pickPdf() only switches its visibility.
    m_fileError->hide();
    content()->addWidget(m_fileError);

    addRejectButton(QStringLiteral("Cancel"));
    // Without a project m_continue keeps its null default, so code that uses it has to check
    // first.
    if (m_project) {
        m_continue = addButton(PellorinButton::Kind::outlined, QStringLiteral("Continue without document"));
        m_continue->setObjectName(QStringLiteral("continueWithoutDocument"));
        connect(m_continue, &QPushButton::clicked, this, [this] { continueWithoutDocument(); });
    }
    m_upload = addButton(PellorinButton::Kind::primary,
                         m_project ? QStringLiteral("Upload and continue") : QStringLiteral("Upload document"),
                         QStringLiteral("upload"));
    m_upload->setObjectName(QStringLiteral("uploadEvidence"));
    connect(m_upload, &QPushButton::clicked, this, [this] { uploadAndContinue(); });
    // Has to come after the upload button is made: refresh() dereferences m_upload, which has no
    // value before that.
    refresh();
}

// Call after every change to m_documentDate or m_pdf. The upload button is enabled exactly while a
// PDF is held.
void CompletionEvidenceDialog::refresh() {
    m_date->setText(m_documentDate ? QStringLiteral("Document date: ") + formatDateNumericFull(*m_documentDate)
                                   : QStringLiteral("Add document date (optional)"));
    m_file->setText(m_pdf ? m_pdf->name : QStringLiteral("Choose document PDF"));
    m_upload->setEnabled(m_pdf.has_value());
}

QCoro::Task<> CompletionEvidenceDialog::pickCertificateDate() {
    // The dialog can be destroyed while the picker is open. After the await, members are reached
    // only through this pointer, which is null by then if the dialog is gone.
    QPointer<CompletionEvidenceDialog> self(this);
    const QDate initial = completion_evidence::pickerStartDate(m_documentDate, m_project, QDate::currentDate());
    auto picking = m_services.pickDate(this, initial, QDate(2000, 1, 1), QDate(2100, 1, 1));
    const std::optional<QDate> picked = co_await std::move(picking);
    // A cancelled picker leaves the earlier date in place.
    if (!self || !picked) {
        co_return;
    }
    self->m_documentDate = picked;
    self->refresh();
}

// Replaces the held PDF only with a file that passes the check. With a.pdf held, picking a text
// file shows the error, but the button still reads a.pdf and upload stays enabled; a valid pick
// afterwards hides the error again. Cancelling changes neither the file nor the error.
QCoro::Task<> CompletionEvidenceDialog::pickPdf() {
    QPointer<CompletionEvidenceDialog> self(this);
    auto picking = m_services.pickPdf();
    const std::optional<PickedCompletionPdf> picked = co_await std::move(picking);
    if (!self || !picked) {
        co_return;
    }
    // A file that is not a PDF would be stored and never open: refused, the earlier choice kept.
    const bool pdf = completion_evidence::isPdf(picked->bytes);
    self->m_fileError->setVisible(!pdf);
    if (pdf) {
        self->m_pdf = picked;
    }
    self->refresh();
}

void CompletionEvidenceDialog::uploadAndContinue() {
    // The button is disabled without a PDF, but this method is public and so checks for itself. A
    // file without a name is turned away too, and the dialog stays open.
    if (!m_pdf || m_pdf->name.isEmpty()) {
        return;
    }
    CompletionEvidenceSelection selection;
    selection.type = CompletionEvidenceType(m_type->currentData().toInt());
    selection.fileName = m_pdf->name;
    selection.bytes = m_pdf->bytes;
    selection.documentDate = m_documentDate;
    selection.reference = completion_evidence::storedReference(m_reference->text());
    // Set before accept(), since the awaiting caller reads selection() once the dialog has
    // finished.
    m_selection = selection;
    accept();
}

// Accepts with a default selection, whose bytes are unset. That differs from a cancel, where the
// caller gets no selection at all.
void CompletionEvidenceDialog::continueWithoutDocument() {
    m_selection = CompletionEvidenceSelection{};
    accept();
}

void CompletionEvidenceDialog::keyPressEvent(QKeyEvent *event) {
    // With a project the move to the defects period is only left through the buttons.
    if (m_project && event->key() == Qt::Key_Escape) {
        // Accepting the event here keeps Escape from QDialog, which would reject the dialog, and
        // from the parent widgets.
        event->accept();
        return;
    }
    DialogFrame::keyPressEvent(event);
}

QCoro::Task<std::optional<CompletionEvidenceSelection>>
showCompletionEvidenceDialog(QWidget *context, std::optional<Project> project, CompletionEvidenceServices services) {
    // The dialog belongs to `context` and can be destroyed with it during the await; the pointer
    // is then null and the answer is the same as for a cancel.
    QPointer<CompletionEvidenceDialog> dialog = new CompletionEvidenceDialog(context, std::move(project), services);
    // Made before open(), so that it is in place before the dialog can finish.
    DialogResult finished(dialog);
    dialog->open();
    const int result = co_await finished;
    std::optional<CompletionEvidenceSelection> selection;
    if (dialog) {
        if (result == QDialog::Accepted) {
            selection = dialog->selection();
        }
        // Deletion waits for the event loop, because this coroutine may be resumed from within the
        // dialog's own finishing code.
        dialog->deleteLater();
    }
    co_return selection;
}

} // namespace pellorin::project_records
