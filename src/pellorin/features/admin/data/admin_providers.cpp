/*
 * Builds the portal's remote and repository from the current backend client and loads the data its
 * screens watch. Each function watches what it depends on, so a changed client passes from remote
 * to repository to the loads. Without a client the first two answer null, and the loads fail with
 * the no-backend message.
 */
#include "features/admin/data/admin_providers.h"

#include "core/errors/app_error.h"
#include "core/session/backend_client_provider.h"
#include "model/members/domain/account_settings.h"

namespace pellorin::admin::admin_providers::detail {

namespace {

std::shared_ptr<AdminDashboardRepository> requireRepository(state::Ref &ref) {
    std::shared_ptr<AdminDashboardRepository> repository = ref.watch(adminDashboardRepositoryProvider);
    if (!repository) {
        throw AppError(QString::fromLatin1(noBackendMessage));
    }
    return repository;
}

} // namespace

std::shared_ptr<AdminDashboardRemote> remote(state::Ref &ref) {
    backend::BackendClient *client = ref.watch(backendClientProvider);
    return client ? std::make_shared<ClientAdminDashboardRemote>(*client) : nullptr;
}

std::shared_ptr<AdminDashboardRepository> repository(state::Ref &ref) {
    std::shared_ptr<AdminDashboardRemote> remote = ref.watch(adminDashboardRemoteProvider);
    // Watched before the null test, so both dependencies are registered even when there is no
    // remote.
    std::shared_ptr<WorkspaceRepository> workspaces = ref.watch(workspaceRepositoryProvider);
    if (!remote) {
        return nullptr;
    }
    // Set-up e-mails lead where the app's other invitations lead.
    return std::make_shared<AdminDashboardRepository>(
        std::move(remote), std::move(workspaces), &QDateTime::currentDateTime, AccountSettings::built().inviteRedirect,
        adminPortalChanged.notifier(ref));
}

QCoro::Task<AdminDashboardSummary> summary(state::Ref &ref) {
    // Watching comes before anything that can throw or suspend, so a later write reloads the
    // summary even after a failed load.
    adminPortalChanged.watch(ref);
    const std::shared_ptr<AdminDashboardRepository> repository = requireRepository(ref);
    const bool admin = co_await repository->isPlatformAdmin();
    // The table reads are not started for anyone else, which also covers a failed administrator
    // test, since that answers false.
    if (!admin) {
        co_return AdminDashboardSummary();
    }
    co_return co_await repository->loadSummary();
}

QCoro::Task<QList<SubscriberUsageGroup>> subscriberUsage(state::Ref &ref, int days) {
    // Only the dependency matters here: another user signing in starts a new load.
    ref.watch(signedInUserIdProvider);
    const std::shared_ptr<AdminDashboardRepository> repository = requireRepository(ref);
    co_return co_await repository->subscriberUsage(days);
}

QCoro::Task<StorageUsage> storageUsage(state::Ref &ref) {
    ref.watch(signedInUserIdProvider);
    const std::shared_ptr<AdminDashboardRepository> repository = requireRepository(ref);
    co_return co_await repository->storageUsage();
}

} // namespace pellorin::admin::admin_providers::detail
