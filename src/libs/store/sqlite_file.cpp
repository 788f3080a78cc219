/*
 * Wraps one named Qt connection to an SQLite file: the constructor registers, opens and configures
 * it, the other methods look it up by its name, and the destructor closes and unregisters it.
 * Failures become StoreError with the database's own text. The object keeps the name and no
 * handle, because Qt wants no QSqlDatabase copy alive when a connection is removed.
 */
#include "store/sqlite_file.h"

#include "store/store_error.h"

#include <QAtomicInteger>
#include <QFileInfo>
#include <QSqlError>

namespace pellorin::store {

namespace {

// Numbers the connection names, since adding a connection under a name in use would replace the
// earlier one.
QAtomicInteger<quint64> connectionCounter;

QString describe(const QSqlError &error) {
    const QString text = error.text().trimmed();
    return text.isEmpty() ? QStringLiteral("unknown database error") : text;
}

} // namespace

SqliteFile::SqliteFile(const QString &filePath)
    : m_connection(QStringLiteral("pellorin.store.%1").arg(connectionCounter.fetchAndAddOrdered(1))),
      m_filePath(filePath) {
    auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(filePath);
    if (!db.open()) {
        const QString message = QStringLiteral("Could not open %1: %2").arg(filePath, describe(db.lastError()));
        // Lets go of the local handle first; removeDatabase() expects that nothing refers to the
        // connection. The message above was built while the handle could still be asked.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connection);
        throw StoreError(message);
    }
    try {
        exec(QStringLiteral("PRAGMA journal_mode=WAL"), {}, QStringLiteral("set up the journal"));
        exec(QStringLiteral("PRAGMA synchronous=FULL"), {}, QStringLiteral("set up synchronisation"));
        // A file written by something else that is not a database fails here rather than later.
        exec(QStringLiteral("SELECT count(*) FROM sqlite_master"), {}, QStringLiteral("read the file"));
    } catch (...) {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connection);
        throw;
    }
}

SqliteFile::~SqliteFile() {
    {
        // The inner scope destroys this handle before removeDatabase() runs. The false stops the
        // lookup from opening a closed connection.
        auto db = QSqlDatabase::database(m_connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

QSqlDatabase SqliteFile::database() const { return QSqlDatabase::database(m_connection, false); }

QSqlQuery SqliteFile::exec(const QString &sql, const QVariantList &values, const QString &what) const {
    QSqlQuery query(database());
    if (!query.prepare(sql)) {
        throw StoreError(QStringLiteral("Could not %1 in %2: %3")
                             .arg(what, QFileInfo(m_filePath).fileName(), describe(query.lastError())));
    }
    // Values fill the question marks in list order.
    for (const auto &value : values) {
        query.addBindValue(value);
    }
    if (!query.exec()) {
        throw StoreError(QStringLiteral("Could not %1 in %2: %3")
                             .arg(what, QFileInfo(m_filePath).fileName(), describe(query.lastError())));
    }
    return query;
}

void SqliteFile::begin() {
    auto db = database();
    if (!db.transaction()) {
        throw StoreError(QStringLiteral("Could not start a transaction in %1: %2")
                             .arg(QFileInfo(m_filePath).fileName(), describe(db.lastError())));
    }
}

void SqliteFile::commit() {
    auto db = database();
    if (!db.commit()) {
        // The text is taken before the rollback, which may replace the last error.
        const QString message =
            QStringLiteral("Could not save to %1: %2").arg(QFileInfo(m_filePath).fileName(), describe(db.lastError()));
        db.rollback();
        throw StoreError(message);
    }
}

void SqliteFile::rollback() { database().rollback(); }

} // namespace pellorin::store
