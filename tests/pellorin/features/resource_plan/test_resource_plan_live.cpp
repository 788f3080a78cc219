// The master programme's leave, cover and custom columns against the test backend: who may read
// and write them, a replace that fails half-way writing nothing, the shared leave row's scope, and
// a project's deletion taking its cover and values with it.

#include "backend_http.h"
#include "live_backend.h"

#include <QTest>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::testing;

// Calls the test backend's REST and RPC endpoints as several callers and compares the statuses and
// rows that come back. initTestCase signs up two companies, joins three people to the first and
// creates one project there; the slots then pick a caller by name from the shared token map. Slots
// run in the order they are declared and work on the same stored rows, so a change made by one is
// still there for the next. The deletion has to stay last, because the cover and value slots need
// the project it removes.
class TestResourcePlanLive : public QObject {
    Q_OBJECT

    BackendHttp b;
    // A name without an entry, such as "anonymous", comes back from value() as an empty token, so
    // that data row needs no sign-up.
    QHash<QString, QByteArray> tokens; // admin, manager, flagged, member, outsider
    // workspaceId and projectId belong to the admin's company; otherWorkspace is the one the
    // outsider signed up with.
    QString workspaceId, projectId, otherWorkspace;

    // Dates are passed on as plain text, unchecked, so a test can put a malformed entry beside
    // this one and leave the refusal to the backend.
    QJsonArray leavePeriods(const QString &start, const QString &end) {
        return QJsonArray{QJsonObject{{"start_date", start}, {"end_date", end}, {"cover_person_name", "Kim"}}};
    }
    // The role and the person are fixed, so successive calls replace the same person's leave. An
    // empty workspace stands for the admin's company.
    Reply replaceLeave(const QString &who, const QJsonArray &periods, const QString &workspace = {}) {
        return b.rpc("replace_resource_leave",
                     {{"p_workspace_id", workspace.isEmpty() ? workspaceId : workspace},
                      {"p_role_key", "siteManager"},
                      {"p_person_name", "Sam"},
                      {"p_periods", periods}},
                     tokens.value(who));
    }
    // The start dates of the workspace's leave rows, read as the service.
    QStringList leaveStartsAsService() {
        // Reading with the service key keeps the question of what is stored apart from who may
        // read it. The query asks for no order, so an expected list of several dates would depend
        // on the order the backend returns.
        QStringList starts;
        const QJsonArray rows =
            b.get("/rest/v1/workspace_resource_leave?select=start_date&workspace_id=eq." + workspaceId, b.serviceKey)
                .rows();
        for (const QJsonValue &row : rows) {
            starts << row.toObject().value("start_date").toString();
        }
        return starts;
    }

private Q_SLOTS:
    void initTestCase() {
        PELLORIN_NEED_TEST_BACKEND();
        const auto [admin, adminId] =
            b.signUp(uniqueEmail("plan.admin"), {{"full_name", "Ada Admin"}, {"business_name", "Plan Build"}});
        // A failure in initTestCase keeps Qt Test from running the slots, so they never start on a
        // half-built company.
        QVERIFY(!admin.isEmpty());
        tokens["admin"] = admin;
        workspaceId = b.workspaceOf(admin);
        tokens["manager"] = b.join(adminId, workspaceId, uniqueEmail("plan.manager"), "Max Manager", "manager").first;
        // Joins with the same "user" role as the plain member. The id is kept because the flag set
        // below is looked up by membership row.
        const auto [flagged, flaggedId] = b.join(adminId, workspaceId, uniqueEmail("plan.flag"), "Flo Flag", "user");
        tokens["flagged"] = flagged;
        tokens["member"] = b.join(adminId, workspaceId, uniqueEmail("plan.member"), "Mel Member", "user").first;
        // A full account with a company of its own: its refusals come from not belonging to the
        // first company, not from a missing sign-in.
        const auto [outsider, outsiderId] =
            b.signUp(uniqueEmail("plan.other"), {{"full_name", "Oz Other"}, {"business_name", "Other Co"}});
        tokens["outsider"] = outsider;
        otherWorkspace = b.workspaceOf(outsider);
        // An empty token would be refused too and make the "not allowed" rows pass for the wrong
        // reason, so each one is checked here. as_const keeps the loop from detaching the hash.
        for (const QByteArray &token : std::as_const(tokens)) {
            QVERIFY(!token.isEmpty());
        }
        // The flag is the only difference between "flagged" and "member", so where their results
        // differ, the flag is the cause.
        const Reply flag = b.send("PATCH", "/rest/v1/workspace_members?id=eq." + b.memberRowOf(flaggedId),
                                  QJsonObject{{"can_manage_programme", true}}, admin);
        QVERIFY2(flag.status < 300, flag.body.constData());
        // return=representation asks for the created row in the reply, and select=id cuts it down
        // to the id read below.
        const Reply p =
            b.send("POST", "/rest/v1/projects?select=id",
                   QJsonObject{{"workspace_id", workspaceId}, {"project_name", "Plan Yard"}, {"status", "Active"}},
                   admin, "return=representation");
        QVERIFY2(p.status < 300, p.body.constData());
        projectId = p.rows().first().toObject().value("id").toString();
    }

    void leaveReplace_data() {
        QTest::addColumn<QString>("who");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("manager") << "manager" << true;
        QTest::newRow("administrator") << "admin" << true;
        // The programme flag is not enough for leave, though it is for cover and columns in
        // coverColumnsAndValues.
        QTest::newRow("programme flag") << "flagged" << false;
        QTest::newRow("member") << "member" << false;
        QTest::newRow("outsider") << "outsider" << false;
        QTest::newRow("anonymous") << "anonymous" << false;
    }
    void leaveReplace() {
        QFETCH(QString, who);
        QFETCH(bool, allowed);
        // Even an empty list is refused to those who may not manage the plan.
        const Reply r = replaceLeave(who, QJsonArray{});
        // Comparing the two booleans fails the row both ways: when an allowed caller is refused
        // and when a barred one gets through.
        QCOMPARE(r.status < 300, allowed);
        // 42501 is PostgreSQL's code for insufficient privilege, so a refusal over a bad argument
        // would not pass. For the anonymous caller only the status is checked.
        if (!allowed && who != "anonymous") {
            QCOMPARE(r.code(), QStringLiteral("42501"));
        }
    }

    void leaveIsReadByMembersOnly() {
        QVERIFY(replaceLeave("manager", leavePeriods("2026-06-01", "2026-06-05")).status < 300);
        // The two periods do not touch (1 to 5 June, then 8 to 9 June), so the single row expected
        // below shows that the person's whole list is replaced, not just the overlapping dates.
        QCOMPARE(replaceLeave("manager", leavePeriods("2026-06-08", "2026-06-09")).status < 300, true);
        const QString path =
            "/rest/v1/workspace_resource_leave?select=person_name,start_date&workspace_id=eq." + workspaceId;
        const QJsonArray seen = b.get(path, tokens["member"]).rows();
        QCOMPARE(seen.size(), 1); // the second replace took the first period's place
        QCOMPARE(seen.first().toObject().value("start_date").toString(), QStringLiteral("2026-06-08"));
        // The same path gives the plain member one row and the outsider none.
        QCOMPARE(b.get(path, tokens["outsider"]).rows().size(), 0);
        // Nobody writes the table directly but those who manage the plan.
        const Reply direct = b.send("POST", "/rest/v1/workspace_resource_leave",
                                    QJsonObject{{"workspace_id", workspaceId},
                                                {"role_key", "siteManager"},
                                                {"person_name", "Lou"},
                                                {"start_date", "2026-06-01"},
                                                {"end_date", "2026-06-02"}},
                                    tokens["flagged"]);
        QVERIFY(direct.status >= 400);
    }

    void oneBadPeriodReplacesNothing() {
        // Stores a known period first, so the checks below do not rest on what an earlier slot
        // left.
        QVERIFY(replaceLeave("manager", leavePeriods("2026-06-08", "2026-06-09")).status < 300);
        QJsonArray mixed = leavePeriods("2026-07-01", "2026-07-02");
        // The bad entry comes after a good one: a replace that worked entry by entry would already
        // have dropped 8 June and stored 1 July before it failed.
        mixed.append(QJsonObject{{"start_date", "not a date"}, {"end_date", "2026-07-09"}});
        QVERIFY(replaceLeave("manager", mixed).status >= 400);
        // Still only 8 June, so the old row was not deleted and the good July period was not kept.
        QCOMPARE(leaveStartsAsService(), QStringList{"2026-06-08"});
        // A role the plan does not know is refused the same way.
        const Reply badRole = b.rpc("replace_resource_leave",
                                    {{"p_workspace_id", workspaceId},
                                     {"p_role_key", "director"},
                                     {"p_person_name", "Sam"},
                                     {"p_periods", leavePeriods("2026-07-01", "2026-07-02")}},
                                    tokens["manager"]);
        QVERIFY(badRole.status >= 400);
        QCOMPARE(leaveStartsAsService(), QStringList{"2026-06-08"});
    }

    void coverColumnsAndValues_data() {
        QTest::addColumn<QString>("who");
        QTest::addColumn<bool>("allowed");
        // Unlike leave, cover and custom columns are open to the programme flag without the
        // manager role.
        QTest::newRow("programme flag") << "flagged" << true;
        QTest::newRow("manager") << "manager" << true;
        QTest::newRow("member") << "member" << false;
        QTest::newRow("outsider") << "outsider" << false;
    }
    void coverColumnsAndValues() {
        QFETCH(QString, who);
        QFETCH(bool, allowed);
        const QByteArray token = tokens.value(who);
        // The name is sent with spaces around it and read back below as "Kim", so it has to be
        // trimmed on the way in.
        const Reply cover = b.rpc(
            "replace_project_site_manager_cover",
            {{"p_project_id", projectId},
             {"p_periods", QJsonArray{QJsonObject{
                               {"manager_name", " Kim "}, {"start_date", "2026-06-01"}, {"end_date", "2026-06-30"}}}}},
            token);
        QCOMPARE(cover.status < 300, allowed);
        // Adding the caller to the name gives each data row its own column, "Crane flagged" and
        // "Crane manager".
        const Reply column =
            b.send("POST", "/rest/v1/master_programme_resource_columns",
                   QJsonObject{{"workspace_id", workspaceId}, {"name", "Crane " + who}, {"position", 0}}, token,
                   "return=representation");
        QCOMPARE(column.status < 300, allowed);
        // A refused caller has no column id to go on with, so the value and the read-back are
        // checked for allowed callers only.
        if (!allowed) {
            return;
        }
        const QString columnId = column.rows().first().toObject().value("id").toString();
        // on_conflict with merge-duplicates makes this an upsert: a second value for the same
        // column and project would update the row instead of adding one.
        const Reply value = b.send(
            "POST", "/rest/v1/master_programme_resource_values?on_conflict=column_id,project_id",
            QJsonObject{
                {"workspace_id", workspaceId}, {"column_id", columnId}, {"project_id", projectId}, {"value", "Tower"}},
            token, "resolution=merge-duplicates");
        QVERIFY2(value.status < 300, value.body.constData());
        // Read with the plain member's token: the caller who is refused the writes above can still
        // see their result.
        QCOMPARE(
            b.get("/rest/v1/master_programme_resource_values?select=value&column_id=eq." + columnId, tokens["member"])
                .rows()
                .size(),
            1);
        QCOMPARE(b.get("/rest/v1/project_site_manager_cover?select=manager_name&project_id=eq." + projectId,
                       tokens["member"])
                     .rows()
                     .first()
                     .toObject()
                     .value("manager_name")
                     .toString(),
                 QStringLiteral("Kim"));
    }

    void valuesStayInTheirWorkspace() {
        const Reply column = b.send("POST", "/rest/v1/master_programme_resource_columns",
                                    QJsonObject{{"workspace_id", otherWorkspace}, {"name", "Theirs"}},
                                    tokens["outsider"], "return=representation");
        // The outsider may create this column, so the value below has a genuine column and
        // workspace of theirs.
        QVERIFY2(column.status < 300, column.body.constData());
        const QString columnId = column.rows().first().toObject().value("id").toString();
        // The outsider edits their own company's programme but cannot hang a value on our project.
        const Reply value = b.send(
            "POST", "/rest/v1/master_programme_resource_values",
            QJsonObject{
                {"workspace_id", otherWorkspace}, {"column_id", columnId}, {"project_id", projectId}, {"value", "x"}},
            tokens["outsider"]);
        // Only project_id points to the other company, so the refusal rests on that one mismatch.
        QVERIFY(value.status >= 400);
    }

    void sharedLeaveRowIsScoped() {
        // The workspace is named only inside the row's id, so the id is what the access rule has
        // to go by.
        const QString id = "resource-leave-" + workspaceId;
        // With merge-duplicates, writing an existing id is an update. The flagged member and the
        // outsider are therefore refused for lack of rights, not because the manager's row is
        // already there.
        const auto write = [&](const QString &rowId, const QString &who) {
            return b.send("POST", "/rest/v1/app_settings?on_conflict=id",
                          QJsonObject{{"id", rowId}, {"value", QJsonArray{}}, {"updated_at", "2026-06-01T09:00:00Z"}},
                          tokens.value(who), "resolution=merge-duplicates");
        };
        // Goes first, so that the reads at the end have a row to find.
        QVERIFY(write(id, "manager").status < 300);
        QVERIFY(write(id, "flagged").status >= 400);
        QVERIFY(write(id, "outsider").status >= 400);
        // Even a manager is refused when the part after the prefix is not a workspace.
        QVERIFY(write("resource-leave-not-a-workspace", "manager").status >= 400);
        const QString path = "/rest/v1/app_settings?select=id&id=eq." + id;
        QCOMPARE(b.get(path, tokens["member"]).rows().size(), 1);
        QCOMPARE(b.get(path, tokens["outsider"]).rows().size(), 0);
    }

    void deletingTheProjectTakesCoverAndValues() {
        // The cover and values counted below were stored by coverColumnsAndValues, so that slot
        // has to run before this one.
        const Reply r = b.rpc("delete_project", {{"p_project_id", projectId}}, tokens["admin"]);
        QVERIFY2(r.status < 300, r.body.constData());
        // Counted with the service key, so that zero means the rows are gone and not merely hidden
        // from the caller.
        QCOMPARE(b.get("/rest/v1/project_site_manager_cover?select=id&project_id=eq." + projectId, b.serviceKey)
                     .rows()
                     .size(),
                 0);
        QCOMPARE(b.get("/rest/v1/master_programme_resource_values?select=id&project_id=eq." + projectId, b.serviceKey)
                     .rows()
                     .size(),
                 0);
    }
};

// The moc include after this line is needed because the Q_OBJECT class is declared in a .cpp file;
// without it the class's meta-object code would be missing at link time.
PELLORIN_TEST_MAIN(TestResourcePlanLive)
#include "test_resource_plan_live.moc"
