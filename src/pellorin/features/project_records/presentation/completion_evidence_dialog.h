#pragma once

#include "features/project_records/domain/completion_evidence.h"
#include "shared/kit/dialog_frame.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDate>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;

namespace pellorin::project_records {

// One completion or hand-over document chosen by the user; without bytes nothing is to be stored.
struct CompletionEvidenceSelection {
    CompletionEvidenceType type = CompletionEvidenceType::practicalCompletion;
    std::optional<QString> fileName;
    std::optional<QByteArray> bytes;
    std::optional<QDate> documentDate;
    std::optional<QString> reference; // trimmed, never empty
};

// A file the user picked with its whole contents.
struct PickedCompletionPdf {
    QString name;
    QByteArray bytes;
};

// What the dialog asks of the platform; the app's file and date pickers unless replaced.
struct CompletionEvidenceServices {
    std::function<QCoro::Task<std::optional<PickedCompletionPdf>>()> pickPdf;
    std::function<QCoro::Task<std::optional<QDate>>(QWidget *context, QDate initial, QDate first, QDate last)> pickDate;

    static CompletionEvidenceServices standard();
};

// Collects one completion or hand-over PDF with its type, reference and date. With a project it
// belongs to the move to the defects period (the document is optional there); without, it adds a
// document to a defects workflow.
class CompletionEvidenceDialog : public DialogFrame {
    Q_OBJECT

public:
    CompletionEvidenceDialog(QWidget *parent, std::optional<Project> project, CompletionEvidenceServices services = {});

    std::optional<CompletionEvidenceSelection> selection() const { return m_selection; }

    QCoro::Task<> pickCertificateDate();
    QCoro::Task<> pickPdf();
    void uploadAndContinue();
    void continueWithoutDocument();

    QComboBox *typeBox() const { return m_type; }
    QLineEdit *referenceEdit() const { return m_reference; }
    PellorinButton *dateButton() const { return m_date; }
    PellorinButton *fileButton() const { return m_file; }
    PellorinButton *uploadButton() const { return m_upload; }
    PellorinButton *continueButton() const { return m_continue; } // null without a project
    QLabel *fileError() const { return m_fileError; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void refresh();

    std::optional<Project> m_project;
    CompletionEvidenceServices m_services;
    std::optional<QDate> m_documentDate;
    std::optional<PickedCompletionPdf> m_pdf;
    std::optional<CompletionEvidenceSelection> m_selection;
    QComboBox *m_type;
    QLineEdit *m_reference;
    PellorinButton *m_date;
    PellorinButton *m_file;
    QLabel *m_fileError;
    PellorinButton *m_upload;
    PellorinButton *m_continue = nullptr;
};

// Opens the dialog over `context` and answers the selection, or none when cancelled.
QCoro::Task<std::optional<CompletionEvidenceSelection>>
showCompletionEvidenceDialog(QWidget *context, std::optional<Project> project,
                             CompletionEvidenceServices services = {});

} // namespace pellorin::project_records
