#pragma once

#include "model/programme/domain/programme_task.h"
#include "model/records/domain/project_action_item.h"
#include "features/project_records/domain/record_edit.h"
#include "features/project_records/presentation/record_commands.h"
#include "shared/kit/file_contents_picker.h"

#include <QByteArray>
#include <QCborMap>
#include <QColor>
#include <QCoroTask>
#include <QDate>
#include <QDialog>
#include <QPointF>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace pellorin {
class TypedInputGuard;
class PellorinButton;
} // namespace pellorin

namespace pellorin::project_records {

// What the record editor reaches outside itself: the date picker, the evidence file store, the
// pickers and the markup and location dialogs. `standard()` gives the app's; tests give their own.
struct ActionEditorServices {
    using PickDate = std::function<QCoro::Task<std::optional<QDate>>(QWidget *, QDate)>;
    PickDate pickDate;
    // Stores one evidence file and answers its storage path.
    std::function<QCoro::Task<QString>(QByteArray bytes, QString contentType, QString fileName, QString projectId,
                                       QString recordId)>
        uploadEvidence;
    std::function<QCoro::Task<>(QStringList paths)> deleteEvidence;
    // A link that opens a stored evidence file.
    std::function<QCoro::Task<QString>(QString path)> evidenceLink;
    std::function<QCoro::Task<bool>(QString url)> openUrl;
    FilesPicker pickEvidenceFiles;
    // One photo as a data address (JPEG), empty when none was chosen.
    std::function<QCoro::Task<QStringList>(QWidget *)> pickSketchPhoto;
    // The marked-up picture (a PNG data address), none when dismissed.
    std::function<QCoro::Task<std::optional<QString>>(QWidget *, QString image, QString title)> markUp;
    // A point 0..1 on the drawing, none when dismissed.
    std::function<QCoro::Task<std::optional<QPointF>>(QWidget *, ProjectActionItem drawing,
                                                      std::optional<QPointF> initial, QColor marker)>
        pickLocation;
    std::function<void(QWidget *, QString)> showMessage;
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };

    // The app's services for a dialog opened over `context` (the backend above it for evidence).
    static ActionEditorServices standard(QWidget *context, PickDate pickDate = {});
};

// The desktop editor of one stored record: one form whose sections follow the chosen type, with
// photos, RFI evidence files, and a site survey's drawing, location and sketch. It writes nothing
// but evidence files; it answers a replacement record, a delete request, or nothing.
class ActionEditDialog : public QDialog {
    Q_OBJECT

public:
    ActionEditDialog(QWidget *parent, ProjectActionItem item, QList<ProgrammeTask> programmeTasks,
                     QList<ProjectActionItem> drawingItems, QString dateFormat, ActionEditorServices services);
    ~ActionEditDialog() override;

    const ActionEditState &state() const { return m_state; }
    ActionEditState &editState() { return m_state; }
    const std::optional<ActionEditResult> &result() const { return m_result; }
    bool uploadingEvidence() const { return m_uploadingEvidence; }
    // Whether saving now would store anything the record does not hold yet (evidence files added or
    // taken off the list included).
    bool hasChanges() const;
    // Lays the form out again from the state (after a change the form does not show itself).
    void relayout();

    void setType(const QString &type);
    void chooseDrawing(const std::optional<QString> &drawingId);
    QCoro::Task<> pickDueDate();
    QCoro::Task<> pickRaisedDate();
    QCoro::Task<> pickSurveyReportDate();
    QCoro::Task<> pickRfiEvidenceFiles();
    QCoro::Task<> openRfiEvidenceFile(QCborMap entry);
    void removeRfiEvidenceFile(const QCborMap &entry);
    QCoro::Task<> markSiteSurveyLocation();
    QCoro::Task<> editSiteSurveySketch(std::optional<QString> title = std::nullopt);
    QCoro::Task<> pickSiteSurveySketch();
    void save();
    void requestDelete();

    static constexpr auto uploadFailedPrefix = "RFI evidence upload failed: ";
    static constexpr auto openFailedPrefix = "The RFI evidence could not open. ";

    // Closes without an answer, as "Cancel", the close button, Escape and the window's close do:
    // with changes it asks "Discard changes?" first. reject() closes without asking.
    void closeByUser();

protected:
    void done(int code) override;

private:
    QWidget *buildBody();
    QWidget *buildClientCard();
    QWidget *buildDetailsSection();
    QWidget *buildEvidenceSection();
    QWidget *buildSurveyFields();
    QWidget *buildRfiEvidencePanel();
    QWidget *buildSketchPanel();
    QString dateText(const std::optional<QDate> &date, const QString &none) const;

    ProjectActionItem m_item;
    QList<ProgrammeTask> m_tasks;
    QList<ProjectActionItem> m_drawings;
    QString m_dateFormat;
    ActionEditorServices m_services;
    ActionEditState m_state;
    ActionEditState m_openedState; // as the dialog opened, to tell whether anything changed
    TypedInputGuard *m_guard = nullptr;
    bool m_uploadingEvidence = false;
    QStringList m_sessionUploads;  // stored while this dialog is open
    QStringList m_removedEvidence; // taken off the list, deleted once the record is saved
    std::optional<ActionEditResult> m_result;
    QScrollArea *m_scroll = nullptr;
};

// Opens the record editor over `parent`'s window and completes with its answer; none when it was
// closed without one.
QCoro::Task<std::optional<ActionEditResult>> showActionEditDialog(QWidget *parent, ProjectActionItem item,
                                                                  QList<ProgrammeTask> programmeTasks,
                                                                  QList<ProjectActionItem> drawingItems,
                                                                  QString dateFormat,
                                                                  ActionEditorServices::PickDate pickDate);
// The same over the services given.
QCoro::Task<std::optional<ActionEditResult>>
showActionEditDialogWith(QWidget *parent, ProjectActionItem item, QList<ProgrammeTask> programmeTasks,
                         QList<ProjectActionItem> drawingItems, QString dateFormat, ActionEditorServices services);

} // namespace pellorin::project_records
