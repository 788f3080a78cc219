/*
 * Answers access questions about a workspace member. The active test comes first in each, so an
 * absent member is not dereferenced.
 */
#include "model/records/domain/action_log_access.h"

namespace pellorin {

bool isActiveActionMember(const std::optional<WorkspaceMember> &member) { return member && member->isActive(); }

bool hasActionLogAccess(const std::optional<WorkspaceMember> &member) {
    return isActiveActionMember(member) && (member->companyRole == CompanyRole::manager || member->isCompanyAdmin());
}

// Being a manager is not enough here without canViewCommercial.
bool hasCommercialAccess(const std::optional<WorkspaceMember> &member) {
    return isActiveActionMember(member) && (member->isCompanyAdmin() || member->canViewCommercial);
}

} // namespace pellorin
