#include "core/values/row_reader.h"

#include "core/values/instant.h"
#include "core/values/json_value_text.h"

namespace pellorin::rows {

namespace {

[[noreturn]] void reject(const char *table, const char *key, const char *expected) {
    throw RowTypeError(QStringLiteral("%1 row: column %2 must be %3")
                           .arg(QLatin1String(table), QLatin1String(key), QLatin1String(expected)));
}

} // namespace

QString requiredText(const QJsonObject &row, const char *key, const char *table) {
    const QJsonValue value = row.value(QLatin1String(key));
    if (!value.isString()) {
        reject(table, key, "text");
    }
    return value.toString();
}

std::optional<QString> optionalText(const QJsonObject &row, const char *key, const char *table) {
    const QJsonValue value = row.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull()) {
        return std::nullopt;
    }
    if (!value.isString()) {
        reject(table, key, "text or missing");
    }
    return value.toString();
}

std::optional<bool> optionalBool(const QJsonObject &row, const char *key, const char *table) {
    const QJsonValue value = row.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull()) {
        return std::nullopt;
    }
    if (!value.isBool()) {
        reject(table, key, "a boolean or missing");
    }
    return value.toBool();
}

std::optional<QString> textForm(const QJsonValue &value) {
    if (value.isUndefined() || value.isNull()) {
        return std::nullopt;
    }
    return jsonValueText(value);
}

std::optional<QDateTime> lenientDateTime(const QJsonValue &value) {
    const auto text = textForm(value);
    if (!text) {
        return std::nullopt;
    }
    return parseDateTime(text->trimmed());
}

} // namespace pellorin::rows
