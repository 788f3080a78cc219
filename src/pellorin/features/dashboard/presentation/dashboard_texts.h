#pragma once

#include "model/projects/domain/project.h"

#include <QDate>
#include <QString>

#include <optional>

// How every dashboard panel writes money, dates and numbers. Money is in pounds.
namespace pellorin::dashboard::dashboard_texts {

// "GBP 1,234.50"; a negative amount "-GBP 1,234.50".
QString moneyExact(double amount);
// "Not set" for zero, else moneyExact.
QString money(double amount);
// "GBP 0.00" for zero, else "+" or "-" and money of the absolute amount.
QString moneySigned(double amount);
// "5 Mar 2026", or "Not set".
QString date(const std::optional<QDate> &day);
// A whole number as it is ("5"), anything else with two decimals ("2.50").
QString number(double value);
QDate todayDate();
// "£1.23m", "£250k", "£950": the threshold is tested before rounding (999,999 gives "£1000k").
QString compactMoney(double amount);
// The same with three decimals before "m" and one before "k".
QString compactMoneyPrecise(double amount);
// "7" for a whole number, else one decimal ("2.5").
QString compactNumber(double value);
// The trimmed job number, or "TBC".
QString displayJobNumber(const Project &project);

} // namespace pellorin::dashboard::dashboard_texts
