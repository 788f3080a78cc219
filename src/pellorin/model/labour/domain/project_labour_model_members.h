#pragma once

// What the labour model's two readers share: the parsed reader (fromJson over a QJsonObject) and
// the text reader (fromJsonText) both collect a record's members and hand them to these builders,
// so the two read every member by the same rule. Internal to the labour model's domain.

#include "model/labour/domain/project_labour_model.h"

#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace pellorin::labourdetail {

// One member as read: a JSON string as its text, any other value as it is (undefined when the
// member is missing).
struct Member {
    std::optional<QString> text;
    QJsonValue value = QJsonValue(QJsonValue::Undefined);

    static Member of(const QJsonValue &value) { return {std::nullopt, value}; }
    static Member ofText(QString text) { return {std::move(text), QJsonValue(QJsonValue::Undefined)}; }
};

// A weekday of a "working_days" list, or none for an item that names none.
std::optional<int> workingDayOf(const Member &item);
// A planning week's day, or none.
std::optional<QDate> dateOf(const Member &item);
// The text of an "excluded_team_sheet_source_keys" item (empty for none).
QString sourceKeyOf(const Member &item);
// The model's own scalars: its text form, or none.
std::optional<QString> textFormOf(const Member &item);

// The weekdays a "working_days" list names, as a set: bit d for weekday d (1..7). The plan keeps
// each weekday once in ascending order, so the list's order and repeats do not count.
using LabourDaySet = unsigned;
inline LabourDaySet labourDaySetWith(LabourDaySet days, int day) { return days | (1u << day); }

// `workingDays` is none when the member is not a list, else the weekdays its items name.
LabourWeekPlan weekFrom(const Member &weekStart, const Member &quantity, std::optional<LabourDaySet> workingDays);
// The same with the week's day already read from its member (none: the member named no day).
LabourWeekPlan weekFrom(const std::optional<QDate> &weekStart, const Member &quantity,
                        std::optional<LabourDaySet> workingDays);
LabourRoleCosting costingFrom(const Member &hourlyRate, const Member &hoursPerDay, const Member &clientPaidValue);

struct EntryMembers {
    Member id, statementId, weekStart, tradeName, operativeName, hours, hourlyRate, sourceRoleId, isAgency, agencyName,
        notes, teamSheetSourceKey, quantity, hoursPerPerson;
};
LabourActualEntry entryFrom(const EntryMembers &members);
LabourForecastOverride overrideFrom(const EntryMembers &members);

// A role's id and name; its plans are filled by the reader.
LabourRolePlan roleFrom(const Member &id, const Member &name);

// The message of a list or map of the wrong shape.
QString formatMessage(const QString &key, const QString &shape);

} // namespace pellorin::labourdetail
