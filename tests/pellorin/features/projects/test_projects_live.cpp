// The projects repository against the test backend: creation and its retry, the creator's
// assignment, the register's status write-back, completion refusals and the verbal sign-off, and
// who may archive and delete.

#include "backend_http.h"

#include "async/wait_for.h"
#include "backend/backend_client.h"
#include "core/backend/client_accounts_backend.h"
#include "model/projects/data/projects_repository.h"

#include <QUuid>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::testing;
using async::waitForTask;

// Runs the repository through signed-in clients against a running test backend, then reads the
// stored rows with the service key to see what really happened. initTestCase has to succeed first:
// it creates one company with an administrator and an invited site manager, and the later tests
// share their ids, the member's token and both clients. Each test creates its own project, so none
// depends on rows left by another. The override map is shared too: what one repository keeps on
// the device can be read by the next one built here.
class TestProjectsLive : public QObject {
    Q_OBJECT

    BackendHttp b;
    QString workspaceId, adminId, memberId;
    QByteArray memberToken;
    // Members of the fixture rather than locals, because repositories built from a reference to
    // them are used in test after test.
    std::unique_ptr<backend::BackendClient> adminClient, memberClient;
    std::shared_ptr<QHash<QString, QString>> stored = std::make_shared<QHash<QString, QString>>();

    // Each client gets a session storage of its own, so signing in as one user cannot replace the
    // session of another. The wait makes the client usable as soon as it is returned.
    std::unique_ptr<backend::BackendClient> signedIn(const QString &email) {
        backend::BackendClientOptions options;
        options.sessionStorage = std::make_shared<backend::MemorySessionStorage>();
        auto client = std::make_unique<backend::BackendClient>(QUrl(b.url), QString::fromUtf8(b.anonKey), options);
        waitForTask(client->auth().signInWithPassword(email, "correct horse"));
        return client;
    }
    std::shared_ptr<ProjectsRepository> repositoryFor(backend::BackendClient &client) {
        // Both functions hold the map through their own shared pointer, so it lives as long as any
        // store that uses it. A missing key answers nullopt, which keeps "nothing kept" apart from
        // a kept empty text.
        DetailOverrideStore store{[s = stored](const QString &key) -> std::optional<QString> {
                                      return s->contains(key) ? std::optional<QString>(s->value(key)) : std::nullopt;
                                  },
                                  [s = stored](const QString &key, const QString &text) { s->insert(key, text); }};
        return std::make_shared<ProjectsRepository>(std::make_shared<ClientAccountsBackend>(client), store);
    }
    // Every call makes a new request id, so two drafts of the same name are two creations. To act
    // out a retry, a test must send the same draft object twice.
    ProjectDraft draft(const QString &name) {
        ProjectDraft d;
        d.requestId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        d.values.workspaceId = workspaceId;
        d.values.projectName = name;
        d.values.clientName = "Acme Homes";
        // A week in the past on purpose: the project is created as Planned although its start has
        // gone by, which gives the register a status to align.
        d.values.projectStartDate = QDate::currentDate().addDays(-7);
        // The half survives only if no step rounds the amount to a whole number, and it has an
        // exact binary form, so comparing doubles for equality is sound.
        d.values.contractValue = 1250000.5;
        return d;
    }
    // The service key is not bound by row-level security, so an empty answer here means the row
    // does not exist, not that the caller may not see it.
    QJsonArray serviceRows(const QString &path) { return b.get(path, b.serviceKey).rows(); }

private Q_SLOTS:
    void initTestCase() {
        PELLORIN_NEED_TEST_BACKEND();
        const QString adminEmail = uniqueEmail("projects.admin");
        const QString memberEmail = uniqueEmail("projects.member");
        QByteArray adminToken;
        // Signing up with a business name gives the administrator a company. Its id is read back
        // below through the administrator's own membership.
        std::tie(adminToken, adminId) =
            b.signUp(adminEmail, {{"full_name", "Ada Admin"}, {"business_name", "Yard Co"}});
        workspaceId = b.get("/rest/v1/workspace_members?select=workspace_id", adminToken)
                          .rows()
                          .first()["workspace_id"]
                          .toString();
        QVERIFY(!workspaceId.isEmpty());
        // The invitation goes out before the member signs up with the same address. The two roles
        // given here are the ones the assignment checks later expect to find copied onto the
        // project.
        const Reply invite = b.rpc("app_send_user_invite",
                                   {{"p_caller", adminId},
                                    {"p_workspace_id", workspaceId},
                                    {"p_email", memberEmail},
                                    {"p_display_name", QJsonValue::Null},
                                    {"p_job_title", QJsonValue::Null},
                                    {"p_contact_phone", QJsonValue::Null},
                                    {"p_company_role", "manager"},
                                    {"p_access_role", "site_manager"}},
                                   b.serviceKey);
        QCOMPARE(invite.status, 200);
        memberId = b.signUp(memberEmail, {{"full_name", "Mo Manager"}}).second;
        // This token, not one from the sign-up, is what the tests that talk to the backend
        // directly send as the member.
        memberToken = b.proveMailbox(memberEmail);
        QVERIFY(!memberToken.isEmpty());
        adminClient = signedIn(adminEmail);
        memberClient = signedIn(memberEmail);
    }

    void creationAssignsTheCreatorAndARetryFindsTheRow() {
        const std::shared_ptr<ProjectsRepository> repository = repositoryFor(*memberClient);
        const ProjectDraft d = draft("Retry Works");
        const Project created = waitForTask(repository->createProject(d));
        QCOMPARE(created.projectName, QStringLiteral("Retry Works"));
        QCOMPARE(created.contractValue, 1250000.5);
        // The same draft carries the same request id, so the backend must hand back the first row
        // instead of adding one.
        const Project again = waitForTask(repository->createProject(d));
        QCOMPARE(again.id, created.id);
        // Counting by request id also finds a duplicate stored under another project id, which
        // comparing the two answers alone could miss.
        QCOMPARE(serviceRows("/rest/v1/projects?select=id&creation_request_id=eq." + d.requestId).size(), 1);
        const QJsonArray assignments = serviceRows(
            "/rest/v1/project_assignments?select=user_id,assignment_scope,can_edit&project_id=eq." + created.id);
        QCOMPARE(assignments.size(), 1);
        QCOMPARE(assignments.first()["user_id"].toString(), memberId);
        QCOMPARE(assignments.first()["assignment_scope"].toString(), QStringLiteral("primary_manager"));
        QVERIFY(assignments.first()["can_edit"].toBool());
    }

    // The backend may have assigned the creator before the creator's own assignment runs (the test
    // backend does so, view-only and revoked, for projects of this name): that row is brought to the
    // rights the creator's membership gives instead of being left as it was.
    void creatorsEarlierAssignmentTakesTheirRights() {
        // Sent directly rather than through the repository, so only the backend's own steps can
        // produce the assignment checked below. The project name selects the case and must stay
        // exactly as it is.
        const Reply created = b.send("POST", "/rest/v1/projects?select=id",
                                     QJsonObject{{"workspace_id", workspaceId},
                                                 {"project_name", "Prior assignment check"},
                                                 {"status", "Planned"}},
                                     memberToken);
        QVERIFY2(created.status == 201, created.body.constData());
        const QString projectId = created.rows().first()["id"].toString();
        const QJsonArray assignments =
            serviceRows("/rest/v1/project_assignments?select=user_id,member_id,assignment_scope,"
                        "assignment_company_role,assignment_role,can_edit,can_assign_users,can_view_commercial,"
                        "can_update_programme,revoked_at&project_id=eq." +
                        projectId);
        // One row, not two: the earlier assignment is changed in place, with no second one beside
        // it.
        QCOMPARE(assignments.size(), 1);
        const QJsonObject row = assignments.first().toObject();
        QCOMPARE(row["user_id"].toString(), memberId);
        QCOMPARE(row["member_id"].toString(), b.memberRowOf(memberId));
        QCOMPARE(row["assignment_scope"].toString(), QStringLiteral("primary_manager"));
        QCOMPARE(row["assignment_company_role"].toString(), QStringLiteral("manager"));
        QCOMPARE(row["assignment_role"].toString(), QStringLiteral("site_manager"));
        // Each right is checked under its own name, which becomes the failure message, so a
        // failure tells which one was left off.
        for (const char *right : {"can_edit", "can_assign_users", "can_view_commercial", "can_update_programme"}) {
            QVERIFY2(row[QLatin1String(right)].toBool(), right);
        }
        // The column has to stay in the select above: a key absent from the answer is undefined in
        // Qt's JSON, not null, and would fail this check.
        QVERIFY(row["revoked_at"].isNull());
        // The creator can work on it at once.
        const Reply renamed = b.send("PATCH", "/rest/v1/projects?select=id&id=eq." + projectId,
                                     QJsonObject{{"project_name", "Prior assignment check 2"}}, memberToken);
        // A good status is not proof of a write, because an update that row-level security filters
        // out also succeeds, on no rows. The name is therefore read back from the stored row.
        QVERIFY2(renamed.status < 300, renamed.body.constData());
        QCOMPARE(
            serviceRows("/rest/v1/projects?select=project_name&id=eq." + projectId).first()["project_name"].toString(),
            QStringLiteral("Prior assignment check 2"));
    }

    // The register loads for a member who may only view a project, without its contract values,
    // and for the commercial member with them; the member's edit of the details leaves them alone.
    void contractValuesReachOnlyTheCommercialMember() {
        // A member of the company whose role gives no project of its own.
        const QString viewerEmail = uniqueEmail("projects.viewer");
        const Reply invite = b.rpc("app_send_user_invite",
                                   {{"p_caller", adminId},
                                    {"p_workspace_id", workspaceId},
                                    {"p_email", viewerEmail},
                                    {"p_display_name", QJsonValue::Null},
                                    {"p_job_title", QJsonValue::Null},
                                    {"p_contact_phone", QJsonValue::Null},
                                    {"p_company_role", "user"},
                                    {"p_access_role", "site_manager"}},
                                   b.serviceKey);
        QVERIFY2(invite.status == 200, invite.body.constData());
        const QString viewerId = b.signUp(viewerEmail, {{"full_name", "Val Viewer"}}).second;
        QVERIFY(!b.proveMailbox(viewerEmail).isEmpty());
        const auto viewerClient = signedIn(viewerEmail);
        // From here "member" is the viewer just invited, not the site manager behind memberClient.
        const std::shared_ptr<ProjectsRepository> admin = repositoryFor(*adminClient);
        const std::shared_ptr<ProjectsRepository> member = repositoryFor(*viewerClient);
        const Project created = waitForTask(admin->createProject(draft("Figures Kept")));
        QCOMPARE(created.contractValue, 1250000.5);
        // Editing is allowed while the commercial view is not. That combination matters: this user
        // can save the project without ever having seen its contract value.
        const Reply assigned = b.send("POST", "/rest/v1/project_assignments",
                                      QJsonObject{{"project_id", created.id},
                                                  {"workspace_id", workspaceId},
                                                  {"member_id", b.memberRowOf(viewerId)},
                                                  {"user_id", viewerId},
                                                  {"assignment_scope", "assigned_user"},
                                                  {"can_view", true},
                                                  {"can_edit", true},
                                                  {"can_view_commercial", false}},
                                      b.serviceKey);
        QVERIFY2(assigned.status == 201, assigned.body.constData());
        // Looks the project up in the whole register as the given repository sees it. No match
        // gives nullopt, so "not listed" differs from "listed without a value".
        auto listed = [&](ProjectsRepository &repository) -> std::optional<Project> {
            for (const Project &p : waitForTask(repository.listProjects(workspaceId))) {
                if (p.id == created.id) {
                    return p;
                }
            }
            return std::nullopt;
        };
        const std::optional<Project> seen = listed(*member);
        QVERIFY(seen);
        QCOMPARE(seen->projectName, QStringLiteral("Figures Kept"));
        QCOMPARE(seen->contractValue, std::nullopt);
        QCOMPARE(listed(*admin)->contractValue, 1250000.5);

        // The copy the viewer holds has no contract value. If saving it wrote that gap back, the
        // stored 1250000.5 would be lost.
        Project edited = waitForTask(member->getProject(created.id));
        QCOMPARE(edited.contractValue, std::nullopt);
        edited.clientName = QStringLiteral("Renamed Client");
        // The changed client name travels in the project itself; the separate update is empty.
        waitForTask(member->updateProject(edited, ProjectUpdate{}));
        // Read as the administrator, since the viewer would see no value whether it was kept or
        // erased.
        const Project after = waitForTask(admin->getProject(created.id));
        QCOMPARE(after.clientName, QStringLiteral("Renamed Client"));
        QCOMPARE(after.contractValue, 1250000.5);
    }

    // The status goes through three stages: Planned in the answer to the creation, active in the
    // list because the start date has passed, and at last Active in the stored row.
    void registerWritesTheAlignedStatusBack() {
        const std::shared_ptr<ProjectsRepository> repository = repositoryFor(*memberClient);
        const Project created = waitForTask(repository->createProject(draft("Started Already")));
        QCOMPARE(created.status, ProjectStatus::planned);
        const QList<Project> listed = waitForTask(repository->listProjects(workspaceId));
        const auto found =
            std::find_if(listed.begin(), listed.end(), [&](const Project &p) { return p.id == created.id; });
        QVERIFY(found != listed.end());
        QCOMPARE(found->status, ProjectStatus::active);
        // The list returns without waiting for the write-back, so the row is polled until the new
        // status arrives.
        QTRY_COMPARE(serviceRows("/rest/v1/projects?select=status&id=eq." + created.id).first()["status"].toString(),
                     QStringLiteral("Active"));
    }

    void completionNeedsItsEvidence() {
        const std::shared_ptr<ProjectsRepository> repository = repositoryFor(*memberClient);
        const Project created = waitForTask(repository->createProject(draft("Not Ready")));
        // Only this exception type passes, so a refusal that reached the caller as a plain backend
        // error would fail the test.
        QVERIFY_THROWS_EXCEPTION(ProjectCompletionException,
                                 waitForTask(repository->updateStatus(created.id, ProjectStatus::completed)));
        // The refused completion must leave the project able to take other status changes.
        waitForTask(repository->updateStatus(created.id, ProjectStatus::onHold));
        QCOMPARE(waitForTask(repository->getProject(created.id)).status, ProjectStatus::onHold);
    }

    void verbalSignoffCompletesOncePerRequest() {
        const std::shared_ptr<ProjectsRepository> repository = repositoryFor(*memberClient);
        const Project created = waitForTask(repository->createProject(draft("Signed Off")));
        // One id for all three calls below, since the point is what the backend does with a
        // repeated request.
        const QString request = QUuid::createUuid().toString(QUuid::WithoutBraces);
        // A refused sign-off must not use up the request id: the next call sends the same one and
        // has to be recorded.
        QVERIFY_THROWS_EXCEPTION(ProjectCompletionException, waitForTask(repository->completeWithVerbalClientSignoff(
                                                                 " A ", "fine", created.id, request)));
        waitForTask(
            repository->completeWithVerbalClientSignoff(" Ann Client ", " All snags closed ", created.id, request));
        // The repeat arrives when the project is already completed. It must succeed quietly and
        // add nothing to the history.
        waitForTask(repository->completeWithVerbalClientSignoff("Ann Client", "All snags closed", created.id, request));
        const QList<CompletionSignoff> history = waitForTask(repository->listCompletionSignoffs(created.id));
        QCOMPARE(history.size(), 1);
        QCOMPARE(history.first().clientName, QStringLiteral("Ann Client"));
        // The name comes from the signed-in account's sign-up details, not from anything passed
        // with the sign-off.
        QCOMPARE(history.first().recordedByName, QStringLiteral("Mo Manager"));
        QVERIFY(history.first().recordedAt.has_value());
        QCOMPARE(waitForTask(repository->getProject(created.id)).status, ProjectStatus::completed);
    }

    void onlyAdministratorsDeleteAndDeletionTakesEverything() {
        const std::shared_ptr<ProjectsRepository> member = repositoryFor(*memberClient);
        const std::shared_ptr<ProjectsRepository> admin = repositoryFor(*adminClient);
        const Project created = waitForTask(member->createProject(draft("Short Lived")));
        // Completing the project first gives it a sign-off row. Without one, the last count below
        // would be zero even if deletion left sign-offs behind.
        waitForTask(member->completeWithVerbalClientSignoff("Ann Client", "All good", created.id,
                                                            QUuid::createUuid().toString(QUuid::WithoutBraces)));
        try {
            waitForTask(member->deleteProject(created.id));
            QFAIL("a manager deleted a project");
        } catch (const AppError &error) {
            QVERIFY2(error.message().contains("Only a company administrator can delete a project."),
                     qPrintable(error.message()));
        }
        // Even the administrator's token may not delete from the table directly; the repository's
        // deletion further down is the way that works.
        const Reply direct = b.send("DELETE", "/rest/v1/projects?id=eq." + created.id, QJsonValue::Undefined,
                                    waitForTask(adminClient->auth().accessToken()).toUtf8(), {});
        QVERIFY(direct.status >= 400);
        waitForTask(admin->deleteProject(created.id));
        // All three counts use the service key, so zero means the rows are gone rather than
        // hidden.
        QCOMPARE(serviceRows("/rest/v1/projects?select=id&id=eq." + created.id).size(), 0);
        QCOMPARE(serviceRows("/rest/v1/project_assignments?select=id&project_id=eq." + created.id).size(), 0);
        QCOMPARE(serviceRows("/rest/v1/project_completion_signoffs?select=id&project_id=eq." + created.id).size(), 0);
    }

    void archivedProjectsLeaveTheRegister() {
        const std::shared_ptr<ProjectsRepository> repository = repositoryFor(*memberClient);
        const Project created = waitForTask(repository->createProject(draft("Put Away")));
        waitForTask(repository->archiveProject(created.id));
        const QList<Project> listed = waitForTask(repository->listProjects(workspaceId));
        QVERIFY(std::none_of(listed.begin(), listed.end(), [&](const Project &p) { return p.id == created.id; }));
        // Archiving only takes the project out of the list: it can still be read by its id and
        // carries the time it was archived.
        QVERIFY(waitForTask(repository->getProject(created.id)).archivedAt.has_value());
    }

    // Row-level security skips the update of a project the caller cannot reach without an error:
    // the archive must fail all the same and leave the project in place.
    void archiveOutOfReachFails() {
        const Project created = waitForTask(repositoryFor(*memberClient)->createProject(draft("Not Yours")));
        const QString strangerEmail = uniqueEmail("projects.stranger");
        // The business name gives the stranger a company of their own, so they are a valid
        // signed-in user with no tie to this project.
        b.signUp(strangerEmail, {{"full_name", "Sid Stranger"}, {"business_name", "Elsewhere Ltd"}});
        const auto stranger = signedIn(strangerEmail);
        try {
            waitForTask(repositoryFor(*stranger)->archiveProject(created.id));
            QFAIL("another company's project was reported archived");
        } catch (const AppError &error) {
            QVERIFY2(error.message().startsWith("The project was not archived."), qPrintable(error.message()));
        }
        const QJsonArray rows = serviceRows("/rest/v1/projects?select=archived_at&id=eq." + created.id);
        // Exactly one row first: the check after it reads the first element, and an empty answer
        // would mean the project had vanished.
        QCOMPARE(rows.size(), 1);
        QVERIFY(rows.first()["archived_at"].isNull());
    }
};

// The Q_OBJECT class is defined in a .cpp file, so its generated moc code has to be included here,
// after the class.
PELLORIN_TEST_MAIN(TestProjectsLive)
#include "test_projects_live.moc"
