/*
 * Turns pounds given as text, doubles, integers or JSON into whole pence, and scales amounts by a
 * ratio. The pounds overloads all end in cvrPenceFromString, which works on decimal digits so that
 * binary fractions never decide a rounding. Text it cannot read counts as 0, and amounts too large
 * are held at the 64-bit limits. The helpers in the inner cvr namespace instead report an
 * unreadable number as none, leaving the default to the caller.
 */
#include "features/cvr/domain/cvr_money.h"

#include <QCborValue>
#include <QRegularExpression>

#include <charconv>
#include <cmath>
#include <limits>

namespace pellorin {

namespace {

constexpr qint64 moneyPenceMax = std::numeric_limits<qint64>::max();
constexpr qint64 moneyPenceMin = std::numeric_limits<qint64>::min();

bool moneyIsDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// A number's digits with the position of its decimal point: the value is 0.digits x 10^point.
// `point` may lie far outside the digits (a large exponent); nothing is expanded.
struct MoneyDigits {
    bool negative = false;
    QString digits;
    // 128 bits, so that a 64-bit exponent plus the number of whole digits cannot overflow.
    __int128 point = 0;
};

// The signed exponent text as a 64-bit integer; one that does not fit counts as 0.
qint64 moneyExponent(QStringView text) {
    qint64 value = 0;
    const bool negative = text.startsWith(u'-');
    const qsizetype start = (text.startsWith(u'-') || text.startsWith(u'+')) ? 1 : 0;
    for (qsizetype i = start; i < text.size(); ++i) {
        const int digit = text[i].unicode() - u'0';
        // Tested before multiplying, so value * 10 + digit below stays within 64 bits.
        if (value > (moneyPenceMax - digit) / 10) {
            // -9223372036854775808 itself fits; everything past it does not.
            if (negative && i == text.size() - 1 && value == moneyPenceMax / 10 && digit == 8) {
                return moneyPenceMin;
            }
            return 0;
        }
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

// Splits cleaned text into sign, digits and point; none when it is not a plain or exponent number.
std::optional<MoneyDigits> moneySplit(const QString &text) {
    static const QRegularExpression plain(QStringLiteral("^([+-]?)([0-9]*)(?:\\.([0-9]*))?$"));
    static const QRegularExpression exponent(QStringLiteral("^([+-]?)([0-9]*)(?:\\.([0-9]*))?[eE]([+-]?[0-9]+)$"));
    MoneyDigits out;
    // The plain pattern has no place for an exponent, so that form is tried first. Both patterns
    // accept a number part without digits, such as "-", which leaves digits empty;
    // cvrPenceFromString reads that as 0.
    QRegularExpressionMatch match = exponent.match(text);
    qint64 shift = 0;
    if (match.hasMatch()) {
        shift = moneyExponent(match.capturedView(4));
    } else {
        match = plain.match(text);
        if (!match.hasMatch()) {
            return std::nullopt;
        }
    }
    out.negative = match.capturedView(1) == u"-";
    const QStringView whole = match.capturedView(2);
    out.digits = whole.toString() + match.capturedView(3).toString();
    // "1.5e3" gives digits "15" and point 3 + 1 = 4, which is 0.15 x 10^4 = 1500.
    out.point = __int128(shift) + whole.size();
    return out;
}

} // namespace

qint64 cvrPenceFromString(QStringView input) {
    QString text;
    text.reserve(input.size());
    // Currency signs, thousands commas and inner spaces are dropped here, so "£1,234.50" is read
    // as 1234.50.
    for (QChar c : input.trimmed()) {
        if (moneyIsDigit(c) || c == u'e' || c == u'E' || c == u'+' || c == u'-' || c == u'.') {
            text.append(c);
        }
    }
    if (text.isEmpty()) {
        return 0;
    }
    const std::optional<MoneyDigits> number = moneySplit(text);
    if (!number) {
        return 0;
    }
    const QString &digits = number->digits;
    const __int128 length = digits.size();
    // Leading zeros must not count towards the size test below, or a long run of them would make a
    // small amount look too large.
    qsizetype firstSignificant = 0;
    while (firstSignificant < digits.size() && digits[firstSignificant] == u'0') {
        ++firstSignificant;
    }
    if (firstSignificant == digits.size()) {
        return 0;
    }
    const __int128 point = number->point;
    // Positions outside the digits read as 0, which supplies both the zeros after a short fraction
    // and those a large exponent adds.
    auto digitAt = [&](__int128 index) -> int {
        return index >= 0 && index < length ? digits[qsizetype(index)].unicode() - u'0' : 0;
    };
    // Twenty significant whole-pound digits are already past every 64-bit pence amount.
    bool saturated = point - firstSignificant > 19;
    __int128 magnitude = 0;
    if (!saturated) {
        for (__int128 i = firstSignificant; i < point; ++i) {
            magnitude = magnitude * 10 + digitAt(i);
        }
        // Appends two pence digits and rounds on the third: "12.345" gives 12 * 100 + 34 + 1 =
        // 1235. The sign is applied afterwards, so halves round away from zero.
        magnitude = magnitude * 100 + digitAt(point) * 10 + digitAt(point + 1) + (digitAt(point + 2) >= 5 ? 1 : 0);
    }
    if (number->negative) {
        // The negative limit is one larger in size than the positive one, so each sign is checked
        // against its own.
        return saturated || magnitude > -__int128(moneyPenceMin) ? moneyPenceMin : qint64(-magnitude);
    }
    return saturated || magnitude > moneyPenceMax ? moneyPenceMax : qint64(magnitude);
}

qint64 cvrPence(double pounds) {
    char buffer[64];
    // Writes the shortest text that reads back as the same double, so 1.005 is rounded as "1.005"
    // and gives 101 pence, where multiplying by 100 would fall just below the half. Infinities and
    // NaN leave no digits after the filtering and give 0.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, pounds);
    return cvrPenceFromString(QString::fromLatin1(buffer, result.ptr - buffer));
}

qint64 cvrPence(qint64 pounds) { return cvrPenceFromString(QString::number(pounds)); }

qint64 cvrPence(const QJsonValue &pounds) {
    if (pounds.isString()) {
        return cvrPenceFromString(pounds.toString());
    }
    if (pounds.isDouble()) {
        // QJsonValue has a single number type; the CBOR form tells integers apart, and those skip
        // the conversion to double.
        const QCborValue kinded = QCborValue::fromJsonValue(pounds);
        return kinded.isInteger() ? cvrPence(kinded.toInteger()) : cvrPence(pounds.toDouble());
    }
    return 0;
}

// Answers pounds, preferring the pence value when it is usable. A pence number with a fraction is
// cut, not rounded: 1234.9 becomes 1234 and so 12.34. Pence that is missing, not finite, or text
// other than a whole number that fits 64 bits falls through to the pounds value.
double cvrMoneyFromJson(const QJsonValue &pounds, const QJsonValue &pence) {
    if (pence.isDouble()) {
        const QCborValue kinded = QCborValue::fromJsonValue(pence);
        if (kinded.isInteger()) {
            return double(kinded.toInteger()) / 100;
        }
        const double real = pence.toDouble();
        if (std::isfinite(real)) {
            const double whole = std::trunc(real);
            // As a double this literal is 2^63, one past the largest qint64. Values at or beyond
            // it are replaced by the limit, because casting them would be undefined.
            const double bound = 9223372036854775807.0;
            const qint64 cut = whole >= bound ? moneyPenceMax : whole <= -bound ? moneyPenceMin : qint64(whole);
            return double(cut) / 100;
        }
    } else if (pence.isString()) {
        static const QRegularExpression wholeNumber(QStringLiteral("^\\s*[+-]?[0-9]+\\s*$"));
        const QString text = pence.toString();
        if (wholeNumber.match(text).hasMatch()) {
            bool ok = false;
            const qint64 value = text.trimmed().toLongLong(&ok);
            if (ok) {
                return double(value) / 100;
            }
        }
    }
    return double(cvrPence(pounds)) / 100;
}

// Multiplies by a ratio in ten-thousandths, rounding halves away from zero and holding the result
// at the 64-bit limits. For 12345 at 2550 (25.5 percent): 2550 * 1 + (2550 * 2345 + 5000) / 10000
// = 2550 + 598 = 3148.
qint64 cvrMultiplyRatio(qint64 amount, qint64 ratio) {
    const bool negative = (amount < 0) != (ratio < 0) && amount != 0 && ratio != 0;
    // Widened before negating, since the smallest qint64 has no positive counterpart in 64 bits.
    const unsigned __int128 a = amount < 0 ? (unsigned __int128)(-(__int128)amount) : (unsigned __int128)amount;
    const unsigned __int128 r = ratio < 0 ? (unsigned __int128)(-(__int128)ratio) : (unsigned __int128)ratio;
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

namespace cvr {

std::optional<double> nullableNumber(const QJsonValue &value) {
    if (value.isNull() || value.isUndefined()) {
        return std::nullopt;
    }
    if (value.isDouble()) {
        return value.toDouble();
    }
    QString text;
    if (value.isString()) {
        const QString raw = value.toString();
        for (QChar c : raw) {
            if (moneyIsDigit(c) || c == u'.' || c == u'-') {
                text.append(c);
            }
        }
    }
    // Needs at least one digit and allows a minus only in front, so empty text, "." and "12-3"
    // give none. Booleans, arrays and objects arrive here with empty text and give none as well.
    static const QRegularExpression decimal(QStringLiteral("^-?(?:[0-9]+\\.?[0-9]*|\\.[0-9]+)$"));
    if (!decimal.match(text).hasMatch()) {
        return std::nullopt;
    }
    return text.toDouble();
}

double number(const QJsonValue &value, double fallback) { return nullableNumber(value).value_or(fallback); }

QString dateText(const QDate &date) {
    // Pads with zeros, as in 2024-03-05, so that the texts of four-digit years sort in date order.
    return QStringLiteral("%1-%2-%3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

} // namespace cvr

} // namespace pellorin
