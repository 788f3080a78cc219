#pragma once

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>
#include <stdexcept>

namespace pellorin {

// The backend calls the account, workspace and permission repositories make, in the protocol's
// own terms. The app's backend client implements it; tests use a recording fake.
struct RowFilter {
    enum class Op { eq, isNull, in };
    QString column;
    Op op = Op::eq;
    QJsonValue value; // a JSON array for `in`
};

struct RowQuery {
    QString table;
    QString columns = QStringLiteral("*");
    QList<RowFilter> filters;
    std::optional<QString> orderBy;
    bool descending = true;
    std::optional<int> limit;
};

struct FunctionReply {
    std::optional<int> status;
    QJsonValue data;
};

struct SignedInUser {
    QString id;
    QString email;
};

// A server-side function call that failed before a reply could be read. `details` carries what the
// failure reported (often an object with `error`); `clientFailure` marks the function client's own
// exception, whose text is not meant for users.
class FunctionInvokeError : public std::runtime_error {
public:
    FunctionInvokeError(const QString &text, QJsonValue details, bool clientFailure)
        : std::runtime_error(text.toStdString()), m_text(text), m_details(std::move(details)),
          m_clientFailure(clientFailure) { }
    QString text() const { return m_text; }
    QJsonValue details() const { return m_details; }
    bool clientFailure() const { return m_clientFailure; }

private:
    QString m_text;
    QJsonValue m_details;
    bool m_clientFailure;
};

class AccountsBackend {
public:
    virtual ~AccountsBackend() = default;

    // The user of the current session, none without one.
    virtual std::optional<SignedInUser> currentUser() const = 0;

    virtual QCoro::Task<QJsonArray> select(RowQuery query) = 0;
    // Exactly one row, else an error.
    virtual QCoro::Task<QJsonObject> selectSingle(RowQuery query) = 0;
    // The exact number of rows the query matches (its columns, order and limit are ignored).
    virtual QCoro::Task<qint64> count(RowQuery query) = 0;
    // Inserts one row; with `returning`, answers the stored row (exactly one), else null.
    virtual QCoro::Task<QJsonValue> insert(QString table, QJsonObject row, std::optional<QString> returning) = 0;
    // Updates the matching rows; with `returning`, answers the single updated row, else null.
    virtual QCoro::Task<QJsonValue> update(QString table, QList<RowFilter> filters, QJsonObject values,
                                           std::optional<QString> returning) = 0;
    virtual QCoro::Task<QJsonValue> rpc(QString name, QJsonObject params) = 0;
    virtual QCoro::Task<FunctionReply> invoke(QString function, QJsonObject body) = 0;

    virtual QCoro::Task<> signIn(QString email, QString password) = 0;
    virtual QCoro::Task<> signOut() = 0;
    virtual QCoro::Task<> signUp(QString email, QString password, QJsonObject metadata) = 0;
    virtual QCoro::Task<> resetPasswordForEmail(QString email, QString redirectTo) = 0;
    virtual QCoro::Task<> updatePassword(QString password) = 0;
};

inline RowFilter eqFilter(const char *column, QJsonValue value) {
    return RowFilter{QString::fromLatin1(column), RowFilter::Op::eq, std::move(value)};
}
inline RowFilter isNullFilter(const char *column) {
    return RowFilter{QString::fromLatin1(column), RowFilter::Op::isNull, QJsonValue()};
}

} // namespace pellorin
