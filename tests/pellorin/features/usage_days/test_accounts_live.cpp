// The account repositories through the real backend client against the test backend: a user signs
// up, gets a workspace and a membership, and works with the team through the repositories.

#include "async/wait_for.h"
#include "backend/backend_client.h"
#include "core/backend/client_accounts_backend.h"
#include "core/errors/app_error.h"
#include "model/members/data/auth_repository.h"
#include "model/members/data/permissions_providers.h"
#include "model/members/data/permissions_repository.h"
#include "core/session/workspace_repository.h"
#include "live_backend.h"

#include <QtTest>

#include "test_registry.h"

using namespace pellorin;
using pellorin::async::waitForTask;
using namespace pellorin::testing;

// The slots run in the order they are declared and build on each other. The first signs up and
// leaves the client signed in, the next ones work in that workspace, and the deletion slot signs
// out. The last slot signs in again with the same address through another client, so a slot can't
// be moved or run alone without its predecessors.
class TestAccountsLive : public QObject {
    Q_OBJECT

    std::unique_ptr<backend::BackendClient> client;
    // Shared by the repositories that the slots create, so a new repository finds the session left
    // by an earlier slot. It is declared after the client it is built from and therefore released
    // before it.
    std::shared_ptr<ClientAccountsBackend> accounts;
    QString email;

    // Turns the outcome into text that can be compared: an empty string when the invitation went
    // through, the message when it was refused. Exceptions other than AppError are not caught and
    // fail the slot.
    QString messageOf(QCoro::Task<InvitationSendResult> task) {
        try {
            waitForTask(std::move(task));
        } catch (const AppError &e) {
            return e.message();
        }
        return {};
    }

private Q_SLOTS:
    void initTestCase() {
        PELLORIN_NEED_TEST_BACKEND();
        client = liveClient();
        accounts = std::make_shared<ClientAccountsBackend>(*client);
        // Made once and kept, because later slots compare against this address and sign in with
        // it.
        email = uniqueEmail("lee");
    }

    void signUpGivesWorkspaceAndMembership() {
        AuthRepository auth(accounts,
                            {"http://localhost:3000/terms", QString(64, 'a'), "http://localhost:3000/privacy"},
                            "http://localhost:3000");
        // This call differs from the next one in its first argument only. The same address signs
        // up right afterwards, so the refused attempt has not used it up.
        QVERIFY_THROWS_EXCEPTION(AppError,
                                 waitForTask(auth.signUp(false, "Live Co", email, "Lee Live", testPassword, "0700")));
        waitForTask(auth.signUp(true, "Live Co", email, "Lee Live", testPassword, "0700"));
        QVERIFY(auth.currentUser());

        // Nothing here creates a workspace explicitly: signing up with a company name must already
        // have made it.
        const auto workspaces = std::make_shared<WorkspaceRepository>(accounts);
        const auto workspace = waitForTask(workspaces->activeWorkspace());
        QVERIFY(workspace);
        QCOMPARE(workspace->name, QStringLiteral("Live Co"));
        // createdBy is optional, and QCOMPARE needs the same type on both sides, so the user's id
        // is wrapped.
        QCOMPARE(workspace->createdBy, std::optional<QString>(auth.currentUser()->id));
        // Being admin of one's own company, as checked below, does not make the user a platform
        // admin.
        QCOMPARE(waitForTask(workspaces->isPlatformAdmin()), false);

        const auto permissions =
            std::make_shared<PermissionsRepository>(accounts, QString(), QUrl("http://localhost:3000/team-access"));
        const auto me = waitForTask(permissions->currentMember(workspace->id));
        QVERIFY(me && me->isCompanyAdmin() && me->isActive());
        const auto members = waitForTask(permissions->listWorkspaceMembers(workspace->id));
        // The person who signed up is the first and so far the sole member.
        QCOMPARE(members.size(), 1);
        QCOMPARE(members.first().profileFullName, std::optional<QString>("Lee Live"));
    }

    void invitationsThroughTheFunction() {
        const auto workspace = waitForTask(std::make_shared<WorkspaceRepository>(accounts)->activeWorkspace());
        // The third argument is the manager's page address, which the invitation link is based on.
        // Further down a file address is passed in its place to get the refusal.
        const auto permissions =
            std::make_shared<PermissionsRepository>(accounts, QString(), QUrl("http://localhost:3000/team-access"));
        members::InvitationDraft draft;
        draft.workspaceId = workspace->id;
        // Outer spaces and capitals are there on purpose, as an address might be typed. Eight hex
        // digits of a new UUID keep the address from meeting a pending invitation of an earlier
        // run.
        draft.email = " Jo_Ann." + QUuid::createUuid().toString(QUuid::Id128).left(8) + "@Live.example ";
        draft.displayName = "Jo Ann";
        draft.contactPhone = "0700 123";
        draft.accessRole = AccessRole::qs;
        QCOMPARE(messageOf(permissions->createWorkspaceInvitation(draft)), QString());
        // A second pending invitation for the address is refused with the database's own words.
        QCOMPARE(messageOf(permissions->createWorkspaceInvitation(draft)),
                 QStringLiteral("That email already has a pending invitation for this company team."));
        // A manager's address outside the web application is refused by the function.
        const auto fromFile =
            std::make_shared<PermissionsRepository>(accounts, QString(), QUrl("file:///opt/pellorin/index.html"));
        // The draft is still the duplicate one, yet the message is about the link. The link is
        // therefore checked before the pending invitation is noticed.
        QCOMPARE(messageOf(fromFile->createWorkspaceInvitation(draft)),
                 QStringLiteral("The invitation link must lead to the Pellorin web application."));

        auto invitations = waitForTask(permissions->listWorkspaceInvitations(workspace->id));
        // Three calls were made with this draft and one row exists, so the two refusals left
        // nothing behind.
        QCOMPARE(invitations.size(), 1);
        QVERIFY(invitations.first().isPending());
        QCOMPARE(invitations.first().displayLabel(), QStringLiteral("Jo Ann"));
        waitForTask(permissions->cancelWorkspaceInvitation(invitations.first().id));
        invitations = waitForTask(permissions->listWorkspaceInvitations(workspace->id));
        // Cancelling changes the status and keeps the row, so the list must still have a first
        // element here.
        QCOMPARE(invitations.first().status, QStringLiteral("cancelled"));
    }

    // Renames the member and changes the phone number, then reads a project that named this person
    // as its manager. The project must have the new name, phone and address afterwards.
    void memberEditCopiesContactsOntoProjects() {
        const auto workspace = waitForTask(std::make_shared<WorkspaceRepository>(accounts)->activeWorkspace());
        const auto permissions = std::make_shared<PermissionsRepository>(accounts);
        const auto me = *waitForTask(permissions->currentMember(workspace->id));
        // The project is written directly through the client, with the manager's name as its one
        // tie to the member. Phone and address are left unset, so the values read later must come
        // from the member edit.
        auto insert = client->from("projects");
        insert.insert(QJsonObject{
            {"workspace_id", workspace->id}, {"project_name", "Quay"}, {"project_manager_name", "Lee Live"}});
        waitForTask(insert.execute());

        members::MemberEdit edit;
        edit.memberId = me.id;
        edit.workspaceId = workspace->id;
        edit.companyRole = CompanyRole::companyAdmin;
        edit.accessRole = AccessRole::director;
        edit.canAssignProjects = true;
        edit.canManageUsers = true;
        edit.email = email;
        // Stored without the outer spaces: " 0711 " is expected as "0711" on the project.
        edit.contactPhone = " 0711 ";
        edit.displayName = "Lee Lively";
        // The project still says "Lee Live" when the edit is saved, so the name before the edit is
        // needed to find it.
        edit.previousDisplayName = me.displayName();
        edit.legacyRole = "owner";
        waitForTask(permissions->updateWorkspaceMember(edit));

        auto read = client->from("projects");
        read.select("project_manager_name,project_manager_phone,project_manager_email").eq("project_name", "Quay");
        const QJsonObject project = waitForTask(read.single());
        QCOMPARE(project["project_manager_name"].toString(), QStringLiteral("Lee Lively"));
        QCOMPARE(project["project_manager_phone"].toString(), QStringLiteral("0711"));
        QCOMPARE(project["project_manager_email"].toString(), email);
    }

    void accountDeletionRequest() {
        // No terms or privacy details are given, since this slot does not sign anybody up.
        AuthRepository auth(accounts, {}, "http://localhost:3000");
        const auto workspace = waitForTask(std::make_shared<WorkspaceRepository>(accounts)->activeWorkspace());
        // The first request returns false and the repeated one true, so the two calls must stay in
        // this order. The note has outer spaces and may be left out, as in the second call.
        QCOMPARE(waitForTask(auth.requestAccountDeletion(workspace->id, true, QString("  moving on "))), false);
        QCOMPARE(waitForTask(auth.requestAccountDeletion(workspace->id, true)), true);
        // Signing out has to come after the requests, which are made for the signed-in user.
        // Afterwards the same backend must give no workspace.
        waitForTask(auth.signOut());
        QVERIFY(!auth.currentUser());
        QVERIFY(!waitForTask(std::make_shared<WorkspaceRepository>(accounts)->activeWorkspace()));
    }

    // The app's providers follow the process's client: signing in chooses the workspace, signing
    // out clears it.
    void providersFollowTheSession() {
        // This is the client that the app's providers use, not the fixture's own one, which the
        // slot before has signed out.
        backend::BackendClient *app = liveProcessClient();
        {
            // The inner block destroys the container, and its listener with it, before the
            // process's client is ended below.
            state::ProviderContainer container;
            // The callback does nothing; it gives the provider a subscriber for as long as the
            // container lives.
            container.listen(activeWorkspaceProvider, [](const state::AsyncValue<std::optional<Workspace>> &) {});
            QCOMPARE(waitForTask(container.future(activeWorkspaceProvider)), std::nullopt);
            waitForTask(app->auth().signInWithPassword(email, testPassword));
            // Reads the current state without waiting. No value, or a value without a workspace,
            // gives an empty name, so the same helper serves both the sign-in and the sign-out
            // check.
            const auto workspaceName = [&] {
                const auto value = container.read(activeWorkspaceProvider);
                const auto *w = value.valuePtr();
                return w && *w ? (*w)->name : QString();
            };
            // The change of session reaches the provider through the event loop, so the name is
            // polled for up to five seconds and not compared once.
            QTRY_COMPARE_WITH_TIMEOUT(workspaceName(), QStringLiteral("Live Co"), 5000);
            const auto member = waitForTask(container.future(currentWorkspaceMemberProvider));
            QVERIFY(member && member->isCompanyAdmin());
            waitForTask(app->auth().signOut());
            QTRY_COMPARE_WITH_TIMEOUT(workspaceName(), QString(), 5000);
        }
        pellorin::testing::endProcessClient();
    }
};

PELLORIN_TEST_GUILESS_MAIN(TestAccountsLive)
#include "test_accounts_live.moc"
