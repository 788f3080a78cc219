#pragma once

#include "features/project_records/domain/completion_evidence.h"
#include "features/project_records/presentation/completion_evidence_dialog.h"
#include "shared/kit/dialog_frame.h"

#include <QCoroTask>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QVBoxLayout;

namespace pellorin {
class PellorinSpinner;
} // namespace pellorin

namespace pellorin::project_records {

// What the defects stage dialog and its store reach outside themselves; `standard` binds the app's
// storage, correspondence files, PDF output, pickers and providers.
struct DefectsWorkflowServices {
    // Stores the workflow document; a completed one completes the project in the same step, or is
    // refused with a ProjectCompletionException and stores nothing.
    std::function<QCoro::Task<>(QString projectId, QString json)> saveWorkflow;
    std::function<QCoro::Task<QString>(QByteArray bytes, QString folder, QString fileName, QString projectId)>
        uploadPdf;
    std::function<QCoro::Task<QByteArray>(QString path)> downloadPdf;
    std::function<QCoro::Task<>(QStringList paths)> deleteFiles;
    // Previews or prints the bytes.
    std::function<QCoro::Task<>(QByteArray bytes)> showPdf;
    std::function<QCoro::Task<std::optional<QDate>>(QWidget *context, QDate initial, QDate first, QDate last)> pickDate;
    // The completion evidence dialog without a project.
    std::function<QCoro::Task<std::optional<CompletionEvidenceSelection>>(QWidget *context)> chooseEvidence;

    static DefectsWorkflowServices standard(QWidget *context);
};

// Moves one project along its defects workflow: the stage, its date and the completion documents.
// It edits a copy; only uploaded files are stored while it is open, and they are removed again
// when it is cancelled.
class DefectsWorkflowDialog : public DialogFrame {
    Q_OBJECT

public:
    DefectsWorkflowDialog(QWidget *parent, QString projectId, DefectsWorkflowState current, int outstandingSnags,
                          DefectsWorkflowServices services);

    // The stage, date and documents as the dialog holds them.
    DefectsWorkflowState completionState() const;
    QStringList uploadedPaths() const { return m_uploaded; }
    std::optional<DefectsWorkflowState> result() const { return m_result; }

    void setStage(DefectsWorkflowStage stage);
    QCoro::Task<> pickDate();
    QCoro::Task<> addHandoverDocument();
    QCoro::Task<> viewCompletionEvidence(qsizetype index);
    void save();
    QCoro::Task<> cancel();

    QComboBox *stageBox() const { return m_stageBox; }
    PellorinButton *dateButton() const { return m_date; }
    PellorinButton *addDocumentButton() const { return m_add; }
    PellorinSpinner *uploadSpinner() const { return m_spinner; }
    PellorinButton *saveButton() const { return m_save; }
    PellorinButton *cancelButton() const { return m_cancel; }
    QLabel *closeOutLabel() const { return m_closeOut; }
    QLabel *noDocumentsLabel() const { return m_noDocuments; }
    bool isUploading() const { return m_uploading; }

public Q_SLOTS:
    void reject() override;

private:
    void refresh();
    void rebuildDocuments();

    QString m_projectId;
    int m_outstanding;
    DefectsWorkflowServices m_services;
    DefectsWorkflowStage m_stage;
    std::optional<QDate> m_scheduled;
    QList<ProjectCompletionEvidence> m_documents;
    QStringList m_uploaded;
    bool m_uploading = false;
    bool m_closing = false;
    std::optional<DefectsWorkflowState> m_result;

    QComboBox *m_stageBox;
    PellorinButton *m_date;
    PellorinButton *m_add;
    PellorinSpinner *m_spinner;
    QLabel *m_noDocuments;
    QWidget *m_documentList;
    QVBoxLayout *m_documentLayout;
    QLabel *m_closeOut;
    PellorinButton *m_cancel;
    PellorinButton *m_save;
};

// Opens the dialog and answers the new state, or none when cancelled.
QCoro::Task<std::optional<DefectsWorkflowState>> showDefectsWorkflowDialog(QWidget *context, QString projectId,
                                                                           DefectsWorkflowState current,
                                                                           int outstandingSnags,
                                                                           DefectsWorkflowServices services);

// The stage button of a project's defects row: asks for the new stage over `previous` and stores
// it. A failed store removes the files uploaded in the dialog and saves the previous state back
// (always after a failed completion), then says why.
QCoro::Task<> changeDefectsWorkflow(QWidget *context, Project project, DefectsWorkflowState previous,
                                    int outstandingSnags,
                                    std::optional<DefectsWorkflowServices> services = std::nullopt);

} // namespace pellorin::project_records
