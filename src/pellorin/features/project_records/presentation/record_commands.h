#pragma once

#include "model/programme/domain/programme_task.h"
#include "model/projects/domain/project.h"
#include "model/records/domain/daily_diary.h"
#include "model/records/domain/project_action_item.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

namespace pellorin {
namespace state {
class ProviderContainer;
}
} // namespace pellorin

namespace pellorin::project_records {

// What the record editor answers: a delete request, an updated record to save, or neither.
struct ActionEditResult {
    bool deleteRequested = false;
    std::optional<ProjectActionItem> updated;
    // Evidence files taken off the record in the editor: removed from storage once it is saved.
    QStringList removedEvidencePaths;
};

// What the record editor is opened with.
struct ActionEditRequest {
    ProjectActionItem record;
    QList<ProgrammeTask> linkableTasks;      // task rows, no sections
    QList<ProjectActionItem> surveyDrawings; // drawings a survey item may be placed on
    QString dateFormat = QStringLiteral("dd/MM/yy");
};

// The register's commands on single records: status change, delete with renumbering of the
// siblings, edit (in the record editor, or the diary dialog for diary entries) and the diary save.
// Every write goes through the records repository and ends by reading the project's records again
// once; records that change together are saved one after another, each awaited.
class RecordCommands {
public:
    struct Services {
        std::function<QCoro::Task<ProjectActionItem>(ProjectActionItem)> update;
        std::function<QCoro::Task<>(QString)> deleteRecord;
        // Removes stored evidence files of a record.
        std::function<QCoro::Task<>(QStringList)> deleteEvidenceFiles;
        // Asks before a delete: (context, title, text) -> confirmed.
        std::function<QCoro::Task<bool>(QWidget *, QString, QString)> confirm;
        // The record editor: none when it was closed without a result.
        std::function<QCoro::Task<std::optional<ActionEditResult>>(QWidget *, ActionEditRequest)> editRecord;
        // The programme tasks a record may be linked to (empty when none can be read).
        std::function<QCoro::Task<QList<ProgrammeTask>>(QString projectId)> linkableTasks;
        // The diary dialog: the edited draft when saved, none when cancelled.
        std::function<QCoro::Task<std::optional<records::DailyDiaryDraft>>(QWidget *, records::DailyDiaryDraft)>
            editDiary;
        std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };

        // The app's: the repository and providers above `context`, the diary dialog and the record
        // editor.
        static Services standard(QWidget *context);
    };

    RecordCommands(QWidget *context, Services services);

    QCoro::Task<> changeStatus(ProjectActionItem record, QString status);
    QCoro::Task<> deleteItem(ProjectActionItem record, QList<ProjectActionItem> allRecords);
    QCoro::Task<> showEditDialog(Project project, ProjectActionItem record, QList<ProjectActionItem> allRecords);
    QCoro::Task<> editDailyDiaryEntry(ProjectActionItem record);

    static constexpr auto evidenceNotRemovedPrefix = "The RFI evidence could not be removed. ";
    static constexpr auto recordNotSavedMessage = "The record could not be saved. Please try again.";
    static constexpr auto emptyDiaryMessage = "Answer at least one prompt or add evidence.";

private:
    QPointer<QWidget> m_context;
    Services m_services;
};

} // namespace pellorin::project_records
