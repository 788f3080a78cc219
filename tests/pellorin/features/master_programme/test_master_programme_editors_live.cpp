// Programme editors against the test backend: a member trusted with the programme changes a
// delivery project's master programme columns, status, assignments and programme, but nothing else
// of the project, nothing of a tender planning project, never their own access, and deletes nothing.

#include "backend_http.h"
#include "live_backend.h"

#include <QTest>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::testing;

namespace {

// The slots share one workspace and its projects, all made in initTestCase, and changes made by
// one slot are still there for the next. Qt Test runs them in the order they are declared, so
// moving a slot or adding a write can change what a later one finds.
class TestMasterProgrammeEditorsLive : public QObject {
    Q_OBJECT

    BackendHttp b;
    QHash<QString, QByteArray> tokens; // admin, flagged, member
    QHash<QString, QString> members;   // member row ids of the same people
    // Filled for flagged and member only. The administrator has a token but no entry here or in
    // members, so a lookup under "admin" would give an empty id.
    QHash<QString, QString> users;
    // Set once in initTestCase and only read afterwards. Both people start with a view-only
    // assignment on deliveryId, and nobody is given one on the other two projects during the
    // setup.
    QString workspaceId, deliveryId, unassignedId, tenderId;

    // The service key makes the project independent of the member rules under test. Asking for the
    // representation returns the inserted row, from which the id is read. A failed insert gives an
    // empty id, which initTestCase checks.
    QString newProject(const QString &name, const QString &visibility) {
        const Reply p = b.send("POST", "/rest/v1/projects",
                               QJsonObject{{"workspace_id", workspaceId},
                                           {"project_name", name},
                                           {"status", "Active"},
                                           {"project_visibility", visibility}},
                               b.serviceKey, "return=representation");
        return p.status < 300 ? p.rows().first().toObject().value("id").toString() : QString();
    }
    // A view-only assignment, made by the administrator, so that the member sees the project.
    bool viewOnly(const QString &who, const QString &projectId) {
        // can_edit is false so that a change which succeeds later cannot be explained by the
        // assignment. What is left to explain it is the programme flag.
        const Reply r = b.send("POST", "/rest/v1/project_assignments",
                               QJsonObject{{"project_id", projectId},
                                           {"workspace_id", workspaceId},
                                           {"member_id", members.value(who)},
                                           {"user_id", users.value(who)},
                                           {"can_view", true},
                                           {"can_edit", false}},
                               tokens["admin"]);
        // The caller sees only true or false, so the server's reason is logged here before it is
        // lost.
        if (r.status >= 300) {
            qWarning() << r.body;
        }
        return r.status < 300;
    }
    // Reading with the service key shows what is really stored, whatever the person under test is
    // allowed to see. A project that does not exist comes out as an empty object, which
    // deletingStaysWithAdministrators relies on.
    QJsonObject projectAsService(const QString &projectId) {
        return b.get("/rest/v1/projects?select=*&id=eq." + projectId, b.serviceKey).rows().first().toObject();
    }

private Q_SLOTS:
    void initTestCase() {
        PELLORIN_NEED_TEST_BACKEND();
        const auto [admin, adminId] =
            b.signUp(uniqueEmail("mpe.admin"), {{"full_name", "Ada Admin"}, {"business_name", "Editors Build"}});
        QVERIFY(!admin.isEmpty());
        tokens["admin"] = admin;
        workspaceId = b.workspaceOf(admin);
        // Both people join the same workspace with the same "user" role. The flag set below for
        // one of them is then the difference that the tests compare.
        for (const QString &who : {QStringLiteral("flagged"), QStringLiteral("member")}) {
            const auto [token, userId] =
                b.join(adminId, workspaceId, uniqueEmail("mpe." + who), who + " Person", "user");
            QVERIFY(!token.isEmpty());
            tokens[who] = token;
            users[who] = userId;
            members[who] = b.memberRowOf(userId);
        }
        // The administrator's own token grants the flag, not the service key, so the setup also
        // needs an administrator to be able to hand it out. The id filter keeps the change to the
        // flagged person's row.
        const Reply flag = b.send("PATCH", "/rest/v1/workspace_members?id=eq." + members["flagged"],
                                  QJsonObject{{"can_manage_programme", true}}, admin);
        QVERIFY2(flag.status < 300, flag.body.constData());
        deliveryId = newProject("Mill Lane", "delivery");
        unassignedId = newProject("Quay Street", "delivery");
        tenderId = newProject("Harbour Bid", "tender_workspace");
        // newProject reports a failure as an empty id. Stopping here keeps later requests from
        // filtering on an empty project id.
        QVERIFY(!deliveryId.isEmpty() && !unassignedId.isEmpty() && !tenderId.isEmpty());
        QVERIFY(viewOnly("flagged", deliveryId));
        QVERIFY(viewOnly("member", deliveryId));
    }

    void projectColumns_data() {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("changed");
        // These first three rows cover a date, a purchase order and a name, columns the flag must
        // open on a project where the editor's assignment is view-only.
        QTest::newRow("editor moves the start") << "flagged"
                                                << "project_start_date"
                                                << "2027-01-04" << true;
        QTest::newRow("editor sets the PO") << "flagged"
                                            << "purchase_order_reference"
                                            << "PO Received" << true;
        QTest::newRow("editor names the site manager") << "flagged"
                                                       << "site_manager_name"
                                                       << "Kim Lowe" << true;
        // The same person on the same project, but a column outside the programme: the flag must
        // work by column, not open the whole row.
        QTest::newRow("editor renames") << "flagged"
                                        << "project_name"
                                        << "Renamed" << false;
        QTest::newRow("editor changes the client") << "flagged"
                                                   << "client_name"
                                                   << "Someone" << false;
        // The column is one the editor may change, so this row fails only because of who asks.
        QTest::newRow("viewer moves the start") << "member"
                                                << "project_start_date"
                                                << "2027-02-01" << false;
    }
    void projectColumns() {
        QFETCH(QString, who);
        QFETCH(QString, column);
        QFETCH(QString, value);
        QFETCH(bool, changed);
        // The rows share one project, so the value to hold on to is read afresh. After the first
        // row the start is 2027-01-04, and the viewer's attempt at 2027-02-01 must leave exactly
        // that.
        const QJsonValue before = projectAsService(deliveryId).value(column);
        const Reply r = b.send("PATCH", "/rest/v1/projects?select=id&id=eq." + deliveryId, QJsonObject{{column, value}},
                               tokens[who]);
        // The stored value decides, not the reply, since an update that matches no permitted row
        // can come back without an error.
        QCOMPARE(projectAsService(deliveryId).value(column), changed ? QJsonValue(value) : before);
        // 42501 is PostgreSQL's code for insufficient privilege. It is asked for only where the
        // flagged editor is refused; for the plain member the unchanged value is enough.
        if (!changed && who == "flagged") {
            QCOMPARE(r.code(), QStringLiteral("42501")); // refused, not silently skipped
        }
    }

    // The projects here were made outside the app and have no creator: that unknown must not let
    // any member through.
    void statusThroughItsProcedure() {
        // The procedure, the new status and the shape of the call stay the same, so the outcomes
        // below differ only by person and project.
        const auto setStatus = [&](const QString &who, const QString &projectId) {
            return b.rpc("update_project_status", {{"p_project_id", projectId}, {"p_status", "On-Hold"}},
                         tokens.value(who));
        };
        QVERIFY(setStatus("flagged", deliveryId).status < 300);
        // A good reply alone would not show that the procedure wrote anything, so the row is read
        // back.
        QCOMPARE(projectAsService(deliveryId).value("status").toString(), QStringLiteral("On-Hold"));
        QCOMPARE(setStatus("member", deliveryId).code(), QStringLiteral("42501"));
        // The flag that just worked on the delivery project must not carry over to a tender one.
        QCOMPARE(setStatus("flagged", tenderId).code(), QStringLiteral("42501"));
        // Completing stays with those who may edit the project, the programme editor included.
        for (const QString &who : {QStringLiteral("member"), QStringLiteral("flagged")}) {
            const Reply complete = b.rpc("validate_project_completion",
                                         {{"p_project_id", deliveryId}, {"p_workflow", QJsonObject()}}, tokens[who]);
            QCOMPARE(complete.code(), QStringLiteral("42501"));
        }
    }

    void assignments_data() {
        QTest::addColumn<QString>("projectKey");
        QTest::addColumn<QString>("assignee");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("a colleague on a delivery project") << "unassigned"
                                                           << "member" << true;
        QTest::newRow("a colleague on a tender project") << "tender"
                                                         << "member" << false;
        // The project and the editor are those of the first row, which is allowed. Only the
        // assignee differs, so the refusal is about editors giving themselves access.
        QTest::newRow("themselves") << "unassigned"
                                    << "flagged" << false;
    }
    void assignments() {
        QFETCH(QString, projectKey);
        QFETCH(QString, assignee);
        QFETCH(bool, allowed);
        // Only the key "tender" picks the tender project; any other text, "unassigned" included,
        // means the delivery project without assignments from the setup.
        const QString projectId = projectKey == "tender" ? tenderId : unassignedId;
        const Reply r = b.send("POST", "/rest/v1/project_assignments",
                               QJsonObject{{"project_id", projectId},
                                           {"workspace_id", workspaceId},
                                           {"member_id", members.value(assignee)},
                                           {"user_id", users.value(assignee)},
                                           {"assignment_scope", "primary_manager"},
                                           {"assignment_role", "senior_manager"}},
                               tokens["flagged"], "return=representation");
        // The comparison works both ways: an allowed row must succeed and a refused one must fail.
        // The reply's body is printed when it does not.
        QVERIFY2((r.status < 300) == allowed, r.body.constData());
        const Reply audit = b.send("POST", "/rest/v1/project_assignment_audit",
                                   QJsonObject{{"project_id", projectId},
                                               {"workspace_id", workspaceId},
                                               {"member_id", members.value(assignee)},
                                               {"action", "created"},
                                               {"assignment_scope", "primary_manager"}},
                                   tokens["flagged"]);
        // The audit entry follows the kind of project, not the assignee. For "themselves" the
        // assignment above is refused, yet the entry on the delivery project is accepted; on the
        // tender project both are refused.
        QCOMPARE(audit.status < 300, projectKey != "tender");
        // A refused insert returned no row, so there is no id for the steps below.
        if (!allowed) {
            return;
        }
        // The editor changes the assignment they made; a plain member may not.
        const QString id = r.rows().first().toObject().value("id").toString();
        // From here the test works on the row just made, with two writers: the editor who created
        // it and the member it is about.
        const Reply widen = b.send("PATCH", "/rest/v1/project_assignments?id=eq." + id,
                                   QJsonObject{{"assignment_scope", "shared_manager"}}, tokens["flagged"]);
        QVERIFY2(widen.status < 300, widen.body.constData());
        // The reply is left unread because the stored row settles it below. The member is the
        // assignee of this very row, and even that must not let them write its notes.
        b.send("PATCH", "/rest/v1/project_assignments?id=eq." + id, QJsonObject{{"notes", "mine"}}, tokens["member"]);
        const QJsonObject row =
            b.get("/rest/v1/project_assignments?select=assignment_scope,notes&id=eq." + id, b.serviceKey)
                .rows()
                .first()
                .toObject();
        // One read answers both questions: shared_manager shows that the editor's change arrived,
        // and the empty notes show that the member's did not.
        QCOMPARE(row.value("assignment_scope").toString(), QStringLiteral("shared_manager"));
        QVERIFY(row.value("notes").isNull());
    }

    void programmeOfProjectsNotAssigned_data() {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("projectKey");
        QTest::addColumn<bool>("allowed");
        // The editor has no assignment on this project: the setup gave none, and the attempt to
        // assign themselves is refused. A yes must therefore come from the flag.
        QTest::newRow("editor, delivery") << "flagged"
                                          << "unassigned" << true;
        QTest::newRow("editor, tender") << "flagged"
                                        << "tender" << false;
        QTest::newRow("member, delivery") << "member"
                                          << "unassigned" << false;
    }
    void programmeOfProjectsNotAssigned() {
        QFETCH(QString, who);
        QFETCH(QString, projectKey);
        QFETCH(bool, allowed);
        const QString projectId = projectKey == "tender" ? tenderId : unassignedId;
        const Reply r = b.rpc("can_write_programme", {{"p_project_id", projectId}}, tokens.value(who));
        // This has to come before the answer is read. An error reply would also turn into false
        // through toBool, and the two rows that expect false would pass without the procedure
        // having answered.
        QVERIFY2(r.status < 300, r.body.constData());
        QCOMPARE(r.json().toBool(), allowed);
    }

    void deletingStaysWithAdministrators() {
        // The project is a delivery one, where the editor may write the programme and assign
        // colleagues, so the refusal shows that deleting is a separate right.
        QCOMPARE(b.rpc("delete_project", {{"p_project_id", unassignedId}}, tokens["flagged"]).code(),
                 QStringLiteral("42501"));
        // The error code alone would not prove that the project survived, so it is looked up
        // again.
        QVERIFY(!projectAsService(unassignedId).isEmpty());
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestMasterProgrammeEditorsLive)
#include "test_master_programme_editors_live.moc"
