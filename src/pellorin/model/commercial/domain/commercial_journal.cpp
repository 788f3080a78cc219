/*
 * Keeps a commercial line's journal and turns it into text. Two functions append to the stored
 * journal, copying the line's own comment and status fields, so those fields must be set before
 * the call; the others take the line or entry as const. Lookups of the latest entry scan the
 * stored journal as it is, while the summaries, the export and the issue log go through
 * journalEntriesForDisplay, which filters, completes and sorts a copy. Times stay as text and are
 * parsed at each use, so an unreadable one gives no time instead of an error.
 */
#include "model/commercial/domain/commercial_journal.h"

#include "core/values/en_gb_format.h"
#include "model/commercial/domain/commercial_approval_status.h"
#include "model/commercial/domain/commercial_money.h"
#include "model/commercial/domain/commercial_statement_text.h"
#include "model/commercial/domain/commercial_totals.h"

#include <QJsonValue>

#include <algorithm>

namespace pellorin::commercial {

namespace {

// Both words must stay in lower case: loweredRole() lowers the stored role before comparing, so a
// capital here would match no entry. New entries store the same words.
const QString clientRole = QStringLiteral("client");
const QString contractorRole = QStringLiteral("contractor");

std::optional<Instant> journalTime(const QString &text) { return Instant::parse(text.trimmed()); }

QString loweredRole(const QString &role) { return role.trimmed().toLower(); }

// Wrapping the text as a JSON string sends it through the general money reading, so a typed sum
// works too: "2 x 50" reads as 100, and an empty text as 0.
double journalAmount(const QString &text) { return moneyValue(QJsonValue(text)); }

} // namespace

// Leaves createdAt out on purpose of the comparison: the entry built from the line's client fields
// can then match a stored one that carries another time. Roles are compared with their case,
// unlike in isContractorEntry.
bool sameJournalEntry(const CommercialJournalEntry &a, const CommercialJournalEntry &b) {
    return a.role.trimmed() == b.role.trimmed() && a.status.trimmed() == b.status.trimmed() &&
           a.comment.trimmed() == b.comment.trimmed() && a.responder.trimmed() == b.responder.trimmed() &&
           a.signature.trimmed() == b.signature.trimmed() &&
           a.rejectedValueNote.trimmed() == b.rejectedValueNote.trimmed();
}

bool isContractorEntry(const CommercialJournalEntry &entry) { return loweredRole(entry.role) == contractorRole; }

// Needs both the contractor role and the status words, so a client entry with the same status text
// is still shown.
bool isLinkIssueEntry(const CommercialJournalEntry &entry) {
    return isContractorEntry(entry) &&
           entry.status.trimmed().compare(QLatin1String("client link issued"), Qt::CaseInsensitive) == 0;
}

QString rejectedValueNote(const CommercialLine &line) {
    if (!isRejectedLine(line)) {
        return {};
    }
    QStringList parts;
    const double omit = journalAmount(line.omit);
    const double add = journalAmount(line.add);
    // A zero amount adds no part, so a rejected line without amounts gives an empty note.
    if (omit != 0) {
        parts.append(QStringLiteral("Rejected omit value: ") + moneyText(omit));
    }
    if (add != 0) {
        parts.append(QStringLiteral("Rejected add value: ") + moneyText(add));
    }
    return parts.join(QStringLiteral(" | "));
}

qsizetype latestJournalEntryIndex(const CommercialLine &line, const QString &role) {
    const QString wanted = loweredRole(role);
    qsizetype found = -1;
    std::optional<Instant> foundTime;
    for (qsizetype i = 0; i < line.communicationJournal.size(); ++i) {
        const CommercialJournalEntry &entry = line.communicationJournal[i];
        if (loweredRole(entry.role) != wanted) {
            continue;
        }
        const std::optional<Instant> time = journalTime(entry.createdAt);
        // Until a time has been read, every further entry of the role replaces the pick; after
        // that only a readable and strictly later one does. With times "", 10:00, "", 10:00 the
        // pick goes to index 0, then 1, and stays at 1. The foundTime test must come before the
        // dereference in the last condition.
        if (found < 0 || !foundTime || (time && *time > *foundTime)) {
            found = i;
            foundTime = time;
        }
    }
    return found;
}

// Returns a copy, so the result stays valid when the caller then appends to the same journal,
// which may move its entries.
std::optional<CommercialJournalEntry> latestJournalEntry(const CommercialLine &line, const QString &role) {
    const qsizetype index = latestJournalEntryIndex(line, role);
    return index < 0 ? std::nullopt : std::optional<CommercialJournalEntry>(line.communicationJournal[index]);
}

std::optional<Instant> latestJournalDate(const CommercialLine &line, const QString &role) {
    const auto entry = latestJournalEntry(line, role);
    return entry ? journalTime(entry->createdAt) : std::nullopt;
}

void appendClientResponseEntry(CommercialLine &line, const QString &createdAt, const QString &responder,
                               const QString &signature) {
    CommercialJournalEntry entry;
    entry.role = clientRole;
    entry.status = clientResponseValue(line.clientStatus);
    entry.comment = line.clientComment.trimmed();
    entry.responder = responder.trimmed();
    entry.signature = signature.trimmed();
    entry.createdAt = createdAt;
    entry.rejectedValueNote = rejectedValueNote(line);
    // A pending answer is still recorded when it carries a comment, a responder or a signature;
    // only the wholly blank one is dropped.
    if (entry.status == QLatin1String("Pending") && entry.comment.isEmpty() && entry.responder.isEmpty() &&
        entry.signature.isEmpty()) {
        return;
    }
    // Only the latest client entry is compared, not the whole journal. Approved, then Rejected,
    // then Approved again is therefore stored as three entries, which keeps each change of mind.
    if (const auto latest = latestJournalEntry(line, clientRole)) {
        if (sameJournalEntry(*latest, entry)) {
            return;
        }
        const bool sameAnswer = latest->status.trimmed() == entry.status.trimmed() &&
                                latest->comment.trimmed() == entry.comment.trimmed() &&
                                latest->rejectedValueNote.trimmed() == entry.rejectedValueNote.trimmed();
        // A blank responder or signature adds nothing new, so it matches whatever the latest entry
        // holds. The reverse does not hold: when the latest entry has no signature and this one
        // does, the entry is appended.
        const bool sameResponder = entry.responder.isEmpty() || latest->responder.trimmed() == entry.responder;
        const bool sameSignature = entry.signature.isEmpty() || latest->signature.trimmed() == entry.signature;
        if (sameAnswer && sameResponder && sameSignature) {
            return;
        }
    }
    line.communicationJournal.append(entry);
}

void appendContractorJournalEntry(CommercialLine &line, const QString &createdAt) {
    const QString comment = line.comments.trimmed();
    if (comment.isEmpty()) {
        return;
    }
    CommercialJournalEntry entry;
    entry.role = contractorRole;
    entry.status = QStringLiteral("Contractor comment");
    entry.comment = comment;
    entry.responder = QStringLiteral("Contractor");
    entry.createdAt = createdAt;
    // Unlike the client's answer, the comment is checked against every stored entry, so a key
    // stored before several later entries still stops the append. The key is taken after all
    // fields are filled in.
    const QString key = entry.duplicateKey();
    for (const CommercialJournalEntry &stored : line.communicationJournal) {
        if (stored.duplicateKey() == key) {
            return;
        }
    }
    line.communicationJournal.append(entry);
}

std::optional<CommercialJournalEntry> fallbackClientJournalEntry(const CommercialLine &line) {
    const QString status = clientResponseValue(line.clientStatus);
    // The responded time counts as content here: a line with nothing but that time still yields a
    // "Pending" entry. Nothing is added to the journal.
    if (line.clientComment.trimmed().isEmpty() && line.clientResponder.trimmed().isEmpty() &&
        line.clientSignature.trimmed().isEmpty() && line.clientRespondedAt.trimmed().isEmpty() &&
        status == QLatin1String("Pending")) {
        return std::nullopt;
    }
    CommercialJournalEntry entry;
    entry.role = clientRole;
    entry.status = status;
    entry.comment = line.clientComment.trimmed();
    entry.responder = line.clientResponder.trimmed();
    entry.signature = line.clientSignature.trimmed();
    entry.createdAt = line.clientRespondedAt.trimmed();
    entry.rejectedValueNote = rejectedValueNote(line);
    return entry;
}

// Works on a copy, so the link-issue marks dropped here remain in the line's journal for the
// latest-entry lookups.
QList<CommercialJournalEntry> journalEntriesForDisplay(const CommercialLine &line) {
    QList<CommercialJournalEntry> shown;
    for (const CommercialJournalEntry &entry : line.communicationJournal) {
        if (!isLinkIssueEntry(entry)) {
            shown.append(entry);
        }
    }
    shown = withoutDuplicateEntries(shown);
    if (const auto fallback = fallbackClientJournalEntry(line)) {
        // The time is not compared, so a stored answer hides the fallback even when
        // clientRespondedAt differs from its createdAt. The fallback must be added before the sort
        // to take its place by time.
        const bool present = std::any_of(shown.cbegin(), shown.cend(), [&](const CommercialJournalEntry &entry) {
            return sameJournalEntry(entry, *fallback);
        });
        if (!present) {
            shown.append(*fallback);
        }
    }
    // Unreadable times sort first; the stable sort keeps ties in their stored order.
    QList<std::pair<std::optional<Instant>, CommercialJournalEntry>> timed;
    // Each time is parsed once and kept beside its entry, so the sort does not parse texts at
    // every comparison.
    timed.reserve(shown.size());
    for (const CommercialJournalEntry &entry : shown) {
        timed.append({journalTime(entry.createdAt), entry});
    }
    std::stable_sort(timed.begin(), timed.end(), [](const auto &a, const auto &b) {
        // Two unreadable times must compare as equal (false both ways); otherwise the order would
        // not be the strict weak one std::stable_sort requires.
        if (!a.first || !b.first) {
            return !a.first && b.first;
        }
        return *a.first < *b.first;
    });
    QList<CommercialJournalEntry> ordered;
    ordered.reserve(timed.size());
    for (const auto &[time, entry] : timed) {
        ordered.append(entry);
    }
    return withoutDuplicateEntries(ordered);
}

namespace {

// The client's latest answer time: its latest entry's, else the line's responded time.
std::optional<Instant> clientAnswerTime(const CommercialLine &line) {
    // Once a client entry exists, its time decides: if that does not read, the result is none and
    // clientRespondedAt is not consulted.
    if (latestJournalEntryIndex(line, clientRole) >= 0) {
        return latestJournalDate(line, clientRole);
    }
    return journalTime(line.clientRespondedAt);
}

} // namespace

bool hasContractorUpdateSinceClientResponse(const CommercialLine &line) {
    const std::optional<Instant> client = clientAnswerTime(line);
    const std::optional<Instant> contractor = latestJournalDate(line, contractorRole);
    // The comparison is strict, so with equal times neither this function nor its client
    // counterpart reports an update. Link-issue marks count as contractor entries here, so issuing
    // a link at 10:00 after an answer at 09:00 gives true.
    return client && contractor && *contractor > *client;
}

bool hasClientUpdateSinceContractorResponse(const CommercialLine &line) {
    const std::optional<Instant> client = clientAnswerTime(line);
    if (!client) {
        return false;
    }
    const std::optional<Instant> contractor = latestJournalDate(line, contractorRole);
    return !contractor || *client > *contractor;
}

QString clientResponseDate(const QString &text) {
    const std::optional<Instant> time = journalTime(text);
    return time ? formatDateTimePattern(time->toUtc().toLocalTime(), u"dd/MM/yy HH:mm") : QString();
}

QString clientResponseDateAndOptionalTime(const QString &text) {
    const std::optional<Instant> time = journalTime(text);
    if (!time) {
        return {};
    }
    // Midnight is tested before the change to local time, since a date-only value could otherwise
    // gain an hour from the zone offset. Seconds are not looked at, so 00:00:30 also counts as
    // midnight.
    const QTime written = time->toDateTime().time();
    const QDateTime local = time->toUtc().toLocalTime();
    return written.hour() == 0 && written.minute() == 0 ? formatDateTimePattern(local, u"dd/MM/yy")
                                                        : formatDateTimePattern(local, u"dd/MM/yy HH:mm");
}

QString journalEntrySummary(const CommercialJournalEntry &entry) {
    // Any role other than the contractor's is worded as the client. A contractor entry's own
    // status and responder are not printed. A client entry may read "Client replied: Approved |
    // Comment: Fine | Submitted: 01/05/24 09:30".
    const bool contractor = isContractorEntry(entry);
    QStringList parts;
    if (contractor) {
        parts.append(QStringLiteral("Contractor comment"));
    } else {
        const QString responder = entry.responder.trimmed();
        const QString status = entry.status.trimmed();
        parts.append((responder.isEmpty() ? QStringLiteral("Client") : responder) + QStringLiteral(" replied: ") +
                     (status.isEmpty() ? QStringLiteral("Pending") : status));
    }
    if (!entry.comment.trimmed().isEmpty()) {
        parts.append(QStringLiteral("Comment: ") + entry.comment.trimmed());
    }
    if (!entry.signature.trimmed().isEmpty()) {
        parts.append(QStringLiteral("Signed: ") + entry.signature.trimmed());
    }
    const QString time =
        contractor ? clientResponseDate(entry.createdAt) : clientResponseDateAndOptionalTime(entry.createdAt);
    if (!time.isEmpty()) {
        parts.append((contractor ? QStringLiteral("Logged: ") : QStringLiteral("Submitted: ")) + time);
    }
    if (!entry.rejectedValueNote.trimmed().isEmpty()) {
        parts.append(entry.rejectedValueNote.trimmed());
    }
    return parts.join(QStringLiteral(" | "));
}

QString journalSummary(const CommercialLine &line) {
    const QList<CommercialJournalEntry> shown = journalEntriesForDisplay(line);
    QStringList lines;
    // The shown entries run from oldest to newest, so the walk starts at the end: of six entries
    // it takes indexes 5, 4, 3 and 2. Entries with unreadable times sort first and so are the
    // first to fall out.
    for (qsizetype i = shown.size() - 1; i >= 0 && lines.size() < 4; --i) {
        lines.append(journalEntrySummary(shown[i]));
    }
    return lines.join(QLatin1Char('\n'));
}

QString journalForExport(const CommercialLine &line) {
    QStringList lines;
    for (const CommercialJournalEntry &entry : journalEntriesForDisplay(line)) {
        lines.append(journalEntrySummary(entry));
    }
    return lines.join(QLatin1Char('\n'));
}

QString commentsWithClientResponse(const CommercialLine &line) {
    const QString comments = line.comments.trimmed();
    const QString journal = journalForExport(line).trimmed();
    const QString note = rejectedValueNote(line).trimmed();
    QStringList parts;
    if (!journal.isEmpty()) {
        parts.append(journal);
    } else if (!comments.isEmpty()) {
        parts.append(comments);
    }
    // The comment goes in front only when the journal text does not hold it in any case, which
    // avoids printing a journalled comment twice.
    if (!comments.isEmpty() && !journal.isEmpty() && !journal.contains(comments, Qt::CaseInsensitive)) {
        parts.prepend(comments);
    }
    // A client entry's summary already ends with its own rejected value note, so the note is added
    // only when no part contains the same text.
    if (!note.isEmpty() &&
        std::none_of(parts.cbegin(), parts.cend(), [&](const QString &part) { return part.contains(note); })) {
        parts.append(note);
    }
    return parts.join(QLatin1Char('\n'));
}

QString descriptionWithRequest(const CommercialLine &line, bool showRequester) {
    const QString description = line.description.trimmed().isEmpty() ? QStringLiteral("-") : line.description.trimmed();
    const QString requester = showRequester ? line.requestedBy.trimmed() : QString();
    const QString requested = line.requestedDate.trimmed();
    // With showRequester false the requester counts as blank, so a line that has only a requester
    // gets no second text line.
    if (requester.isEmpty() && requested.isEmpty()) {
        return description;
    }
    QStringList parts;
    if (!requester.isEmpty()) {
        parts.append(QStringLiteral("Requested by: ") + requester);
    }
    if (!requested.isEmpty()) {
        parts.append(QStringLiteral("Requested: ") + requested);
    }
    return description + QLatin1Char('\n') + parts.join(QStringLiteral(" | "));
}

QString adjudicationLikeJoin(const QList<std::optional<QString>> &texts) {
    QStringList parts;
    for (const std::optional<QString> &text : texts) {
        if (text && !text->trimmed().isEmpty()) {
            parts.append(text->trimmed());
        }
    }
    return parts.join(QStringLiteral(" | "));
}

namespace {

// The "Contractor: " prefix keeps the first part from being blank, so even an empty comment yields
// text; an unreadable time just drops the "Logged" part.
QString contractorLogText(const QString &comment, const QString &createdAt) {
    const QString logged = clientResponseDate(createdAt);
    return adjudicationLikeJoin(
        {QStringLiteral("Contractor: ") + comment.trimmed(),
         logged.isEmpty() ? std::nullopt : std::optional<QString>(QStringLiteral("Logged: ") + logged)});
}

} // namespace

QString issueContractorSummary(const CommercialLine &line) {
    QList<CommercialJournalEntry> contractor;
    for (const CommercialJournalEntry &entry : journalEntriesForDisplay(line)) {
        if (isContractorEntry(entry)) {
            contractor.append(entry);
        }
    }
    // Reorders by the stored time text, not the parsed time. The two orders agree when the texts
    // share one format and offset; equal texts keep their display order.
    std::stable_sort(
        contractor.begin(), contractor.end(),
        [](const CommercialJournalEntry &a, const CommercialJournalEntry &b) { return a.createdAt < b.createdAt; });
    if (contractor.isEmpty()) {
        // The line's own comment stands in only when no contractor entry is shown, dated with
        // contractorUpdatedAt.
        return line.comments.trimmed().isEmpty() ? QString()
                                                 : contractorLogText(line.comments, line.contractorUpdatedAt);
    }
    QStringList lines;
    for (const CommercialJournalEntry &entry : contractor) {
        lines.append(contractorLogText(entry.comment, entry.createdAt));
    }
    return lines.join(QLatin1Char('\n'));
}

CommercialIssueLogItem issueLogItemFromLine(const CommercialLine &line, const QString &section) {
    CommercialIssueLogItem item;
    item.section = section;
    item.lineId = line.id;
    item.item = line.item;
    item.description = line.description;
    item.requestedBy = line.requestedBy;
    item.requestedDate = line.requestedDate;
    item.bqRef = line.bqRef;
    // The amounts are the effective ones as money text, not the texts typed on the line, while
    // both timestamps are copied unchanged.
    item.omit = moneyText(effectiveOmit(line));
    item.add = moneyText(effectiveAdd(line));
    item.status = effectiveLineStatus(line);
    item.clientStatus = clientResponseValue(line.clientStatus);
    item.clientRespondedAt = line.clientRespondedAt;
    item.contractorUpdatedAt = line.contractorUpdatedAt;
    item.contractorComment = issueContractorSummary(line);
    return item;
}

bool shouldIncludeIssueItem(const CommercialLine &line) {
    // Omit and add are tested besides lineValue, so a line with an amount in either is listed even
    // if lineValue gives 0. The journal test comes last because it builds and sorts a whole list,
    // which the cheaper tests often spare.
    if (!line.description.trimmed().isEmpty() || !line.requestedBy.trimmed().isEmpty() ||
        !line.requestedDate.trimmed().isEmpty() || !line.bqRef.trimmed().isEmpty() || lineValue(line) != 0 ||
        journalAmount(line.omit) != 0 || journalAmount(line.add) != 0 || !journalEntriesForDisplay(line).isEmpty()) {
        return true;
    }
    return clientResponseValue(line.clientStatus) != QLatin1String("Pending");
}

} // namespace pellorin::commercial
