#pragma once

#include <QLatin1StringView>
#include <QStringView>

#include <charconv>
#include <cstring>
#include <optional>

namespace pellorin {

// The value of the `count` characters of `text` from `from` read as ASCII decimal digits, or -1
// when any of them is not one. The caller makes sure the text is long enough.
inline int decimalDigitsAt(QStringView text, qsizetype from, qsizetype count) {
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9') {
            return -1;
        }
        value = value * 10 + (c - u'0');
    }
    return value;
}

// How a plain amount treats the characters that are not its digits or its point.
struct PlainAmountRule {
    // Characters that make the text more than a plain amount (signs, operators).
    QLatin1StringView refused;
    // Whether a character outside ASCII is passed over like "," or a space, or refused.
    bool passesOverNonAscii = false;
};

// An amount such as "1250.50", "1,250,000.50" or "1 250": ASCII digits with at most one point
// between them, among other characters it passes over. Read in one pass without building strings.
// None when the text holds no digit, ends in its point, has a second point or a point before any
// digit, has more than 32 digits and point together, or holds a character the rule refuses: the caller then reads it
// with its general rule.
inline std::optional<double> plainAmount(QStringView text, const PlainAmountRule &rule) {
    char digits[32];
    std::size_t size = 0;
    bool point = false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9') {
            if (size == sizeof digits) {
                return std::nullopt;
            }
            digits[size++] = char(u);
        } else if (u == u'.') {
            if (point || size == 0 || size == sizeof digits) {
                return std::nullopt;
            }
            point = true;
            digits[size++] = '.';
        } else if (u >= 0x80 ? !rule.passesOverNonAscii
                             : std::memchr(rule.refused.data(), char(u), std::size_t(rule.refused.size())) != nullptr) {
            return std::nullopt;
        }
    }
    if (size == 0 || digits[size - 1] == '.') {
        return std::nullopt;
    }
    double value = 0;
    const auto [end, error] = std::from_chars(digits, digits + size, value);
    if (error != std::errc() || end != digits + size) {
        return std::nullopt;
    }
    return value;
}

} // namespace pellorin
