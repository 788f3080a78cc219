// Reading a bid approval row and its three tests, the decision and recommendation labels, and the
// rows an issue stores.

#include "model/preconstruction/domain/bid_approval_notification.h"

#include <QTest>

#include "test_registry.h"

using namespace pellorin;

namespace {

// Feeds literal JSON rows to BidApprovalNotification::fromJson and value strings to the two label
// functions, with no backend involved. The readsARow and labels slots each run once per row of
// their _data slot, and QTEST compares a result with the column of the given name. The cases fix
// the fallbacks for missing or blank fields, the trimming of padded text, and the three tests that
// decide whether a notification still needs attention. The slots share no state, so they can run
// in any order.
class TestBidApprovalRecords : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The last two columns are independent. An approver who has read a pending row has unread
    // false and requiresDecision true, while a copied recipient with a fresh row has the reverse.
    void readsARow_data() {
        QTest::addColumn<QJsonObject>("row");
        QTest::addColumn<QString>("tender");
        QTest::addColumn<QString>("client");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("recommendation");
        QTest::addColumn<bool>("unread");
        QTest::addColumn<bool>("requiresDecision");
        // The padding around Mill Lane is deliberate: the approver case expects the name without
        // it, which shows that nested tender texts are trimmed too.
        const QJsonObject tender{{"tender_name", " Mill Lane "}, {"client_name", "Acme"}};
        // With nothing but an id, the role falls back to cc, so the row counts as unread but asks
        // for no decision.
        QTest::newRow("bare row: every default") << QJsonObject{{"id", "n1"}} << "Tender opportunity"
                                                 << "Client not recorded"
                                                 << "cc"
                                                 << "pending"
                                                 << "conditionalBid" << true << false;
        QTest::newRow("approver without status requires a decision")
            << QJsonObject{{"id", "n1"}, {"notification_role", "approver"}, {"intelligence_tenders", tender}}
            << "Mill Lane"
            << "Acme"
            << "approver"
            << "pending"
            << "conditionalBid" << true << true;
        // An empty string, a string of spaces and a JSON null must all give the same defaults as
        // an absent key, including inside the nested tender object.
        QTest::newRow("blank texts read as missing")
            << QJsonObject{{"notification_role", "  "},
                           {"status", ""},
                           {"recommendation", " "},
                           {"intelligence_tenders", QJsonObject{{"tender_name", " "}, {"client_name", QJsonValue()}}}}
            << "Tender opportunity"
            << "Client not recorded"
            << "cc"
            << "pending"
            << "conditionalBid" << true << false;
        // The role is trimmed before it is tested, so the padded approver still has to decide.
        // Reading the row clears only the unread flag.
        QTest::newRow("read approver still pending") << QJsonObject{{"notification_role", " approver "},
                                                                    {"status", "pending"},
                                                                    {"read_at", "2026-03-01T10:00:00Z"}}
                                                     << "Tender opportunity"
                                                     << "Client not recorded"
                                                     << "approver"
                                                     << "pending"
                                                     << "conditionalBid" << false << true;
        // A withdrawn row is not unread even though it has no read time, so unread cannot be
        // worked out from read_at alone.
        QTest::newRow("withdrawn without read time") << QJsonObject{{"status", "withdrawn"}} << "Tender opportunity"
                                                     << "Client not recorded"
                                                     << "cc"
                                                     << "withdrawn"
                                                     << "conditionalBid" << false << false;
        // Unknown spellings are kept as they came, not replaced by defaults. "Approver" with
        // "Pending" is therefore no approver awaiting a decision, but the row is still unread.
        QTest::newRow("tests are case-sensitive")
            << QJsonObject{{"notification_role", "Approver"}, {"status", "Pending"}, {"recommendation", "noBid"}}
            << "Tender opportunity"
            << "Client not recorded"
            << "Approver"
            << "Pending"
            << "noBid" << true << false;
        // Once the status has moved on from pending, the approver role alone no longer requires a
        // decision.
        QTest::newRow("answered approver")
            << QJsonObject{{"notification_role", "approver"}, {"status", "no_bid"}, {"read_at", "2026-03-01T10:00:00Z"}}
            << "Tender opportunity"
            << "Client not recorded"
            << "approver"
            << "no_bid"
            << "conditionalBid" << false << false;
    }
    void readsARow() {
        QFETCH(QJsonObject, row);
        const BidApprovalNotification n = BidApprovalNotification::fromJson(row);
        QTEST(n.tenderName, "tender");
        QTEST(n.clientName, "client");
        QTEST(n.notificationRole, "role");
        QTEST(n.status, "status");
        QTEST(n.recommendation, "recommendation");
        QTEST(n.isUnread(), "unread");
        QTEST(n.requiresDecision(), "requiresDecision");
        // Outstanding must be exactly the either-or of the two flags, so it is derived here and
        // needs no column of its own. The withdrawn row gives false or false, hence not
        // outstanding.
        QCOMPARE(n.isOutstanding(), n.isUnread() || n.requiresDecision());
    }

    void readsTimesNotesAndSnapshot() {
        // Taken before parsing, because an unreadable sent_at falls back to the current time and
        // can only be checked against a window.
        const QDateTime before = QDateTime::currentDateTime();
        const BidApprovalNotification bare = BidApprovalNotification::fromJson(
            {{"sent_at", "not a time"}, {"read_at", "later"}, {"decision_snapshot", "text"}, {"response_notes", "  "}});
        // The lower bound allows one second of slack, so the fallback may lie slightly before the
        // moment captured above.
        QVERIFY(bare.sentAt >= before.addSecs(-1) && bare.sentAt <= QDateTime::currentDateTime());
        // Unlike sent_at, an unreadable read_at has no fallback: it stays empty, and the row does
        // not pass for read.
        QVERIFY(!bare.readAt);
        QVERIFY(bare.decisionSnapshot.isEmpty());
        // Blank notes and an absent outcome both become an empty optional, not an optional holding
        // an empty string.
        QVERIFY(!bare.responseNotes && !bare.decisionOutcome);

        const BidApprovalNotification full =
            BidApprovalNotification::fromJson({{"id", 42},
                                               {"sent_at", "2026-03-01T10:15:00Z"},
                                               {"decision_outcome", " bid "},
                                               {"response_notes", " Go "},
                                               {"decision_snapshot", QJsonObject{{"approver", "Dee"}}}});
        // A numeric id in the JSON is accepted and turned into text.
        QCOMPARE(full.id, QString("42"));
        // The expected value is built in UTC because the trailing Z in the input marks UTC.
        QCOMPARE(full.sentAt, QDateTime(QDate(2026, 3, 1), QTime(10, 15), Qt::UTC));
        QCOMPARE(full.decisionOutcome, std::optional<QString>("bid"));
        QCOMPARE(full.responseNotes, std::optional<QString>("Go"));
        QCOMPARE(full.decisionSnapshot.value("approver").toString(), QString("Dee"));
    }

    // One input goes through both label functions, so the rows show where their vocabularies
    // differ.
    void labels_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("decision");
        QTest::addColumn<QString>("recommendation");
        QTest::newRow("no_bid") << "no_bid"
                                << "No Bid"
                                << "No Bid";
        // Decisions use the underscore spelling only, so noBid falls through to Bid there, while
        // the recommendation label accepts both spellings.
        QTest::newRow("noBid") << "noBid"
                               << "Bid"
                               << "No Bid";
        QTest::newRow("conditional_bid") << "conditional_bid"
                                         << "Conditional Bid"
                                         << "Conditional Bid";
        QTest::newRow("conditionalBid") << "conditionalBid"
                                        << "Bid"
                                        << "Conditional Bid";
        QTest::newRow("bid") << "bid"
                             << "Bid"
                             << "Bid";
        // Matching is case-sensitive, and whatever is not recognised is labelled Bid by both
        // functions.
        QTest::newRow("anything else") << "No_Bid"
                                       << "Bid"
                                       << "Bid";
    }
    void labels() {
        QFETCH(QString, value);
        QTEST(bidapproval::decisionLabel(value), "decision");
        QTEST(bidapproval::recommendationLabel(value), "recommendation");
    }
};

} // namespace

// The class with Q_OBJECT is declared in this source file, so the generated moc file has to be
// included below it for the test to link.
PELLORIN_TEST_GUILESS_MAIN(TestBidApprovalRecords)
#include "test_bid_approval_records.moc"
