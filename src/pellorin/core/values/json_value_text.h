#pragma once

// The text of a JSON value, as screens show it, rows and documents store it and keys compare it:
// the app's one rule, so that a value reads the same wherever it is read.
//
// A number reads as the JSON writer writes it: a whole number of magnitude up to 2^53 (where every
// whole number is exact) as its integer digits, never "100.0" or "1e+02"; any other finite number in
// its shortest round-trip form ("0.1", "1e+16", "1e-06"); an infinity or NaN (which JSON cannot
// hold) as empty text. So the text of a number read from stored JSON is the text that was stored.
// A string reads as it is, true and false as "true" and "false", null and undefined as empty text.
//
// Each function takes a QJsonValue, a column left where its row stores it (rows::StoredValue, read
// without making a QJsonValue of a text, number or flag first) or a value that keeps its number
// kind (QCborValue, parseKindedJson): there an integer reads as its digits and a real by the
// number rule, so a whole real reads "100" like the integer.

#include <QCborValue>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace pellorin {

namespace rows {
class StoredValue;
}

// The text of a number by the rule above.
QString jsonNumberText(double number);

// The text of a string, number or flag; empty for everything else (null, undefined, arrays,
// objects), where a reader wants a scalar and takes a list or map for none.
QString jsonScalarText(const QJsonValue &value);
QString jsonScalarText(const rows::StoredValue &value);
QString jsonScalarText(const QCborValue &value);

// jsonScalarText, and an array or object as its compact JSON text (a kinded map or array as the
// text of its plain JSON form), where a reader shows or keeps whatever was stored.
QString jsonValueText(const QJsonValue &value);
QString jsonValueText(const rows::StoredValue &value);
QString jsonValueText(const QCborValue &value);

// jsonValueText trimmed, or none when that leaves nothing (null, undefined, blank text).
std::optional<QString> trimmedJsonText(const QJsonValue &value);

} // namespace pellorin
