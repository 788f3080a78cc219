// The team access page over overridden providers and a recording backend: its gate, the controls'
// side of the role rules, the draft guard, and the invite, cancel, edit and remove actions driven
// through the page's own controls and dialogs.

#include "async/wait_for.h"
#include "core/navigation/app_navigation.h"
#include "event_turns.h"
#include "fake_accounts_backend.h"
#include "fake_navigation.h"
#include "model/members/data/permissions_providers.h"
#include "features/permissions/presentation/invitations_panel.h"
#include "features/permissions/presentation/invite_panel.h"
#include "features/permissions/presentation/member_editor_dialog.h"
#include "features/permissions/presentation/members_panel.h"
#include "features/permissions/presentation/remove_member_dialog.h"
#include "features/permissions/presentation/team_access_page.h"
#include "features/permissions/presentation/team_panel_kit.h"
#include "shared/sync/background_sync.h"
#include "state/provider_scope.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "composed_app.h"
#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::permissions;
using namespace pellorin::permissions::detail;
using pellorin::testing::BackendCall;
using pellorin::testing::FakeAccountsBackend;
using pellorin::testing::runQueuedWork;

namespace {

WorkspaceMember listedMember(const QString &id, CompanyRole role, const QString &name,
                             const QString &legacy = "member") {
    WorkspaceMember m;
    m.id = id;
    m.userId = "user-" + id;
    m.workspaceId = "w1";
    m.companyRole = role;
    // The legacy role is separate from the company role. Tests pass "owner" or "admin" here to get
    // a member whose company role is a plain user but who still counts as privileged.
    m.role = legacy;
    m.storedDisplayName = name;
    m.invitedEmail = id.toLower() + "@site.co";
    m.contactPhone = "0700 " + id;
    m.jobTitle = "Site Manager";
    return m;
}

// The page over fixed workspace, viewer, members and invitations, counting the loads.
struct PageFixture {
    // Declared first so that it is destroyed last, after the host widget that is attached to it.
    testing::AppContainer container;
    std::shared_ptr<FakeAccountsBackend> backend = std::make_shared<FakeAccountsBackend>();
    // When set, the next function call answers this status with this `error`.
    std::optional<std::pair<int, QString>> functionFailure;
    // When set, a successful function reply carries it as "emailId". When unset the key is absent
    // altogether, and the page then words its success message differently.
    std::optional<QString> emailId;
    QWidget host;
    // A QPointer turns null when the page is deleted, so a test may delete the page itself, open
    // another, or leave the fixture's destructor to delete nothing.
    QPointer<TeamAccessPage> page;
    pellorin::testing::FakeNavigation navigation;

    // The provider overrides read this and the fields below when a load runs, not when the fixture
    // is built. A test therefore sets them after constructing the fixture and before open().
    std::optional<Workspace> workspace = Workspace{"w1", "Quay Build", std::nullopt, std::nullopt};
    std::optional<WorkspaceMember> viewer;
    // Any text here makes the viewer's load throw with that text, whatever the viewer field holds.
    QString viewerError;
    QList<WorkspaceMember> members;
    QList<WorkspaceInvitation> invitations;
    int memberLoads = 0;
    int invitationLoads = 0;

    PageFixture() {
        // The backend answers the way the real one does: functions reply with a status, the saved
        // member row comes back, the invitation read-back finds the row.
        backend->user = SignedInUser{"user-A", "a@site.co"};
        // The branches are tried in order: function calls, selects, updates that ask for columns
        // back, then the one procedure whose reply matters. Everything else falls through to a
        // null value.
        backend->answer = [this](const BackendCall &c) -> QJsonValue {
            if (c.kind == "invoke") {
                if (functionFailure) {
                    // The exchange clears the failure as it is read, so only one function call
                    // fails and a later one succeeds. The binding takes the pair by value, so it
                    // does not depend on the temporary optional that the exchange returns.
                    const auto [status, error] = *std::exchange(functionFailure, std::nullopt);
                    return QJsonObject{{"status", status}, {"data", QJsonObject{{"error", error}}}};
                }
                QJsonObject data{{"ok", true}};
                if (emailId)
                    data.insert("emailId", *emailId);
                return QJsonObject{{"status", 200}, {"data", data}};
            }
            if (c.kind == "select") {
                // The defaults come first and the filters are written over them, so the row
                // carries the values it was asked for. A filter on id, for example, replaces
                // "i-new".
                QJsonObject row{{"id", "i-new"}, {"workspace_id", "w1"}};
                for (const RowFilter &f : c.query.filters)
                    row.insert(f.column, f.value);
                return QJsonArray{row};
            }
            if (c.kind == "update" && !c.query.columns.isEmpty()) { // the changed row, as asked for
                // value(0) yields a default filter when the list is empty, so an update without
                // filters does not index out of range. Otherwise the first filter's value is taken
                // as the row's id.
                return QJsonObject{{"id", c.query.filters.value(0).value}};
            }
            if (c.target == "app_update_team_member") {
                // Echoes the request back under the column names, so the caller sees its own
                // values as the saved row.
                return QJsonObject{{"id", c.values["p_member_id"]},
                                   {"contact_phone", c.values["p_member_phone"]},
                                   {"invited_email", c.values["p_invited_email"]},
                                   {"display_name", c.values["p_display_name"]}};
            }
            // Removing a member ends up here: the page reports that removal as done on a null
            // reply.
            return QJsonValue();
        };
        // The container and the fixture share the backend, which lets a test set delays and read
        // the recorded calls while the page is using it.
        state::setState(container, accountsBackendProvider, std::shared_ptr<AccountsBackend>(backend));
        container.overrideProvider(activeWorkspaceProvider,
                                   state::FutureProvider<std::optional<Workspace>>(
                                       [this](state::Ref &) -> QCoro::Task<std::optional<Workspace>> {
                                           const std::optional<Workspace> copy =
                                               workspace; // g++ 12 would move the member away
                                           co_return copy;
                                       }));
        container.overrideProvider(currentWorkspaceMemberProvider,
                                   state::FutureProvider<std::optional<WorkspaceMember>>(
                                       [this](state::Ref &) -> QCoro::Task<std::optional<WorkspaceMember>> {
                                           // Checked before the viewer is copied, so an error wins
                                           // over a viewer that is also set. The text travels
                                           // through the exception to the gate, where "offline"
                                           // becomes the message.
                                           if (!viewerError.isEmpty())
                                               throw std::runtime_error(viewerError.toStdString());
                                           const std::optional<WorkspaceMember> copy =
                                               viewer; // g++ 12 would move the member away
                                           co_return copy;
                                       },
                                       state::Lifetime::AutoDispose));
        container.overrideFamily(workspaceMembersProvider,
                                 state::FutureProviderFamily<QList<WorkspaceMember>, QString>(
                                     [this](state::Ref &ref, QString) -> QCoro::Task<QList<WorkspaceMember>> {
                                         // Ties the load to membersChanged, so a change there can
                                         // run this reader again. That is what lets a test see a
                                         // reload after a removal as one more in memberLoads.
                                         membersChanged.watch(ref); // as the real reader does
                                         ++memberLoads;
                                         const QList<WorkspaceMember> copy =
                                             members; // g++ 12 would move the member away
                                         co_return copy;
                                     },
                                     state::Lifetime::AutoDispose));
        container.overrideFamily(workspaceInvitationsProvider,
                                 state::FutureProviderFamily<QList<WorkspaceInvitation>, QString>(
                                     [this](state::Ref &ref, QString) -> QCoro::Task<QList<WorkspaceInvitation>> {
                                         membersChanged.watch(ref); // as the real reader does
                                         // Counted as the load starts, before any result is handed
                                         // over. Tests compare with a count taken earlier rather
                                         // than with a fixed number.
                                         ++invitationLoads;
                                         const QList<WorkspaceInvitation> copy =
                                             invitations; // g++ 12 would move the member away
                                         co_return copy;
                                     },
                                     state::Lifetime::AutoDispose));
        // Must come before open(), which creates the page as a child of this host.
        state::attachProviderContainer(&host, &container);
        AppNavigation::setCurrent(&navigation);
        // The page reloads on a manual refresh only while its own route is current, so the fixture
        // starts there. A test moves this to another route to take the page off screen.
        navigation.at = "/team-access";
        host.resize(1300, 900);
    }
    // The page is deleted by hand so that it goes while the navigation and the container still
    // exist. Left to the host, it would outlive the navigation object, which is declared after the
    // host and so destroyed before it.
    ~PageFixture() {
        delete page;
        AppNavigation::setCurrent(nullptr);
    }
    // Shows a new page; the test waits for shown() before it looks.
    TeamAccessPage *open() {
        page = new TeamAccessPage(&host);
        page->resize(host.size());
        host.show();
        return page;
    }
    // The page shows its body or its gate (loading has ended).
    bool shown() const { return page && (page->showsBody() || page->gateMessage()); }
    // Can still be null just after shown() turns true, because the member list loads separately
    // from the gate. Tests therefore wait for this panel as a second step.
    MembersPanel *membersPanel() const { return page ? page->membersPanel() : nullptr; }
    // Does not check the page, so it may be called only after open() and before the page is
    // deleted.
    InvitePanel *invite() { return page->invitePanel(); }
    // Text fields are overwritten, but functions are only ticked, never unticked. Passing an empty
    // list leaves the boxes as they were.
    void fillInvite(const QString &email, const QString &phone, const QList<TeamSpecialism> &functions) {
        invite()->emailField()->setText(email);
        invite()->phoneField()->setText(phone);
        invite()->nameField()->setText("Ann Lee");
        for (TeamSpecialism f : functions)
            invite()->functionBox(f)->setChecked(true);
    }
    template<typename Dialog>
    Dialog *dialog() const {
        // Searches all descendants of the page, so it finds a dialog only while the dialog belongs
        // to the page, and gives null again once the dialog has been deleted.
        return page ? page->findChild<Dialog *>() : nullptr;
    }
};

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name. Tests that need the page build a new PageFixture per row, but the drafts
// and refreshers in BackgroundSync are static and carry over unless cleared.
class TestTeamAccessPage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void gate_data() {
        QTest::addColumn<int>("viewerKind"); // 0 none, 1 admin, 2 manager, 3 user, 4 legacy owner user, 5 error
        QTest::addColumn<bool>("workspace");
        QTest::addColumn<QString>("title"); // "" when the body shows
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("pill");
        const QString required = "Company admin access required";
        const QString requiredText = "Only company admins and approved managers can manage team members.";
        QTest::newRow("admin") << 1 << true << ""
                               << ""
                               << "Admin";
        QTest::newRow("manager") << 2 << true << ""
                                 << ""
                                 << "Manager";
        // Same company role as the "user" row below, and the pill still says "User". Only the
        // legacy role "owner" gets this viewer past the gate.
        QTest::newRow("legacy owner with user role") << 4 << true << ""
                                                     << ""
                                                     << "User";
        QTest::newRow("user") << 3 << true << required << requiredText << "";
        QTest::newRow("no membership") << 0 << true << required << requiredText << "";
        // The title is fixed by the page, while the message is the text of the exception thrown by
        // the viewer's load.
        QTest::newRow("viewer failed") << 5 << true << "Permissions could not load"
                                       << "offline"
                                       << "";
        // The viewer is an admin here, so the missing workspace alone closes the gate.
        QTest::newRow("no workspace") << 1 << false << "No company workspace found"
                                      << "Create or join a company workspace first."
                                      << "";
    }
    void gate() {
        QFETCH(int, viewerKind);
        QFETCH(bool, workspace);
        QFETCH(QString, title);
        QFETCH(QString, message);
        QFETCH(QString, pill);
        PageFixture f;
        if (!workspace)
            f.workspace.reset();
        // Kind 0 has no case on purpose: the viewer stays empty, which stands for someone with no
        // membership.
        switch (viewerKind) {
        case 1: f.viewer = listedMember("A", CompanyRole::companyAdmin, "Ann"); break;
        case 2: f.viewer = listedMember("M", CompanyRole::manager, "Meg"); break;
        case 3: f.viewer = listedMember("U", CompanyRole::user, "Uma"); break;
        case 4: f.viewer = listedMember("O", CompanyRole::user, "Oli", "owner"); break;
        case 5: f.viewerError = "offline"; break;
        }
        TeamAccessPage *page = f.open();
        // The providers are coroutines, so the page is still loading when open() returns and the
        // result has to be polled for.
        QTRY_VERIFY_WITH_TIMEOUT(f.shown(), 2000);
        if (title.isEmpty()) {
            QVERIFY(page->showsBody());
            QCOMPARE(page->overviewRoleLabel(), pill);
        } else {
            QVERIFY(!page->showsBody());
            QVERIFY(page->gateMessage());
            QCOMPARE(page->gateMessage()->title(), title);
            QCOMPARE(page->gateMessage()->message(), message);
        }
    }

    void managerSeesAdminRowsDisabled() {
        PageFixture f;
        f.viewer = listedMember("M", CompanyRole::manager, "Meg");
        // One row for each rule: a company admin, a plain user whose legacy role is "admin", an
        // ordinary user, and the viewing manager. The legacy admin must be protected just like the
        // company admin.
        f.members = {listedMember("A", CompanyRole::companyAdmin, "Ann"),
                     listedMember("L", CompanyRole::user, "Lou", "admin"), listedMember("U", CompanyRole::user, "Uma"),
                     *f.viewer};
        TeamAccessPage *page = f.open();
        QTRY_VERIFY_WITH_TIMEOUT(f.shown(), 2000);
        QTRY_VERIFY(f.membersPanel());
        MembersPanel *panel = f.membersPanel();
        QCOMPARE(panel->rowCount(), 4);
        // Each pair is edit, then remove, in the order of the members above. The last row is the
        // manager's own: they may edit themselves but not remove themselves.
        const QList<std::pair<bool, bool>> expected{{false, false}, {false, false}, {true, true}, {true, false}};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(panel->editButton(i)->isEnabled(), expected[i].first);
            QCOMPARE(panel->removeButton(i)->isEnabled(), expected[i].second);
        }
        QVERIFY(!adminChoosable(f.invite()->roleBox()));

        // Forced past the controls, the actions refuse on their own, before any dialog opens.
        page->editMember(f.members[0]);
        QCOMPARE(page->lastMessage(), std::optional<QString>("Managers cannot edit contractor admin users."));
        page->removeMember(f.members[1]);
        QCOMPARE(page->lastMessage(), std::optional<QString>("Managers cannot remove contractor admin users."));
        page->removeMember(f.members[3]);
        QCOMPARE(page->lastMessage(), std::optional<QString>("You cannot remove your own access."));
        // Covers all three refusals above: none of them may leave a dialog behind.
        QVERIFY(!page->findChild<QDialog *>());

        // A manager choosing "Admin" anyway is refused by the send.
        f.fillInvite("new@site.co", "07", {});
        // Setting the index from code works even for an item the user cannot choose, which is how
        // the test gets past the disabled "Admin" entry at index 0.
        f.invite()->roleBox()->setCurrentIndex(0);
        QTest::mouseClick(f.invite()->saveButton(), Qt::LeftButton);
        // Read straight after the click without waiting, since the refusal happens before any
        // asynchronous call begins.
        QCOMPARE(page->lastMessage(), std::optional<QString>("Only contractor admins can invite another admin."));
        QVERIFY(f.backend->calls.isEmpty());
    }

    void emptyTeam() {
        PageFixture f;
        // The viewer comes from a provider of its own, so the gate opens for an admin even though
        // the member list is empty.
        f.viewer = listedMember("A", CompanyRole::companyAdmin, "Ann");
        f.open();
        QTRY_VERIFY_WITH_TIMEOUT(f.shown(), 2000);
        QTRY_VERIFY(f.membersPanel());
        MembersPanel *panel = f.membersPanel();
        QCOMPARE(panel->rowCount(), 0);
        QCOMPARE(panel->emptyText(), QStringLiteral("No team members found yet."));
        QCOMPARE(panel->header()->subtitle(), QStringLiteral("0 active or invited workspace members."));
    }

    void draftGuard_data() {
        QTest::addColumn<int>("field"); // 0 name, 1 email, 2 phone, 3 job title, 4 a ticked function
        for (int i = 0; i < 5; ++i)
            QTest::newRow(QByteArray::number(i)) << i;
    }
    // Any input in the form holds refreshes back until it is cleared; without it, a manual
    // refresh reloads the team.
    void draftGuard() {
        QFETCH(int, field);
        PageFixture f;
        f.viewer = listedMember("A", CompanyRole::companyAdmin, "Ann");
        TeamAccessPage *page = f.open();
        QTRY_VERIFY_WITH_TIMEOUT(f.shown(), 2000);
        QTRY_VERIFY(f.membersPanel());
        f.membersPanel();
        // The draft state is shared by the whole process, so this makes sure no earlier test left
        // a draft that would hold refreshes back.
        QVERIFY(!BackgroundSync::hasDrafts());
        QList<QLineEdit *> fields{f.invite()->nameField(), f.invite()->emailField(), f.invite()->phoneField(),
                                  f.invite()->jobTitleField()};
        if (field < 4) {
            // A single space is enough: the guard counts any text in a field as a draft, even text
            // that would be blank after trimming.
            QTest::keyClicks(fields[field], " ");
        } else {
            // A click toggles the box. This one ticks it and makes the draft; the same click
            // further down unticks it and ends the draft.
            f.invite()->functionBox(TeamSpecialism::estimator)->click();
        }
        int refreshes = 0;
        const int owner = 0;
        // Registered under the address of a local, which serves only as a unique key. The same
        // address must be given to remove().
        BackgroundSync::registerRefresher(&owner, [&refreshes]() -> QCoro::Task<> {
            ++refreshes;
            co_return;
        });
        // Waits for the whole refresh to finish, so a count of zero means the refresher was held
        // back and not merely that it had yet to run.
        async::waitForTask(BackgroundSync::refresh());
        QCOMPARE(refreshes, 0);
        if (field < 4) {
            fields[field]->clear();
        } else {
            f.invite()->functionBox(TeamSpecialism::estimator)->click();
        }
        QVERIFY(!BackgroundSync::hasDrafts());
        async::waitForTask(BackgroundSync::refresh());
        QCOMPARE(refreshes, 1);
        // The refresher refers to a local counter, so it has to be unregistered before that
        // counter goes out of scope.
        BackgroundSync::remove(&owner);

        // Taken after the drafts are gone, so that the manual refresh below is measured from here.
        // One pulse must add one load to each list.
        const int members = f.memberLoads, invitations = f.invitationLoads;
        state::setState(f.container, manualRefreshPulseProvider, 1);
        QTRY_COMPARE(f.memberLoads, members + 1);
        QTRY_COMPARE(f.invitationLoads, invitations + 1);
        // Not on screen: no reload.
        f.navigation.at = "/dashboard";
        // Uses a different value from the first pulse, so this is again a change and the route
        // alone explains why nothing reloads.
        state::setState(f.container, manualRefreshPulseProvider, 2);
        // Gives a reload time to happen if one was wrongly queued. Without it the comparison below
        // would pass before the page had reacted at all.
        runQueuedWork();
        QCOMPARE(f.memberLoads, members + 1);
        delete page;
        QVERIFY(!BackgroundSync::hasDrafts());
    }

    void sendInvitation_data() {
        QTest::addColumn<int>("failStatus"); // 0: the send succeeds
        QTest::addColumn<QString>("emailId");
        QTest::addColumn<QString>("message");
        QTest::newRow("sent")
            << 0 << ""
            << "Invitation email sent. Allocate their projects from the Master Programme after they join.";
        // An id in the reply replaces the hint about allocating projects with the id itself.
        QTest::newRow("sent with id") << 0 << "re_9"
                                      << "Invitation email sent. Resend ID: re_9";
        // The message is the server's own error text, shown to the user unchanged.
        QTest::newRow("already pending") << 409 << ""
                                         << "That email already has a pending invitation for this company team.";
    }
    void sendInvitation() {
        QFETCH(int, failStatus);
        QFETCH(QString, emailId);
        QFETCH(QString, message);
        PageFixture f;
        f.viewer = listedMember("A", CompanyRole::companyAdmin, "Ann");
        if (failStatus) {
            f.functionFailure =
                std::pair{failStatus, QString("That email already has a pending invitation for this company team.")};
        }
        if (!emailId.isEmpty())
            f.emailId = emailId;
        TeamAccessPage *page = f.open();
        QTRY_VERIFY_WITH_TIMEOUT(f.shown(), 2000);
        f.invite()->roleBox()->setCurrentIndex(1); // Manager
        f.invite()->jobTitleField()->setText("Lead");
        f.fillInvite(" Ann.Lee@Site.CO ", " 0700 ", {TeamSpecialism::estimator});
        const int loads = f.invitationLoads;

        // An address without a dot is refused before anything is sent.
        f.invite()->emailField()->setText("ann@site");
        // No function is called for this refusal, so a failure prepared above is still waiting for
        // the real send that follows.
        QTest::mouseClick(f.invite()->saveButton(), Qt::LeftButton);
        QCOMPARE(page->lastMessage(), std::optional<QString>("Enter a valid email address."));
        QVERIFY(f.backend->calls.isEmpty());

        f.invite()->emailField()->setText(" Ann.Lee@Site.CO ");
        QTest::mouseClick(f.invite()->saveButton(), Qt::LeftButton);
        // Sending is already marked when the click returns, so this waits for the end of the call
        // and cannot pass too early.
        QTRY_VERIFY(!page->isSending());
        QCOMPARE(page->lastMessage(), std::optional<QString>(message));
        const auto *sent = f.backend->last("invoke send-user-invite");
        // The lookup gives null when no such call was recorded, so it is checked before the values
        // are read.
        QVERIFY(sent);
        QCOMPARE(sent->values["email"].toString(), QStringLiteral("ann.lee@site.co"));
        QCOMPARE(sent->values["companyRole"].toString(), QStringLiteral("manager"));
        QCOMPARE(sent->values["accessRole"].toString(), QStringLiteral("project_manager"));
        // The typed title and the ticked function are sent as one job title joined by a bullet:
        // "Lead" and Estimator become one string, with the typed part first.
        QCOMPARE(sent->values["jobTitle"].toString(), QStringLiteral("Lead \u2022 Estimator"));
        QCOMPARE(sent->values["contactPhone"].toString(), QStringLiteral("0700"));
        // Holds for every row: the button must come back after a failed send as well, so the user
        // can try again.
        QVERIFY(f.invite()->saveButton()->isEnabled());
        if (failStatus) {
            // The form keeps what was typed; nothing reloads.
            QCOMPARE(f.invite()->emailField()->text(), QStringLiteral(" Ann.Lee@Site.CO "));
            QVERIFY(f.invite()->functionBox(TeamSpecialism::estimator)->isChecked());
            QVERIFY(BackgroundSync::hasDrafts());
            // Lets any queued reload run first, so that the unchanged count really shows a failed
            // send reloads nothing.
            runQueuedWork();
            QCOMPARE(f.invitationLoads, loads);
        } else {
            for (QLineEdit *field : {f.invite()->nameField(), f.invite()->emailField(), f.invite()->phoneField(),
                                     f.invite()->jobTitleField()}) {
                QVERIFY(field->text().isEmpty());
            }
            QVERIFY(!f.invite()->functionBox(TeamSpecialism::estimator)->isChecked());
            // The role box still reads "Manager" after a successful send, while the text fields
            // and the function boxes are cleared.
            QCOMPARE(f.invite()->roleBox()->currentText(), QStringLiteral("Manager"));
            QVERIFY(!BackgroundSync::hasDrafts());
            QTRY_COMPARE(f.invitationLoads, loads + 1);
        }
    }

    void invitationsList() {
        PageFixture f;
        f.viewer = listedMember("A", CompanyRole::companyAdmin, "Ann");
        WorkspaceInvitation pending{"i1",           "ann@site.co", CompanyRole::user, AccessRole::qs, "pending",
                                    QString("Ann"), std::nullopt,  std::nullopt,      std::nullopt};
        WorkspaceInvitation cancelled = pending;
        cancelled.id = "i2";
        cancelled.status = "cancelled";
        WorkspaceInvitation accepted = pending;
        accepted.id = "i3";
        accepted.status = "accepted";
        // Three go in and two are listed: the cancelled one is left out of both the rows and the
        // count in the subtitle. Row 0 is therefore "i1" and row 1 the accepted "i3".
        f.invitations = {pending, cancelled, accepted};
        TeamAccessPage *page = f.open();
        QTRY_VERIFY_WITH_TIMEOUT(f.shown(), 2000);
        QTRY_VERIFY(page->invitationsPanel());
        InvitationsPanel *panel = page->invitationsPanel();
        QCOMPARE(panel->header()->subtitle(), QStringLiteral("2 invitations recorded."));
        QCOMPARE(panel->rowCount(), 2);
        QVERIFY(panel->cancelButton(0));
        QVERIFY(!panel->cancelButton(1)); // accepted: listed, not cancellable
        QVERIFY(panel->pillTexts(1).contains("accepted"));

        const int loads = f.invitationLoads;
        QTest::mouseClick(panel->cancelButton(0), Qt::LeftButton);
        QTRY_COMPARE(page->lastMessage(), std::optional<QString>("Invitation cancelled."));
        const auto *update = f.backend->last("update workspace_invitations");
        QVERIFY(update);
        QCOMPARE(update->values["status"].toString(), QStringLiteral("cancelled"));
        // The first filter must be the id of the row that was clicked, so that only this
        // invitation is changed.
        QCOMPARE(update->query.filters.first().value.toString(), QStringLiteral("i1"));
        QTRY_COMPARE(f.invitationLoads, loads + 1);
    }

    // The confirmation decides: cancelling changes nothing, "Remove" revokes and reloads.
    void removeMember() {
        PageFixture f;
        f.viewer = listedMember("A", CompanyRole::companyAdmin, "Ann");
        // The admin is row 0 and Uma row 1, which is why the remove buttons below are taken at
        // index 1.
        f.members = {*f.viewer, listedMember("U", CompanyRole::user, "Uma")};
        TeamAccessPage *page = f.open();
        QTRY_VERIFY_WITH_TIMEOUT(f.shown(), 2000);
        QTRY_VERIFY(f.membersPanel());
        MembersPanel *panel = f.membersPanel();

        QTest::mouseClick(panel->removeButton(1), Qt::LeftButton);
        QTRY_VERIFY(f.dialog<RemoveMemberDialog>());
        auto *confirm = f.dialog<RemoveMemberDialog>();
        QCOMPARE(confirm->windowTitle(), QStringLiteral("Remove team member?"));
        QCOMPARE(confirm->text(), QStringLiteral("Uma will be removed from this company workspace and their active "
                                                 "project access will be revoked."));
        QTest::mouseClick(confirm->cancelButton(), Qt::LeftButton);
        // The dialog may be destroyed a little after the click, so its disappearance is polled. It
        // has to be gone before the second round, or the lookup could find the old one.
        QTRY_VERIFY(!page->findChild<RemoveMemberDialog *>());
        // Backing out leaves no message at all, not even an empty one.
        QCOMPARE(page->lastMessage(), std::nullopt);
        QVERIFY(f.backend->calls.isEmpty());

        const int loads = f.memberLoads;
        QTest::mouseClick(panel->removeButton(1), Qt::LeftButton);
        QTRY_VERIFY(f.dialog<RemoveMemberDialog>());
        QTest::mouseClick(f.dialog<RemoveMemberDialog>()->removeButton(), Qt::LeftButton);
        QTRY_COMPARE(page->lastMessage(), std::optional<QString>("Team member removed and project access revoked."));
        const auto *removal = f.backend->last("rpc app_remove_team_member");
        QVERIFY(removal);
        QCOMPARE(removal->values["p_member_id"].toString(), QStringLiteral("U"));
        QTRY_COMPARE(f.memberLoads, loads + 1);
    }

    // The only active administrator makes themselves a manager: the editor saves everything else
    // and the guard keeps them an administrator.
    void lastAdminEditsThemselves() {
        PageFixture f;
        f.viewer = listedMember("A", CompanyRole::companyAdmin, "Ann");
        f.members = {*f.viewer, listedMember("B", CompanyRole::companyAdmin, "Bea")};
        // Bea has the admin role too but has not joined yet, so she does not count as active. That
        // makes Ann the last active administrator and brings the guard into play.
        f.members[1].status = "invited";
        TeamAccessPage *page = f.open();
        QTRY_VERIFY_WITH_TIMEOUT(f.shown(), 2000);
        QTRY_VERIFY(f.membersPanel());
        QTest::mouseClick(f.membersPanel()->editButton(0), Qt::LeftButton);
        QTRY_VERIFY(f.dialog<MemberEditorDialog>());
        auto *editor = f.dialog<MemberEditorDialog>();
        QVERIFY(adminChoosable(editor->roleBox()));
        editor->roleBox()->setCurrentIndex(1); // Manager
        editor->nameField()->setText("Ann Lee");
        editor->phoneField()->setText(" 0711 ");
        // Adds a function to the "Site Manager" title the member already has. The saved title
        // lists both, as "Project Manager", a bullet and "Site Manager".
        editor->functionChip(TeamSpecialism::projectManager)->click();
        QTest::mouseClick(editor->saveButton(), Qt::LeftButton);

        QTRY_COMPARE(
            page->lastMessage(),
            std::optional<QString>("Job title updated. Kept as Admin because every company needs at least one admin."));
        const auto *row = f.backend->last("rpc app_update_team_member");
        QVERIFY(row);
        // Manager was picked in the editor, yet the admin role is what gets saved, together with
        // both of its permissions. The name, the trimmed phone and the title still go through.
        QCOMPARE(row->values["p_company_role"].toString(), QStringLiteral("company_admin"));
        QCOMPARE(row->values["p_can_manage_users"].toBool(), true);
        QCOMPARE(row->values["p_can_assign_projects"].toBool(), true);
        QCOMPARE(row->values["p_display_name"].toString(), QStringLiteral("Ann Lee"));
        QCOMPARE(row->values["p_member_phone"].toString(), QStringLiteral("0711"));
        QCOMPARE(row->values["p_access_role"].toString(), QStringLiteral("project_manager"));
        QCOMPARE(row->values["p_job_title"].toString(), QStringLiteral("Project Manager \u2022 Site Manager"));
        // The login is updated before the member row is saved, so the function call must be first
        // in the log.
        QCOMPARE(f.backend->log().first(), QStringLiteral("invoke update-team-member-login"));
    }

    // The list names the member's job title, or their access role when they have none; the editor
    // starts from the job title alone, empty when there is none (the role is not a title to keep).
    void jobTitleInTheListAndTheEditor_data() {
        // A marker is needed because a missing title and a blank one are different cases: blank
        // text reaches the editor as it is, while a missing title gives an empty field.
        QTest::addColumn<QString>("jobTitle"); // "-" for none
        QTest::addColumn<QString>("listLine");
        QTest::addColumn<QString>("editorTitle");
        QTest::newRow("no job title") << "-"
                                      << "Admin \u00B7 Director"
                                      << "";
        // Two spaces count as no title in the list, which falls back to the access role, but the
        // editor still shows the stored spaces.
        QTest::newRow("blank job title") << "  "
                                         << "Admin \u00B7 Director"
                                         << "  ";
        QTest::newRow("job title") << "Contracts Manager"
                                   << "Admin \u00B7 Contracts Manager"
                                   << "Contracts Manager";
    }
    void jobTitleInTheListAndTheEditor() {
        QFETCH(QString, jobTitle);
        QFETCH(QString, listLine);
        QFETCH(QString, editorTitle);
        WorkspaceMember member = listedMember("A", CompanyRole::companyAdmin, "Ann");
        member.accessRole = AccessRole::director;
        member.jobTitle = jobTitle == "-" ? std::nullopt : std::optional<QString>(jobTitle);
        QVERIFY(memberDetailLines(member).contains(listLine));
        // The second argument is the viewer, so this is an admin editing their own entry. The
        // dialog works without a page or a container.
        MemberEditorDialog editor(member, member);
        QCOMPARE(editor.jobTitleField()->text(), editorTitle);
    }

    void editorControls() {
        WorkspaceMember member = listedMember("U", CompanyRole::user, "Uma");
        // Clearing the phone and the title, with an access role that implies no function, leaves
        // two things missing. The save button must stay off until both are supplied, and the steps
        // below add them one at a time.
        member.contactPhone.reset();
        member.jobTitle.reset();
        member.accessRole = AccessRole::siteOperative; // no project function
        MemberEditorDialog editor(member, listedMember("M", CompanyRole::manager, "Meg"));
        QCOMPARE(editor.windowTitle(), QStringLiteral("Edit team member"));
        QVERIFY(!adminChoosable(editor.roleBox()));
        QCOMPARE(editor.roleBox()->currentText(), QStringLiteral("User"));
        QVERIFY(!editor.saveButton()->isEnabled());
        editor.phoneField()->setText("0722");
        QVERIFY(!editor.saveButton()->isEnabled()); // still no function
        editor.functionChip(TeamSpecialism::estimator)->click();
        QVERIFY(editor.saveButton()->isEnabled());
        // An address without a dot after the @ turns the button off again, so validity is checked
        // on each change and not just once. The valid address is put back before the role steps.
        editor.emailField()->setText("uma@site");
        QVERIFY(!editor.saveButton()->isEnabled());
        editor.emailField()->setText("uma@site.co");

        // The switch follows the role: an administrator's is on and locked, a user's goes off.
        editor.roleBox()->setCurrentIndex(0);
        QVERIFY(editor.manageUsersSwitch()->isChecked());
        QVERIFY(!editor.manageUsersSwitch()->isEnabled());
        editor.roleBox()->setCurrentIndex(1);
        QVERIFY(editor.manageUsersSwitch()->isChecked());
        QVERIFY(editor.manageUsersSwitch()->isEnabled());
        editor.roleBox()->setCurrentIndex(2);
        QVERIFY(!editor.manageUsersSwitch()->isChecked());
        // Passing through Admin and Manager and back to User must not lose the original access
        // role. The title is just "Estimator", with no bullet, because the member had none to join
        // it to.
        QCOMPARE(editor.editResult().accessRole, AccessRole::siteOperative);
        QCOMPARE(editor.editResult().jobTitle, QStringLiteral("Estimator"));
    }

    // The page may close while a dialog is open or a call is in flight; what follows must not
    // touch it.
    void closingMidAction() {
        PageFixture f;
        f.viewer = listedMember("A", CompanyRole::companyAdmin, "Ann");
        f.members = {*f.viewer, listedMember("U", CompanyRole::user, "Uma")};
        f.open();
        QTRY_VERIFY_WITH_TIMEOUT(f.shown(), 2000);
        QTRY_VERIFY(f.membersPanel());
        QTest::mouseClick(f.membersPanel()->removeButton(1), Qt::LeftButton);
        QTRY_VERIFY(f.dialog<RemoveMemberDialog>());
        // The open dialog belongs to the page and goes with it. The pointer turns null by itself,
        // so open() can be used again below.
        delete f.page;
        // Runs whatever was waiting for the dialog's answer. A continuation that still used the
        // deleted page would do so here.
        runQueuedWork();
        QVERIFY(f.backend->calls.isEmpty());

        f.open();
        QTRY_VERIFY_WITH_TIMEOUT(f.shown(), 2000);
        // Holds back the function's answer so that the page is still sending when it is checked
        // and then deleted.
        f.backend->delays["invoke"] = 50;
        f.fillInvite("new@site.co", "07", {TeamSpecialism::siteManager});
        QTest::mouseClick(f.invite()->saveButton(), Qt::LeftButton);
        QVERIFY(f.page->isSending());
        QVERIFY(!f.invite()->saveButton()->isEnabled());
        delete f.page;
        // The repository finishes the invitation (sent, then read back); the closed page sees none of it.
        QTRY_COMPARE(f.backend->answered, 2);
        QCOMPARE(f.backend->log(), (QStringList{"invoke send-user-invite", "select workspace_invitations"}));
        // The form was still filled in when the page was deleted, so destroying the page must
        // release its draft. Otherwise refreshes would stay blocked for the rest of the run.
        QVERIFY(!BackgroundSync::hasDrafts());
    }

    void inviteLayout() {
        QWidget parent; // a child panel takes the width it is given, as in the page
        parent.resize(1200, 700);
        // Created on the heap because the parent owns the panel and deletes it. The reference only
        // makes the calls below shorter.
        auto &panel = *new InvitePanel(&parent);
        // The parent must be visible first: Qt holds back resize events for a hidden widget, and
        // the panel could not then rearrange itself on each resize.
        parent.show();
        panel.resize(1100, 600);
        QVERIFY(panel.sectionsSideBySide());
        QCOMPARE(panel.controlColumns(), 2);
        QCOMPARE(panel.functionColumns(), 2);
        // There are two separate thresholds. At 480 the sections stack and the controls drop to
        // one column while the functions keep two; the functions drop to one column only somewhere
        // between 480 and 420.
        panel.resize(480, 600);
        QVERIFY(!panel.sectionsSideBySide());
        QCOMPARE(panel.controlColumns(), 1);
        QCOMPARE(panel.functionColumns(), 2);
        panel.resize(420, 600);
        QCOMPARE(panel.functionColumns(), 1);
    }
};

// The test class is defined in a source file, so its generated moc code is included below, after
// the class definition it depends on.
PELLORIN_TEST_MAIN(TestTeamAccessPage)
#include "test_team_access_page.moc"
