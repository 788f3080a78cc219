// The record providers: one repository per user, and lists that read again after every write.

#include "fake_action_records_remote.h"

#include "async/wait_for.h"
#include "model/records/data/project_action_items_providers.h"

#include <QTemporaryDir>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::testing;

namespace {

// The slot declares the temporary folder and the fake before the container, so the container is
// destroyed first and the queue's folder outlives it.
class TestRecordsProviders : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void listsReadAgainAfterAWrite() {
        QTemporaryDir dir;
        auto remote = std::make_shared<FakeActionRecordsRemote>();
        state::ProviderContainer container;
        // Both overrides are in place before the first listen, so the providers start out on the
        // fake and the temporary folder.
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
        // Both handles are held to the end of the slot, across the write and the retry below.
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
        // Each list was read as 0 before the write, so a 1 here shows a fresh read and not the
        // earlier result.
        QCOMPARE(async::waitForTask(container.future(list)).size(), 1);
        QCOMPARE(async::waitForTask(container.future(summaries)).size(), 1);
        // The pointers are compared, so a repository rebuilt after the write would fail here even
        // if it behaved the same.
        QCOMPARE(container.read(projectActionItemsRepositoryProvider), repository);

        // Photos that may load now: every list reads again.
        int selects = 0;
        // The hook goes in after the earlier reads, which therefore do not count towards the two
        // expected below.
        remote->before = [&selects](const QString &call) {
            if (call == QLatin1String("select")) {
                ++selects;
            }
        };
        repository->retryMedia();
        QTRY_VERIFY(selects >= 2); // the list and the summaries
        // The hook refers to a local counter that is destroyed before the container and the fake,
        // so it is taken out while the counter still exists.
        remote->before = nullptr;
        QCOMPARE(container.read(actionMediaUnavailableProvider), false);
    }
};

} // namespace

PELLORIN_TEST_GUILESS_MAIN(TestRecordsProviders)
#include "test_records_providers.moc"
