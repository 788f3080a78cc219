#include "features/site/domain/site_procurement.h"

#include "core/values/calendar.h"
#include "core/values/row_reader.h"
#include "core/values/tolerant_json.h"

#include <QHash>
#include <QJsonArray>
#include <QSet>

#include <algorithm>

namespace pellorin::site {

namespace {

QString spcText(const QJsonObject &map, const char *key, const char *fallback = nullptr) {
    QJsonValue value = map.value(QLatin1String(key));
    if (fallback && (value.isUndefined() || value.isNull())) {
        value = map.value(QLatin1String(fallback));
    }
    return rows::textForm(value).value_or(QString());
}

std::optional<QDate> spcDate(const QJsonObject &map, const char *key, const char *fallback) {
    const QString text = spcText(map, key, fallback);
    return text.isEmpty() ? std::nullopt : parseDateOnly(text);
}

bool spcHolds(const QJsonObject &entry, const QDate &day) {
    const std::optional<QDate> start = spcDate(entry, "startDate", "start_date");
    const std::optional<QDate> end = spcDate(entry, "endDate", "end_date");
    return start && end && day >= *start && day <= *end;
}

} // namespace

QStringList plannedProcurementTradesOnDate(const std::optional<QString> &programmeStateJson, const QDate &date) {
    if (!programmeStateJson || programmeStateJson->trimmed().isEmpty()) {
        return {};
    }
    const std::optional<QJsonObject> document = parseJsonObject(*programmeStateJson);
    if (!document || !document->value(QLatin1String("tasks")).isArray()) {
        return {};
    }
    QStringList keys;
    QHash<QString, QString> texts;
    for (const QJsonValue &item : document->value(QLatin1String("tasks")).toArray()) {
        if (!item.isObject()) {
            continue;
        }
        const QJsonObject task = item.toObject();
        const QString type = spcText(task, "type", "task_type").toLower();
        if (type == QLatin1String("section") || type == QLatin1String("summary")) {
            continue;
        }
        const QString trade = spcText(task, "trade").trimmed();
        const QString key = normaliseProcurementTrade(trade);
        if (key.isEmpty() || key == QLatin1String("unallocated")) {
            continue;
        }
        QList<QJsonObject> segments;
        for (const QJsonValue &segment : task.value(QLatin1String("segments")).toArray()) {
            if (segment.isObject()) {
                segments.append(segment.toObject());
            }
        }
        const bool planned = segments.isEmpty()
                                 ? spcHolds(task, date)
                                 : std::any_of(segments.cbegin(), segments.cend(),
                                               [&date](const QJsonObject &segment) { return spcHolds(segment, date); });
        if (!planned) {
            continue;
        }
        if (!texts.contains(key)) {
            keys.append(key);
        }
        texts.insert(key, trade);
    }
    QStringList trades;
    for (const QString &key : keys) {
        trades.append(texts.value(key));
    }
    std::stable_sort(trades.begin(), trades.end(),
                     [](const QString &a, const QString &b) { return a.toLower() < b.toLower(); });
    return trades;
}

MobileProcurementData mobileProcurementData(const QJsonObject &schedule, const std::optional<QString> &programme,
                                            bool offline, const QDate &today) {
    MobileProcurementData data;
    const QStringList excluded = procurementExcludedTradeKeysFromCommercialJson(schedule);
    data.rows = reconcileProcurementSchedule(QSet<QString>(excluded.cbegin(), excluded.cend()),
                                             procurementTradeStartsFromProgrammeState(programme),
                                             procurementRowsFromCommercialJson(schedule));
    data.offline = offline;
    data.todayTrades = plannedProcurementTradesOnDate(programme, today);
    data.hasProgramme = programme.has_value();
    return data;
}

bool mobileProcurementRowPasses(const ProcurementScheduleRow &row, const QString &searchText, bool outstandingOnly) {
    if (outstandingOnly && row.isPlaced()) {
        return false;
    }
    const QString text =
        QStringList{row.trade, row.companyName, row.contactName, row.orderNumber}.join(QLatin1Char(' ')).toLower();
    return text.contains(searchText.trimmed().toLower());
}

QStringList mobileProcurementCompaniesOf(const QList<ProcurementScheduleRow> &rows, const QString &trade) {
    const QString key = normaliseProcurementTrade(trade);
    QStringList companies;
    for (const ProcurementScheduleRow &row : rows) {
        const QString company = row.companyName.trimmed();
        if (!company.isEmpty() && normaliseProcurementTrade(row.trade) == key && !companies.contains(company)) {
            companies.append(company);
        }
    }
    return companies;
}

QString mobileProcurementDialledNumber(const QString &number) {
    QString dialled;
    for (const QChar c : number) {
        if (c == QLatin1Char('+') || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))) {
            dialled.append(c);
        }
    }
    return dialled;
}

} // namespace pellorin::site
