// The master programme's delivery-team writes against the test backend: a programme editor names a
// project's person and gives and takes project access in one call, with the audit trail written by
// the database under the editor's own membership; nobody grants themselves; a change refused part-way
// writes nothing. An editor without commercial access may not write an authorisation's statement.

#include "backend_http.h"
#include "live_backend.h"

#include "async/wait_for.h"
#include "backend/errors.h"
#include "core/backend/client_accounts_backend.h"
#include "core/errors/app_error.h"
#include "model/commercial/data/commercial_statement_storage.h"
#include "model/commercial/data/financial_statement_writers.h"
#include "model/members/data/permissions_repository.h"
#include "model/programme/data/master_programme_team_repository.h"

#include <QTest>

#include "fake_commercial_remote.h"
#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::testing;
using async::waitForTask;

namespace {

// "ok", or "code " and the backend's error code, or the AppError's message.
QString teamOutcome(QCoro::Task<> task) {
    // Any other exception type is not caught here and leaves the function, so a fault outside the
    // two expected kinds cannot pass as an outcome text.
    try {
        // The wait happens inside the try block, so what the coroutine throws surfaces here as an
        // ordinary C++ exception.
        waitForTask(std::move(task));
        return QStringLiteral("ok");
    } catch (const backend::PostgrestError &error) {
        return QStringLiteral("code ") + error.code();
    } catch (const AppError &error) {
        return error.message();
    }
}

} // namespace

// The accounts are made once in initTestCase and shared, while each test creates its own project,
// so no test depends on rows another one left. Saves go through a client signed in as the editor
// or the plain member; results are read back with the service key, apart from the assignment lists
// that feed the next plan.
class TestMasterProgrammeTeamLive : public QObject {
    Q_OBJECT

    BackendHttp b;
    // The emails are kept because liveClient signs in by email.
    QString workspaceId, editorEmail, memberEmail;
    // These copies hold what joined() was given. The later patch of the editor's row to
    // senior_manager is not copied back, so editor.accessRole stays siteManager here.
    WorkspaceMember editor, sal, quinn;

    // The role argument only fills the returned struct. The account itself is joined with the
    // fixed text "user", so passing another role here does not change the database row.
    WorkspaceMember joined(const QString &callerId, const QString &email, const QString &name, AccessRole role) {
        const auto [token, userId] = b.join(callerId, workspaceId, email, name, "user");
        WorkspaceMember member;
        // Assignment and audit rows refer to people by membership row, not by user account, so
        // memberName can only match them if this id is the member row's.
        member.id = b.memberRowOf(userId);
        member.userId = userId;
        member.workspaceId = workspaceId;
        member.storedDisplayName = name;
        member.accessRole = role;
        return member;
    }

    // The project is inserted with the service key, so the rights of the person under test play no
    // part in the setup. Quinn is named as quantity surveyor but gets no assignment: the name and
    // the access are separate things in these tests.
    Project newProject(const QString &name) {
        // Asking for the representation makes the backend answer with the inserted row, which is
        // the only source of the new project's id.
        const Reply p = b.send("POST", "/rest/v1/projects",
                               QJsonObject{{"workspace_id", workspaceId},
                                           {"project_name", name},
                                           {"status", "Active"},
                                           {"project_visibility", "delivery"},
                                           {"quantity_surveyor_name", "Quinn Shaw"}},
                               b.serviceKey, "return=representation");
        // A failed insert gives a Project with an empty id. Callers must check the id before going
        // on, as each test here does with QVERIFY.
        if (p.status >= 300) {
            qWarning() << p.body;
            return {};
        }
        Project project;
        project.id = p.rows().first().toObject().value("id").toString();
        project.workspaceId = workspaceId;
        project.projectName = name;
        project.quantitySurveyorName = QStringLiteral("Quinn Shaw");
        return project;
    }

    // The project's assignments and audit rows as lines, and its quantity surveyor, read as the service.
    QStringList stored(const QString &projectId) {
        // The order is fixed: the qs line, then assignments by creation, then audit rows. Whole
        // lists can therefore be compared with QCOMPARE, and the last line is an audit row
        // whenever there is one.
        QStringList lines;
        const QJsonObject project =
            b.get("/rest/v1/projects?select=quantity_surveyor_name,quantity_surveyor_phone&id=eq." + projectId,
                  b.serviceKey)
                .rows()
                .first()
                .toObject();
        // The space is added even when no phone is stored, so a new project's line is "qs Quinn
        // Shaw " with a trailing space.
        lines << "qs " + project.value("quantity_surveyor_name").toString() + " " +
                     project.value("quantity_surveyor_phone").toString();
        // The query has no filter on revoked_at, so revoked assignments are listed too and are
        // told apart by the suffix added below. Holding the array in the loop's own variable keeps
        // it alive while its rows are read.
        for (const auto assignments =
                 b.get("/rest/v1/project_assignments?select=id,member_id,assignment_scope,assignment_role,"
                       "assigned_by_member_id,revoked_at&project_id=eq." +
                           projectId + "&order=created_at",
                       b.serviceKey)
                     .rows();
             const QJsonValue &value : assignments) {
            const QJsonObject row = value.toObject();
            lines << "assignment " + memberName(row.value("member_id").toString()) + " " +
                         row.value("assignment_scope").toString() + "/" + row.value("assignment_role").toString() +
                         " by " + memberName(row.value("assigned_by_member_id").toString()) +
                         (row.value("revoked_at").isNull() ? QString() : QStringLiteral(" revoked"));
        }
        // Rows with the same created_at fall back to the action in alphabetical order, so
        // "created" comes before "updated" whatever order the changes were sent in.
        for (const auto auditRows =
                 b.get("/rest/v1/"
                       "project_assignment_audit?select=project_assignment_id,member_id,action,assignment_scope,"
                       "changed_by_member_id,notes&project_id=eq." +
                           projectId + "&order=created_at,action",
                       b.serviceKey)
                     .rows();
             const QJsonValue &value : auditRows) {
            const QJsonObject row = value.toObject();
            // The suffix marks an audit row that points at no assignment, so a lost link shows up
            // in a comparison.
            lines << "audit " + row.value("action").toString() + " " + memberName(row.value("member_id").toString()) +
                         " " + row.value("assignment_scope").toString() + " by " +
                         memberName(row.value("changed_by_member_id").toString()) +
                         (row.value("project_assignment_id").isNull() ? QStringLiteral(" (no row)") : QString());
        }
        return lines;
    }
    // An id outside the three known members is returned as it is, so an unexpected person is
    // visible in a failed comparison. A JSON null arrives as an empty string and reads "nobody".
    QString memberName(const QString &memberId) const {
        for (const WorkspaceMember *member : {&editor, &sal, &quinn}) {
            if (member->id == memberId) {
                return member->displayName();
            }
        }
        return memberId.isEmpty() ? QStringLiteral("nobody") : memberId;
    }

    // This reads through the given client, not the service key, so the plans built from it start
    // from what the signed-in person is shown.
    QList<ProjectAssignment> liveAssignments(backend::BackendClient &client, const QString &projectId) {
        auto permissions = std::make_shared<PermissionsRepository>(std::make_shared<ClientAccountsBackend>(client));
        return waitForTask(permissions->listProjectAssignments(projectId));
    }
    // The returned pointer is a temporary in the callers' expressions. It lives until the whole
    // expression ends, and teamOutcome waits inside that expression, so the repository outlasts
    // the task it started.
    std::shared_ptr<MasterProgrammeTeamRepository> teamFor(backend::BackendClient &client) {
        return std::make_shared<MasterProgrammeTeamRepository>(std::make_shared<ClientAccountsBackend>(client));
    }

private Q_SLOTS:
    void initTestCase() {
        PELLORIN_NEED_TEST_BACKEND();
        const auto [admin, adminId] =
            b.signUp(uniqueEmail("mpt.admin"), {{"full_name", "Ada Admin"}, {"business_name", "Team Build"}});
        QVERIFY(!admin.isEmpty());
        workspaceId = b.workspaceOf(admin);
        editorEmail = uniqueEmail("mpt.editor");
        memberEmail = uniqueEmail("mpt.member");
        editor = joined(adminId, editorEmail, "Eve Editor", AccessRole::siteManager);
        sal = joined(adminId, uniqueEmail("mpt.sal"), "Sal Senior", AccessRole::accountManager);
        quinn = joined(adminId, uniqueEmail("mpt.quinn"), "Quinn Shaw", AccessRole::qs);
        // The result is dropped because only Mel's email is needed later, to sign in.
        joined(adminId, memberEmail, "Mel Member", AccessRole::siteManager);
        // An empty id would also mislead memberName: it would match an empty member_id and print
        // this person's name where "nobody" belongs.
        for (const WorkspaceMember *member : {&editor, &sal, &quinn}) {
            QVERIFY(!member->id.isEmpty());
        }
        // The editor edits the master programme by the programme flag alone; as a senior manager they
        // see the company's projects without being assigned to them.
        const Reply flag =
            b.send("PATCH", "/rest/v1/workspace_members?id=eq." + editor.id,
                   QJsonObject{{"can_manage_programme", true}, {"access_role", "senior_manager"}}, admin);
        // Without this patch the editor would have joined on the same terms as Mel, whose save
        // aPlainMemberIsRefused expects to fail with 42501, so the setup stops here if it did not
        // take.
        QVERIFY2(flag.status < 300, flag.body.constData());
    }

    // A programme editor makes Sal the primary manager and names a QS in one call; the former primary
    // (Quinn, the QS by name) keeps QS access; then TBC takes Sal's management away.
    void anEditorAllocatesAndMarksTbc() {
        const Project project = newProject("Mill Lane");
        QVERIFY(!project.id.isEmpty());
        auto client = liveClient(editorEmail);
        const QList<WorkspaceMember> staff{editor, sal, quinn};
        // Quinn was the primary manager before.
        QList<TeamAccessChange> first = primaryManagerChanges(project, quinn, {}, staff);
        QCOMPARE(teamOutcome(teamFor(*client)->saveTeam(project.id, std::nullopt, first)), QStringLiteral("ok"));

        // The second plan is made from the rows as the database now holds them, not from the first
        // list of changes.
        const QList<ProjectAssignment> live = liveAssignments(*client, project.id);
        QCOMPARE(live.size(), 1);
        // Two changes result: a new row for Sal, and Quinn's existing row moved from
        // primary_manager to assigned_user/qs.
        QList<TeamAccessChange> changes = primaryManagerChanges(project, sal, live, staff);
        // Outer spaces are trimmed on the way in: " 0200 " shows as "0200" in the qs line below.
        TeamContactChange contact{ProjectStaffRole::quantitySurveyor, QStringLiteral("Quinn Shaw"),
                                  QStringLiteral(" 0200 "), QStringLiteral("  ")};
        QCOMPARE(teamOutcome(teamFor(*client)->saveTeam(project.id, contact, changes)), QStringLiteral("ok"));
        // Quinn has one assignment line but two audit lines, because the move down to QS updates
        // the same row instead of revoking it and adding another.
        QCOMPARE(stored(project.id),
                 QStringList({"qs Quinn Shaw 0200", "assignment Quinn Shaw assigned_user/qs by Eve Editor",
                              "assignment Sal Senior primary_manager/account_manager by Eve Editor",
                              "audit created Quinn Shaw primary_manager by Eve Editor",
                              "audit created Sal Senior primary_manager by Eve Editor",
                              "audit updated Quinn Shaw assigned_user by Eve Editor"}));

        const QList<ProjectAssignment> after = liveAssignments(*client, project.id);
        QCOMPARE(
            teamOutcome(teamFor(*client)->saveTeam(project.id, std::nullopt, managerMarkedTbcChanges(project, after))),
            QStringLiteral("ok"));
        // Revoking sets a date and keeps the row, so Sal's line is still listed, now with its
        // suffix.
        const QStringList lines = stored(project.id);
        QVERIFY2(lines.contains("assignment Sal Senior primary_manager/account_manager by Eve Editor revoked"),
                 qPrintable(lines.join('\n')));
        QCOMPARE(lines.last(), QStringLiteral("audit revoked Sal Senior primary_manager by Eve Editor"));
        QVERIFY(lines.contains("assignment Quinn Shaw assigned_user/qs by Eve Editor"));
    }

    // Each list is refused at its last change; the project and its access stay as they were.
    void aChangeRefusedPartWayWritesNothing_data() {
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("outcome");
        // In PostgreSQL 42501 is the code for insufficient privilege, and 40001 in the next row is
        // the one for a serialization failure.
        QTest::newRow("the editor granting themselves") << "self"
                                                        << "code 42501";
        QTest::newRow("access revoked since it was read") << "stale"
                                                          << "code 40001";
    }
    void aChangeRefusedPartWayWritesNothing() {
        QFETCH(QString, refusal);
        const Project project = newProject("Quay Street");
        QVERIFY(!project.id.isEmpty());
        auto client = liveClient(editorEmail);
        const QList<WorkspaceMember> staff{editor, sal, quinn};
        // Quinn is given access first, so there is an existing row for the stale case to revoke
        // and for the final comparison to protect.
        QCOMPARE(teamOutcome(teamFor(*client)->saveTeam(
                     project.id, std::nullopt,
                     staffDashboardAccessChanges(quinn, project, ProjectStaffRole::quantitySurveyor, {}))),
                 QStringLiteral("ok"));
        // In the stale case this list is the outdated reading: it is taken before the direct
        // revoke and used for the plan after it.
        const QList<ProjectAssignment> live = liveAssignments(*client, project.id);
        QCOMPARE(live.size(), 1);
        const QStringList before = stored(project.id);

        // Sal's grant is acceptable by itself and goes first. If changes were saved one by one, it
        // would remain as an extra assignment and audit line.
        QList<TeamAccessChange> changes =
            staffDashboardAccessChanges(sal, project, ProjectStaffRole::projectManager, {});
        if (refusal == "self") {
            changes << staffDashboardAccessChanges(editor, project, ProjectStaffRole::siteManager, {});
        } else {
            // Quinn's row goes behind the plan's back.
            const Reply revoke = b.send("PATCH", "/rest/v1/project_assignments?id=eq." + live.first().id,
                                        QJsonObject{{"revoked_at", "2026-01-01T00:00:00Z"}}, b.serviceKey);
            QVERIFY2(revoke.status < 300, revoke.body.constData());
            // The plan still takes Quinn's access as live, because it is built from the list read
            // before the revoke.
            changes << formerStaffAccessChanges(QStringLiteral("Quinn Shaw"), staff, std::nullopt, Project(project),
                                                ProjectStaffRole::quantitySurveyor, live);
        }
        // Exactly two changes are needed, one good and one refused; with the refused one alone the
        // test would show nothing about undoing earlier work.
        QCOMPARE(changes.size(), 2);
        // The direct revoke has itself changed Quinn's row, so the stale case needs a fresh
        // snapshot; the one in "before" would differ even if the save wrote nothing.
        const QStringList expected = refusal == "self" ? before : stored(project.id);
        // The new name differs from Quinn Shaw, so the qs line would also give away a contact
        // written ahead of the refused access change.
        const TeamContactChange contact{ProjectStaffRole::quantitySurveyor, QStringLiteral("Nia New"),
                                        QStringLiteral("0300"), std::nullopt};
        QTEST(teamOutcome(teamFor(*client)->saveTeam(project.id, contact, changes)), "outcome");
        QCOMPARE(stored(project.id), expected);
    }

    // The purchase-order pill writes the statement before the project: for an editor without
    // commercial access the commercial document refuses it, and nothing is written.
    void anEditorWithoutCommercialAccessIsRefusedTheStatement() {
        const Project project = newProject("Dock Road");
        QVERIFY(!project.id.isEmpty());
        auto client = liveClient(editorEmail);
        CommercialMemoryStore memory;
        const auto storage = std::make_shared<CommercialStatementStorage>(
            std::make_shared<ClientCommercialStatementsRemote>(*client), memory.store());
        ProjectFinancialStatement statement;
        statement.id = QStringLiteral("main-works");
        statement.name = QStringLiteral("Main works");
        statement.authorisedValue = 40000;
        statement.source = QStringLiteral("po");
        // The test accepts any standard exception as the refusal and does not pin its type or
        // text. The row count below is what shows that nothing reached the table.
        bool refused = false;
        try {
            waitForTask(upsertMasterProgrammeFinancialStatement(storage, project.id, statement));
        } catch (const std::exception &) {
            refused = true;
        }
        QVERIFY(refused);
        // The count is read with the service key, since an editor without commercial access might
        // be shown no rows even if one had been written.
        QCOMPARE(b.get("/rest/v1/commercial_statements?select=project_id&project_id=eq." + project.id, b.serviceKey)
                     .rows()
                     .size(),
                 0);
    }

    // A member who does not edit the master programme writes nothing, even their own project's team.
    void aPlainMemberIsRefused() {
        const Project project = newProject("Harbour Yard");
        QVERIFY(!project.id.isEmpty());
        // With no assignments yet, this snapshot is just the qs line, so any grant or new name
        // would change it.
        const QStringList before = stored(project.id);
        auto client = liveClient(memberEmail);
        // The call carries both a contact and a grant, so the unchanged snapshot covers both
        // halves of the save.
        const TeamContactChange contact{ProjectStaffRole::quantitySurveyor, QStringLiteral("Nia New"), std::nullopt,
                                        std::nullopt};
        QCOMPARE(
            teamOutcome(teamFor(*client)->saveTeam(
                project.id, contact, staffDashboardAccessChanges(sal, project, ProjectStaffRole::siteManager, {}))),
            QStringLiteral("code 42501"));
        QCOMPARE(stored(project.id), before);
    }
};

PELLORIN_TEST_MAIN(TestMasterProgrammeTeamLive)
#include "test_master_programme_team_live.moc"
