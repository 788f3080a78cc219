#pragma once

#include "core/backend/accounts_backend.h"
#include "core/session/access_records.h"
#include "core/session/active_workspace.h"
#include "state/change_notice.h"
#include "state/future_provider.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>

#include <chrono>
#include <optional>

namespace pellorin {

namespace members {

// Smaller first: inactive 10, company administrator 0, project allocator 1, manager 2, others 3.
int workspaceMemberPriority(const WorkspaceMember &member);

// The signed-in user's membership among their rows of one workspace (newest first): removed rows
// are skipped, the best priority wins and equal priorities keep the newest.
std::optional<WorkspaceMember> pickCurrentMember(const QJsonArray &rows);

} // namespace members

// The signed-in user's membership of `workspaceId`, or none when signed out or not a member.
// Throws the backend's error, or AppError when it takes longer than `limit`.
QCoro::Task<std::optional<WorkspaceMember>> readCurrentMember(std::shared_ptr<AccountsBackend> backend,
                                                              QString workspaceId, std::chrono::milliseconds limit);

inline constexpr std::chrono::milliseconds currentMemberReadLimit{10000};

// Told by the stores that write who belongs to a workspace and what they may reach (members,
// invitations, project assignments); their readers watch it, this one among them (a member may edit
// themselves).
inline const state::ChangeNotice membersChanged{QStringLiteral("membersChanged")};

namespace detail {
// The build of currentWorkspaceMemberProvider (kept out of this header, which every tier includes).
QCoro::Task<std::optional<WorkspaceMember>> buildCurrentWorkspaceMember(state::Ref &ref);
} // namespace detail

// The signed-in user's membership of the active workspace, or none. Read once the workspace has
// answered, and again when it changes or a member is written.
inline const state::FutureProvider<std::optional<WorkspaceMember>> currentWorkspaceMemberProvider{
    [](state::Ref &ref) { return detail::buildCurrentWorkspaceMember(ref); }, state::Lifetime::AutoDispose,
    QStringLiteral("currentWorkspaceMemberProvider")};

} // namespace pellorin
