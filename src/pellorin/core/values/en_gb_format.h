#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>

namespace pellorin {

// en-GB dates and numbers, written out here so that they never follow the machine's locale.

// English names; dayOfWeek 1 = Monday ... 7 = Sunday, month 1 = January ... 12.
QString weekdayName(int dayOfWeek);      // "Monday"
QString shortWeekdayName(int dayOfWeek); // "Mon"
QString monthName(int month);            // "January"
QString shortMonthName(int month);       // "Jan", "Sep"

// Pattern formatting with the usual letters: d dd M MM MMM MMMM y yy yyyy E EEE EEEE (weekday),
// H HH h hh m mm s ss a (am/pm); text in single quotes is literal ('' is a quote); any other
// character is copied. "d MMM yyyy" gives "5 Jun 2026". The time letters of a QDate are zero.
QString formatDatePattern(const QDate &date, QStringView pattern);
QString formatDateTimePattern(const QDateTime &dateTime, QStringView pattern);

// "05/06/2026".
QString formatDateNumeric(const QDate &date);
// "5 Jun 2026".
QString formatDateShort(const QDate &date);
// "5 June 2026".
QString formatDateLong(const QDate &date);

// Whole number with thousands separators: "1,250,000", "-950".
QString formatGrouped(qint64 value);
// Fixed decimals, halves rounded away from zero on the number as written (1.005 -> "1.01"),
// thousands separators unless told otherwise. Never "-0.00".
QString formatDecimal(double value, int decimals, bool grouping = true);
// Money: "£1,250.50"; negative "-£1,250.50"; symbol "GBP " gives "GBP 1,250.50".
QString formatMoney(double amount, int decimals = 2, const QString &symbol = QStringLiteral("£"));
// Money held as whole pence, exact: 125050 -> "£1,250.50".
QString formatPence(qint64 pence, const QString &symbol = QStringLiteral("£"));

} // namespace pellorin
