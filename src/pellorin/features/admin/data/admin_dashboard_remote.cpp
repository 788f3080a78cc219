/*
 * Carries out the portal's backend operations as requests on one shared client. Each request
 * coroutine builds its query, passes on the caller's time limit, awaits the answer and hands back
 * plain JSON. Errors from table and procedure calls travel on to the caller, while a FunctionError
 * is turned into an ordinary reply. The client is held by reference, so it must outlive this
 * object and its running calls.
 */
#include "features/admin/data/admin_dashboard_remote.h"

#include "backend/backend_client.h"
#include "backend/errors.h"
#include "backend/functions_client.h"

namespace pellorin::admin {

QCoro::Task<QJsonArray> ClientAdminDashboardRemote::readPage(AdminTableRead read, qint64 from, qint64 to,
                                                             std::chrono::milliseconds limit) {
    backend::RestQuery query = m_client.from(read.table);
    backend::OrderOptions newestFirst;
    newestFirst.ascending = false;
    newestFirst.nullsFirst = false;
    // The second order on the key settles rows with equal times; without it such rows could repeat
    // or go missing between two pages. From 0 to 999 asks for 1000 rows.
    query.select(read.columns).order(read.orderColumn, newestFirst).order(read.keyColumn).range(from, to);
    query.timeout(limit);
    const backend::RestResponse response = co_await query.execute();
    co_return response.rows();
}

QCoro::Task<QJsonValue> ClientAdminDashboardRemote::call(QString function, QJsonObject params,
                                                         std::chrono::milliseconds limit) {
    backend::RestQuery query = m_client.rpc(function, params);
    query.timeout(limit);
    const backend::RestResponse response = co_await query.execute();
    co_return response.data;
}

QCoro::Task<AdminFunctionReply> ClientAdminDashboardRemote::invoke(QString function, QJsonObject body,
                                                                   std::chrono::milliseconds limit) {
    const backend::FunctionsClient functions = m_client.functions();
    QJsonValue payload(body);
    try {
        const backend::FunctionResponse response = co_await functions.invoke(function, payload, {}, limit);
        co_return AdminFunctionReply{response.status, response.data};
    } catch (const backend::FunctionError &error) {
        // A refusal is a reply like any other: its status and `error` text say what went wrong.
        co_return AdminFunctionReply{error.status(), error.data()};
    }
}

QCoro::Task<QJsonArray> ClientAdminDashboardRemote::updateById(QString table, QString id, QJsonObject values,
                                                               std::chrono::milliseconds limit) {
    backend::RestQuery query = m_client.from(table);
    // Selecting the id makes the update answer the rows it touched, so the caller can tell a match
    // from none.
    query.update(values).eq(QStringLiteral("id"), id).select(QStringLiteral("id"));
    query.timeout(limit);
    const backend::RestResponse response = co_await query.execute();
    co_return response.rows();
}

std::optional<QString> ClientAdminDashboardRemote::signedInUserId() const {
    // A user with an empty id counts as signed out.
    const auto user = m_client.auth().currentUser();
    if (!user || user->id.isEmpty()) {
        return std::nullopt;
    }
    return user->id;
}

} // namespace pellorin::admin
