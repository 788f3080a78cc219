/*
 * Derives the site's procurement view from the commercial JSON, which gives the packages and
 * excluded trades, and the programme text, which gives trade starts and the trades planned on a
 * day. mobileProcurementData brings the two together, and the row filter, company list and
 * dialling helper work on package rows or their fields. Trades are grouped by normalised key,
 * while the lists show a wording found in the data.
 */
#include "features/site/domain/site_procurement.h"

#include "model/programme/domain/programme_state_document.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace pellorin::site {

namespace {

// Whether a row's bar, or one split bar, holds the day: its dates, else the
// keys the programme task rows use when those are absent.
template<typename Bar>
bool spcHolds(const Bar &bar, const QDate &day) {
    // Start and end fall back separately, so a bar may take one from its usual key and the other
    // from the legacy key.
    const std::optional<QDate> start = bar.startDate().orIfAbsent(bar.legacyStartDate()).day();
    const std::optional<QDate> end = bar.endDate().orIfAbsent(bar.legacyEndDate()).day();
    // A bar lacking either end holds no day. One from 3 to 3 March holds that single day, and one
    // that ends before it starts holds none.
    return start && end && day >= *start && day <= *end;
}

} // namespace

QStringList plannedProcurementTradesOnDate(const std::optional<QString> &programmeStateJson, const QDate &date) {
    const std::optional<ProgrammeStateDocument> document = ProgrammeStateDocument::fromText(programmeStateJson);
    if (!document || !document->hasTaskList()) {
        return {};
    }
    QStringList keys;
    QHash<QString, QString> texts;
    for (const ProgrammeStateRow &task : document->rows()) {
        // A row without a type reads as an empty string and so counts as a task.
        const QString type = task.type().orIfAbsent(task.legacyType()).text().value_or(QString()).toLower();
        if (type == QLatin1String("section") || type == QLatin1String("summary")) {
            continue;
        }
        const QString trade = task.trade().text().value_or(QString()).trimmed();
        const QString key = normaliseProcurementTrade(trade);
        if (key.isEmpty() || key == QLatin1String("unallocated")) {
            continue;
        }
        const QList<ProgrammeStateSegment> segments = task.segments();
        // Once a row has segments, its own dates no longer count. With segments on 1-3 and 8-10
        // March, 5 March is not planned, although it lies inside the overall span.
        const bool planned =
            segments.isEmpty()
                ? spcHolds(task, date)
                : std::any_of(segments.cbegin(), segments.cend(),
                              [&date](const ProgrammeStateSegment &segment) { return spcHolds(segment, date); });
        if (!planned) {
            continue;
        }
        // The list fixes the first-seen order, which a QHash does not keep, while the insert below
        // replaces the wording each time the key returns.
        if (!texts.contains(key)) {
            keys.append(key);
        }
        texts.insert(key, trade);
    }
    QStringList trades;
    for (const QString &key : keys) {
        trades.append(texts.value(key));
    }
    // Being stable, the sort leaves trades with equal lower-case forms in first-seen order, so the
    // result does not vary between runs.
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
    // True for any text given, even one that cannot be read, so it can be true while todayTrades
    // is empty.
    data.hasProgramme = programme.has_value();
    return data;
}

bool mobileProcurementRowPasses(const ProcurementScheduleRow &row, const QString &searchText, bool outstandingOnly) {
    if (outstandingOnly && row.isPlaced()) {
        return false;
    }
    const QString text =
        QStringList{row.trade, row.companyName, row.contactName, row.orderNumber}.join(QLatin1Char(' ')).toLower();
    // A blank search passes, as every string contains the empty one.
    return text.contains(searchText.trimmed().toLower());
}

QStringList mobileProcurementCompaniesOf(const QList<ProcurementScheduleRow> &rows, const QString &trade) {
    const QString key = normaliseProcurementTrade(trade);
    QStringList companies;
    for (const ProcurementScheduleRow &row : rows) {
        const QString company = row.companyName.trimmed();
        // Trades meet by key, but companies are compared exactly after trimming, so two spellings
        // that differ in case are both listed.
        if (!company.isEmpty() && normaliseProcurementTrade(row.trade) == key && !companies.contains(company)) {
            companies.append(company);
        }
    }
    return companies;
}

QString mobileProcurementDialledNumber(const QString &number) {
    QString dialled;
    for (const QChar c : number) {
        // Only the digits 0 to 9 pass, not those of other scripts; "01 23-45" becomes "012345".
        if (c == QLatin1Char('+') || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))) {
            dialled.append(c);
        }
    }
    return dialled;
}

} // namespace pellorin::site
