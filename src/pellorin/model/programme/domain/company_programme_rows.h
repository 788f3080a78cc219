#pragma once

#include "core/session/access_records.h"
#include "model/programme/domain/master_programme_row.h"
#include "model/programme/domain/programme_task.h"
#include "model/programme/domain/resource_cover_periods.h"
#include "model/projects/domain/project.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace pellorin {

// The rows of the company master programme and of the team plan, shaped from what their reads
// brought back. Pure: the providers read, these decide.

// Whether the master programme shows the project today: planned and active projects always; a
// defects-period project while it is due and its defects workflow (`defectsWorkflowJson`) is not
// completed; nothing else.
bool isShownOnMasterProgramme(const Project &project, const std::optional<QString> &defectsWorkflowJson,
                              const QDate &today);
// Whether the team plan plans against the project: planned and active projects, and defects-period
// projects whose workflow is not completed (a missing workflow is at its first stage). No due test.
bool isPlannedOnTeamPlan(const Project &project, const std::optional<QString> &defectsWorkflowJson);

using ProgrammeTasksByProject = QHash<QString, QList<ProgrammeTask>>;

// Each project's tasks from its saved programme state (`states`: project id -> reduced state text).
ProgrammeTasksByProject savedProgrammeTasks(const QList<Project> &projects, const QMap<QString, QString> &states);
// The ids of the projects, in order, whose saved state gave no task.
QStringList projectsWithoutTasks(const QList<Project> &projects, const ProgrammeTasksByProject &tasks);
// Gives the projects that have no task yet the programme rows read for them.
void addProgrammeRows(ProgrammeTasksByProject &tasks, const QMap<QString, QList<ProgrammeTask>> &rows);

// What the master programme's reads brought besides the projects and their tasks.
struct CompanyProgrammeArrivals {
    QList<ProjectAssignment> assignments;
    QList<WorkspaceMember> members;
    QHash<QString, QList<SiteManagerCoverPeriod>> cover;           // project id -> stored cover
    QHash<QString, MasterProgrammeReportSnapshot> reportSnapshots; // project id -> last report
    QMap<QString, QString> tentativeManagers;                      // project id -> name
};

// One row per shown project, in master programme order. The tentative manager of a project wins
// over the one its manager assignments give.
QList<MasterProgrammeProjectRow> shapeMasterProgrammeRows(const QList<Project> &shown,
                                                          const ProgrammeTasksByProject &tasks,
                                                          const CompanyProgrammeArrivals &arrivals,
                                                          const QDateTime &now);
// One team-plan row per planned project, in the same order; no manager and no report.
QList<MasterProgrammeProjectRow> shapeTeamPlanRows(const QList<Project> &planned, const ProgrammeTasksByProject &tasks,
                                                   const QHash<QString, QList<SiteManagerCoverPeriod>> &cover,
                                                   const QDateTime &now);

} // namespace pellorin
