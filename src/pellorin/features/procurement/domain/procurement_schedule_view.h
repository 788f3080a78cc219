#pragma once

#include "core/theme/series_palette.h"
#include "core/theme/status_tones.h"
#include "model/commercial/domain/procurement_schedule.h"

#include <QColor>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace pellorin::procurement {

// The order of the procurement work list.
enum class ProcurementSort { criticalDate, trade };

// The figures of the schedule's overview card.
struct ProcurementOverview {
    QStringList trades; // distinct trade texts as typed, by their lower-case forms
    int overdue = 0;
    int progressed = 0; // placed orders, or received quotes in a tender
    double money = 0;   // placed order value, or quoted value in a tender
};

// Overdue: a critical order date (a quote deadline in a tender) before today on a row not yet
// placed (not yet quoted in a tender).
ProcurementOverview procurementOverview(const QList<ProcurementScheduleRow> &rows, bool tender, const QDate &today);

// The rows whose trade text is the filter (every row without one), in the work list order: by
// lower-case trade, or by the critical order date (the quote deadline in a tender, undated last) and
// then trade. Indexes into `rows`.
QList<qsizetype> visibleProcurementRows(const QList<ProcurementScheduleRow> &rows,
                                        const std::optional<QString> &tradeFilter, ProcurementSort sort, bool tender);

// The tone of a critical order date: success when placed, neutral without a date, danger when past,
// warning up to 7 days ahead, success beyond.
StatusTone procurementCriticalTone(const std::optional<QDate> &date, bool placed, const QDate &today);
// Each quote status keeps its own hue, from red (outstanding) to green (order placed).
SeriesHue procurementStatusHue(ProcurementQuoteStatus status);

// A typed amount: "," and "GBP" removed and the rest trimmed; none when that is not a number.
std::optional<double> procurementMoneyFromText(const QString &text);
// "GBP 12,500.00".
QString procurementMoneyText(double pounds);
// The value as a money field shows it: two decimals, or empty.
QString procurementMoneyFieldText(const std::optional<double> &pounds);

} // namespace pellorin::procurement
