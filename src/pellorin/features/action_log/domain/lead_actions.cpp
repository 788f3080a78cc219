#include "features/action_log/domain/lead_actions.h"

#include "core/values/row_reader.h"

#include <QJsonObject>
#include <QRegularExpression>

namespace pellorin {

namespace {

QString leadText(const QJsonObject &row, const char *key) {
    return rows::textForm(row.value(QLatin1String(key))).value_or(QString());
}

bool present(const QJsonObject &row, const char *key) {
    const QJsonValue value = row.value(QLatin1String(key));
    return !value.isUndefined() && !value.isNull();
}

// The follow-up text without the journal's contact marker and without a closing word at its head.
QString followUpText(const QString &text) {
    static const QRegularExpression closingWord(QStringLiteral("^(Completed|N/A) \u2014 "));
    QString cut = text;
    const qsizetype marker = cut.indexOf(QLatin1String("\n[[pellorin-contact:"));
    if (marker >= 0) {
        cut.truncate(marker);
    }
    return cut.remove(closingWord);
}

QString statusLabel(const QJsonObject &change) {
    if (!present(change, "status")) {
        return actionlog::notRecorded;
    }
    const QString name = leadText(change, "status");
    if (const auto status = designstatus::fromName(name)) {
        return designstatus::label(*status);
    }
    return name;
}

} // namespace

ActionMemberNames actionMemberNames(const QJsonArray &memberRows) {
    ActionMemberNames names;
    for (const QJsonValue &value : memberRows) {
        const QJsonObject row = value.toObject();
        const QString name = leadText(row, "display_name").trimmed();
        if (name.isEmpty()) {
            continue;
        }
        names.insert(leadText(row, "id"), name);
        if (present(row, "user_id")) {
            names.insert(leadText(row, "user_id"), name);
        }
    }
    return names;
}

QList<LeadMeetingAction> leadMeetingActions(const QJsonArray &journalNewestFirst, const QJsonArray &leads,
                                            const QString &workspaceId, const ActionMemberNames &memberNames) {
    QHash<QString, QJsonObject> latest;
    QHash<QString, QJsonObject> completions; // lead id + ":" + completion time -> oldest entry with it
    for (const QJsonValue &value : journalNewestFirst) {
        const QJsonObject entry = value.toObject();
        const QString lead = leadText(entry, "opportunity_id");
        if (!latest.contains(lead)) {
            latest.insert(lead, entry);
        }
        if (present(entry, "completed_at")) {
            completions.insert(lead + QLatin1Char(':') + leadText(entry, "completed_at"), entry);
        }
    }

    QList<LeadMeetingAction> actions;
    for (const QJsonValue &value : leads) {
        const QJsonObject lead = value.toObject();
        const QString leadId = leadText(lead, "id");
        const auto found = latest.constFind(leadId);
        const std::optional<QJsonObject> entry =
            found == latest.cend() ? std::nullopt : std::optional<QJsonObject>(*found);
        const QString type = entry ? leadText(*entry, "activity_type") : QString();
        if (type == QLatin1String("action_removed")) {
            continue;
        }
        LeadMeetingAction action;
        action.leadId = leadId;
        action.workspaceId = workspaceId;
        action.leadName =
            present(lead, "canonical_name") ? leadText(lead, "canonical_name") : QStringLiteral("Untitled lead");
        action.owner = memberNames.value(leadText(lead, "owner_member_id"));
        if (type.startsWith(QLatin1String("action_completed"))) {
            action.status = QStringLiteral("complete");
        } else if (type.startsWith(QLatin1String("action_not_applicable"))) {
            action.status = QStringLiteral("notApplicable");
        }
        const QString raw =
            entry && present(*entry, "summary") ? leadText(*entry, "summary") : leadText(lead, "next_action");
        action.update = followUpText(raw);
        if (entry) {
            action.journalEntryId = leadText(*entry, "id");
            action.dueAt = rows::lenientDateTime(entry->value(QLatin1String("due_at")));
        } else {
            action.dueAt = rows::lenientDateTime(lead.value(QLatin1String("expected_tender_at")));
        }
        const std::optional<QDateTime> completed =
            entry ? rows::lenientDateTime(entry->value(QLatin1String("completed_at"))) : std::nullopt;
        if (completed) {
            const QJsonObject closer =
                completions.value(leadId + QLatin1Char(':') + leadText(*entry, "completed_at"), *entry);
            const QStringList parts = leadText(closer, "activity_type").split(QStringLiteral(":from:"));
            ActionClosure closure;
            closure.closedAt = completed->toLocalTime();
            closure.recorded = true;
            closure.closedBy = memberNames.value(leadText(closer, "created_by"), actionlog::notRecorded);
            closure.previousStatus = parts.size() >= 2 ? parts.last() : actionlog::notRecorded;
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

QHash<QString, QString> tenderActionPhases(const QJsonArray &healthLeadRows, const QJsonArray &tenderRows) {
    QHash<QString, QString> phases;
    for (const QJsonValue &value : healthLeadRows) {
        const QJsonObject lead = value.toObject();
        if (present(lead, "health_project_id")) {
            phases.insert(leadText(lead, "health_project_id"), QStringLiteral("Leads"));
        }
    }
    for (const QJsonValue &value : tenderRows) {
        const QJsonObject tender = value.toObject();
        if (present(tender, "planning_project_id")) {
            phases.insert(leadText(tender, "planning_project_id"), tenderActionPhase(leadText(tender, "status")));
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

QHash<QString, ActionClosure> designClosures(const QJsonArray &historyNewestFirst, const ActionMemberNames &memberNames,
                                             const std::optional<QSet<QString>> &records) {
    QHash<QString, ActionClosure> closings;
    for (const QJsonValue &value : historyNewestFirst) {
        const QJsonObject row = value.toObject();
        if (!present(row, "record_id") || !row.value(QLatin1String("current")).isObject()) {
            continue;
        }
        const QString recordId = leadText(row, "record_id");
        if ((records && !records->contains(recordId)) || closings.contains(recordId)) {
            continue;
        }
        const QJsonObject current = row.value(QLatin1String("current")).toObject();
        const QJsonObject previous = row.value(QLatin1String("previous")).toObject();
        if (current.value(QLatin1String("deleted")).toBool()) {
            continue;
        }
        const QString status = leadText(current, "status");
        if (!closedDesignStatus(status) || status == leadText(previous, "status")) {
            continue;
        }
        const auto changedAt = rows::lenientDateTime(row.value(QLatin1String("changed_at")));
        if (!changedAt) {
            continue;
        }
        ActionClosure closure;
        closure.closedAt = changedAt->toLocalTime();
        closure.recorded = true;
        closure.closedBy = memberNames.value(leadText(row, "changed_by"), actionlog::notRecorded);
        closure.previousStatus = statusLabel(previous);
        closure.status = statusLabel(current);
        closure.comment = leadText(current, "current_update");
        closings.insert(recordId, closure);
    }
    return closings;
}

} // namespace pellorin
