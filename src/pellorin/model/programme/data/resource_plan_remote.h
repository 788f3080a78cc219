#pragma once

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace pellorin {

namespace backend {
class BackendClient;
}

// The backend calls of the leave and site-manager cover stores. The app's backend client
// implements it; tests use a fake. Every value is bound by the client, never spliced into a query.
class ResourcePlanRemote {
public:
    virtual ~ResourcePlanRemote() = default;

    // `columns` of the rows of `table` whose `column` equals `value`, in the backend's order.
    virtual QCoro::Task<QJsonArray> selectRows(QString table, QString columns, QString column, QString value) = 0;
    // The `value` of the `app_settings` row `id`; none when there is no such row.
    virtual QCoro::Task<std::optional<QJsonValue>> readSharedSetting(QString id) = 0;
    // Inserts or replaces the `app_settings` row `id`.
    virtual QCoro::Task<> writeSharedSetting(QString id, QJsonValue value, QString updatedAt) = 0;
    // Calls a remote procedure; its refusal is thrown.
    virtual QCoro::Task<> callProcedure(QString name, QJsonObject params) = 0;
};

// Through the application's backend client, which must outlive this object.
class ClientResourcePlanRemote : public ResourcePlanRemote {
public:
    explicit ClientResourcePlanRemote(backend::BackendClient &client) : m_client(client) { }

    QCoro::Task<QJsonArray> selectRows(QString table, QString columns, QString column, QString value) override;
    QCoro::Task<std::optional<QJsonValue>> readSharedSetting(QString id) override;
    QCoro::Task<> writeSharedSetting(QString id, QJsonValue value, QString updatedAt) override;
    QCoro::Task<> callProcedure(QString name, QJsonObject params) override;

private:
    backend::BackendClient &m_client;
};

} // namespace pellorin
