/*
 * Translates the project data port's calls into REST queries, remote procedure calls and live
 * table snapshots on the backend client. Each request builds its query, adds filters and options,
 * and then awaits it; no time limit is set here. A live feed instead hands the caller an owning
 * handle whose destruction ends it.
 */
#include "model/projects/data/project_data_remote.h"

#include "backend/backend_client.h"
#include "backend/table_snapshot.h"
#include "core/backend/client_accounts_backend.h"

namespace pellorin {

namespace {

// Hides the snapshot behind LiveRows: destroying the handle through the base class's virtual
// destructor destroys the snapshot too.
class SnapshotRows : public LiveRows {
public:
    explicit SnapshotRows(std::unique_ptr<backend::TableSnapshot> snapshot) : m_snapshot(std::move(snapshot)) { }

private:
    std::unique_ptr<backend::TableSnapshot> m_snapshot;
};

} // namespace

std::optional<QString> ClientProjectDataRemote::signedInUserId() const {
    const auto user = m_client.auth().currentUser();
    // An id of spaces alone counts as signed out. The trimming serves this test only; the id is
    // returned as stored.
    if (!user || user->id.trimmed().isEmpty()) {
        return std::nullopt;
    }
    return user->id;
}

QCoro::Task<QJsonArray> ClientProjectDataRemote::select(ProjectRowsRead read) {
    backend::RestQuery query = m_client.from(read.table);
    query.select(read.columns);
    applyRowFilters(query, read.filters);
    if (read.newestFirstBy) {
        query.order(*read.newestFirstBy, backend::OrderOptions{.ascending = false, .nullsFirst = false});
    }
    // The end of a range is inclusive, hence the minus one: from 100 with limit 50 asks for rows
    // 100 to 149. A start without a limit is ignored.
    if (read.limit && read.from) {
        query.range(*read.from, *read.from + *read.limit - 1);
    } else if (read.limit) {
        query.limit(*read.limit);
    }
    co_return co_await query.rows();
}

QCoro::Task<> ClientProjectDataRemote::upsert(QString table, QJsonObject row, QString onConflict) {
    backend::RestQuery query = m_client.from(table);
    backend::UpsertOptions options;
    options.onConflict = onConflict;
    query.upsert(row, options);
    co_await query.execute();
}

QCoro::Task<> ClientProjectDataRemote::remove(QString table, QList<RowFilter> filters) {
    backend::RestQuery query = m_client.from(table);
    query.remove();
    // The filters decide which rows are deleted, so they must be on the query before it is
    // executed.
    applyRowFilters(query, filters);
    co_await query.execute();
}

QCoro::Task<QJsonValue> ClientProjectDataRemote::rpc(QString name, QJsonObject params) {
    backend::RestQuery query = m_client.rpc(name, params);
    const backend::RestResponse response = co_await query.execute();
    co_return response.data;
}

std::unique_ptr<LiveRows> ClientProjectDataRemote::watch(QString table, QString column, QJsonValue value,
                                                         std::function<void(const QJsonArray &)> onRows,
                                                         std::function<void(const QString &)> onError) {
    backend::TableSnapshotOptions options;
    options.table = table;
    options.filterColumn = column;
    options.filterValue = value;
    auto snapshot = std::make_unique<backend::TableSnapshot>(m_client, options);
    // Both handlers are connected before start, so nothing emitted while starting is missed. Using
    // the snapshot as context object ends the connections together with it.
    QObject::connect(snapshot.get(), &backend::TableSnapshot::rowsChanged, snapshot.get(), std::move(onRows));
    QObject::connect(snapshot.get(), &backend::TableSnapshot::errorOccurred, snapshot.get(), std::move(onError));
    snapshot->start();
    return std::make_unique<SnapshotRows>(std::move(snapshot));
}

} // namespace pellorin
