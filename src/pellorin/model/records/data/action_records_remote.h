#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace pellorin {

namespace backend {
class BackendClient;
}

// Which rows of a table a call reads, changes or deletes, and how a read is shaped.
struct ActionRowMatch {
    QString columns = QStringLiteral("*");
    QList<std::pair<QString, QJsonValue>> equals;
    QStringList isNull;
    std::optional<std::pair<QString, QStringList>> in;
    std::optional<std::pair<QString, QStringList>> notIn;
    std::optional<std::pair<QString, QString>> arrayContains; // column contains this one element
    std::optional<QString> anyOf;                             // the protocol's "or" filter text
    std::optional<QString> newestFirstBy;                     // order descending, empty values last
    std::optional<int> limit;
    std::optional<qint64> from; // with a limit: the first row of that page, in the match's order

    ActionRowMatch &eq(const QString &column, const QJsonValue &value) {
        equals.append({column, value});
        return *this;
    }
    bool operator==(const ActionRowMatch &) const = default;
};

// The backend calls of the records repository: the records table, the photo bucket and the
// device's connection. The app's backend client implements it; tests use a recording fake.
// Time limits are the callers'.
class ActionRecordsRemote {
public:
    virtual ~ActionRecordsRemote() = default;

    // The signed-in user's id; none without a session.
    virtual std::optional<QString> signedInUserId() const = 0;
    virtual QCoro::Task<QJsonArray> select(QString table, ActionRowMatch match) = 0;
    // Inserts one row; answers the stored row's `returning` columns (none asked: empty).
    virtual QCoro::Task<QJsonArray> insert(QString table, QJsonObject row, std::optional<QString> returning) = 0;
    virtual QCoro::Task<QJsonArray> update(QString table, ActionRowMatch match, QJsonObject values,
                                           std::optional<QString> returning) = 0;
    virtual QCoro::Task<QJsonArray> remove(QString table, ActionRowMatch match, std::optional<QString> returning) = 0;
    // Calls a database procedure with named parameters; answers its result.
    virtual QCoro::Task<QJsonValue> rpc(QString function, QJsonObject params) = 0;

    // Stores a new object (never replacing one) with the given content type.
    virtual QCoro::Task<> upload(QString bucket, QString path, QByteArray bytes, QString contentType) = 0;
    // Fails with backend::StorageError (404 for a missing object) or a network failure.
    virtual QCoro::Task<QByteArray> download(QString bucket, QString path) = 0;
    virtual QCoro::Task<> removeObjects(QString bucket, QStringList paths) = 0;

    // Whether the device has any network connection; none when that cannot be told.
    virtual QCoro::Task<std::optional<bool>> networkRoute() = 0;
};

// Through the application's backend client, which must outlive this object.
class ClientActionRecordsRemote : public ActionRecordsRemote {
public:
    explicit ClientActionRecordsRemote(backend::BackendClient &client) : m_client(client) { }

    std::optional<QString> signedInUserId() const override;
    QCoro::Task<QJsonArray> select(QString table, ActionRowMatch match) override;
    QCoro::Task<QJsonArray> insert(QString table, QJsonObject row, std::optional<QString> returning) override;
    QCoro::Task<QJsonArray> update(QString table, ActionRowMatch match, QJsonObject values,
                                   std::optional<QString> returning) override;
    QCoro::Task<QJsonArray> remove(QString table, ActionRowMatch match, std::optional<QString> returning) override;
    QCoro::Task<QJsonValue> rpc(QString function, QJsonObject params) override;
    QCoro::Task<> upload(QString bucket, QString path, QByteArray bytes, QString contentType) override;
    QCoro::Task<QByteArray> download(QString bucket, QString path) override;
    QCoro::Task<> removeObjects(QString bucket, QStringList paths) override;
    QCoro::Task<std::optional<bool>> networkRoute() override;

private:
    backend::BackendClient &m_client;
};

} // namespace pellorin
