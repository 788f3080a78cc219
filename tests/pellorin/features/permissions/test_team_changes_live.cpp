// The team page's two multi-step changes, each one database procedure, against a running test
// backend: a removal revokes the member's project access and removes the membership, an edit saves
// the member's row and its contact copies on the company's projects. A refusal part of the way
// through leaves everything as it was; another company's administrator is refused.

#include "backend_http.h"

#include "test_registry.h"

using namespace pellorin::testing;

// Signs up two companies and one extra account once, then calls the removal and edit procedures as
// different callers and reads the rows back to see what really changed. initTestCase fills the
// tokens and ids that the later slots share, and Qt Test runs the slots in the order they are
// declared. That order matters: the refusal slots expect the member still active and named "Mo
// Member", the edit slot then renames them, and the removal slot ends the membership. State is
// read back mostly with the service key, so a check does not depend on what the caller under test
// may see.
class TestTeamChangesLive : public QObject {
    Q_OBJECT

    BackendHttp b;
    // Session tokens, passed where other calls pass b.serviceKey; the argument decides on whose
    // behalf a request is made.
    QByteArray admin, outsider, member;
    QString adminId, outsiderId, memberId;
    // adminRowId and memberRowId are ids of workspace_members rows, not of accounts. The
    // procedures' p_member_id and the assignments' member_id take these, while user_id takes an
    // account id such as memberId.
    QString workspaceId, outsiderWorkspaceId, adminRowId, memberRowId, projectId, outsiderProjectId;

    QString q(const QString &text) { return QString::fromUtf8(QUrl::toPercentEncoding(text)); }

    QJsonObject memberRow(const QString &rowId) {
        // If no row matches, first() on the empty array gives an undefined value and this returns
        // an empty object, so a later comparison with "active" or "removed" fails instead of
        // passing by accident.
        return b.get("/rest/v1/workspace_members?select=*&id=eq." + rowId, b.serviceKey).rows().first().toObject();
    }
    QJsonObject project(const QString &id) {
        return b.get("/rest/v1/projects?select=*&id=eq." + id, b.serviceKey).rows().first().toObject();
    }
    // The assignments held by a membership, whether revoked or not.
    QJsonArray assignments(const QString &rowId) {
        return b.get("/rest/v1/project_assignments?select=revoked_at&member_id=eq." + rowId, b.serviceKey).rows();
    }
    // An empty list counts as all active, so a caller that needs proof of an assignment has to
    // check the size as well. A row without the revoked_at key is undefined rather than null and
    // counts as not active.
    bool allActive(const QJsonArray &rows) {
        return std::all_of(rows.begin(), rows.end(), [](const QJsonValue &r) { return r["revoked_at"].isNull(); });
    }

    // An edit of `rowId` that copies the contact named `from` onto the projects as `to`.
    QJsonObject edit(const QString &workspace, const QString &rowId, const QString &companyRole, const QString &from,
                     const QString &to) {
        // Both names go into p_contact_names, while p_contact_name carries only the new one. The
        // phone and e-mail are sent twice, once for the member's row and once for the copies on
        // projects, with equal values so that one edit can be checked in both places.
        return QJsonObject{{"p_workspace_id", workspace},
                           {"p_member_id", rowId},
                           {"p_company_role", companyRole},
                           {"p_access_role", "project_manager"},
                           {"p_role", companyRole == "company_admin" ? "owner" : "member"},
                           {"p_display_name", to},
                           {"p_job_title", "Project Manager"},
                           {"p_member_phone", "0711"},
                           {"p_invited_email", "moved@team.example"},
                           {"p_can_assign_projects", false},
                           {"p_can_manage_users", false},
                           {"p_contact_names", QJsonArray{from, to}},
                           {"p_contact_name", to},
                           {"p_contact_phone", "0711"},
                           {"p_contact_email", "moved@team.example"}};
    }

private Q_SLOTS:
    void initTestCase() {
        PELLORIN_NEED_TEST_BACKEND();
        // Signing up with a business name gives the account a company of its own; the membership
        // row read below comes from that and is not inserted by this test.
        std::tie(admin, adminId) =
            b.signUp(uniqueEmail("admin"), {{"full_name", "Ann Admin"}, {"business_name", "Acme Build"}});
        std::tie(outsider, outsiderId) =
            b.signUp(uniqueEmail("other"), {{"full_name", "Otto"}, {"business_name", "Other Co"}});
        // An account of its own, made a member of the company by the service (as an accepted
        // invitation would).
        std::tie(member, memberId) = b.signUp(uniqueEmail("member"), {});
        // A failure in initTestCase makes Qt Test skip the other slots, so none of them runs with
        // an empty token or id.
        QVERIFY(!admin.isEmpty() && !outsider.isEmpty() && !member.isEmpty());
        // Read before the second member is inserted, while the administrator's is the one
        // membership expected in the company; afterwards first() could pick the wrong row.
        const QJsonObject mine =
            b.get("/rest/v1/workspace_members?select=id,workspace_id", admin).rows().first().toObject();
        workspaceId = mine["workspace_id"].toString();
        adminRowId = mine["id"].toString();
        outsiderWorkspaceId =
            b.get("/rest/v1/workspace_members?select=workspace_id", outsider).rows().first()["workspace_id"].toString();
        const Reply joined = b.send("POST", "/rest/v1/workspace_members",
                                    QJsonObject{{"workspace_id", workspaceId},
                                                {"user_id", memberId},
                                                {"company_role", "user"},
                                                {"role", "member"},
                                                {"access_role", "site_manager"},
                                                {"status", "active"},
                                                {"display_name", "Mo Member"}},
                                    b.serviceKey);
        QVERIFY2(joined.status == 201, joined.body.constData());
        memberRowId = joined.rows().first()["id"].toString();

        const Reply p = b.send("POST", "/rest/v1/projects?select=id",
                               QJsonObject{{"workspace_id", workspaceId},
                                           {"project_name", "Riverside"},
                                           {"project_manager_name", "Pat Same"},
                                           {"site_manager_name", "Mo Member"}},
                               admin);
        QCOMPARE(p.status, 201);
        projectId = p.rows().first()["id"].toString();
        // The other company's project carries the same two contact names on purpose. A copy that
        // matched by name without regard to the company would show up here.
        const Reply op = b.send("POST", "/rest/v1/projects?select=id",
                                QJsonObject{{"workspace_id", outsiderWorkspaceId},
                                            {"project_name", "Elsewhere"},
                                            {"project_manager_name", "Pat Same"},
                                            {"site_manager_name", "Mo Member"}},
                                outsider);
        QCOMPARE(op.status, 201);
        outsiderProjectId = op.rows().first()["id"].toString();
        // The member holds the project twice over: by membership and by account.
        for (const QJsonObject &holder :
             {QJsonObject{{"member_id", memberRowId}}, QJsonObject{{"user_id", memberId}}}) {
            // Two separate rows for the same project, one with only member_id and one with only
            // user_id, so the removal has to find assignments by both keys.
            QJsonObject row{{"project_id", projectId}, {"workspace_id", workspaceId}};
            for (auto it = holder.begin(); it != holder.end(); ++it)
                row.insert(it.key(), it.value());
            const Reply assigned = b.send("POST", "/rest/v1/project_assignments", row, admin);
            QVERIFY2(assigned.status == 201, assigned.body.constData());
        }
        // Exactly one row carries the account id, which shows that the row inserted by membership
        // did not get a user_id as well. Otherwise the two lookups in the removal test could be
        // finding the same row.
        QCOMPARE(b.get("/rest/v1/project_assignments?select=id&user_id=eq." + memberId, b.serviceKey).rows().size(), 1);
    }

    // Each procedure is tried with both workspaces. When the outsider names their own, they do
    // administer the workspace given, so the refusal has to come from the member row belonging to
    // another company.
    void anotherCompanyIsRefused_data() {
        QTest::addColumn<QString>("procedure");
        QTest::addColumn<bool>("ownWorkspace"); // the outsider names their own workspace instead
        QTest::newRow("removal") << "app_remove_team_member" << false;
        QTest::newRow("removal through their own workspace") << "app_remove_team_member" << true;
        QTest::newRow("edit") << "app_update_team_member" << false;
        QTest::newRow("edit through their own workspace") << "app_update_team_member" << true;
    }
    void anotherCompanyIsRefused() {
        QFETCH(QString, procedure);
        QFETCH(bool, ownWorkspace);
        const QString workspace = ownWorkspace ? outsiderWorkspaceId : workspaceId;
        // The edit renames "Pat Same", a contact present on both companies' projects, so a copy
        // made in either company before the refusal would be visible below.
        const QJsonObject args = procedure == "app_update_team_member"
                                     ? edit(workspace, memberRowId, "user", "Pat Same", "Pat Taken")
                                     : QJsonObject{{"p_workspace_id", workspace}, {"p_member_id", memberRowId}};
        const Reply refused = b.rpc(procedure, args, outsider);
        // 42501 is PostgreSQL's code for insufficient privilege.
        QCOMPARE(refused.code(), QStringLiteral("42501"));
        QCOMPARE(memberRow(memberRowId)["status"].toString(), QStringLiteral("active"));
        QCOMPARE(memberRow(memberRowId)["display_name"].toString(), QStringLiteral("Mo Member"));
        QVERIFY(allActive(assignments(memberRowId)));
        QCOMPARE(project(projectId)["project_manager_name"].toString(), QStringLiteral("Pat Same"));
        // Matters most when the outsider names their own workspace: their project would be the one
        // to receive "Pat Taken" if the copies outlived the refusal.
        QCOMPARE(project(outsiderProjectId)["project_manager_name"].toString(), QStringLiteral("Pat Same"));
        // Without a session nobody may call them.
        QVERIFY(b.rpc(procedure, args, {}).status >= 400);
    }

    // The administrator's own creator assignment is revoked first; refusing the removal of their
    // own membership afterwards leaves it in place.
    void refusedRemovalRevokesNothing() {
        const QJsonArray before = assignments(adminRowId);
        // Creating the project as the administrator produced this assignment, since initTestCase
        // inserts none for them. Without the count, the allActive checks would also pass on an
        // empty list.
        QCOMPARE(before.size(), 1);
        QVERIFY(allActive(before));
        const Reply refused =
            b.rpc("app_remove_team_member", {{"p_workspace_id", workspaceId}, {"p_member_id", adminRowId}}, admin);
        QCOMPARE(refused.code(), QStringLiteral("42501"));
        // An outsider's call is refused with the same code, so the text is what proves that the
        // rule about one's own access was reached.
        QCOMPARE(refused.message(), QStringLiteral("You cannot remove your own access."));
        QVERIFY(allActive(assignments(adminRowId)));
        QCOMPARE(memberRow(adminRowId)["status"].toString(), QStringLiteral("active"));
    }

    // The contact copies are written first; the last administrator's demotion is refused after
    // them, and they are undone.
    void refusedEditCopiesNothing() {
        // The only other member has the company role "user", so this would leave the company
        // without an administrator. "Pat Same" stands on the project, so a copy that was not
        // undone would read "Pat Demoted".
        const Reply refused =
            b.rpc("app_update_team_member", edit(workspaceId, adminRowId, "user", "Pat Same", "Pat Demoted"), admin);
        // 23514 is PostgreSQL's code for a check violation, which keeps this rule apart from a
        // missing permission.
        QCOMPARE(refused.code(), QStringLiteral("23514"));
        QCOMPARE(refused.message(), QStringLiteral("Add another company admin before removing the last admin."));
        QCOMPARE(project(projectId)["project_manager_name"].toString(), QStringLiteral("Pat Same"));
        const QJsonObject row = memberRow(adminRowId);
        QCOMPARE(row["company_role"].toString(), QStringLiteral("company_admin"));
        QCOMPARE(row["display_name"].toString(), QStringLiteral("Ann Admin"));
    }

    void editSavesRowAndCopiesInTheCompany() {
        const Reply saved =
            b.rpc("app_update_team_member", edit(workspaceId, memberRowId, "user", "Mo Member", "Mo Moved"), admin);
        QVERIFY2(saved.status == 200, saved.body.constData());
        // The whole object is compared, so an additional key in the reply fails the test just as a
        // missing one does.
        QCOMPARE(saved.object(), (QJsonObject{{"id", memberRowId},
                                              {"contact_phone", "0711"},
                                              {"invited_email", "moved@team.example"},
                                              {"display_name", "Mo Moved"}}));
        const QJsonObject row = memberRow(memberRowId);
        // The membership was inserted as site_manager, so this value can only come from the edit.
        QCOMPARE(row["access_role"].toString(), QStringLiteral("project_manager"));
        QCOMPARE(row["job_title"].toString(), QStringLiteral("Project Manager"));
        const QJsonObject ours = project(projectId);
        // Name, phone and e-mail move together for the role whose contact was "Mo Member". The
        // project manager's name is in neither half of p_contact_names and stays.
        QCOMPARE(ours["site_manager_name"].toString(), QStringLiteral("Mo Moved"));
        QCOMPARE(ours["site_manager_phone"].toString(), QStringLiteral("0711"));
        QCOMPARE(ours["site_manager_email"].toString(), QStringLiteral("moved@team.example"));
        QCOMPARE(ours["project_manager_name"].toString(), QStringLiteral("Pat Same")); // another name
        QCOMPARE(project(outsiderProjectId)["site_manager_name"].toString(), QStringLiteral("Mo Member"));
    }

    void removalRevokesEveryAssignmentAndRemoves() {
        const Reply removed =
            b.rpc("app_remove_team_member", {{"p_workspace_id", workspaceId}, {"p_member_id", memberRowId}}, admin);
        // Any success status will do, with or without a body; the rows read next are what count.
        QVERIFY2(removed.status < 300, removed.body.constData());
        // The membership row is kept and marked removed rather than deleted, so it can still be
        // read by its id.
        const QJsonObject row = memberRow(memberRowId);
        QCOMPARE(row["status"].toString(), QStringLiteral("removed"));
        QCOMPARE(row["can_manage_users"].toBool(), false);
        // Looked up by account here and by membership below, because neither query returns the row
        // that the other one finds.
        const QJsonArray byAccount =
            b.get("/rest/v1/project_assignments?select=revoked_at&user_id=eq." + memberId, b.serviceKey).rows();
        QCOMPARE(byAccount.size(), 1);
        QVERIFY(!byAccount.first()["revoked_at"].isNull());
        QCOMPARE(assignments(memberRowId).size(), 1);
        QVERIFY(!assignments(memberRowId).first()["revoked_at"].isNull());
        // Read with the member's own session and not the service key, since the point is what that
        // account can still see after losing both assignments.
        QCOMPARE(b.get("/rest/v1/projects?select=id&id=eq." + projectId, member).rows().size(), 0);
    }
};

// With Q_OBJECT in a .cpp file, the moc file has to be included here, after the class; without it
// the class's meta-object code would be undefined at link time.
PELLORIN_TEST_GUILESS_MAIN(TestTeamChangesLive)
#include "test_team_changes_live.moc"
