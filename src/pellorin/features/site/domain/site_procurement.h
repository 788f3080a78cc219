#pragma once

#include "model/commercial/domain/procurement_schedule.h"

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace pellorin::site {

// The site procurement view's rules: the packages as the site team sees them,
// with their site dates from the live programme, and the trades the programme
// plans on site on a day.

// One load of the view.
struct MobileProcurementData {
    QList<ProcurementScheduleRow> rows; // reconciled with the programme; by trade, then order-by date
    bool offline = false;               // a document came from the device's copy
    QStringList todayTrades;
    bool hasProgramme = false;
};

// The trades the programme plans on `date`: tasks that are not sections or
// summaries, whose trade is neither blank nor "Unallocated", and whose dates
// (or, for a split bar, one of whose segments' dates) hold the day, both ends
// inclusive. Trades that share a key are listed once in the later task's
// wording; sorted by their lower-case form. Nothing readable gives none.
QStringList plannedProcurementTradesOnDate(const std::optional<QString> &programmeStateJson, const QDate &date);

// The view's data from the schedule (the packages and excluded trades; empty
// without a document) and the programme text as of `today`.
MobileProcurementData mobileProcurementData(const QJsonObject &schedule, const std::optional<QString> &programme,
                                            bool offline, const QDate &today);

// Whether a package shows under the search (trimmed, lower-cased; over trade,
// company, contact and order number) and the "Orders outstanding" filter.
bool mobileProcurementRowPasses(const ProcurementScheduleRow &row, const QString &searchText, bool outstandingOnly);

// The distinct trimmed company names booked for a trade, in row order (all
// rows, not only those shown).
QStringList mobileProcurementCompaniesOf(const QList<ProcurementScheduleRow> &rows, const QString &trade);

// The number to dial for a package: "+" and the digits only.
QString mobileProcurementDialledNumber(const QString &number);

} // namespace pellorin::site
