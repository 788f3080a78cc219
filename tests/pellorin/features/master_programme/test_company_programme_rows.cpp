// The master programme's rows: bar dates, planned and actual progress, defects windows, allocated
// managers, tolerant reading of saved tasks, and the people the pickers and filters offer.

#include "model/programme/domain/master_programme_people.h"
#include "model/programme/domain/master_programme_row.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <ctime>

#include "programme_test_helpers.h"
#include "test_registry.h"

using namespace pellorin;
using pellorin::testing::day;

namespace {

using Tasks = QList<ProgrammeTask>;
using OptionalInt = std::optional<int>;
using OptionalSnapshot = std::optional<MasterProgrammeReportSnapshot>;
using Windows = QList<TeamPlanWindow>;

// The id is the lower-cased name, so "Alpha" gets the id "alpha", and two names that differ only
// in case would share an id. Dates stay unset, which leaves each case to give just those its bar
// should be worked out from.
Project projectOf(ProjectStatus status, const QString &name = QStringLiteral("Alpha")) {
    Project project;
    project.id = name.toLower();
    project.projectName = name;
    project.status = status;
    return project;
}

// Sets no name, id or project, because the row cases that use it depend on type and dates alone.
ProgrammeTask taskOf(const QDate &start, const QDate &end, const QString &type = QStringLiteral("task")) {
    ProgrammeTask task;
    task.taskType = type;
    task.startDate = start;
    task.endDate = end;
    return task;
}

// Noon is local time and well clear of the early-morning clock change, so the moment exists on
// every date and its date part stays the one passed in.
QDateTime atNoon(const QDate &date) { return QDateTime(date, QTime(12, 0)); }

// The name is stored exactly as given, padding included, so that cases can check trimming. The
// user id is "user-" plus the member id, which is how allocatedManagers() reaches member m3
// through "user-m3".
WorkspaceMember memberOf(const QString &id, const QString &name, AccessRole access = AccessRole::siteManager,
                         const std::optional<QString> &title = std::nullopt) {
    WorkspaceMember member;
    member.id = id;
    member.userId = QStringLiteral("user-") + id;
    member.storedDisplayName = name;
    member.accessRole = access;
    member.jobTitle = title;
    return member;
}

// The user id is left unset here, so a lookup has just the member id to go on unless the case
// fills it in. A revoked assignment is marked by having a revocation time at all.
ProjectAssignment assignmentOf(const QString &project, const QString &member, ProjectAssignmentScope scope,
                               bool revoked = false) {
    ProjectAssignment assignment;
    assignment.projectId = project;
    assignment.memberId = member;
    assignment.assignmentScope = scope;
    if (revoked) {
        assignment.revokedAt = QDateTime(day(2026, 1, 1), QTime(9, 0));
    }
    return assignment;
}

// The project manager is the same in every row built here and the quantity surveyor is blank but
// present. That lets teamFilters() see one name repeated over several rows and a blank treated as
// nobody, while the allocated manager, site manager and cover vary by case.
MasterProgrammeProjectRow plainRow(const QString &name, const std::optional<QString> &manager,
                                   const std::optional<QString> &siteManager,
                                   const QList<SiteManagerCoverPeriod> &cover = {}) {
    MasterProgrammeProjectRow row;
    row.project = projectOf(ProjectStatus::active, name);
    row.project.projectManagerName = QStringLiteral("Pat");
    row.project.quantitySurveyorName = QStringLiteral("  ");
    row.project.siteManagerName = siteManager;
    row.allocatedManager = manager;
    row.siteManagerCoverPeriods = cover;
    return row;
}

} // namespace

// Test columns travel as QVariant, so their types must be known to the meta-type system. These
// declarations have to stand at global scope, outside the unnamed namespace, and before the
// addColumn and QFETCH calls that use them.
Q_DECLARE_METATYPE(Project)
Q_DECLARE_METATYPE(Tasks)
Q_DECLARE_METATYPE(OptionalSnapshot)
Q_DECLARE_METATYPE(Windows)

class TestCompanyProgrammeRows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Calendar days across the spring clock change must not lose an hour's worth of a day.
    void initTestCase() {
        // Runs before the first test function, so every local time made by atNoon() already uses
        // this zone. tzset() makes the C library read the changed variable; without it an earlier
        // zone could stay in force, and the clock-change row would prove nothing on a machine set
        // to another zone.
        qputenv("TZ", "Europe/London");
        tzset();
    }

    // Each row gives a project, its tasks, an optional report and a day, then the bar and the two
    // percentages expected on that day. The column types must match the QFETCH types in row()
    // exactly.
    void row_data() {
        QTest::addColumn<Project>("project");
        QTest::addColumn<Tasks>("tasks");
        QTest::addColumn<OptionalSnapshot>("snapshot");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<bool>("teamPlanning");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("finish");
        QTest::addColumn<OptionalInt>("planned");
        QTest::addColumn<OptionalInt>("actual");
        const QDate today = day(2026, 3, 16);
        const OptionalSnapshot noReport;
        // An empty value means that no percentage is shown, which is a different result from 0.
        // Expected numbers are wrapped as OptionalInt because a bare 0 would stream as an int and
        // not fit the column's type.
        const OptionalInt none;

        // With nothing to date the bar it collapses to today. Planned status gives 0 for both
        // percentages, although a one-day bar ending today would otherwise count as 100, and
        // although an active project with no report has no actual figure.
        QTest::newRow("planned without dates or programme")
            << projectOf(ProjectStatus::planned) << Tasks{} << noReport << today << false << today << today
            << OptionalInt(0) << OptionalInt(0);

        // The tasks end on 5 March but the project starts on the 10th. The finish is raised to the
        // start so that the bar does not run backwards, and a bar that starts and ends today is
        // 100 % planned.
        Project early = projectOf(ProjectStatus::active);
        early.projectStartDate = day(2026, 3, 10);
        QTest::newRow("programme ends before the start")
            << early << Tasks{taskOf(day(2026, 3, 1), day(2026, 3, 5))} << noReport << day(2026, 3, 10) << false
            << day(2026, 3, 10) << day(2026, 3, 10) << OptionalInt(100) << none;

        // From 1 to 31 March is 30 days and 15 have passed by the 16th, hence 50. Without a report
        // the actual figure is empty rather than 0.
        Project march = projectOf(ProjectStatus::active);
        march.projectStartDate = day(2026, 3, 1);
        march.forecastHandoverDate = day(2026, 3, 31);
        QTest::newRow("half of March, no report") << march << Tasks{} << noReport << today << false << day(2026, 3, 1)
                                                  << day(2026, 3, 31) << OptionalInt(50) << none;

        // The project has no dates, so the bar comes from the tasks: 20 March to 9 April is 20
        // days, and 10 have passed by the 30th. The clocks change on the 29th, so counting whole
        // 24-hour spans would find 9 and miss 50. The section covers most of the year and would
        // stretch the bar if it were counted.
        Project spring = projectOf(ProjectStatus::active);
        QTest::newRow("across the clock change, from the tasks, sections ignored")
            << spring
            << Tasks{taskOf(day(2026, 3, 20), day(2026, 4, 9)), taskOf(day(2026, 1, 1), day(2026, 12, 1), "section")}
            << noReport << day(2026, 3, 30) << false << day(2026, 3, 20) << day(2026, 4, 9) << OptionalInt(50) << none;

        // With no forecast handover the proposed one ends the bar. The report had 40 planned and
        // 35 actual, a lag of 5 points. Six of ten days gives 60 planned today, and the same lag
        // gives 55 actual.
        Project tenDays = projectOf(ProjectStatus::active);
        tenDays.projectStartDate = day(2026, 3, 1);
        tenDays.proposedHandoverDate = day(2026, 3, 11);
        const OptionalSnapshot lagging = MasterProgrammeReportSnapshot{40, 35, atNoon(day(2026, 3, 2))};
        QTest::newRow("report lag carried to 60 planned")
            << tenDays << Tasks{} << lagging << day(2026, 3, 7) << false << day(2026, 3, 1) << day(2026, 3, 11)
            << OptionalInt(60) << OptionalInt(55);

        // One day of 50 is 2 % planned. Taking off the 5-point lag would give -3, so the actual
        // figure stops at 0.
        Project fiftyDays = projectOf(ProjectStatus::active);
        fiftyDays.projectStartDate = day(2026, 3, 1);
        fiftyDays.proposedHandoverDate = day(2026, 4, 20);
        QTest::newRow("report lag below zero at 2 planned")
            << fiftyDays << Tasks{} << lagging << day(2026, 3, 2) << false << day(2026, 3, 1) << day(2026, 4, 20)
            << OptionalInt(2) << OptionalInt(0);

        // The first defects window lasts 56 days from the defects start. Twenty have gone, so the
        // bar runs from today for the remaining 36. The report is passed in to show that a project
        // in defects has no percentages even when one exists.
        Project recent = projectOf(ProjectStatus::defectsPeriod);
        recent.defectsStartDate = today.addDays(-20);
        recent.defectsEndDate = today.addDays(300);
        QTest::newRow("defects started 20 days ago")
            << recent << Tasks{} << lagging << today << false << today << today.addDays(36) << none << none;

        // The first window closed 4 days ago, and the second opens 21 days before the end, which
        // is tomorrow. With no window open today, the bar shrinks to today alone.
        Project quiet = projectOf(ProjectStatus::defectsPeriod);
        quiet.defectsStartDate = today.addDays(-60);
        quiet.defectsEndDate = today.addDays(22);
        QTest::newRow("defects between the windows")
            << quiet << Tasks{} << noReport << today << false << today << today << none << none;

        // One day nearer the end than the case above: 21 days before the end is today itself, so
        // the second window is open and the bar reaches the defects end.
        Project ending = projectOf(ProjectStatus::defectsPeriod);
        ending.defectsStartDate = today.addDays(-60);
        ending.defectsEndDate = today.addDays(21);
        QTest::newRow("defects end within 21 days")
            << ending << Tasks{} << noReport << today << false << today << today.addDays(21) << none << none;

        // There is no defects start here and the end is 5 days gone. The finish is held at today,
        // so the bar still does not end before it starts.
        Project passed = projectOf(ProjectStatus::defectsPeriod);
        passed.defectsEndDate = today.addDays(-5);
        QTest::newRow("defects end passed")
            << passed << Tasks{} << noReport << today << false << today << today << none << none;

        // With team planning on, the bar runs from the start of the first window to the end of the
        // last, past days included, instead of starting today. No defects start is given, so the
        // forecast handover takes its place.
        Project twoWindows = projectOf(ProjectStatus::defectsPeriod);
        twoWindows.forecastHandoverDate = today.addDays(-100);
        twoWindows.defectsEndDate = today.addDays(10);
        QTest::newRow("team plan spans both windows") << twoWindows << Tasks{} << noReport << today << true
                                                      << today.addDays(-100) << today.addDays(10) << none << none;
    }
    void row() {
        QFETCH(Project, project);
        QFETCH(Tasks, tasks);
        QFETCH(OptionalSnapshot, snapshot);
        QFETCH(QDate, today);
        QFETCH(bool, teamPlanning);
        MasterProgrammeRowInputs inputs;
        inputs.tasks = tasks;
        inputs.reportSnapshot = snapshot;
        inputs.teamPlanning = teamPlanning;
        const MasterProgrammeProjectRow row = masterProgrammeRow(project, inputs, atNoon(today));
        QTEST(row.start, "start");
        QTEST(row.finish, "finish");
        QTEST(row.plannedProgress, "planned");
        QTEST(row.actualProgress, "actual");
        // The window list is present just when team planning is on and the project is in defects.
        // Its absence carries meaning, because scheduling then goes by the bar.
        QCOMPARE(row.teamPlanWindows.has_value(), teamPlanning && project.status == ProjectStatus::defectsPeriod);
        // The report date is kept whenever there is a report, even for the defects row whose
        // percentages are empty.
        QCOMPARE(row.lastReportDate.has_value(), snapshot.has_value());
    }

    void defectsWindowsAndScheduling() {
        const QDate today = day(2026, 6, 10);
        Project project = projectOf(ProjectStatus::defectsPeriod);
        project.defectsEndDate = day(2026, 6, 20);
        project.defectsStartDate = day(2026, 1, 5);
        // The first window is the 56 days from 5 January to 2 March. The second is the 21 days up
        // to the defects end, 30 May to 20 June.
        const Windows expected{{day(2026, 1, 5), day(2026, 3, 2)}, {day(2026, 5, 30), day(2026, 6, 20)}};
        QCOMPARE(defectsTeamPlanWindows(project, today), expected);
        // The second window never ends before today.
        QCOMPARE(defectsTeamPlanWindows(project, day(2026, 7, 1)).last().end, day(2026, 7, 1));

        MasterProgrammeRowInputs inputs;
        inputs.teamPlanning = true;
        const auto row = masterProgrammeRow(project, inputs, atNoon(today));
        QCOMPARE(row.start, day(2026, 1, 5));
        QCOMPARE(row.finish, day(2026, 6, 20));
        // Both ends of a window count: this week shares just its first day, 2 March, with the last
        // day of the first window.
        QVERIFY(row.isScheduledBetween(day(2026, 3, 2), day(2026, 3, 8)));
        QVERIFY2(!row.isScheduledBetween(day(2026, 4, 6), day(2026, 4, 12)), "a week between the windows");

        // Without a window list the bar decides; an empty list schedules nothing.
        MasterProgrammeProjectRow bar = row;
        bar.teamPlanWindows.reset();
        // The bar spans 5 January to 20 June, so the April week in the gap between the windows
        // counts as scheduled once the list is gone.
        QVERIFY(bar.isScheduledBetween(day(2026, 4, 6), day(2026, 4, 12)));
        bar.teamPlanWindows = Windows{};
        QVERIFY(!bar.isScheduledBetween(day(2026, 4, 6), day(2026, 4, 12)));

        // April lies between the windows, so the project is not due. On 30 May, the first day of
        // the second window, it is.
        QVERIFY(!isDefectsMasterProgrammeDue(project, day(2026, 4, 6)));
        QVERIFY(isDefectsMasterProgrammeDue(project, day(2026, 5, 30)));
    }

    void projectedProgressRoundsHalvesUp() {
        // 1 of 8 days is 12.5 %: halves round away from zero.
        QCOMPARE(projectedProjectProgress(day(2026, 5, 2), day(2026, 5, 9), day(2026, 5, 1)), 13);
        // The arguments are the day measured, the finish and the start. When all three agree there
        // is no length to divide by, and the result is 100. A day before the start gives 0, not a
        // negative figure.
        QCOMPARE(projectedProjectProgress(day(2026, 5, 1), day(2026, 5, 1), day(2026, 5, 1)), 100);
        QCOMPARE(projectedProjectProgress(day(2026, 4, 30), day(2026, 5, 9), day(2026, 5, 1)), 0);
    }

    // The id "gone" matches no member, so the "byUser" assignment can be resolved through its user
    // id alone.
    void allocatedManagers() {
        const QList<WorkspaceMember> members{memberOf("m1", " Ann "), memberOf("m2", "Ben"), memberOf("m3", "Cy")};
        ProjectAssignment byUser = assignmentOf("byUser", "gone", ProjectAssignmentScope::primaryManager);
        byUser.userId = QStringLiteral("user-m3");
        // Newest first, as the assignment list comes.
        const QList<ProjectAssignment> assignments{
            assignmentOf("p1", "m2", ProjectAssignmentScope::sharedManager),
            assignmentOf("p1", "m3", ProjectAssignmentScope::primaryManager),
            assignmentOf("p1", "m1", ProjectAssignmentScope::primaryManager),
            assignmentOf("unknown", "nobody", ProjectAssignmentScope::primaryManager),
            assignmentOf("revoked", "m1", ProjectAssignmentScope::primaryManager, true),
            assignmentOf("revoked", "m2", ProjectAssignmentScope::sharedManager),
            assignmentOf("member only", "m1", ProjectAssignmentScope::assignedUser),
            byUser,
        };
        const auto managers = allocatedManagersByProject(assignments, members);
        // The shared manager Ben is newest, yet a primary manager outranks him. Of the two
        // primaries the first in the list, Cy, wins over Ann, so the result depends on the
        // newest-first order.
        QCOMPARE(managers.value("p1"), QStringLiteral("Cy"));
        // A manager who matches no member still leaves an entry with an empty name. value() would
        // give an empty string for a missing key too, so contains() is what tells this case from
        // "member only", which has no manager at all.
        QVERIFY(managers.contains("unknown"));
        QCOMPARE(managers.value("unknown"), QString());
        // The revoked primary is passed over, which lets the shared manager through.
        QCOMPARE(managers.value("revoked"), QStringLiteral("Ben"));
        QVERIFY(!managers.contains("member only"));
        QCOMPARE(managers.value("byUser"), QStringLiteral("Cy"));
    }

    void savedTasks_data() {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QStringList>("expected"); // id|type|status|start|baseline end|override
        const auto stateWith = [](const QJsonArray &tasks) {
            return QString::fromUtf8(QJsonDocument(QJsonObject{{"tasks", tasks}}).toJson(QJsonDocument::Compact));
        };
        // A task that is valid except for its missing id. The padded name and the start date with
        // a time part put trimming and date reading to the test in every task built from it.
        const QJsonObject base{
            {"name", " Groundworks "}, {"startDate", "2026-03-02T00:00:00.000"}, {"endDate", "2026-03-06"}};
        // Copies the base task and applies the changes to the copy, so cases do not affect each
        // other. An undefined value removes the key, which is how a case leaves out a required
        // field.
        const auto with = [&base](std::initializer_list<std::pair<QString, QJsonValue>> changes) {
            QJsonObject task = base;
            for (const auto &[key, value] : changes) {
                if (value.isUndefined()) {
                    task.remove(key);
                } else {
                    task.insert(key, value);
                }
            }
            return task;
        };
        // Reals are rounded, so id 4.6 becomes 5 and override 30.2 becomes 30, and numbers in text
        // are trimmed and read. An actual of 100 is complete, 50 is in progress and 0.4 is not
        // started. An empty type falls back to "task", and a missing baseline end takes the end
        // date, 6 March.
        QTest::newRow("integers from real and text, type lower-cased, status from actual")
            << stateWith({with({{"id", 4.6}, {"type", " Milestone "}, {"actual", 100}}),
                          with({{"id", " 12 "},
                                {"actual", "50"},
                                {"plannedOverride", 30.2},
                                {"baselineEndDate", "2026-03-09"}}),
                          with({{"id", 3}, {"type", ""}, {"actual", 0.4}})})
            << QStringList{"5|milestone|complete|2026-03-02|2026-03-06|-",
                           "12|task|in_progress|2026-03-02|2026-03-09|30",
                           "3|task|not_started|2026-03-02|2026-03-06|-"};
        // Each entry but the last lacks something required or is not an object. The valid task
        // stands last to show that a bad entry is skipped and does not stop the reading.
        QTest::newRow("missing id, date or name skipped")
            << stateWith({with({}), with({{"id", 1}, {"startDate", QJsonValue::Undefined}}),
                          with({{"id", 2}, {"endDate", "soon"}}), with({{"id", 3}, {"name", "  "}}),
                          with({{"id", "x"}}), QJsonValue("not a task"), with({{"id", 9}})})
            << QStringList{"9|task|not_started|2026-03-02|2026-03-06|-"};
        // Text that cannot be read as a task list gives an empty list, so a damaged or blank saved
        // state costs the tasks and not the whole row.
        QTest::newRow("not JSON") << QStringLiteral("{tasks:") << QStringList{};
        QTest::newRow("tasks not a list") << QStringLiteral(R"({"tasks":{"id":1}})") << QStringList{};
        QTest::newRow("blank") << QStringLiteral("  ") << QStringList{};
    }
    void savedTasks() {
        QFETCH(QString, state);
        Project project = projectOf(ProjectStatus::active);
        project.workspaceId = QStringLiteral("ws");
        QStringList read;
        for (const ProgrammeTask &task : programmeTasksFromSavedState(project, state)) {
            // The saved JSON holds neither id, so both must come from the project passed in. For
            // rows that expect nothing the loop does not run, and the final comparison alone
            // decides.
            QCOMPARE(task.projectId, project.id);
            QCOMPARE(task.workspaceId, project.workspaceId);
            QCOMPARE(task.taskName, QStringLiteral("Groundworks"));
            QVERIFY(task.workingCalendar.has_value());
            read << QStringList{task.id,
                                task.taskType,
                                task.status,
                                task.startDate->toString(Qt::ISODate),
                                task.baselineEndDate->toString(Qt::ISODate),
                                task.plannedProgressPercentage ? QString::number(*task.plannedProgressPercentage)
                                                               : QStringLiteral("-")}
                        .join('|');
        }
        QTEST(read, "expected");
    }

    void sortedByStartThenName() {
        QList<MasterProgrammeProjectRow> rows;
        // Gamma comes first by date though last by name. Alpha and beta share a date and arrive in
        // the wrong order, so a sort by date alone that kept ties in place would fail.
        for (const auto &[name, start] : {std::pair{"beta", day(2026, 3, 2)}, std::pair{"Gamma", day(2026, 3, 1)},
                                          std::pair{"Alpha", day(2026, 3, 2)}}) {
            MasterProgrammeProjectRow row;
            row.project = projectOf(ProjectStatus::active, name);
            row.start = start;
            rows.append(row);
        }
        sortMasterProgrammeRows(rows);
        QStringList names;
        for (const auto &row : rows) {
            names << row.project.projectName;
        }
        QCOMPARE(names, (QStringList{"Gamma", "Alpha", "beta"}));
    }

    // Site operative is the neutral access role here: with it the title alone decides. Rows with
    // an empty title test the access role on its own.
    void staffRoles_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("access");
        QTest::addColumn<int>("role"); // a ProjectStaffRole, or -1 for the senior-manager test
        QTest::addColumn<bool>("expected");
        const int pm = int(ProjectStaffRole::projectManager);
        const int qs = int(ProjectStaffRole::quantitySurveyor);
        const int sm = int(ProjectStaffRole::siteManager);
        const int op = int(AccessRole::siteOperative);
        QTest::newRow("QS & estimator") << "Quantity Surveyor & Estimator" << op << qs << true;
        // The abbreviation counts when it is the whole title, after trimming and ignoring case.
        // "QS Lead" therefore does not match by title, though a commercial manager's access role
        // still makes that member a match.
        QTest::newRow("QS in any case") << " qS " << op << qs << true;
        QTest::newRow("QS Lead by title") << "QS Lead" << op << qs << false;
        QTest::newRow("QS Lead by access role") << "QS Lead" << int(AccessRole::commercialManager) << qs << true;
        QTest::newRow("contracts manager title") << "Contracts Manager" << op << pm << true;
        QTest::newRow("project manager access") << "" << int(AccessRole::projectManager) << pm << true;
        QTest::newRow("site lead") << "Site Lead" << op << sm << true;
        QTest::newRow("site manager title is not PM") << "Site Manager" << op << pm << false;
        QTest::newRow("senior manager title") << "Senior Manager" << op << -1 << true;
        QTest::newRow("account manager access") << "" << int(AccessRole::accountManager) << -1 << true;
        QTest::newRow("contracts manager access") << "" << int(AccessRole::contractsManager) << -1 << true;
        QTest::newRow("project manager is not senior") << "Project Manager" << op << -1 << false;
    }
    void staffRoles() {
        QFETCH(QString, title);
        QFETCH(int, access);
        QFETCH(int, role);
        // An empty title arrives as a present but blank value, not as a missing one, so the access
        // role must still be consulted when the title is blank.
        WorkspaceMember member = memberOf("m", "Someone", AccessRole(access), title);
        // The sign is tested first because -1 is no ProjectStaffRole and must not be cast to one.
        const bool result =
            role < 0 ? isSeniorManagerProgrammeMember(member) : memberMatchesStaffRole(member, ProjectStaffRole(role));
        QTEST(result, "expected");
    }

    void candidatesAndAvailableNames() {
        // The stored role text marks this member as one who cannot log in. The access role still
        // makes him a site manager, so he is offered and flagged.
        WorkspaceMember operative = memberOf("m4", "Zed", AccessRole::siteManager);
        operative.role = QStringLiteral("non_login_site_resource");
        const QList<WorkspaceMember> members{memberOf("m1", "bob", AccessRole::siteManager),
                                             memberOf("m2", " Bob ", AccessRole::siteManager),
                                             memberOf("m3", "Amy", AccessRole::qs), operative,
                                             memberOf("m5", "Al", AccessRole::siteOperative, "Site Lead")};
        const auto candidates = staffCandidates(members, ProjectStaffRole::siteManager);
        QStringList names;
        for (const auto &candidate : candidates) {
            names << candidate.name;
        }
        // The placeholder leads and the rest are sorted ignoring case; by character code "Zed"
        // would come before "bob". " Bob " is dropped as the same name as "bob", and the check on
        // m1 below shows that the first member is kept. Al qualifies by title and Amy not at all.
        QCOMPARE(names, (QStringList{"TBC", "Al", "bob", "Zed"}));
        QVERIFY(!candidates.first().member.has_value());
        QCOMPARE(candidates.first().email, QStringLiteral("TBC"));
        QCOMPARE(candidates.at(2).member->id, QStringLiteral("m1"));
        QVERIFY(candidates.at(3).isNonLogin);
        QVERIFY(!candidates.at(2).isNonLogin);
        // This list follows other rules: no placeholder, members in their given order, and names
        // that differ in case both kept, with padding trimmed.
        QCOMPARE(resourceAvailableNames(members, ResourceRole::siteManager), (QStringList{"bob", "Bob", "Zed", "Al"}));
    }

    void teamFilters() {
        const QList<MasterProgrammeProjectRow> rows{
            plainRow("a", QStringLiteral("Una"), QStringLiteral("Third"),
                     {{"Pia", day(2026, 1, 1), day(2026, 1, 9)}, {"Quin", day(2026, 1, 10), day(2026, 2, 1)}}),
            plainRow("b", QStringLiteral(" "), std::nullopt),
            plainRow("c", QStringLiteral("TBC"), QStringLiteral("Pia")),
        };
        QStringList seen;
        for (const ResourcePersonFilter &filter : masterProgrammeTeamFilters(rows)) {
            seen << resourceRoleName(filter.role) + ':' + filter.name;
        }
        // Filters come grouped by role and sorted by name, with repeats merged: Pia covers in one
        // row and is site manager in another, yet appears once. Cover adds names without hiding
        // Third. Blank and missing names both become "Unassigned", while "TBC" stays a name of its
        // own.
        QCOMPARE(seen, (QStringList{"allocatedManager:TBC", "allocatedManager:Una", "allocatedManager:Unassigned",
                                    "projectManager:Pat", "quantitySurveyor:Unassigned", "siteManager:Pia",
                                    "siteManager:Quin", "siteManager:Third", "siteManager:Unassigned"}));
    }

    void personFilterMatches() {
        const auto covered =
            plainRow("a", std::nullopt, QStringLiteral("Third"), {{"Pia", day(2026, 1, 1), day(2026, 1, 9)}});
        const auto nobody = plainRow("b", std::nullopt, QStringLiteral("  "));
        // The extra parentheses are needed because the preprocessor would split the macro's
        // argument at the comma inside the braces. A cover name matches whatever its dates, since
        // no day is passed in.
        QVERIFY((ResourcePersonFilter{ResourceRole::siteManager, "pia"}.matches(covered)));
        QVERIFY((ResourcePersonFilter{ResourceRole::siteManager, "THIRD"}.matches(covered)));
        // "Unassigned" means that the role has nobody, so a row with a named site manager must not
        // match it.
        QVERIFY(!(ResourcePersonFilter{ResourceRole::siteManager, "Unassigned"}.matches(covered)));
        QVERIFY((ResourcePersonFilter{ResourceRole::siteManager, "unassigned"}.matches(nobody)));
        QVERIFY((ResourcePersonFilter{ResourceRole::allocatedManager, "Unassigned"}.matches(nobody)));
        QVERIFY((ResourcePersonFilter{ResourceRole::quantitySurveyor, "UNASSIGNED"}.matches(covered)));
        QVERIFY(!(ResourcePersonFilter{ResourceRole::projectManager, "Unassigned"}.matches(covered)));
        QCOMPARE((ResourcePersonFilter{ResourceRole::siteManager, "PIA"}),
                 (ResourcePersonFilter{ResourceRole::siteManager, "pia"}));
        // Filters that compare equal must hash alike, or a hash-based set would hold both
        // spellings of one person and miss lookups. The hash has to ignore case just as the
        // comparison does.
        QCOMPARE(qHash(ResourcePersonFilter{ResourceRole::siteManager, "PIA"}),
                 qHash(ResourcePersonFilter{ResourceRole::siteManager, "pia"}));
        QVERIFY(!(ResourcePersonFilter{ResourceRole::projectManager, "pia"} ==
                  ResourcePersonFilter{ResourceRole::siteManager, "pia"}));
    }
};

// Q_OBJECT stands in a source file here, so the .moc include must follow the class definition for
// its slots to be known to the test runner.
PELLORIN_TEST_MAIN(TestCompanyProgrammeRows)
#include "test_company_programme_rows.moc"
