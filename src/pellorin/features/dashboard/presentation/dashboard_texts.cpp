#include "features/dashboard/presentation/dashboard_texts.h"

#include "core/values/date_forms.h"
#include "core/values/money_forms.h"

#include "core/values/en_gb_format.h"
#include "features/dashboard/domain/financial_period.h"

#include <cmath>

namespace pellorin::dashboard::dashboard_texts {

namespace {

QString compactAmount(double amount, int millionDecimals, int thousandDecimals) {
    const double size = std::abs(amount);
    if (size >= 1'000'000) {
        return QStringLiteral("£") + formatDecimal(amount / 1'000'000, millionDecimals, false) + QLatin1Char('m');
    }
    if (size >= 1'000) {
        return QStringLiteral("£") + formatDecimal(amount / 1'000, thousandDecimals, false) + QLatin1Char('k');
    }
    return QStringLiteral("£") + formatDecimal(amount, 0, false);
}

bool isWhole(double value) { return std::isfinite(value) && value == std::round(value); }

} // namespace

QString moneyExact(double amount) { return formatMoneyGbp(amount); }

QString money(double amount) { return amount == 0 ? QStringLiteral("Not set") : moneyExact(amount); }

QString moneySigned(double amount) {
    if (amount == 0) {
        return QStringLiteral("GBP 0.00");
    }
    return (amount > 0 ? QStringLiteral("+") : QStringLiteral("-")) + money(std::abs(amount));
}

QString date(const std::optional<QDate> &day) { return dateTextOr(day, formatDateMedium, QStringLiteral("Not set")); }

QString number(double value) {
    return isWhole(value) ? QString::number(qint64(value)) : formatDecimal(value, 2, false);
}

QDate todayDate() { return QDate::currentDate(); }

QString compactMoney(double amount) { return compactAmount(amount, 2, 0); }

QString compactMoneyPrecise(double amount) { return compactAmount(amount, 3, 1); }

QString compactNumber(double value) {
    return isWhole(value) ? QString::number(qint64(value)) : formatDecimal(value, 1, false);
}

QString displayJobNumber(const Project &project) { return jobNumberText(project); }

} // namespace pellorin::dashboard::dashboard_texts
