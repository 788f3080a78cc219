/*
 * Lists the documents held in a project's defects workflow and adds new ones: the dialog gathers a
 * type, a reference, a date and a PDF, and the log stores the file and then records it in the
 * workflow's JSON. load() marks the workflow as loading and starts read(), whose answer counts
 * only while its generation is the latest. m_workflow and m_uploading hold the state; a change to
 * either is followed by rebuild(), which redraws the panel and emits stateChanged(), the signal
 * loadedWorkflow() waits on. Coroutines that touch a widget after a wait hold it by QPointer.
 */
#include "features/reports/presentation/handover_document_log.h"

#include "async/detach.h"
#include "core/errors/app_error.h"
#include "core/platform/dialog_result.h"
#include "core/ports/port.h"
#include "core/theme/metrics.h"
#include "core/theme/pellorin_theme.h"
#include "core/values/en_gb_format.h"
#include "core/widgets/clear_layout.h"
#include "features/reports/data/reports_logging.h"
#include "features/reports/presentation/project_reports_widgets.h"
#include "shared/kit/buttons.h"
#include "shared/kit/dialogs.h"
#include "shared/kit/kit_views.h"
#include "shared/kit/material_symbols.h"
#include "shared/kit/text_labels.h"
#include "shared/kit/transient_message.h"

#include <QComboBox>
#include <QCoroSignal>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace pellorin::reports {

namespace handover_document_log {
namespace {

// Gives the kit's date picker the signature of ReportHandoverPickers::pickDate; the dialog falls
// back on it when its caller supplies no picker.
QCoro::Task<std::optional<QDate>> pickHandoverDate(QWidget *context, QDate initial, QDate first, QDate last) {
    co_return co_await showPellorinDatePicker(context, initial, first, last);
}

// Row labels such as "handoverType" carry the same object name in each row, so a search by name
// has to start from one row.
QLabel *namedText(const QString &text, const QString &role, const QString &name) {
    QLabel *label = roleLabel(text, role);
    label->setObjectName(name);
    return label;
}

// The row text on at most two lines, cut with an ellipsis past them.
class TwoLineLabel : public QLabel {
public:
    // The whole text is kept in m_full because setText() later holds a cut version; each resize
    // measures m_full again, so widening the label brings the words back.
    explicit TwoLineLabel(const QString &text) : m_full(text) {
        setProperty("textRole", QStringLiteral("muted"));
        // Without the plain format QLabel would guess, and a text that looks like markup would be
        // rendered as rich text.
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
        setToolTip(text);
        // Ignored drops the text's own width from the layout's reckoning, so a long row does not
        // widen the panel; the label takes the width it is given and resizeEvent() fits the text
        // to it.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setText(text);
    }
    QString fullText() const { return m_full; }

protected:
    void resizeEvent(QResizeEvent *event) override {
        QLabel::resizeEvent(event);
        const QFontMetrics metrics = fontMetrics();
        // At least 1, so that a label squeezed to nothing still gives the measuring a usable
        // width.
        const int width = std::max(1, contentsRect().width());
        // Measured in a box far taller than any row, so that only the width limits the wrapping: a
        // height of up to two line spacings means that the whole text fits as it is.
        if (metrics.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, m_full).height() <=
            2 * metrics.lineSpacing()) {
            setText(m_full);
            return;
        }
        // The first line as it wraps, then the rest cut on the second.
        QString rest = m_full;
        QString first;
        const QStringList words = m_full.split(QLatin1Char(' '));
        // Takes words while the line still fits. The first word is accepted even when it alone is
        // wider than the label, since otherwise the first line would stay empty.
        for (qsizetype i = 0; i < words.size(); ++i) {
            const QString candidate = first.isEmpty() ? words.at(i) : first + QLatin1Char(' ') + words.at(i);
            if (metrics.horizontalAdvance(candidate) > width && !first.isEmpty()) {
                break;
            }
            first = candidate;
        }
        // The words are joined by the same single space they were split on, so the length of the
        // first line is also the place to cut. With "alpha beta gamma" and room for "alpha beta",
        // the cut is at 10 and the rest is "gamma".
        rest = m_full.mid(first.size()).trimmed();
        setText(first + QLatin1Char('\n') + metrics.elidedText(rest, Qt::ElideRight, width));
    }

private:
    QString m_full;
};

} // namespace
} // namespace handover_document_log

using namespace handover_document_log;

// ---- upload dialog -------------------------------------------------------------------------------

ReportHandoverUploadDialog::ReportHandoverUploadDialog(QWidget *parent, ReportHandoverPickers pickers)
    : DialogFrame(parent, QStringLiteral("Upload Project Document"), 560), m_pickers(std::move(pickers)),
      m_type(new QComboBox), m_reference(new QLineEdit),
      m_date(outlinedButton(QString(), QStringLiteral("calendar_today"))),
      m_file(outlinedButton(QString(), QStringLiteral("upload_file"))),
      m_fileError(roleLabel(QStringLiteral("The chosen file is not a PDF."), QStringLiteral("error"))),
      m_upload(nullptr) {
    setObjectName(QStringLiteral("reportHandoverUploadDialog"));
    // Only the date picker has a fallback. An empty pickPdf stays empty, and pickPdf() then
    // returns without doing anything.
    if (!m_pickers.pickDate) {
        m_pickers.pickDate = pickHandoverDate;
    }
    content()->addWidget(roleLabel(QStringLiteral("Add an LOI, purchase order, pre-start letter, completion "
                                                  "certificate, handover record or other formal project document to "
                                                  "the Project Evidence Log."),
                                   QStringLiteral("muted")));
    m_type->setObjectName(QStringLiteral("handoverType"));
    // The enumerator is stored as an int in the item's data. findData() below and upload() depend
    // on that same form, so the label's wording can change without affecting the choice.
    for (const CompletionEvidenceType type : defectsworkflow::allEvidenceTypes()) {
        m_type->addItem(defectsworkflow::evidenceTypeLabel(type), int(type));
    }
    m_type->setCurrentIndex(m_type->findData(int(CompletionEvidenceType::practicalCompletion)));
    content()->addWidget(captionedControl(QStringLiteral("Document type"), m_type));
    m_reference->setObjectName(QStringLiteral("handoverReference"));
    content()->addWidget(captionedControl(QStringLiteral("Document reference (optional)"), m_reference));
    m_date->setObjectName(QStringLiteral("handoverDate"));
    connect(m_date, &QPushButton::clicked, this, [this] { async::detach(pickDocumentDate(), this, lcReports); });
    content()->addWidget(m_date);
    m_file->setObjectName(QStringLiteral("handoverFile"));
    connect(m_file, &QPushButton::clicked, this, [this] { async::detach(pickPdf(), this, lcReports); });
    content()->addWidget(m_file);
    m_fileError->setObjectName(QStringLiteral("handoverFileError"));
    m_fileError->hide();
    content()->addWidget(m_fileError);

    addRejectButton(QStringLiteral("Cancel"));
    m_upload = addButton(PellorinButton::Kind::primary, QStringLiteral("Upload document"), QStringLiteral("upload"));
    m_upload->setObjectName(QStringLiteral("handoverUpload"));
    connect(m_upload, &QPushButton::clicked, this, [this] { upload(); });
    // Last, because refresh() writes to m_upload, which is null until addButton() has returned it.
    refresh();
}

// Derives the two button texts and the enabled state from m_documentDate and m_pdf alone, so it
// has to run after either changes.
void ReportHandoverUploadDialog::refresh() {
    m_date->setText(m_documentDate
                        ? QStringLiteral("Document date: ") + formatDatePattern(*m_documentDate, u"dd/MM/yyyy")
                        : QStringLiteral("Add document date (optional)"));
    m_file->setText(m_pdf ? m_pdf->fileName : QStringLiteral("Choose document PDF"));
    m_upload->setEnabled(m_pdf.has_value());
}

// Opens on the date already chosen, or on today when there is none. Dismissing the picker leaves
// the earlier date as it was.
QCoro::Task<> ReportHandoverUploadDialog::pickDocumentDate() {
    const QPointer<ReportHandoverUploadDialog> self(this);
    const QDate initial = m_documentDate.value_or(QDate::currentDate());
    auto picking = m_pickers.pickDate(this, initial, QDate(2000, 1, 1), QDate(2100, 1, 1));
    const std::optional<QDate> picked = co_await std::move(picking);
    // self is tested before any member is reached: the dialog can be destroyed while the picker is
    // open, and this would then dangle.
    if (!self || !picked) {
        co_return;
    }
    self->m_documentDate = picked;
    self->refresh();
}

QCoro::Task<> ReportHandoverUploadDialog::pickPdf() {
    const QPointer<ReportHandoverUploadDialog> self(this);
    if (!m_pickers.pickPdf) {
        co_return;
    }
    auto picking = m_pickers.pickPdf();
    const std::optional<PickedHandoverPdf> picked = co_await std::move(picking);
    if (!self || !picked) {
        co_return;
    }
    // A file that is not a PDF would be stored and never open: refused, the earlier choice kept.
    const bool pdf = defectsworkflow::isPdfDocument(picked->bytes);
    // Set on both outcomes, so a good file also clears the message left by a refused one. After a
    // valid a.pdf, choosing a text file shows the error while the button still names a.pdf and the
    // upload stays enabled.
    self->m_fileError->setVisible(!pdf);
    if (pdf) {
        self->m_pdf = picked;
    }
    self->refresh();
}

void ReportHandoverUploadDialog::upload() {
    // Stricter than the button, which is enabled as soon as a file is held: a file without a name
    // or without content leaves the dialog open and m_selection unset.
    if (!m_pdf || m_pdf->fileName.isEmpty() || m_pdf->bytes.isEmpty()) {
        return;
    }
    ReportHandoverUploadSelection selection;
    // Reverses the int() conversion made when the box was filled.
    selection.type = CompletionEvidenceType(m_type->currentData().toInt());
    selection.fileName = m_pdf->fileName;
    selection.bytes = m_pdf->bytes;
    selection.documentDate = m_documentDate;
    // A reference of "  PO-17 " is kept as "PO-17"; one made only of spaces leaves the field
    // unset, so that later code has a single form of "no reference" to handle.
    if (const QString reference = m_reference->text().trimmed(); !reference.isEmpty()) {
        selection.reference = reference;
    }
    // Stored before accept(), because closing the dialog resumes showReportHandoverUploadDialog(),
    // which reads selection().
    m_selection = selection;
    accept();
}

QCoro::Task<std::optional<ReportHandoverUploadSelection>>
showReportHandoverUploadDialog(QWidget *context, ReportHandoverPickers pickers) {
    // Held by QPointer because the dialog is created with `context` as its parent and goes with it
    // if that is destroyed during the wait; the answer is then none.
    QPointer<ReportHandoverUploadDialog> dialog = new ReportHandoverUploadDialog(context, std::move(pickers));
    DialogResult finished(dialog);
    dialog->open();
    const int result = co_await finished;
    std::optional<ReportHandoverUploadSelection> selection;
    if (dialog) {
        // Cancelling and dismissing give another result code, so the selection stays empty.
        if (result == QDialog::Accepted) {
            selection = dialog->selection();
        }
        // Deferred to the event loop, as the signal that closed the dialog may still be on the
        // call stack here.
        dialog->deleteLater();
    }
    co_return selection;
}

// ---- log -----------------------------------------------------------------------------------------

CompletionHandoverDocumentLog::CompletionHandoverDocumentLog(QString projectId, ProjectReportSources sources,
                                                             QWidget *parent)
    : QWidget(parent), m_projectId(std::move(projectId)), m_sources(std::move(sources)) {
    setObjectName(QStringLiteral("handoverDocumentLog"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(insets::panel);
    m_column->setSpacing(space::items);
    // Needs m_column in place, since load() draws the panel at once, before the first answer
    // arrives.
    load();
}

void CompletionHandoverDocumentLog::setProjectId(const QString &projectId) {
    // The same id is ignored, so a parent may pass it again on each update without causing a new
    // read or a flash of the spinner.
    if (projectId != m_projectId) {
        m_projectId = projectId;
        load();
    }
}

void CompletionHandoverDocumentLog::load() {
    // Numbers this read and thereby retires the ones still under way. If project A is read as 1
    // and the log moves to B as 2, a late answer for A finds 1 != 2 in read() and is dropped.
    const quint64 generation = ++m_generation;
    // Has to come before read() starts: a read that ended without suspending would otherwise have
    // its result overwritten by the loading state.
    m_workflow = state::AsyncValue<DefectsWorkflowState>::loading();
    rebuild();
    async::detach(read(generation, m_projectId), this, lcReports);
}

QCoro::Task<> CompletionHandoverDocumentLog::read(quint64 generation, QString projectId) {
    const QPointer<CompletionHandoverDocumentLog> self(this);
    // Copied into the coroutine's own frame so that the reader stays alive through the wait even
    // if the log does not.
    const ProjectReportSources::Read<std::optional<QString>> loadJson = m_sources.loadDefectsWorkflowJson;
    state::AsyncValue<DefectsWorkflowState> result;
    try {
        const std::optional<QString> text = co_await loadJson(projectId);
        // Parsing is inside the try as well, so text that makes the parser throw ends as the same
        // error state as a failed read.
        result = state::AsyncValue<DefectsWorkflowState>::data(defectsWorkflowStateFromJson(text));
    } catch (const std::exception &error) {
        result = state::AsyncValue<DefectsWorkflowState>::error(std::current_exception(), failureMessage(error));
    }
    // self comes first because m_generation is a member. Past this point the answer belongs to the
    // latest load().
    if (!self || generation != m_generation) {
        co_return;
    }
    m_workflow = result;
    rebuild();
}

// The workflow as this log last loaded it, once its read has ended; its failure fails the caller.
QCoro::Task<DefectsWorkflowState> CompletionHandoverDocumentLog::loadedWorkflow() {
    const QPointer<CompletionHandoverDocumentLog> self(this);
    // A loop, not a single wait: stateChanged() is also emitted by redraws that leave the workflow
    // loading, such as the one upload() makes when it sets the busy flag.
    while (self && m_workflow.isLoading()) {
        co_await qCoro(this, &CompletionHandoverDocumentLog::stateChanged);
    }
    // The log is gone, so there is no state to hand over; throwing ends the caller's try block as
    // any other failure does.
    if (!self) {
        throw AppError(QStringLiteral("The document log has closed."));
    }
    if (m_workflow.hasError()) {
        throw AppError(m_workflow.errorMessage());
    }
    co_return DefectsWorkflowState(m_workflow.value());
}

// Asks for a document, stores its PDF, then adds its record to a freshly read workflow and saves
// that. The file goes first because the record needs its storage path; should a later step fail,
// the stored file is deleted again so that none is left without a record.
QCoro::Task<> CompletionHandoverDocumentLog::upload() {
    if (m_uploading) {
        co_return;
    }
    const QPointer<CompletionHandoverDocumentLog> self(this);
    ReportHandoverPickers pickers;
    try {
        pickers.pickPdf = portOf(this, handoverPdfPickerPort);
    } catch (const UnboundPortError &) {
        // With no picker bound the dialog still opens, but choosing a file does nothing and the
        // upload stays disabled.
        pickers.pickPdf = nullptr;
    }
    const std::optional<ReportHandoverUploadSelection> selection =
        co_await showReportHandoverUploadDialog(this, std::move(pickers));
    // The flag is tested again because it is set only after the dialog has answered: two calls can
    // both pass the first test, and the one that answers while the other is storing stops here.
    if (!self || !selection || m_uploading) {
        co_return;
    }
    // Fixed for the whole upload. setProjectId() may move the log to another project during the
    // waits, and the file, its record and any removal must all go to the project the upload began
    // with.
    const ProjectReportSources sources = m_sources;
    const QString projectId = m_projectId;
    m_uploading = true;
    rebuild();
    // Stays empty until the file is stored, which tells the clean-up below whether there is
    // anything to remove.
    std::optional<QString> storedPath;
    bool failed = false;
    try {
        // Waits for the running read and throws if it failed, before anything is stored. The value
        // itself is not used; the workflow is read anew below.
        co_await loadedWorkflow();
        storedPath = co_await sources.uploadCorrespondencePdf(
            selection->bytes, QString::fromLatin1(defectsworkflow::evidenceFolder), selection->fileName, projectId);
        ProjectCompletionEvidence document;
        document.type = selection->type;
        document.fileName = selection->fileName;
        document.storagePath = *storedPath;
        document.uploadedAt = QDateTime::currentDateTimeUtc();
        document.certificateDate = selection->documentDate;
        document.reference = selection->reference;
        // Appended to the workflow as it stands now, not as this log loaded it: a stage changed or a
        // document added elsewhere meanwhile is kept.
        const std::optional<QString> text = co_await sources.loadDefectsWorkflowJson(projectId);
        const DefectsWorkflowState next = handover_documents::withDocument(defectsWorkflowStateFromJson(text), document,
                                                                           QDateTime::currentDateTimeUtc());
        const QString json = QString::fromUtf8(QJsonDocument(next.toJson()).toJson(QJsonDocument::Compact));
        co_await sources.saveDefectsWorkflowJson(projectId, json);
    } catch (const std::exception &error) {
        // Only noted here, since co_await is not allowed inside a catch handler; the removal below
        // has to wait on a task.
        failed = true;
        qCWarning(lcReports) << "A hand-over document upload failed:" << failureMessage(error);
    }
    if (failed && storedPath && sources.deleteCorrespondenceFiles) {
        // A failure to remove the file is logged and goes no further, so that the busy flag is
        // still cleared and the user still told about the upload.
        try {
            const QStringList paths{*storedPath};
            co_await sources.deleteCorrespondenceFiles(paths, projectId);
        } catch (const std::exception &error) {
            qCWarning(lcReports) << "An unsaved hand-over document could not be removed:" << failureMessage(error);
        }
    }
    if (!self) {
        co_return;
    }
    // Cleared before rebuild() or load(), as both draw the button from this flag.
    m_uploading = false;
    if (failed) {
        // The workflow is unchanged, so a redraw is enough to bring the button back; the rows
        // already loaded stay.
        rebuild();
        showTransientMessage(this, QString::fromUtf8(defectsworkflow::evidenceUploadFailedMessage));
        co_return;
    }
    // Reads again instead of adding a row by hand, so the list shows what was saved. It uses the
    // current m_projectId, which may differ from the project just uploaded to.
    load();
    showTransientMessage(this, selection->fileName + QStringLiteral(" uploaded."));
}

// The document is taken by value because the row that was clicked may be rebuilt while the
// download runs.
QCoro::Task<> CompletionHandoverDocumentLog::open(ProjectCompletionEvidence document) {
    const QPointer<CompletionHandoverDocumentLog> self(this);
    const ProjectReportSources sources = m_sources;
    const QString projectId = m_projectId;
    bool failed = false;
    try {
        const QByteArray bytes = co_await sources.downloadCorrespondencePdf(document.storagePath, projectId);
        co_await sources.previewPdf(bytes);
    } catch (const std::exception &error) {
        failed = true;
        qCWarning(lcReports) << "A hand-over document could not be opened:" << failureMessage(error);
    }
    // A closed log has nowhere to show the message, so the failure is then only in the log output.
    if (failed && self) {
        showTransientMessage(this, QString::fromUtf8(handover_documents::openFailedMessage));
    }
}

// Draws the whole panel anew from m_workflow and m_uploading. No widget is kept between calls, so
// nothing outside may hold on to a row or button.
void CompletionHandoverDocumentLog::rebuild() {
    clearLayout(m_column);
    const bool loaded = m_workflow.isData();
    const QList<ProjectCompletionEvidence> documents = [&] {
        // Sorted as a copy, leaving the loaded workflow in its own order. value() is read only in
        // the data state; in the others the list is empty.
        QList<ProjectCompletionEvidence> sorted =
            loaded ? m_workflow.value().handoverDocuments : QList<ProjectCompletionEvidence>();
        sortProjectDocumentsChronologically(sorted);
        return sorted;
    }();

    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(insets::flush);
    row->setSpacing(space::items);
    auto *icon = new QLabel;
    icon->setPixmap(materialIcon(QStringLiteral("folder"), QColor(PellorinTheme::accent), 24).pixmap(24, 24));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(space::tight);
    texts->addWidget(roleLabel(QStringLiteral("Project Documents & Evidence"), QStringLiteral("section")));
    texts->addWidget(roleLabel(QStringLiteral("LOIs, purchase orders, pre-start letters, certificates and "
                                              "contract-administrator correspondence retained in the Project "
                                              "Evidence Log."),
                               QStringLiteral("muted")));
    row->addLayout(texts, 1);
    auto *actions = new QVBoxLayout;
    actions->setSpacing(space::related);
    auto *count = new CountPill(handover_documents::documentCount(documents.size()));
    count->setObjectName(QStringLiteral("handoverCount"));
    actions->addWidget(count, 0, Qt::AlignRight);
    PellorinButton *upload = m_uploading ? primaryButton(QStringLiteral("Uploading..."))
                                         : primaryButton(QStringLiteral("Upload document"), QStringLiteral("upload"));
    upload->setObjectName(QStringLiteral("handoverUploadDocument"));
    upload->setEnabled(!m_uploading);
    // this-> is required: the local button `upload` hides the method of that name. The same holds
    // for `open` in the rows.
    connect(upload, &QPushButton::clicked, this, [this] { async::detach(this->upload(), this, lcReports); });
    if (m_uploading) {
        auto *busy = new QHBoxLayout;
        busy->addWidget(new PellorinSpinner(16));
        busy->addWidget(upload);
        actions->addLayout(busy);
    } else {
        actions->addWidget(upload, 0, Qt::AlignRight);
    }
    row->addLayout(actions);
    m_column->addWidget(header);

    // Loading and failure are tested before emptiness, since the list is empty in both and would
    // otherwise read as a project without documents.
    if (m_workflow.isLoading()) {
        m_column->addWidget(new PellorinSpinner(24), 0, Qt::AlignHCenter);
    } else if (m_workflow.hasError()) {
        m_column->addWidget(namedText(QStringLiteral("The document log could not be loaded."), QStringLiteral("error"),
                                      QStringLiteral("handoverFailure")));
    } else if (documents.isEmpty()) {
        m_column->addWidget(namedText(QStringLiteral("No project documents have been uploaded yet."),
                                      QStringLiteral("muted"), QStringLiteral("handoverEmpty")));
    } else {
        for (const ProjectCompletionEvidence &document : documents) {
            auto *rowWidget = new QWidget;
            rowWidget->setObjectName(QStringLiteral("handoverRow"));
            auto *line = new QHBoxLayout(rowWidget);
            line->setContentsMargins(insets::row);
            line->setSpacing(space::items);
            auto *pdf = new QLabel;
            pdf->setPixmap(
                materialIcon(QStringLiteral("picture_as_pdf"), QColor(PellorinTheme::danger), 22).pixmap(22, 22));
            line->addWidget(pdf, 0, Qt::AlignTop);
            auto *column = new QVBoxLayout;
            column->setSpacing(space::hairline);
            column->addWidget(namedText(defectsworkflow::evidenceTypeLabel(document.type), QStringLiteral("cardTitle"),
                                        QStringLiteral("handoverType")));
            auto *detail = new TwoLineLabel(handover_documents::rowText(document));
            detail->setObjectName(QStringLiteral("handoverDetail"));
            column->addWidget(detail);
            line->addLayout(column, 1);
            PellorinButton *open = textButton(QStringLiteral("Open PDF"));
            open->setObjectName(QStringLiteral("handoverOpen"));
            // The document is captured by value, as the loop's list ends with this call while the
            // button lives on.
            connect(open, &QPushButton::clicked, this,
                    [this, document] { async::detach(this->open(document), this, lcReports); });
            line->addWidget(open, 0, Qt::AlignVCenter);
            m_column->addWidget(rowWidget);
        }
    }
    // Emitted last, when the state and the widgets agree, because it may resume a waiting
    // loadedWorkflow() at once.
    Q_EMIT stateChanged();
}

} // namespace pellorin::reports
