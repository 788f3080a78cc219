/*
 * Converts a commercial document and its nested records between stored JSON and typed values.
 * CommercialDocument::fromJson reads the top-level lists and passes each map to its record's
 * fromJson; toJson walks the same tree back. Strict readers throw CommercialFormatError, which
 * ends the whole read, while loose readers take other kinds of value as text. CommercialLine has a
 * second reader, fromStoredTexts, that keeps values as they are stored. Saving a line also drops
 * repeated journal entries from the line in memory, so the line's and the document's toJson are
 * not const.
 */
#include "model/commercial/domain/commercial_document.h"

#include "core/values/ids.h"
#include "core/values/instant.h"
#include "core/values/json_value_text.h"
#include "model/commercial/domain/commercial_approval_status.h"
#include "model/commercial/domain/commercial_money.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>

#include <cmath>

namespace pellorin {

namespace {

// The key that carries the document's revision inside its JSON. fromJson takes it out of the map
// and toJson puts it back only if it was there.
const QString readMarker = QStringLiteral("__pellorin_read_revision");

// A text the format insists on: text, or null and absent (empty).
QString strictText(const QJsonObject &map, const char *key) {
    const QJsonValue value = map.value(QLatin1String(key));
    if (value.isNull() || value.isUndefined()) {
        return {};
    }
    if (!value.isString()) {
        throw CommercialFormatError(
            QStringLiteral("This Financial Statement could not be read: \"%1\" must be text.").arg(QLatin1String(key)));
    }
    return value.toString();
}

QString looseText(const QJsonObject &map, const char *key) { return jsonScalarText(map.value(QLatin1String(key))); }

// New ids: never the same twice in one process, even for records made in one microsecond.
qint64 newStamp() { return uniqueMicrosecondStamp(); }

// An integer id, or `fallback` when absent or null.
qint64 strictInteger(const QJsonObject &map, const char *key, qint64 fallback) {
    const QJsonValue value = map.value(QLatin1String(key));
    if (value.isNull() || value.isUndefined()) {
        return fallback;
    }
    // A number with a fraction such as 12.5 fails, as does the text "12"; 12.0 passes and gives
    // 12.
    if (!value.isDouble() || std::floor(value.toDouble()) != value.toDouble()) {
        throw CommercialFormatError(
            QStringLiteral("This Financial Statement could not be read: \"%1\" must be a whole number.")
                .arg(QLatin1String(key)));
    }
    return value.toInteger();
}

// The maps of a list; a key that must be a list or absent fails otherwise.
QJsonArray mapsOf(const QJsonValue &value, bool listRequired, const char *key) {
    // With listRequired a value of another kind fails the read; without it the same value counts
    // as an empty list. Null and absent are empty in both cases.
    if (!value.isArray()) {
        if (listRequired && !value.isNull() && !value.isUndefined()) {
            throw CommercialFormatError(
                QStringLiteral("This Financial Statement could not be read: \"%1\" must be a list.")
                    .arg(QLatin1String(key)));
        }
        return {};
    }
    QJsonArray out;
    for (const auto array = value.toArray(); const QJsonValue &item : array) {
        // Entries that are not maps are dropped, so [map, null, map] gives two results and the
        // second one no longer has its stored position.
        if (item.isObject()) {
            out.append(item);
        }
    }
    return out;
}

// Folds the differences that do not matter when texts are compared: " Client   Review" and "client
// review" give the same key. The pattern is static so that it is compiled once.
QString normalisedForKey(const QString &text) {
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    return text.trimmed().replace(spaces, QStringLiteral(" ")).toLower();
}

// The order of the keys is their priority. A null falls through to the next name, but an empty
// text or empty list counts as present and ends the search.
QJsonValue firstPresent(const QJsonObject &map, std::initializer_list<const char *> keys) {
    for (const char *key : keys) {
        const QJsonValue value = map.value(QLatin1String(key));
        if (!value.isNull() && !value.isUndefined()) {
            return value;
        }
    }
    return {};
}

// Any stored value as its text; `fallback` when absent or null.
QString looseTextOr(const QJsonObject &map, const char *key, const QString &fallback) {
    const QJsonValue value = map.value(QLatin1String(key));
    // A stored empty text is kept: the fallback stands in only for null and absent.
    return value.isNull() || value.isUndefined() ? fallback : jsonScalarText(value);
}

// A text the format insists on, `fallback` when absent or null.
QString strictTextOr(const QJsonObject &map, const char *key, const QString &fallback) {
    const QJsonValue value = map.value(QLatin1String(key));
    return value.isNull() || value.isUndefined() ? fallback : strictText(map, key);
}

// The keys of `map` that a record does not model, kept so that a save gives them back.
QJsonObject unmodelledKeys(const QJsonObject &map, std::initializer_list<const char *> modelled) {
    QJsonObject out = map;
    // A record's toJson must write each key listed for it, because a key removed here and not
    // written there is lost on the next save.
    for (const char *key : modelled) {
        out.remove(QLatin1String(key));
    }
    return out;
}

// The records of a list's maps; see mapsOf for which kinds of value fail.
template<typename Record>
QList<Record> commercialRecordsOf(const QJsonValue &value, bool listRequired, const char *key) {
    // The order of the maps is kept, and a CommercialFormatError from one record ends the whole
    // list.
    QList<Record> out;
    for (const auto array = mapsOf(value, listRequired, key); const QJsonValue &item : array) {
        out.append(Record::fromJson(item.toObject()));
    }
    return out;
}

// Needs a toJson that can be called on a const record. CommercialLine's changes the line, so
// CommercialDocument::toJson writes its lines in a loop of its own.
template<typename Record>
QJsonArray commercialJsonOf(const QList<Record> &records) {
    QJsonArray out;
    for (const Record &record : records) {
        out.append(record.toJson());
    }
    return out;
}

} // namespace

CommercialJournalEntry CommercialJournalEntry::fromJson(const QJsonObject &map) {
    CommercialJournalEntry entry;
    const QString role = strictText(map, "role").trimmed();
    // An entry without a role, or with a blank one, is taken as the client's. The role is the one
    // text trimmed here; the others keep their spaces.
    entry.role = role.isEmpty() ? QStringLiteral("client") : role;
    entry.status = strictText(map, "status");
    entry.comment = strictText(map, "comment");
    entry.responder = strictText(map, "responder");
    entry.signature = strictText(map, "signature");
    // The test is for the key and not for its value, so a "created_at" that is null gives an empty
    // time and does not fall back to "responded_at".
    entry.createdAt =
        map.contains(QLatin1String("created_at")) ? strictText(map, "created_at") : strictText(map, "responded_at");
    entry.rejectedValueNote = strictText(map, "rejected_value_note");
    entry.otherKeys = unmodelledKeys(
        map, {"role", "status", "comment", "responder", "signature", "created_at", "rejected_value_note"});
    // An older entry's "responded_at" became its "created_at".
    if (!map.contains(QLatin1String("created_at"))) {
        // Without this the old key would be saved beside the "created_at" made from it. An entry
        // that holds both keys keeps its "responded_at" among the other keys.
        entry.otherKeys.remove(QLatin1String("responded_at"));
    }
    return entry;
}

QJsonObject CommercialJournalEntry::toJson() const {
    // The unmodelled keys go in first, so a modelled field wins should the same key be in both.
    // The other records' toJson methods that start from otherKeys rely on the same order.
    QJsonObject out = otherKeys;
    out.insert(QStringLiteral("role"), role);
    out.insert(QStringLiteral("status"), status);
    out.insert(QStringLiteral("comment"), comment);
    out.insert(QStringLiteral("responder"), responder);
    out.insert(QStringLiteral("signature"), signature);
    out.insert(QStringLiteral("created_at"), createdAt);
    out.insert(QStringLiteral("rejected_value_note"), rejectedValueNote);
    return out;
}

// Builds the text by which withoutDuplicateEntries compares entries. Unmodelled keys take no part,
// so two entries that differ only there count as one.
QString CommercialJournalEntry::duplicateKey() const {
    const std::optional<Instant> at = Instant::parse(createdAt.trimmed());
    // Times are compared by the minute in UTC: answers stamped 10:15:04 and 10:15:41 match, while
    // 10:15:59 and 10:16:00 do not. A time that cannot be parsed is compared as text.
    const QString time = at ? at->toUtc().toString(QStringLiteral("yyyy-MM-dd HH:mm")) : normalisedForKey(createdAt);
    return QStringList{normalisedForKey(role),
                       normalisedForKey(status),
                       normalisedForKey(comment),
                       normalisedForKey(responder),
                       normalisedForKey(signature),
                       normalisedForKey(rejectedValueNote),
                       time}
        .join(QLatin1Char('|'));
}

// Keeps the first entry of each key and the order of the rest. The result is as long as the input
// only when nothing was repeated, which CommercialLine::toJson uses as its test.
QList<CommercialJournalEntry> withoutDuplicateEntries(const QList<CommercialJournalEntry> &entries) {
    QList<CommercialJournalEntry> out;
    QSet<QString> seen;
    for (const CommercialJournalEntry &entry : entries) {
        const QString key = entry.duplicateKey();
        if (!seen.contains(key)) {
            seen.insert(key);
            out.append(entry);
        }
    }
    return out;
}

// A new labour item counted in hours, with an id of its own; the fields not set here keep the
// type's defaults.
CommercialBreakdownItem CommercialBreakdownItem::blank() {
    CommercialBreakdownItem item;
    item.id = QString::number(newStamp());
    item.category = QStringLiteral("Labour");
    item.unit = QStringLiteral("hours");
    return item;
}

CommercialBreakdownItem CommercialBreakdownItem::fromJson(const QJsonObject &map) {
    CommercialBreakdownItem item;
    // An item stored without an id gets a new one on each read, so the id stays the same only once
    // the item has been saved.
    item.id = looseTextOr(map, "id", QString::number(newStamp()));
    // Passing the member itself as the fallback keeps the type's default for an absent key, so the
    // defaults are written in one place.
    item.category = looseTextOr(map, "category", item.category);
    item.description = looseTextOr(map, "description", {});
    item.quantity = looseTextOr(map, "quantity", item.quantity);
    item.unit = looseTextOr(map, "unit", item.unit);
    item.rate = looseTextOr(map, "rate", {});
    item.otherKeys = unmodelledKeys(map, {"id", "category", "description", "quantity", "unit", "rate"});
    return item;
}

QJsonObject CommercialBreakdownItem::toJson() const {
    QJsonObject out = otherKeys;
    out.insert(QStringLiteral("id"), id);
    out.insert(QStringLiteral("category"), category);
    out.insert(QStringLiteral("description"), description);
    out.insert(QStringLiteral("quantity"), quantity);
    out.insert(QStringLiteral("unit"), unit);
    out.insert(QStringLiteral("rate"), rate);
    return out;
}

CommercialAttachment CommercialAttachment::fromJson(const QJsonObject &map) {
    CommercialAttachment attachment;
    attachment.fileName = looseTextOr(map, "file_name", attachment.fileName);
    attachment.storagePath = looseTextOr(map, "storage_path", {});
    attachment.contentType = looseTextOr(map, "content_type", attachment.contentType);
    const QString uploaded = looseText(map, "uploaded_at");
    // The time is kept as the stored text, but only when it parses. Otherwise the member keeps its
    // default, and the unreadable text is not among the other keys either, so a save does not
    // write it back.
    if (Instant::parse(uploaded.trimmed())) {
        attachment.uploadedAt = uploaded;
    }
    attachment.otherKeys = unmodelledKeys(map, {"file_name", "storage_path", "content_type", "uploaded_at"});
    return attachment;
}

QJsonObject CommercialAttachment::toJson() const {
    QJsonObject out = otherKeys;
    out.insert(QStringLiteral("file_name"), fileName);
    out.insert(QStringLiteral("storage_path"), storagePath);
    out.insert(QStringLiteral("content_type"), contentType);
    out.insert(QStringLiteral("uploaded_at"), uploadedAt);
    return out;
}

Instant CommercialAttachment::uploadedInstant() const {
    // A missing or unreadable time gives the start of the Unix epoch, so callers get a usable
    // instant and such a file orders before one with a later time.
    return Instant::parse(uploadedAt.trimmed()).value_or(Instant::fromUtcMicroseconds(0));
}

CommercialCvrAllocation CommercialCvrAllocation::fromJson(const QJsonObject &map) {
    CommercialCvrAllocation allocation;
    // An allocation stored without an id gets a prefixed stamp, which differs on each read until
    // it is saved.
    allocation.id = looseTextOr(map, "id", QStringLiteral("allocation-%1").arg(newStamp()));
    allocation.cvrLineId = looseTextOr(map, "cvr_line_id", {});
    allocation.cvrSectionId = looseTextOr(map, "cvr_section_id", {});
    allocation.cvrSectionName = looseTextOr(map, "cvr_section_name", {});
    allocation.cvrLineDescription = looseTextOr(map, "cvr_line_description", {});
    allocation.amount = looseTextOr(map, "amount", {});
    const QJsonValue valueOnly = map.value(QLatin1String("value_only"));
    // Only a JSON true sets the flag; the text "true" or the number 1 reads as false.
    allocation.valueOnly = valueOnly.isBool() && valueOnly.toBool();
    allocation.otherKeys = unmodelledKeys(map, {"id", "cvr_line_id", "cvr_section_id", "cvr_section_name",
                                                "cvr_line_description", "amount", "value_only"});
    return allocation;
}

QJsonObject CommercialCvrAllocation::toJson() const {
    QJsonObject out = otherKeys;
    out.insert(QStringLiteral("id"), id);
    out.insert(QStringLiteral("cvr_line_id"), cvrLineId);
    out.insert(QStringLiteral("cvr_section_id"), cvrSectionId);
    out.insert(QStringLiteral("cvr_section_name"), cvrSectionName);
    out.insert(QStringLiteral("cvr_line_description"), cvrLineDescription);
    out.insert(QStringLiteral("amount"), amount);
    out.insert(QStringLiteral("value_only"), valueOnly);
    return out;
}

namespace {

// The order of these keys is shared with the field arrays in CommercialIssueLogItem's fromJson and
// toJson, which pair with it by index. A key added or moved here must be added or moved in both
// arrays, and nothing checks this at compile time. "line_id" is left out because it is a number
// and is handled on its own.
const std::initializer_list<const char *> issueLogItemTexts = {"section",
                                                               "item",
                                                               "description",
                                                               "requested_by",
                                                               "requested_date",
                                                               "bq_ref",
                                                               "omit",
                                                               "add",
                                                               "status",
                                                               "client_status",
                                                               "client_responded_at",
                                                               "contractor_comment",
                                                               "contractor_updated_at"};

} // namespace

CommercialIssueLogItem CommercialIssueLogItem::fromJson(const QJsonObject &map) {
    CommercialIssueLogItem out;
    // A missing line id reads as 0 and gets no new stamp, unlike the ids that lines make for
    // themselves.
    out.lineId = strictInteger(map, "line_id", 0);
    QString *const fields[] = {&out.section,
                               &out.item,
                               &out.description,
                               &out.requestedBy,
                               &out.requestedDate,
                               &out.bqRef,
                               &out.omit,
                               &out.add,
                               &out.status,
                               &out.clientStatus,
                               &out.clientRespondedAt,
                               &out.contractorComment,
                               &out.contractorUpdatedAt};
    qsizetype index = 0;
    // The index advances with the keys, so "section" fills fields[0], "item" fills fields[1] and
    // so on. A value that is not text fails the read.
    for (const char *key : issueLogItemTexts) {
        *fields[index++] = strictText(map, key);
    }
    out.otherKeys = unmodelledKeys(map, issueLogItemTexts);
    // The shared key list does not hold "line_id", so it is taken out separately to keep otherKeys
    // to what the record does not model.
    out.otherKeys.remove(QStringLiteral("line_id"));
    return out;
}

QJsonObject CommercialIssueLogItem::toJson() const {
    QJsonObject out = otherKeys;
    // Must list the fields in the order of issueLogItemTexts, as the array in fromJson does; a
    // swap would save one field's text under another's key.
    const QString *const fields[] = {
        &section, &item,         &description,       &requestedBy,       &requestedDate,      &bqRef, &omit, &add,
        &status,  &clientStatus, &clientRespondedAt, &contractorComment, &contractorUpdatedAt};
    qsizetype index = 0;
    for (const char *key : issueLogItemTexts) {
        out.insert(QLatin1String(key), *fields[index++]);
    }
    out.insert(QStringLiteral("line_id"), lineId);
    return out;
}

CommercialIssueLogEntry CommercialIssueLogEntry::fromJson(const QJsonObject &map) {
    CommercialIssueLogEntry entry;
    entry.id = strictText(map, "id");
    // An absent label, issuer or recipient keeps the type's default, while a stored empty text
    // stays empty. The id and the time have no such default and read as empty.
    entry.linkLabel = strictTextOr(map, "link_label", entry.linkLabel);
    entry.issuedAt = strictText(map, "issued_at");
    entry.issuedBy = strictTextOr(map, "issued_by", entry.issuedBy);
    entry.issuedTo = strictTextOr(map, "issued_to", entry.issuedTo);
    // An "items" value that is not a list gives an entry without items, but a malformed field
    // inside one of the items still fails the read.
    entry.items = commercialRecordsOf<CommercialIssueLogItem>(map.value(QLatin1String("items")), false, "items");
    entry.otherKeys = unmodelledKeys(map, {"id", "link_label", "issued_at", "issued_by", "issued_to", "items"});
    return entry;
}

QJsonObject CommercialIssueLogEntry::toJson() const {
    QJsonObject out = otherKeys;
    out.insert(QStringLiteral("id"), id);
    out.insert(QStringLiteral("link_label"), linkLabel);
    out.insert(QStringLiteral("issued_at"), issuedAt);
    out.insert(QStringLiteral("issued_by"), issuedBy);
    out.insert(QStringLiteral("issued_to"), issuedTo);
    out.insert(QStringLiteral("items"), commercialJsonOf(items));
    return out;
}

// A line with a new unique id and a quantity of 1; the caller supplies the item number and the
// unit, and the rest keeps the type's defaults.
CommercialLine CommercialLine::blank(const QString &item, const QString &unit) {
    CommercialLine line;
    line.id = newStamp();
    line.item = item;
    line.unit = unit;
    line.quantity = QStringLiteral("1");
    return line;
}

namespace {

// Any stored value as its JSON text; empty for null and absent.
QString storedText(const QJsonObject &map, const char *key) {
    const QJsonValue value = map.value(QLatin1String(key));
    return value.isNull() || value.isUndefined() ? QString() : jsonValueText(value);
}

// Takes a value already picked out, for callers such as the extension-of-time fields that choose
// between several keys first.
QString storedTextOf(const QJsonValue &value) {
    return value.isNull() || value.isUndefined() ? QString() : jsonValueText(value);
}

// An amount as stored: a number as its plain decimal digits (QString::number's shortest 'f' form,
// which reads back as the same number), anything else as storedText.
QString storedAmount(const QJsonObject &map, const char *key) {
    const QJsonValue value = map.value(QLatin1String(key));
    // Plain digits avoid an exponent: a stored 1250000 becomes "1250000" and 99.5 becomes "99.5".
    // An amount stored as text, such as "1,250", goes through unchanged in value.
    if (value.isDouble() && std::isfinite(value.toDouble())) {
        return QString::number(value.toDouble(), 'f', QLocale::FloatingPointShortest);
    }
    return storedTextOf(value);
}

} // namespace

// Reads a line's texts as they are stored: no strict type checks, no "agreed" to "Approved" and no
// default status. It does not fill the cost allocations, breakdown items, attachments or photos,
// so toJson on a line read this way would write those lists empty.
CommercialLine CommercialLine::fromStoredTexts(const QJsonObject &map) {
    CommercialLine line;
    const QJsonValue id = map.value(QLatin1String("id"));
    // An id that is missing or not a whole number becomes 0. No stamp is made here, so a line
    // without an id can still be recognised as such.
    line.id = id.isDouble() && std::floor(id.toDouble()) == id.toDouble() ? id.toInteger() : 0;
    // Pointers to members paired by index with the keys below, so one loop can fill the fields. A
    // field added here needs its key at the same place in the other array.
    QString CommercialLine::*const texts[] = {&CommercialLine::item,
                                              &CommercialLine::description,
                                              &CommercialLine::requestedBy,
                                              &CommercialLine::requestedDate,
                                              &CommercialLine::sourceActionId,
                                              &CommercialLine::costTrade,
                                              &CommercialLine::bqRef,
                                              &CommercialLine::quantity,
                                              &CommercialLine::unit,
                                              &CommercialLine::rate,
                                              &CommercialLine::omit,
                                              &CommercialLine::add,
                                              &CommercialLine::comments,
                                              &CommercialLine::status,
                                              &CommercialLine::clientComment,
                                              &CommercialLine::clientStatus,
                                              &CommercialLine::clientResponder,
                                              &CommercialLine::clientSignature,
                                              &CommercialLine::clientRespondedAt,
                                              &CommercialLine::contractorUpdatedAt,
                                              &CommercialLine::breakdownMaterials,
                                              &CommercialLine::breakdownLabour,
                                              &CommercialLine::breakdownPlant,
                                              &CommercialLine::breakdownSubcontractors,
                                              &CommercialLine::breakdownOverheadsProfit,
                                              &CommercialLine::breakdownOther,
                                              &CommercialLine::breakdownNotes,
                                              &CommercialLine::breakdownIssuedAt,
                                              &CommercialLine::financialStatementId};
    const char *const keys[] = {"item",
                                "description",
                                "requested_by",
                                "requested_date",
                                "source_action_id",
                                "cost_trade",
                                "bq_ref",
                                "quantity",
                                "unit",
                                "rate",
                                "omit",
                                "add",
                                "comments",
                                "status",
                                "client_comment",
                                "client_status",
                                "client_responder",
                                "client_signature",
                                "client_responded_at",
                                "contractor_updated_at",
                                "breakdown_materials",
                                "breakdown_labour",
                                "breakdown_plant",
                                "breakdown_subcontractors",
                                "breakdown_overheads_profit",
                                "breakdown_other",
                                "breakdown_notes",
                                "breakdown_issued_at",
                                "financial_statement_id"};
    // This compares only the lengths. Two entries in a different order would still compile and
    // would put texts into the wrong fields.
    static_assert(std::size(texts) == std::size(keys));
    for (std::size_t i = 0; i < std::size(keys); ++i) {
        line.*texts[i] = storedText(map, keys[i]);
    }
    // These fields are also in the list above. This second pass must run after the first, because
    // it replaces their general JSON text with the plain decimal form.
    QString CommercialLine::*const amounts[] = {&CommercialLine::quantity,
                                                &CommercialLine::rate,
                                                &CommercialLine::omit,
                                                &CommercialLine::add,
                                                &CommercialLine::breakdownMaterials,
                                                &CommercialLine::breakdownLabour,
                                                &CommercialLine::breakdownPlant,
                                                &CommercialLine::breakdownSubcontractors,
                                                &CommercialLine::breakdownOverheadsProfit,
                                                &CommercialLine::breakdownOther};
    const char *const amountKeys[] = {"quantity",
                                      "rate",
                                      "omit",
                                      "add",
                                      "breakdown_materials",
                                      "breakdown_labour",
                                      "breakdown_plant",
                                      "breakdown_subcontractors",
                                      "breakdown_overheads_profit",
                                      "breakdown_other"};
    static_assert(std::size(amounts) == std::size(amountKeys));
    for (std::size_t i = 0; i < std::size(amountKeys); ++i) {
        line.*amounts[i] = storedAmount(map, amountKeys[i]);
    }
    const QJsonValue journal = map.value(QLatin1String("communication_journal"));
    // A journal that is not a list counts as empty. The array is named in the loop's header so
    // that it outlives the iteration over it.
    for (const auto array = journal.isArray() ? journal.toArray() : QJsonArray(); const QJsonValue &entry : array) {
        if (!entry.isObject()) {
            continue;
        }
        const QJsonObject fields = entry.toObject();
        // The entry is filled by hand and not through CommercialJournalEntry::fromJson, which
        // would throw on a value that is not text and turn a blank role into "client". Repeated
        // entries stay, and unmodelled keys are not kept.
        CommercialJournalEntry read;
        read.role = storedText(fields, "role");
        read.status = storedText(fields, "status");
        read.comment = storedText(fields, "comment");
        read.responder = storedText(fields, "responder");
        read.signature = storedText(fields, "signature");
        read.createdAt = storedText(fields, "created_at");
        read.rejectedValueNote = storedText(fields, "rejected_value_note");
        line.communicationJournal.append(read);
    }
    // Must follow the loop that fills clientRespondedAt; toJson compares the two to see whether a
    // new answer has come in.
    line.clientRespondedAtWhenRead = line.clientRespondedAt;
    const QJsonValue reviewed = map.value(QLatin1String("contractor_reviewed_at"));
    // Any other kind of value leaves the optional empty, which means not reviewed.
    if (reviewed.isString()) {
        line.contractorReviewedAt = reviewed.toString();
    }
    // The first name holding a value wins: with "eot_requested_days" null and "eot_requested" 5,
    // the 5 is used.
    line.eotRequestedDays =
        storedTextOf(firstPresent(map, {"eot_requested_days", "eot_requested", "requested_eot_days"}));
    line.eotAgreedDays = storedTextOf(firstPresent(map, {"eot_agreed_days", "eot_agreed", "agreed_eot_days"}));
    return line;
}

// The strict reader for a line that will be edited and saved. Fields read with strictText fail the
// whole document on a value that is not text, while those read with looseText accept other kinds.
// Statuses are normalised, absent ids filled in and repeated journal entries dropped, so reading
// and saving can change what is stored.
CommercialLine CommercialLine::fromJson(const QJsonObject &map) {
    CommercialLine line;
    // A line without an id gets a new stamp; an id that is text or has a fraction fails the read.
    line.id = strictInteger(map, "id", newStamp());
    line.item = strictText(map, "item");
    line.description = strictText(map, "description");
    line.requestedBy = strictText(map, "requested_by");
    line.requestedDate = strictText(map, "requested_date");
    line.sourceActionId = looseText(map, "source_action_id");
    line.costTrade = looseText(map, "cost_trade");
    // Allocations must be a list or absent. The breakdown items and the attachment lists below
    // follow the same rule, so that a value of the wrong kind stops the read and is not replaced
    // by an empty list on the next save.
    line.cvrAllocations = commercialRecordsOf<CommercialCvrAllocation>(map.value(QLatin1String("cvr_allocations")),
                                                                       true, "cvr_allocations");
    line.bqRef = strictText(map, "bq_ref");
    line.quantity = strictText(map, "quantity");
    line.unit = strictText(map, "unit");
    line.rate = strictText(map, "rate");
    line.omit = strictText(map, "omit");
    line.add = strictText(map, "add");
    line.comments = strictText(map, "comments");
    const QJsonValue status = map.value(QLatin1String("status"));
    // Only a missing status becomes "Pending"; a stored empty text stays empty. Texts are trimmed,
    // and "agreed" becomes "Approved".
    line.status = status.isNull() || status.isUndefined()
                      ? QStringLiteral("Pending")
                      : commercial::normaliseApprovalStatus(strictText(map, "status"));
    line.clientComment = strictText(map, "client_comment");
    // There is no default here: a blank client status means that the client has not answered, and
    // effectiveLineStatus then uses the contractor's status.
    line.clientStatus = commercial::normaliseApprovalStatus(strictText(map, "client_status"));
    line.clientResponder = strictText(map, "client_responder");
    line.clientSignature = strictText(map, "client_signature");
    line.clientRespondedAt = strictText(map, "client_responded_at");
    // Remembers the answer's time as read. toJson keeps the reviewed mark only while
    // clientRespondedAt still equals this.
    line.clientRespondedAtWhenRead = line.clientRespondedAt;
    line.contractorUpdatedAt = strictText(map, "contractor_updated_at");
    const QJsonValue reviewed = map.value(QLatin1String("contractor_reviewed_at"));
    // The mark is optional: a value that is not text means not reviewed and does not fail the
    // read.
    if (reviewed.isString()) {
        line.contractorReviewedAt = reviewed.toString();
    }
    // Three names are accepted for each of the two day counts, the first with a value winning.
    // toJson writes only the first name, so a save moves the value to it.
    line.eotRequestedDays =
        jsonScalarText(firstPresent(map, {"eot_requested_days", "eot_requested", "requested_eot_days"}));
    line.eotAgreedDays = jsonScalarText(firstPresent(map, {"eot_agreed_days", "eot_agreed", "agreed_eot_days"}));
    line.breakdownMaterials = looseText(map, "breakdown_materials");
    line.breakdownLabour = looseText(map, "breakdown_labour");
    line.breakdownPlant = looseText(map, "breakdown_plant");
    line.breakdownSubcontractors = looseText(map, "breakdown_subcontractors");
    line.breakdownOverheadsProfit = looseText(map, "breakdown_overheads_profit");
    line.breakdownOther = looseText(map, "breakdown_other");
    line.breakdownNotes = looseText(map, "breakdown_notes");
    line.breakdownIssuedAt = looseText(map, "breakdown_issued_at");
    line.breakdownItems = commercialRecordsOf<CommercialBreakdownItem>(map.value(QLatin1String("breakdown_items")),
                                                                       true, "breakdown_items");
    line.breakdownAttachments = commercialRecordsOf<CommercialAttachment>(
        map.value(QLatin1String("breakdown_attachments")), true, "breakdown_attachments");
    line.externalBreakdownAttachments = commercialRecordsOf<CommercialAttachment>(
        map.value(QLatin1String("external_breakdown_attachments")), true, "external_breakdown_attachments");
    line.approvalEvidenceAttachments = commercialRecordsOf<CommercialAttachment>(
        map.value(QLatin1String("approval_evidence_attachments")), true, "approval_evidence_attachments");
    // The first name present decides, so an empty "photo_urls" list hides the photos under the
    // other two names. A value that is not a list gives no photos.
    for (const auto photos = firstPresent(map, {"photo_urls", "photoUrls", "evidence_photos"}).toArray();
         const QJsonValue &photo : photos) {
        const QString url = jsonScalarText(photo).trimmed();
        // Blank entries are skipped, so photoUrls holds no empty text after a read.
        if (!url.isEmpty()) {
            line.photoUrls.append(url);
        }
    }
    // The choice goes by the key and not by its value: a "communication_journal" that is null or
    // empty gives an empty journal, and "client_responses" is not consulted.
    const QJsonValue journal = map.contains(QLatin1String("communication_journal"))
                                   ? map.value(QLatin1String("communication_journal"))
                                   : map.value(QLatin1String("client_responses"));
    QList<CommercialJournalEntry> entries;
    // A journal that is not a list reads as empty, but an entry with a field that is not text
    // still fails the read. The key named here plays no part in an error, as a list is not
    // required.
    for (const auto array = mapsOf(journal, false, "communication_journal"); const QJsonValue &entry : array) {
        entries.append(CommercialJournalEntry::fromJson(entry.toObject()));
    }
    // The duplicates go at reading time as well as on saving, so that the journal shown is the one
    // that would be written.
    line.communicationJournal = withoutDuplicateEntries(entries);
    line.financialStatementId = looseText(map, "financial_statement_id");
    return line;
}

// Writes the line and may change it: repeated journal entries are dropped from the line itself, so
// memory and the saved JSON agree. Callers need the line they keep, not a copy, for that to take
// effect.
QJsonObject CommercialLine::toJson() {
    const QList<CommercialJournalEntry> distinct = withoutDuplicateEntries(communicationJournal);
    // Removing entries is the one thing withoutDuplicateEntries does, so equal sizes mean an
    // unchanged list and the assignment can be skipped.
    if (distinct.size() != communicationJournal.size()) {
        communicationJournal = distinct;
    }
    // Built from the fields alone, without an otherKeys to start from as in the journal entries. A
    // new field must be added both here and in fromJson, or it is lost on a save. Nested records
    // such as attachments still bring their own unmodelled keys.
    QJsonObject out{{QStringLiteral("id"), id},
                    {QStringLiteral("item"), item},
                    {QStringLiteral("description"), description},
                    {QStringLiteral("requested_by"), requestedBy},
                    {QStringLiteral("requested_date"), requestedDate},
                    {QStringLiteral("cost_trade"), costTrade},
                    {QStringLiteral("cvr_allocations"), commercialJsonOf(cvrAllocations)},
                    {QStringLiteral("bq_ref"), bqRef},
                    {QStringLiteral("quantity"), quantity},
                    {QStringLiteral("unit"), unit},
                    {QStringLiteral("rate"), rate},
                    {QStringLiteral("omit"), omit},
                    {QStringLiteral("add"), add},
                    {QStringLiteral("comments"), comments},
                    {QStringLiteral("status"), status},
                    {QStringLiteral("client_comment"), clientComment},
                    {QStringLiteral("client_status"), clientStatus},
                    {QStringLiteral("client_responder"), clientResponder},
                    {QStringLiteral("client_signature"), clientSignature},
                    {QStringLiteral("client_responded_at"), clientRespondedAt},
                    {QStringLiteral("contractor_updated_at"), contractorUpdatedAt},
                    {QStringLiteral("eot_requested_days"), eotRequestedDays},
                    {QStringLiteral("eot_agreed_days"), eotAgreedDays},
                    {QStringLiteral("breakdown_materials"), breakdownMaterials},
                    {QStringLiteral("breakdown_labour"), breakdownLabour},
                    {QStringLiteral("breakdown_plant"), breakdownPlant},
                    {QStringLiteral("breakdown_subcontractors"), breakdownSubcontractors},
                    {QStringLiteral("breakdown_overheads_profit"), breakdownOverheadsProfit},
                    {QStringLiteral("breakdown_other"), breakdownOther},
                    {QStringLiteral("breakdown_notes"), breakdownNotes},
                    {QStringLiteral("breakdown_issued_at"), breakdownIssuedAt},
                    {QStringLiteral("breakdown_items"), commercialJsonOf(breakdownItems)},
                    {QStringLiteral("breakdown_attachments"), commercialJsonOf(breakdownAttachments)},
                    {QStringLiteral("external_breakdown_attachments"), commercialJsonOf(externalBreakdownAttachments)},
                    {QStringLiteral("approval_evidence_attachments"), commercialJsonOf(approvalEvidenceAttachments)},
                    {QStringLiteral("photo_urls"), QJsonArray::fromStringList(photoUrls)},
                    {QStringLiteral("financial_statement_id"), financialStatementId}};
    // The key is left out when no site note belongs to the line, so a line without a note does not
    // carry an empty id. Otherwise the text is written untrimmed.
    if (!sourceActionId.trimmed().isEmpty()) {
        out.insert(QStringLiteral("source_action_id"), sourceActionId);
    }
    // The site app's "seen" mark belongs to the answer it was given for; a new answer arrives unseen.
    if (contractorReviewedAt && clientRespondedAt == clientRespondedAtWhenRead) {
        // For an answer read with 09:00 and marked as reviewed, a clientRespondedAt changed to
        // 10:30 leaves this key out, so the next read finds the line unreviewed. The times are
        // compared as texts, so the same moment written differently also counts as a new answer.
        out.insert(QStringLiteral("contractor_reviewed_at"), *contractorReviewedAt);
    }
    QJsonArray journal;
    for (const CommercialJournalEntry &entry : communicationJournal) {
        journal.append(entry.toJson());
    }
    out.insert(QStringLiteral("communication_journal"), journal);
    return out;
}

// Makes an entry with a new id and the given texts. The date is left at its default, as the caller
// has none to give.
CommercialValuationEntry CommercialValuationEntry::blank(const QString &description, const QString &value,
                                                         const QString &workPackage) {
    CommercialValuationEntry entry;
    entry.id = newStamp();
    entry.description = description;
    entry.value = value;
    entry.workPackage = workPackage;
    return entry;
}

CommercialValuationEntry CommercialValuationEntry::fromJson(const QJsonObject &map) {
    CommercialValuationEntry entry;
    // The id is the one strict field of a valuation entry: a value that is not a whole number
    // fails the read, while the texts below take other kinds as well.
    entry.id = strictInteger(map, "id", newStamp());
    entry.description = looseText(map, "description");
    entry.date = looseText(map, "date");
    entry.value = looseText(map, "value");
    entry.workPackage = looseText(map, "work_package");
    return entry;
}

QJsonObject CommercialValuationEntry::toJson() const {
    // Only these keys are written, so a further key found in a stored entry does not survive a
    // save.
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("description"), description},
                       {QStringLiteral("date"), date},
                       {QStringLiteral("value"), value},
                       {QStringLiteral("work_package"), workPackage}};
}

// A new document starts with one provisional sum and one variation, both numbered "1". The two
// lists are numbered separately, and the lines' ids still differ because each takes its own stamp.
CommercialDocument CommercialDocument::blank() {
    CommercialDocument document;
    document.provisionalSums.append(CommercialLine::blank(QStringLiteral("1"), QStringLiteral("P Sum")));
    document.variations.append(CommercialLine::blank(QStringLiteral("1"), QStringLiteral("item")));
    return document;
}

// Builds the document from its stored map. A malformed strict field anywhere below throws and no
// partial document is returned, so a later save cannot overwrite the stored one with half of its
// content. Some steps depend on earlier ones: the single valuation total is used only after the
// entries were read, and the naming of entries comes last.
CommercialDocument CommercialDocument::fromJson(const QJsonObject &map) {
    CommercialDocument document;
    // The flag and the value are kept apart because a marker may be present and null. That is a
    // different state from having no marker, and toJson gives back whichever one was read.
    document.hasReadMarker = map.contains(readMarker);
    // A marker that is not text is kept as null, not as its stored value.
    document.readRevision = map.value(readMarker).isString() ? map.value(readMarker) : QJsonValue(QJsonValue::Null);
    const QJsonValue vat = map.value(QLatin1String("vat_rate"));
    // An absent or null rate keeps the type's default; a rate stored as a number fails, since
    // strictText wants text.
    if (!vat.isNull() && !vat.isUndefined()) {
        document.vatRate = strictText(map, "vat_rate");
    }
    // The statements must be a list or absent, so a value of another kind fails and is not read as
    // a document without statements.
    for (const auto statements = mapsOf(map.value(QLatin1String("financial_statements")), true, "financial_statements");
         const QJsonValue &statement : statements) {
        document.financialStatements.append(ProjectFinancialStatement::fromJson(statement.toObject()));
    }
    for (const auto array =
             mapsOf(map.value(QLatin1String("valuation_invoice_entries")), true, "valuation_invoice_entries");
         const QJsonValue &entry : array) {
        document.valuationEntries.append(CommercialValuationEntry::fromJson(entry.toObject()));
    }
    // A document without entries may hold a single total. It becomes one entry: a stored "12500"
    // gives "Valuation 1" with the value "12500". This happens only when no entries were read, as
    // the total would otherwise be counted twice.
    if (document.valuationEntries.isEmpty()) {
        const QJsonValue net = map.value(QLatin1String("current_valuation_net_invoiced"));
        // "current_valuation_net_invoiced" comes first; "current_valuation" is looked at only when
        // the first is null or absent, not when it is an empty text.
        const QString legacy =
            jsonScalarText(net.isNull() || net.isUndefined() ? map.value(QLatin1String("current_valuation")) : net)
                .trimmed();
        if (!legacy.isEmpty()) {
            document.valuationEntries.append(CommercialValuationEntry::blank(QStringLiteral("Valuation 1"), legacy));
        }
    }
    // Unnamed entries are named by their place in the list, so a blank third entry becomes
    // "Valuation 3" whatever the others are called. The name is then stored with the next save.
    for (qsizetype i = 0; i < document.valuationEntries.size(); ++i) {
        if (document.valuationEntries[i].description.trimmed().isEmpty()) {
            document.valuationEntries[i].description = QStringLiteral("Valuation %1").arg(i + 1);
        }
    }
    // A "provisional_sums" or "variations" value that is not a list gives no lines, without an
    // error. Entries that are not maps are skipped, but a malformed field inside a line fails the
    // whole read.
    for (const auto array = mapsOf(map.value(QLatin1String("provisional_sums")), false, "provisional_sums");
         const QJsonValue &line : array) {
        document.provisionalSums.append(CommercialLine::fromJson(line.toObject()));
    }
    for (const auto array = mapsOf(map.value(QLatin1String("variations")), false, "variations");
         const QJsonValue &line : array) {
        document.variations.append(CommercialLine::fromJson(line.toObject()));
    }
    document.financialIssueLog = commercialRecordsOf<CommercialIssueLogEntry>(
        map.value(QLatin1String("financial_issue_log")), false, "financial_issue_log");
    // These records are kept as raw maps and written back as they are, so their keys need no
    // modelling here. Entries that are not maps are dropped.
    document.cvrRecords = mapsOf(map.value(QLatin1String("cvr_records")), true, "cvr_records");
    // Both procurement readers get the whole document map and not one value, so they pick out
    // their own keys.
    document.procurementSchedule = procurementRowsFromCommercialJson(map);
    document.procurementExcludedTrades = procurementExcludedTradeKeysFromCommercialJson(map);
    const QJsonValue defaults = map.value(QLatin1String("document_defaults"));
    // Defaults that are absent or not a map leave the optional empty, and toJson then leaves the
    // key out.
    if (defaults.isObject()) {
        // Only a format error of the defaults is absorbed, so broken title defaults do not keep
        // the statement itself from opening. Other exceptions go on to the caller.
        try {
            document.documentDefaults = ProgrammeTitleDefaults::fromJson(defaults.toObject());
        } catch (const ProgrammeDefaultsFormatError &) {
            // Defaults that cannot be read are as good as none; the save writes the current ones.
            document.documentDefaults.reset();
        }
    }
    return document;
}

// Writes the document under its own keys; a top-level key that is not inserted here is not carried
// over from the read. It is not const because writing a line can drop repeated entries from that
// line's journal.
QJsonObject CommercialDocument::toJson() {
    QJsonObject out;
    // The revision goes back as it was read, null included. A document that was read without a
    // marker, or made blank, is written without the key.
    if (hasReadMarker) {
        out.insert(readMarker, readRevision);
    }
    out.insert(QStringLiteral("vat_rate"), vatRate);
    out.insert(QStringLiteral("financial_statements"), commercialJsonOf(financialStatements));
    // The total is worked out from the entries on each save, so it cannot drift from the list
    // written beside it. On reading it matters only when there are no entries.
    out.insert(QStringLiteral("current_valuation_net_invoiced"), currentValuationNetInvoicedTotal());
    out.insert(QStringLiteral("valuation_invoice_entries"), commercialJsonOf(valuationEntries));
    // The pairs hold pointers to the document's own lists, so that each line's toJson cleans the
    // journal of the real line; copied lists would lose that change.
    for (const auto &[key, lines] : {std::pair{QStringLiteral("provisional_sums"), &provisionalSums},
                                     std::pair{QStringLiteral("variations"), &variations}}) {
        QJsonArray written;
        for (CommercialLine &line : *lines) {
            written.append(line.toJson());
        }
        out.insert(key, written);
    }
    out.insert(QStringLiteral("financial_issue_log"), commercialJsonOf(financialIssueLog));
    out.insert(QStringLiteral("cvr_records"), cvrRecords);
    out.insert(QStringLiteral("procurement_schedule"), procurementRowsJson(procurementSchedule));
    // Works on a copy, so the document keeps the order of its trades. Sorting makes the same set
    // of trades come out the same way on each save, whatever order they were excluded in.
    QStringList trades = procurementExcludedTrades;
    trades.sort();
    trades.removeDuplicates();
    out.insert(QStringLiteral("procurement_excluded_trades"), QJsonArray::fromStringList(trades));
    if (documentDefaults) {
        out.insert(QStringLiteral("document_defaults"), documentDefaults->toJson());
    }
    return out;
}

// Returns copies, provisional sums first: with two sums and three variations, index 2 is the first
// variation. Changing a returned line does not change the document.
QList<CommercialLine> CommercialDocument::allLines() const { return provisionalSums + variations; }

double CommercialDocument::currentValuationNetInvoicedTotal() const {
    // Entries hold their values as text, so each goes through moneyValue before it is added. A
    // document without entries totals 0.
    double total = 0;
    for (const CommercialValuationEntry &entry : valuationEntries) {
        total += commercial::moneyValue(QJsonValue(entry.value));
    }
    return total;
}

} // namespace pellorin
