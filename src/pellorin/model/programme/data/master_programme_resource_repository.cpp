/*
 * Reads and writes the company's own resource columns and their per-project values in two backend
 * tables. The client class turns each call into one table query, and the repository above it
 * cleans the rows on reading, trims text on writing and announces each write once it has
 * succeeded. Failures are not caught here, so they pass to the caller and no change is announced.
 */
#include "model/programme/data/master_programme_resource_repository.h"

#include "backend/backend_client.h"

namespace pellorin {

namespace {

const QString columnsTable = QStringLiteral("master_programme_resource_columns");
const QString valuesTable = QStringLiteral("master_programme_resource_values");

// Ids may arrive as JSON strings or numbers; both become text, so 42 and "42" give the same key.
// Column ids and the values' column_id go through here alike, which keeps the lookup by id
// matching. Null, a missing field or another type gives empty text, which load() treats as a row
// to skip.
QString idText(const QJsonValue &value) {
    if (value.isString()) {
        return value.toString();
    }
    if (value.isDouble()) {
        return QString::number(value.toInteger());
    }
    return {};
}

} // namespace

QCoro::Task<QJsonArray> ClientMasterProgrammeResourceRemote::selectColumns(QString workspaceId) {
    backend::RestQuery query = m_client.from(columnsTable);
    backend::OrderOptions descending;
    descending.ascending = false;
    query.select(QStringLiteral("id,workspace_id,name,position"))
        .eq(QStringLiteral("workspace_id"), workspaceId)
        .order(QStringLiteral("position"), descending)
        .order(QStringLiteral("created_at"), descending);
    co_return co_await query.rows();
}

QCoro::Task<QJsonArray> ClientMasterProgrammeResourceRemote::selectValues(QString workspaceId) {
    backend::RestQuery query = m_client.from(valuesTable);
    query.select(QStringLiteral("column_id,project_id,value")).eq(QStringLiteral("workspace_id"), workspaceId);
    co_return co_await query.rows();
}

QCoro::Task<> ClientMasterProgrammeResourceRemote::insertColumn(QJsonObject row) {
    backend::RestQuery query = m_client.from(columnsTable);
    query.insert(row);
    co_await query.execute();
}

QCoro::Task<> ClientMasterProgrammeResourceRemote::deleteColumn(QString columnId) {
    backend::RestQuery query = m_client.from(columnsTable);
    // The filter limits the delete to a single column; it has to be set before the query is
    // executed.
    query.remove().eq(QStringLiteral("id"), columnId);
    co_await query.execute();
}

QCoro::Task<> ClientMasterProgrammeResourceRemote::upsertValue(QJsonObject row) {
    backend::RestQuery query = m_client.from(valuesTable);
    backend::UpsertOptions options;
    // A column and project pair identifies a value, so a second write for the same pair replaces
    // the first instead of adding a row.
    options.onConflict = QStringLiteral("column_id,project_id");
    query.upsert(row, options);
    co_await query.execute();
}

QCoro::Task<> ClientMasterProgrammeResourceRemote::deleteValue(QString columnId, QString projectId) {
    backend::RestQuery query = m_client.from(valuesTable);
    // Both filters are needed: with the column alone, the values of every project in it would go.
    query.remove().eq(QStringLiteral("column_id"), columnId).eq(QStringLiteral("project_id"), projectId);
    co_await query.execute();
}

QCoro::Task<MasterProgrammeResourceData> MasterProgrammeResourceRepository::load(QString workspaceId) {
    MasterProgrammeResourceData data;
    const QJsonArray columnRows = co_await m_remote->selectColumns(workspaceId);
    for (const QJsonValue &row : columnRows) {
        const QJsonObject columns = row.toObject();
        const QString name = columns.value(QLatin1String("name")).toString().trimmed();
        const QString id = idText(columns.value(QLatin1String("id")));
        if (!name.isEmpty() && !id.isEmpty()) {
            data.columns.append({id, name});
        }
    }
    if (data.columns.isEmpty()) {
        co_return data;
    }
    const QJsonArray valueRows = co_await m_remote->selectValues(workspaceId);
    for (const QJsonValue &row : valueRows) {
        const QJsonObject columns = row.toObject();
        const QString columnId = idText(columns.value(QLatin1String("column_id")));
        const QString projectId = idText(columns.value(QLatin1String("project_id")));
        if (columnId.isEmpty() || projectId.isEmpty()) {
            continue;
        }
        const QJsonValue value = columns.value(QLatin1String("value"));
        // A value that is not a string is kept as empty text, which valueFor() also gives for a
        // missing entry. Rows of a column dropped above are stored too, but no listed column leads
        // to them.
        data.values[columnId][projectId] = value.isString() ? value.toString() : QString();
    }
    co_return data;
}

QCoro::Task<> MasterProgrammeResourceRepository::addColumn(QString name, int position, QString workspaceId) {
    const QJsonObject row{{QStringLiteral("workspace_id"), workspaceId},
                          {QStringLiteral("name"), name.trimmed()},
                          {QStringLiteral("position"), position}};
    co_await m_remote->insertColumn(row);
    m_changes.notifyChanged();
}

QCoro::Task<> MasterProgrammeResourceRepository::removeColumn(QString columnId) {
    co_await m_remote->deleteColumn(columnId);
    m_changes.notifyChanged();
}

QCoro::Task<> MasterProgrammeResourceRepository::setValue(QString columnId, QString projectId, QString value,
                                                          QString workspaceId) {
    const QString trimmed = value.trimmed();
    if (trimmed.isEmpty()) {
        // Text of spaces only counts as blank, so "  " removes the entry while " 6 weeks " is
        // stored as "6 weeks". The readers are told even if there was no row to delete.
        co_await m_remote->deleteValue(columnId, projectId);
        m_changes.notifyChanged(projectId);
        co_return;
    }
    // The workspace id is not part of the conflict key, but selectValues() filters on it, so a row
    // without it would not be read back.
    const QJsonObject row{{QStringLiteral("workspace_id"), workspaceId},
                          {QStringLiteral("column_id"), columnId},
                          {QStringLiteral("project_id"), projectId},
                          {QStringLiteral("value"), trimmed}};
    co_await m_remote->upsertValue(row);
    m_changes.notifyChanged(projectId);
}

} // namespace pellorin
