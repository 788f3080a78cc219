/*
 * Turns loosely typed stored JSON values into dates, string lists and image bytes, and does small
 * calendar-day sums. JSON values first pass through storedValueText(), so the readers work on one
 * text form. A date is then tried as an Instant, and after that against strict day-first patterns.
 * Input that cannot be read gives none or an empty list.
 */
#include "features/site/domain/site_values.h"

#include "core/values/en_gb_format.h"
#include "core/values/instant.h"
#include "features/records/domain/project_action_item.h"

#include <QCborValue>
#include <QJsonArray>
#include <QRegularExpression>

namespace pellorin::site {

QDateTime mobileDateOnly(const QDateTime &value) { return QDateTime(value.date(), QTime(0, 0), Qt::LocalTime); }

// The date is taken as the value's own time zone shows it and then set on the local clock: 23:30
// UTC on the 4th ends on the 4th, whatever the local offset.
QDateTime mobileEndOfDay(const QDateTime &value) {
    return QDateTime(value.date(), QTime(23, 59, 59, 999), Qt::LocalTime);
}

bool sameDay(const QDateTime &a, const QDateTime &b) { return a.date() == b.date(); }

namespace {

QString storedValueText(const QJsonValue &value) {
    if (value.isNull() || value.isUndefined()) {
        return QString();
    }
    return actionrows::textOf(QCborValue::fromJsonValue(value));
}

std::optional<QDate> validDate(int year, int month, int day) {
    const QDate date(year, month, day);
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

// A one- or two-digit year in the window from 80 years before to 20 years after today.
int windowedYear(int shortYear, const QDate &today) {
    const int century = (today.year() / 100) * 100;
    int year = century + shortYear;
    // With today in 2024, "44" gives 2044 and is kept, while "45" gives 2045, which is past 2044,
    // and becomes 1945.
    if (year > today.year() + 20) {
        year -= 100;
    }
    return year;
}

// The first pattern that matches decides: "31/02/2024" is no real day and gives none. A year too
// long for an int is read as 0 by toInt(), which QDate rejects as well.
std::optional<QDate> strictDayFirst(const QString &text, const QDate &today) {
    static const QRegularExpression slashed(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d+)$"));
    static const QRegularExpression dotted(QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})\\.(\\d+)$"));
    static const QRegularExpression named(QStringLiteral("^(\\d{1,2}) ([A-Za-z]+) (\\d+)$"));
    if (const QRegularExpressionMatch match = slashed.match(text); match.hasMatch()) {
        const QString yearText = match.captured(3);
        const int year = yearText.size() <= 2 ? windowedYear(yearText.toInt(), today) : yearText.toInt();
        return validDate(year, match.captured(2).toInt(), match.captured(1).toInt());
    }
    if (const QRegularExpressionMatch match = dotted.match(text); match.hasMatch()) {
        return validDate(match.captured(3).toInt(), match.captured(2).toInt(), match.captured(1).toInt());
    }
    if (const QRegularExpressionMatch match = named.match(text); match.hasMatch()) {
        for (int month = 1; month <= 12; ++month) {
            if (shortMonthName(month) == match.captured(2)) {
                return validDate(match.captured(3).toInt(), month, match.captured(1).toInt());
            }
        }
    }
    return std::nullopt;
}

} // namespace

QStringList stringList(const QJsonValue &value) {
    QStringList result;
    if (!value.isArray()) {
        return result;
    }
    for (const QJsonValue &entry : value.toArray()) {
        const QString entryText = storedValueText(entry);
        // Trimming serves only this test; a kept entry retains its own spaces.
        if (!entryText.trimmed().isEmpty()) {
            result.append(entryText);
        }
    }
    return result;
}

std::optional<QDate> mobileDateFromValue(const QJsonValue &value, const QDate &today) {
    const QString written = storedValueText(value).trimmed();
    if (written.isEmpty()) {
        return std::nullopt;
    }
    // Instant goes first, so `today` matters only for text it cannot parse.
    if (const std::optional<Instant> instant = Instant::parse(written)) {
        return instant->calendarDate();
    }
    return strictDayFirst(written, today);
}

std::optional<QDate> mobileDateFromValue(const QDateTime &value) {
    if (!value.isValid()) {
        return std::nullopt;
    }
    return value.date();
}

std::optional<QByteArray> bytesFromImageSource(const QString &source) {
    // A data URL has its bytes after the first comma; a source without a comma is taken as bare
    // base64.
    const qsizetype comma = source.indexOf(QLatin1Char(','));
    const QString payload = comma < 0 ? source : source.mid(comma + 1);
    // Decoding stops at a stray character instead of skipping it. Empty text decodes successfully
    // to no bytes, hence the separate test for a blank payload.
    const auto decoded =
        QByteArray::fromBase64Encoding(payload.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || payload.trimmed().isEmpty()) {
        return std::nullopt;
    }
    return *decoded;
}

} // namespace pellorin::site
