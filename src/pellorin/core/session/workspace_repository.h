#pragma once

#include "core/backend/accounts_backend.h"
#include "core/session/workspace.h"

#include <chrono>
#include <memory>

namespace pellorin {

// Chooses the workspace the application works in and answers the platform-administrator test.
//
// Keep it in a shared_ptr: calls keep the repository alive until they end.
class WorkspaceRepository : public std::enable_shared_from_this<WorkspaceRepository> {
public:
    static constexpr std::chrono::milliseconds defaultLimit{10000};

    explicit WorkspaceRepository(std::shared_ptr<AccountsBackend> backend,
                                 std::chrono::milliseconds limit = defaultLimit);

    // The signed-in user's active workspace by membership, or none; within the time limit.
    QCoro::Task<std::optional<Workspace>> activeWorkspace();
    // The workspace row with that id (all columns); fails when there is none or on time-out.
    QCoro::Task<Workspace> workspaceById(QString id);
    // False without a session, on any error and on time-out.
    QCoro::Task<bool> isPlatformAdmin();
    // What the active workspace is: the supported customer workspace for a platform administrator,
    // else the choice by membership.
    QCoro::Task<std::optional<Workspace>> resolveActiveWorkspace(std::optional<QString> supportWorkspaceId);

private:
    QCoro::Task<std::optional<Workspace>> chooseActiveWorkspace();
    QCoro::Task<Workspace> workspaceRow(QString id, QString columns);
    QCoro::Task<> ensureSelfServeCompanyAdminAccess(QString workspaceId);

    std::shared_ptr<AccountsBackend> m_backend;
    std::chrono::milliseconds m_limit;
};

} // namespace pellorin
