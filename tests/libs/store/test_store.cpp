#include "async/wait_for.h"
#include "store/document_database.h"
#include "store/settings_store.h"
#include "store/store_error.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include "test_registry.h"

using namespace pellorin::store;
using pellorin::async::waitForTask;

class TestStore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void settingsReadImmediatelyAndPersistInWriteOrder() {
        QTemporaryDir dir;
        const QString path = dir.filePath("nested/settings.sqlite");
        {
            auto store = SettingsStore::open(path);
            auto first = store->writeText("pellorin.a", "one");
            auto second = store->writeText("pellorin.a", "two");
            auto flag = store->writeFlag("pellorin.flag", true);
            auto gone = store->writeText("pellorin.gone", "x");
            auto removal = store->remove("pellorin.gone");
            // Readers see the latest started write before anything reaches the disk.
            QCOMPARE(store->readText("pellorin.a"), std::optional<QString>("two"));
            QCOMPARE(store->readFlag("pellorin.flag"), std::optional<bool>(true));
            QVERIFY(!store->contains("pellorin.gone"));
            waitForTask(std::move(first));
            waitForTask(std::move(second));
            waitForTask(std::move(flag));
            waitForTask(std::move(gone));
            waitForTask(std::move(removal));

            // Acknowledged writes are committed: another connection to the same file sees them
            // although this store is still open (as after a crash, nothing more is written).
            auto other = SettingsStore::open(path);
            QCOMPARE(other->readText("pellorin.a"), std::optional<QString>("two"));
            QCOMPARE(other->keys(), QStringList({"pellorin.a", "pellorin.flag"}));
        }
        auto reopened = SettingsStore::open(path);
        QCOMPARE(reopened->readText("pellorin.a"), std::optional<QString>("two"));
        QCOMPARE(reopened->readFlag("pellorin.flag"), std::optional<bool>(true));
        // A text and a flag are different kinds of value: neither reads as the other.
        QCOMPARE(reopened->readFlag("pellorin.a"), std::nullopt);
        QCOMPARE(reopened->readText("pellorin.flag"), std::nullopt);
        QCOMPARE(reopened->readText("pellorin.missing"), std::nullopt);
    }

    void settingsKeepTextsExactly() {
        QTemporaryDir dir;
        const QString path = dir.filePath("settings.sqlite");
        const QString awkward =
            QStringLiteral("{\"a\":\"it's \\\"quoted\\\"\"}\n\t\u00e9\u2013 ; DROP TABLE settings; --");
        {
            auto store = SettingsStore::open(path);
            waitForTask(store->writeText("pellorin.k'ey", awkward));
            waitForTask(store->writeText("pellorin.empty", QString()));
        }
        auto reopened = SettingsStore::open(path);
        QCOMPARE(reopened->readText("pellorin.k'ey"), std::optional<QString>(awkward));
        QCOMPARE(reopened->readText("pellorin.empty"), std::optional<QString>(QString()));
    }

    void settingsWriteUnacknowledgedAtCloseIsStillSaved() {
        QTemporaryDir dir;
        const QString path = dir.filePath("settings.sqlite");
        {
            auto store = SettingsStore::open(path);
            auto pending = store->writeText("pellorin.late", "v");
            // The store goes away before the event loop turns; its write completes on the way out.
            store.reset();
            QVERIFY(pending.isReady());
        }
        QCOMPARE(SettingsStore::open(path)->readText("pellorin.late"), std::optional<QString>("v"));
    }

    // A new settings file, and one left readable by an older copy, are readable by this account only.
    void settingsFileIsPrivateToItsAccount() {
        QTemporaryDir dir;
        const QString path = dir.filePath("settings.sqlite");
        const auto owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        const auto others =
            QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther;
        {
            auto store = SettingsStore::open(path);
            waitForTask(store->writeText("pellorin.link", "secret"));
        }
        QCOMPARE(QFile::permissions(path) & others, QFileDevice::Permissions());
        QVERIFY(QFile::setPermissions(path, owner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        auto reopened = SettingsStore::open(path);
        QCOMPARE(QFile::permissions(path) & others, QFileDevice::Permissions());
        QCOMPARE(reopened->readText("pellorin.link"), std::optional<QString>("secret"));
    }

    void settingsRefuseAFileThatIsNotADatabase() {
        QTemporaryDir dir;
        const QString path = dir.filePath("settings.sqlite");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
        file.close();
        QVERIFY_THROWS_EXCEPTION(StoreError, SettingsStore::open(path));
    }

    void documentsRoundTripEveryJsonKindAndBytes() {
        QTemporaryDir dir;
        DatabaseFactory factory(dir.filePath("support"));
        const QJsonObject object{{"id", "r1"}, {"n", 3}, {"nested", QJsonArray{1, "two", QJsonValue::Null}}};
        {
            auto db = factory.open("pellorin-offline-actions.db");
            auto queue = db->store("queue");
            queue.put("b", object);
            queue.put("a", QJsonValue("bare text"));
            queue.put("c", QJsonValue(2.5));
            queue.put("d", QJsonValue::Null);
            db->store("pdfs").putBytes("p1", QByteArray("%PDF\0binary", 11));
            db->store("pdfs").putBytes("empty", QByteArray());
        }
        QVERIFY(factory.exists("pellorin-offline-actions.db"));
        auto db = factory.open("pellorin-offline-actions.db");
        auto queue = db->store("queue");
        QCOMPARE(queue.keys(), QStringList({"a", "b", "c", "d"}));
        QCOMPARE(queue.get("b"), std::optional<QJsonValue>(object));
        QCOMPARE(queue.get("a"), std::optional<QJsonValue>(QJsonValue("bare text")));
        QCOMPARE(queue.get("c"), std::optional<QJsonValue>(QJsonValue(2.5)));
        QCOMPARE(queue.get("d"), std::optional<QJsonValue>(QJsonValue(QJsonValue::Null)));
        QCOMPARE(queue.get("missing"), std::nullopt);
        QCOMPARE(db->store("pdfs").getBytes("p1"), std::optional<QByteArray>(QByteArray("%PDF\0binary", 11)));
        QCOMPARE(db->store("pdfs").getBytes("empty"), std::optional<QByteArray>(QByteArray()));
        QCOMPARE(db->store("pdfs").get("p1"), std::nullopt);
        // Stores are separate namespaces.
        QCOMPARE(db->store("pdfs").count(), 2);
        QCOMPARE(db->storeNames(), QStringList({"pdfs", "queue"}));
        QVERIFY(queue.remove("a"));
        QVERIFY(!queue.remove("a"));
        queue.clear();
        QCOMPARE(queue.count(), 0);
        QCOMPARE(db->store("pdfs").count(), 2);
    }

    void documentTransactionIsAllOrNothing() {
        QTemporaryDir dir;
        DatabaseFactory factory(dir.path());
        auto db = factory.open("log");
        auto store = db->store("entries");
        store.put("kept", 1);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, db->transaction([&] {
            store.put("new", 2);
            store.remove("kept");
            throw std::runtime_error("stop");
        }));
        QCOMPARE(store.keys(), QStringList({"kept"}));
        db->transaction([&] {
            store.put("x", 1);
            store.put("y", 2);
        });
        QCOMPARE(store.count(), 3);
    }

    void documentVersionsUpgradeOnceAndRefuseNewerFiles() {
        QTemporaryDir dir;
        DatabaseFactory factory(dir.path());
        QList<QPair<int, int>> upgrades;
        auto record = [&](DocumentDatabase &db, int from, int to) {
            upgrades.append({from, to});
            db.store("meta").put("schema", to);
        };
        QCOMPARE(factory.open("db", 1, record)->version(), 1);
        QCOMPARE(factory.open("db", 1, record)->version(), 1);
        QCOMPARE(factory.open("db", 3, record)->store("meta").get("schema"), std::optional<QJsonValue>(3));
        QCOMPARE(upgrades, (QList<QPair<int, int>>{{0, 1}, {1, 3}}));
        QVERIFY_THROWS_EXCEPTION(StoreError, factory.open("db", 2));
        // A failed upgrade leaves the file at its old version, with none of the upgrade's changes.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, factory.open("db", 4, [](DocumentDatabase &db, int, int) {
            db.store("meta").put("schema", 4);
            throw std::runtime_error("upgrade failed");
        }));
        auto db = factory.open("db", 3);
        QCOMPARE(db->store("meta").get("schema"), std::optional<QJsonValue>(3));
    }

    void documentNamesMustBePlainFileNames_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("empty") << "";
        QTest::newRow("parent") << "..";
        QTest::newRow("dot") << ".";
        QTest::newRow("slash") << "../escape";
        QTest::newRow("absolute") << "/tmp/escape";
        QTest::newRow("backslash") << "a\\b";
        QTest::newRow("padded") << " name";
    }
    void documentNamesMustBePlainFileNames() {
        QFETCH(QString, name);
        QTemporaryDir dir;
        DatabaseFactory factory(dir.filePath("inner"));
        QVERIFY_THROWS_EXCEPTION(StoreError, factory.open(name));
    }
};

PELLORIN_TEST_GUILESS_MAIN(TestStore)
#include "test_store.moc"
