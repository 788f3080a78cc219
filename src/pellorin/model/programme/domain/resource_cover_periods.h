#pragma once

#include <QDate>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace pellorin {

// Annual leave and site-manager cover are dated periods; both days of a period are included. Their
// JSON forms are what the local copies and the shared leave row hold.

// The calendar day a stored date text names by its own fields: "2026-06-01", "2026-06-01T00:00:00.000"
// and "2026-06-01T23:30:00+05:00" all give 1 June, whatever the zone. None when unreadable.
std::optional<QDate> coverCalendarDate(const QJsonValue &value);
// Local midnight without a zone, with milliseconds: "2026-06-01T00:00:00.000".
QString coverDateText(const QDate &date);

// One stretch of annual leave of a person in one resource role, with the person covering them.
struct ResourceLeavePeriod {
    QString roleKey; // "allocatedManager", "projectManager", "quantitySurveyor" or "siteManager"
    QString personName;
    QDate startDate;
    QDate endDate;
    std::optional<QString> coverPersonName; // never blank when set

    // None when the role key or person is blank or a date is missing or unreadable; the dates'
    // order is not checked.
    static std::optional<ResourceLeavePeriod> fromJson(const QJsonObject &json);
    QJsonObject toJson() const;

    bool covers(const QDate &date) const { return date >= startDate && date <= endDate; }
    bool overlaps(const QDate &from, const QDate &to) const { return !(startDate > to) && !(endDate < from); }
    // Day numbers 1..7 of the seven days from `weekStart` that fall within the leave.
    QList<int> weekdaysCovered(const QDate &weekStart) const;
};

// The manager running a project's site over a stretch of days.
struct SiteManagerCoverPeriod {
    QString managerName; // trimmed, not empty
    QDate startDate;
    QDate endDate;

    // None when the name is blank or a date is missing or unreadable.
    static std::optional<SiteManagerCoverPeriod> fromJson(const QJsonObject &json);
    QJsonObject toJson() const;

    bool covers(const QDate &date) const { return date >= startDate && date <= endDate; }
    bool overlaps(const QDate &from, const QDate &to) const { return !(startDate > to) && !(endDate < from); }
    bool operator==(const SiteManagerCoverPeriod &) const = default;
};

// Days of a project's site-manager cover that nobody holds.
struct SiteManagerCoverGap {
    QDate start;
    QDate end;
    bool operator==(const SiteManagerCoverGap &) const = default;
};

} // namespace pellorin
