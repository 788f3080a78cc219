/*
 * Checks the settings store and the document database against real files, mostly by writing,
 * closing, opening again and reading back. Settings writes return tasks while readers see the new
 * value at once; document writes take effect during the call and can be grouped in a transaction.
 * Large bytes are kept in files beside the database, so many tests compare the folder's listing
 * with the records to see that the two stay in step. Each test that touches the disk has its own
 * temporary folder, declared before any store so that the stores are closed before it is removed.
 */
#include "async/wait_for.h"
#include "file_size_limit.h"
#include "store/document_database.h"
#include "store/kept_files.h"
#include "store/settings_store.h"
#include "store/store_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "test_registry.h"

using namespace pellorin::store;
using pellorin::async::waitForTask;
using pellorin::testing::FileSizeLimit;

namespace {

// Bytes large enough for a file of their own, different for each `seed`.
QByteArray largeBytes(char seed, qsizetype size = bytesKeptInFileFrom * 4) {
    // The default is four times the size from which bytes get their own file. Equal seed and size
    // give equal bytes, which the tests use both to compare and to store the same content twice.
    // The size must be at least 1, as the first byte is overwritten.
    QByteArray bytes(size, seed);
    bytes[0] = '%';
    return bytes;
}

// The files beside the database, by name.
QStringList keptFiles(const DocumentDatabase &db) {
    // Hidden files are listed too, so a leftover whose name starts with a dot would also be
    // counted. Sorting by name lets two listings be compared directly.
    return QDir(db.keptFilesFolder()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Writes a record the way copies of the store before kept files did: the bytes, however large, in
// the record itself.
void writeRecordInOldForm(const QString &path, const QString &store, const QString &key, const QByteArray &bytes) {
    // A QVERIFY that fails in here returns from this helper only; the test is marked as failed,
    // but its remaining lines still run.
    const QString connection = QStringLiteral("old-form");
    {
        // The database handle and the query are confined to this block because Qt wants no object
        // using a connection when removeDatabase() is called on it.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS records (store TEXT NOT NULL, key TEXT NOT NULL, "
                                          "kind INTEGER NOT NULL, value BLOB, PRIMARY KEY (store, key))")));
        // SQLite keeps this number in the file for the application's own use. Setting it makes the
        // file look like an existing one at version 1 and not a new one.
        QVERIFY(query.exec(QStringLiteral("PRAGMA user_version = 1")));
        // The bytes are bound and not written into the statement, so their content needs no
        // quoting. Kind 1 is what getBytes() later reads back as bytes.
        QVERIFY(query.prepare(QStringLiteral("INSERT INTO records (store, key, kind, value) VALUES (?, ?, 1, ?)")));
        query.addBindValue(store);
        query.addBindValue(key);
        query.addBindValue(bytes);
        QVERIFY(query.exec());
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
}

} // namespace

class TestStore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void settingsReadImmediatelyAndPersistInWriteOrder() {
        QTemporaryDir dir;
        // The "nested" folder does not exist yet, so opening the store has to create it.
        const QString path = dir.filePath("nested/settings.sqlite");
        {
            auto store = SettingsStore::open(path);
            // The writes are only started here and waited for further down. Two of them go to one
            // key and a third is followed by a removal, so the outcome depends on their being
            // applied in this order.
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
        // Both stores on this file were closed at the end of the block, so what is read now comes
        // from the disk.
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
        // Quotes, a backslash, line breaks, characters outside ASCII and a piece of SQL: text
        // pasted into a statement without binding would break or change it. The key below has an
        // apostrophe for the same reason.
        const QString awkward =
            QStringLiteral("{\"a\":\"it's \\\"quoted\\\"\"}\n\t\u00e9\u2013 ; DROP TABLE settings; --");
        {
            auto store = SettingsStore::open(path);
            waitForTask(store->writeText("pellorin.k'ey", awkward));
            waitForTask(store->writeText("pellorin.empty", QString()));
        }
        auto reopened = SettingsStore::open(path);
        QCOMPARE(reopened->readText("pellorin.k'ey"), std::optional<QString>(awkward));
        // An empty text is a stored value and comes back as such, not as nullopt. QString compares
        // null and empty as equal, so this does not tell those two apart.
        QCOMPARE(reopened->readText("pellorin.empty"), std::optional<QString>(QString()));
    }

    void settingsWriteUnacknowledgedAtCloseIsStillSaved() {
        QTemporaryDir dir;
        const QString path = dir.filePath("settings.sqlite");
        {
            auto store = SettingsStore::open(path);
            // The task is kept but not waited for, and no event loop runs before the store is
            // destroyed.
            auto pending = store->writeText("pellorin.late", "v");
            // The store goes away before the event loop turns; its write completes on the way out.
            store.reset();
            // Destroying the store must also finish the task, not just save the value; otherwise
            // someone waiting on it would be left hanging.
            QVERIFY(pending.isReady());
        }
        QCOMPARE(SettingsStore::open(path)->readText("pellorin.late"), std::optional<QString>("v"));
    }

    // A new settings file, and one left readable by an older copy, are readable by this account only.
    void settingsFileIsPrivateToItsAccount() {
        QTemporaryDir dir;
        const QString path = dir.filePath("settings.sqlite");
        const auto owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        // The bits that must all be off. Masking with them leaves the owner's own bits out of the
        // comparison.
        const auto others =
            QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther;
        {
            auto store = SettingsStore::open(path);
            waitForTask(store->writeText("pellorin.link", "secret"));
        }
        QCOMPARE(QFile::permissions(path) & others, QFileDevice::Permissions());
        // Opens the file to group and others, as if it had been left that way. The check that
        // follows comes before any write, so opening alone has to take these bits away again.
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
        // A SQLite file begins with a fixed header, which a run of 4096 equal letters lacks.
        // Opening has to report this and not start over with an empty store.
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
            // The length is given because of the zero byte inside: 4 + 1 + 6 = 11. Without it the
            // array would end after "%PDF".
            db->store("pdfs").putBytes("p1", QByteArray("%PDF\0binary", 11));
            db->store("pdfs").putBytes("empty", QByteArray());
        }
        QVERIFY(factory.exists("pellorin-offline-actions.db"));
        auto db = factory.open("pellorin-offline-actions.db");
        auto queue = db->store("queue");
        // Keys come back in sorted order, although "b" was written first.
        QCOMPARE(queue.keys(), QStringList({"a", "b", "c", "d"}));
        QCOMPARE(queue.get("b"), std::optional<QJsonValue>(object));
        QCOMPARE(queue.get("a"), std::optional<QJsonValue>(QJsonValue("bare text")));
        QCOMPARE(queue.get("c"), std::optional<QJsonValue>(QJsonValue(2.5)));
        // A stored JSON null is a value in its own right and differs from a missing key, which
        // gives nullopt.
        QCOMPARE(queue.get("d"), std::optional<QJsonValue>(QJsonValue(QJsonValue::Null)));
        QCOMPARE(queue.get("missing"), std::nullopt);
        QCOMPARE(db->store("pdfs").getBytes("p1"), std::optional<QByteArray>(QByteArray("%PDF\0binary", 11)));
        QCOMPARE(db->store("pdfs").getBytes("empty"), std::optional<QByteArray>(QByteArray()));
        QCOMPARE(db->store("pdfs").get("p1"), std::nullopt);
        // Stores are separate namespaces.
        QCOMPARE(db->store("pdfs").count(), 2);
        QCOMPARE(db->storeNames(), QStringList({"pdfs", "queue"}));
        // The result tells whether there was a record to remove, so the second call on the same
        // key gives false.
        QVERIFY(queue.remove("a"));
        QVERIFY(!queue.remove("a"));
        queue.clear();
        QCOMPARE(queue.count(), 0);
        QCOMPARE(db->store("pdfs").count(), 2);
    }

    // Large bytes go to a file of their own beside the database and come back from it after a
    // reopening; small ones stay in the record; bytes an older copy kept in the record, however
    // large, still read, and move to a file when written again.
    void largeBytesAreKeptInAFileAndOlderRecordsStillRead() {
        QTemporaryDir dir;
        DatabaseFactory factory(dir.path());
        const QByteArray large = largeBytes('a');
        const QByteArray older = largeBytes('o');
        // Written before the database is opened, so the opening meets a file that already holds a
        // large value in its record.
        writeRecordInOldForm(dir.filePath("pdfs-db"), "pdfs", "old", older);
        {
            auto db = factory.open("pdfs-db");
            QCOMPARE(db->store("pdfs").getBytes("old"), std::optional<QByteArray>(older));
            // Fresh writes may still sit in SQLite's write-ahead log, so its size is added to that
            // of the main file. If there is no log, QFileInfo reports a size of 0.
            const auto onDisk = [&db] {
                return QFileInfo(db->filePath()).size() + QFileInfo(db->filePath() + "-wal").size();
            };
            const qint64 before = onDisk();
            db->store("pdfs").putBytes("large", large);
            QVERIFY(onDisk() - before < large.size() / 4); // only its name went through the pages
            db->store("pdfs").putBytes("small", "%PDF-small");
            // Only "large" has a file: "small" is below the limit, and "old" stays in its record
            // because reading it does not move it.
            QCOMPARE(keptFiles(*db).size(), 1);
        }
        auto db = factory.open("pdfs-db");
        QCOMPARE(db->store("pdfs").getBytes("large"), std::optional<QByteArray>(large));
        QCOMPARE(db->store("pdfs").getBytes("small"), std::optional<QByteArray>("%PDF-small"));
        QCOMPARE(db->store("pdfs").getBytes("old"), std::optional<QByteArray>(older));
        QCOMPARE(db->store("pdfs").keys(), QStringList({"large", "old", "small"}));
        QCOMPARE(db->store("pdfs").get("large"), std::nullopt); // bytes, not JSON

        // Writing the same bytes again is enough to move them out of the record, which raises the
        // number of files from 1 to 2.
        db->store("pdfs").putBytes("old", older);
        QCOMPARE(keptFiles(*db).size(), 2);
        QCOMPARE(db->store("pdfs").getBytes("old"), std::optional<QByteArray>(older));
    }

    // A write that fails, at its file or at its record, throws and leaves the store as it was:
    // the earlier bytes read back and no file is left over for the bytes that were not kept.
    void aFailedBytesWriteLeavesTheStoreAsItWas_data() {
        QTest::addColumn<bool>("fileFails");
        QTest::newRow("the file cannot be written") << true;
        QTest::newRow("the record is not committed") << false;
    }
    void aFailedBytesWriteLeavesTheStoreAsItWas() {
        QFETCH(bool, fileFails);
        QTemporaryDir dir;
        DatabaseFactory factory(dir.path());
        auto db = factory.open("pdfs-db");
        const QByteArray earlier = largeBytes('e');
        // At 4 MiB this is larger than the 1 MiB limit set below, so its file cannot be completed.
        const QByteArray refused = largeBytes('r', 4 * 1024 * 1024);
        db->store("pdfs").putBytes("p1", earlier);
        const QStringList filesBefore = keptFiles(*db);
        if (fileFails) {
            // The limit is confined to this block, and the earlier bytes were stored before it.
            // One write would replace an existing record, the other would add a new one; both must
            // leave nothing behind.
            const FileSizeLimit disk(1024 * 1024); // full before the new file is
            QVERIFY_THROWS_EXCEPTION(StoreError, db->store("pdfs").putBytes("p1", refused));
            QVERIFY_THROWS_EXCEPTION(StoreError, db->store("pdfs").putBytes("p2", refused));
        } else {
            // Both writes return normally inside the transaction, and only then does the exception
            // end it. The rollback has to give p1 its earlier file back and clear away the files
            // written for the refused bytes.
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, db->transaction([&] {
                db->store("pdfs").putBytes("p1", refused);
                db->store("pdfs").putBytes("p2", refused);
                throw std::runtime_error("stopped before the commit");
            }));
        }
        QCOMPARE(db->store("pdfs").getBytes("p1"), std::optional<QByteArray>(earlier));
        QCOMPARE(db->store("pdfs").keys(), QStringList{"p1"});
        // Names are compared, not just their number, so a new file in place of the earlier one
        // would be noticed.
        QCOMPARE(keptFiles(*db), filesBefore);
        QCOMPARE(int(filesBefore.size()), 1);
    }

    // Whatever ends a record's hold on its file removes the file; the files of other records stay.
    void bytesRemovedTakeTheirFileWithThem_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("removed") << "remove";
        QTest::newRow("replaced by other large bytes") << "large";
        QTest::newRow("replaced by small bytes") << "small";
        QTest::newRow("store cleared") << "clear";
    }
    void bytesRemovedTakeTheirFileWithThem() {
        QFETCH(QString, change);
        QTemporaryDir dir;
        DatabaseFactory factory(dir.path());
        auto db = factory.open("pdfs-db");
        DocumentStore pdfs = db->store("pdfs");
        const QByteArray same = largeBytes('s');
        pdfs.putBytes("a", largeBytes('o'));
        pdfs.putBytes("b", same);
        db->store("other").putBytes("c", same); // the same bytes under a record of another store
        // Two of the three records hold equal bytes, yet there are three files: a file belongs to
        // one record and is not shared by content.
        QCOMPARE(keptFiles(*db).size(), 3);
        if (change == "remove") {
            QVERIFY(pdfs.remove("a"));
            QVERIFY(pdfs.remove("b"));
        } else if (change == "large") {
            pdfs.putBytes("a", largeBytes('n'));
            pdfs.putBytes("b", largeBytes('m'));
        } else if (change == "small") {
            pdfs.putBytes("a", "%PDF-small");
            pdfs.putBytes("b", "%PDF-small");
        } else {
            pdfs.clear();
        }
        // With "large" both records get a new file in place of the old one, which makes three with
        // the file of "c". In the other cases only the file of "c" is left.
        QCOMPARE(int(keptFiles(*db).size()), change == "large" ? 3 : 1);
        // The record "b" held the same bytes and has lost its file, so this shows that the removal
        // went by record and not by content.
        QCOMPARE(db->store("other").getBytes("c"), std::optional<QByteArray>(same));
        if (change == "large") {
            QCOMPARE(pdfs.getBytes("a"), std::optional<QByteArray>(largeBytes('n')));
            QCOMPARE(pdfs.getBytes("b"), std::optional<QByteArray>(largeBytes('m')));
        }
    }

    // A file that went missing or changed under its record is an error, never other bytes.
    void aMissingOrChangedFileIsAnError_data() {
        QTest::addColumn<int>("damage");
        QTest::newRow("deleted") << 0;
        QTest::newRow("cut short") << 1;
        QTest::newRow("changed in place") << 2;
    }
    void aMissingOrChangedFileIsAnError() {
        QFETCH(int, damage);
        QTemporaryDir dir;
        DatabaseFactory factory(dir.path());
        auto db = factory.open("pdfs-db");
        const QByteArray bytes = largeBytes('d');
        db->store("pdfs").putBytes("p1", bytes);
        // One record was written, so the first name in the listing is its file.
        QFile file(QDir(db->keptFilesFolder()).filePath(keptFiles(*db).value(0)));
        if (damage == 0) {
            QVERIFY(file.remove());
        } else {
            QVERIFY(file.open(QIODevice::ReadWrite));
            // Half the length is cut off, or one byte is overwritten at the start, since ReadWrite
            // opens at position 0 without truncating. The second kind leaves the size as it was,
            // so a look at the size alone would miss it.
            QVERIFY(damage == 1 ? file.resize(bytes.size() / 2) : file.write("X") == 1);
            file.close();
        }
        QVERIFY_THROWS_EXCEPTION(StoreError, db->store("pdfs").getBytes("p1"));
    }

    // The checksum tells a file from its own bytes cut, changed in one bit or moved by one word.
    void theChecksumTellsDamagedBytes_data() {
        QTest::addColumn<QByteArray>("damaged");
        // 4101 bytes are 512 words of eight and 5 bytes more, so the part after the last whole
        // word is covered as well.
        QByteArray bytes(4096 + 5, '\0');
        for (int index = 0; index < bytes.size(); ++index) {
            // The values follow a pattern in which neighbouring words differ: index 0 gives 0,
            // index 1 gives 7, and index 36 gives 252 % 251 = 1. With equal words, moving them
            // would change nothing.
            bytes[index] = char(index * 7 % 251);
        }
        QByteArray flipped = bytes;
        flipped[2049] = char(flipped[2049] ^ 0x10);
        QByteArray swapped = bytes;
        // Exchanges bytes 8 to 15 with bytes 64 to 71. The length and the set of words stay the
        // same, so a plain sum over the words would not notice.
        std::swap_ranges(swapped.begin() + 8, swapped.begin() + 16, swapped.begin() + 64);
        QTest::newRow("cut by one byte") << bytes.left(bytes.size() - 1);
        QTest::newRow("one bit changed") << flipped;
        QTest::newRow("two words swapped") << swapped;
        QTest::newRow("a zero byte added") << bytes + QByteArray(1, '\0');
        QTest::newRow("a word moved to the front") << bytes.mid(8, 8) + bytes.left(8) + bytes.mid(16);
    }
    void theChecksumTellsDamagedBytes() {
        QFETCH(QByteArray, damaged);
        // Must be filled by the same formula as in the data function; otherwise the damaged copies
        // would be compared with unrelated bytes and the test would pass without proving anything.
        QByteArray bytes(4096 + 5, '\0');
        for (int index = 0; index < bytes.size(); ++index) {
            bytes[index] = char(index * 7 % 251);
        }
        QCOMPARE(KeptFiles::checksumOf(bytes), KeptFiles::checksumOf(QByteArray(bytes)));
        QVERIFY(KeptFiles::checksumOf(damaged) != KeptFiles::checksumOf(bytes));
    }

    // An opening removes the files no record names that a write stopped midway left (its file, or
    // the part of one written aside); a file young enough to belong to a write under way elsewhere
    // stays, and so does every named one.
    void anOpeningSweepsFilesNoRecordNames() {
        QTemporaryDir dir;
        DatabaseFactory factory(dir.path());
        const QByteArray named = largeBytes('n');
        QString folder;
        QString namedFile;
        {
            auto db = factory.open("pdfs-db");
            db->store("pdfs").putBytes("p1", named);
            folder = db->keptFilesFolder();
            namedFile = keptFiles(*db).value(0);
        }
        // Four leftovers with different fates: the orphan and the partial file are old and go, the
        // young one is spared by its age, and the foreign one stays although it is old, because
        // its name does not look like a kept file's.
        const QString orphan = QStringLiteral("0123456789abcdef0123456789abcdef");
        const QString young = QStringLiteral("fedcba9876543210fedcba9876543210");
        const QString partial = QStringLiteral("00112233445566778899aabbccddeeff.Ab12Cd");
        const QString foreign = "notes.txt";
        for (const QString &name : {orphan, young, partial, foreign}) {
            QFile file(QDir(folder).filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("leftover");
            // The text is flushed before the time is set, because a buffered write at closing
            // would bring the modification time back to now.
            file.flush();
            if (name != young) {
                QVERIFY(file.setFileTime(QDateTime::currentDateTime().addDays(-2), QFileDevice::FileModificationTime));
            }
        }
        // The named file is made two days old as well, so that being named in a record, and not
        // its age, is what keeps it.
        QFile old(QDir(folder).filePath(namedFile));
        QVERIFY(old.open(QIODevice::ReadWrite));
        QVERIFY(old.setFileTime(QDateTime::currentDateTime().addDays(-2), QFileDevice::FileModificationTime));
        old.close();
        auto db = factory.open("pdfs-db");
        // Sorted because keptFiles() lists by name.
        QStringList expected{namedFile, young, foreign};
        expected.sort();
        QCOMPARE(keptFiles(*db), expected);
        QCOMPARE(db->store("pdfs").getBytes("p1"), std::optional<QByteArray>(named));
    }

    void documentTransactionIsAllOrNothing() {
        QTemporaryDir dir;
        DatabaseFactory factory(dir.path());
        auto db = factory.open("log");
        auto store = db->store("entries");
        store.put("kept", 1);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, db->transaction([&] {
            store.put("new", 2);
            // The transaction both adds and removes, so the check below sees each kind of change
            // undone: "new" is gone and "kept" is back.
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
        // Notes each upgrade it is called for and also writes through the database it is given,
        // which shows that an upgrade can change data.
        auto record = [&](DocumentDatabase &db, int from, int to) {
            upgrades.append({from, to});
            db.store("meta").put("schema", to);
        };
        // The database returned is a temporary and is closed at the end of the statement, so each
        // opening starts from the file alone.
        QCOMPARE(factory.open("db", 1, record)->version(), 1);
        QCOMPARE(factory.open("db", 1, record)->version(), 1);
        QCOMPARE(factory.open("db", 3, record)->store("meta").get("schema"), std::optional<QJsonValue>(3));
        // Three openings gave two upgrades: a new file counts as version 0, the second opening at
        // version 1 had nothing to do, and the step from 1 to 3 was a single call.
        QCOMPARE(upgrades, (QList<QPair<int, int>>{{0, 1}, {1, 3}}));
        QVERIFY_THROWS_EXCEPTION(StoreError, factory.open("db", 2));
        // A failed upgrade leaves the file at its old version, with none of the upgrade's changes.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, factory.open("db", 4, [](DocumentDatabase &db, int, int) {
            // The write is made before the exception, so it would be left in the file if the
            // upgrade did not run as a unit.
            db.store("meta").put("schema", 4);
            throw std::runtime_error("upgrade failed");
        }));
        // Asking for version 3 also checks the version number: a file already marked 4 would be
        // refused, as the file at version 3 was when asked for 2.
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
        // The factory's folder is one level inside the temporary one, so a name such as
        // "../escape" would point into the temporary folder and not outside it.
        DatabaseFactory factory(dir.filePath("inner"));
        QVERIFY_THROWS_EXCEPTION(StoreError, factory.open(name));
    }
};

PELLORIN_TEST_GUILESS_MAIN(TestStore)
#include "test_store.moc"
