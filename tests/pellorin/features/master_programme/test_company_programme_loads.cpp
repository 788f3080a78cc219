// The company master programme's and team plan's loads over recorded readers: which projects each
// shows, what is read for whom and in what order, and what a failed or late read leaves.

#include "model/programme/data/company_programme_providers.h"
#include "model/programme/data/company_programme_rows_loader.h"

#include "async/timeout.h"
#include "async/wait_for.h"
#include "core/errors/app_error.h"
#include "state/future_provider.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include "composed_app.h"
#include "programme_test_helpers.h"
#include "test_registry.h"

using namespace pellorin;
using namespace std::chrono_literals;
using pellorin::testing::day;

namespace {

// These tests run the master programme and team plan loads against in-memory readers and check the
// rows that come out, the reads that were made and what survives a failure. A test fills the
// recorded sources with projects, saved states, people and failures, then runs a load and waits
// for it. Each reader notes its call in a shared log before answering, so the log shows both the
// order of the reads and the ids asked for. The last test goes through the app's providers
// instead, with the workspace and member overridden. Date-dependent expectations in the recorded
// loads count from the fixed day below.
const QDate loadToday = day(2026, 3, 16);
// Passed to both loads in place of the real clock, so due dates and progress figures come out the
// same on whatever day the tests run.
const QDateTime loadNow(loadToday, QTime(10, 0));

// Takes its value by copy because the coroutine may outlive the call: the copy lives in its frame
// while it waits, so the test can change its own data meanwhile. With 0ms it doesn't suspend at
// all.
template<typename T>
QCoro::Task<T> answerAfter(T value, std::chrono::milliseconds wait) {
    if (wait > 0ms) {
        co_await async::delay(wait);
    }
    co_return value;
}

// Fails after a short wait, so the error reaches the load through an awaited task. The result type
// can't be deduced from the message and must be named by the caller, matching the type of the
// reader's normal answer.
template<typename T>
QCoro::Task<T> refuse(QString why) {
    co_await async::delay(1ms);
    throw AppError(why);
    co_return T();
}

// The id comes from the name, in lower case with dashes for spaces: "Not due" becomes "not-due".
// The ids expected in the log depend on this.
Project loadedProject(const QString &name, ProjectStatus status) {
    Project project;
    project.id = name.toLower().replace(' ', '-');
    project.workspaceId = QStringLiteral("ws-1");
    project.projectName = name;
    project.status = status;
    return project;
}

// A saved programme state with one task, as the programme storage gives it.
QString stateWithOneTask(const QString &start, const QString &end) {
    // Only the fields set here are present; the dates are ISO text such as "2026-03-01".
    const QJsonObject task{{"id", 1}, {"name", "Groundworks"}, {"startDate", start}, {"endDate", end}};
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"tasks", QJsonArray{task}}}).toJson());
}

QString workflowAt(const QString &stage) {
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"stage", stage}}).toJson());
}

// Every reader answers from what the test set and notes who asked for what.
struct RecordedSources {
    QList<Project> projects;
    // When set, the project read fails with this text; when empty, it answers with the list above.
    std::optional<QString> projectsFail;
    QList<ProjectAssignment> assignments;
    // Raised above the people limit to make the assignments late; the other readers have fixed
    // waits.
    std::chrono::milliseconds assignmentsWait = 0ms;
    QList<WorkspaceMember> members;
    bool membersFail = false;
    QHash<QString, QList<SiteManagerCoverPeriod>> cover;
    // Workflow text by project id. An id that is missing here stands for a project with no stored
    // workflow.
    QMap<QString, QString> workflows;
    QMap<QString, QString> states;
    QMap<QString, QList<ProgrammeTask>> rows;
    bool rowsFail = false;
    QHash<QString, MasterProgrammeReportSnapshot> snapshots;
    QMap<QString, QString> tentative;
    // One entry per call, written when the read is asked for, not when it answers. It isn't
    // cleared between loads, so a test that loads several times sees the entries of all of them.
    QStringList log;

    // The readers capture this object and look at its fields when called, so it must outlive the
    // load, and changes made between two loads take effect in the next. An answer already under
    // way holds its own copy of the data.
    CompanyProgrammeSources sources() {
        CompanyProgrammeSources s;
        // Long enough for the default waits of 0 to 5ms, and short enough that assignments delayed
        // by 2s miss it without slowing the test.
        s.peopleLimit = 100ms;
        s.projects = [this](QString) {
            log << "projects";
            if (projectsFail) {
                return refuse<QList<Project>>(*projectsFail);
            }
            // The longest of the default waits, so the people and cover answers can be in before
            // the projects arrive.
            return answerAfter(projects, 5ms);
        };
        s.assignments = [this](QString) {
            log << "assignments";
            return answerAfter(assignments, assignmentsWait);
        };
        s.members = [this](QString) {
            log << "members";
            if (membersFail) {
                return refuse<QList<WorkspaceMember>>(QStringLiteral("members refused"));
            }
            return answerAfter(members, 0ms);
        };
        s.cover = [this](QString) {
            log << "cover";
            return answerAfter(cover, 0ms);
        };
        s.defectsWorkflow = [this](QString projectId) {
            log << "workflow " + projectId;
            // Stays empty when nothing is stored, which the load can tell apart from stored text.
            // Declaring the optional type here also fixes the result type of the task.
            std::optional<QString> text;
            if (workflows.contains(projectId)) {
                text = workflows.value(projectId);
            }
            return answerAfter(text, 1ms);
        };
        s.defectsWorkflows = [this](QStringList ids) {
            log << "workflows " + ids.join(',');
            QMap<QString, QString> answer;
            for (const QString &id : ids) {
                // Projects without a workflow are left out of the answer rather than given empty
                // text.
                if (workflows.contains(id)) {
                    answer.insert(id, workflows.value(id));
                }
            }
            return answerAfter(answer, 1ms);
        };
        s.programmeStates = [this](QStringList ids) {
            // Joining the ids lets a test check the exact set and order asked for in one entry. An
            // empty list would leave "states " with nothing after it.
            log << "states " + ids.join(',');
            // Answers with everything the test stored, whatever ids were asked for; the log is
            // what shows the request. The rows and snapshots readers do the same.
            return answerAfter(states, 1ms);
        };
        s.programmeRows = [this](QStringList ids) {
            log << "rows " + ids.join(',');
            if (rowsFail) {
                return refuse<QMap<QString, QList<ProgrammeTask>>>(QStringLiteral("rows refused"));
            }
            return answerAfter(rows, 1ms);
        };
        s.reportSnapshots = [this](QStringList ids) {
            log << "snapshots " + ids.join(',');
            return answerAfter(snapshots, 1ms);
        };
        // Answers at once rather than through a task, and isn't logged.
        s.tentativeManagers = [this](QString) { return tentative; };
        return s;
    }
    QList<MasterProgrammeProjectRow> masterRows() {
        // Blocks until the load ends and passes on its error, which lets a test expect an
        // exception from this call.
        return async::waitForTask(loadCompanyMasterProgrammeRows(sources(), QStringLiteral("ws-1"), loadNow));
    }
    QList<MasterProgrammeProjectRow> teamRows() {
        return async::waitForTask(loadCompanyTeamPlanRows(sources(), QStringLiteral("ws-1"), loadNow));
    }
};

QStringList namesOf(const QList<MasterProgrammeProjectRow> &rows) {
    QStringList names;
    for (const auto &row : rows) {
        names << row.project.projectName;
    }
    return names;
}

// The pointer leads into the caller's list, so that list must stay alive and unchanged while it is
// used. A name that isn't there gives nullptr.
const MasterProgrammeProjectRow *rowNamed(const QList<MasterProgrammeProjectRow> &rows, const QString &name) {
    for (const auto &row : rows) {
        if (row.project.projectName == name) {
            return &row;
        }
    }
    return nullptr;
}

ProjectAssignment managerAssignment(const QString &project, const QString &member) {
    ProjectAssignment assignment;
    assignment.projectId = project;
    assignment.memberId = member;
    // The scope that makes the member's name show up as the allocated manager in the failure test.
    assignment.assignmentScope = ProjectAssignmentScope::primaryManager;
    return assignment;
}

} // namespace

class TestCompanyProgrammeLoads : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // One project at a time: whether the master programme shows it and the team plan plans it.
    void whichProjects_data() {
        // The status travels as an int and is cast back in the test body.
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("defectsStartDaysAgo"); // -1: none
        QTest::addColumn<int>("defectsEndInDays");    // -1000: none
        QTest::addColumn<QString>("workflowStage");   // empty: no workflow stored
        QTest::addColumn<bool>("onMasterProgramme");
        QTest::addColumn<bool>("onTeamPlan");
        const int planned = int(ProjectStatus::planned), active = int(ProjectStatus::active),
                  defects = int(ProjectStatus::defectsPeriod);
        QTest::newRow("planned") << planned << -1 << -1000 << "" << true << true;
        QTest::newRow("active") << active << -1 << -1000 << "" << true << true;
        QTest::newRow("on hold") << int(ProjectStatus::onHold) << -1 << -1000 << "" << false << false;
        QTest::newRow("completed") << int(ProjectStatus::completed) << -1 << -1000 << "" << false << false;
        QTest::newRow("defects begun, no workflow") << defects << 20 << -1000 << "" << true << true;
        QTest::newRow("defects begun, meeting set") << defects << 20 << -1000 << "meeting_scheduled" << true << true;
        // A completed workflow takes the project off both lists, although its defects period began
        // on the same day as in the two cases above.
        QTest::newRow("defects begun, completed") << defects << 20 << -1000 << "completed" << false << false;
        // 80 days after the start and 100 before the end, the project isn't due for the master
        // programme, but the team plan still keeps it.
        QTest::newRow("defects between windows") << defects << 80 << 100 << "" << false << true;
        QTest::newRow("defects end near") << defects << 300 << 10 << "" << true << true;
        // An end that passed 30 days ago still keeps the project on both lists.
        QTest::newRow("defects end passed") << defects << 400 << -30 << "" << true << true;
        QTest::newRow("defects without dates") << defects << -1 << -1000 << "" << false << true;
    }
    void whichProjects() {
        QFETCH(int, status);
        QFETCH(int, defectsStartDaysAgo);
        QFETCH(int, defectsEndInDays);
        QFETCH(QString, workflowStage);
        QFETCH(bool, onMasterProgramme);
        QFETCH(bool, onTeamPlan);
        RecordedSources reads;
        Project project = loadedProject(QStringLiteral("Mill Lane"), ProjectStatus(status));
        if (defectsStartDaysAgo >= 0) {
            project.defectsStartDate = loadToday.addDays(-defectsStartDaysAgo);
        }
        // Days to the end may be negative for an end already passed, such as -30, so -1 couldn't
        // mean "none" here as it does for the start.
        if (defectsEndInDays > -1000) {
            project.defectsEndDate = loadToday.addDays(defectsEndInDays);
        }
        reads.projects = {project};
        if (!workflowStage.isEmpty()) {
            reads.workflows.insert(project.id, workflowAt(workflowStage));
        }
        // Both loads run over the same sources, so a difference in the counts comes from their own
        // rules for choosing projects.
        QCOMPARE(reads.masterRows().size(), onMasterProgramme ? 1 : 0);
        QCOMPARE(reads.teamRows().size(), onTeamPlan ? 1 : 0);
    }

    // The people and the cover are asked for before the projects answer; the snapshots only for
    // active projects, the programme rows only for projects whose saved programme has no task, and
    // a defects project's workflow only when it is due.
    void masterProgrammeReads() {
        RecordedSources reads;
        Project saved = loadedProject(QStringLiteral("Saved"), ProjectStatus::active);
        Project bare = loadedProject(QStringLiteral("Bare"), ProjectStatus::planned);
        Project due = loadedProject(QStringLiteral("Due"), ProjectStatus::defectsPeriod);
        due.defectsStartDate = loadToday.addDays(-3);
        Project notDue = loadedProject(QStringLiteral("Not due"), ProjectStatus::defectsPeriod);
        // Begun 100 days ago with no end date, so it isn't due. It must be dropped before the
        // programme reads, which is why its id is missing from the states entry below.
        notDue.defectsStartDate = loadToday.addDays(-100);
        reads.projects = {saved, bare, due, notDue};
        reads.states.insert(saved.id, stateWithOneTask("2026-03-01", "2026-03-31"));
        // Valid JSON whose tasks aren't a list. It has to count as a programme with no task, so
        // that Bare falls back to the programme rows.
        reads.states.insert(bare.id, QStringLiteral("{\"tasks\": \"not a list\"}"));
        ProgrammeTask row;
        row.taskType = QStringLiteral("task");
        row.startDate = day(2026, 4, 1);
        row.endDate = day(2026, 4, 30);
        reads.rows.insert(bare.id, {row});
        // Planned 40 against actual 35 gives the 5-point lag used in the progress check below.
        reads.snapshots.insert(saved.id, MasterProgrammeReportSnapshot{40, 35, loadNow.addDays(-7)});

        const auto rows = reads.masterRows();
        // Only the first four entries are compared, because the later reads depend on which
        // projects came back.
        QCOMPARE(reads.log.mid(0, 4), (QStringList{"assignments", "members", "cover", "projects"}));
        QVERIFY(reads.log.contains("workflow due"));
        QVERIFY(!reads.log.contains("workflow not-due"));
        QVERIFY(reads.log.contains("states saved,bare,due"));
        QVERIFY(reads.log.contains("snapshots saved"));
        // Due has no saved state at all and Bare an unusable one, so both need the rows; Saved has
        // a task and is left out.
        QVERIFY(reads.log.contains("rows bare,due"));
        // Saved starts with its first task, Due today, Bare with the first programme row.
        QCOMPARE(namesOf(rows), (QStringList{"Saved", "Due", "Bare"}));
        // Saved: 1-31 March on the 16th is half-way; the report's 5-point lag carries over.
        QCOMPARE(rowNamed(rows, "Saved")->plannedProgress, std::optional<int>(50));
        // 50 planned today less the reported lag of 40 - 35 gives 45, not the 35 stored in the
        // report.
        QCOMPARE(rowNamed(rows, "Saved")->actualProgress, std::optional<int>(45));
        QCOMPARE(rowNamed(rows, "Bare")->finish, day(2026, 4, 30));
        QVERIFY(rowNamed(rows, "Bare")->hasProgramme);
        // Neither a state nor a programme row exists for Due, yet it stays on the list.
        QVERIFY(!rowNamed(rows, "Due")->hasProgramme);
    }

    // A failed programme-row read leaves those projects without tasks; late assignments and refused
    // members name nobody, but a tentative manager still wins; a failed project list fails the load.
    void masterProgrammeFailures() {
        RecordedSources reads;
        const Project a = loadedProject(QStringLiteral("Alpha"), ProjectStatus::active);
        const Project b = loadedProject(QStringLiteral("Beta"), ProjectStatus::active);
        reads.projects = {a, b};
        reads.rowsFail = true;
        // Both projects have the same manager, so the different names below come only from the
        // tentative entry for Beta.
        reads.assignments = {managerAssignment(a.id, "m-1"), managerAssignment(b.id, "m-1")};
        WorkspaceMember ann;
        ann.id = QStringLiteral("m-1");
        ann.storedDisplayName = QStringLiteral("Ann Lee");
        reads.members = {ann};
        reads.tentative.insert(b.id, QStringLiteral("TBC"));

        auto rows = reads.masterRows();
        QCOMPARE(rows.size(), 2);
        // The refused rows read costs the projects their tasks, not their place on the list.
        QVERIFY(!rows.at(0).hasProgramme);
        QCOMPARE(rowNamed(rows, "Alpha")->allocatedManager, std::optional<QString>("Ann Lee"));
        QCOMPARE(rowNamed(rows, "Beta")->allocatedManager, std::optional<QString>("TBC"));

        // Far beyond the 100ms people limit, so the load goes on without the assignments.
        reads.assignmentsWait = 2s;
        rows = reads.masterRows();
        QCOMPARE(rowNamed(rows, "Alpha")->allocatedManager, std::nullopt);
        QCOMPARE(rowNamed(rows, "Beta")->allocatedManager, std::optional<QString>("TBC"));

        reads.assignmentsWait = 0ms;
        reads.membersFail = true;
        rows = reads.masterRows();
        // An empty name, not a missing one: the assignment arrived this time, but the refused
        // members leave no name for it. Late assignments gave no value at all.
        QCOMPARE(rowNamed(rows, "Alpha")->allocatedManager, std::optional<QString>(""));

        reads.projects.clear();
        rows = reads.masterRows();
        QVERIFY(rows.isEmpty());
        // The log still holds the states entries of the earlier loads, with their ids. This
        // matches a whole entry, so it fails only if the load asked for states with an empty id
        // list.
        QVERIFY(!reads.log.contains("states "));

        reads.projectsFail = QStringLiteral("The projects could not be read.");
        // A failed project list must raise an error; an empty result would look the same as a
        // workspace without projects, as checked just above.
        QVERIFY_THROWS_EXCEPTION(AppError, reads.masterRows());
    }

    // The team plan reads every defects workflow in one call, asks no report, and gives a
    // defects-period row its windows.
    void teamPlanReads() {
        RecordedSources reads;
        Project active = loadedProject(QStringLiteral("Active"), ProjectStatus::active);
        active.projectStartDate = day(2026, 3, 1);
        Project planned = loadedProject(QStringLiteral("Planned"), ProjectStatus::planned);
        Project defects = loadedProject(QStringLiteral("Defects"), ProjectStatus::defectsPeriod);
        defects.defectsStartDate = day(2026, 1, 5);
        defects.defectsEndDate = day(2026, 12, 31);
        // Has no dates, and a completed workflow, so it is asked about but must not appear among
        // the rows.
        Project done = loadedProject(QStringLiteral("Done"), ProjectStatus::defectsPeriod);
        reads.projects = {active, planned, defects, done};
        reads.workflows.insert(done.id, workflowAt("completed"));
        reads.cover.insert(active.id, {SiteManagerCoverPeriod{"Kim", day(2026, 3, 1), day(2026, 3, 31)}});

        const auto rows = reads.teamRows();
        QCOMPARE(reads.log.mid(0, 2), (QStringList{"cover", "projects"}));
        // A single entry with both ids shows one shared read, where the master programme asks
        // project by project.
        QVERIFY(reads.log.contains("workflows defects,done"));
        // Matches any entry containing the word, whatever ids follow it.
        QVERIFY(!reads.log.filter("snapshots").size());
        // Defects has dates from 5 January and Active from 1 March; Planned has no dates and comes
        // last.
        QCOMPARE(namesOf(rows), (QStringList{"Defects", "Active", "Planned"}));
        const auto *defectsRow = rowNamed(rows, "Defects");
        QVERIFY(defectsRow->teamPlanWindows.has_value());
        QCOMPARE(defectsRow->teamPlanWindows->size(), 2);
        // The first week of June lies between the two windows, so the row isn't scheduled then
        // although its defects period runs from January to December.
        QVERIFY(!defectsRow->isScheduledBetween(day(2026, 6, 1), day(2026, 6, 7)));
        QCOMPARE(rowNamed(rows, "Active")->siteManagerCoverPeriods.size(), 1);
        // With no report read, an active project's actual progress stays unknown, while a planned
        // one counts as 0.
        QCOMPARE(rowNamed(rows, "Active")->actualProgress, std::nullopt);
        QCOMPARE(rowNamed(rows, "Planned")->actualProgress, std::optional<int>(0));
    }

    // Through the app's composition: no workspace, no rows; a workspace without a backend fails with
    // the app's message rather than showing an empty programme.
    void providersThroughTheComposition() {
        for (const bool withWorkspace : {false, true}) {
            // A new container for each pass, so no override or loaded value carries over from the
            // pass without a workspace.
            testing::AppContainer container;
            container.overrideProvider(
                activeWorkspaceProvider,
                state::FutureProvider<std::optional<Workspace>>(
                    [withWorkspace](state::Ref &) -> QCoro::Task<std::optional<Workspace>> {
                        // The captured flag is read before any suspension, so the coroutine
                        // doesn't depend on the lambda staying alive while it waits.
                        if (!withWorkspace) {
                            co_return std::nullopt;
                        }
                        co_return Workspace{QStringLiteral("ws-1"), QStringLiteral("Acme"), {}, {}};
                    }));
            // No member in either pass, so the two outcomes differ only by the workspace.
            container.overrideProvider(
                currentWorkspaceMemberProvider,
                state::FutureProvider<std::optional<WorkspaceMember>>(
                    [](state::Ref &) -> QCoro::Task<std::optional<WorkspaceMember>> { co_return std::nullopt; }));
            if (!withWorkspace) {
                QVERIFY(async::waitForTask(container.future(companyMasterProgrammeProvider)).isEmpty());
                QVERIFY(async::waitForTask(container.future(companyTeamPlanProjectsProvider)).isEmpty());
                // Without a workspace both lists are simply empty, so the failure checks below
                // apply only to the second pass.
                continue;
            }
            QVERIFY_THROWS_EXCEPTION(AppError, async::waitForTask(container.future(companyMasterProgrammeProvider)));
            QVERIFY_THROWS_EXCEPTION(AppError, async::waitForTask(container.future(companyTeamPlanProjectsProvider)));
        }
    }
};

PELLORIN_TEST_MAIN(TestCompanyProgrammeLoads)
#include "test_company_programme_loads.moc"
