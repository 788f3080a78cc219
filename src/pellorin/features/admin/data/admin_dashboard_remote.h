#pragma once

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <chrono>
#include <optional>

namespace pellorin::backend {
class BackendClient;
}

namespace pellorin::admin {

// One whole-table read of the owner portal: the table, the column its rows come newest first by
// (nulls last) and the key that keeps the order stable from page to page.
struct AdminTableRead {
    QString table;
    QString orderColumn;
    QString keyColumn;
    QString columns = QStringLiteral("*");
};

struct AdminFunctionReply {
    std::optional<int> status;
    QJsonValue data;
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
    // A server-side function's reply, a refusal included: its status (none when it gave none) and
    // its body.
    virtual QCoro::Task<AdminFunctionReply> invoke(QString function, QJsonObject body,
                                                   std::chrono::milliseconds limit) = 0;
    // Sets `values` on the row of `table` whose `id` is `id`; answers the rows the backend changed
    // (none when its rules refused the change).
    virtual QCoro::Task<QJsonArray> updateById(QString table, QString id, QJsonObject values,
                                               std::chrono::milliseconds limit) = 0;
    // The signed-in user's id; none without a session.
    virtual std::optional<QString> signedInUserId() const = 0;
};

// The remote over the app's backend client.
class ClientAdminDashboardRemote : public AdminDashboardRemote {
public:
    explicit ClientAdminDashboardRemote(backend::BackendClient &client) : m_client(client) { }
    QCoro::Task<QJsonArray> readPage(AdminTableRead read, qint64 from, qint64 to,
                                     std::chrono::milliseconds limit) override;
    QCoro::Task<QJsonValue> call(QString function, QJsonObject params, std::chrono::milliseconds limit) override;
    QCoro::Task<AdminFunctionReply> invoke(QString function, QJsonObject body,
                                           std::chrono::milliseconds limit) override;
    QCoro::Task<QJsonArray> updateById(QString table, QString id, QJsonObject values,
                                       std::chrono::milliseconds limit) override;
    std::optional<QString> signedInUserId() const override;

private:
    backend::BackendClient &m_client;
};

} // namespace pellorin::admin
