/*
 * Turns text and JSON numbers into bounded counts, giving an empty optional for anything else;
 * both text overloads share one template, and an object member passes the same check as a bare
 * JSON value.
 */
#include "counts.h"

#include <cmath>

namespace localbase {

namespace {
int codeOf(char c) { return static_cast<unsigned char>(c); }
int codeOf(QChar c) { return c.unicode(); }

template<typename Text>
std::optional<qint64> digitsWithin(const Text &text, qint64 bound) {
    // 18 digits never overflow a qint64, and every bound is smaller.
    if (text.isEmpty() || text.size() > 18) {
        return std::nullopt;
    }
    qint64 n = 0;
    for (const auto c : text) {
        // Signs and spaces give a negative value here, letters one above 9.
        const int digit = codeOf(c) - '0';
        if (digit < 0 || digit > 9) {
            return std::nullopt;
        }
        n = n * 10 + digit;
    }
    if (n > bound) {
        return std::nullopt;
    }
    return n;
}
} // namespace

std::optional<qint64> countFromText(QByteArrayView text, qint64 bound) { return digitsWithin(text, bound); }

std::optional<qint64> countFromText(QStringView text, qint64 bound) { return digitsWithin(text, bound); }

std::optional<qint64> countFromJson(const QJsonValue &value, qint64 bound) {
    if (!value.isDouble()) {
        return std::nullopt;
    }
    const double d = value.toDouble();
    // The negated test also refuses NaN, which fails every comparison; 2.5 is refused because
    // trunc gives 2.
    if (!(d >= 0 && d <= double(bound)) || std::trunc(d) != d) {
        return std::nullopt;
    }
    const qint64 n = value.toInteger(-1);
    if (n < 0 || n > bound) {
        return std::nullopt;
    }
    return n;
}

std::optional<qint64> countMember(const QJsonObject &object, QLatin1StringView key, qint64 absent, qint64 bound) {
    const auto it = object.constFind(key);
    // Only a missing member gets the default; one present as null is refused.
    if (it == object.constEnd()) {
        return absent;
    }
    return countFromJson(*it, bound);
}

} // namespace localbase
