#pragma once

#include "core/errors/app_error.h"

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

// The value's text (jsonValueText), or none for a missing or null value.
std::optional<QString> textForm(const QJsonValue &value);

} // namespace pellorin::rows
