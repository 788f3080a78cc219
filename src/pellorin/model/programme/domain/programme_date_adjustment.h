#pragma once

#include "model/programme/domain/programme_movement.h"
#include "model/programme/domain/site_programme_rows.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace pellorin::site {

// One date change of one programme row made on site: direct (made in the "Adjust dates" sheet) or
// follow-on (a row moved with the row it follows). The dates are calendar days; the change reaches
// the programme state only when the screen saves on leaving, as one movement per moved row.
struct MobileProgrammeDateAdjustment {
    QString taskId;
    QString taskName;
    QString trade; // the row's trimmed trade, else the responsibility
    QDate oldStart;
    QDate oldEnd;
    QDate revisedStart;
    QDate revisedEnd;
    QString reason;
    QString responsibility;
    QDateTime changedAt; // a follow-on change carries its direct change's time
    bool moveLinkedRows = false;
    QStringList linkedRowIds;            // the follow-on rows found when the change was made
    std::optional<QString> sourceTaskId; // on a follow-on change, the row that caused it

    qint64 startDeltaDays() const;
    qint64 finishDeltaDays() const;
    // The finish shift, else the start shift.
    qint64 shiftDays() const;
    // The recorded movement. Its id is stable for the change ("mobile-programme-move-", the change's
    // time in microseconds, "-", the row id), so a repeated save can tell a movement it stored before.
    ProgrammeMovement toMovement() const;

    bool operator==(const MobileProgrammeDateAdjustment &) const = default;
};

// Changes by row id in the order rows were first changed; a row's new change keeps its place.
class ProgrammeAdjustments {
public:
    const MobileProgrammeDateAdjustment *find(const QString &taskId) const;
    void put(const MobileProgrammeDateAdjustment &adjustment);
    void removeIf(const std::function<bool(const MobileProgrammeDateAdjustment &)> &test);
    const QList<MobileProgrammeDateAdjustment> &list() const { return m_list; }
    bool isEmpty() const { return m_list.isEmpty(); }
    bool operator==(const ProgrammeAdjustments &) const = default;

private:
    QList<MobileProgrammeDateAdjustment> m_list;
};

// A movement's task id: the row id when it is a whole number, else the first four bytes of the id
// text's SHA-256 as a non-negative 31-bit number (the same in every run).
qint64 programmeMovementTaskId(const QString &taskId);

// The rows that follow `row` through the programme's links at any depth (every kind and lag alike),
// each once and never `row` itself, by start date (undated as 1 January 2099), ties in found order.
QList<MobileProgrammeTask> linkedProgrammeSuccessors(const QList<MobileProgrammeTask> &rows,
                                                     const MobileProgrammeTask &row);

// Calendar days the follow-on rows move: the finish shift, else the start shift.
qint64 programmeSuccessorShiftDays(const QDate &revisedEnd, const QDate &revisedStart, const QDate &currentEnd,
                                   const QDate &currentStart);

// "Moved 3 days later", "Start moved 1 day earlier - finish moved unchanged".
QString programmeDateDeltaLabel(qint64 days, const QString &label);
QString programmeDateMovementSummary(const MobileProgrammeDateAdjustment &adjustment);

// What the "Adjust dates" sheet starts from. A row changed before in this visit is measured from
// its dates before that change, so the screen, the stored rows and the movement agree; the revised
// dates, switch and texts start from the earlier change.
struct ProgrammeDateSheetStart {
    QDate currentStart;
    QDate currentEnd;
    QDate revisedStart;
    QDate revisedEnd;
    bool moveLinkedRows = false;
    QString responsibility;
    QString reason;
};
ProgrammeDateSheetStart programmeDateSheetStart(const MobileProgrammeTask &row,
                                                const MobileProgrammeDateAdjustment *existing, const QDate &today);
// The follow-on switch's text for a shift: "Move linked follow-on trades by 3 days", or "Also review
// linked follow-on trades" for none.
QString programmeFollowOnSwitchText(qint64 shiftDays);

// The screen's date edits of one visit.
struct ProgrammeDateEdits {
    QList<MobileProgrammeTask> tasks;
    ProgrammeAdjustments direct;
    ProgrammeAdjustments linked;
    bool operator==(const ProgrammeDateEdits &) const = default;
};

inline constexpr auto splitBarMoveMessage = "Move split bars together using the same start and finish shift. Edit "
                                            "individual bar lengths on desktop.";

// Applies a direct change of row `rowId` to the edits: the row takes its revised dates; its follow-on
// rows (those of `followOn` with both dates and no direct change of their own) return from the
// earlier change's shift and take the new one, gaining follow-on changes when the new change moves
// them. None, with nothing changed, when a split bar's two ends would move differently.
std::optional<ProgrammeDateEdits> applyProgrammeDateAdjustment(const ProgrammeDateEdits &edits,
                                                               const QList<MobileProgrammeTask> &followOn,
                                                               const MobileProgrammeDateAdjustment &change,
                                                               const QDate &today);

} // namespace pellorin::site
