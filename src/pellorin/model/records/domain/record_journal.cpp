/*
 * Turns a record's raw client journal into display entries, then into sentences and finally into
 * one block of text. Raw entries are filtered, labelled and trimmed first, so the sentence step
 * works on plain texts and a flag that tells the contractor's side from the client's. When no raw
 * entry is left to show, the record's own client fields can stand in for the journal. Dates from
 * both sources go through one formatter and so look alike.
 */
#include "model/records/domain/record_journal.h"
#include "model/records/domain/record_link_stamp.h"

#include "core/values/en_gb_format.h"
#include "core/values/json_value_text.h"
#include "model/records/domain/record_text.h"

namespace pellorin::records {

namespace {

QString trimmedEntryText(const QCborMap &entry, const QString &key) {
    return jsonValueText(entry.value(key)).trimmed();
}

// Gives none for a missing or invalid time, and the sentence then leaves out its date. The hour is
// that of the machine's time zone: 14:05 UTC on 3 July 2026 reads "03/07/26 15:05" in London.
std::optional<QString> journalDateOf(const std::optional<Instant> &at) {
    if (!at || !at->isValid()) {
        return std::nullopt;
    }
    return formatDateTimePattern(at->toUtc().toLocalTime(), u"dd/MM/yy HH:mm");
}

// A result that names someone starts with a space so that it can be appended directly; with nobody
// named it is empty. Signature A and responder B give " by A on behalf of B" for a client entry,
// but only " by A" on the contractor's side.
QString signedBy(const ActionJournalDisplayEntry &entry) {
    const QString signature = entry.signature.trimmed();
    const QString responder = entry.responder.trimmed();
    if (!entry.contractorSide && !signature.isEmpty() && !responder.isEmpty()) {
        return QStringLiteral(" by ") + signature + QStringLiteral(" on behalf of ") + responder;
    }
    if (!signature.isEmpty()) {
        return QStringLiteral(" by ") + signature;
    }
    if (!responder.isEmpty()) {
        return QStringLiteral(" by ") + responder;
    }
    return QString();
}

} // namespace

bool hasClientActionResponse(const ProjectActionItem &record) {
    if (hasText(record.clientComment) || hasText(record.clientResponder) || record.clientRespondedAt ||
        !record.clientJournal.isEmpty()) {
        return true;
    }
    return record.clientStatus.toLower() != QLatin1String("pending");
}

// Plain numbers and other value types give none; they are not read as timestamps.
std::optional<QString> journalDate(const QCborValue &value) {
    if (value.isDateTime()) {
        return journalDateOf(Instant::fromDateTime(value.toDateTime()));
    }
    if (!value.isString()) {
        return std::nullopt;
    }
    return journalDateOf(Instant::parse(value.toString().trimmed()));
}

QList<ActionJournalDisplayEntry> actionJournalDisplayEntries(const ProjectActionItem &record,
                                                             bool includeTradeComments) {
    QList<ActionJournalDisplayEntry> entries;
    for (const QCborMap &raw : record.clientJournal) {
        const QString type = jsonValueText(raw.value(QStringLiteral("type"))).trimmed().toLower();
        if (type == QLatin1String("snag-meta") || type == QLatin1String("rfi-evidence") ||
            (type == QLatin1String("trade") && !includeTradeComments)) {
            continue;
        }
        ActionJournalDisplayEntry entry;
        // The verbal method outranks the type for the label only: a verbal entry of type
        // "contractor" still counts as the contractor's side below.
        if (jsonValueText(raw.value(QStringLiteral("response_method"))) == QLatin1String("verbal")) {
            entry.label = QStringLiteral("Verbal client sign-off");
        } else if (type == QLatin1String("project-action-update")) {
            entry.label = QStringLiteral("Project meeting update");
        } else if (type == QLatin1String("contractor")) {
            entry.label = QStringLiteral("Contractor update");
        } else if (type == QLatin1String("client")) {
            entry.label = QStringLiteral("Client response");
        } else if (type == QLatin1String("trade")) {
            entry.label = QStringLiteral("Trade update");
        } else {
            entry.label = QStringLiteral("Review update");
        }
        entry.status = trimmedEntryText(raw, QStringLiteral("status"));
        entry.comment = trimmedEntryText(raw, QStringLiteral("comment"));
        entry.responder = trimmedEntryText(raw, QStringLiteral("responder"));
        entry.signature = trimmedEntryText(raw, QStringLiteral("signature"));
        entry.dateText = journalDate(raw.value(QStringLiteral("created_at")));
        // A label alone says nothing, so an entry needs at least one of these five values; a date
        // that can't be read counts as missing.
        if (entry.status.isEmpty() && entry.comment.isEmpty() && entry.responder.isEmpty() &&
            entry.signature.isEmpty() && !entry.dateText) {
            continue;
        }
        entry.contractorSide = type == QLatin1String("contractor") || type == QLatin1String("trade");
        entries.append(entry);
    }
    // `contractorSide` stays false for this entry, so a record status of "Signed off" gets the
    // client's sign-off sentence.
    if (entries.isEmpty() && hasClientActionResponse(record)) {
        ActionJournalDisplayEntry entry;
        entry.label = QStringLiteral("Client response");
        entry.status = record.clientStatus.trimmed();
        entry.comment = record.clientComment.value_or(QString()).trimmed();
        entry.responder = record.clientResponder.value_or(QString()).trimmed();
        entry.signature = record.clientSignature.value_or(QString()).trimmed();
        entry.dateText = journalDateOf(record.clientRespondedAt);
        entries.append(entry);
    }
    return entries;
}

QString actionJournalSentence(const ActionJournalDisplayEntry &entry) {
    const QString status = entry.status.trimmed().toLower();
    const QString by = signedBy(entry);
    const QString on = entry.dateText ? QStringLiteral(" on ") + *entry.dateText : QString();
    const QString comment =
        entry.comment.trimmed().isEmpty() ? QString() : QStringLiteral(" Comment: ") + entry.comment;
    // The stamp counts only on the contractor's side; a client entry with the same words gets the
    // general form at the end. The comment is left out of this sentence.
    if (entry.contractorSide && parseRecordLinkStamp(status) == RecordLinkStamp::clientLinkIssued) {
        return QStringLiteral("Client sign-off link issued") + by + on + QLatin1Char('.');
    }
    if (!entry.contractorSide && status == QLatin1String("signed off")) {
        return QStringLiteral("Client signed off") + by + on + QLatin1Char('.') + comment;
    }
    if (!entry.contractorSide &&
        (status == QLatin1String("further action required") || status == QLatin1String("further attention required") ||
         status == QLatin1String("more information required") || status == QLatin1String("rejected"))) {
        return QStringLiteral("Client requested further action") + by + on + QLatin1Char('.') + comment;
    }
    // Statuses without a sentence of their own follow the label: "Contractor update" with status
    // "Closed", responder A and comment "Door fixed" gives "Contractor update - Closed by A.
    // Comment: Door fixed" when there is no date.
    QString sentence = entry.label;
    if (!entry.status.trimmed().isEmpty()) {
        sentence += QStringLiteral(" - ") + entry.status;
    }
    return sentence + by + on + QLatin1Char('.') + comment;
}

QString formatActionJournal(const ProjectActionItem &record, bool includeTradeComments) {
    QStringList sentences;
    for (const ActionJournalDisplayEntry &entry : actionJournalDisplayEntries(record, includeTradeComments)) {
        sentences.append(actionJournalSentence(entry));
    }
    return sentences.join(QLatin1Char('\n'));
}

} // namespace pellorin::records
