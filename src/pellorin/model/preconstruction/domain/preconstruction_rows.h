#pragma once

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// How preconstruction rows are read and written: text trimmed with blank counting as missing, ids
// untrimmed (trimmedJsonText and jsonValueText of core/values/json_value_text.h), numbers widened
// to reals, zoned times as UTC and date-only texts as local midnight.
namespace pellorin::precon {

// A zoned time as UTC, a date-only or zoneless text as local time; none when missing or unreadable.
std::optional<QDateTime> dateTime(const QJsonValue &value);

// A time as UTC ISO-8601 text, or null.
QJsonValue utcOrNull(const std::optional<QDateTime> &time);
// A date-only column from the value's own calendar fields ("yyyy-MM-dd"), or null.
QJsonValue dateOnlyOrNull(const std::optional<QDate> &date);
QJsonValue dateOnlyOrNull(const std::optional<QDateTime> &time);

// Whether two parsed values fall on the same calendar day, as parsed (no zone conversion).
bool sameCalendarDay(const QDateTime &a, const QDateTime &b);

} // namespace pellorin::precon
