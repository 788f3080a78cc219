#pragma once

#include "features/action_log/domain/action_log_types.h"
#include "model/commercial/domain/stored_commercial_document.h"
#include "model/records/domain/design_record.h"
#include "model/projects/domain/project.h"
#include "model/records/domain/project_action_item.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace pellorin::action_log {

// Project records as meeting actions of the log: their rows, assignees, latest updates, closings,
// sections and the column patch a log edit writes back.
namespace meeting_actions {
inline const QString programmeReviewTag = QStringLiteral("programme-review");
inline const QString programmeReviewUnsavedTag = QStringLiteral("programme-review-unsaved");
inline const QString assigneeOverrideTag = QStringLiteral("meeting-assignee-override");
inline const QString updateEntryType = QStringLiteral("project-action-update");
inline const QString statementEntryType = QStringLiteral("financial-statement-update");
inline const QString logSource = QStringLiteral("Project Action Log");
inline const QString preconstructionSource = QStringLiteral("Preconstruction");
inline constexpr int updateLimit = 500;
} // namespace meeting_actions

// The record as a row of the log ("action:" + id, kind team). Its version is the record's update
// time in microseconds, exactly as the backend sent it.
DesignRecord meetingActionRow(const ProjectActionItem &record, const Project &project);
// Who the row names: a check's own owner; else the record's owner when the log chose it; else the
// project's quantity surveyor (commercial records) or project manager; else empty text.
QString meetingActionAssignee(const ProjectActionItem &record, const Project &project);
// The latest update comment, with the statement status line in front when the record carries one.
QString meetingActionUpdate(const ProjectActionItem &record);
// A programme action's note without the generated progress and reminder lines at its head.
QString programmeMeetingNote(const QString &text);
// The record's closing from its journal, else from its closed date; none while it is open.
std::optional<ActionClosure> operationalActionClosure(const ProjectActionItem &record,
                                                      const ActionMemberNames &memberNames);
bool isCommercialMeetingAction(const ProjectActionItem &record);
// "Preconstruction · <kind>", "Commercial · <kind>" or "Operations · <kind>", the kind in the
// register's words (records::recordKindText).
QString meetingActionSection(const ProjectActionItem &record);
// The status the log shows for the record: the register's word for a stored record (see
// records::actionDisplayStatus), a programme or notice action's own status.
QString meetingActionStatus(const ProjectActionItem &record);
// The records register section that holds a record of this kind.
QString meetingActionOriginalSection(const ProjectActionItem &record);
// Whether a due date falls within the horizon (days from today); an undated record gives `undated`.
bool meetingDateVisible(const std::optional<QDate> &date, const std::optional<int> &horizonDays, const QDate &today,
                        bool undated);
bool alwaysShowMeetingAction(const std::optional<ProjectActionItem> &record);
// Whether a record belongs in the log at all: not removed from the health check and not a drawing.
bool isMeetingActionRecord(const ProjectActionItem &record);

// The columns of `project_action_items` that one edit of a row writes. `changes` holds any of the
// row keys "owner", "due_date", "status" (a design status name) and "current_update". Throws
// AppError for a status change of a check that follows a source record, an unknown status and an
// update over 500 characters (programme actions and records with statement updates excepted).
QJsonObject meetingActionPatch(const ProjectActionItem &record, const QJsonObject &changes, const QDateTime &now,
                               const QString &userId, const QString &actor = log_types::notRecorded);

// A record a financial statement's variation can speak of: its category names a variation.
bool isVariationRecord(const ProjectActionItem &record);

// The records with the financial statement's word on each variation they raised, as an unsaved
// journal entry; a record named by no variation or by several is returned as it is.
QList<ProjectActionItem> variationStatementUpdates(const QList<ProjectActionItem> &records,
                                                   const StoredCommercialDocument &document);

// A financial statement's variations by the record id each names as its source, in the statement's
// order (StoredCommercialDocument::variationsBySourceRecord). Built once per statement, it serves
// every reading of the statement's variations.
using StatementVariationsBySource = QHash<QString, QList<CommercialLine>>;
StatementVariationsBySource statementVariationsBySource(const StoredCommercialDocument &document);

// As above, with the statement's variations already indexed by source record.
QList<ProjectActionItem> variationStatementUpdates(const QList<ProjectActionItem> &records,
                                                   const StatementVariationsBySource &bySource);

} // namespace pellorin::action_log
