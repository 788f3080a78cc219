#pragma once

#include "core/session/access_records.h"
#include "features/preconstruction/domain/lead_register.h"
#include "features/preconstruction/domain/tender_record.h"
#include "model/preconstruction/domain/manual_lead_row.h"
#include "model/preconstruction/domain/tender_row.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

// What one live load of the pipeline brings in, worked out from the register reads before the page
// takes it over in one step: the leads with their page data, the tenders with their estimators
// checked against the workspace, and the owner names the members give the leads.
namespace pellorin::preconstruction {

struct LoadedPipeline {
    QList<IntelligenceOpportunity> leads;
    QMap<QString, LeadMetadata> metadata;
    // Only for leads whose row carries a status; the page keeps what it held for the others.
    QMap<QString, QString> status;
    QMap<QString, QDateTime> statusAt;
    QList<TenderRecord> tenders;
    // Lead id -> the owner's name, for leads whose owner is a member of the workspace.
    QMap<QString, QString> ownerNames;
};

// Throws AppError when a lead cannot be read (the load then fails as a whole).
LoadedPipeline readPipeline(const QList<ManualLeadRow> &leads, const QList<TenderRegisterRow> &tenders,
                            const QList<WorkspaceMember> &members, const SignedInUser &user, const QDateTime &now);

// The workspace's active estimators: member id -> display name.
QMap<QString, QString> activeEstimators(const QList<WorkspaceMember> &members);

// The members offered as lead owners: the active ones, with the signed-in member (when known) in
// place of its own entry even when not active, ordered by their lower-cased option labels.
QList<WorkspaceMember> activeTeamMembers(const QList<WorkspaceMember> &members,
                                         const std::optional<WorkspaceMember> &signedInMember,
                                         const SignedInUser &user);
// The active team members that are estimators, in the same order.
QList<WorkspaceMember> activeEstimatorMembers(const QList<WorkspaceMember> &team);
// "To be confirmed", then the project managers' names, once each, by their lower-cased text.
QStringList projectManagerNames(const QList<WorkspaceMember> &team);

} // namespace pellorin::preconstruction
