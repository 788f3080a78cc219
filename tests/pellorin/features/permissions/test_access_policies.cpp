// Who may read and write which account, workspace and project rows, checked against a running
// test backend through its HTTP interface, acting as each kind of user.

#include "backend_http.h"

#include "core/session/access_records.h"
#include "core/session/workspace.h"

#include "test_registry.h"

using namespace pellorin::testing;

// Builds two companies and their users once, then checks the access rules on those same rows. Qt
// Test runs the slots in the order they are declared, and many rely on what earlier ones left
// behind: the row counts in readsByRole hold only before later slots add projects and assignments,
// and the manager's token is of use only until removedMemberLosesAccess. The slots after that one
// do not use the manager. Put a new slot where the data it needs still exists and where its writes
// do not upset a later count.
class TestAccessPolicies : public QObject {
    Q_OBJECT

    BackendHttp b;
    // Tokens of: company administrator, member, user manager, another company's administrator,
    // platform administrator.
    QByteArray admin, member, manager, outsider, platform;
    // These are user ids, which go into user_id and created_by. The ...RowId fields further down
    // identify rows of workspace_members instead, and go into member_id and into filters on that
    // table's id. The two are not interchangeable.
    QString adminId, memberId, managerId, outsiderId, platformId;
    QString workspaceId, outsiderWorkspaceId, projectId, outsiderProjectId;
    QString memberRowId, managerRowId, adminRowId;

    // Encodes a value for use in a query string: "Pat Same" becomes "Pat%20Same", and the "@" of
    // an address becomes "%40". The generated ids are appended without it.
    QString q(const QString &text) { return QString::fromUtf8(QUrl::toPercentEncoding(text)); }

    // Invites into the administrator's workspace and packs status, message and body into one
    // object, so a test can pick the part it checks in a single expression. The inviter is given
    // by user id, not by token.
    QJsonObject invite(const QString &callerId, const QString &email, const QString &companyRole) {
        const Reply r = b.invite(callerId, workspaceId, email, companyRole);
        return QJsonObject{{"status", r.status}, {"message", r.message()}, {"row", r.object()}};
    }

private Q_SLOTS:
    // Qt Test runs this once before the other slots and skips them if a check in here fails, so
    // they can use the tokens and ids without testing them again. The order matters: the founders
    // sign up first, then the invitations go out, and the invited people sign up after that.
    void initTestCase() {
        PELLORIN_NEED_TEST_BACKEND();
        // The business name given here comes back later as the profile's business_name and as the
        // name of the workspace, so changing it means changing
        // signUpMadeProfileAndStampedAcceptance and rowsReadByTheApp as well.
        std::tie(admin, adminId) =
            b.signUp(uniqueEmail("admin"),
                     {{"full_name", "Ann Admin"}, {"business_name", "Acme Build"}, {"terms_version", "2026-08-17"}});
        std::tie(outsider, outsiderId) =
            b.signUp(uniqueEmail("other"), {{"full_name", "Otto"}, {"business_name", "Other Co"}});
        std::tie(platform, platformId) = b.signUp(uniqueEmail("staff"), {});
        QVERIFY(!admin.isEmpty() && !outsider.isEmpty() && !platform.isEmpty());
        // Signing up gives no platform rights; the row in platform_admins does. It is written with
        // the service key, not with a user's token.
        QCOMPARE(b.send("POST", "/rest/v1/platform_admins", QJsonObject{{"user_id", platformId}}, b.serviceKey).status,
                 201);

        // The query has no filter, so a single row shows two things: sign-up made a membership for
        // the new company, and the other company's membership is not visible. It has to run before
        // anyone else joins, because the administrator would then see their rows too.
        const Reply ws = b.get("/rest/v1/workspace_members?select=workspace_id,company_role,status", admin);
        QCOMPARE(ws.rows().size(), 1);
        QCOMPARE(ws.rows().first()["company_role"].toString(), QStringLiteral("company_admin"));
        workspaceId = ws.rows().first()["workspace_id"].toString();
        outsiderWorkspaceId =
            b.get("/rest/v1/workspace_members?select=workspace_id", outsider).rows().first()["workspace_id"].toString();

        // Invited people get no company of their own on sign-up; they join the inviting one once
        // they show that they read the invited mailbox, and not before.
        const QString memberEmail = uniqueEmail("mem_ber");
        const QString managerEmail = uniqueEmail("manager");
        QCOMPARE(invite(adminId, memberEmail, "user")["status"].toInt(), 200);
        QCOMPARE(invite(adminId, managerEmail, "manager")["status"].toInt(), 200);
        // The member signs up with the address in capitals, while the invitation and the mailbox
        // check use it as generated. Joining therefore has to ignore letter case.
        std::tie(member, memberId) = b.signUp(memberEmail.toUpper(), {{"full_name", "Mo Member"}});
        std::tie(manager, managerId) = b.signUp(managerEmail, {{"full_name", "Meg Manager"}});
        // Read with the service key, so that an empty answer means there is no membership row yet,
        // and not that a policy hides one from the caller.
        QCOMPARE(b.get("/rest/v1/workspace_members?select=id&user_id=eq." + memberId, b.serviceKey).rows().size(), 0);
        // The tokens from sign-up are replaced by the ones the mailbox check returns; all later
        // slots act with these.
        member = b.proveMailbox(memberEmail);
        manager = b.proveMailbox(managerEmail);
        QVERIFY(!member.isEmpty() && !manager.isEmpty());
        // The membership ids can be looked up only now, since the rows come into being when the
        // mailbox is proved.
        memberRowId = b.memberRowOf(memberId);
        managerRowId = b.memberRowOf(managerId);
        adminRowId = b.memberRowOf(adminId);
        QVERIFY(!memberRowId.isEmpty() && !managerRowId.isEmpty());
        // The manager is trusted with users.
        QCOMPARE(b.send("PATCH", "/rest/v1/workspace_members?id=eq." + managerRowId,
                        QJsonObject{{"can_manage_users", true}}, admin)
                     .rows()
                     .size(),
                 1);

        // The select list limits the returned row to columns a member may read; the whole project
        // row includes commercial ones. created_by is not sent, so the value compared below was
        // filled in by the backend from the caller's identity.
        const Reply p = b.send("POST", "/rest/v1/projects?select=id,created_by",
                               QJsonObject{{"workspace_id", workspaceId},
                                           {"project_name", "Riverside"},
                                           {"project_manager_name", "Pat Same"},
                                           {"status", "Planned"}},
                               admin, "return=representation");
        QVERIFY2(p.status == 201, p.body.constData());
        projectId = p.rows().first()["id"].toString();
        QCOMPARE(p.rows().first()["created_by"].toString(), adminId);
        // The other company's project deliberately shares the manager name "Pat Same" with
        // Riverside. contactCopyStaysInTheWorkspace needs that match to show that an update by
        // name stops at the company's border.
        const Reply op = b.send("POST", "/rest/v1/projects?select=id",
                                QJsonObject{{"workspace_id", outsiderWorkspaceId},
                                            {"project_name", "Elsewhere"},
                                            {"project_manager_name", "Pat Same"}},
                                outsider);
        QCOMPARE(op.status, 201);
        outsiderProjectId = op.rows().first()["id"].toString();
    }

    void signUpMadeProfileAndStampedAcceptance() {
        const Reply r =
            b.get("/rest/v1/profiles?select=full_name,business_name,legal_accepted_at&id=eq." + adminId, admin);
        QCOMPARE(r.rows().size(), 1);
        QCOMPARE(r.rows().first()["business_name"].toString(), QStringLiteral("Acme Build"));
        // The sign-up sent a terms_version but no time of acceptance, so any value here was set on
        // the server.
        QVERIFY(!r.rows().first()["legal_accepted_at"].toString().isEmpty());
        // The acceptance record is the server's.
        const Reply change = b.send("PATCH", "/rest/v1/profiles?id=eq." + adminId,
                                    QJsonObject{{"legal_accepted_at", "2020-01-01T00:00:00Z"}}, admin);
        // The write is refused outright with a status, unlike updates elsewhere that succeed with
        // an empty list.
        QCOMPARE(change.status, 403);
    }

    // Makes 17 rows: five callers for each of three tables, plus two for the plain member. The
    // expected counts describe the state right after initTestCase.
    void readsByRole_data() {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("expected"); // rows of the administrator's workspace seen; -1: refused
        for (const char *table : {"workspaces", "workspace_members", "projects"}) {
            const QString t = table;
            // The administrator, the member and the manager. The other two users have no
            // membership in this workspace.
            const int members = 3;
            // One project, Riverside. assignmentsOnlyToMembers later adds three more to the same
            // workspace, after which this count would be 4.
            const int all = t == "workspaces" ? 1 : t == "workspace_members" ? members : 1;
            QTest::newRow(qPrintable("admin " + t)) << "admin" << t << all;
            QTest::newRow(qPrintable("manager " + t)) << "manager" << t << all;
            QTest::newRow(qPrintable("outsider " + t)) << "outsider" << t << 0;
            QTest::newRow(qPrintable("platform " + t)) << "platform" << t << all;
            QTest::newRow(qPrintable("anonymous " + t)) << "anon" << t << -1;
        }
        // A plain member sees the team and the company, but not an unassigned project.
        QTest::newRow("member workspaces") << "member"
                                           << "workspaces" << 1;
        // Holds only until creatorAssignmentAndSelfAssignment assigns the member to Riverside.
        QTest::newRow("member projects") << "member"
                                         << "projects" << 0;
    }
    void readsByRole() {
        QFETCH(QString, who);
        QFETCH(QString, table);
        QFETCH(int, expected);
        // The "anon" entry is an empty token, which stands for a request without a signed-in user.
        const QHash<QString, QByteArray> tokens{{"admin", admin},       {"manager", manager}, {"outsider", outsider},
                                                {"platform", platform}, {"member", member},   {"anon", {}}};
        // The workspaces table is the workspace itself, so it is filtered by its own id. For
        // "manager projects" the request becomes projects?select=id&workspace_id=eq. followed by
        // the workspace id, and one row is expected.
        const QString column = table == "workspaces" ? "id" : "workspace_id";
        // A project's whole row holds its commercial columns, which no member reads from the table.
        const QString columns = table == "projects" ? "id" : "*";
        const Reply r =
            b.get("/rest/v1/" + table + "?select=" + columns + "&" + column + "=eq." + workspaceId, tokens[who]);
        if (expected < 0) {
            // Being refused and seeing nothing are different results: without a token the request
            // itself fails, while the outsider gets status 200 and an empty list.
            QVERIFY2(r.status == 401 || r.status == 403, r.body.constData());
        } else {
            QVERIFY2(r.status == 200, r.body.constData());
            QCOMPARE(r.rows().size(), expected);
        }
    }

    // The procedure takes no arguments and judges the caller by the token alone. Without a token
    // it answers false instead of failing.
    void platformAdministratorProcedure() {
        QCOMPARE(b.rpc("is_platform_admin", {}, platform).json(), QJsonValue(true));
        QCOMPARE(b.rpc("is_platform_admin", {}, admin).json(), QJsonValue(false));
        QCOMPARE(b.rpc("is_platform_admin", {}, {}).json(), QJsonValue(false));
        // Support view reads, but does not write.
        const Reply w = b.send("PATCH", "/rest/v1/projects?select=id&id=eq." + projectId,
                               QJsonObject{{"delay_notes", "x"}}, platform);
        // PostgREST answers an update that matches no row the caller may change with success and
        // an empty list. The number of returned rows, not the status, therefore shows whether such
        // a write took effect; many checks below rely on this.
        QCOMPARE(w.rows().size(), 0);
    }

    // Each row sends one change: `who` supplies the token and `target` names whose membership row
    // is patched. The expected message is the exact text of the backend, so rewording it there
    // means updating it here.
    void selfEscalationRefused_data() {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QJsonObject>("change");
        QTest::addColumn<QString>("message"); // empty: allowed
        QTest::newRow("member makes self admin") << "member"
                                                 << "member" << QJsonObject{{"company_role", "company_admin"}}
                                                 << "You do not have permission to change your own role or access.";
        QTest::newRow("member legacy owner") << "member"
                                             << "member" << QJsonObject{{"role", "owner"}}
                                             << "You do not have permission to change your own role or access.";
        QTest::newRow("member grants a flag") << "member"
                                              << "member" << QJsonObject{{"can_assign_projects", true}}
                                              << "You do not have permission to change your own role or access.";
        // Together with the next row this marks the border of what members may change about
        // themselves: the job title is refused like a role, the phone number is allowed.
        QTest::newRow("member own job title") << "member"
                                              << "member" << QJsonObject{{"job_title", "Director"}}
                                              << "You do not have permission to change your own role or access.";
        QTest::newRow("member own phone") << "member"
                                          << "member" << QJsonObject{{"contact_phone", "0700 1"}} << "";
        QTest::newRow("manager edits an admin")
            << "manager"
            << "admin" << QJsonObject{{"job_title", "x"}} << "Managers cannot edit contractor admin users.";
        QTest::newRow("manager makes an admin") << "manager"
                                                << "member" << QJsonObject{{"company_role", "company_admin"}}
                                                << "Only contractor admins can create another admin.";
        QTest::newRow("manager edits a member") << "manager"
                                                << "member" << QJsonObject{{"job_title", "Site Lead"}} << "";
        // The manager holds can_manage_users since initTestCase, so this refusal comes from the
        // rule about one's own access and not from a missing right.
        QTest::newRow("manager removes self")
            << "manager"
            << "manager" << QJsonObject{{"status", "removed"}} << "You cannot remove your own access.";
        // This works as a test of the last administrator because nobody else in the workspace has
        // the company_admin role. The manager row above that tries to create one is refused, so
        // the count stays at one.
        QTest::newRow("last admin demotes self")
            << "admin"
            << "admin" << QJsonObject{{"company_role", "manager"}, {"role", "member"}}
            << "Add another company admin before removing the last admin.";
    }
    void selfEscalationRefused() {
        QFETCH(QString, who);
        QFETCH(QString, target);
        QFETCH(QJsonObject, change);
        QFETCH(QString, message);
        const QHash<QString, QByteArray> tokens{{"admin", admin}, {"manager", manager}, {"member", member}};
        const QHash<QString, QString> rows{{"admin", adminRowId}, {"manager", managerRowId}, {"member", memberRowId}};
        const Reply r = b.send("PATCH", "/rest/v1/workspace_members?id=eq." + rows[target], change, tokens[who]);
        if (message.isEmpty()) {
            // Success needs the one changed row as well as status 200, since an update that
            // reached nothing would also answer 200.
            QVERIFY2(r.status == 200 && r.rows().size() == 1, r.body.constData());
        } else {
            // Unlike a row hidden by a policy, a change stopped by one of these rules has to come
            // back as an error, because the user is shown a reason.
            QVERIFY2(r.status >= 400, r.body.constData());
            QCOMPARE(r.message(), message);
        }
    }

    // Even the company's administrator may not delete a membership. People leave by having their
    // status set to "removed", as removedMemberLosesAccess does, which keeps the row for
    // reference.
    void membershipsAreNeverDeleted() {
        const Reply r =
            b.send("DELETE", "/rest/v1/workspace_members?id=eq." + memberRowId, QJsonValue::Undefined, admin);
        QVERIFY2(r.status >= 400, r.body.constData());
        // Reads the row again, so the test does not rest on the error status alone.
        QCOMPARE(b.get("/rest/v1/workspace_members?id=eq." + memberRowId, admin).rows().size(), 1);
    }

    // Covers both forms of refusal: updates of another company's rows find nothing to change,
    // while inserting a membership and calling the usage procedure fail with an error.
    void outsiderCannotTouchAnotherCompany() {
        const Reply r = b.send("PATCH", "/rest/v1/projects?select=id&id=eq." + projectId,
                               QJsonObject{{"project_name", "x"}}, outsider);
        QCOMPARE(r.rows().size(), 0);
        const Reply m = b.send("PATCH", "/rest/v1/workspace_members?id=eq." + memberRowId,
                               QJsonObject{{"job_title", "x"}}, outsider);
        QCOMPARE(m.rows().size(), 0);
        // Nobody joins a company by writing a membership row of their own.
        const Reply join = b.send(
            "POST", "/rest/v1/workspace_members",
            QJsonObject{{"workspace_id", workspaceId}, {"user_id", outsiderId}, {"company_role", "company_admin"}},
            outsider);
        QVERIFY2(join.status >= 400, join.body.constData());
        const Reply usage = b.rpc("record_subscriber_usage_day",
                                  {{"p_workspace_id", workspaceId}, {"p_device_group", "desktop"}}, outsider);
        QCOMPARE(usage.status, 403);
        // The same arguments succeed for a member of the company, which shows that the outsider
        // was turned away for who they are and not for a malformed call.
        QVERIFY(b.rpc("record_subscriber_usage_day", {{"p_workspace_id", workspaceId}, {"p_device_group", "desktop"}},
                      member)
                    .status < 300);
    }

    void creatorAssignmentAndSelfAssignment() {
        // The database assigned the creator; the client's own upsert of that row is refused harmlessly.
        const Reply own =
            b.get("/rest/v1/project_assignments?select=assignment_scope,user_id&project_id=eq." + projectId, admin);
        QCOMPARE(own.rows().size(), 1);
        QCOMPARE(own.rows().first()["assignment_scope"].toString(), QStringLiteral("primary_manager"));
        // With on_conflict and merge-duplicates the insert would turn into an update of the
        // creator's existing row. Even so it is refused, although the caller is the administrator
        // and the values match.
        const Reply upsert = b.send("POST", "/rest/v1/project_assignments?on_conflict=project_id,user_id",
                                    QJsonObject{{"project_id", projectId},
                                                {"workspace_id", workspaceId},
                                                {"user_id", adminId},
                                                {"assignment_scope", "primary_manager"},
                                                {"can_view", true}},
                                    admin, "resolution=merge-duplicates,return=representation");
        QCOMPARE(upsert.status, 403);

        // An administrator assigns the member, read-only; the member sees the project but cannot widen it.
        const Reply assign = b.send("POST", "/rest/v1/project_assignments",
                                    QJsonObject{{"project_id", projectId},
                                                {"workspace_id", workspaceId},
                                                {"member_id", memberRowId},
                                                {"user_id", memberId},
                                                {"can_view", true},
                                                {"can_edit", false}},
                                    admin);
        QVERIFY2(assign.status == 201, assign.body.constData());
        // Kept so that the member can try to change this very assignment below.
        const QString assignmentId = assign.rows().first()["id"].toString();
        // The same token saw no project in readsByRole, so the new assignment is what makes it
        // visible. It stays in place for the slots that follow.
        QCOMPARE(b.get("/rest/v1/projects?select=id&id=eq." + projectId, member).rows().size(), 1);
        // The member can see the project but gets an empty list for both writes: neither the
        // assignment's can_edit nor the project's name changes.
        QCOMPARE(b.send("PATCH", "/rest/v1/project_assignments?id=eq." + assignmentId, QJsonObject{{"can_edit", true}},
                        member)
                     .rows()
                     .size(),
                 0);
        QCOMPARE(b.send("PATCH", "/rest/v1/projects?select=id&id=eq." + projectId,
                        QJsonObject{{"project_name", "Mine"}}, member)
                     .rows()
                     .size(),
                 0);
        // A member cannot assign themselves to a project of the company.
        const Reply self = b.send(
            "POST", "/rest/v1/project_assignments",
            QJsonObject{{"project_id", projectId}, {"workspace_id", workspaceId}, {"user_id", memberId}}, member);
        QVERIFY(self.status >= 400);
    }

    // A project goes only to members of the company that owns it, whoever hands it out.
    void assignmentsOnlyToMembers_data() {
        QTest::addColumn<QString>("assignee"); // "outsider by user", "outsider by row", "member"
        QTest::addColumn<bool>("allowed");
        QTest::newRow("another company's user") << "outsider by user" << false;
        QTest::newRow("another company's member row") << "outsider by row" << false;
        QTest::newRow("a member of the company") << "member" << true;
    }
    void assignmentsOnlyToMembers() {
        QFETCH(QString, assignee);
        QFETCH(bool, allowed);
        // Each data row makes its own project, so an assignment from one row cannot affect what
        // the next one sees. These projects get no manager name, which
        // contactCopyStaysInTheWorkspace depends on for its count.
        const QJsonObject newProject{{"workspace_id", workspaceId}, {"project_name", "Handed out " + assignee}};
        const Reply p = b.send("POST", "/rest/v1/projects?select=id", newProject, admin);
        QCOMPARE(p.status, 201);
        const QString project = p.rows().first()["id"].toString();
        QJsonObject row{{"project_id", project}, {"workspace_id", workspaceId}, {"can_view", true}};
        // One of the three branches applies, so the assignment names its assignee either by
        // user_id or by member_id. Both ways have to lead to the same membership check.
        if (assignee == "outsider by user")
            row.insert("user_id", outsiderId);
        if (assignee == "outsider by row")
            row.insert("member_id", b.memberRowOf(outsiderId));
        if (assignee == "member")
            row.insert("user_id", memberId);
        const Reply r = b.send("POST", "/rest/v1/project_assignments", row, admin);
        if (allowed) {
            QCOMPARE(r.status, 201);
        } else {
            QVERIFY2(r.status >= 400, r.body.constData());
            // PostgreSQL's code for a violated check. Comparing it makes sure that the consistency
            // rule refused the row, and not a missing permission or a malformed request.
            QCOMPARE(r.code(), QStringLiteral("23514"));
        }
        // The outsider must not see the project in any of the cases, and the member sees it only
        // when the assignment was accepted: 1 for "member", 0 for the two refused rows.
        QCOMPARE(b.get("/rest/v1/projects?select=id&id=eq." + project, outsider).rows().size(), 0);
        QCOMPARE(b.get("/rest/v1/projects?select=id&id=eq." + project, member).rows().size(), allowed ? 1 : 0);
    }

    // Checks that the guards use are not procedures a client may call.
    void internalChecksAreNotCallable_data() {
        QTest::addColumn<QString>("procedure");
        QTest::addColumn<QJsonObject>("args");
        // The ids are random and match no row. That does not matter, because the call has to be
        // refused before the procedure looks at its arguments.
        QTest::newRow("assignment consistency")
            << "app_assignment_consistent"
            << QJsonObject{{"p_project_id", QUuid::createUuid().toString(QUuid::WithoutBraces)},
                           {"p_workspace_id", QUuid::createUuid().toString(QUuid::WithoutBraces)},
                           {"p_member_id", QJsonValue::Null},
                           {"p_user_id", QJsonValue::Null}};
        QTest::newRow("completion problem") << "project_completion_problem" << QJsonObject();
        QTest::newRow("e-mail check") << "app_valid_email" << QJsonObject{{"p_email", "a@b.c"}};
    }
    void internalChecksAreNotCallable() {
        QFETCH(QString, procedure);
        QFETCH(QJsonObject, args);
        // The data row leaves its arguments empty and the project id is added here, from the other
        // company's project.
        if (procedure == "project_completion_problem")
            args.insert("p_project_id", outsiderProjectId);
        const Reply r = b.rpc(procedure, args, admin);
        QVERIFY2(r.status == 401 || r.status == 403, r.body.constData());
        // PostgreSQL's code for insufficient privilege. It shows that the administrator, the
        // strongest role in a company, lacks the right to execute the procedure at all.
        QCOMPARE(r.code(), QStringLiteral("42501"));
    }

    // The application's readers accept the rows exactly as the database serves them.
    void rowsReadByTheApp() {
        // The loop's initializer keeps the fetched array alive for the whole loop, and its const
        // keeps Qt from detaching the shared data when iterating.
        for (const auto rows =
                 b.get("/rest/v1/workspace_members?select=*&workspace_id=eq." + workspaceId, admin).rows();
             const QJsonValue &row : rows)
            QVERIFY(!pellorin::WorkspaceMember::fromJson(row.toObject()).id.isEmpty());
        // Run before removedMemberLosesAccess, which leaves a revoked assignment in this
        // workspace.
        for (const auto rows =
                 b.get("/rest/v1/project_assignments?select=*&workspace_id=eq." + workspaceId, admin).rows();
             const QJsonValue &row : rows)
            QVERIFY(pellorin::ProjectAssignment::fromJson(row.toObject()).isVisible());
        for (const auto rows =
                 b.get("/rest/v1/workspace_invitations?select=*&workspace_id=eq." + workspaceId, admin).rows();
             const QJsonValue &row : rows)
            QVERIFY(!pellorin::WorkspaceInvitation::fromJson(row.toObject()).invitedEmail.isEmpty());
        // PostgREST nests the related workspace inside each membership row when its columns are
        // listed in brackets after the table name. This is the shape embeddedWorkspaceRow has to
        // take apart.
        const Reply joined =
            b.get("/rest/v1/workspace_members?select=workspace_id,status,workspaces(id,name,created_by,created_at)"
                  "&user_id=eq." +
                      adminId,
                  admin);
        const auto embedded = pellorin::workspaces::embeddedWorkspaceRow(joined.rows(), workspaceId);
        // A failed QVERIFY leaves the function, so the dereferences below run only when a
        // workspace was found.
        QVERIFY(embedded);
        QCOMPARE(pellorin::Workspace::fromJson(*embedded).name, QStringLiteral("Acme Build"));
        QVERIFY(pellorin::Workspace::fromJson(*embedded).createdAt);
    }

    void assignmentAuditTrail() {
        // Names the administrator's membership as the author but leaves out the user id. The
        // backend fills that in from the token, as the read further down shows.
        const QJsonObject entry{
            {"project_id", projectId}, {"workspace_id", workspaceId},         {"member_id", memberRowId},
            {"action", "created"},     {"assignment_scope", "assigned_user"}, {"changed_by_member_id", adminRowId}};
        QCOMPARE(b.send("POST", "/rest/v1/project_assignment_audit", entry, admin, "return=minimal").status, 201);
        // The identical entry is refused when the member sends it, even though it names the
        // administrator as the one who made the change.
        QVERIFY(b.send("POST", "/rest/v1/project_assignment_audit", entry, member, "return=minimal").status >= 400);
        QCOMPARE(b.get("/rest/v1/project_assignment_audit?select=changed_by_user_id&project_id=eq." + projectId, admin)
                     .rows()
                     .first()["changed_by_user_id"]
                     .toString(),
                 adminId);
        // The member is assigned to this project and can read it, but that does not extend to its
        // audit entries.
        QCOMPARE(b.get("/rest/v1/project_assignment_audit?project_id=eq." + projectId, member).rows().size(), 0);
        QVERIFY(b.send("DELETE", "/rest/v1/project_assignment_audit?project_id=eq." + projectId, QJsonValue::Undefined,
                       admin)
                    .status >= 400);
    }

    void completionOnlyThroughItsProcedure() {
        const QString expected =
            "Complete the defects workflow and record the hand-over documents before completing this project.";
        // The direct update and the procedure have to run into the same rule, with the same code
        // and the same text, so neither route avoids the check. Both leave the project's status as
        // it was.
        const Reply direct = b.send("PATCH", "/rest/v1/projects?select=id&id=eq." + projectId,
                                    QJsonObject{{"status", "Completed"}}, admin);
        QCOMPARE(direct.code(), QStringLiteral("23514"));
        QCOMPARE(direct.message(), expected);
        const Reply viaProcedure =
            b.rpc("update_project_status", {{"p_project_id", projectId}, {"p_status", "Completed"}}, admin);
        QCOMPARE(viaProcedure.code(), QStringLiteral("23514"));
        QCOMPARE(viaProcedure.message(), expected);
        const Reply active =
            b.rpc("update_project_status", {{"p_project_id", projectId}, {"p_status", "Active"}}, admin);
        // Compares the whole object, so the procedure has to answer exactly these two fields and
        // nothing more. From here on the project is Active.
        QCOMPARE(active.object(), (QJsonObject{{"id", projectId}, {"status", "Active"}}));
        const Reply unknown = b.send("PATCH", "/rest/v1/projects?select=id&id=eq." + projectId,
                                     QJsonObject{{"status", "Finished"}}, admin);
        // An unknown status is stopped by a different rule, the table's own constraint. Its name
        // is only a part of PostgreSQL's message, hence the search instead of a comparison.
        QVERIFY(unknown.message().contains("projects_status_check"));
    }

    void contactCopyStaysInTheWorkspace() {
        // An update by contact name alone reaches only projects the caller may edit: their own company's.
        const Reply r = b.send("PATCH", "/rest/v1/projects?select=id&project_manager_name=eq." + q("Pat Same"),
                               QJsonObject{{"project_manager_name", "Pat New"}}, admin);
        // Riverside is the one match. The projects added by assignmentsOnlyToMembers were created
        // without a manager name, and Elsewhere has the same name but belongs to the other
        // company.
        QCOMPARE(r.rows().size(), 1);
        const Reply theirs =
            b.get("/rest/v1/projects?select=project_manager_name&id=eq." + outsiderProjectId, outsider);
        // Read with the outsider's own token, since the administrator cannot see this project and
        // would get an empty list either way.
        QCOMPARE(theirs.rows().first()["project_manager_name"].toString(), QStringLiteral("Pat Same"));
    }

    void invitations() {
        const QString email = uniqueEmail("a_b");
        // The manager may invite because initTestCase granted can_manage_users.
        QCOMPARE(invite(managerId, email, "user")["status"].toInt(), 200);
        // Neither capitals nor a different inviter makes this a new invitation: the manager
        // invited the address first, and the administrator's attempt still conflicts with it.
        const QJsonObject again = invite(adminId, email.toUpper(), "user");
        QCOMPARE(again["status"].toInt(), 409);
        QCOMPARE(again["message"].toString(),
                 QStringLiteral("That email already has a pending invitation for this company team."));
        QCOMPARE(invite(managerId, uniqueEmail("boss"), "company_admin")["message"].toString(),
                 QStringLiteral("Only contractor admins can invite another admin."));
        // The plain member is refused even for the lowest role, so the right to invite is checked
        // as well as the role given away.
        QCOMPARE(invite(memberId, uniqueEmail("x"), "user")["status"].toInt(), 403);
        // Read back by equality: "_" in the address is a character, not a wildcard.
        const QString lookalike = QString(email).replace("a_b", "axb");
        QCOMPARE(b.get("/rest/v1/workspace_invitations?invited_email=eq." + q(lookalike), admin).rows().size(), 0);
        const Reply listed = b.get("/rest/v1/workspace_invitations?invited_email=eq." + q(email), admin);
        QCOMPARE(listed.rows().size(), 1);
        // The member does not see the company's invitations; cancelling is all a manager may do.
        QCOMPARE(b.get("/rest/v1/workspace_invitations?invited_email=eq." + q(email), member).rows().size(), 0);
        const QString id = listed.rows().first()["id"].toString();
        // Raising the role of an existing invitation would get round the rule that managers cannot
        // invite administrators. It is tried while the invitation is still pending, before the
        // cancellation below.
        QVERIFY(b.send("PATCH", "/rest/v1/workspace_invitations?id=eq." + id,
                       QJsonObject{{"company_role", "company_admin"}}, manager)
                    .status >= 400);
        QCOMPARE(
            b.send("PATCH", "/rest/v1/workspace_invitations?id=eq." + id, QJsonObject{{"status", "cancelled"}}, manager)
                .rows()
                .size(),
            1);
    }

    void selfServeRepairNeverGrantsOthers() {
        const QJsonObject args{{"p_workspace_id", workspaceId}};
        // The repair answers false both for a member who did not create the company and for the
        // administrator who did, because the company still has one. The true case is in
        // selfServeRepairRestoresOnlyTheCreator.
        QCOMPARE(b.rpc("ensure_self_serve_company_admin_access", args, member).json(), QJsonValue(false));
        QCOMPARE(b.rpc("ensure_self_serve_company_admin_access", args, admin).json(),
                 QJsonValue(false)); // has an admin
        // Checks the stored role too, so that a false answer cannot hide a promotion.
        QCOMPARE(b.get("/rest/v1/workspace_members?select=company_role&id=eq." + memberRowId, admin)
                     .rows()
                     .first()["company_role"]
                     .toString(),
                 QStringLiteral("user"));
    }

    // Runs last: removal takes the manager's access away, but keeps the row.
    void removedMemberLosesAccess() {
        // The manager gets an assignment first, so that the removal has something to revoke.
        // Before this the manager saw projects through the role alone.
        const Reply assigned = b.send("POST", "/rest/v1/project_assignments",
                                      QJsonObject{{"project_id", projectId},
                                                  {"workspace_id", workspaceId},
                                                  {"member_id", managerRowId},
                                                  {"user_id", managerId}},
                                      admin);
        QCOMPARE(assigned.status, 201);
        const Reply removed = b.send(
            "PATCH", "/rest/v1/workspace_members?id=eq." + managerRowId,
            QJsonObject{{"status", "removed"}, {"can_manage_users", false}, {"can_assign_projects", false}}, admin);
        QCOMPARE(removed.rows().size(), 1);
        // The removal patched only the membership row, so a filled revoked_at here was set by the
        // backend. The row itself stays, as memberships do.
        const Reply revoked = b.get("/rest/v1/project_assignments?select=revoked_at&user_id=eq." + managerId, admin);
        QCOMPARE(revoked.rows().size(), 1);
        QVERIFY(!revoked.rows().first()["revoked_at"].isNull());
        // In readsByRole the same token saw this company's projects and workspace. Now neither the
        // former role nor the revoked assignment may give access.
        QCOMPARE(b.get("/rest/v1/projects?select=id&workspace_id=eq." + workspaceId, manager).rows().size(), 0);
        QCOMPARE(b.get("/rest/v1/workspaces?select=id&id=eq." + workspaceId, manager).rows().size(), 0);
        // The manager still reads their own (removed) membership, and cannot restore it.
        QCOMPARE(b.get("/rest/v1/workspace_members?select=status&id=eq." + managerRowId, manager).rows().size(), 1);
        QVERIFY(b.send("PATCH", "/rest/v1/workspace_members?id=eq." + managerRowId, QJsonObject{{"status", "active"}},
                       manager)
                    .status >= 400);
    }

    void selfServeRepairRestoresOnlyTheCreator() {
        // The other company's creator has lost administrator rights (an older account, say).
        const QString row = b.memberRowOf(outsiderId);
        // Demoted with the service key, because a client is not allowed to remove a company's last
        // administrator, as selfEscalationRefused checks. This leaves the company without one,
        // which is the state the repair is meant for.
        QCOMPARE(b.send("PATCH", "/rest/v1/workspace_members?id=eq." + row,
                        QJsonObject{{"company_role", "user"}, {"role", "member"}}, b.serviceKey)
                     .rows()
                     .size(),
                 1);
        const QJsonObject args{{"p_workspace_id", outsiderWorkspaceId}};
        QCOMPARE(b.rpc("ensure_self_serve_company_admin_access", args, admin).json(),
                 QJsonValue(false)); // not the creator
        // The order of these calls matters. The creator's first call restores the role and answers
        // true; the second finds an administrator again and answers false.
        QCOMPARE(b.rpc("ensure_self_serve_company_admin_access", args, outsider).json(), QJsonValue(true));
        QCOMPARE(b.rpc("ensure_self_serve_company_admin_access", args, outsider).json(), QJsonValue(false)); // once
        const Reply repaired =
            b.get("/rest/v1/workspace_members?select=company_role,status&user_id=eq." + outsiderId, outsider);
        QCOMPARE(repaired.rows().size(), 1);
        QCOMPARE(repaired.rows().first()["company_role"].toString(), QStringLiteral("company_admin"));
    }

    void accountDeletionRules() {
        // The procedure learns who is asking from p_caller, not from the token, which here is the
        // service key. A client able to call it could name anybody, which is why the last check
        // sends the administrator's id with the member's token and expects an error.
        const auto request = [&](const QString &caller, const QString &scope) {
            return b.rpc("app_request_account_deletion",
                         {{"p_caller", caller}, {"p_scope", scope}, {"p_workspace_id", workspaceId}, {"p_note", "  "}},
                         b.serviceKey);
        };
        QCOMPARE(request(memberId, "company_workspace").message(),
                 QStringLiteral("Only a company admin can request deletion of the company workspace."));
        // The first request creates the pending deletion and the second reports it, so the two
        // lines cannot be swapped or run singly. Asking twice is not an error.
        QCOMPARE(request(adminId, "company_workspace").object()["alreadyPending"], QJsonValue(false));
        QCOMPARE(request(adminId, "company_workspace").object()["alreadyPending"], QJsonValue(true));
        // Clients cannot call the function rules themselves.
        QVERIFY(b.rpc("app_request_account_deletion",
                      {{"p_caller", adminId},
                       {"p_scope", "personal_account"},
                       {"p_workspace_id", QJsonValue::Null},
                       {"p_note", QJsonValue::Null}},
                      member)
                    .status >= 400);
    }
};

// The Q_OBJECT class is defined in a .cpp file, so the generated moc code is included after it,
// where the full class is known.
PELLORIN_TEST_GUILESS_MAIN(TestAccessPolicies)
#include "test_access_policies.moc"
