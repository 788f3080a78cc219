/*
 * Works out how far a programme row's dates were moved, finds the rows linked behind it, and
 * carries the move over to them. Changes made to a row itself and changes passed on through links
 * sit in two separate lists, and a passed-on change remembers the row it came from. That lets a
 * repeated change take back its earlier shift before applying the new one. The remaining functions
 * turn a change into a movement record, display text or the starting values of a date sheet.
 */
#include "model/programme/domain/programme_date_adjustment.h"

#include "model/programme/domain/programme_calendar_days.h"

#include <QCryptographicHash>
#include <QSet>

#include <algorithm>
#include <cstdlib>

namespace pellorin::site {

// Positive means later: from 3 to 5 March gives 2, and the reverse gives -2.
qint64 MobileProgrammeDateAdjustment::startDeltaDays() const {
    return programmeCalendarDayDifference(revisedStart, oldStart);
}

qint64 MobileProgrammeDateAdjustment::finishDeltaDays() const {
    return programmeCalendarDayDifference(revisedEnd, oldEnd);
}

// The finish decides, and the start counts only when the finish did not move. Start +2 with finish
// +5 gives 5, while start +2 with finish 0 gives 2.
qint64 MobileProgrammeDateAdjustment::shiftDays() const {
    const qint64 finish = finishDeltaDays();
    return finish != 0 ? finish : startDeltaDays();
}

// A numeric id such as "42" is kept as 42. Other text is hashed with SHA-256, which gives the same
// number in every run, as a seeded hash would not.
qint64 programmeMovementTaskId(const QString &taskId) {
    bool whole = false;
    const qint64 number = taskId.toLongLong(&whole);
    if (whole) {
        return number;
    }
    const QByteArray digest = QCryptographicHash::hash(taskId.toUtf8(), QCryptographicHash::Sha256);
    // The casts to quint8 matter where char is signed: a byte above 0x7f would otherwise extend
    // its sign into the higher bits. Clearing the top bit keeps the result between 0 and
    // 2147483647, so 0x80000001 becomes 1.
    const quint32 first = (quint32(quint8(digest[0])) << 24) | (quint32(quint8(digest[1])) << 16) |
                          (quint32(quint8(digest[2])) << 8) | quint32(quint8(digest[3]));
    return qint64(first & 0x7fffffffu);
}

ProgrammeMovement MobileProgrammeDateAdjustment::toMovement() const {
    ProgrammeMovement movement;
    // The time is scaled from milliseconds to microseconds, so 1500 is written as 1500000. Adding
    // the task id keeps rows changed at the same moment apart.
    movement.id = QStringLiteral("mobile-programme-move-") + QString::number(changedAt.toMSecsSinceEpoch() * 1000) +
                  QLatin1Char('-') + taskId;
    movement.taskId = programmeMovementTaskId(taskId);
    movement.taskName = taskName;
    movement.trade = trade;
    movement.oldStartDate = oldStart;
    movement.oldEndDate = oldEnd;
    movement.newStartDate = revisedStart;
    movement.newEndDate = revisedEnd;
    movement.startDeltaDays = startDeltaDays();
    movement.finishDeltaDays = finishDeltaDays();
    const QString who = responsibility.trimmed();
    const QString why = reason.trimmed();
    movement.reason = QStringLiteral("Responsibility: ") + (who.isEmpty() ? QStringLiteral("Unallocated") : who) +
                      QStringLiteral(". Reason: ") + (why.isEmpty() ? QStringLiteral("No reason recorded") : why);
    movement.changedAt = Instant::fromDateTime(changedAt);
    return movement;
}

// The pointer aims into the stored list, so do not hold it across put or removeIf.
const MobileProgrammeDateAdjustment *ProgrammeAdjustments::find(const QString &taskId) const {
    for (const MobileProgrammeDateAdjustment &adjustment : m_list) {
        if (adjustment.taskId == taskId) {
            return &adjustment;
        }
    }
    return nullptr;
}

// Replaces an entry for the same task in place, so put never adds a second entry for a task and
// the list order stays stable.
void ProgrammeAdjustments::put(const MobileProgrammeDateAdjustment &adjustment) {
    for (MobileProgrammeDateAdjustment &present : m_list) {
        if (present.taskId == adjustment.taskId) {
            present = adjustment;
            return;
        }
    }
    m_list.append(adjustment);
}

void ProgrammeAdjustments::removeIf(const std::function<bool(const MobileProgrammeDateAdjustment &)> &test) {
    m_list.removeIf(test);
}

// Searches breadth first, one layer of links at a time. The row itself counts as visited from the
// start, so a loop A to B to C and back to A ends, and yields B and C but not A.
QList<MobileProgrammeTask> linkedProgrammeSuccessors(const QList<MobileProgrammeTask> &rows,
                                                     const MobileProgrammeTask &row) {
    QSet<QString> visited{row.id};
    QStringList frontier{row.id};
    QList<MobileProgrammeTask> found;
    while (!frontier.isEmpty()) {
        QStringList next;
        for (const QString &predecessor : frontier) {
            for (const MobileProgrammeTask &candidate : rows) {
                if (!visited.contains(candidate.id) && candidate.predecessorIds.contains(predecessor)) {
                    visited.insert(candidate.id);
                    found.append(candidate);
                    next.append(candidate.id);
                }
            }
        }
        frontier = next;
    }
    // Rows without a start date sort as if they began on this day, which puts them after rows
    // dated earlier. Rows with equal dates stay in the order they were found.
    const QDate undated(2099, 1, 1);
    std::stable_sort(found.begin(), found.end(),
                     [&undated](const MobileProgrammeTask &a, const MobileProgrammeTask &b) {
                         return a.startDate.value_or(undated) < b.startDate.value_or(undated);
                     });
    return found;
}

// Follows the same rule as shiftDays, but on bare dates. Change both together, or the two shifts
// will disagree.
qint64 programmeSuccessorShiftDays(const QDate &revisedEnd, const QDate &revisedStart, const QDate &currentEnd,
                                   const QDate &currentStart) {
    const qint64 finish = programmeCalendarDayDifference(revisedEnd, currentEnd);
    return finish != 0 ? finish : programmeCalendarDayDifference(revisedStart, currentStart);
}

// For -1 and "Moved" the text is "Moved 1 day earlier".
QString programmeDateDeltaLabel(qint64 days, const QString &label) {
    if (days == 0) {
        return label + QStringLiteral(" unchanged");
    }
    const qint64 size = std::llabs(days);
    return label + QLatin1Char(' ') + QString::number(size) +
           (size == 1 ? QStringLiteral(" day ") : QStringLiteral(" days ")) +
           (days < 0 ? QStringLiteral("earlier") : QStringLiteral("later"));
}

// Equal shifts are told as one move. A start shift of 2 and a finish shift of 3 read "Start moved
// 2 days later - finish moved 3 days later".
QString programmeDateMovementSummary(const MobileProgrammeDateAdjustment &adjustment) {
    const qint64 start = adjustment.startDeltaDays();
    const qint64 finish = adjustment.finishDeltaDays();
    if (start == finish) {
        return programmeDateDeltaLabel(start, QStringLiteral("Moved"));
    }
    return programmeDateDeltaLabel(start, QStringLiteral("Start moved")) + QStringLiteral(" - ") +
           programmeDateDeltaLabel(finish, QStringLiteral("finish moved"));
}

ProgrammeDateSheetStart programmeDateSheetStart(const MobileProgrammeTask &row,
                                                const MobileProgrammeDateAdjustment *existing, const QDate &today) {
    ProgrammeDateSheetStart start;
    if (existing) {
        // The current dates come from the change and not from the row, which may already show the
        // revised ones. A row moved from 3 to 5 March reopens with 3 as current and 5 as revised,
        // so the shift is still measured from 3.
        start.currentStart = existing->oldStart;
        start.currentEnd = existing->oldEnd;
        start.revisedStart = existing->revisedStart;
        start.revisedEnd = existing->revisedEnd;
        start.moveLinkedRows = existing->moveLinkedRows;
        start.responsibility = existing->responsibility;
        start.reason = existing->reason;
        return start;
    }
    // A row with no start opens on today, and one with no end is taken as a single day.
    start.currentStart = row.startDate.value_or(today);
    start.currentEnd = row.endDate.value_or(start.currentStart);
    start.revisedStart = start.currentStart;
    start.revisedEnd = start.currentEnd;
    return start;
}

QString programmeFollowOnSwitchText(qint64 shiftDays) {
    if (shiftDays == 0) {
        return QStringLiteral("Also review linked follow-on trades");
    }
    const qint64 size = std::llabs(shiftDays);
    return QStringLiteral("Move linked follow-on trades by ") + QString::number(size) +
           (size == 1 ? QStringLiteral(" day") : QStringLiteral(" days"));
}

// Leaves edits as they are and returns a changed copy, or nothing if the change is refused.
// Suppose a follower on day 10 was first moved by 3 to day 13. If the same task is now changed to
// a shift of 5, the follower goes back to 10 and then on to 15, not to 18.
std::optional<ProgrammeDateEdits> applyProgrammeDateAdjustment(const ProgrammeDateEdits &edits,
                                                               const QList<MobileProgrammeTask> &followOn,
                                                               const MobileProgrammeDateAdjustment &change,
                                                               const QDate &today) {
    const auto rowAt = [&edits](const QString &id) -> const MobileProgrammeTask * {
        for (const MobileProgrammeTask &row : edits.tasks) {
            if (row.id == id) {
                return &row;
            }
        }
        return nullptr;
    };
    const MobileProgrammeTask *row = rowAt(change.taskId);
    // A split row may be moved but not stretched: +2 at both ends passes, +2 and +3 is refused.
    if (row && !row->segments.isEmpty() && change.startDeltaDays() != change.finishDeltaDays()) {
        return std::nullopt;
    }
    const MobileProgrammeDateAdjustment *earlier = edits.direct.find(change.taskId);
    // An earlier change that did not move linked rows left nothing to take back, so it counts as
    // 0.
    const qint64 previousShift = earlier && earlier->moveLinkedRows ? earlier->shiftDays() : 0;
    const qint64 newShift = change.moveLinkedRows ? change.shiftDays() : 0;

    QHash<QString, QPair<QDate, QDate>> moved;
    QList<MobileProgrammeDateAdjustment> followers;
    for (const MobileProgrammeTask &follower : followOn) {
        // A follower with a change of its own keeps those dates, and one without both dates cannot
        // be shifted.
        if (edits.direct.find(follower.id) || !follower.startDate || !follower.endDate) {
            continue;
        }
        // The row in edits already carries earlier shifts, so it is preferred to the one passed in
        // followOn.
        const MobileProgrammeTask *shown = rowAt(follower.id);
        const MobileProgrammeTask &current = shown ? *shown : follower;
        if (!current.startDate || !current.endDate) {
            continue;
        }
        const MobileProgrammeDateAdjustment *linked = edits.linked.find(follower.id);
        // Only a shift that came from this same task is taken back.
        const qint64 back = linked && linked->sourceTaskId == change.taskId ? previousShift : 0;
        const QDate baseStart = addProgrammeCalendarDays(*current.startDate, -back);
        const QDate baseEnd = addProgrammeCalendarDays(*current.endDate, -back);
        const QDate newStart = addProgrammeCalendarDays(baseStart, newShift);
        const QDate newEnd = addProgrammeCalendarDays(baseEnd, newShift);
        // Recorded even when the new shift is 0. Turning off the move of linked rows thus puts a
        // follower on day 13 back on day 10.
        moved.insert(follower.id, {newStart, newEnd});
        if (change.moveLinkedRows && newShift != 0) {
            MobileProgrammeDateAdjustment followerChange;
            followerChange.taskId = follower.id;
            followerChange.taskName = current.name;
            const QString trade = current.trade.trimmed();
            followerChange.trade = trade.isEmpty() ? change.responsibility : trade;
            followerChange.oldStart = baseStart;
            followerChange.oldEnd = baseEnd;
            followerChange.revisedStart = newStart;
            followerChange.revisedEnd = newEnd;
            followerChange.reason = QStringLiteral("Linked follow-on adjustment from ") + change.taskName +
                                    QStringLiteral(". ") + change.reason;
            followerChange.responsibility = change.responsibility;
            followerChange.changedAt = change.changedAt;
            followerChange.sourceTaskId = change.taskId;
            followers.append(followerChange);
        }
    }

    ProgrammeDateEdits result = edits;
    result.direct.put(change);
    // Old entries from this task go before the new ones are put in, so a follower that no longer
    // shifts is left without a linked entry.
    result.linked.removeIf(
        [&change](const MobileProgrammeDateAdjustment &linked) { return linked.sourceTaskId == change.taskId; });
    for (const MobileProgrammeDateAdjustment &follower : followers) {
        result.linked.put(follower);
    }
    for (MobileProgrammeTask &task : result.tasks) {
        // The changed row is tested first, so it takes its own revised dates even if it is also
        // among the followers.
        if (task.id == change.taskId) {
            task = task.copyWith(change.revisedStart, change.revisedEnd, today);
        } else if (const auto found = moved.constFind(task.id); found != moved.cend()) {
            task = task.copyWith(found->first, found->second, today);
        }
    }
    return result;
}

} // namespace pellorin::site
