#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace pellorin::store {

class SqliteFile;
class DocumentDatabase;
struct KeptFile;

// Bytes of this size and more are kept in a file of their own beside the database (see
// DocumentStore::putBytes); smaller ones in the record itself.
inline constexpr qsizetype bytesKeptInFileFrom = 64 * 1024;

// One named store of a document database: records of JSON values (or raw bytes) under text keys.
class DocumentStore {
public:
    DocumentStore(DocumentDatabase *database, QString name) : m_database(database), m_name(std::move(name)) { }
    QString name() const { return m_name; }

    void put(const QString &key, const QJsonValue &value);
    std::optional<QJsonValue> get(const QString &key) const; // none when missing or when bytes are stored
    // Large bytes (bytesKeptInFileFrom and more) go to a new file beside the database, written and
    // flushed before the record that names it (with its size and checksum) is committed, so that no
    // record names a file that is not whole; a failure in between leaves the earlier record, and the
    // new file is dropped at once or by a later opening. The file the record named before goes once
    // the change is committed. Throws StoreError, the store unchanged, when either cannot be written.
    void putBytes(const QString &key, const QByteArray &bytes);
    // None when missing or when JSON is stored. Bytes kept in the record, as every copy of this
    // store once wrote them, read as they are; bytes kept in a file are read from it and checked,
    // and a missing or damaged file throws StoreError.
    std::optional<QByteArray> getBytes(const QString &key) const;
    bool remove(const QString &key); // true when something was removed; a file no record names goes too
    bool contains(const QString &key) const;
    QStringList keys() const;                                    // in key order
    std::vector<std::pair<QString, QJsonValue>> records() const; // JSON records in key order
    int count() const;
    void clear(); // with the files of its bytes

private:
    // The file the key's record names now, if it is one of bytes kept in a file.
    std::optional<KeptFile> keptFileOf(const QString &key) const;

    DocumentDatabase *m_database;
    QString m_name;
};

// A versioned database of named stores in one SQLite file, with a folder beside it (the file's path
// and ".files") for the large bytes its records name. Each call is its own transaction unless it runs
// inside `transaction`, which commits all of its calls together or none of them. A file that no
// record names once a transaction ends is removed then; one left by a process that stopped between
// writing a file and its record is removed by a later opening.
class DocumentDatabase {
public:
    using Upgrade = std::function<void(DocumentDatabase &, int oldVersion, int newVersion)>;

    ~DocumentDatabase();
    DocumentDatabase(const DocumentDatabase &) = delete;
    DocumentDatabase &operator=(const DocumentDatabase &) = delete;

    QString name() const { return m_name; }
    QString filePath() const;
    QString keptFilesFolder() const; // where the files of large bytes live
    int version() const { return m_version; }
    DocumentStore store(const QString &name) { return DocumentStore(this, name); }
    QStringList storeNames() const;

    // Runs `work` in one transaction; a throw rolls every change of `work` back and is passed on.
    void transaction(const std::function<void()> &work);

private:
    friend class DatabaseFactory;
    friend class DocumentStore;
    DocumentDatabase(std::unique_ptr<SqliteFile> file, QString name);
    SqliteFile &file() const { return *m_file; }
    void write(const std::function<void()> &work);
    // A kept file whose record changed in this transaction: removed once it ends unless a record
    // still names it.
    void releaseAtEnd(const KeptFile &file);
    void dropReleasedFiles() noexcept;
    // Every file that no record names and that is older than a write under way could be.
    void sweepKeptFiles() noexcept;

    std::unique_ptr<SqliteFile> m_file;
    QString m_name;
    int m_version = 0;
    int m_transactionDepth = 0;
    QHash<QString, QByteArray> m_released; // file name: the record value that names it
};

// Opens document databases as files named after them in one folder.
class DatabaseFactory {
public:
    explicit DatabaseFactory(QString directory) : m_directory(std::move(directory)) { }
    QString directory() const { return m_directory; }

    // Opens (creating when missing) the database `name` at `version` (at least 1). When the file's
    // version is lower, `upgrade` runs inside the transaction that records the new version; a file of a
    // higher version than asked is refused. A name must be a plain file name.
    std::shared_ptr<DocumentDatabase> open(const QString &name, int version = 1,
                                           DocumentDatabase::Upgrade upgrade = {});
    bool exists(const QString &name) const;
    void remove(const QString &name); // deletes the database's files; the database must be closed

private:
    QString pathOf(const QString &name) const;
    QString m_directory;
};

} // namespace pellorin::store
