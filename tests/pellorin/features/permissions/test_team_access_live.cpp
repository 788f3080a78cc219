// The team access page against the test backend: an administrator invites a colleague through the
// page, the colleague joins from the mailed link, and the administrator edits them through the
// page's editor; the change is stored.

#include "async/wait_for.h"
#include "backend/backend_client.h"
#include "core/errors/app_error.h"
#include "model/members/data/auth_repository.h"
#include "model/members/data/permissions_providers.h"
#include "features/permissions/presentation/invitations_panel.h"
#include "features/permissions/presentation/invite_panel.h"
#include "features/permissions/presentation/member_editor_dialog.h"
#include "features/permissions/presentation/members_panel.h"
#include "features/permissions/presentation/team_access_page.h"
#include "backend_http.h"
#include "live_backend.h"
#include "shared/sync/background_sync.h"
#include "state/provider_scope.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QRegularExpression>
#include <QUuid>

#include "composed_app.h"
#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::permissions;
using namespace pellorin::permissions::detail;
using pellorin::async::waitForTask;
using namespace pellorin::testing;

namespace {

// Gives the first row with that name, or -1 when there is none. A null panel also gives -1,
// because the loop condition tests it, so callers can poll while the page has no members panel.
int rowOf(MembersPanel *panel, const QString &name) {
    for (int i = 0; panel && i < panel->rowCount(); ++i) {
        if (panel->rowName(i) == name)
            return i;
    }
    return -1;
}

} // namespace

// The first test drives the real widgets through the process-wide client. The second leaves that
// client alone and signs in separate users of its own, so neither depends on data left by the
// other.
class TestTeamAccessLive : public QObject {
    Q_OBJECT

    backend::BackendClient *client = nullptr;
    std::shared_ptr<ClientAccountsBackend> accounts;

private Q_SLOTS:
    void initTestCase() {
        PELLORIN_NEED_TEST_BACKEND();
        client = liveProcessClient(); // the page's providers reach the backend through it
        accounts = std::make_shared<ClientAccountsBackend>(*client);
    }
    void cleanupTestCase() {
        // Qt also calls this when initTestCase ended early, in which case client is still null.
        if (client)
            pellorin::testing::endProcessClient();
    }

    void inviteJoinAndEdit() {
        AuthRepository auth(accounts,
                            {"http://localhost:3000/terms", QString(64, 'a'), "http://localhost:3000/privacy"},
                            "http://localhost:3000");
        // Signing up goes through the same accounts object as the process client, so the page
        // below acts as this new administrator. A new company has one member, which is why the
        // page is expected to show one row and the role "Admin".
        waitForTask(auth.signUp(true, "Team Co", uniqueEmail("boss"), "Bea Boss", testPassword, "0700 1"));

        // Declared before the host widget so that it is destroyed after it: the widgets use the
        // container for as long as they live. The override is also in place before the page exists
        // and can read the provider.
        testing::AppContainer container;
        // Invitation links lead to the test backend's web address.
        container.overrideProvider(permissionsRepositoryProvider,
                                   state::Provider<std::shared_ptr<PermissionsRepository>>(
                                       [](state::Ref &ref) {
                                           return std::make_shared<PermissionsRepository>(
                                               ref.watch(accountsBackendProvider), QString(),
                                               QUrl("http://localhost:3000/team-access"),
                                               PermissionsRepository::currentMemberLimit, membersChanged.notifier(ref));
                                       },
                                       state::Lifetime::KeepAlive));
        QWidget host;
        // Attached before the page is created as the host's child, so the page has a container to
        // read from the start.
        state::attachProviderContainer(&host, &container);
        host.resize(1300, 1000);
        auto *page = new TeamAccessPage(&host);
        page->resize(host.size());
        host.show();
        QTRY_VERIFY_WITH_TIMEOUT(page->showsBody(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(page->membersPanel(), 10000);
        QCOMPARE(page->membersPanel()->rowCount(), 1);
        QCOMPARE(page->overviewRoleLabel(), QStringLiteral("Admin"));

        // The invitation, typed as a person would.
        const QString colleague = uniqueEmail("cal");
        InvitePanel *invite = page->invitePanel();
        QTest::keyClicks(invite->nameField(), "Cal Colleague");
        // Typed in capitals with a trailing space. The editor and the stored row are later
        // compared with the plain address, so it has to be normalised on the way.
        QTest::keyClicks(invite->emailField(), colleague.toUpper() + " ");
        QTest::keyClicks(invite->phoneField(), "0700 222");
        QTest::keyClicks(invite->jobTitleField(), "Senior");
        invite->functionBox(TeamSpecialism::quantitySurveyor)->click();
        QTest::mouseClick(invite->saveButton(), Qt::LeftButton);
        // The click only starts the send; the message is read once it has ended, so a failure
        // shows its own text in the output.
        QTRY_VERIFY_WITH_TIMEOUT(!page->isSending(), 15000);
        QVERIFY2(page->lastMessage().value_or(QString()).startsWith("Invitation email sent."),
                 qPrintable(page->lastMessage().value_or("no message")));
        QTRY_VERIFY_WITH_TIMEOUT(page->invitationsPanel() && page->invitationsPanel()->rowCount() == 1, 10000);
        QCOMPARE(page->invitationsPanel()->rowLabel(0), QStringLiteral("Cal Colleague"));

        // The colleague follows the mailed link and joins the company.
        const QString mail = TestBackend::lastMailTo(colleague);
        QVERIFY2(!mail.isEmpty(), "no invitation mail in the outbox");
        // The pattern takes the address up to the next white space. If nothing matches, link is
        // empty and the check below fails before any request is made.
        const QString link = QRegularExpression("(http\\S+/auth/v1/verify\\S+)").match(mail).captured(1);
        QVERIFY(link.contains("type=invite"));
        QNetworkAccessManager network;
        QNetworkRequest request{QUrl(link)};
        // Following the redirect would lead to the web address, where nothing needs to be running,
        // and would hide the 303. The request to the verify link is itself what makes the
        // colleague a member.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        QNetworkReply *reply = network.get(request);
        QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 10000);
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 303);
        reply->deleteLater();

        // A manual refresh shows them; the administrator edits them through the editor.
        state::setState(container, manualRefreshPulseProvider, 1);
        QTRY_VERIFY_WITH_TIMEOUT(rowOf(page->membersPanel(), "Cal Colleague") >= 0, 10000);
        // The index holds only while the list stays as it is, so the row is looked up again by
        // name after the save.
        const int row = rowOf(page->membersPanel(), "Cal Colleague");
        QVERIFY(page->membersPanel()->rowDetails(row).contains("User \u00B7 Senior \u2022 Quantity Surveyor"));
        QTest::mouseClick(page->membersPanel()->editButton(row), Qt::LeftButton);
        // The dialog is a child of the page, so it can be found from there once the click has
        // opened it.
        QTRY_VERIFY(page->findChild<MemberEditorDialog *>());
        auto *editor = page->findChild<MemberEditorDialog *>();
        QCOMPARE(editor->emailField()->text(), colleague);
        QVERIFY(editor->functionChip(TeamSpecialism::quantitySurveyor)->isChecked());
        // setText replaces the old value, whereas simulated typing would add to what the field
        // already holds.
        editor->phoneField()->setText("0799 333");
        editor->jobTitleField()->setText("Lead");
        editor->roleBox()->setCurrentIndex(1); // Manager
        QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(page->lastMessage(), std::optional<QString>("Team member updated."), 15000);

        const auto workspace = waitForTask(container.future(activeWorkspaceProvider));
        // A new repository reads the rows back from the backend, so the checks do not rely on what
        // the page holds in memory.
        const auto permissions = std::make_shared<PermissionsRepository>(accounts);
        const auto stored = waitForTask(permissions->listWorkspaceMembers(workspace->id));
        const auto cal = std::find_if(stored.begin(), stored.end(),
                                      [&](const WorkspaceMember &m) { return m.invitedEmail == colleague; });
        QVERIFY(cal != stored.end());
        QCOMPARE(cal->contactPhone, std::optional<QString>("0799 333"));
        // Only "Lead" was entered; the function ticked at invitation time must survive the edit
        // and be joined on again.
        QCOMPARE(cal->jobTitle, std::optional<QString>("Lead \u2022 Quantity Surveyor"));
        QCOMPARE(cal->companyRole, CompanyRole::manager);
        // Company role and access role are separate: choosing Manager changes the first, while the
        // surveyor function still gives qs.
        QCOMPARE(cal->accessRole, AccessRole::qs);
        QVERIFY(cal->canAssignProjects);
        // The panel is fetched anew on each poll and may be missing during a reload, hence the
        // null test before its rows are read.
        QTRY_VERIFY_WITH_TIMEOUT(
            page->membersPanel() &&
                page->membersPanel()->rowDetails(rowOf(page->membersPanel(), "Cal Colleague")).contains("0799 333"),
            10000);
        // The page goes before the sign-out so that it does not react to the lost session.
        // Deleting a child also takes it off its parent, so the host does not delete it again.
        delete page;
        waitForTask(auth.signOut());
    }

    // Row-level security skips an update it does not allow without an error: cancelling must still
    // fail then, and the invitation stays pending.
    void invitationOutOfReachIsNotCancelled() {
        // Plain HTTP calls set up two companies with an owner each, so the repository under test
        // is used only for the cancelling.
        BackendHttp b;
        const QString ownerEmail = uniqueEmail("owner");
        const QString strangerEmail = uniqueEmail("stranger");
        const QString ownerId =
            b.signUp(ownerEmail, {{"full_name", "Olive Owner"}, {"business_name", "Reach Co"}}).second;
        b.signUp(strangerEmail, {{"full_name", "Sam Stranger"}, {"business_name", "Far Co"}});
        const QByteArray ownerToken = b.signIn(ownerEmail, testPassword).first;
        const QString workspaceId = b.workspaceOf(ownerToken);
        QCOMPARE(b.invite(ownerId, workspaceId, uniqueEmail("guest"), "user").status, 200);
        // The workspace is new and has had one invitation, so the first row is the right one. It
        // is read with the owner's token, which has access to it.
        const QString invitationId =
            b.get("/rest/v1/workspace_invitations?select=id&workspace_id=eq." + workspaceId, ownerToken)
                .rows()
                .first()["id"]
                .toString();

        const auto stranger = liveClient(strangerEmail);
        const auto strangers =
            std::make_shared<PermissionsRepository>(std::make_shared<ClientAccountsBackend>(*stranger));
        // An AppError with the expected text is the passing case; a cancel that returns normally
        // runs into QFAIL.
        try {
            waitForTask(strangers->cancelWorkspaceInvitation(invitationId));
            QFAIL("an invitation of another company was reported cancelled");
        } catch (const AppError &error) {
            QVERIFY(error.message().startsWith("The invitation was not cancelled."));
        }
        // The error alone does not prove that the row was left untouched, so its status is read
        // back as the owner.
        const QString statusPath = "/rest/v1/workspace_invitations?select=status&id=eq." + invitationId;
        QCOMPARE(b.get(statusPath, ownerToken).rows().first()["status"].toString(), QStringLiteral("pending"));

        // The counterpart: the same id is cancelled without trouble by the owner, so the earlier
        // refusal came from who asked and not from a wrong id.
        const auto owner = liveClient(ownerEmail);
        const auto owners = std::make_shared<PermissionsRepository>(std::make_shared<ClientAccountsBackend>(*owner));
        waitForTask(owners->cancelWorkspaceInvitation(invitationId));
        QCOMPARE(b.get(statusPath, ownerToken).rows().first()["status"].toString(), QStringLiteral("cancelled"));
    }
};

// These tests create widgets, which Qt allows only under a QApplication, so a main without a GUI
// would not do.
PELLORIN_TEST_MAIN(TestTeamAccessLive)
#include "test_team_access_live.moc"
