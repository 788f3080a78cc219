#pragma once

#include "model/members/data/permissions_providers.h"
#include "model/projects/data/projects_repository.h"
#include "core/session/active_workspace.h"

#include "async/timeout.h"
#include "shared/sync/refresh_pulse.h"
#include "state/change_notice.h"

namespace pellorin {

// Told by the stores that write project rows (the projects repository), by the project's id; every
// reader of project rows watches it, so a write needs no invalidation by its caller.
inline const state::ChangeNotice projectsChanged{QStringLiteral("projectsChanged")};

inline const state::Provider<std::shared_ptr<ProjectsRepository>> projectsRepositoryProvider{
    [](state::Ref &ref) {
        auto backend = ref.watch(accountsBackendProvider);
        return backend ? std::make_shared<ProjectsRepository>(
                             backend, DetailOverrideStore::appSettings(), [] { return QDate::currentDate(); },
                             projectsChanged.notifier(ref))
                       : std::shared_ptr<ProjectsRepository>();
    },
    state::Lifetime::KeepAlive, QStringLiteral("projectsRepositoryProvider")};

namespace detail {
inline std::shared_ptr<ProjectsRepository> requireProjects(state::Ref &ref) {
    auto repository = ref.watch(projectsRepositoryProvider);
    if (!repository) {
        throw AppError(QString::fromUtf8(noBackendMessage));
    }
    return repository;
}

// The projects a live, viewable assignment of the member names, in the given order.
inline QCoro::Task<QList<Project>> throughAssignments(std::shared_ptr<PermissionsRepository> permissions,
                                                      WorkspaceMember member, std::optional<QString> userId,
                                                      QString workspaceId, QList<Project> projects) {
    if (!permissions) {
        co_return QList<Project>();
    }
    auto visible =
        permissions->listVisibleProjectAssignmentsForMember(member.id, userId.value_or(QString()), workspaceId);
    const QList<ProjectAssignment> assignments = co_await std::move(visible);
    co_return projectregister::visibleThrough(projects, assignments);
}

// The build of projectsProvider (kept out of this header, which most features include).
QCoro::Task<QList<Project>> buildVisibleRegister(state::Ref &ref);
} // namespace detail

// The register of the active workspace, limited to what the current member may see. Listed once
// the workspace is known, side by side with the member's read; read again on every refresh pulse,
// after every write to a project and when the workspace or the member changes.
inline const state::FutureProvider<QList<Project>> projectsProvider{
    [](state::Ref &ref) { return detail::buildVisibleRegister(ref); }, state::Lifetime::KeepAlive,
    QStringLiteral("projectsProvider")};

// One project by id, read from the backend; again after a write to it.
inline const state::FutureProviderFamily<Project, QString> projectProvider{
    [](state::Ref &ref, QString projectId) -> QCoro::Task<Project> {
        ref.watch(backgroundSyncPulseProvider);
        projectsChanged.watch(ref, projectId);
        const auto repository = detail::requireProjects(ref);
        co_return co_await repository->getProject(projectId);
    },
    state::Lifetime::AutoDispose, QStringLiteral("projectProvider")};

// One project for a screen: the loaded register's copy at once when it holds the project (no
// loading state), else whatever the single-project read holds (loading, error or the project).
inline state::AsyncValue<Project> projectFromRegisterOrRead(state::Ref &ref, const QString &projectId) {
    const state::AsyncValue<QList<Project>> projects = ref.watch(projectsProvider);
    if (const QList<Project> *loaded = projects.valuePtr()) {
        for (const Project &project : *loaded) {
            if (project.id == projectId) {
                return state::AsyncValue<Project>::data(project);
            }
        }
    }
    return ref.watch(projectProvider(projectId));
}

inline const state::ProviderFamily<state::AsyncValue<Project>, QString> projectScreenProvider{
    [](state::Ref &ref, QString projectId) { return projectFromRegisterOrRead(ref, projectId); },
    state::Lifetime::AutoDispose, QStringLiteral("projectScreenProvider")};

// The tender planning projects of the active workspace for the site app, limited like the register
// (without the support view's exception); empty for a member who is not active.
inline const state::FutureProvider<QList<Project>> mobileTenderProjectsProvider{
    [](state::Ref &ref) -> QCoro::Task<QList<Project>> {
        ref.watch(backgroundSyncPulseProvider);
        projectsChanged.watch(ref);
        const auto repository = ref.watch(projectsRepositoryProvider);
        const auto permissions = ref.watch(permissionsRepositoryProvider);
        const auto userId = ref.watch(signedInUserIdProvider);
        const state::FutureProvider<std::optional<Workspace>> active = activeWorkspaceProvider;
        const std::optional<Workspace> workspace = co_await ref.watchFuture(active);
        const state::FutureProvider<std::optional<WorkspaceMember>> current = currentWorkspaceMemberProvider;
        const std::optional<WorkspaceMember> member = co_await ref.watchFuture(current);
        if (!workspace || !member || !member->isActive() || !repository) {
            co_return QList<Project>();
        }
        auto listing = repository->listPreconstructionProjects(workspace->id);
        const QList<Project> projects = co_await async::withTimeout(std::move(listing), ProjectsRepository::readLimit,
                                                                    QStringLiteral("Loading the tenders timed out."));
        if (projectregister::seesWholeRegister(member)) {
            co_return projects;
        }
        co_return co_await detail::throughAssignments(permissions, *member, userId, workspace->id, projects);
    },
    state::Lifetime::KeepAlive, QStringLiteral("mobileTenderProjectsProvider")};

// The newest verbal completion sign-offs of a project.
inline const state::FutureProviderFamily<QList<CompletionSignoff>, QString> projectCompletionSignoffsProvider{
    [](state::Ref &ref, QString projectId) -> QCoro::Task<QList<CompletionSignoff>> {
        ref.watch(backgroundSyncPulseProvider);
        projectsChanged.watch(ref, projectId);
        const auto repository = detail::requireProjects(ref);
        co_return co_await repository->listCompletionSignoffs(projectId);
    },
    state::Lifetime::AutoDispose, QStringLiteral("projectCompletionSignoffsProvider")};

} // namespace pellorin
