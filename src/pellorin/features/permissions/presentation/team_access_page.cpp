/*
 * Shows and changes the team of the active workspace. Provider listeners store the latest
 * workspace, viewer, members and invitations in the page, and the render methods draw from those
 * stored values. render() shows either the gate (loading, an error or missing rights) or the body
 * with the invite form and the two lists. User actions run as detached coroutines that check the
 * rules, call the repository and report by a transient message. A coroutine can outlive the page,
 * so it must test a QPointer after a wait before touching a member.
 */
#include "features/permissions/presentation/team_access_page.h"
#include <QCoreApplication>
#include "model/members/data/permissions_logging.h"
#include "async/detach.h"

#include "backend/errors.h"
#include "core/errors/app_error.h"
#include "core/navigation/app_navigation.h"
#include "model/members/data/permissions_providers.h"
#include "features/permissions/presentation/invitations_panel.h"
#include "features/permissions/presentation/invite_panel.h"
#include "features/permissions/presentation/member_editor_dialog.h"
#include "features/permissions/presentation/members_panel.h"
#include "features/permissions/presentation/remove_member_dialog.h"
#include "features/permissions/presentation/team_panel_kit.h"
#include "shared/kit/provider_attachment.h"
#include "shared/kit/transient_message.h"
#include "shared/portal/desktop_portal_shell.h"
#include "shared/sync/background_sync.h"
#include "state/provider_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QUrl>
#include <QVBoxLayout>
#include "core/theme/metrics.h"

namespace pellorin::permissions {

using namespace detail;

namespace {

// Serves both as the route marked in the portal shell and as the path a manual refresh is compared
// with.
const QString kRoute = QStringLiteral("/team-access");

enum class Load { loading, failed, data };

// Data wins over a reload in flight (the page keeps what it showed); an error shows once the
// reload has ended.
template<typename T>
Load loadOf(const state::AsyncValue<T> &value) {
    // A value with an old error whose reload is still running counts as data; once that reload
    // ends with an error it counts as failed, even if an older value is still held. An error being
    // retried without any value counts as loading.
    if (value.hasError() && !value.isLoading()) {
        return Load::failed;
    }
    if (value.hasValue()) {
        return Load::data;
    }
    return Load::loading;
}

// Swaps what a holder shows.
void replaceContent(QWidget *holder, QWidget *content) {
    // The old content is detached at once because the page's accessors search the holder's direct
    // children and would otherwise still find it. Deletion waits for the event loop, since the
    // replacement may be triggered from a button inside that very content.
    for (QWidget *old : holder->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        old->hide();
        old->setParent(nullptr);
        old->deleteLater();
    }
    holder->layout()->addWidget(content);
}

// The layout is required: replaceContent() adds to holder->layout() without testing it.
QWidget *holderWidget() {
    auto *holder = new QWidget;
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(insets::flush);
    return holder;
}

// The words the failure being handled is shown in, for `change`: the backend's refusals by their
// code, anything else by its message.
QString failureText(TeamChange change) {
    // Rethrows the exception being handled in order to sort it by type. Call this from within a
    // catch block only; with no exception in flight, a bare throw ends the program through
    // std::terminate().
    try {
        throw;
    } catch (const backend::PostgrestError &refusal) {
        return teamChangeRefusal(change, refusal.code(), refusal.message());
    } catch (...) {
        return failureMessage(std::current_exception());
    }
}

} // namespace

TeamAccessPage::TeamAccessPage(QWidget *parent) : QWidget(parent) {
    auto *content = new QWidget;
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(insets::flush);
    m_gate = holderWidget();
    contentLayout->addWidget(m_gate);

    m_body = new QWidget;
    auto *body = new QVBoxLayout(m_body);
    body->setContentsMargins(insets::flush);
    body->setSpacing(space::groups);

    auto *overview = new QWidget;
    auto *overviewLayout = new QHBoxLayout(overview);
    overviewLayout->setContentsMargins(insets::flush);
    overviewLayout->addWidget(new PanelHeader(QStringLiteral("admin_panel_settings"),
                                              QStringLiteral("Contractor company admin area"),
                                              QStringLiteral("Use this for contractor users only. The private Pellorin "
                                                             "business admin portal stays separate.")),
                              1);
    // A starting text; render() replaces it with the viewer's own role before it shows the body.
    m_rolePill = new Pill(roles::label(CompanyRole::companyAdmin), QStringLiteral("accent"));
    overviewLayout->addWidget(m_rolePill, 0, Qt::AlignVCenter);
    body->addWidget(teamPanel(overview));

    m_invite = new InvitePanel;
    connect(m_invite, &InvitePanel::saveRequested, this,
            [this] { async::detach(createInvite(), QCoreApplication::instance(), lcPermissions); });
    body->addWidget(teamPanel(m_invite));
    m_membersHolder = holderWidget();
    body->addWidget(m_membersHolder);
    m_invitationsHolder = holderWidget();
    body->addWidget(m_invitationsHolder);
    body->addStretch();
    contentLayout->addWidget(m_body);

    DesktopPortalShell::Options options;
    options.title = QStringLiteral("Team Access");
    options.subtitle = QStringLiteral("Invite team members and manage their Pellorin roles.");
    options.currentRoute = kRoute;
    options.showProjectSidebar = false;
    m_shell = new DesktopPortalShell(options, content);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(insets::flush);
    layout->addWidget(m_shell);

    // Unsent invitation input holds background refreshes back, so a reload never wipes it.
    QPointer<TeamAccessPage> self(this);
    BackgroundSync::protect(this, [self] { return self && self->hasDraft(); });

    // The widgets must all exist by now, because attach() and render() use the holders, the pill
    // and the invite form. The render() after this block draws a first state even if no container
    // has been handed over yet.
    attachToProviderScope(this, [this](state::ProviderContainer &container) {
        attach(container);
        render();
    });
    render();
}

// Takes back the protection registered in the constructor under the same `this` key.
TeamAccessPage::~TeamAccessPage() { BackgroundSync::remove(this); }

void TeamAccessPage::attach(state::ProviderContainer &container) {
    m_container = &container;
    m_container->listen(
        activeWorkspaceProvider, this,
        [this](const state::AsyncValue<std::optional<Workspace>> &value) {
            m_workspace = value;
            // Runs before render() so that lists belonging to the previous workspace are dropped
            // before anything is drawn for the new one.
            followWorkspace();
            render();
        },
        true);
    m_container->listen(
        currentWorkspaceMemberProvider, this,
        [this](const state::AsyncValue<std::optional<WorkspaceMember>> &value) {
            m_viewer = value;
            render();
        },
        true);
    m_container->listen(manualRefreshPulseProvider, this, [this](const int &) { onManualRefresh(); });
}

// None stands for three cases alike: still loading, failed, or loaded without a workspace. The
// value is itself an optional, so both the pointer and the optional behind it are tested.
std::optional<QString> TeamAccessPage::workspaceId() const {
    const std::optional<Workspace> *workspace = m_workspace.valuePtr();
    if (loadOf(m_workspace) != Load::data || !workspace || !*workspace) {
        return std::nullopt;
    }
    return (*workspace)->id;
}

// Ties the two list subscriptions to the workspace id. A new value with the same id returns early,
// so a reload or a renamed workspace keeps its lists and subscriptions. Going from "a" to "b"
// closes both, empties the lists and listens for "b"; going from "a" to none stops after the
// emptying.
void TeamAccessPage::followWorkspace() {
    const std::optional<QString> id = workspaceId();
    if (id == m_followedWorkspace) {
        return;
    }
    m_followedWorkspace = id;
    m_membersSubscription.close();
    m_invitationsSubscription.close();
    m_members = {};
    m_invitations = {};
    if (!id || !m_container) {
        return;
    }
    m_membersSubscription = m_container->listen(
        workspaceMembersProvider(*id), this,
        [this](const state::AsyncValue<QList<WorkspaceMember>> &value) {
            m_members = value;
            renderMembers();
        },
        true);
    m_invitationsSubscription = m_container->listen(
        workspaceInvitationsProvider(*id), this,
        [this](const state::AsyncValue<QList<WorkspaceInvitation>> &value) {
            m_invitations = value;
            renderInvitations();
        },
        true);
}

void TeamAccessPage::onManualRefresh() {
    // Only the page on screen reloads for a refresh the user asked for.
    if (const AppNavigation *navigation = AppNavigation::current()) {
        // Only the path is compared, so "/team-access?tab=1" still counts as this page. Without a
        // current navigation object the refresh goes ahead.
        if (QUrl(navigation->location()).path() != kRoute) {
            return;
        }
    }
    const std::optional<QString> id = workspaceId();
    if (!id || !m_container) {
        return;
    }
    // The lists already on screen stay there during the reload, because loadOf() prefers a held
    // value to a running load. The workspace and the viewer are not invalidated here.
    m_container->invalidate(workspaceMembersProvider(*id));
    m_container->invalidate(workspaceInvitationsProvider(*id));
}

// Flattens two kinds of absence into one: no viewer value yet, and a value saying that there is no
// member record.
std::optional<WorkspaceMember> TeamAccessPage::currentViewer() const {
    const std::optional<WorkspaceMember> *viewer = m_viewer.valuePtr();
    return viewer ? *viewer : std::nullopt;
}

QList<WorkspaceMember> TeamAccessPage::shownMembers() const { return m_members.valueOr({}); }

// The checks run in order, and the first that fails supplies the gate: workspace state, a
// workspace being present, viewer state, then the right to manage. A null gate at the end means
// that all of them passed and the body may be shown.
void TeamAccessPage::render() {
    QWidget *gate = nullptr;
    switch (loadOf(m_workspace)) {
    case Load::loading: gate = new LoadingPanel; break;
    case Load::failed:
        gate = new MessagePanel(QStringLiteral("error_outline"), QStringLiteral("Team access could not load"),
                                m_workspace.errorMessage());
        break;
    case Load::data:
        if (!workspaceId()) {
            gate = new MessagePanel(QStringLiteral("business"), QStringLiteral("No company workspace found"),
                                    QStringLiteral("Create or join a company workspace first."));
            break;
        }
        switch (loadOf(m_viewer)) {
        case Load::loading: gate = new LoadingPanel; break;
        case Load::failed:
            gate = new MessagePanel(QStringLiteral("error_outline"), QStringLiteral("Permissions could not load"),
                                    m_viewer.errorMessage());
            break;
        case Load::data:
            if (!mayManageTeam(currentViewer())) {
                gate = new MessagePanel(QStringLiteral("lock"), QStringLiteral("Company admin access required"),
                                        QStringLiteral("Only company admins and approved managers can manage team "
                                                       "members."));
            }
            break;
        }
        break;
    }
    if (gate) {
        replaceContent(m_gate, gate);
        m_gate->show();
        m_body->hide();
        return;
    }
    // An empty widget takes the place of the last gate content, so an old loading panel or message
    // does not linger in the hidden holder.
    replaceContent(m_gate, new QWidget);
    m_gate->hide();
    const std::optional<WorkspaceMember> viewer = currentViewer();
    // The fallback role affects this label alone; the form's admin choice is set from
    // viewerIsAdmin(viewer) on the next line.
    m_rolePill->setText(roles::label(viewer ? viewer->companyRole : CompanyRole::companyAdmin));
    m_invite->setViewerIsAdmin(viewerIsAdmin(viewer));
    // Redrawn here even if the list is unchanged, because the enabled state of the row buttons
    // depends on the viewer.
    renderMembers();
    renderInvitations();
    m_body->show();
}

void TeamAccessPage::renderMembers() {
    QWidget *content = nullptr;
    switch (loadOf(m_members)) {
    case Load::loading: content = new LoadingPanel; break;
    case Load::failed:
        content = new MessagePanel(QStringLiteral("error_outline"), QStringLiteral("Members could not load"),
                                   m_members.errorMessage());
        break;
    case Load::data: {
        // The panel is deleted later than it is replaced and may briefly outlive the page, so its
        // callbacks hold a guarded pointer and do nothing once the page is gone.
        QPointer<TeamAccessPage> self(this);
        content = new MembersPanel(
            m_members.value(), currentViewer(),
            [self](const WorkspaceMember &member) {
                if (self) {
                    async::detach(self->editMember(member), QCoreApplication::instance(), lcPermissions);
                }
            },
            [self](const WorkspaceMember &member) {
                if (self) {
                    async::detach(self->removeMember(member), QCoreApplication::instance(), lcPermissions);
                }
            });
        break;
    }
    }
    replaceContent(m_membersHolder, content);
}

void TeamAccessPage::renderInvitations() {
    QWidget *content = nullptr;
    switch (loadOf(m_invitations)) {
    case Load::loading: content = new LoadingPanel; break;
    case Load::failed:
        content = new MessagePanel(QStringLiteral("error_outline"), QStringLiteral("Invitations could not load"),
                                   m_invitations.errorMessage());
        break;
    case Load::data: {
        QPointer<TeamAccessPage> self(this);
        content = new InvitationsPanel(m_invitations.value(), [self](const WorkspaceInvitation &invitation) {
            if (self) {
                async::detach(self->cancelInvite(invitation), QCoreApplication::instance(), lcPermissions);
            }
        });
        break;
    }
    }
    replaceContent(m_invitationsHolder, content);
}

// isHidden() tells whether the body itself was hidden. isVisible() would also be false while the
// page or one of its parents is not on screen.
bool TeamAccessPage::showsBody() const { return !m_body->isHidden(); }

bool TeamAccessPage::showsGateLoading() const {
    return !m_gate->isHidden() && m_gate->findChild<LoadingPanel *>(QString(), Qt::FindDirectChildrenOnly);
}

MessagePanel *TeamAccessPage::gateMessage() const {
    return m_gate->isHidden() ? nullptr : m_gate->findChild<MessagePanel *>(QString(), Qt::FindDirectChildrenOnly);
}

MembersPanel *TeamAccessPage::membersPanel() const {
    return m_membersHolder->findChild<MembersPanel *>(QString(), Qt::FindDirectChildrenOnly);
}

MessagePanel *TeamAccessPage::membersMessage() const {
    return m_membersHolder->findChild<MessagePanel *>(QString(), Qt::FindDirectChildrenOnly);
}

InvitationsPanel *TeamAccessPage::invitationsPanel() const {
    return m_invitationsHolder->findChild<InvitationsPanel *>(QString(), Qt::FindDirectChildrenOnly);
}

MessagePanel *TeamAccessPage::invitationsMessage() const {
    return m_invitationsHolder->findChild<MessagePanel *>(QString(), Qt::FindDirectChildrenOnly);
}

QString TeamAccessPage::overviewRoleLabel() const { return m_rolePill->text(); }

// A running send counts as a draft too, so background refreshes are held back until its outcome
// has been handled.
bool TeamAccessPage::hasDraft() const { return m_sending || m_invite->form().holdsDraft(); }

// Keeps the page's flag and the form's state in step; the page's own flag is what createInvite()
// and hasDraft() test.
void TeamAccessPage::setSending(bool sending) {
    m_sending = sending;
    m_invite->setSending(sending);
}

void TeamAccessPage::showMessage(const QString &text) {
    m_lastMessage = text;
    showTransientMessage(this, text);
}

// Checks the form locally, sends it, then reports the result. The form is read once before the
// wait, so what is checked is also what is sent.
QCoro::Task<> TeamAccessPage::createInvite() {
    if (m_sending) {
        co_return; // one invitation of the page in flight at a time
    }
    const std::optional<QString> workspace = workspaceId();
    if (!workspace || !m_container) {
        co_return;
    }
    const InviteForm form = m_invite->form();
    if (const auto refusal = inviteRefusal(form, viewerIsAdmin(currentViewer()))) {
        showMessage(*refusal);
        co_return;
    }
    const auto repository = m_container->read(permissionsRepositoryProvider);
    if (!repository) {
        showMessage(QString::fromLatin1(noBackendMessage));
        co_return;
    }
    QPointer<TeamAccessPage> guard(this);
    // Set before the first wait, so a second save request that arrives during the send finds
    // m_sending true and returns.
    setSending(true);
    members::InvitationDraft draft = invitationDraft(form, *workspace);
    std::optional<QString> failure;
    InvitationSendResult sent;
    try {
        sent = co_await repository->createWorkspaceInvitation(draft);
    } catch (...) {
        // The text is made inside the catch block, where failureText() can still rethrow the
        // exception, but it is shown further down, after the page is known to exist.
        failure = failureText(TeamChange::invite);
    }
    if (!guard) {
        co_return;
    }
    if (failure) {
        showMessage(*failure);
    } else {
        // The form is emptied on success only; after a failure the input stays for another try.
        m_invite->clearForm();
        showMessage(invitationSentMessage(sent.emailId));
    }
    // Reached after success and failure alike. The one return between setting the flag and this
    // line is taken when the page no longer exists.
    setSending(false);
}

// Waits for a repository call that has been made by the caller. An exception kept in the task
// comes out at the co_await, inside this try block. False means that the change failed and its
// message was shown, or that the page is gone; true means that the page still existed after the
// wait, which is why the callers show their success message without a further guard.
QCoro::Task<bool> TeamAccessPage::applyChange(TeamChange kind, QCoro::Task<> change) {
    QPointer<TeamAccessPage> guard(this);
    std::optional<QString> failure;
    try {
        co_await std::move(change);
    } catch (...) {
        failure = failureText(kind);
    }
    if (!guard) {
        co_return false;
    }
    if (failure) {
        showMessage(*failure);
        co_return false;
    }
    co_return true;
}

// Runs without asking for confirmation, and ends silently if there is no workspace or repository.
// The row on screen changes when the invitations provider delivers a new value.
QCoro::Task<> TeamAccessPage::cancelInvite(WorkspaceInvitation invitation) {
    const std::optional<QString> workspace = workspaceId();
    const auto repository = m_container ? m_container->read(permissionsRepositoryProvider) : nullptr;
    if (!workspace || !repository) {
        co_return;
    }
    QCoro::Task<> cancel = repository->cancelWorkspaceInvitation(invitation.id);
    QCoro::Task<bool> cancelled = applyChange(TeamChange::cancelInvitation, std::move(cancel));
    if (!co_await cancelled) {
        co_return;
    }
    showMessage(QStringLiteral("Invitation cancelled."));
}

// The member is taken by value: the row's callback owns the original, and a redraw of the list
// during a wait may destroy it. The removal rules are checked before the dialog opens, so the user
// is not asked to confirm something that would be refused.
QCoro::Task<> TeamAccessPage::removeMember(WorkspaceMember member) {
    const std::optional<QString> workspace = workspaceId();
    if (!workspace || !m_container) {
        co_return;
    }
    if (const auto refusal = removalRefusal(currentViewer(), member, shownMembers())) {
        showMessage(*refusal);
        co_return;
    }
    QPointer<TeamAccessPage> guard(this);
    const bool confirmed = co_await confirmRemoveMember(this, member);
    // The page may have been destroyed while the dialog was open, so the guard is tested before
    // m_container is read.
    if (!guard || !confirmed) {
        co_return;
    }
    const auto repository = m_container->read(permissionsRepositoryProvider);
    if (!repository) {
        showMessage(QString::fromLatin1(noBackendMessage));
        co_return;
    }
    // Uses the workspace id read before the dialog, the one the member was listed under, even if
    // another workspace has become active since.
    QCoro::Task<> removal = repository->removeWorkspaceMember(member.id, *workspace);
    QCoro::Task<bool> removed = applyChange(TeamChange::removeMember, std::move(removal));
    if (!co_await removed) {
        co_return;
    }
    showMessage(QStringLiteral("Team member removed and project access revoked."));
}

// Rules are checked twice: before the editor for whether this member may be edited at all, and
// afterwards for the values chosen, which are not known earlier. Both checks use the viewer read
// at the start, the same one the editor was opened with.
QCoro::Task<> TeamAccessPage::editMember(WorkspaceMember member) {
    const std::optional<QString> workspace = workspaceId();
    if (!workspace || !m_container) {
        co_return;
    }
    const std::optional<WorkspaceMember> viewer = currentViewer();
    if (const auto refusal = editRefusalBeforeEditor(viewer, member)) {
        showMessage(*refusal);
        co_return;
    }
    QPointer<TeamAccessPage> guard(this);
    const std::optional<MemberEditResult> result = co_await showMemberEditor(this, member, viewer);
    // A cancelled editor gives no result and ends the edit without a message.
    if (!guard || !result) {
        co_return;
    }
    if (const auto refusal = editRefusalAfterEditor(viewer, *result)) {
        showMessage(*refusal);
        co_return;
    }
    const auto repository = m_container->read(permissionsRepositoryProvider);
    if (!repository) {
        showMessage(QString::fromLatin1(noBackendMessage));
        co_return;
    }
    // The member list is read after the editor has closed, so the plan is based on the members
    // known at that moment and not on those from when the editor opened.
    const MemberEditPlan plan = memberEditPlan(*workspace, member, *result, shownMembers());
    members::MemberEdit edit = plan.edit;
    QCoro::Task<> update = repository->updateWorkspaceMember(edit);
    QCoro::Task<bool> updated = applyChange(TeamChange::editMember, std::move(update));
    if (!co_await updated) {
        co_return;
    }
    // The plan's keptAdmin flag selects the wording, so the message reflects what the plan decided
    // and not just what was entered.
    showMessage(memberUpdatedMessage(plan.keptAdmin));
}

} // namespace pellorin::permissions
