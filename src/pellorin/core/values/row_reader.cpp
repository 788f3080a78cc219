/*
 * Reads loosely typed JSON into text, booleans, dates and whole numbers. The strict readers look a
 * column up, then either hand back its value or go through reject, which throws. The lenient ones
 * take a bare value, turn it into text or a number, and give none instead of throwing.
 * QJsonObject::value returns undefined for a missing key, which is how absence is told apart from
 * a value of the wrong type.
 */
#include "core/values/row_reader.h"

#include "core/values/instant.h"
#include "core/values/json_number.h"
#include "core/values/json_value_text.h"

namespace pellorin::rows {

namespace {

// Marked noreturn so that the callers can go straight on to convert the value after their type
// check.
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

std::optional<QString> textForm(const QCborValue &value) {
    // CBOR has an invalid kind besides null and undefined, and it is counted as absent here too.
    if (value.isUndefined() || value.isNull() || value.isInvalid()) {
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

// Takes the text apart from the left: spaces, one sign, an optional hexadecimal prefix, then
// digits. For example " -0x1F " becomes "-0x1F", then "0x1F" with negative set, then "1F" in base
// 16, which is 31 and returns -31.
std::optional<qint64> wholeNumberText(const QString &text) {
    QStringView digits = QStringView(text).trimmed();
    bool negative = false;
    if (digits.startsWith(u'+') || digits.startsWith(u'-')) {
        negative = digits.startsWith(u'-');
        digits = digits.mid(1);
    }
    int base = 10;
    if (digits.startsWith(u"0x") || digits.startsWith(u"0X")) {
        base = 16;
        digits = digits.mid(2);
    }
    // Signs, spaces and prefixes are spent: what is left is digits of the base or nothing.
    if (digits.isEmpty() || digits.startsWith(u'+') || digits.startsWith(u'-') || digits.front().isSpace()) {
        return std::nullopt;
    }
    bool ok = false;
    // A second sign was refused above, so the parsed value is zero or more and negating it cannot
    // overflow. Digits beyond the qint64 range or foreign characters clear ok and give none.
    const qint64 parsed = digits.toLongLong(&ok, base);
    if (!ok) {
        return std::nullopt;
    }
    return negative ? -parsed : parsed;
}

std::optional<qint64> tolerantIntOrNull(const QJsonValue &value) {
    return jsonWhole(value, Fraction::rounded, NumberText::wholeOrHex);
}

qint64 tolerantInt(const QJsonValue &value) { return tolerantIntOrNull(value).value_or(0); }

} // namespace pellorin::rows
