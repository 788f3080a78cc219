#include "model/programme/domain/team_sheet_assignment.h"

#include "core/values/canonical_json.h"
#include "model/programme/domain/programme_calendar_days.h"
#include "model/programme/domain/resource_cover_periods.h"

#include <QCborArray>
#include <QCborValue>
#include <QJsonArray>

#include <bit>
#include <cmath>

namespace pellorin {

namespace {

// The text of a JSON scalar as written: a whole number without a fraction; none for the rest.
QString sheetScalarText(const QJsonValue &value) {
    switch (value.type()) {
    case QJsonValue::String: return value.toString();
    case QJsonValue::Bool: return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        const double number = value.toDouble();
        if (std::isfinite(number) && number == std::trunc(number) && std::abs(number) < 1e15) {
            return QString::number(static_cast<qint64>(number));
        }
        return QString::number(number, 'g', 17);
    }
    default: return {};
    }
}

QString sheetTrimmed(const QJsonObject &json, QLatin1String key) { return sheetScalarText(json.value(key)).trimmed(); }

std::optional<QString> sheetOptionalText(const QJsonObject &json, QLatin1String key) {
    const QString text = sheetTrimmed(json, key);
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// Elements that read as a whole number from 1 to 7; the rest are ignored.
TeamSheetDaySet sheetDaysFrom(const QJsonArray &array) {
    TeamSheetDaySet days;
    for (const QJsonValue &element : array) {
        bool ok = false;
        const int day = sheetScalarText(element).trimmed().toInt(&ok);
        if (ok) {
            days.insert(day);
        }
    }
    return days;
}

QCborArray sheetDaysJson(const TeamSheetDaySet &days) {
    QCborArray array;
    for (int day : days) {
        array.append(day);
    }
    return array;
}

QCborValue sheetOptionalJson(const std::optional<QString> &value) {
    return value ? QCborValue(*value) : QCborValue(QCborValue::Null);
}

template<typename Record>
QString sheetListText(const QList<Record> &records) {
    QCborArray array;
    for (const Record &record : records) {
        array.append(record.toJson());
    }
    return QString::fromUtf8(kindedJsonText(array));
}

} // namespace

TeamSheetDaySet TeamSheetDaySet::fromList(const QList<int> &days) {
    TeamSheetDaySet set;
    for (int day : days) {
        set.insert(day);
    }
    return set;
}

int TeamSheetDaySet::size() const { return std::popcount(static_cast<unsigned>(m_bits)); }

QList<int> TeamSheetDaySet::toList() const {
    QList<int> list;
    for (int day : *this) {
        list.append(day);
    }
    return list;
}

std::optional<TeamSheetAssignment> TeamSheetAssignment::fromJson(const QJsonObject &json) {
    const std::optional<QDate> weekStart = coverCalendarDate(QJsonValue(sheetScalarText(json.value("weekStart"))));
    if (!weekStart) {
        return std::nullopt;
    }
    TeamSheetAssignment row;
    row.weekStart = *weekStart;
    row.projectId = sheetTrimmed(json, QLatin1String("projectId"));
    row.operativeId = sheetTrimmed(json, QLatin1String("operativeId"));
    row.operativeName = sheetTrimmed(json, QLatin1String("operativeName"));
    if (row.projectId.isEmpty() || row.operativeId.isEmpty() || row.operativeName.isEmpty()) {
        return std::nullopt;
    }
    row.jobDescription = sheetTrimmed(json, QLatin1String("jobDescription"));
    if (row.jobDescription.isEmpty()) {
        row.jobDescription = QString::fromLatin1(teamsheet::defaultJobDescription);
    }
    const QJsonValue days = json.value(QLatin1String("days"));
    if (!days.isArray()) {
        return std::nullopt;
    }
    row.days = sheetDaysFrom(days.toArray());
    row.comments = sheetTrimmed(json, QLatin1String("comments"));
    if (row.days.isEmpty() && !isSiteManagerSchedule(row) && row.comments.isEmpty()) {
        return std::nullopt;
    }
    const QString shift = sheetScalarText(json.value(QLatin1String("shift")));
    const QJsonValue nightDays = json.value(QLatin1String("nightDays"));
    if (nightDays.isArray()) {
        row.nightDays = sheetDaysFrom(nightDays.toArray()).intersected(row.days);
    } else if (shift == QLatin1String("night")) {
        row.nightDays = row.days;
    }
    if (shift == QLatin1String("night") || shift == QLatin1String("training") || shift == QLatin1String("sickLeave")) {
        row.shift = shift;
    }
    row.workingHours = sheetTrimmed(json, QLatin1String("workingHours"));
    return row;
}

QCborMap TeamSheetAssignment::toJson() const {
    QCborMap map;
    map.insert(QStringLiteral("weekStart"), teamSheetWeekKey(weekStart));
    map.insert(QStringLiteral("projectId"), projectId);
    map.insert(QStringLiteral("operativeId"), operativeId);
    map.insert(QStringLiteral("operativeName"), operativeName);
    map.insert(QStringLiteral("jobDescription"), jobDescription);
    map.insert(QStringLiteral("days"), sheetDaysJson(days));
    map.insert(QStringLiteral("shift"), shift);
    map.insert(QStringLiteral("nightDays"), sheetDaysJson(nightDays.intersected(days)));
    map.insert(QStringLiteral("workingHours"), workingHours.trimmed());
    map.insert(QStringLiteral("comments"), comments.trimmed());
    return map;
}

TeamSheetAssignment TeamSheetAssignment::changed(const Changes &changes) const {
    TeamSheetAssignment row = *this;
    if (changes.days) {
        row.days = *changes.days;
    }
    if (changes.shift) {
        row.shift = *changes.shift;
    }
    if (changes.nightDays) {
        row.nightDays = *changes.nightDays;
    }
    if (changes.workingHours) {
        row.workingHours = *changes.workingHours;
    }
    if (changes.comments) {
        row.comments = *changes.comments;
    }
    return row;
}

std::optional<TeamSheetOperative> TeamSheetOperative::fromJson(const QJsonObject &json) {
    TeamSheetOperative person;
    person.id = sheetTrimmed(json, QLatin1String("id"));
    person.name = sheetTrimmed(json, QLatin1String("name"));
    person.jobDescription = sheetTrimmed(json, QLatin1String("jobDescription"));
    if (person.id.isEmpty() || person.name.isEmpty() || person.jobDescription.isEmpty()) {
        return std::nullopt;
    }
    person.homeLocation = sheetTrimmed(json, QLatin1String("homeLocation"));
    const QString type = sheetTrimmed(json, QLatin1String("resourceType"));
    if (type == QLatin1String("site_manager") || type == QLatin1String("agency_labour")) {
        person.resourceType = type;
    }
    person.contactPhone = sheetOptionalText(json, QLatin1String("contactPhone"));
    person.contactEmail = sheetOptionalText(json, QLatin1String("contactEmail"));
    person.agencyName = sheetOptionalText(json, QLatin1String("agencyName"));
    person.agencyContactName = sheetOptionalText(json, QLatin1String("agencyContactName"));
    person.agencyPhone = sheetOptionalText(json, QLatin1String("agencyPhone"));
    person.agencyEmail = sheetOptionalText(json, QLatin1String("agencyEmail"));
    return person;
}

QCborMap TeamSheetOperative::toJson() const {
    QCborMap map;
    map.insert(QStringLiteral("id"), id);
    map.insert(QStringLiteral("name"), name);
    map.insert(QStringLiteral("jobDescription"), jobDescription);
    map.insert(QStringLiteral("homeLocation"), homeLocation);
    map.insert(QStringLiteral("resourceType"), resourceType);
    map.insert(QStringLiteral("contactPhone"), sheetOptionalJson(contactPhone));
    map.insert(QStringLiteral("contactEmail"), sheetOptionalJson(contactEmail));
    map.insert(QStringLiteral("agencyName"), sheetOptionalJson(agencyName));
    map.insert(QStringLiteral("agencyContactName"), sheetOptionalJson(agencyContactName));
    map.insert(QStringLiteral("agencyPhone"), sheetOptionalJson(agencyPhone));
    map.insert(QStringLiteral("agencyEmail"), sheetOptionalJson(agencyEmail));
    return map;
}

TeamSheetHoursSettings TeamSheetHoursSettings::fromJson(const QJsonObject &json) {
    TeamSheetHoursSettings hours;
    const QString day = sheetTrimmed(json, QLatin1String("dayHours"));
    const QString night = sheetTrimmed(json, QLatin1String("nightHours"));
    if (!day.isEmpty()) {
        hours.dayHours = day;
    }
    if (!night.isEmpty()) {
        hours.nightHours = night;
    }
    return hours;
}

QCborMap TeamSheetHoursSettings::toJson() const {
    QCborMap map;
    map.insert(QStringLiteral("dayHours"), dayHours);
    map.insert(QStringLiteral("nightHours"), nightHours);
    return map;
}

QList<TeamSheetAssignment> teamSheetAssignmentsFromJson(const QJsonValue &value) {
    QList<TeamSheetAssignment> rows;
    for (const QJsonValue &element : value.toArray()) {
        if (element.isObject()) {
            if (auto row = TeamSheetAssignment::fromJson(element.toObject())) {
                rows.append(std::move(*row));
            }
        }
    }
    return rows;
}

QList<TeamSheetOperative> teamSheetOperativesFromJson(const QJsonValue &value) {
    QList<TeamSheetOperative> people;
    for (const QJsonValue &element : value.toArray()) {
        if (element.isObject()) {
            if (auto person = TeamSheetOperative::fromJson(element.toObject())) {
                people.append(std::move(*person));
            }
        }
    }
    return people;
}

QString teamSheetAssignmentsJsonText(const QList<TeamSheetAssignment> &assignments) {
    return sheetListText(assignments);
}

QString teamSheetOperativesJsonText(const QList<TeamSheetOperative> &operatives) { return sheetListText(operatives); }

QString teamSheetHoursJsonText(const TeamSheetHoursSettings &hours) {
    return QString::fromUtf8(kindedJsonText(hours.toJson()));
}

QString teamSheetWeekKey(const QDate &date) {
    if (!date.isValid()) {
        return {};
    }
    return QString::asprintf("%04d-%02d-%02d", date.year(), date.month(), date.day());
}

QString siteManagerScheduleId(const QString &projectId, const QString &managerName) {
    const QString name = managerName.trimmed().toLower();
    QString slug;
    slug.reserve(name.size());
    bool inRun = false;
    for (const QChar c : name) {
        const bool kept =
            (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
        if (kept) {
            slug.append(c);
            inRun = false;
        } else if (!inRun) {
            slug.append(QLatin1Char('-'));
            inRun = true;
        }
    }
    return QLatin1String(teamsheet::siteManagerSchedulePrefix) + projectId + QLatin1Char(':') + slug;
}

bool isSiteManagerSchedule(const TeamSheetAssignment &assignment) {
    return assignment.operativeId.startsWith(QLatin1String(teamsheet::siteManagerSchedulePrefix));
}

namespace teamsheet::detail {

QDate mondayOf(const QDate &date) {
    if (!date.isValid()) {
        return {};
    }
    return addProgrammeCalendarDays(date, -(date.dayOfWeek() - 1));
}

} // namespace teamsheet::detail

} // namespace pellorin
