#pragma once

#include "backend/realtime.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonValue>
#include <QObject>
#include <QPointer>

#include <chrono>

namespace pellorin::backend {

class BackendClient;

struct TableSnapshotOptions {
    QString table = {};
    QString schema = "public";
    QString select = "*";
    // Only rows whose column equals the value (e.g. project_id = 42); empty for the whole table.
    QString filterColumn = {};
    QJsonValue filterValue = {};
    QString primaryKey = "id";
    // Rows are kept in this order after every change; empty keeps the order of arrival.
    QString orderColumn = {};
    bool ascending = true;
    std::chrono::milliseconds timeout{12000};
};

// The live list of a table's rows: the rows read at start, with every insert, update and delete heard
// on a realtime channel applied to them. Changes heard while the rows are being read are applied after
// the read; after a dropped connection the rows are read again, since changes made meanwhile were not
// heard. Every new list is announced by rowsChanged; a failed read or channel by errorOccurred (the
// list stays as it was).
class TableSnapshot : public QObject {
    Q_OBJECT

public:
    TableSnapshot(BackendClient &client, TableSnapshotOptions options, QObject *parent = nullptr);
    ~TableSnapshot() override;

    void start();
    QJsonArray rows() const { return m_rows; }
    bool isReady() const { return m_ready; }

    // Applies one change to `rows` by primary key; exposed for tests of the merge rules.
    static void applyChange(QJsonArray &rows, const PostgresChange &change, const QString &primaryKey);
    static void sortRows(QJsonArray &rows, const QString &column, bool ascending);

Q_SIGNALS:
    void rowsChanged(const QJsonArray &rows);
    void errorOccurred(const QString &message);

private:
    static QCoro::Task<> load(QPointer<TableSnapshot> self, QCoro::Task<QJsonArray> read, quint64 generation);
    void reload();
    void onChange(const PostgresChange &change);
    void publish();

    QPointer<BackendClient> m_client;
    TableSnapshotOptions m_options;
    RealtimeChannel *m_channel = nullptr;
    QJsonArray m_rows;
    QList<PostgresChange> m_pending;
    bool m_loading = false;
    bool m_ready = false;
    quint64 m_generation = 0;
};

} // namespace pellorin::backend
