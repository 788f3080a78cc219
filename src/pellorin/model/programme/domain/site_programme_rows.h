#pragma once

#include "model/programme/domain/programme_state_document.h"
#include "model/programme/domain/programme_task.h"
#include "model/programme/domain/programme_working_calendar.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace pellorin::site {

// One row of the project's programme as the site app shows and updates it: a flat copy of a task
// row of the programme state document the desktop planner writes, never the planner's own model.
// Dates are calendar days (a zone-less text is its own day; one with "Z" or an offset, its UTC day).
// A changed row is a new row (`copyWith`).
struct MobileProgrammeTask {
    QString id;
    QString name;
    QString type = QStringLiteral("task"); // as stored, lower-cased
    int actual = 0;                        // 0..100
    int plannedProgress = 0;               // 0..100, as of when the row was read or moved
    std::optional<QDate> startDate;
    std::optional<QDate> endDate;
    QString trade;
    ProgrammeWorkingCalendar calendar;
    QList<ProgrammeTaskSegment> segments;
    std::optional<int> plannedOverride; // not clamped here
    std::optional<QString> sectionId;   // as stored
    std::optional<QString> sectionName;
    int sourceIndex = 0; // among the map rows of the document, sections counted
    QStringList predecessorIds;
    bool critical = false;

    // "section:" and the trimmed section id; else "summary:" and the trimmed section name; else
    // "programme-works". Rows with one key form one group of the programme list.
    QString sectionKey() const;
    bool isMilestone() const;
    // The row moved to new dates: its segments move with the start, and its planned progress is
    // worked out again as of `now` (the override still wins).
    MobileProgrammeTask copyWith(std::optional<QDate> newStart, std::optional<QDate> newEnd, const QDate &now) const;

    bool operator==(const MobileProgrammeTask &) const = default;
};

// The rows of a programme state document in document order, their planned progress as of `now`.
// Nothing usable (no text, not an object, no list of rows, or a row whose critical flag is not a
// boolean) gives no rows.
QList<MobileProgrammeTask> mobileProgrammeTasksFromState(const std::optional<QString> &stateJson, const QDate &now);

// Whether a group of rows starts collapsed: unless one has started and not all are complete.
bool mobileProgrammeSectionStartsCollapsed(const QList<MobileProgrammeTask> &rows);

// The tolerant readers of a row's links and split bars. A dependency's predecessor is its
// predecessor id as text, else (when that key is missing) its legacy one; an empty one drops the
// link; its type "finish_start" unless given; its lag the whole number of its lag, else (when that
// key is missing) of its legacy one, 0 when unreadable. A segment takes the day of its start, else
// of its legacy start, and so its end, and is dropped without both.
QList<ProgrammeTaskDependency> mobileProgrammeDependencies(const QList<ProgrammeStateLink> &links);
QStringList mobileProgrammePredecessorIds(const QList<ProgrammeStateLink> &links);
QList<ProgrammeTaskSegment> mobileProgrammeSegments(const QList<ProgrammeStateSegment> &segments);

} // namespace pellorin::site
