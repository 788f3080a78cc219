#pragma once

#include "core/ports/port.h"
#include "core/session/active_workspace.h"
#include "core/session/auth_state.h"
#include "core/session/current_member.h"
#include "model/members/data/permissions_providers.h"
#include "model/programme/data/company_programme_rows_loader.h"
#include "model/projects/data/projects_providers.h"
#include "state/future_provider.h"
#include "state/provider.h"

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace pellorin {

// The last progress report of each project (the report documents', bound in the composition root).
// Never fails: what cannot be read is left out.
struct MasterProgrammeReportReader {
    std::function<QCoro::Task<QHash<QString, MasterProgrammeReportSnapshot>>(QStringList projectIds)> load;
};
inline const Port<MasterProgrammeReportReader> masterProgrammeReportReaderPort =
    declarePort<MasterProgrammeReportReader>("masterProgrammeReportReaderPort");

// Every reader of the company's programme rows but the projects, over the container's stores,
// repositories and ports.
CompanyProgrammeSources companyProgrammeSources(state::Ref &ref);
// The workspace's projects as the register limits them for `member`; without a backend it fails.
std::function<QCoro::Task<QList<Project>>(QString workspaceId)>
visibleProjectsReader(std::shared_ptr<ProjectsRepository> projects, std::shared_ptr<PermissionsRepository> permissions,
                      std::optional<WorkspaceMember> member, std::optional<QString> userId);

namespace programmerowsdetail {
enum class RowsKind { masterProgramme, teamPlan };

inline QCoro::Task<QList<MasterProgrammeProjectRow>> companyRows(state::Ref &ref, RowsKind kind) {
    CompanyProgrammeSources sources = companyProgrammeSources(ref); // watches what the rows read
    projectsChanged.watch(ref);
    const auto projects = ref.watch(projectsRepositoryProvider);
    const auto permissions = ref.watch(permissionsRepositoryProvider);
    const auto userId = ref.watch(signedInUserIdProvider);
    const state::FutureProvider<std::optional<Workspace>> active = activeWorkspaceProvider;
    const std::optional<Workspace> workspace = co_await ref.watchFuture(active);
    if (!workspace) {
        co_return QList<MasterProgrammeProjectRow>();
    }
    const state::FutureProvider<std::optional<WorkspaceMember>> current = currentWorkspaceMemberProvider;
    const std::optional<WorkspaceMember> member = co_await ref.watchFuture(current);
    sources.projects = visibleProjectsReader(projects, permissions, member, userId);
    const QDateTime now = QDateTime::currentDateTime();
    if (kind == RowsKind::teamPlan) {
        auto load = loadCompanyTeamPlanRows(std::move(sources), workspace->id, now);
        co_return co_await std::move(load);
    }
    auto load = loadCompanyMasterProgrammeRows(std::move(sources), workspace->id, now);
    co_return co_await std::move(load);
}
} // namespace programmerowsdetail

// The company master programme's rows (also the resource plan's) of the active workspace; none
// without a workspace. A failed project list ends it in that error. Read again after a write to
// anything the rows are made of (the stores tell it), and when a screen refreshes by hand.
inline const state::FutureProvider<QList<MasterProgrammeProjectRow>> companyMasterProgrammeProvider{
    [](state::Ref &ref) {
        return programmerowsdetail::companyRows(ref, programmerowsdetail::RowsKind::masterProgramme);
    },
    state::Lifetime::AutoDispose, QStringLiteral("companyMasterProgrammeProvider")};

// The rows the team sheet plans against, with the defects windows of defects-period projects.
inline const state::FutureProvider<QList<MasterProgrammeProjectRow>> companyTeamPlanProjectsProvider{
    [](state::Ref &ref) { return programmerowsdetail::companyRows(ref, programmerowsdetail::RowsKind::teamPlan); },
    state::Lifetime::AutoDispose, QStringLiteral("companyTeamPlanProjectsProvider")};

} // namespace pellorin
