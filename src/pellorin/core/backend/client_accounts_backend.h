#pragma once

#include "backend/backend_client.h"
#include "core/backend/accounts_backend.h"

namespace pellorin {

// Adds the filters to a table call, in order.
void applyRowFilters(backend::RestQuery &query, const QList<RowFilter> &filters);

// The account repositories' backend calls, made through the application's backend client.
class ClientAccountsBackend : public AccountsBackend {
public:
    // The client must outlive this object (the app's one client lives as long as the process).
    explicit ClientAccountsBackend(backend::BackendClient &client);

    std::optional<SignedInUser> currentUser() const override;
    QCoro::Task<QJsonArray> select(RowQuery query) override;
    QCoro::Task<QJsonObject> selectSingle(RowQuery query) override;
    QCoro::Task<qint64> count(RowQuery query) override;
    QCoro::Task<QJsonValue> insert(QString table, QJsonObject row, std::optional<QString> returning) override;
    QCoro::Task<QJsonValue> update(QString table, QList<RowFilter> filters, QJsonObject values,
                                   std::optional<QString> returning) override;
    QCoro::Task<QJsonValue> rpc(QString name, QJsonObject params) override;
    QCoro::Task<FunctionReply> invoke(QString function, QJsonObject body) override;
    QCoro::Task<> signIn(QString email, QString password) override;
    QCoro::Task<> signOut() override;
    QCoro::Task<> signUp(QString email, QString password, QJsonObject metadata) override;
    QCoro::Task<> resetPasswordForEmail(QString email, QString redirectTo) override;
    QCoro::Task<> updatePassword(QString password) override;

private:
    backend::RestQuery build(const RowQuery &query) const;

    backend::BackendClient &m_client;
};

} // namespace pellorin
