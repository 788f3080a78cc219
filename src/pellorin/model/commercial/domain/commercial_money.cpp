#include "model/commercial/domain/commercial_money.h"

#include "core/values/json_value_text.h"
#include "core/values/plain_numbers.h"

#include <QJsonArray>
#include <QTimeZone>
#include <QVarLengthArray>

namespace pellorin::commercial {

namespace {

std::optional<double> decimalOf(const QString &text) {
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

// Signs and operators send an amount to the general reading below, and so does anything outside
// ASCII (the general reading counts every kind of digit).
const PlainAmountRule moneyPlainAmount{QLatin1StringView("-+*/xX"), false};

// The digits, "." and "-" of a text.
QString numberCharacters(const QString &text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char('-')) {
            out.append(c);
        }
    }
    return out;
}

// A factor holds only digits and points. Plain ASCII decimals read the same either way, and
// reading them directly skips the locale machinery; anything else (".5", "5.", other digits)
// takes the general reading.
std::optional<double> factorValue(QStringView factor) {
    static constexpr PlainAmountRule digitsOnly{QLatin1StringView(""), false};
    if (const auto plain = plainAmount(factor, digitsOnly)) {
        return plain;
    }
    bool ok = false;
    const double value = factor.toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

// The value of a term: its factors multiplied or divided in order; none when a factor is no
// number; a division by zero makes the term (and so the text) worth 0 through `dividedByZero`.
std::optional<double> termValue(QStringView term, bool &dividedByZero) {
    double value = 1;
    QChar op;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= term.size(); ++i) {
        if (i < term.size() && term[i] != QLatin1Char('*') && term[i] != QLatin1Char('/')) {
            continue;
        }
        const auto factor = factorValue(term.mid(start, i - start));
        if (!factor) {
            return std::nullopt;
        }
        if (op == QLatin1Char('/')) {
            if (*factor == 0) {
                dividedByZero = true;
                return 0.0;
            }
            value /= *factor;
        } else {
            value *= *factor;
        }
        if (i < term.size()) {
            op = term[i];
        }
        start = i + 1;
    }
    return value;
}

} // namespace

std::optional<double> simpleExpression(const QString &text) {
    // Only digits and ". - + * /" are kept ("x", "X" and "×" as "*"), so neither blanks nor
    // the case of other letters matter. Amounts are read on every summary, so the kept
    // characters stay on the stack.
    QVarLengthArray<QChar, 64> kept;
    for (QChar c : text) {
        if (c == QChar(0x00D7) || c == QLatin1Char('x') || c == QLatin1Char('X')) {
            c = QLatin1Char('*');
        }
        if (c.isDigit() || c == u'.' || c == u'-' || c == u'+' || c == u'*' || c == u'/') {
            kept.append(c);
        }
    }
    const QStringView cleaned(kept.constData(), kept.size());
    bool operatorFound =
        cleaned.contains(QLatin1Char('*')) || cleaned.contains(QLatin1Char('/')) || cleaned.contains(QLatin1Char('+'));
    // A "-" with a number before it subtracts; only a leading one is a sign.
    for (qsizetype i = 1; !operatorFound && i < cleaned.size(); ++i) {
        operatorFound = cleaned[i] == QLatin1Char('-') && (cleaned[i - 1].isDigit() || cleaned[i - 1] == '.');
    }
    if (cleaned.isEmpty() || !operatorFound) {
        return std::nullopt;
    }
    double sum = 0;
    bool anyTerm = false;
    bool dividedByZero = false;
    qsizetype i = 0;
    while (i < cleaned.size()) {
        qsizetype end = i;
        if (cleaned[end] == QLatin1Char('+') || cleaned[end] == QLatin1Char('-')) {
            ++end;
        }
        while (end < cleaned.size() && cleaned[end] != QLatin1Char('+') && cleaned[end] != QLatin1Char('-')) {
            ++end;
        }
        // The kept characters hold no blanks, so a term needs no trimming.
        QStringView term = cleaned.mid(i, end - i);
        i = end;
        bool negative = false;
        if (term.startsWith(QLatin1Char('+'))) {
            term = term.mid(1);
        } else if (term.startsWith(QLatin1Char('-'))) {
            term = term.mid(1);
            negative = true;
        }
        if (term.isEmpty()) {
            continue;
        }
        const auto value = termValue(term, dividedByZero);
        if (!value) {
            return std::nullopt;
        }
        sum += negative ? -*value : *value;
        anyTerm = true;
    }
    if (!anyTerm) {
        return std::nullopt;
    }
    return dividedByZero ? 0.0 : sum;
}

namespace {

double moneyOfText(const QString &text) {
    // Blank amounts are common (a line with nothing omitted) and have no number in them.
    if (text.isEmpty()) {
        return 0;
    }
    if (const auto plain = plainAmount(text, moneyPlainAmount)) {
        return *plain;
    }
    if (const auto expression = simpleExpression(text)) {
        return *expression;
    }
    const QString digits = numberCharacters(text);
    if (digits.isEmpty() || digits == QLatin1String("-") || digits == QLatin1String(".")) {
        return 0;
    }
    return decimalOf(digits).value_or(0);
}

template<typename Value>
double moneyOf(const Value &value) {
    const QJsonValue::Type type = value.type();
    if (type == QJsonValue::Double) {
        return value.toDouble();
    }
    if (type == QJsonValue::Null || type == QJsonValue::Undefined) {
        return 0;
    }
    // A flag, list or map holds no amount.
    return moneyOfText(type == QJsonValue::String ? value.toString() : QString());
}

template<typename Value>
std::optional<double> numberOfValue(const Value &value) {
    const QJsonValue::Type type = value.type();
    if (type == QJsonValue::Null || type == QJsonValue::Undefined) {
        return std::nullopt;
    }
    if (type == QJsonValue::Double) {
        return value.toDouble();
    }
    // A flag, list or map holds no number.
    const QString text = type == QJsonValue::String ? value.toString() : QString();
    if (const auto plain = plainAmount(text, moneyPlainAmount)) {
        return plain;
    }
    const QString digits = numberCharacters(text);
    if (digits.isEmpty() || digits == QLatin1String("-") || digits == QLatin1String(".")) {
        return std::nullopt;
    }
    return decimalOf(digits);
}

template<typename Value>
QString statusOf(const Value &clientStatus, const Value &status) {
    const QString client = jsonScalarText(clientStatus).trimmed();
    if (!client.isEmpty()) {
        if (client == QLatin1String("Approved") || client == QLatin1String("Agreed")) {
            return QStringLiteral("Approved");
        }
        if (client == QLatin1String("Disputed") || client == QLatin1String("Rejected")) {
            return client;
        }
        if (client == QLatin1String("Needs clarification") || client == QLatin1String("Breakdown requested")) {
            return QStringLiteral("Client review");
        }
        return QStringLiteral("Pending");
    }
    const QJsonValue::Type type = status.type();
    return type == QJsonValue::Null || type == QJsonValue::Undefined ? QStringLiteral("Pending")
                                                                     : jsonScalarText(status).trimmed();
}

} // namespace

double moneyValue(const QJsonValue &value) { return moneyOf(value); }
double moneyValue(const rows::StoredValue &value) { return moneyOf(value); }

std::optional<double> optionalNumber(const QJsonValue &value) { return numberOfValue(value); }
std::optional<double> optionalNumber(const rows::StoredValue &value) { return numberOfValue(value); }

std::optional<QDateTime> entryDate(const QJsonValue &value) {
    const QString text = jsonScalarText(value).trimmed();
    if (text.isEmpty()) {
        return std::nullopt;
    }
    // A date alone reads as the start of that local day.
    const QDateTime isoTime = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (isoTime.isValid()) {
        return isoTime;
    }
    const QStringList parts = text.split(QLatin1Char('/'));
    if (parts.size() != 3) {
        return std::nullopt;
    }
    int numbers[3] = {};
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        numbers[i] = parts[i].trimmed().toInt(&ok);
        if (!ok) {
            return std::nullopt;
        }
    }
    const int year = numbers[2] <= 99 ? numbers[2] + 2000 : numbers[2];
    const QDate date = QDate(year, 1, 1).addMonths(numbers[1] - 1).addDays(numbers[0] - 1);
    return date.isValid() ? std::optional<QDateTime>(QDateTime(date, QTime(0, 0))) : std::nullopt;
}

QDateTime isoDateTime(const QString &text) {
    // "yyyy-MM-ddTHH:mm:ssZ" or "yyyy-MM-ddTHH:mm:ss.zzzZ"; anything else goes to the general parser.
    const qsizetype size = text.size();
    const bool plainForm = (size == 20 || (size == 24 && text[19] == QLatin1Char('.'))) &&
                           text[4] == QLatin1Char('-') && text[7] == QLatin1Char('-') && text[10] == QLatin1Char('T') &&
                           text[13] == QLatin1Char(':') && text[16] == QLatin1Char(':') &&
                           text[size - 1] == QLatin1Char('Z');
    if (plainForm) {
        const int year = decimalDigitsAt(text, 0, 4);
        const int month = decimalDigitsAt(text, 5, 2);
        const int day = decimalDigitsAt(text, 8, 2);
        const int hour = decimalDigitsAt(text, 11, 2);
        const int minute = decimalDigitsAt(text, 14, 2);
        const int second = decimalDigitsAt(text, 17, 2);
        const int millis = size == 24 ? decimalDigitsAt(text, 20, 3) : 0;
        if (year >= 0 && month >= 0 && day >= 0 && hour >= 0 && minute >= 0 && second >= 0 && millis >= 0) {
            const QDate date(year, month, day);
            const QTime time(hour, minute, second, millis);
            if (date.isValid() && time.isValid()) {
                return QDateTime(date, time, Qt::UTC);
            }
        }
    }
    return QDateTime::fromString(text, Qt::ISODateWithMs);
}

QString lineStatus(const QJsonObject &line) {
    return lineStatus(line.value(QLatin1String("client_status")), line.value(QLatin1String("status")));
}

QString lineStatus(const QJsonValue &clientStatus, const QJsonValue &status) { return statusOf(clientStatus, status); }
QString lineStatus(const rows::StoredValue &clientStatus, const rows::StoredValue &status) {
    return statusOf(clientStatus, status);
}

QList<QJsonObject> linesOf(const QJsonObject &document, const QString &key) {
    QList<QJsonObject> out;
    const QJsonArray items = document.value(key).toArray();
    for (const QJsonValueConstRef item : items) {
        if (item.isObject()) {
            out.append(item.toObject());
        }
    }
    return out;
}

} // namespace pellorin::commercial
