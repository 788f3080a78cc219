/*
 * Runs PermissionsRepository over a scripted backend and checks both the results it hands back and
 * the calls it makes to get them. A test sets `answer`, a callback that turns a recorded
 * BackendCall into a reply, builds the repository on that backend and blocks on the task with
 * waitForTask. It then reads `calls` or `log()` to see the order and content of the requests. Qt
 * runs a slot with a `_data` partner once per row, and the backend is built inside the slot, so
 * recorded calls do not carry over from one row to the next.
 */
#include "fake_accounts_backend.h"

#include "async/wait_for.h"
#include "core/errors/app_error.h"
#include "model/members/data/permissions_repository.h"

#include <QJsonDocument>

#include "json_text.h"
#include "test_registry.h"

using namespace pellorin;
using pellorin::async::waitForTask;
using pellorin::testing::arr;
using pellorin::testing::BackendCall;
using pellorin::testing::FakeAccountsBackend;
using pellorin::testing::obj;

namespace {

// An action that ends normally gives an empty string, so a data row that expects "" expects
// success. Only AppError is caught; another exception type goes on to Qt and fails the test.
QString messageOf(const std::function<void()> &action) {
    try {
        action();
    } catch (const AppError &e) {
        return e.message();
    }
    return {};
}

// The address has outer spaces and capitals so that a cleaned copy can be told from the raw one.
// The old and new names differ because contact copies under both have to be reached.
members::MemberEdit sampleEdit() {
    members::MemberEdit edit;
    edit.memberId = "m1";
    edit.workspaceId = "w1";
    edit.email = " Ann@X.com ";
    edit.contactPhone = "0700";
    edit.displayName = "Ann New";
    edit.previousDisplayName = "Ann Old";
    edit.legacyRole = "member";
    return edit;
}

} // namespace

class TestPermissionsRepository : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The administrator's row comes second in the reply, so simply taking the first row would give
    // "plain" and fail.
    void currentMemberPrefersAdministrator() {
        auto backend = std::make_shared<FakeAccountsBackend>();
        backend->answer = [](const BackendCall &) {
            return QJsonValue(arr(R"([{"id":"plain","workspace_id":"w1","user_id":"u1"},
                                      {"id":"adm","workspace_id":"w1","user_id":"u1","company_role":"company_admin"}])"));
        };
        const auto repo = std::make_shared<PermissionsRepository>(backend);
        QCOMPARE(waitForTask(repo->currentMember("w1"))->id, QStringLiteral("adm"));
        // This reference points into the recorded list, so it is read before the next repository
        // call can add to that list.
        const auto &q = backend->calls.first().query;
        QCOMPARE(q.limit, std::optional<int>(20));
        QCOMPARE(FakeAccountsBackend::filterValue(backend->calls.first(), "user_id").toString(), QStringLiteral("u1"));

        // The callback would still return two rows here, so the empty result comes from having no
        // signed-in user and not from a lack of data.
        backend->user.reset();
        QVERIFY(!waitForTask(repo->currentMember("w1")));
    }

    void currentMemberTimesOut() {
        auto backend = std::make_shared<FakeAccountsBackend>();
        // The key is the call's kind and target, written as in the log. Only the member select is
        // held back, well beyond the 50 ms limit given to the repository below.
        backend->delays.insert("select workspace_members", 1000);
        const auto repo =
            std::make_shared<PermissionsRepository>(backend, QString(), QUrl(), std::chrono::milliseconds(50));
        QVERIFY_THROWS_EXCEPTION(async::TimeoutError, waitForTask(repo->currentMember("w1")));
    }

    void memberListProfiles_data() {
        QTest::addColumn<QJsonArray>("members");
        QTest::addColumn<bool>("profilesFail");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<bool>("profileQuery");
        QTest::newRow("no members, no profile query") << QJsonArray() << false << QStringList{} << false;
        // The profile reply names both users, but u2's membership is "removed", so "Gone" must not
        // appear and the list is just "Ann".
        QTest::newRow("profiles named")
            << arr(R"([{"id":"a","workspace_id":"w","user_id":"u1"},{"id":"b","workspace_id":"w","user_id":"u2","status":"removed"}])")
            << false << QStringList{"Ann"} << true;
        // A failed profile lookup must not fail the whole list: the member is still returned and
        // shown by the invited address.
        QTest::newRow("profile lookup fails")
            << arr(R"([{"id":"a","workspace_id":"w","user_id":"u1","invited_email":"a@x.com"}])") << true
            << QStringList{"a@x.com"} << true;
    }
    void memberListProfiles() {
        QFETCH(QJsonArray, members);
        QFETCH(bool, profilesFail);
        QFETCH(QStringList, names);
        QFETCH(bool, profileQuery);
        auto backend = std::make_shared<FakeAccountsBackend>();
        // Captures by reference are fine here because waitForTask finishes the work while the
        // row's locals are still alive.
        backend->answer = [&](const BackendCall &c) -> QJsonValue {
            if (c.target == "profiles") {
                // The error is a plain runtime_error; if the repository let it through,
                // waitForTask would throw and the row would fail.
                if (profilesFail)
                    throw std::runtime_error("relation profiles does not exist");
                return arr(R"([{"id":"u1","full_name":"Ann"},{"id":"u2","full_name":"Gone"}])");
            }
            return members;
        };
        const auto repo = std::make_shared<PermissionsRepository>(backend);
        QStringList actual;
        for (const auto &m : waitForTask(repo->listWorkspaceMembers("w")))
            actual.append(m.displayName());
        QCOMPARE(actual, names);
        // With an empty member list there is nobody to look up, so the profiles select has to be
        // left out altogether.
        QCOMPARE(backend->log().contains("select profiles"), profileQuery);
    }

    void visibleAssignmentsQueries() {
        auto backend = std::make_shared<FakeAccountsBackend>();
        backend->answer = [](const BackendCall &c) -> QJsonValue {
            // The query by member finds only x, while a query without that filter finds x and y.
            // Merged, that is three rows but two assignments, because x must be counted once; y
            // shows that the second query was made.
            if (FakeAccountsBackend::filterValue(c, "member_id").isString())
                return arr(R"([{"id":"x","project_id":"p1","workspace_id":"w"}])");
            return arr(
                R"([{"id":"x","project_id":"p1","workspace_id":"w"},{"id":"y","project_id":"p2","workspace_id":"w"}])");
        };
        const auto repo = std::make_shared<PermissionsRepository>(backend);
        const auto both = waitForTask(repo->listVisibleProjectAssignmentsForMember("m1", "u1", "w"));
        QCOMPARE(both.size(), 2);
        for (const auto &call : backend->calls) {
            QCOMPARE(FakeAccountsBackend::filterValue(call, "can_view"), QJsonValue(true));
            // The fake gives a null test back as the text "is null", so this proves that revoked
            // assignments are filtered out in the query.
            QCOMPARE(FakeAccountsBackend::filterValue(call, "revoked_at").toString(), QStringLiteral("is null"));
            QVERIFY(!call.query.orderBy);
        }
        // Cleared so that the count below covers the second lookup alone. An empty user id must
        // drop the query by user, leaving one call and the single row x.
        backend->calls.clear();
        QCOMPARE(waitForTask(repo->listVisibleProjectAssignmentsForMember("m1", "", "w")).size(), 1);
        QCOMPARE(backend->calls.size(), 1);
    }

    void saveAssignmentInsertsOrUpdates() {
        auto backend = std::make_shared<FakeAccountsBackend>();
        backend->answer = [](const BackendCall &) {
            return QJsonValue(obj(R"({"id":"a1","project_id":"p","workspace_id":"w"})"));
        };
        const auto repo = std::make_shared<PermissionsRepository>(backend);
        // The draft's id decides the path: without one the save inserts, and with "a1" it updates
        // the row with that id.
        members::AssignmentDraft draft;
        draft.projectId = "p";
        draft.workspaceId = "w";
        QCOMPARE(waitForTask(repo->saveProjectAssignment(draft)).id, QStringLiteral("a1"));
        QCOMPARE(backend->calls.last().kind, QStringLiteral("insert"));
        draft.id = "a1";
        waitForTask(repo->saveProjectAssignment(draft));
        const BackendCall update = backend->calls.last();
        QCOMPARE(update.kind, QStringLiteral("update"));
        QCOMPARE(FakeAccountsBackend::filterValue(update, "id").toString(), QStringLiteral("a1"));
        // The column must be sent as an explicit null. An update leaves unnamed columns as they
        // were, so omitting it would keep an earlier revocation in force.
        QVERIFY(update.values.value("revoked_at").isNull() && update.values.contains("revoked_at"));
    }

    void memberEditFailures_data() {
        QTest::addColumn<QJsonObject>("functionReply");
        QTest::addColumn<QJsonValue>("rowAnswer");
        QTest::addColumn<QString>("error");
        // Tells how far the edit got: 0 when the login function's refusal stops it, 1 when the
        // procedure ran, even if its result is then rejected.
        QTest::addColumn<int>("procedureCalls");
        const QJsonObject ok{{"status", 200}, {"data", QJsonObject{}}};
        const QJsonValue stored(obj(R"({"id":"m1","contact_phone":"0700","invited_email":"ann@x.com"})"));
        QTest::newRow("saved, contacts copied for both names") << ok << stored << "" << 1;
        // Text supplied by the function reaches the user unchanged; the next row has no text and
        // gets the fixed message instead.
        QTest::newRow("function refuses with text")
            << obj(R"({"status":403,"data":{"error":"Managers cannot edit contractor admin users."}})") << stored
            << "Managers cannot edit contractor admin users." << 0;
        QTest::newRow("function fails bare")
            << obj(R"({"status":500})") << stored << "The Pellorin login email could not be updated." << 0;
        // The returned row lacks contact_phone although the edit carries "0700", so the save is
        // reported as incomplete. The procedure has already run by then, hence the count of 1.
        QTest::newRow("phone column missing")
            << ok << QJsonValue(obj(R"({"id":"m1","invited_email":"ann@x.com"})"))
            << "The contact phone number was not saved. Apply the latest team contact database update before "
               "continuing."
            << 1;
        QTest::newRow("row not returned")
            << ok << QJsonValue() << "Team member update was not saved. Check your company admin permissions." << 1;
    }
    void memberEditFailures() {
        QFETCH(QJsonObject, functionReply);
        QFETCH(QJsonValue, rowAnswer);
        QFETCH(QString, error);
        QFETCH(int, procedureCalls);
        auto backend = std::make_shared<FakeAccountsBackend>();
        backend->answer = [&](const BackendCall &c) -> QJsonValue {
            if (c.kind == "invoke")
                return functionReply;
            if (c.target == "app_update_team_member")
                return rowAnswer;
            return QJsonValue();
        };
        const auto repo = std::make_shared<PermissionsRepository>(backend);
        const auto edit = sampleEdit();
        QCOMPARE(messageOf([&] { waitForTask(repo->updateWorkspaceMember(edit)); }), error);
        // The function is invoked first, with the address trimmed and in lower case.
        QCOMPARE(backend->calls.first().values.value("email").toString(), QStringLiteral("ann@x.com"));
        // The row and every contact copy are one procedure call, after the login.
        QCOMPARE(backend->log().mid(1), QStringList(procedureCalls, "rpc app_update_team_member"));
        if (procedureCalls) {
            const QJsonObject params = backend->calls.last().values;
            QCOMPARE(params.value("p_workspace_id").toString(), QStringLiteral("w1"));
            QCOMPARE(params.value("p_member_id").toString(), QStringLiteral("m1"));
            // The old name comes first and the new one second; comparing arrays also checks that
            // order.
            QCOMPARE(params.value("p_contact_names").toArray(), (QJsonArray{"Ann Old", "Ann New"}));
            QCOMPARE(params.value("p_contact_name").toString(), QStringLiteral("Ann New"));
            QCOMPARE(params.value("p_contact_email").toString(), QStringLiteral("ann@x.com"));
            // Unlike p_contact_email, this parameter carries the address exactly as it was
            // entered.
            QCOMPARE(params.value("p_invited_email").toString(), QStringLiteral(" Ann@X.com "));
        }
    }

    void removalIsOneProcedure() {
        auto backend = std::make_shared<FakeAccountsBackend>();
        const auto repo = std::make_shared<PermissionsRepository>(backend);
        waitForTask(repo->removeWorkspaceMember("m1", "w"));
        // Comparing the whole log shows that the client does no other reads or writes around the
        // procedure.
        QCOMPARE(backend->log(), QStringList{"rpc app_remove_team_member"});
        QCOMPARE(backend->calls[0].values, (QJsonObject{{"p_workspace_id", "w"}, {"p_member_id", "m1"}}));
    }

    void invitations_data() {
        QTest::addColumn<int>("mode"); // 0 reply, 1 invoke throws
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<QJsonValue>("details");
        QTest::addColumn<QJsonArray>("readBack");
        QTest::addColumn<QString>("outcome"); // "id:<emailId>" or the error text
        const QJsonArray row = arr(R"([{"id":"i1","workspace_id":"w","invited_email":"a_b@x.com"}])");
        // The database's own text for a second pending invitation, which the team page maps.
        const QString duplicate = QStringLiteral(
            "duplicate key value violates unique constraint \"workspace_invitations_pending_email_idx\"");
        // A reply without a status counts as sent, and its emailId "e-9" gives the outcome
        // "id:e-9".
        QTest::newRow("sent with id") << 0 << obj(R"({"data":{"emailId":"e-9"}})") << QJsonValue() << row << "id:e-9";
        // A blank emailId is not passed on: the outcome is "id:" and not "id:" followed by two
        // spaces.
        QTest::newRow("sent without id") << 0 << obj(R"({"status":200,"data":{"emailId":"  "}})") << QJsonValue() << row
                                         << "id:";
        QTest::newRow("duplicate refused")
            << 0 << QJsonObject{{"status", 409}, {"data", QJsonObject{{"error", duplicate}}}} << QJsonValue() << row
            << duplicate;
        QTest::newRow("bare failure") << 0 << obj(R"({"status":500})") << QJsonValue() << row
                                      << "The invitation email could not be sent.";
        // A thrown error without details gets a text of its own, which differs from the one for a
        // bare status 500. When the details hold an error, as in the next row, that text wins.
        QTest::newRow("client exception")
            << 1 << QJsonObject() << QJsonValue() << row << "The invitation email could not be sent. Please try again.";
        QTest::newRow("client exception with error")
            << 1 << QJsonObject() << QJsonValue(obj(R"({"error":"Only contractor admins can invite another admin."})"))
            << row << "Only contractor admins can invite another admin.";
        QTest::newRow("not read back") << 0 << obj(R"({"status":200})") << QJsonValue() << QJsonArray()
                                       << "The invitation was sent, but could not be loaded.";
    }
    void invitations() {
        QFETCH(int, mode);
        QFETCH(QJsonObject, reply);
        QFETCH(QJsonValue, details);
        QFETCH(QJsonArray, readBack);
        QFETCH(QString, outcome);
        auto backend = std::make_shared<FakeAccountsBackend>();
        backend->answer = [&](const BackendCall &c) -> QJsonValue {
            if (c.kind == "invoke") {
                // The exception's own message appears in none of the expected outcomes, so raw
                // client text must not reach the user.
                if (mode == 1)
                    throw FunctionInvokeError("FunctionsFetchError: failed", details, true);
                return reply;
            }
            return readBack;
        };
        const auto repo = std::make_shared<PermissionsRepository>(backend, QString(), QUrl("https://app.example/team"));
        members::InvitationDraft draft;
        draft.workspaceId = "w";
        draft.email = " A_B@X.com";
        QString actual;
        try {
            // Success and failure end up in one string, so a single outcome column covers both;
            // the "id:" prefix keeps a sent invitation apart from an error text.
            actual = "id:" + waitForTask(repo->createWorkspaceInvitation(draft)).emailId.value_or(QString());
        } catch (const AppError &e) {
            actual = e.message();
        }
        QCOMPARE(actual, outcome);
        // Checked on failing rows too, since the function call comes first in each. The path
        // "/team" of the configured address is replaced, not extended.
        QCOMPARE(backend->calls.first().values.value("redirectTo").toString(),
                 QStringLiteral("https://app.example/reset-password?auth=reset-password"));
        // A refused or failed send stops after the function call, so there is a read to inspect
        // only when the send went through.
        if (backend->calls.size() > 1) {
            // Equality on the stored lower-case address: "_" is not a wildcard.
            const auto &read = backend->calls.last();
            QCOMPARE(FakeAccountsBackend::filterValue(read, "invited_email").toString(), QStringLiteral("a_b@x.com"));
            // The index fixes the address as the second filter of the query; adding or reordering
            // filters in the repository means changing it here.
            QCOMPARE(read.query.filters[1].op, RowFilter::Op::eq);
            QCOMPARE(read.query.limit, std::optional<int>(1));
        }
    }
};

// The .moc include below has to stay, because a Q_OBJECT class defined in a .cpp needs its
// generated code compiled into the same unit.
PELLORIN_TEST_GUILESS_MAIN(TestPermissionsRepository)
#include "test_permissions_repository.moc"
