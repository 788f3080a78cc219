#pragma once

#include <QByteArray>
#include <QJsonValue>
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

// One named store of a document database: records of JSON values (or raw bytes) under text keys.
class DocumentStore {
public:
    DocumentStore(DocumentDatabase *database, QString name) : m_database(database), m_name(std::move(name)) { }
    QString name() const { return m_name; }

    void put(const QString &key, const QJsonValue &value);
    std::optional<QJsonValue> get(const QString &key) const; // none when missing or when bytes are stored
    void putBytes(const QString &key, const QByteArray &bytes);
    std::optional<QByteArray> getBytes(const QString &key) const; // none when missing or when JSON is stored
    bool remove(const QString &key);                              // true when something was removed
    bool contains(const QString &key) const;
    QStringList keys() const;                                    // in key order
    std::vector<std::pair<QString, QJsonValue>> records() const; // JSON records in key order
    int count() const;
    void clear();

private:
    DocumentDatabase *m_database;
    QString m_name;
};

// A versioned database of named stores in one SQLite file. Each call is its own transaction unless
// it runs inside `transaction`, which commits all of its calls together or none of them.
class DocumentDatabase {
public:
    using Upgrade = std::function<void(DocumentDatabase &, int oldVersion, int newVersion)>;

    ~DocumentDatabase();
    DocumentDatabase(const DocumentDatabase &) = delete;
    DocumentDatabase &operator=(const DocumentDatabase &) = delete;

    QString name() const { return m_name; }
    QString filePath() const;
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

    std::unique_ptr<SqliteFile> m_file;
    QString m_name;
    int m_version = 0;
    int m_transactionDepth = 0;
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
