/*
 * Reads what is typed when a tender enters the pipeline, checks it and builds the local record.
 * For a lead the path is receivedTenderDefaults, checkReceivedTender, then localReceivedTender; an
 * external tender goes through checkExternalTender and localExternalTender. A check returns either
 * a message or an accepted entry with its value parsed, and the record builders take only the
 * accepted form because they check nothing again. The current moment is passed in by the caller,
 * so results depend on the arguments and, for dates, on the local time zone.
 */
#include "features/preconstruction/domain/tender_intake.h"

#include "core/values/en_gb_format.h"
#include "features/preconstruction/domain/calendar_days.h"
#include "model/preconstruction/domain/programme_row_actions.h"

#include <QRegularExpression>
#include <QStringList>

#include <chrono>
#include <cmath>

namespace pellorin::preconstruction {

namespace tender_intake {
namespace {

// Blankness is judged on the trimmed text, but the text comes back as it was, outer spaces
// included.
std::optional<QString> nonBlank(const std::optional<QString> &text) {
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    return text;
}

// Keeps an empty text as a present, empty value, unlike nonBlank, which turns it into none.
std::optional<QString> kept(const QString &text) { return std::optional<QString>(text); }

// A chosen day becomes the first moment of that day in local time; no day stays no value.
std::optional<QDateTime> dayAt(const std::optional<QDate> &day) {
    return day ? std::optional<QDateTime>(day->startOfDay()) : std::nullopt;
}

} // namespace
} // namespace tender_intake

using namespace tender_intake;

std::optional<QTime> readReturnTime(const QString &text) {
    // The minutes need both digits: "9:05" reads as 09:05, while "9:5" does not match. The pattern
    // alone would let "24:00" and "12:75" through, which is why the ranges are tested afterwards.
    static const QRegularExpression shape(QStringLiteral("^(\\d{1,2}):(\\d{2})$"));
    const QRegularExpressionMatch match = shape.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const int hour = match.captured(1).toInt();
    const int minute = match.captured(2).toInt();
    if (hour > 23 || minute > 59)
        return std::nullopt;
    return QTime(hour, minute);
}

QDateTime withReturnTime(const QDateTime &current, const QTime &time) {
    // The day is taken after converting to local time, because a moment held in UTC near midnight
    // can fall on a different local day. Building the time from hour and minute drops any seconds.
    return QDateTime(current.toLocalTime().date(), QTime(time.hour(), time.minute()));
}

QDateTime defaultTenderReturn(const QDateTime &opened) {
    // Opened on 3 March at any local hour, the return is 31 March at 17:00; the opening hour is
    // discarded.
    return QDateTime(calendarDaysLater(opened.toLocalTime(), 28).date(), QTime(17, 0));
}

QDate tenYearsAhead(const QDate &today) { return QDate(today.year() + 10, 1, 1); }

// With `fixed` at 31 December 2035, a `today` in 2025 gives 1 January 2035 and `fixed` stands; a
// `today` in 2026 gives 1 January 2036, which wins by a day.
QDate lastSelectableDay(const QDate &fixed, const QDate &today) { return std::max(fixed, tenYearsAhead(today)); }

std::optional<double> readIntakeValue(const QString &text) {
    const std::optional<double> value = readTenderValue(text);
    // Unreadable text and a value of zero or less give the same empty result, so callers need a
    // single test.
    if (!value || *value <= 0)
        return std::nullopt;
    return value;
}

QString wholeValueText(double value) {
    // Written as a negated comparison so that NaN, which compares false with everything, is also
    // turned away. Infinity has to be stopped as well, since llround has no defined result for it.
    if (!(value > 0) || !std::isfinite(value))
        return QString();
    // Halves round away from zero, so 1234.5 shows as "1235". A value below a half shows as "0",
    // which readIntakeValue would refuse.
    return QString::number(std::llround(value));
}

bool isStoredRecordId(const QString &id) {
    // Tests length and characters, not where the hyphens stand. Ids from localTenderId with the
    // prefixes used here never match, as "tender-" and "external-" contain letters that are not
    // hexadecimal digits.
    static const QRegularExpression form(QStringLiteral("^[0-9A-Fa-f-]{36}$"));
    return form.match(id).hasMatch();
}

QString localTenderId(const QString &prefix, const QDateTime &now) {
    // The clock is read in milliseconds, so the last three digits are zeros: 1700000000000 ms
    // becomes 1700000000000000.
    return prefix + QString::number(now.toMSecsSinceEpoch() * 1000);
}

QString receivedTenderNotes(const QString &leadId, const LeadRegisterState &leads) {
    QStringList lines;
    // A lead without an entry reads as an empty text and so drops out like a blank one. Trimming
    // serves the test only; the line shows the stored text.
    const QString owner = leads.owners.value(leadId).trimmed();
    if (!owner.isEmpty())
        lines << QStringLiteral("Lead owner: ") + leads.owners.value(leadId);
    const QString status = leads.status.value(leadId).trimmed();
    if (!status.isEmpty())
        lines << QStringLiteral("Lead status: ") + leads.status.value(leadId);
    // Looked up only when present, so a lead without metadata adds neither the date nor its notes.
    if (leads.metadata.contains(leadId)) {
        const LeadMetadata &metadata = leads.metadata[leadId];
        if (metadata.expectedTenderDate)
            lines << QStringLiteral("Expected tender arrival: ") +
                         formatDateTimePattern(metadata.expectedTenderDate->toLocalTime(), u"d MMM yyyy");
        if (nonBlank(metadata.notes))
            lines << *metadata.notes;
    }
    return lines.join(QLatin1Char('\n'));
}

// Where the metadata and the dossier can both supply a field, a non-blank metadata value wins.
// Phone, email and start date come from the metadata alone and stay empty without it. The
// hand-over is left unset for the user to choose.
ReceivedTenderEntry receivedTenderDefaults(const IntelligenceOpportunity &lead, const LeadRegisterState &leads,
                                           const QDateTime &opened) {
    std::optional<LeadMetadata> metadata;
    if (leads.metadata.contains(lead.id))
        metadata = leads.metadata.value(lead.id);
    // Built with the same metadata, present or not, as it supplies the fallback client and contact
    // name below.
    const OpportunityDossier dossier = dossierForLead(lead, metadata);
    ReceivedTenderEntry entry;
    entry.name = lead.canonicalName;
    entry.client = metadata && !metadata->clientName.trimmed().isEmpty() ? metadata->clientName : dossier.client;
    entry.workstream = lead.sector;
    entry.projectType = lead.projectType;
    entry.siteAddress = lead.address;
    entry.region = lead.region;
    entry.value = wholeValueText(lead.estimatedValue);
    const std::optional<QString> contact = metadata ? nonBlank(metadata->contactName) : std::nullopt;
    entry.contactName = contact ? *contact : dossier.primaryContact.name;
    if (metadata) {
        entry.contactPhone = metadata->contactPhone.value_or(QString());
        entry.contactEmail = metadata->contactEmail.value_or(QString());
        if (metadata->expectedStartDate)
            entry.start = metadata->expectedStartDate->toLocalTime().date();
    }
    entry.notes = receivedTenderNotes(lead.id, leads);
    entry.returnAt = defaultTenderReturn(opened);
    return entry;
}

// The same day for both is accepted, and a missing date on either side is no problem.
std::optional<QString> anticipatedDatesProblem(const std::optional<QDate> &start,
                                               const std::optional<QDate> &handover) {
    if (start && handover && *handover < *start)
        return QStringLiteral("Anticipated H/O cannot be before anticipated SOS.");
    return std::nullopt;
}

// The first problem found is the one reported: missing name, client or value comes before the
// dates. The caller's entry is left untouched because trimming is done on the copy.
std::variant<QString, ReceivedTender> checkReceivedTender(const ReceivedTenderEntry &entry) {
    ReceivedTender received;
    received.entry = entry;
    // The pointers lead into the copy, so trimming changes it in place. A text field added to the
    // entry has to be listed here too, or it would pass through untrimmed.
    for (QString *text :
         {&received.entry.name, &received.entry.client, &received.entry.workstream, &received.entry.projectType,
          &received.entry.siteAddress, &received.entry.region, &received.entry.value, &received.entry.contactName,
          &received.entry.contactPhone, &received.entry.contactEmail, &received.entry.notes})
        *text = text->trimmed();
    const std::optional<double> value = readIntakeValue(received.entry.value);
    if (received.entry.name.isEmpty() || received.entry.client.isEmpty() || !value)
        return QStringLiteral("Enter the project name, client and tender value.");
    if (const std::optional<QString> problem = anticipatedDatesProblem(entry.start, entry.handover))
        return *problem;
    received.value = *value;
    return received;
}

// Expects the result of checkReceivedTender: the value is taken from its parsed number, not from
// the entry's text.
TenderRecord localReceivedTender(const IntelligenceOpportunity &lead, const ReceivedTender &received,
                                 const QDateTime &now) {
    const ReceivedTenderEntry &entry = received.entry;
    TenderRecord tender;
    tender.id = localTenderId(QStringLiteral("tender-"), now);
    tender.opportunityId = lead.id;
    tender.name = entry.name;
    tender.client = entry.client;
    tender.tenderValue = received.value;
    tender.returnDate = entry.returnAt;
    tender.status = TenderWorkStatus::received;
    tender.bidDecision = BidGateDecision::notRequested;
    // The same figure externalTenderProgress gives for the received stage, so both ways in start
    // level; change the two together.
    tender.progress = 0.12;
    tender.siteAddress = kept(entry.siteAddress);
    tender.workstream = kept(entry.workstream);
    tender.region = kept(entry.region);
    tender.clientContactName = kept(entry.contactName);
    tender.clientPhone = kept(entry.contactPhone);
    tender.clientEmail = kept(entry.contactEmail);
    tender.proposedStartDate = dayAt(entry.start);
    tender.proposedHandoverDate = dayAt(entry.handover);
    return tender;
}

QList<TenderWorkStatus> externalTenderStages() {
    return {TenderWorkStatus::received, TenderWorkStatus::estimating, TenderWorkStatus::internalReview,
            TenderWorkStatus::submitted};
}

// Takes any status, but only the three named ones have their own figure; received and those
// outside externalTenderStages start at 0.12.
double externalTenderProgress(TenderWorkStatus stage) {
    switch (stage) {
    case TenderWorkStatus::estimating: return 0.35;
    case TenderWorkStatus::internalReview: return 0.82;
    case TenderWorkStatus::submitted: return 1.0;
    default: return 0.12;
    }
}

// Trims the name and client only; the value text stays as typed, with its number kept beside it.
std::variant<QString, ExternalTender> checkExternalTender(const ExternalTenderEntry &entry) {
    ExternalTender tender;
    tender.entry = entry;
    tender.entry.name = entry.name.trimmed();
    tender.entry.client = entry.client.trimmed();
    const std::optional<double> value = readIntakeValue(entry.value);
    if (tender.entry.name.isEmpty() || tender.entry.client.isEmpty() || !value)
        return QStringLiteral("Enter a project name, client and valid tender value.");
    if (const std::optional<QString> problem = anticipatedDatesProblem(entry.start, entry.handover))
        return *problem;
    tender.value = *value;
    return tender;
}

TenderRecord localExternalTender(const ExternalTender &tender, const QDateTime &now) {
    TenderRecord record;
    record.id = localTenderId(QStringLiteral("external-"), now);
    // No lead stands behind an external tender, so its own id fills the opportunity id.
    record.opportunityId = record.id;
    record.name = tender.entry.name;
    record.client = tender.entry.client;
    record.tenderValue = tender.value;
    record.returnDate = tender.entry.returnAt;
    record.status = tender.entry.stage;
    record.bidDecision = BidGateDecision::notRequested;
    record.progress = externalTenderProgress(tender.entry.stage);
    record.proposedStartDate = dayAt(tender.entry.start);
    record.proposedHandoverDate = dayAt(tender.entry.handover);
    return record;
}

} // namespace pellorin::preconstruction
