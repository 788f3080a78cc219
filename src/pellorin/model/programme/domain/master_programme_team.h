#pragma once

#include "core/session/access_records.h"
#include "model/members/domain/member_rules.h"
#include "model/programme/domain/master_programme_people.h"
#include "model/programme/domain/resource_cover_periods.h"
#include "model/projects/domain/project.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace pellorin {

// Who runs a project from the master programme and the project access that follows: pure rules
// that turn one allocation into the list of access changes the database then writes as a whole.
// People are matched to project roles by display name, trimmed and without regard to case.

// One access change with its audit row: an assignment saved (new without an id, else over the
// one with that id) or a live assignment revoked. The audit row's assignment id, workspace and
// author are the database's to fill.
struct TeamAccessChange {
    enum class Kind { save, revoke };
    Kind kind = Kind::save;
    members::AssignmentDraft draft; // save: the assignment as it will stand
    QString revokedId;              // revoke: the assignment taken away
    members::AssignmentAudit audit;
};

// The project's named person in one role; blank texts are stored as none.
struct TeamContactChange {
    ProjectStaffRole role = ProjectStaffRole::projectManager;
    QString name;
    std::optional<QString> phone;
    std::optional<QString> email;
};

// The allocated-manager choice that stands for a manager not yet confirmed; never written.
inline constexpr char16_t tbcSeniorManagerId[] = u"__tbc_senior_manager__";
WorkspaceMember tbcSeniorManager(const QString &workspaceId);
bool isTbcSeniorManager(const WorkspaceMember &member);

// The staff a member may choose from: company administrators only for an administrator.
QList<WorkspaceMember> staffOfferedTo(const QList<WorkspaceMember> &staff,
                                      const std::optional<WorkspaceMember> &chooser);
// The TBC manager first, then the offered staff who are senior-manager programme members, in order.
QList<WorkspaceMember> allocatedManagerChoices(const QList<WorkspaceMember> &offered, const QString &workspaceId);

// TBC as allocated manager: every live primary or shared manager assignment revoked.
QList<TeamAccessChange> managerMarkedTbcChanges(const Project &project, const QList<ProjectAssignment> &live);
// A person as allocated manager: their assignment (an existing one of theirs kept by id) becomes
// the primary manager's; every other manager assignment is kept as plain access when its person
// holds a project role by name, else revoked. `staff` is the whole list, administrators included.
QList<TeamAccessChange> primaryManagerChanges(const Project &project, const WorkspaceMember &person,
                                              const QList<ProjectAssignment> &live,
                                              const QList<WorkspaceMember> &staff);
// Dashboard access for a staff member in the role, unless they already have any live assignment.
QList<TeamAccessChange> staffDashboardAccessChanges(const std::optional<WorkspaceMember> &member,
                                                    const Project &project, ProjectStaffRole role,
                                                    const QList<ProjectAssignment> &live);
// The replaced person loses their plain access of the role, unless they are the new member or
// still hold one of the other two roles by name. `project` is as it was before the change.
QList<TeamAccessChange> formerStaffAccessChanges(const QString &formerName, const QList<WorkspaceMember> &people,
                                                 const std::optional<WorkspaceMember> &newMember,
                                                 const Project &project, ProjectStaffRole role,
                                                 const QList<ProjectAssignment> &live);

// The role's name, phone and e-mail on the project.
TeamContactChange projectTeamContact(const Project &project, ProjectStaffRole role);
// The candidate as the project's person in the role, keeping the project's phone and e-mail where
// the candidate has none.
TeamContactChange candidateTeamContact(const Project &project, ProjectStaffRole role, const StaffCandidate &candidate);

// The manager a cover list (sorted by start) makes the project's site manager on `today`: the one
// whose period holds today, else the first whose period has not ended, else the last; none for an
// empty list.
std::optional<QString> siteManagerOfCover(const QList<SiteManagerCoverPeriod> &sorted, const QDate &today);
// Whether a non-empty list names nobody but "TBC".
bool coverIsAllTbc(const QList<SiteManagerCoverPeriod> &periods);
// The member behind a candidate who can sign in: none for "TBC" and a site resource without a login.
std::optional<WorkspaceMember> loginMemberOf(const StaffCandidate &candidate);
// The first candidate with the name, ignoring case.
std::optional<StaffCandidate> candidateNamed(const QList<StaffCandidate> &candidates, const QString &name);
// After a cover plan is saved: dashboard access for each distinct manager with a login (in order
// of first appearance), and, when every period is "TBC", the former site manager's access taken.
QList<TeamAccessChange> siteManagerCoverAccessChanges(const QList<SiteManagerCoverPeriod> &periods,
                                                      const QList<StaffCandidate> &candidates, const Project &project,
                                                      const QList<ProjectAssignment> &live);

} // namespace pellorin
