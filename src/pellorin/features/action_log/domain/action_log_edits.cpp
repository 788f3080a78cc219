/*
 * Turns edits and new entries made in the action log into the values to be stored.
 * leadFollowUpWrite merges a lead's present state with a JSON object of edits, and procedureParams
 * lays the result out as named procedure parameters. A new action on a lead takes the same path,
 * with newLeadActionEdits supplying the edits. Other new actions become a ProjectActionItem or a
 * DesignRecord, with areas and default assignees drawn from the group. Ids and the current time
 * are passed in by the caller.
 */
#include "features/action_log/domain/action_log_edits.h"

#include "core/values/instant.h"
#include "features/action_log/domain/meeting_actions.h"

#include <QCborMap>
#include <QJsonValue>

namespace pellorin::action_log {

namespace {

const QString leadComplete = QStringLiteral("complete");
const QString leadNotApplicable = QStringLiteral("notApplicable");
const QString leadOpen = QStringLiteral("open");

// JSON null and values that are not text both become none, while an empty string stays an empty
// string.
std::optional<QString> editText(const QJsonValue &value) {
    if (value.isString()) {
        return value.toString();
    }
    return std::nullopt;
}

// A missing text becomes an explicit JSON null, so its key stays in the parameter object.
QJsonValue jsonOrNull(const std::optional<QString> &text) { return text ? QJsonValue(*text) : QJsonValue(); }

} // namespace

LeadFollowUpWrite leadFollowUpWrite(const LeadMeetingAction &lead, const QJsonObject &edits, const QDateTime &now) {
    LeadFollowUpWrite write;
    write.leadId = lead.leadId;
    write.workspaceId = lead.workspaceId;
    write.expectedJournalEntryId = lead.journalEntryId;
    // An absent or non-text status or update keeps the lead's present value.
    const QString status = edits.value(QStringLiteral("status")).isString()
                               ? edits.value(QStringLiteral("status")).toString()
                               : lead.status;
    const QString update = edits.value(QStringLiteral("current_update")).isString()
                               ? edits.value(QStringLiteral("current_update")).toString()
                               : lead.update;
    std::optional<QDateTime> closedAt;
    QString fromStatus = lead.status;
    // An unchanged status keeps the original closing time and previous status, so rewording a
    // completed follow-up does not move its completion date. Going from open to complete gives
    // "action_completed:from:open" and the present time; a later change of text alone repeats the
    // previous status and time held in the closing.
    if (status == lead.status) {
        if (lead.closing) {
            closedAt = lead.closing->closedAt.toUTC();
            fromStatus = lead.closing->previousStatus;
        }
    } else {
        closedAt = now.toUTC();
    }
    // Removal takes precedence over the status in the activity type alone; the summary and the
    // completion time still follow the status.
    if (edits.value(QStringLiteral("removed")).toBool()) {
        write.activityType = QStringLiteral("action_removed");
    } else if (status == leadComplete) {
        write.activityType = QStringLiteral("action_completed:from:") + fromStatus;
    } else if (status == leadNotApplicable) {
        write.activityType = QStringLiteral("action_not_applicable:from:") + fromStatus;
    } else {
        write.activityType = QStringLiteral("status_update");
    }
    // The prefix is put before the update as it stands, so the update has to come without one.
    if (status == leadComplete) {
        write.summary = QStringLiteral("Completed \u2014 ") + update;
    } else if (status == leadNotApplicable) {
        write.summary = QStringLiteral("N/A \u2014 ") + update;
    } else {
        write.summary = update;
    }
    // The presence of the key matters, not just its value: a null due_date clears the date, while
    // a missing key carries the lead's present date over.
    if (edits.contains(QStringLiteral("due_date"))) {
        write.dueAt = editText(edits.value(QStringLiteral("due_date")));
    } else if (lead.dueAt) {
        write.dueAt = formatUtcIso(*lead.dueAt);
    }
    if (status != leadOpen) {
        // A closed lead without a recorded closing has no earlier time to keep, so it takes the
        // present one.
        write.completedAt = formatUtcIso(closedAt.value_or(now.toUTC()));
    }
    if (edits.contains(QStringLiteral("owner_member_id"))) {
        // This flag tells clearing the owner apart from leaving it alone, as ownerMemberId is none
        // in both cases.
        write.setsOwner = true;
        write.ownerMemberId = editText(edits.value(QStringLiteral("owner_member_id")));
    }
    return write;
}

QJsonObject LeadFollowUpWrite::procedureParams() const {
    return QJsonObject{{QStringLiteral("p_opportunity_id"), leadId},
                       {QStringLiteral("p_workspace_id"), workspaceId},
                       {QStringLiteral("p_expected_entry_id"), jsonOrNull(expectedJournalEntryId)},
                       {QStringLiteral("p_activity_type"), activityType},
                       {QStringLiteral("p_summary"), summary},
                       {QStringLiteral("p_due_at"), jsonOrNull(dueAt)},
                       {QStringLiteral("p_completed_at"), jsonOrNull(completedAt)},
                       {QStringLiteral("p_set_owner"), setsOwner},
                       {QStringLiteral("p_owner_member_id"), jsonOrNull(ownerMemberId)}};
}

// The first entry is the default area, so reordering a list changes what projectActionDefaultArea
// returns. Neither list may be empty, because constFirst needs an element.
QStringList projectActionAreas(const DesignActionGroup &group) {
    if (group.preconstruction) {
        return {QStringLiteral("Preconstruction"), QStringLiteral("Design")};
    }
    return {QStringLiteral("Operations"), QStringLiteral("Commercial"), QStringLiteral("Design")};
}

QString projectActionDefaultArea(const DesignActionGroup &group) { return projectActionAreas(group).constFirst(); }

// Areas other than Commercial, Design included, fall to the project manager; a missing name gives
// an empty string.
QString projectActionDefaultAssignee(const DesignActionGroup &group, const QString &area) {
    const std::optional<QString> &name =
        area == QLatin1String("Commercial") ? group.project.quantitySurveyorName : group.project.projectManagerName;
    return name.value_or(QString());
}

// The result is meant for leadFollowUpWrite. It always holds due_date, so a new action without a
// date clears the lead's old one, and it has no owner_member_id, so the owner is not set. Text
// "Call client" with update "Left message" becomes two lines in current_update.
QJsonObject newLeadActionEdits(const NewLogAction &action) {
    QString update = action.text;
    if (!action.update.isEmpty()) {
        update += QLatin1Char('\n') + action.update;
    }
    return QJsonObject{{QStringLiteral("status"), leadOpen},
                       {QStringLiteral("current_update"), update},
                       {QStringLiteral("due_date"),
                        action.dueDate ? QJsonValue(action.dueDate->toString(Qt::ISODate)) : QJsonValue()}};
}

ProjectActionItem newLogActionRecord(const QString &id, const NewLogAction &action, const QDateTime &now,
                                     const QString &userId, const QString &responder) {
    ProjectActionItem record;
    record.id = id;
    record.projectId = action.group.project.id;
    record.workspaceId = action.group.project.workspaceId;
    // A tender workspace's group keeps only actions with the preconstruction source, apart from
    // checks, so this choice decides whether the new action shows there.
    record.source = action.area == meeting_actions::preconstructionSource ? meeting_actions::preconstructionSource
                                                                          : meeting_actions::logSource;
    record.category = QStringLiteral("Action");
    record.title = action.text;
    record.ownerType = QStringLiteral("Contractor");
    // Trimming is only for the test: a blank name leaves the owner unset, any other is stored as
    // typed.
    if (!action.assignedTo.trimmed().isEmpty()) {
        record.ownerName = action.assignedTo;
    }
    // Holds the calendar date of now, without its time of day. The parsed result is dereferenced
    // directly, so now must be a valid time.
    record.raisedAt = *Instant::parse(now.date().toString(Qt::ISODate));
    if (action.dueDate) {
        record.dueAt = Instant::parse(action.dueDate->toString(Qt::ISODate));
    }
    record.status = QStringLiteral("Open");
    record.priority = QStringLiteral("Amber");
    record.riskAllocation = QStringLiteral("Under review");
    record.clientStatus = QStringLiteral("Pending");
    // The first update becomes a journal entry; without one the journal gets no entry.
    if (!action.update.isEmpty()) {
        QCborMap entry;
        entry.insert(QStringLiteral("type"), meeting_actions::updateEntryType);
        entry.insert(QStringLiteral("comment"), action.update);
        entry.insert(QStringLiteral("created_at"), formatUtcIso(now));
        entry.insert(QStringLiteral("responder"), responder);
        entry.insert(QStringLiteral("user_id"), userId);
        record.clientJournal << entry;
    }
    // Operations and Commercial actions share the same source, so this tag is what distinguishes
    // them.
    if (action.area == QLatin1String("Commercial")) {
        record.tags << log_edits::commercialTag;
    }
    return record;
}

DesignRecord newLogDesignRecord(const QString &id, const NewLogAction &action) {
    DesignRecord record;
    record.id = id;
    record.projectId = action.group.project.id;
    record.kind = action.section;
    record.title = action.text;
    // Unlike in newLogActionRecord, the assignee is stored even when blank, and the update goes
    // into a plain field instead of a journal.
    record.owner = action.assignedTo;
    record.currentUpdate = action.update;
    record.dueDate = action.dueDate;
    record.status = DesignRecordStatus::open;
    record.version = 0;
    return record;
}

} // namespace pellorin::action_log
