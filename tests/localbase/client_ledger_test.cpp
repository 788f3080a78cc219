// The ledger of connections per client over every connection thread: which head gives way to a
// newcomer, what counts against the client's caps meanwhile, and that a head once taken stays
// taken until its connection is closed.

#include "client_ledger.h"

#include <QTest>

#include "test_registry.h"

using namespace localbase;

class ClientLedgerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The head that gives way is the client's oldest waiting one, whichever thread holds it; a
    // connection between heads waits no more, and one that starts a head again ranks as the newest.
    void theOldestWaitingHeadGivesWay_data() {
        QTest::addColumn<QList<int>>("threads");      // of the client's connections, in the order opened
        QTest::addColumn<QList<int>>("answered");     // connections whose head was whole (in order)
        QTest::addColumn<QList<int>>("waitingAgain"); // of those, connections that begin a head again
        QTest::addColumn<QList<int>>("taken");        // the connections taken one after another
        QTest::newRow("in order of arrival, over threads")
            << QList<int>{1, 0, 1} << QList<int>{} << QList<int>{} << QList<int>{0, 1, 2};
        QTest::newRow("an answered connection waits no more")
            << QList<int>{0, 1, 0} << QList<int>{0} << QList<int>{} << QList<int>{1, 2};
        QTest::newRow("a head begun again is the newest")
            << QList<int>{0, 1, 2} << QList<int>{0, 1} << QList<int>{1, 0} << QList<int>{2, 1, 0};
    }
    void theOldestWaitingHeadGivesWay() {
        QFETCH(QList<int>, threads);
        QFETCH(QList<int>, answered);
        QFETCH(QList<int>, waitingAgain);
        QFETCH(QList<int>, taken);
        ClientLedger ledger;
        const QByteArray peer = "127.0.0.9";
        QList<quint64> ids;
        for (qsizetype i = 0; i < threads.size(); ++i) {
            ids.append(ledger.opened(peer, threads[i], int(100 + i)));
            ledger.opened("127.0.0.8", threads[i], int(200 + i)); // another client's, never taken for this one
        }
        for (int i : answered) {
            ledger.setWaiting(ids[i], false, false);
        }
        for (int i : waitingAgain) {
            ledger.setWaiting(ids[i], true, true);
        }
        for (int expected : taken) {
            const auto place = ledger.takeOldestHead(peer);
            QVERIFY(place);
            QCOMPARE(place->id, ids[expected]);
            QCOMPARE(place->thread, threads[expected]);
            QCOMPARE(place->fd, 100 + expected);
        }
        QVERIFY(!ledger.takeOldestHead(peer));
        QCOMPARE(ledger.connections("127.0.0.8"), int(threads.size()));
    }

    // A taken head counts as leaving, not against its client's connections or heads, until it is
    // closed; what its thread reports meanwhile changes nothing, and closing it clears every count.
    void aTakenHeadLeavesTheCountsOnce() {
        ClientLedger ledger;
        const QByteArray peer = "127.0.0.9";
        const quint64 slow = ledger.opened(peer, 1, 10);
        const quint64 quick = ledger.opened(peer, 0, 11);
        ledger.setWaiting(slow, true, true);
        ledger.setWaiting(quick, false, false);
        QCOMPARE(ledger.connections(peer), 2);
        QCOMPARE(ledger.heads(peer), 1);

        const auto place = ledger.takeOldestHead(peer);
        QVERIFY(place);
        QCOMPARE(place->id, slow);
        QCOMPARE(ledger.connections(peer), 1);
        QCOMPARE(ledger.heads(peer), 0);
        QCOMPARE(ledger.leaving(), 1);

        ledger.setWaiting(slow, true, true); // its thread has not heard yet
        QCOMPARE(ledger.heads(peer), 0);
        QVERIFY(!ledger.takeOldestHead(peer));

        ledger.closed(slow);
        ledger.closed(slow); // told twice, counted once
        QCOMPARE(ledger.leaving(), 0);
        QCOMPARE(ledger.connections(peer), 1);
        ledger.closed(quick);
        QCOMPARE(ledger.connections(peer), 0);
        QCOMPARE(ledger.heads(peer), 0);
    }
};

PELLORIN_TEST_GUILESS_MAIN(ClientLedgerTest)
#include "client_ledger_test.moc"
