#pragma once

#include "model/programme/domain/planner_calendar.h"
#include "model/programme/domain/planner_item.h"
#include "model/programme/domain/programme_movement.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QSet>

#include <optional>

namespace pellorin::planner {

enum class DependencyEndpoint { start, finish };

// The end of a row (or of one of its segments, when the index names one) that a link attaches to.
QDate dependencyEndpointDate(const PlannerItem &row, DependencyEndpoint endpoint, std::optional<int> segmentIndex);
// The row moved to start on the date (taken to the next working day when it is not one), keeping the
// working days of its bar, of each segment and of the gaps between them: every date of the row is
// placed as many working days after the new start as it was after the old one, so a moved row never
// shrinks or stretches across a weekend, holiday or shutdown and never ends on a day off. A row whose
// start does not change comes back as it was.
PlannerItem shiftPlannerItemToStart(const PlannerItem &row, const QDate &start,
                                    const ProgrammeWorkingCalendar &calendar);
// The index a link keeps after segments were removed: the first new segment on the same days as the
// old one; none when it went or the index was not one of the old segments.
std::optional<int> remapRemovedSegmentIndex(std::optional<int> index, const QList<TaskSegment> &oldSegments,
                                            const QList<TaskSegment> &newSegments);

// Scheduling by links over one programme's rows. Rows are found by id (the first match wins) and
// successors through an index built once, so carrying a move down a chain of n rows takes time in
// proportion to the rows and links it touches, and no walk recurses: loops in stored programmes end
// where a row is met again.
class DependencyScheduler {
public:
    DependencyScheduler(QList<PlannerItem> &rows, ProgrammeWorkingCalendar calendar);

    // The start a link asks of its row: the predecessor's end shifted by the link's working days
    // (finish-to-start: lag + 1); for a link that reaches the row's finish (or a later segment), the
    // start that lands that end on the shifted date with the row keeping its working days; none
    // without the predecessor.
    std::optional<QDate> requiredStartFromDependency(const PlannerItem &row, const TaskDependency &link) const;
    // The row placed on the latest start its links (to existing, non-section rows) ask for.
    PlannerItem alignItemToDependencies(const PlannerItem &row) const;
    // Aligns every row that follows the predecessor, and their followers in turn, each once. When a
    // source movement is given, each row that moves adds a linked movement to `linkedMovements`.
    void alignSuccessors(qint64 predecessorId, QSet<qint64> &visited,
                         const std::optional<ProgrammeMovement> &sourceMovement = std::nullopt,
                         QList<ProgrammeMovement> *linkedMovements = nullptr);
    // Whether the row depends on the predecessor, directly or through other rows.
    bool dependsOn(qint64 rowId, qint64 predecessorId) const;
    // Before a link by which `toId` follows `fromId` is stored: cuts every chain by which `fromId`
    // already depends on `toId`, at the link that touches `toId`.
    void removeReverseDependencyPath(qint64 fromId, qint64 toId);

    // Rows whose links changed must be announced so that the successor index follows them.
    void rebuildIndex();

private:
    const PlannerItem *row(qint64 id) const;

    QList<PlannerItem> &m_rows;
    ProgrammeWorkingCalendar m_calendar;
    QHash<qint64, qsizetype> m_positionById;
    // Predecessor id -> positions of the rows that link to it, ascending, each once.
    QHash<qint64, QList<qsizetype>> m_successors;
};

// The linked movement recorded for a row that moved because of a recorded change upstream.
ProgrammeMovement linkedProgrammeMovement(const ProgrammeMovement &source, const QString &predecessorName,
                                          const PlannerItem &before, const PlannerItem &after, qsizetype count);

} // namespace pellorin::planner
