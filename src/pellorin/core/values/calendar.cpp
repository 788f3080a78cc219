/*
 * Converts date-only values between text, JSON and QDate, and does the month and week arithmetic
 * on them. Unreadable or invalid input gives none or an empty result, not an exception raised
 * here. Text that is not a plain valid day goes through Instant to find its calendar day.
 */
#include "core/values/calendar.h"

#include "core/values/instant.h"

namespace pellorin {

std::optional<QDate> parseDateOnly(const QString &text) {
    // The usual column shape, "yyyy-MM-dd", is its own calendar day: no time-zone lookup needed.
    if (text.size() == 10 && text.at(4) == u'-' && text.at(7) == u'-') {
        const QDate day = QDate::fromString(text, Qt::ISODate);
        if (day.isValid()) {
            return day;
        }
    }
    const auto instant = Instant::parse(text);
    if (!instant) {
        return std::nullopt;
    }
    return instant->calendarDate();
}

std::optional<QDate> dateOnlyFromJson(const QJsonValue &value) {
    if (value.isString()) {
        return parseDateOnly(value.toString());
    }
    if (value.isDouble()) {
        const double number = value.toDouble();
        // Only whole numbers survive the round trip through qint64: 20240605.5 comes back as
        // 20240605, differs, and gives none.
        if (number == double(qint64(number))) {
            return parseDateOnly(QString::number(qint64(number)));
        }
    }
    return std::nullopt;
}

QString dateOnlyText(const QDate &date) {
    if (!date.isValid()) {
        return {};
    }
    struct {
        int year = 0, month = 0, day = 0;
    } parts;
    date.getDate(&parts.year, &parts.month, &parts.day);
    if (parts.year >= 1 && parts.year <= 9999) {
        // Written by hand: large documents write and key tens of thousands of these.
        const char16_t text[10] = {char16_t(u'0' + parts.year / 1000),
                                   char16_t(u'0' + parts.year / 100 % 10),
                                   char16_t(u'0' + parts.year / 10 % 10),
                                   char16_t(u'0' + parts.year % 10),
                                   u'-',
                                   char16_t(u'0' + parts.month / 10),
                                   char16_t(u'0' + parts.month % 10),
                                   u'-',
                                   char16_t(u'0' + parts.day / 10),
                                   char16_t(u'0' + parts.day % 10)};
        // The length is passed because the array has no terminator; QString copies the characters.
        return QString(reinterpret_cast<const QChar *>(text), 10);
    }
    return QStringLiteral("%1-%2-%3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

qint64 calendarDaysBetween(const QDateTime &from, const QDateTime &to) { return dateOf(from).daysTo(dateOf(to)); }

QDate addMonthsOverflowing(const QDate &date, int months) {
    if (!date.isValid()) {
        return {};
    }
    // Months are counted from year 0: January 2024 less one month is 24288 - 1 = 24287, which
    // splits into year 2023 and month0 11, December.
    const qint64 total = qint64(date.year()) * 12 + (date.month() - 1) + months;
    qint64 year = total / 12;
    qint64 month0 = total % 12;
    // C++ division rounds towards zero, so a negative total leaves a negative remainder: -1
    // becomes month0 11 of the year before.
    if (month0 < 0) {
        month0 += 12;
        --year;
    }
    // Counting on from the 1st lets addDays carry surplus days into the next month.
    return QDate(int(year), int(month0) + 1, 1).addDays(date.day() - 1);
}

QDate addMonthsClamped(const QDate &date, int months) { return date.addMonths(months); }

// Monday is day 1 and Sunday day 7, so a Wednesday goes back two days and a Sunday six.
QDate startOfWeek(const QDate &date) { return date.addDays(1 - date.dayOfWeek()); }

} // namespace pellorin
