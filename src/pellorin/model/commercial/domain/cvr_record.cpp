/*
 * Reads commercial records and their cost lines from JSON objects, writes them back as JSON text
 * with sorted keys, and works out their totals in whole pence. Reading runs from the record's
 * fromJson down to those of its lines, sections and entries, through shared helpers that fill gaps
 * and throw CvrFormatError when a list key holds another kind. Writing has one path, the
 * recWriteText overloads; the toJson methods parse that text again, so text and object share one
 * field list. A line adds up its own figures, and the record adds up the lines whose section it
 * still holds.
 */
#include "model/commercial/domain/cvr_record.h"

#include "core/values/json_number.h"
#include "core/values/json_text_writer.h"
#include "core/values/row_reader.h"
#include "model/commercial/domain/procurement_schedule.h"
#include "core/values/money.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace pellorin {

namespace {

// The order in which default sections are built and keys are looked up. A section missing here
// would still be written under its own key but would be read back as preliminaries, because
// cvrSectionFromKey searches only this array.
const CvrSection recSectionOrder[] = {
    CvrSection::provisionalSums, CvrSection::preliminaries, CvrSection::subcontractors, CvrSection::materials,
    CvrSection::plant,           CvrSection::labour,        CvrSection::contingency};

QString recText(const QJsonObject &map, const QString &key, const QString &fallback = {}) {
    return rows::textForm(map.value(key)).value_or(fallback);
}

std::optional<QString> recOptionalText(const QJsonObject &map, const QString &key) {
    return rows::textForm(map.value(key));
}

// The amount under `key` with its "_pence" twin; both names are made without allocating, as a
// period's lines hold ten amounts each.
template<std::size_t N>
double recMoney(const QJsonObject &map, const char (&key)[N]) {
    // N counts the literal's closing zero: "amount" gives N = 7, a length of 6 and a 12-character
    // twin, "amount_pence". No terminator is copied, as both views below carry their length.
    constexpr std::size_t length = N - 1;
    char pence[length + 6];
    std::memcpy(pence, key, length);
    std::memcpy(pence + length, "_pence", 6);
    return storedPounds(map.value(QLatin1StringView(key, qsizetype(length))),
                        map.value(QLatin1StringView(pence, qsizetype(length + 6))));
}

// Only a JSON true counts. The text "true", the number 1 and an absent key all give false.
bool recFlag(const QJsonObject &map, const QString &key) {
    const QJsonValue value = map.value(key);
    return value.isBool() && value.toBool();
}

std::optional<Instant> recInstant(const QJsonValue &value) {
    if (!value.isString()) {
        return std::nullopt;
    }
    return Instant::parse(value.toString());
}

// A date that is absent, not a string or not parsed becomes today's date, so reading the same
// incomplete map on two days gives two different dates.
QDate recDate(const QJsonValue &value) {
    const std::optional<Instant> instant = recInstant(value);
    return instant ? instant->calendarDate() : QDate::currentDate();
}

// The maps of a list key; absent or null is an empty list, any other kind fails the read.
QList<QJsonObject> recList(const QJsonObject &map, const QString &key) {
    const QJsonValue value = map.value(key);
    if (value.isUndefined() || value.isNull()) {
        return {};
    }
    if (!value.isArray()) {
        throw CvrFormatError(QStringLiteral("The CVR record could not be read: \"%1\" is not a list.").arg(key));
    }
    QList<QJsonObject> out;
    // The array is held in a const local so that iterating it uses the const iterators and does
    // not detach a copy.
    for (const auto itemsList = value.toArray(); const QJsonValue &item : itemsList) {
        // Items that are not objects are skipped without an error, so the result can be shorter
        // than the stored list.
        if (item.isObject()) {
            out.append(item.toObject());
        }
    }
    return out;
}

// T needs a static fromJson taking one map. A key of the wrong kind throws from recList before any
// entry is built.
template<typename T>
QList<T> recEntries(const QJsonObject &map, const QString &key) {
    QList<T> out;
    for (const QJsonObject &item : recList(map, key)) {
        out.append(T::fromJson(item));
    }
    return out;
}

QStringList recSet(const QJsonObject &map, const QString &key) {
    const QJsonValue value = map.value(key);
    if (value.isUndefined() || value.isNull()) {
        return {};
    }
    if (!value.isArray()) {
        throw CvrFormatError(QStringLiteral("The CVR record could not be read: \"%1\" is not a list.").arg(key));
    }
    QStringList out;
    for (const auto itemsList = value.toArray(); const QJsonValue &item : itemsList) {
        // An item with no text form is kept as the word "null", and addToCvrSet drops repeats, so
        // several such items end up as one.
        addToCvrSet(out, rows::textForm(item).value_or(QStringLiteral("null")));
    }
    return out;
}

// Anything but an object gives an empty map, the same result as an absent key. That suits
// recWriteNumberMapText, which leaves the key out when the map is empty.
QMap<QString, double> recNumberMap(const QJsonValue &value) {
    QMap<QString, double> out;
    if (!value.isObject()) {
        return out;
    }
    const QJsonObject map = value.toObject();
    for (auto it = map.begin(); it != map.end(); ++it) {
        // The key is kept even when its value gives no number; it then counts as 0.
        out.insert(it.key(), jsonReal(it.value(), 0, NumberText::amount));
    }
    return out;
}

// UTC with milliseconds, three more digits only when the microseconds are not zero.
QString recWriteTime(const Instant &instant) {
    return Instant::fromUtcMicroseconds(instant.utcMicroseconds()).toIsoText();
}

// A map without an id gets a fresh one, so reading it twice gives two different ids until the
// result has been stored.
QString recIdOr(const QJsonObject &map) {
    const std::optional<QString> id = recOptionalText(map, QStringLiteral("id"));
    return id ? *id : newCvrId();
}

// A log entry added to or removed from a line, with the line's total kept in step in pence.
template<typename Entry>
void recAddLogged(QList<Entry> &log, double &total, const Entry &entry) {
    log.append(entry);
    // Both sides go to whole pence before they are added, so repeated additions do not build up
    // binary fractions: 10.10 plus 0.20 is 1010 + 20 = 1030, stored as 10.3. The total is
    // adjusted, not recomputed from the log, so any part of it that has no entry behind it is
    // kept.
    total = double(penceOf(total) + penceOf(entry.amount)) / 100;
}

template<typename Entry>
void recRemoveLogged(QList<Entry> &log, double &total, const QString &entryId) {
    // The amounts are gathered while the entries are being removed, as they are gone afterwards.
    // If several entries share the id, all of them go and all are subtracted.
    qint64 removed = 0;
    log.removeIf([&](const Entry &entry) {
        if (entry.id != entryId) {
            return false;
        }
        removed += penceOf(entry.amount);
        return true;
    });
    // An unknown id leaves removed at 0, and the total is merely written back as whole pence.
    total = double(penceOf(total) - removed) / 100;
}

// Converts each amount before adding, so the sum is exact in pence and equals the sum of the
// "_pence" values written for the same entries. An empty list gives 0.
template<typename Entry>
qint64 recSumAmountsPence(const QList<Entry> &entries) {
    qint64 sum = 0;
    for (const Entry &entry : entries) {
        sum += penceOf(entry.amount);
    }
    return sum;
}

// Both values come from the one double, so 12.34 is written beside 1234 and the two agree. The
// pence key must be the first key that sorts after the pounds key, or writing them as a pair would
// break the sorted order.
void recWriteMoneyText(JsonTextWriter &w, QLatin1StringView key, QLatin1StringView penceKey, double pounds) {
    w.key(key);
    w.real(pounds);
    w.key(penceKey);
    w.integer(penceOf(pounds));
}

// Each writer below puts the keys in the order QJsonObject keeps them (sorted), so the text is what
// QJsonDocument would write for the same map.
void recWriteText(JsonTextWriter &w, const CvrSectionDefinition &section) {
    w.beginObject();
    w.key(QLatin1StringView("base_section"));
    w.string(cvrSectionKey(section.baseSection));
    w.key(QLatin1StringView("id"));
    w.string(section.id);
    w.key(QLatin1StringView("name"));
    w.string(section.name);
    w.endObject();
}

void recWriteText(JsonTextWriter &w, const CvrCostEntry &entry) {
    w.beginObject();
    recWriteMoneyText(w, QLatin1StringView("amount"), QLatin1StringView("amount_pence"), entry.amount);
    w.key(QLatin1StringView("date"));
    w.string(cvr::dateText(entry.date));
    w.key(QLatin1StringView("id"));
    w.string(entry.id);
    w.key(QLatin1StringView("notes"));
    w.string(entry.notes);
    w.key(QLatin1StringView("reference"));
    w.string(entry.reference);
    w.key(QLatin1StringView("supplier"));
    w.string(entry.supplier);
    w.endObject();
}

void recWriteText(JsonTextWriter &w, const CvrApprovedChangeEntry &entry) {
    w.beginObject();
    recWriteMoneyText(w, QLatin1StringView("amount"), QLatin1StringView("amount_pence"), entry.amount);
    // An unset value leaves out both keys. Writing 0 instead would make fromJson return a value of
    // zero where there had been none.
    if (entry.clientApprovedValue) {
        recWriteMoneyText(w, QLatin1StringView("client_approved_value"),
                          QLatin1StringView("client_approved_value_pence"), *entry.clientApprovedValue);
    }
    w.key(QLatin1StringView("date"));
    w.string(cvr::dateText(entry.date));
    w.key(QLatin1StringView("description"));
    w.string(entry.description);
    w.key(QLatin1StringView("id"));
    w.string(entry.id);
    w.key(QLatin1StringView("notes"));
    w.string(entry.notes);
    w.key(QLatin1StringView("reference"));
    w.string(entry.reference);
    if (entry.sourceKey) {
        w.key(QLatin1StringView("source_key"));
        w.string(*entry.sourceKey);
    }
    w.endObject();
}

void recWriteText(JsonTextWriter &w, const CvrClientVariationEntry &entry) {
    w.beginObject();
    recWriteMoneyText(w, QLatin1StringView("amount"), QLatin1StringView("amount_pence"), entry.amount);
    w.key(QLatin1StringView("date"));
    w.string(cvr::dateText(entry.date));
    w.key(QLatin1StringView("description"));
    w.string(entry.description);
    w.key(QLatin1StringView("id"));
    w.string(entry.id);
    w.key(QLatin1StringView("notes"));
    w.string(entry.notes);
    w.key(QLatin1StringView("reference"));
    w.string(entry.reference);
    w.endObject();
}

void recWriteText(JsonTextWriter &w, const CvrTransfer &transfer) {
    w.beginObject();
    recWriteMoneyText(w, QLatin1StringView("amount"), QLatin1StringView("amount_pence"), transfer.amount);
    w.key(QLatin1StringView("created_at"));
    w.string(recWriteTime(transfer.createdAt));
    w.key(QLatin1StringView("from_line_id"));
    w.string(transfer.fromLineId);
    w.key(QLatin1StringView("id"));
    w.string(transfer.id);
    w.key(QLatin1StringView("note"));
    w.string(transfer.note);
    w.key(QLatin1StringView("to_line_id"));
    w.string(transfer.toLineId);
    w.endObject();
}

void recWriteText(JsonTextWriter &w, const CvrContraCharge &charge) {
    w.beginObject();
    w.key(QLatin1StringView("affected_line_id"));
    w.string(charge.affectedLineId);
    recWriteMoneyText(w, QLatin1StringView("amount"), QLatin1StringView("amount_pence"), charge.amount);
    w.key(QLatin1StringView("created_at"));
    w.string(recWriteTime(charge.createdAt));
    w.key(QLatin1StringView("id"));
    w.string(charge.id);
    w.key(QLatin1StringView("note"));
    w.string(charge.note);
    w.key(QLatin1StringView("responsible_line_id"));
    w.string(charge.responsibleLineId);
    w.key(QLatin1StringView("status"));
    // These two words are the stored form of the status; fromJson compares against "agreed" alone,
    // so a change to that word has to be made in both places.
    w.string(charge.status == CvrContraChargeStatus::agreed ? u"agreed" : u"pending");
    w.endObject();
}

void recWriteText(JsonTextWriter &w, const CvrRiskOpportunity &item) {
    w.beginObject();
    w.key(QLatin1StringView("description"));
    w.string(item.description);
    w.key(QLatin1StringView("id"));
    w.string(item.id);
    w.key(QLatin1StringView("notes"));
    w.string(item.notes);
    w.key(QLatin1StringView("type"));
    w.string(item.type == CvrRiskOpportunityType::opportunity ? u"opportunity" : u"risk");
    // The amount is written without its sign, as the type says which way it counts. The key pair
    // comes last because "value" sorts after "type".
    recWriteMoneyText(w, QLatin1StringView("value"), QLatin1StringView("value_pence"), std::abs(item.value));
    w.endObject();
}

// Declared ahead of the list template because ordinary lookup sees only names declared before the
// template, and argument-dependent lookup does not search the unnamed namespace. The writer of a
// new list element type likewise has to be declared above recWriteListText.
void recWriteText(JsonTextWriter &w, const CvrCostLine &line);

template<typename T>
void recWriteListText(JsonTextWriter &w, QLatin1StringView key, const QList<T> &items) {
    // The key is written even for an empty list, which then appears as [] and not as an absent
    // key.
    w.key(key);
    w.beginArray();
    for (const T &item : items) {
        recWriteText(w, item);
    }
    w.endArray();
}

// The key names here must match those in CvrCostLine::fromJson. That side passes only the pounds
// name and lets recMoney add "_pence", so a pence key spelt any other way here would not be read
// back.
void recWriteText(JsonTextWriter &w, const CvrCostLine &line) {
    w.beginObject();
    w.key(QLatin1StringView("accrual_manual_override"));
    w.boolean(line.accrualManualOverride);
    recWriteMoneyText(w, QLatin1StringView("accrued_cost"), QLatin1StringView("accrued_cost_pence"), line.accruedCost);
    recWriteMoneyText(w, QLatin1StringView("actual_cost"), QLatin1StringView("actual_cost_pence"), line.actualCost);
    // This goes before "approved_changes" because the underscore sorts below the letter s at the
    // first place where the two keys differ.
    recWriteListText(w, QLatin1StringView("approved_change_entries"), line.approvedChangeEntries);
    recWriteMoneyText(w, QLatin1StringView("approved_changes"), QLatin1StringView("approved_changes_pence"),
                      line.approvedChanges);
    recWriteMoneyText(w, QLatin1StringView("budget_transfer"), QLatin1StringView("budget_transfer_pence"),
                      line.budgetTransfer);
    recWriteMoneyText(w, QLatin1StringView("client_value"), QLatin1StringView("client_value_pence"), line.clientValue);
    recWriteListText(w, QLatin1StringView("client_variation_entries"), line.clientVariationEntries);
    recWriteMoneyText(w, QLatin1StringView("committed_cost"), QLatin1StringView("committed_cost_pence"),
                      line.committedCost);
    recWriteMoneyText(w, QLatin1StringView("contra_charge_adjustment"),
                      QLatin1StringView("contra_charge_adjustment_pence"), line.contraChargeAdjustment);
    recWriteListText(w, QLatin1StringView("cost_entries"), line.costEntries);
    if (line.customSectionId) {
        w.key(QLatin1StringView("custom_section_id"));
        w.string(*line.customSectionId);
    }
    w.key(QLatin1StringView("description"));
    w.string(line.description);
    w.key(QLatin1StringView("forecast_manual_override"));
    w.boolean(line.forecastManualOverride);
    recWriteMoneyText(w, QLatin1StringView("forecast_to_complete"), QLatin1StringView("forecast_to_complete_pence"),
                      line.forecastToComplete);
    w.key(QLatin1StringView("id"));
    w.string(line.id);
    recWriteMoneyText(w, QLatin1StringView("income_transfer"), QLatin1StringView("income_transfer_pence"),
                      line.incomeTransfer);
    w.key(QLatin1StringView("notes"));
    w.string(line.notes);
    recWriteMoneyText(w, QLatin1StringView("original_budget"), QLatin1StringView("original_budget_pence"),
                      line.originalBudget);
    w.key(QLatin1StringView("reference"));
    w.string(line.reference);
    w.key(QLatin1StringView("section"));
    w.string(cvrSectionKey(line.section));
    if (line.sourceKey) {
        w.key(QLatin1StringView("source_key"));
        w.string(*line.sourceKey);
    }
    w.key(QLatin1StringView("source_managed"));
    w.boolean(line.sourceManaged);
    w.endObject();
}

// The set is taken by value, so sorting changes only this copy and the caller's list keeps its
// insertion order. Two sets with the same members give the same text however they were filled.
void recWriteSortedSetText(JsonTextWriter &w, QLatin1StringView key, QStringList set) {
    std::sort(set.begin(), set.end());
    w.key(key);
    w.beginArray();
    for (const QString &item : std::as_const(set)) {
        w.string(item);
    }
    w.endArray();
}

void recWriteNumberMapText(JsonTextWriter &w, QLatin1StringView key, const QMap<QString, double> &map) {
    if (map.isEmpty()) {
        return;
    }
    w.key(key);
    w.beginObject();
    // QMap iterates in ascending key order, which keeps the inner object sorted without a sort
    // step here.
    for (auto it = map.begin(); it != map.end(); ++it) {
        w.key(it.key());
        w.real(it.value());
    }
    w.endObject();
}

void recWriteOptionalNumberText(JsonTextWriter &w, QLatin1StringView key, const std::optional<double> &value) {
    if (value) {
        w.key(key);
        w.real(*value);
    }
}

void recWriteText(JsonTextWriter &w, const CvrRecord &record) {
    // The entries in the three logs are counted first because they can outweigh the lines
    // themselves in the size estimate below.
    qsizetype entries = 0;
    for (const CvrCostLine &line : record.lines) {
        entries += line.costEntries.size() + line.approvedChangeEntries.size() + line.clientVariationEntries.size();
    }
    // An estimate of the text's length, not a limit. Ten lines with 30 entries and 4 transfers
    // give 2048 + 9000 + 6000 + 1000 = 18048.
    w.reserve(2048 + record.lines.size() * 900 + entries * 200 +
              (record.transfers.size() + record.incomeTransfers.size() + record.contraCharges.size()) * 250);
    w.beginObject();
    if (record.closedAt) {
        w.key(QLatin1StringView("closed_at"));
        w.string(recWriteTime(*record.closedAt));
    }
    recWriteListText(w, QLatin1StringView("contra_charges"), record.contraCharges);
    recWriteSortedSetText(w, QLatin1StringView("excluded_programme_trades"), record.excludedProgrammeTrades);
    recWriteSortedSetText(w, QLatin1StringView("excluded_source_keys"), record.excludedSourceKeys);
    w.key(QLatin1StringView("financial_statement_id"));
    w.string(record.financialStatementId);
    recWriteListText(w, QLatin1StringView("income_transfers"), record.incomeTransfers);
    recWriteListText(w, QLatin1StringView("lines"), record.lines);
    w.key(QLatin1StringView("period_ending"));
    w.string(cvr::dateText(record.periodEnding));
    w.key(QLatin1StringView("proposed_margin_percent"));
    w.real(record.proposedMarginPercent);
    recWriteListText(w, QLatin1StringView("risks_and_opportunities"), record.risksAndOpportunities);
    w.key(QLatin1StringView("schema_version"));
    // Written as a fixed number and not taken from the record; fromJson does not look at it.
    w.integer(4);
    recWriteListText(w, QLatin1StringView("sections"), record.sections);
    recWriteNumberMapText(w, QLatin1StringView("snapshot_approved_client_variations_by_line_id"),
                          record.snapshotApprovedClientVariationsByLineId);
    recWriteOptionalNumberText(w, QLatin1StringView("snapshot_approved_variation_total"),
                               record.snapshotApprovedVariationTotal);
    recWriteOptionalNumberText(w, QLatin1StringView("snapshot_current_agreed_value"),
                               record.snapshotCurrentAgreedValue);
    if (!record.snapshotLabourModel.isEmpty()) {
        w.key(QLatin1StringView("snapshot_labour_model"));
        w.object(record.snapshotLabourModel);
    }
    recWriteOptionalNumberText(w, QLatin1StringView("snapshot_pending_movement"), record.snapshotPendingMovement);
    recWriteNumberMapText(w, QLatin1StringView("snapshot_programme_progress_by_line_id"),
                          record.snapshotProgrammeProgressByLineId);
    if (record.snapshotStatementName) {
        w.key(QLatin1StringView("snapshot_statement_name"));
        w.string(*record.snapshotStatementName);
    }
    w.key(QLatin1StringView("target_margin_percent"));
    w.real(record.targetMarginPercent);
    recWriteListText(w, QLatin1StringView("transfers"), record.transfers);
    w.key(QLatin1StringView("updated_at"));
    // A record without an update time is stamped with the current time as it is written, while the
    // record itself stays unset. Writing such a record twice can therefore give two different
    // texts.
    w.string(recWriteTime(record.updatedAt.value_or(Instant::now())));
    w.endObject();
}

// The map of the text: one field list for both stored forms.
template<typename T>
QJsonObject recParsed(const T &item) {
    JsonTextWriter w;
    recWriteText(w, item);
    // Goes through the parser, so it costs a full write and a full parse. Callers that need only
    // the text do better with toJsonText or writeCvrRecordJson.
    return QJsonDocument::fromJson(w.text()).object();
}

} // namespace

// These strings are the stored form and also the ids of the default sections. Changing one would
// make existing data fall back to preliminaries in cvrSectionFromKey.
QString cvrSectionKey(CvrSection section) {
    switch (section) {
    case CvrSection::provisionalSums: return QStringLiteral("provisionalSums");
    case CvrSection::preliminaries: return QStringLiteral("preliminaries");
    case CvrSection::subcontractors: return QStringLiteral("subcontractors");
    case CvrSection::materials: return QStringLiteral("materials");
    case CvrSection::plant: return QStringLiteral("plant");
    case CvrSection::labour: return QStringLiteral("labour");
    case CvrSection::contingency: return QStringLiteral("contingency");
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // can warn when a new section is not handled.
    return QStringLiteral("preliminaries");
}

QString cvrSectionDisplayName(CvrSection section) {
    switch (section) {
    case CvrSection::provisionalSums: return QStringLiteral("Provisional Sums");
    case CvrSection::preliminaries: return QStringLiteral("Preliminaries");
    case CvrSection::subcontractors: return QStringLiteral("Subcontractors");
    case CvrSection::materials: return QStringLiteral("Materials");
    case CvrSection::plant: return QStringLiteral("Plant");
    case CvrSection::labour: return QStringLiteral("Labour");
    case CvrSection::contingency: return QStringLiteral("Contingency");
    }
    return QStringLiteral("Preliminaries");
}

// The match is exact, including case. An empty or unknown key gives preliminaries, so the caller
// cannot tell it from a stored "preliminaries".
CvrSection cvrSectionFromKey(const QString &key) {
    for (CvrSection section : recSectionOrder) {
        if (cvrSectionKey(section) == key) {
            return section;
        }
    }
    return CvrSection::preliminaries;
}

QList<CvrSection> allCvrSections() { return QList<CvrSection>(std::begin(recSectionOrder), std::end(recSectionOrder)); }

// Joins the clock's microseconds to a counter that is atomic and shared by the whole process, so
// two calls in the same microsecond, even on different threads, still differ. The first call at
// microsecond 1700000000000000 gives "cvr-1700000000000000-1". The counter starts again with each
// run, and there the time part keeps the ids apart.
QString newCvrId() {
    static std::atomic<qint64> counter{0};
    const qint64 micros =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    // Made for every line and entry read (and replaced by a stored id): digits written directly.
    char text[64] = "cvr-";
    // Starts after the four characters of "cvr-". A 64-bit number needs at most 20 characters, so
    // both numbers and the hyphen fit within the 64.
    char *end = std::to_chars(text + 4, text + 40, micros).ptr;
    *end++ = '-';
    end = std::to_chars(end, text + sizeof text, counter.fetch_add(1) + 1).ptr;
    // to_chars writes no closing zero, so the length has to come from the end pointer.
    return QString::fromLatin1(text, end - text);
}

QString newCvrSectionId() { return QStringLiteral("custom-") + newCvrId(); }

QList<CvrSectionDefinition> defaultCvrSections() {
    QList<CvrSectionDefinition> out;
    for (CvrSection section : recSectionOrder) {
        // The section key doubles as the id, the same id that CvrSectionDefinition::fromJson gives
        // to a section stored without one.
        out.append(CvrSectionDefinition{cvrSectionKey(section), cvrSectionDisplayName(section), section});
    }
    return out;
}

// The sets are plain lists without repeats, in insertion order. Each call scans the whole list and
// compares with case, which is fine for short sets but slows down as they grow.
void addToCvrSet(QStringList &set, const QString &value) {
    if (!set.contains(value)) {
        set.append(value);
    }
}

QString normaliseCvrTrade(const QString &trade) { return normaliseProcurementTrade(trade); }

bool includeProgrammeTrade(const QString &trade) {
    // Compared after normalising, so a word added here must be in the form that normaliseCvrTrade
    // returns, or it will never match.
    static const QStringList excluded{QStringLiteral("summary"),     QStringLiteral("client"),
                                      QStringLiteral("prelim"),      QStringLiteral("prelims"),
                                      QStringLiteral("preliminary"), QStringLiteral("preliminaries")};
    const QString key = normaliseCvrTrade(trade);
    return !key.isEmpty() && !excluded.contains(key);
}

// Sections.

CvrSectionDefinition CvrSectionDefinition::fromJson(const QJsonObject &map) {
    CvrSectionDefinition out;
    // Read first because the id and the name both fall back on it. A map holding only
    // "base_section": "plant" gives the id "plant" and the name "Plant".
    out.baseSection = cvrSectionFromKey(recText(map, QStringLiteral("base_section")));
    out.id = recText(map, QStringLiteral("id"), cvrSectionKey(out.baseSection));
    const QString name = recText(map, QStringLiteral("name")).trimmed();
    // The name is trimmed before the test, so one made up of spaces also falls back to the display
    // name.
    out.name = name.isEmpty() ? cvrSectionDisplayName(out.baseSection) : name;
    return out;
}

QJsonObject CvrSectionDefinition::toJson() const { return recParsed(*this); }

// Entries and postings.

CvrCostEntry CvrCostEntry::fromJson(const QJsonObject &map) {
    CvrCostEntry out;
    out.id = recIdOr(map);
    out.date = recDate(map.value(QStringLiteral("date")));
    out.amount = recMoney(map, "amount");
    out.supplier = recText(map, QStringLiteral("supplier"));
    out.reference = recText(map, QStringLiteral("reference"));
    out.notes = recText(map, QStringLiteral("notes"));
    return out;
}

QJsonObject CvrCostEntry::toJson() const { return recParsed(*this); }

CvrApprovedChangeEntry CvrApprovedChangeEntry::fromJson(const QJsonObject &map) {
    CvrApprovedChangeEntry out;
    out.id = recIdOr(map);
    out.date = recDate(map.value(QStringLiteral("date")));
    out.description = recText(map, QStringLiteral("description"));
    out.amount = recMoney(map, "amount");
    out.reference = recText(map, QStringLiteral("reference"));
    out.notes = recText(map, QStringLiteral("notes"));
    out.sourceKey = recOptionalText(map, QStringLiteral("source_key"));
    const QJsonValue value = map.value(QStringLiteral("client_approved_value"));
    const QJsonValue pence = map.value(QStringLiteral("client_approved_value_pence"));
    // Either key alone is enough to set the value. With both absent or null it stays unset, which
    // keeps "no value given" apart from a value of 0.
    if (!(value.isUndefined() || value.isNull()) || !(pence.isUndefined() || pence.isNull())) {
        out.clientApprovedValue = storedPounds(value, pence);
    }
    return out;
}

QJsonObject CvrApprovedChangeEntry::toJson() const { return recParsed(*this); }

CvrClientVariationEntry CvrClientVariationEntry::fromJson(const QJsonObject &map) {
    CvrClientVariationEntry out;
    out.id = recIdOr(map);
    out.date = recDate(map.value(QStringLiteral("date")));
    out.description = recText(map, QStringLiteral("description"));
    out.amount = recMoney(map, "amount");
    out.reference = recText(map, QStringLiteral("reference"));
    out.notes = recText(map, QStringLiteral("notes"));
    return out;
}

QJsonObject CvrClientVariationEntry::toJson() const { return recParsed(*this); }

CvrTransfer CvrTransfer::fromJson(const QJsonObject &map) {
    CvrTransfer out;
    out.id = recIdOr(map);
    out.fromLineId = recText(map, QStringLiteral("from_line_id"));
    out.toLineId = recText(map, QStringLiteral("to_line_id"));
    out.amount = recMoney(map, "amount");
    // A transfer with no readable time takes the time of reading, which becomes its stored time
    // once the record is written again.
    out.createdAt = recInstant(map.value(QStringLiteral("created_at"))).value_or(Instant::now());
    out.note = recText(map, QStringLiteral("note"));
    return out;
}

QJsonObject CvrTransfer::toJson() const { return recParsed(*this); }

CvrContraCharge CvrContraCharge::fromJson(const QJsonObject &map) {
    CvrContraCharge out;
    out.id = recIdOr(map);
    out.responsibleLineId = recText(map, QStringLiteral("responsible_line_id"));
    out.affectedLineId = recText(map, QStringLiteral("affected_line_id"));
    out.amount = recMoney(map, "amount");
    // Any status other than the exact word "agreed", an absent one included, is read as pending,
    // so a charge is never taken as agreed by default.
    out.status = recText(map, QStringLiteral("status")) == QLatin1String("agreed") ? CvrContraChargeStatus::agreed
                                                                                   : CvrContraChargeStatus::pending;
    out.createdAt = recInstant(map.value(QStringLiteral("created_at"))).value_or(Instant::now());
    out.note = recText(map, QStringLiteral("note"));
    return out;
}

QJsonObject CvrContraCharge::toJson() const { return recParsed(*this); }

CvrRiskOpportunity CvrRiskOpportunity::fromJson(const QJsonObject &map) {
    CvrRiskOpportunity out;
    out.id = recIdOr(map);
    out.type = recText(map, QStringLiteral("type")) == QLatin1String("opportunity")
                   ? CvrRiskOpportunityType::opportunity
                   : CvrRiskOpportunityType::risk;
    out.description = recText(map, QStringLiteral("description"));
    // The sign is dropped on reading, as it is on writing: a stored -500 becomes 500 and the type
    // alone tells risk from opportunity. Any type but "opportunity" is read as risk.
    out.value = std::abs(recMoney(map, "value"));
    out.notes = recText(map, QStringLiteral("notes"));
    return out;
}

QJsonObject CvrRiskOpportunity::toJson() const { return recParsed(*this); }

// Lines.

CvrCostLine CvrCostLine::fromJson(const QJsonObject &map) {
    CvrCostLine out;
    out.id = recIdOr(map);
    out.section = cvrSectionFromKey(recText(map, QStringLiteral("section")));
    out.description = recText(map, QStringLiteral("description"));
    out.reference = recText(map, QStringLiteral("reference"));
    out.sourceKey = recOptionalText(map, QStringLiteral("source_key"));
    out.customSectionId = recOptionalText(map, QStringLiteral("custom_section_id"));
    out.sourceManaged = recFlag(map, QStringLiteral("source_managed"));
    out.clientValue = recMoney(map, "client_value");
    out.clientVariationEntries = recEntries<CvrClientVariationEntry>(map, QStringLiteral("client_variation_entries"));
    out.originalBudget = recMoney(map, "original_budget");
    // The totals are taken as stored and are not rebuilt from the entry lists read beside them. A
    // total may hold amounts with no entry, and summing the entries here would lose those.
    out.approvedChanges = recMoney(map, "approved_changes");
    out.approvedChangeEntries = recEntries<CvrApprovedChangeEntry>(map, QStringLiteral("approved_change_entries"));
    out.budgetTransfer = recMoney(map, "budget_transfer");
    out.incomeTransfer = recMoney(map, "income_transfer");
    out.contraChargeAdjustment = recMoney(map, "contra_charge_adjustment");
    out.committedCost = recMoney(map, "committed_cost");
    out.actualCost = recMoney(map, "actual_cost");
    out.costEntries = recEntries<CvrCostEntry>(map, QStringLiteral("cost_entries"));
    out.accruedCost = recMoney(map, "accrued_cost");
    out.accrualManualOverride = recFlag(map, QStringLiteral("accrual_manual_override"));
    out.forecastToComplete = recMoney(map, "forecast_to_complete");
    out.forecastManualOverride = recFlag(map, QStringLiteral("forecast_manual_override"));
    out.notes = recText(map, QStringLiteral("notes"));
    return out;
}

QJsonObject CvrCostLine::toJson() const { return recParsed(*this); }

// Copies only what places and names the line. The money, the logs, the notes and the overrides
// stay at their defaults, and neither the id nor the source key is carried over, so the copy does
// not pass for the original line.
CvrCostLine CvrCostLine::copyStructure() const {
    CvrCostLine out;
    out.section = section;
    out.customSectionId = customSectionId;
    out.description = description;
    out.reference = reference;
    return out;
}

// The fields hold pounds as doubles. These getters are the one step into whole pence, and the sums
// below use them so that all adding is done on integers.
qint64 CvrCostLine::clientValuePence() const { return penceOf(clientValue); }
qint64 CvrCostLine::originalBudgetPence() const { return penceOf(originalBudget); }
qint64 CvrCostLine::approvedChangesPence() const { return penceOf(approvedChanges); }
qint64 CvrCostLine::budgetTransferPence() const { return penceOf(budgetTransfer); }
qint64 CvrCostLine::incomeTransferPence() const { return penceOf(incomeTransfer); }
qint64 CvrCostLine::contraChargeAdjustmentPence() const { return penceOf(contraChargeAdjustment); }
qint64 CvrCostLine::committedCostPence() const { return penceOf(committedCost); }
qint64 CvrCostLine::actualCostPence() const { return penceOf(actualCost); }
qint64 CvrCostLine::accruedCostPence() const { return penceOf(accruedCost); }
qint64 CvrCostLine::forecastToCompletePence() const { return penceOf(forecastToComplete); }

// Transfers and changes may be negative. A budget of 1000.00 with changes of 50.00 and a transfer
// of -20.00 gives 100000 + 5000 - 2000 = 103000. The income transfer and the contra charge are
// left out.
qint64 CvrCostLine::revisedBudgetPence() const {
    return originalBudgetPence() + approvedChangesPence() + budgetTransferPence();
}

qint64 CvrCostLine::forecastFinalCostPence() const {
    const qint64 actual = actualCostPence();
    const qint64 spent = actual + accruedCostPence() + forecastToCompletePence();
    // The cost cannot drop below what is already spent: with 50000 actual, 10000 accrued and
    // -15000 to complete, the sum is 45000 and the base stays at 50000.
    const qint64 base = spent > actual ? spent : actual;
    // The contra charge is applied after that floor, so it can take the result below the actual
    // cost, though not below zero: a base of 50000 with -60000 gives -10000, returned as 0.
    const qint64 forecast = base + contraChargeAdjustmentPence();
    return forecast > 0 ? forecast : 0;
}

// No running total is stored for these entries, so they are summed on each call. That is also why
// removeClientVariationEntry only drops entries, while the other two remove methods adjust a total
// as well.
qint64 CvrCostLine::manualClientVariationsPence() const { return recSumAmountsPence(clientVariationEntries); }

void CvrCostLine::addCostEntry(const CvrCostEntry &entry) { recAddLogged(costEntries, actualCost, entry); }

void CvrCostLine::removeCostEntry(const QString &entryId) { recRemoveLogged(costEntries, actualCost, entryId); }

void CvrCostLine::addApprovedChangeEntry(const CvrApprovedChangeEntry &entry) {
    recAddLogged(approvedChangeEntries, approvedChanges, entry);
}

void CvrCostLine::removeApprovedChangeEntry(const QString &entryId) {
    recRemoveLogged(approvedChangeEntries, approvedChanges, entryId);
}

void CvrCostLine::removeClientVariationEntry(const QString &entryId) {
    clientVariationEntries.removeIf([&](const CvrClientVariationEntry &entry) { return entry.id == entryId; });
}

// Records.

CvrRecord CvrRecord::blank(const QString &statementId) {
    CvrRecord out;
    out.financialStatementId = statementId;
    return out;
}

CvrRecord CvrRecord::fromJson(const QJsonObject &map) {
    CvrRecord out;
    out.financialStatementId = recText(map, QStringLiteral("financial_statement_id"), cvrCombinedStatementId);
    out.periodEnding = recDate(map.value(QStringLiteral("period_ending")));
    out.targetMarginPercent = jsonReal(map.value(QStringLiteral("target_margin_percent")), 10, NumberText::amount);
    // The overload without a fallback returns an optional, and 15 stands in when it is empty; the
    // target margin above passes its fallback of 10 in the call.
    out.proposedMarginPercent =
        jsonReal(map.value(QStringLiteral("proposed_margin_percent")), NumberText::amount).value_or(15);
    for (const QJsonObject &line : recList(map, QStringLiteral("lines"))) {
        out.lines.append(CvrCostLine::fromJson(line));
    }
    const QJsonValue sections = map.value(QStringLiteral("sections"));
    // When this is not a list, the sections a new record starts with are kept and no error is
    // thrown, unlike the lists read by recList. An empty list does replace them, and the record
    // then has no active lines.
    if (sections.isArray()) {
        out.sections.clear();
        for (const auto itemsList = sections.toArray(); const QJsonValue &item : itemsList) {
            if (item.isObject()) {
                out.sections.append(CvrSectionDefinition::fromJson(item.toObject()));
            }
        }
    }
    out.transfers = recEntries<CvrTransfer>(map, QStringLiteral("transfers"));
    out.incomeTransfers = recEntries<CvrTransfer>(map, QStringLiteral("income_transfers"));
    out.contraCharges = recEntries<CvrContraCharge>(map, QStringLiteral("contra_charges"));
    out.risksAndOpportunities = recEntries<CvrRiskOpportunity>(map, QStringLiteral("risks_and_opportunities"));
    out.excludedProgrammeTrades = recSet(map, QStringLiteral("excluded_programme_trades"));
    out.excludedSourceKeys = recSet(map, QStringLiteral("excluded_source_keys"));
    // Stays unset when it cannot be read, with no fallback to the current time, so callers can
    // tell that no update time was stored.
    out.updatedAt = recInstant(map.value(QStringLiteral("updated_at")));
    out.closedAt = recInstant(map.value(QStringLiteral("closed_at")));
    out.snapshotStatementName = recOptionalText(map, QStringLiteral("snapshot_statement_name"));
    out.snapshotCurrentAgreedValue =
        jsonReal(map.value(QStringLiteral("snapshot_current_agreed_value")), NumberText::amount);
    out.snapshotPendingMovement = jsonReal(map.value(QStringLiteral("snapshot_pending_movement")), NumberText::amount);
    out.snapshotApprovedVariationTotal =
        jsonReal(map.value(QStringLiteral("snapshot_approved_variation_total")), NumberText::amount);
    out.snapshotApprovedClientVariationsByLineId =
        recNumberMap(map.value(QStringLiteral("snapshot_approved_client_variations_by_line_id")));
    out.snapshotProgrammeProgressByLineId =
        recNumberMap(map.value(QStringLiteral("snapshot_programme_progress_by_line_id")));
    const QJsonValue labour = map.value(QStringLiteral("snapshot_labour_model"));
    // Anything but an object becomes an empty one, which the writer leaves out.
    out.snapshotLabourModel = labour.isObject() ? labour.toObject() : QJsonObject();
    return out;
}

QJsonObject CvrRecord::toJson() const { return recParsed(*this); }

// Hands over the writer's text directly, without the parse that toJson goes through.
QByteArray CvrRecord::toJsonText() const {
    JsonTextWriter w;
    recWriteText(w, *this);
    return w.take();
}

// Adds one complete object to a writer the caller already holds, so the writer must be at a point
// where a value may stand, such as after a key or inside an array.
void writeCvrRecordJson(JsonTextWriter &writer, const CvrRecord &record) { recWriteText(writer, record); }

QJsonArray cvrCostLinesJson(const QList<CvrCostLine> &lines) {
    JsonTextWriter w;
    w.beginArray();
    for (const CvrCostLine &line : lines) {
        recWriteText(w, line);
    }
    w.endArray();
    // The whole array is written once and parsed once, where calling toJson on each line would
    // take a parse per line.
    return QJsonDocument::fromJson(w.text()).array();
}

bool CvrRecord::hasSection(const QString &sectionId) const {
    return std::any_of(sections.begin(), sections.end(),
                       [&](const CvrSectionDefinition &section) { return section.id == sectionId; });
}

// Returns a pointer into lines, or null when no line has the id; the first match wins. Adding or
// removing lines can leave the pointer dangling, so look the line up again after such a change.
CvrCostLine *CvrRecord::lineById(const QString &lineId) {
    for (CvrCostLine &line : lines) {
        if (line.id == lineId) {
            return &line;
        }
    }
    return nullptr;
}

// Lines whose section is no longer in the record stay in lines but are left out here, and so out
// of the totals below. The result keeps the order of lines and points into that list, so it must
// not outlive a change to it.
QList<const CvrCostLine *> CvrRecord::activeLines() const {
    // The section ids go into a hash set first, so each line needs one lookup instead of a scan of
    // all sections.
    QSet<QString> ids;
    for (const CvrSectionDefinition &section : sections) {
        ids.insert(section.id);
    }
    QList<const CvrCostLine *> out;
    for (const CvrCostLine &line : lines) {
        if (ids.contains(line.sectionId())) {
            out.append(&line);
        }
    }
    return out;
}

namespace {
// Takes a pointer to one of the line's pence getters. The active lines are collected afresh on
// every call, so totals follow changes to lines and sections at once, at the cost of a full pass
// for each total.
template<typename Getter>
qint64 recSumActive(const CvrRecord &record, Getter getter) {
    qint64 sum = 0;
    for (const CvrCostLine *line : record.activeLines()) {
        sum += (line->*getter)();
    }
    return sum;
}

qint64 recSumRisks(const CvrRecord &record, CvrRiskOpportunityType type) {
    qint64 sum = 0;
    for (const CvrRiskOpportunity &item : record.risksAndOpportunities) {
        if (item.type == type) {
            // The sign is dropped again here because a value set on the struct directly has not
            // passed through fromJson.
            sum += penceOf(std::abs(item.value));
        }
    }
    return sum;
}
} // namespace

qint64 CvrRecord::originalBudgetPence() const { return recSumActive(*this, &CvrCostLine::originalBudgetPence); }
qint64 CvrRecord::revisedBudgetPence() const { return recSumActive(*this, &CvrCostLine::revisedBudgetPence); }
qint64 CvrRecord::actualCostPence() const { return recSumActive(*this, &CvrCostLine::actualCostPence); }
qint64 CvrRecord::accruedCostPence() const { return recSumActive(*this, &CvrCostLine::accruedCostPence); }
qint64 CvrRecord::forecastToCompletePence() const { return recSumActive(*this, &CvrCostLine::forecastToCompletePence); }
// Each line is held at zero or above before the sum. If one line's costs and contra charge come to
// -100 and another's to 500, the total is 500 and not 400, so it may differ from a figure worked
// out from the record's other totals.
qint64 CvrRecord::forecastFinalCostPence() const { return recSumActive(*this, &CvrCostLine::forecastFinalCostPence); }
qint64 CvrRecord::riskValuePence() const { return recSumRisks(*this, CvrRiskOpportunityType::risk); }
qint64 CvrRecord::opportunityValuePence() const { return recSumRisks(*this, CvrRiskOpportunityType::opportunity); }

namespace cvr {

// Pads with zeros, so 5 March 2024 gives "2024-03-05" whatever the locale. An invalid QDate
// reports 0 for all three parts and gives "0000-00-00".
QString dateText(const QDate &date) {
    char buffer[32];
    const int length = std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", date.year(), date.month(), date.day());
    return QString::fromLatin1(buffer, length);
}

} // namespace cvr

} // namespace pellorin
