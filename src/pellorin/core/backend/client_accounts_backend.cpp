/*
 * Carries out the repositories' backend calls by translating each one into a call on the shared
 * backend client. Table reads go through build, which turns a RowQuery into a REST query; count,
 * insert and update start their own query and share applyRowFilters or the returning rule. Sign-in
 * calls go to the client's auth part, which currentUser reads as well. Exceptions from the client
 * reach the awaiting caller unchanged, except in invoke, which translates two kinds.
 */
#include "core/backend/client_accounts_backend.h"

namespace pellorin {

// Each filter is added to the same query in list order; an empty list adds no condition.
void applyRowFilters(backend::RestQuery &query, const QList<RowFilter> &filters) {
    for (const RowFilter &f : filters) {
        switch (f.op) {
        case RowFilter::Op::eq: query.eq(f.column, f.value); break;
        // The filter's own value is ignored here: the comparison is with JSON null whatever it
        // holds.
        case RowFilter::Op::isNull: query.is(f.column, QJsonValue(QJsonValue::Null)); break;
        // toArray gives an empty array when the value is not a JSON array, so a single value must
        // be wrapped in one.
        case RowFilter::Op::in: query.in(f.column, f.value.toArray()); break;
        }
    }
}

ClientAccountsBackend::ClientAccountsBackend(backend::BackendClient &client) : m_client(client) { }

std::optional<SignedInUser> ClientAccountsBackend::currentUser() const {
    const auto user = m_client.auth().currentUser();
    if (!user) {
        return std::nullopt;
    }
    return SignedInUser{user->id, user->email};
}

// Order and limit are added only when set, so without them the query names neither.
backend::RestQuery ClientAccountsBackend::build(const RowQuery &q) const {
    backend::RestQuery query = m_client.from(q.table);
    query.select(q.columns);
    applyRowFilters(query, q.filters);
    if (q.orderBy) {
        backend::OrderOptions order;
        // RowQuery sorts descending unless told otherwise: with orderBy set and descending left
        // true, ascending becomes false here.
        order.ascending = !q.descending;
        query.order(*q.orderBy, order);
    }
    if (q.limit) {
        query.limit(*q.limit);
    }
    return query;
}

QCoro::Task<QJsonArray> ClientAccountsBackend::select(RowQuery q) {
    // The query is a local of the coroutine, so it stays alive while the call is suspended.
    const backend::RestQuery query = build(q);
    co_return co_await query.rows();
}

QCoro::Task<QJsonObject> ClientAccountsBackend::selectSingle(RowQuery q) {
    const backend::RestQuery query = build(q);
    co_return co_await query.single();
}

// Does not use build, since an order or a limit has no place in a count. The number comes from the
// response's count field, and a response without one reads as 0.
QCoro::Task<qint64> ClientAccountsBackend::count(RowQuery q) {
    backend::RestQuery query = m_client.from(q.table);
    query.select(QStringLiteral("*"));
    applyRowFilters(query, q.filters);
    query.count(backend::Count::Exact).head();
    const backend::RestResponse response = co_await query.execute();
    co_return response.count.value_or(0);
}

QCoro::Task<QJsonValue> ClientAccountsBackend::insert(QString table, QJsonObject row,
                                                      std::optional<QString> returning) {
    backend::RestQuery query = m_client.from(table);
    query.insert(row);
    // Without returning, the call still waits for the insert, so a failure reaches the caller, and
    // the result is null.
    if (!returning) {
        co_await query.execute();
        co_return QJsonValue();
    }
    query.select(*returning);
    co_return co_await query.single();
}

QCoro::Task<QJsonValue> ClientAccountsBackend::update(QString table, QList<RowFilter> filters, QJsonObject values,
                                                      std::optional<QString> returning) {
    backend::RestQuery query = m_client.from(table);
    query.update(values);
    applyRowFilters(query, filters);
    // Null is also the answer here, so a caller that must know whether a row changed has to pass
    // returning.
    if (!returning) {
        co_await query.execute();
        co_return QJsonValue();
    }
    query.select(*returning);
    // No row back (the row is missing or the caller may not change it) reads as null, so that
    // callers can say what was not saved.
    const std::optional<QJsonObject> row = co_await query.maybeSingle();
    co_return row ? QJsonValue(*row) : QJsonValue();
}

QCoro::Task<QJsonValue> ClientAccountsBackend::rpc(QString name, QJsonObject params) {
    const backend::RestQuery query = m_client.rpc(name, params);
    const backend::RestResponse response = co_await query.execute();
    co_return response.data;
}

// Ends in one of two ways for the errors caught here: a function's refusal becomes an ordinary
// reply, while a network failure is thrown. Callers must therefore check the reply's status even
// when nothing was thrown.
QCoro::Task<FunctionReply> ClientAccountsBackend::invoke(QString function, QJsonObject body) {
    const backend::FunctionsClient functions = m_client.functions();
    QJsonValue payload(body);
    try {
        const backend::FunctionResponse response = co_await functions.invoke(function, payload);
        co_return FunctionReply{response.status, response.data};
    } catch (const backend::FunctionError &error) {
        // A refusal: judged by its status and its `error` text like any reply.
        co_return FunctionReply{error.status(), error.data()};
    } catch (const backend::NetworkError &error) {
        // No reply exists, so the details are null; the true marks the text as not meant for
        // users.
        throw FunctionInvokeError(QString::fromUtf8(error.what()), QJsonValue(), true);
    }
}

QCoro::Task<> ClientAccountsBackend::signIn(QString email, QString password) {
    backend::AuthClient &auth = m_client.auth();
    co_await auth.signInWithPassword(email, password);
}

QCoro::Task<> ClientAccountsBackend::signOut() {
    backend::AuthClient &auth = m_client.auth();
    co_await auth.signOut();
}

QCoro::Task<> ClientAccountsBackend::signUp(QString email, QString password, QJsonObject metadata) {
    backend::AuthClient &auth = m_client.auth();
    co_await auth.signUp(email, password, metadata);
}

QCoro::Task<> ClientAccountsBackend::resetPasswordForEmail(QString email, QString redirectTo) {
    backend::AuthClient &auth = m_client.auth();
    co_await auth.resetPasswordForEmail(email, redirectTo);
}

QCoro::Task<> ClientAccountsBackend::updatePassword(QString password) {
    backend::AuthClient &auth = m_client.auth();
    // Sets nothing but the password on the attributes before they are sent.
    backend::UserAttributes attributes;
    attributes.password = password;
    co_await auth.updateUser(attributes);
}

} // namespace pellorin
