#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

namespace pellorin::store {

// One SQLite connection of its own, opened for durable writes: a committed transaction survives a
// crash of the process or of the machine (write-ahead log, full synchronisation).
class SqliteFile {
public:
    explicit SqliteFile(const QString &filePath); // throws StoreError
    ~SqliteFile();
    SqliteFile(const SqliteFile &) = delete;
    SqliteFile &operator=(const SqliteFile &) = delete;

    QSqlDatabase database() const;
    QString filePath() const { return m_filePath; }

    // Prepares and runs `sql` with positional values; throws StoreError with `what` on failure.
    QSqlQuery exec(const QString &sql, const QVariantList &values, const QString &what) const;
    void begin();
    void commit();
    void rollback();

private:
    QString m_connection;
    QString m_filePath;
};

} // namespace pellorin::store
