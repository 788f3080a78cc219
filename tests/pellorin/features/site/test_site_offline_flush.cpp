// The site app's own flush of the offline queue, on a clock the test moves: when passes run and how
// a backlog drains four at a time.

#include "features/site/data/site_offline_flush.h"

#include "site_fakes.h"

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::site;
using namespace pellorin::testing;

namespace {

// The fixture, the fake clock and the port share one clock state, so the test moves the same time
// that the flush runs on and the port records its passes by. The port and the state also outlive
// the flush, which lets a test look at the queue after destroying it.
struct FlushFixture {
    std::shared_ptr<FakeQueuePort> port = std::make_shared<FakeQueuePort>();
    std::shared_ptr<FakeFlushClock::State> clock;
    std::unique_ptr<SiteOfflineFlush> flush;

    explicit FlushFixture(int queued = 1, bool sends = true) {
        auto fakeClock = std::make_unique<FakeFlushClock>();
        // The state has to be taken here: once the clock is moved into the flush below, fakeClock
        // is null.
        clock = fakeClock->state;
        port->clock = clock;
        port->sends = sends;
        for (int i = 0; i < queued; ++i) {
            port->writes << queuedWrite(QStringLiteral("r%1").arg(i), i % 2 ? "p2" : "p1");
        }
        flush = std::make_unique<SiteOfflineFlush>(port, std::move(fakeClock));
        flush->start();
    }
    void advanceTo(qint64 ms) { advanceFlushClock(clock, ms); }
};

class SiteOfflineFlushTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void passesRunTwoSecondsInThenEveryTenSeconds() {
        FlushFixture fixture(1, false); // nothing can be sent: no follow-ups
        fixture.advanceTo(1999);
        QVERIFY(!fixture.flush->startupDone());
        QVERIFY(fixture.port->flushTimes.isEmpty());
        fixture.advanceTo(2000);
        QVERIFY(fixture.flush->startupDone());
        fixture.advanceTo(30000);
        // The periodic passes count from the start, not from the first pass: after the one at 2 s
        // the next comes at 10 s, not at 12 s.
        QCOMPARE(fixture.port->flushTimes, (QList<qint64>{2000, 10000, 20000, 30000}));
        QCOMPARE(fixture.port->forced, (QList<bool>{false, false, false, false}));
    }

    void connectivityAndResumeCountOnlyAfterStartUp() {
        FlushFixture fixture(1, false);
        fixture.advanceTo(1000);
        fixture.flush->connectivityReported(false);
        fixture.flush->connectivityReported(true);
        fixture.flush->resumed();
        QVERIFY(fixture.port->flushTimes.isEmpty());
        fixture.advanceTo(3000);
        // One pass, at 2 s: the reports and the resume at 1 s were not saved up to run later.
        QCOMPARE(fixture.port->flushTimes.size(), 1);
        // The connection was already reported before start-up: the same report again is no change.
        fixture.flush->connectivityReported(true);
        QCOMPARE(fixture.port->flushTimes.size(), 1);
        fixture.flush->connectivityReported(false);
        QCOMPARE(fixture.port->flushTimes.size(), 1);
        fixture.flush->connectivityReported(true);
        QCOMPARE(fixture.port->flushTimes, (QList<qint64>{2000, 3000}));
        fixture.advanceTo(4000);
        fixture.flush->resumed();
        QCOMPARE(fixture.port->flushTimes, (QList<qint64>{2000, 3000, 4000}));
    }

    void aBacklogDrainsFourAtATimeTwoSecondsApart() {
        FlushFixture fixture(9);
        fixture.advanceTo(9999);
        // Nine writes go as 4 at 2 s, 4 at 4 s and the last at 6 s. Stopping at 9999 keeps the 10
        // s pass out of this check.
        QCOMPARE(fixture.port->sentCounts, (QList<int>{4, 4, 1}));
        QCOMPARE(fixture.port->flushTimes, (QList<qint64>{2000, 4000, 6000}));
        QVERIFY(fixture.port->writes.isEmpty());
        // The periodic pass at 10 s finds the queue empty and asks for nothing.
        fixture.advanceTo(10000);
        QCOMPARE(fixture.port->flushTimes.size(), 3);
    }

    void onlyAPassThatSentSchedulesAFollowUp() {
        FlushFixture fixture(5, false);
        fixture.advanceTo(2000);
        // Sending works from just after the first pass, so a follow-up at 4 s would show up in the
        // times below.
        fixture.port->sends = true;
        fixture.advanceTo(9999);
        // No follow-up after the pass at 2 s that sent nothing.
        QCOMPARE(fixture.port->flushTimes, (QList<qint64>{2000}));
        fixture.advanceTo(12000);
        QCOMPARE(fixture.port->flushTimes, (QList<qint64>{2000, 10000, 12000}));
        // The pass at 2 s is recorded too, as 0. At 10 s four of the five go, and that success
        // brings the 12 s pass for the last one.
        QCOMPARE(fixture.port->sentCounts, (QList<int>{0, 4, 1}));
    }

    void aFailingPassEndsQuietlyAndTheNextTriggerTriesAgain() {
        FlushFixture fixture(2);
        fixture.port->flushFails = true;
        fixture.advanceTo(2000);
        // A failed pass leaves both writes queued, which is what lets a later pass send them.
        QCOMPARE(fixture.port->writes.size(), 2);
        fixture.port->flushFails = false;
        fixture.advanceTo(10000);
        QVERIFY(fixture.port->writes.isEmpty());
    }

    void aClosedPageSchedulesNothingFurther() {
        FlushFixture fixture(9);
        fixture.advanceTo(2000);
        QCOMPARE(fixture.port->sentCounts, QList<int>{4});
        // Destroying the flush must also drop the follow-up due at 4 s, so five of the nine writes
        // are still queued at 30 s.
        fixture.flush.reset();
        fixture.advanceTo(30000);
        QCOMPARE(fixture.port->sentCounts, QList<int>{4});
        QCOMPARE(fixture.port->writes.size(), 5);
    }
};

} // namespace

PELLORIN_TEST_GUILESS_MAIN(SiteOfflineFlushTest)
#include "test_site_offline_flush.moc"
