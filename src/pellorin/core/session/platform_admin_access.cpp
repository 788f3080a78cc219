/*
 * Asks the repository whether the signed-in user administers the platform; watching the user id
 * makes the check run again when someone signs in or out, and without a user or repository the
 * answer is false.
 */
#include "core/session/platform_admin_access.h"

namespace pellorin::sessiondetail {

QCoro::Task<bool> platformAdminAccess(state::Ref &ref) {
    const std::optional<QString> userId = ref.watch(signedInUserIdProvider);
    const std::shared_ptr<WorkspaceRepository> repository = ref.watch(workspaceRepositoryProvider);
    if (!userId || !repository) {
        co_return false;
    }
    try {
        auto ask = repository->isPlatformAdmin();
        co_return co_await std::move(ask);
    } catch (...) {
        co_return false; // any failure answers "not an administrator"
    }
}

} // namespace pellorin::sessiondetail
