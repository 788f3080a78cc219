/*
 * Keeps a sorted copy of a table's rows in step with the database by combining a REST read with a
 * realtime feed. start() opens the channel, and every Subscribed status leads to reload(), which
 * hands the read to load() under a new generation number. While a read runs, onChange() queues
 * what it hears in m_pending; load() replays that queue over the fetched rows before they replace
 * m_rows. At other times a change is merged into m_rows at once. Both paths end in publish(),
 * which sorts and then emits.
 */
#include "backend/table_snapshot.h"

#include "backend/backend_client.h"

#include <QUuid>

#include <algorithm>

namespace pellorin::backend {

namespace {

// Orders JSON values: null first, then numbers, then text (booleans as numbers).
bool lessThan(const QJsonValue &a, const QJsonValue &b) {
    // A row without the column yields an undefined value, which sorts like null.
    const bool aNull = a.isNull() || a.isUndefined();
    const bool bNull = b.isNull() || b.isUndefined();
    if (aNull || bNull) {
        // Two nulls are not less than each other, as std::stable_sort needs for equal elements.
        return aNull && !bNull;
    }
    if ((a.isDouble() || a.isBool()) && (b.isDouble() || b.isBool())) {
        return a.toDouble(a.toBool()) < b.toDouble(b.toBool());
    }
    if (a.isString() && b.isString()) {
        return a.toString() < b.toString();
    }
    return a.isDouble() && b.isString();
}

// A linear scan. Equality includes the JSON type, so the key 42 does not match the text "42".
qsizetype indexOfKey(const QJsonArray &rows, const QString &primaryKey, const QJsonValue &key) {
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows.at(i).toObject().value(primaryKey) == key) {
            return i;
        }
    }
    return -1;
}

} // namespace

// Nothing is read or heard until start() is called.
TableSnapshot::TableSnapshot(BackendClient &client, TableSnapshotOptions options, QObject *parent)
    : QObject(parent), m_client(&client), m_options(std::move(options)) { }

TableSnapshot::~TableSnapshot() {
    // m_client is null once the client has been destroyed, and then m_channel is not touched
    // either.
    if (m_client && m_channel) {
        m_client->removeChannel(m_channel);
    }
}

void TableSnapshot::applyChange(QJsonArray &rows, const PostgresChange &change, const QString &primaryKey) {
    switch (change.eventType) {
    case PostgresChangeEvent::Insert:
    case PostgresChangeEvent::Update: {
        const QJsonValue key = change.newRecord.value(primaryKey);
        const qsizetype index = indexOfKey(rows, primaryKey, key);
        // Insert and update are handled alike, so replaying a change is harmless: if row 7 was
        // inserted during the read and is already in the result, it is replaced rather than listed
        // twice.
        if (index >= 0) {
            rows.replace(index, change.newRecord);
        } else {
            rows.append(change.newRecord);
        }
        break;
    }
    case PostgresChangeEvent::Delete: {
        const qsizetype index = indexOfKey(rows, primaryKey, change.oldRecord.value(primaryKey));
        // A key not held here is ignored, which is needed because start() listens to deletes of
        // the whole table.
        if (index >= 0) {
            rows.removeAt(index);
        }
        break;
    }
    case PostgresChangeEvent::All: break;
    }
}

void TableSnapshot::sortRows(QJsonArray &rows, const QString &column, bool ascending) {
    if (column.isEmpty()) {
        return;
    }
    QList<QJsonValue> list(rows.begin(), rows.end());
    // Descending order swaps the operands instead of negating the result, since negation would
    // make equal rows each less than the other. Values 2, null, 1 become null, 1, 2 ascending and
    // 2, 1, null descending.
    std::stable_sort(list.begin(), list.end(), [&](const QJsonValue &a, const QJsonValue &b) {
        const QJsonValue left = a.toObject().value(column);
        const QJsonValue right = b.toObject().value(column);
        return ascending ? lessThan(left, right) : lessThan(right, left);
    });
    rows = QJsonArray();
    for (const QJsonValue &row : list) {
        rows.append(row);
    }
}

void TableSnapshot::start() {
    // A set m_channel also marks the snapshot as started, so a second call does nothing.
    if (!m_client || m_channel) {
        return;
    }
    QString filter;
    if (!m_options.filterColumn.isEmpty()) {
        // Uses the same column and value as query.eq() in reload(), so that feed and read cover
        // the same rows.
        filter = m_options.filterColumn + "=eq." + RestQuery::formatValue(m_options.filterValue);
    }
    // A name of its own: two snapshots of the same rows must not share (and later remove) one channel.
    const QString name = "snapshot:" + m_options.table + ':' + QUuid::createUuid().toString(QUuid::WithoutBraces);
    m_channel = m_client->channel(name);
    // The callbacks may run after this object is gone; the QPointer is null by then.
    QPointer<TableSnapshot> self(this);
    auto onChange = [self](const PostgresChange &change) {
        if (self) {
            self->onChange(change);
        }
    };
    if (filter.isEmpty()) {
        m_channel->onPostgresChanges(PostgresChangeEvent::All, m_options.schema, m_options.table, filter, onChange);
    } else {
        // A deleted row usually reaches subscribers with its primary key only, so a filter on another
        // column would drop every delete. Deletes are heard unfiltered and only remove rows held here.
        m_channel->onPostgresChanges(PostgresChangeEvent::Insert, m_options.schema, m_options.table, filter, onChange);
        m_channel->onPostgresChanges(PostgresChangeEvent::Update, m_options.schema, m_options.table, filter, onChange);
        m_channel->onPostgresChanges(PostgresChangeEvent::Delete, m_options.schema, m_options.table, QString(),
                                     onChange);
    }
    m_channel->subscribe([self](ChannelStatus status, const QString &message) {
        if (!self) {
            return;
        }
        if (status == ChannelStatus::Subscribed) {
            self->reload(); // first join, or a rejoin after changes may have been missed
        } else if (status == ChannelStatus::ChannelError || status == ChannelStatus::TimedOut) {
            Q_EMIT self->errorOccurred(message);
        }
    });
}

void TableSnapshot::reload() {
    if (!m_client) {
        return;
    }
    // Set before the read starts, so that changes arriving from here on are queued. Changes queued
    // for an earlier read can go, because the new read starts after them.
    m_loading = true;
    m_pending.clear();
    RestQuery query = m_client->from(m_options.table);
    query.select(m_options.select).timeout(m_options.timeout);
    if (!m_options.schema.isEmpty() && m_options.schema != "public") {
        query.schema(m_options.schema);
    }
    if (!m_options.filterColumn.isEmpty()) {
        query.eq(m_options.filterColumn, m_options.filterValue);
    }
    if (!m_options.orderColumn.isEmpty()) {
        query.order(m_options.orderColumn, {.ascending = m_options.ascending});
    }
    // If read 1 is still running when a rejoin starts read 2, load() for read 1 finds 1 != 2 and
    // drops its rows.
    load(QPointer<TableSnapshot>(this), query.rows(), ++m_generation);
}

// Static with a guarded pointer, because the snapshot may be destroyed while the read is awaited.
QCoro::Task<> TableSnapshot::load(QPointer<TableSnapshot> self, QCoro::Task<QJsonArray> read, quint64 generation) {
    try {
        QJsonArray rows = co_await std::move(read);
        if (!self || self->m_generation != generation) {
            co_return; // closed, or a newer read has started
        }
        for (const PostgresChange &change : std::as_const(self->m_pending)) {
            applyChange(rows, change, self->m_options.primaryKey);
        }
        self->m_pending.clear();
        self->m_rows = rows;
        // Both flags change before publish(), so a slot on rowsChanged already sees isReady() as
        // true.
        self->m_loading = false;
        self->m_ready = true;
        self->publish();
    } catch (const std::exception &e) {
        // The failure of a superseded read is not reported, as the newer read decides the outcome.
        if (self && self->m_generation == generation) {
            self->m_loading = false;
            Q_EMIT self->errorOccurred(QString::fromUtf8(e.what()));
        }
    }
}

void TableSnapshot::onChange(const PostgresChange &change) {
    if (m_loading) {
        m_pending.append(change);
        return;
    }
    applyChange(m_rows, change, m_options.primaryKey);
    publish();
}

void TableSnapshot::publish() {
    // Needed after each change, since applyChange() appends new rows at the end and an update may
    // alter the sort column.
    sortRows(m_rows, m_options.orderColumn, m_options.ascending);
    Q_EMIT rowsChanged(m_rows);
}

} // namespace pellorin::backend
