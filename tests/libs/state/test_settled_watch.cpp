#include "state/provider_container.h"
#include "state/settled_watch.h"

#include "async/timeout.h"
#include "async/wait_for.h"

#include <utility>
#include <QCoreApplication>

#include <chrono>

#include "test_registry.h"

using namespace pellorin::state;
using namespace std::chrono_literals;
using pellorin::async::delay;
using pellorin::async::waitForTask;

namespace {

void letQueuedWorkRun() {
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
    }
}

// A source that answers after a short wait, and a reader of it that reads once more after the wait
// (as the register's read follows the workspace's): what the reader read, and how often.
struct Chain {
    int answer = 1;
    bool failNext = false;
    int reads = 0; // reads made after the wait, by any build
    const FutureProvider<int> source{[this](Ref &) -> QCoro::Task<int> {
        co_await delay(5ms);
        if (std::exchange(failNext, false)) {
            throw std::runtime_error("source refused");
        }
        co_return std::as_const(answer);
    }};
    const StateProvider<int> scale{[](Ref &) { return 10; }};
    const FutureProvider<int> reader{[this](Ref &ref) -> QCoro::Task<int> {
        const int factor = ref.watch(scale);
        const int value = co_await watchWhenSettled(ref, source);
        ++reads;
        co_await delay(1ms);
        co_return value *factor;
    }};
};

} // namespace

class TestSettledWatch : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The source's first answer reaches the build that waited for it: one read, not one per build.
    // Once watched, its later changes start the reader again, as any watch does.
    void aFirstAnswerIsReadOnceAndLaterChangesAgain() {
        Chain chain;
        ProviderContainer container;
        container.listen(chain.reader, [](const AsyncValue<int> &) {});
        QCOMPARE(waitForTask(container.future(chain.reader)), 10);
        letQueuedWorkRun();
        QCOMPARE(chain.reads, 1);

        chain.answer = 2;
        container.invalidate(chain.source);
        QTRY_COMPARE_WITH_TIMEOUT(container.read(chain.reader).valueOr(0), 20, 2000);
        letQueuedWorkRun();
        QCOMPARE(chain.reads, 2);
    }

    // The source's error is the reader's, and with the dependency in place its retry reaches it.
    void anErrorIsThrownAndTheRetryReachesTheReader() {
        Chain chain;
        chain.failNext = true;
        ProviderContainer container;
        container.listen(chain.reader, [](const AsyncValue<int> &) {});
        QTRY_VERIFY_WITH_TIMEOUT(container.read(chain.reader).hasError(), 2000);
        QCOMPARE(chain.reads, 0);
        container.invalidate(chain.source);
        QTRY_COMPARE_WITH_TIMEOUT(container.read(chain.reader).valueOr(0), 10, 2000);
    }

    // A build replaced while it waited stops there: only the current build reads on, and the
    // replaced one's end is no error of the reader's.
    void aReplacedBuildStopsAfterItsWait() {
        Chain chain;
        ProviderContainer container;
        container.listen(chain.reader, [](const AsyncValue<int> &) {});
        setState(container, chain.scale, 100);
        QCOMPARE(waitForTask(container.future(chain.reader)), 100);
        letQueuedWorkRun();
        QCOMPARE(chain.reads, 1);
        QVERIFY(!container.read(chain.reader).hasError());
    }
};

PELLORIN_TEST_MAIN(TestSettledWatch)
#include "test_settled_watch.moc"
