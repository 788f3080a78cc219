/*
 * Decides which projects the master programme and the team plan show, gathers their tasks and
 * shapes them into sorted rows. Tasks come first from the saved states; the projects left without
 * any can be listed, and rows obtained for them merged in before shaping. The two shaping
 * functions do not filter, so the caller applies the matching status test to the projects
 * beforehand. The current day and time are passed in as arguments.
 */
#include "model/programme/domain/company_programme_rows.h"

#include "model/projects/domain/defects_workflow.h"

namespace pellorin {

namespace {

bool defectsWorkflowCompleted(const std::optional<QString> &defectsWorkflowJson) {
    return defectsWorkflowStateFromJson(defectsWorkflowJson).stage == DefectsWorkflowStage::completed;
}

} // namespace

// A project in its defects period appears only once it is due and while its workflow is
// unfinished. The due test runs first, so the workflow JSON is parsed only for projects that pass
// it.
bool isShownOnMasterProgramme(const Project &project, const std::optional<QString> &defectsWorkflowJson,
                              const QDate &today) {
    switch (project.status) {
    case ProjectStatus::planned:
    case ProjectStatus::active: return true;
    case ProjectStatus::defectsPeriod:
        return isDefectsMasterProgrammeDue(project, today) && !defectsWorkflowCompleted(defectsWorkflowJson);
    case ProjectStatus::onHold:
    case ProjectStatus::completed: return false;
    }
    // Reached only by a status value outside the enumeration. Leaving out a default case lets the
    // compiler warn when a new status is not handled above.
    return false;
}

// Has the same rules as the master programme except for the due test, so a defects project can be
// planned here before it shows there. With the same inputs, whatever shows there is also planned
// here.
bool isPlannedOnTeamPlan(const Project &project, const std::optional<QString> &defectsWorkflowJson) {
    switch (project.status) {
    case ProjectStatus::planned:
    case ProjectStatus::active: return true;
    case ProjectStatus::defectsPeriod: return !defectsWorkflowCompleted(defectsWorkflowJson);
    case ProjectStatus::onHold:
    case ProjectStatus::completed: return false;
    }
    return false;
}

ProgrammeTasksByProject savedProgrammeTasks(const QList<Project> &projects, const QMap<QString, QString> &states) {
    ProgrammeTasksByProject tasks;
    tasks.reserve(projects.size());
    for (const Project &project : projects) {
        const auto state = states.constFind(project.id);
        // Stays unset when the project has no saved state, which keeps that case apart from a
        // state saved as empty text.
        std::optional<QString> text;
        if (state != states.cend()) {
            text = *state;
        }
        tasks.insert(project.id, programmeTasksFromSavedState(project, text));
    }
    return tasks;
}

QStringList projectsWithoutTasks(const QList<Project> &projects, const ProgrammeTasksByProject &tasks) {
    QStringList ids;
    for (const Project &project : projects) {
        // A project absent from the map and one with an empty list are treated alike. The ids keep
        // the order of the projects.
        if (tasks.value(project.id).isEmpty()) {
            ids.append(project.id);
        }
    }
    return ids;
}

void addProgrammeRows(ProgrammeTasksByProject &tasks, const QMap<QString, QList<ProgrammeTask>> &rows) {
    for (auto row = rows.cbegin(); row != rows.cend(); ++row) {
        // Indexing creates an empty entry for an id not yet in the map, so rows for such a project
        // are added too. Tasks already held win: if A has three tasks and B none, rows for both
        // change only B.
        QList<ProgrammeTask> &held = tasks[row.key()];
        if (held.isEmpty()) {
            held = row.value();
        }
    }
}

QList<MasterProgrammeProjectRow> shapeMasterProgrammeRows(const QList<Project> &shown,
                                                          const ProgrammeTasksByProject &tasks,
                                                          const CompanyProgrammeArrivals &arrivals,
                                                          const QDateTime &now) {
    // Worked out once for all projects, before the loop looks each one up.
    const QHash<QString, QString> assigned = allocatedManagersByProject(arrivals.assignments, arrivals.members);
    QList<MasterProgrammeProjectRow> rows;
    rows.reserve(shown.size());
    for (const Project &project : shown) {
        MasterProgrammeRowInputs inputs;
        inputs.coverPeriods = arrivals.cover.value(project.id);
        inputs.tasks = tasks.value(project.id);
        // A tentative manager wins over the assigned one by being present, whatever its text: with
        // "TBC" held for a project, the name from its assignments is not used. With neither, the
        // field keeps its default.
        if (const auto tentative = arrivals.tentativeManagers.constFind(project.id);
            tentative != arrivals.tentativeManagers.cend()) {
            inputs.allocatedManager = *tentative;
        } else if (const auto manager = assigned.constFind(project.id); manager != assigned.cend()) {
            inputs.allocatedManager = *manager;
        }
        if (const auto snapshot = arrivals.reportSnapshots.constFind(project.id);
            snapshot != arrivals.reportSnapshots.cend()) {
            inputs.reportSnapshot = *snapshot;
        }
        rows.append(masterProgrammeRow(project, inputs, now));
    }
    sortMasterProgrammeRows(rows);
    return rows;
}

// Fills in only cover, tasks and the team planning flag; the manager and report snapshot inputs
// keep their defaults.
QList<MasterProgrammeProjectRow> shapeTeamPlanRows(const QList<Project> &planned, const ProgrammeTasksByProject &tasks,
                                                   const QHash<QString, QList<SiteManagerCoverPeriod>> &cover,
                                                   const QDateTime &now) {
    QList<MasterProgrammeProjectRow> rows;
    rows.reserve(planned.size());
    for (const Project &project : planned) {
        MasterProgrammeRowInputs inputs;
        inputs.coverPeriods = cover.value(project.id);
        inputs.tasks = tasks.value(project.id);
        inputs.teamPlanning = true;
        rows.append(masterProgrammeRow(project, inputs, now));
    }
    sortMasterProgrammeRows(rows);
    return rows;
}

} // namespace pellorin
