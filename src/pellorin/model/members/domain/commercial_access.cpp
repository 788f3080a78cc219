/*
 * Decides in memory whether a project's commercial document may be read, testing the member's own
 * flags first and searching the assignments only when those do not settle it.
 */
#include "model/members/domain/commercial_access.h"

#include <algorithm>

namespace pellorin::members {

bool canReadCommercialDocument(const std::optional<WorkspaceMember> &member,
                               const QList<ProjectAssignment> &projectAssignments) {
    if (!member || !member->isActive()) {
        return false;
    }
    const bool admin = member->isCompanyAdmin();
    if (!admin && !member->canViewCommercial) {
        return false;
    }
    if (admin || member->canManageUsers || member->canAssignProjects) {
        return true;
    }
    return std::any_of(projectAssignments.cbegin(), projectAssignments.cend(), [&](const ProjectAssignment &a) {
        // The empty user id is ruled out so that a member without one cannot match an assignment
        // that holds an empty id.
        const bool own = (a.memberId && *a.memberId == member->id) ||
                         (a.userId && !member->userId.isEmpty() && *a.userId == member->userId);
        return own && a.isVisible() && a.canViewCommercial;
    });
}

} // namespace pellorin::members
