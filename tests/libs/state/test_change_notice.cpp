/*
 * Checks how a change notice links a writer to its readers: a store writes, its notifier announces
 * the change, and the providers watching that notice in the same container are rebuilt. The tests
 * count builds and collect heard values to see who was told and how often. Rebuilds are queued, so
 * settleNotices runs between a write and the counts compared after it. Each test declares Readers
 * before its containers, so the containers are destroyed while the providers and counters still
 * exist.
 */
#include "state/change_notice.h"
#include "state/future_provider.h"
#include "state/provider.h"

#include "async/timeout.h"
#include "async/wait_for.h"

#include <QCoreApplication>

#include <QCoroTask>

#include <memory>
#include <stdexcept>

#include "test_registry.h"

using namespace pellorin::state;
using pellorin::async::waitForTask;

namespace {

// Lets queued recomputation run.
void settleNotices() {
    // Handling one event may queue another, so several passes are made.
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
    }
}

const ChangeNotice itemsChanged{QStringLiteral("items")};

// A store as the app's are: it writes, and tells its readers only when the write succeeded.
class ItemStore {
public:
    explicit ItemStore(ChangeNotifier notifier) : m_notifier(std::move(notifier)) { }

    // The key is taken by value because the coroutine suspends before using it, and a reference
    // could dangle by then. The throw comes ahead of both the increment and the notice, so a
    // refused write leaves the store and its readers as they were. The store must outlive the
    // task; the tests hold it in a shared_ptr while they wait.
    QCoro::Task<> write(QString key, bool succeeds) {
        co_await pellorin::async::delay(std::chrono::milliseconds(1));
        if (!succeeds) {
            throw std::runtime_error("refused");
        }
        ++m_stored[key];
        m_notifier.notifyChanged(key);
    }
    // Raises the keys already present and adds none. The notice carries no key, so it reaches
    // readers of the whole and of single keys alike.
    QCoro::Task<> writeAll() {
        co_await pellorin::async::delay(std::chrono::milliseconds(1));
        for (auto it = m_stored.begin(); it != m_stored.end(); ++it) {
            ++it.value();
        }
        m_notifier.notifyChanged();
    }
    // A key never written reads as 0 and is not inserted.
    int stored(const QString &key) const { return m_stored.value(key); }
    int total() const {
        int sum = 0;
        for (int value : m_stored) {
            sum += value;
        }
        return sum;
    }

private:
    ChangeNotifier m_notifier;
    QHash<QString, int> m_stored;
};

// The providers of one test: the store, a reader of the whole and a reader per key, counting builds.
struct Readers {
    // The counts live outside the containers, so builds in two containers add up. The provider
    // lambdas capture this, so a Readers must not be copied or moved.
    int wholeBuilds = 0;
    QHash<QString, int> partBuilds;
    Provider<std::shared_ptr<ItemStore>> store{
        [](Ref &ref) { return std::make_shared<ItemStore>(itemsChanged.notifier(ref)); }};
    Provider<int> whole{[this](Ref &ref) {
        // The store object stays the same when its contents change, so it is this watch that
        // brings a rebuild.
        itemsChanged.watch(ref);
        ++wholeBuilds;
        return ref.read(store)->total();
    }};
    ProviderFamily<int, QString> part{[this](Ref &ref, QString key) {
                                          itemsChanged.watch(ref, key);
                                          ++partBuilds[key];
                                          return ref.read(store)->stored(key);
                                      },
                                      Lifetime::AutoDispose};
    FutureProvider<int> loaded{[this](Ref &ref) -> QCoro::Task<int> {
        // Both uses of ref come before the delay, so it is not touched once the coroutine has
        // suspended. The shared_ptr keeps the store alive across the wait, and the total is taken
        // afterwards.
        itemsChanged.watch(ref);
        const auto items = ref.read(store);
        co_await pellorin::async::delay(std::chrono::milliseconds(1));
        co_return items->total();
    }};
};

} // namespace

class TestChangeNotice : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aWriteTellsItsReadersOnce();
    void aWriteToTheWholeTellsEveryReader();
    void aFailedWriteTellsNobody();
    void anUnwatchedReaderReadsFreshOnItsNextRead();
    void aReaderInAnotherContainerIsNotTouched();
    void aNotifierWithoutAContainerTellsNobody();
};

void TestChangeNotice::aWriteTellsItsReadersOnce() {
    Readers readers;
    ProviderContainer container;
    QList<int> wholeHeard;
    QList<int> aHeard;
    // Listening builds the provider at once, hence the count of 1 below, but the callback is not
    // called for that first value. After one write the heard lists therefore hold just 1.
    container.listen(readers.whole, [&](const int &value) { wholeHeard.append(value); });
    container.listen(readers.part(QStringLiteral("a")), [&](const int &value) { aHeard.append(value); });
    container.listen(readers.part(QStringLiteral("b")), [](const int &) {});
    QCOMPARE(readers.wholeBuilds, 1);

    const auto store = container.read(readers.store);
    waitForTask(store->write(QStringLiteral("a"), true));
    settleNotices();
    QCOMPARE(readers.wholeBuilds, 2);
    QCOMPARE(readers.partBuilds.value(QStringLiteral("a")), 2);
    QCOMPARE(readers.partBuilds.value(QStringLiteral("b")), 1); // another key's reader is left alone
    QCOMPARE(wholeHeard, QList<int>{1});
    QCOMPARE(aHeard, QList<int>{1});

    // Two notices in one turn (a store that wrote twice): each reader reads once more.
    const ChangeNotifier notifier = itemsChanged.notifier(container);
    // No events run between these three calls, which lets them merge. The reader of "a" is reached
    // by all three yet builds once; the reader of "b" builds only for the one without a key.
    notifier.notifyChanged(QStringLiteral("a"));
    notifier.notifyChanged(QStringLiteral("a"));
    notifier.notifyChanged();
    settleNotices();
    QCOMPARE(readers.wholeBuilds, 3);
    QCOMPARE(readers.partBuilds.value(QStringLiteral("a")), 3);
    QCOMPARE(readers.partBuilds.value(QStringLiteral("b")), 2);
}

void TestChangeNotice::aWriteToTheWholeTellsEveryReader() {
    Readers readers;
    ProviderContainer container;
    container.listen(readers.whole, [](const int &) {});
    container.listen(readers.part(QStringLiteral("a")), [](const int &) {});
    container.listen(readers.part(QStringLiteral("b")), [](const int &) {});
    const auto store = container.read(readers.store);
    waitForTask(store->write(QStringLiteral("a"), true));
    waitForTask(store->write(QStringLiteral("b"), true));
    settleNotices();
    // The count is taken here rather than written as a number, because the waits above may handle
    // events and the two writes can then cause one rebuild or two.
    const int wholeBefore = readers.wholeBuilds;

    waitForTask(store->writeAll());
    settleNotices();
    QCOMPARE(readers.wholeBuilds, wholeBefore + 1);
    // The three builds come from listen, the key's own write and writeAll; the value goes 0, 1, 2.
    QCOMPARE(readers.partBuilds.value(QStringLiteral("a")), 3);
    QCOMPARE(readers.partBuilds.value(QStringLiteral("b")), 3);
    QCOMPARE(container.read(readers.part(QStringLiteral("b"))), 2);
}

void TestChangeNotice::aFailedWriteTellsNobody() {
    Readers readers;
    ProviderContainer container;
    container.listen(readers.whole, [](const int &) {});
    container.listen(readers.part(QStringLiteral("a")), [](const int &) {});
    const auto store = container.read(readers.store);
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, waitForTask(store->write(QStringLiteral("a"), false)));
    settleNotices();
    QCOMPARE(readers.wholeBuilds, 1);
    QCOMPARE(readers.partBuilds.value(QStringLiteral("a")), 1);
}

void TestChangeNotice::anUnwatchedReaderReadsFreshOnItsNextRead() {
    Readers readers;
    ProviderContainer container;
    // A plain read builds the value but leaves no listener behind, so a later notice makes it
    // stale without rebuilding it.
    QCOMPARE(container.read(readers.whole), 0);
    QCOMPARE(waitForTask(container.future(readers.loaded)), 0);
    const auto store = container.read(readers.store);
    waitForTask(store->write(QStringLiteral("a"), true));
    settleNotices();
    QCOMPARE(readers.wholeBuilds, 1); // nobody watches it: nothing is read until someone asks
    QCOMPARE(container.read(readers.whole), 1);
    QCOMPARE(readers.wholeBuilds, 2);
    QCOMPARE(waitForTask(container.future(readers.loaded)), 1); // waits for the new read, not the old value
}

void TestChangeNotice::aReaderInAnotherContainerIsNotTouched() {
    Readers readers;
    ProviderContainer writing;
    ProviderContainer other;
    writing.listen(readers.whole, [](const int &) {});
    other.listen(readers.whole, [](const int &) {});
    other.listen(readers.part(QStringLiteral("a")), [](const int &) {});
    // One build for each container, on the shared counter.
    QCOMPARE(readers.wholeBuilds, 2);

    const auto store = writing.read(readers.store);
    waitForTask(store->write(QStringLiteral("a"), true));
    settleNotices();
    QCOMPARE(readers.wholeBuilds, 3); // the writing container's reader only
    QCOMPARE(readers.partBuilds.value(QStringLiteral("a")), 1);
    // Each container builds its own ItemStore, so the write never reached the one behind this
    // value.
    QCOMPARE(other.read(readers.whole), 0);
}

void TestChangeNotice::aNotifierWithoutAContainerTellsNobody() {
    Readers readers;
    ChangeNotifier unbound;
    QVERIFY(!unbound.isBound());
    unbound.notifyChanged();
    unbound.notifyChanged(QStringLiteral("a"));

    // Declared outside the block so that it lives longer than the container it is bound to;
    // isBound must then turn false by itself.
    ChangeNotifier outlived;
    {
        ProviderContainer container;
        container.listen(readers.whole, [](const int &) {});
        outlived = itemsChanged.notifier(container);
        QVERIFY(outlived.isBound());
    }
    QVERIFY(!outlived.isBound());
    outlived.notifyChanged(QStringLiteral("a")); // its container is gone: nothing happens
    // The single build is the one that listen made.
    QCOMPARE(readers.wholeBuilds, 1);
}

PELLORIN_TEST_MAIN(TestChangeNotice)

#include "test_change_notice.moc"
