#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace pellorin {

// The keys of a stored statement line (a variation or a provisional sum) that the site app reads
// and writes.
enum class LineKey {
    id,
    item,
    description,
    sourceRecord, // the site record the line was raised from
    bqRef,
    statementId, // the financial statement the line belongs to
    quantity,
    unit,
    rate,
    add,
    omit,
    comments,
    status,
    clientStatus,
    clientResponder,
    clientSignature,
    clientRespondedAt,
    clientComment,
    requestedBy,
    requestedDate,
    photoUrls,
    contractorReviewedAt,
    contractorUpdatedAt,
    breakdownIssuedAt,
    eotRequestedDays,
    eotAgreedDays,
    // The per-section amounts lines carried before they had priced items.
    breakdownLabour,
    breakdownMaterials,
    breakdownPlant,
    breakdownSubcontractors,
    breakdownOverheadsProfit,
    breakdownOther,
};

// One priced item of a line's breakdown, each key as its scalar text (a number as its JSON text, a
// list or map as empty text); none where the key is missing or null.
struct LinePriceItem {
    std::optional<QString> id;
    std::optional<QString> category;
    std::optional<QString> description;
    std::optional<QString> quantity;
    std::optional<QString> unit;
    std::optional<QString> rate;

    bool operator==(const LinePriceItem &) const = default;
};

// An entry the contractor adds to a line's communication journal.
struct LineJournalEntry {
    QString status;
    QString comment;
    QString responder;
    QString createdAt;
};

// A statement line as stored: every key kept as it was read, whatever this build knows of it, so a
// line read and written back carries what an older or newer app wrote on it. The keys the site
// app uses are read and set by LineKey; values are as stored (undefined when missing), so each
// reader keeps its own rule for a number stored as text or text stored as a number.
class StoredCommercialLine {
public:
    // A line with no keys.
    StoredCommercialLine() = default;
    static StoredCommercialLine ofJson(QJsonObject map) { return StoredCommercialLine(std::move(map)); }

    // The map as stored, for the model's writers and for tests; features hand the line on.
    const QJsonObject &json() const { return m_map; }
    bool operator==(const StoredCommercialLine &other) const { return m_map == other.m_map; }

    bool has(LineKey key) const;
    QJsonValue value(LineKey key) const;
    // A value set; undefined takes the key out.
    void set(LineKey key, const QJsonValue &value);

    // The line's photos as stored: the first of its photo keys (the current one, then the two
    // older spellings) that holds anything but null; undefined when none does.
    QJsonValue photos() const;

    // The priced items of the breakdown, in stored order; entries that are not maps are skipped and
    // a breakdown that is not a list has none.
    QList<LinePriceItem> priceItems() const;
    // The breakdown as these items, each key that has a value written as text.
    void setPriceItems(const QList<LinePriceItem> &items);

    // Adds a contractor's entry to the end of the communication journal (a journal that is not a
    // list starts again). With `previousPricing` the entry keeps that line's description, amounts,
    // statuses and client answer (null where it had none) as the revision it replaces.
    void appendJournalEntry(const LineJournalEntry &entry, const StoredCommercialLine *previousPricing = nullptr);

private:
    explicit StoredCommercialLine(QJsonObject map) : m_map(std::move(map)) { }

    QJsonObject m_map;
};

} // namespace pellorin
