/*
 * Moves rows so that they meet their dependency links, keeping each row's shape in working days.
 * The scheduler edits the row list handed to its constructor and finds rows through two indexes,
 * one from id to position and one from predecessor to followers. alignSuccessors walks down the
 * followers and stores each realigned row, while dependsOn and removeReverseDependencyPath walk up
 * the links. Both indexes hold list positions, so they must be rebuilt after rows are added,
 * removed or reordered, or after links change.
 */
#include "features/planner/domain/planner_scheduling.h"

#include "model/programme/domain/programme_calendar_days.h"

namespace pellorin::planner {

namespace {

// The first half of a type's name is the predecessor's end and the second half the successor's:
// startFinish runs from the predecessor's start to the successor's finish.
DependencyEndpoint linkPredecessorEnd(DependencyType type) {
    return type == DependencyType::startStart || type == DependencyType::startFinish ? DependencyEndpoint::start
                                                                                     : DependencyEndpoint::finish;
}

DependencyEndpoint linkSuccessorEnd(DependencyType type) {
    return type == DependencyType::finishFinish || type == DependencyType::startFinish ? DependencyEndpoint::finish
                                                                                       : DependencyEndpoint::start;
}

int linkWorkingDayShift(const TaskDependency &link) {
    // An end date is itself a worked day, so a finish-to-start link with no lag lands on the
    // following working day: a Friday finish gives Monday, and a lag of 2 gives Wednesday. The
    // other types compare like days and need no extra one.
    return link.type == DependencyType::finishStart ? link.lagDays + 1 : link.lagDays;
}

// Working days after the origin (a working day) up to the date, the date included: 0 for the origin
// itself and for any date before it; a day off counts as the working day before it.
int workingDaysAfter(const ProgrammeWorkingCalendar &calendar, const QDate &origin, const QDate &date) {
    int count = 0;
    // An invalid origin stays invalid when a day is added, so the loop ends at once with 0.
    for (QDate day = origin.addDays(1); day.isValid() && day <= date; day = day.addDays(1)) {
        if (calendar.isWorkingDate(day)) {
            ++count;
        }
    }
    return count;
}

// The working day `offset` working days after `start` (a working day); `start` itself for 0.
QDate workingDateAtOffset(const ProgrammeWorkingCalendar &calendar, const QDate &start, int offset) {
    return offset == 0 ? start : calendar.shiftWorkingDate(start, offset);
}

} // namespace

QDate dependencyEndpointDate(const PlannerItem &row, DependencyEndpoint endpoint, std::optional<int> segmentIndex) {
    // An index that no longer fits the segments falls back to the ends of the whole row.
    if (segmentIndex && *segmentIndex >= 0 && *segmentIndex < row.segments.size()) {
        const TaskSegment &segment = row.segments.at(*segmentIndex);
        return endpoint == DependencyEndpoint::finish ? segment.endDate : segment.startDate;
    }
    return endpoint == DependencyEndpoint::finish ? row.endDate : row.startDate;
}

PlannerItem shiftPlannerItemToStart(const PlannerItem &row, const QDate &start,
                                    const ProgrammeWorkingCalendar &calendar) {
    const QDate newStart = calendar.nextWorkingDate(start);
    // A row already in place is returned untouched, so none of its other dates are snapped to
    // working days.
    if (newStart == row.startDate) {
        return row;
    }
    // workingDaysAfter needs a working day as origin, and the stored start may be a day off. Every
    // date is then placed at its old offset from the new start: a Thursday to Monday row has its
    // end at offset 2, so moved to Tuesday it ends on Thursday.
    const QDate origin = calendar.nextWorkingDate(row.startDate);
    const auto place = [&](const QDate &date) {
        return workingDateAtOffset(calendar, newStart, workingDaysAfter(calendar, origin, date));
    };
    PlannerItem moved = row;
    moved.startDate = newStart;
    moved.endDate = place(row.endDate);
    // Segments use the row's origin, not their own starts, so the working-day gaps between them
    // survive the move.
    for (TaskSegment &segment : moved.segments) {
        segment.startDate = place(segment.startDate);
        segment.endDate = place(segment.endDate);
    }
    return moved;
}

std::optional<int> remapRemovedSegmentIndex(std::optional<int> index, const QList<TaskSegment> &oldSegments,
                                            const QList<TaskSegment> &newSegments) {
    if (!index || *index < 0 || *index >= oldSegments.size()) {
        return std::nullopt;
    }
    const TaskSegment &old = oldSegments.at(*index);
    for (qsizetype i = 0; i < newSegments.size(); ++i) {
        // A segment is recognised by its two dates, not by its label or position. When the first
        // of three bars is removed, index 2 becomes 1; a bar whose dates are gone gives none.
        if (newSegments.at(i).startDate == old.startDate && newSegments.at(i).endDate == old.endDate) {
            return int(i);
        }
    }
    return std::nullopt;
}

ProgrammeMovement linkedProgrammeMovement(const ProgrammeMovement &source, const QString &predecessorName,
                                          const PlannerItem &before, const PlannerItem &after, qsizetype count) {
    ProgrammeMovement movement;
    // The caller passes the current length of the movement list as the count, so ids made for one
    // list differ even though they share the source's time.
    movement.id =
        QStringLiteral("programme-linked-%1-%2-%3").arg(source.changedAt.utcMicroseconds()).arg(after.id).arg(count);
    movement.taskId = after.id;
    movement.taskName = after.name;
    movement.trade = after.trade;
    movement.oldStartDate = before.startDate;
    movement.oldEndDate = before.endDate;
    movement.newStartDate = after.startDate;
    movement.newEndDate = after.endDate;
    movement.startDeltaDays = programmeCalendarDayDifference(after.startDate, before.startDate);
    movement.finishDeltaDays = programmeCalendarDayDifference(after.endDate, before.endDate);
    // The reason names both the direct predecessor and the row whose change began the walk, which
    // may lie several links further up.
    movement.reason = QStringLiteral("Linked follow-on adjustment from ") + predecessorName +
                      QStringLiteral(", following ") + source.taskName + QStringLiteral(": ") + source.reason;
    movement.changedAt = source.changedAt;
    return movement;
}

DependencyScheduler::DependencyScheduler(QList<PlannerItem> &rows, ProgrammeWorkingCalendar calendar)
    : m_rows(rows), m_calendar(std::move(calendar)) {
    rebuildIndex();
}

void DependencyScheduler::rebuildIndex() {
    m_positionById.clear();
    m_successors.clear();
    m_positionById.reserve(m_rows.size());
    // Walked backwards so that the first row of an id is the one kept.
    for (qsizetype i = m_rows.size() - 1; i >= 0; --i) {
        m_positionById.insert(m_rows.at(i).id, i);
    }
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        for (const TaskDependency &link : m_rows.at(i).dependencies) {
            // Rows are visited in list order, so a repeated link to one predecessor can only
            // repeat the last entry, and checking that entry keeps each follower once.
            QList<qsizetype> &followers = m_successors[link.predecessorId];
            if (followers.isEmpty() || followers.last() != i) {
                followers << i;
            }
        }
    }
}

// The pointer leads into the row list, so it must not be kept across a change to that list.
const PlannerItem *DependencyScheduler::row(qint64 id) const {
    const auto found = m_positionById.constFind(id);
    return found == m_positionById.constEnd() ? nullptr : &m_rows.at(*found);
}

std::optional<QDate> DependencyScheduler::requiredStartFromDependency(const PlannerItem &successor,
                                                                      const TaskDependency &link) const {
    const PlannerItem *predecessor = row(link.predecessorId);
    if (!predecessor) {
        return std::nullopt;
    }
    const QDate from =
        dependencyEndpointDate(*predecessor, linkPredecessorEnd(link.type), link.predecessorSegmentIndex);
    const QDate reached = dependencyEndpointDate(successor, linkSuccessorEnd(link.type), link.successorSegmentIndex);
    const QDate target = m_calendar.shiftWorkingDate(from, linkWorkingDayShift(link));
    // The reached end sits some working days into the row; the row starts that many working days
    // before the target, so that, placed there, the end lands on it.
    const int into = workingDaysAfter(m_calendar, m_calendar.nextWorkingDate(successor.startDate), reached);
    // For a finish-to-finish link without lag, a Monday to Wednesday successor has its finish 2
    // working days in. If the predecessor finishes on Friday, the target is Friday and the
    // required start is Wednesday.
    return into == 0 ? target : m_calendar.shiftWorkingDate(target, -into);
}

PlannerItem DependencyScheduler::alignItemToDependencies(const PlannerItem &item) const {
    if (item.type == ItemType::section || item.dependencies.isEmpty()) {
        return item;
    }
    std::optional<QDate> latest;
    for (const TaskDependency &link : item.dependencies) {
        const PlannerItem *predecessor = row(link.predecessorId);
        // Links to sections or to rows that are not in the list set no date.
        if (!predecessor || predecessor->type == ItemType::section) {
            continue;
        }
        const auto required = requiredStartFromDependency(item, link);
        // The latest required start wins, so the most demanding link decides: starts of the 5th
        // and the 8th give the 8th.
        if (required && (!latest || *required > *latest)) {
            latest = required;
        }
    }
    if (!latest || *latest == item.startDate) {
        return item;
    }
    // The row is moved to that start in either direction, so it is also pulled earlier when its
    // predecessors leave room.
    return shiftPlannerItemToStart(item, *latest, m_calendar);
}

// Walks everything that follows the given row, directly or through others, without realigning that
// row first. The caller owns the visited set: ids already in it are skipped, and each row reached
// is added, which also ends the walk on a loop of links. Movements are collected only when both a
// source movement and a list are given.
void DependencyScheduler::alignSuccessors(qint64 predecessorId, QSet<qint64> &visited,
                                          const std::optional<ProgrammeMovement> &sourceMovement,
                                          QList<ProgrammeMovement> *linkedMovements) {
    // One frame per predecessor being walked: its followers and how far the walk has gone. A
    // follower's own followers are walked before the next follower, as a depth-first visit would.
    struct Frame {
        qint64 predecessorId;
        QString predecessorName;
        const QList<qsizetype> *followers;
        qsizetype next;
    };
    static const QList<qsizetype> none;
    const auto frameFor = [this, &sourceMovement](qint64 id) {
        const PlannerItem *predecessor = row(id);
        // If the row itself is no longer in the list, the source movement still supplies a name
        // for the reasons recorded below.
        const QString name = predecessor ? predecessor->name : (sourceMovement ? sourceMovement->taskName : QString());
        const auto found = m_successors.constFind(id);
        // Frames point into the follower index, so it must not be rebuilt during the walk.
        // Realigning changes dates only, which leaves the index valid.
        return Frame{id, name, found == m_successors.constEnd() ? &none : &*found, 0};
    };
    QList<Frame> stack{frameFor(predecessorId)};
    while (!stack.isEmpty()) {
        Frame &frame = stack.last();
        if (frame.next >= frame.followers->size()) {
            stack.removeLast();
            continue;
        }
        const qsizetype position = frame.followers->at(frame.next++);
        // A copy, because the stored row is overwritten below while the old dates are still needed
        // for the comparison and the movement.
        const PlannerItem before = m_rows.at(position);
        if (visited.contains(before.id)) {
            continue;
        }
        visited.insert(before.id);
        const PlannerItem aligned = alignItemToDependencies(before);
        if (sourceMovement && linkedMovements &&
            (aligned.startDate != before.startDate || aligned.endDate != before.endDate)) {
            *linkedMovements << linkedProgrammeMovement(*sourceMovement, frame.predecessorName, before, aligned,
                                                        linkedMovements->size());
        }
        // Stored before its followers are walked, since they read their predecessor's dates from
        // the list.
        m_rows[position] = aligned;
        // Followers are walked even when this row did not move. Appending may reallocate the
        // stack, so the frame reference must not be used after this line.
        stack << frameFor(aligned.id);
    }
}

// Follows links upwards through any number of rows; the visited set stops it on loops. The sought
// id is matched against the links, so it need not belong to a listed row.
bool DependencyScheduler::dependsOn(qint64 rowId, qint64 predecessorId) const {
    QSet<qint64> visited;
    QList<qint64> pending{rowId};
    while (!pending.isEmpty()) {
        const qint64 id = pending.takeLast();
        if (visited.contains(id)) {
            continue;
        }
        visited.insert(id);
        const PlannerItem *item = row(id);
        if (!item) {
            continue;
        }
        for (const TaskDependency &link : item->dependencies) {
            if (link.predecessorId == predecessorId) {
                return true;
            }
        }
        // Pushed in reverse so that takeLast follows the links in their stored order.
        for (auto link = item->dependencies.crbegin(); link != item->dependencies.crend(); ++link) {
            pending << link->predecessorId;
        }
    }
    return false;
}

// Removes each direct link to toId from fromId and from every row it depends on, so no path
// between the two remains. If 3 depends on 2 and 2 on 1, calling it with 3 and 1 drops the link
// from 2 to 1 and keeps the one from 3 to 2.
void DependencyScheduler::removeReverseDependencyPath(qint64 fromId, qint64 toId) {
    QSet<qint64> visited;
    QList<qint64> pending{fromId};
    bool changed = false;
    while (!pending.isEmpty()) {
        const qint64 id = pending.takeLast();
        if (visited.contains(id)) {
            continue;
        }
        visited.insert(id);
        const auto found = m_positionById.constFind(id);
        if (found == m_positionById.constEnd()) {
            continue;
        }
        PlannerItem &item = m_rows[*found];
        const qsizetype removed =
            item.dependencies.removeIf([toId](const TaskDependency &link) { return link.predecessorId == toId; });
        changed = changed || removed > 0;
        for (auto link = item.dependencies.crbegin(); link != item.dependencies.crend(); ++link) {
            pending << link->predecessorId;
        }
    }
    // The follower index is derived from the links, so it is stale once one is removed. One
    // rebuild after the walk is enough, as the walk uses only row positions, which do not change.
    if (changed) {
        rebuildIndex();
    }
}

} // namespace pellorin::planner
