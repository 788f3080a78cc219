#pragma once

#include "features/preconstruction/domain/lead_register.h"
#include "model/preconstruction/domain/intelligence_opportunity.h"
#include "model/preconstruction/domain/lead_records.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// A lead's journal of status updates and client contacts: its dated history, the texts of the
// capture dialog of each kind, what a capture records and where the follow-up picker stops. Pure.
namespace pellorin::preconstruction {

// The lead's journal entries, oldest first; without any, one "initial-" entry made from the page's
// stored status (dated by its status time, else the lead's last verification), or none.
QList<LeadActionJournalEntry> datedLeadHistory(const IntelligenceOpportunity &lead, const LeadRegisterState &state);

// The capture dialog's texts for a client contact or a status update; a status update has no person
// field and a note under its summary.
struct LeadCaptureTexts {
    QString title;
    QString summaryLabel;
    QString summaryHint;
    std::optional<QString> note;
    std::optional<QString> personLabel;
    QString saveButton;
    QString savedKind; // the confirmation's first word(s)
};
LeadCaptureTexts leadCaptureTexts(bool contacted);

// What the dialog gave back, trimmed.
struct LeadCapture {
    QString summary;
    QString contactName;
    std::optional<QDate> nextFollowUp;
};

// The person recorded: only for a contact with a name.
std::optional<QString> recordedContactName(bool contacted, const QString &contactName);
// The follow-up as recorded: local midnight of the day.
std::optional<QDateTime> followUpMoment(const std::optional<QDate> &day);

// The follow-up picker's last day: 1 January of the year five years ahead.
QDate lastFollowUpDay(const QDate &today);

// An entry kept on this device only ("local-" and the capture time in microseconds).
LeadActionJournalEntry localJournalEntry(bool contacted, const LeadCapture &capture, const QDateTime &capturedAt);

// The journal with `entry` appended to the lead's entries.
LeadJournalMap withJournalEntry(LeadJournalMap journal, const QString &leadId, const LeadActionJournalEntry &entry);

// "1 entry", "3 entries".
QString journalEntryCount(qsizetype count);

} // namespace pellorin::preconstruction
