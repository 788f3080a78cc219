#pragma once

#include "core/session/current_member.h"
#include "model/records/domain/action_log_access.h"
#include "state/future_provider.h"

namespace pellorin {

namespace designdetail {
// The member of the active workspace; none when it cannot be read (the log is then closed).
inline QCoro::Task<bool> actionLogAccess(state::Ref &ref) {
    const state::FutureProvider<std::optional<WorkspaceMember>> current = currentWorkspaceMemberProvider;
    std::optional<WorkspaceMember> member;
    try {
        member = co_await ref.watchFuture(current);
    } catch (const std::exception &) {
        member = std::nullopt;
    }
    co_return hasActionLogAccess(member);
}
} // namespace designdetail

// Whether the signed-in member may use the action log: an active manager or company administrator.
inline const state::FutureProvider<bool> projectActionLogAccessProvider{
    [](state::Ref &ref) { return designdetail::actionLogAccess(ref); }, state::Lifetime::AutoDispose,
    QStringLiteral("projectActionLogAccessProvider")};

} // namespace pellorin
