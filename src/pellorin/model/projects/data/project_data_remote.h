#pragma once

#include "core/backend/accounts_backend.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace pellorin {

namespace backend {
class BackendClient;
}

// One read of a project's rows: the filters, then optionally one column in descending order with
// empty values last, and a row limit.
struct ProjectRowsRead {
    QString table;
    QString columns = QStringLiteral("*");
    QList<RowFilter> filters;
    std::optional<QString> newestFirstBy;
    std::optional<int> limit;
    std::optional<qint64> from; // with a limit: the first row of that page, in the read's order
};

// A live feed of rows; the feed stops when this is destroyed.
class LiveRows {
public:
    virtual ~LiveRows() = default;
};

// The backend calls the project data stores make (contract settings, the defects document,
// variations and their resource estimates, site visits and progress updates). The app's backend
// client implements it; tests use a recording fake. Time limits are applied by the callers.
class ProjectDataRemote {
public:
    virtual ~ProjectDataRemote() = default;

    // The signed-in user's id, none without a session.
    virtual std::optional<QString> signedInUserId() const = 0;
    virtual QCoro::Task<QJsonArray> select(ProjectRowsRead read) = 0;
    // Inserts the row, or updates the row that has the same `onConflict` columns.
    virtual QCoro::Task<> upsert(QString table, QJsonObject row, QString onConflict) = 0;
    virtual QCoro::Task<> remove(QString table, QList<RowFilter> filters) = 0;
    virtual QCoro::Task<QJsonValue> rpc(QString name, QJsonObject params) = 0;
    // The rows of `table` whose `column` equals `value`: the whole current list after the first read
    // and after every change; failures of the read or the channel go to `onError`.
    virtual std::unique_ptr<LiveRows> watch(QString table, QString column, QJsonValue value,
                                            std::function<void(const QJsonArray &)> onRows,
                                            std::function<void(const QString &)> onError) = 0;
};

// Through the application's backend client, which must outlive this object.
class ClientProjectDataRemote : public ProjectDataRemote {
public:
    explicit ClientProjectDataRemote(backend::BackendClient &client) : m_client(client) { }

    std::optional<QString> signedInUserId() const override;
    QCoro::Task<QJsonArray> select(ProjectRowsRead read) override;
    QCoro::Task<> upsert(QString table, QJsonObject row, QString onConflict) override;
    QCoro::Task<> remove(QString table, QList<RowFilter> filters) override;
    QCoro::Task<QJsonValue> rpc(QString name, QJsonObject params) override;
    std::unique_ptr<LiveRows> watch(QString table, QString column, QJsonValue value,
                                    std::function<void(const QJsonArray &)> onRows,
                                    std::function<void(const QString &)> onError) override;

private:
    backend::BackendClient &m_client;
};

} // namespace pellorin
