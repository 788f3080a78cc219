/*
 * Formats the report's amounts, rates and status labels, and counts the months of a period. Money
 * goes through poundsText, which shows pence from £1,000,000 upwards in either direction and whole
 * pounds below that.
 */
#include "features/reports/domain/portfolio_texts.h"

#include "core/values/en_gb_format.h"
#include "core/values/money.h"

#include <QStringList>

#include <cmath>

namespace pellorin::reports::portfolio_texts {

namespace {

constexpr qint64 decimalsFromPence = 100'000'000; // £1,000,000

QString poundsText(qint64 pence, bool decimals) {
    if (decimals) {
        return formatPence(pence);
    }
    // Adding 1 before negating keeps the most negative value from overflowing. For -150 the
    // magnitude is 150, which rounds to 2 pounds.
    const quint64 magnitude = pence < 0 ? quint64(-(pence + 1)) + 1 : quint64(pence);
    const quint64 pounds = (magnitude + 50) / 100; // halves away from zero
    const QString text = QStringLiteral("£") + formatGrouped(qint64(pounds));
    // An amount that rounds to 0 pounds, such as -49 pence, loses its minus.
    return pence < 0 && pounds > 0 ? QStringLiteral("-") + text : text;
}

} // namespace

QString money(double pounds) { return poundsText(penceOf(pounds), std::abs(pounds) >= 1'000'000); }

QString moneyOfPence(qint64 pence) {
    return poundsText(pence, pence >= decimalsFromPence || pence <= -decimalsFromPence);
}

// The sign is added here, so money gets the absolute amount; zero takes a plus.
QString signedMoney(double pounds) {
    const QString sign = pounds >= 0 ? QStringLiteral("+") : QString(QChar(0x2212));
    return sign + money(std::abs(pounds));
}

QString signedMoneyOfPence(qint64 pence) {
    const QString sign = pence >= 0 ? QStringLiteral("+") : QString(QChar(0x2212));
    return sign + moneyOfPence(pence < 0 ? -pence : pence);
}

QString percent(std::optional<double> fraction) {
    if (!fraction) {
        return dash;
    }
    return percentFigure(*fraction * 100);
}

QString percentFigure(double percentage) { return formatDecimal(percentage, 1) + QStringLiteral("%"); }

QString reportStatusLabel(const QString &status) {
    QStringList words;
    for (const QString &part : status.split(u'_', Qt::SkipEmptyParts)) {
        words << part.left(1).toUpper() + part.mid(1);
    }
    return words.join(u' ');
}

// Days are ignored: November 2024 to February 2025 is 12 + 2 - 11 + 1 = 4.
int monthSpan(const QDate &start, const QDate &end) {
    return (end.year() - start.year()) * 12 + end.month() - start.month() + 1;
}

} // namespace pellorin::reports::portfolio_texts
