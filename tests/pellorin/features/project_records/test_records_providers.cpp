// The record providers: one repository per user, and lists that read again after every write and
// after a flush that sent queued writes.

#include "fake_action_records_remote.h"

#include "async/wait_for.h"
#include "model/records/data/project_action_items_providers.h"

#include <QTemporaryDir>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::testing;

namespace {

class TestRecordsProviders : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void listsReadAgainAfterAWrite() {
        QTemporaryDir dir;
        auto remote = std::make_shared<FakeActionRecordsRemote>();
        state::ProviderContainer container;
        container.overrideProvider(
            actionRecordsRemoteProvider,
            state::StateProvider<std::shared_ptr<ActionRecordsRemote>>{
                [remote](state::Ref &) -> std::shared_ptr<ActionRecordsRemote> { return remote; }});
        const QString folder = dir.path();
        container.overrideProvider(offlineActionQueueProvider,
                                   state::Provider<std::shared_ptr<OfflineActionQueue>>{
                                       [folder](state::Ref &) { return offlineQueueIn(folder); }});
        const auto list = projectActionItemsProvider(QStringLiteral("p-1"));
        const auto summaries = projectActionItemSummariesProvider(QStringLiteral("p-1"));
        auto listening = container.listen(list, [](const auto &) {});
        auto listeningSummaries = container.listen(summaries, [](const auto &) {});
        QCOMPARE(async::waitForTask(container.future(list)).size(), 0);
        QCOMPARE(async::waitForTask(container.future(summaries)).size(), 0);

        const auto repository = container.read(projectActionItemsRepositoryProvider);
        QVERIFY(repository);
        ProjectActionItem record;
        record.id = QStringLiteral("a-1");
        record.projectId = QStringLiteral("p-1");
        // Nobody invalidates the lists: the repository tells them.
        async::waitForTask(repository->create(record));
        QCOMPARE(async::waitForTask(container.future(list)).size(), 1);
        QCOMPARE(async::waitForTask(container.future(summaries)).size(), 1);
        QCOMPARE(container.read(projectActionItemsRepositoryProvider), repository);

        // Photos that may load now: every list reads again.
        int selects = 0;
        remote->before = [&selects](const QString &call) {
            if (call == QLatin1String("select")) {
                ++selects;
            }
        };
        repository->retryMedia();
        QTRY_VERIFY(selects >= 2); // the list and the summaries
        remote->before = nullptr;
        QCOMPARE(container.read(actionMediaUnavailableProvider), false);
    }

    // A flush that sent queued writes tells every record list; one that sent nothing (no route yet)
    // leaves them be.
    void aFlushTellsTheListsOnlyWhenItSent_data() {
        QTest::addColumn<bool>("routed");
        QTest::newRow("forced: sent") << true;
        QTest::newRow("no route: nothing sent") << false;
    }
    void aFlushTellsTheListsOnlyWhenItSent() {
        QFETCH(bool, routed);
        QTemporaryDir dir;
        auto remote = std::make_shared<FakeActionRecordsRemote>();
        remote->route = false;
        state::ProviderContainer container;
        container.overrideProvider(
            actionRecordsRemoteProvider,
            state::StateProvider<std::shared_ptr<ActionRecordsRemote>>{
                [remote](state::Ref &) -> std::shared_ptr<ActionRecordsRemote> { return remote; }});
        const QString folder = dir.path();
        container.overrideProvider(offlineActionQueueProvider,
                                   state::Provider<std::shared_ptr<OfflineActionQueue>>{
                                       [folder](state::Ref &) { return offlineQueueIn(folder); }});
        const auto repository = container.read(projectActionItemsRepositoryProvider);
        QVERIFY(repository);
        ProjectActionItem record;
        record.id = QStringLiteral("a-1");
        record.projectId = QStringLiteral("p-1");
        async::waitForTask(repository->create(record)); // queued: there is no route
        QVERIFY(remote->rows.isEmpty());

        auto heard = std::make_shared<int>(0);
        const state::FutureProvider<int> counted([heard](state::Ref &ref) -> QCoro::Task<int> {
            recordsChanged.watch(ref);
            co_return ++*heard;
        });
        auto listening = container.listen(counted, [](const auto &) {});
        QCOMPARE(async::waitForTask(container.future(counted)), 1);

        // The route just read stays the answer for a moment: the sending case forces the flush.
        remote->route = routed;
        QCOMPARE(async::waitForTask(repository->flushPendingWrites(routed)), routed ? 1 : 0);
        QCOMPARE(remote->rows.size(), routed ? 1 : 0);
        QTRY_COMPARE(*heard, routed ? 2 : 1);
        // Nothing further may happen meanwhile: what follows checks that nothing did.
        QTest::qWait(20);
        QCOMPARE(*heard, routed ? 2 : 1);
    }
};

} // namespace

PELLORIN_TEST_GUILESS_MAIN(TestRecordsProviders)
#include "test_records_providers.moc"
