/*
 * Turns the resource plan stores' backend calls into queries and procedure calls on the
 * application's client. Each method builds one request and awaits it, and a thrown failure passes
 * to the caller, since nothing here catches or retries. Arguments are taken by value so that the
 * coroutine frame owns them across suspension.
 */
#include "model/programme/data/resource_plan_remote.h"

#include "backend/backend_client.h"

namespace pellorin {

QCoro::Task<QJsonArray> ClientResourcePlanRemote::selectRows(QString table, QString columns, QString column,
                                                             QString value) {
    backend::RestQuery query = m_client.from(table);
    query.select(columns).eq(column, value);
    co_return co_await query.rows();
}

QCoro::Task<std::optional<QJsonValue>> ClientResourcePlanRemote::readSharedSetting(QString id) {
    backend::RestQuery query = m_client.from(QStringLiteral("app_settings"));
    query.select(QStringLiteral("value")).eq(QStringLiteral("id"), id).limit(1);
    const std::optional<QJsonObject> row = co_await query.maybeSingle();
    if (!row) {
        co_return std::nullopt;
    }
    // A row whose value is JSON null comes back as a set optional holding null, distinct from the
    // missing row above.
    co_return row->value(QLatin1String("value"));
}

QCoro::Task<> ClientResourcePlanRemote::writeSharedSetting(QString id, QJsonValue value, QString updatedAt) {
    backend::RestQuery query = m_client.from(QStringLiteral("app_settings"));
    backend::UpsertOptions options;
    options.onConflict = QStringLiteral("id");
    query.upsert(QJsonObject{{QStringLiteral("id"), id},
                             {QStringLiteral("value"), value},
                             {QStringLiteral("updated_at"), updatedAt}},
                 options);
    co_await query.execute();
}

QCoro::Task<> ClientResourcePlanRemote::callProcedure(QString name, QJsonObject params) {
    backend::RestQuery query = m_client.rpc(name, params);
    // The response is dropped, so callers learn only that the call did not throw.
    co_await query.execute();
}

} // namespace pellorin
