/*
 * Turns the programme port's calls into backend queries. Table methods build a query from
 * `m_client`, add filters or values, and send it only at the final `rows()` or `execute()`. No
 * error is caught here, so failures reach the awaiting caller.
 */
#include "model/programme/data/programme_remote.h"

#include "backend/backend_client.h"

namespace pellorin {

std::optional<QString> ClientProgrammeRemote::signedInUserId() const {
    const auto user = m_client.auth().currentUser();
    // A blank id counts as no session; an accepted id is returned untrimmed.
    if (!user || user->id.trimmed().isEmpty()) {
        return std::nullopt;
    }
    return user->id;
}

QCoro::Task<QJsonArray> ClientProgrammeRemote::select(ProgrammeRowRead read) {
    backend::RestQuery query = m_client.from(read.table);
    query.select(read.columns);
    if (read.keyIn) {
        query.in(read.keyColumn, read.keys);
    } else {
        // `value(0)` yields an empty string when `keys` is empty, where indexing would be out of
        // bounds. Further keys are ignored unless `keyIn` is set.
        query.eq(read.keyColumn, read.keys.value(0));
    }
    for (const QString &column : read.orderColumns) {
        query.order(column, backend::OrderOptions{.ascending = false, .nullsFirst = false});
    }
    if (read.range) {
        query.range(read.range->first, read.range->second);
    }
    if (read.limit) {
        query.limit(*read.limit);
    }
    co_return co_await query.rows();
}

QCoro::Task<> ClientProgrammeRemote::upsert(QString table, QJsonObject row, QString onConflict) {
    backend::RestQuery query = m_client.from(table);
    backend::UpsertOptions options;
    options.onConflict = onConflict;
    query.upsert(row, options);
    co_await query.execute();
}

QCoro::Task<> ClientProgrammeRemote::insert(QString table, QJsonObject row) {
    backend::RestQuery query = m_client.from(table);
    query.insert(row);
    co_await query.execute();
}

QCoro::Task<int> ClientProgrammeRemote::update(QString table, QJsonObject match, QJsonObject values) {
    backend::RestQuery query = m_client.from(table);
    // Selecting a column makes the backend return the updated rows, which are then counted; 0
    // means that nothing matched. `match` needs at least one entry, because its first key names
    // that column.
    query.update(values).match(match).select(match.keys().value(0));
    const QJsonArray rows = co_await query.rows();
    co_return static_cast<int>(rows.size());
}

QCoro::Task<> ClientProgrammeRemote::remove(QString table, QString keyColumn, QString key) {
    backend::RestQuery query = m_client.from(table);
    query.remove().eq(keyColumn, key);
    co_await query.execute();
}

QCoro::Task<QJsonValue> ClientProgrammeRemote::rpc(QString name, QJsonObject params) {
    backend::RestQuery query = m_client.rpc(name, params);
    const backend::RestResponse response = co_await query.execute();
    co_return response.data;
}

} // namespace pellorin
