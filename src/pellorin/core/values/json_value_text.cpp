/*
 * Gives the plain text of a JSON value, whether held as a QJsonValue, a stored column or a CBOR
 * value. Lists and maps become compact JSON; a string is returned without quotes, and null or
 * undefined becomes empty. The first two kinds share templates, while CBOR has its own path
 * because it tells integers from doubles.
 */
#include "core/values/json_value_text.h"

#include "core/values/json_text_writer.h"
#include "core/values/row_columns.h"

#include <QLocale>

#include <cmath>

namespace pellorin {

namespace {

// 2^53: up to here every whole double is an exact integer, and Qt's JSON writer writes it as one.
constexpr double exactWholeLimit = 9007199254740992.0;

// These overloads let the code below hand each kind of value to compactJsonText; they are called
// only for lists and maps, so scalars skip the conversion.
QJsonValue plainJsonOf(const QJsonValue &value) { return value; }
QJsonValue plainJsonOf(const rows::StoredValue &value) { return value.value(); }
QJsonValue plainJsonOf(const QCborValue &value) { return value.toJsonValue(); }

// One reading for a QJsonValue and a stored column: a text is read without copying the value.
template<typename Value>
QString scalarTextOf(const Value &value) {
    switch (value.type()) {
    case QJsonValue::String: return value.toString();
    case QJsonValue::Bool: return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: return jsonNumberText(value.toDouble());
    default: return {};
    }
}

template<typename Value>
QString valueTextOf(const Value &value) {
    const QJsonValue::Type type = value.type();
    if (type == QJsonValue::Array || type == QJsonValue::Object) {
        return compactJsonText(plainJsonOf(value));
    }
    return scalarTextOf(value);
}

} // namespace

QString jsonNumberText(double number) {
    // Infinities and NaN give empty text here, while inside a list or map the writer puts null.
    if (!std::isfinite(number)) {
        return {};
    }
    if (std::trunc(number) == number && std::abs(number) <= exactWholeLimit) {
        return QString::number(qint64(number));
    }
    return QString::number(number, 'g', QLocale::FloatingPointShortest);
}

QString jsonScalarText(const QJsonValue &value) { return scalarTextOf(value); }
QString jsonScalarText(const rows::StoredValue &value) { return scalarTextOf(value); }

QString jsonScalarText(const QCborValue &value) {
    switch (value.type()) {
    case QCborValue::String: return value.toString();
    // Written from the 64-bit integer, so 9007199254740993 keeps its last digit, which a double
    // would lose.
    case QCborValue::Integer: return QString::number(value.toInteger());
    case QCborValue::Double: return jsonNumberText(value.toDouble());
    case QCborValue::True: return QStringLiteral("true");
    case QCborValue::False: return QStringLiteral("false");
    default: return {};
    }
}

QString jsonValueText(const QJsonValue &value) { return valueTextOf(value); }
QString jsonValueText(const rows::StoredValue &value) { return valueTextOf(value); }

QString jsonValueText(const QCborValue &value) {
    if (value.isArray() || value.isMap()) {
        return compactJsonText(plainJsonOf(value));
    }
    return jsonScalarText(value);
}

std::optional<QString> trimmedJsonText(const QJsonValue &value) {
    // Null, undefined and blank strings give none, but an empty list is the text "[]" and stays.
    QString text = jsonValueText(value).trimmed();
    if (text.isEmpty()) {
        return std::nullopt;
    }
    return text;
}

} // namespace pellorin
