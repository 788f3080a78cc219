/*
 * Resolves each project's manager name from assignments and members, then lets allocations
 * override the result.
 */
#include "features/dashboard/domain/account_manager_names.h"

#include <QHash>

namespace pellorin::dashboard {

QMap<QString, QString> managerNames(const QList<ProjectAssignment> &newestFirst,
                                    const QList<WorkspaceMember> &members) {
    QHash<QString, const WorkspaceMember *> byMemberId;
    QHash<QString, const WorkspaceMember *> byUserId;
    // The hashes point into `members`, so that list must not change while they are in use. For a
    // repeated id the later member wins.
    for (const WorkspaceMember &member : members) {
        byMemberId.insert(member.id, &member);
        byUserId.insert(member.userId, &member);
    }
    QMap<QString, QString> names;
    for (const ProjectAssignment &assignment : newestFirst) {
        const bool primary = assignment.assignmentScope == ProjectAssignmentScope::primaryManager;
        if (assignment.revokedAt || (!primary && assignment.assignmentScope != ProjectAssignmentScope::sharedManager)) {
            continue;
        }
        const WorkspaceMember *member = assignment.memberId ? byMemberId.value(*assignment.memberId) : nullptr;
        // Also tried when a member id is present but matches nobody.
        if (!member && assignment.userId) {
            member = byUserId.value(*assignment.userId);
        }
        const QString name = member ? member->displayName().trimmed() : QString();
        if (name.isEmpty()) {
            continue;
        }
        // Shared Ann, primary Bob, shared Cy, primary Dee, newest first, gives Ann, then Bob,
        // still Bob, then Dee: a primary always overwrites, a shared one only fills a gap.
        if (primary || !names.contains(assignment.projectId)) {
            names.insert(assignment.projectId, name);
        }
    }
    return names;
}

// Takes `names` by value, so the caller's map stays as it was. A blank allocation replaces a name
// too.
QMap<QString, QString> withAllocations(QMap<QString, QString> names, const QMap<QString, QString> &allocations) {
    for (auto it = allocations.cbegin(); it != allocations.cend(); ++it) {
        names.insert(it.key(), it.value());
    }
    return names;
}

} // namespace pellorin::dashboard
