// Moving a project's start from the master programme against the test backend: one call moves its
// task rows, its own dates and status and its cover; only programme editors may; a failure half-way
// writes nothing; of two editors moving the same project at once, one wins.

#include "backend_http.h"
#include "live_backend.h"

#include "async/wait_for.h"
#include "backend/errors.h"
#include "core/backend/client_accounts_backend.h"
#include "core/errors/app_error.h"
#include "model/projects/data/projects_repository.h"

#include <QTest>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::testing;
using async::waitForTask;

namespace {

// "ok", or "code " and the backend's error code, or the AppError's message.
template<typename T>
QString moveOutcome(QCoro::Task<T> task) {
    // The result itself is dropped. Turning a failure into text lets twoRacingOneWins collect both
    // outcomes, where an exception from the first would end the test before the second was
    // awaited. Any other kind of exception is passed on.
    try {
        waitForTask(std::move(task));
        return QStringLiteral("ok");
    } catch (const backend::PostgrestError &error) {
        return QStringLiteral("code ") + error.code();
    } catch (const AppError &error) {
        return error.message();
    }
}

// The tests set up rows with the service key, move them through a repository signed in as one
// particular user, and read them back with the service key. So the rights of the user under test
// bear on the move alone and not on what the test can see afterwards.
class TestProjectScheduleShiftLive : public QObject {
    Q_OBJECT

    BackendHttp b;
    // Filled once by initTestCase and then only read. The tests share the workspace and its
    // people, but each creates a project of its own.
    QString workspaceId, editorEmail, secondEditorEmail, memberEmail;
    std::shared_ptr<QHash<QString, QString>> stored = std::make_shared<QHash<QString, QString>>();

    // Detail overrides go to a map in memory. Both functions hold their own share of it, so it
    // lives as long as any repository made here, and all repositories of the run see the same
    // entries. The callers keep the client in a local variable until the move is finished.
    std::shared_ptr<ProjectsRepository> repositoryFor(backend::BackendClient &client) {
        DetailOverrideStore store{[s = stored](const QString &key) -> std::optional<QString> {
                                      return s->contains(key) ? std::optional<QString>(s->value(key)) : std::nullopt;
                                  },
                                  [s = stored](const QString &key, const QString &text) { s->insert(key, text); }};
        return std::make_shared<ProjectsRepository>(std::make_shared<ClientAccountsBackend>(client), store);
    }
    // A planned delivery project from 1 March to 30 March 2027 with `tasks` task rows (the last one
    // ending on `lastTaskEnd`) and two cover periods (the second ending on `lastCoverEnd`).
    Project newProject(const QString &name, int tasks, const QString &lastTaskEnd = QStringLiteral("2027-03-30"),
                       const QString &lastCoverEnd = QStringLiteral("2027-03-30")) {
        // Asks for the stored row in the reply, because the id that the task and cover rows need
        // is read from it.
        const Reply p = b.send("POST", "/rest/v1/projects",
                               QJsonObject{{"workspace_id", workspaceId},
                                           {"project_name", name},
                                           {"status", "Planned"},
                                           {"project_visibility", "delivery"},
                                           {"project_start_date", "2027-03-01"},
                                           {"proposed_handover_date", "2027-03-30"},
                                           {"forecast_handover_date", "2027-03-30"}},
                               b.serviceKey, "return=representation");
        // QVERIFY cannot be used in a function that returns a value, so a failed request is logged
        // and answered with an empty project. Callers must check the id before they go on.
        if (p.status >= 300) {
            qWarning() << p.body;
            return {};
        }
        // This is the project as an editor's page would hold it, with its start on 1 March. The
        // tests hand it to the move as the state that was last seen.
        Project project;
        project.id = p.rows().first().toObject().value("id").toString();
        project.workspaceId = workspaceId;
        project.projectName = name;
        project.status = ProjectStatus::planned;
        project.projectStartDate = QDate(2027, 3, 1);
        QJsonArray rows;
        for (int task = 0; task < tasks; ++task) {
            // With three rows, for example, tasks 0 and 1 end on 10 March and task 2 on the given
            // date, so a test can make exactly one row special.
            QJsonObject row{{"project_id", project.id},
                            {"workspace_id", workspaceId},
                            {"task_name", QStringLiteral("Task %1").arg(task)},
                            {"start_date", "2027-03-01"},
                            {"end_date", task == tasks - 1 ? lastTaskEnd : QStringLiteral("2027-03-10")}};
            // Every other row has no baseline: absent dates stay absent.
            row.insert("baseline_start_date", task % 2 == 0 ? QJsonValue("2027-03-02") : QJsonValue());
            // The missing date is sent as an explicit null, not left out, because PostgREST wants
            // the same keys in all objects of a bulk insert.
            row.insert("baseline_end_date", task % 2 == 0 ? QJsonValue("2027-03-12") : QJsonValue());
            rows.append(row);
        }
        if (!rows.isEmpty()) {
            const Reply t = b.send("POST", "/rest/v1/programme_tasks", rows, b.serviceKey);
            if (t.status >= 300) {
                qWarning() << t.body;
                return {};
            }
        }
        const QJsonArray cover{QJsonObject{{"workspace_id", workspaceId},
                                           {"project_id", project.id},
                                           {"manager_name", "Ann Lee"},
                                           {"start_date", "2027-03-01"},
                                           {"end_date", "2027-03-14"}},
                               QJsonObject{{"workspace_id", workspaceId},
                                           {"project_id", project.id},
                                           {"manager_name", "Bob Ray"},
                                           {"start_date", "2027-03-15"},
                                           {"end_date", lastCoverEnd}}};
        const Reply c = b.send("POST", "/rest/v1/project_site_manager_cover", cover, b.serviceKey);
        if (c.status >= 300) {
            qWarning() << c.body;
            return {};
        }
        return project;
    }
    // Every stored date of the project, so that "nothing moved" compares all of them at once.
    QStringList storedDates(const QString &projectId) {
        // The order is fixed and tests index into it: the project's three dates and status at 0 to
        // 3, then the tasks by name, then the cover periods by manager. An absent baseline leaves
        // its parts empty, as in "2027-04-01/2027-04-10//".
        QStringList dates;
        const QJsonObject project =
            b.get("/rest/v1/projects?select=project_start_date,proposed_handover_date,forecast_handover_date,status"
                  "&id=eq." +
                      projectId,
                  b.serviceKey)
                .rows()
                .first()
                .toObject();
        dates << project.value("project_start_date").toString() << project.value("proposed_handover_date").toString()
              << project.value("forecast_handover_date").toString() << project.value("status").toString();
        for (const auto tasks =
                 b.get("/rest/v1/programme_tasks?select=task_name,start_date,end_date,baseline_start_date,"
                       "baseline_end_date&project_id=eq." +
                           projectId + "&order=task_name",
                       b.serviceKey)
                     .rows();
             const QJsonValue &task : tasks) {
            const QJsonObject row = task.toObject();
            dates << row.value("start_date").toString() + "/" + row.value("end_date").toString() + "/" +
                         row.value("baseline_start_date").toString() + "/" + row.value("baseline_end_date").toString();
        }
        for (const auto periods =
                 b.get("/rest/v1/project_site_manager_cover?select=manager_name,start_date,end_date&project_id=eq." +
                           projectId + "&order=manager_name",
                       b.serviceKey)
                     .rows();
             const QJsonValue &period : periods) {
            const QJsonObject row = period.toObject();
            dates << row.value("manager_name").toString() + " " + row.value("start_date").toString() + "/" +
                         row.value("end_date").toString();
        }
        return dates;
    }

private Q_SLOTS:
    void initTestCase() {
        PELLORIN_NEED_TEST_BACKEND();
        const auto [admin, adminId] =
            b.signUp(uniqueEmail("pss.admin"), {{"full_name", "Ada Admin"}, {"business_name", "Shift Build"}});
        QVERIFY(!admin.isEmpty());
        workspaceId = b.workspaceOf(admin);
        editorEmail = uniqueEmail("pss.editor");
        secondEditorEmail = uniqueEmail("pss.second");
        memberEmail = uniqueEmail("pss.member");
        for (const QString &email : {editorEmail, secondEditorEmail, memberEmail}) {
            const auto [token, userId] = b.join(adminId, workspaceId, email, "Person " + email.left(10), "user");
            QVERIFY(!token.isEmpty());
            // The two editors get the right to manage programmes, granted with the administrator's
            // own token. The member stays without it and is the one whom refusedMovesWriteNothing
            // expects to be turned away.
            if (email != memberEmail) {
                const Reply flag = b.send("PATCH", "/rest/v1/workspace_members?id=eq." + b.memberRowOf(userId),
                                          QJsonObject{{"can_manage_programme", true}}, admin);
                QVERIFY2(flag.status < 300, flag.body.constData());
            }
        }
    }

    // Thirty-one days take 1 March to 1 April and 30 March to 30 April, so both ends of the
    // project, its tasks and its cover can be checked against whole dates. The 300 rows go through
    // the single call.
    void oneCallMovesTasksProjectAndCover() {
        const Project project = newProject("Mill Lane", 300);
        QVERIFY(!project.id.isEmpty());
        auto client = liveClient(editorEmail);
        const Project moved = waitForTask(repositoryFor(*client)->shiftSchedule(
            project, 31, QDate(2027, 4, 1), QDate(2027, 4, 30), ProjectStatus::planned));
        QCOMPARE(moved.projectStartDate, std::optional<QDate>(QDate(2027, 4, 1)));
        QCOMPARE(moved.forecastHandoverDate, std::optional<QDate>(QDate(2027, 4, 30)));
        const QStringList dates = storedDates(project.id);
        QCOMPARE(dates.mid(0, 4), QStringList({"2027-04-01", "2027-04-30", "2027-04-30", "Planned"}));
        const QStringList tasks = dates.mid(4, 300);
        // Rows with an even number have a baseline: 150 of 300. The 150 odd ones include task 299,
        // the last, which ends on 30 April instead of 10 April, and so 149 remain for the next
        // check.
        QCOMPARE(tasks.count("2027-04-01/2027-04-10/2027-04-02/2027-04-12"), 150);
        QCOMPARE(tasks.count("2027-04-01/2027-04-10//"), 149);
        // The cover starts after 4 project entries and 300 tasks, hence 304. The two periods still
        // follow each other without a gap, 14 April and then 15 April.
        QCOMPARE(dates.mid(304), QStringList({"Ann Lee 2027-04-01/2027-04-14", "Bob Ray 2027-04-15/2027-04-30"}));
    }

    void refusedMovesWriteNothing_data() {
        QTest::addColumn<QString>("who");
        QTest::addColumn<ProjectStatus>("status");
        QTest::addColumn<QString>("outcome");
        // 42501 is PostgreSQL's code for insufficient privilege.
        QTest::newRow("plain member") << "member" << ProjectStatus::planned << "code 42501";
        // 22023 is PostgreSQL's code for an invalid parameter value. The project is stored as
        // Planned, so an editor who passes another status is refused in spite of having the right
        // to move it.
        QTest::newRow("status other than its own") << "editor" << ProjectStatus::onHold << "code 22023";
    }
    void refusedMovesWriteNothing() {
        QFETCH(QString, who);
        QFETCH(ProjectStatus, status);
        const Project project = newProject("Quay Street", 3);
        QVERIFY(!project.id.isEmpty());
        // Taken after the rows are set up and before the move, so the comparison at the end covers
        // the project, its tasks and its cover together.
        const QStringList before = storedDates(project.id);
        auto client = liveClient(who == "member" ? memberEmail : editorEmail);
        QTEST(moveOutcome(
                  repositoryFor(*client)->shiftSchedule(project, 7, QDate(2027, 3, 8), QDate(2027, 4, 6), status)),
              "outcome");
        QCOMPARE(storedDates(project.id), before);
    }

    // The task rows move last and the cover before them: a date pushed out of range in either stops
    // the whole move.
    void failsHalfWayWritesNothing_data() {
        QTest::addColumn<QString>("lastTaskEnd");
        QTest::addColumn<QString>("lastCoverEnd");
        // PostgreSQL's dates end on 31 December 5874897. The 20th can still be stored, but 31 days
        // later is past the end, so the set-up succeeds and the move fails. The other 39 tasks
        // could have moved.
        QTest::newRow("one task's end out of range") << "5874897-12-20"
                                                     << "2027-03-30";
        QTest::newRow("one cover end out of range") << "2027-03-30"
                                                    << "5874897-12-20";
    }
    void failsHalfWayWritesNothing() {
        QFETCH(QString, lastTaskEnd);
        QFETCH(QString, lastCoverEnd);
        const Project project = newProject("Harbour Yard", 40, lastTaskEnd, lastCoverEnd);
        QVERIFY(!project.id.isEmpty());
        const QStringList before = storedDates(project.id);
        auto client = liveClient(editorEmail);
        // 22008 is PostgreSQL's code for a date out of range. That the stored dates are the same
        // afterwards shows that the rows which could have moved were rolled back with the one that
        // could not.
        QCOMPARE(moveOutcome(repositoryFor(*client)->shiftSchedule(project, 31, QDate(2027, 4, 1), QDate(2027, 4, 30),
                                                                   ProjectStatus::planned)),
                 QStringLiteral("code 22008"));
        QCOMPARE(storedDates(project.id), before);
    }

    void twoRacingOneWins() {
        const Project project = newProject("Station Yard", 20);
        QVERIFY(!project.id.isEmpty());
        // Two signed-in clients, one for each editor, so the moves come from different users and
        // do not share a connection object.
        auto first = liveClient(editorEmail);
        auto second = liveClient(secondEditorEmail);
        const auto one = repositoryFor(*first);
        const auto other = repositoryFor(*second);
        // Both read the project at its first start, then both move it at once.
        auto a = one->shiftSchedule(project, 7, QDate(2027, 3, 8), QDate(2027, 4, 6), ProjectStatus::planned);
        // QCoro tasks start running when they are created, so both moves are under way before
        // either is awaited. Awaiting the first before making this one would turn the race into a
        // sequence.
        auto c = other->shiftSchedule(project, 14, QDate(2027, 3, 15), QDate(2027, 4, 13), ProjectStatus::planned);
        const QStringList outcomes{moveOutcome(std::move(a)), moveOutcome(std::move(c))};
        // Which of the two wins is left open. The loser must get 40001, PostgreSQL's serialization
        // failure, and not a silent second move.
        QCOMPARE(outcomes.count("ok"), 1);
        QCOMPARE(outcomes.count("code 40001"), 1);
        // The winner's move, once: the tasks moved by the days that the project's start did.
        const QStringList dates = storedDates(project.id);
        // The winner is known by its place in the list. The start must then be 8 or 15 March; had
        // both moves been applied, it would be 21 days on, at 22 March.
        const int days = outcomes.first() == "ok" ? 7 : 14;
        QCOMPARE(dates.first(), QDate(2027, 3, 1).addDays(days).toString(Qt::ISODate));
        // Entry 4 is the first task, and the part before the first slash is its start. It was 1
        // March like the project's, so both must land on the same day.
        QCOMPARE(dates.at(4).section('/', 0, 0), QDate(2027, 3, 1).addDays(days).toString(Qt::ISODate));
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestProjectScheduleShiftLive)
#include "test_project_schedule_shift_live.moc"
