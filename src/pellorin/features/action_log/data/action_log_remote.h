#pragma once

#include <QCoroTask>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>
#include <utility>

namespace pellorin {

namespace backend {
class BackendClient;
}

// One read of the action log: a table, its columns and the rows wanted, in a fixed order.
struct ActionLogRead {
    QString table;
    QString columns = QStringLiteral("*");
    QList<std::pair<QString, QJsonValue>> equal;
    QList<std::pair<QString, QStringList>> within;    // the column's value is in the list
    QList<std::pair<QString, QStringList>> withinAny; // one "or": any of these columns is in its list
    QStringList present;                              // the column is not null
    std::optional<std::pair<QString, QString>> atLeast;
    QList<std::pair<QString, bool>> order; // column, ascending

    bool operator==(const ActionLogRead &) const = default;
};

// The backend calls of the action log: reads a page at a time, and asks a yes/no procedure. The app's
// client implements it; tests put a recording fake in its place. Time limits are the callers'.
class ActionLogRemote {
public:
    virtual ~ActionLogRemote() = default;
    // The rows at offsets `from` to `to` (both included) of the read.
    virtual QCoro::Task<QJsonArray> readPage(ActionLogRead read, qint64 from, qint64 to) = 0;
    // True only when the procedure answers the boolean true.
    virtual QCoro::Task<bool> allowed(QString procedure, QJsonObject params) = 0;
    // The margins of those tenders that the caller may see, by tender id: the margin column is
    // never read from the tender table itself, and a tender left out has no margin for this caller.
    virtual QCoro::Task<QHash<QString, double>> tenderMargins(QStringList tenderIds) = 0;
};

class ClientActionLogRemote : public ActionLogRemote {
public:
    explicit ClientActionLogRemote(backend::BackendClient &client) : m_client(client) { }
    QCoro::Task<QJsonArray> readPage(ActionLogRead read, qint64 from, qint64 to) override;
    QCoro::Task<bool> allowed(QString procedure, QJsonObject params) override;
    QCoro::Task<QHash<QString, double>> tenderMargins(QStringList tenderIds) override;

private:
    backend::BackendClient &m_client;
};

// The reads of the log, and reading them whole.
namespace actionlogreads {

inline constexpr int pageSize = 500;
inline constexpr int portfolioBatchSize = 100;
inline constexpr std::chrono::seconds pageLimit{15};

// The tables the portfolio batches and the single-project sources may read.
QStringList portfolioTables();
QStringList projectSourceTables();

ActionLogRead workspaceProjects(const QString &workspaceId);
ActionLogRead tenderWorkspaceIds(const QString &workspaceId);
// One batch of a portfolio table; throws std::invalid_argument "Unsupported portfolio source".
ActionLogRead portfolioBatch(const QString &table, const QStringList &projectIds);
// One project's rows of a source table; throws std::invalid_argument "Unsupported project action
// source". Design history starts at `historySince` (UTC ISO-8601).
ActionLogRead projectSource(const QString &table, const QString &projectId, const QString &historySince);
ActionLogRead workspaceMembers(const QString &workspaceId);
ActionLogRead leadJournal(const QString &workspaceId);
ActionLogRead openLeads(const QString &workspaceId);
ActionLogRead healthLeads(const QString &workspaceId);
ActionLogRead workspaceTenders(const QString &workspaceId);
ActionLogRead designHistory(const QString &workspaceId, const QString &since);

// Every row of the read, 500 a time until a page comes back short; each page within 15 seconds.
QCoro::Task<QJsonArray> readAll(std::shared_ptr<ActionLogRemote> remote, ActionLogRead read);

} // namespace actionlogreads

} // namespace pellorin
