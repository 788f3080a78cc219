/*
 * Builds a ProgrammeTask from a JSON row and works out its progress, its status and whether its
 * dates fall in a given window. ProgrammeTask::fromJson passes the keys through small readers that
 * mostly take a missing key and null alike; a value of the wrong JSON type throws RowTypeError,
 * whereas an unreadable date just comes out empty. Segments and dependencies are built by their
 * own fromJson, and those lacking a needed part are left out of the task. The methods further down
 * leave the task as it is: they compute from its fields or return a changed copy.
 */
#include "model/programme/domain/programme_task.h"

#include "core/values/calendar.h"
#include "core/values/lowered_text.h"
#include "core/values/row_reader.h"
#include "model/programme/domain/programme_calendar_days.h"
#include "model/programme/domain/programme_progress.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cmath>

namespace pellorin {

namespace detail {

// JSON numbers arrive as doubles, so 40.0 counts as whole and 40.5 does not; text of a number is
// refused. The limit of 9.0e15 lies just below 2^53, up to which a double holds every whole number
// exactly, so the cast loses nothing.
std::optional<qint64> wholeNumber(const QJsonValue &value) {
    if (!value.isDouble()) {
        return std::nullopt;
    }
    const double number = value.toDouble();
    if (!std::isfinite(number) || number != std::trunc(number) || std::abs(number) > 9.0e15) {
        return std::nullopt;
    }
    return static_cast<qint64>(number);
}

} // namespace detail

namespace {

bool absentValue(const QJsonValue &value) { return value.isUndefined() || value.isNull(); }

// Has to stay [[noreturn]] and really throw: the readers below go on after the call as if the
// value had the right type, and optionalInteger would otherwise dereference an empty optional.
[[noreturn]] void wrongTaskType(const QString &key, const char *expected) {
    throw RowTypeError(QStringLiteral("Programme task field \"%1\" must be %2.").arg(key, expected));
}

// Missing and null are errors here, unlike in optionalText, because neither is a string. Empty
// text is accepted.
QString requiredText(const QJsonObject &json, const QString &key) {
    const QJsonValue value = json.value(key);
    if (!value.isString()) {
        wrongTaskType(key, "text");
    }
    return value.toString();
}

std::optional<QString> optionalText(const QJsonObject &json, const QString &key) {
    const QJsonValue value = json.value(key);
    if (absentValue(value)) {
        return std::nullopt;
    }
    if (!value.isString()) {
        wrongTaskType(key, "text");
    }
    return value.toString();
}

std::optional<int> optionalInteger(const QJsonObject &json, const QString &key) {
    const QJsonValue value = json.value(key);
    if (absentValue(value)) {
        return std::nullopt;
    }
    const auto number = detail::wholeNumber(value);
    // The range is tested on the 64-bit number before it is narrowed, so 3000000000 is reported as
    // a wrong type and not wrapped into some other int.
    if (!number || *number < INT_MIN || *number > INT_MAX) {
        wrongTaskType(key, "an integer");
    }
    return static_cast<int>(*number);
}

// None means missing or null, which fromJson treats as an empty list; a value of another type,
// even a lone map, throws.
std::optional<QJsonArray> optionalList(const QJsonObject &json, const QString &key) {
    const QJsonValue value = json.value(key);
    if (absentValue(value)) {
        return std::nullopt;
    }
    if (!value.isArray()) {
        wrongTaskType(key, "a list");
    }
    return value.toArray();
}

// The value goes through its text form and no type error is raised, so one bad date leaves that
// date empty and the rest of the task still loads.
std::optional<QDate> taskDate(const QJsonValue &value) {
    const auto text = rows::textForm(value);
    if (!text || value.isNull()) {
        return std::nullopt;
    }
    return parseDateOnly(*text);
}

// The moment a date's text names beyond the day that taskDate reads from it.
ProgrammeDateReadFrom taskDateReadFrom(const QJsonValue &value) {
    const auto text = rows::textForm(value);
    // Tests the same conditions as taskDate, so a moment is kept just for a value that also gives
    // a day.
    if (!text || value.isNull() || !parseDateOnly(*text)) {
        return std::nullopt;
    }
    return programmeDateReadFrom(*text);
}

// Text that Instant::parse can't read gives none and no error, and so does a value without a text
// form, which is parsed as empty text.
std::optional<Instant> taskInstant(const QJsonValue &value) {
    if (absentValue(value)) {
        return std::nullopt;
    }
    return Instant::parse(rows::textForm(value).value_or(QString()));
}

// Looser on fractions than optionalInteger but equally firm on type: 1.9 gives 1, while the text
// "1" throws.
std::optional<int> truncatedIndex(const QJsonObject &json, const QString &key) {
    const QJsonValue value = json.value(key);
    if (absentValue(value)) {
        return std::nullopt;
    }
    if (!value.isDouble()) {
        wrongTaskType(key, "a number");
    }
    return static_cast<int>(std::trunc(value.toDouble()));
}

} // namespace

// Keeps a moment when the text says more than its day. "2024-03-01" and "2024-03-01T00:00:00" give
// none, as midnight without a zone adds nothing; "2024-03-01T08:30:00" is kept for its time and
// "2024-03-01T00:00:00Z" for its zone.
ProgrammeDateReadFrom programmeDateReadFrom(const QString &text) {
    const std::optional<Instant> read = Instant::parse(text);
    if (!read || (!read->hadZone() && read->toDateTime().time() == QTime(0, 0))) {
        return std::nullopt;
    }
    return read;
}

std::optional<ProgrammeTaskSegment> ProgrammeTaskSegment::fromJson(const QJsonObject &json) {
    // Read before the dates are judged, so a label that is not text throws even for a segment that
    // would be left out for want of a date.
    const auto label = optionalText(json, QStringLiteral("label"));
    const QJsonValue startText = json.value(QStringLiteral("start_date"));
    const QJsonValue endText = json.value(QStringLiteral("end_date"));
    const auto start = taskDate(startText);
    const auto end = taskDate(endText);
    if (!start || !end) {
        return std::nullopt;
    }
    return ProgrammeTaskSegment{*start, *end, label, taskDateReadFrom(startText), taskDateReadFrom(endText)};
}

std::optional<ProgrammeTaskDependency> ProgrammeTaskDependency::fromJson(const QJsonObject &json) {
    ProgrammeTaskDependency dependency;
    // The lag and both segment indexes are read before the predecessor is checked, so a wrong type
    // in them throws and fails the whole task, even on a link that has no predecessor and would be
    // dropped.
    dependency.lagDays = optionalInteger(json, QStringLiteral("lag_days")).value_or(0);
    dependency.predecessorSegmentIndex = truncatedIndex(json, QStringLiteral("predecessor_segment_index"));
    dependency.successorSegmentIndex = truncatedIndex(json, QStringLiteral("successor_segment_index"));
    const auto type = rows::textForm(json.value(QStringLiteral("type")));
    // Without a type the link keeps the default that ProgrammeTaskDependency starts with.
    if (type) {
        dependency.type = *type;
    }
    const auto predecessor = rows::textForm(json.value(QStringLiteral("predecessor_id")));
    // A link is of no use without the task it points to, so a missing or empty id drops it. Other
    // values are taken by their text form, which lets an id stored as a number through.
    if (!predecessor || predecessor->isEmpty()) {
        return std::nullopt;
    }
    dependency.predecessorId = *predecessor;
    return dependency;
}

// The id, project id and task name must be text or the whole row is refused; the remaining keys
// may be missing or null. Throwing partway leaves nothing half built for the caller, since the
// task is a local value.
ProgrammeTask ProgrammeTask::fromJson(const QJsonObject &json) {
    ProgrammeTask task;
    task.id = requiredText(json, QStringLiteral("id"));
    task.projectId = requiredText(json, QStringLiteral("project_id"));
    task.workspaceId = optionalText(json, QStringLiteral("workspace_id"));
    task.taskName = requiredText(json, QStringLiteral("task_name"));
    task.taskType = optionalText(json, QStringLiteral("task_type")).value_or(QStringLiteral("task"));
    task.plannedProgressPercentage = optionalInteger(json, QStringLiteral("planned_progress_percentage"));
    task.summarySection = optionalText(json, QStringLiteral("summary_section"));
    task.sectionOrder = optionalInteger(json, QStringLiteral("section_order"));
    task.trade = optionalText(json, QStringLiteral("trade"));
    task.barColor = optionalText(json, QStringLiteral("bar_color"));
    task.barPattern = optionalText(json, QStringLiteral("bar_pattern"));
    task.startDate = taskDate(json.value(QStringLiteral("start_date")));
    task.endDate = taskDate(json.value(QStringLiteral("end_date")));
    task.baselineStartDate = taskDate(json.value(QStringLiteral("baseline_start_date")));
    task.baselineEndDate = taskDate(json.value(QStringLiteral("baseline_end_date")));
    // The same four keys are read a second time for the moment behind the day. Day and moment must
    // come from the same key, or a date would be paired with the time of another.
    task.startReadFrom = taskDateReadFrom(json.value(QStringLiteral("start_date")));
    task.endReadFrom = taskDateReadFrom(json.value(QStringLiteral("end_date")));
    task.baselineStartReadFrom = taskDateReadFrom(json.value(QStringLiteral("baseline_start_date")));
    task.baselineEndReadFrom = taskDateReadFrom(json.value(QStringLiteral("baseline_end_date")));
    // Entries that are not maps and segments without two readable dates are skipped, so the list
    // may be shorter than the stored one and a place in it may differ from the place in the JSON.
    for (const auto entries = optionalList(json, QStringLiteral("segments")).value_or(QJsonArray());
         const QJsonValue &entry : entries) {
        if (entry.isObject()) {
            if (auto segment = ProgrammeTaskSegment::fromJson(entry.toObject())) {
                task.segments << *segment;
            }
        }
    }
    for (const auto entries = optionalList(json, QStringLiteral("predecessor_ids")).value_or(QJsonArray());
         const QJsonValue &entry : entries) {
        // Nothing is skipped here: an entry without a text form becomes empty text, so the ids
        // keep the count and order of the stored list.
        task.predecessorIds << rows::textForm(entry).value_or(QString());
    }
    for (const auto entries = optionalList(json, QStringLiteral("dependencies")).value_or(QJsonArray());
         const QJsonValue &entry : entries) {
        if (entry.isObject()) {
            if (auto dependency = ProgrammeTaskDependency::fromJson(entry.toObject())) {
                task.dependencies << *dependency;
            }
        }
    }
    const QJsonValue critical = json.value(QStringLiteral("is_critical"));
    // Has to come before toBool, which would quietly read the text "true" or the number 1 as
    // false.
    if (!absentValue(critical) && !critical.isBool()) {
        wrongTaskType(QStringLiteral("is_critical"), "a boolean");
    }
    task.isCritical = critical.toBool(false);
    task.progressPercentage = optionalInteger(json, QStringLiteral("progress_percentage")).value_or(0);
    task.status = optionalText(json, QStringLiteral("status")).value_or(QStringLiteral("not_started"));
    task.notes = optionalText(json, QStringLiteral("notes"));
    task.createdAt = taskInstant(json.value(QStringLiteral("created_at")));
    task.updatedAt = taskInstant(json.value(QStringLiteral("updated_at")));
    return task;
}

// Three sources are tried in order: the stored percentage, which is returned as it is; then the
// working calendar, if the task carries one; then plain calendar days between the dates. The last
// two can give different figures for the same dates, so whether a calendar was attached matters to
// the result.
int ProgrammeTask::plannedProgressAsOf(const QDateTime &asOf) const {
    if (plannedProgressPercentage) {
        return *plannedProgressPercentage;
    }
    if (workingCalendar) {
        // The calendar path takes the date of asOf and drops its time of day, unlike the path
        // below. Segments go along as bare date ranges, and missing task dates are passed on
        // unchecked for the calculation to deal with.
        QList<ProgrammeDateRange> ranges;
        for (const ProgrammeTaskSegment &segment : segments) {
            ranges << ProgrammeDateRange{segment.startDate, segment.endDate};
        }
        // isMilestone's test without its lowered copy: this runs for every row of every progress figure.
        const bool milestone = loweredEquals(taskType, QLatin1StringView("milestone"));
        return calculateProgrammePlannedProgress(asOf.date(), startDate, endDate, ranges, milestone, *workingCalendar);
    }
    if (!startDate || !endDate) {
        return 0;
    }
    // The stored dates are local midnights; the comparison keeps the as-of time of day.
    if (asOf < startDate->startOfDay()) {
        return 0;
    }
    // The end is compared at the midnight that opens the end day, so 09:00 on that day already
    // gives 100. Beyond this point asOf lies between the two midnights, both included.
    if (asOf > endDate->startOfDay()) {
        return 100;
    }
    const QDate day = asOf.date();
    if (!segments.isEmpty()) {
        // Progress is counted over the bars alone, so the gaps between them add nothing. Take two
        // bars spanning 5 days each and a day in the gap: total is 10, the first bar adds 5, the
        // second has not begun and adds none, which gives 50.
        qint64 total = 0;
        qint64 elapsed = 0;
        for (const ProgrammeTaskSegment &segment : segments) {
            total += programmeCalendarDaySpan(segment.startDate, segment.endDate);
            if (segment.startDate.startOfDay() <= asOf) {
                // Capping at the bar's end stops a finished bar from counting days after it; the
                // start test above keeps a later bar from adding a span that runs backwards.
                elapsed += programmeCalendarDaySpan(segment.startDate, std::min(day, segment.endDate));
            }
        }
        // A total of zero or less can't be divided by, so bars without length count as done.
        return total > 0 ? roundedPercentage(double(elapsed) / double(total) * 100.0) : 100;
    }
    const qint64 total = programmeCalendarDaySpan(*startDate, *endDate);
    // Guards the division below in the same way: a task with no span between its dates reads as
    // 100.
    if (total <= 0) {
        return 100;
    }
    return roundedPercentage(double(programmeCalendarDaySpan(*startDate, day)) / double(total) * 100.0);
}

bool ProgrammeTask::isDueSoon(const QDate &date) const {
    if (!endDate || progressPercentage >= 100) {
        return false;
    }
    // There is no lower bound, so an unfinished task whose end has already passed counts as due
    // soon as well.
    return *endDate <= addProgrammeCalendarDays(date, 7);
}

bool ProgrammeTask::isActiveThisWeek(const QDate &weekStart) const {
    if (!startDate || !endDate || progressPercentage >= 100) {
        return false;
    }
    const QDate weekEnd = addProgrammeCalendarDays(weekStart, 7);
    // An overlap test with both ends included: the task need not start or end within the window,
    // so one running from a month before to a month after it is active too.
    return *endDate >= weekStart && *startDate <= weekEnd;
}

// Out-of-range input is clamped, so 130 is stored as 100 and -5 as 0. The status follows from the
// stored planned percentage: with 40 planned, 30 gives "behind", 40 "on_track" and 55 "ahead".
// Without one, a value under 100 leaves the status as it was.
ProgrammeTask ProgrammeTask::withProgressPercentage(int actual) const {
    ProgrammeTask copy = *this;
    copy.progressPercentage = std::clamp(actual, 0, 100);
    // Tested before the plan, so a finished task reads "complete" even when 100 was also the
    // planned figure.
    if (copy.progressPercentage == 100) {
        copy.status = QStringLiteral("complete");
    } else if (plannedProgressPercentage) {
        if (copy.progressPercentage < *plannedProgressPercentage) {
            copy.status = QStringLiteral("behind");
        } else if (copy.progressPercentage > *plannedProgressPercentage) {
            copy.status = QStringLiteral("ahead");
        } else {
            copy.status = QStringLiteral("on_track");
        }
    }
    return copy;
}

// Calendars are compared by presence alone: two tasks that both carry one can be equal although
// the calendars differ in content. The read-from moments do count, so tasks on the same days
// differ when one was read with a time or zone. A field added to ProgrammeTask has to be added
// here too, or changes to it go unnoticed.
bool ProgrammeTask::operator==(const ProgrammeTask &other) const {
    return id == other.id && projectId == other.projectId && workspaceId == other.workspaceId &&
           taskName == other.taskName && taskType == other.taskType &&
           plannedProgressPercentage == other.plannedProgressPercentage &&
           workingCalendar.has_value() == other.workingCalendar.has_value() && summarySection == other.summarySection &&
           sectionOrder == other.sectionOrder && trade == other.trade && barColor == other.barColor &&
           barPattern == other.barPattern && startDate == other.startDate && endDate == other.endDate &&
           baselineStartDate == other.baselineStartDate && baselineEndDate == other.baselineEndDate &&
           startReadFrom == other.startReadFrom && endReadFrom == other.endReadFrom &&
           baselineStartReadFrom == other.baselineStartReadFrom && baselineEndReadFrom == other.baselineEndReadFrom &&
           segments == other.segments && predecessorIds == other.predecessorIds && dependencies == other.dependencies &&
           isCritical == other.isCritical && progressPercentage == other.progressPercentage && status == other.status &&
           notes == other.notes && createdAt == other.createdAt && updatedAt == other.updatedAt;
}

} // namespace pellorin
