/*
 * Builds the accounting repository over the current backend client and loads the expense and pot
 * lists through it. Both loaders watch the signed-in user, the change notice and the repository
 * before their first co_await, so a new user, a stored write or a new client makes them run again.
 */
#include "features/admin/data/platform_accounting_providers.h"

#include "core/errors/app_error.h"
#include "core/session/auth_state.h"
#include "core/session/backend_client_provider.h"

namespace pellorin::admin::platform_accounting_providers::detail {

namespace {

std::shared_ptr<PlatformAccountingRepository> requireRepository(state::Ref &ref) {
    platformAccountsChanged.watch(ref);
    std::shared_ptr<PlatformAccountingRepository> repository = ref.watch(platformAccountingRepositoryProvider);
    if (!repository) {
        throw AppError(QString::fromUtf8(noBackendMessage));
    }
    return repository;
}

} // namespace

std::shared_ptr<PlatformAccountingRepository> repository(state::Ref &ref) {
    backend::BackendClient *client = ref.watch(backendClientProvider);
    return client ? std::make_shared<PlatformAccountingRepository>(*client, platformAccountsChanged.notifier(ref))
                  : nullptr;
}

QCoro::Task<QList<QJsonObject>> expenses(state::Ref &ref) {
    ref.watch(signedInUserIdProvider);
    // The local shared_ptr holds the repository across the suspension, and a missing backend
    // throws inside the coroutine, so the error ends up in the task.
    const std::shared_ptr<PlatformAccountingRepository> repository = requireRepository(ref);
    co_return co_await repository->expenses();
}

QCoro::Task<QList<QJsonObject>> pots(state::Ref &ref) {
    ref.watch(signedInUserIdProvider);
    const std::shared_ptr<PlatformAccountingRepository> repository = requireRepository(ref);
    co_return co_await repository->pots();
}

} // namespace pellorin::admin::platform_accounting_providers::detail
