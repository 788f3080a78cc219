#include "model/preconstruction/domain/lead_records.h"

#include "core/values/instant.h"
#include "core/values/json_number.h"
#include "core/values/json_value_text.h"
#include "core/values/row_columns.h"
#include "core/values/tolerant_json.h"
#include "model/preconstruction/domain/preconstruction_rows.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStringConverter>

namespace pellorin {

namespace {

// Both directions share these two markers; text stored with a different marker would no longer
// decode and would show its suffix as part of the summary.
const QLatin1String contactMarker("\n[[pellorin-contact:");
const QLatin1String markerEnd("]]");

// An unset or invalid time is written as null, so its key still appears in the entry.
QJsonValue localTimeOrNull(const std::optional<QDateTime> &time) {
    if (!time || !time->isValid()) {
        return QJsonValue::Null;
    }
    return formatIsoText(*time);
}

} // namespace

// Any other text counts as not open, including the empty stage that StoredLead::fromRow() gives
// when the column is missing.
bool isOpenLeadStage(const QString &stage) {
    return stage == QLatin1String("discovered") || stage == QLatin1String("qualified") ||
           stage == QLatin1String("pursuing");
}

QString encodeLeadActivitySummary(const QString &summary, const std::optional<QString> &contactName) {
    const QString name = contactName.value_or(QString()).trimmed();
    if (name.isEmpty()) {
        return summary;
    }
    // The URL-safe Base64 alphabet has no brackets or line breaks, so a name can never be mistaken
    // for either marker. "Called" with the contact "Ann" becomes "Called", a line break, then
    // "[[pellorin-contact:QW5u]]".
    return summary + contactMarker + QString::fromLatin1(name.toUtf8().toBase64(QByteArray::Base64UrlEncoding)) +
           markerEnd;
}

DecodedLeadActivity decodeLeadActivitySummary(const QString &text) {
    // The suffix is appended last, so the last match is the real one, and earlier marker text
    // typed into a summary stays part of it. Whatever fails to decode below returns the text
    // whole, with no contact.
    const qsizetype at = text.lastIndexOf(contactMarker);
    if (at < 0 || !text.endsWith(markerEnd)) {
        return {text, std::nullopt};
    }
    // For "Called" with "Ann" the marker is found at 6 and is 20 characters long, so the name
    // starts at 26; the text is 32 long, which leaves 32 - 2 - 26 = 4 characters, "QW5u".
    const qsizetype start = at + contactMarker.size();
    const qsizetype length = text.size() - markerEnd.size() - start;
    if (length < 0) {
        return {text, std::nullopt};
    }
    const QByteArray encoded = text.mid(start, length).toLatin1();
    // Without the abort option, invalid characters would be skipped and a damaged suffix would
    // yield a garbled name.
    const auto decoded = QByteArray::fromBase64Encoding(encoded, QByteArray::Base64UrlEncoding |
                                                                     QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        return {text, std::nullopt};
    }
    // Stateless makes a sequence cut short at the end count as an error instead of being held for
    // a next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() is lazy and runs on conversion to QString, so the result must be stored as a
    // QString before hasError() is asked.
    const QString name = utf8.decode(*decoded);
    if (utf8.hasError()) {
        return {text, std::nullopt};
    }
    return {text.left(at), name};
}

StoredLead StoredLead::fromRow(const QJsonObject &row) {
    StoredLead lead;
    lead.id = jsonValueText(row.value(QLatin1String("id")));
    lead.name = trimmedJsonText(row.value(QLatin1String("canonical_name"))).value_or(QString());
    // A missing stage stays empty here, whereas PotentialLeadSummary::fromRow() reads it as
    // "discovered".
    lead.stage = trimmedJsonText(row.value(QLatin1String("stage"))).value_or(QString());
    lead.leadStatus = trimmedJsonText(row.value(QLatin1String("lead_status")));
    lead.procurementRoute = trimmedJsonText(row.value(QLatin1String("workflow_procurement_route")));
    lead.ownerMemberId = trimmedJsonText(row.value(QLatin1String("owner_member_id")));
    return lead;
}

LeadActionJournalEntry LeadActionJournalEntry::fromRow(const QJsonObject &row, const QDateTime &now) {
    LeadActionJournalEntry entry;
    // The text is trimmed before decoding, because the decoder accepts a suffix only at the very
    // end.
    const DecodedLeadActivity decoded = decodeLeadActivitySummary(
        trimmedJsonText(row.value(QLatin1String("summary"))).value_or(QStringLiteral("Lead action updated")));
    entry.id = jsonValueText(row.value(QLatin1String("id")));
    entry.summary = decoded.summary;
    entry.contactName = decoded.contactName;
    // What was done earlier (a contact made before it was written down) is dated when it was done.
    entry.recordedAt = precon::dateTime(row.value(QLatin1String("completed_at")))
                           .value_or(precon::dateTime(row.value(QLatin1String("created_at"))).value_or(now));
    entry.nextFollowUpAt = precon::dateTime(row.value(QLatin1String("due_at")));
    entry.contacted = jsonValueText(row.value(QLatin1String("activity_type"))) == QLatin1String("contact");
    return entry;
}

// A phone number or an email address is enough on its own; text of spaces counts as blank.
QString leadStatusFor(const QString &contactPhone, const QString &contactEmail) {
    return contactPhone.trimmed().isEmpty() && contactEmail.trimmed().isEmpty() ? QStringLiteral("research_queue")
                                                                                : QStringLiteral("contactable_lead");
}

namespace {

// The lead columns a summary reads, in the order of LeadColumn.
enum class LeadColumn {
    // The values count up from 0 and serve as indexes into the columns read below, so both lists
    // must keep the same order: Stage is 5 and "stage" is the sixth name.
    Id,
    CanonicalName,
    ClientName,
    EstimatedValue,
    ExpectedTenderAt,
    Stage,
    Origin,
    Sector,
    Region,
    LeadContactName,
    LeadContactPhone,
    LeadContactEmail,
    OwnerMemberId,
};

const rows::ColumnSet &leadSummaryReadColumns() {
    // Built once on first use and shared by every row read afterwards.
    static const rows::ColumnSet columns{"id",
                                         "canonical_name",
                                         "client_name",
                                         "estimated_value",
                                         "expected_tender_at",
                                         "stage",
                                         "origin",
                                         "sector",
                                         "region",
                                         "lead_contact_name",
                                         "lead_contact_phone",
                                         "lead_contact_email",
                                         "owner_member_id"};
    return columns;
}

} // namespace

PotentialLeadSummary PotentialLeadSummary::fromRow(const QJsonObject &row, const QMap<QString, QString> &ownerNames) {
    const rows::ColumnSet::Values v = leadSummaryReadColumns().read(row);
    using enum LeadColumn;
    // Returns a reference into v, so it must not be used once v has gone.
    const auto at = [&v](LeadColumn column) -> const QJsonValue & { return v[qsizetype(column)]; };
    const auto read = [&at](LeadColumn column) { return trimmedJsonText(at(column)); };
    PotentialLeadSummary s;
    s.id = jsonValueText(at(Id));
    s.name = read(CanonicalName).value_or(QStringLiteral("Untitled lead"));
    s.client = read(ClientName).value_or(QStringLiteral("Client to be confirmed"));
    s.value = jsonReal(at(EstimatedValue), NumberText::plain).value_or(0);
    s.expectedTenderDate = precon::dateTime(at(ExpectedTenderAt));
    s.stage = read(Stage).value_or(QStringLiteral("discovered"));
    s.origin = read(Origin).value_or(QStringLiteral("ai_discovered"));
    s.workstream = read(Sector).value_or(QStringLiteral("Unclassified"));
    s.region = read(Region).value_or(QStringLiteral("Unclassified"));
    // The parts present are joined in the order name, phone, email. A name alone already counts as
    // a route here, though leadStatusFor() would not call such a lead contactable.
    QStringList route;
    for (const LeadColumn column : {LeadContactName, LeadContactPhone, LeadContactEmail}) {
        if (const auto part = read(column)) {
            route.append(*part);
        }
    }
    s.contactRoute = route.isEmpty() ? QStringLiteral("Contact route to confirm") : route.join(QStringLiteral(" · "));
    // An owner id that is not in the map leaves the owner name unset, so the raw id is not shown
    // as a name.
    if (const auto owner = read(OwnerMemberId); owner && ownerNames.contains(*owner)) {
        s.ownerName = ownerNames.value(*owner);
    }
    return s;
}

PotentialLeadSummary PotentialLeadSummary::withLatestAction(const std::optional<LeadActionJournalEntry> &entry) const {
    if (!entry) {
        return *this;
    }
    // All four action fields are replaced together, even by unset values, so nothing from an
    // earlier action is left beside the new one.
    PotentialLeadSummary copy = *this;
    copy.latestActionSummary = entry->summary;
    copy.latestActionContactName = entry->contactName;
    copy.latestActionAt = entry->recordedAt;
    copy.nextFollowUpAt = entry->nextFollowUpAt;
    return copy;
}

PotentialLeadSummary PotentialLeadSummary::withOwnerName(const std::optional<QString> &name) const {
    const QString trimmed = name.value_or(QString()).trimmed();
    // A blank name leaves the present owner in place; it does not clear it.
    if (trimmed.isEmpty() || (ownerName && *ownerName == trimmed)) {
        return *this;
    }
    PotentialLeadSummary copy = *this;
    copy.ownerName = trimmed;
    return copy;
}

QList<PotentialLeadSummary> leadSummaries(const QJsonArray &leads, const QMap<QString, QString> &ownerNames,
                                          const QJsonArray &newestFirstActions, const QDateTime &now) {
    QHash<QString, QJsonObject> newest;
    for (const QJsonValue &value : newestFirstActions) {
        const QJsonObject row = value.toObject();
        const QString lead = jsonValueText(row.value(QLatin1String("opportunity_id")));
        // The first row seen for a lead wins, so the actions must arrive newest first; in another
        // order an older action would be shown as the latest. Rows without a lead id are passed
        // over.
        if (!lead.isEmpty() && !newest.contains(lead)) {
            newest.insert(lead, row);
        }
    }
    QList<PotentialLeadSummary> summaries;
    summaries.reserve(leads.size());
    for (const QJsonValue &row : leads) {
        PotentialLeadSummary summary = PotentialLeadSummary::fromRow(row.toObject(), ownerNames);
        // The key was made by the same jsonValueText() as the summary's id, so the two match. Only
        // the chosen row is decoded into an entry, and summaries keep the order of the leads.
        const auto action = newest.constFind(summary.id);
        if (action == newest.constEnd()) {
            summaries.append(std::move(summary));
        } else {
            summaries.append(summary.withLatestAction(LeadActionJournalEntry::fromRow(*action, now)));
        }
    }
    return summaries;
}

std::optional<QString> leadOwnerName(const QJsonObject &memberRow) {
    // The first text that is not blank wins: a member with an email and a job title but no display
    // name is shown by email.
    for (const char *key : {"display_name", "invited_email", "job_title"}) {
        if (const auto name = trimmedJsonText(memberRow.value(QLatin1String(key)))) {
            return name;
        }
    }
    return std::nullopt;
}

QString leadJournalText(const LeadJournalMap &journal) {
    QJsonObject root;
    for (auto it = journal.cbegin(); it != journal.cend(); ++it) {
        QJsonArray entries;
        for (const LeadActionJournalEntry &e : it.value()) {
            // The contact name has its own key here, so the summary is stored without the encoded
            // suffix. These keys must match those leadJournalFromText() reads.
            entries.append(QJsonObject{{"id", e.id},
                                       {"summary", e.summary},
                                       {"recorded_at", localTimeOrNull(e.recordedAt)},
                                       {"next_follow_up_at", localTimeOrNull(e.nextFollowUpAt)},
                                       {"contacted", e.contacted},
                                       {"contact_name", e.contactName ? QJsonValue(*e.contactName) : QJsonValue()}});
        }
        root.insert(it.key(), entries);
    }
    return QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Compact));
}

LeadJournalMap leadJournalFromText(const QString &text, const QDateTime &now) {
    if (text.trimmed().isEmpty()) {
        return {};
    }
    const std::optional<QJsonObject> doc = parseJsonObject(text);
    if (!doc) {
        return {};
    }
    LeadJournalMap journal;
    const QJsonObject root = *doc;
    for (auto it = root.constBegin(); it != root.constEnd(); ++it) {
        // One value that is neither a list nor null discards the whole journal, including leads
        // already read. Null gives that lead an empty list.
        if (!it.value().isArray() && !it.value().isNull()) {
            return {};
        }
        QList<LeadActionJournalEntry> entries;
        // The array is held in a named variable so that it outlives the loop over its elements.
        for (const auto elements = it.value().toArray(); const QJsonValue &element : elements) {
            // A stray element costs only itself, and the lead's other entries are kept.
            if (!element.isObject()) {
                continue;
            }
            const QJsonObject o = element.toObject();
            LeadActionJournalEntry e;
            e.id = trimmedJsonText(o.value("id")).value_or(QStringLiteral("local-journal-entry"));
            e.summary = trimmedJsonText(o.value("summary")).value_or(QStringLiteral("Lead action updated"));
            e.recordedAt = precon::dateTime(o.value("recorded_at")).value_or(now);
            e.nextFollowUpAt = precon::dateTime(o.value("next_follow_up_at"));
            // Only a JSON true counts; 1 or "true" reads as not contacted.
            e.contacted = o.value("contacted") == QJsonValue(true);
            e.contactName = trimmedJsonText(o.value("contact_name"));
            entries.append(e);
        }
        journal.insert(it.key(), entries);
    }
    return journal;
}

QString leadOwnersText(const LeadOwnerMap &owners) {
    QJsonObject root;
    for (auto it = owners.cbegin(); it != owners.cend(); ++it) {
        root.insert(it.key(), it.value());
    }
    return QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Compact));
}

LeadOwnerMap leadOwnersFromText(const QString &text) {
    if (text.trimmed().isEmpty()) {
        return {};
    }
    const std::optional<QJsonObject> doc = parseJsonObject(text);
    if (!doc) {
        return {};
    }
    LeadOwnerMap owners;
    const QJsonObject root = *doc;
    for (auto it = root.constBegin(); it != root.constEnd(); ++it) {
        const QString member = jsonValueText(it.value());
        // A bad entry is dropped alone, unlike in the journal. Null is tested on its own, so it is
        // left out whatever text jsonValueText() gives for it.
        if (!it.value().isNull() && !member.isEmpty()) {
            owners.insert(it.key(), member);
        }
    }
    return owners;
}

} // namespace pellorin
