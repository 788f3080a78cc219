#pragma once

#include "core/session/active_workspace.h"
#include "model/members/data/permissions_providers.h"
#include "model/programme/data/programme_logging.h"
#include "model/programme/data/team_sheet_providers.h"
#include "model/programme/domain/company_staff.h"

#include <QCoroTask>

namespace pellorin {

namespace staffdetail {
// The workspace's members; a failed read lists nobody rather than failing the pickers.
inline QCoro::Task<QList<WorkspaceMember>> membersOrNone(std::shared_ptr<PermissionsRepository> repository,
                                                         QString workspaceId) {
    if (!repository) {
        co_return QList<WorkspaceMember>();
    }
    try {
        co_return co_await repository->listWorkspaceMembers(workspaceId);
    } catch (const std::exception &error) {
        qCInfo(lcProgramme) << "staff list without members:" << error.what();
    }
    co_return QList<WorkspaceMember>();
}
} // namespace staffdetail

// The people the staff, manager and cover pickers offer in the active workspace; none without a
// workspace. Members and the team sheet's people are read side by side, and again after a write to
// either.
inline const state::FutureProvider<QList<WorkspaceMember>> companyStaffMembersProvider{
    [](state::Ref &ref) -> QCoro::Task<QList<WorkspaceMember>> {
        membersChanged.watch(ref);
        teamPlanChanged.watch(ref);
        const auto repository = ref.watch(permissionsRepositoryProvider);
        const auto storage = ref.watch(teamSheetStorageProvider);
        const state::FutureProvider<std::optional<Workspace>> active = activeWorkspaceProvider;
        const std::optional<Workspace> workspace = co_await ref.watchFuture(active);
        if (!workspace) {
            co_return QList<WorkspaceMember>();
        }
        auto members = staffdetail::membersOrNone(repository, workspace->id);
        auto operatives = storage->loadTeamSheetOperatives(workspace->id);
        const QList<WorkspaceMember> memberList = co_await std::move(members);
        const QList<TeamSheetOperative> operativeList = co_await std::move(operatives);
        co_return companyStaffMembers(memberList, operativeList, workspace->id);
    },
    state::Lifetime::AutoDispose, QStringLiteral("companyStaffMembersProvider")};

} // namespace pellorin
