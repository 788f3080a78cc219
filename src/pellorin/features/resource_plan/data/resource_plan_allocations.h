#pragma once

#include "core/session/access_records.h"
#include "model/members/domain/member_rules.h"
#include "model/programme/domain/master_programme_people.h"
#include "model/programme/domain/master_programme_row.h"
#include "model/programme/domain/resource_plan.h"
#include "model/projects/domain/project.h"

#include "state/change_notice.h"

#include <QCoroTask>
#include <QDate>

#include <functional>
#include <memory>
#include <optional>

namespace pellorin {
class PermissionsRepository;
class ProjectsRepository;
class ResourceLeaveStorage;
class SiteManagerCoverStorage;
} // namespace pellorin

namespace pellorin::resource_plan {

// Every write the resource plan makes, one call each: the project's named team member, project
// access and its audit trail, site-manager cover, tentative managers and annual leave. Tests put a
// recording stand-in in its place.
class ResourcePlanWriter {
public:
    virtual ~ResourcePlanWriter() = default;

    // Answers the project as stored after the write.
    virtual QCoro::Task<Project> updateTeamContact(Project project, ProjectStaffRole role, QString name,
                                                   std::optional<QString> phone, std::optional<QString> email) = 0;
    virtual QCoro::Task<QList<ProjectAssignment>> listProjectAssignments(QString projectId) = 0;
    virtual QCoro::Task<ProjectAssignment> saveProjectAssignment(members::AssignmentDraft draft) = 0;
    virtual QCoro::Task<> revokeProjectAssignment(QString assignmentId) = 0;
    virtual QCoro::Task<> recordProjectAssignmentAudit(members::AssignmentAudit audit) = 0;
    virtual QCoro::Task<QList<WorkspaceMember>> listWorkspaceMembers(QString workspaceId) = 0;
    virtual QCoro::Task<> saveSiteManagerCover(QList<SiteManagerCoverPeriod> periods, QString projectId,
                                               QString workspaceId) = 0;
    virtual QCoro::Task<> saveTrialManager(QString name, QString projectId, QString workspaceId) = 0;
    virtual QCoro::Task<> clearTrialManager(QString projectId, QString workspaceId) = 0;
    virtual QCoro::Task<> saveLeave(QList<ResourceLeavePeriod> periods, QString personName, QString roleKey,
                                    QString workspaceId) = 0;
};

// The writer of the running app, over the repositories and stores (each tells its own readers); the
// tentative managers tell `tentative`.
std::shared_ptr<ResourcePlanWriter> repositoryResourcePlanWriter(std::shared_ptr<ProjectsRepository> projects,
                                                                 std::shared_ptr<PermissionsRepository> permissions,
                                                                 std::shared_ptr<SiteManagerCoverStorage> cover,
                                                                 std::shared_ptr<ResourceLeaveStorage> leave,
                                                                 state::ChangeNotifier tentative = {});

// What the allocations need of the screen that starts them.
struct ResourcePlanFlowContext {
    std::shared_ptr<ResourcePlanWriter> writer;
    std::optional<WorkspaceMember> currentMember; // who makes the change, for the audit trail
    QDate today;
};

// The allocations of the resource plan. Each write is awaited before the next, in this order; a
// failure stops the steps and is thrown, and what was written before it stays. Access and cover
// steps do nothing for a project without a workspace.

// Names the candidate as the project's person for the role (keeping the project's phone and e-mail
// when the candidate has none), gives them access and takes it from the former person unless they
// hold the project through another role. Answers the project as written.
QCoro::Task<Project> reallocateProjectStaff(ResourcePlanFlowContext context, QList<WorkspaceMember> staff,
                                            ProjectStaffRole role, MasterProgrammeProjectRow row,
                                            StaffCandidate candidate);
// A new assigned-user assignment for the role with its "created" audit row, unless the member
// already has a live assignment on the project.
QCoro::Task<> ensureResourceDashboardAssignment(ResourcePlanFlowContext context, std::optional<WorkspaceMember> member,
                                                Project project, ProjectStaffRole role);
// Revokes the former person's assigned-user assignments of the role, each with its audit row.
QCoro::Task<> removeFormerResourceAssignment(ResourcePlanFlowContext context, QString formerName,
                                             QList<WorkspaceMember> staff, std::optional<WorkspaceMember> newMember,
                                             Project project, ProjectStaffRole role);
// Gives the person start..end of the project's cover (replacing whoever held those days, or beside
// them), names them the project's site manager when the new cover makes them so, gives them access,
// and in replace mode takes access from site managers left without cover.
QCoro::Task<> addSiteManagerProjectCover(ResourcePlanFlowContext context, MasterProgrammeProjectRow row, QString name,
                                         std::optional<WorkspaceMember> member, SiteManagerAllocationMode mode,
                                         QDate start, QDate end);
QCoro::Task<> removeSiteManagerAssignmentsWithoutCover(ResourcePlanFlowContext context,
                                                       QList<SiteManagerCoverPeriod> periods, Project project);
// A name without a membership becomes the project's tentative manager; a member becomes its only
// primary manager with every right (each saved and revoked row audited) and the tentative manager
// is cleared.
QCoro::Task<> allocateSeniorManager(ResourcePlanFlowContext context, QString name,
                                    std::optional<WorkspaceMember> member, MasterProgrammeProjectRow row);

// The staff member whose display name is the name (trimmed, ignoring case), if any.
std::optional<WorkspaceMember> resourceStaffMember(const QList<WorkspaceMember> &staff, const QString &name);
// A direct allocation's candidate: the member's e-mail and phone, and no member behind a site
// resource without a login.
StaffCandidate directAllocationCandidate(const QString &name, const std::optional<WorkspaceMember> &member);

} // namespace pellorin::resource_plan
