#pragma once

#include "core/session/access_records.h"
#include "model/members/domain/member_rules.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <set>

// The rules of the team access page: project functions, the job titles and access roles they give,
// what an invitation needs, who may edit or remove whom, and the words a failure is shown in.
// Everything here is pure; the page applies it twice, in its controls and in its actions.
namespace pellorin::permissions::detail {

// What a person does on projects, in the order the page lists them.
enum class TeamSpecialism { preconstruction, seniorManager, projectManager, quantitySurveyor, estimator, siteManager };
using TeamSpecialisms = std::set<TeamSpecialism>; // ordered as the enumeration

const QList<TeamSpecialism> &allSpecialisms();
QString label(TeamSpecialism specialism);
// The name of the material symbol a function is shown with.
QString symbol(TeamSpecialism specialism);

// The typed title cleaned of every function label, followed by the ticked functions' labels.
QString jobTitleWithSpecialisms(const QString &jobTitle, const TeamSpecialisms &functions);
// The access role the ticked functions give; the company role decides when none of them does.
AccessRole accessRoleForSpecialisms(CompanyRole companyRole, const TeamSpecialisms &functions);
// The functions a member already performs, read from the access role and the job title.
TeamSpecialisms memberSpecialisms(const WorkspaceMember &member);

// The changes the page makes, each with its own words for a refusal.
enum class TeamChange { invite, cancelInvitation, editMember, removeMember };

// The text shown when the backend refuses `change` with the error `code` (its SQLSTATE) and
// `message`: a unique violation is a pending invitation when inviting and a login address in use
// when editing; a refused permission reads the same for every change; a missing member name column
// asks for the database update; the backend's own refusals (P0001, check violations, ...) keep their
// message.
QString teamChangeRefusal(TeamChange change, const QString &code, const QString &message);

// Who may open the page: company administrators and managers.
bool mayManageTeam(const std::optional<WorkspaceMember> &viewer);
bool viewerIsAdmin(const std::optional<WorkspaceMember> &viewer);
// Active company administrators among `members`.
int activeAdminCount(const QList<WorkspaceMember> &members);

// The controls' side of the rules: Edit and Remove on a member row.
bool canEditMember(const std::optional<WorkspaceMember> &viewer, const WorkspaceMember &member);
bool canRemoveMember(const std::optional<WorkspaceMember> &viewer, const WorkspaceMember &member);

// The actions' side: the first reason a removal is refused, none when it may go ahead.
std::optional<QString> removalRefusal(const std::optional<WorkspaceMember> &viewer, const WorkspaceMember &member,
                                      const QList<WorkspaceMember> &members);

// The invitation form's contents.
struct InviteForm {
    QString email;
    QString name;
    QString phone;
    QString jobTitle;
    CompanyRole companyRole = CompanyRole::user;
    TeamSpecialisms functions;

    bool holdsDraft() const;
};
// The first reason the form may not be sent, none when it may.
std::optional<QString> inviteRefusal(const InviteForm &form, bool viewerIsAdmin);
members::InvitationDraft invitationDraft(const InviteForm &form, const QString &workspaceId);
QString invitationSentMessage(const std::optional<QString> &emailId);

// Invitations the page lists (every one not cancelled, in the order loaded) and a row's pills.
QList<WorkspaceInvitation> listedInvitations(const QList<WorkspaceInvitation> &invitations);
QStringList invitationPills(const WorkspaceInvitation &invitation);

// The lines under a member's name on their row.
QStringList memberDetailLines(const WorkspaceMember &member);

// What the member editor saves.
struct MemberEditResult {
    CompanyRole companyRole = CompanyRole::user;
    AccessRole accessRole = AccessRole::siteManager;
    QString displayName;
    QString jobTitle;
    QString contactPhone;
    QString email;
    bool canManageUsers = false;
    bool canAssignProjects = false;
};

// The member editor's working values.
struct MemberEditorValues {
    QString name;
    QString email;
    QString phone;
    QString jobTitle;
    TeamSpecialisms functions;
    CompanyRole companyRole = CompanyRole::user;
    bool canManageUsers = false;
    bool canAssignProjects = false;
    bool viewerIsAdmin = false;

    static MemberEditorValues startFor(const WorkspaceMember &member, const std::optional<WorkspaceMember> &viewer);
    // A new company role and the flags that go with it.
    void chooseCompanyRole(CompanyRole role);
    bool canSave() const;
    MemberEditResult result() const;
};

// Refused before the editor opens: a manager editing an administrator.
std::optional<QString> editRefusalBeforeEditor(const std::optional<WorkspaceMember> &viewer,
                                               const WorkspaceMember &member);
// Refused after it: a manager making someone an administrator.
std::optional<QString> editRefusalAfterEditor(const std::optional<WorkspaceMember> &viewer,
                                              const MemberEditResult &result);

// The update to send for an accepted edit; `keptAdmin` when the last-administrator guard applied.
struct MemberEditPlan {
    members::MemberEdit edit;
    bool keptAdmin = false;
};
MemberEditPlan memberEditPlan(const QString &workspaceId, const WorkspaceMember &member, const MemberEditResult &result,
                              const QList<WorkspaceMember> &members);
QString memberUpdatedMessage(bool keptAdmin);

} // namespace pellorin::permissions::detail
