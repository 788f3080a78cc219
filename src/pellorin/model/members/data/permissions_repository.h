#pragma once

#include "core/backend/accounts_backend.h"
#include "core/session/access_records.h"
#include "model/members/domain/member_rules.h"

#include <QUrl>

#include <chrono>
#include <memory>

namespace pellorin {

struct InvitationSendResult {
    std::optional<QString> emailId;
};

// Every backend read and write about who belongs to a workspace and what they may reach. Each write
// that succeeds (an assignment, a member, an invitation) tells the members' readers (`changes`).
//
// Keep it in a shared_ptr: calls keep the repository alive until they end.
class PermissionsRepository : public std::enable_shared_from_this<PermissionsRepository> {
public:
    static constexpr std::chrono::milliseconds currentMemberLimit{10000};
    // How long each write may take.
    static constexpr std::chrono::milliseconds writeLimit{12000};

    // `inviteRedirectSetting` is the build-time invitation redirect (blank by default);
    // `baseAddress` is the address the application was started from.
    PermissionsRepository(std::shared_ptr<AccountsBackend> backend, QString inviteRedirectSetting = {},
                          QUrl baseAddress = {}, std::chrono::milliseconds limit = currentMemberLimit,
                          state::ChangeNotifier changes = {});

    QCoro::Task<std::optional<WorkspaceMember>> currentMember(QString workspaceId);
    QCoro::Task<QList<WorkspaceMember>> listWorkspaceMembers(QString workspaceId);
    QCoro::Task<QList<ProjectAssignment>> listWorkspaceProjectAssignments(QString workspaceId);
    QCoro::Task<QList<ProjectAssignment>> listProjectAssignments(QString projectId);
    QCoro::Task<QList<ProjectAssignment>> listVisibleProjectAssignmentsForMember(QString memberId, QString userId,
                                                                                 QString workspaceId);
    QCoro::Task<ProjectAssignment> saveProjectAssignment(members::AssignmentDraft draft);
    QCoro::Task<> revokeProjectAssignment(QString assignmentId);
    QCoro::Task<> recordProjectAssignmentAudit(members::AssignmentAudit audit);
    // The login e-mail through the server-side function, then the member's row and its contact
    // copies on the company's projects in one database procedure.
    QCoro::Task<> updateWorkspaceMember(members::MemberEdit edit);
    // Revokes the member's project access and removes the membership in one database procedure.
    QCoro::Task<> removeWorkspaceMember(QString memberId, QString workspaceId);
    QCoro::Task<QList<WorkspaceInvitation>> listWorkspaceInvitations(QString workspaceId);
    QCoro::Task<> cancelWorkspaceInvitation(QString invitationId);
    QCoro::Task<InvitationSendResult> createWorkspaceInvitation(members::InvitationDraft draft);

    QString inviteRedirectUrl() const;

private:
    QCoro::Task<QHash<QString, QJsonObject>> profilesForMembers(QStringList userIds);
    QCoro::Task<> saveMember(members::MemberEdit edit);
    QCoro::Task<InvitationSendResult> sendInvitation(members::InvitationDraft draft);

    std::shared_ptr<AccountsBackend> m_backend;
    QString m_inviteRedirectSetting;
    QUrl m_baseAddress;
    std::chrono::milliseconds m_limit;
    state::ChangeNotifier m_changes;
};

} // namespace pellorin
