#pragma once

#include <QDate>
#include <QByteArrayView>
#include <QStringView>

#include <optional>

namespace pellorin {

namespace detail {

inline char16_t dateKeyUnit(QChar c) { return c.unicode(); }
inline char16_t dateKeyUnit(char c) { return char16_t(static_cast<unsigned char>(c)); }

template<typename Text>
std::optional<QDate> dateOfDateKeyUnits(const Text &text) {
    if (text.size() != 10 || dateKeyUnit(text[4]) != u'-' || dateKeyUnit(text[7]) != u'-') {
        return std::nullopt;
    }
    int fields[3] = {0, 0, 0};
    constexpr int firsts[3] = {0, 5, 8};
    constexpr int widths[3] = {4, 2, 2};
    for (int f = 0; f < 3; ++f) {
        for (int i = firsts[f]; i < firsts[f] + widths[f]; ++i) {
            const char16_t c = dateKeyUnit(text[i]);
            if (c < u'0' || c > u'9') {
                return std::nullopt;
            }
            fields[f] = fields[f] * 10 + int(c - u'0');
        }
    }
    const QDate date(fields[0], fields[1], fields[2]);
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

} // namespace detail

// The day a "yyyy-MM-dd" text names, read by hand: the form every week key and stored date-only
// value takes, so large documents read their dates without a date parser. None for any other text
// (another width, a non-digit, a day the calendar lacks), which the caller's own date rule reads.
inline std::optional<QDate> dateOfDateKeyText(QStringView text) { return detail::dateOfDateKeyUnits(text); }
// The same for the text as UTF-8 bytes, as a stored document holds it.
inline std::optional<QDate> dateOfDateKeyText(QByteArrayView text) { return detail::dateOfDateKeyUnits(text); }

} // namespace pellorin
