/*
 * Turns the JSON text of a programme state document into flat rows for the site app, and reworks a
 * row's dates and planned progress when it moves. The reader goes over the document's rows twice:
 * first to collect section names by id, then to build a task from each row that is not a section
 * and look its section name up. Links and split bars have their own readers, which drop unusable
 * entries and keep the rest. Each task carries its own copy of the working calendar, so a later
 * move can work out progress without the document.
 */
#include "model/programme/domain/site_programme_rows.h"

#include "model/programme/domain/programme_calendar_days.h"
#include "model/programme/domain/programme_progress.h"

#include <QHash>

#include <algorithm>
#include <limits>

namespace pellorin::site {

namespace {

// A row without a readable type counts as a task. Lower-casing here lets the callers compare
// against "section" directly.
QString sprType(const ProgrammeStateRow &row) {
    const std::optional<QString> type = row.type().text();
    return type ? type->toLower() : QStringLiteral("task");
}

QList<ProgrammeDateRange> sprRanges(const QList<ProgrammeTaskSegment> &segments) {
    QList<ProgrammeDateRange> ranges;
    for (const ProgrammeTaskSegment &segment : segments) {
        ranges.append({segment.startDate, segment.endDate});
    }
    return ranges;
}

// Saturates instead of wrapping: a stored 3000000000 becomes 2147483647. None stays none, so "no
// override" remains different from an override of 0.
std::optional<int> sprClampedInt(const std::optional<qint64> &value) {
    if (!value) {
        return std::nullopt;
    }
    return int(std::clamp<qint64>(*value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace

// The prefixes keep an id and a name with the same text in separate groups: id "A" gives
// "section:A", a row with only the name "A" gives "summary:A". An id of nothing but spaces falls
// through to the name.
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

bool MobileProgrammeTask::isMilestone() const { return type.trimmed().toLower() == QLatin1String("milestone"); }

MobileProgrammeTask MobileProgrammeTask::copyWith(std::optional<QDate> newStart, std::optional<QDate> newEnd,
                                                  const QDate &now) const {
    MobileProgrammeTask moved = *this;
    // Whole days between the old and the new start. Moving the start from the 3rd to the 5th gives
    // 2, so a segment from the 4th to the 6th becomes the 6th to the 8th. When either start is
    // absent, or only the end changes, the shift is 0 and the segments stay put.
    const qint64 shift = startDate && newStart ? programmeCalendarDayDifference(*newStart, *startDate) : qint64(0);
    for (ProgrammeTaskSegment &segment : moved.segments) {
        segment.startDate = addProgrammeCalendarDays(segment.startDate, shift);
        segment.endDate = addProgrammeCalendarDays(segment.endDate, shift);
    }
    moved.startDate = newStart;
    moved.endDate = newEnd;
    const ProgrammeWorkingCalendar workdays = calendar;
    // Must come after the loop has shifted the segments, because the progress is measured over
    // their ranges.
    moved.plannedProgress = calculateProgrammePlannedProgress(
        now, newStart, newEnd, sprRanges(moved.segments), moved.isMilestone(),
        [workdays](const QDate &day) { return workdays.isWorkingDate(day); }, plannedOverride);
    return moved;
}

QList<ProgrammeTaskDependency> mobileProgrammeDependencies(const QList<ProgrammeStateLink> &stored) {
    QList<ProgrammeTaskDependency> links;
    for (const ProgrammeStateLink &stateLink : stored) {
        const std::optional<QString> predecessor =
            stateLink.predecessorId().orIfMissing(stateLink.legacyPredecessorId()).text();
        // Without a predecessor the link ties the row to nothing, so it is dropped before its type
        // and lag are read.
        if (!predecessor || predecessor->isEmpty()) {
            continue;
        }
        ProgrammeTaskDependency link;
        link.predecessorId = *predecessor;
        link.type = stateLink.type().text().value_or(QStringLiteral("finish_start"));
        link.lagDays = int(stateLink.lagDays().orIfMissing(stateLink.legacyLagDays()).wholeNumber().value_or(0));
        links.append(link);
    }
    return links;
}

// Goes through the full link reader so that both views drop the same entries. Order and repeated
// ids are kept.
QStringList mobileProgrammePredecessorIds(const QList<ProgrammeStateLink> &links) {
    QStringList ids;
    for (const ProgrammeTaskDependency &link : mobileProgrammeDependencies(links)) {
        ids.append(link.predecessorId);
    }
    return ids;
}

QList<ProgrammeTaskSegment> mobileProgrammeSegments(const QList<ProgrammeStateSegment> &stored) {
    QList<ProgrammeTaskSegment> segments;
    for (const ProgrammeStateSegment &segment : stored) {
        // Start and end choose between the current and the legacy value separately, so one segment
        // may mix the two. The test is whether a day can be read, so a current value that is
        // present but unreadable also gives way to the legacy one.
        const ProgrammeStateValue startText =
            segment.startDate().day() ? segment.startDate() : segment.legacyStartDate();
        const ProgrammeStateValue endText = segment.endDate().day() ? segment.endDate() : segment.legacyEndDate();
        const std::optional<QDate> start = startText.day();
        const std::optional<QDate> end = endText.day();
        if (!start || !end) {
            continue;
        }
        segments.append({*start, *end, segment.label().text(), startText.dayReadFrom(), endText.dayReadFrom()});
    }
    return segments;
}

QList<MobileProgrammeTask> mobileProgrammeTasksFromState(const std::optional<QString> &stateJson, const QDate &now) {
    const std::optional<ProgrammeStateDocument> document = ProgrammeStateDocument::fromText(stateJson);
    if (!document || !document->hasTaskList()) {
        return {};
    }
    const ProgrammeWorkingCalendar calendar = document->calendar();
    const ProgrammeWorkingDayTest isWorkingDay = [calendar](const QDate &day) { return calendar.isWorkingDate(day); };
    const QList<ProgrammeStateRow> rows = document->rows();

    QHash<QString, QString> sectionNames;
    // Names are gathered before any task is built because a section may stand after the rows that
    // refer to it. If two sections share an id, the later name replaces the earlier.
    for (const ProgrammeStateRow &row : rows) {
        const std::optional<QString> id = row.id().text();
        if (sprType(row) != QLatin1String("section") || !id || id->isEmpty()) {
            continue;
        }
        const QString name = row.nameValue().displayText();
        if (!name.isEmpty()) {
            sectionNames.insert(*id, name);
        }
    }

    QList<MobileProgrammeTask> result;
    int index = 0;
    for (const ProgrammeStateRow &row : rows) {
        // Counted before sections are skipped: a section followed by two tasks gives the tasks 1
        // and 2.
        const int sourceIndex = index++;
        const QString type = sprType(row);
        if (type == QLatin1String("section")) {
            continue;
        }
        const ProgrammeStateValue critical = row.critical();
        // An absent flag passes. Sections have already been skipped, so their flag has no say
        // here.
        if (!critical.isFlagOrAbsent()) {
            return {}; // a row the planner could not have written: nothing of the document is trusted
        }
        MobileProgrammeTask task;
        task.id = row.id().text().value_or(QString());
        task.name = row.nameValue().displayText(QStringLiteral("Unnamed programme row"));
        task.type = type;
        task.startDate = row.startDate().day();
        task.endDate = row.endDate().day();
        task.sectionId = row.sectionId().text();
        task.segments = mobileProgrammeSegments(row.segments());
        task.plannedOverride = sprClampedInt(row.plannedOverride().wholeNumber());
        // Held to its range here, unlike the override above: a stored 130 becomes 100, and an
        // unreadable value 0.
        task.actual = int(std::clamp<qint64>(row.actual().wholeNumber().value_or(0), 0, 100));
        task.plannedProgress = row.plannedProgressAsOf(now, isWorkingDay);
        task.trade = row.trade().displayText();
        task.calendar = calendar;
        // An id that matches no named section leaves the name unset but stays on the task, so
        // sectionKey still groups by it.
        if (task.sectionId && sectionNames.contains(*task.sectionId)) {
            task.sectionName = sectionNames.value(*task.sectionId);
        }
        task.sourceIndex = sourceIndex;
        task.predecessorIds = mobileProgrammePredecessorIds(row.dependencies());
        task.critical = critical.isTrue();
        result.append(task);
    }
    std::stable_sort(result.begin(), result.end(), [](const MobileProgrammeTask &a, const MobileProgrammeTask &b) {
        return a.sourceIndex < b.sourceIndex;
    });
    return result;
}

// Rows at 0 and 0 start collapsed, as do 100 and 100; 100 and 0 start open, because work has begun
// and is not finished. The empty case is spelt out, though any_of over no rows would give the same
// answer.
bool mobileProgrammeSectionStartsCollapsed(const QList<MobileProgrammeTask> &rows) {
    const bool started = std::any_of(rows.cbegin(), rows.cend(), [](const auto &row) { return row.actual >= 1; });
    const bool complete = std::all_of(rows.cbegin(), rows.cend(), [](const auto &row) { return row.actual >= 100; });
    return rows.isEmpty() || !started || complete;
}

} // namespace pellorin::site
