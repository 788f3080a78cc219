#pragma once

#include "model/records/domain/record_text.h"

#include <QDate>
#include <QDateTime>
#include <QJsonValue>
#include <QStringList>

#include <optional>

namespace pellorin::site {

// The readers of stored dates and optional texts that site screens, report builders and data layers
// share. None of them fails: what cannot be read gives a neutral result.

// Local midnight of the calendar day `value` holds (a UTC value gives its UTC day; no conversion).
QDateTime mobileDateOnly(const QDateTime &value);
// The same day at 23:59:59.999 local time.
QDateTime mobileEndOfDay(const QDateTime &value);
// Same year, month and day as each value holds them; times and zones are ignored.
bool sameDay(const QDateTime &a, const QDateTime &b);

// The trimmed text, or none for an absent or blank one.
using records::text;
// The trimmed text, or `fallback` as it is.
inline QString fallback(const std::optional<QString> &value, const QString &fallbackText) {
    return records::fallbackText(value, fallbackText);
}

// The entries of a JSON list as texts (null as empty, numbers and booleans written out), blank ones
// dropped and the others kept as written; anything but a list gives none.
QStringList stringList(const QJsonValue &value);

// The calendar day of a stored value: ISO-8601 (dates, date-times, zones, the compact eight-digit
// form; a zone gives the UTC day) first, then strictly "d/M/yyyy", "d/M/yy" (the year placed within
// 80 years before and 20 after `today`), "d.M.yyyy" and "d MMM yyyy" (en-GB month abbreviations,
// written case). Out-of-range days and months fail rather than roll over. None when nothing reads.
std::optional<QDate> mobileDateFromValue(const QJsonValue &value, const QDate &today = QDate::currentDate());
std::optional<QDate> mobileDateFromValue(const QDateTime &value);

// The bytes of a photo entry: the text after its first comma (all of it without one) as standard
// base64; none when that does not decode.
std::optional<QByteArray> bytesFromImageSource(const QString &source);

} // namespace pellorin::site
