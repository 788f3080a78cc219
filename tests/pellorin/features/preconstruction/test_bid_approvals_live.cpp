// Bid approvals on the test backend: who may issue them and to whom, what each recipient's listing
// holds as rows are read, answered and withdrawn, the decision procedure's refusals and its writes
// to the tender, its journal and the copied rows, and the columns a recipient may change.

#include "async/wait_for.h"
#include "backend/errors.h"
#include "backend_http.h"
#include "core/values/instant.h"
#include "model/preconstruction/data/preconstruction_repository.h"
#include "live_backend.h"

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::testing;

namespace {

// Drives the bid approval workflow against a running backend, partly through
// PreconstructionRepository and partly through plain REST requests that can send what the
// repository would not. initTestCase must run first: it fills the role-keyed maps of tokens, user
// ids and addresses and the two workspace ids that the other slots read. Each test then makes its
// own tenders, issues rows for them and acts as one role after another. Stored results are read
// back with the service key, so the checks do not depend on what a role may see. Rows are left
// behind in the shared workspace, so tests look for particular ids and do not count whole
// listings.
class TestBidApprovalsLive : public QObject {
    Q_OBJECT

    BackendHttp b;
    QMap<QString, QByteArray> token; // by role
    QMap<QString, QString> userId;   // by role
    QMap<QString, QString> email;    // by role
    QMap<QString, std::shared_ptr<backend::BackendClient>> clients;
    QString workspaceId, outsiderWorkspaceId, outsiderTenderId;

    // Creates the role's client on first use and keeps it in the map, so the client outlives the
    // repository returned here. The address must be filled in beforehand: QMap's operator[] yields
    // an empty string for an unknown role, and a client once made is not replaced.
    PreconstructionRepository as(const QString &role) {
        if (!clients.contains(role)) {
            clients[role] = liveClient(email[role]);
        }
        return PreconstructionRepository(*clients[role]);
    }
    // Inserts the tender with the admin's token into the admin's workspace and returns its id, or
    // an empty string when the reply holds no row.
    QString newTender(const QString &name) {
        const Reply r = b.send(
            "POST", "/rest/v1/intelligence_tenders?select=id",
            QJsonObject{{"workspace_id", workspaceId}, {"tender_name", name}, {"client_name", "Acme"}}, token["admin"]);
        return r.rows().isEmpty() ? QString() : r.rows().first()["id"].toString();
    }
    // Builds the pack in memory only; nothing is stored until issueRows sends it. The director is
    // the approver in each pack.
    BidApprovalIssue issue(const QString &tenderId, QList<QPair<QString, QString>> copied = {}) {
        BidApprovalIssue pack;
        pack.workspaceId = workspaceId;
        pack.tenderId = tenderId;
        pack.approverUserId = userId["director"];
        pack.approverName = "Dee Director";
        // An empty list means the default copy to cc, so this helper cannot express a pack without
        // copies.
        pack.copiedRecipients = copied.isEmpty() ? QList<QPair<QString, QString>>{{userId["cc"], "Cy Copy"}} : copied;
        pack.recommendation = "bid";
        pack.decisionSnapshot = QJsonObject{{"prepared_by", "Ada Admin"}};
        return pack;
    }
    // The pack's rows stored straight into the table as `role`, the approver's first; a copied
    // recipient who is the approver gets no second row.
    void issueRows(const QString &role, const BidApprovalIssue &pack) {
        // The row has no sent_by, which leaves the sender for the database to fill in. The issuing
        // test relies on that.
        const auto rowFor = [&pack](const QString &recipient, const QString &name, const char *kind) {
            return QJsonObject{{"workspace_id", pack.workspaceId},
                               {"tender_id", pack.tenderId},
                               {"recipient_user_id", recipient},
                               {"recipient_name", name},
                               {"notification_role", kind},
                               {"status", "pending"},
                               {"recommendation", pack.recommendation},
                               {"decision_snapshot", pack.decisionSnapshot}};
        };
        QJsonArray rows{rowFor(pack.approverUserId, pack.approverName, "approver")};
        for (const auto &[recipient, name] : pack.copiedRecipients) {
            // Skipping the approver here is what keeps a person named in both places down to one
            // row, with the approver role.
            if (recipient != pack.approverUserId) {
                rows.append(rowFor(recipient, name, "cc"));
            }
        }
        // The rows go out as one array in a single request, so they are inserted together or
        // refused together.
        const Reply stored = b.send("POST", "/rest/v1/intelligence_bid_approval_notifications", rows, token[role], "");
        QVERIFY2(stored.status < 300, stored.body.constData());
    }
    // Sorting by sent_at puts an earlier issue's rows before a later one's, and the role breaks
    // ties within an issue. The decision test depends on this order to find the latest approver
    // row.
    QJsonArray rowsOfTender(const QString &tenderId) {
        return b
            .get("/rest/v1/"
                 "intelligence_bid_approval_notifications?select=*&order=sent_at,notification_role&tender_id=eq." +
                     tenderId,
                 b.serviceKey)
            .rows();
    }
    // The id must belong to a stored row, because first() needs a non-empty array.
    QJsonObject row(const QString &id) {
        return b.get("/rest/v1/intelligence_bid_approval_notifications?select=*&id=eq." + id, b.serviceKey)
            .rows()
            .first()
            .toObject();
    }
    // Returns the first match, so a recipient with rows from several issues of one tender gets the
    // earliest, and someone without a row gets an empty string.
    QString rowOf(const QString &tenderId, const QString &role) {
        for (const auto rs = rowsOfTender(tenderId); const QJsonValue &r : rs) {
            if (r["recipient_user_id"].toString() == userId[role]) {
                return r["id"].toString();
            }
        }
        return {};
    }
    // The temporary repository lives until the end of the full expression, which covers the wait
    // for its task.
    QList<BidApprovalNotification> listed(const QString &role) {
        return async::waitForTask(as(role).listMyBidApprovalNotifications(workspaceId));
    }
    QStringList listedIds(const QString &role) {
        QStringList ids;
        for (const auto &n : listed(role)) {
            ids.append(n.id);
        }
        return ids;
    }
    // The backend's code of the failure, or empty when the call succeeded.
    QString failureOf(QCoro::Task<> task) {
        // Only the backend's own refusals are turned into a code. Any other exception passes
        // through, so a broken connection is not mistaken for an expected refusal.
        try {
            async::waitForTask(std::move(task));
        } catch (const backend::PostgrestError &e) {
            // An error without a code becomes "refused", because an empty result has to go on
            // meaning success.
            return e.code().isEmpty() ? QStringLiteral("refused") : e.code();
        }
        return {};
    }
    // Answers as the given role and returns the failure code, or an empty string on success. The
    // notification carries only its id, so the outcome has to come from the stored row and not
    // from fields the client claims.
    QString respond(const QString &role, const QString &notificationId, const QString &decision, const QString &notes) {
        BidApprovalNotification n;
        n.id = notificationId;
        return failureOf(as(role).respondToBidApproval(decision, notes, n));
    }

private Q_SLOTS:
    void initTestCase() {
        PELLORIN_NEED_TEST_BACKEND();
        email["admin"] = uniqueEmail("ba.admin");
        std::tie(token["admin"], userId["admin"]) =
            b.signUp(email["admin"], {{"full_name", "Ada Admin"}, {"business_name", "Bid Build"}});
        email["outsider"] = uniqueEmail("ba.outsider");
        std::tie(token["outsider"], userId["outsider"]) =
            b.signUp(email["outsider"], {{"full_name", "Oli Out"}, {"business_name", "Rival Build"}});
        // Without both accounts no later test can mean anything, so setup stops here and does not
        // go on with empty tokens.
        QVERIFY(!token["admin"].isEmpty() && !token["outsider"].isEmpty());
        workspaceId = b.workspaceOf(token["admin"]);
        outsiderWorkspaceId = b.workspaceOf(token["outsider"]);
        // These three join the admin's workspace and differ only in what the tests do with them:
        // director approves, cc is copied, and other serves as a colleague without preconstruction
        // rights.
        for (const QString &role : {QStringLiteral("director"), QStringLiteral("cc"), QStringLiteral("other")}) {
            email[role] = uniqueEmail("ba." + role);
            std::tie(token[role], userId[role]) = b.join(userId["admin"], workspaceId, email[role], role, "user");
            QVERIFY2(!token[role].isEmpty(), qPrintable(role));
        }
        // The rival tender is created with the outsider's own token in the outsider's workspace.
        // It is used later to try issuing an approval across workspaces.
        const Reply rival =
            b.send("POST", "/rest/v1/intelligence_tenders?select=id",
                   QJsonObject{{"workspace_id", outsiderWorkspaceId}, {"tender_name", "Rival"}}, token["outsider"]);
        QCOMPARE(rival.status, 201);
        outsiderTenderId = rival.rows().first()["id"].toString();
    }

    void issuingStoresTheApproverFirstWithTheDatabaseAsSender() {
        const QString tenderId = newTender("Mill Lane");
        QVERIFY(!tenderId.isEmpty());
        // The approver also among the copies gets one row, as approver.
        issueRows(
            "admin",
            issue(tenderId, {{userId["cc"], "Cy Copy"}, {userId["director"], "Dee again"}, {userId["other"], "Oz"}}));
        const QJsonArray rows = rowsOfTender(tenderId);
        // Four recipients go in, the approver and three copies, and the director's duplicate drops
        // out, which leaves three rows.
        QCOMPARE(rows.size(), 3);
        QStringList roles;
        // Only the director's entry is prefixed with a name, so the list shows who holds the
        // approver role without depending on which colleague a cc row belongs to.
        for (const QJsonValue &r : rows) {
            roles.append(r["recipient_user_id"].toString() == userId["director"]
                             ? "director:" + r["notification_role"].toString()
                             : r["notification_role"].toString());
            // issueRows sent no sender, so this value was filled in by the database from the
            // signed-in caller.
            QCOMPARE(r["sent_by"].toString(), userId["admin"]);
            QCOMPARE(r["status"].toString(), QString("pending"));
            QVERIFY(!r["sent_at"].toString().isEmpty());
        }
        // Sorting makes the comparison independent of the order in which the rows came back.
        roles.sort();
        QCOMPARE(roles, QStringList({"cc", "cc", "director:approver"}));

        // A client cannot name someone else as sender.
        const Reply forged = b.send("POST", "/rest/v1/intelligence_bid_approval_notifications?select=sent_by",
                                    QJsonObject{{"workspace_id", workspaceId},
                                                {"tender_id", tenderId},
                                                {"recipient_user_id", userId["admin"]},
                                                {"notification_role", "cc"},
                                                {"sent_by", userId["director"]}},
                                    token["admin"]);
        // The request is accepted, not refused: the false sender is silently replaced by the
        // caller.
        QCOMPARE(forged.status, 201);
        QCOMPARE(forged.rows().first()["sent_by"].toString(), userId["admin"]);
    }

    // Each case departs in one respect from an accepted insert, which would be the admin sending a
    // pending row to cc for a tender of the same workspace. A refusal can therefore be put down to
    // that one difference.
    void issuingIsRefused_data() {
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("recipient");
        QTest::addColumn<QString>("tender"); // "own" or "rival"
        QTest::addColumn<QJsonObject>("extra");
        QTest::newRow("recipient of another company") << "admin"
                                                      << "outsider"
                                                      << "own" << QJsonObject();
        QTest::newRow("sender without preconstruction rights") << "other"
                                                               << "cc"
                                                               << "own" << QJsonObject();
        QTest::newRow("tender of another workspace") << "admin"
                                                     << "cc"
                                                     << "rival" << QJsonObject();
        // The last column is merged into the request body. This case and the next two try to
        // create a row that already looks answered, read or decided.
        QTest::newRow("already answered") << "admin"
                                          << "cc"
                                          << "own" << QJsonObject{{"status", "bid"}};
        QTest::newRow("already read") << "admin"
                                      << "cc"
                                      << "own" << QJsonObject{{"read_at", "2026-01-01T00:00:00Z"}};
        QTest::newRow("with a decision") << "admin"
                                         << "cc"
                                         << "own" << QJsonObject{{"decision_outcome", "no_bid"}};
        QTest::newRow("outsider into this workspace") << "outsider"
                                                      << "cc"
                                                      << "own" << QJsonObject();
    }
    // Posts a single copied row by hand, since issueRows expects success and cannot add the extra
    // fields.
    void issuingIsRefused() {
        QFETCH(QString, sender);
        QFETCH(QString, recipient);
        QFETCH(QString, tender);
        QFETCH(QJsonObject, extra);
        // A fresh tender has no notifications, so the zero count at the end is meaningful. The
        // rival tender has none either, because nothing is ever stored for it.
        const QString tenderId = tender == "own" ? newTender("Refused") : outsiderTenderId;
        QJsonObject fields{{"workspace_id", workspaceId},
                           {"tender_id", tenderId},
                           {"recipient_user_id", userId[recipient]},
                           {"notification_role", "cc"}};
        // insert replaces an existing key, so an extra field could also override one of the basic
        // ones.
        for (auto it = extra.begin(); it != extra.end(); ++it) {
            fields.insert(it.key(), it.value());
        }
        const Reply r = b.send("POST", "/rest/v1/intelligence_bid_approval_notifications", fields, token[sender], "");
        // The cases are refused for different reasons, so any client or server error status is
        // accepted here.
        QVERIFY2(r.status >= 400, r.body.constData());
        // Counted with the service key, which also finds a row that the sender would not be
        // allowed to see.
        QCOMPARE(rowsOfTender(tenderId).size(), 0);
    }

    // Follows one issue through the listings: each recipient sees their own row, and what happens
    // after reading depends on whether a decision is still owed.
    void listingHoldsWhatIsOutstanding() {
        const QString tenderId = newTender("Quarry Road");
        issueRows("admin", issue(tenderId));
        const QString approverRow = rowOf(tenderId, "director");
        const QString copyRow = rowOf(tenderId, "cc");
        QVERIFY(listedIds("director").contains(approverRow));
        QVERIFY(listedIds("cc").contains(copyRow));
        // Being the approver of a tender does not bring the colleagues' copies into the listing.
        QVERIFY(!listedIds("director").contains(copyRow));
        // A member of the same workspace who received nothing sees neither row.
        QVERIFY(!listedIds("other").contains(approverRow) && !listedIds("other").contains(copyRow));
        // In a full run an earlier test has already left the director a pending row, so taking the
        // first entry also relies on the newest one being listed first.
        const BidApprovalNotification first = listed("director").first();
        QCOMPARE(first.tenderName, QString("Quarry Road")); // the recipient reads the tender's name
        QCOMPARE(first.clientName, QString("Acme"));
        QVERIFY(first.requiresDecision() && first.isUnread());

        // "Mark all as read": the copy leaves, the pending approver row stays (now read).
        async::waitForTask(as("director").markAllBidApprovalNotificationsRead(workspaceId));
        async::waitForTask(as("cc").markAllBidApprovalNotificationsRead(workspaceId));
        QVERIFY(!listedIds("cc").contains(copyRow));
        const QList<BidApprovalNotification> approver = listed("director");
        // Looked up by id because the director's listing can hold rows from other tests as well.
        const auto still = std::find_if(approver.begin(), approver.end(), [&](auto &n) { return n.id == approverRow; });
        QVERIFY(still != approver.end());
        // Both halves matter: the read time shows that marking reached this row, and the open
        // decision is the reason it is still listed.
        QVERIFY(still->readAt.has_value() && still->requiresDecision());

        // Withdrawn rows are never listed, read or not.
        const QString other = newTender("Withdrawn");
        issueRows("admin", issue(other));
        // The service key withdraws both rows of the tender in one update, since the filter is on
        // the tender and not on a row.
        QCOMPARE(b.send("PATCH", "/rest/v1/intelligence_bid_approval_notifications?tender_id=eq." + other,
                        QJsonObject{{"status", "withdrawn"}}, b.serviceKey)
                     .status,
                 200);
        // The id comes from the service-key lookup, because a withdrawn row can no longer be found
        // through the listing itself.
        QVERIFY(!listedIds("director").contains(rowOf(other, "director")));
        QVERIFY(!listedIds("cc").contains(rowOf(other, "cc")));
    }

    void aRecipientChangesOnlyTheirOwnReadTime() {
        const QString tenderId = newTender("Canal Side");
        issueRows("admin", issue(tenderId));
        const QString approverRow = rowOf(tenderId, "director");
        // Someone else's row: the update by id reaches nothing.
        async::waitForTask(as("cc").markBidApprovalNotificationRead(approverRow));
        // The admin issued this row, yet being its sender gives no right to mark it read. Neither
        // call throws, as an update that matches no row is not an error.
        async::waitForTask(as("admin").markBidApprovalNotificationRead(approverRow));
        // Checked before the director's own call, since afterwards a read time would no longer
        // tell who had set it.
        QVERIFY(row(approverRow)["read_at"].isNull());
        // Their own row: only read_at may change, and nobody deletes.
        async::waitForTask(as("director").markBidApprovalNotificationRead(approverRow));
        QVERIFY(!row(approverRow)["read_at"].toString().isEmpty());
        // The director owns this row but still may not set its status directly; an answer has to
        // go through the decision procedure.
        const Reply status = b.send("PATCH", "/rest/v1/intelligence_bid_approval_notifications?id=eq." + approverRow,
                                    QJsonObject{{"status", "bid"}}, token["director"]);
        QVERIFY(status.status >= 400);
        // The replies are ignored on purpose, because a delete that matches nothing can still
        // report success. The proof is that the row can be read afterwards.
        for (const QString &who : {QStringLiteral("director"), QStringLiteral("admin")}) {
            b.send("DELETE", "/rest/v1/intelligence_bid_approval_notifications?id=eq." + approverRow,
                   QJsonValue::Undefined, token[who], "");
        }
        // Covers both attempts at once: the row still exists after the deletes, and the refused
        // update left its status alone.
        QCOMPARE(row(approverRow)["status"].toString(), QString("pending"));
    }

    // The gate knows fewer values than the decision. A conditional bid is stored as such on the
    // notification but opens the gate as a plain bid.
    void decisionRecordsTheGateTheEventAndTellsEveryCopy_data() {
        QTest::addColumn<QString>("decision");
        QTest::addColumn<QString>("notes");
        QTest::addColumn<QString>("gate");
        QTest::addColumn<QString>("summary");
        // The notes are padded to show trimming. The summary is the decision's label, then "
        // decision recorded. ", then the trimmed notes.
        QTest::newRow("conditional bid opens the gate") << "conditional_bid"
                                                        << "  Only with a bond. "
                                                        << "bid"
                                                        << "Conditional Bid decision recorded. Only with a bond.";
        // The space after the full stop is part of the fixed text, so it remains when there are no
        // notes to follow it.
        QTest::newRow("bid without notes ends in a space") << "bid"
                                                           << ""
                                                           << "bid"
                                                           << "Bid decision recorded. ";
        QTest::newRow("no bid closes the gate") << "no_bid"
                                                << "Too busy"
                                                << "no_bid"
                                                << "No Bid decision recorded. Too busy";
    }
    // Issues the same tender twice, tries the refusals before the one valid answer, and then
    // checks each place the answer is written to. The order matters: the refused calls must leave
    // the row open for the valid one.
    void decisionRecordsTheGateTheEventAndTellsEveryCopy() {
        QFETCH(QString, decision);
        QFETCH(QString, notes);
        QFETCH(QString, gate);
        QFETCH(QString, summary);
        const QString tenderId = newTender("Decided " + decision);
        // An earlier issue whose copy was already read, then the issue being answered.
        issueRows("admin", issue(tenderId, {{userId["other"], "Oz"}}));
        const QString earlierCopy = rowOf(tenderId, "other");
        // Giving the earlier copy a read time first is what makes the final check on read_at
        // meaningful, since it has to be cleared again.
        async::waitForTask(as("other").markBidApprovalNotificationRead(earlierCopy));
        // Uses the default copy, so other holds a row only from the first issue and cc only from
        // the second, while the director now has an approver row from each.
        issueRows("admin", issue(tenderId));
        QString approverRow;
        // The loop does not stop at a match. Each approver row overwrites the one before, so the
        // last in sent_at order remains.
        for (const auto rs = rowsOfTender(tenderId); const QJsonValue &r : rs) {
            if (r["notification_role"] == "approver") {
                approverRow = r["id"].toString(); // the latest issue's, ordered by sent_at
            }
        }
        // The first match is enough here, because cc was copied in the second issue only.
        const QString copyRow = rowOf(tenderId, "cc");
        // The inbox marks the row read before the review opens.
        async::waitForTask(as("director").markBidApprovalNotificationRead(approverRow));
        // Kept so that the answer can be shown to preserve the first read time and not stamp a new
        // one.
        const QString readAt = row(approverRow)["read_at"].toString();

        QCOMPARE(respond("cc", copyRow, decision, notes), QString("42501"));        // a copied recipient
        QCOMPARE(respond("admin", approverRow, decision, notes), QString("42501")); // the sender, a stranger here
        // The right person with an unknown decision gets 22023, a different code from the 42501
        // for callers who may not answer.
        QCOMPARE(respond("director", approverRow, "maybe", notes), QString("22023"));
        // An empty code means the call succeeded. It also shows that the three refusals above did
        // not use up the row.
        QCOMPARE(respond("director", approverRow, decision, notes), QString());
        QCOMPARE(respond("director", approverRow, decision, notes), QString("55000")); // answered once only

        const QJsonObject answered = row(approverRow);
        QCOMPARE(answered["status"].toString(), decision);
        QCOMPARE(answered["decision_outcome"].toString(), decision);
        // Notes are stored trimmed. In the case without notes this accepts an empty text and a
        // null alike, since both read as an empty string.
        QCOMPARE(answered["response_notes"].toString(), notes.trimmed());
        QCOMPARE(answered["read_at"].toString(), readAt); // untouched
        const QJsonObject tender =
            b.get("/rest/v1/intelligence_tenders?select=bid_gate_status,updated_at&id=eq." + tenderId, b.serviceKey)
                .rows()
                .first()
                .toObject();
        QCOMPARE(tender["bid_gate_status"].toString(), gate);
        // Parsed before comparing, so only the instants count and not their formatting. Equal
        // instants show that the tender and the notification were stamped with the same time.
        QCOMPARE(parseDateTime(tender["updated_at"].toString()), parseDateTime(answered["responded_at"].toString()));
        const QJsonArray events =
            b.get("/rest/v1/intelligence_tender_events?select=*&event_type=eq.bid_decision_recorded&tender_id=eq." +
                      tenderId,
                  b.serviceKey)
                .rows();
        // Five calls were made but only one was accepted, so a second entry would mean that a
        // refused or repeated answer had been journalled.
        QCOMPARE(events.size(), 1);
        QCOMPARE(events[0]["summary"].toString(), summary);
        QCOMPARE(events[0]["recorded_by"].toString(), userId["director"]);
        // The whole object is compared, so an additional key in the journal entry fails the test
        // just as a missing one does.
        QCOMPARE(events[0]["new_values"].toObject(),
                 QJsonObject({{"bid_gate_status", gate}, {"decision", decision}, {"response_notes", notes.trimmed()}}));
        // The copy from the earlier issue is included because the outcome goes to the tender's
        // copied rows, not just to those sent along with the answered row.
        for (const QString &copy : {copyRow, earlierCopy}) {
            const QJsonObject c = row(copy);
            QCOMPARE(c["status"].toString(), QString("outcome_available"));
            QCOMPARE(c["decision_outcome"].toString(), decision);
            // Clearing the read time is what turns a copy that was already read back into an
            // unread one, so it returns to its recipient's listing.
            QVERIFY(c["read_at"].isNull());
        }
        // The copies show up again as unread outcomes; the answered approver row is gone.
        QVERIFY(listedIds("other").contains(earlierCopy));
        // The row is both read and decided by now, so neither reason for listing it remains.
        QVERIFY(!listedIds("director").contains(approverRow));
    }

    void strangersCannotAnswer() {
        const QString tenderId = newTender("Stranger");
        issueRows("admin", issue(tenderId));
        const QString approverRow = rowOf(tenderId, "director");
        // The outsider belongs to another workspace and gets the same code as a colleague who is
        // not the approver.
        QCOMPARE(respond("outsider", approverRow, "bid", ""), QString("42501"));
        // The approver with an id that matches no row also gets 42501, so an unknown notification
        // is not reported differently from somebody else's.
        QCOMPARE(respond("director", QUuid::createUuid().toString(QUuid::WithoutBraces), "bid", ""), QString("42501"));
        QCOMPARE(row(approverRow)["status"].toString(), QString("pending"));
    }

    void nobodySignedIn() {
        auto anonymous = liveClient();
        // The repository is built on the client declared above it, which is destroyed after it
        // because locals go in reverse order.
        PreconstructionRepository repository(*anonymous);
        // The workspace is a real one holding notifications from the other tests, so the empty
        // list is due to the missing sign-in. It has to come back as a result, not as an
        // exception.
        QVERIFY(async::waitForTask(repository.listMyBidApprovalNotifications(workspaceId)).isEmpty());
        async::waitForTask(repository.markAllBidApprovalNotificationsRead(workspaceId)); // nothing to do
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestBidApprovalsLive)
#include "test_bid_approvals_live.moc"
