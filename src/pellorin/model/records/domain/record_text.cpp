/*
 * Reads text, dates, ratings and journal entries out of loosely written record values. Date
 * reading has two paths that share a first ISO attempt and then part: dateOnlyFromText goes on to
 * dayFirst, siteDateFromValue to strictDayFirst, and these differ in the forms they accept and in
 * how they place a short year. The text helpers all rest on text(), so blank and absent count as
 * the same thing in each of them.
 */
#include "model/records/domain/record_text.h"

#include "core/values/en_gb_format.h"
#include "core/values/json_value_text.h"

#include <QRegularExpression>

namespace pellorin::records {

namespace {

// QDate accepts impossible parts and only marks the date invalid, so 31 February ends as nullopt
// here.
std::optional<QDate> validDate(int year, int month, int day) {
    const QDate date(year, month, day);
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

// A one- or two-digit year in the window from 80 years before to 20 years after today.
int windowedYear(int shortYear, const QDate &today) {
    // With today in 2026 the century is 2000: 46 gives 2046 and stays, while 47 gives 2047, past
    // the limit of 2046, and becomes 1947.
    const int century = (today.year() / 100) * 100;
    int year = century + shortYear;
    if (year > today.year() + 20) {
        year -= 100;
    }
    return year;
}

std::optional<QDate> strictDayFirst(const QString &text, const QDate &today) {
    static const QRegularExpression slashed(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d+)$"));
    static const QRegularExpression dotted(QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})\\.(\\d+)$"));
    static const QRegularExpression named(QStringLiteral("^(\\d{1,2}) ([A-Za-z]+) (\\d+)$"));
    if (const QRegularExpressionMatch match = slashed.match(text); match.hasMatch()) {
        const QString yearText = match.captured(3);
        // Digits decide, not value: with today in 2026, "5/1/47" is 1947 but "5/1/0047" is the
        // year 47. A year too long for an int reads as 0, which QDate does not have, so the result
        // is nullopt.
        const int year = yearText.size() <= 2 ? windowedYear(yearText.toInt(), today) : yearText.toInt();
        return validDate(year, match.captured(2).toInt(), match.captured(1).toInt());
    }
    if (const QRegularExpressionMatch match = dotted.match(text); match.hasMatch()) {
        return validDate(match.captured(3).toInt(), match.captured(2).toInt(), match.captured(1).toInt());
    }
    if (const QRegularExpressionMatch match = named.match(text); match.hasMatch()) {
        for (int month = 1; month <= 12; ++month) {
            // The name must equal shortMonthName's text to the letter, case included; otherwise
            // the loop runs out and nothing is read.
            if (shortMonthName(month) == match.captured(2)) {
                return validDate(match.captured(3).toInt(), month, match.captured(1).toInt());
            }
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> text(const std::optional<QString> &value) {
    if (!value) {
        return std::nullopt;
    }
    const QString trimmed = value->trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

std::optional<QString> fallback(const std::optional<QString> &value, const std::optional<QString> &fallback) {
    if (auto trimmed = text(value)) {
        return trimmed;
    }
    return fallback;
}

QString fallbackText(const std::optional<QString> &value, const QString &fallback) {
    return text(value).value_or(fallback);
}

bool hasText(const std::optional<QString> &value) { return text(value).has_value(); }

QString slug(const QString &value) {
    static const QRegularExpression separators(QStringLiteral("[^a-z0-9]+"));
    QString result = value.toLower();
    result.replace(separators, QStringLiteral("-"));
    // The replacement has left at most one dash at each end, so removing one character is enough:
    // "#12 / Block A" becomes "-12-block-a", then "12-block-a". A value of separators alone is a
    // single dash, which this check already empties.
    if (result.startsWith(QLatin1Char('-'))) {
        result.remove(0, 1);
    }
    if (result.endsWith(QLatin1Char('-'))) {
        result.chop(1);
    }
    return result.isEmpty() ? QStringLiteral("pellorin") : result;
}

QString recordTime(const Instant &at) {
    if (!at.isValid()) {
        return QString();
    }
    return formatDateTimePattern(at.toUtc().toLocalTime(), u"HH:mm");
}

namespace {

std::optional<QDate> dayFirst(const QString &value) {
    // Day and month may be written with one digit; the year form decides which pattern reads it.
    static const QRegularExpression slashLong(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4})$"));
    static const QRegularExpression slashShort(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{2})$"));
    static const QRegularExpression dotted(QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})$"));
    // The century is added to the captured year: 0 leaves four digits as they are, 2000 turns 26
    // into 2026 and 99 into 2099. There is no sliding window here, unlike windowedYear.
    const auto read = [&value](const QRegularExpression &pattern, int century) -> std::optional<QDate> {
        const QRegularExpressionMatch match = pattern.match(value);
        if (!match.hasMatch()) {
            return std::nullopt;
        }
        const QDate date(century + match.captured(3).toInt(), match.captured(2).toInt(), match.captured(1).toInt());
        return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
    };
    // The separator and the year's length let at most one pattern match, so the order of the three
    // attempts does not change the result, and an impossible day is not read again by a later one.
    if (auto date = read(slashLong, 0)) {
        return date;
    }
    if (auto date = read(slashShort, 2000)) {
        return date;
    }
    return read(dotted, 0);
}

} // namespace

std::optional<QDate> dateOnlyFromText(const QString &value) {
    const QString trimmed = value.trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    if (const std::optional<Instant> instant = Instant::parse(trimmed)) {
        return instant->calendarDate();
    }
    return dayFirst(trimmed);
}

std::optional<QDate> dateOnlyFromValue(const QCborValue &value) {
    if (value.isUndefined() || value.isNull()) {
        return std::nullopt;
    }
    if (value.isDateTime()) {
        // The day is taken in the zone the QDateTime itself carries, with no conversion to UTC or
        // local time.
        const QDateTime at = value.toDateTime();
        return at.isValid() ? std::optional<QDate>(at.date()) : std::nullopt;
    }
    return dateOnlyFromText(jsonValueText(value));
}

// Case and outer blanks do not count: " CRITICAL " gives "Red". Empty text gives "Amber".
QString normalisedRag(const QString &priority) {
    const QString lowered = priority.trimmed().toLower();
    if (lowered == QLatin1String("green")) {
        return QStringLiteral("Green");
    }
    if (lowered == QLatin1String("red") || lowered == QLatin1String("high") || lowered == QLatin1String("critical")) {
        return QStringLiteral("Red");
    }
    return QStringLiteral("Amber");
}

std::optional<QString> journalEntryText(const QCborMap &entry, const QString &key) {
    return text(jsonValueText(entry.value(key)));
}

std::optional<QCborMap> lastJournalEntry(const ProjectActionItem &record, const QString &type) {
    // Walking from the end makes the first hit the last entry. Position in the journal decides,
    // not any date inside the entries, and entries whose "type" is missing or not a string are
    // passed over.
    for (auto it = record.clientJournal.crbegin(); it != record.clientJournal.crend(); ++it) {
        const QCborValue entryType = it->value(QStringLiteral("type"));
        if (entryType.isString() && entryType.toString() == type) {
            return *it;
        }
    }
    return std::nullopt;
}

// today matters only for a slashed date with a one- or two-digit year.
std::optional<QDate> siteDateFromValue(const QCborValue &value, const QDate &today) {
    const QString written = jsonValueText(value).trimmed();
    if (written.isEmpty()) {
        return std::nullopt;
    }
    if (const std::optional<Instant> instant = Instant::parse(written)) {
        return instant->calendarDate();
    }
    return strictDayFirst(written, today);
}

} // namespace pellorin::records
