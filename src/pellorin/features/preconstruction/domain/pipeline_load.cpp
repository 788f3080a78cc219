/*
 * Works out the pipeline's lists and maps from register rows and workspace members. readPipeline
 * converts leads, then tenders, then owner names into a local result returned whole, so an
 * exception part-way hands the caller nothing half filled. activeEstimatorMembers and
 * projectManagerNames test only the role, so they rely on activeTeamMembers having already settled
 * who belongs and in what order.
 */
#include "features/preconstruction/domain/pipeline_load.h"

#include <algorithm>

namespace pellorin::preconstruction {

QMap<QString, QString> activeEstimators(const QList<WorkspaceMember> &members) {
    QMap<QString, QString> estimators;
    for (const WorkspaceMember &member : members) {
        if (member.isActive() && member.isEstimator())
            estimators.insert(member.id, member.displayName());
    }
    return estimators;
}

LoadedPipeline readPipeline(const QList<ManualLeadRow> &leads, const QList<TenderRegisterRow> &tenders,
                            const QList<WorkspaceMember> &members, const SignedInUser &user, const QDateTime &now) {
    LoadedPipeline loaded;
    loaded.leads.reserve(leads.size());
    for (const ManualLeadRow &row : leads) {
        const ManualLead lead = manualLeadFrom(row, now);
        loaded.leads.append(lead.lead);
        loaded.metadata.insert(lead.lead.id, lead.metadata);
        // Both maps are filled together, so a lead has a time here exactly when it has a status; a
        // status without a time takes now.
        if (lead.status) {
            loaded.status.insert(lead.lead.id, *lead.status);
            loaded.statusAt.insert(lead.lead.id, lead.statusAt.value_or(now));
        }
    }

    const QMap<QString, QString> estimators = activeEstimators(members);
    loaded.tenders.reserve(tenders.size());
    for (const TenderRegisterRow &row : tenders)
        loaded.tenders.append(withCheckedEstimator(TenderRecord::fromRegisterRow(row, now), estimators));

    // Owners are looked up among all members, so an inactive one still gives a name. The pointers
    // refer into members, which must stay unchanged while this map is used.
    QMap<QString, const WorkspaceMember *> byId;
    for (const WorkspaceMember &member : members)
        byId.insert(member.id, &member);
    for (const ManualLeadRow &row : leads) {
        if (!row.ownerMemberId)
            continue;
        // An id that matches no member yields a null pointer, and the lead gets no entry.
        if (const WorkspaceMember *owner = byId.value(*row.ownerMemberId))
            loaded.ownerNames.insert(row.id, leadOwnerDisplayName(*owner, user));
    }
    return loaded;
}

QList<WorkspaceMember> activeTeamMembers(const QList<WorkspaceMember> &members,
                                         const std::optional<WorkspaceMember> &signedInMember,
                                         const SignedInUser &user) {
    QList<WorkspaceMember> team;
    for (const WorkspaceMember &member : members) {
        if (member.isActive())
            team.append(member);
    }
    if (signedInMember) {
        // An inactive signed-in member was filtered out above, so the search misses it and it is
        // appended.
        const auto own = std::find_if(team.begin(), team.end(), [&signedInMember](const WorkspaceMember &member) {
            return member.id == signedInMember->id;
        });
        if (own != team.end())
            *own = *signedInMember;
        else
            team.append(*signedInMember);
    }
    // Each label is built once here instead of at every comparison; the stable sort keeps members
    // with equal labels in team order.
    QList<std::pair<QString, WorkspaceMember>> labelled;
    labelled.reserve(team.size());
    for (const WorkspaceMember &member : team)
        labelled.append({leadOwnerOptionLabel(member, user).toLower(), member});
    std::stable_sort(labelled.begin(), labelled.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<WorkspaceMember> ordered;
    ordered.reserve(labelled.size());
    for (const auto &entry : labelled)
        ordered.append(entry.second);
    return ordered;
}

QList<WorkspaceMember> activeEstimatorMembers(const QList<WorkspaceMember> &team) {
    QList<WorkspaceMember> estimators;
    for (const WorkspaceMember &member : team) {
        if (member.isEstimator())
            estimators.append(member);
    }
    return estimators;
}

QStringList projectManagerNames(const QList<WorkspaceMember> &team) {
    QStringList names;
    for (const WorkspaceMember &member : team) {
        // The duplicate check is case-sensitive, so "Sam Lee" and "sam lee" both stay.
        if (member.isProjectManager() && !names.contains(member.displayName()))
            names.append(member.displayName());
    }
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) { return a.toLower() < b.toLower(); });
    // Added after the sort, which would otherwise place it among the names under "t".
    names.prepend(QStringLiteral("To be confirmed"));
    return names;
}

} // namespace pellorin::preconstruction
