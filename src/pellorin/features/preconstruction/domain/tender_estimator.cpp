/*
 * Picks the estimator an allocation starts on and builds the save that allocates one. The two work
 * together through the member id in the workflow entries: the allocation writes it and the
 * preselection reads it back.
 */
#include "features/preconstruction/domain/tender_estimator.h"

#include <QJsonObject>

namespace pellorin::preconstruction {

qsizetype preselectedEstimator(const TenderRecord &tender, const QList<WorkspaceMember> &estimators) {
    if (estimators.isEmpty())
        return -1;
    const QString memberId = tender.workflowExceptions.value(QString::fromLatin1(leadEstimatorMemberKey));
    for (qsizetype index = 0; index < estimators.size(); ++index) {
        const WorkspaceMember &member = estimators.at(index);
        // The check for an empty id keeps a tender without the entry from matching a member whose
        // own id is empty.
        if ((!memberId.isEmpty() && member.id == memberId) ||
            (tender.estimator && member.displayName() == *tender.estimator))
            return index;
    }
    // Nobody matched, so the first is offered; the list is known to hold at least one here.
    return 0;
}

TenderUpdate estimatorAllocation(const TenderRecord &tender, const WorkspaceMember &estimator) {
    // Starts from the tender's present entries, because the column below is written as a whole map
    // and an entry left out would be missing from it. An earlier estimator's id is replaced.
    QMap<QString, QString> exceptions = tender.workflowExceptions;
    exceptions.insert(QString::fromLatin1(leadEstimatorMemberKey), estimator.id);
    // Worked out once, so the held copy and the stored column agree.
    const TenderWorkStatus status =
        tender.bidDecision == BidGateDecision::bid ? TenderWorkStatus::estimating : tender.status;
    TenderChanges changes;
    changes.estimator = estimator.displayName();
    changes.status = status;
    changes.workflowExceptions = exceptions;
    QJsonObject map;
    for (auto it = exceptions.cbegin(); it != exceptions.cend(); ++it)
        map.insert(it.key(), it.value());
    return {copyWith(tender, changes),
            QJsonObject{{"lead_estimator_name", estimator.displayName()},
                        {"status", tenderStatusDatabaseValue(status)},
                        {"workflow_exceptions", map}},
            QStringLiteral("estimator_allocated"),
            estimator.displayName() + QStringLiteral(" allocated as lead estimator.")};
}

QString estimatorAllocatedMessage(const TenderRecord &tender, const WorkspaceMember &estimator) {
    return estimator.displayName() + QStringLiteral(" allocated to ") + tender.name + QLatin1Char('.');
}

} // namespace pellorin::preconstruction
