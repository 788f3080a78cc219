/*
 * Keeps named stores of records in one SQLite table, keyed by store and key, with large bytes
 * moved out to files in a folder beside the database. Changes made through a DocumentStore go by
 * DocumentDatabase::write, which joins a running transaction or starts one. Files whose fate hangs
 * on that transaction are noted in m_released while it runs and looked up in the table after the
 * commit or rollback, so the table decides which of them stay. DatabaseFactory::open creates the
 * table, settles the version and sweeps old files before it hands the database out. A
 * DocumentStore holds a plain pointer to its database and must not outlive it.
 */
#include "store/document_database.h"

#include "store/kept_files.h"
#include "store/sqlite_file.h"
#include "store/store_error.h"

#include <QDir>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace pellorin::store {

namespace {

// A record's value: JSON text, bytes in the record (every size, as older copies wrote them), or a
// KeptFile naming the file that holds the bytes.
enum Kind { JsonRecord = 0, BytesRecord = 1, FileRecord = 2 };

// A file written here but not yet named by a committed record counts as under way for this long;
// an opening sweeps only older ones, so that it never takes the file of another connection's write.
constexpr qint64 keptFileGraceSeconds = 3600;

// A JSON value of any kind (also a bare string or number) survives the round trip inside an array.
QByteArray encodeJson(const QJsonValue &value) {
    // The number 5 is stored as [5], and decodeJson takes the first element out again. The two
    // must change together, or records already written would no longer read.
    QJsonArray wrapper;
    wrapper.append(value);
    return QJsonDocument(wrapper).toJson(QJsonDocument::Compact);
}

QJsonValue decodeJson(const QByteArray &bytes) {
    const auto document = QJsonDocument::fromJson(bytes);
    // Text that does not parse to an array with at least one element reads as a JSON null, so get
    // then answers a null value rather than none.
    if (!document.isArray() || document.array().isEmpty()) {
        return QJsonValue();
    }
    return document.array().first();
}

} // namespace

// ---- DocumentStore ----

void DocumentStore::put(const QString &key, const QJsonValue &value) {
    m_database->write([&] {
        // The table's primary key is (store, key), so a second put of a key lands in the update
        // branch. The kind is replaced with the value because get and getBytes choose by it how to
        // read the value.
        m_database->file().exec(QStringLiteral("INSERT INTO records (store, key, kind, value) VALUES (?, ?, ?, ?) "
                                               "ON CONFLICT(store, key) DO UPDATE SET kind = excluded.kind, "
                                               "value = excluded.value"),
                                {m_name, key, int(JsonRecord), encodeJson(value)}, QStringLiteral("save a record"));
    });
}

void DocumentStore::putBytes(const QString &key, const QByteArray &bytes) {
    // The limit itself counts as large: it is 64 * 1024 = 65536, so 65535 bytes stay in the record
    // and 65536 go to a file.
    const bool inFile = bytes.size() >= bytesKeptInFileFrom;
    QByteArray value = bytes;
    if (inFile) {
        // The file first: a record never names a file that is not whole on the disk.
        const KeptFile kept = KeptFiles(m_database->keptFilesFolder()).write(bytes);
        value = kept.toValue();
        m_database->releaseAtEnd(kept); // dropped again if its record is not committed
    }
    m_database->write([&] {
        // Looked up before the upsert, which overwrites the text that names the earlier file. This
        // holds for small new bytes too, since the record then names no file at all.
        if (const std::optional<KeptFile> earlier = keptFileOf(key)) {
            m_database->releaseAtEnd(*earlier);
        }
        m_database->file().exec(QStringLiteral("INSERT INTO records (store, key, kind, value) VALUES (?, ?, ?, ?) "
                                               "ON CONFLICT(store, key) DO UPDATE SET kind = excluded.kind, "
                                               "value = excluded.value"),
                                {m_name, key, int(inFile ? FileRecord : BytesRecord), value},
                                QStringLiteral("save a record"));
    });
}

// Answers none for a missing key, for a record of another kind and for a value that
// KeptFile::fromValue refuses. Callers that change the record must ask before they change it.
std::optional<KeptFile> DocumentStore::keptFileOf(const QString &key) const {
    auto query =
        m_database->file().exec(QStringLiteral("SELECT value FROM records WHERE store = ? AND key = ? AND kind = ?"),
                                {m_name, key, int(FileRecord)}, QStringLiteral("read a record"));
    if (!query.next()) {
        return std::nullopt;
    }
    return KeptFile::fromValue(query.value(0).toByteArray());
}

std::optional<QJsonValue> DocumentStore::get(const QString &key) const {
    auto query = m_database->file().exec(QStringLiteral("SELECT kind, value FROM records WHERE store = ? AND key = ?"),
                                         {m_name, key}, QStringLiteral("read a record"));
    // A key that holds bytes answers none, just like a missing key; contains tells the two apart.
    if (!query.next() || query.value(0).toInt() != JsonRecord) {
        return std::nullopt;
    }
    return decodeJson(query.value(1).toByteArray());
}

std::optional<QByteArray> DocumentStore::getBytes(const QString &key) const {
    auto query = m_database->file().exec(QStringLiteral("SELECT kind, value FROM records WHERE store = ? AND key = ?"),
                                         {m_name, key}, QStringLiteral("read a record"));
    if (!query.next()) {
        return std::nullopt;
    }
    const int kind = query.value(0).toInt();
    if (kind == FileRecord) {
        const std::optional<KeptFile> kept = KeptFile::fromValue(query.value(1).toByteArray());
        // The record exists but its value cannot be parsed, so this throws; answering none would
        // tell the caller that nothing was ever stored.
        if (!kept) {
            throw StoreError(QStringLiteral("The record %1 of %2 names no readable file").arg(key, m_name));
        }
        // The name, size and checksum are already copied into kept, so the query can end here and
        // does not stay open while a large file is read.
        query.finish();
        return KeptFiles(m_database->keptFilesFolder()).read(*kept);
    }
    if (kind != BytesRecord) {
        return std::nullopt;
    }
    QByteArray bytes = query.value(1).toByteArray();
    if (bytes.isNull()) {
        bytes = QByteArray(""); // an empty blob is still a stored record
    }
    return bytes;
}

bool DocumentStore::remove(const QString &key) {
    bool removed = false;
    m_database->write([&] {
        // The name must be read before the DELETE takes it away. The file itself stays on the disk
        // until the transaction has ended, so a rollback finds record and file both in place.
        if (const std::optional<KeptFile> kept = keptFileOf(key)) {
            m_database->releaseAtEnd(*kept);
        }
        auto query = m_database->file().exec(QStringLiteral("DELETE FROM records WHERE store = ? AND key = ?"),
                                             {m_name, key}, QStringLiteral("remove a record"));
        removed = query.numRowsAffected() > 0;
    });
    return removed;
}

bool DocumentStore::contains(const QString &key) const {
    auto query = m_database->file().exec(QStringLiteral("SELECT 1 FROM records WHERE store = ? AND key = ?"),
                                         {m_name, key}, QStringLiteral("read a record"));
    return query.next();
}

QStringList DocumentStore::keys() const {
    auto query = m_database->file().exec(QStringLiteral("SELECT key FROM records WHERE store = ? ORDER BY key"),
                                         {m_name}, QStringLiteral("list the records"));
    QStringList keys;
    while (query.next()) {
        keys.append(query.value(0).toString());
    }
    return keys;
}

std::vector<std::pair<QString, QJsonValue>> DocumentStore::records() const {
    auto query = m_database->file().exec(
        QStringLiteral("SELECT key, value FROM records WHERE store = ? AND kind = ? ORDER BY key"),
        {m_name, int(JsonRecord)}, QStringLiteral("list the records"));
    std::vector<std::pair<QString, QJsonValue>> records;
    while (query.next()) {
        records.emplace_back(query.value(0).toString(), decodeJson(query.value(1).toByteArray()));
    }
    return records;
}

// Counts records of every kind, as keys lists them, while records gives the JSON ones. A store
// with 3 JSON values and 2 byte values has a count of 5 and 5 keys, but 3 records.
int DocumentStore::count() const {
    auto query = m_database->file().exec(QStringLiteral("SELECT count(*) FROM records WHERE store = ?"), {m_name},
                                         QStringLiteral("count the records"));
    return query.next() ? query.value(0).toInt() : 0;
}

void DocumentStore::clear() {
    m_database->write([&] {
        // The names are gathered first, since after the DELETE no row would tell which files
        // belonged to this store. Nothing is removed from the folder in this loop; that waits for
        // the end of the transaction.
        auto kept = m_database->file().exec(QStringLiteral("SELECT value FROM records WHERE store = ? AND kind = ?"),
                                            {m_name, int(FileRecord)}, QStringLiteral("list the records"));
        while (kept.next()) {
            if (const std::optional<KeptFile> file = KeptFile::fromValue(kept.value(0).toByteArray())) {
                m_database->releaseAtEnd(*file);
            }
        }
        kept.finish();
        m_database->file().exec(QStringLiteral("DELETE FROM records WHERE store = ?"), {m_name},
                                QStringLiteral("clear a store"));
    });
}

// ---- DocumentDatabase ----

DocumentDatabase::DocumentDatabase(std::unique_ptr<SqliteFile> file, QString name)
    : m_file(std::move(file)), m_name(std::move(name)) { }

// Defined here, where SqliteFile is a complete type; the header only declares it, and the
// unique_ptr needs the full type to delete it.
DocumentDatabase::~DocumentDatabase() = default;

QString DocumentDatabase::filePath() const { return m_file->filePath(); }

// DatabaseFactory::remove builds the same ".files" path by itself, so a change of the suffix must
// be made in both places.
QString DocumentDatabase::keptFilesFolder() const { return m_file->filePath() + QStringLiteral(".files"); }

// A store has no entry of its own: its name appears with its first record and is gone once its
// last record is removed or it is cleared.
QStringList DocumentDatabase::storeNames() const {
    auto query = m_file->exec(QStringLiteral("SELECT DISTINCT store FROM records ORDER BY store"), {},
                              QStringLiteral("list the stores"));
    QStringList names;
    while (query.next()) {
        names.append(query.value(0).toString());
    }
    return names;
}

void DocumentDatabase::write(const std::function<void()> &work) {
    if (m_transactionDepth > 0) {
        work();
        return;
    }
    transaction(work);
}

// The outermost call begins, commits or rolls back; nested calls just run their work. There are no
// savepoints, so the changes of nested work stand or fall with the outermost transaction. As
// nested calls do not raise the depth, it is either 0 or 1.
void DocumentDatabase::transaction(const std::function<void()> &work) {
    if (m_transactionDepth > 0) {
        // Nested: part of the enclosing transaction.
        work();
        return;
    }
    try {
        // DocumentStore::putBytes has written and noted its new file before it gets here. If the
        // transaction cannot begin, no record will name that file, so the noted files are dealt
        // with before the error is passed on.
        m_file->begin();
    } catch (...) {
        dropReleasedFiles();
        throw;
    }
    ++m_transactionDepth;
    try {
        work();
        // Lowered before the commit, so the catch below is reached with 1 when the work throws and
        // with 0 when the commit does. It sets 0 in both cases, and the next write begins a
        // transaction of its own.
        --m_transactionDepth;
        m_file->commit();
    } catch (...) {
        m_transactionDepth = 0;
        m_file->rollback();
        dropReleasedFiles();
        throw;
    }
    dropReleasedFiles();
}

void DocumentDatabase::releaseAtEnd(const KeptFile &file) { m_released.insert(file.name, file.toValue()); }

// Must run after the commit or rollback, because the table then shows the final state. Say
// putBytes replaces file A with file B, and both are noted. After a commit the record names B, so
// A is removed; after a rollback it names A again, so B is removed.
void DocumentDatabase::dropReleasedFiles() noexcept {
    // Taken out of the member first, so the next transaction starts with an empty list even when a
    // lookup below fails.
    const QHash<QString, QByteArray> released = std::exchange(m_released, {});
    const KeptFiles files(keptFilesFolder());
    for (auto file = released.cbegin(); file != released.cend(); ++file) {
        try {
            // A rolled-back change leaves the earlier record naming its file, and that file stays.
            auto query = m_file->exec(QStringLiteral("SELECT 1 FROM records WHERE kind = ? AND value = ? LIMIT 1"),
                                      {int(FileRecord), file.value()}, QStringLiteral("look for a file's record"));
            if (!query.next()) {
                files.remove(file.key());
            }
        } catch (...) {
            // Left for the sweep of a later opening.
        }
    }
}

void DocumentDatabase::sweepKeptFiles() noexcept {
    const KeptFiles files(keptFilesFolder());
    if (!QFileInfo::exists(files.folder())) {
        return;
    }
    try {
        // The list of names must be complete before anything is swept. If the query throws part of
        // the way, control leaves before files.sweep, so no file is judged by half a list.
        QSet<QString> named;
        auto query = m_file->exec(QStringLiteral("SELECT value FROM records WHERE kind = ?"), {int(FileRecord)},
                                  QStringLiteral("list the kept files"));
        while (query.next()) {
            if (const std::optional<KeptFile> file = KeptFile::fromValue(query.value(0).toByteArray())) {
                named.insert(file->name);
            }
        }
        files.sweep(named, QDateTime::currentDateTimeUtc().addSecs(-keptFileGraceSeconds));
    } catch (...) {
        // Tried again at the next opening.
    }
}

// ---- DatabaseFactory ----

QString DatabaseFactory::pathOf(const QString &name) const {
    // The name becomes a file name in m_directory, so separators, "." and ".." are refused because
    // they would lead elsewhere. Surrounding blanks are refused rather than cut off: " a" throws
    // and does not quietly open "a".
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || trimmed != name || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name == QLatin1String(".") || name == QLatin1String("..") || name.contains(QChar(0))) {
        throw StoreError(QStringLiteral("\"%1\" is not a valid database name").arg(name));
    }
    return QDir(m_directory).filePath(name);
}

bool DatabaseFactory::exists(const QString &name) const { return QFile::exists(pathOf(name)); }

void DatabaseFactory::remove(const QString &name) {
    const QString path = pathOf(name);
    // The empty suffix is the database file itself; the other two are the write-ahead log and
    // shared memory file that SQLite may leave beside it. Missing ones are skipped, so a removal
    // that failed halfway can be repeated.
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        if (QFile::exists(path + suffix) && !QFile::remove(path + suffix)) {
            throw StoreError(QStringLiteral("Could not delete the database %1").arg(name));
        }
    }
    // Comes last, so that a database file that could not be deleted still has the files its
    // records name.
    QDir files(path + QStringLiteral(".files"));
    if (files.exists() && !files.removeRecursively()) {
        throw StoreError(QStringLiteral("Could not delete the files of the database %1").arg(name));
    }
}

// SQLite reports user_version 0 for a new file, so with a version of at least 1 a new database
// also takes the upgrade path, with an old version of 0. Table, upgrade and version number share
// one transaction: if the upgrade throws, all three are undone and the next opening tries again.
std::shared_ptr<DocumentDatabase> DatabaseFactory::open(const QString &name, int version,
                                                        DocumentDatabase::Upgrade upgrade) {
    if (version < 1) {
        throw StoreError(QStringLiteral("The database %1 needs a version of at least 1").arg(name));
    }
    const QString path = pathOf(name);
    if (!QDir().mkpath(m_directory)) {
        throw StoreError(QStringLiteral("Could not create the folder %1").arg(m_directory));
    }
    auto file = std::make_unique<SqliteFile>(path);
    // The constructor is private and the factory is a friend, so make_shared could not call it.
    std::shared_ptr<DocumentDatabase> database(new DocumentDatabase(std::move(file), name));
    database->transaction([&] {
        auto &f = database->file();
        f.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS records (store TEXT NOT NULL, key TEXT NOT NULL, "
                              "kind INTEGER NOT NULL, value BLOB, PRIMARY KEY (store, key))"),
               {}, QStringLiteral("create the records table"));
        auto query = f.exec(QStringLiteral("PRAGMA user_version"), {}, QStringLiteral("read the version"));
        const int stored = query.next() ? query.value(0).toInt() : 0;
        // Ends the read of the version before the upgrade and the version write use the same
        // connection.
        query.finish();
        if (stored > version) {
            throw StoreError(QStringLiteral("The database %1 is of version %2, newer than this app's version %3")
                                 .arg(name)
                                 .arg(stored)
                                 .arg(version));
        }
        if (stored < version) {
            if (upgrade) {
                upgrade(*database, stored, version);
            }
            f.exec(QStringLiteral("PRAGMA user_version = %1").arg(version), {}, QStringLiteral("record the version"));
        }
    });
    // Set once the transaction has committed, so version() still answers 0 while upgrade runs; the
    // upgrade gets both versions as arguments.
    database->m_version = version;
    database->sweepKeptFiles();
    return database;
}

} // namespace pellorin::store
