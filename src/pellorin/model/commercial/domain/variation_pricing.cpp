/*
 * Turns a stored variation line into an editable pricing draft and the draft back into a line
 * inside its document. pricingRowOf finds or starts the row, applyPricingLoad fills the draft from
 * it, pricingSaveRefusal checks the draft, and buildPricingSave does the remaining checks and
 * writes the result into a copy of the document. Amounts stay as typed text in the draft and are
 * parsed when a total or a check needs them. Section markups are stored among the price items
 * under a special id, and reading separates them again. The last functions make the client's
 * approval message and handle a variation's removal.
 */
#include "model/commercial/domain/variation_pricing.h"

#include "core/values/json_value_text.h"
#include "core/values/money.h"

#include <QCborMap>
#include <QLocale>
#include <QRegularExpression>
#include <QUrlQuery>

#include <cmath>
#include <cstdlib>

namespace pellorin::site {

namespace {

// An item whose id starts with this holds a section's markup, not a cost, as in
// "mobile-markup:Labour". buildPricingSave writes it and readPriceRows looks for it; with another
// prefix, markups already stored would load as ordinary price rows and be added to the cost.
const QString markupPrefix = QStringLiteral("mobile-markup:");

QString textOf(const StoredCommercialLine &line, LineKey key) { return jsonScalarText(line.value(key)); }

bool hasText(const StoredCommercialLine &line, LineKey key) { return !textOf(line, key).trimmed().isEmpty(); }

// The client's status when it says something, else the status, trimmed and lower-cased.
QString decisionOf(const StoredCommercialLine &row) {
    const QString client = textOf(row, LineKey::clientStatus).trimmed();
    return (client.isEmpty() ? textOf(row, LineKey::status).trimmed() : client).toLower();
}

std::optional<double> finiteOf(const QString &text) {
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// Drops pound signs, commas and spaces wherever they stand: "£1,250.50" gives "1250.50". A minus
// sign stays, so callers must check for negative amounts themselves.
QString withoutMoneySigns(QStringView text) {
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : text) {
        if (c != QChar(0x00A3) && c != QLatin1Char(',') && !c.isSpace()) {
            kept.append(c);
        }
    }
    return kept;
}

// Maps stored category names to the sheet's sections. A category it does not know is returned
// unchanged; such a row still counts in cost() but belongs to no section, so it gets no markup.
QString sectionOfCategory(const QString &category) {
    if (category == QLatin1String("Subcontractors")) {
        return QStringLiteral("Subcontractors / Consultants");
    }
    if (category == QLatin1String("Overheads & Profit")) {
        return QStringLiteral("Other");
    }
    return category;
}

QString numberText(double value) { return jsonNumberText(value); }

// The line key each of the sheet's statement fields is stored under.
LineKey lineKeyOfStatementField(const QString &field) {
    if (field == QLatin1String("bq_ref")) {
        return LineKey::bqRef;
    }
    if (field == QLatin1String("quantity")) {
        return LineKey::quantity;
    }
    if (field == QLatin1String("unit")) {
        return LineKey::unit;
    }
    if (field == QLatin1String("rate")) {
        return LineKey::rate;
    }
    // The remaining statement field, "omit", ends here, as would any name not listed above.
    return LineKey::omit;
}

} // namespace

// These names are compared exactly with each row's category and form part of the stored markup
// ids, so changing one cuts off the rows and markups saved under it.
const QStringList &pricingSections() {
    static const QStringList sections{QStringLiteral("Labour"),  QStringLiteral("Materials"),
                                      QStringLiteral("Plant"),   QStringLiteral("Subcontractors / Consultants"),
                                      QStringLiteral("Prelims"), QStringLiteral("Other")};
    return sections;
}

bool canPriceMobileVariations(const std::optional<WorkspaceMember> &member) {
    return member && member->isActive() && (member->isManager() || member->accessRole == AccessRole::qs);
}

bool mayPriceProject(const std::optional<WorkspaceMember> &member, const QString &projectWorkspaceId) {
    return canPriceMobileVariations(member) && member->workspaceId == projectWorkspaceId;
}

// Gives the index of the row to price, or -1. A row that names the source record wins wherever it
// now stands, even if `rowIndex` points elsewhere; the index is used only when no row does, and
// then the text at that index must still match.
int mobileVariationRowIndex(const QList<std::optional<StoredCommercialLine>> &variations, int rowIndex,
                            const QString &description, const QString &sourceActionId) {
    if (!sourceActionId.isEmpty()) {
        for (qsizetype i = 0; i < variations.size(); ++i) {
            const std::optional<StoredCommercialLine> &entry = variations.at(i);
            if (entry && entry->has(LineKey::sourceRecord) &&
                jsonScalarText(entry->value(LineKey::sourceRecord)) == sourceActionId) {
                return int(i);
            }
        }
    }
    if (rowIndex < 0 || rowIndex >= variations.size() || !variations.at(rowIndex)) {
        return -1;
    }
    const StoredCommercialLine &entry = *variations.at(rowIndex);
    // A row linked to the wanted record would have been returned above, so a record named here is
    // a different one and the row is not ours to take.
    if (!sourceActionId.isEmpty() && entry.has(LineKey::sourceRecord) &&
        !jsonScalarText(entry.value(LineKey::sourceRecord)).isEmpty()) {
        return -1;
    }
    // has() keeps a missing key from matching, whatever the description is.
    const auto equals = [&](LineKey key) { return entry.has(key) && jsonScalarText(entry.value(key)) == description; };
    return equals(LineKey::description) || equals(LineKey::item) ? rowIndex : -1;
}

// Accepts grouping commas but no pound sign: "1,200" reads as 1200 and "£5" as nothing. Empty text
// reads as nothing here and in the two parsers below, which is different from zero.
std::optional<double> pricingQuantity(QStringView text) {
    return finiteOf(text.toString().remove(QLatin1Char(',')).trimmed());
}

std::optional<double> pricingPrice(QStringView text) { return finiteOf(withoutMoneySigns(text)); }

// The strictest of the three, used for markups: "12.5" is read, while "1,200" and "£5" are not.
std::optional<double> pricingDecimal(QStringView text) { return finiteOf(text.toString().trimmed()); }

// The sign is written apart from the digits because integer division would lose it: -5 pence gives
// 5 / 100 = 0 and 5 % 100 = 05, so "-0.05". An amount that is not finite becomes "0.00", so
// callers that must not store that have to check first.
QString pricingMoneyText(double pounds) {
    const qint64 pence = std::isfinite(pounds) ? penceOf(pounds) : 0;
    const qint64 size = std::llabs(pence);
    return QStringLiteral("%1%2.%3")
        .arg(pence < 0 ? QStringLiteral("-") : QString())
        .arg(size / 100)
        .arg(size % 100, 2, 10, QLatin1Char('0'));
}

// Percent to the stored fraction, always with a decimal point: 15 gives "0.15", and 100 gives "1",
// then "1.0".
QString markupRateText(double percent) {
    QString text = QString::number(percent / 100.0, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.'))) {
        text += QStringLiteral(".0");
    }
    return text;
}

// Stored fraction to the percent shown, rounded to four places to drop binary noise: 0.125 gives
// "12.5000", then "12.5". The fixed decimals guarantee a point, which stops the zero stripping, so
// 1.0 goes from "100.0000" to "100." to "100" and not to "1".
QString markupPercentText(double rate) {
    QString text = QString::number(std::round(rate * 100.0 * 10000.0) / 10000.0, 'f', 4);
    while (text.endsWith(QLatin1Char('0'))) {
        text.chop(1);
    }
    if (text.endsWith(QLatin1Char('.'))) {
        text.chop(1);
    }
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

// Defaults replace absent values only; a text stored empty stays empty. `newId` is used when the
// item carries no id.
PriceRow PriceRow::fromItem(const LinePriceItem &item, const QString &newId) {
    PriceRow row;
    row.id = item.id.value_or(newId);
    row.category = item.category.value_or(row.category);
    row.description = item.description.value_or(QString());
    row.quantity = item.quantity.value_or(row.quantity);
    row.unit = item.unit.value_or(row.unit);
    row.rate = item.rate.value_or(QString());
    return row;
}

// All six fields are given a value, so setPriceItems writes every key, with empty text where the
// row has none.
LinePriceItem PriceRow::item() const {
    return LinePriceItem{id.trimmed(),       category.trimmed(), description.trimmed(),
                         quantity.trimmed(), unit.trimmed(),     rate.trimmed()};
}

// Makes one unpriced row for each resource, the rate left empty to be filled in. Labour is turned
// into total hours: 2 people at 7.5 hours each give a quantity of 15 with the unit "hours". Other
// types keep their own quantity and unit.
QList<PriceRow> siteResourcePricingLines(const VariationResourceEstimate &estimate) {
    QList<PriceRow> rows;
    for (qsizetype i = 0; i < estimate.items.size(); ++i) {
        const VariationResourceItem &item = estimate.items.at(i);
        PriceRow row;
        row.id = QStringLiteral("site-resource-") + QString::number(i);
        row.description = item.description;
        row.rate.clear();
        switch (item.type) {
        case VariationResourceType::labour:
            row.category = QStringLiteral("Labour");
            row.quantity = numberText(item.quantity * item.hoursPerPerson);
            row.unit = QStringLiteral("hours");
            break;
        case VariationResourceType::material:
            row.category = QStringLiteral("Materials");
            row.quantity = numberText(item.quantity);
            row.unit = item.unit;
            break;
        case VariationResourceType::plant:
            row.category = QStringLiteral("Plant");
            row.quantity = numberText(item.quantity);
            row.unit = item.unit;
            break;
        }
        rows.append(row);
    }
    return rows;
}

// Finds the row to price or starts a new one, without changing the document. On a refusal the
// result carries the reason and no loaded row. Revising skips both locks, the decision and the
// issued breakdown.
PricingRowLoad pricingRowOf(const StoredCommercialDocument &document, const PricingInputs &inputs, bool revising,
                            qint64 newId) {
    PricingRowLoad load;
    const QList<std::optional<StoredCommercialLine>> variations = document.lines(CommercialLineList::variations);
    const int found =
        mobileVariationRowIndex(variations, inputs.rowIndex, inputs.rowDescription, inputs.sourceActionId);
    // An index of zero or more means an existing row was meant, so failing to find it is refused;
    // starting a new row here would add a duplicate. A negative index asks for a new row.
    if (found < 0 && inputs.rowIndex >= 0) {
        load.refusal = pricing_messages::rowChanged;
        return load;
    }
    StoredCommercialLine row;
    if (found >= 0) {
        row = *variations.at(found);
        // Links a row found by position to its source record, so that once saved it can be found
        // by that record even after rows move.
        if (!inputs.sourceActionId.isEmpty() && !hasText(row, LineKey::sourceRecord)) {
            row.set(LineKey::sourceRecord, inputs.sourceActionId);
        }
        if (!revising) {
            const QString decision = decisionOf(row);
            if (decision == QLatin1String("approved") || decision == QLatin1String("agreed") ||
                decision == QLatin1String("not required")) {
                load.refusal = pricing_messages::decided;
                load.decisionLocked = true;
                return load;
            }
        }
    } else {
        // A double holds whole numbers exactly up to 2^53, so ids have to stay within that.
        row.set(LineKey::id, double(newId));
        row.set(LineKey::item, inputs.reference);
        row.set(LineKey::description, inputs.rowDescription);
        row.set(LineKey::sourceRecord, inputs.sourceActionId);
        row.set(LineKey::bqRef, inputs.reference);
        row.set(LineKey::statementId, inputs.financialStatementId);
        row.set(LineKey::quantity, QStringLiteral("1"));
        row.set(LineKey::unit, QStringLiteral("item"));
        row.set(LineKey::status, QStringLiteral("Pending"));
    }
    // A decision is not needed for this lock: a breakdown issued to the client is enough.
    if (!revising && hasText(row, LineKey::breakdownIssuedAt)) {
        load.refusal = pricing_messages::issued;
        load.decisionLocked = true;
        return load;
    }
    // Covers an older row without a statement as well as a new one started with an empty statement
    // id.
    if (textOf(row, LineKey::statementId).isEmpty()) {
        if (const std::optional<QString> first = document.firstStoredStatementId()) {
            row.set(LineKey::statementId, *first);
        }
    }
    load.row = row;
    // -1 for a new row; buildPricingSave then relies on the row's id.
    load.position = found;
    return load;
}

// The keys are put in up front because applyPricingLoad fills only the statement fields already
// present; a field missing here would never be loaded.
PricingDraft::PricingDraft() {
    for (const QString &section : pricingSections()) {
        markupTexts.insert(section, QString());
    }
    for (const char *key : {"bq_ref", "quantity", "unit", "rate", "omit"}) {
        statementFields.insert(QString::fromLatin1(key), QString());
    }
}

PriceRow PricingDraft::newRow(const QString &category) {
    PriceRow row;
    row.id = QStringLiteral("price-row-") + QString::number(++rowsMade);
    row.category = category;
    return row;
}

// Adds to the draft's rows and does not clear them, so the caller empties the list first. Rows
// left from an earlier load would also keep the older section amounts from being read.
void PricingDraft::readPriceRows(const StoredCommercialLine &row) {
    for (const LinePriceItem &item : row.priceItems()) {
        const QString id = item.id.value_or(QString());
        if (id.startsWith(markupPrefix)) {
            const QString section = id.mid(markupPrefix.size());
            // A markup for a section the sheet does not have is dropped and does not become a
            // price row.
            if (pricingSections().contains(section)) {
                const double rate = pricingDecimal(item.rate.value_or(QString())).value_or(0);
                markupTexts[section] = markupPercentText(rate);
                touchedMarkupSections.insert(section);
                // Marks the markups as already chosen, so markupChanged will not copy one
                // section's figure over the rest.
                markupSeeded = true;
            }
            continue;
        }
        // The counter moves on for every price row read, even one with its own id. Starting from
        // 0, three rows leave it at 3 and newRow then makes "price-row-4".
        PriceRow price = PriceRow::fromItem(item, QStringLiteral("price-row-") + QString::number(++rowsMade));
        price.category = sectionOfCategory(price.category);
        priceRows.append(price);
    }
    // Priced items take the place of the older section amounts; reading both would count the same
    // money twice.
    if (!priceRows.isEmpty()) {
        return;
    }
    // Each older amount becomes one row with the amount as its rate. The description keeps the old
    // name where the section differs, so "Overheads & Profit" can still be told apart under
    // "Other".
    const struct {
        LineKey key;
        const char *category;
        const char *description;
    } older[] = {{LineKey::breakdownLabour, "Labour", "Labour"},
                 {LineKey::breakdownMaterials, "Materials", "Materials"},
                 {LineKey::breakdownPlant, "Plant", "Plant"},
                 {LineKey::breakdownSubcontractors, "Subcontractors / Consultants", "Subcontractors"},
                 {LineKey::breakdownOverheadsProfit, "Other", "Overheads & Profit"},
                 {LineKey::breakdownOther, "Other", "Other"}};
    for (const auto &amount : older) {
        const QString value = textOf(row, amount.key);
        if (value.isEmpty()) {
            continue;
        }
        PriceRow price = newRow(QString::fromUtf8(amount.category));
        price.description = QString::fromUtf8(amount.description);
        price.rate = value;
        priceRows.append(price);
    }
}

double PricingDraft::sectionCost(const QString &section) const {
    double sum = 0;
    for (const PriceRow &row : priceRows) {
        if (row.category == section) {
            sum += row.total();
        }
    }
    return sum;
}

// A section costing 200 with the text "15" gives 30. Empty or unreadable text counts as no markup,
// which keeps the totals working while someone is typing.
double PricingDraft::sectionMarkup(const QString &section) const {
    return sectionCost(section) * pricingDecimal(markupTexts.value(section)).value_or(0) / 100.0;
}

double PricingDraft::cost() const {
    double sum = 0;
    for (const PriceRow &row : priceRows) {
        sum += row.total();
    }
    return sum;
}

double PricingDraft::markup() const {
    double sum = 0;
    for (const QString &section : pricingSections()) {
        sum += sectionMarkup(section);
    }
    return sum;
}

// The overall rate is weighted by cost: 200 at 10% and 100 at 25% give 45 on 300, so 15%. A cost
// of zero has no rate and gives 0, avoiding a division by zero.
double PricingDraft::markupPercentage() const {
    const double total = cost();
    return total == 0 ? 0 : markup() / total * 100.0;
}

// Unreadable text counts as 0 for display; buildPricingSave refuses it instead.
double PricingDraft::omit() const { return pricingPrice(statementFields.value(QStringLiteral("omit"))).value_or(0); }

int PricingDraft::sectionRowCount(const QString &section) const {
    return int(std::count_if(priceRows.cbegin(), priceRows.cend(),
                             [&section](const PriceRow &row) { return row.category == section; }));
}

// Records a typed markup and copies it to the sections nobody has touched, returning those so that
// the caller can refresh them. The first section given a readable number becomes the lead and only
// it spreads. With "15" typed in Labour every untouched section gets "15"; Plant then set to "10"
// changes alone, and a later change to Labour passes Plant by.
QStringList PricingDraft::markupChanged(const QString &section, const QString &text) {
    markupTexts[section] = text;
    touchedMarkupSections.insert(section);
    QStringList changed;
    // With markups loaded from the store there is no lead, so this test stops every section from
    // spreading.
    if (markupSeeded && markupLeadSection != section) {
        return changed;
    }
    // Half-typed or empty text neither claims the lead nor overwrites the others, which keep their
    // last figure.
    if (!pricingDecimal(text)) {
        return changed;
    }
    if (!markupLeadSection) {
        markupLeadSection = section;
    }
    markupSeeded = true;
    for (const QString &other : pricingSections()) {
        if (!touchedMarkupSections.contains(other)) {
            markupTexts[other] = text;
            changed.append(other);
        }
    }
    return changed;
}

void applyPricingLoad(PricingDraft &draft, const StoredCommercialDocument &document, const PricingRowLoad &load,
                      const std::optional<VariationResourceEstimate> &estimate) {
    draft.priceRows.clear();
    draft.readPriceRows(load.row);
    draft.estimate = estimate;
    // Site resources are only a starting point: rows already priced on the stored line win over
    // them.
    if (draft.priceRows.isEmpty() && estimate) {
        draft.priceRows = siteResourcePricingLines(*estimate);
    }
    // The sheet always has a row to type in.
    if (draft.priceRows.isEmpty()) {
        draft.priceRows.append(draft.newRow(QStringLiteral("Labour")));
    }
    for (auto field = draft.statementFields.begin(); field != draft.statementFields.end(); ++field) {
        field.value() = jsonScalarText(load.row.value(lineKeyOfStatementField(field.key())));
    }
    draft.document = document;
    draft.row = load.row;
    draft.rowPosition = load.position;
    // Only these three exact spellings are taken over; with any other stored status, or when
    // revising, the draft keeps the status it has.
    if (!draft.revising) {
        const QString status = textOf(load.row, LineKey::status);
        if (status == QLatin1String("Pending") || status == QLatin1String("Client review") ||
            status == QLatin1String("Not required")) {
            draft.status = status;
        }
    }
}

// Gives the first reason found, with permission checked before content. Every row needs a
// description and a readable quantity and price; zero is allowed for both numbers, while an empty
// one is not.
std::optional<QString> pricingSaveRefusal(const PricingDraft &draft, const std::optional<WorkspaceMember> &member,
                                          const QString &projectWorkspaceId) {
    if (!mayPriceProject(member, projectWorkspaceId)) {
        return pricing_messages::noPermission;
    }
    if (draft.variationDescription.trimmed().isEmpty()) {
        return pricing_messages::noDescription;
    }
    if (draft.priceRows.isEmpty()) {
        return pricing_messages::badLine;
    }
    for (const PriceRow &row : draft.priceRows) {
        const std::optional<double> qty = row.qty();
        const std::optional<double> price = row.price();
        if (row.description.trimmed().isEmpty() || !qty || *qty < 0 || !price || *price < 0) {
            return pricing_messages::badLine;
        }
    }
    return std::nullopt;
}

// Works on copies, so a refusal part way leaves the draft and its document as they were and
// returns only the reason. The number checks here do not repeat those of pricingSaveRefusal, so a
// caller needs both. With `share` the row also goes to the client for review.
PricingSave buildPricingSave(const PricingDraft &draft, const QString &responder, const Instant &now, bool share) {
    PricingSave save;
    StoredCommercialLine row = draft.row;
    const QString at = now.toIsoUtc();

    // Checks every section, even one without cost, because the item loop below would quietly take
    // unreadable text as 0.
    for (const QString &section : pricingSections()) {
        const QString text = draft.markupTexts.value(section);
        if (text.isEmpty()) {
            continue;
        }
        const std::optional<double> percent = pricingDecimal(text);
        if (!percent || *percent < 0) {
            save.refusal = pricing_messages::badMarkup;
            return save;
        }
    }

    QList<LinePriceItem> items;
    for (const PriceRow &price : draft.priceRows) {
        items.append(price.item());
    }
    for (const QString &section : pricingSections()) {
        const double cost = draft.sectionCost(section);
        const double percent = pricingDecimal(draft.markupTexts.value(section)).value_or(0);
        // A section's markup is stored only when both figures are above zero. Labour costing 200
        // at 15 gives the id "mobile-markup:Labour", quantity "200.00", unit "cost" and rate
        // "0.15", so quantity times rate is the 30 added. On loading, the rate turns back into
        // "15".
        if (cost > 0 && percent > 0) {
            items.append(LinePriceItem{markupPrefix + section, QStringLiteral("Overheads & Profit"),
                                       section + QStringLiteral(" markup (") + draft.markupTexts.value(section) +
                                           QStringLiteral("%)"),
                                       pricingMoneyText(cost), QStringLiteral("cost"), markupRateText(percent)});
        }
    }
    row.setPriceItems(items);

    // The sum is kept unrounded and brought to pence once, when it is written.
    const double add = draft.cost() + draft.markup();
    const QString omitText = draft.statementFields.value(QStringLiteral("omit")).trimmed();
    double omit = 0;
    if (!omitText.isEmpty()) {
        const std::optional<double> read = pricingPrice(omitText);
        if (!read || *read < 0) {
            save.refusal = pricing_messages::badOmit;
            return save;
        }
        omit = *read;
    }
    // Very large quantities and rates can overflow to infinity, which pricingMoneyText would store
    // as "0.00".
    if (!std::isfinite(add)) {
        save.refusal = pricing_messages::badOmit;
        return save;
    }

    // The journal takes its previous revision from draft.row, which still holds the old pricing,
    // and not from the row being changed. This entry goes in before the one for the save itself,
    // so the journal reads in order.
    if (draft.revising) {
        row.appendJournalEntry({QStringLiteral("Pricing revised"),
                                QStringLiteral("Previous pricing and client decision retained before mobile revision."),
                                responder, at},
                               &draft.row);
        // Emptied, not removed: a blank client status makes decisionOf fall back to the line's own
        // status, and a blank issue time no longer locks the row.
        for (const LineKey key : {LineKey::clientStatus, LineKey::clientResponder, LineKey::clientSignature,
                                  LineKey::clientRespondedAt, LineKey::clientComment, LineKey::breakdownIssuedAt}) {
            row.set(key, QString());
        }
    }

    row.set(LineKey::description, draft.variationDescription.trimmed());
    row.set(LineKey::contractorReviewedAt, at);
    row.set(LineKey::status, draft.status);
    row.set(LineKey::add, pricingMoneyText(add));
    row.set(LineKey::contractorUpdatedAt, at);
    // These go back as typed, only trimmed, so "£1,200" stays that way. Quantity and rate may be
    // empty but otherwise must read as a price. The omission is left out of this list because it
    // is written below as money text.
    for (const char *key : {"bq_ref", "quantity", "unit", "rate"}) {
        const QString name = QString::fromLatin1(key);
        const QString text = draft.statementFields.value(name).trimmed();
        if ((name == QLatin1String("quantity") || name == QLatin1String("rate")) && !text.isEmpty() &&
            !pricingPrice(text)) {
            save.refusal = pricing_messages::badStatementNumbers;
            return save;
        }
        row.set(lineKeyOfStatementField(name), text);
    }
    row.set(LineKey::omit, pricingMoneyText(omit));
    // Replaces the draft's status set above. Issuing the breakdown stamps a time that makes
    // pricingRowOf refuse the row from then on unless it is being revised.
    if (share) {
        row.set(LineKey::status, QStringLiteral("Client review"));
        if (draft.includeBreakdown) {
            row.set(LineKey::breakdownIssuedAt, at);
        }
    }
    row.appendJournalEntry({share ? QStringLiteral("Client review") : draft.status,
                            share ? QStringLiteral("Variation submitted from mobile for approval.")
                                  : QStringLiteral("Internal pricing updated from mobile."),
                            responder, at});

    // The row goes back where it came from: by its id, or (a row stored without one) at the
    // position it was loaded from, never onto another id-less entry.
    save.document = draft.document.value_or(StoredCommercialDocument());
    const QList<std::optional<StoredCommercialLine>> variations = save.document.lines(CommercialLineList::variations);
    int target = -1;
    if (!row.has(LineKey::id) && draft.rowPosition >= 0) {
        target = draft.rowPosition;
        save.linePosition = target;
    } else if (row.has(LineKey::id)) {
        // Ids are compared as text, so 12 stored as a number matches "12" stored as text.
        const QString idText = jsonScalarText(row.value(LineKey::id));
        for (qsizetype i = 0; i < variations.size(); ++i) {
            const std::optional<StoredCommercialLine> &entry = variations.at(i);
            if (entry && entry->has(LineKey::id) && jsonScalarText(entry->value(LineKey::id)) == idText) {
                target = int(i);
                break;
            }
        }
    }
    // A new row, or one whose id is no longer in the document, goes to the end of the list.
    if (target < 0 || target >= variations.size()) {
        target = int(variations.size());
    }
    save.document.putLine(CommercialLineList::variations, target, row);
    save.position = target;
    save.row = row;
    return save;
}

QString pricingShareTitle(const QString &projectName, const QDate &today) {
    return projectName + QStringLiteral(" - Financial Statement - ") + today.toString(QStringLiteral("dd-MM-yyyy"));
}

// Keeps the scheme and host of the address but replaces its path, query and fragment.
QUrl clientApprovalLink(const QUrl &webAppAddress, const QString &projectId, const QString &token,
                        const QString &financialStatementId) {
    QUrl link = webAppAddress;
    link.setPath(QStringLiteral("/"));
    QList<std::pair<QString, QString>> values{{QStringLiteral("clientReview"), projectId},
                                              {QStringLiteral("token"), token}};
    if (!financialStatementId.isEmpty()) {
        values.append({QStringLiteral("financialStatement"), financialStatementId});
    }
    QUrlQuery query;
    for (const auto &[key, value] : values) {
        // addQueryItem expects encoded text. Without this, characters such as "&" or "+" in a
        // value would be read as part of the query: "a+b&c" has to go in as "a%2Bb%26c".
        query.addQueryItem(key, QString::fromUtf8(QUrl::toPercentEncoding(value)));
    }
    link.setQuery(query);
    link.setFragment(QString());
    return link;
}

// Four lines: title, description, amount and link. The link is fully encoded so that it holds no
// spaces or other characters that could break it in a message.
QString clientApprovalText(const QString &title, const QString &description, double clientValue, const QUrl &link) {
    return QStringList{title, description.trimmed(), QStringLiteral("\u00A3") + pricingMoneyText(clientValue),
                       link.toString(QUrl::FullyEncoded)}
        .join(QLatin1Char('\n'));
}

ProjectActionItem pricedMobileVariationSource(const ProjectActionItem &record, const QString &title,
                                              const QString &itemReference) {
    ProjectActionItem priced = record.editedCopy();
    priced.title = title;
    priced.linkedCommercialReference = QStringLiteral("Variation item ") + itemReference;
    return priced;
}

// Falls back to the line's id only when the item is missing or null; an item stored as empty text
// is returned empty.
QString pricedRowItemReference(const StoredCommercialLine &row) {
    const QJsonValue item = row.value(LineKey::item);
    return item.isUndefined() || item.isNull() ? pricingIdText(row.value(LineKey::id)) : pricingIdText(item);
}

// The statuses differ from those that lock pricing: "rejected" blocks removal but can be priced
// again, while "not required" can be removed but not priced without revising.
std::optional<QString> pendingRemovalRefusal(const StoredCommercialLine &row) {
    const QString decision = decisionOf(row);
    if (decision == QLatin1String("approved") || decision == QLatin1String("agreed") ||
        decision == QLatin1String("rejected") || hasText(row, LineKey::breakdownIssuedAt)) {
        return removal_messages::decided;
    }
    return std::nullopt;
}

// Turns the record back into a plain note, with no commercial reference and a journal entry saying
// who removed it. The given record is left as it is.
ProjectActionItem removedVariationNote(const ProjectActionItem &record, const QString &memberName, const Instant &now) {
    ProjectActionItem note = record.editedCopy();
    note.category = QStringLiteral("Meeting note");
    note.linkedCommercialReference = QString();
    QStringList tags;
    // Repeated tags are reduced to their first place and the marker is added once: "a", "b", "a"
    // become "a", "b", "qs-removed-variation".
    for (const QString &tag : record.tags) {
        if (!tags.contains(tag)) {
            tags.append(tag);
        }
    }
    if (!tags.contains(QStringLiteral("qs-removed-variation"))) {
        tags.append(QStringLiteral("qs-removed-variation"));
    }
    note.tags = tags;
    QCborMap entry;
    entry.insert(QStringLiteral("role"), QStringLiteral("contractor"));
    entry.insert(QStringLiteral("status"), QStringLiteral("Not a variation"));
    entry.insert(QStringLiteral("comment"), QStringLiteral("Removed from the Financial Statement by ") + memberName +
                                                QStringLiteral(". Original site note retained."));
    entry.insert(QStringLiteral("created_at"), now.toIsoUtc());
    note.clientJournal.append(entry);
    return note;
}

QString pricingIdText(const QJsonValue &value) { return jsonScalarText(value); }

} // namespace pellorin::site
