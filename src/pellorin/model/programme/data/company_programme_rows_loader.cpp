/*
 * Reads what the two kinds of company rows are made of through the callbacks in the sources and
 * hands it to a shaping function. Both loaders fetch the projects, settle which to keep with the
 * help of their defects workflows, then read tasks for those alone through tasksOf. Asynchronous
 * reads that need only the workspace id start before the projects are awaited and are collected at
 * the end. A failed project list leaves the loader as an exception, while failed reads of people,
 * single workflows or programme rows become missing data.
 */
#include "model/programme/data/company_programme_rows_loader.h"

#include "model/programme/data/programme_logging.h"

#include "async/timeout.h"

#include <utility>
#include <vector>

namespace pellorin {

namespace {

// A list of people within the limit; a failure or a late answer gives nobody, so the rows still
// come, only without the managers the assignments would have named.
template<typename T>
QCoro::Task<QList<T>> peopleOrNobody(QCoro::Task<QList<T>> read, std::chrono::milliseconds limit, QString what) {
    try {
        auto limited = async::withTimeout(std::move(read), limit, what);
        co_return co_await std::move(limited);
    } catch (const std::exception &error) {
        qCInfo(lcProgramme) << "company programme without" << what << error.what();
    }
    co_return QList<T>();
}

// Turns a failed read into "no workflow", so one project's failure cannot end the load for the
// others. Unlike the people reads it sets no time limit of its own.
QCoro::Task<std::optional<QString>> workflowOrNone(QCoro::Task<std::optional<QString>> read, QString projectId) {
    try {
        co_return co_await std::move(read);
    } catch (const std::exception &error) {
        qCInfo(lcProgramme) << "defects workflow of" << projectId << "not read:" << error.what();
    }
    co_return std::nullopt;
}

// Each project's tasks: its saved programme first, the programme rows for those it leaves empty.
QCoro::Task<ProgrammeTasksByProject> tasksOf(const CompanyProgrammeSources &sources, QList<Project> projects,
                                             QMap<QString, QString> states) {
    // Saved programmes win: only projects still without tasks after this step are asked for below,
    // so a project with saved tasks costs no second read.
    ProgrammeTasksByProject tasks = savedProgrammeTasks(projects, states);
    const QStringList missing = projectsWithoutTasks(projects, tasks);
    if (missing.isEmpty() || !sources.programmeRows) {
        co_return tasks;
    }
    try {
        const QMap<QString, QList<ProgrammeTask>> rows = co_await sources.programmeRows(missing);
        // Reached only when the read succeeded; after a failure the tasks found in the saved
        // programmes are still returned.
        addProgrammeRows(tasks, rows);
    } catch (const std::exception &error) {
        qCInfo(lcProgramme) << "programme rows not read:" << error.what();
    }
    co_return tasks;
}

QStringList idsOf(const QList<Project> &projects) {
    QStringList ids;
    ids.reserve(projects.size());
    for (const Project &project : projects) {
        ids.append(project.id);
    }
    return ids;
}

} // namespace

QCoro::Task<QList<MasterProgrammeProjectRow>> loadCompanyMasterProgrammeRows(CompanyProgrammeSources sources,
                                                                             QString workspaceId, QDateTime now) {
    const QDate today = now.date();
    // Started here but awaited only after the project work, so the time limit runs alongside the
    // reads in between instead of adding to them.
    auto assignmentsRead =
        peopleOrNobody(sources.assignments(workspaceId), sources.peopleLimit, QStringLiteral("assignments"));
    auto membersRead = peopleOrNobody(sources.members(workspaceId), sources.peopleLimit, QStringLiteral("members"));
    auto coverRead = sources.cover(workspaceId);

    const QList<Project> projects = co_await sources.projects(workspaceId);

    // Only defects-period projects depend on their workflow; every one is asked for at once.
    std::vector<QCoro::Task<std::optional<QString>>> workflowReads;
    // Runs parallel to workflowReads and holds each read's index in the project list. With due
    // defects projects at 1 and 4 it is {1, 4}, and the answer of workflowReads[1] is stored under
    // key 4. Both must be appended together.
    QList<int> defectsAt;
    for (int i = 0; i < projects.size(); ++i) {
        const Project &project = projects.at(i);
        if (project.status == ProjectStatus::defectsPeriod && isDefectsMasterProgrammeDue(project, today)) {
            defectsAt.append(i);
            workflowReads.push_back(workflowOrNone(sources.defectsWorkflow(project.id), project.id));
        }
    }
    QHash<int, std::optional<QString>> workflows;
    for (std::size_t i = 0; i < workflowReads.size(); ++i) {
        const std::optional<QString> workflow = co_await std::move(workflowReads[i]);
        workflows.insert(defectsAt.at(static_cast<int>(i)), workflow);
    }
    QList<Project> shown;
    QStringList activeIds;
    for (int i = 0; i < projects.size(); ++i) {
        const Project &project = projects.at(i);
        // A project that was not asked about has no entry, so value(i) gives an empty optional,
        // the same as a failed read.
        if (!isShownOnMasterProgramme(project, workflows.value(i), today)) {
            continue;
        }
        shown.append(project);
        if (project.status == ProjectStatus::active) {
            activeIds.append(project.id);
        }
    }

    CompanyProgrammeArrivals arrivals;
    ProgrammeTasksByProject tasks;
    // With nothing shown, the project-based reads are skipped, but the people and cover reads
    // already started are still awaited below.
    if (!shown.isEmpty()) {
        auto statesRead = sources.programmeStates(idsOf(shown));
        std::optional<QCoro::Task<QHash<QString, MasterProgrammeReportSnapshot>>> snapshotsRead;
        // Snapshots are wanted for active projects only; the optional stays empty when there are
        // none, and the same check guards the await further down.
        if (!activeIds.isEmpty()) {
            snapshotsRead.emplace(sources.reportSnapshots(activeIds));
        }
        const QMap<QString, QString> states = co_await std::move(statesRead);
        tasks = co_await tasksOf(sources, shown, states);
        if (snapshotsRead) {
            arrivals.reportSnapshots = co_await std::move(*snapshotsRead);
        }
    }
    arrivals.tentativeManagers = sources.tentativeManagers(workspaceId);
    arrivals.assignments = co_await std::move(assignmentsRead);
    arrivals.members = co_await std::move(membersRead);
    arrivals.cover = co_await std::move(coverRead);
    co_return shapeMasterProgrammeRows(shown, tasks, arrivals, now);
}

// Differs from the master programme load in reading no people or report snapshots, in asking for
// the workflows in one batch, and in not testing first whether a defects project is due.
QCoro::Task<QList<MasterProgrammeProjectRow>> loadCompanyTeamPlanRows(CompanyProgrammeSources sources,
                                                                      QString workspaceId, QDateTime now) {
    auto coverRead = sources.cover(workspaceId);
    const QList<Project> projects = co_await sources.projects(workspaceId);

    QStringList defectsIds;
    for (const Project &project : projects) {
        if (project.status == ProjectStatus::defectsPeriod) {
            defectsIds.append(project.id);
        }
    }
    QMap<QString, QString> workflows;
    if (!defectsIds.isEmpty()) {
        workflows = co_await sources.defectsWorkflows(defectsIds);
    }
    QList<Project> planned;
    for (const Project &project : projects) {
        const auto workflow = workflows.constFind(project.id);
        std::optional<QString> text;
        // Looked up with constFind so that a project without an entry stays an empty optional;
        // value() would turn it into an optional holding an empty string.
        if (workflow != workflows.cend()) {
            text = *workflow;
        }
        if (isPlannedOnTeamPlan(project, text)) {
            planned.append(project);
        }
    }

    ProgrammeTasksByProject tasks;
    if (!planned.isEmpty()) {
        const QMap<QString, QString> states = co_await sources.programmeStates(idsOf(planned));
        tasks = co_await tasksOf(sources, planned, states);
    }
    const QHash<QString, QList<SiteManagerCoverPeriod>> cover = co_await std::move(coverRead);
    co_return shapeTeamPlanRows(planned, tasks, cover, now);
}

} // namespace pellorin
