/*
 * Drives coroutines from ordinary test functions: waitForTask runs a task to its end and returns
 * its value or rethrows its error, so time-outs and locking can be checked by plain comparisons. A
 * detached task has nobody waiting for it, so those tests watch a shared flag or the captured log
 * while the event loop turns.
 */
#include "async/async_mutex.h"
#include "async/detach.h"
#include "async/timeout.h"
#include "async/wait_for.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QPointer>
#include <QStringList>

#include "test_registry.h"

using namespace pellorin::async;
using namespace std::chrono_literals;

namespace {

QCoro::Task<int> slowValue(std::chrono::milliseconds after, int value) {
    co_await delay(after);
    co_return value;
}

QCoro::Task<int> failingValue() {
    // Suspends first, so the error arrives from the event loop and not during the call that starts
    // the task.
    co_await delay(5ms);
    throw std::runtime_error("backend said no");
}

Q_LOGGING_CATEGORY(lcDetachTest, "pellorin.test.detach")

// Collects what is logged while it lives, as "category: text".
class LogCapture {
public:
    LogCapture() {
        // A message handler is a plain function pointer and cannot carry an object, so the lines
        // are static. Clearing them here keeps one test's messages out of the next.
        lines().clear();
        m_previous = qInstallMessageHandler(&LogCapture::collect);
    }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    // A copy would put the previous handler back when it died, while the first capture was still
    // in use.
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;
    static QStringList &lines() {
        static QStringList collected;
        return collected;
    }

private:
    static void collect(QtMsgType, const QMessageLogContext &context, const QString &text) {
        lines().append(QString::fromUtf8(context.category) + QStringLiteral(": ") + text);
    }
    QtMessageHandler m_previous;
};

// Finishes after `after`, failing with `message` when one is given; `done` says it ran to its end.
QCoro::Task<> laterTask(std::chrono::milliseconds after, std::shared_ptr<bool> done, QString message) {
    co_await delay(after);
    *done = true;
    // The flag is already set here, so a task that fails also reports that it got this far.
    if (!message.isEmpty()) {
        throw std::runtime_error(message.toStdString());
    }
}

} // namespace

class TestAsync : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void timeoutPassesResultThrough() {
        QCOMPARE(waitForTask(withTimeout(slowValue(5ms, 42), 2s, "Loading projects")), 42);
    }

    void timeoutPassesErrorThrough() {
        try {
            waitForTask(withTimeout(failingValue(), 2s, "Loading projects"));
            QFAIL("the task's error must reach the caller");
        } catch (const TimeoutError &) {
            // Caught ahead of std::runtime_error, so that a time-out is told apart from the task's
            // own error even if one type derives from the other.
            QFAIL("not a time-out");
        } catch (const std::runtime_error &e) {
            QCOMPARE(QString(e.what()), QString("backend said no"));
        }
    }

    void timeoutFiresWithMessage() {
        QElapsedTimer clock;
        clock.start();
        try {
            waitForTask(withTimeout(slowValue(5s, 1), 50ms, "Loading projects"));
            QFAIL("the time-out must fire");
        } catch (const TimeoutError &e) {
            QCOMPARE(e.message(), QString("Loading projects"));
            // Recognised by its type: the text is the caller's own, with nothing added for text search.
            QCOMPARE(QString::fromUtf8(e.what()), QString("Loading projects"));
        }
        // The bound lies between the 50 ms time-out and the 5 s task: a slow machine has room, but
        // waiting for the task itself would fail.
        QVERIFY2(clock.elapsed() < 4000, "the caller must not wait for the slow task");
    }

    // A detached task runs on the event loop (the caller is not held up) and what it throws is logged
    // in the category given, whatever the task's type; one that succeeds logs nothing.
    void detachLogsWhatATaskThrows_data() {
        QTest::addColumn<QString>("message");
        QTest::newRow("fails") << "the upload was refused";
        QTest::newRow("succeeds") << "";
    }
    void detachLogsWhatATaskThrows() {
        QFETCH(QString, message);
        LogCapture log;
        QObject context;
        auto done = std::make_shared<bool>(false);
        detach(laterTask(10ms, done, message), &context, lcDetachTest);
        // The event loop has not run since the call, so the 10 ms delay cannot have ended yet.
        QVERIFY2(!*done, "detach must not wait for the task");
        QTRY_VERIFY(*done);
        // The flag turns true before the exception is thrown. One more pass lets events still
        // queued be handled before the lines are read.
        QCoreApplication::processEvents();
        if (message.isEmpty()) {
            QVERIFY2(LogCapture::lines().isEmpty(), qPrintable(LogCapture::lines().join('\n')));
        } else {
            QCOMPARE(LogCapture::lines().size(), 1);
            QVERIFY(LogCapture::lines().first().startsWith("pellorin.test.detach: "));
            QVERIFY(LogCapture::lines().first().contains(message));
        }
    }

    void detachOfAValueTaskLogsItsFailure() {
        LogCapture log;
        QObject context;
        detach(failingValue(), &context, lcDetachTest);
        // failingValue has no flag to watch, so the wait is for the logged line itself.
        QTRY_COMPARE(LogCapture::lines().size(), 1);
        QVERIFY(LogCapture::lines().first().startsWith("pellorin.test.detach: "));
    }

    // The context goes while the task runs: the task still ends, and nothing is reported for it.
    void detachDropsATaskWhoseContextDied() {
        LogCapture log;
        auto context = std::make_unique<QObject>();
        auto done = std::make_shared<bool>(false);
        detach(laterTask(10ms, done, "failed after its screen closed"), context.get(), lcDetachTest);
        // Destroyed before the event loop runs again, so the context is gone well before the 10 ms
        // are over. The flag is held by a shared pointer and does not depend on it.
        context.reset();
        QTRY_VERIFY(*done);
        QCoreApplication::processEvents();
        QVERIFY2(LogCapture::lines().isEmpty(), qPrintable(LogCapture::lines().join('\n')));
    }

    void timeoutOfVoidTask() {
        // delay yields no value, so both outcomes are tried on a void task: 5 s against 20 ms
        // times out, and 1 ms against 2 s finishes.
        QVERIFY_THROWS_EXCEPTION(TimeoutError, waitForTask(withTimeout(delay(5s), 20ms, "Waiting")));
        waitForTask(withTimeout(delay(1ms), 2s, "Waiting"));
    }

    void mutexKeepsArrivalOrder() {
        AsyncMutex mutex;
        QStringList log;
        // The captures live in the lambda object, not in the coroutine, so worker, mutex and log
        // must outlive the three tasks. The name and the hold time are parameters and are kept by
        // each coroutine itself.
        auto worker = [&](QString name, std::chrono::milliseconds hold) -> QCoro::Task<> {
            // The locker lives to the end of the coroutine, so the lock is let go only after the
            // "out" line is written.
            auto locker = co_await mutex.lock();
            log << name + " in";
            co_await delay(hold);
            log << name + " out";
        };
        // The first holds longest: the others must still wait, and in the order they came.
        auto a = worker("a", 30ms);
        // A QCoro task starts running when it is called, so "a" already holds the lock here and
        // "b" queues before "c".
        auto b = worker("b", 1ms);
        auto c = worker("c", 1ms);
        waitForTask(std::move(a));
        waitForTask(std::move(b));
        waitForTask(std::move(c));
        QCOMPARE(log, QStringList({"a in", "a out", "b in", "b out", "c in", "c out"}));
        QVERIFY(!mutex.isLocked());
    }

    void mutexReleasedOnError() {
        AsyncMutex mutex;
        auto failing = [&]() -> QCoro::Task<> {
            auto locker = co_await mutex.lock();
            co_await delay(1ms);
            throw std::runtime_error("failed inside");
        };
        // The exception destroys the locker on its way out of the coroutine, which must free the
        // mutex just as a normal end does.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, waitForTask(failing()));
        QVERIFY(!mutex.isLocked());
    }
};

PELLORIN_TEST_GUILESS_MAIN(TestAsync)
#include "test_async.moc"
