#include "features/admin/data/admin_dashboard_repository.h"

#include "features/admin/data/admin_logging.h"

#include "async/timeout.h"
#include "core/errors/app_error.h"

namespace pellorin {

namespace {

AdminTableRead tableRead(const char *table, const char *orderColumn, const char *keyColumn = "id") {
    return AdminTableRead{QString::fromLatin1(table), QString::fromLatin1(orderColumn), QString::fromLatin1(keyColumn)};
}

} // namespace

AdminDashboardRepository::AdminDashboardRepository(std::shared_ptr<AdminDashboardRemote> remote,
                                                   std::shared_ptr<WorkspaceRepository> workspaces,
                                                   std::function<QDateTime()> clock)
    : m_remote(std::move(remote)), m_workspaces(std::move(workspaces)), m_clock(std::move(clock)) { }

const QList<AdminTableRead> &AdminDashboardRepository::summaryTables() {
    static const QList<AdminTableRead> tables{
        tableRead("workspaces", "created_at"),
        tableRead("workspace_members", "created_at"),
        tableRead("projects", "created_at"),
        tableRead("subscription_accounts", "created_at"),
        tableRead("workspace_invitations", "created_at"),
        tableRead("platform_admins", "created_at", "user_id"),
        tableRead("account_deletion_requests", "requested_at"),
    };
    return tables;
}

QCoro::Task<bool> AdminDashboardRepository::isPlatformAdmin() {
    auto self = shared_from_this();
    if (!m_workspaces) {
        co_return false;
    }
    co_return co_await m_workspaces->isPlatformAdmin();
}

QCoro::Task<QList<QJsonObject>> AdminDashboardRepository::safeRows(AdminTableRead read) {
    auto self = shared_from_this();
    QList<QJsonObject> rows;
    try {
        for (qint64 from = 0;; from += pageSize) {
            QString message = QStringLiteral("Reading %1 timed out.").arg(read.table);
            auto page = m_remote->readPage(read, from, from + pageSize - 1, requestLimit);
            const QJsonArray answer = co_await async::withTimeout(std::move(page), requestLimit, message);
            for (const QJsonValue &row : answer) {
                if (row.isObject()) {
                    rows.append(row.toObject());
                }
            }
            if (answer.size() < pageSize) {
                co_return rows;
            }
        }
    } catch (const std::exception &error) {
        // A missing table (one the server does not have yet) or a refused read counts as empty.
        qCInfo(lcAdmin) << "reading" << read.table << "failed; counted as empty:" << failureMessage(error);
    }
    co_return QList<QJsonObject>();
}

QCoro::Task<WebsiteAnalyticsSummary> AdminDashboardRepository::loadWebsiteAnalyticsSummary() {
    auto self = shared_from_this();
    try {
        QString message = QStringLiteral("The website activity timed out.");
        auto call = m_remote->call(QStringLiteral("get_website_analytics_summary"), QJsonObject(), requestLimit);
        const QJsonValue answer = co_await async::withTimeout(std::move(call), requestLimit, message);
        if (answer.isObject()) {
            co_return WebsiteAnalyticsSummary::fromJson(answer.toObject());
        }
        qCInfo(lcAdmin) << "the website activity answer is not an object";
    } catch (const std::exception &error) {
        qCInfo(lcAdmin) << "the website activity could not load:" << failureMessage(error);
    }
    co_return WebsiteAnalyticsSummary();
}

QCoro::Task<AdminDashboardSummary> AdminDashboardRepository::loadSummary() {
    auto self = shared_from_this();
    const QList<AdminTableRead> &tables = summaryTables();
    // Every read starts here, before the first is awaited: they run together.
    auto workspacesRead = safeRows(tables[0]);
    auto membersRead = safeRows(tables[1]);
    auto projectsRead = safeRows(tables[2]);
    auto accountsRead = safeRows(tables[3]);
    auto invitationsRead = safeRows(tables[4]);
    auto adminsRead = safeRows(tables[5]);
    auto deletionsRead = safeRows(tables[6]);
    auto analyticsRead = loadWebsiteAnalyticsSummary();
    AdminSummaryTables read;
    read.workspaces = co_await std::move(workspacesRead);
    read.members = co_await std::move(membersRead);
    read.projects = co_await std::move(projectsRead);
    read.accounts = co_await std::move(accountsRead);
    read.invitations = co_await std::move(invitationsRead);
    read.platformAdmins = co_await std::move(adminsRead);
    read.deletionRequests = co_await std::move(deletionsRead);
    WebsiteAnalyticsSummary analytics = co_await std::move(analyticsRead);
    co_return AdminDashboardSummary::fromTables(read, std::move(analytics), m_clock());
}

QCoro::Task<QList<SubscriberUsageGroup>> AdminDashboardRepository::subscriberUsage(int days) {
    auto self = shared_from_this();
    QJsonObject params;
    params.insert(QStringLiteral("p_days"), days);
    QString message = QStringLiteral("Subscriber usage took too long to load.");
    auto call = m_remote->call(QStringLiteral("admin_subscriber_usage"), params, usageLimit);
    const QJsonValue answer = co_await async::withTimeout(std::move(call), usageLimit, message);
    co_return subscriberusage::groupsFromRows(answer);
}

QCoro::Task<StorageUsage> AdminDashboardRepository::storageUsage() {
    auto self = shared_from_this();
    QString message = QStringLiteral("Storage usage took too long to load.");
    auto call = m_remote->call(QStringLiteral("admin_storage_usage"), QJsonObject(), storageLimit);
    const QJsonValue answer = co_await async::withTimeout(std::move(call), storageLimit, message);
    if (!answer.isObject()) {
        throw RowTypeError(QStringLiteral("The storage usage answer could not be read."));
    }
    co_return StorageUsage::fromJson(answer.toObject());
}

} // namespace pellorin
