// A tender's bid gate on the test backend: issuing the decision pack writes the pack, the gate, the
// approver, the journal entry and every notification at once (the tender's copy without the margin)
// or, refused, nothing; the director's response is recorded only by the pack's named approver or a
// company administrator; no other writer opens or closes the gate or touches the pack and response.

#include "async/wait_for.h"
#include "backend/errors.h"
#include "backend_http.h"
#include "model/preconstruction/data/preconstruction_repository.h"
#include "live_backend.h"

#include "test_registry.h"

#include <QJsonDocument>

using namespace pellorin;
using namespace pellorin::testing;

namespace {

// Checks who may move a tender's bid gate, by issuing packs through the repository and recording
// responses or attempting other writes through the backend's procedures. initTestCase creates the
// admin, an outsider and three members, and the role-keyed maps it fills are shared by the later
// slots. A test makes its own tender, usually has the estimator issue a pack to bring the gate to
// awaiting_approval, and then tries a single action on it. The tender, its notifications and its
// journal are read back with the service key. For refusals, they are compared with their state
// beforehand.
class TestBidDecisionGateLive : public QObject {
    Q_OBJECT

    BackendHttp b;
    QMap<QString, QByteArray> token; // by role
    QMap<QString, QString> userId;   // by role
    QMap<QString, QString> email;    // by role
    QString workspaceId;

    // Keeps one client per role in the clients map, so that it outlives the repository returned
    // here. The role's address must already be in the email map when its client is first made.
    PreconstructionRepository as(const QString &role) {
        if (!clients.contains(role))
            clients[role] = liveClient(email[role]);
        return PreconstructionRepository(*clients[role]);
    }
    QMap<QString, std::shared_ptr<backend::BackendClient>> clients;

    // An external tender of the workspace with a margin, at the given gate and status.
    QString newTender(const QString &name, const QString &gate = QStringLiteral("not_requested"),
                      const QString &status = QStringLiteral("estimating"), double progress = 0.25) {
        // Inserted with the service key, so that a test can choose the gate, status and progress
        // directly. An approver's name is set only for a gate other than not_requested.
        const Reply r = b.send("POST", "/rest/v1/intelligence_tenders?select=id",
                               QJsonObject{{"workspace_id", workspaceId},
                                           {"origin", "external"},
                                           {"tender_name", name},
                                           {"client_name", "Harbour Estates"},
                                           {"tender_margin", 12.5},
                                           {"status", status},
                                           {"progress", progress},
                                           {"bid_gate_status", gate},
                                           {"approver_name", gate == "not_requested" ? QJsonValue() : "Dee"}},
                               b.serviceKey);
        return r.rows().isEmpty() ? QString() : r.rows().first()["id"].toString();
    }
    // Reads only the columns that the gate procedures are expected to change. The refusal tests
    // compare two of these objects whole, so a column left out here would not be covered by them.
    QJsonObject tender(const QString &id) {
        return b
            .get("/rest/v1/intelligence_tenders?select=status,progress,bid_gate_status,approver_name,"
                 "workflow_exceptions&id=eq." +
                     id,
                 b.serviceKey)
            .rows()
            .first()
            .toObject();
    }
    // Ordering by role puts the approver before the copies, and callers rely on index 0 being the
    // approver's row.
    QJsonArray notifications(const QString &tenderId) {
        return b
            .get("/rest/v1/intelligence_bid_approval_notifications?select=*&order=notification_role&tender_id=eq." +
                     tenderId,
                 b.serviceKey)
            .rows();
    }
    // Oldest first, so the issue is at index 0 and a response, if one was recorded, at index 1.
    QJsonArray events(const QString &tenderId) {
        return b
            .get("/rest/v1/intelligence_tender_events?select=event_type,summary,new_values,recorded_by"
                 "&order=recorded_at&tender_id=eq." +
                     tenderId,
                 b.serviceKey)
            .rows();
    }
    // Builds a pack with the director as approver. The caller chooses the copies, and may include
    // repeats or the approver to see how the procedure handles them.
    BidApprovalIssue pack(const QString &tenderId, QList<QPair<QString, QString>> copied) {
        BidApprovalIssue issue;
        issue.workspaceId = workspaceId;
        issue.tenderId = tenderId;
        issue.approverUserId = userId["director"];
        issue.approverName = QStringLiteral("Dee Director");
        issue.copiedRecipients = std::move(copied);
        // This field uses the camel-case spelling, unlike the underscore form in which decisions
        // are sent.
        issue.recommendation = QStringLiteral("conditionalBid");
        // Two entries are there to be changed on the way: the margin of 12.5 has to disappear from
        // the tender's copy, and the empty cc_recipients list has to be filled from the actual
        // copies.
        issue.decisionSnapshot = QJsonObject{{"version", 1},
                                             {"issued_at", "2026-12-01T09:00:00Z"},
                                             {"approver", "Dee Director"},
                                             {"approver_user_id", userId["director"]},
                                             {"cc_recipients", QJsonArray()},
                                             {"prepared_by", "Eli Estimator"},
                                             {"recommendation", "conditionalBid"},
                                             {"executive_summary", "Quay for Harbour."},
                                             {"key_risks", "None known."},
                                             {"project_snapshot", QJsonObject{{"tender_name", "Quay"},
                                                                              {"client", "Harbour Estates"},
                                                                              {"tender_value", 900000},
                                                                              {"proposed_margin", 12.5},
                                                                              {"lead_estimator", "Eli Estimator"}}}};
        return issue;
    }
    // "ok", or the backend's code of the refusal.
    template<typename T>
    QString outcome(QCoro::Task<T> task) {
        // Works for tasks with or without a result, since the value is dropped and only success or
        // the refusal code is of interest. Exceptions of other types are not caught and fail the
        // test.
        try {
            async::waitForTask(std::move(task));
        } catch (const backend::PostgrestError &e) {
            return e.code();
        }
        return QStringLiteral("ok");
    }
    // The usual first step of the gate tests: the estimator issues a pack copied to cc, and the
    // caller checks for "ok" or for the expected refusal.
    QString issued(const QString &tenderId) {
        return outcome(
            as("estimator")
                .issueBidDecisionPack(pack(tenderId, {{userId["cc"], "Cy Copy"}}), QStringLiteral("Pack issued.")));
    }

private Q_SLOTS:
    void initTestCase() {
        PELLORIN_NEED_TEST_BACKEND();
        email["admin"] = uniqueEmail("gate.admin");
        std::tie(token["admin"], userId["admin"]) =
            b.signUp(email["admin"], {{"full_name", "Ada Admin"}, {"business_name", "Gate Build"}});
        workspaceId = b.workspaceOf(token["admin"]);
        email["outsider"] = uniqueEmail("gate.outsider");
        std::tie(token["outsider"], userId["outsider"]) =
            b.signUp(email["outsider"], {{"full_name", "Oli Out"}, {"business_name", "Rival Build"}});
        // The three join on equal terms, and only the estimator is given a job title afterwards.
        // That difference is why the estimator may issue a pack and the director may not.
        for (const QString &role : {QStringLiteral("estimator"), QStringLiteral("director"), QStringLiteral("cc")}) {
            email[role] = uniqueEmail("gate." + role);
            std::tie(token[role], userId[role]) = b.join(userId["admin"], workspaceId, email[role], role, "user");
            QVERIFY2(!token[role].isEmpty(), qPrintable(role));
        }
        // The preparer works on preconstruction; the director and the copied member do not.
        QCOMPARE(b.send("PATCH", "/rest/v1/workspace_members?id=eq." + b.memberRowOf(userId["estimator"]),
                        QJsonObject{{"job_title", "Estimator"}}, b.serviceKey)
                     .status,
                 200);
    }

    // Pack, gate, approver, journal entry and notifications at once; the tender's copy holds no
    // margin while the notifications keep it; the approver is never copied and a repeated copy once.
    void anIssueWritesEverythingAtOnce() {
        // Starts from a gate that was never requested, which is the state an issue needs.
        const QString tenderId = newTender("Quay");
        // The copies name cc twice and the approver once, to exercise both rules on duplicates in
        // a single call.
        const QMap<QString, QString> stored = async::waitForTask(
            as("estimator")
                .issueBidDecisionPack(
                    pack(tenderId, {{userId["cc"], "Cy"}, {userId["director"], "Dee"}, {userId["cc"], "Cy Copy"}}),
                    QStringLiteral("Formal Bid/No-Bid decision pack issued to Dee Director and copied to Cy Copy.")));
        const QJsonObject row = tender(tenderId);
        QCOMPARE(row["bid_gate_status"].toString(), QStringLiteral("awaiting_approval"));
        QCOMPARE(row["approver_name"].toString(), QStringLiteral("Dee Director"));
        // Issuing moves the gate but not the tender's own status, which stays at the value
        // newTender gave it.
        QCOMPARE(row["status"].toString(), QStringLiteral("estimating"));
        const QString text = row["workflow_exceptions"]["bid_decision_pack"].toString();
        // The map returned by the call must hold exactly the stored text, so a caller can go on
        // with it without reading the tender again.
        QCOMPARE(stored.value(QStringLiteral("bid_decision_pack")), text);
        // The entry is compared as text because the order of keys counts. QJsonObject sorts its
        // keys, which would put approver before version, so a pack written out by it would not
        // begin like this.
        const QString opening = QStringLiteral("{\"version\":1,\"issued_at\":\"2026-12-01T09:00:00Z\",\"approver\":");
        QVERIFY2(text.startsWith(opening), qPrintable(text));
        const QJsonObject kept = QJsonDocument::fromJson(text.toUtf8()).object();
        // The margin's key has to stay with a null value. A missing key would give an undefined
        // value, which isNull does not accept either.
        QVERIFY(kept["project_snapshot"].toObject().contains("proposed_margin"));
        QVERIFY(kept["project_snapshot"]["proposed_margin"].isNull());
        // The neighbouring figure is checked to show that only the margin was blanked and not the
        // whole project snapshot.
        QCOMPARE(kept["project_snapshot"]["tender_value"].toDouble(), 900000.0);
        // Of the three copies sent in, the director drops out and the two entries for cc merge
        // into one. The later name, Cy Copy, is the one kept.
        QCOMPARE(kept["cc_recipients"].toArray(),
                 (QJsonArray{QJsonObject{{"user_id", userId["cc"]}, {"name", "Cy Copy"}}}));

        const QJsonArray sent = notifications(tenderId);
        // One approver and one distinct copy give two rows, matching the recipients listed in the
        // pack.
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent[0]["notification_role"].toString(), QStringLiteral("approver"));
        QCOMPARE(sent[0]["recipient_user_id"].toString(), userId["director"]);
        QCOMPARE(sent[1]["recipient_user_id"].toString(), userId["cc"]);
        for (const QJsonValue &n : sent) {
            QCOMPARE(n["status"].toString(), QStringLiteral("pending"));
            // The sender is the member who made the call, although the pack itself has no field
            // for it.
            QCOMPARE(n["sent_by"].toString(), userId["estimator"]);
            // Recipients get the full snapshot, so the margin blanked in the tender's copy must
            // still be 12.5 here.
            QCOMPARE(n["decision_snapshot"]["project_snapshot"]["proposed_margin"].toDouble(), 12.5);
            QVERIFY(n["opportunity_id"].isNull());
        }
        const QJsonArray journal = events(tenderId);
        // The issue is journalled once, however many people were notified.
        QCOMPARE(journal.size(), 1);
        QCOMPARE(journal[0]["event_type"].toString(), QStringLiteral("bid_notice_sent"));
        QCOMPARE(journal[0]["recorded_by"].toString(), userId["estimator"]);
        QCOMPARE(journal[0]["new_values"]["bid_gate_status"].toString(), QStringLiteral("awaiting_approval"));

        // Once asked, the gate is not asked again.
        QCOMPARE(issued(tenderId), QStringLiteral("55000"));
        // The second attempt must not send notifications either, so the count stays at two.
        QCOMPARE(notifications(tenderId).size(), 2);
    }

    // A refused issue leaves the tender, its journal and the notifications as they were.
    void aRefusedIssueWritesNothing_data() {
        // The first two cases have a permitted caller and bad content, which gives 22023. The
        // third has good content and a caller without the right, which gives 42501.
        QTest::addColumn<QString>("caller");
        QTest::addColumn<QString>("copied"); // role of the copied member
        QTest::addColumn<QString>("recommendation");
        QTest::addColumn<QString>("code");
        // The outsider is a real user, so the refusal concerns membership of the workspace and not
        // an unknown id.
        QTest::newRow("a copy from another workspace") << "estimator"
                                                       << "outsider"
                                                       << "bid"
                                                       << "22023";
        QTest::newRow("a recommendation it does not know") << "estimator"
                                                           << "cc"
                                                           << "maybe"
                                                           << "22023";
        QTest::newRow("a caller off preconstruction") << "director"
                                                      << "cc"
                                                      << "bid"
                                                      << "42501";
    }
    void aRefusedIssueWritesNothing() {
        QFETCH(QString, caller);
        QFETCH(QString, copied);
        QFETCH(QString, recommendation);
        QFETCH(QString, code);
        const QString tenderId = newTender("Refused " + copied + recommendation + caller);
        // Taken after creation and before the attempt, so any difference later comes from the
        // refused call.
        const QJsonObject before = tender(tenderId);
        BidApprovalIssue issue = pack(tenderId, {{userId[copied], "Someone"}});
        // Replaces the pack's conditionalBid. The snapshot still says conditionalBid, but the
        // field set here is the one that the "maybe" case tests.
        issue.recommendation = recommendation;
        QCOMPARE(outcome(as(caller).issueBidDecisionPack(issue, QStringLiteral("Pack issued."))), code);
        // Together with the two checks below, this shows that a refusal leaves no partial write,
        // neither a moved gate nor a stray notification or journal entry.
        QCOMPARE(tender(tenderId), before);
        QVERIFY(notifications(tenderId).isEmpty());
        QVERIFY(events(tenderId).isEmpty());
    }

    // The preparer cannot approve their own pack; the named approver and a company administrator
    // can, by the stored row: a bid raises the progress to at least 0.05 and keeps the status, a
    // No-bid takes the tender back to the decision with no progress.
    void theDirectorsResponse_data() {
        // The status and progress columns hold the state expected afterwards, so the refused cases
        // repeat the starting values of estimating and 0.25.
        QTest::addColumn<QString>("caller");
        QTest::addColumn<QString>("decision");
        QTest::addColumn<double>("progressBefore");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("status");
        QTest::addColumn<double>("progress");
        QTest::newRow("the preparer") << "estimator"
                                      << "bid" << 0.25 << "42501"
                                      << "estimating" << 0.25;
        // Starting at 0.0, the bid lifts the progress to the minimum of 0.05.
        QTest::newRow("the approver's bid") << "director"
                                            << "bid" << 0.0 << "ok"
                                            << "estimating" << 0.05;
        // 0.25 is already above the minimum of 0.05, so it must not be lowered.
        QTest::newRow("the approver keeps more progress") << "director"
                                                          << "bid" << 0.25 << "ok"
                                                          << "estimating" << 0.25;
        // The admin is not named in the pack and is let through as administrator. The No-bid
        // resets both the status and the progress, from 0.25 to 0.0.
        QTest::newRow("an administrator's No-bid") << "admin"
                                                   << "no_bid" << 0.25 << "ok"
                                                   << "approved_to_contact" << 0.0;
        QTest::newRow("a decision it does not know") << "admin"
                                                     << "maybe" << 0.25 << "22023"
                                                     << "estimating" << 0.25;
    }
    void theDirectorsResponse() {
        QFETCH(QString, caller);
        QFETCH(QString, decision);
        QFETCH(double, progressBefore);
        QFETCH(QString, code);
        QFETCH(QString, status);
        QFETCH(double, progress);
        const QString tenderId =
            newTender("Response " + caller + decision, "not_requested", "estimating", progressBefore);
        // The pack has to be issued first, because a response is refused while the gate is still
        // not_requested.
        QCOMPARE(issued(tenderId), QStringLiteral("ok"));
        // Calls the procedure directly with the caller's token, which gives access to the status,
        // code and message of the reply. The padded notes are there to check trimming.
        const Reply reply =
            b.rpc("record_bid_director_response",
                  QJsonObject{{"p_tender_id", tenderId}, {"p_decision", decision}, {"p_notes", " Go "}}, token[caller]);
        // Folds the reply into one value that fits the code column: "ok" for status 200, otherwise
        // the backend's code.
        QCOMPARE(reply.status == 200 ? QStringLiteral("ok") : reply.code(), code);
        if (code == QLatin1String("42501"))
            QCOMPARE(reply.message(),
                     QStringLiteral("Only the named approver or a company administrator can record the director's "
                                    "response."));
        const QJsonObject row = tender(tenderId);
        QCOMPARE(row["status"].toString(), status);
        QCOMPARE(row["progress"].toDouble(), progress);
        const QJsonArray journal = events(tenderId);
        // After a refusal the gate still waits, no response is stored and the journal holds only
        // the issue. The checks below this block apply to accepted responses only.
        if (code != QLatin1String("ok")) {
            QCOMPARE(row["bid_gate_status"].toString(), QStringLiteral("awaiting_approval"));
            QVERIFY(!row["workflow_exceptions"].toObject().contains("bid_director_response"));
            QCOMPARE(journal.size(), 1);
            return;
        }
        // The decisions accepted here, bid and no_bid, are also the gate's own values, so the two
        // can be compared directly.
        QCOMPARE(row["bid_gate_status"].toString(), decision);
        // The procedure reports the new status in its reply, and this must agree with the stored
        // one.
        QCOMPARE(reply.object()["status"].toString(), status);
        const QString response = row["workflow_exceptions"]["bid_director_response"].toString();
        // Compared only up to the opening quote of recorded_at, since the time itself is not known
        // in advance. " Go " has to appear trimmed as "Go".
        const QString written =
            QStringLiteral("{\"decision\":\"") + decision + QStringLiteral("\",\"notes\":\"Go\",\"recorded_at\":\"");
        QVERIFY2(response.startsWith(written), qPrintable(response));
        QCOMPARE(journal.size(), 2);
        QCOMPARE(journal[1]["event_type"].toString(), QStringLiteral("bid_decision_recorded"));
        // This wording differs from that of the inbox decision: a bid gives "Bid approved
        // recorded. Go" and a No-bid gives "No bid recorded. Go".
        QCOMPARE(journal[1]["summary"].toString(),
                 (decision == QLatin1String("bid") ? QStringLiteral("Bid approved") : QStringLiteral("No bid")) +
                     QStringLiteral(" recorded. Go"));
        // The journal names the person who actually responded, which in the administrator's case
        // is not the approver named in the pack.
        QCOMPARE(journal[1]["recorded_by"].toString(), userId[caller]);

        // A response replaces the one before while the gate holds an objection.
        if (decision == QLatin1String("no_bid")) {
            // The director overrides the administrator's No-bid, so the second response may come
            // from someone else. It also leaves out the notes, which shows they are optional.
            const Reply again = b.rpc("record_bid_director_response",
                                      QJsonObject{{"p_tender_id", tenderId}, {"p_decision", "bid"}}, token["director"]);
            QCOMPARE(again.status, 200);
            QCOMPARE(tender(tenderId)["bid_gate_status"].toString(), QStringLiteral("bid"));
        }
    }

    // A tender never asked has no response to record.
    void aResponseWithoutAnIssueIsRefused() {
        const QString tenderId = newTender("Never asked");
        const Reply reply = b.rpc("record_bid_director_response",
                                  QJsonObject{{"p_tender_id", tenderId}, {"p_decision", "bid"}}, token["admin"]);
        // An administrator may record responses, so this refusal is about the state of the tender.
        // It has the same code, 55000, as issuing a pack a second time.
        QCOMPARE(reply.code(), QStringLiteral("55000"));
        QCOMPARE(tender(tenderId)["bid_gate_status"].toString(), QStringLiteral("not_requested"));
    }

    // A preconstruction member's own writes, the workflow merge and the tender update procedure
    // cannot decide the gate or touch its pack and response.
    void otherWritersCannotDecideTheGate_data() {
        // The column names the branch taken in the test body. The last value, remove, is handled
        // by the final else, so a new case needs a branch of its own before that.
        QTest::addColumn<QString>("how");
        QTest::newRow("a direct update to bid") << "patch";
        QTest::newRow("a merge of the response") << "merge";
        QTest::newRow("the update procedure's no-bid") << "update";
        QTest::newRow("the update procedure's pack removal") << "remove";
    }
    void otherWritersCannotDecideTheGate() {
        QFETCH(QString, how);
        const QString tenderId = newTender("Direct " + how);
        // With a pack issued, the gate is waiting and there is a stored pack to remove, so each
        // attempt has something it could change.
        QCOMPARE(issued(tenderId), QStringLiteral("ok"));
        const QJsonObject before = tender(tenderId);
        // The estimator works on preconstruction and issued this very pack, so the refusals cannot
        // be explained by a general lack of rights.
        const QByteArray estimator = token["estimator"];
        Reply reply;
        if (how == QLatin1String("patch"))
            reply = b.send("PATCH", "/rest/v1/intelligence_tenders?id=eq." + tenderId,
                           QJsonObject{{"bid_gate_status", "bid"}}, estimator);
        else if (how == QLatin1String("merge"))
            reply = b.rpc("merge_tender_workflow_exceptions",
                          QJsonObject{{"p_tender_id", tenderId},
                                      {"p_set", QJsonObject{{"bid_director_response", "{\"decision\":\"bid\"}"}}},
                                      {"p_remove", QJsonArray()}},
                          estimator);
        else if (how == QLatin1String("update"))
            reply =
                b.rpc("update_tender",
                      QJsonObject{{"p_tender_id", tenderId}, {"p_fields", QJsonObject{{"bid_gate_status", "no_bid"}}}},
                      estimator);
        else
            reply = b.rpc("update_tender",
                          QJsonObject{{"p_tender_id", tenderId},
                                      {"p_fields", QJsonObject()},
                                      {"p_workflow_remove", QJsonArray{"bid_decision_pack"}}},
                          estimator);
        // The four routes must refuse with the same code. For the direct update this means an
        // actual error, not an update that quietly matches no row.
        QCOMPARE(reply.code(), QStringLiteral("42501"));
        // The refusal has to leave the pack, the gate and the other selected columns exactly as
        // they were after the issue.
        QCOMPARE(tender(tenderId), before);

        // Other entries of the map are still the member's to merge.
        const Reply merged = b.rpc("merge_tender_workflow_exceptions",
                                   QJsonObject{{"p_tender_id", tenderId},
                                               {"p_set", QJsonObject{{"step:isv:status", "completed"}}},
                                               {"p_remove", QJsonArray()}},
                                   estimator);
        // The same procedure and the same caller succeed with an ordinary key, so the refusal of
        // the merge case is tied to the protected entry.
        QVERIFY2(merged.status < 300, merged.body.constData());
    }

    // The approver's inbox answer still decides the gate.
    void theInboxDecisionStillSetsTheGate() {
        const QString tenderId = newTender("Inbox");
        QCOMPARE(issued(tenderId), QStringLiteral("ok"));
        // Index 0 is the approver's row because notifications() sorts by role.
        const QString approverRow = notifications(tenderId).at(0).toObject().value("id").toString();
        BidApprovalNotification notification;
        // Only the id is filled in, which is enough for the procedure to find the stored row and
        // check that the director is its recipient.
        notification.id = approverRow;
        QCOMPARE(outcome(as("director")
                             .respondToBidApproval(QStringLiteral("no_bid"), QStringLiteral("Too thin"), notification)),
                 QStringLiteral("ok"));
        // The inbox answer and the recorded response are two separate ways of deciding, and both
        // must end in the same gate column.
        QCOMPARE(tender(tenderId)["bid_gate_status"].toString(), QStringLiteral("no_bid"));
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestBidDecisionGateLive)
#include "test_bid_decision_gate_live.moc"
