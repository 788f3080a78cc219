#pragma once
// A thin libpq wrapper: one connection, parameterised statements, errors as exceptions.

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>
#include <QVarLengthArray>

#include <initializer_list>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

struct pg_conn;
struct pg_result;

namespace localbase {

// A database error with its SQLSTATE and the parts the client sees.
class PgError : public std::runtime_error {
public:
    PgError(QByteArray sqlState, QString message, QString detail = {}, QString hint = {});
    QByteArray sqlState;
    QString message;
    QString detail;
    QString hint;
    // Nothing reached the server: the statement certainly did not run and may be sent again.
    bool unsent = false;
};

class PgResult {
public:
    PgResult() = default;
    explicit PgResult(pg_result *r);
    PgResult(PgResult &&o) noexcept;
    PgResult &operator=(PgResult &&o) noexcept;
    PgResult(const PgResult &) = delete;
    PgResult &operator=(const PgResult &) = delete;
    ~PgResult();

    int rows() const;
    int columns() const;
    bool isNull(int row, int col) const;
    QByteArray value(int row, int col) const;
    QString text(int row, int col) const { return QString::fromUtf8(value(row, col)); }
    QByteArray columnName(int col) const;
    // The column's name in place, valid while the result lives.
    QByteArrayView columnNameView(int col) const;
    // The column's type as the server described it (a domain's base type).
    unsigned columnType(int col) const;
    // A value's text in place, valid while the result lives; null for SQL NULL.
    const char *data(int row, int col) const;
    int length(int row, int col) const;
    qint64 affected() const;

private:
    pg_result *m_r = nullptr;
};

// A parameter is text or SQL NULL (a null QByteArray).
using PgParams = QList<QByteArray>;

// One statement of a pipeline, by reference: the caller keeps the text and values until it returns.
struct PgStatement {
    const QByteArray *sql;
    const PgParams *params;
};
// Statements that run as one implicit transaction of a pipeline.
struct PgPart {
    QVarLengthArray<PgStatement, 2> statements;
};
// What one part came to: each statement's result, or the first error, which rolled the part back.
struct PgOutcome {
    std::vector<PgResult> results;
    std::optional<PgError> error;
    int failedStatement = -1; // the statement the error came from (its own or its prepare step's)
};

class PgConnection {
public:
    explicit PgConnection(const QByteArray &conninfo);
    ~PgConnection();
    PgConnection(const PgConnection &) = delete;
    PgConnection &operator=(const PgConnection &) = delete;

    bool ok() const;
    // False when the server has closed the connection while it sat idle (a restart, an administrator's
    // command): its farewell is then waiting in the socket although nothing was asked.
    bool aliveWhenIdle() const;
    PgResult exec(const QByteArray &sql, const PgParams &params = {});
    // Sends the statements as one transaction in one round trip; returns the result of statement
    // `want`. On an error all of it is rolled back and the first error thrown.
    PgResult transaction(std::initializer_list<PgStatement> statements, int want);
    // Sends the parts in one round trip, each a transaction of its own (one that fails rolls back
    // alone and the others still run), and answers each in the order sent. When the connection broke
    // before the server ran anything, every outcome's error says so (`unsent`).
    std::vector<PgOutcome> pipeline(std::span<const PgPart> parts);
    // Runs several statements without parameters (migrations).
    void execScript(const QByteArray &sql);
    // Rolls back whatever transaction is open (after an error).
    void rollback();
    pg_conn *raw() const { return m_c; }
    // Who the session's own settings (role, claims) were last set for; empty when unknown.
    const QByteArray &sessionCaller() const { return m_sessionCaller; }
    void setSessionCaller(const QByteArray &key) { m_sessionCaller = key; }

private:
    pg_conn *m_c = nullptr;
    struct Prepared {
        QByteArray name;
        qint64 serial = 0; // the number in its name, which grows with each statement prepared
    };
    QHash<QByteArray, Prepared> m_prepared; // by statement text
    qint64 m_preparedCount = 0;
    int m_pendingExtra = 0;
    QByteArray m_sessionCaller;
};

// Literal quoting for identifiers checked against the catalog.
QByteArray quoteIdent(const QString &name);

} // namespace localbase
