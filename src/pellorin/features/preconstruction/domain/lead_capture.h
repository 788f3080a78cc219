#pragma once

#include "core/session/access_records.h"
#include "features/preconstruction/domain/lead_register.h"
#include "model/preconstruction/domain/lead_records.h"
#include "model/preconstruction/domain/manual_lead_row.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// Adding, handing over and removing a lead: what the add dialog refuses, the row a lead added on
// the demonstration page gets, its first journal entries, the owner a dialog starts on and the page
// data a deleted lead leaves behind. Pure: the clock is passed in.
namespace pellorin::preconstruction {

// What the "Add potential lead" dialog holds, as typed.
struct NewLeadEntry {
    QString name;
    QString location;
    QString client;
    std::optional<QString> ownerMemberId;
    QString statusNote;
    QString value;
    std::optional<QDate> expectedTender;
};

// The first thing wrong with the entry, in the dialog's order (texts trimmed); none when it may be
// saved.
std::optional<QString> newLeadProblem(const NewLeadEntry &entry);
// The estimated value in pounds: "," and "£" dropped; empty or unreadable is 0.
double newLeadValue(const QString &text);

// The row a lead added on the demonstration page is built from: id "manual-" and the time in
// microseconds; the tender date at local midnight of the chosen day.
ManualLeadRow previewLeadRow(const NewLeadEntry &entry, const QDateTime &now);

// When a new lead's first status is recorded: today at 12:00 local time.
QDateTime firstStatusTime(const QDateTime &now);

// A new lead's journal: the entry the backend stored for its first status (if any), and a local
// "local-status-" entry when no entry carries the status note.
QList<LeadActionJournalEntry> firstLeadJournal(const std::optional<LeadActionJournalEntry> &stored,
                                               const QString &statusNote, const QDateTime &statusAt,
                                               const QDateTime &now);

// The choice an owner dialog starts on: the first whose display name is the lead's current owner,
// else the first; none without choices.
std::optional<qsizetype> preselectedOwner(const QList<WorkspaceMember> &choices, const std::optional<QString> &owner,
                                          const SignedInUser &user);

// The page's data of the leads with `leadId` removed from every map.
LeadRegisterState withoutLead(LeadRegisterState state, const QString &leadId);

// "The lead's name will be permanently removed …": the delete confirmation's text.
QString leadDeletionText(const QString &leadName);

// Ids the page made itself or shows for demonstration, which are never written to the backend.
bool isDemonstrationLead(const QString &leadId);

} // namespace pellorin::preconstruction
