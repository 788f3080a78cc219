#pragma once

#include "model/projects/domain/defects_workflow.h"
#include "model/projects/domain/project.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>

#include <optional>

// What the completion evidence and defects workflow dialogs show and decide, without widgets.
namespace pellorin::project_records::completion_evidence {

// "Practical Completion Certificate", "Letter of Intent (LOI)", ...: every type has one, offered
// or not, so stored documents of any type are named.
QString typeLabel(CompletionEvidenceType type);
// The completion and hand-over types a document may be added as, in type order.
QList<CompletionEvidenceType> offeredTypes();
// The day the document date picker opens on: the document date, else the project's forecast
// hand-over, else its proposed hand-over, else today.
QDate pickerStartDate(const std::optional<QDate> &documentDate, const std::optional<Project> &project,
                      const QDate &today);
// The reference as stored: trimmed, none when nothing is left.
std::optional<QString> storedReference(const QString &text);
// Whether the bytes are a PDF document (they begin "%PDF-").
bool isPdf(const QByteArray &bytes);
inline constexpr auto notPdfMessage = "The chosen file is not a PDF.";

} // namespace pellorin::project_records::completion_evidence

// The defects stage dialog's rules.
namespace pellorin::project_records::defects_stage {

inline constexpr std::array<DefectsWorkflowStage, 4> offeredStages{
    DefectsWorkflowStage::arrangeMeeting, DefectsWorkflowStage::meetingScheduled,
    DefectsWorkflowStage::snaggingArranged, DefectsWorkflowStage::completed};
QString stageLabel(DefectsWorkflowStage stage);
// The meeting and snagging stages carry a date.
bool isDatedStage(DefectsWorkflowStage stage);

// The close-out panel of the completed stage: its text and whether completing is allowed.
struct CloseOut {
    QString text;
    bool allowed = false;
};
CloseOut closeOut(const DefectsWorkflowState &state, int outstandingSnags);
// Whether "Save stage" may be pressed: not for a dated stage without a date, nor for a completion
// that is blocked.
bool maySave(const DefectsWorkflowState &state, int outstandingSnags);

// The storage paths of `result`'s documents that `previous` did not hold.
QStringList newUploads(const DefectsWorkflowState &previous, const DefectsWorkflowState &result);
// The message after a stored stage.
QString storedMessage(const DefectsWorkflowState &result, const QString &projectName);
inline constexpr auto storeFailedMessage =
    "The defects stage could not be updated. Check the connection and try again.";
inline constexpr auto uploadFailedMessage = defectsworkflow::evidenceUploadFailedMessage;
inline constexpr auto openFailedMessage =
    "The completion document could not be opened. Check the connection and try again.";
inline constexpr auto folder = defectsworkflow::evidenceFolder;

} // namespace pellorin::project_records::defects_stage
