#pragma once

#include "model/projects/domain/defects_workflow.h"
#include "features/reports/domain/handover_documents.h"
#include "features/reports/presentation/project_reports_sources.h"
#include "shared/kit/dialog_frame.h"
#include "state/async_value.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDate>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QLineEdit;
class QVBoxLayout;

namespace pellorin {
class PellorinButton;
} // namespace pellorin

namespace pellorin::reports {

class CountPill;

// What the upload dialog answers: the document to store with the project's hand-over documents.
struct ReportHandoverUploadSelection {
    CompletionEvidenceType type = CompletionEvidenceType::practicalCompletion;
    QString fileName;
    QByteArray bytes;
    std::optional<QDate> documentDate;
    std::optional<QString> reference; // trimmed, never blank
};

// What the dialog asks of the platform: the file picker for one PDF and the date picker.
struct ReportHandoverPickers {
    HandoverPdfPicker pickPdf;
    std::function<QCoro::Task<std::optional<QDate>>(QWidget *context, QDate initial, QDate first, QDate last)> pickDate;
};

// "Upload Project Document": the document's type (every kind, in the order of a contract's life), its
// reference, its date and its PDF. "Upload document" is enabled once a PDF's bytes are held; a file
// that is not a PDF is refused and the earlier choice kept.
class ReportHandoverUploadDialog : public DialogFrame {
    Q_OBJECT
public:
    ReportHandoverUploadDialog(QWidget *parent, ReportHandoverPickers pickers);

    std::optional<ReportHandoverUploadSelection> selection() const { return m_selection; }

    QCoro::Task<> pickDocumentDate();
    QCoro::Task<> pickPdf();
    void upload();

    QComboBox *typeBox() const { return m_type; }
    QLineEdit *referenceEdit() const { return m_reference; }
    PellorinButton *dateButton() const { return m_date; }
    PellorinButton *fileButton() const { return m_file; }
    PellorinButton *uploadButton() const { return m_upload; }

private:
    void refresh();

    ReportHandoverPickers m_pickers;
    std::optional<QDate> m_documentDate;
    std::optional<PickedHandoverPdf> m_pdf;
    std::optional<ReportHandoverUploadSelection> m_selection;
    QComboBox *m_type;
    QLineEdit *m_reference;
    PellorinButton *m_date;
    PellorinButton *m_file;
    QWidget *m_fileError;
    PellorinButton *m_upload;
};

// Opens the dialog over `context` and answers the selection, or none when it is cancelled.
QCoro::Task<std::optional<ReportHandoverUploadSelection>> showReportHandoverUploadDialog(QWidget *context,
                                                                                         ReportHandoverPickers pickers);

// "Project Documents & Evidence", the first panel of the Commercial tab: the project's hand-over
// documents (those of its defects workflow, which decides when it may be completed), in the order of
// the contract's life, each opened from the correspondence bucket; and the upload of a new one.
class CompletionHandoverDocumentLog : public QWidget {
    Q_OBJECT
public:
    CompletionHandoverDocumentLog(QString projectId, ProjectReportSources sources, QWidget *parent = nullptr);

    // Another project reads its documents afresh.
    void setProjectId(const QString &projectId);
    const state::AsyncValue<DefectsWorkflowState> &workflow() const { return m_workflow; }
    bool uploading() const { return m_uploading; }

    QCoro::Task<> upload();
    QCoro::Task<> open(ProjectCompletionEvidence document);

Q_SIGNALS:
    // After each read and each change of the busy flag, for tests.
    void stateChanged();

private:
    void load();
    QCoro::Task<> read(quint64 generation, QString projectId);
    QCoro::Task<DefectsWorkflowState> loadedWorkflow();
    void rebuild();

    QString m_projectId;
    ProjectReportSources m_sources;
    state::AsyncValue<DefectsWorkflowState> m_workflow;
    quint64 m_generation = 0;
    bool m_uploading = false;
    QVBoxLayout *m_column = nullptr;
};

} // namespace pellorin::reports
