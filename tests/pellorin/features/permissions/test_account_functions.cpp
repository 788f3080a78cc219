// The three account functions of the test backend: who may call them, what they refuse, and what
// they leave behind (rows, mails, memberships).

#include "backend_http.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include "test_registry.h"

using namespace pellorin::testing;

namespace {

// What a function call comes back with: the HTTP status and the JSON object of the answer.
// Refusals carry their text under "error", which the tests compare word for word.
struct HttpFunctionReply {
    int status = 0;
    QJsonObject body;
};

} // namespace

// Runs against a live test backend. initTestCase builds two separate companies, a member and a
// manager of the first, and one person who belongs to the first and to a company of their own. The
// slots then share these accounts and run in the order they are declared. The order matters:
// adminChangesMemberLogin moves the member to a new address, while memberEmail keeps the old one,
// so a slot that signs in or invites with memberEmail belongs before it.
class TestAccountFunctions : public QObject {
    Q_OBJECT

    BackendHttp b;
    // Inserting again under the same id replaces the token, which is how an account carries on
    // after its earlier sessions have ended.
    QHash<QString, QByteArray> tokens; // user id -> access token
    // User ids, apart from workspaceId, which is the administrator's company and the one the tests
    // invite into.
    QString adminId, memberId, managerId, outsiderId, dualId, workspaceId;
    // Ids of membership rows, not of users: update-team-member-login takes its target by row.
    // dualRowId is the row in the administrator's company, not the one in that person's own.
    QString memberRowId, adminRowId, outsiderRowId, dualRowId;
    QString adminEmail, memberEmail;

    // Calls the function as the given user. An id without a stored token yields an empty one, so
    // passing an empty id makes the call without a signed-in user; accountDeletion relies on that
    // to get its 401.
    HttpFunctionReply call(const QString &name, const QString &userId, const QJsonObject &body) {
        const Reply r = b.send("POST", "/functions/v1/" + name, body, tokens.value(userId), {});
        return HttpFunctionReply{r.status, r.object()};
    }

    // Registers through the backend helper and keeps the token under the new id, so that call can
    // act as this account straight away.
    QString signUp(const QString &email, const QJsonObject &data) {
        const auto [token, id] = b.signUp(email, data);
        tokens.insert(id, token);
        return id;
    }

    // Finds a person's membership row, or an empty string when there is none, so tests can use it
    // to prove absence too. The query sets no order and the first row is taken: for someone in two
    // companies the workspace must be given, or either row may come back. It reads with the
    // service key, so the result does not hang on what some account may see.
    QString rowOf(const QString &userId, const QString &workspace = {}) {
        const Reply r = b.get("/rest/v1/workspace_members?select=id&user_id=eq." + userId +
                                  (workspace.isEmpty() ? QString() : "&workspace_id=eq." + workspace),
                              b.serviceKey);
        return r.rows().isEmpty() ? QString() : r.rows().first()["id"].toString();
    }

    // The workspace sent is the administrator's company whatever row is given. A row from another
    // company therefore makes a mismatched pair, which is what the outsider case in
    // memberLogin_data tests.
    HttpFunctionReply changeLogin(const QString &callerId, const QString &memberRow, const QString &email) {
        return call("update-team-member-login", callerId,
                    {{"workspaceId", workspaceId}, {"memberId", memberRow}, {"email", email}});
    }

    // A sign-in counts as successful when it yields a token. The default password fits accounts
    // registered through signUp; the squatter test registers directly and passes its own.
    bool canSignIn(const QString &email, const QString &password = "correct horse") {
        return !b.signIn(email, password).first.isEmpty();
    }

    // A complete invitation in which the tests vary just the address, the company role and the
    // redirect. The access role is fixed at "qs", and inviteNewPersonJoinsThroughTheLink later
    // looks for that value in the membership. The job title is an explicit null, so the function
    // must accept one.
    QJsonObject inviteBody(const QString &email, const QString &companyRole, const QString &redirect) {
        return {{"workspaceId", workspaceId},   {"email", email},         {"displayName", "New Person"},
                {"jobTitle", QJsonValue::Null}, {"contactPhone", "0700"}, {"companyRole", companyRole},
                {"accessRole", "qs"},           {"redirectTo", redirect}};
    }

private Q_SLOTS:
    // Builds the shared accounts. The administrator comes first because the company must exist
    // before anyone can be invited to it, and the invitations go out before the member and the
    // manager register. A failed check here stops the whole class, since Qt Test runs no slot
    // after a failed initTestCase.
    void initTestCase() {
        PELLORIN_NEED_TEST_BACKEND();
        adminEmail = uniqueEmail("boss");
        adminId = signUp(adminEmail, {{"full_name", "Bea Boss"}, {"business_name", "Function Co"}});
        outsiderId = signUp(uniqueEmail("elsewhere"), {{"full_name", "Eli"}, {"business_name", "Elsewhere"}});
        // The sign-up above has to have left a membership row by now, because first() needs a
        // non-empty list. The administrator belongs to one company at this point, so the first row
        // is the right one.
        workspaceId = b.get("/rest/v1/workspace_members?select=workspace_id&user_id=eq." + adminId, b.serviceKey)
                          .rows()
                          .first()["workspace_id"]
                          .toString();
        // Both people have a single membership, so no workspace is needed to pick the row.
        adminRowId = rowOf(adminId);
        outsiderRowId = rowOf(outsiderId);
        memberEmail = uniqueEmail("member");
        const QString managerEmail = uniqueEmail("manager");
        const QString dualEmail = uniqueEmail("dual");
        // The third already runs a company of their own.
        dualId = signUp(dualEmail, {{"full_name", "Dee"}, {"business_name", "Dual Co"}});
        // The member and the manager register after this without a business name, while the third
        // person already has an account when invited.
        const std::pair<QString, QString> invitations[]{
            {memberEmail, "user"}, {managerEmail, "manager"}, {dualEmail, "user"}};
        for (const auto &[email, role] : invitations) {
            b.invite(adminId, workspaceId, email, role);
        }
        memberId = signUp(memberEmail, {{"full_name", "Mo"}});
        managerId = signUp(managerEmail, {{"full_name", "Meg"}});
        // Proving a mailbox ends the sessions begun before it: from here on each acts with the new one.
        for (const auto &[email, id] :
             {std::pair{memberEmail, memberId}, std::pair{managerEmail, managerId}, std::pair{dualEmail, dualId}}) {
            // An empty token here means the mailbox was not proven. Stopping now is clearer than
            // letting later calls fail with a 401 where a test expects a 403.
            const QByteArray token = b.proveMailbox(email);
            QVERIFY(!token.isEmpty());
            tokens.insert(id, token);
        }
        memberRowId = rowOf(memberId);
        // This person has a second row in their own company, so the workspace has to be named.
        dualRowId = rowOf(dualId, workspaceId);
        // The manager's row id is not kept, but the row must exist: otherwise the manager would be
        // refused as a stranger, with the same message as in the member cases, and the tests would
        // pass for the wrong reason.
        QVERIFY(!memberRowId.isEmpty() && !rowOf(managerId).isEmpty() && !dualRowId.isEmpty());
    }

    // One row for each refusal. Apart from the condition under test the request is acceptable, so
    // that the status and text can be traced to a single cause.
    void inviteRefusals_data() {
        QTest::addColumn<QString>("caller");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("redirect");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        // A redirect the function accepts, as the successful invitations below show. Rows that use
        // it are refused for the caller, the role or the address instead.
        const QString site = "http://localhost:3000/reset-password?auth=reset-password";
        // The administrator may invite a user, so the redirect is what gets refused here, with 400
        // rather than 403. The next row does the same with a file address.
        QTest::newRow("foreign redirect") << "admin"
                                          << "user"
                                          << "https://evil.example/reset-password" << 400
                                          << "The invitation link must lead to the Pellorin web application.";
        QTest::newRow("file redirect") << "admin"
                                       << "user"
                                       << "file:///tmp/x.html" << 400
                                       << "The invitation link must lead to the Pellorin web application.";
        QTest::newRow("member invites") << "member"
                                        << "user" << site << 403
                                        << "Only company admins and approved managers can invite team members.";
        // The same manager may invite an ordinary user, as inviteNewPersonJoinsThroughTheLink
        // shows. It is the invited role that exceeds their rights, hence the different message.
        QTest::newRow("manager invites an admin")
            << "manager"
            << "company_admin" << site << 403 << "Only contractor admins can invite another admin.";
        QTest::newRow("outsider invites")
            << "outsider"
            << "user" << site << 403 << "Only company admins and approved managers can invite team members.";
        QTest::newRow("existing member") << "admin"
                                         << "user" << site << 409
                                         << "That person is already a member of this company team.";
    }
    void inviteRefusals() {
        QFETCH(QString, caller);
        QFETCH(QString, role);
        QFETCH(QString, redirect);
        QFETCH(int, status);
        QFETCH(QString, error);
        const QHash<QString, QString> ids{
            {"admin", adminId}, {"member", memberId}, {"manager", managerId}, {"outsider", outsiderId}};
        // The "existing member" row is recognised by its caller and its 409, and it alone needs an
        // address that already belongs to the team. The other rows get an unused one, so that no
        // clash of addresses can hide the refusal under test.
        const QString email = caller == "admin" && status == 409 ? memberEmail : uniqueEmail("refused");
        const HttpFunctionReply r = call("send-user-invite", ids[caller], inviteBody(email, role, redirect));
        QCOMPARE(r.status, status);
        QCOMPARE(r.body.value("error").toString(), error);
        // A refused invitation must leave no mail behind. The 409 row is exempt because the
        // member's mailbox may already hold mail from the set-up.
        QVERIFY(TestBackend::lastMailTo(email.toLower()).isEmpty() || status == 409);
    }

    // Follows one invitation from the call to the membership, sent by the manager to show that
    // this role may invite users.
    void inviteNewPersonJoinsThroughTheLink() {
        const QString email = uniqueEmail("new_person");
        const QString redirect = "http://localhost:3000/reset-password?auth=reset-password";
        // Sent with a leading space and in capitals, while the mail and the rows are looked up
        // below by the plain address: the function has to trim and lower it before storing or
        // mailing.
        const HttpFunctionReply sent =
            call("send-user-invite", managerId, inviteBody(" " + email.toUpper(), "user", redirect));
        QVERIFY2(sent.status == 200, QJsonDocument(sent.body).toJson().constData());
        // The second attempt comes from another caller and with the plain spelling, so the pending
        // invitation is found by company and address, not by who sent it or how it was typed.
        const HttpFunctionReply again = call("send-user-invite", adminId, inviteBody(email, "user", redirect));
        QCOMPARE(again.status, 409);
        QCOMPARE(again.body.value("error").toString(),
                 QStringLiteral("That email already has a pending invitation for this company team."));

        const QString mail = TestBackend::lastMailTo(email);
        QVERIFY2(!mail.isEmpty(), "no invitation mail in the outbox");
        // A new person's mail names the company too, not only the product.
        QVERIFY2(mail.contains("Subject: You have been invited to Function Co on Pellorin\n"), qPrintable(mail));
        QVERIFY2(mail.contains(" of Function Co has invited you to join Function Co on Pellorin."), qPrintable(mail));
        // Takes the verification link up to the next white space. Without a match the capture is
        // empty and the check below fails.
        const auto link = QRegularExpression("(http\\S+/auth/v1/verify\\S+)").match(mail).captured(1);
        QVERIFY(link.contains("type=invite"));
        // Not a member before the link is followed; a member of the inviting company after.
        QCOMPARE(b.get("/rest/v1/workspace_members?select=id&invited_email=eq." + email, b.serviceKey).rows().size(),
                 0);
        // The link is absolute, but send takes a path, so as many characters as the base address
        // has are cut off its front. The request carries no token: following the link must be
        // enough. The expected 303 is the redirect to the web application.
        const Reply verified = b.send("GET", link.mid(b.url.size()), QJsonValue::Undefined, {}, {});
        QVERIFY2(verified.status == 303, verified.body.constData());
        // Looked up by the invited address because the test does not know the user id the link has
        // just activated.
        const Reply joined = b.get(
            "/rest/v1/workspace_members?select=workspace_id,company_role,access_role,display_name&invited_email=eq." +
                email,
            b.serviceKey);
        QCOMPARE(joined.rows().size(), 1);
        QCOMPARE(joined.rows().first()["workspace_id"].toString(), workspaceId);
        QCOMPARE(joined.rows().first()["access_role"].toString(), QStringLiteral("qs"));
        // The invitation row stays after joining and changes its status, so it no longer counts as
        // pending.
        QCOMPARE(b.get("/rest/v1/workspace_invitations?select=status&invited_email=eq." + email, b.serviceKey)
                     .rows()
                     .first()["status"]
                     .toString(),
                 QStringLiteral("accepted"));
    }

    // Pairs a caller with a target. The same 403 covers several causes, so the error text is what
    // tells the rows apart.
    void memberLogin_data() {
        QTest::addColumn<QString>("caller");
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        QTest::newRow("member edits admin")
            << "member"
            << "admin" << 403 << "Only company admins and approved managers can update team member logins.";
        // Being a manager is enough to invite a user but not to change a login, which needs the
        // separate right to manage users.
        QTest::newRow("manager without user rights")
            << "manager"
            << "member" << 403 << "Only company admins and approved managers can update team member logins.";
        QTest::newRow("admin, member of another company")
            << "admin"
            << "outsider" << 403 << "That team member is not part of this company workspace.";
        QTest::newRow("outsider edits member")
            << "outsider"
            << "member" << 403 << "Only company admins and approved managers can update team member logins.";
        // The administrator has the right over the team but not over their own login here, since
        // this function would go round the confirmation in their account.
        QTest::newRow("admin changes their own login")
            << "admin"
            << "admin" << 403 << "Change your own login email from your account, where the new address is confirmed.";
        // Rights in one company do not reach a login that is shared with a second one.
        QTest::newRow("admin, member of this and another company")
            << "admin"
            << "dual" << 403 << "That login also belongs to another company, so only its owner can change it.";
    }
    void memberLogin() {
        QFETCH(QString, caller);
        QFETCH(QString, target);
        QFETCH(int, status);
        QFETCH(QString, error);
        const QHash<QString, QString> ids{
            {"admin", adminId}, {"member", memberId}, {"manager", managerId}, {"outsider", outsiderId}};
        // There is no "manager" entry because no row targets the manager, and "dual" is missing
        // from the callers for the same reason. A new table row needs its key here: a lookup in a
        // const hash gives an empty string for an unknown one.
        const QHash<QString, QString> rows{
            {"admin", adminRowId}, {"member", memberRowId}, {"outsider", outsiderRowId}, {"dual", dualRowId}};
        // A fresh address rules out a clash with another account, and it makes the empty mailbox
        // below meaningful.
        const QString email = uniqueEmail("changed");
        const HttpFunctionReply r = changeLogin(ids[caller], rows[target], email);
        QCOMPARE(r.status, status);
        QCOMPARE(r.body.value("error").toString(), error);
        QVERIFY(TestBackend::lastMailTo(email).isEmpty());
    }

    // The new address becomes the login only once its owner follows the link mailed to it.
    void adminChangesMemberLogin() {
        const QString newEmail = uniqueEmail("renamed");
        // The space and the capitals must be gone before the address is stored or mailed, since
        // everything after this uses the plain form.
        const HttpFunctionReply r = changeLogin(adminId, memberRowId, " " + newEmail.toUpper());
        QVERIFY2(r.status == 200, QJsonDocument(r.body).toJson().constData());
        // The whole object is compared, so an extra key would fail too. emailChanged is false
        // although the call succeeded: the change is merely pending until the link is followed.
        QCOMPARE(r.body, (QJsonObject{{"ok", true}, {"emailChanged", false}, {"confirmationSent", true}}));
        QVERIFY(!canSignIn(newEmail));
        QVERIFY(canSignIn(memberEmail));
        // Returns the address the link ends at, with the new session's token in it.
        const QString landing = b.followMailedLink(newEmail);
        QVERIFY2(landing.contains("access_token="), qPrintable(landing));
        // A confirmed login change ends the member's other sessions: the link's session is theirs now.
        const QString memberAccess =
            QRegularExpression(QStringLiteral("access_token=([^&]+)")).match(landing).captured(1);
        // The pattern takes the text up to the next "&": from "access_token=abc&x=1" it gets
        // "abc".
        QVERIFY(!memberAccess.isEmpty());
        // accountDeletion later acts as this member and expects a 403, so it needs a token that
        // still works.
        tokens.insert(memberId, memberAccess.toUtf8());
        QVERIFY(canSignIn(newEmail));
        QVERIFY(!canSignIn(memberEmail));
        // The profile keeps its own copy of the address, which has to follow the login.
        const Reply profile = b.get("/rest/v1/profiles?select=email&id=eq." + memberId, b.serviceKey);
        QCOMPARE(profile.rows().first()["email"].toString(), newEmail);
        // The unchanged address needs nothing; another account's address is refused.
        const QJsonObject unchanged{{"ok", true}, {"emailChanged", false}};
        // The answer has no confirmationSent key, in contrast to the real change above.
        QCOMPARE(changeLogin(adminId, memberRowId, newEmail).body, unchanged);
        QCOMPARE(changeLogin(adminId, memberRowId, adminEmail).status, 409);
        QCOMPARE(call("update-team-member-login", adminId, {{"workspaceId", "not-a-uuid"}, {"memberId", memberRowId}})
                     .status,
                 400);
    }

    // An administrator of any company invites someone who has an account elsewhere: they join only
    // by following the mailed link, never by signing in with their password, and so their login
    // stays theirs.
    void invitedAccountJoinsOnlyThroughTheMailbox() {
        const QString victimEmail = uniqueEmail("victim");
        const QString victimId = signUp(victimEmail, {{"full_name", "Vic"}, {"business_name", "Victim Ltd"}});
        const QString redirect = "http://localhost:3000/reset-password?auth=reset-password";
        // Invited with the highest company role, so that joining too early would show at its most
        // serious.
        const HttpFunctionReply sent =
            call("send-user-invite", adminId, inviteBody(victimEmail, "company_admin", redirect));
        QVERIFY2(sent.status == 200, QJsonDocument(sent.body).toJson().constData());
        // The mail names the inviting administrator and the company.
        const QString mail = TestBackend::lastMailTo(victimEmail);
        QVERIFY2(mail.contains("Subject: You have been invited to Function Co on Pellorin\n"), qPrintable(mail));
        QVERIFY2(mail.contains("Bea Boss of Function Co has invited you to join Function Co on Pellorin."),
                 qPrintable(mail));
        // The order counts: the password sign-in comes first and the missing row is checked after
        // it, which proves that signing in did not accept the invitation.
        QVERIFY(canSignIn(victimEmail));
        QCOMPARE(rowOf(victimId, workspaceId), QString());

        const QString landing = b.followMailedLink(victimEmail);
        // The "#" right after the redirect shows that the session comes in the fragment and that
        // the link ends at the page named in the invitation.
        QVERIFY2(landing.startsWith(redirect + "#") && landing.contains("access_token="), qPrintable(landing));
        const QString row = rowOf(victimId, workspaceId);
        QVERIFY(!row.isEmpty());
        // Now a member of two companies: neither may move the login elsewhere.
        QCOMPARE(changeLogin(adminId, row, uniqueEmail("attacker")).status, 403);
    }

    // Someone signed up first with an address they do not read. Their sign-up (confirmed without a
    // mail) does not make them the invited person: the mailbox's owner follows the link and the
    // squatter's password and sessions end.
    void squatterGainsNothingFromAnInvitation() {
        // Registers with a direct request instead of signUp, because the test needs a password of
        // its own and the refresh token from the answer.
        const QString email = uniqueEmail("squatted");
        const QJsonObject creds{{"email", email}, {"password", "squatter pass"}};
        const Reply signedUp = b.send("POST", "/auth/v1/signup", creds, {}, {});
        QCOMPARE(signedUp.status, 200);
        const QString squatterId = signedUp.object()["user"].toObject()["id"].toString();
        const QString refresh = signedUp.object()["refresh_token"].toString();
        const QByteArray squatterAccess = signedUp.object()["access_token"].toString().toUtf8();
        const QString ownProfile = "/rest/v1/profiles?select=id&id=eq." + squatterId;
        // Shows that the access token works before the link is followed; without this the 401 at
        // the end would prove nothing.
        QCOMPARE(b.get(ownProfile, squatterAccess).status, 200);
        const QString redirect = "http://localhost:3000/reset-password?auth=reset-password";
        QCOMPARE(call("send-user-invite", adminId, inviteBody(email, "company_admin", redirect)).status, 200);
        // As with the invited account above, a password sign-in after the invitation must not
        // create the membership.
        QVERIFY(canSignIn(email, "squatter pass"));
        QCOMPARE(rowOf(squatterId, workspaceId), QString());

        QVERIFY(b.followMailedLink(email).contains("access_token="));
        // The membership belongs to the same user id: the account is kept and passes to the owner
        // of the mailbox, while its old password stops working.
        QVERIFY(!rowOf(squatterId, workspaceId).isEmpty());
        QVERIFY(!canSignIn(email, "squatter pass"));
        // The refresh token from the sign-up must not open a new session either.
        const QJsonObject refreshBody{{"refresh_token", refresh}};
        QCOMPARE(b.send("POST", "/auth/v1/token?grant_type=refresh_token", refreshBody, {}, {}).status, 400);
        // The access token the squatter already holds is refused too, not merely left to run out.
        QCOMPARE(b.get(ownProfile, squatterAccess).status, 401);
    }

    // Records requests for deletion and nothing more: the administrator can still call the
    // function after making one.
    void accountDeletion() {
        QCOMPARE(call("account-deletion", QString(), {{"action", "request"}, {"scope", "personal_account"}}).status,
                 401);
        const HttpFunctionReply byMember =
            call("account-deletion", memberId,
                 {{"action", "request"}, {"scope", "company_workspace"}, {"workspaceId", workspaceId}});
        QCOMPARE(byMember.status, 403);
        QCOMPARE(byMember.body.value("error").toString(),
                 QStringLiteral("Only a company admin can request deletion of the company workspace."));
        // Sent twice unchanged. The second call succeeds as well and reports the pending request,
        // and the row count below shows that it added none.
        const QJsonObject request{
            {"action", "request"}, {"scope", "company_workspace"}, {"workspaceId", workspaceId}, {"note", "closing"}};
        QCOMPARE(call("account-deletion", adminId, request).body,
                 (QJsonObject{{"ok", true}, {"alreadyPending", false}}));
        QCOMPARE(call("account-deletion", adminId, request).body,
                 (QJsonObject{{"ok", true}, {"alreadyPending", true}}));
        const Reply row =
            b.get("/rest/v1/account_deletion_requests?select=requested_at,note&user_id=eq." + adminId, b.serviceKey);
        QCOMPARE(row.rows().size(), 1);
        // The first 19 characters hold the date and time to the second:
        // "2026-01-02T03:04:05.123456+00:00" becomes "2026-01-02T03:04:05". With the offset cut
        // off, Qt reads the text as local time.
        const QDateTime stamped =
            QDateTime::fromString(row.rows().first()["requested_at"].toString().left(19), Qt::ISODate);
        // The allowance of 86400 seconds absorbs the shift that reading a UTC time as local time
        // brings, so the test passes in every time zone.
        QVERIFY(qAbs(stamped.secsTo(QDateTime::currentDateTimeUtc().toLocalTime())) < 3600 * 24);
        // The caller is an administrator with a valid token, so the 400 is about the request
        // itself and not about rights.
        QCOMPARE(call("account-deletion", adminId, {{"action", "delete-now"}}).status, 400);
    }
};

PELLORIN_TEST_GUILESS_MAIN(TestAccountFunctions)
#include "test_account_functions.moc"
