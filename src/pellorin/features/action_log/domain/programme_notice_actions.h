#pragma once

#include "core/values/instant.h"
#include "model/programme/domain/programme_task.h"
#include "model/projects/domain/project.h"
#include "model/records/domain/project_action_item.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace pellorin::action_log {

// Actions the log makes afresh at every gathering rather than reading them from the record table:
// one "behind programme" action per trade running late, and one per live notice of the delay register.
namespace notice_actions {
inline const QString noticeSource = QStringLiteral("Project notice register");
inline const QString noticeIdPrefix = QStringLiteral("notice:");
} // namespace notice_actions

// The tasks of a programme state document, with its working calendar.
QList<ProgrammeTask> programmeMeetingTasksFromState(const QString &projectId, const QJsonObject &state);
// The name-based id of a trade's behind-programme action in a project.
QString programmeActionId(const QString &projectId, const QString &tradeKey);
bool isProgrammeMeetingAction(const ProjectActionItem &record);
// One action per trade with late tasks (trades compared trimmed and lower-cased, labelled with the
// first spelling met), in the order the trades first come. An action the log stored before keeps
// its owner, dates, journal and tags.
QList<ProjectActionItem> programmeMeetingActions(const Project &project, const QList<ProgrammeTask> &tasks,
                                                 const QList<ProjectActionItem> &existing, const QDateTime &now);

// One action per event of the delay document that is a live notice (neither a draft nor settled).
// Every action carries the document's revision as its update time.
QList<ProjectActionItem> projectNoticeActions(const QString &projectId, const QJsonObject &state,
                                              const Instant &documentUpdatedAt);
bool isFormalNoticeAction(const ProjectActionItem &record);
// The delay document with one notice's update, review date and assignee replaced from a row edit;
// every other key stays. Throws AppError "Notice no longer exists" when no event matches.
QJsonObject patchProjectNoticeState(const QJsonObject &state, const QString &actionId, const QJsonObject &changes);

} // namespace pellorin::action_log
