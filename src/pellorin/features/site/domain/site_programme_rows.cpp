/*
 * Turns the programme's saved JSON text into the task rows of the site view, and works out
 * grouping keys, date moves and folding for them. mobileProgrammeTasksFromState reads the rows
 * twice: first to map section ids to names, then to build a task from each object row that is not
 * a section. Odd entries are mostly skipped or given defaults, but a wrong document shape or a
 * malformed critical flag empties the whole result. Each task carries a calendar, so copyWith can
 * recompute planned progress without the document.
 */
#include "features/site/domain/site_programme_rows.h"

#include "core/values/json_value_text.h"
#include "core/values/row_reader.h"
#include "model/programme/domain/programme_calendar_days.h"
#include "model/programme/domain/programme_display_text.h"
#include "model/programme/domain/programme_progress.h"
#include "model/programme/domain/programme_state_values.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <limits>

namespace pellorin::site {

namespace {

bool sprAbsent(const QJsonValue &value) { return value.isUndefined() || value.isNull(); }

// The first of the name keys that holds something, or an absent value.
QJsonValue sprNameValue(const QJsonObject &row) {
    for (const char *key : {"name", "task_name", "taskName"}) {
        const QJsonValue value = row.value(QLatin1String(key));
        // An empty string counts as holding something: with "name" empty and "task_name" filled,
        // the empty one is returned.
        if (!sprAbsent(value)) {
            return value;
        }
    }
    return QJsonValue(QJsonValue::Undefined);
}

// The lower-case form lets callers compare directly with "section"; a row that yields no type text
// is taken as a task.
QString sprType(const QJsonObject &row) {
    const std::optional<QString> type = rows::textForm(row.value(QLatin1String("type")));
    return type ? type->toLower() : QStringLiteral("task");
}

std::optional<QDate> sprDate(const QJsonValue &value) { return programmestate::stateDate(value); }

QList<ProgrammeDateRange> sprRanges(const QList<ProgrammeTaskSegment> &segments) {
    QList<ProgrammeDateRange> ranges;
    for (const ProgrammeTaskSegment &segment : segments) {
        ranges.append({segment.startDate, segment.endDate});
    }
    return ranges;
}

// Clamping comes before the narrowing to int, so 3000000000 becomes 2147483647 rather than an
// unrelated number. An absent value stays absent, which differs from 0.
std::optional<int> sprClampedInt(const std::optional<qint64> &value) {
    if (!value) {
        return std::nullopt;
    }
    return int(std::clamp<qint64>(*value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace

// The prefixes keep ids and names apart: id "A" gives "section:A" and name "A" gives "summary:A".
// A blank id falls through to the name, and tasks with neither share the last key.
QString MobileProgrammeTask::sectionKey() const {
    const QString id = sectionId.value_or(QString()).trimmed();
    if (!id.isEmpty()) {
        return QStringLiteral("section:") + id;
    }
    const QString name = sectionName.value_or(QString()).trimmed();
    if (!name.isEmpty()) {
        return QStringLiteral("summary:") + name;
    }
    return QStringLiteral("programme-works");
}

// Trims as well, because the type read from the document is lower-cased but may still carry
// spaces.
bool MobileProgrammeTask::isMilestone() const { return type.trimmed().toLower() == QLatin1String("milestone"); }

// Moves a copy of the task and leaves this one alone. Segments shift by the change of start in
// calendar days, which keeps their lengths and gaps: from 2 to 5 March, a segment on 4-6 March
// lands on 7-9. If only the end changes, or either start is absent, they stay where they are.
MobileProgrammeTask MobileProgrammeTask::copyWith(std::optional<QDate> newStart, std::optional<QDate> newEnd,
                                                  const QDate &now) const {
    MobileProgrammeTask moved = *this;
    const qint64 shift = startDate && newStart ? programmeCalendarDayDifference(*newStart, *startDate) : qint64(0);
    for (ProgrammeTaskSegment &segment : moved.segments) {
        segment.startDate = addProgrammeCalendarDays(segment.startDate, shift);
        segment.endDate = addProgrammeCalendarDays(segment.endDate, shift);
    }
    // An absent argument clears the date; it does not mean "keep the old one".
    moved.startDate = newStart;
    moved.endDate = newEnd;
    const ProgrammeWorkingCalendar workdays = calendar;
    // Must follow the segment shift, since it reads the moved segments. The actual progress is
    // carried over as it was.
    moved.plannedProgress = calculateProgrammePlannedProgress(
        now, newStart, newEnd, sprRanges(moved.segments), moved.isMilestone(),
        [workdays](const QDate &day) { return workdays.isWorkingDate(day); }, plannedOverride);
    return moved;
}

QList<ProgrammeTaskDependency> mobileProgrammeDependencies(const QJsonValue &value) {
    QList<ProgrammeTaskDependency> links;
    if (!value.isArray()) {
        return links;
    }
    for (const QJsonValue &entry : value.toArray()) {
        if (!entry.isObject()) {
            continue;
        }
        const QJsonObject map = entry.toObject();
        const QJsonValue camel = map.value(QLatin1String("predecessorId"));
        // The snake-case key is read only when the camel-case one is missing. A null under
        // "predecessorId" is present, so it does not fall back.
        const std::optional<QString> predecessor =
            rows::textForm(camel.isUndefined() ? map.value(QLatin1String("predecessor_id")) : camel);
        if (!predecessor || predecessor->isEmpty()) {
            continue;
        }
        ProgrammeTaskDependency link;
        link.predecessorId = *predecessor;
        link.type = rows::textForm(map.value(QLatin1String("type"))).value_or(QStringLiteral("finish_start"));
        const QJsonValue lag = map.value(QLatin1String("lagDays"));
        link.lagDays = int(rows::tolerantInt(lag.isUndefined() ? map.value(QLatin1String("lag_days")) : lag));
        links.append(link);
    }
    return links;
}

// Built on the full links, so both functions accept the same entries; order and duplicates are
// kept.
QStringList mobileProgrammePredecessorIds(const QJsonValue &value) {
    QStringList ids;
    for (const ProgrammeTaskDependency &link : mobileProgrammeDependencies(value)) {
        ids.append(link.predecessorId);
    }
    return ids;
}

QList<ProgrammeTaskSegment> mobileProgrammeSegments(const QJsonValue &value) {
    QList<ProgrammeTaskSegment> segments;
    if (!value.isArray()) {
        return segments;
    }
    for (const QJsonValue &entry : value.toArray()) {
        if (!entry.isObject()) {
            continue;
        }
        const QJsonObject map = entry.toObject();
        std::optional<QDate> start = sprDate(map.value(QLatin1String("startDate")));
        // Unlike the dependency keys, this falls back whenever no date could be read, so an
        // unusable "startDate" still gives way to "start_date".
        if (!start) {
            start = sprDate(map.value(QLatin1String("start_date")));
        }
        std::optional<QDate> end = sprDate(map.value(QLatin1String("endDate")));
        if (!end) {
            end = sprDate(map.value(QLatin1String("end_date")));
        }
        // A segment holds two plain dates, so one with a single end cannot be stored and is
        // dropped.
        if (!start || !end) {
            continue;
        }
        segments.append({*start, *end, rows::textForm(map.value(QLatin1String("label")))});
    }
    return segments;
}

QList<MobileProgrammeTask> mobileProgrammeTasksFromState(const std::optional<QString> &stateJson, const QDate &now) {
    if (!stateJson || stateJson->trimmed().isEmpty()) {
        return {};
    }
    const QJsonDocument decoded = QJsonDocument::fromJson(stateJson->toUtf8());
    if (!decoded.isObject()) {
        return {};
    }
    const QJsonObject document = decoded.object();
    const QJsonValue tasks = document.value(QLatin1String("tasks"));
    if (!tasks.isArray()) {
        return {};
    }
    const ProgrammeWorkingCalendar calendar = ProgrammeWorkingCalendar::fromStateObject(document);
    const ProgrammeWorkingDayTest isWorkingDay = [calendar](const QDate &day) { return calendar.isWorkingDate(day); };
    const QJsonArray entries = tasks.toArray();

    // Names are collected in a pass of their own so that a task may stand before its section in
    // the array.
    QHash<QString, QString> sectionNames;
    for (const QJsonValue &entry : entries) {
        if (!entry.isObject()) {
            continue;
        }
        const QJsonObject row = entry.toObject();
        const std::optional<QString> id = rows::textForm(row.value(QLatin1String("id")));
        if (sprType(row) != QLatin1String("section") || !id || id->isEmpty()) {
            continue;
        }
        const QString name = programmeDisplayText(sprNameValue(row));
        if (!name.isEmpty()) {
            // When two sections share an id, the later one with a name wins; a nameless one does
            // not erase it.
            sectionNames.insert(*id, name);
        }
    }

    QList<MobileProgrammeTask> result;
    int index = 0;
    for (const QJsonValue &entry : entries) {
        if (!entry.isObject()) {
            continue;
        }
        const QJsonObject row = entry.toObject();
        // Counted before sections are skipped, so the index is the place among all object rows:
        // for section, task, section, task, the tasks get 1 and 3.
        const int sourceIndex = index++;
        const QString type = sprType(row);
        // Sections leave before the check below, so their critical flag is never examined.
        if (type == QLatin1String("section")) {
            continue;
        }
        const QJsonValue critical = row.value(QLatin1String("critical"));
        if (!sprAbsent(critical) && !critical.isBool()) {
            return {}; // a row the planner could not have written: nothing of the document is trusted
        }
        MobileProgrammeTask task;
        task.id = rows::textForm(row.value(QLatin1String("id"))).value_or(QString());
        task.name = programmeDisplayText(sprNameValue(row), QStringLiteral("Unnamed programme row"));
        task.type = type;
        task.startDate = sprDate(row.value(QLatin1String("startDate")));
        task.endDate = sprDate(row.value(QLatin1String("endDate")));
        task.sectionId = rows::textForm(row.value(QLatin1String("sectionId")));
        task.segments = mobileProgrammeSegments(row.value(QLatin1String("segments")));
        task.plannedOverride = sprClampedInt(rows::tolerantIntOrNull(row.value(QLatin1String("plannedOverride"))));
        // Progress is held to 0-100, so 130 becomes 100; the override above is only limited to the
        // range of int.
        task.actual = int(std::clamp<qint64>(rows::tolerantInt(row.value(QLatin1String("actual"))), 0, 100));
        task.plannedProgress = programmePlannedProgressFromStateRow(row, now, isWorkingDay);
        task.trade = programmeDisplayText(row.value(QLatin1String("trade")));
        task.calendar = calendar;
        // With an unknown id the name stays unset, but sectionKey can still group the task by that
        // id.
        if (task.sectionId && sectionNames.contains(*task.sectionId)) {
            task.sectionName = sectionNames.value(*task.sectionId);
        }
        task.sourceIndex = sourceIndex;
        task.predecessorIds = mobileProgrammePredecessorIds(row.value(QLatin1String("dependencies")));
        // The default covers a missing or null flag; other non-boolean values have already ended
        // the function.
        task.critical = critical.toBool(false);
        result.append(task);
    }
    std::stable_sort(result.begin(), result.end(), [](const MobileProgrammeTask &a, const MobileProgrammeTask &b) {
        return a.sourceIndex < b.sourceIndex;
    });
    return result;
}

// A section starts open only when some row has begun and some row is unfinished. Actuals of 0 and
// 100 leave it open, while 0 and 0, or 100 and 100, fold it.
bool mobileProgrammeSectionStartsCollapsed(const QList<MobileProgrammeTask> &rows) {
    const bool started = std::any_of(rows.cbegin(), rows.cend(), [](const auto &row) { return row.actual >= 1; });
    const bool complete = std::all_of(rows.cbegin(), rows.cend(), [](const auto &row) { return row.actual >= 100; });
    return rows.isEmpty() || !started || complete;
}

} // namespace pellorin::site
