// The commercial document's storage over a recording backend: the batch read's requests and its
// gaps filled from the device's copies, cache writes that fail, and requests refused before they
// are sent.

#include "async/wait_for.h"
#include "fake_commercial_remote.h"
#include "features/commercial/data/commercial_providers.h"
#include "features/commercial/data/commercial_statement_storage.h"
#include "state/container.h"

#include <QJsonDocument>

#include "test_registry.h"

using namespace pellorin;

namespace {

QJsonObject storedCommercialRow(const QString &projectId, const QString &vat) {
    return QJsonObject{{"project_id", projectId},
                       {"statement_json", QJsonObject{{"vat_rate", vat}}},
                       {"updated_at", "2026-12-16T09:00:00.123456+00:00"}};
}

// The AppError a stream value carries, as the screen would show it.
QString streamErrorText(const state::AsyncValue<QString> &value) {
    try {
        value.rethrowError();
    } catch (const AppError &error) {
        return error.message();
    }
    return {};
}

class TestCommercialStorage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aBatchReadAsksOnceForEachIdAndFillsGapsFromTheCache() {
        auto remote = std::make_shared<FakeCommercialRemote>();
        remote->rows = {storedCommercialRow("a", "20")};
        CommercialMemoryStore memory;
        memory.texts->insert(CommercialStatementStorage::cacheKey("b"), R"({"vat_rate":"5"})");
        memory.texts->insert(CommercialStatementStorage::cacheKey("c"), "  ");
        CommercialStatementStorage storage(remote, memory.store());

        const auto result = async::waitForTask(storage.loadCommercialStatementsJson({"a", " ", "a", "b", "c"}));
        QCOMPARE(remote->selects.size(), 1);
        QCOMPARE(remote->selects.first().first().value.toArray(), (QJsonArray{"a", "b", "c"}));
        QCOMPARE(QJsonDocument::fromJson(result.value("a").toUtf8())[commercialReadMarkerKey].toString(),
                 QStringLiteral("2026-12-16T09:00:00.123456+00:00"));
        QCOMPARE(result.value("b"), QStringLiteral(R"({"vat_rate":"5"})"));
        QVERIFY(!result.contains("c"));
        QCOMPARE(memory.texts->value(CommercialStatementStorage::cacheKey("a")), result.value("a"));

        remote->offline = true;
        const auto offline = async::waitForTask(storage.loadCommercialStatementsJson({"a", "b", "z"}));
        QCOMPARE(offline.value("a"), result.value("a"));
        QCOMPARE(offline.value("b"), result.value("b"));
        QVERIFY(!offline.contains("z"));
    }

    void hundredsOfIdsGoInChunks() {
        auto remote = std::make_shared<FakeCommercialRemote>();
        CommercialStatementStorage storage(remote, CommercialMemoryStore().store());
        QStringList ids;
        for (int i = 0; i < 250; ++i) {
            ids.append(QStringLiteral("p%1").arg(i));
        }
        async::waitForTask(storage.loadCommercialStatementsJson(ids));
        QCOMPARE(remote->selects.size(), 3);
        QCOMPARE(remote->selects[0].first().value.toArray().size(), CommercialStatementStorage::batchChunk);
        QCOMPARE(remote->selects[2].first().value.toArray().size(), 50);
        QCOMPARE(remote->selects[2].first().value.toArray().last().toString(), QStringLiteral("p249"));
    }

    void aFailedCacheWriteLeavesNoStaleCopy_data() {
        QTest::addColumn<bool>("removalFails");
        QTest::newRow("removed") << false;
        QTest::newRow("removal fails too") << true;
    }
    void aFailedCacheWriteLeavesNoStaleCopy() {
        QFETCH(bool, removalFails);
        auto remote = std::make_shared<FakeCommercialRemote>();
        remote->rows = {storedCommercialRow("a", "20")};
        CommercialMemoryStore memory;
        memory.texts->insert(CommercialStatementStorage::cacheKey("a"), "old");
        *memory.failWrites = true;
        *memory.failRemovals = removalFails;
        CommercialStatementStorage storage(remote, memory.store());
        const auto read = async::waitForTask(storage.loadCommercialStatementJson("a"));
        QVERIFY(read && read->contains("\"vat_rate\":\"20\""));
        QCOMPARE(memory.texts->contains(CommercialStatementStorage::cacheKey("a")), removalFails);
    }

    void refusalsBeforeAnythingIsSent_data() {
        QTest::addColumn<int>("call");
        QTest::addColumn<QString>("message");
        QTest::newRow("payload, token of spaces") << 0 << commercial_messages::missingReviewToken;
        QTest::newRow("answer, empty token") << 1 << commercial_messages::missingReviewToken;
        QTest::newRow("save, not a document")
            << 2 << QStringLiteral("This Financial Statement could not be saved because it is not a valid document.");
    }
    void refusalsBeforeAnythingIsSent() {
        QFETCH(int, call);
        QFETCH(QString, message);
        auto remote = std::make_shared<FakeCommercialRemote>();
        CommercialStatementStorage storage(remote, CommercialMemoryStore().store());
        QString failure;
        try {
            if (call == 0) {
                async::waitForTask(storage.loadCommercialReviewPayload("a", "   "));
            } else if (call == 1) {
                async::waitForTask(storage.saveCommercialReviewResponse("a", "", "{}"));
            } else {
                async::waitForTask(storage.saveCommercialStatementJson("a", "[1,2]"));
            }
        } catch (const AppError &error) {
            failure = error.message();
        }
        QCOMPARE(failure, message);
        QVERIFY(remote->rpcs.isEmpty() && remote->selects.isEmpty());
        QCOMPARE(remote->writes, 0);
    }

    void theLiveStreamShowsChannelErrorsAndRecovers() {
        auto remote = std::make_shared<FakeCommercialRemote>();
        state::ProviderContainer container;
        container.overrideProvider(commercialStatementStorageProvider,
                                   state::Provider<std::shared_ptr<CommercialStatementStorage>>([remote](state::Ref &) {
                                       return std::make_shared<CommercialStatementStorage>(
                                           remote, CommercialMemoryStore().store());
                                   }));
        QList<state::AsyncValue<QString>> seen;
        auto subscription = container.listen(
            commercialStatementJsonStreamProvider("p1"), [&](const auto &value) { seen << value; }, true);
        QCOMPARE(remote->watchedProjects, QStringList{"p1"});
        QVERIFY(seen.last().isLoading());

        remote->onRows({storedCommercialRow("p1", "5")});
        QVERIFY(seen.last().isData());
        const QString first = seen.last().value();
        QVERIFY(first.contains("\"vat_rate\":\"5\"") && first.contains(commercialReadMarkerKey));

        remote->onError("channel closed");
        QVERIFY(seen.last().hasError());
        QCOMPARE(streamErrorText(seen.last()), commercial_messages::liveUpdatesStopped + "channel closed)");
        QCOMPARE(seen.last().value(), first); // the last document stays beside the error

        remote->onRows({}); // read again after the channel came back: the row is gone
        QVERIFY(seen.last().isData() && !seen.last().hasError());
        QCOMPARE(seen.last().value(), QString());

        subscription.close();
        QTRY_VERIFY(!*remote->feedAlive);
    }

    void theLiveStreamWithoutABackendIsAnError() {
        state::ProviderContainer container;
        container.overrideProvider(
            commercialStatementStorageProvider,
            state::Provider<std::shared_ptr<CommercialStatementStorage>>([](state::Ref &) { return nullptr; }));
        const auto value = container.read(commercialStatementJsonStreamProvider("p1"));
        QVERIFY(value.hasError());
        QCOMPARE(streamErrorText(value), commercial_messages::noBackendToFollow);
    }

    void drafts() {
        CommercialMemoryStore memory;
        CommercialStatementStorage storage(std::make_shared<FakeCommercialRemote>(), memory.store());
        QCOMPARE(storage.readCommercialStatementDraft("p"), std::nullopt);
        async::waitForTask(storage.saveCommercialStatementDraft("p", "not even json"));
        QCOMPARE(memory.texts->value("pellorin.statementDraft.v1.p"), QStringLiteral("not even json"));
        QCOMPARE(storage.readCommercialStatementDraft("p"), QStringLiteral("not even json"));
        async::waitForTask(storage.clearCommercialStatementDraft("p"));
        QCOMPARE(storage.readCommercialStatementDraft("p"), std::nullopt);
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestCommercialStorage)
#include "test_commercial_storage.moc"
