/*
 * Gathers what the workforce view needs and passes it to mobileWorkforceData. The provider binds
 * each storage to a small coroutine, giving plain functions that take only an id.
 * loadMobileProgrammeWorkforce reads the project first, because its workspace decides the other
 * loads. The team sheet and cover are required, while leave and members may fall back to empty.
 * The labour model is bound here too but is not part of that load.
 */
#include "features/site/data/site_workforce_providers.h"

#include "async/timeout.h"
#include "features/site/data/site_logging.h"
#include "model/labour/data/project_labour_model_provider.h"
#include "model/members/data/permissions_providers.h"
#include "model/programme/data/master_programme_data_providers.h"
#include "model/programme/data/team_sheet_providers.h"
#include "model/projects/data/projects_providers.h"

#include <functional>

namespace pellorin::site {

namespace workforce_providers {
namespace {

// A missing repository is reported when the project is read, not when the sources are built, so
// the provider itself still gives a value.
QCoro::Task<Project> project(std::shared_ptr<ProjectsRepository> repository, QString projectId) {
    if (!repository) {
        throw AppError(QString::fromLatin1(noBackendMessage));
    }
    co_return co_await repository->getProject(projectId);
}

QCoro::Task<TeamSheetWorkspaceState> teamSheet(std::shared_ptr<TeamSheetStorage> storage, QString workspaceId) {
    co_return co_await storage->loadTeamSheetWorkspaceState(workspaceId);
}

QCoro::Task<SiteManagerCoverMap> cover(std::shared_ptr<SiteManagerCoverStorage> storage, QString workspaceId) {
    co_return co_await storage->loadSiteManagerCoverPeriods(workspaceId);
}

QCoro::Task<QList<ResourceLeavePeriod>> leave(std::shared_ptr<ResourceLeaveStorage> storage, QString workspaceId) {
    co_return co_await storage->loadResourceLeavePeriods(workspaceId);
}

QCoro::Task<QList<WorkspaceMember>> members(std::shared_ptr<PermissionsRepository> repository, QString workspaceId) {
    if (!repository) {
        throw AppError(QString::fromLatin1(noBackendMessage));
    }
    co_return co_await repository->listWorkspaceMembers(workspaceId);
}

QCoro::Task<ProjectLabourModel> labourModel(std::shared_ptr<ProjectLabourModelStorage> storage, QString projectId) {
    co_return co_await storage->loadProjectLabourModel(projectId);
}

// A side load that counts as none when it is slow (or, for `anyFailure`,
// fails).
template<typename T>
QCoro::Task<T> within(QCoro::Task<T> task, std::chrono::milliseconds limit, bool anyFailure, const char *what) {
    // The result type must be default-constructible, as an empty T stands for "none". A timeout
    // gives that whatever anyFailure says, so its handler has to come before the general one,
    // which may rethrow.
    try {
        co_return co_await async::withTimeout(std::move(task), limit, QString::fromLatin1(what));
    } catch (const async::TimeoutError &) {
        qCWarning(lcSite) << "The workforce view's" << what << "took too long; none are shown";
        co_return T();
    } catch (const std::exception &error) {
        if (!anyFailure) {
            throw;
        }
        qCWarning(lcSite) << "The workforce view's" << what << "could not be read:" << error.what();
        co_return T();
    }
}

} // namespace
} // namespace workforce_providers

const state::Provider<std::shared_ptr<const MobileWorkforceSources>> mobileWorkforceSourcesProvider{
    [](state::Ref &ref) -> std::shared_ptr<const MobileWorkforceSources> {
        auto sources = std::make_shared<MobileWorkforceSources>();
        // Each bound function keeps its storage alive through the shared pointer. Because the
        // storages are watched, replacing one builds a new set of sources, while a load already
        // running keeps the old set it holds.
        sources->project = std::bind_front(workforce_providers::project, ref.watch(projectsRepositoryProvider));
        sources->teamSheet = std::bind_front(workforce_providers::teamSheet, ref.watch(teamSheetStorageProvider));
        sources->cover = std::bind_front(workforce_providers::cover, ref.watch(siteManagerCoverStorageProvider));
        sources->leave = std::bind_front(workforce_providers::leave, ref.watch(resourceLeaveStorageProvider));
        sources->members = std::bind_front(workforce_providers::members, ref.watch(permissionsRepositoryProvider));
        sources->labourModel =
            std::bind_front(workforce_providers::labourModel, ref.watch(projectLabourModelStorageProvider));
        return sources;
    },
    state::Lifetime::KeepAlive, QStringLiteral("mobileWorkforceSourcesProvider")};

QCoro::Task<site::MobileWorkforceData>
loadMobileProgrammeWorkforce(std::shared_ptr<const MobileWorkforceSources> sources, QString projectId,
                             std::optional<QString> workspaceId) {
    const Project project = co_await sources->project(projectId);
    // The project's own workspace wins unless it is missing or blank. With a project workspace of
    // "  " and a passed id of " w1 ", the loads use "w1"; with both blank the result is an empty
    // string.
    const QString workspace = project.workspaceId.value_or(QString()).trimmed().isEmpty()
                                  ? workspaceId.value_or(QString()).trimmed()
                                  : project.workspaceId->trimmed();
    // Without a workspace this stays at its defaults, and the view's data is built from the
    // project alone.
    site::MobileWorkforceSourcesData loaded;
    if (!workspace.isEmpty()) {
        // Started together, awaited in turn.
        QCoro::Task<TeamSheetWorkspaceState> teamSheet = sources->teamSheet(workspace);
        QCoro::Task<SiteManagerCoverMap> cover = sources->cover(workspace);
        // The limit covers each side load on its own, so a slow leave read does not use up the
        // time of the members read. A leave read that fails for a reason other than time still
        // fails the whole load.
        QCoro::Task<QList<ResourceLeavePeriod>> leave =
            workforce_providers::within(sources->leave(workspace), sources->sideLimit, false, "leave periods");
        QCoro::Task<QList<WorkspaceMember>> members =
            workforce_providers::within(sources->members(workspace), sources->sideLimit, true, "workspace members");
        // A failed team sheet or cover read leaves through these awaits and fails the load;
        // neither has a time limit here.
        loaded.teamSheet = co_await std::move(teamSheet);
        loaded.coverByProject = co_await std::move(cover);
        loaded.leave = co_await std::move(leave);
        loaded.members = co_await std::move(members);
    }
    // Today's date comes from the sources' clock, so a replaced clock also fixes the day the data
    // is worked out for.
    co_return site::mobileWorkforceData(project, projectId, loaded, sources->now().date());
}

} // namespace pellorin::site
