// The company master programme's rows shaped once every read has answered: 300 projects, 300
// members, 3,000 project assignments and 300 reduced programme states of 150 tasks each, arrived as
// stored JSON text. It runs on every open of the master programme, the resource plan and the team
// sheet, and again after each edit. Target: under 200 ms.

#include "model/programme/domain/company_programme_rows.h"
#include "support/app_time_zone.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace pellorin;

namespace {

// The project and member counts are also the divisors in the assignment list, so an assignment
// always points at a project and a member that exist.
constexpr int benchProjects = 300;
constexpr int benchMembers = 300;
constexpr int benchAssignments = 3000;
constexpr int benchTasks = 150;
// Project starts, handovers and task dates are all offsets from this fixed day, so the data does
// not move with the calendar.
const QDate benchFirstStart(2026, 1, 5);

// Starts spread over offsets 0 to 119 and handovers over 300 to 389, so a handover always falls
// after its project's start. One project in ten is planned, the others active.
QList<Project> benchProjectList() {
    QList<Project> projects;
    for (int i = 0; i < benchProjects; ++i) {
        Project project;
        project.id = QStringLiteral("project-%1").arg(i);
        project.workspaceId = QStringLiteral("ws-1");
        project.projectName = QStringLiteral("Project %1").arg(i);
        project.status = i % 10 == 0 ? ProjectStatus::planned : ProjectStatus::active;
        project.projectStartDate = benchFirstStart.addDays(i % 120);
        project.proposedHandoverDate = benchFirstStart.addDays(300 + i % 90);
        project.siteManagerName = QStringLiteral("Site Manager %1").arg(i % 40);
        projects.append(project);
    }
    return projects;
}

QList<WorkspaceMember> benchMemberList() {
    QList<WorkspaceMember> members;
    for (int i = 0; i < benchMembers; ++i) {
        WorkspaceMember member;
        member.id = QStringLiteral("member-%1").arg(i);
        member.userId = QStringLiteral("user-%1").arg(i);
        member.storedDisplayName = QStringLiteral("Person %1").arg(i);
        members.append(member);
    }
    return members;
}

// Spreads the assignments evenly, ten to a project and ten to a member, as 7 and 300 share no
// factor. Both remainders repeat after 300, so i = 1 and i = 301 both join project-1 to member-7,
// as shared manager, under different ids.
QList<ProjectAssignment> benchAssignmentList() {
    QList<ProjectAssignment> assignments;
    for (int i = 0; i < benchAssignments; ++i) {
        ProjectAssignment assignment;
        assignment.id = QStringLiteral("assignment-%1").arg(i);
        assignment.projectId = QStringLiteral("project-%1").arg(i % benchProjects);
        assignment.memberId = QStringLiteral("member-%1").arg((i * 7) % benchMembers);
        assignment.assignmentScope = i % 3 == 0   ? ProjectAssignmentScope::primaryManager
                                     : i % 3 == 1 ? ProjectAssignmentScope::sharedManager
                                                  : ProjectAssignmentScope::assignedUser;
        assignments.append(assignment);
    }
    return assignments;
}

// A reduced programme state as the programme storage hands it on: tasks with dates as ISO text.
QString benchState(int project) {
    QJsonArray tasks;
    for (int t = 0; t < benchTasks; ++t) {
        // The first part equals the project's own start offset in benchProjectList, so its first
        // task starts on the project's start date. For project 125 and t = 3 the offset is 5 + 6 =
        // 11 days, which gives 16 January 2026.
        const QDate start = benchFirstStart.addDays(project % 120 + t * 2);
        // One task in fifteen is a section, ten in each state. The remainder by 101 keeps actual
        // between 0 and 100, and it starts again at 0 when t reaches 101.
        QJsonObject task{{"id", t + 1},
                         {"name", QStringLiteral("Task %1").arg(t)},
                         {"type", t % 15 == 0 ? "section" : "task"},
                         {"startDate", start.startOfDay().toString(Qt::ISODateWithMs)},
                         {"endDate", start.addDays(10).startOfDay().toString(Qt::ISODateWithMs)},
                         {"actual", t % 101}};
        tasks.append(task);
    }
    const QJsonObject state{{"tasks", tasks}, {"workingWeekDays", QJsonArray{1, 2, 3, 4, 5}}};
    return QString::fromUtf8(QJsonDocument(state).toJson(QJsonDocument::Compact));
}

// Times the decoding of the stored text together with the shaping of the rows, since both run when
// the reads have answered. The projects, states and arrivals are prepared once and only read in
// the loop.
void BM_ShapeMasterProgrammeRows(benchmark::State &state) {
    const QList<Project> projects = benchProjectList();
    QMap<QString, QString> states;
    for (int i = 0; i < benchProjects; ++i) {
        // The key must be spelt as the project ids are, since it is what ties a state to its
        // project.
        states.insert(QStringLiteral("project-%1").arg(i), benchState(i));
    }
    CompanyProgrammeArrivals arrivals;
    arrivals.members = benchMemberList();
    arrivals.assignments = benchAssignmentList();
    // Only every fifth project has a report snapshot, 60 in all, so rows with and without one are
    // both shaped.
    for (int i = 0; i < benchProjects; i += 5) {
        arrivals.reportSnapshots.insert(QStringLiteral("project-%1").arg(i),
                                        MasterProgrammeReportSnapshot{40, 35, std::nullopt});
    }
    // A fixed moment inside the programme's dates, so that anything measured against now comes out
    // the same on each run.
    const QDateTime now(QDate(2026, 6, 15), QTime(9, 0));
    for (auto _ : state) {
        const ProgrammeTasksByProject tasks = savedProgrammeTasks(projects, states);
        const QList<MasterProgrammeProjectRow> rows = shapeMasterProgrammeRows(projects, tasks, arrivals, now);
        benchmark::DoNotOptimize(rows.size());
    }
    state.SetLabel("target: under 200 ms");
}
BENCHMARK(BM_ShapeMasterProgrammeRows)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    // Comes before any benchmark builds its data, because startOfDay in benchState works in the
    // process's local time zone.
    pellorin::bench::useAppTimeZone();
    QCoreApplication app(argc, argv);
    // Takes the benchmark library's own flags out of argc and argv. The application object lives
    // on the stack of main, so it is there for the whole run.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
