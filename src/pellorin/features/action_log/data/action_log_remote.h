#pragma once

#include "features/action_log/domain/action_log_rows.h"
#include "model/programme/domain/programme_task.h"
#include "model/projects/domain/project.h"
#include "model/records/domain/project_action_item.h"

#include <QCoroTask>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>
#include <utility>

namespace pellorin::backend {
class BackendClient;
}

namespace pellorin::action_log {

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

class ActionDocumentCache;
class ActionReadMemo;

// Rows of the portfolio by project id, in reading order.
using PortfolioRecordsByProject = QHash<QString, QList<ProjectActionItem>>;
using PortfolioTasksByProject = QHash<QString, QList<ProgrammeTask>>;
// A project's one stored document of a kind, by project id.
using PortfolioDocumentsByProject = QHash<QString, ActionDocumentRow>;

// The stored documents the log reads.
enum class ActionDocumentKind { programme, delays, statement };

// The backend calls of the action log. The transport (pages of a read, a yes/no procedure, the
// margin procedure) is what the app's client implements and tests fake; the typed reads above it
// turn the rows into the log's records, so that nothing above this class reads a column by name.
// Time limits are the callers'.
class ActionLogRemote : public std::enable_shared_from_this<ActionLogRemote> {
public:
    virtual ~ActionLogRemote() = default;
    // The rows at offsets `from` to `to` (both included) of the read.
    virtual QCoro::Task<QJsonArray> readPage(ActionLogRead read, qint64 from, qint64 to) = 0;
    // True only when the procedure answers the boolean true.
    virtual QCoro::Task<bool> allowed(QString procedure, QJsonObject params) = 0;
    // The margins of those tenders that the caller may see, by tender id: the margin column is
    // never read from the tender table itself, and a tender left out has no margin for this caller.
    virtual QCoro::Task<QHash<QString, double>> tenderMargins(QStringList tenderIds) = 0;

    // The typed reads. Each reads every page; the object must be owned by a shared pointer.

    // Every project of the workspace, newest id first.
    QCoro::Task<QList<Project>> workspaceProjects(QString workspaceId);
    QCoro::Task<QSet<QString>> tenderWorkspaceIds(QString workspaceId);
    QCoro::Task<QList<ActionMemberRow>> members(QString workspaceId);
    // Newest first.
    QCoro::Task<QList<LeadJournalRow>> leadJournal(QString workspaceId);
    QCoro::Task<QList<OpenLeadRow>> openLeads(QString workspaceId);
    // The health workspaces of the workspace's leads.
    QCoro::Task<QStringList> leadHealthProjectIds(QString workspaceId);
    // The workspace's tenders, without margins.
    QCoro::Task<QList<ActionTenderRow>> workspaceTenders(QString workspaceId);
    // Changes of the workspace's design records since `since` (UTC ISO-8601), newest first.
    QCoro::Task<QList<DesignHistoryRow>> designHistory(QString workspaceId, QString since);
    QCoro::Task<bool> mayEditProjectActions(QString projectId);
    QCoro::Task<bool> mayEditLeadFollowUps(QString workspaceId);

    // The portfolio's rows, read 100 projects at a time. Records are read without the edit
    // baseline: the log guards its own writes by the row's update time. `memo` gives back the
    // records of the last read when the rows came back unchanged.
    QCoro::Task<PortfolioRecordsByProject> portfolioRecords(QStringList projectIds,
                                                            std::shared_ptr<ActionReadMemo> memo);
    QCoro::Task<PortfolioTasksByProject> portfolioProgrammeTasks(QStringList projectIds,
                                                                 std::shared_ptr<ActionReadMemo> memo);
    // The first stored document of each project; `cache` keeps the decoded texts between reads.
    QCoro::Task<PortfolioDocumentsByProject> portfolioDocuments(ActionDocumentKind kind, QStringList projectIds,
                                                                std::shared_ptr<ActionDocumentCache> cache,
                                                                std::shared_ptr<ActionReadMemo> memo);
    // The tenders planned or won as one of the projects, with the margins the caller may see.
    QCoro::Task<QList<ActionTenderRow>> portfolioTenders(QStringList projectIds);

    // One project's rows. Design history starts at `historySince` (UTC ISO-8601).
    QCoro::Task<std::optional<Project>> projectRow(QString projectId);
    QCoro::Task<QList<ProjectActionItem>> projectRecords(QString projectId);
    QCoro::Task<QList<ProgrammeTask>> projectProgrammeTasks(QString projectId);
    QCoro::Task<QList<ActionDocumentRow>> projectDocuments(ActionDocumentKind kind, QString projectId);
    QCoro::Task<QList<DesignHistoryRow>> projectDesignHistory(QString projectId, QString historySince);
    QCoro::Task<QList<ActionTenderRow>> projectTenders(QString projectId);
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
namespace log_remote {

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

} // namespace log_remote

} // namespace pellorin::action_log
