/*
 * Turns a record's status and due date into a colour tone and label, with designRecordRag adding
 * the overdue wording to the mark from designStatusMark.
 */
#include "model/records/domain/design_record_rag.h"

namespace pellorin {

DesignStatusMark designStatusMark(const DesignRecord &record, const QDateTime &now) {
    const QString label = designstatus::label(record.status);
    // Settled statuses return before the date is looked at, so an approved record past its due
    // date stays Success.
    switch (record.status) {
    case DesignRecordStatus::notApplicable: return {StatusTone::Neutral, label, false};
    case DesignRecordStatus::complete:
    case DesignRecordStatus::approved:
    case DesignRecordStatus::issued: return {StatusTone::Success, label, false};
    default: break;
    }
    const bool overdue = isDesignRecordOverdue(record, now);
    if (!overdue && record.status != DesignRecordStatus::revise && record.status != DesignRecordStatus::withdrawn) {
        return {StatusTone::Warning, label, false};
    }
    // Withdrawn is Danger without the overdue mark, even when late.
    return {StatusTone::Danger, label, overdue && record.status != DesignRecordStatus::withdrawn};
}

DesignRag designRecordRag(const DesignRecord &record, const QDateTime &now) {
    const DesignStatusMark mark = designStatusMark(record, now);
    return {mark.tone, mark.overdueMark ? mark.label + QString::fromUtf8(" \u00b7 Overdue") : mark.label};
}

} // namespace pellorin
