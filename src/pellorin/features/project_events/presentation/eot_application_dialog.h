#pragma once

#include "core/theme/metrics.h"
#include "features/project_events/domain/delay_eot_state.h"
#include "model/projects/domain/project.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QDialog>
#include <QStringList>

#include <functional>
#include <optional>

namespace pellorin {
class PellorinButton;
} // namespace pellorin

namespace pellorin::project_events {

class EotLetterEssentialsPanel;

// One file the user picked: its name as picked and its content.
struct PickedCorrespondence {
    QString fileName;
    QByteArray bytes;
};

// What the submission dialog reaches outside itself. The standard set picks PDFs in the platform's
// picker (several at once, from the Documents folder) and stores and removes them through the
// correspondence repository on the backend client of the widget's provider container.
struct EotApplicationServices {
    std::function<QCoro::Task<QList<PickedCorrespondence>>(QWidget *context)> pickFiles;
    std::function<QCoro::Task<QString>(QByteArray bytes, QString folder, QString fileName, QString projectId)>
        uploadPdf;
    std::function<QCoro::Task<>(QStringList storagePaths, QString projectId)> deleteFiles;
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };

    static EotApplicationServices standard(QWidget *context);
};

struct EotApplicationRequest {
    DelayEotEvent event; // the working copy
    bool isNew = true;
    Project project;
    QString dateFormat = QStringLiteral("dd MMM yyyy");
    EotApplicationServices services;
};

// A saved submission and the stored files the user took off it: they are still named by the event
// stored now, so the caller deletes them once it has stored the saved event.
struct EotApplicationResult {
    DelayEotEvent event;
    QStringList removedPaths;
};

// "Formal Submission Record": records one notice, application or claim issued outside the app, with
// the PDFs actually sent. It edits its working copy and hands it back on save; closing hands back
// nothing. Files uploaded in a dialog that then closes without a result, and the files of a batch
// that failed part-way, are deleted again (best effort), so storage keeps only what an event names.
class EotApplicationDialog : public QDialog {
    Q_OBJECT

public:
    static constexpr int maxWidth = 1040;
    static constexpr int maxHeight = 860;
    static constexpr int margin = space::sections;

    EotApplicationDialog(QWidget *parent, EotApplicationRequest request);

    const DelayEotEvent &event() const { return m_event; }
    bool isUploading() const { return m_uploading; }
    EotLetterEssentialsPanel *panel() const { return m_panel; }
    PellorinButton *saveButton() const { return m_save; }
    PellorinButton *cancelButton() const { return m_cancel; }
    const std::optional<EotApplicationResult> &result() const { return m_result; }

    // The panel's one way to change the working copy.
    void updateEvent(const std::function<void(DelayEotEvent &)> &change);
    QCoro::Task<> uploadCorrespondence();
    void removeCorrespondence(const ProjectEventAttachment &attachment);
    void saveSubmission();

    // Escape, the close button and "Cancel" all end here: this dialog's uploads are deleted first.
    void reject() override;

private:
    QCoro::Task<> discardAndClose();
    void showMessage(const QString &message);

    DelayEotEvent m_event;
    Project m_project;
    EotApplicationServices m_services;
    bool m_uploading = false;
    bool m_closing = false;
    QStringList m_uploaded; // stored by this dialog
    QStringList m_removed;  // taken off the working copy
    std::optional<EotApplicationResult> m_result;
    EotLetterEssentialsPanel *m_panel = nullptr;
    PellorinButton *m_save = nullptr;
    PellorinButton *m_cancel = nullptr;
};

// Opens the dialog modally over `context` and answers the saved submission, or none when it was
// closed or cancelled.
QCoro::Task<std::optional<EotApplicationResult>> showEotApplicationDialog(QWidget *context,
                                                                          EotApplicationRequest request);

} // namespace pellorin::project_events
