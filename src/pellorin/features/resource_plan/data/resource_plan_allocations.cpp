/*
 * Carries out staff changes on a project: reallocating a team role, adding site manager cover and
 * placing a senior manager. Repository and storage calls go through the ResourcePlanWriter in the
 * flow context; the steps here decide what to write and in which order. New access is saved before
 * old access is revoked, so a failure on the way leaves the former person's access in place. Each
 * grant or revoke is followed by its audit entry. People are matched by trimmed, lower-cased name
 * where only a name is known, and by member or user id on assignments.
 */
#include "features/resource_plan/data/resource_plan_allocations.h"

#include "core/errors/app_error.h"
#include "model/members/data/permissions_providers.h"
#include "model/programme/data/resource_leave_storage_shared.h"
#include "model/programme/data/site_manager_cover_storage_shared.h"
#include "model/programme/data/trial_manager_allocation_storage_shared.h"
#include "model/programme/domain/site_manager_cover.h"
#include "model/projects/data/projects_providers.h"

#include <QSet>

#include <algorithm>

namespace pellorin::resource_plan {

namespace {

// Compared with WorkspaceMember::role in directAllocationCandidate to tell staff who are given no
// dashboard access.
const QString nonLoginRole = QStringLiteral("non_login_site_resource");

// A missing text and a blank one both come out as "", so callers can test for either with
// isEmpty().
QString loweredTrim(const std::optional<QString> &text) { return text.value_or(QString()).trimmed().toLower(); }

// Turns "" into none for optional fields. The text is not trimmed, so a single space still counts
// as a value.
std::optional<QString> nonEmpty(const QString &text) {
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// The role an assignment is saved under. removeFormerResourceAssignment finds the old assignment
// by this same mapping, so changing a pair here also changes which existing assignments it
// revokes.
AccessRole accessRoleOf(ProjectStaffRole role) {
    switch (role) {
    case ProjectStaffRole::projectManager: return AccessRole::projectManager;
    case ProjectStaffRole::quantitySurveyor: return AccessRole::qs;
    case ProjectStaffRole::siteManager: return AccessRole::siteManager;
    }
    // Reached only by a value outside the three enumerators. With no default case, the compiler
    // can warn when a new role is left out of the switch.
    return AccessRole::siteManager;
}

// Picks which of the project's contact sets updateTeamContact writes; it must name the same role
// that contactOf reads.
ProjectsRepository::TeamRole teamRoleOf(ProjectStaffRole role) {
    switch (role) {
    case ProjectStaffRole::projectManager: return ProjectsRepository::TeamRole::projectManager;
    case ProjectStaffRole::quantitySurveyor: return ProjectsRepository::TeamRole::quantitySurveyor;
    case ProjectStaffRole::siteManager: return ProjectsRepository::TeamRole::siteManager;
    }
    return ProjectsRepository::TeamRole::siteManager;
}

// One role's contact details as the project holds them. The field order matters, as contactOf
// fills it by position.
struct RoleContact {
    std::optional<QString> name;
    std::optional<QString> phone;
    std::optional<QString> email;
};

// Reads from the project value it is given, so a copy taken before a write still yields the person
// who held the role until then.
RoleContact contactOf(const Project &project, ProjectStaffRole role) {
    switch (role) {
    case ProjectStaffRole::projectManager:
        return {project.projectManagerName, project.projectManagerPhone, project.projectManagerEmail};
    case ProjectStaffRole::quantitySurveyor:
        return {project.quantitySurveyorName, project.quantitySurveyorPhone, project.quantitySurveyorEmail};
    case ProjectStaffRole::siteManager:
        return {project.siteManagerName, project.siteManagerPhone, project.siteManagerEmail};
    }
    return {};
}

// The assignment is the member's by member id, or by a user id they both carry.
bool assignmentOfMember(const ProjectAssignment &assignment, const WorkspaceMember &member) {
    // A different member id doesn't settle it: the user ids are still compared below.
    if (assignment.memberId && *assignment.memberId == member.id) {
        return true;
    }
    // Without the empty check, a member who has no user id would match an assignment that carries
    // an empty one.
    return !member.userId.isEmpty() && assignment.userId && *assignment.userId == member.userId;
}

// None when the context has no current member. Audits keep that none, while assignment drafts turn
// it into an empty string.
std::optional<QString> currentMemberId(const ResourcePlanFlowContext &context) {
    if (!context.currentMember) {
        return std::nullopt;
    }
    return context.currentMember->id;
}

// The scope and id come from the assignment, so after a save pass the returned one: a new draft
// has no id of its own. The member and user ids are separate arguments because callers often know
// the person from the member list, and an assignment may carry only one of the two ids.
members::AssignmentAudit auditFor(const ResourcePlanFlowContext &context, const QString &action,
                                  const ProjectAssignment &assignment, const Project &project,
                                  const std::optional<QString> &memberId, const std::optional<QString> &userId,
                                  const QString &notes) {
    members::AssignmentAudit audit;
    audit.action = action;
    audit.scope = assignment.assignmentScope;
    audit.assignmentId = assignment.id;
    audit.projectId = project.id;
    audit.workspaceId = project.workspaceId;
    audit.memberId = memberId;
    audit.userId = userId;
    audit.changedByMemberId = currentMemberId(context);
    audit.notes = notes;
    return audit;
}

// Forwards each call to the repository or storage that owns the data. The accessors for projects
// and permissions are called inside the coroutine bodies, so a missing backend reaches the caller
// as an AppError on awaiting the task.
class RepositoryWriter final : public ResourcePlanWriter {
public:
    RepositoryWriter(std::shared_ptr<ProjectsRepository> projects, std::shared_ptr<PermissionsRepository> permissions,
                     std::shared_ptr<SiteManagerCoverStorage> cover, std::shared_ptr<ResourceLeaveStorage> leave,
                     state::ChangeNotifier tentative)
        : m_projects(std::move(projects)), m_permissions(std::move(permissions)), m_cover(std::move(cover)),
          m_leave(std::move(leave)), m_tentative(std::move(tentative)) { }

    QCoro::Task<Project> updateTeamContact(Project project, ProjectStaffRole role, QString name,
                                           std::optional<QString> phone, std::optional<QString> email) override {
        auto write = projects().updateTeamContact(project, teamRoleOf(role), name, phone, email);
        co_return co_await std::move(write);
    }
    QCoro::Task<QList<ProjectAssignment>> listProjectAssignments(QString projectId) override {
        co_return co_await permissions().listProjectAssignments(projectId);
    }
    QCoro::Task<ProjectAssignment> saveProjectAssignment(members::AssignmentDraft draft) override {
        co_return co_await permissions().saveProjectAssignment(draft);
    }
    QCoro::Task<> revokeProjectAssignment(QString assignmentId) override {
        co_await permissions().revokeProjectAssignment(assignmentId);
    }
    QCoro::Task<> recordProjectAssignmentAudit(members::AssignmentAudit audit) override {
        co_await permissions().recordProjectAssignmentAudit(audit);
    }
    QCoro::Task<QList<WorkspaceMember>> listWorkspaceMembers(QString workspaceId) override {
        co_return co_await permissions().listWorkspaceMembers(workspaceId);
    }
    QCoro::Task<> saveSiteManagerCover(QList<SiteManagerCoverPeriod> periods, QString projectId,
                                       QString workspaceId) override {
        co_await m_cover->saveSiteManagerCoverPeriods(periods, projectId, workspaceId);
    }
    QCoro::Task<> saveTrialManager(QString name, QString projectId, QString workspaceId) override {
        co_await saveTrialManagerAllocation(name, projectId, workspaceId, m_tentative);
    }
    QCoro::Task<> clearTrialManager(QString projectId, QString workspaceId) override {
        co_await clearTrialManagerAllocation(projectId, workspaceId, m_tentative);
    }
    QCoro::Task<> saveLeave(QList<ResourceLeavePeriod> periods, QString personName, QString roleKey,
                            QString workspaceId) override {
        co_await m_leave->saveResourceLeavePeriods(periods, personName, roleKey, workspaceId);
    }

private:
    // Turns a null repository into the no-backend message instead of a null dereference.
    ProjectsRepository &projects() const {
        if (!m_projects) {
            throw AppError(QString::fromUtf8(noBackendMessage));
        }
        return *m_projects;
    }
    PermissionsRepository &permissions() const {
        if (!m_permissions) {
            throw AppError(QString::fromUtf8(noBackendMessage));
        }
        return *m_permissions;
    }

    std::shared_ptr<ProjectsRepository> m_projects;
    std::shared_ptr<PermissionsRepository> m_permissions;
    std::shared_ptr<SiteManagerCoverStorage> m_cover;
    std::shared_ptr<ResourceLeaveStorage> m_leave;
    // Handed to both the save and the clear of a trial manager, so the two work with the same
    // notifier.
    state::ChangeNotifier m_tentative;
};

} // namespace

// The projects and permissions repositories may be null: the writer is still built, and calls that
// need them fail with the no-backend message.
std::shared_ptr<ResourcePlanWriter> repositoryResourcePlanWriter(std::shared_ptr<ProjectsRepository> projects,
                                                                 std::shared_ptr<PermissionsRepository> permissions,
                                                                 std::shared_ptr<SiteManagerCoverStorage> cover,
                                                                 std::shared_ptr<ResourceLeaveStorage> leave,
                                                                 state::ChangeNotifier tentative) {
    return std::make_shared<RepositoryWriter>(std::move(projects), std::move(permissions), std::move(cover),
                                              std::move(leave), std::move(tentative));
}

// The first match in list order wins when two members share a name. Case and outer spaces are
// ignored, so "SITE LEAD " finds "Site Lead".
std::optional<WorkspaceMember> resourceStaffMember(const QList<WorkspaceMember> &staff, const QString &name) {
    const QString key = name.trimmed().toLower();
    for (const WorkspaceMember &member : staff) {
        if (member.displayName().trimmed().toLower() == key) {
            return member;
        }
    }
    return std::nullopt;
}

// Without a member the candidate is a bare name. A non-login member still lends their email and
// phone but is not attached as the member, which keeps the later access steps from granting them
// an assignment.
StaffCandidate directAllocationCandidate(const QString &name, const std::optional<WorkspaceMember> &member) {
    StaffCandidate candidate;
    candidate.name = name;
    if (member) {
        candidate.email = member->invitedEmail.value_or(QString());
        candidate.phone = member->contactPhone.value_or(QString());
        candidate.isNonLogin = member->role == nonLoginRole;
        if (!candidate.isNonLogin) {
            candidate.member = member;
        }
    }
    return candidate;
}

// Writes the contact, then grants access to the new person, then withdraws it from the former one.
// The arguments are taken by value because the coroutine goes on using them after it suspends.
// Returns the project as the contact write gave it back.
QCoro::Task<Project> reallocateProjectStaff(ResourcePlanFlowContext context, QList<WorkspaceMember> staff,
                                            ProjectStaffRole role, MasterProgrammeProjectRow row,
                                            StaffCandidate candidate) {
    // The later steps work from this copy too: after the write, the role's former name can no
    // longer be read from the updated project.
    const Project before = row.project;
    const RoleContact former = contactOf(before, role);
    // An empty phone or email on the candidate keeps what the project already holds for the role,
    // so a bare name changes only the name.
    std::optional<QString> phone = nonEmpty(candidate.phone);
    if (!phone) {
        phone = former.phone;
    }
    std::optional<QString> email = nonEmpty(candidate.email);
    if (!email) {
        email = former.email;
    }
    auto write = context.writer->updateTeamContact(before, role, candidate.name, phone, email);
    const Project written = co_await std::move(write);
    // A site resource without a login has no access to give or take.
    std::optional<WorkspaceMember> member = candidate.member;
    if (candidate.isNonLogin) {
        member.reset();
    }
    co_await ensureResourceDashboardAssignment(context, member, before, role);
    // Gets the cleared member, so a non-login successor doesn't count as the new holder and the
    // former person's access is still withdrawn.
    co_await removeFormerResourceAssignment(context, former.name.value_or(QString()), staff, member, before, role);
    co_return written;
}

// Gives the member an assignment only if they have no live one on the project. Does nothing
// without a member or a workspace, so callers can pass an optional member straight through.
QCoro::Task<> ensureResourceDashboardAssignment(ResourcePlanFlowContext context, std::optional<WorkspaceMember> member,
                                                Project project, ProjectStaffRole role) {
    if (!member || !project.workspaceId) {
        co_return;
    }
    const QList<ProjectAssignment> assignments = co_await context.writer->listProjectAssignments(project.id);
    // A live assignment of whatever role or scope counts, and it is left as it is. A quantity
    // surveyor who also becomes project manager therefore keeps the existing assignment and its
    // permissions.
    const bool hasLive = std::any_of(assignments.cbegin(), assignments.cend(), [&member](const ProjectAssignment &a) {
        return a.isLive() && assignmentOfMember(a, *member);
    });
    if (hasLive) {
        co_return;
    }
    members::AssignmentDraft draft;
    draft.projectId = project.id;
    draft.workspaceId = *project.workspaceId;
    draft.memberId = member->id;
    draft.userId = nonEmpty(member->userId);
    draft.accessRole = accessRoleOf(role);
    draft.companyRole = member->companyRole;
    draft.scope = ProjectAssignmentScope::assignedUser;
    // The permissions that depend on the role: a quantity surveyor gets commercial view and
    // delays, a project manager delays without commercial view, a site manager neither.
    draft.canViewCommercial = role == ProjectStaffRole::quantitySurveyor;
    draft.canUpdateProgramme = true;
    draft.canManageVariations = true;
    draft.canManageDelays = role != ProjectStaffRole::siteManager;
    draft.canAssignUsers = false;
    draft.canSendClientLinks = true;
    draft.assignedByMemberId = currentMemberId(context).value_or(QString());
    draft.notes = projectStaffRoleLabel(role) + QStringLiteral(" reallocated from the Resource Plan.");
    const ProjectAssignment saved = co_await context.writer->saveProjectAssignment(draft);
    // Built from the saved assignment, whose id exists only once the save has returned.
    const members::AssignmentAudit audit = auditFor(context, QStringLiteral("created"), saved, project, member->id,
                                                    draft.userId, QStringLiteral("Resource Plan reallocation."));
    co_await context.writer->recordProjectAssignmentAudit(audit);
}

// Withdraws the access the former holder had through this role. Nothing is revoked when their name
// is blank or matches nobody in the staff list, as there is then no member to find assignments by.
// The project must be the one from before the change or differ from it only in this role.
QCoro::Task<> removeFormerResourceAssignment(ResourcePlanFlowContext context, QString formerName,
                                             QList<WorkspaceMember> staff, std::optional<WorkspaceMember> newMember,
                                             Project project, ProjectStaffRole role) {
    const QString former = formerName.trimmed().toLower();
    if (!project.workspaceId || former.isEmpty()) {
        co_return;
    }
    const std::optional<WorkspaceMember> formerMember = resourceStaffMember(staff, former);
    if (!formerMember) {
        co_return;
    }
    // The same person may have been picked again, or be known under two spellings; revoking would
    // take away the access just ensured.
    if (newMember && newMember->id == formerMember->id) {
        co_return;
    }
    // The person keeps their access while they hold the project through another role.
    for (ProjectStaffRole other :
         {ProjectStaffRole::projectManager, ProjectStaffRole::quantitySurveyor, ProjectStaffRole::siteManager}) {
        // Compares names, since the project's contacts carry no member id. If the former site
        // manager is also named as project manager, nothing is revoked.
        if (other != role && loweredTrim(contactOf(project, other).name) == former) {
            co_return;
        }
    }
    const QList<ProjectAssignment> assignments = co_await context.writer->listProjectAssignments(project.id);
    const AccessRole accessRole = accessRoleOf(role);
    const std::optional<QString> formerUser = nonEmpty(formerMember->userId);
    for (const ProjectAssignment &assignment : assignments) {
        // Only a live assigned-user assignment in this very role goes. One held as primary
        // manager, or under another access role, stays.
        if (!assignment.isLive() || assignment.assignmentScope != ProjectAssignmentScope::assignedUser ||
            assignment.assignmentRole != accessRole || !assignmentOfMember(assignment, *formerMember)) {
            continue;
        }
        // The audit follows the revoke, so a revoke that throws leaves no "revoked" entry behind.
        co_await context.writer->revokeProjectAssignment(assignment.id);
        const members::AssignmentAudit audit =
            auditFor(context, QStringLiteral("revoked"), assignment, project, formerMember->id, formerUser,
                     QStringLiteral("Reallocated from the Resource Plan."));
        co_await context.writer->recordProjectAssignmentAudit(audit);
    }
}

// Saves the cover, renames the project's site manager where the new cover calls for it, ensures
// access and, when replacing, revokes site managers left without cover. Without a workspace
// nothing is written, not even the contact.
QCoro::Task<> addSiteManagerProjectCover(ResourcePlanFlowContext context, MasterProgrammeProjectRow row, QString name,
                                         std::optional<WorkspaceMember> member, SiteManagerAllocationMode mode,
                                         QDate start, QDate end) {
    const Project project = row.project;
    if (!project.workspaceId) {
        co_return;
    }
    const SiteManagerCoverPeriod period{name.trimmed(), start, end};
    QList<SiteManagerCoverPeriod> periods;
    // Both helpers return the full list for the project, not just the new period, and the whole
    // list is what gets saved and checked below.
    if (mode == SiteManagerAllocationMode::replace) {
        periods = insertSiteManagerCoverPeriod(row, period);
    } else {
        periods = appendSiteManagerCoverPeriod(row, period);
    }
    co_await context.writer->saveSiteManagerCover(periods, project.id, *project.workspaceId);

    const QString key = name.trimmed().toLower();
    const bool allTheirs = std::all_of(periods.cbegin(), periods.cend(), [&key](const SiteManagerCoverPeriod &p) {
        return p.managerName.trimmed().toLower() == key;
    });
    // Replacing renames the project's site manager at once only if the new period covers today or
    // each period is now theirs. With today 10 June, cover from 1 to 14 June renames; cover from
    // 20 to 30 June doesn't while someone else still has a period.
    bool rename = mode == SiteManagerAllocationMode::replace && (period.covers(context.today) || allTheirs);
    // A project with no site manager named takes this one in either mode, even if the cover starts
    // later.
    rename = rename || loweredTrim(project.siteManagerName).isEmpty();
    if (rename) {
        // Starts from the project's own details and replaces each only where the member has text
        // for it, so a person without a member record changes just the name.
        std::optional<QString> phone = project.siteManagerPhone;
        std::optional<QString> email = project.siteManagerEmail;
        if (member && members::hasText(member->contactPhone)) {
            phone = member->contactPhone;
        }
        if (member && members::hasText(member->invitedEmail)) {
            email = member->invitedEmail;
        }
        auto write = context.writer->updateTeamContact(project, ProjectStaffRole::siteManager, name, phone, email);
        co_await std::move(write);
    }
    co_await ensureResourceDashboardAssignment(context, member, project, ProjectStaffRole::siteManager);
    // Appending leaves the other managers' access alone; only a replacement can have pushed
    // someone out of the cover.
    if (mode == SiteManagerAllocationMode::replace) {
        co_await removeSiteManagerAssignmentsWithoutCover(context, periods, project);
    }
}

// Revokes live site manager assignments whose holder has no period in the list. Pass the complete
// cover list: a manager missing from it loses access. With periods for A and B and assignments for
// A, B and C, only C's is revoked.
QCoro::Task<> removeSiteManagerAssignmentsWithoutCover(ResourcePlanFlowContext context,
                                                       QList<SiteManagerCoverPeriod> periods, Project project) {
    if (!project.workspaceId) {
        co_return;
    }
    // Periods name a manager but carry no member id, so the holder's display name has to match the
    // period's name once both are trimmed and lower-cased.
    QSet<QString> names;
    for (const SiteManagerCoverPeriod &period : periods) {
        names.insert(period.managerName.trimmed().toLower());
    }
    const QList<WorkspaceMember> members = co_await context.writer->listWorkspaceMembers(*project.workspaceId);
    QHash<QString, WorkspaceMember> byId;
    QHash<QString, WorkspaceMember> byUser;
    for (const WorkspaceMember &member : members) {
        byId.insert(member.id, member);
        // Members without a user id are kept out; they would otherwise share the empty key, each
        // replacing the one before.
        if (!member.userId.isEmpty()) {
            byUser.insert(member.userId, member);
        }
    }
    const QList<ProjectAssignment> assignments = co_await context.writer->listProjectAssignments(project.id);
    for (const ProjectAssignment &assignment : assignments) {
        if (!assignment.isLive() || assignment.assignmentScope != ProjectAssignmentScope::assignedUser ||
            assignment.assignmentRole != AccessRole::siteManager) {
            continue;
        }
        // The member id is tried first, then the user id, which also finds the holder when the
        // member id is absent or not in the workspace list.
        std::optional<WorkspaceMember> member;
        if (assignment.memberId && byId.contains(*assignment.memberId)) {
            member = byId.value(*assignment.memberId);
        } else if (assignment.userId && byUser.contains(*assignment.userId)) {
            member = byUser.value(*assignment.userId);
        }
        // An assignment whose holder can't be identified is kept, because there is no name to
        // check against the cover.
        if (!member || names.contains(member->displayName().trimmed().toLower())) {
            continue;
        }
        co_await context.writer->revokeProjectAssignment(assignment.id);
        const members::AssignmentAudit audit =
            auditFor(context, QStringLiteral("revoked"), assignment, project, member->id, nonEmpty(member->userId),
                     QStringLiteral("Site Manager cover replaced from the Resource Plan."));
        co_await context.writer->recordProjectAssignmentAudit(audit);
    }
}

// Makes the person the project's primary manager. A name without a member is stored as a trial
// manager only, and existing assignments stay untouched. With a member, the assignment is saved
// first, other primary managers are revoked next and the trial name is cleared last.
QCoro::Task<> allocateSeniorManager(ResourcePlanFlowContext context, QString name,
                                    std::optional<WorkspaceMember> member, MasterProgrammeProjectRow row) {
    const Project project = row.project;
    if (!project.workspaceId) {
        co_return;
    }
    const QString workspaceId = *project.workspaceId;
    if (!member) {
        co_await context.writer->saveTrialManager(name, project.id, workspaceId);
        co_return;
    }
    const QList<ProjectAssignment> assignments = co_await context.writer->listProjectAssignments(project.id);
    // The member's first live assignment, whatever its role or scope, is reused rather than a
    // second one added.
    std::optional<ProjectAssignment> existing;
    for (const ProjectAssignment &assignment : assignments) {
        if (assignment.isLive() && assignmentOfMember(assignment, *member)) {
            existing = assignment;
            break;
        }
    }
    members::AssignmentDraft draft;
    // Carrying the id over makes the save an update. If the member holds assignment 2 as an
    // assigned user and someone else holds 1 as primary manager, 2 becomes the primary one, is
    // audited as "updated", and 1 is then revoked.
    if (existing) {
        draft.id = existing->id;
    }
    draft.projectId = project.id;
    draft.workspaceId = workspaceId;
    draft.memberId = member->id;
    draft.userId = nonEmpty(member->userId);
    // Taken from the member's own access role, unlike the reallocation of a team role, where the
    // role on the project decides it.
    draft.accessRole = member->accessRole;
    draft.companyRole = member->companyRole;
    draft.scope = ProjectAssignmentScope::primaryManager;
    draft.canViewCommercial = true;
    draft.canUpdateProgramme = true;
    draft.canManageVariations = true;
    draft.canManageDelays = true;
    draft.canAssignUsers = true;
    draft.canSendClientLinks = true;
    draft.assignedByMemberId = currentMemberId(context).value_or(QString());
    draft.notes = QStringLiteral("Allocated from the Weekly Resource Plan.");
    const ProjectAssignment saved = co_await context.writer->saveProjectAssignment(draft);
    // Every access change leaves its audit row, as the master programme's allocation does.
    QString action = QStringLiteral("created");
    if (existing) {
        action = QStringLiteral("updated");
    }
    const members::AssignmentAudit savedAudit = auditFor(context, action, saved, project, member->id, draft.userId,
                                                         QStringLiteral("Allocated from the Weekly Resource Plan."));
    co_await context.writer->recordProjectAssignmentAudit(savedAudit);
    // Goes through the list read before the save, so it shows the scopes as they were.
    // Assigned-user assignments are passed over; only earlier primary managers are replaced.
    for (const ProjectAssignment &assignment : assignments) {
        // Both ids are checked so that the member's own assignment is spared even if the save
        // returned it under another id.
        if (!assignment.isLive() || assignment.assignmentScope != ProjectAssignmentScope::primaryManager ||
            assignment.id == saved.id || (existing && assignment.id == existing->id)) {
            continue;
        }
        co_await context.writer->revokeProjectAssignment(assignment.id);
        const members::AssignmentAudit audit =
            auditFor(context, QStringLiteral("revoked"), assignment, project, assignment.memberId, assignment.userId,
                     QStringLiteral("Replaced from the Weekly Resource Plan."));
        co_await context.writer->recordProjectAssignmentAudit(audit);
    }
    // Runs only after the steps above have succeeded, so a failed allocation leaves the trial
    // manager's name on the project.
    co_await context.writer->clearTrialManager(project.id, workspaceId);
}

} // namespace pellorin::resource_plan
