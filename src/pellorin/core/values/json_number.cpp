/*
 * Turns JSON values into doubles or 64-bit integers under rules the caller picks. A JSON number is
 * used directly; a string goes through numberOfText, which has a branch for each text rule. For
 * whole numbers the result then passes wholeOfNumber, which applies the range limit and the
 * fraction rule, except that text under the two integer rules is parsed straight to 64 bits.
 * Failure travels as an empty optional, which the fallback overloads replace.
 */
#include "core/values/json_number.h"

#include "core/values/plain_numbers.h"
#include "core/values/row_reader.h"

#include <QString>

#include <cmath>
#include <limits>

namespace pellorin {

namespace {

// Money text without a minus sign reads in one pass: digits and one point among characters passed over.
const PlainAmountRule amountPassesOverRule{QLatin1StringView("-"), true};

std::optional<double> finiteNumberOrNone(double number) {
    return std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
}

std::optional<double> amountOfText(const QString &text) {
    if (const auto plain = plainAmount(text, amountPassesOverRule)) {
        return plain;
    }
    QString kept;
    kept.reserve(text.size());
    // Everything but digits, points and hyphens is dropped before the shape is judged, so here
    // "-£3.50" becomes "-3.50", and "1e3" becomes "13", not a thousand.
    for (const QChar c : text) {
        if ((c >= u'0' && c <= u'9') || c == u'.' || c == u'-') {
            kept.append(c);
        }
    }
    bool digits = false;
    bool point = false;
    // A leading minus is skipped, so a second one, or a second point, falls to the last branch and
    // gives none.
    for (qsizetype i = kept.startsWith(u'-') ? 1 : 0; i < kept.size(); ++i) {
        if (kept[i] == u'.' && !point) {
            point = true;
        } else if (kept[i] >= u'0' && kept[i] <= u'9') {
            digits = true;
        } else {
            return std::nullopt;
        }
    }
    // Catches text with nothing to read, such as "", "-" or ".".
    if (!digits) {
        return std::nullopt;
    }
    bool ok = false;
    const double number = kept.toDouble(&ok);
    return ok ? finiteNumberOrNone(number) : std::nullopt;
}

std::optional<double> numberOfText(const QString &text, NumberText rule) {
    bool ok = false;
    switch (rule) {
    case NumberText::refused: return std::nullopt;
    case NumberText::whole: {
        const qint64 whole = text.trimmed().toLongLong(&ok, 10);
        return ok ? std::optional<double>(double(whole)) : std::nullopt;
    }
    case NumberText::wholeOrHex: {
        const auto whole = rows::wholeNumberText(text);
        return whole ? std::optional<double>(double(*whole)) : std::nullopt;
    }
    case NumberText::plain: {
        const double number = text.trimmed().toDouble(&ok);
        return ok ? std::optional<double>(number) : std::nullopt;
    }
    case NumberText::finite: {
        const double number = text.trimmed().toDouble(&ok);
        return ok ? finiteNumberOrNone(number) : std::nullopt;
    }
    case NumberText::grouped: {
        // Commas go wherever they stand, with no check of the grouping: "1,2,3" reads as 123.
        const double number = QString(text).remove(u',').trimmed().toDouble(&ok);
        return ok ? finiteNumberOrNone(number) : std::nullopt;
    }
    case NumberText::amount: return amountOfText(text);
    }
    return std::nullopt;
}

std::optional<qint64> wholeOfNumber(double number, Fraction fraction) {
    // Past 9.2e18 a double no longer converts to a 64-bit integer.
    if (!std::isfinite(number) || std::abs(number) >= 9.2e18) {
        return std::nullopt;
    }
    // The range check above must come first, since converting a double outside the 64-bit range is
    // undefined.
    switch (fraction) {
    case Fraction::rounded: return std::llround(number);
    case Fraction::truncated: return qint64(std::trunc(number));
    case Fraction::refused: return std::trunc(number) == number ? std::optional<qint64>(qint64(number)) : std::nullopt;
    }
    return std::nullopt;
}

} // namespace

std::optional<double> jsonReal(const QJsonValue &value, NumberText text) {
    if (value.isDouble()) {
        return value.toDouble();
    }
    if (!value.isString()) {
        return std::nullopt;
    }
    return numberOfText(value.toString(), text);
}

double jsonReal(const QJsonValue &value, double fallback, NumberText text) {
    return jsonReal(value, text).value_or(fallback);
}

std::optional<qint64> jsonWhole(const QJsonValue &value, Fraction fraction, NumberText text) {
    if (value.isDouble()) {
        return wholeOfNumber(value.toDouble(), fraction);
    }
    if (!value.isString()) {
        return std::nullopt;
    }
    // Whole text reads as its digits, exactly past 2^53 where a double would round it.
    bool ok = false;
    // The two integer rules return before the fraction rule is looked at; their text cannot hold a
    // fraction.
    switch (text) {
    case NumberText::whole: {
        const qint64 whole = value.toString().trimmed().toLongLong(&ok, 10);
        return ok ? std::optional<qint64>(whole) : std::nullopt;
    }
    case NumberText::wholeOrHex: return rows::wholeNumberText(value.toString());
    default: break;
    }
    const auto real = numberOfText(value.toString(), text);
    // "2.9" under plain and truncated gives 2; "inf" is a number under plain, but wholeOfNumber
    // turns it into none.
    return real ? wholeOfNumber(*real, fraction) : std::nullopt;
}

qint64 jsonWhole(const QJsonValue &value, qint64 fallback, Fraction fraction, NumberText text) {
    return jsonWhole(value, fraction, text).value_or(fallback);
}

std::optional<int> intRange(std::optional<qint64> value) {
    // Compared as 64-bit values before narrowing, so nothing wraps; an empty value passes through,
    // so a jsonWhole result can be handed in directly.
    if (!value || *value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    return int(*value);
}

} // namespace pellorin
