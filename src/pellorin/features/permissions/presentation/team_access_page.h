#pragma once

#include "features/permissions/domain/team_rules.h"
#include "core/session/workspace.h"
#include "state/async_value.h"
#include "state/subscription.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>

class QLabel;

namespace pellorin {
class DesktopPortalShell;
} // namespace pellorin

namespace pellorin::state {
class ProviderContainer;
}

namespace pellorin::permissions {

namespace detail {
class InvitationsPanel;
class InvitePanel;
class MembersPanel;
class MessagePanel;
} // namespace detail

// Where a company administrator or an approved manager runs the company team: invitations, the
// member list with its editor and removal, and the invitations sent.
class TeamAccessPage : public QWidget {
    Q_OBJECT

public:
    explicit TeamAccessPage(QWidget *parent = nullptr);
    ~TeamAccessPage() override;

    // What the page and its parts currently show (read by tests and by nothing else).
    DesktopPortalShell *shell() const { return m_shell; }
    bool showsBody() const;
    bool showsGateLoading() const;
    permissions::detail::MessagePanel *gateMessage() const;
    permissions::detail::InvitePanel *invitePanel() const { return m_invite; }
    permissions::detail::MembersPanel *membersPanel() const;
    permissions::detail::MessagePanel *membersMessage() const;
    permissions::detail::InvitationsPanel *invitationsPanel() const;
    permissions::detail::MessagePanel *invitationsMessage() const;
    QString overviewRoleLabel() const;
    std::optional<QString> lastMessage() const { return m_lastMessage; }
    bool isSending() const { return m_sending; }
    // Unsaved invitation input (or a send in flight): background refreshes wait while it holds.
    bool hasDraft() const;

    // The page's actions; each reports its outcome as a transient message.
    QCoro::Task<> createInvite();
    QCoro::Task<> cancelInvite(WorkspaceInvitation invitation);
    QCoro::Task<> editMember(WorkspaceMember member);
    QCoro::Task<> removeMember(WorkspaceMember member);

private:
    void attach(state::ProviderContainer &container);
    void followWorkspace();
    void onManualRefresh();
    void render();
    void renderMembers();
    void renderInvitations();
    void setSending(bool sending);
    void showMessage(const QString &text);
    // Awaits a change of the team; a failure shows its message in the page's words. True only when
    // the change was made and the page is still shown.
    QCoro::Task<bool> applyChange(permissions::detail::TeamChange kind, QCoro::Task<> change);
    std::optional<QString> workspaceId() const;
    std::optional<WorkspaceMember> currentViewer() const;
    QList<WorkspaceMember> shownMembers() const;

    state::ProviderContainer *m_container = nullptr;
    state::AsyncValue<std::optional<Workspace>> m_workspace;
    state::AsyncValue<std::optional<WorkspaceMember>> m_viewer;
    state::AsyncValue<QList<WorkspaceMember>> m_members;
    state::AsyncValue<QList<WorkspaceInvitation>> m_invitations;
    std::optional<QString> m_followedWorkspace;
    state::Subscription m_membersSubscription;
    state::Subscription m_invitationsSubscription;
    bool m_sending = false;
    std::optional<QString> m_lastMessage;

    DesktopPortalShell *m_shell = nullptr;
    QWidget *m_gate = nullptr;
    QWidget *m_body = nullptr;
    QLabel *m_rolePill = nullptr;
    permissions::detail::InvitePanel *m_invite = nullptr;
    QWidget *m_membersHolder = nullptr;
    QWidget *m_invitationsHolder = nullptr;
};

} // namespace pellorin::permissions
