#pragma once

#include "core/errors/app_error.h"
#include "core/values/instant.h"
#include "model/programme/domain/programme_working_calendar.h"

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace pellorin {

// The moment a row's date was read from when its text said more than the day (a time of day or a
// zone), so that a copy of the row writes the date back in the form it was read in: a local time as
// written, a zoned one in UTC. None for a plain date, local midnight or a date set by code, all
// written as local midnight. A moment is written only while it falls on its date's day.
using ProgrammeDateReadFrom = std::optional<Instant>;
// That moment of a date text; none for a plain date, local midnight or unreadable text.
ProgrammeDateReadFrom programmeDateReadFrom(const QString &text);

// One dated bar of a split programme row.
struct ProgrammeTaskSegment {
    QDate startDate;
    QDate endDate;
    std::optional<QString> label;
    ProgrammeDateReadFrom startReadFrom = std::nullopt;
    ProgrammeDateReadFrom endReadFrom = std::nullopt;

    // None when either date is absent or unreadable.
    static std::optional<ProgrammeTaskSegment> fromJson(const QJsonObject &json);
    bool operator==(const ProgrammeTaskSegment &) const = default;
};

// A link to a predecessor. The type text ("finish_start", "start_start", "finish_finish",
// "start_finish") is kept as read.
struct ProgrammeTaskDependency {
    QString predecessorId;
    QString type = QStringLiteral("finish_start");
    int lagDays = 0;
    std::optional<int> predecessorSegmentIndex;
    std::optional<int> successorSegmentIndex;

    // None when "predecessor_id" is absent or empty.
    static std::optional<ProgrammeTaskDependency> fromJson(const QJsonObject &json);
    bool operator==(const ProgrammeTaskDependency &) const = default;
};

// The read-only record of one programme row as the rest of the app sees it outside the planner.
struct ProgrammeTask {
    QString id;
    QString projectId;
    std::optional<QString> workspaceId;
    QString taskName;
    QString taskType = QStringLiteral("task");
    // A stored planned percentage that overrides the calculated one.
    std::optional<int> plannedProgressPercentage;
    // Never read from a row; set by code that builds tasks from a programme state document. When
    // set, planned progress counts working days.
    std::optional<ProgrammeWorkingDayTest> workingCalendar;
    std::optional<QString> summarySection;
    std::optional<int> sectionOrder;
    std::optional<QString> trade;
    std::optional<QString> barColor;
    std::optional<QString> barPattern;
    std::optional<QDate> startDate;
    std::optional<QDate> endDate;
    std::optional<QDate> baselineStartDate;
    std::optional<QDate> baselineEndDate;
    ProgrammeDateReadFrom startReadFrom = std::nullopt;
    ProgrammeDateReadFrom endReadFrom = std::nullopt;
    ProgrammeDateReadFrom baselineStartReadFrom = std::nullopt;
    ProgrammeDateReadFrom baselineEndReadFrom = std::nullopt;
    QList<ProgrammeTaskSegment> segments;
    QStringList predecessorIds;
    QList<ProgrammeTaskDependency> dependencies;
    bool isCritical = false;
    int progressPercentage = 0; // actual percent complete
    QString status = QStringLiteral("not_started");
    std::optional<QString> notes;
    std::optional<Instant> createdAt;
    std::optional<Instant> updatedAt;

    // From a `programme_tasks` row or any map with its keys. Throws RowTypeError for a value of the
    // wrong type.
    static ProgrammeTask fromJson(const QJsonObject &json);

    bool isMilestone() const { return taskType.toLower() == QLatin1String("milestone"); }
    // The planned percentage at `asOf` (local time).
    int plannedProgressAsOf(const QDateTime &asOf) const;
    // Not finished and ending within seven days of `date` (overdue rows included).
    bool isDueSoon(const QDate &date) const;
    // Not finished and with a bar touching the week from `weekStart` to seven days later, both ends
    // included.
    bool isActiveThisWeek(const QDate &weekStart) const;
    // A copy with the actual percentage clamped to 0..100 and the status that follows from it.
    ProgrammeTask withProgressPercentage(int actual) const;

    // Equal when every field is. A working calendar is a rule, not a value: two tasks are equal
    // only when neither carries one or both do.
    bool operator==(const ProgrammeTask &other) const;
};

namespace detail {
// An integer value: a whole number; none for anything else.
std::optional<qint64> wholeNumber(const QJsonValue &value);
} // namespace detail

} // namespace pellorin
