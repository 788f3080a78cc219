/*
 * Turns the schedule's rows into what the page shows: the overview figures, the filtered and
 * sorted work list, tones, hues and money texts. The functions keep no state and take today as an
 * argument, so the same input gives the same answer. The tender flag switches both the figures and
 * the work list from critical order dates and placed orders to quote deadlines and quotes.
 */
#include "features/procurement/domain/procurement_schedule_view.h"

#include "core/values/en_gb_format.h"
#include "core/values/money_forms.h"

#include <algorithm>
#include <cmath>

namespace pellorin::procurement {

namespace {

// Stands in for a missing date while sorting, so undated rows land after rows dated earlier than
// this; it never leaves the sort.
const QDate procViewNoDate(2999, 1, 1);

} // namespace

ProcurementOverview procurementOverview(const QList<ProcurementScheduleRow> &rows, bool tender, const QDate &today) {
    ProcurementOverview out;
    for (const ProcurementScheduleRow &row : rows) {
        // The comparison is case-sensitive, so "Joinery" and "joinery" count as two packages.
        if (!out.trades.contains(row.trade)) {
            out.trades.append(row.trade);
        }
        if (tender) {
            const bool quoted = row.status == ProcurementQuoteStatus::quoteReceived;
            // A deadline that falls today is not overdue yet; only an earlier one is.
            out.overdue += row.quoteRequiredBy && *row.quoteRequiredBy < today && !quoted ? 1 : 0;
            out.progressed += quoted ? 1 : 0;
            // Any quoted value counts, whatever the row's status, and a row without one adds
            // nothing.
            out.money += row.quotedValue.value_or(0);
        } else {
            const std::optional<QDate> critical = row.criticalOrderDate();
            out.overdue += critical && *critical < today && !row.isPlaced() ? 1 : 0;
            out.progressed += row.isPlaced() ? 1 : 0;
        }
    }
    // Order values come summed by trade key from all rows together, so they are added once after
    // the loop and not row by row.
    if (!tender) {
        const ProcurementTradeTotals placed = placedProcurementOrderValues(rows);
        for (const QString &key : placed.keys) {
            out.money += placed.values.value(key);
        }
    }
    std::stable_sort(out.trades.begin(), out.trades.end(),
                     [](const QString &a, const QString &b) { return a.toLower() < b.toLower(); });
    return out;
}

QList<qsizetype> visibleProcurementRows(const QList<ProcurementScheduleRow> &rows,
                                        const std::optional<QString> &tradeFilter, ProcurementSort sort, bool tender) {
    struct Entry {
        QString trade;
        QDate date;
        qsizetype index;
    };
    QList<Entry> entries;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const ProcurementScheduleRow &row = rows.at(i);
        if (tradeFilter && row.trade != *tradeFilter) {
            continue;
        }
        const std::optional<QDate> date = tender ? row.quoteRequiredBy : row.criticalOrderDate();
        entries.append({row.trade.toLower(), date.value_or(procViewNoDate), i});
    }
    // Rows equal in the chosen order keep their order in `rows`, because the sort is stable.
    std::stable_sort(entries.begin(), entries.end(), [sort](const Entry &a, const Entry &b) {
        if (sort == ProcurementSort::criticalDate && a.date != b.date) {
            return a.date < b.date;
        }
        return a.trade < b.trade;
    });
    QList<qsizetype> out;
    out.reserve(entries.size());
    for (const Entry &entry : entries) {
        out.append(entry.index);
    }
    return out;
}

StatusTone procurementCriticalTone(const std::optional<QDate> &date, bool placed, const QDate &today) {
    if (placed) {
        return StatusTone::Success;
    }
    if (!date) {
        return StatusTone::Neutral;
    }
    // With today at 10 March, 9 March gives -1 (danger), 10 to 17 March give 0 to 7 (warning) and
    // 18 March gives 8 (success).
    const qint64 ahead = today.daysTo(*date);
    if (ahead < 0) {
        return StatusTone::Danger;
    }
    return ahead <= 7 ? StatusTone::Warning : StatusTone::Success;
}

SeriesHue procurementStatusHue(ProcurementQuoteStatus status) {
    switch (status) {
    case ProcurementQuoteStatus::outstanding: return SeriesHue::Red;
    case ProcurementQuoteStatus::contacted: return SeriesHue::Orange;
    case ProcurementQuoteStatus::awaitingQuote: return SeriesHue::Amber;
    case ProcurementQuoteStatus::quoteReceived: return SeriesHue::Cornflower;
    case ProcurementQuoteStatus::orderPlaced: return SeriesHue::Green;
    }
    // Reached only by a value outside the enum.
    return SeriesHue::Red;
}

std::optional<double> procurementMoneyFromText(const QString &text) {
    QString cleaned = text;
    // "GBP 12,500.00" becomes " 12500.00", is trimmed and reads as 12500. The match on "GBP" is
    // case-sensitive.
    cleaned.remove(u',').remove(QStringLiteral("GBP"));
    cleaned = cleaned.trimmed();
    bool ok = false;
    const double value = cleaned.toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

QString procurementMoneyText(double pounds) { return formatMoneyGbp(pounds); }

QString procurementMoneyFieldText(const std::optional<double> &pounds) {
    // Without "GBP" or thousands separators: 12500 shows as "12500.00", which
    // procurementMoneyFromText() reads back.
    return pounds ? QString::number(*pounds, 'f', 2) : QString();
}

} // namespace pellorin::procurement
