#pragma once

#include "features/admin/data/admin_dashboard_remote.h"
#include "features/admin/domain/admin_dashboard_summary.h"
#include "features/admin/domain/storage_usage.h"
#include "features/admin/domain/subscriber_company.h"
#include "features/admin/domain/subscriber_usage.h"

#include "core/session/workspace_repository.h"

#include "state/change_notice.h"

#include <QCoroTask>
#include <QDateTime>

#include <chrono>
#include <functional>
#include <memory>

namespace pellorin::admin {

// The owner portal's reads (the platform-administrator test, the summary of every table, the
// website's traffic, subscribers' usage and the file storage) and its writes: customer companies,
// their first administrator's set-up e-mail and the deletion requests' workflow.
//
// Keep it in a shared_ptr: calls keep the repository alive until they end.
class AdminDashboardRepository : public std::enable_shared_from_this<AdminDashboardRepository> {
public:
    static constexpr qint64 pageSize = 1000; // rows per request, at or below a server's row cap
    static constexpr std::chrono::milliseconds requestLimit{15000};
    static constexpr std::chrono::milliseconds usageLimit{8000};
    static constexpr std::chrono::milliseconds storageLimit{10000};
    static constexpr std::chrono::milliseconds companyWriteLimit{20000};
    static constexpr std::chrono::milliseconds setupEmailLimit{30000};

    // `inviteRedirect`: where the set-up e-mail's link leads; the backend's own choice when empty.
    // Every write that succeeds tells the portal's readers (`changes`).
    AdminDashboardRepository(std::shared_ptr<AdminDashboardRemote> remote,
                             std::shared_ptr<WorkspaceRepository> workspaces,
                             std::function<QDateTime()> clock = &QDateTime::currentDateTime,
                             QString inviteRedirect = QString(), state::ChangeNotifier changes = {});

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

    // A customer company with its account record and, with an e-mail, its first administrator's
    // pending invitation, made by one backend procedure: a failure writes nothing. No e-mail goes
    // out. Fails with "Log in before creating a subscriber company." without a session.
    QCoro::Task<> createSubscriberCompany(SubscriberCompanyDraft draft);
    // Renames the company, rewrites its account record and brings its open first-admin invitation
    // in line, in one backend procedure.
    QCoro::Task<> updateSubscriberCompany(QString workspaceId, SubscriberCompanyEdit edit);
    // Deletes the company and everything that belongs to it.
    QCoro::Task<> deleteSubscriberCompany(QString workspaceId);
    // Mails the row's first administrator their set-up invitation. Fails with "Add the first admin
    // email before sending setup." for a blank e-mail, calling nothing.
    QCoro::Task<> sendSubscriberAdminInvite(AdminSubscriberRow row);
    // Moves a deletion request to one of the six workflow statuses (an AdminArgumentError naming
    // `status` for any other, before anything is sent); the backend stamps its resolution. Fails
    // when the backend changed no row.
    QCoro::Task<> updateAccountDeletionRequestStatus(QString id, QString status);

    // The tables of the summary, in the order the summary's record lists them.
    static const QList<AdminTableRead> &summaryTables();

private:
    // The whole table, page by page; empty on any failure.
    QCoro::Task<QList<QJsonObject>> safeRows(AdminTableRead read);

    std::shared_ptr<AdminDashboardRemote> m_remote;
    std::shared_ptr<WorkspaceRepository> m_workspaces;
    std::function<QDateTime()> m_clock;
    QString m_inviteRedirect;
    state::ChangeNotifier m_changes;
};

} // namespace pellorin::admin
