#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace pellorin {

namespace backend {
class BackendClient;
}

// The backend calls the title-block defaults storage makes. The app's backend client implements
// it; tests use a fake.
class ProgrammeDefaultsRemote {
public:
    virtual ~ProgrammeDefaultsRemote() = default;

    // The id of the signed-in user, none without a session.
    virtual std::optional<QString> signedInUserId() const = 0;
    // `column` of the row of `table` whose `keyColumn` equals `key`; none when there is no such row.
    virtual QCoro::Task<std::optional<QJsonValue>> readColumn(QString table, QString column, QString keyColumn,
                                                              QString key) = 0;
    // Inserts `row`, or updates the row that has the same `onConflict` value.
    virtual QCoro::Task<> upsert(QString table, QJsonObject row, QString onConflict) = 0;
};

// Through the application's backend client, which must outlive this object.
class ClientProgrammeDefaultsRemote : public ProgrammeDefaultsRemote {
public:
    explicit ClientProgrammeDefaultsRemote(backend::BackendClient &client) : m_client(client) { }

    std::optional<QString> signedInUserId() const override;
    QCoro::Task<std::optional<QJsonValue>> readColumn(QString table, QString column, QString keyColumn,
                                                      QString key) override;
    QCoro::Task<> upsert(QString table, QJsonObject row, QString onConflict) override;

private:
    backend::BackendClient &m_client;
};

} // namespace pellorin
