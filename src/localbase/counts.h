#pragma once
// Counts a client writes into a request (rows to skip or to answer, pages, seconds): each is a
// non-negative integer within the bound of its use, or the request is refused. Nothing here
// wraps, truncates or falls back: a count that is not exactly one is none.

#include <QByteArrayView>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringView>

#include <limits>
#include <optional>

namespace localbase {

// The most rows a request may skip or ask for; the database takes any of them without overflow.
inline constexpr qint64 maxRowCount = std::numeric_limits<qint32>::max();

// Decimal digits only (no sign, space or fraction), at most `bound`.
std::optional<qint64> countFromText(QByteArrayView text, qint64 bound);
std::optional<qint64> countFromText(QStringView text, qint64 bound);
// A JSON number with no fraction, at most `bound`; text, booleans and null are none.
std::optional<qint64> countFromJson(const QJsonValue &value, qint64 bound);
// The member `key` of a JSON object as a count: `absent` when the object has no such member.
std::optional<qint64> countMember(const QJsonObject &object, QLatin1StringView key, qint64 absent, qint64 bound);

} // namespace localbase
