#pragma once

#include "core/values/instant.h"

#include <QDateTime>
#include <QJsonObject>
#include <QPair>
#include <QString>

#include <optional>

namespace pellorin::action_log {

// The rows the action log reads from other features' tables, as its remote reads them: only the
// columns the log uses, each already in its own type. Text columns that are missing or null read
// as empty text unless the log tells a missing value from an empty one.

// A member of the workspace, as the log names people.
struct ActionMemberRow {
    QString id;
    std::optional<QString> userId;
    QString displayName;

    bool operator==(const ActionMemberRow &) const = default;
};

// One entry of the lead journal.
struct LeadJournalRow {
    QString id;
    QString leadId;
    std::optional<QString> summary;
    std::optional<QDateTime> dueAt;
    std::optional<QDateTime> completedAt; // none when not completed or unreadable
    QString activityType;                 // "action_completed:from:<status>" and the like
    QString createdBy;                    // member id

    bool operator==(const LeadJournalRow &) const = default;
};

// An open lead whose follow-up the log shows.
struct OpenLeadRow {
    QString id;
    std::optional<QString> name;
    QString ownerMemberId;
    QString nextAction;
    std::optional<QDateTime> expectedTenderAt;

    bool operator==(const OpenLeadRow &) const = default;
};

// A tender as the log uses it. The margin never comes from the tender table: only the margin
// procedure gives it, and only to a caller who may see it.
struct ActionTenderRow {
    QString id;
    QString planningProjectId; // empty when none
    QString wonProjectId;      // empty when none
    QString status;
    std::optional<double> margin;
    std::optional<Instant> updatedAt;

    bool operator==(const ActionTenderRow &) const = default;
};

// One side of a design record's change: what the log reads of the record's snapshot.
struct DesignHistoryState {
    std::optional<QString> status; // the status name; none when the snapshot holds none
    bool deleted = false;
    QString currentUpdate;

    bool operator==(const DesignHistoryState &) const = default;
};

// One change of a design record. A change whose record or current snapshot is missing is never
// read into a row.
struct DesignHistoryRow {
    QString recordId;
    std::optional<QDateTime> changedAt; // none when unreadable
    QString changedBy;                  // member or user id
    DesignHistoryState previous;
    DesignHistoryState current;

    bool operator==(const DesignHistoryRow &) const = default;
};

// A project's stored document: its programme, its delay register or its financial statement. The
// document is content the owning feature keeps as JSON, decoded here from its stored text.
struct ActionDocumentRow {
    QString projectId;
    bool stored = false;                 // the column holds a value
    std::optional<QJsonObject> document; // the value as a map; none when not stored or unreadable
    std::optional<Instant> updatedAt;    // the delay register's update time
    // The key of the stored text (two independent hashes), when the document was stored as text
    // and its reader keyed it: equal texts decode to equal documents.
    std::optional<QPair<size_t, size_t>> textKey;

    // Rows with keyed texts compare their keys, not their documents: documents run to hundreds of
    // kilobytes, and a refresh compares every one.
    bool operator==(const ActionDocumentRow &other) const {
        if (projectId != other.projectId || stored != other.stored || updatedAt != other.updatedAt ||
            textKey != other.textKey) {
            return false;
        }
        return textKey || document == other.document;
    }
};

} // namespace pellorin::action_log
