#include "features/admin/data/admin_dashboard_remote.h"

#include "backend/backend_client.h"

namespace pellorin {

QCoro::Task<QJsonArray> ClientAdminDashboardRemote::readPage(AdminTableRead read, qint64 from, qint64 to,
                                                             std::chrono::milliseconds limit) {
    backend::RestQuery query = m_client.from(read.table);
    backend::OrderOptions newestFirst;
    newestFirst.ascending = false;
    newestFirst.nullsFirst = false;
    query.select(QStringLiteral("*")).order(read.orderColumn, newestFirst).order(read.keyColumn).range(from, to);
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

} // namespace pellorin
