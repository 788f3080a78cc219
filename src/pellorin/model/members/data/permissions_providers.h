/*
 * Supplies the permissions repository and the keyed lists read through it: members and invitations
 * by workspace, assignments by project. The repository receives the notifier of membersChanged and
 * signals it after its writes, while each list watches the same signal through requirePermissions.
 * A successful write therefore causes the lists in use to be read again, without the writer
 * knowing them.
 */
#pragma once

#include "model/members/data/permissions_repository.h"
#include "core/session/current_member.h"
#include "model/members/domain/account_settings.h"
#include "state/future_provider.h"
#include "state/provider.h"

namespace pellorin {

inline const state::Provider<std::shared_ptr<PermissionsRepository>> permissionsRepositoryProvider{
    [](state::Ref &ref) {
        auto backend = ref.watch(accountsBackendProvider);
        // Null is returned rather than thrown, so code that can work without a backend may still
        // watch this provider.
        if (!backend) {
            return std::shared_ptr<PermissionsRepository>();
        }
        // The desktop app is not started from a web address; its invitation links lead to the web
        // application, as its recovery links do.
        const AccountSettings settings = AccountSettings::built();
        // The last argument closes the loop: it is the notifier for the signal that
        // requirePermissions watches.
        return std::make_shared<PermissionsRepository>(backend, settings.inviteRedirect, QUrl(settings.webAppAddress),
                                                       PermissionsRepository::currentMemberLimit,
                                                       membersChanged.notifier(ref));
    },
    state::Lifetime::KeepAlive, QStringLiteral("permissionsRepositoryProvider")};

namespace detail {
// Members of the provider families need a repository; without a backend they fail clearly. Each
// reads again after a write of the members' stores.
inline std::shared_ptr<PermissionsRepository> requirePermissions(state::Ref &ref) {
    // Watched before the repository check, so the dependency is registered even when the function
    // throws.
    membersChanged.watch(ref);
    auto repository = ref.watch(permissionsRepositoryProvider);
    if (!repository) {
        throw std::runtime_error("The backend is not configured.");
    }
    return repository;
}
} // namespace detail

inline const state::FutureProviderFamily<QList<WorkspaceMember>, QString> workspaceMembersProvider{
    [](state::Ref &ref, QString workspaceId) -> QCoro::Task<QList<WorkspaceMember>> {
        // The shared pointer lives in the coroutine frame and keeps the repository alive until the
        // query ends, even if its provider is rebuilt meanwhile.
        const auto repository = detail::requirePermissions(ref);
        co_return co_await repository->listWorkspaceMembers(workspaceId);
    },
    state::Lifetime::AutoDispose, QStringLiteral("workspaceMembersProvider")};

// The underlying query leaves out revoked assignments but not those whose can_view is false.
inline const state::FutureProviderFamily<QList<ProjectAssignment>, QString> projectAssignmentsProvider{
    [](state::Ref &ref, QString projectId) -> QCoro::Task<QList<ProjectAssignment>> {
        const auto repository = detail::requirePermissions(ref);
        co_return co_await repository->listProjectAssignments(projectId);
    },
    state::Lifetime::AutoDispose, QStringLiteral("projectAssignmentsProvider")};

// The query selects by workspace alone, so cancelled invitations are part of the list.
inline const state::FutureProviderFamily<QList<WorkspaceInvitation>, QString> workspaceInvitationsProvider{
    [](state::Ref &ref, QString workspaceId) -> QCoro::Task<QList<WorkspaceInvitation>> {
        const auto repository = detail::requirePermissions(ref);
        co_return co_await repository->listWorkspaceInvitations(workspaceId);
    },
    state::Lifetime::AutoDispose, QStringLiteral("workspaceInvitationsProvider")};

} // namespace pellorin
