#pragma once

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace pellorin {

namespace backend {
class BackendClient;
}

// One read of a table: the rows whose `keyColumn` is one of `keys` (or equals the single key),
// ordered by `orderColumns` descending with empty values last, optionally one range of rows.
struct ProgrammeRowRead {
    QString table;
    QString columns = QStringLiteral("*");
    QString keyColumn;
    QStringList keys;
    bool keyIn = false; // an "in" filter, else "equals" the first key
    QStringList orderColumns;
    std::optional<std::pair<qint64, qint64>> range; // first and last row, both included
    std::optional<int> limit;

    static ProgrammeRowRead of(QString table, QString columns, QString keyColumn, QStringList keys,
                               bool keyIn = false) {
        ProgrammeRowRead read;
        read.table = std::move(table);
        read.columns = std::move(columns);
        read.keyColumn = std::move(keyColumn);
        read.keys = std::move(keys);
        read.keyIn = keyIn;
        return read;
    }
    bool operator==(const ProgrammeRowRead &) const = default;
};

// The backend calls the programme storage, task repository and trade template make. The app's
// backend client implements it; tests use a recording fake. Time limits are applied by the callers.
class ProgrammeRemote {
public:
    virtual ~ProgrammeRemote() = default;

    // The id of the signed-in user, none without a session or with a blank id.
    virtual std::optional<QString> signedInUserId() const = 0;
    virtual QCoro::Task<QJsonArray> select(ProgrammeRowRead read) = 0;
    // Inserts `row`, or updates the row that has the same `onConflict` value.
    virtual QCoro::Task<> upsert(QString table, QJsonObject row, QString onConflict) = 0;
    virtual QCoro::Task<> insert(QString table, QJsonObject row) = 0;
    // Updates the rows whose columns equal `match`; answers how many rows were updated.
    virtual QCoro::Task<int> update(QString table, QJsonObject match, QJsonObject values) = 0;
    virtual QCoro::Task<> remove(QString table, QString keyColumn, QString key) = 0;
    virtual QCoro::Task<QJsonValue> rpc(QString name, QJsonObject params) = 0;
};

// Through the application's backend client, which must outlive this object.
class ClientProgrammeRemote : public ProgrammeRemote {
public:
    explicit ClientProgrammeRemote(backend::BackendClient &client) : m_client(client) { }

    std::optional<QString> signedInUserId() const override;
    QCoro::Task<QJsonArray> select(ProgrammeRowRead read) override;
    QCoro::Task<> upsert(QString table, QJsonObject row, QString onConflict) override;
    QCoro::Task<> insert(QString table, QJsonObject row) override;
    QCoro::Task<int> update(QString table, QJsonObject match, QJsonObject values) override;
    QCoro::Task<> remove(QString table, QString keyColumn, QString key) override;
    QCoro::Task<QJsonValue> rpc(QString name, QJsonObject params) override;

private:
    backend::BackendClient &m_client;
};

} // namespace pellorin
