/*
 * Decides whether a closure still counts as recent and turns a lead's follow-up into a design
 * record, so the log can list it with the other rows.
 */
#include "features/action_log/domain/action_log_types.h"

namespace pellorin::action_log {

bool ActionClosure::recent(const QDateTime &now) const {
    if (!closedAt.isValid()) {
        return false;
    }
    // At 15:00 on the 20th the window opens at 00:00 on the 6th; both ends count.
    const QDateTime localNow = now.toLocalTime();
    const QDateTime windowStart = localNow.date().addDays(-14).startOfDay();
    return closedAt >= windowStart && closedAt <= now;
}

DesignRecord LeadMeetingAction::row() const {
    DesignRecord record;
    record.id = log_types::leadRowId(leadId);
    record.projectId = record.id;
    record.kind = DesignRecordKind::team;
    record.title = QStringLiteral("Lead follow-up");
    record.owner = owner;
    record.currentUpdate = update;
    if (dueAt) {
        // The local day can differ from the UTC one: 23:30 UTC is already tomorrow one hour east.
        record.dueDate = dueAt->toLocalTime().date();
    }
    if (status == QLatin1String("complete")) {
        record.status = DesignRecordStatus::complete;
    } else if (status == QLatin1String("notApplicable")) {
        record.status = DesignRecordStatus::notApplicable;
    } else {
        // Any other status text also reads as open.
        record.status = DesignRecordStatus::open;
    }
    record.version = 0;
    return record;
}

} // namespace pellorin::action_log
