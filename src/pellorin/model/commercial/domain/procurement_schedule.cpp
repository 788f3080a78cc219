/*
 * Reads, writes and rebuilds the rows of the procurement schedule. Rows come out of the commercial
 * document's JSON, the earliest start of each trade comes out of the programme state, and
 * reconciling joins the two into a sorted list that can be written back as JSON. The normalised
 * trade is the key that joins rows, programme tasks, exclusions and order totals, so they all have
 * to use the same normalising function. Reading forgives missing texts and unknown statuses, but a
 * numeric field of another kind throws.
 */
#include "model/commercial/domain/procurement_schedule.h"

#include "core/values/calendar.h"
#include "core/values/json_text_writer.h"
#include "core/values/row_reader.h"
#include "core/values/tolerant_json.h"
#include "model/commercial/domain/commercial_document.h"
#include "model/programme/domain/programme_state_document.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>

namespace pellorin {

namespace {

// Absent and empty texts become the same empty string here. Fields where the difference matters,
// such as the CVR ids, call textForm directly.
QString procText(const QJsonObject &map, QLatin1StringView key) {
    return rows::textForm(map.value(key)).value_or(QString());
}

std::optional<QDate> procDate(const QJsonValue &value) {
    const std::optional<QString> text = rows::textForm(value);
    return text ? parseDateOnly(*text) : std::nullopt;
}

// Local calendar dates travel as midnight without an offset.
QJsonValue procDateJson(const std::optional<QDate> &date) {
    // An invalid date is written as null too, so the key is still present and reads back as no
    // date.
    if (!date || !date->isValid()) {
        return QJsonValue::Null;
    }
    return dateOnlyText(*date) + QStringLiteral("T00:00:00.000");
}

// The numeric keys hold numbers or nothing; any other kind stops the reading of the schedule.
std::optional<double> procStrictNumber(const QJsonObject &map, QLatin1StringView key) {
    // Absent and null both mean no value. A number stored as text, such as "1200", throws rather
    // than being converted, and the message names the field and the row's trade.
    const QJsonValue value = map.value(key);
    if (value.isUndefined() || value.isNull()) {
        return std::nullopt;
    }
    if (!value.isDouble()) {
        const QString trade = procText(map, QLatin1StringView("trade")).trimmed();
        throw CommercialFormatError(
            QStringLiteral("The procurement schedule could not be read: %1 of the row \"%2\" is not a number.")
                .arg(key, trade.isEmpty() ? QStringLiteral("without a trade") : trade));
    }
    return value.toDouble();
}

// Used only as a sort key for rows without a critical order date, placing them after the dated
// rows of their trade. It is not written into a row.
const QDate procNoDate(2999, 1, 1);

} // namespace

namespace procurementstatus {

// These spellings are stored in the documents and matched by fromKey, so changing one would make
// saved rows read as outstanding.
QString name(ProcurementQuoteStatus status) {
    switch (status) {
    case ProcurementQuoteStatus::outstanding: return QStringLiteral("outstanding");
    case ProcurementQuoteStatus::contacted: return QStringLiteral("contacted");
    case ProcurementQuoteStatus::awaitingQuote: return QStringLiteral("awaitingQuote");
    case ProcurementQuoteStatus::quoteReceived: return QStringLiteral("quoteReceived");
    case ProcurementQuoteStatus::orderPlaced: return QStringLiteral("orderPlaced");
    }
    return QStringLiteral("outstanding");
}

// Text for display only. fromKey does not accept it: "Awaiting Quote" would read as outstanding.
QString label(ProcurementQuoteStatus status) {
    switch (status) {
    case ProcurementQuoteStatus::outstanding: return QStringLiteral("Outstanding");
    case ProcurementQuoteStatus::contacted: return QStringLiteral("Contacted");
    case ProcurementQuoteStatus::awaitingQuote: return QStringLiteral("Awaiting Quote");
    case ProcurementQuoteStatus::quoteReceived: return QStringLiteral("Quote Received");
    case ProcurementQuoteStatus::orderPlaced: return QStringLiteral("Order Placed");
    }
    return QStringLiteral("Outstanding");
}

// fromKey searches this list, so a new status has to be added here as well as to the name and
// label switches, or it would not be read back.
QList<ProcurementQuoteStatus> all() {
    return {ProcurementQuoteStatus::outstanding, ProcurementQuoteStatus::contacted,
            ProcurementQuoteStatus::awaitingQuote, ProcurementQuoteStatus::quoteReceived,
            ProcurementQuoteStatus::orderPlaced};
}

// The match is exact, including case. No key and an unknown key both give outstanding, so neither
// stops a row from loading.
ProcurementQuoteStatus fromKey(const std::optional<QString> &key) {
    if (key) {
        for (ProcurementQuoteStatus status : all()) {
            if (name(status) == *key) {
                return status;
            }
        }
    }
    return ProcurementQuoteStatus::outstanding;
}

} // namespace procurementstatus

namespace procurementunit {

QString name(ProcurementLeadTimeUnit unit) {
    return unit == ProcurementLeadTimeUnit::weeks ? QStringLiteral("weeks") : QStringLiteral("days");
}

QString label(ProcurementLeadTimeUnit unit) {
    return unit == ProcurementLeadTimeUnit::weeks ? QStringLiteral("Weeks") : QStringLiteral("Days");
}

// Anything but "weeks" counts as days, so a lead time of 2 with no unit is two days.
ProcurementLeadTimeUnit fromKey(const std::optional<QString> &key) {
    return key && *key == QLatin1String("weeks") ? ProcurementLeadTimeUnit::weeks : ProcurementLeadTimeUnit::days;
}

} // namespace procurementunit

// The clock alone could give two rows made in the same microsecond one id, so a counter shared by
// the whole process follows it. The counter starts again at 1 with each run, where the time part
// keeps the ids apart. The atomic gives each thread its own number.
QString newProcurementRowId() {
    static std::atomic<qint64> sequence{0};
    const qint64 micros =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    return QStringLiteral("proc-%1-%2").arg(micros).arg(sequence.fetch_add(1) + 1);
}

// Throws CommercialFormatError when the quoted value, lead time or order value is not a number;
// the other fields fall back to empty or default values.
ProcurementScheduleRow ProcurementScheduleRow::fromJson(const QJsonObject &map) {
    ProcurementScheduleRow row;
    // Without a stored id the row keeps the one it was constructed with. Blank and repeated ids
    // are replaced later, in reconcileProcurementSchedule.
    if (const std::optional<QString> id = rows::textForm(map.value(QLatin1StringView("id")))) {
        row.id = *id;
    }
    row.trade = procText(map, QLatin1StringView("trade"));
    row.companyName = procText(map, QLatin1StringView("company_name"));
    row.contactName = procText(map, QLatin1StringView("contact_name"));
    row.contactNumber = procText(map, QLatin1StringView("contact_number"));
    row.contactEmail = procText(map, QLatin1StringView("contact_email"));
    row.quoteRequestedDate = procDate(map.value(QLatin1StringView("quote_requested_date")));
    row.quoteRequiredBy = procDate(map.value(QLatin1StringView("quote_required_by")));
    row.quoteReceivedDate = procDate(map.value(QLatin1StringView("quote_received_date")));
    row.quotedValue = procStrictNumber(map, QLatin1StringView("quoted_value"));
    row.programmeStartDate = procDate(map.value(QLatin1StringView("programme_start_date")));
    if (const std::optional<double> lead = procStrictNumber(map, QLatin1StringView("lead_time"))) {
        // The fraction is cut towards zero, so 2.9 becomes 2 and -2.9 becomes -2. The clamp has to
        // come before the cast, because converting a double outside the range of int is undefined.
        const double cut = std::trunc(*lead);
        row.leadTime =
            int(std::clamp(cut, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
    }
    row.leadTimeUnit = procurementunit::fromKey(rows::textForm(map.value(QLatin1StringView("lead_time_unit"))));
    row.orderValue = procStrictNumber(map, QLatin1StringView("order_value"));
    row.orderNumber = procText(map, QLatin1StringView("order_number"));
    row.status = procurementstatus::fromKey(rows::textForm(map.value(QLatin1StringView("status"))));
    row.notes = procText(map, QLatin1StringView("notes"));
    // Kept as optionals so that a row without a link is written back without these two keys.
    row.cvrFinancialStatementId = rows::textForm(map.value(QLatin1StringView("cvr_financial_statement_id")));
    row.cvrLineId = rows::textForm(map.value(QLatin1StringView("cvr_line_id")));
    return row;
}

namespace {

// A day as the planner stores it ("yyyy-MM-ddT00:00:00.000"), or null: procDateJson without
// making a text on the heap.
void psWriteDate(JsonTextWriter &w, const std::optional<QDate> &date) {
    if (!date || !date->isValid() || date->year() < 0 || date->year() > 9999) {
        w.value(procDateJson(date)); // none, or a year the fixed form cannot hold
        return;
    }
    // The separators and the midnight time are already in place, and only the date digits are
    // overwritten. `put` fills from the last digit backwards with leading zeros: month 3 at
    // position 5 writes 3 at position 6, then 0 at position 5.
    char16_t text[] = u"0000-00-00T00:00:00.000";
    const auto put = [&text](int at, int value, int digits) {
        for (int i = digits - 1; i >= 0; --i, value /= 10) {
            text[at + i] = char16_t(u'0' + value % 10);
        }
    };
    put(0, date->year(), 4);
    put(5, date->month(), 2);
    put(8, date->day(), 2);
    // The length 23 leaves out the terminating zero of the array.
    w.string(QStringView(text, 23));
}

// The key stays with a null when there is no value, which procStrictNumber reads back as none.
void psWriteNumber(JsonTextWriter &w, const std::optional<double> &value) {
    if (value) {
        w.real(*value);
    } else {
        w.null();
    }
}

// The row's map as compact text, keys in the order QJsonObject keeps them (sorted): one list of
// keys for the single row and the whole schedule.
void psWriteRow(JsonTextWriter &w, const ProcurementScheduleRow &row) {
    w.beginObject();
    w.key(QLatin1StringView("company_name"));
    w.string(row.companyName);
    w.key(QLatin1StringView("contact_email"));
    w.string(row.contactEmail);
    w.key(QLatin1StringView("contact_name"));
    w.string(row.contactName);
    w.key(QLatin1StringView("contact_number"));
    w.string(row.contactNumber);
    // Unlike the dates and numbers, the link keys are left out when unset rather than written as
    // null.
    if (row.cvrFinancialStatementId) {
        w.key(QLatin1StringView("cvr_financial_statement_id"));
        w.string(*row.cvrFinancialStatementId);
    }
    if (row.cvrLineId) {
        w.key(QLatin1StringView("cvr_line_id"));
        w.string(*row.cvrLineId);
    }
    w.key(QLatin1StringView("id"));
    w.string(row.id);
    w.key(QLatin1StringView("lead_time"));
    w.integer(row.leadTime);
    w.key(QLatin1StringView("lead_time_unit"));
    w.string(procurementunit::name(row.leadTimeUnit));
    w.key(QLatin1StringView("notes"));
    w.string(row.notes);
    w.key(QLatin1StringView("order_number"));
    w.string(row.orderNumber);
    w.key(QLatin1StringView("order_value"));
    psWriteNumber(w, row.orderValue);
    w.key(QLatin1StringView("programme_start_date"));
    psWriteDate(w, row.programmeStartDate);
    w.key(QLatin1StringView("quote_received_date"));
    psWriteDate(w, row.quoteReceivedDate);
    w.key(QLatin1StringView("quote_requested_date"));
    psWriteDate(w, row.quoteRequestedDate);
    w.key(QLatin1StringView("quote_required_by"));
    psWriteDate(w, row.quoteRequiredBy);
    w.key(QLatin1StringView("quoted_value"));
    psWriteNumber(w, row.quotedValue);
    w.key(QLatin1StringView("status"));
    w.string(procurementstatus::name(row.status));
    w.key(QLatin1StringView("trade"));
    w.string(row.trade);
    w.endObject();
}

} // namespace

// Goes through the text form so that the keys are listed in psWriteRow alone.
QJsonObject ProcurementScheduleRow::toJson() const {
    JsonTextWriter w;
    psWriteRow(w, *this);
    return QJsonDocument::fromJson(w.text()).object();
}

QJsonArray procurementRowsJson(const QList<ProcurementScheduleRow> &rows) {
    // Written as one text and read back once: far cheaper than building each row's map.
    JsonTextWriter w;
    w.reserve(rows.size() * 480);
    w.beginArray();
    for (const ProcurementScheduleRow &row : rows) {
        psWriteRow(w, row);
    }
    w.endArray();
    // Text that does not parse gives an empty array and no exception, so the begin, end, key and
    // value calls in psWriteRow have to stay balanced.
    return QJsonDocument::fromJson(w.text()).array();
}

ProcurementScheduleRow ProcurementScheduleRow::blank(std::optional<QDate> programmeStart, const QString &trade,
                                                     std::optional<QDate> quoteRequiredBy) {
    ProcurementScheduleRow row;
    row.trade = trade;
    row.programmeStartDate = programmeStart;
    row.quoteRequiredBy = quoteRequiredBy;
    return row;
}

// The last day an order can be placed and still arrive by the programme start, counted in calendar
// days. Without a start there is none.
std::optional<QDate> ProcurementScheduleRow::criticalOrderDate() const {
    if (!programmeStartDate) {
        return std::nullopt;
    }
    // Widened before the multiplication, since a lead time near the top of int would overflow when
    // taken times seven. Six weeks become 42 days before the start.
    const qint64 days = leadTimeUnit == ProcurementLeadTimeUnit::weeks ? qint64(leadTime) * 7 : qint64(leadTime);
    return programmeStartDate->addDays(-days);
}

namespace {

// The trade key of any text: lower case (Unicode rules), "&" as "and", then each run of other
// characters than a-z and 0-9 as one space, none at either end.
QString psGeneralTradeKey(const QString &trade) {
    // Lower-casing by Unicode rules comes first because some other characters turn into plain
    // letters: the Kelvin sign becomes "k" and is kept. Letters still outside a-z count as a gap,
    // so "café bar" gives "caf bar".
    const QString lower = trade.trimmed().toLower().replace(u'&', QStringLiteral("and"));
    QString out;
    out.reserve(lower.size());
    // A gap is only remembered, and its space is written when another kept character follows. That
    // is why no space can end the key; the test for an empty result keeps one from starting it.
    bool inGap = false;
    for (QChar c : lower) {
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')) {
            if (inGap && !out.isEmpty()) {
                out.append(u' ');
            }
            inGap = false;
            out.append(c);
        } else {
            inGap = true;
        }
    }
    return out;
}

} // namespace

// " Brick & Block-work " becomes "brick and block work". The ampersand adds no spaces of its own,
// so "M&E" gives "mande" while "M & E" gives "m and e". Normalising a key again returns it
// unchanged, and a text without letters, digits or an ampersand gives an empty key, which callers
// have to expect.
QString normaliseProcurementTrade(const QString &trade) {
    // Keys are made for every row and task on every refresh; ASCII names (nearly all) take one
    // pass with the same result as the general rule, anything else goes through it.
    QString out;
    // The two extra characters leave room for one "&" growing into "and".
    out.reserve(trade.size() + 2);
    bool inGap = false;
    for (const QChar c : trade) {
        char16_t code = c.unicode();
        if (code >= 0x80) {
            // The part built so far is dropped and the whole text starts again under the general
            // rule. Both paths have to give the same key for ASCII text, so a change to one
            // belongs in the other.
            return psGeneralTradeKey(trade);
        }
        if (code >= u'A' && code <= u'Z') {
            code = char16_t(code - u'A' + u'a');
        }
        if ((code >= u'a' && code <= u'z') || (code >= u'0' && code <= u'9') || code == u'&') {
            if (inGap && !out.isEmpty()) {
                out.append(u' ');
            }
            inGap = false;
            if (code == u'&') {
                out.append(QLatin1StringView("and"));
            } else {
                out.append(QChar(code));
            }
        } else {
            inGap = true;
        }
    }
    return out;
}

// "ground works" becomes "Ground Works". Punctuation lost in the key does not come back, so "Brick
// & Block" returns as "Brick And Block", but the label always normalises to the key it was made
// from. Rows and CVR lines created under a label are therefore found again by trade.
QString procurementTradeLabel(const QString &tradeKey) {
    QStringList words;
    for (const QString &word : tradeKey.split(u' ', Qt::SkipEmptyParts)) {
        words.append(word.left(1).toUpper() + word.mid(1));
    }
    return words.join(u' ');
}

// Keeps the stored order. Entries that are not objects and rows with a blank trade are dropped,
// while a bad number in any row throws out of the whole reading.
QList<ProcurementScheduleRow> procurementRowsFromCommercialJson(const QJsonObject &document) {
    QList<ProcurementScheduleRow> out;
    const QJsonValue list = document.value(QLatin1StringView("procurement_schedule"));
    if (!list.isArray()) {
        return out;
    }
    for (const auto items = list.toArray(); const QJsonValue &item : items) {
        if (!item.isObject()) {
            continue;
        }
        ProcurementScheduleRow row = ProcurementScheduleRow::fromJson(item.toObject());
        if (!row.trade.trimmed().isEmpty()) {
            out.append(std::move(row));
        }
    }
    return out;
}

QStringList procurementExcludedTradeKeysFromCommercialJson(const QJsonObject &document) {
    QStringList out;
    const QJsonValue list = document.value(QLatin1StringView("procurement_excluded_trades"));
    if (!list.isArray()) {
        return out;
    }
    for (const auto items = list.toArray(); const QJsonValue &item : items) {
        // Normalised on reading, so "Roofing" and "roofing " count as one exclusion and can be
        // compared directly with the keys of the programme trades.
        const QString key = normaliseProcurementTrade(rows::textForm(item).value_or(QString()));
        if (!key.isEmpty() && !out.contains(key)) {
            out.append(key);
        }
    }
    return out;
}

// Orders that are unplaced, without a value, zero or negative add no entry.
// applyOrderValuesToExistingCvrs relies on this: a trade missing from the totals is how it knows
// to set the budget to 0.
ProcurementTradeTotals placedProcurementOrderValues(const QList<ProcurementScheduleRow> &rows) {
    ProcurementTradeTotals out;
    for (const ProcurementScheduleRow &row : rows) {
        if (row.isPlaced() && row.orderValue && *row.orderValue > 0) {
            out[normaliseProcurementTrade(row.trade)] += *row.orderValue;
        }
    }
    return out;
}

// Gives each trade the earliest start among its tasks. State text that yields no document gives an
// empty result, and reconciling then adds no rows and moves no dates.
ProcurementTradeStarts procurementTradeStartsFromProgrammeState(const std::optional<QString> &stateJson) {
    ProcurementTradeStarts out;
    const std::optional<ProgrammeStateDocument> document = ProgrammeStateDocument::fromText(stateJson);
    if (!document) {
        return out;
    }
    for (const ProgrammeStateRow &task : document->rows()) {
        // Section rows are headings over tasks, so their dates must not count as a start of a
        // trade.
        if (task.type().text().value_or(QString()).toLower() == QLatin1String("section")) {
            continue;
        }
        const QString trade = task.trade().text().value_or(QString()).trimmed();
        // "Unallocated" in any case means the task has no trade yet; without this test it would
        // become a row of the schedule.
        if (trade.isEmpty() || trade.toLower() == QLatin1String("unallocated")) {
            continue;
        }
        const std::optional<QDate> start = task.startDate().orIfAbsent(task.legacyStartDate()).day();
        if (!start) {
            continue;
        }
        const QString key = normaliseProcurementTrade(trade);
        if (!out.contains(key)) {
            out[key] = *start;
        } else if (*start < out.values[key]) {
            // Only the value of an entry already made is lowered here: starts on the 10th, 3rd and
            // 7th leave the 3rd.
            out.values[key] = *start;
        }
    }
    return out;
}

// Works on copies and returns a new list. Exclusions stop a trade's dates from being updated and a
// row from being added, but they remove no row; rows whose trade the programme lacks also stay,
// with the start they had. The excluded keys have to be normalised already, since they are
// compared with the programme's keys as they are.
QList<ProcurementScheduleRow> reconcileProcurementSchedule(const QSet<QString> &excludedTradeKeys,
                                                           const ProcurementTradeStarts &starts,
                                                           const QList<ProcurementScheduleRow> &rows) {
    QList<ProcurementScheduleRow> out;
    out.reserve(rows.size() + starts.size());
    QSet<QString> seenIds;
    seenIds.reserve(rows.size());
    QHash<QString, QList<qsizetype>> rowsByKey;
    for (const ProcurementScheduleRow &row : rows) {
        ProcurementScheduleRow copy = row;
        // The first row with an id keeps it, and later ones with the same id get a new one, so
        // each copied row ends up with its own.
        if (copy.id.trimmed().isEmpty() || seenIds.contains(copy.id)) {
            copy.id = newProcurementRowId();
        }
        seenIds.insert(copy.id);
        // The size is read before the append, so it is the position the copy is about to take.
        // Swapping the two lines would point one past it.
        rowsByKey[normaliseProcurementTrade(copy.trade)].append(out.size());
        out.append(std::move(copy));
    }
    for (const QString &key : starts.keys) {
        if (excludedTradeKeys.contains(key)) {
            continue;
        }
        const QDate start = starts.values.value(key);
        const auto matching = rowsByKey.constFind(key);
        if (matching != rowsByKey.constEnd()) {
            // Every row of the trade takes the programme's start, replacing the one it had,
            // because several quotes can be held for one trade.
            for (qsizetype index : *matching) {
                out[index].programmeStartDate = start;
            }
        } else {
            // A programme trade with no row yet gets one under its readable label, which
            // normalises to the same key, so the next run finds this row instead of adding
            // another.
            out.append(ProcurementScheduleRow::blank(start, procurementTradeLabel(key)));
        }
    }
    // Sort keys worked out once per row rather than in every comparison.
    struct SortKey {
        QString trade;
        QDate critical;
        qsizetype index;
    };
    QList<SortKey> keys;
    keys.reserve(out.size());
    for (qsizetype i = 0; i < out.size(); ++i) {
        keys.append({out.at(i).trade.toLower(), out.at(i).criticalOrderDate().value_or(procNoDate), i});
    }
    // The stable sort leaves rows with the same trade and date in their earlier order, so repeated
    // runs do not shuffle them.
    std::stable_sort(keys.begin(), keys.end(), [](const SortKey &a, const SortKey &b) {
        // The order goes by the lower-cased trade text rather than the trade key, so "Brick &
        // Block" and "Brick and Block" share a start date but can have other trades sorted between
        // them.
        const int byTrade = QString::compare(a.trade, b.trade, Qt::CaseSensitive);
        return byTrade != 0 ? byTrade < 0 : a.critical < b.critical;
    });
    QList<ProcurementScheduleRow> sorted;
    sorted.reserve(out.size());
    for (const SortKey &key : keys) {
        // Each position occurs once in the keys, so no row is read after it has been moved from.
        sorted.append(std::move(out[key.index]));
    }
    return sorted;
}

} // namespace pellorin
