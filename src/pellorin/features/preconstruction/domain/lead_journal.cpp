/*
 * Builds and words a lead's journal: reading back its history, preparing the capture dialog and
 * turning what was captured into an entry. For a capture kept locally, localJournalEntry makes the
 * entry through followUpMoment and recordedContactName, and withJournalEntry then returns a
 * journal map that holds it. The functions work on copies, so a caller has to keep the returned
 * map.
 */
#include "features/preconstruction/domain/lead_journal.h"

#include <algorithm>

namespace pellorin::preconstruction {

QList<LeadActionJournalEntry> datedLeadHistory(const IntelligenceOpportunity &lead, const LeadRegisterState &state) {
    QList<LeadActionJournalEntry> entries = state.journal.value(lead.id);
    if (!entries.isEmpty()) {
        std::stable_sort(entries.begin(), entries.end(),
                         [](const LeadActionJournalEntry &a, const LeadActionJournalEntry &b) {
                             return a.recordedAt < b.recordedAt;
                         });
        return entries;
    }
    const auto status = state.status.constFind(lead.id);
    // A status of blanks counts as no status, so no entry with an empty summary is made up.
    if (status == state.status.cend() || status->trimmed().isEmpty())
        return {};
    LeadActionJournalEntry initial;
    initial.id = QStringLiteral("initial-") + lead.id;
    initial.summary = *status;
    initial.recordedAt = state.statusAt.value(lead.id, lead.lastVerifiedAt);
    if (const auto followUp = state.nextFollowUpAt.constFind(lead.id); followUp != state.nextFollowUpAt.cend())
        initial.nextFollowUpAt = *followUp;
    return {initial};
}

// The values are given by position and must follow the field order of LeadCaptureTexts; the
// nullopt stands for the note here and for the person field below.
LeadCaptureTexts leadCaptureTexts(bool contacted) {
    if (contacted) {
        return {QStringLiteral("Record client contact"),
                QStringLiteral("Contact outcome"),
                QStringLiteral("For example: spoke to the client; tender expected on 26 September."),
                std::nullopt,
                QStringLiteral("Person contacted"),
                QStringLiteral("Save contact"),
                QStringLiteral("Contact")};
    }
    return {QStringLiteral("Update lead status"),
            QStringLiteral("Current status"),
            QStringLiteral("Record the latest position without removing earlier status entries."),
            QStringLiteral("This update will be appended to the Lead Journal with today’s date and time."),
            std::nullopt,
            QStringLiteral("Save status update"),
            QStringLiteral("Status update")};
}

std::optional<QString> recordedContactName(bool contacted, const QString &contactName) {
    const QString name = contactName.trimmed();
    if (!contacted || name.isEmpty())
        return std::nullopt;
    return name;
}

std::optional<QDateTime> followUpMoment(const std::optional<QDate> &day) {
    if (!day)
        return std::nullopt;
    // startOfDay gives the first moment that exists on that day, which matters where a clock
    // change skips midnight.
    return day->startOfDay();
}

// Any day in 2026 gives 1 January 2031.
QDate lastFollowUpDay(const QDate &today) { return QDate(today.year() + 5, 1, 1); }

LeadActionJournalEntry localJournalEntry(bool contacted, const LeadCapture &capture, const QDateTime &capturedAt) {
    LeadActionJournalEntry entry;
    // The clock is read in milliseconds and multiplied by 1000, so the number ends in 000 and
    // captures in the same millisecond get the same id.
    entry.id = QStringLiteral("local-") + QString::number(capturedAt.toMSecsSinceEpoch() * 1000);
    entry.summary = capture.summary;
    entry.recordedAt = capturedAt;
    entry.nextFollowUpAt = followUpMoment(capture.nextFollowUp);
    entry.contacted = contacted;
    entry.contactName = recordedContactName(contacted, capture.contactName);
    return entry;
}

// Appends without sorting. leadCurrentStatus takes the list's last entry as the current one, so
// entries have to be added in time order.
LeadJournalMap withJournalEntry(LeadJournalMap journal, const QString &leadId, const LeadActionJournalEntry &entry) {
    QList<LeadActionJournalEntry> entries = journal.value(leadId);
    entries.append(entry);
    journal.insert(leadId, entries);
    return journal;
}

QString journalEntryCount(qsizetype count) {
    return QString::number(count) + (count == 1 ? QStringLiteral(" entry") : QStringLiteral(" entries"));
}

} // namespace pellorin::preconstruction
