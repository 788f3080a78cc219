/*
 * Turns an allocation of a manager, a staff member or a site manager cover plan into the access
 * changes to write, and answers who may be chosen and whom a role names. The change functions take
 * the project and its assignments as arguments, skip assignments that are not live and return a
 * list without altering their input. Manager changes move the primary scope between people, staff
 * changes add or take plain assignments, and the cover plan is built from the two staff functions.
 * When staff are replaced, the project passed in must still carry the old contact names, because
 * they decide who keeps access.
 */
#include "model/programme/domain/master_programme_team.h"

#include "model/programme/domain/master_programme_labels.h"

#include <QSet>

#include <algorithm>

namespace pellorin {

namespace {

// A missing name and a blank one both give an empty key, so callers can compare roles without
// first checking for none.
QString teamKey(const std::optional<QString> &text) { return text.value_or(QString()).trimmed().toLower(); }

// Tests the trimmed text but returns the text as given, so outer spaces of a non-blank value
// survive.
std::optional<QString> textOrNone(const QString &text) {
    return text.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(text);
}

AccessRole staffAccessRole(ProjectStaffRole role) {
    switch (role) {
    case ProjectStaffRole::projectManager: return AccessRole::projectManager;
    case ProjectStaffRole::quantitySurveyor: return AccessRole::qs;
    case ProjectStaffRole::siteManager: return AccessRole::siteManager;
    }
    // Reached only when the role matches no case above; the result is then the site manager's
    // access role.
    return AccessRole::siteManager;
}

// Either link is enough. The member id is tried first, and a mismatch there does not settle the
// matter, because the user id may still match.
bool heldBy(const ProjectAssignment &assignment, const WorkspaceMember &member) {
    if (assignment.memberId && *assignment.memberId == member.id) {
        return true;
    }
    // A member without a user id must not match here, or they would seem to hold an assignment
    // whose stored user id is empty text.
    return !member.userId.isEmpty() && assignment.userId && *assignment.userId == member.userId;
}

bool isManagerScope(ProjectAssignmentScope scope) {
    return scope == ProjectAssignmentScope::primaryManager || scope == ProjectAssignmentScope::sharedManager;
}

// Leaves the assignment id alone. Callers set it when the assignment already has one, so the row
// of a new assignment goes out without it.
members::AssignmentAudit auditOf(const QString &action, ProjectAssignmentScope scope, const Project &project,
                                 const std::optional<QString> &memberId, const std::optional<QString> &userId,
                                 const QString &notes) {
    members::AssignmentAudit audit;
    audit.action = action;
    audit.scope = scope;
    audit.projectId = project.id;
    audit.workspaceId = project.workspaceId;
    audit.memberId = memberId;
    audit.userId = userId;
    audit.notes = notes;
    return audit;
}

// Person and scope come from the assignment as it stands before the change, so the audit row tells
// what was taken away. The action alters the audit row alone: "transferred" and "revoked" both
// yield a revoke. The draft stays at its defaults and carries no meaning here.
TeamAccessChange revoked(const ProjectAssignment &assignment, const QString &action, const Project &project,
                         const QString &notes) {
    TeamAccessChange change;
    change.kind = TeamAccessChange::Kind::revoke;
    change.revokedId = assignment.id;
    change.audit = auditOf(action, assignment.assignmentScope, project, assignment.memberId, assignment.userId, notes);
    change.audit.assignmentId = assignment.id;
    return change;
}

// Every assignment written here may view, edit, report, send client links, update the programme
// and manage variations; the kind decides the rest.
members::AssignmentDraft draftFor(const Project &project, const std::optional<QString> &memberId,
                                  const std::optional<QString> &userId, CompanyRole companyRole) {
    // Scope, access role, commercial view, delays and the right to assign users are left for the
    // caller: giveRoleAccess fills them for plain access, primaryManagerChanges for a manager.
    members::AssignmentDraft draft;
    draft.projectId = project.id;
    draft.workspaceId = project.workspaceId.value_or(QString());
    draft.memberId = memberId;
    draft.userId = userId;
    draft.companyRole = companyRole;
    draft.canUpdateProgramme = true;
    draft.canManageVariations = true;
    draft.canSendClientLinks = true;
    return draft;
}

// Overwrites the part of a draft that draftFor leaves open. A quantity surveyor gets the
// commercial view and delays, a project manager gets delays without the commercial view, and a
// site manager gets neither.
void giveRoleAccess(members::AssignmentDraft &draft, ProjectStaffRole role) {
    draft.scope = ProjectAssignmentScope::assignedUser;
    draft.accessRole = staffAccessRole(role);
    draft.canViewCommercial = role == ProjectStaffRole::quantitySurveyor;
    draft.canManageDelays = role != ProjectStaffRole::siteManager;
    draft.canAssignUsers = false;
}

// Searches the whole list by member id before trying the user id, so a member id match wins even
// over a user id match that stands earlier in the list. A member id that finds nobody still falls
// through to the user id.
std::optional<WorkspaceMember> staffHolding(const QList<WorkspaceMember> &staff, const ProjectAssignment &assignment) {
    if (assignment.memberId) {
        for (const WorkspaceMember &member : staff) {
            if (member.id == *assignment.memberId) {
                return member;
            }
        }
    }
    if (assignment.userId && !assignment.userId->isEmpty()) {
        for (const WorkspaceMember &member : staff) {
            if (member.userId == *assignment.userId) {
                return member;
            }
        }
    }
    return std::nullopt;
}

} // namespace

// Recognised by its id alone, so the name or role shown here can change without affecting
// isTbcSeniorManager.
WorkspaceMember tbcSeniorManager(const QString &workspaceId) {
    WorkspaceMember tbc;
    tbc.id = QString::fromUtf16(tbcSeniorManagerId);
    tbc.userId = tbc.id;
    tbc.workspaceId = workspaceId;
    tbc.role = QStringLiteral("placeholder");
    tbc.companyRole = CompanyRole::manager;
    tbc.status = QStringLiteral("active");
    tbc.accessRole = AccessRole::seniorManager;
    tbc.storedDisplayName = QStringLiteral("TBC");
    return tbc;
}

bool isTbcSeniorManager(const WorkspaceMember &member) { return member.id == QString::fromUtf16(tbcSeniorManagerId); }

QList<WorkspaceMember> staffOfferedTo(const QList<WorkspaceMember> &staff,
                                      const std::optional<WorkspaceMember> &chooser) {
    // With no known chooser the shorter list applies, just as for a chooser who is not an
    // administrator.
    if (chooser && chooser->isCompanyAdmin()) {
        return staff;
    }
    QList<WorkspaceMember> offered;
    for (const WorkspaceMember &member : staff) {
        if (!member.isCompanyAdmin()) {
            offered << member;
        }
    }
    return offered;
}

QList<WorkspaceMember> allocatedManagerChoices(const QList<WorkspaceMember> &offered, const QString &workspaceId) {
    // TBC is added before any filtering, so the result has an entry even when nobody offered
    // qualifies.
    QList<WorkspaceMember> choices{tbcSeniorManager(workspaceId)};
    for (const WorkspaceMember &member : offered) {
        if (isSeniorManagerProgrammeMember(member)) {
            choices << member;
        }
    }
    return choices;
}

// Project roles are not consulted here, unlike in primaryManagerChanges: a manager who is also
// named on the project has the manager assignment revoked, and no save takes its place. Plain
// assignments are left as they are.
QList<TeamAccessChange> managerMarkedTbcChanges(const Project &project, const QList<ProjectAssignment> &live) {
    QList<TeamAccessChange> changes;
    for (const ProjectAssignment &assignment : live) {
        if (assignment.isLive() && isManagerScope(assignment.assignmentScope)) {
            changes << revoked(assignment, QStringLiteral("revoked"), project,
                               QStringLiteral("Account Manager marked TBC from the Master Programme."));
        }
    }
    return changes;
}

// The new manager's save comes first in the list, the changes to the other managers follow. Say A
// holds assignment 1 as primary manager and B holds assignment 2 as plain access. Choosing B saves
// 2 as primary; assignment 1 is then saved as plain access if the project names A in a role, and
// revoked with the action "transferred" if not.
QList<TeamAccessChange> primaryManagerChanges(const Project &project, const WorkspaceMember &person,
                                              const QList<ProjectAssignment> &live,
                                              const QList<WorkspaceMember> &staff) {
    std::optional<ProjectAssignment> existing;
    // The first live assignment of the person is reused whatever its scope, so plain access is
    // raised in place instead of gaining a second row beside it.
    for (const ProjectAssignment &assignment : live) {
        if (assignment.isLive() && heldBy(assignment, person)) {
            existing = assignment;
            break;
        }
    }
    const QString primaryNotes = QStringLiteral("Primary manager allocated from the Master Programme.");
    TeamAccessChange primary;
    primary.draft = draftFor(project, person.id, textOrNone(person.userId), person.companyRole);
    // The id is what makes the save overwrite; left out, the same draft creates a new assignment.
    if (existing) {
        primary.draft.id = existing->id;
    }
    primary.draft.scope = ProjectAssignmentScope::primaryManager;
    primary.draft.accessRole = person.accessRole;
    primary.draft.canViewCommercial = true;
    primary.draft.canManageDelays = true;
    primary.draft.canAssignUsers = true;
    primary.draft.notes = primaryNotes;
    primary.audit =
        auditOf(existing ? QStringLiteral("updated") : QStringLiteral("created"),
                ProjectAssignmentScope::primaryManager, project, person.id, primary.draft.userId, primaryNotes);
    primary.audit.assignmentId = primary.draft.id;
    QList<TeamAccessChange> changes{primary};

    for (const ProjectAssignment &assignment : live) {
        // The reused assignment must be passed over: it may already have a manager scope, and a
        // second change for the same id would undo the save above.
        if (!assignment.isLive() || !isManagerScope(assignment.assignmentScope) ||
            (existing && assignment.id == existing->id)) {
            continue;
        }
        const std::optional<WorkspaceMember> holder = staffHolding(staff, assignment);
        // Someone not found in the staff list has no display name to compare with the project's
        // contacts, so they count as holding no role and are revoked below.
        const std::optional<ProjectStaffRole> role =
            holder ? projectRoleForName(project, holder->displayName()) : std::nullopt;
        if (!role) {
            changes << revoked(assignment, QStringLiteral("transferred"), project,
                               QStringLiteral("Replaced from the Master Programme."));
            continue;
        }
        TeamAccessChange kept;
        // The links to the person are copied from the assignment, not from the member found, so an
        // assignment known by user id alone stays that way. Only the company role is taken from
        // the member.
        kept.draft = draftFor(project, assignment.memberId, assignment.userId, holder->companyRole);
        kept.draft.id = assignment.id;
        giveRoleAccess(kept.draft, *role);
        kept.draft.notes = QStringLiteral("Primary management transferred; retained project-role access.");
        kept.audit = auditOf(QStringLiteral("updated"), ProjectAssignmentScope::assignedUser, project,
                             assignment.memberId, assignment.userId,
                             QStringLiteral("Management transferred but ") + projectStaffRoleLabel(*role) +
                                 QStringLiteral(" access retained."));
        kept.audit.assignmentId = assignment.id;
        changes << kept;
    }
    return changes;
}

QList<TeamAccessChange> staffDashboardAccessChanges(const std::optional<WorkspaceMember> &member,
                                                    const Project &project, ProjectStaffRole role,
                                                    const QList<ProjectAssignment> &live) {
    if (!member || !project.workspaceId) {
        return {};
    }
    const bool hasAccess = std::any_of(live.cbegin(), live.cend(), [&member](const ProjectAssignment &assignment) {
        return assignment.isLive() && heldBy(assignment, *member);
    });
    // A live assignment of any scope or role is enough, so a primary manager who is also put in a
    // staff role gets no second row and keeps the rights they have.
    if (hasAccess) {
        return {};
    }
    TeamAccessChange added;
    added.draft = draftFor(project, member->id, textOrNone(member->userId), member->companyRole);
    giveRoleAccess(added.draft, role);
    added.draft.notes = projectStaffRoleLabel(role) + QStringLiteral(" allocated from the Master Programme.");
    added.audit = auditOf(
        QStringLiteral("created"), ProjectAssignmentScope::assignedUser, project, member->id, added.draft.userId,
        projectStaffRoleLabel(role) + QStringLiteral(" dashboard access added from the Master Programme."));
    return {added};
}

// Works from the name stored on the project, since a contact carries no member id. The name is
// resolved to the first person bearing it, and that person's assignments are then matched by id.
QList<TeamAccessChange> formerStaffAccessChanges(const QString &formerName, const QList<WorkspaceMember> &people,
                                                 const std::optional<WorkspaceMember> &newMember,
                                                 const Project &project, ProjectStaffRole role,
                                                 const QList<ProjectAssignment> &live) {
    const QString former = formerName.trimmed().toLower();
    // An empty name has to stop here, or it would equal the key of a role that nobody fills.
    if (!project.workspaceId || former.isEmpty()) {
        return {};
    }
    const auto found = std::find_if(people.cbegin(), people.cend(), [&former](const WorkspaceMember &member) {
        return member.displayName().trimmed().toLower() == former;
    });
    // Choosing the same person again must not take away the access they are about to use.
    if (found == people.cend() || (newMember && newMember->id == found->id)) {
        return {};
    }
    // The person keeps their access while they hold the project through another role.
    for (ProjectStaffRole other :
         {ProjectStaffRole::projectManager, ProjectStaffRole::quantitySurveyor, ProjectStaffRole::siteManager}) {
        // The role being changed is left out of the comparison because the project still shows the
        // former name there, which would keep the access in every case.
        if (other != role && teamKey(projectTeamContact(project, other).name) == former) {
            return {};
        }
    }
    QList<TeamAccessChange> changes;
    for (const ProjectAssignment &assignment : live) {
        // Manager scopes and plain access given for another role are left alone, so replacing a
        // site manager does not touch a primary manager assignment of the same person.
        if (assignment.isLive() && assignment.assignmentScope == ProjectAssignmentScope::assignedUser &&
            assignment.assignmentRole == staffAccessRole(role) && heldBy(assignment, *found)) {
            changes << revoked(assignment, QStringLiteral("revoked"), project,
                               projectStaffRoleLabel(role) + QStringLiteral(" changed from the Master Programme."));
        }
    }
    return changes;
}

TeamContactChange projectTeamContact(const Project &project, ProjectStaffRole role) {
    switch (role) {
    case ProjectStaffRole::projectManager:
        return {role, project.projectManagerName.value_or(QString()), project.projectManagerPhone,
                project.projectManagerEmail};
    case ProjectStaffRole::quantitySurveyor:
        return {role, project.quantitySurveyorName.value_or(QString()), project.quantitySurveyorPhone,
                project.quantitySurveyorEmail};
    case ProjectStaffRole::siteManager:
        return {role, project.siteManagerName.value_or(QString()), project.siteManagerPhone, project.siteManagerEmail};
    }
    return {};
}

TeamContactChange candidateTeamContact(const Project &project, ProjectStaffRole role, const StaffCandidate &candidate) {
    const TeamContactChange current = projectTeamContact(project, role);
    TeamContactChange contact{role, candidate.name, textOrNone(candidate.phone), textOrNone(candidate.email)};
    // Phone and e-mail fall back separately: a candidate with a phone but no e-mail brings their
    // own phone and keeps the project's e-mail.
    if (!contact.phone) {
        contact.phone = current.phone;
    }
    if (!contact.email) {
        contact.email = current.email;
    }
    return contact;
}

// With periods of 1 to 5 May and 10 to 20 May, 3 May gives the first manager, 7 May falls in the
// gap and gives the second, and 25 May gives the second as the last. The order by start matters,
// because the later steps take the first or last entry as they find it.
std::optional<QString> siteManagerOfCover(const QList<SiteManagerCoverPeriod> &sorted, const QDate &today) {
    if (sorted.isEmpty()) {
        return std::nullopt;
    }
    for (const SiteManagerCoverPeriod &period : sorted) {
        if (period.covers(today)) {
            return period.managerName;
        }
    }
    for (const SiteManagerCoverPeriod &period : sorted) {
        if (!(period.endDate < today)) {
            return period.managerName;
        }
    }
    return sorted.last().managerName;
}

bool coverIsAllTbc(const QList<SiteManagerCoverPeriod> &periods) {
    // The check for an empty list is needed because all_of is true for one, and a plan without
    // periods would then cost the former site manager their access.
    return !periods.isEmpty() && std::all_of(periods.cbegin(), periods.cend(), [](const SiteManagerCoverPeriod &p) {
        return p.managerName.trimmed().toUpper() == QStringLiteral("TBC");
    });
}

std::optional<WorkspaceMember> loginMemberOf(const StaffCandidate &candidate) {
    return candidate.isNonLogin ? std::nullopt : candidate.member;
}

std::optional<StaffCandidate> candidateNamed(const QList<StaffCandidate> &candidates, const QString &name) {
    for (const StaffCandidate &candidate : candidates) {
        if (candidate.name.compare(name, Qt::CaseInsensitive) == 0) {
            return candidate;
        }
    }
    return std::nullopt;
}

QList<TeamAccessChange> siteManagerCoverAccessChanges(const QList<SiteManagerCoverPeriod> &periods,
                                                      const QList<StaffCandidate> &candidates, const Project &project,
                                                      const QList<ProjectAssignment> &live) {
    QList<TeamAccessChange> changes;
    // A working copy that grows with the plan; `live` stays as passed in for the revocation step
    // at the end.
    QList<ProjectAssignment> held = live;
    QSet<QString> seen;
    for (const SiteManagerCoverPeriod &period : periods) {
        const QString key = period.managerName.toLower();
        if (seen.contains(key)) {
            continue;
        }
        // Noted before the lookup, so a name without a login is not searched again when it returns
        // in a later period.
        seen.insert(key);
        const std::optional<StaffCandidate> candidate = candidateNamed(candidates, period.managerName);
        const std::optional<WorkspaceMember> member = candidate ? loginMemberOf(*candidate) : std::nullopt;
        if (!member) {
            continue;
        }
        // The check against `held` also covers two different names that lead to the same member:
        // the second finds the access planned for the first and adds nothing.
        const QList<TeamAccessChange> added =
            staffDashboardAccessChanges(member, project, ProjectStaffRole::siteManager, held);
        for (const TeamAccessChange &change : added) {
            // What this plan gives counts as held for the managers after it.
            ProjectAssignment planned;
            planned.memberId = change.draft.memberId;
            planned.userId = change.draft.userId;
            held << planned;
        }
        changes << added;
    }
    // With a real name in any period this step is skipped, and the plan then only adds access.
    if (coverIsAllTbc(periods)) {
        QList<WorkspaceMember> people;
        for (const StaffCandidate &candidate : candidates) {
            if (const std::optional<WorkspaceMember> member = loginMemberOf(candidate)) {
                people << *member;
            }
        }
        // No new member is passed because nobody takes over. The former manager is read from the
        // project, and still keeps access when named there as project manager or quantity
        // surveyor.
        changes << formerStaffAccessChanges(project.siteManagerName.value_or(QString()), people, std::nullopt, project,
                                            ProjectStaffRole::siteManager, live);
    }
    return changes;
}

} // namespace pellorin
