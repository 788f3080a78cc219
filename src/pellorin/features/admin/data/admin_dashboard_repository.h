#pragma once

#include "features/admin/data/admin_dashboard_remote.h"
#include "features/admin/domain/admin_dashboard_summary.h"
#include "features/admin/domain/storage_usage.h"
#include "features/admin/domain/subscriber_usage.h"

#include "core/session/workspace_repository.h"

#include <QCoroTask>
#include <QDateTime>

#include <chrono>
#include <functional>
#include <memory>

namespace pellorin {

// The owner portal's reads: the platform-administrator test, the summary of every table, the
// website's traffic, subscribers' usage and the file storage.
//
// Keep it in a shared_ptr: calls keep the repository alive until they end.
class AdminDashboardRepository : public std::enable_shared_from_this<AdminDashboardRepository> {
public:
    static constexpr qint64 pageSize = 1000; // rows per request, at or below a server's row cap
    static constexpr std::chrono::milliseconds requestLimit{15000};
    static constexpr std::chrono::milliseconds usageLimit{8000};
    static constexpr std::chrono::milliseconds storageLimit{10000};

    AdminDashboardRepository(std::shared_ptr<AdminDashboardRemote> remote,
                             std::shared_ptr<WorkspaceRepository> workspaces,
                             std::function<QDateTime()> clock = &QDateTime::currentDateTime);

    // The backend's answer alone: false without a session, on any failure and after its time limit.
    QCoro::Task<bool> isPlatformAdmin();
    // Every table read whole and the website's traffic, all under way at once; a table that cannot
    // be read counts as empty and failed traffic as the empty summary, so this fails only on an
    // unexpected error.
    QCoro::Task<AdminDashboardSummary> loadSummary();
    // The website's traffic; the empty summary on any failure.
    QCoro::Task<WebsiteAnalyticsSummary> loadWebsiteAnalyticsSummary();
    // Recorded use per company and device group over the last `days` days; fails on a refusal, a
    // time-out or a row that does not read.
    QCoro::Task<QList<SubscriberUsageGroup>> subscriberUsage(int days);
    // The file storage against its quota with its monthly history; fails on a refusal, a time-out or
    // an answer that is no object.
    QCoro::Task<StorageUsage> storageUsage();

    // The tables of the summary, in the order the summary's record lists them.
    static const QList<AdminTableRead> &summaryTables();

private:
    // The whole table, page by page; empty on any failure.
    QCoro::Task<QList<QJsonObject>> safeRows(AdminTableRead read);

    std::shared_ptr<AdminDashboardRemote> m_remote;
    std::shared_ptr<WorkspaceRepository> m_workspaces;
    std::function<QDateTime()> m_clock;
};

} // namespace pellorin
