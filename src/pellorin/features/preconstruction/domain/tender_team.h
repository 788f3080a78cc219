#pragma once

#include "core/session/access_records.h"
#include "model/members/domain/member_rules.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// A tender's pre-construction team: colleagues given plain ("assigned user") access to the tender's
// planning project, each with a tender role kept in the assignment's notes. Managers of the project
// (primary or shared) and client viewers are shown in the team but are never changed by it: their
// access outlives the tender when the project goes to delivery.
namespace pellorin::preconstruction {

inline constexpr char tenderRolePrefix[] = "Pre-construction role: ";
inline constexpr char defaultTenderRole[] = "ISV attendee";

// The roles offered to a member, in order: "Account Manager" (account managers only), "Project
// Manager", "Quantity Surveyor", "Estimator" (estimators only), "ISV attendee", "Operations".
QStringList tenderRoleChoices(const WorkspaceMember &member);

// The two rights a tender role sets on the assignment.
struct TenderRoleRights {
    bool canUpdateProgramme = false;
    bool canViewCommercial = false;
};
TenderRoleRights tenderRoleRights(const QString &role);

// The role in an assignment's notes: the first "Pre-construction role: " taken out and trimmed;
// "ISV attendee" when nothing is left.
QString tenderRoleFromNotes(const std::optional<QString> &notes);

// The people the dialog lists: the active members, by lower-cased display name.
QList<WorkspaceMember> tenderTeamCandidates(const QList<WorkspaceMember> &members);

// The dialog's working choices.
struct TenderTeamSelection {
    QSet<QString> selected;              // member ids ticked
    QMap<QString, QString> roles;        // member id -> tender role (kept when unticked)
    QMap<QString, QString> lockedScopes; // member id -> the label of a live row the team leaves alone
};
// What the planning project's live assignments give: every member with one ticked, its role from
// its notes (a later row of the member overriding an earlier one), and the members holding a row of
// another scope than "assigned user" locked with that scope's label.
TenderTeamSelection initialTeamSelection(const QList<ProjectAssignment> &assignments);

// "Primary manager", "Shared manager", "Client viewer"; empty for an assigned user.
QString lockedScopeLabel(ProjectAssignmentScope scope);

// The role the member's row shows: their recorded role when offered to them, else "ISV attendee".
QString shownTenderRole(const WorkspaceMember &member, const TenderTeamSelection &selection);
// The role saved: the recorded one ("ISV attendee" when none), with "Estimator" kept for estimators only.
QString savedTenderRole(const WorkspaceMember &member, const TenderTeamSelection &selection);

// Ticking and unticking a row, and choosing its role; a locked row cannot be unticked.
void tickTeamMember(TenderTeamSelection &selection, const WorkspaceMember &member, bool ticked);
void chooseTenderRole(TenderTeamSelection &selection, const QString &memberId, const QString &role);

// One save of the team: the assigned-user rows revoked (in list order) and the rows written (in
// the dialog's order, over the member's first assigned-user row where there is one), and the count
// stored on the tender (every ticked member, locked ones and no longer active ones included).
struct TenderTeamWrite {
    QStringList revokedIds;
    QList<members::AssignmentDraft> saved;
    int memberCount = 0;
};
TenderTeamWrite tenderTeamWrite(const QList<WorkspaceMember> &candidates, const QList<ProjectAssignment> &assignments,
                                const TenderTeamSelection &selection, const QString &projectId,
                                const QString &workspaceId, const std::optional<QString> &signedInMemberId);

// The journal summary: "3 pre-construction team members allocated with 2 GA drawings."
QString tenderTeamSummary(int memberCount, int drawingCount);
// The message once saved.
QString tenderTeamSavedMessage(int drawingCount);

} // namespace pellorin::preconstruction
