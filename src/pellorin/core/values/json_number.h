#pragma once

// The app's one tolerant reader of numbers held in JSON: documents, rows and replies written loosely
// (a number as a number, as text, as money text). A JSON number is always read as it is; what a
// reader does with anything else, and with a fraction where it wants a whole number, it names by
// the rules below, so that two readers of one kind of value read it alike.
//
// Null, undefined, flags, lists and maps hold no number under any rule.

#include <QJsonValue>

#include <optional>

namespace pellorin {

// How a reader takes a string.
enum class NumberText {
    // Text holds no number: only a JSON number counts ("12" is none).
    refused,
    // Trimmed text of an optional sign and decimal digits only ("12", "-3", "+4"; "12.5", "0x1F" and
    // "1e3" are none).
    whole,
    // As `whole`, or "0x"/"0X" and hexadecimal digits after the sign ("0x1F" is 31); a leading zero is
    // not octal ("055" is 55).
    wholeOrHex,
    // Trimmed text read as a C-locale number ("12", "-1.5", "1e3"), "inf" and "nan" included.
    plain,
    // As `plain`, but text that reads as an infinity or NaN is none.
    finite,
    // As `finite` once every "," is dropped ("1,250.5" is 1250.5).
    grouped,
    // Money as people type it: only the digits, points and minus signs count ("£1,250,000.50" is
    // 1250000.5, "12 days" 12), then at most one leading minus, at most one point and at least one
    // digit ("12-3" and "1.2.3" are none).
    amount,
};

// How a whole-number reader takes a number with a fraction. Whatever the rule, a number that is
// not finite or whose magnitude is 9.2e18 or more (past the 64-bit range) is none.
enum class Fraction {
    // Half away from zero (2.5 is 3, -2.5 is -3).
    rounded,
    // Towards zero (2.9 is 2, -2.9 is -2).
    truncated,
    // Only a whole number counts (2.5 is none).
    refused,
};

// The number the value holds by the text rule, or none.
std::optional<double> jsonReal(const QJsonValue &value, NumberText text);
// The same, or the fallback where it holds none.
double jsonReal(const QJsonValue &value, double fallback, NumberText text);

// The whole number the value holds: a number, or text read by the text rule (a real read from text
// then takes the fraction rule like a JSON number); none otherwise.
std::optional<qint64> jsonWhole(const QJsonValue &value, Fraction fraction, NumberText text);
// The same, or the fallback where it holds none.
qint64 jsonWhole(const QJsonValue &value, qint64 fallback, Fraction fraction, NumberText text);

// The value narrowed to an int; none when it lies outside the int range.
std::optional<int> intRange(std::optional<qint64> value);

} // namespace pellorin
