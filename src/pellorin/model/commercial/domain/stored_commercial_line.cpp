/*
 * Reads and writes the JSON map of one stored commercial line. Every access goes through a key
 * table, so the spelling of each stored key stays in one place and a key the code does not name
 * stays in the map untouched. Single values pass through as raw JSON, while the price breakdown
 * and the journal are lists that are read out, rebuilt and put back whole. A list or value of the
 * wrong type reads as empty and does not fail.
 */
#include "model/commercial/domain/stored_commercial_line.h"

#include "core/values/json_value_text.h"

#include <QJsonArray>

namespace pellorin {

namespace {

// The stored spelling is fixed by data already written, so renaming an enumerator must not change
// its text; sourceRecord, for one, is stored as "source_action_id". The switch has no default,
// which lets a compiler that warns on switches point out an enumerator without a case.
QLatin1StringView keyOf(LineKey key) {
    switch (key) {
    case LineKey::id: return QLatin1StringView("id");
    case LineKey::item: return QLatin1StringView("item");
    case LineKey::description: return QLatin1StringView("description");
    case LineKey::sourceRecord: return QLatin1StringView("source_action_id");
    case LineKey::bqRef: return QLatin1StringView("bq_ref");
    case LineKey::statementId: return QLatin1StringView("financial_statement_id");
    case LineKey::quantity: return QLatin1StringView("quantity");
    case LineKey::unit: return QLatin1StringView("unit");
    case LineKey::rate: return QLatin1StringView("rate");
    case LineKey::add: return QLatin1StringView("add");
    case LineKey::omit: return QLatin1StringView("omit");
    case LineKey::comments: return QLatin1StringView("comments");
    case LineKey::status: return QLatin1StringView("status");
    case LineKey::clientStatus: return QLatin1StringView("client_status");
    case LineKey::clientResponder: return QLatin1StringView("client_responder");
    case LineKey::clientSignature: return QLatin1StringView("client_signature");
    case LineKey::clientRespondedAt: return QLatin1StringView("client_responded_at");
    case LineKey::clientComment: return QLatin1StringView("client_comment");
    case LineKey::requestedBy: return QLatin1StringView("requested_by");
    case LineKey::requestedDate: return QLatin1StringView("requested_date");
    case LineKey::photoUrls: return QLatin1StringView("photo_urls");
    case LineKey::contractorReviewedAt: return QLatin1StringView("contractor_reviewed_at");
    case LineKey::contractorUpdatedAt: return QLatin1StringView("contractor_updated_at");
    case LineKey::breakdownIssuedAt: return QLatin1StringView("breakdown_issued_at");
    case LineKey::eotRequestedDays: return QLatin1StringView("eot_requested_days");
    case LineKey::eotAgreedDays: return QLatin1StringView("eot_agreed_days");
    case LineKey::breakdownLabour: return QLatin1StringView("breakdown_labour");
    case LineKey::breakdownMaterials: return QLatin1StringView("breakdown_materials");
    case LineKey::breakdownPlant: return QLatin1StringView("breakdown_plant");
    case LineKey::breakdownSubcontractors: return QLatin1StringView("breakdown_subcontractors");
    case LineKey::breakdownOverheadsProfit: return QLatin1StringView("breakdown_overheads_profit");
    case LineKey::breakdownOther: return QLatin1StringView("breakdown_other");
    }
    // Reached only by a value outside the enumerators.
    return QLatin1StringView();
}

const QLatin1StringView breakdownItemsKey("breakdown_items");
const QLatin1StringView journalKey("communication_journal");

// Ties a member of LinePriceItem to its JSON key. Reading and writing both walk the same table, so
// a new item field needs one row here to make the round trip.
struct PriceItemKey {
    std::optional<QString> LinePriceItem::*field;
    QLatin1StringView key;
};
const PriceItemKey priceItemKeys[] = {{&LinePriceItem::id, QLatin1StringView("id")},
                                      {&LinePriceItem::category, QLatin1StringView("category")},
                                      {&LinePriceItem::description, QLatin1StringView("description")},
                                      {&LinePriceItem::quantity, QLatin1StringView("quantity")},
                                      {&LinePriceItem::unit, QLatin1StringView("unit")},
                                      {&LinePriceItem::rate, QLatin1StringView("rate")}};

} // namespace

bool StoredCommercialLine::has(LineKey key) const { return m_map.contains(keyOf(key)); }

QJsonValue StoredCommercialLine::value(LineKey key) const { return m_map.value(keyOf(key)); }

void StoredCommercialLine::set(LineKey key, const QJsonValue &value) { m_map.insert(keyOf(key), value); }

// An empty list or empty text counts as a value and ends the search: with "photo_urls" stored as
// [] the older keys are not looked at, while with it stored as null they are.
QJsonValue StoredCommercialLine::photos() const {
    for (const QLatin1StringView key :
         {QLatin1StringView("photo_urls"), QLatin1StringView("photoUrls"), QLatin1StringView("evidence_photos")}) {
        const QJsonValue value = m_map.value(key);
        if (!value.isNull() && !value.isUndefined()) {
            return value;
        }
    }
    return QJsonValue(QJsonValue::Undefined);
}

// Only the six keys of the table are taken from an entry, so any other key on it is not carried
// into the item.
QList<LinePriceItem> StoredCommercialLine::priceItems() const {
    QList<LinePriceItem> items;
    // The array is named and const so that it lives through the loop and is walked without a
    // detach.
    for (const auto entries = m_map.value(breakdownItemsKey).toArray(); const QJsonValue &entry : entries) {
        if (!entry.isObject()) {
            continue;
        }
        const QJsonObject stored = entry.toObject();
        LinePriceItem item;
        for (const PriceItemKey &key : priceItemKeys) {
            const QJsonValue value = stored.value(key.key);
            if (!value.isUndefined() && !value.isNull()) {
                item.*key.field = jsonScalarText(value);
            }
        }
        items.append(item);
    }
    return items;
}

// Replaces the whole breakdown, so a caller must pass the items it wants kept as well as the new
// ones. A rate stored as the number 12.5 goes back as the text "12.5" after a read and a write.
void StoredCommercialLine::setPriceItems(const QList<LinePriceItem> &items) {
    QJsonArray written;
    for (const LinePriceItem &item : items) {
        QJsonObject map;
        for (const PriceItemKey &key : priceItemKeys) {
            // Tests for presence, not content: an empty text is written as "", and only an absent
            // one leaves its key out.
            if (const std::optional<QString> &text = item.*key.field) {
                map.insert(key.key, *text);
            }
        }
        written.append(map);
    }
    m_map.insert(breakdownItemsKey, written);
}

// The entry is completed before this line's map is touched, so `previousPricing` may even be this
// same line.
void StoredCommercialLine::appendJournalEntry(const LineJournalEntry &entry,
                                              const StoredCommercialLine *previousPricing) {
    QJsonObject written{{QStringLiteral("role"), QStringLiteral("contractor")},
                        {QStringLiteral("status"), entry.status},
                        {QStringLiteral("comment"), entry.comment},
                        {QStringLiteral("responder"), entry.responder},
                        {QStringLiteral("created_at"), entry.createdAt}};
    if (previousPricing) {
        QJsonObject previous;
        for (const LineKey key :
             {LineKey::description, LineKey::add, LineKey::omit, LineKey::status, LineKey::clientStatus,
              LineKey::clientResponder, LineKey::clientRespondedAt, LineKey::clientComment}) {
            // Inserting undefined into a QJsonObject removes the key, so a missing value is turned
            // into null to keep all eight keys in the entry.
            previous.insert(keyOf(key),
                            previousPricing->has(key) ? previousPricing->value(key) : QJsonValue(QJsonValue::Null));
        }
        written.insert(QStringLiteral("previous_revision"), previous);
    }
    // value() and toArray() give copies, so the lengthened list has to be inserted again to take
    // effect.
    QJsonArray journal = m_map.value(journalKey).toArray();
    journal.append(written);
    m_map.insert(journalKey, journal);
}

} // namespace pellorin
