/*
 * Writes pounds as exact or shortened text; both short forms share one helper and differ only in
 * the symbol.
 */
#include "core/values/money_forms.h"

#include "core/values/en_gb_format.h"

namespace pellorin {

namespace {

QString compactWithSymbol(double pounds, const QString &symbol) {
    // Steps are tested largest first on the unrounded amount: 2,450,000 is divided to 2.45 before
    // one decimal is kept.
    if (pounds >= 1'000'000) {
        return symbol + formatDecimal(pounds / 1'000'000, 1, false) + u'm';
    }
    if (pounds >= 1'000) {
        return symbol + formatDecimal(pounds / 1'000, 0, false) + u'k';
    }
    return symbol + formatDecimal(pounds, 0, false);
}

} // namespace

QString formatMoneyGbp(double pounds) { return formatMoney(pounds, 2, QStringLiteral("GBP ")); }

QString formatMoneyCompact(double pounds) { return compactWithSymbol(pounds, QStringLiteral("GBP ")); }

QString formatPoundsCompact(double pounds) { return compactWithSymbol(pounds, QStringLiteral("£")); }

} // namespace pellorin
