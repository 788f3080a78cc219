/*
 * Carries the title-block defaults calls over to the backend client's tables, reading one column
 * by key or writing one row.
 */
#include "model/company/data/programme_defaults_remote.h"

#include "backend/backend_client.h"

namespace pellorin {

std::optional<QString> ClientProgrammeDefaultsRemote::signedInUserId() const {
    const auto user = m_client.auth().currentUser();
    // A blank user id counts as signed out; any other is returned untrimmed.
    if (!user || user->id.trimmed().isEmpty()) {
        return std::nullopt;
    }
    return user->id;
}

QCoro::Task<std::optional<QJsonValue>> ClientProgrammeDefaultsRemote::readColumn(QString table, QString column,
                                                                                 QString keyColumn, QString key) {
    backend::RestQuery query = m_client.from(table);
    query.select(column).eq(keyColumn, key).limit(1);
    const std::optional<QJsonObject> row = co_await query.maybeSingle();
    if (!row) {
        co_return std::nullopt;
    }
    // For a column the row lacks, value() gives an undefined QJsonValue, so a row that was found
    // does not read as none.
    co_return row->value(column);
}

QCoro::Task<> ClientProgrammeDefaultsRemote::upsert(QString table, QJsonObject row, QString onConflict) {
    backend::RestQuery query = m_client.from(table);
    backend::UpsertOptions options;
    options.onConflict = onConflict;
    query.upsert(row, options);
    co_await query.execute();
}

} // namespace pellorin
