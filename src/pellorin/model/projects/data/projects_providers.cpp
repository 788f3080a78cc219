#include "model/projects/data/projects_providers.h"

#include "state/settled_watch.h"

#include <exception>

namespace pellorin::detail {

QCoro::Task<QList<Project>> buildVisibleRegister(state::Ref &ref) {
    ref.watch(backgroundSyncPulseProvider);
    projectsChanged.watch(ref);
    membersChanged.watch(ref); // what a member sees follows their assignments
    const auto repository = ref.watch(projectsRepositoryProvider);
    const auto permissions = ref.watch(permissionsRepositoryProvider);
    const auto workspaces = ref.watch(workspaceRepositoryProvider);
    const auto support = ref.watch(supportWorkspaceIdProvider);
    const auto userId = ref.watch(signedInUserIdProvider);
    // The workspace and the member are watched once they have answered: an answer that arrived
    // while this build waited would start it again and list the register a second time.
    const std::optional<Workspace> workspace = co_await state::watchWhenSettled(ref, activeWorkspaceProvider);
    if (!workspace || !repository) {
        co_return QList<Project>();
    }
    // The listing needs the workspace alone: it goes out before the member's read is waited for.
    auto listing = async::withTimeout(repository->listProjects(workspace->id), ProjectsRepository::readLimit,
                                      QStringLiteral("Loading the projects timed out."));
    std::optional<WorkspaceMember> member;
    std::exception_ptr memberFailure;
    try {
        member = co_await state::watchWhenSettled(ref, currentWorkspaceMemberProvider);
    } catch (...) {
        memberFailure = std::current_exception(); // after the listing ends: it is under way
    }
    const QList<Project> projects = co_await std::move(listing);
    if (memberFailure) {
        std::rethrow_exception(memberFailure);
    }
    if (projectregister::seesWholeRegister(member)) {
        co_return projects;
    }
    if (support && *support == workspace->id && workspaces) {
        const bool platformAdmin = co_await workspaces->isPlatformAdmin();
        if (platformAdmin) {
            co_return projects;
        }
    }
    co_return co_await throughAssignments(permissions, *member, userId, workspace->id, projects);
}

} // namespace pellorin::detail
