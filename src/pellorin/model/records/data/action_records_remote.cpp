/*
 * Carries out the records repository's table, procedure, file and connection calls through the
 * backend client. Table calls share one path: a query is built for the table, applyMatch adds the
 * row conditions, and the answer comes back as an array of rows. Errors from the client are not
 * caught here, so they reach whoever awaits the call.
 */
#include "model/records/data/action_records_remote.h"

#include "backend/backend_client.h"

#include <QNetworkInformation>

namespace pellorin {

namespace {

// The conditions add up, so a row must meet every one that is set. An empty match adds none;
// callers of update and remove must therefore name the rows they mean.
void applyMatch(backend::RestQuery &query, const ActionRowMatch &match) {
    for (const auto &[column, value] : match.equals) {
        query.eq(column, value);
    }
    for (const QString &column : match.isNull) {
        // Null needs its own test, because in SQL an equality comparison with null is never true.
        query.is(column, QJsonValue());
    }
    if (match.in) {
        query.in(match.in->first, match.in->second);
    }
    if (match.notIn) {
        query.not_(match.notIn->first, QStringLiteral("in"), QJsonArray::fromStringList(match.notIn->second));
    }
    if (match.arrayContains) {
        // The single element is wrapped in an array because the column is compared with a set of
        // elements it must contain.
        query.contains(match.arrayContains->first, QJsonArray{match.arrayContains->second});
    }
    if (match.anyOf) {
        query.or_(*match.anyOf);
    }
    if (match.newestFirstBy) {
        // PostgreSQL puts nulls first in a descending order unless told otherwise.
        query.order(*match.newestFirstBy, backend::OrderOptions{.ascending = false, .nullsFirst = false});
    }
    if (match.limit && match.from) {
        // Both ends of the range are included, hence the - 1: from 20 with a limit of 10 asks for
        // rows 20 to 29. A from without a limit has no effect.
        query.range(*match.from, *match.from + *match.limit - 1);
    } else if (match.limit) {
        query.limit(*match.limit);
    }
}

// A lone object becomes an array of one row; null or any other value becomes an empty array.
QJsonArray asRows(const QJsonValue &data) {
    if (data.isArray()) {
        return data.toArray();
    }
    if (data.isObject()) {
        return QJsonArray{data};
    }
    return {};
}

} // namespace

std::optional<QString> ClientActionRecordsRemote::signedInUserId() const {
    const auto user = m_client.auth().currentUser();
    // An id of only spaces counts as no session, but an accepted id is returned untrimmed.
    if (!user || user->id.trimmed().isEmpty()) {
        return std::nullopt;
    }
    return user->id;
}

// Arguments are taken by value so that they live in the coroutine while it is suspended, even if
// the caller's own are gone.
QCoro::Task<QJsonArray> ClientActionRecordsRemote::select(QString table, ActionRowMatch match) {
    backend::RestQuery query = m_client.from(table);
    query.select(match.columns);
    applyMatch(query, match);
    co_return co_await query.rows();
}

QCoro::Task<QJsonArray> ClientActionRecordsRemote::insert(QString table, QJsonObject row,
                                                          std::optional<QString> returning) {
    backend::RestQuery query = m_client.from(table);
    query.insert(row);
    if (returning) {
        query.select(*returning);
    }
    const backend::RestResponse response = co_await query.execute();
    co_return asRows(response.data);
}

QCoro::Task<QJsonArray> ClientActionRecordsRemote::update(QString table, ActionRowMatch match, QJsonObject values,
                                                          std::optional<QString> returning) {
    backend::RestQuery query = m_client.from(table);
    query.update(values);
    applyMatch(query, match);
    if (returning) {
        query.select(*returning);
    }
    const backend::RestResponse response = co_await query.execute();
    co_return asRows(response.data);
}

QCoro::Task<QJsonArray> ClientActionRecordsRemote::remove(QString table, ActionRowMatch match,
                                                          std::optional<QString> returning) {
    backend::RestQuery query = m_client.from(table);
    query.remove();
    applyMatch(query, match);
    if (returning) {
        query.select(*returning);
    }
    const backend::RestResponse response = co_await query.execute();
    co_return asRows(response.data);
}

QCoro::Task<QJsonValue> ClientActionRecordsRemote::rpc(QString function, QJsonObject params) {
    backend::RestQuery query = m_client.rpc(function, params);
    const backend::RestResponse response = co_await query.execute();
    co_return response.data;
}

QCoro::Task<> ClientActionRecordsRemote::upload(QString bucket, QString path, QByteArray bytes, QString contentType) {
    const backend::StorageBucket objects = m_client.storage().from(bucket);
    co_await objects.upload(path, bytes, contentType, false);
}

QCoro::Task<QByteArray> ClientActionRecordsRemote::download(QString bucket, QString path) {
    const backend::StorageBucket objects = m_client.storage().from(bucket);
    co_return co_await objects.download(path);
}

QCoro::Task<> ClientActionRecordsRemote::removeObjects(QString bucket, QStringList paths) {
    const backend::StorageBucket objects = m_client.storage().from(bucket);
    co_await objects.remove(paths);
}

QCoro::Task<std::optional<bool>> ClientActionRecordsRemote::networkRoute() {
    // Qt has no instance until a backend is loaded, so the first call loads one; on a platform
    // without one the answer stays unknown.
    if (!QNetworkInformation::instance() && !QNetworkInformation::loadDefaultBackend()) {
        co_return std::nullopt;
    }
    const auto reachability = QNetworkInformation::instance()->reachability();
    if (reachability == QNetworkInformation::Reachability::Unknown) {
        co_return std::nullopt;
    }
    // Local and Site reachability count as connected, so true does not promise internet access.
    co_return reachability != QNetworkInformation::Reachability::Disconnected;
}

} // namespace pellorin
