#pragma once

#include "core/session/auth_state.h"
#include "core/session/workspace_repository.h"
#include "state/future_provider.h"
#include "state/provider.h"

namespace pellorin {

// The customer workspace a platform administrator is supporting; none normally, never persisted.
inline const state::StateProvider<std::optional<QString>> supportWorkspaceIdProvider{
    [](state::Ref &) { return std::optional<QString>(); }, state::Lifetime::KeepAlive,
    QStringLiteral("supportWorkspaceIdProvider")};

inline const state::Provider<std::shared_ptr<WorkspaceRepository>> workspaceRepositoryProvider{
    [](state::Ref &ref) {
        auto backend = ref.watch(accountsBackendProvider);
        return backend ? std::make_shared<WorkspaceRepository>(backend) : std::shared_ptr<WorkspaceRepository>();
    },
    state::Lifetime::KeepAlive, QStringLiteral("workspaceRepositoryProvider")};

// The active workspace of the signed-in user, or none. Recomputes when the user or the supported
// workspace changes; kept for the whole session.
inline const state::FutureProvider<std::optional<Workspace>> activeWorkspaceProvider{
    [](state::Ref &ref) -> QCoro::Task<std::optional<Workspace>> {
        ref.watch(signedInUserIdProvider);
        const auto support = ref.watch(supportWorkspaceIdProvider);
        const auto repository = ref.watch(workspaceRepositoryProvider);
        if (!repository) {
            co_return std::nullopt;
        }
        co_return co_await repository->resolveActiveWorkspace(support);
    },
    state::Lifetime::KeepAlive, QStringLiteral("activeWorkspaceProvider")};

} // namespace pellorin
