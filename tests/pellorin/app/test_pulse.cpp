/*
 * Exercises a process-wide registry of refresh functions and draft guards, the scope that runs it
 * on ticks and key presses, the upload scope that registers with it, and the short-lived on-screen
 * message. The registry is static and keyed by owner address, so entries outlive a test unless
 * they are removed. The scope tests attach a provider container to the window and read its pulse
 * counters before and after, which shows whether a run took place. Tasks are either driven to
 * their end with waitForTask or left running and polled while the event loop turns.
 */
#include "async/timeout.h"
#include "async/wait_for.h"
#include "shared/kit/transient_message.h"
#include "shared/sync/background_sync.h"
#include "shared/sync/project_data_sync.h"
#include "state/provider_scope.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "test_registry.h"

using namespace pellorin;
using pellorin::async::waitForTask;

namespace {

// Owners are identified by address only.
struct Owner {
    int id;
};

} // namespace

// The owners are members rather than locals, so their addresses stay distinct and valid until
// cleanup() has removed them, even when a test stops at a failed check.
class TestPulse : public QObject {
    Q_OBJECT

    Owner m_a{1}, m_b{2}, m_c{3}, m_guard{4};

private Q_SLOTS:
    // Runs after each test, failed ones included. The registered lambdas capture test locals by
    // reference, so an entry left behind would be called with dangling references by the next
    // refresh().
    void cleanup() {
        for (const void *owner : {(void *)&m_a, (void *)&m_b, (void *)&m_c, (void *)&m_guard}) {
            BackgroundSync::remove(owner);
        }
    }

    // Three registrations for two owners give the run a2, b: the second one for m_a takes over its
    // first place, and its exception neither stops m_b nor comes out of refresh().
    void refreshRunsInRegistrationOrderPastFailures() {
        QStringList ran;
        BackgroundSync::registerRefresher(&m_a, [&]() -> QCoro::Task<> {
            // Must not appear in the result, because this function is replaced before the first
            // refresh.
            ran << "a";
            co_await async::delay(std::chrono::milliseconds(5));
            throw std::runtime_error("offline");
        });
        BackgroundSync::registerRefresher(&m_b, [&]() -> QCoro::Task<> {
            ran << "b";
            co_return;
        });
        // Re-registering keeps the owner's place and replaces its function.
        BackgroundSync::registerRefresher(&m_a, [&]() -> QCoro::Task<> {
            ran << "a2";
            // The unreachable co_return below makes this lambda a coroutine, so the exception is
            // held in the task until it is awaited instead of being thrown by the call itself.
            throw std::runtime_error("still offline");
            co_return;
        });
        waitForTask(BackgroundSync::refresh());
        QCOMPARE(ran, QStringList({"a2", "b"}));
        BackgroundSync::remove(&m_c); // removing an owner that registered nothing is fine
    }

    void draftAppearingMidRunStopsTheRestAndRemovedOwnersAreSkipped() {
        QStringList ran;
        bool dirty = false;
        // The guard is a function, not a stored flag: changing the local dirty changes its answer
        // without registering again.
        BackgroundSync::protect(&m_guard, [&] { return dirty; });
        BackgroundSync::registerRefresher(&m_a, [&]() -> QCoro::Task<> {
            ran << "a";
            BackgroundSync::remove(&m_b); // gone before its turn
            // Suspends after the removal, so the run resumes from the event loop with m_b already
            // gone and has to notice that before its turn.
            co_await async::delay(std::chrono::milliseconds(5));
        });
        BackgroundSync::registerRefresher(&m_b, [&]() -> QCoro::Task<> {
            ran << "b";
            co_return;
        });
        BackgroundSync::registerRefresher(&m_c, [&]() -> QCoro::Task<> {
            ran << "c";
            dirty = true; // the user starts editing while this one runs
            co_return;
        });
        waitForTask(BackgroundSync::refresh());
        QCOMPARE(ran, QStringList({"a", "c"}));
        // The guard now holds the whole run back before its first refresher.
        ran.clear();
        waitForTask(BackgroundSync::refresh());
        QVERIFY(ran.isEmpty());
        // hasDrafts() asks the guard at the time of the call, so it follows dirty in both
        // directions without a refresh in between.
        QVERIFY(BackgroundSync::hasDrafts());
        dirty = false;
        QVERIFY(!BackgroundSync::hasDrafts());
    }

    void tickSkipsWhileTypingWithDraftsOrInBackground() {
        QWidget window;
        auto *content = new QWidget;
        auto *edit = new QLineEdit(content);
        auto *button = new QPushButton("x", content);
        auto *layout = new QVBoxLayout(content);
        layout->addWidget(edit);
        layout->addWidget(button);
        auto *scope = new BackgroundSyncScope(content, &window);
        window.resize(400, 300);
        window.show();
        // A widget gets keyboard focus only in an active window, and the typing check below
        // depends on focus.
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        state::ProviderContainer container;
        state::attachProviderContainer(&window, &container);
        // Counts are compared with this starting value: skipped ticks leave it at start, the first
        // permitted one gives start + 1 and the return to the foreground start + 2.
        const int start = container.read(backgroundSyncPulseProvider);
        // Nothing runs when the scope is made; the first pulse is a full period away.
        QCOMPARE(scope->period(), std::chrono::milliseconds(std::chrono::seconds(60)));
        QCOMPARE(container.read(backgroundSyncPulseProvider), start);

        edit->setFocus();
        QTRY_VERIFY(BackgroundSyncScope::userIsTyping());
        waitForTask(scope->tick());
        QCOMPARE(container.read(backgroundSyncPulseProvider), start);

        // Taking focus off the edit field rules out typing as the reason, so only the draft can
        // hold back the next tick.
        button->setFocus();
        QTRY_VERIFY(!BackgroundSyncScope::userIsTyping());
        bool dirty = true;
        BackgroundSync::protect(&m_guard, [&] { return dirty; });
        waitForTask(scope->tick());
        QCOMPARE(container.read(backgroundSyncPulseProvider), start);
        dirty = false;
        waitForTask(scope->tick());
        QCOMPARE(container.read(backgroundSyncPulseProvider), start + 1);

        // In the background the ticks do nothing; coming back runs one at once.
        scope->setForeground(false);
        waitForTask(scope->tick());
        QCOMPARE(container.read(backgroundSyncPulseProvider), start + 1);
        // Gives no task to wait for, so the count is polled instead.
        scope->setForeground(true);
        QTRY_COMPARE(container.read(backgroundSyncPulseProvider), start + 2);
    }

    void manualRefreshIsRefusedWithDraftsAndRunsOnceForTwoPresses() {
        QWidget window;
        auto *scope = new BackgroundSyncScope(new QPushButton("page"), &window);
        window.resize(600, 400);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        scope->child()->setFocus();
        state::ProviderContainer container;
        state::attachProviderContainer(&window, &container);

        bool dirty = true;
        BackgroundSync::protect(&m_guard, [&] { return dirty; });
        const int manualBefore = container.read(manualRefreshPulseProvider);
        QTest::keyClick(scope->child(), Qt::Key_F5);
        // Read straight after the key press with no waiting, so the refusal has to be shown while
        // the key event is handled.
        auto *refusal = TransientMessage::current(scope);
        QVERIFY(refusal);
        QCOMPARE(refusal->text(), QString("Save or cancel your changes before refreshing."));
        QCOMPARE(container.read(manualRefreshPulseProvider), manualBefore);

        dirty = false;
        int runs = 0;
        bool release = false;
        BackgroundSync::registerRefresher(&m_a, [&]() -> QCoro::Task<> {
            ++runs;
            // Holds the first run open so that the second key press is sure to overlap it. If the
            // run could finish in between, the second press would rightly start another and runs
            // would be 2.
            while (!release) {
                co_await async::delay(std::chrono::milliseconds(5));
            }
        });
        const int backgroundBefore = container.read(backgroundSyncPulseProvider);
        QTest::keyClick(scope->child(), Qt::Key_F5);
        QTest::keyClick(scope->child(), Qt::Key_R, Qt::ControlModifier);
        QVERIFY(scope->busy());
        QCOMPARE(TransientMessage::current(scope)->text(), QString("Refreshing data\u2026"));
        release = true;
        QTRY_VERIFY(!scope->busy());
        QCOMPARE(runs, 1);
        QCOMPARE(container.read(manualRefreshPulseProvider), manualBefore + 1);
        // A manual refresh raises both counters, each by one for the two presses together.
        QCOMPARE(container.read(backgroundSyncPulseProvider), backgroundBefore + 1);
        // The refresh button's request reaches the same scope from deep inside the page.
        requestAppDataRefresh(scope->child());
        // release is still true, so this run passes the waiting loop at once and brings runs to 2.
        QTRY_VERIFY(!scope->busy());
        QCOMPARE(runs, 2);
    }

    // The upload run: no workspace, one run at a time, a failed flush skips the shared states.
    void projectDataUpload() {
        std::optional<QString> workspace;
        QStringList steps;
        bool flushFails = false;
        bool release = false;
        state::ProviderContainer container;
        // Replaces the real upload steps with recorders: the first supplies the workspace, and the
        // other two note their name and the id they were given.
        bindPort(container, projectUploadStepsPort,
                 ProjectUploadSteps{[&](state::ProviderContainer &) { return workspace; },
                                    [&](QString id) -> QCoro::Task<> {
                                        steps << "flush " + id;
                                        // Keeps the upload under way across two refreshes; release
                                        // stays true afterwards, so the later failing run is not
                                        // held here.
                                        while (!release) {
                                            co_await async::delay(std::chrono::milliseconds(5));
                                        }
                                        if (flushFails) {
                                            throw std::runtime_error("offline");
                                        }
                                    },
                                    [&](QString id) -> QCoro::Task<> {
                                        steps << "states " + id;
                                        co_return;
                                    }});
        QWidget window;
        state::attachProviderContainer(&window, &container);
        auto *scope = new ProjectDataSyncScope(nullptr, &window);

        waitForTask(BackgroundSync::refresh());
        QVERIFY(steps.isEmpty()); // no active workspace

        workspace = "w1";
        waitForTask(BackgroundSync::refresh()); // returns while the upload still runs
        QVERIFY(scope->running());
        waitForTask(BackgroundSync::refresh()); // skipped: a run is under way
        // One entry after two refreshes shows that the second started no flush of its own.
        QCOMPARE(steps, QStringList({"flush w1"}));
        release = true;
        QTRY_VERIFY(!scope->running());
        QCOMPARE(steps, QStringList({"flush w1", "states w1"}));

        steps.clear();
        flushFails = true;
        waitForTask(BackgroundSync::refresh());
        // A failed flush must still end the run, or the scope would stay marked as running and
        // skip later uploads.
        QTRY_VERIFY(!scope->running());
        QCOMPARE(steps, QStringList({"flush w1"}));

        delete scope; // removes its refresher
        // The workspace is still w1, so an empty list can only come from the refresher being gone,
        // not from a missing workspace.
        steps.clear();
        waitForTask(BackgroundSync::refresh());
        QVERIFY(steps.isEmpty());
    }

    void transientMessageGoesWithItsScreen() {
        QWidget window;
        auto *screen = new QWidget(&window);
        window.resize(500, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The QPointer turns null once the message is deleted, which is how the test sees it go.
        QPointer<TransientMessage> message = TransientMessage::show(screen, "Saved", std::chrono::seconds(4));
        QVERIFY(message);
        QVERIFY(message->isVisible());
        screen->hide();
        QTRY_VERIFY(!message);
        // A screen that is no longer shown gets no message at all.
        QVERIFY(!TransientMessage::show(screen, "Late"));
        // Shown again, so that this time only the 30 ms duration can end the message.
        screen->show();
        message = TransientMessage::show(screen, "Short", std::chrono::milliseconds(30));
        QVERIFY(message);
        QTRY_VERIFY(!message);
    }
};

PELLORIN_TEST_MAIN(TestPulse)
#include "test_pulse.moc"
