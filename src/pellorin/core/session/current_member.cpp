/*
 * Finds the signed-in user's membership of the active workspace. The provider's build waits for
 * the workspace, a query narrowed to that workspace and user fetches the rows, and the best ranked
 * row is picked. The read can also be used without the provider, given a backend, a workspace id
 * and a time limit. In the build, a missing backend, workspace, user or usable row gives an empty
 * result, while a failed or late read throws.
 */
#include "core/session/current_member.h"

#include "async/timeout.h"
#include "state/settled_watch.h"
#include "core/session/access_tables.h"

#include <algorithm>

namespace pellorin {

namespace members {

int workspaceMemberPriority(const WorkspaceMember &member) {
    // Tested before the roles, so an inactive administrator ranks 10 and loses to an active member
    // ranked 3, yet is still picked when no other row is left.
    if (!member.isActive()) {
        return 10;
    }
    if (member.isCompanyAdmin()) {
        return 0;
    }
    if (member.canAllocateCompanyProjects()) {
        return 1;
    }
    if (member.isManager()) {
        return 2;
    }
    return 3;
}

std::optional<WorkspaceMember> pickCurrentMember(const QJsonArray &rows) {
    QList<WorkspaceMember> members;
    for (const QJsonValue &value : rows) {
        if (!value.isObject()) {
            continue;
        }
        const QJsonObject row = value.toObject();
        // Skipped before parsing, so a removed row with missing ids cannot throw and hide a good
        // one.
        if (isRemovedStatus(row.value(QLatin1String("status")))) {
            continue;
        }
        members.append(WorkspaceMember::fromJson(row));
    }
    if (members.isEmpty()) {
        return std::nullopt;
    }
    // The sort must be stable: with ranks 3, 1, 1 the earlier of the two rows ranked 1 wins, which
    // a plain sort would not promise.
    std::stable_sort(members.begin(), members.end(), [](const WorkspaceMember &a, const WorkspaceMember &b) {
        return workspaceMemberPriority(a) < workspaceMemberPriority(b);
    });
    return members.first();
}

} // namespace members

namespace {

QCoro::Task<std::optional<WorkspaceMember>> currentMemberRows(std::shared_ptr<AccountsBackend> backend,
                                                              QString workspaceId) {
    const auto user = backend->currentUser();
    if (!user) {
        co_return std::nullopt;
    }
    RowQuery query;
    query.table = accessTables::members;
    query.filters = {eqFilter("workspace_id", workspaceId), eqFilter("user_id", user->id)};
    query.orderBy = QStringLiteral("created_at");
    query.limit = 20;
    const QJsonArray rows = co_await backend->select(query);
    co_return members::pickCurrentMember(rows);
}

} // namespace

QCoro::Task<std::optional<WorkspaceMember>> readCurrentMember(std::shared_ptr<AccountsBackend> backend,
                                                              QString workspaceId, std::chrono::milliseconds limit) {
    // Both arguments move into the read's own coroutine, which keeps the backend alive even if the
    // time limit ends this caller first.
    auto read = currentMemberRows(std::move(backend), std::move(workspaceId));
    co_return co_await async::withTimeout(std::move(read), limit,
                                          QStringLiteral("Loading your team membership timed out."));
}

namespace detail {

QCoro::Task<std::optional<WorkspaceMember>> buildCurrentWorkspaceMember(state::Ref &ref) {
    const auto backend = ref.watch(accountsBackendProvider);
    membersChanged.watch(ref);
    // Watched once it has answered: its first answer would otherwise start this build again while
    // this one reads on, and the membership would be read twice.
    const std::optional<Workspace> workspace = co_await state::watchWhenSettled(ref, activeWorkspaceProvider);
    if (!workspace || !backend) {
        co_return std::nullopt;
    }
    co_return co_await readCurrentMember(backend, workspace->id, currentMemberReadLimit);
}

} // namespace detail

} // namespace pellorin
