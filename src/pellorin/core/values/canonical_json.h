#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QCborValue>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace pellorin {

// The app's one encoding for comparing and fingerprinting JSON (never toJson() text): compact,
// object keys sorted by UTF-16 code units, strings as UTF-8 with only the required escapes,
// integers in plain decimal, reals in their shortest round-trip form with a whole real keeping
// ".0" (the integer 100 is "100", the real 100 is "100.0"). Non-finite reals encode as null.
//
// Number kinds: Qt's QJsonValue cannot hold a whole real (Qt 6 folds 100.0 into the integer 100,
// both when parsing and when constructing from a double), so where the integer/real kind of a
// number matters, keep the value as a "kinded" QCborValue instead: parseKindedJson() reads JSON
// text keeping every number's kind (QCborValue Integer or Double), kindedJsonText() writes it
// back, and the canonical functions below accept either form.

QByteArray canonicalJson(const QCborValue &value);
QByteArray canonicalJson(const QJsonValue &value);
inline QByteArray canonicalJson(const QJsonObject &object) { return canonicalJson(QJsonValue(object)); }
inline QByteArray canonicalJson(const QJsonArray &array) { return canonicalJson(QJsonValue(array)); }

// Equal by the canonical encoding (key order does not matter; an integer and a real differ).
bool jsonEquals(const QCborValue &a, const QCborValue &b);
bool jsonEquals(const QJsonValue &a, const QJsonValue &b);

// Lower-case SHA-256 hex of the canonical encoding.
QString jsonFingerprint(const QCborValue &value);
QString jsonFingerprint(const QJsonValue &value);

// Strict JSON text (RFC 8259) to a kinded value: objects become QCborMap with text keys in text
// order, arrays QCborArray, numbers written without fraction or exponent that fit 64 bits
// Integer, every other number Double. None (and `error` set) for malformed text.
std::optional<QCborValue> parseKindedJson(QByteArrayView text, QString *error = nullptr);

// Compact JSON text of a kinded value, keys in their stored order, reals keeping ".0".
QByteArray kindedJsonText(const QCborValue &value);

} // namespace pellorin
