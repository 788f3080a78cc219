#pragma once

#include "core/session/access_records.h"
#include "features/preconstruction/domain/tender_editing.h"
#include "features/preconstruction/domain/tender_record.h"

#include <QList>
#include <QString>

// A tender's lead estimator: which active estimator the allocation dialog starts on, and what
// allocating one writes on the tender.
namespace pellorin::preconstruction {

// The workflow entry that names the allocated estimator's member id.
inline constexpr char leadEstimatorMemberKey[] = "lead_estimator_member_id";

// The estimator named by the tender's member id entry or, failing that, by its stored name; else
// the first. -1 for an empty list.
qsizetype preselectedEstimator(const TenderRecord &tender, const QList<WorkspaceMember> &estimators);

// The tender with `estimator` as its lead: the name and member id stored, and a tender the director
// approved to bid moved to estimating (from any status); any other keeps its status.
TenderUpdate estimatorAllocation(const TenderRecord &tender, const WorkspaceMember &estimator);

// "<name> allocated to <tender>."
QString estimatorAllocatedMessage(const TenderRecord &tender, const WorkspaceMember &estimator);

} // namespace pellorin::preconstruction
