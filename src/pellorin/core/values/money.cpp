/*
 * Turns pounds held as text, doubles, integers or JSON values into whole pence, and applies ratios
 * to pence. Text and numbers meet in one digit reader, which settles rounding and saturation; a
 * double that is already a whole number of pence skips it. storedPounds goes the other way, from a
 * stored pence value or from pounds rounded by penceOf, back to a double.
 */
#include "core/values/money.h"

#include <QCborValue>
#include <QRegularExpression>

#include <charconv>
#include <string>
#include <string_view>
#include <cmath>
#include <limits>

namespace pellorin {

namespace {

constexpr qint64 moneyPenceMax = std::numeric_limits<qint64>::max();
constexpr qint64 moneyPenceMin = std::numeric_limits<qint64>::min();

bool moneyIsDigit(char c) { return c >= '0' && c <= '9'; }

// The signed exponent digits as a 64-bit integer; one that does not fit counts as 0.
qint64 moneyExponent(std::string_view text) {
    const bool negative = !text.empty() && text.front() == '-';
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        text.remove_prefix(1);
    }
    // Accumulated negatively, so -9223372036854775808 itself fits.
    qint64 value = 0;
    for (char c : text) {
        const int digit = c - '0';
        // Tests before multiplying, so value * 10 - digit cannot overflow. The limit depends on
        // the digit: -922337203685477580 for an 8, -922337203685477579 for a 9.
        if (value < (moneyPenceMin + digit) / 10) {
            return 0;
        }
        value = value * 10 - digit;
    }
    if (negative) {
        return value;
    }
    // Without a minus sign 9223372036854775808 has no qint64, and negating the minimum would
    // overflow.
    return value == moneyPenceMin ? 0 : -value;
}

// Pence of text holding only digits, "e", "E", "+", "-" and ".": a plain or exponent number,
// read as 0.digits x 10^point without expanding the exponent; anything else is 0.
qint64 moneyPenceOfCleanText(std::string_view s) {
    const size_t n = s.size();
    size_t i = 0;
    bool negative = false;
    if (i < n && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    const size_t intStart = i;
    while (i < n && moneyIsDigit(s[i])) {
        ++i;
    }
    const size_t intLength = i - intStart;
    size_t fracStart = i;
    size_t fracLength = 0;
    if (i < n && s[i] == '.') {
        fracStart = ++i;
        while (i < n && moneyIsDigit(s[i])) {
            ++i;
        }
        fracLength = i - fracStart;
    }
    qint64 shift = 0;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        const size_t exponentStart = ++i;
        if (i < n && (s[i] == '+' || s[i] == '-')) {
            ++i;
        }
        const size_t exponentDigits = i;
        while (i < n && moneyIsDigit(s[i])) {
            ++i;
        }
        // An exponent needs at least one digit and must end the text, so "1e" and "1e5.2" give 0.
        if (i == exponentDigits || i != n) {
            return 0;
        }
        shift = moneyExponent(s.substr(exponentStart));
    } else if (i != n) {
        return 0;
    }
    // Whole and decimal digits are indexed as one run without the point: in "12.345" index 2 is
    // the 3. An index outside the run reads as 0, which supplies the zeros of "1e3" and the absent
    // decimals of "5".
    const __int128 length = __int128(intLength) + fracLength;
    auto digitAt = [&](__int128 index) -> int {
        if (index < 0 || index >= length) {
            return 0;
        }
        const size_t k = size_t(index);
        return (k < intLength ? s[intStart + k] : s[fracStart + k - intLength]) - '0';
    };
    // Leading zeros are passed over so they do not count towards saturation; a number of zeros
    // alone is 0 whatever its exponent.
    __int128 firstSignificant = 0;
    while (firstSignificant < length && digitAt(firstSignificant) == 0) {
        ++firstSignificant;
    }
    if (firstSignificant == length) {
        return 0;
    }
    // The index of the first decimal digit: 1 for "1.005", -1 for "12e-3". The shift can lie near
    // the qint64 limits, so the sum needs 128 bits.
    const __int128 point = __int128(shift) + intLength;
    // Twenty significant whole-pound digits are already past every 64-bit pence amount.
    const bool saturated = point - firstSignificant > 19;
    __int128 magnitude = 0;
    if (!saturated) {
        for (__int128 k = firstSignificant; k < point; ++k) {
            magnitude = magnitude * 10 + digitAt(k);
        }
        // "1.005" gives 1 * 100 + 0 + 0 + 1 = 101. Later digits cannot matter, since a 5 in the
        // third decimal is already half a penny or more.
        magnitude = magnitude * 100 + digitAt(point) * 10 + digitAt(point + 1) + (digitAt(point + 2) >= 5 ? 1 : 0);
    }
    // The sign comes after rounding, so "-1.005" gives -101. The negative range reaches one
    // further than the positive, hence its own limit.
    if (negative) {
        return saturated || magnitude > -__int128(moneyPenceMin) ? moneyPenceMin : qint64(-magnitude);
    }
    return saturated || magnitude > moneyPenceMax ? moneyPenceMax : qint64(magnitude);
}

// The filter of penceOfText for char text. "inf" and "nan" leave no digits, so a double that is
// not finite gives 0.
template<typename Chars>
qint64 moneyPenceOfText(const Chars &chars) {
    std::string clean;
    clean.reserve(size_t(chars.size()));
    for (auto c : chars) {
        if (moneyIsDigit(c) || c == 'e' || c == 'E' || c == '+' || c == '-' || c == '.') {
            clean.push_back(char(c));
        }
    }
    return moneyPenceOfCleanText(clean);
}

} // namespace

// Commas, white space and every other character are dropped before reading, so trimming and
// deleting "," need no steps of their own.
qint64 penceOfText(QStringView input) {
    // Signs and points are kept wherever they stand: "£1,250.50" becomes "1250.50" and gives
    // 125050, but "12-5" is no number and gives 0.
    std::string clean;
    clean.reserve(size_t(input.size()));
    for (QChar c : input) {
        const char16_t u = c.unicode();
        if ((u >= u'0' && u <= u'9') || u == u'e' || u == u'E' || u == u'+' || u == u'-' || u == u'.') {
            clean.push_back(char(u));
        }
    }
    return moneyPenceOfCleanText(clean);
}

qint64 penceOf(double pounds) {
    // A whole number of pence (most amounts) is its own answer: when hundredths divide back to the
    // value exactly, the shortest text of the value is those hundredths, so reading it would give
    // the same. Below 10^13 pounds two such amounts are never one double apart.
    if (std::abs(pounds) < 1e13) {
        // 0.29 * 100 is slightly under 29, so it is rounded, not cut. 1.005 rounds to 100, which
        // divides back to 1.0, so it goes on to its text and gives 101.
        const double hundredths = std::nearbyint(pounds * 100);
        if (hundredths / 100 == pounds) {
            return qint64(hundredths);
        }
    }
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, pounds);
    return moneyPenceOfText(std::string_view(buffer, size_t(result.ptr - buffer)));
}

// Goes through the digits because pounds * 100 could overflow; the reader saturates instead.
qint64 penceOf(qint64 pounds) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, pounds);
    return moneyPenceOfCleanText(std::string_view(buffer, size_t(result.ptr - buffer)));
}

qint64 penceOf(const QJsonValue &pounds) {
    if (pounds.isString()) {
        return penceOfText(pounds.toString());
    }
    if (pounds.isDouble()) {
        const QCborValue kinded = QCborValue::fromJsonValue(pounds);
        return kinded.isInteger() ? penceOf(kinded.toInteger()) : penceOf(pounds.toDouble());
    }
    return 0;
}

double storedPounds(const QJsonValue &pounds, const QJsonValue &pence) {
    // The pence value wins whenever it is usable; each case that fails falls through to the pounds
    // at the end.
    if (pence.isDouble()) {
        const QCborValue kinded = QCborValue::fromJsonValue(pence);
        if (kinded.isInteger()) {
            return double(kinded.toInteger()) / 100;
        }
        const double real = pence.toDouble();
        if (std::isfinite(real)) {
            const double whole = std::trunc(real);
            // As a double this bound is 2^63, one past the largest qint64, so reaching it must
            // saturate before the cast. Within it, 1250.9 is cut to 1250 and gives 12.5.
            const double bound = 9223372036854775807.0;
            const qint64 cut = whole >= bound ? moneyPenceMax : whole <= -bound ? moneyPenceMin : qint64(whole);
            return double(cut) / 100;
        }
    } else if (pence.isString()) {
        static const QRegularExpression wholeNumber(QStringLiteral("^\\s*[+-]?[0-9]+\\s*$"));
        const QString text = pence.toString();
        // "1250.0" fails the pattern and a number too long for qint64 fails the conversion; both
        // leave the pounds to decide.
        if (wholeNumber.match(text).hasMatch()) {
            bool ok = false;
            const qint64 value = text.trimmed().toLongLong(&ok);
            if (ok) {
                return double(value) / 100;
            }
        }
    }
    return double(penceOf(pounds)) / 100;
}

qint64 penceTimesRatio(qint64 amount, qint64 ratio) {
    const bool negative = (amount < 0) != (ratio < 0) && amount != 0 && ratio != 0;
    // Widened before negating, because the smallest qint64 has no positive counterpart in 64 bits.
    const unsigned __int128 a = amount < 0 ? (unsigned __int128)(-(__int128)amount) : (unsigned __int128)amount;
    const unsigned __int128 r = ratio < 0 ? (unsigned __int128)(-(__int128)ratio) : (unsigned __int128)ratio;
    // The first term is exact, so only the remainder is rounded: 10050 at ratio 100 is 100 * 1 +
    // (5000 + 5000) / 10000 = 101, and -10050 gives -101.
    const unsigned __int128 result = r * (a / 10000) + (r * (a % 10000) + 5000) / 10000;
    const __int128 signedResult = negative ? -(__int128)result : (__int128)result;
    if (signedResult > moneyPenceMax) {
        return moneyPenceMax;
    }
    if (signedResult < moneyPenceMin) {
        return moneyPenceMin;
    }
    return qint64(signedResult);
}

} // namespace pellorin
