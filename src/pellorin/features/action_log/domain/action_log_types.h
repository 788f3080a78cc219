#pragma once

#include "model/records/domain/action_log_access.h"
#include "model/records/domain/design_record.h"
#include "core/session/access_records.h"

#include <QDateTime>
#include <QHash>
#include <QString>

#include <optional>

namespace pellorin::action_log {

// Every row of the action log is a design record. Design records keep their own ids; project
// records (stored, programme and notice ones alike) are shown under "action:" + record id, and a
// lead's follow-up under "lead:" + lead id.
namespace log_types {
inline const QString actionRowPrefix = QStringLiteral("action:");
inline const QString leadRowPrefix = QStringLiteral("lead:");
inline const QString notRecorded = QStringLiteral("Not recorded");

inline QString actionRowId(const QString &recordId) { return actionRowPrefix + recordId; }
inline QString leadRowId(const QString &leadId) { return leadRowPrefix + leadId; }
} // namespace log_types

// Member id or user id -> display name; journal and history entries name people either way.
using ActionMemberNames = QHash<QString, QString>;

// How and when a row of the log was closed.
struct ActionClosure {
    QDateTime closedAt;    // local time
    bool recorded = false; // taken from a journal or history entry, not only from a closed date
    QString closedBy = log_types::notRecorded;
    QString previousStatus = log_types::notRecorded;
    QString status;
    QString comment;

    // Closed on or after local midnight of the calendar day fourteen days before `now`, and not
    // after `now`. Calendar days, so a clock change inside the window moves nothing.
    bool recent(const QDateTime &now) const;

    bool operator==(const ActionClosure &) const = default;
};

// One open lead's follow-up as the log shows it. `status` is "open", "complete" or "notApplicable".
struct LeadMeetingAction {
    QString leadId;
    QString workspaceId;
    QString leadName;
    QString owner;
    QString update;
    QString status = QStringLiteral("open");
    std::optional<QString> journalEntryId;
    std::optional<QDateTime> dueAt;
    std::optional<ActionClosure> closing;

    // The follow-up's row: a team record titled "Lead follow-up" under "lead:" + lead id.
    DesignRecord row() const;

    bool operator==(const LeadMeetingAction &) const = default;
};

} // namespace pellorin::action_log
