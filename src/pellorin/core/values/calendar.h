#pragma once

#include <QDate>
#include <QDateTime>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace pellorin {

// Date-only values are civil calendar days (QDate). They travel as "yyyy-MM-dd"; weeks start on
// Monday. Day counts are taken between calendar days, never as elapsed hours / 24, so clock
// changes make no difference.

// The calendar day of a date-only text: "2024-06-05" is that day; a date-time with "Z" or an
// offset gives its UTC day; one without a zone gives the day as written. None when unreadable.
std::optional<QDate> parseDateOnly(const QString &text);
// The same for a JSON value: text as above, an integer as its digits ("20240605"); else none.
std::optional<QDate> dateOnlyFromJson(const QJsonValue &value);
// "yyyy-MM-dd".
QString dateOnlyText(const QDate &date);

// The calendar day a time carries in its own time zone (a UTC time gives its UTC day).
inline QDate dateOf(const QDateTime &dateTime) { return dateTime.date(); }

// Whole days from `from` to `to` (positive when `to` is later).
inline qint64 calendarDaysBetween(const QDate &from, const QDate &to) { return from.daysTo(to); }
// Whole calendar days between the days two times carry, whatever their times of day.
qint64 calendarDaysBetween(const QDateTime &from, const QDateTime &to);

// Month arithmetic where the day overflows like the civil calendar's own counting:
// 31 January + 1 month = "31 February" = 3 March (2 March in a leap year).
QDate addMonthsOverflowing(const QDate &date, int months);
// Month arithmetic that clamps to the month's last day: 31 January + 1 month = 28/29 February.
QDate addMonthsClamped(const QDate &date, int months);

// The Monday of the week holding `date`.
QDate startOfWeek(const QDate &date);

} // namespace pellorin
