/*
 * Reads leave and site-manager cover periods from JSON and writes them back, working in whole
 * days. Both readers share the same text and date helpers and give nothing when a required field
 * fails, so a period they return has its names and dates set. The writers store each day as a
 * midnight text without a zone, which the date reader turns back into the same day.
 */
#include "model/programme/domain/resource_cover_periods.h"

#include <QDateTime>
#include <QJsonValue>

namespace pellorin {

namespace {

// A value that is not a string reads as empty, so a number or null in a required name counts as
// missing.
QString trimmedText(const QJsonValue &value) { return value.isString() ? value.toString().trimmed() : QString(); }

} // namespace

std::optional<QDate> coverCalendarDate(const QJsonValue &value) {
    if (!value.isString()) {
        return std::nullopt;
    }
    const QString text = value.toString().trimmed();
    if (text.isEmpty()) {
        return std::nullopt;
    }
    // Text naming no real day, such as "2026-02-30", fails this reading and the date-time one
    // below, and gives none.
    const QDate plain = QDate::fromString(text, Qt::ISODate);
    if (plain.isValid()) {
        return plain;
    }
    // An offset or "Z" keeps the fields as written: date() is the day in the text's own zone.
    const QDateTime dateTime = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (dateTime.isValid()) {
        return dateTime.date();
    }
    return std::nullopt;
}

QString coverDateText(const QDate &date) {
    return date.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("T00:00:00.000");
}

std::optional<ResourceLeavePeriod> ResourceLeavePeriod::fromJson(const QJsonObject &json) {
    ResourceLeavePeriod period;
    period.roleKey = trimmedText(json.value(QLatin1String("roleKey")));
    period.personName = trimmedText(json.value(QLatin1String("personName")));
    const auto start = coverCalendarDate(json.value(QLatin1String("startDate")));
    const auto end = coverCalendarDate(json.value(QLatin1String("endDate")));
    // Both dates must be known to be set before they are dereferenced below.
    if (period.roleKey.isEmpty() || period.personName.isEmpty() || !start || !end) {
        return std::nullopt;
    }
    period.startDate = *start;
    period.endDate = *end;
    const QString cover = trimmedText(json.value(QLatin1String("coverPersonName")));
    // A blank name must stay unset: ResourceWeekLoad::leaveClash asks only whether a cover name is
    // present, so an empty one would pass as cover.
    if (!cover.isEmpty()) {
        period.coverPersonName = cover;
    }
    return period;
}

QJsonObject ResourceLeavePeriod::toJson() const {
    // Leave without cover writes a null under "coverPersonName" and keeps the key; fromJson reads
    // that null back as no cover.
    return QJsonObject{
        {QStringLiteral("roleKey"), roleKey},
        {QStringLiteral("personName"), personName},
        {QStringLiteral("startDate"), coverDateText(startDate)},
        {QStringLiteral("endDate"), coverDateText(endDate)},
        {QStringLiteral("coverPersonName"), coverPersonName ? QJsonValue(*coverPersonName) : QJsonValue()},
    };
}

QList<int> ResourceLeavePeriod::weekdaysCovered(const QDate &weekStart) const {
    QList<int> days;
    for (int day = 1; day <= 7; ++day) {
        // For a week from Monday 1 June 2026, leave from 3 to 5 June gives 3, 4 and 5. The numbers
        // are offsets from weekStart, so they match weekdays only when it is a Monday.
        if (covers(weekStart.addDays(day - 1))) {
            days.append(day);
        }
    }
    return days;
}

std::optional<SiteManagerCoverPeriod> SiteManagerCoverPeriod::fromJson(const QJsonObject &json) {
    const QString name = trimmedText(json.value(QLatin1String("managerName")));
    const auto start = coverCalendarDate(json.value(QLatin1String("startDate")));
    const auto end = coverCalendarDate(json.value(QLatin1String("endDate")));
    if (name.isEmpty() || !start || !end) {
        return std::nullopt;
    }
    return SiteManagerCoverPeriod{name, *start, *end};
}

QJsonObject SiteManagerCoverPeriod::toJson() const {
    return QJsonObject{
        {QStringLiteral("managerName"), managerName},
        {QStringLiteral("startDate"), coverDateText(startDate)},
        {QStringLiteral("endDate"), coverDateText(endDate)},
    };
}

} // namespace pellorin
