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

// One row of `commercial_statements` as a call answers it; the columns the call did not ask for
// keep their defaults.
struct CommercialStatementRow {
    QString projectId; // empty when missing or not text
    // The document, stored as an object or as text that holds one; none for anything else.
    std::optional<QJsonObject> statement;
    // The row's revision (`updated_at`) exactly as the backend sent it; none when it is not text.
    std::optional<QString> revision;
    std::optional<QString> clientReviewToken; // none when missing, not text or empty

    // An answer that is not an object reads as a row with every default.
    static CommercialStatementRow fromJson(const QJsonValue &row);
    static QList<CommercialStatementRow> listFromJson(const QJsonArray &rows);
};

// A live feed of a project's commercial row; the feed stops when this is destroyed.
class CommercialRowsFeed {
public:
    virtual ~CommercialRowsFeed() = default;
};

// The backend calls of the commercial document's storage, on table `commercial_statements`. The
// app's backend client implements it; tests use a fake. Time limits are applied by the storage.
class CommercialStatementsRemote {
public:
    virtual ~CommercialStatementsRemote() = default;

    using Rows = QList<CommercialStatementRow>;

    // Who is signed in now; none when nobody is. The device's copies are kept per user by it.
    virtual std::optional<QString> signedInUserId() const = 0;
    virtual QCoro::Task<Rows> select(QString columns, QList<RowFilter> filters, std::optional<int> limit) = 0;
    // Inserts the row and answers the inserted rows with `returning` columns.
    virtual QCoro::Task<Rows> insert(QJsonObject row, QString returning) = 0;
    // Updates the rows the filters match and answers them with `returning` columns.
    virtual QCoro::Task<Rows> update(QJsonObject values, QList<RowFilter> filters, QString returning) = 0;
    virtual QCoro::Task<QJsonValue> rpc(QString name, QJsonObject params) = 0;
    // The project's rows: the whole current list after the first read and after every change.
    virtual std::unique_ptr<CommercialRowsFeed> watch(QString projectId, std::function<void(const Rows &)> onRows,
                                                      std::function<void(const QString &)> onError) = 0;
};

// Through the application's backend client, which must outlive this object.
class ClientCommercialStatementsRemote : public CommercialStatementsRemote {
public:
    explicit ClientCommercialStatementsRemote(backend::BackendClient &client) : m_client(client) { }

    std::optional<QString> signedInUserId() const override;
    QCoro::Task<Rows> select(QString columns, QList<RowFilter> filters, std::optional<int> limit) override;
    QCoro::Task<Rows> insert(QJsonObject row, QString returning) override;
    QCoro::Task<Rows> update(QJsonObject values, QList<RowFilter> filters, QString returning) override;
    QCoro::Task<QJsonValue> rpc(QString name, QJsonObject params) override;
    std::unique_ptr<CommercialRowsFeed> watch(QString projectId, std::function<void(const Rows &)> onRows,
                                              std::function<void(const QString &)> onError) override;

private:
    backend::BackendClient &m_client;
};

} // namespace pellorin
