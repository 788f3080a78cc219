/*
 * Turns the team sheet's site managers into workspace member records and merges them with the
 * active workspace members into one name-sorted list. The converted records carry their own role
 * text, which is how later code tells them from people who have a login.
 */
#include "model/programme/domain/company_staff.h"

#include "core/session/roles.h"

#include <algorithm>

namespace pellorin {

QList<WorkspaceMember> nonLoginSiteManagerMembers(const QList<TeamSheetOperative> &operatives,
                                                  const QString &workspaceId) {
    QList<WorkspaceMember> members;
    for (const TeamSheetOperative &person : operatives) {
        if (person.resourceType != QLatin1String("site_manager")) {
            continue;
        }
        WorkspaceMember member;
        // One id fills both keys, so a lookup by member id or by user id finds the same person.
        member.id = person.id;
        member.userId = person.id;
        member.workspaceId = workspaceId;
        member.role = QStringLiteral("non_login_site_resource");
        member.companyRole = CompanyRole::user;
        member.status = QStringLiteral("active");
        member.accessRole = AccessRole::siteManager;
        member.jobTitle = person.jobDescription;
        member.contactPhone = person.contactPhone;
        member.homeLocation = person.homeLocation;
        member.invitedEmail = person.contactEmail;
        member.storedDisplayName = person.name;
        members.append(member);
    }
    return members;
}

QList<WorkspaceMember> companyStaffMembers(const QList<WorkspaceMember> &members,
                                           const QList<TeamSheetOperative> &operatives, const QString &workspaceId) {
    QList<WorkspaceMember> staff;
    for (const WorkspaceMember &member : members) {
        if (roles::normalise(member.status) == QLatin1String("active")) {
            staff.append(member);
        }
    }
    staff.append(nonLoginSiteManagerMembers(operatives, workspaceId));
    // The sort is stable, so where two people share a lower-cased name, the workspace member stays
    // ahead of the sheet entry. staffCandidates keeps the first of such a pair.
    std::stable_sort(staff.begin(), staff.end(), [](const WorkspaceMember &a, const WorkspaceMember &b) {
        return a.displayName().toLower() < b.displayName().toLower();
    });
    return staff;
}

} // namespace pellorin
