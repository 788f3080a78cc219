/*
 * Checks a new lead's form, turns it into a register row with its first journal entry, and removes
 * a lead from the register state. newLeadProblem is meant to pass before previewLeadRow, which
 * reads the same fields without checking them. The functions take the current time as an argument,
 * so the same input gives the same row.
 */
#include "features/preconstruction/domain/lead_capture.h"

#include "model/preconstruction/domain/programme_row_actions.h"

namespace pellorin::preconstruction {

namespace {

const char *const invalidValueText = "Enter a valid estimated value or leave it blank.";

// Milliseconds scaled up to microseconds, so the last three digits are always zero and ids differ
// only from one millisecond to the next.
QString microsecondsOf(const QDateTime &now) { return QString::number(now.toMSecsSinceEpoch() * 1000); }

} // namespace

// Returns only the first problem, testing the fields in a fixed order; no value means the entry is
// acceptable.
std::optional<QString> newLeadProblem(const NewLeadEntry &entry) {
    if (entry.name.trimmed().isEmpty())
        return QStringLiteral("Enter the project / opportunity name.");
    if (entry.location.trimmed().isEmpty())
        return QStringLiteral("Enter the location or area.");
    if (entry.client.trimmed().isEmpty())
        return QStringLiteral("Enter the client / organisation.");
    if (!entry.ownerMemberId)
        return QStringLiteral("Select the lead owner.");
    if (entry.statusNote.trimmed().isEmpty())
        return QStringLiteral("Enter a current status note.");
    const QString value = entry.value.trimmed();
    if (!value.isEmpty()) {
        const std::optional<double> read = readTenderValue(value);
        // Zero is accepted; unreadable text and negative amounts share one message.
        if (!read || *read < 0)
            return QString::fromUtf8(invalidValueText);
    }
    return std::nullopt;
}

// Blank or unreadable text becomes 0, so a bad value is noticed only if newLeadProblem ran first.
double newLeadValue(const QString &text) { return readTenderValue(text).value_or(0); }

ManualLeadRow previewLeadRow(const NewLeadEntry &entry, const QDateTime &now) {
    ManualLeadRow row;
    row.id = QStringLiteral("manual-") + microsecondsOf(now);
    row.name = entry.name.trimmed();
    row.clientName = entry.client.trimmed();
    row.sector = QStringLiteral("Unclassified");
    row.projectType = QStringLiteral("To be confirmed");
    row.region = QStringLiteral("Unclassified");
    row.address = entry.location.trimmed();
    row.estimatedValue = newLeadValue(entry.value);
    row.stage = QStringLiteral("qualified");
    row.origin = QStringLiteral("manual_client");
    row.nextAction = entry.statusNote.trimmed();
    if (entry.expectedTender)
        row.expectedTenderAt = entry.expectedTender->startOfDay();
    row.ownerMemberId = entry.ownerMemberId;
    row.updatedAt = Instant::fromDateTime(now);
    return row;
}

QDateTime firstStatusTime(const QDateTime &now) { return QDateTime(now.toLocalTime().date(), QTime(12, 0)); }

QList<LeadActionJournalEntry> firstLeadJournal(const std::optional<LeadActionJournalEntry> &stored,
                                               const QString &statusNote, const QDateTime &statusAt,
                                               const QDateTime &now) {
    QList<LeadActionJournalEntry> entries;
    if (stored)
        entries.append(*stored);
    // A stored entry that already carries this exact note is enough; adding the local one would
    // show the status twice.
    for (const LeadActionJournalEntry &entry : entries) {
        if (entry.summary == statusNote)
            return entries;
    }
    LeadActionJournalEntry local;
    local.id = QStringLiteral("local-status-") + microsecondsOf(now);
    local.summary = statusNote;
    local.recordedAt = statusAt;
    entries.append(local);
    return entries;
}

std::optional<qsizetype> preselectedOwner(const QList<WorkspaceMember> &choices, const std::optional<QString> &owner,
                                          const SignedInUser &user) {
    if (choices.isEmpty())
        return std::nullopt;
    if (owner) {
        for (qsizetype i = 0; i < choices.size(); ++i) {
            if (leadOwnerDisplayName(choices.at(i), user) == *owner)
                return i;
        }
    }
    // An owner that matches no choice, or none at all, selects the first member.
    return 0;
}

// The state is taken by value, so the caller's own stays intact. Each per-lead map has to be
// cleared here, or traces of the lead would remain.
LeadRegisterState withoutLead(LeadRegisterState state, const QString &leadId) {
    state.metadata.remove(leadId);
    state.owners.remove(leadId);
    state.status.remove(leadId);
    state.statusAt.remove(leadId);
    state.lastContactAt.remove(leadId);
    state.nextFollowUpAt.remove(leadId);
    state.journal.remove(leadId);
    return state;
}

QString leadDeletionText(const QString &leadName) {
    return leadName + QStringLiteral(" will be permanently removed from Leads, including its status and contact "
                                     "journal. This cannot be undone.");
}

bool isDemonstrationLead(const QString &leadId) { return leadId.startsWith(QLatin1String("preview-")); }

} // namespace pellorin::preconstruction
