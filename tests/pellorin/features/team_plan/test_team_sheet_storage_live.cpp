// The team sheet's storage against the test backend: a week save replaces only its week (also when
// two devices save at once or the last read fell back to a stale copy), the local copies when the
// backend is out of reach, who may write, who hears the row change, and publishing a week once.

#include "model/programme/data/team_sheet_providers.h"
#include "model/programme/data/team_sheet_storage_shared.h"

#include "async/timeout.h"
#include "async/wait_for.h"
#include "backend/errors.h"
#include "backend_http.h"
#include "core/platform/app_settings.h"
#include "live_backend.h"
#include "state/provider_container.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>
#include <utility>

#include "programme_test_helpers.h"
#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::testing;
using namespace std::chrono_literals;

namespace {

// Builds one complete row from a week and a name. The id is the name in lower case, so "Ann" gets
// "ann", and each row sits in project "p1" as a Joiner. Tests tell rows apart by week and name
// alone.
TeamSheetAssignment sheetRow(const QDate &week, const QString &person, TeamSheetDaySet days = {1, 2}) {
    TeamSheetAssignment row;
    row.weekStart = week;
    row.projectId = QStringLiteral("p1");
    row.operativeId = person.toLower();
    row.operativeName = person;
    row.jobDescription = QStringLiteral("Joiner");
    row.days = days;
    return row;
}

// "week:person" of each row, in order.
QStringList sheetPeople(const QList<TeamSheetAssignment> &rows) {
    // Keeps the order of the given rows, because several tests compare the stored order itself. A
    // row for Ed in the week of 1 March 2027 becomes "2027-03-01:Ed".
    QStringList out;
    for (const TeamSheetAssignment &row : rows) {
        out << teamSheetWeekKey(row.weekStart) + ':' + row.operativeName;
    }
    return out;
}

// One person's storage over their own signed-in client.
struct LiveSheetUser {
    // Members are initialised in the order they are declared, not the order of the initialiser
    // list. The client must stay first because remote is built from it, and remote must precede
    // storage for the same reason.
    std::unique_ptr<backend::BackendClient> client;
    std::shared_ptr<TeamSheetRemote> remote;
    std::shared_ptr<TeamSheetStorage> storage;

    explicit LiveSheetUser(const QString &email)
        : client(liveClient(email)), remote(std::make_shared<ClientTeamSheetRemote>(*client)),
          storage(std::make_shared<TeamSheetStorage>(remote)) { }
};

// The client's calls, except that reading the row fails as after a time-out.
class ReadFailingRemote : public TeamSheetRemote {
public:
    // Shares the wrapped remote, so calls that are passed on still run as the user whose client it
    // was made with.
    explicit ReadFailingRemote(std::shared_ptr<TeamSheetRemote> inner) : m_inner(std::move(inner)) { }
    QCoro::Task<std::optional<QJsonObject>> selectState(QString, QString) override {
        // Thrown inside the coroutine, so the error is kept in the task and comes out when the
        // storage awaits it, as a real time-out would.
        throw async::TimeoutError(QStringLiteral("slow"));
        // Never reached, but a function without any co_ keyword is not a coroutine. Without this
        // line the call itself would throw and no task would be returned.
        co_return std::nullopt;
    }
    // Writes go through to the backend unchanged. This pairs a failed read with a working save,
    // which is the case under test.
    QCoro::Task<QJsonValue> saveWeek(QString workspaceId, QString weekKey, QJsonArray rows) override {
        co_return co_await m_inner->saveWeek(workspaceId, weekKey, rows);
    }
    QCoro::Task<> upsertColumn(QString workspaceId, QString column, QJsonValue value) override {
        co_await m_inner->upsertColumn(workspaceId, column, value);
    }
    std::unique_ptr<TeamSheetChangesFeed> watch(QString, std::function<void()>,
                                                std::function<void(const QString &)>) override {
        return nullptr;
    }
    QCoro::Task<std::optional<QJsonObject>> selectPublication(QString workspaceId, QString weekKey) override {
        co_return co_await m_inner->selectPublication(workspaceId, weekKey);
    }
    QCoro::Task<QJsonValue> publish(QString workspaceId, QString weekKey) override {
        co_return co_await m_inner->publish(workspaceId, weekKey);
    }

private:
    std::shared_ptr<TeamSheetRemote> m_inner;
};

// A backend that never answers, or answers one fixed row.
class StillRemote : public TeamSheetRemote {
public:
    // Affects selectState only: the other awaited calls wait even when a row is set.
    std::optional<QJsonObject> row; // answered at once when set; otherwise every call hangs
    QCoro::Task<std::optional<QJsonObject>> selectState(QString, QString) override {
        if (!row) {
            // The wait is 5 seconds, not endless. It stands for "no answer" only while the
            // storage's own limits are much shorter, such as the 200 ms used in
            // anUnreachableBackendOpensFromTheLocalCopies.
            co_await async::delay(5s);
        }
        // The const view means the row is copied out, not moved. It stays set for later reads, and
        // nullColumns reads it twice from the same remote.
        co_return std::as_const(row);
    }
    QCoro::Task<QJsonValue> saveWeek(QString, QString, QJsonArray) override {
        co_await async::delay(5s);
        co_return QJsonValue();
    }
    QCoro::Task<> upsertColumn(QString, QString, QJsonValue) override { co_await async::delay(5s); }
    std::unique_ptr<TeamSheetChangesFeed> watch(QString, std::function<void()>,
                                                std::function<void(const QString &)>) override {
        return nullptr;
    }
    QCoro::Task<std::optional<QJsonObject>> selectPublication(QString, QString) override {
        co_await async::delay(5s);
        co_return std::nullopt;
    }
    QCoro::Task<QJsonValue> publish(QString, QString) override {
        co_await async::delay(5s);
        co_return QJsonValue();
    }
};

// Rethrowing is how the type behind an exception_ptr can be examined. A backend error gives its
// code. Anything else gives "other", so a time-out can't pass for a refusal when a test compares
// against an expected code.
QString sheetErrorCode(const std::exception_ptr &error) {
    try {
        std::rethrow_exception(error);
    } catch (const backend::PostgrestError &e) {
        return e.code();
    } catch (...) {
        return QStringLiteral("other");
    }
}

} // namespace

// Qt Test runs initTestCase once, then the tests in the order they are declared, with init before
// each test and each data row. The accounts, the workspace and its single stored row are shared by
// them all, so rows left by one test are still there in the next. A test that needs a known list
// calls clearStored first, and a new test must do the same or compare before and after.
class TestTeamSheetStorageLive : public QObject {
    Q_OBJECT

    BackendHttp b;
    // Root of the per-test settings paths that init hands out. The folder is removed when the test
    // object is destroyed.
    QTemporaryDir m_dir;
    // The keys of these three hashes must match the names used in initTestCase, because
    // notificationsOf turns a user id back into such a name.
    QHash<QString, QString> emails;    // admin, manager, siteLead, operative, outsider
    QHash<QString, QByteArray> tokens; // the same people
    QHash<QString, QString> ids;       // their user ids
    QString workspaceId;
    // Three Mondays in a row. The weekday matters, since publishing is refused for a week start
    // that is not a Monday.
    const QDate week1{2027, 3, 1};
    const QDate week2{2027, 3, 8};
    const QDate week3{2027, 3, 15};

    // Reads with the service key instead of a person's token, so the result does not depend on
    // what the user under test may see. With no stored row it returns an empty object.
    QJsonObject storedRow() {
        const QJsonArray rows =
            b.get("/rest/v1/workspace_team_sheet_states?select=*&workspace_id=eq." + workspaceId, b.serviceKey).rows();
        return rows.isEmpty() ? QJsonObject() : rows.first().toObject();
    }
    QStringList storedPeople() {
        return sheetPeople(teamSheetAssignmentsFromJson(storedRow().value("assignments_json")));
    }
    // Empties only the list of assignments; hours and operatives keep their values. A PATCH
    // creates nothing, so a workspace without a row is left without one, which holds no
    // assignments either.
    void clearStored() {
        b.send("PATCH", "/rest/v1/workspace_team_sheet_states?workspace_id=eq." + workspaceId,
               QJsonObject{{"assignments_json", QJsonArray()}}, b.serviceKey);
    }
    // Gives one line per notification of that week, as "who|kind|title|body", where who is the key
    // in ids, such as "siteLead". An id that is not in ids leaves that part empty.
    QStringList notificationsOf(const QString &week) {
        QStringList out;
        const QJsonArray rows =
            b.get("/rest/v1/user_notifications?select=recipient_id,kind,title,body&workspace_id=eq." + workspaceId +
                      "&week_start=eq." + week,
                  b.serviceKey)
                .rows();
        for (const QJsonValue &row : rows) {
            const QJsonObject o = row.toObject();
            out << ids.key(o.value("recipient_id").toString()) + '|' + o.value("kind").toString() + '|' +
                       o.value("title").toString() + '|' + o.value("body").toString();
        }
        // The query asks for no order, so the lines are sorted to make the comparison stable.
        out.sort();
        return out;
    }

private Q_SLOTS:
    void initTestCase() {
        PELLORIN_NEED_TEST_BACKEND();
        emails["admin"] = uniqueEmail("sheet.admin");
        // The administrator comes first because the workspace is looked up with this token, and
        // the other members are then joined to it.
        const auto [admin, adminId] =
            b.signUp(emails["admin"], {{"full_name", "Ada Admin"}, {"business_name", "Sheet Co"}});
        QVERIFY(!admin.isEmpty());
        tokens["admin"] = admin;
        ids["admin"] = adminId;
        workspaceId = b.workspaceOf(admin);
        const QString adminUserId = adminId; // a name the lambda can capture, as a structured binding is not
        const auto joinAs = [&](const QString &who, const QString &name, const QString &role, const QString &access) {
            emails[who] = uniqueEmail("sheet." + who.toLower());
            // Fills both hashes from the returned pair under the same name, so a person's token
            // and id stay in step.
            std::tie(tokens[who], ids[who]) = b.join(adminUserId, workspaceId, emails[who], name, role, access);
        };
        joinAs("manager", "Max Manager", "manager", "site_manager");
        // Has the access of a site manager but only the role "user". This person shows that
        // writing depends on the role, while the publication notice still reaches them.
        joinAs("siteLead", "Sid Lead", "user", "site_manager");
        joinAs("operative", "Olu Operative", "user", "site_operative");
        // Signs up with a business of their own instead of joining, so they are a real signed-in
        // user with no membership in the shared workspace.
        emails["outsider"] = uniqueEmail("sheet.outsider");
        std::tie(tokens["outsider"], ids["outsider"]) =
            b.signUp(emails["outsider"], {{"full_name", "Oz Other"}, {"business_name", "Other Co"}});
        // An empty token would make later refusals look like permission results, so a failed
        // sign-up or join stops the run here.
        for (const QByteArray &token : std::as_const(tokens)) {
            QVERIFY(!token.isEmpty());
        }
    }

    void init() {
        // The path is built from the test name and the data tag, with spaces replaced: the row
        // "site manager member" gives "onlyManagersAndAdministratorsWrite-site_manager_member". A
        // test without data rows has an empty tag and its path ends in "-". Local copies written
        // by one test therefore do not turn up in another.
        pellorin::detail::resetAppPlatform(m_dir.filePath(QString(QTest::currentTestFunction()) + "-" +
                                                          QString(QTest::currentDataTag()).replace(' ', '_')));
    }

    void weekSaveReplacesOnlyItsWeek() {
        clearStored();
        LiveSheetUser manager(emails["manager"]);
        async::waitForTask(
            manager.storage->saveTeamSheetWeek({sheetRow(week1, "Ann"), sheetRow(week1, "Bo")}, week1, workspaceId));
        // A row of another week in the given list is appended beside that week's stored rows.
        async::waitForTask(
            manager.storage->saveTeamSheetWeek({sheetRow(week2, "Cy"), sheetRow(week3, "Di")}, week2, workspaceId));
        // Saving the first week again drops Ann and Bo and puts Ed at the end. The stored list
        // goes from Ann, Bo to Ann, Bo, Cy, Di and then to Cy, Di, Ed.
        async::waitForTask(manager.storage->saveTeamSheetWeek({sheetRow(week1, "Ed")}, week1, workspaceId));
        const QStringList expected{"2027-03-08:Cy", "2027-03-15:Di", "2027-03-01:Ed"};
        QCOMPARE(storedPeople(), expected);
        // The local copy is the list the backend answered.
        const QString key = TeamSheetStorage::assignmentsKey(workspaceId);
        QCOMPARE(sheetPeople(teamSheetAssignmentsFromJson(
                     QJsonDocument::fromJson(readAppSetting(key).value_or(QString()).toUtf8()).array())),
                 expected);

        // An empty list removes its week; once nothing is left, the local copy goes too.
        async::waitForTask(manager.storage->saveTeamSheetWeek({}, week1, workspaceId));
        QCOMPARE(storedPeople(), (QStringList{"2027-03-08:Cy", "2027-03-15:Di"}));
        // Cy and Di are still stored, so the local copy must still exist at this point.
        QVERIFY(readAppSetting(key).has_value());
        async::waitForTask(manager.storage->saveTeamSheetWeek({}, week2, workspaceId));
        async::waitForTask(manager.storage->saveTeamSheetWeek({}, week3, workspaceId));
        QCOMPARE(storedPeople(), QStringList());
        // After the last week is emptied the setting is gone, not stored as "[]". Loading the
        // whole state does write "[]", as nullColumns shows.
        QVERIFY(!readAppSetting(key).has_value());
    }

    void twoDevicesSavingTwoWeeksBothSurvive() {
        clearStored();
        LiveSheetUser manager(emails["manager"]);
        LiveSheetUser admin(emails["admin"]);
        for (int round = 0; round < 3; ++round) {
            // The task starts running when it is called, so both saves are under way before either
            // is awaited. Awaiting this one before starting the second would remove the overlap
            // that the test is about.
            auto first =
                manager.storage->saveTeamSheetWeek({sheetRow(week1, QString("M%1").arg(round))}, week1, workspaceId);
            auto second =
                admin.storage->saveTeamSheetWeek({sheetRow(week2, QString("A%1").arg(round))}, week2, workspaceId);
            async::waitForTask(std::move(first));
            async::waitForTask(std::move(second));
            QStringList people = storedPeople();
            // Either save may land first, so the order of the two rows is not fixed and only their
            // presence is compared. In round 1, M1 and A1 must have replaced M0 and A0.
            people.sort();
            QCOMPARE(people, (QStringList{QString("2027-03-01:M%1").arg(round), QString("2027-03-08:A%1").arg(round)}));
        }
    }

    void aSaveAfterAFailedReadNeverRewritesOtherWeeks() {
        clearStored();
        LiveSheetUser manager(emails["manager"]);
        // This save also writes "Fresh" to the local copy, so the stale text has to be written
        // after it.
        async::waitForTask(manager.storage->saveTeamSheetWeek({sheetRow(week1, "Fresh")}, week1, workspaceId));
        // This device's copy is stale, and its next read times out.
        const QString key = TeamSheetStorage::assignmentsKey(workspaceId);
        write(key, teamSheetAssignmentsJsonText({sheetRow(week1, "Stale"), sheetRow(week3, "Gone")}));
        TeamSheetStorage slow(std::make_shared<ReadFailingRemote>(manager.remote));
        // The time-out does not reach the caller: the load answers from the local copy, including
        // the row "Gone" that the backend never had.
        QCOMPARE(sheetPeople(async::waitForTask(slow.loadTeamSheetAssignments(workspaceId))),
                 (QStringList{"2027-03-01:Stale", "2027-03-15:Gone"}));
        async::waitForTask(slow.saveTeamSheetWeek({sheetRow(week2, "New")}, week2, workspaceId));
        // If the save sent the list it had loaded, "Stale" would replace "Fresh" and "Gone" would
        // appear. Only the second week's row may be added.
        QCOMPARE(storedPeople(), (QStringList{"2027-03-01:Fresh", "2027-03-08:New"}));
        // The save also repairs the local copy, because the backend's answer replaces the stale
        // list instead of being merged into it.
        QCOMPARE(sheetPeople(teamSheetAssignmentsFromJson(
                     QJsonDocument::fromJson(readAppSetting(key).value_or(QString()).toUtf8()).array())),
                 (QStringList{"2027-03-01:Fresh", "2027-03-08:New"}));
    }

    void anUnreachableBackendOpensFromTheLocalCopies() {
        // No such workspace is needed on the backend. The id only forms the keys of the local
        // settings.
        const QString ws = QStringLiteral("ws-offline");
        const QString rows = teamSheetAssignmentsJsonText({sheetRow(week1, "Ann")});
        const QString people = QStringLiteral("[{\"id\":\"o1\",\"name\":\"Bo\",\"jobDescription\":\"Labourer\"}]");
        const QString hours = QStringLiteral("{\"dayHours\":\"06:00-14:00\",\"nightHours\":\"\"}");
        write(TeamSheetStorage::assignmentsKey(ws), rows);
        write(TeamSheetStorage::operativesKey(ws), people);
        write(TeamSheetStorage::hoursKey(ws), hours);
        // Both limits are far below the 5 seconds of StillRemote, so the storage gives up first
        // and the test stays quick.
        TeamSheetStorage storage(std::make_shared<StillRemote>(), TeamSheetStorageLimits{200ms, 200ms});
        const TeamSheetWorkspaceState state = async::waitForTask(storage.loadTeamSheetWorkspaceState(ws));
        QCOMPARE(sheetPeople(state.assignments), QStringList{"2027-03-01:Ann"});
        QCOMPARE(state.operatives.size(), 1);
        QCOMPARE(state.hours.dayHours, QStringLiteral("06:00-14:00"));
        // The local text has an empty nightHours, which is read as the default, while the stored
        // dayHours is kept.
        QCOMPARE(state.hours.nightHours, QStringLiteral("19:00-07:00"));

        // Unlike a load, a save has no local fallback: the caller must learn that nothing was
        // confirmed.
        QVERIFY_THROWS_EXCEPTION(async::TimeoutError,
                                 async::waitForTask(storage.saveTeamSheetWeek({sheetRow(week1, "Cy")}, week1, ws)));
        QVERIFY_THROWS_EXCEPTION(async::TimeoutError, async::waitForTask(storage.saveTeamSheetOperatives({}, ws)));
        QVERIFY_THROWS_EXCEPTION(async::TimeoutError,
                                 async::waitForTask(storage.saveTeamSheetHoursSettings(TeamSheetHoursSettings(), ws)));
        // The texts are compared exactly, so failed saves must not touch the local copies. The
        // hours still have an empty nightHours, which shows that the load filled in the default
        // for its result without writing it back.
        QCOMPARE(readAppSetting(TeamSheetStorage::assignmentsKey(ws)), std::optional<QString>(rows));
        QCOMPARE(readAppSetting(TeamSheetStorage::operativesKey(ws)), std::optional<QString>(people));
        QCOMPARE(readAppSetting(TeamSheetStorage::hoursKey(ws)), std::optional<QString>(hours));
    }

    void nullColumns() {
        const QString ws = QStringLiteral("ws-nulls");
        write(TeamSheetStorage::assignmentsKey(ws), teamSheetAssignmentsJsonText({sheetRow(week1, "Local")}));
        // These hours differ from the defaults, so the checks below can tell whether a null column
        // was answered from the local copy.
        write(TeamSheetStorage::hoursKey(ws), QStringLiteral("{\"dayHours\":\"05:00-13:00\",\"nightHours\":\"x\"}"));
        auto remote = std::make_shared<StillRemote>();
        remote->row = QJsonObject{
            {"assignments_json", QJsonValue()},
            {"operatives_json", QJsonArray{QJsonObject{{"id", "o"}, {"name", "N"}, {"jobDescription", "J"}}}},
            {"hours_json", QJsonValue()}};
        TeamSheetStorage storage(remote);
        // The one-document read falls back to the local list; the state does not.
        QCOMPARE(sheetPeople(async::waitForTask(storage.loadTeamSheetAssignments(ws))),
                 QStringList{"2027-03-01:Local"});
        // Here the row did arrive, so a null column counts as an answer: an empty list and default
        // hours. Both are also written over the local copies.
        const TeamSheetWorkspaceState state = async::waitForTask(storage.loadTeamSheetWorkspaceState(ws));
        QVERIFY(state.assignments.isEmpty());
        QCOMPARE(state.hours, TeamSheetHoursSettings());
        QCOMPARE(readAppSetting(TeamSheetStorage::hoursKey(ws)),
                 std::optional<QString>("{\"dayHours\":\"07:00-19:00\",\"nightHours\":\"19:00-07:00\"}"));
        QCOMPARE(readAppSetting(TeamSheetStorage::assignmentsKey(ws)), std::optional<QString>("[]"));
    }

    void theDatabaseRecordsWhoChangedTheRow() {
        // Sent as a plain request because the storage offers no way to name the author or time of
        // a change. The manager claims to be siteLead and to write in the year 2000, and the
        // database must replace both values.
        const Reply r = b.send("POST", "/rest/v1/workspace_team_sheet_states?on_conflict=workspace_id",
                               QJsonObject{{"workspace_id", workspaceId},
                                           {"hours_json", QJsonObject{{"dayHours", "08:00-18:00"}}},
                                           {"updated_by", ids["siteLead"]},
                                           {"updated_at", "2000-01-01T00:00:00Z"}},
                               tokens["manager"], "resolution=merge-duplicates");
        QVERIFY2(r.status < 300, r.body.constData());
        const QJsonObject row = storedRow();
        QCOMPARE(row.value("updated_by").toString(), ids["manager"]);
        // A loose bound is enough to show that the year 2000 was not kept, and it does not depend
        // on the clocks of the two machines agreeing.
        QVERIFY(QDateTime::fromString(row.value("updated_at").toString(), Qt::ISODateWithMs).date().year() > 2020);
        // A storage save writes one column and leaves the others.
        LiveSheetUser admin(emails["admin"]);
        // A different person saves a different column, so one call shows both that the hours
        // survive and that updated_by moves on to the administrator.
        async::waitForTask(admin.storage->saveTeamSheetOperatives({}, workspaceId));
        QCOMPARE(storedRow().value("hours_json").toObject().value("dayHours").toString(),
                 QStringLiteral("08:00-18:00"));
        QCOMPARE(storedRow().value("updated_by").toString(), ids["admin"]);
    }

    void onlyManagersAndAdministratorsWrite_data() {
        QTest::addColumn<QString>("who");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("administrator") << "admin" << true;
        QTest::newRow("manager") << "manager" << true;
        QTest::newRow("site manager member") << "siteLead" << false;
        QTest::newRow("operative member") << "operative" << false;
        QTest::newRow("outsider") << "outsider" << false;
    }
    void onlyManagersAndAdministratorsWrite() {
        QFETCH(QString, who);
        QFETCH(bool, allowed);
        LiveSheetUser user(emails[who]);
        // Turns a task into a comparable text: empty when it succeeds, otherwise the code from
        // sheetErrorCode.
        const auto failureOf = [](QCoro::Task<> task) -> QString {
            try {
                async::waitForTask(std::move(task));
                return {};
            } catch (...) {
                return sheetErrorCode(std::current_exception());
            }
        };
        const QString expected = allowed ? QString() : QStringLiteral("42501");
        // An empty list for the third week is a full save as far as permission goes, yet it adds
        // no rows for later tests to trip over.
        QCOMPARE(failureOf(user.storage->saveTeamSheetWeek({}, week3, workspaceId)), expected);
        QCOMPARE(failureOf(user.storage->saveTeamSheetHoursSettings(TeamSheetHoursSettings(), workspaceId)),
                 allowed ? QString() : QStringLiteral("42501"));
        TeamPlanPublications publications(user.remote);
        // The wrapper drops the publish result, since failureOf takes a task without a value. The
        // lambda captures nothing and gets what it needs as parameters, which are kept in the
        // coroutine's frame while it is suspended.
        QCOMPARE(failureOf([](TeamPlanPublications &p, QString ws) -> QCoro::Task<> {
                     // Uses the week of 4 January because the administrator and the manager really
                     // do publish it. Publishing 1 March here would spoil the later test, which
                     // expects to be the first to publish that week.
                     co_await p.publish(QDate(2027, 1, 4), ws);
                 }(publications, workspaceId)),
                 expected);
        // Reading stays with the workspace's members.
        const bool member = who != "outsider";
        // The outsider's read is not refused with an error; it simply finds no row.
        QCOMPARE(async::waitForTask(user.remote->selectState(workspaceId, "workspace_id")).has_value(), member);
    }

    void changesReachTheWorkspaceOnly() {
        LiveSheetUser member(emails["operative"]);
        LiveSheetUser outsider(emails["outsider"]);
        LiveSheetUser manager(emails["manager"]);
        // The callbacks capture these counters and the failure text by reference. They are
        // declared before the feeds so that they outlive them.
        int memberHeard = 0;
        int outsiderHeard = 0;
        QString failure;
        auto memberFeed = member.storage->watchTeamSheetState(
            workspaceId, [&] { ++memberHeard; }, [&](const QString &m) { failure = m; });
        auto outsiderFeed = outsider.storage->watchTeamSheetState(
            workspaceId, [&] { ++outsiderHeard; }, [&](const QString &m) { failure = m; });
        // The save has to come after both joins. Otherwise a zero for the outsider could just mean
        // that their channel was late.
        QTest::qWait(1500); // both channels joined
        async::waitForTask(manager.storage->saveTeamSheetWeek({sheetRow(week1, "Heard")}, week1, workspaceId));
        // Polls for up to 10 seconds, since the change arrives through the event loop. Only "at
        // least one" is required, not an exact count.
        QTRY_VERIFY_WITH_TIMEOUT(memberHeard > 0, 10000);
        // Nothing further may happen meanwhile: what follows checks that nothing did.
        QTest::qWait(1000);
        QCOMPARE(outsiderHeard, 0);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    void publishingAWeekTellsTheManagersOnce() {
        LiveSheetUser manager(emails["manager"]);
        TeamPlanPublications publications(manager.remote);
        state::ProviderContainer container;
        // Makes the provider read as the manager. It must be set before the first future below,
        // which already uses the remote.
        container.overrideProvider(teamSheetRemoteProvider,
                                   state::StateProvider<std::shared_ptr<TeamSheetRemote>>(
                                       [remote = manager.remote](state::Ref &) { return remote; }));
        const TeamPlanPublicationKey key{QStringLiteral("2027-03-01"), workspaceId};
        // The week has no publication yet, so the provider answers with an empty value and not an
        // error.
        QVERIFY(!async::waitForTask(container.future(teamPlanPublicationProvider(key))));

        const TeamPlanPublishResult first = async::waitForTask(publications.publish(week1, workspaceId));
        QVERIFY(first.published);
        // The two are the administrator and siteLead. The manager who publishes is not told, and
        // neither is the operative.
        QCOMPARE(first.notified, 2);
        const QString body =
            QStringLiteral("|team_plan|Team Plan published|The Team Plan for w/c 1 Mar has been published.");
        QCOMPARE(notificationsOf("2027-03-01"), (QStringList{"admin" + body, "siteLead" + body}));

        // Repeating the call is not an error. It reports that nothing was published, and the count
        // of notifications stays at 2.
        const TeamPlanPublishResult again = async::waitForTask(publications.publish(week1, workspaceId));
        QVERIFY(!again.published);
        QCOMPARE(again.notified, 0);
        QCOMPARE(notificationsOf("2027-03-01").size(), 2);

        // The container has already answered this key with an empty value. Invalidating it makes
        // the next future read the row again.
        container.invalidate(teamPlanPublicationProvider(key));
        const auto row = async::waitForTask(container.future(teamPlanPublicationProvider(key)));
        QVERIFY(row);
        // Still 1 after two calls, so the repeated publish did not count as a new revision.
        QCOMPARE(row->revision, 1);
        QVERIFY(row->publishedAt);

        // Only a Monday is a week.
        const Reply tuesday = b.rpc(
            "publish_team_plan", {{"p_workspace_id", workspaceId}, {"p_week_start", "2027-03-02"}}, tokens["manager"]);
        QCOMPARE(tuesday.code(), QStringLiteral("22023"));
        // The refused call must leave nothing behind, so no notification may exist for that
        // Tuesday.
        QCOMPARE(notificationsOf("2027-03-02").size(), 0);
    }

    void theWeekProcedureRefusesBadInput_data() {
        QTest::addColumn<QString>("week");
        QTest::addColumn<QJsonValue>("rows");
        // The first two rows send an empty list, which is valid input, so only the week can cause
        // the refusal. This one is well formed but names a day that does not exist.
        QTest::newRow("not a real date") << "2027-02-30" << QJsonValue(QJsonArray());
        // Names a real Monday, but without the leading zeros of the form "2027-03-01".
        QTest::newRow("short form") << "2027-3-1" << QJsonValue(QJsonArray());
        QTest::newRow("not a list") << "2027-03-01" << QJsonValue(QJsonObject());
        // A list is accepted as such, but its items must be objects; here they are a number and a
        // text.
        QTest::newRow("not objects") << "2027-03-01" << QJsonValue(QJsonArray{1, "x"});
    }
    void theWeekProcedureRefusesBadInput() {
        QFETCH(QString, week);
        QFETCH(QJsonValue, rows);
        // The stored list is whatever earlier tests left, so the test compares before and after
        // instead of expecting fixed rows.
        const QStringList before = storedPeople();
        // Calls the procedure directly, because the storage takes the week as a QDate and could
        // not pass on texts like "2027-3-1".
        const Reply r = b.rpc("save_team_sheet_week",
                              {{"p_workspace_id", workspaceId}, {"p_week_start", week}, {"p_assignments", rows}},
                              tokens["manager"]);
        QCOMPARE(r.code(), QStringLiteral("22023"));
        QCOMPARE(storedPeople(), before);
    }
};

PELLORIN_TEST_MAIN(TestTeamSheetStorageLive)
#include "test_team_sheet_storage_live.moc"
