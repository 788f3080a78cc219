// Shared project documents and in-app notifications against the test backend: the three-way merge
// through the row's revision, who may read and write each document, and that notifications are
// their recipient's alone.

#include "async/wait_for.h"
#include "backend_http.h"
#include "core/backend/client_accounts_backend.h"
#include "core/platform/app_settings.h"
#include "core/sync/shared_project_state.h"
#include "features/project_events/data/delay_eot_state_keys.h"
#include "features/reports/data/progress_report_draft_storage_shared.h"
#include "model/programme/data/programme_state_storage.h"
#include "model/projects/data/defects_workflow_storage.h"
#include "live_backend.h"

#include <QTemporaryDir>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::testing;

namespace {

// The owners' documents, cached under prefixes of the tests' own.
SharedProjectDocument cachedForTest(SharedProjectDocument document, const char *prefix) {
    // The document arrives by value, so only this copy gets the new prefix. Each helper below
    // passes a prefix of its own and the same one every time, so separate calls to liveDelay(), in
    // the sync's list, in a save and in a key lookup, describe the same document.
    document.cachePrefix = QString::fromLatin1(prefix);
    return document;
}
SharedProjectDocument liveProgramme() { return cachedForTest(programmeStateDocument(), "pellorin.test.programme.v1."); }
SharedProjectDocument liveDraft() {
    return cachedForTest(reports::progressReportDraftDocument(), "pellorin.test.draft.v1.");
}
SharedProjectDocument liveDelay() {
    return cachedForTest(project_events::delayEotStateDocument(), "pellorin.test.delay.v1.");
}
SharedProjectDocument liveDefects() { return cachedForTest(defectsWorkflowDocument(), "pellorin.test.defects.v1."); }

// One person's session behind the app's backend port.
struct LiveMember {
    // Members are destroyed in reverse order, so declaring the client first keeps it alive until
    // this object's hold on the backend built over it has been released. The constructor needs the
    // same order, since its body dereferences the client.
    std::unique_ptr<backend::BackendClient> client;
    std::shared_ptr<ClientAccountsBackend> backend;
    explicit LiveMember(const QString &email) : client(liveClient(email)) {
        backend = std::make_shared<ClientAccountsBackend>(*client);
    }
    // Each call builds a new sync object over the shared backend, so fields of an earlier sync
    // object are gone by the next save. What a person last read therefore has to be found
    // elsewhere when a later call merges.
    SharedProjectStateSync sync() const {
        return SharedProjectStateSync(backend, {liveProgramme(), liveDraft(), liveDelay(), liveDefects()});
    }
};

// The tests share three accounts and one project, all made in initTestCase: an administrator, a
// plain member of the same workspace and the administrator of another one. Qt Test runs the slots
// in the order they are declared, and this matters: the first test leaves a delay_eot_states row
// behind, which gives the later check that an outsider reads no rows something to hide.
class TestSharedStateLive : public QObject {
    Q_OBJECT

    BackendHttp b;
    // This folder lives as long as the test object. cleanupTestCase points the platform away from
    // it before the destructor removes it.
    QTemporaryDir dir;
    QByteArray admin, member, outsider;
    QString adminId, memberId, outsiderId, adminEmail, memberEmail, outsiderEmail;
    QString workspaceId, projectId;

    // Reads one column of the project's row with the administrator's token, past the app's own
    // cache. Without a row it returns a null QJsonValue, and a column holding null gives the same,
    // while a column name absent from the reply gives an undefined value.
    QJsonValue stored(const char *table, const char *column) {
        const Reply r = b.get(QString("/rest/v1/%1?select=%2&project_id=eq.%3").arg(table, column, projectId), admin);
        return r.rows().isEmpty() ? QJsonValue() : r.rows().first().toObject().value(column);
    }

private Q_SLOTS:
    // The backend check comes first because everything after it needs a server. The platform is
    // reset before any LiveMember exists, so no session starts on earlier settings. The addresses
    // are made unique so that accounts from another run on the same backend do not collide with
    // these.
    void initTestCase() {
        PELLORIN_NEED_TEST_BACKEND();
        detail::resetAppPlatform(dir.path());
        adminEmail = uniqueEmail("shared.admin");
        memberEmail = uniqueEmail("shared.member");
        outsiderEmail = uniqueEmail("shared.outsider");
        std::tie(admin, adminId) =
            b.signUp(adminEmail, {{"full_name", "Ann Admin"}, {"business_name", "Shared Build"}});
        QVERIFY(!admin.isEmpty());
        workspaceId = b.workspaceOf(admin);
        std::tie(member, memberId) = b.join(adminId, workspaceId, memberEmail, "Mo Member", "user");
        QVERIFY(!member.isEmpty());
        std::tie(outsider, outsiderId) =
            b.signUp(outsiderEmail, {{"full_name", "Oz Outsider"}, {"business_name", "Other Build"}});
        // The select=id part asks for the new row's id in the reply. The status is checked before
        // the first row is read, because a refused insert would have no project to take the id
        // from.
        const Reply p = b.send("POST", "/rest/v1/projects?select=id",
                               QJsonObject{{"workspace_id", workspaceId},
                                           {"project_name", "Shared Yard"},
                                           {"project_manager_name", "Pat"},
                                           {"status", "Planned"}},
                               admin);
        QVERIFY2(p.status == 201, p.body.constData());
        projectId = p.rows().first()["id"].toString();
    }
    void cleanupTestCase() { detail::resetAppPlatform({}); }

    // The common base is e1 "rain" with note "a". The other device stores e1 "rain", e2 "wind" and
    // note "b", while Ann saves e1 "storm" and note "a". Her note equals the base, so "b" must
    // stand; her e1 differs from it, so "storm" must win; and e2, which she never saw, must not be
    // read as something she deleted.
    void staleWriterMergesThroughTheRevision() {
        LiveMember ann(adminEmail);
        async::waitForTask(ann.sync().saveSharedProjectState(liveDelay(), projectId,
                                                             R"({"events":[{"id":"e1","t":"rain"}],"note":"a"})"));
        QCOMPARE(stored("delay_eot_states", "state_json").toObject().value("note").toString(), QString("a"));

        // Another device of the company changes the note and adds an event after Ann's last read.
        const Reply other = b.send(
            "PATCH", "/rest/v1/delay_eot_states?project_id=eq." + projectId,
            QJsonObject{{"state_json", QJsonObject{{"events", QJsonArray{QJsonObject{{"id", "e1"}, {"t", "rain"}},
                                                                         QJsonObject{{"id", "e2"}, {"t", "wind"}}}},
                                                   {"note", "b"}}}},
            admin);
        // The status alone does not show that the filter matched a row. The note "b" expected
        // after the merge does, because Ann never sends that value.
        QCOMPARE(other.status, 200);
        // Ann's copy still has the old document: she edits e1 only.
        async::waitForTask(ann.sync().saveSharedProjectState(liveDelay(), projectId,
                                                             R"({"events":[{"id":"e1","t":"storm"}],"note":"a"})"));
        // The result is read from the server rather than through Ann's sync, so a merge that
        // reached only her local cache would fail here.
        const QJsonObject merged = stored("delay_eot_states", "state_json").toObject();
        QCOMPARE(merged.value("note").toString(), QString("b"));
        const QJsonArray events = merged.value("events").toArray();
        QCOMPARE(events.size(), 2);
        QCOMPARE(events.at(0).toObject().value("t").toString(), QString("storm"));
        QCOMPARE(events.at(1).toObject().value("t").toString(), QString("wind"));
        // A save that reached the server must leave nothing under the pending key, the place where
        // the next test expects a refused save to stay.
        QVERIFY(!readAppSetting(pendingProjectStateKey(liveDelay(), projectId)));
        QCOMPARE(async::waitForTask(ann.sync().loadSharedProjectState(liveDelay(), projectId)).has_value(), true);
    }

    // Mo joined with the role "user" and the server does not take the draft. The save must still
    // finish without an exception, since nothing here catches one, and the text must stay in the
    // settings under the pending key. The key is removed at the end because the settings outlive
    // this test.
    void memberWithoutTheRightKeepsThePendingCopy() {
        LiveMember mo(memberEmail);
        async::waitForTask(mo.sync().saveSharedProjectState(liveDraft(), projectId, R"({"x":1})"));
        QCOMPARE(stored("progress_report_drafts", "draft_json"), QJsonValue());
        QVERIFY(readAppSetting(pendingProjectStateKey(liveDraft(), projectId)));
        async::waitForTask(removeAppSetting(pendingProjectStateKey(liveDraft(), projectId)));
    }

    // A refused read and a refused write look different. The read succeeds with status 200 and no
    // rows, because rows the caller may not see are filtered out, while the insert is answered
    // with 401 or 403.
    void anotherCompanyReadsNothing() {
        const Reply drafts = b.get("/rest/v1/delay_eot_states?select=project_id&project_id=eq." + projectId, outsider);
        QCOMPARE(drafts.status, 200);
        QCOMPARE(drafts.rows().size(), 0);
        const Reply write =
            b.send("POST", "/rest/v1/progress_report_drafts",
                   QJsonObject{{"project_id", projectId}, {"draft_json", QJsonObject{{"x", 1}}}}, outsider);
        QVERIFY(write.status == 401 || write.status == 403);
    }

    // The service key creates two notifications for the member, since the app's users may not. The
    // counts then run as follows: the administrator marks 0, the member marks 1 by id and has 1
    // unread left, and a call without an id marks that last one.
    void notificationsAreTheRecipientsAlone() {
        for (const char *title : {"Week 1 published", "Week 2 published"}) {
            const Reply made =
                b.send("POST", "/rest/v1/user_notifications",
                       QJsonObject{{"recipient_id", memberId}, {"title", title}, {"body", "Team plan"}}, b.serviceKey);
            QVERIFY2(made.status == 201, made.body.constData());
        }
        // Nobody writes notifications from the app; the admin sees none of the member's.
        const Reply forged = b.send("POST", "/rest/v1/user_notifications",
                                    QJsonObject{{"recipient_id", memberId}, {"title", "Forged"}, {"body", ""}}, admin);
        QVERIFY(forged.status == 401 || forged.status == 403);
        QCOMPARE(b.get("/rest/v1/user_notifications?select=id", admin).rows().size(), 0);
        // Exactly two rows also shows that the forged insert stored nothing. Ordering by creation
        // makes the first entry the week 1 notification.
        const QJsonArray mine = b.get("/rest/v1/user_notifications?select=id,read_at&order=created_at", member).rows();
        QCOMPARE(mine.size(), 2);
        // Marking another user's notification read changes nothing.
        QCOMPARE(b.rpc("read_user_notification", {{"p_id", mine.at(0)["id"]}}, admin).json().toInt(), 0);
        QCOMPARE(b.rpc("read_user_notification", {{"p_id", mine.at(0)["id"]}}, member).json().toInt(), 1);
        QCOMPARE(b.get("/rest/v1/user_notifications?select=id&read_at=is.null", member).rows().size(), 1);
        // The expected count is 1 and not 2, because a notification that was already read is not
        // counted again.
        QCOMPARE(b.rpc("read_user_notification", {}, member).json().toInt(), 1);
        QCOMPARE(b.get("/rest/v1/user_notifications?select=id&read_at=is.null", member).rows().size(), 0);
    }

    // Most rows spoil one part of an otherwise well-formed request: the session, the address, the
    // host or the review marker. The token tok-1 was issued for no project here, so the address
    // row also shows that a malformed address is answered with 400 rather than with the 403 of the
    // last row.
    void reviewLinkMailIsRefusedUnlessItIsAShareableReviewLink_data() {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QJsonObject>("request");
        QTest::addColumn<int>("status");
        const QString review = "http://localhost:3000/?clientActionsReview=1&token=tok-1";
        QTest::newRow("signed out") << "anon" << QJsonObject{{"email", "sam@client.co.uk"}, {"url", review}} << 401;
        QTest::newRow("no address") << "admin" << QJsonObject{{"email", "sam@client"}, {"url", review}} << 400;
        QTest::newRow("another site") << "admin"
                                      << QJsonObject{{"email", "sam@client.co.uk"},
                                                     {"url", "https://evil.example/?clientActionsReview=1&token=t"}}
                                      << 400;
        QTest::newRow("not a review link")
            << "admin"
            << QJsonObject{{"email", "sam@client.co.uk"}, {"url", "http://localhost:3000/projects/1?token=t"}} << 400;
        QTest::newRow("a token of no project the caller may share")
            << "member" << QJsonObject{{"email", "sam@client.co.uk"}, {"url", review}} << 403;
    }
    void reviewLinkMailIsRefusedUnlessItIsAShareableReviewLink() {
        QFETCH(QString, who);
        QFETCH(QJsonObject, request);
        QFETCH(int, status);
        // Any name other than "admin" or "member", such as "anon", gives an empty token, which
        // stands for a signed-out caller.
        const QByteArray token = who == "admin" ? admin : who == "member" ? member : QByteArray();
        const Reply r = b.send("POST", "/functions/v1/send-action-review-link", request, token, {});
        QCOMPARE(r.status, status);
        QVERIFY(!r.object().value("error").toString().isEmpty());
        // A missing "ok" also passes, because toBool() on an undefined value is false. The check
        // only rules out a refusal that claims success.
        QVERIFY(!r.object().value("ok").toBool());
    }

    void reviewLinkOfAProjectTheCallerMayShareIsMailed() {
        const QString token = b.rpc("ensure_project_action_review_token",
                                    {{"p_project_id", projectId}, {"p_review_type", "action"}}, admin)
                                  .json()
                                  .toString();
        QVERIFY(!token.isEmpty());
        // The spaces round the address are deliberate: the function has to accept it as typed. The
        // same request is then sent by all three callers, so only the caller's rights can explain
        // the different answers.
        const QJsonObject request{{"email", " sam@client.co.uk "},
                                  {"url", "http://localhost:3000/?clientActionsReview=1&token=" + token}};
        const Reply sent = b.send("POST", "/functions/v1/send-action-review-link", request, admin, {});
        QCOMPARE(sent.status, 200);
        QCOMPARE(sent.object().value("ok").toBool(), true);
        // The member of the same company without the right to send client links may not.
        const Reply refused = b.send("POST", "/functions/v1/send-action-review-link", request, member, {});
        QCOMPARE(refused.status, 403);
        // Nor may another company's member, whose token it is not.
        QCOMPARE(b.send("POST", "/functions/v1/send-action-review-link", request, outsider, {}).status, 403);
    }
};

} // namespace

// The moc include has to come after the class, because it holds the code generated for a Q_OBJECT
// class declared in this source file rather than in a header.
PELLORIN_TEST_MAIN(TestSharedStateLive)
#include "test_shared_state_live.moc"
