#pragma once

#include "model/records/domain/project_action_item.h"

#include <QCborValue>
#include <QList>
#include <QString>

#include <optional>

namespace pellorin::records {

// A record's response history as people read it: one entry per client journal entry that says
// something, with the kind of update, who signed and when.
struct ActionJournalDisplayEntry {
    QString label; // "Client response", "Contractor update", "Verbal client sign-off", ...
    QString status;
    QString comment;
    QString responder;
    QString signature;
    std::optional<QString> dateText; // "dd/MM/yy HH:mm", local time
    bool contractorSide = false;     // an update from the contractor or a trade
};

// True when the record carries any client response: a comment, a responder, a response time or
// any journal entry, or a client status other than "pending".
bool hasClientActionResponse(const ProjectActionItem &record);

// The displayable entries in journal order; snag meta and RFI evidence entries are never shown, and
// trade entries only when asked. Without any, a record with a client response gives one entry made
// of its own client fields.
QList<ActionJournalDisplayEntry> actionJournalDisplayEntries(const ProjectActionItem &record,
                                                             bool includeTradeComments = true);
// One sentence for an entry ("Client signed off by A on behalf of B on 03/02/26 14:05.").
QString actionJournalSentence(const ActionJournalDisplayEntry &entry);
// The sentences of the displayable entries, one per line; empty text when there is none.
QString formatActionJournal(const ProjectActionItem &record, bool includeTradeComments = true);
// A time value (or text that reads as one) in local time as "dd/MM/yy HH:mm".
std::optional<QString> journalDate(const QCborValue &value);

} // namespace pellorin::records
