/*
 * Carries the commercial document's storage calls to the backend client and turns the JSON answers
 * into typed rows. Reads, inserts and updates share one course: a query is built on the table,
 * given its filters or values, awaited, and its answer passed through the row reader, which falls
 * back to defaults on odd columns. The live feed sends its rows through that same reader. Failures
 * of an awaited call are not caught here, so they reach whoever awaits the task.
 */
#include "model/commercial/data/commercial_statements_remote.h"

#include "backend/backend_client.h"
#include "backend/table_snapshot.h"
#include "model/commercial/domain/stored_commercial_document.h"

namespace pellorin {

namespace {

const QString commercialTable = QStringLiteral("commercial_statements");

// `isNull` ignores the filter's value, and `in` needs an array there: toArray() turns anything
// else into an empty list.
void addCommercialFilters(backend::RestQuery &query, const QList<RowFilter> &filters) {
    for (const RowFilter &f : filters) {
        switch (f.op) {
        case RowFilter::Op::eq: query.eq(f.column, f.value); break;
        case RowFilter::Op::isNull: query.is(f.column, QJsonValue(QJsonValue::Null)); break;
        case RowFilter::Op::in: query.in(f.column, f.value.toArray()); break;
        }
    }
}

// Holds the snapshot so that its life is the feed's: destroying the feed destroys the snapshot and
// the connections `watch` made on it.
class CommercialSnapshotFeed : public CommercialRowsFeed {
public:
    explicit CommercialSnapshotFeed(std::unique_ptr<backend::TableSnapshot> snapshot)
        : m_snapshot(std::move(snapshot)) { }

private:
    std::unique_ptr<backend::TableSnapshot> m_snapshot;
};

} // namespace

CommercialStatementRow CommercialStatementRow::fromJson(const QJsonValue &value) {
    const QJsonObject row = value.toObject();
    CommercialStatementRow read;
    const QJsonValue projectId = row.value(QLatin1String("project_id"));
    read.projectId = projectId.isString() ? projectId.toString() : QString();
    if (const std::optional<StoredCommercialDocument> stored =
            StoredCommercialDocument::ofValue(row.value(QLatin1String("statement_json")))) {
        read.statement = stored->json();
    }
    // Kept as text because parsing could change it: a QDateTime holds milliseconds, so a fraction
    // of .123456 would come back as .123. An empty text still counts as a revision, unlike an
    // empty token below.
    const QJsonValue revision = row.value(QLatin1String("updated_at"));
    if (revision.isString()) {
        read.revision = revision.toString();
    }
    const QJsonValue token = row.value(QLatin1String("client_review_token"));
    if (token.isString() && !token.toString().isEmpty()) {
        read.clientReviewToken = token.toString();
    }
    return read;
}

QList<CommercialStatementRow> CommercialStatementRow::listFromJson(const QJsonArray &rows) {
    QList<CommercialStatementRow> read;
    read.reserve(rows.size());
    for (const QJsonValue &row : rows) {
        // An item that is not an object still adds a row, so three items answered give three rows.
        read.append(fromJson(row));
    }
    return read;
}

std::optional<QString> ClientCommercialStatementsRemote::signedInUserId() const {
    const auto user = m_client.auth().currentUser();
    // An id of nothing but spaces counts as nobody signed in; any other id is returned untrimmed.
    if (!user || user->id.trimmed().isEmpty()) {
        return std::nullopt;
    }
    return user->id;
}

QCoro::Task<CommercialStatementsRemote::Rows>
ClientCommercialStatementsRemote::select(QString columns, QList<RowFilter> filters, std::optional<int> limit) {
    backend::RestQuery query = m_client.from(commercialTable);
    query.select(columns);
    addCommercialFilters(query, filters);
    if (limit) {
        query.limit(*limit);
    }
    const QJsonArray rows = co_await query.rows();
    co_return CommercialStatementRow::listFromJson(rows);
}

QCoro::Task<CommercialStatementsRemote::Rows> ClientCommercialStatementsRemote::insert(QJsonObject row,
                                                                                       QString returning) {
    backend::RestQuery query = m_client.from(commercialTable);
    query.insert(row);
    query.select(returning);
    const QJsonArray rows = co_await query.rows();
    co_return CommercialStatementRow::listFromJson(rows);
}

QCoro::Task<CommercialStatementsRemote::Rows>
ClientCommercialStatementsRemote::update(QJsonObject values, QList<RowFilter> filters, QString returning) {
    backend::RestQuery query = m_client.from(commercialTable);
    query.update(values);
    // An empty filter list adds no condition to the update, so the caller must pass filters that
    // single out its row.
    addCommercialFilters(query, filters);
    query.select(returning);
    const QJsonArray rows = co_await query.rows();
    co_return CommercialStatementRow::listFromJson(rows);
}

QCoro::Task<QJsonValue> ClientCommercialStatementsRemote::rpc(QString name, QJsonObject params) {
    backend::RestQuery query = m_client.rpc(name, params);
    // The raw answer is passed on, since a procedure may give a single value or object and not a
    // list of rows.
    const backend::RestResponse response = co_await query.execute();
    co_return response.data;
}

std::unique_ptr<CommercialRowsFeed>
ClientCommercialStatementsRemote::watch(QString projectId, std::function<void(const Rows &)> onRows,
                                        std::function<void(const QString &)> onError) {
    backend::TableSnapshotOptions options;
    options.table = commercialTable;
    // The review token is not asked for, so rows from the feed have none even when the table holds
    // one.
    options.select = QStringLiteral("project_id,statement_json,updated_at");
    options.filterColumn = QStringLiteral("project_id");
    options.filterValue = projectId;
    options.primaryKey = QStringLiteral("project_id");
    auto snapshot = std::make_unique<backend::TableSnapshot>(m_client, options);
    // Both handlers are connected before start(), so the first rows or an early error cannot be
    // missed.
    QObject::connect(
        snapshot.get(), &backend::TableSnapshot::rowsChanged, snapshot.get(),
        [onRows = std::move(onRows)](const QJsonArray &rows) { onRows(CommercialStatementRow::listFromJson(rows)); });
    QObject::connect(snapshot.get(), &backend::TableSnapshot::errorOccurred, snapshot.get(), std::move(onError));
    snapshot->start();
    return std::make_unique<CommercialSnapshotFeed>(std::move(snapshot));
}

} // namespace pellorin
