#pragma once

#include "state/change_notice.h"

#include <QCoroTask>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>

namespace pellorin {

namespace backend {
class BackendClient;
}

// One of the company's own free-text columns of the master programme.
struct MasterProgrammeResourceColumn {
    QString id;
    QString name; // trimmed
    bool operator==(const MasterProgrammeResourceColumn &) const = default;
};

// The company's columns in display order (newest first) and their values: column id -> project id
// -> text.
struct MasterProgrammeResourceData {
    QList<MasterProgrammeResourceColumn> columns;
    QHash<QString, QHash<QString, QString>> values;

    // Empty text when the column or the project has no value.
    QString valueFor(const QString &columnId, const QString &projectId) const {
        return values.value(columnId).value(projectId);
    }
};

// The backend calls of the repository. The app's backend client implements it; tests use a fake.
class MasterProgrammeResourceRemote {
public:
    virtual ~MasterProgrammeResourceRemote() = default;
    // The workspace's column rows, by position then creation, both descending.
    virtual QCoro::Task<QJsonArray> selectColumns(QString workspaceId) = 0;
    virtual QCoro::Task<QJsonArray> selectValues(QString workspaceId) = 0;
    virtual QCoro::Task<> insertColumn(QJsonObject row) = 0;
    virtual QCoro::Task<> deleteColumn(QString columnId) = 0;
    // Inserts the value row, or replaces the one of the same column and project.
    virtual QCoro::Task<> upsertValue(QJsonObject row) = 0;
    virtual QCoro::Task<> deleteValue(QString columnId, QString projectId) = 0;
};

class ClientMasterProgrammeResourceRemote : public MasterProgrammeResourceRemote {
public:
    explicit ClientMasterProgrammeResourceRemote(backend::BackendClient &client) : m_client(client) { }
    QCoro::Task<QJsonArray> selectColumns(QString workspaceId) override;
    QCoro::Task<QJsonArray> selectValues(QString workspaceId) override;
    QCoro::Task<> insertColumn(QJsonObject row) override;
    QCoro::Task<> deleteColumn(QString columnId) override;
    QCoro::Task<> upsertValue(QJsonObject row) override;
    QCoro::Task<> deleteValue(QString columnId, QString projectId) override;

private:
    backend::BackendClient &m_client;
};

// The company's custom resource columns and values. Every backend failure reaches the caller; every
// write that succeeds tells the resource plan's readers (`changes`).
class MasterProgrammeResourceRepository {
public:
    explicit MasterProgrammeResourceRepository(std::shared_ptr<MasterProgrammeResourceRemote> remote,
                                               state::ChangeNotifier changes = {})
        : m_remote(std::move(remote)), m_changes(std::move(changes)) { }

    // Columns without a name are dropped; values are read only when a column remains, and a value
    // row without a column or project id is skipped.
    QCoro::Task<MasterProgrammeResourceData> load(QString workspaceId);
    QCoro::Task<> addColumn(QString name, int position, QString workspaceId);
    // The column's values go with it by the backend's cascade.
    QCoro::Task<> removeColumn(QString columnId);
    // Trimmed; a blank value deletes the entry.
    QCoro::Task<> setValue(QString columnId, QString projectId, QString value, QString workspaceId);

private:
    std::shared_ptr<MasterProgrammeResourceRemote> m_remote;
    state::ChangeNotifier m_changes;
};

} // namespace pellorin
