#pragma once

#include "core/errors/app_error.h"

#include <QCborValue>
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace pellorin::rows {

// Strict readers for backend rows: a column holds the expected JSON type, is null or is missing.
// Anything else rejects the whole row with a RowTypeError naming the table and column.
QString requiredText(const QJsonObject &row, const char *key, const char *table);
std::optional<QString> optionalText(const QJsonObject &row, const char *key, const char *table);
std::optional<bool> optionalBool(const QJsonObject &row, const char *key, const char *table);

// Lenient date-time: the value's text form as ISO-8601; anything unreadable gives none.
std::optional<QDateTime> lenientDateTime(const QJsonValue &value);

// Whole numbers of loosely written documents (the programme state, project records): a whole number
// as it is, any other number rounded half away from zero, anything else read as text: trimmed, an
// optional sign, then "0x"/"0X" and hexadecimal digits or else decimal digits only (a leading zero is
// not octal, "055" is 55). Text that is no such number gives 0, or none from the second form; a
// missing or null value gives 0, or none.
qint64 tolerantInt(const QJsonValue &value);
std::optional<qint64> tolerantIntOrNull(const QJsonValue &value);
// The text rule alone, for readers of other value kinds.
std::optional<qint64> wholeNumberText(const QString &text);

// The value's text (jsonValueText), or none for a missing or null value: the one reading of a
// column or document member as text, so that an absent value and an empty text stay apart. A
// value that keeps its number kind reads the same; an invalid one (what a failed decode leaves)
// counts as missing. Trim with trimmedJsonText where blank text should also read as none.
std::optional<QString> textForm(const QJsonValue &value);
std::optional<QString> textForm(const QCborValue &value);

} // namespace pellorin::rows
