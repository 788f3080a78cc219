#pragma once

#include "core/values/instant.h"
#include "model/commercial/domain/commercial_document.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace pellorin::commercial {

// A line's exchange with the client: how entries are appended without repeating themselves, which
// are shown and in which order, which is the latest, and the texts that summarise them for the
// grid, the review page, the PDFs, the workbook and the issue log. The stored journal only grows;
// nothing here edits an entry.

// Appends the client's answer as the line now holds it (status, comment, rejected value note) with
// the given time, responder and signature; nothing when it says nothing (pending and blank) or
// repeats the latest client entry (a blank responder or signature repeats any).
void appendClientResponseEntry(CommercialLine &line, const QString &createdAt, const QString &responder,
                               const QString &signature);
// Appends the line's trimmed `comments` as a contractor comment; nothing when blank or when the
// journal holds the same entry already (same duplicate key).
void appendContractorJournalEntry(CommercialLine &line, const QString &createdAt);

// Same role, status, comment, responder, signature and note, each trimmed (case counts, time not).
bool sameJournalEntry(const CommercialJournalEntry &a, const CommercialJournalEntry &b);
bool isContractorEntry(const CommercialJournalEntry &entry);
// The contractor's "client link issued" marks: stored, counted as the latest contractor entry, never
// shown.
bool isLinkIssueEntry(const CommercialJournalEntry &entry);

// The entry of the role (trimmed, any case) with the latest readable time, the first of equals;
// the last one of the role when none reads; -1 when there is none.
qsizetype latestJournalEntryIndex(const CommercialLine &line, const QString &role);
std::optional<CommercialJournalEntry> latestJournalEntry(const CommercialLine &line, const QString &role);
std::optional<Instant> latestJournalDate(const CommercialLine &line, const QString &role);

// The client entry the line's own client fields make, for display only; none when they say nothing.
std::optional<CommercialJournalEntry> fallbackClientJournalEntry(const CommercialLine &line);
// The shown journal: no link-issue entries, no duplicates, the fallback client entry when no entry
// matches it, ordered by time with unreadable times first (ties keep their order).
QList<CommercialJournalEntry> journalEntriesForDisplay(const CommercialLine &line);

// The contractor wrote after the client's latest answer (or its responded time).
bool hasContractorUpdateSinceClientResponse(const CommercialLine &line);
// The client answered and the contractor has not written since (or never with a readable time).
bool hasClientUpdateSinceContractorResponse(const CommercialLine &line);

// One entry in one line: who said what, comment, signature, when, the rejected values.
QString journalEntrySummary(const CommercialJournalEntry &entry);
// The four newest shown entries, newest first, one per text line.
QString journalSummary(const CommercialLine &line);
// Every shown entry in shown order, one per text line; empty when none.
QString journalForExport(const CommercialLine &line);
// The comments cell of the PDF and the workbook: journal text, the contractor's comment when the
// journal lacks it, and the rejected value note when nothing holds it yet.
QString commentsWithClientResponse(const CommercialLine &line);
// For a rejected line, the amounts the rejection takes out of the totals; else empty.
QString rejectedValueNote(const CommercialLine &line);
// The PDF's description cell: the description ("-" when blank) and, on a second text line, who
// asked (when shown) and when.
QString descriptionWithRequest(const CommercialLine &line, bool showRequester);

// An ISO time in local time as "dd/MM/yy HH:mm"; empty when it does not read.
QString clientResponseDate(const QString &text);
// The same, but only "dd/MM/yy" when the time as written is midnight (a date-only import).
QString clientResponseDateAndOptionalTime(const QString &text);

// The line as a review link sent it; `section` is "Provisional Sums" or "Variations".
CommercialIssueLogItem issueLogItemFromLine(const CommercialLine &line, const QString &section);
// A line worth listing in a review link: anything written, valued, answered or discussed.
bool shouldIncludeIssueItem(const CommercialLine &line);
// The contractor's side of a line for the issue log: each contractor entry in time-text order, or
// the line's own comment.
QString issueContractorSummary(const CommercialLine &line);
// The texts given, trimmed, blanks and nones left out, joined with " | ".
QString adjudicationLikeJoin(const QList<std::optional<QString>> &texts);

} // namespace pellorin::commercial
