#pragma once

#include "features/action_log/domain/action_log_types.h"
#include "features/action_log/domain/action_project_summary.h"
#include "model/records/domain/design_record.h"
#include "model/programme/domain/programme_task.h"
#include "model/projects/domain/project.h"
#include "model/records/domain/project_action_item.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace pellorin::action_log {

// One block of the action log: a project's, or a lead's.
struct DesignActionGroup {
    std::optional<ActionProjectSummary> summary; // active delivery projects only
    QList<ProjectActionItem> actions;            // operational records, after the gathering's filters
    bool preconstruction = false;                // a tender workspace, or a lead
    std::optional<QString> explicitPhase;        // a tender workspace's phase, "Leads" for a lead
    std::optional<LeadMeetingAction> leadAction; // set only in a lead's group
    QHash<QString, ActionClosure> closings;      // row id -> how the row was closed
    Project project;                             // a synthetic project for a lead
    QList<DesignRecord> records;                 // the design register's records (the row of a lead)

    // The records, then the row of each action not already among them (a laid-out group lists
    // its shown actions' rows with its records).
    QList<DesignRecord> allRows() const;
    QString phase() const;
};

// The position of a phase in "Leads", "Tendering", "Submitted", "Pre-start", "Active", "Defects",
// "On hold", "Completed", "Lost / withdrawn"; -1 for any other text.
int actionPhaseOrder(const QString &phase);
// Groups by phase, then by lower-cased project name.
bool compareActionGroups(const DesignActionGroup &a, const DesignActionGroup &b);
// The rows of the given stage and owner whose text holds the search, by due date (undated last),
// title and id.
QList<DesignRecord> visibleDesignActions(const QList<DesignRecord> &rows, const std::optional<QString> &owner = {},
                                         const QString &search = {},
                                         const std::optional<DesignStage> &stage = std::nullopt);

// A document column's value as a map: a map as it is, JSON text decoded; none for anything else.
std::optional<QJsonObject> actionDocumentObject(const QJsonValue &value);

// A tender workspace is never live; another project is while it is neither archived nor completed.
bool isLiveActionProject(const Project &project, bool tenderWorkspace);

// What one project's group is made of, already read.
struct ProjectGroupSources {
    Project project;
    bool tenderWorkspace = false;
    std::optional<QString> tenderPhase; // a tender workspace's phase, when known
    QList<DesignRecord> designRecords;
    QList<ProjectActionItem> meetingActions; // the project's meeting actions, stored programme actions included
    QList<ProgrammeTask> programmeTasks;     // read only for a live project
    QList<ProjectActionItem> noticeActions;  // read only for a live project
    std::optional<ActionProjectSummary> summary;
    QHash<QString, ActionClosure> designClosings; // design record id -> closing
    QDateTime now;
};

// The group of one project: stored actions (only preconstruction ones and checks in a tender
// workspace), then for a live project the behind-programme and notice actions; checks whose source
// row stands in the group are left out; closings of the design records and actions.
DesignActionGroup assembleProjectGroup(const ProjectGroupSources &sources, const ActionMemberNames &memberNames);
// The block of one lead's follow-up.
DesignActionGroup leadActionGroup(const LeadMeetingAction &lead);

} // namespace pellorin::action_log
