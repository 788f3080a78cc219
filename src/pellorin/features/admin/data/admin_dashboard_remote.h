#pragma once

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <chrono>

namespace pellorin {

namespace backend {
class BackendClient;
}

// One whole-table read of the owner portal: the table, the column its rows come newest first by
// (nulls last) and the key that keeps the order stable from page to page.
struct AdminTableRead {
    QString table;
    QString orderColumn;
    QString keyColumn;
};

// The owner portal's calls in the backend protocol's terms; tests put a fake in its place.
class AdminDashboardRemote {
public:
    virtual ~AdminDashboardRemote() = default;
    // Rows `from` to `to` (both included) of the table in its stable order, all columns.
    virtual QCoro::Task<QJsonArray> readPage(AdminTableRead read, qint64 from, qint64 to,
                                             std::chrono::milliseconds limit) = 0;
    // A remote procedure's answer.
    virtual QCoro::Task<QJsonValue> call(QString function, QJsonObject params, std::chrono::milliseconds limit) = 0;
};

// The remote over the app's backend client.
class ClientAdminDashboardRemote : public AdminDashboardRemote {
public:
    explicit ClientAdminDashboardRemote(backend::BackendClient &client) : m_client(client) { }
    QCoro::Task<QJsonArray> readPage(AdminTableRead read, qint64 from, qint64 to,
                                     std::chrono::milliseconds limit) override;
    QCoro::Task<QJsonValue> call(QString function, QJsonObject params, std::chrono::milliseconds limit) override;

private:
    backend::BackendClient &m_client;
};

} // namespace pellorin
