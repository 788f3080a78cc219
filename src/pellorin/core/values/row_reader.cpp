#include "core/values/row_reader.h"

#include "core/values/instant.h"

#include <QJsonArray>
#include <QJsonDocument>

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
    switch (value.type()) {
    case QJsonValue::Undefined:
    case QJsonValue::Null: return std::nullopt;
    case QJsonValue::String: return value.toString();
    case QJsonValue::Bool: return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        const double number = value.toDouble();
        if (number == static_cast<double>(static_cast<qint64>(number))) {
            return QString::number(static_cast<qint64>(number));
        }
        return QString::number(number, 'g', 17);
    }
    case QJsonValue::Array: return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object: return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    }
    return std::nullopt;
}

std::optional<QDateTime> lenientDateTime(const QJsonValue &value) {
    const auto text = textForm(value);
    if (!text) {
        return std::nullopt;
    }
    return parseDateTime(text->trimmed());
}

} // namespace pellorin::rows
