/*
 * Handles the choice of a tender's team, from stored assignments to the changes to write back.
 * initialTeamSelection builds a TenderTeamSelection, tickTeamMember and chooseTenderRole edit it,
 * and tenderTeamWrite compares it with the same assignments to list what to revoke and what to
 * save. The role travels inside the assignment's notes behind a prefix, written by tenderTeamWrite
 * and read by tenderRoleFromNotes. Members with a locked scope stay selected but are neither
 * revoked nor saved here.
 */
#include "features/preconstruction/domain/tender_team.h"

#include <algorithm>

namespace pellorin::preconstruction {

namespace tender_team {
namespace {

const QString accountManagerRole = QStringLiteral("Account Manager");
const QString projectManagerRole = QStringLiteral("Project Manager");
const QString quantitySurveyorRole = QStringLiteral("Quantity Surveyor");
const QString estimatorRole = QStringLiteral("Estimator");
const QString operationsRole = QStringLiteral("Operations");

// Adds a plain "s" for every count but 1, so 0 gives "0 GA drawings". It suits only words with a
// regular plural.
QString plural(int count, const QString &one) {
    return QString::number(count) + QLatin1Char(' ') + one + (count == 1 ? QString() : QStringLiteral("s"));
}

} // namespace
} // namespace tender_team

using namespace tender_team;

// The order here is the order of the choices. Account Manager and Estimator appear only for
// members who hold that position, and the other roles are offered to everyone.
QStringList tenderRoleChoices(const WorkspaceMember &member) {
    QStringList choices;
    if (member.isAccountManager())
        choices << accountManagerRole;
    choices << projectManagerRole << quantitySurveyorRole;
    if (member.isEstimator())
        choices << estimatorRole;
    choices << QString::fromLatin1(defaultTenderRole) << operationsRole;
    return choices;
}

TenderRoleRights tenderRoleRights(const QString &role) {
    if (role == projectManagerRole || role == operationsRole)
        return {true, false};
    if (role == quantitySurveyorRole)
        return {false, true};
    // Roles not named above, the default one included, get the default values of TenderRoleRights.
    return {};
}

QString tenderRoleFromNotes(const std::optional<QString> &notes) {
    QString text = notes.value_or(QString());
    const qsizetype at = text.indexOf(QLatin1String(tenderRolePrefix));
    // Only the first occurrence of the prefix is cut out, and text before or after it stays. Notes
    // without the prefix are taken whole as the role.
    if (at >= 0)
        text.remove(at, qsizetype(std::char_traits<char>::length(tenderRolePrefix)));
    text = text.trimmed();
    return text.isEmpty() ? QString::fromLatin1(defaultTenderRole) : text;
}

QList<WorkspaceMember> tenderTeamCandidates(const QList<WorkspaceMember> &members) {
    QList<WorkspaceMember> active;
    for (const WorkspaceMember &member : members) {
        if (member.isActive())
            active << member;
    }
    // Compares names regardless of case, and members with equal names keep the order they came in.
    std::stable_sort(active.begin(), active.end(), [](const WorkspaceMember &a, const WorkspaceMember &b) {
        return a.displayName().toLower() < b.displayName().toLower();
    });
    return active;
}

QString lockedScopeLabel(ProjectAssignmentScope scope) {
    switch (scope) {
    case ProjectAssignmentScope::primaryManager: return QStringLiteral("Primary manager");
    case ProjectAssignmentScope::sharedManager: return QStringLiteral("Shared manager");
    case ProjectAssignmentScope::clientViewer: return QStringLiteral("Client viewer");
    // An assigned user is the ordinary, editable scope, so it has no lock label and falls through
    // to the empty text.
    case ProjectAssignmentScope::assignedUser: break;
    }
    return {};
}

TenderTeamSelection initialTeamSelection(const QList<ProjectAssignment> &assignments) {
    TenderTeamSelection selection;
    for (const ProjectAssignment &assignment : assignments) {
        if (!assignment.memberId)
            continue;
        const QString &memberId = *assignment.memberId;
        if (assignment.isLive()) {
            selection.selected.insert(memberId);
            // A live assignment of any other scope locks the member. If there are several, the
            // first one in the list supplies the label.
            if (assignment.assignmentScope != ProjectAssignmentScope::assignedUser &&
                !selection.lockedScopes.contains(memberId))
                selection.lockedScopes.insert(memberId, lockedScopeLabel(assignment.assignmentScope));
        }
        // Runs for assignments that are no longer live too, so a member who is ticked again gets
        // the earlier role back. With several assignments the last one's role wins.
        selection.roles.insert(memberId, tenderRoleFromNotes(assignment.notes));
    }
    return selection;
}

// The role to display: a recorded role outside the member's choices appears as the default, but
// the selection itself is not changed. savedTenderRole decides separately what is written.
QString shownTenderRole(const WorkspaceMember &member, const TenderTeamSelection &selection) {
    const QString recorded = selection.roles.value(member.id);
    return tenderRoleChoices(member).contains(recorded) ? recorded : QString::fromLatin1(defaultTenderRole);
}

QString savedTenderRole(const WorkspaceMember &member, const TenderTeamSelection &selection) {
    const QString recorded = selection.roles.value(member.id);
    // Estimator is the one recorded role checked against the member. Other recorded texts are
    // saved as they are, even if they are not among the choices.
    if (recorded.isEmpty() || (recorded == estimatorRole && !member.isEstimator()))
        return QString::fromLatin1(defaultTenderRole);
    return recorded;
}

void tickTeamMember(TenderTeamSelection &selection, const WorkspaceMember &member, bool ticked) {
    if (ticked) {
        selection.selected.insert(member.id);
        // Unticking leaves the role in the map, so ticking again keeps an earlier choice. A member
        // without an entry starts with the default role.
        if (!selection.roles.contains(member.id))
            selection.roles.insert(member.id, shownTenderRole(member, selection));
        return;
    }
    // A locked member cannot be unticked; the call then changes nothing.
    if (!selection.lockedScopes.contains(member.id))
        selection.selected.remove(member.id);
}

void chooseTenderRole(TenderTeamSelection &selection, const QString &memberId, const QString &role) {
    selection.roles.insert(memberId, role.isEmpty() ? QString::fromLatin1(defaultTenderRole) : role);
}

TenderTeamWrite tenderTeamWrite(const QList<WorkspaceMember> &candidates, const QList<ProjectAssignment> &assignments,
                                const TenderTeamSelection &selection, const QString &projectId,
                                const QString &workspaceId, const std::optional<QString> &signedInMemberId) {
    TenderTeamWrite write;
    // Counts everyone selected, locked members included, so it can exceed the number saved. Three
    // selected with one locked gives 3 here and at most 2 drafts.
    write.memberCount = int(selection.selected.size());
    for (const ProjectAssignment &assignment : assignments) {
        // Only assigned-user assignments can be revoked, and a member who also holds a locked
        // scope keeps theirs.
        if (assignment.memberId && assignment.assignmentScope == ProjectAssignmentScope::assignedUser &&
            !selection.selected.contains(*assignment.memberId) &&
            !selection.lockedScopes.contains(*assignment.memberId))
            write.revokedIds << assignment.id;
    }
    for (const WorkspaceMember &member : candidates) {
        if (!selection.selected.contains(member.id) || selection.lockedScopes.contains(member.id))
            continue;
        const QString role = savedTenderRole(member, selection);
        const TenderRoleRights rights = tenderRoleRights(role);
        members::AssignmentDraft draft;
        for (const ProjectAssignment &assignment : assignments) {
            // The first assigned-user assignment of this member lends its id to the draft. Without
            // one the id keeps its default value.
            if (assignment.memberId == member.id &&
                assignment.assignmentScope == ProjectAssignmentScope::assignedUser) {
                draft.id = assignment.id;
                break;
            }
        }
        draft.projectId = projectId;
        draft.workspaceId = workspaceId;
        draft.memberId = member.id;
        draft.userId = member.userId;
        draft.accessRole = member.accessRole;
        draft.companyRole = member.companyRole;
        draft.scope = ProjectAssignmentScope::assignedUser;
        draft.canUpdateProgramme = rights.canUpdateProgramme;
        draft.canViewCommercial = rights.canViewCommercial;
        draft.assignedByMemberId = signedInMemberId.value_or(QString());
        // The prefix must be the one tenderRoleFromNotes strips, or the role would read back with
        // the prefix still in it.
        draft.notes = QString::fromLatin1(tenderRolePrefix) + role;
        write.saved << draft;
    }
    return write;
}

// Two members and one drawing give "2 pre-construction team members allocated with 1 GA drawing.";
// without drawings the second part is left out.
QString tenderTeamSummary(int memberCount, int drawingCount) {
    QString summary =
        plural(memberCount, QStringLiteral("pre-construction team member")) + QStringLiteral(" allocated");
    if (drawingCount > 0)
        summary += QStringLiteral(" with ") + plural(drawingCount, QStringLiteral("GA drawing"));
    return summary + QLatin1Char('.');
}

QString tenderTeamSavedMessage(int drawingCount) {
    if (drawingCount > 0)
        return QStringLiteral("Team access and ") + plural(drawingCount, QStringLiteral("GA drawing")) +
               QStringLiteral(" updated.");
    return QStringLiteral("Pre-construction team and mobile ISV access updated.");
}

} // namespace pellorin::preconstruction
