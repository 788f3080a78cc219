#pragma once

#include <QDate>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace pellorin {

// Progress of one supplier enquiry, in the order the work moves.
enum class ProcurementQuoteStatus { outstanding, contacted, awaitingQuote, quoteReceived, orderPlaced };
enum class ProcurementLeadTimeUnit { days, weeks };

namespace procurementstatus {
QString name(ProcurementQuoteStatus status);
QString label(ProcurementQuoteStatus status);
// The status whose stored name is exactly `key`; anything else (other case, spaces, none) is outstanding.
ProcurementQuoteStatus fromKey(const std::optional<QString> &key);
QList<ProcurementQuoteStatus> all();
} // namespace procurementstatus

namespace procurementunit {
QString name(ProcurementLeadTimeUnit unit);
QString label(ProcurementLeadTimeUnit unit);
ProcurementLeadTimeUnit fromKey(const std::optional<QString> &key);
} // namespace procurementunit

// "proc-" + microseconds since the epoch + "-" + a counter that rises for the life of the process.
QString newProcurementRowId();

// One supplier row of a trade or package. The screen that owns the list changes rows in place.
struct ProcurementScheduleRow {
    QString id = newProcurementRowId();
    QString trade;
    QString companyName;
    QString contactName;
    QString contactNumber;
    QString contactEmail;
    std::optional<QDate> quoteRequestedDate;
    std::optional<QDate> quoteRequiredBy;
    std::optional<QDate> quoteReceivedDate;
    std::optional<double> quotedValue; // pounds
    std::optional<QDate> programmeStartDate;
    int leadTime = 0;
    ProcurementLeadTimeUnit leadTimeUnit = ProcurementLeadTimeUnit::days;
    std::optional<double> orderValue; // pounds
    QString orderNumber;
    ProcurementQuoteStatus status = ProcurementQuoteStatus::outstanding;
    QString notes;
    std::optional<QString> cvrFinancialStatementId;
    std::optional<QString> cvrLineId;

    // Throws CommercialFormatError when `quoted_value`, `order_value` or `lead_time` holds anything
    // but a number or null; other malformed values read as their defaults.
    static ProcurementScheduleRow fromJson(const QJsonObject &map);
    QJsonObject toJson() const;
    static ProcurementScheduleRow blank(std::optional<QDate> programmeStart, const QString &trade,
                                        std::optional<QDate> quoteRequiredBy = std::nullopt);

    // The lead time (weeks as 7 calendar days) before the programme start; none without a start.
    std::optional<QDate> criticalOrderDate() const;
    bool isPlaced() const { return status == ProcurementQuoteStatus::orderPlaced; }
    bool isLinkedToCvrLine() const { return cvrLineId && !cvrLineId->trimmed().isEmpty(); }
};

// The trade key that ties rows, programme trades, exclusions and CVR lines together: trimmed,
// lower case, "&" as "and", each run of characters other than a-z and 0-9 as one space.
// The stored maps of the rows, in order (each what the row's toJson gives).
QJsonArray procurementRowsJson(const QList<ProcurementScheduleRow> &rows);

QString normaliseProcurementTrade(const QString &trade);
// Each word of a key with its first character upper-cased: "mechanical and electrical" gives
// "Mechanical And Electrical".
QString procurementTradeLabel(const QString &tradeKey);

// Values per trade key, kept in the order the keys were first met.
template<typename Value>
struct ProcurementTradeMap {
    QStringList keys;
    QHash<QString, Value> values;

    bool contains(const QString &key) const { return values.contains(key); }
    std::optional<Value> value(const QString &key) const {
        const auto it = values.constFind(key);
        return it == values.constEnd() ? std::nullopt : std::optional<Value>(*it);
    }
    Value &operator[](const QString &key) {
        if (!values.contains(key)) {
            keys.append(key);
        }
        return values[key];
    }
    qsizetype size() const { return keys.size(); }
    bool isEmpty() const { return keys.isEmpty(); }
};
using ProcurementTradeTotals = ProcurementTradeMap<double>;
// Trade key to the earliest start of the trade's programme tasks.
using ProcurementTradeStarts = ProcurementTradeMap<QDate>;

// The schedule's rows in stored order, blank trades dropped, non-map entries skipped. Throws
// CommercialFormatError for a row whose numeric keys hold something other than numbers.
QList<ProcurementScheduleRow> procurementRowsFromCommercialJson(const QJsonObject &document);
// The trades the user removed from the schedule, as keys, in stored order without repeats.
QStringList procurementExcludedTradeKeysFromCommercialJson(const QJsonObject &document);
// Per trade key, the sum of the placed rows' order values above 0.
ProcurementTradeTotals placedProcurementOrderValues(const QList<ProcurementScheduleRow> &rows);

// The earliest start of each programme trade in a programme state document (section rows, blank and
// "Unallocated" trades and unreadable starts left out). Text that is not a JSON object gives none.
ProcurementTradeStarts procurementTradeStartsFromProgrammeState(const std::optional<QString> &stateJson);

// New rows: ids repaired (blank or repeated ids renewed), rows of programme trades dated from the
// programme, a blank row added for each programme trade without rows unless it is excluded, sorted
// by lower-case trade and then critical order date (undated last). The inputs are not changed.
QList<ProcurementScheduleRow> reconcileProcurementSchedule(const QSet<QString> &excludedTradeKeys,
                                                           const ProcurementTradeStarts &starts,
                                                           const QList<ProcurementScheduleRow> &rows);

} // namespace pellorin
