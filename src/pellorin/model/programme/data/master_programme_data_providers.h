#pragma once

#include "core/session/active_workspace.h"
#include "core/errors/app_error.h"
#include "core/session/backend_client_provider.h"
#include "model/programme/data/master_programme_resource_repository.h"
#include "model/programme/data/master_programme_team_repository.h"
#include "model/programme/data/resource_leave_storage_shared.h"
#include "model/programme/data/resource_plan_remote.h"
#include "model/programme/data/site_manager_cover_storage_shared.h"
#include "model/projects/data/projects_providers.h"
#include "state/change_notice.h"
#include "state/future_provider.h"
#include "state/provider.h"

#include <memory>

namespace pellorin {

// The company master programme's stores and repository over the app's backend client (bound in
// the composition root). Without a client the stores read their local copies and their saves fail
// once the local copy is written.

// Told by the resource plan's stores (annual leave, site-manager cover, tentative managers, the
// company's resource columns) after each write; their readers watch it.
inline const state::ChangeNotice resourcePlanChanged{QStringLiteral("resourcePlanChanged")};

inline const state::Provider<std::shared_ptr<ResourcePlanRemote>> resourcePlanRemoteProvider{
    [](state::Ref &ref) -> std::shared_ptr<ResourcePlanRemote> {
        backend::BackendClient *client = ref.watch(backendClientProvider);
        if (!client) {
            return nullptr;
        }
        return std::make_shared<ClientResourcePlanRemote>(*client);
    },
    state::Lifetime::KeepAlive, QStringLiteral("resourcePlanRemoteProvider")};

inline const state::Provider<std::shared_ptr<ResourceLeaveStorage>> resourceLeaveStorageProvider{
    [](state::Ref &ref) {
        return std::make_shared<ResourceLeaveStorage>(ref.watch(resourcePlanRemoteProvider), std::chrono::seconds(5),
                                                      resourcePlanChanged.notifier(ref));
    },
    state::Lifetime::KeepAlive, QStringLiteral("resourceLeaveStorageProvider")};

inline const state::Provider<std::shared_ptr<SiteManagerCoverStorage>> siteManagerCoverStorageProvider{
    [](state::Ref &ref) {
        return std::make_shared<SiteManagerCoverStorage>(ref.watch(resourcePlanRemoteProvider), std::chrono::seconds(5),
                                                         resourcePlanChanged.notifier(ref));
    },
    state::Lifetime::KeepAlive, QStringLiteral("siteManagerCoverStorageProvider")};

inline const state::Provider<std::shared_ptr<MasterProgrammeResourceRepository>>
    masterProgrammeResourceRepositoryProvider{
        [](state::Ref &ref) -> std::shared_ptr<MasterProgrammeResourceRepository> {
            backend::BackendClient *client = ref.watch(backendClientProvider);
            if (!client) {
                return nullptr;
            }
            return std::make_shared<MasterProgrammeResourceRepository>(
                std::make_shared<ClientMasterProgrammeResourceRemote>(*client), resourcePlanChanged.notifier(ref));
        },
        state::Lifetime::KeepAlive, QStringLiteral("masterProgrammeResourceRepositoryProvider")};

// The delivery-team writes over the accounts backend; it fails clearly without one.
inline const state::Provider<std::shared_ptr<MasterProgrammeTeamRepository>> masterProgrammeTeamRepositoryProvider{
    [](state::Ref &ref) {
        return std::make_shared<MasterProgrammeTeamRepository>(
            ref.watch(accountsBackendProvider), projectsChanged.notifier(ref), membersChanged.notifier(ref));
    },
    state::Lifetime::KeepAlive, QStringLiteral("masterProgrammeTeamRepositoryProvider")};

// The active workspace's annual leave; none without a workspace. Read again after a save (the store
// tells it) or a manual refresh.
inline const state::FutureProvider<QList<ResourceLeavePeriod>> companyResourceLeaveProvider{
    [](state::Ref &ref) -> QCoro::Task<QList<ResourceLeavePeriod>> {
        resourcePlanChanged.watch(ref);
        const auto storage = ref.watch(resourceLeaveStorageProvider);
        const state::FutureProvider<std::optional<Workspace>> active = activeWorkspaceProvider;
        const std::optional<Workspace> workspace = co_await ref.watchFuture(active);
        if (!workspace) {
            co_return QList<ResourceLeavePeriod>();
        }
        co_return co_await storage->loadResourceLeavePeriods(workspace->id);
    },
    state::Lifetime::AutoDispose, QStringLiteral("companyResourceLeaveProvider")};

// The active workspace's custom resource columns and values; the empty data without a workspace.
// A backend failure ends the provider in its error.
inline const state::FutureProvider<MasterProgrammeResourceData> masterProgrammeResourceDataProvider{
    [](state::Ref &ref) -> QCoro::Task<MasterProgrammeResourceData> {
        resourcePlanChanged.watch(ref);
        const auto repository = ref.watch(masterProgrammeResourceRepositoryProvider);
        const state::FutureProvider<std::optional<Workspace>> active = activeWorkspaceProvider;
        const std::optional<Workspace> workspace = co_await ref.watchFuture(active);
        if (!workspace) {
            co_return MasterProgrammeResourceData();
        }
        if (!repository) {
            throw AppError(QString::fromLatin1(noBackendMessage));
        }
        co_return co_await repository->load(workspace->id);
    },
    state::Lifetime::AutoDispose, QStringLiteral("masterProgrammeResourceDataProvider")};

} // namespace pellorin
