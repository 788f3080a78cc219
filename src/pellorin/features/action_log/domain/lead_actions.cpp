/*
 * Turns rows that have already been read into the log's lead follow-ups, name lookup, workspace
 * phases and design closings. The hash from actionMemberNames supplies the names that
 * leadMeetingActions and designClosures look up, so it has to be built before either is called.
 * Both of these depend on rows ordered newest first, because position in the list, not a
 * comparison of times, decides which entry or change counts for a lead or record. The functions
 * share no changing state and return new values.
 */
#include "features/action_log/domain/lead_actions.h"

#include <QRegularExpression>

namespace pellorin::action_log {

namespace {

// The follow-up text without the journal's contact marker and without a closing word at its head.
QString followUpText(const QString &text) {
    // The pattern is anchored to the start, so a closing word further on in the text stays.
    // "Completed — Call the client" followed by a contact marker line becomes "Call the client":
    // the marker goes together with everything after it.
    static const QRegularExpression closingWord(QStringLiteral("^(Completed|N/A) \u2014 "));
    QString cut = text;
    const qsizetype marker = cut.indexOf(QLatin1String("\n[[pellorin-contact:"));
    if (marker >= 0) {
        cut.truncate(marker);
    }
    return cut.remove(closingWord);
}

QString statusLabel(const DesignHistoryState &change) {
    if (!change.status) {
        return log_types::notRecorded;
    }
    if (const auto status = designstatus::fromName(*change.status)) {
        return designstatus::label(*status);
    }
    // A name that designstatus does not know is shown as it was stored.
    return *change.status;
}

// A lead's entries that carry one completion time share one key.
QString completionKey(const QString &leadId, const QDateTime &completedAt) {
    // Milliseconds since the epoch give equal instants the same key, whatever time zone each value
    // is held in.
    return leadId + QLatin1Char(':') + QString::number(completedAt.toMSecsSinceEpoch());
}

} // namespace

ActionMemberNames actionMemberNames(const QList<ActionMemberRow> &members) {
    ActionMemberNames names;
    for (const ActionMemberRow &member : members) {
        const QString name = member.displayName.trimmed();
        if (name.isEmpty()) {
            continue;
        }
        names.insert(member.id, name);
        // Member ids and user ids share one hash, so an owner's member id and an author's user id
        // can both be looked up in it. A later row with the same id replaces the earlier name.
        if (member.userId) {
            names.insert(*member.userId, name);
        }
    }
    return names;
}

QList<LeadMeetingAction> leadMeetingActions(const QList<LeadJournalRow> &journalNewestFirst,
                                            const QList<OpenLeadRow> &leads, const QString &workspaceId,
                                            const ActionMemberNames &memberNames) {
    // Both hashes hold pointers into the caller's list, so they are valid only while that list
    // stays alive and unchanged.
    QHash<QString, const LeadJournalRow *> latest;
    QHash<QString, const LeadJournalRow *> completions; // lead and completion time -> oldest entry with it
    for (const LeadJournalRow &entry : journalNewestFirst) {
        // The first entry met for a lead is its newest, so the ones after it must not replace it.
        if (!latest.contains(entry.leadId)) {
            latest.insert(entry.leadId, &entry);
        }
        if (entry.completedAt) {
            // Here replacing is intended: insert overwrites, so the last one met, the oldest,
            // remains for each key.
            completions.insert(completionKey(entry.leadId, *entry.completedAt), &entry);
        }
    }

    QList<LeadMeetingAction> actions;
    for (const OpenLeadRow &lead : leads) {
        const LeadJournalRow *entry = latest.value(lead.id, nullptr);
        const QString type = entry ? entry->activityType : QString();
        // Only the newest entry decides this: a removal followed by a newer entry of another type
        // leaves the lead in the log.
        if (type == QLatin1String("action_removed")) {
            continue;
        }
        LeadMeetingAction action;
        action.leadId = lead.id;
        action.workspaceId = workspaceId;
        action.leadName = lead.name.value_or(QStringLiteral("Untitled lead"));
        action.owner = memberNames.value(lead.ownerMemberId);
        // The type is compared by its start because it can carry a suffix with the earlier status,
        // which is split off further down.
        if (type.startsWith(QLatin1String("action_completed"))) {
            action.status = QStringLiteral("complete");
        } else if (type.startsWith(QLatin1String("action_not_applicable"))) {
            action.status = QStringLiteral("notApplicable");
        }
        // An entry without a summary falls back to the lead's own next action, just as a lead
        // without a journal does.
        action.update = followUpText(entry && entry->summary ? *entry->summary : lead.nextAction);
        if (entry) {
            action.journalEntryId = entry->id;
            // An entry's due date is taken even when it is empty; the expected tender date serves
            // only leads without a journal entry.
            action.dueAt = entry->dueAt;
        } else {
            action.dueAt = lead.expectedTenderAt;
        }
        if (entry && entry->completedAt) {
            // Several entries can repeat one completion time. The oldest of them names who closed
            // the action and from which status, while the time and the comment come from the
            // newest entry.
            const LeadJournalRow *closer = completions.value(completionKey(lead.id, *entry->completedAt), entry);
            // For example, "action_completed:from:open" splits into two parts and gives "open" as
            // the previous status. Without the suffix there is one part, and the status reads as
            // not recorded.
            const QStringList parts = closer->activityType.split(QStringLiteral(":from:"));
            ActionClosure closure;
            closure.closedAt = entry->completedAt->toLocalTime();
            closure.recorded = true;
            closure.closedBy = memberNames.value(closer->createdBy, log_types::notRecorded);
            closure.previousStatus = parts.size() >= 2 ? parts.last() : log_types::notRecorded;
            closure.status =
                action.status == QLatin1String("notApplicable") ? QStringLiteral("N/A") : QStringLiteral("Complete");
            closure.comment = action.update;
            action.closing = closure;
        }
        actions << action;
    }
    return actions;
}

QString tenderActionPhase(const QString &tenderStatus) {
    const QString status = tenderStatus.toLower();
    if (status == QLatin1String("submitted")) {
        return QStringLiteral("Submitted");
    }
    if (status == QLatin1String("won")) {
        return QStringLiteral("Pre-start");
    }
    if (status == QLatin1String("lost") || status == QLatin1String("withdrawn")) {
        return QStringLiteral("Lost / withdrawn");
    }
    if (status == QLatin1String("on_hold")) {
        return QStringLiteral("On hold");
    }
    return QStringLiteral("Tendering");
}

QHash<QString, QString> tenderActionPhases(const QStringList &leadHealthProjectIds,
                                           const QList<ActionTenderRow> &tenders) {
    QHash<QString, QString> phases;
    for (const QString &projectId : leadHealthProjectIds) {
        phases.insert(projectId, QStringLiteral("Leads"));
    }
    for (const ActionTenderRow &tender : tenders) {
        if (!tender.planningProjectId.isEmpty()) {
            // Running after the leads loop lets this insert replace "Leads". When several tenders
            // name the same planning project, the last one in the list decides.
            phases.insert(tender.planningProjectId, tenderActionPhase(tender.status));
        }
    }
    return phases;
}

bool closedDesignStatus(const QString &statusName) {
    static const QSet<QString> closed{QStringLiteral("complete"), QStringLiteral("notApplicable"),
                                      QStringLiteral("withdrawn"), QStringLiteral("approved"),
                                      QStringLiteral("issued")};
    return closed.contains(statusName);
}

QHash<QString, ActionClosure> designClosures(const QList<DesignHistoryRow> &historyNewestFirst,
                                             const ActionMemberNames &memberNames,
                                             const std::optional<QSet<QString>> &records) {
    QHash<QString, ActionClosure> closings;
    for (const DesignHistoryRow &row : historyNewestFirst) {
        // An empty set skips every row, while no set at all lets every record through. Once a
        // record has a closing, its older rows are ignored.
        if ((records && !records->contains(row.recordId)) || closings.contains(row.recordId)) {
            continue;
        }
        if (row.current.deleted) {
            continue;
        }
        const QString status = row.current.status.value_or(QString());
        // An edit that leaves a closed status as it was is no closing, but a move from one closed
        // status to another is. Skipped rows do not end the search: if a record was approved and
        // later reopened, the older approval is still returned, so a result does not prove that
        // the record is closed now.
        if (!closedDesignStatus(status) || status == row.previous.status.value_or(QString())) {
            continue;
        }
        // Without a time the change cannot be reported as a closing, and an older row of the same
        // record may supply one instead.
        if (!row.changedAt) {
            continue;
        }
        ActionClosure closure;
        closure.closedAt = row.changedAt->toLocalTime();
        closure.recorded = true;
        closure.closedBy = memberNames.value(row.changedBy, log_types::notRecorded);
        closure.previousStatus = statusLabel(row.previous);
        closure.status = statusLabel(row.current);
        closure.comment = row.current.currentUpdate;
        closings.insert(row.recordId, closure);
    }
    return closings;
}

} // namespace pellorin::action_log
