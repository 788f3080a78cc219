/*
 * Exercises the provider container through its public calls: lambdas given a Ref build the values,
 * a ProviderContainer holds them, and the tests check both the values and how often each build
 * ran. Each test makes its own providers and container, so nothing carries over between tests. A
 * change to a watched provider is applied by queued work, not inside the call that makes it, so
 * most tests run settle() before counting rebuilds. Where a build sleeps on delay(), they wait on
 * its future or poll with a QTRY macro. Listeners are not told the value that exists when they
 * subscribe, so the expected lists start with the first change.
 */
#include "state/provider_container.h"

#include "async/timeout.h"
#include "async/wait_for.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <chrono>

#include "test_registry.h"

using namespace pellorin::state;
using namespace std::chrono_literals;
using pellorin::async::delay;
using pellorin::async::waitForTask;

namespace {

// Lets queued work (recomputation, disposal checks, resumed coroutines) run.
void settle() {
    // Handling one event can post another, such as a recomputation that wakes a coroutine, so one
    // pass may not be enough. The loop does not wait for timers that are not yet due: a build
    // inside delay(40ms) is still loading afterwards, and the reload tests depend on that.
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
    }
}

} // namespace

class TestState : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void diamondRecomputesOncePerChange();
    void unwatchedInvalidateDropsValueWatchedOneRecomputes();
    void autoDisposeAfterLastListener();
    void keepAliveLinkHoldsUntilClosed();
    void cancelAndResumeDriveADelayedRelease();
    void familyMembersAreIndependent();
    void staleFutureResultIsDiscarded();
    // Qt Test calls the function with the _data suffix first and then runs the test of the same
    // name once for each row it added.
    void futureErrorBecomesAsyncValueError_data();
    void futureErrorBecomesAsyncValueError();
    void reloadKeepsPreviousData();
    void reloadToEqualDataSparesDependents_data();
    void reloadToEqualDataSparesDependents();
    void dependentArrivingDuringReloadSeesItEnd();
    void futureChainsFollowTheirInputs();
    void streamProviderIgnoresStaleSinks();
    void notifierMethodsUpdateWatchers();
    void listenerInvalidatesSelfOnPulse();
    void circularDependencyIsAnErrorNotACrash();
    void containerDestructionDisposesAndEndsWaits();
    void overridesReplaceProvidersPerContainer();
    void asyncNotifierMethodsSetState();
};

// Here c reads a directly and also through b, so one change of a reaches c by two paths. With a at
// 1, b is 10 and c is 1 + 10 = 11.
void TestState::diamondRecomputesOncePerChange() {
    const StateProvider<int> a{[](Ref &) { return 1; }};
    int bBuilds = 0;
    int cBuilds = 0;
    const Provider<int> b{[&](Ref &ref) {
        ++bBuilds;
        return ref.watch(a) * 10;
    }};
    const Provider<int> c{[&](Ref &ref) {
        ++cBuilds;
        return ref.watch(a) + ref.watch(b);
    }};
    ProviderContainer container;
    QList<int> heard;
    container.listen(c, [&](const int &value) { heard.append(value); });
    QCOMPARE(container.read(c), 11);
    QCOMPARE(cBuilds, 1);

    // With a at 2, b becomes 20 and c becomes 22. If c ran before b was brought up to date, it
    // would pass through 2 + 10 = 12, and the listener would hear that value too.
    setState(container, a, 2);
    settle();
    QCOMPARE(bBuilds, 2);
    QCOMPARE(cBuilds, 2); // once, although both of its inputs changed
    QCOMPARE(heard, QList<int>{22});

    // Two changes in one turn: one recomputation.
    setState(container, a, 3);
    // The update function receives the 3 set just before, although nothing has been recomputed
    // yet, so a ends at 4. That gives b 40 and c 44, and the 33 that belongs to a = 3 is not
    // heard.
    updateState(container, a, [](int v) { return v + 1; });
    settle();
    QCOMPARE(cBuilds, 3);
    QCOMPARE(heard, (QList<int>{22, 44}));

    // An equal value is no change.
    setState(container, a, 4);
    settle();
    // The three builds of b belong to a = 1, 2 and 4.
    QCOMPARE(bBuilds, 3);
    QCOMPARE(cBuilds, 3);
}

void TestState::unwatchedInvalidateDropsValueWatchedOneRecomputes() {
    int builds = 0;
    int disposals = 0;
    // The dispose hook is registered anew by each build, so `disposals` counts the builds that
    // have ended, whether the value was dropped or recomputed.
    const Provider<int> counted{[&](Ref &ref) {
        ref.onDispose([&] { ++disposals; });
        return ++builds;
    }};
    ProviderContainer container;
    QCOMPARE(container.read(counted), 1);
    // With no listener and no dependent, the value is dropped and its dispose hook run inside this
    // call, so no settle() is needed before the checks.
    container.invalidate(counted);
    QVERIFY(!container.contains(counted));
    QCOMPARE(disposals, 1);
    QCOMPARE(container.read(counted), 2);

    // Watched: recomputed after the turn, not on the spot.
    QList<int> heard;
    // Listening reuses the value of the second build, so the count is still 2 until the queued
    // recomputation runs.
    auto subscription = container.listen(counted, [&](const int &v) { heard.append(v); });
    container.invalidate(counted);
    QCOMPARE(builds, 2);
    settle();
    QCOMPARE(builds, 3);
    // Recomputing ends the earlier build, and its hook runs just as it does when a value is
    // dropped.
    QCOMPARE(disposals, 2);
    QCOMPARE(heard, QList<int>{3});
    subscription.close();
    QVERIFY(container.contains(counted)); // keep-alive by default
}

// Two auto-dispose providers in a chain: the downstream one is held by its listeners, the upstream
// one only by the downstream one watching it.
void TestState::autoDisposeAfterLastListener() {
    int disposedUpstream = 0;
    int disposedDownstream = 0;
    const Provider<int> upstream{[&](Ref &ref) {
                                     ref.onDispose([&] { ++disposedUpstream; });
                                     return 5;
                                 },
                                 Lifetime::AutoDispose};
    const Provider<int> downstream{[&](Ref &ref) {
                                       ref.onDispose([&] { ++disposedDownstream; });
                                       return ref.watch(upstream) + 1;
                                   },
                                   Lifetime::AutoDispose};
    ProviderContainer container;
    // Each subscription is tied to a context object and ends when that object is deleted. The
    // objects are on the heap so that the test picks the moment.
    auto *first = new QObject;
    auto *second = new QObject;
    container.listen(downstream, first, [](const int &) {});
    container.listen(downstream, second, [](const int &) {});
    delete first;
    settle();
    // One of the two listeners is left, and that is enough to hold the value.
    QVERIFY(container.contains(downstream));
    delete second;
    QVERIFY(container.contains(downstream)); // not before the current turn ends
    settle();
    QVERIFY(!container.contains(downstream));
    // A single settle() has to cover both steps: dropping the downstream value takes away the
    // upstream one's last watcher, which leads to a second disposal check.
    QVERIFY(!container.contains(upstream)); // nothing watches it any more either
    QCOMPARE(disposedDownstream, 1);
    QCOMPARE(disposedUpstream, 1);

    // Read without listening: gone after the turn; read again in the same turn: same state.
    QCOMPARE(container.read(downstream), 6);
    QCOMPARE(container.read(downstream), 6);
    // The count is still 1 because the second read found the state made by the first. A disposal
    // between the two reads would have raised it to 2.
    QCOMPARE(disposedDownstream, 1);
    settle();
    QVERIFY(!container.contains(downstream));
}

void TestState::keepAliveLinkHoldsUntilClosed() {
    KeepAliveLink link;
    int builds = 0;
    const Provider<int> held{[&](Ref &ref) {
                                 // The builder hands its link out to the test, which can then end
                                 // the hold from outside. Each build stores a new link here.
                                 link = ref.keepAlive();
                                 return ++builds;
                             },
                             Lifetime::AutoDispose};
    ProviderContainer container;
    auto subscription = container.listen(held, [](const int &) {});
    subscription.close();
    settle();
    QVERIFY(container.contains(held));
    // A value of 1 shows that this is the first build, kept through the time without a listener,
    // and not one made by this read.
    QCOMPARE(container.read(held), 1);
    link.close();
    settle();
    QVERIFY(!container.contains(held));
    // The value was dropped, so this read runs the builder again; the count goes to 2 and a new
    // link is stored in `link`.
    QCOMPARE(container.read(held), 2);
    link.close(); // a second close is harmless
}

void TestState::cancelAndResumeDriveADelayedRelease() {
    // The cached-list rule: hold on to the value for a while after the last listener leaves.
    int disposals = 0;
    const FutureProvider<int> cached{[&](Ref &ref) -> QCoro::Task<int> {
                                         // The link holds the value once the last listener has
                                         // gone, and the timer set up below decides when that hold
                                         // ends.
                                         auto link = ref.keepAlive();
                                         // The coroutine body finishes at once, so a timer owned
                                         // by its frame alone would be gone before it could fire.
                                         // The hooks share ownership and keep it for as long as
                                         // they are registered.
                                         auto timer = std::make_shared<QTimer>();
                                         timer->setSingleShot(true);
                                         timer->setInterval(100);
                                         // The slot closes its own copy of the link, which is
                                         // enough to release the value: copies stand for the same
                                         // hold.
                                         QObject::connect(timer.get(), &QTimer::timeout,
                                                          [link]() mutable { link.close(); });
                                         // The last listener leaving starts the 100 ms countdown,
                                         // and a listener arriving before its end stops it.
                                         ref.onCancel([timer] { timer->start(); });
                                         ref.onResume([timer] { timer->stop(); });
                                         // Stopping the timer here keeps it from firing for a
                                         // build that has already ended.
                                         ref.onDispose([timer, &disposals] {
                                             timer->stop();
                                             ++disposals;
                                         });
                                         co_return 7;
                                     },
                                     Lifetime::AutoDispose};
    ProviderContainer container;
    auto subscription = container.listen(cached, [](const AsyncValue<int> &) {});
    subscription.close();
    settle();
    QVERIFY(container.contains(cached));
    // A listener coming back in time keeps it.
    subscription = container.listen(cached, [](const AsyncValue<int> &) {});
    // Past the time a value with no listener is kept: the returning listener kept it.
    QTest::qWait(200);
    QVERIFY(container.contains(cached));
    QCOMPARE(container.read(cached).value(), 7);
    subscription.close();
    // The second departure starts the countdown afresh. The loop polls contains() because read()
    // would build the value again once it had been dropped.
    QTRY_VERIFY_WITH_TIMEOUT(!container.contains(cached), 2000);
    QCOMPARE(disposals, 1);
}

void TestState::familyMembersAreIndependent() {
    QHash<QString, int> builds;
    // A member is identified by its argument, so calling the family twice with "a" names one and
    // the same provider. The hash counts the builds of each member separately.
    const ProviderFamily<QString, QString> greeting{[&](Ref &, QString name) {
        ++builds[name];
        return QStringLiteral("hello ") + name;
    }};
    const FutureProviderFamily<int, QPair<int, QString>> pairs{
        [](Ref &, QPair<int, QString> key) -> QCoro::Task<int> { co_return key.first * 2; }};
    ProviderContainer container;
    container.listen(greeting(QStringLiteral("a")), [](const QString &) {});
    container.listen(greeting(QStringLiteral("b")), [](const QString &) {});
    QCOMPARE(container.read(greeting(QStringLiteral("a"))), QStringLiteral("hello a"));
    QCOMPARE(builds.value(QStringLiteral("a")), 1); // the same member, not a second one

    container.invalidate(greeting(QStringLiteral("a")));
    settle();
    QCOMPARE(builds.value(QStringLiteral("a")), 2);
    QCOMPARE(builds.value(QStringLiteral("b")), 1);

    // This reaches the members already built, whatever their argument: "a" goes from 2 builds to 3
    // and "b" from 1 to 2.
    container.invalidateFamily(greeting);
    settle();
    QCOMPARE(builds.value(QStringLiteral("a")), 3);
    QCOMPARE(builds.value(QStringLiteral("b")), 2);

    const auto key = qMakePair(21, QStringLiteral("x"));
    // The builder returns without suspending, so its answer, 21 * 2 = 42, is there on the first
    // read and no wait is needed.
    QCOMPARE(container.read(pairs(key)).value(), 42);
    // Keys are compared by value: a pair made separately finds the member, while a different
    // second part names another one, even though the builder ignores that part.
    QVERIFY(container.contains(pairs(qMakePair(21, QStringLiteral("x")))));
    QVERIFY(!container.contains(pairs(qMakePair(21, QStringLiteral("y")))));
}

void TestState::staleFutureResultIsDiscarded() {
    int runs = 0;
    const FutureProvider<QString> slowThenFast{[&](Ref &) -> QCoro::Task<QString> {
        const int run = ++runs;
        // The first run takes 150 ms and the second 10 ms, so after an invalidation in between
        // they end in reverse order, and the older answer arrives last.
        const auto pause = run == 1 ? 150ms : 10ms;
        co_await delay(pause);
        co_return QStringLiteral("run %1").arg(run);
    }};
    ProviderContainer container;
    QStringList heard;
    container.listen(slowThenFast, [&](const AsyncValue<QString> &value) {
        if (value.hasValue()) {
            heard.append(value.value());
        }
    });
    QVERIFY(container.read(slowThenFast).isLoading());
    // The first run is still in its delay here, so two runs are under way until the faster one
    // ends.
    container.invalidate(slowThenFast);
    QTRY_VERIFY_WITH_TIMEOUT(container.read(slowThenFast).isData(), 2000);
    QCOMPARE(container.read(slowThenFast).value(), QStringLiteral("run 2"));
    QTest::qWait(250); // the first run ends now, too late
    QCOMPARE(container.read(slowThenFast).value(), QStringLiteral("run 2"));
    QCOMPARE(heard, QStringList{QStringLiteral("run 2")});
    // Asking for the future after the fact also gives the answer of the current run, not that of
    // the first one asked for.
    QCOMPARE(waitForTask(container.future(slowThenFast)), QStringLiteral("run 2"));
}

void TestState::futureErrorBecomesAsyncValueError_data() {
    QTest::addColumn<bool>("afterSuspension");
    QTest::newRow("thrown at once") << false;
    QTest::newRow("thrown after a suspension") << true;
}

void TestState::futureErrorBecomesAsyncValueError() {
    QFETCH(bool, afterSuspension);
    // The flag is captured by value. Without the suspension the exception leaves the builder
    // during its first start, before anyone can wait on it; with it, the exception arrives later
    // from the event loop.
    const FutureProvider<int> failing{[afterSuspension](Ref &) -> QCoro::Task<int> {
        if (afterSuspension) {
            co_await delay(1ms);
        }
        throw std::runtime_error("Could not load the workspace.");
    }};
    ProviderContainer container;
    QList<AsyncValue<int>> heard;
    container.listen(failing, [&](const AsyncValue<int> &value) { heard.append(value); });
    QTRY_VERIFY_WITH_TIMEOUT(!container.read(failing).isLoading(), 2000);
    const AsyncValue<int> state = container.read(failing);
    QVERIFY(state.hasError());
    QVERIFY(!state.hasValue());
    QCOMPARE(state.errorMessage(), QStringLiteral("Could not load the workspace."));
    // The exception keeps its type through the stored state, both when rethrown from the value and
    // when the future is awaited.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, state.rethrowError());
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, waitForTask(container.future(failing)));
    // A failure at once is already the state that the listener finds, so what it hears is checked
    // only for the failure that comes later.
    if (afterSuspension) {
        QCOMPARE(heard.size(), 1);
        QVERIFY(heard.first().hasError());
    }
}

void TestState::reloadKeepsPreviousData() {
    const StateProvider<int> input{[](Ref &) { return 1; }};
    const FutureProvider<int> doubled{[&](Ref &ref) -> QCoro::Task<int> {
        // The watch is made before the suspension, so the dependency on the input is in place
        // while the build sleeps. The value is a local copy and does not change during the wait.
        const int value = ref.watch(input);
        co_await delay(40ms);
        if (value < 0) {
            throw std::runtime_error("negative");
        }
        co_return value * 2;
    }};
    ProviderContainer container;
    QList<AsyncValue<int>> heard;
    container.listen(doubled, [&](const AsyncValue<int> &value) { heard.append(value); });
    QCOMPARE(waitForTask(container.future(doubled)), 2);

    setState(container, input, 5);
    settle();
    // settle() has started the new build but not waited out its 40 ms, so the state is loading and
    // still carries the 2 from before.
    AsyncValue<int> reloading = container.read(doubled);
    QVERIFY(reloading.isLoading());
    QVERIFY(reloading.hasValue());
    QCOMPARE(reloading.value(), 2);
    // The future waits for the build under way instead of answering with the old 2, so it gives 5
    // * 2 = 10.
    QCOMPARE(waitForTask(container.future(doubled)), 10);

    // An error keeps the last data beside it for screens that want to show both.
    setState(container, input, -1);
    settle();
    QTRY_VERIFY_WITH_TIMEOUT(!container.read(doubled).isLoading(), 2000);
    QVERIFY(container.read(doubled).hasError());
    QCOMPARE(container.read(doubled).value(), 10);
    // Two reloads, each with a start and an end, already make four.
    QVERIFY(heard.size() >= 4);
}

// Each row gives the value found by the second read, how many more times the dependent is built
// because of it, and the text it ends with. A negative value makes the read throw.
void TestState::reloadToEqualDataSparesDependents_data() {
    QTest::addColumn<int>("reread");
    QTest::addColumn<int>("summaryRebuilds");
    QTest::addColumn<QString>("summary");
    QTest::newRow("same value") << 1 << 0 << QStringLiteral("rows 1");
    QTest::newRow("changed value") << 2 << 1 << QStringLiteral("rows 2");
    QTest::newRow("failed read") << -1 << 1 << QStringLiteral("failed");
}

// A refresh that reads what it had leaves the providers built on it alone; a change or a failure
// still reaches them, and listeners hear every reload either way.
void TestState::reloadToEqualDataSparesDependents() {
    QFETCH(int, reread);
    QFETCH(int, summaryRebuilds);
    QFETCH(QString, summary);
    int stored = 1;
    const FutureProvider<int> rows{[&](Ref &) -> QCoro::Task<int> {
        // Taken before the delay, so a run answers with what was stored when it started.
        const int value = stored;
        co_await delay(5ms);
        if (value < 0) {
            throw std::runtime_error("read failed");
        }
        co_return value;
    }};
    int builds = 0;
    const FutureProvider<QString> described{[&](Ref &ref) -> QCoro::Task<QString> {
        ++builds;
        // The copy lives in the coroutine frame for the length of the wait and stands for the same
        // provider as `rows`: invalidating `rows` still reaches this build.
        const FutureProvider<int> source = rows;
        // watchFuture throws the source's error here. Catching it turns a failed read into
        // ordinary data, so the dependent itself has no error in the third row.
        try {
            const int value = co_await ref.watchFuture(source);
            co_return QStringLiteral("rows %1").arg(value);
        } catch (const std::exception &) {
            co_return QStringLiteral("failed");
        }
    }};
    ProviderContainer container;
    QList<AsyncValue<int>> heard;
    container.listen(rows, [&](const AsyncValue<int> &value) { heard.append(value); });
    container.listen(described, [](const AsyncValue<QString> &) {});
    QCOMPARE(waitForTask(container.future(described)), QStringLiteral("rows 1"));
    settle();
    // How many builds the first answer took is not the point, so later builds are counted from
    // here, and what was heard so far is cleared for the same reason.
    const int firstBuilds = builds;
    heard.clear();

    stored = reread;
    container.invalidate(rows);
    settle();
    QTRY_VERIFY_WITH_TIMEOUT(!container.read(rows).isLoading(), 2000);
    settle();
    QCOMPARE(builds - firstBuilds, summaryRebuilds);
    QCOMPARE(waitForTask(container.future(described)), summary);
    QCOMPARE(heard.size(), 2); // the reload and its end
    QVERIFY(heard.first().isLoading());
    QVERIFY(!heard.last().isLoading());
}

// A provider that starts watching while a reload is under way sees the value loading; it is
// brought up to date when the reload ends, even when the value came back the same.
void TestState::dependentArrivingDuringReloadSeesItEnd() {
    const FutureProvider<int> rows{[](Ref &) -> QCoro::Task<int> {
        co_await delay(30ms);
        co_return 7;
    }};
    // This dependent looks at the loading flag and not at the number. It has to be rebuilt when
    // the reload ends, although 7 is followed by 7.
    const Provider<bool> rowsLoading{[&](Ref &ref) { return ref.watch(rows).isLoading(); }};
    ProviderContainer container;
    container.listen(rows, [](const AsyncValue<int> &) {});
    QCOMPARE(waitForTask(container.future(rows)), 7);

    container.invalidate(rows);
    settle();
    QVERIFY(container.read(rows).isLoading());
    QList<bool> heard;
    // The first build of this provider happens now, in the middle of the 30 ms reload, so it
    // starts out as true. That first value is not heard; the only change heard is to false.
    container.listen(rowsLoading, [&](const bool &loading) { heard.append(loading); });
    QVERIFY(container.read(rowsLoading));
    QTRY_VERIFY_WITH_TIMEOUT(!container.read(rowsLoading), 2000);
    QCOMPARE(heard, QList<bool>{false});
}

void TestState::futureChainsFollowTheirInputs() {
    const StateProvider<QString> userId{[](Ref &) { return QStringLiteral("u1"); }};
    int workspaceRuns = 0;
    const FutureProvider<QString> workspace{[&](Ref &ref) -> QCoro::Task<QString> {
        ++workspaceRuns;
        const QString user = ref.watch(userId);
        co_await delay(5ms);
        co_return QStringLiteral("ws-of-") + user;
    }};
    // A member watches the workspace, which in turn watches the user id, so a new id has to pass
    // through two asynchronous builds before it shows here.
    const FutureProviderFamily<QString, QString> member{[&](Ref &ref, QString suffix) -> QCoro::Task<QString> {
                                                            const FutureProvider<QString> source = workspace;
                                                            const QString ws = co_await ref.watchFuture(source);
                                                            co_return ws + u'/' + suffix;
                                                        },
                                                        Lifetime::AutoDispose};
    ProviderContainer container;
    const auto me = member(QStringLiteral("me"));
    container.listen(me, [](const AsyncValue<QString> &) {});
    QCOMPARE(waitForTask(container.future(me)), QStringLiteral("ws-of-u1/me"));
    setState(container, userId, QStringLiteral("u2"));
    settle();
    // While the chain reloads, a read may still give the earlier "ws-of-u1/me", so the loop waits
    // for the new text itself and not just for any value.
    QTRY_COMPARE_WITH_TIMEOUT(container.read(me).valueOr(QString()), QStringLiteral("ws-of-u2/me"), 2000);
    // One run per user id: the member being built again takes the workspace's answer and does not
    // start it another time.
    QCOMPARE(workspaceRuns, 2);
}

void TestState::streamProviderIgnoresStaleSinks() {
    // Each build leaves its sink here, so the test can send through the current one and through
    // one whose build has ended.
    std::vector<StreamSink<int>> sinks;
    int closed = 0;
    const StreamProvider<int> events{[&](Ref &ref, StreamSink<int> sink) {
        sinks.push_back(sink);
        ref.onDispose([&] { ++closed; });
    }};
    ProviderContainer container;
    QList<int> heard;
    container.listen(events, [&](const AsyncValue<int> &value) {
        if (value.isData()) {
            heard.append(value.value());
        }
    });
    QVERIFY(container.read(events).isLoading());
    sinks.back().add(1);
    sinks.back().add(2);
    // Values sent through the sink reach the listener during add(), with no turn of the event loop
    // in between.
    QCOMPARE(heard, (QList<int>{1, 2}));
    container.invalidate(events);
    settle();
    QCOMPARE(closed, 1);
    QCOMPARE(sinks.size(), size_t(2));
    QVERIFY(!sinks.front().isCurrent());
    sinks.front().add(99); // the old source: ignored
    // The error comes through the second build's sink, which has sent no data. The value 2 checked
    // below was therefore carried over from the first build.
    sinks.back().addError(std::make_exception_ptr(std::runtime_error("socket closed")));
    QCOMPARE(heard, (QList<int>{1, 2}));
    QCOMPARE(container.read(events).errorMessage(), QStringLiteral("socket closed"));
    QCOMPARE(container.read(events).value(), 2);
}

namespace {

class Counter : public Notifier<int> {
public:
    int build(Ref &) override { return 0; }
    // Going through setState() is what tells the watchers; the new value is computed from the
    // current one, so calls in the same turn add up.
    void increment() { setState(state() + 1); }
};

} // namespace

void TestState::notifierMethodsUpdateWatchers() {
    const NotifierProvider<Counter> counter;
    const Provider<QString> label{[&](Ref &ref) { return QString::number(ref.watch(counter)); }};
    ProviderContainer container;
    QStringList heard;
    container.listen(label, [&](const QString &text) { heard.append(text); });
    // Both increments land in one turn: the counter itself reads 2 at once, while the label is
    // rebuilt once afterwards, so "1" is not heard.
    notifierOf(container, counter).increment();
    notifierOf(container, counter).increment();
    QCOMPARE(container.read(counter), 2);
    settle();
    QCOMPARE(heard, QStringList{QStringLiteral("2")});
}

void TestState::listenerInvalidatesSelfOnPulse() {
    const StateProvider<int> pulse{[](Ref &) { return 0; }};
    int fetches = 0;
    const FutureProvider<int> records{[&](Ref &ref) -> QCoro::Task<int> {
        // Listening, unlike watching, does not rebuild on a change by itself: the callback
        // decides. It uses `ref` after the body has returned, and it belongs to the build that
        // registered it.
        ref.listen(pulse, [&ref](const int &) {
            // Refetch on each pulse, but not in the middle of a fetch.
            if (!ref.isLoading()) {
                ref.invalidateSelf();
            }
        });
        const int fetch = ++fetches;
        co_await delay(40ms);
        co_return fetch;
    }};
    ProviderContainer container;
    container.listen(records, [](const AsyncValue<int> &) {});
    QCOMPARE(waitForTask(container.future(records)), 1);
    setState(container, pulse, 1);
    settle();
    QCOMPARE(waitForTask(container.future(records)), 2);
    setState(container, pulse, 2);
    settle();
    QCOMPARE(waitForTask(container.future(records)), 3);
    QCOMPARE(fetches, 3); // the listener of an earlier build no longer fires
    // A pulse during a fetch is ignored.
    container.invalidate(records);
    settle();
    // The fourth fetch is still in its 40 ms delay. The pulse sent now finds isLoading() true and
    // is dropped, so the future gives 4 and no fifth fetch follows.
    QVERIFY(container.read(records).isLoading());
    setState(container, pulse, 3);
    settle();
    QCOMPARE(waitForTask(container.future(records)), 4);
    QCOMPARE(fetches, 4);
}

void TestState::circularDependencyIsAnErrorNotACrash() {
    // Each provider needs the other to exist first. The builders therefore go through this struct,
    // whose functions are filled in once both providers have been made.
    struct Cycle {
        std::function<int(Ref &)> a;
        std::function<int(Ref &)> b;
    };
    auto cycle = std::make_shared<Cycle>();
    const Provider<int> a{[cycle](Ref &ref) { return cycle->a(ref); }};
    const Provider<int> b{[cycle](Ref &ref) { return cycle->b(ref); }};
    // The providers are captured by reference because each of them owns the struct through its
    // builder; copies stored in here would make the struct keep itself alive.
    cycle->a = [&b](Ref &ref) { return ref.watch(b) + 1; };
    cycle->b = [&a](Ref &ref) { return ref.watch(a) + 1; };
    ProviderContainer container;
    // Reading a builds b, which asks for a while a is still being built. The exception passes out
    // through both builders to the caller of read().
    QVERIFY_THROWS_EXCEPTION(CircularDependencyError, container.read(a));
}

void TestState::containerDestructionDisposesAndEndsWaits() {
    int disposals = 0;
    const FutureProvider<int> never{[&](Ref &ref) -> QCoro::Task<int> {
                                        ref.onDispose([&] { ++disposals; });
                                        co_await delay(10s);
                                        co_return 1;
                                    },
                                    Lifetime::AutoDispose};
    auto *container = new ProviderContainer;
    bool failed = false;
    // Everything comes in as a parameter because parameters are kept in the coroutine frame, while
    // captures would live in the lambda object. The flag is a reference and must outlive the task,
    // which is waited for below.
    auto waiting = [](ProviderContainer *c, const FutureProvider<int> provider, bool &failedFlag) -> QCoro::Task<> {
        try {
            co_await c->future(provider);
        } catch (const ProviderDisposedError &) {
            failedFlag = true;
        }
    };
    auto task = waiting(container, never, failed);
    settle();
    // The provider is auto-dispose and has no listener, so the outstanding future alone keeps it
    // through settle().
    QVERIFY(container->contains(never)); // held while someone waits
    delete container;
    QCOMPARE(disposals, 1);
    // Destroying the container ends the wait with ProviderDisposedError, so this returns without
    // sitting out the 10 s delay.
    waitForTask(std::move(task));
    QVERIFY(failed);
}

void TestState::overridesReplaceProvidersPerContainer() {
    const Provider<QString> backendUrl{[](Ref &) { return QStringLiteral("https://hosted.example"); }};
    const Provider<QString> greeting{[&](Ref &ref) { return QStringLiteral("via ") + ref.watch(backendUrl); }};
    const FutureProviderFamily<int, QString> memberCount{[](Ref &, QString) -> QCoro::Task<int> { co_return 100; }};

    ProviderContainer plain;
    QCOMPARE(plain.read(greeting), QStringLiteral("via https://hosted.example"));

    ProviderContainer testing;
    QVERIFY(!testing.hasOverride(backendUrl));
    // The override is set before anything in this container has read the provider. The greeting is
    // not overridden itself, but picks up the replacement through its watch.
    testing.overrideProvider(backendUrl, Provider<QString>{[](Ref &) { return QStringLiteral("http://127.0.0.1:5"); }});
    testing.overrideFamily(memberCount, FutureProviderFamily<int, QString>{
                                            [](Ref &, QString id) -> QCoro::Task<int> { co_return int(id.size()); }});
    // Overrides are seen per provider and per family member, never in another container.
    QVERIFY(testing.hasOverride(backendUrl));
    QVERIFY(testing.hasOverride(memberCount(QStringLiteral("any"))));
    QVERIFY(!testing.hasOverride(greeting));
    QVERIFY(!plain.hasOverride(backendUrl));
    QCOMPARE(testing.read(greeting), QStringLiteral("via http://127.0.0.1:5"));
    // The replacement answers with the length of the id, 3 for "abc", where the family's own
    // builder would give 100.
    QCOMPARE(waitForTask(testing.future(memberCount(QStringLiteral("abc")))), 3);
    // The override stays in force when the provider is built again.
    testing.invalidateFamily(memberCount);
    // Nothing listens to the member, so invalidating the family drops it on the spot; the next
    // member asked for is built by the override again.
    QVERIFY(!testing.contains(memberCount(QStringLiteral("abc"))));
    QCOMPARE(waitForTask(testing.future(memberCount(QStringLiteral("abcd")))), 4);
    testing.invalidate(greeting);
    testing.invalidate(backendUrl);
    settle();
    QCOMPARE(testing.read(greeting), QStringLiteral("via http://127.0.0.1:5"));
    // The other container is untouched, and overriding after first use is refused.
    QCOMPARE(plain.read(greeting), QStringLiteral("via https://hosted.example"));
    // Reading the greeting above has already built backendUrl in this container, which is what
    // makes the override throw.
    QVERIFY_THROWS_EXCEPTION(std::logic_error,
                             plain.overrideProvider(backendUrl, Provider<QString>{[](Ref &) { return QString(); }}));
}

namespace {

class TodoList : public AsyncNotifier<QStringList> {
public:
    QCoro::Task<QStringList> build(Ref &) override {
        co_await delay(5ms);
        co_return QStringList{QStringLiteral("first")};
    }
    void add(const QString &item) {
        // Until the first answer is there, valueOr() supplies an empty list, so an item can be
        // added in any state. The edit is made on a copy, and only setState() publishes it.
        QStringList items = state().valueOr({});
        items.append(item);
        setState(AsyncValue<QStringList>::data(items));
    }
};

} // namespace

void TestState::asyncNotifierMethodsSetState() {
    const AsyncNotifierProvider<TodoList> todos;
    const Provider<int> count{[&](Ref &ref) { return int(ref.watch(todos).valueOr({}).size()); }};
    ProviderContainer container;
    QList<int> counts;
    container.listen(count, [&](const int &value) { counts.append(value); });
    QCOMPARE(waitForTask(container.future(todos)), QStringList{QStringLiteral("first")});
    notifierOf(container, todos).add(QStringLiteral("second"));
    QCOMPARE(container.read(todos).value(), (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
    settle();
    // The count is 0 while the list loads, which is the unheard starting value. It becomes 1 with
    // the first answer and 2 after add().
    QCOMPARE(counts, (QList<int>{1, 2}));
}

// The class with Q_OBJECT is defined in a .cpp file, so the generated moc code has to be included
// after it, at the end.
PELLORIN_TEST_MAIN(TestState)
#include "test_state.moc"
