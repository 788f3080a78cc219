#pragma once

#include "model/programme/domain/planner_document.h"
#include "model/programme/domain/planner_item.h"
#include "features/planner/domain/planner_scheduling.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace pellorin::planner {

// The planner's commands over the whole row list, the working calendar and the trade key. Each works
// on a programme the caller holds inside one recorded change; the selected row (not stored) is
// handed in beside it. Refusals come back as the message to show, with nothing changed.

// Rows.
qint64 nextPlannerOrder(const QList<PlannerItem> &rows);
std::optional<PlannerItem> sectionForNewTask(const PlannerProgramme &programme, const PlannerItem *anchor);
// Adds a one-day task below the anchor (or at the end of the anchor section); answers its id.
qint64 addTaskBelow(PlannerProgramme &programme, std::optional<qint64> &selectedItemId, const PlannerItem *anchor,
                    const QDate &today);
// Adds a task at the end of the selected (else first) section.
qint64 addTask(PlannerProgramme &programme, std::optional<qint64> &selectedItemId, const QDate &today);
qint64 addSection(PlannerProgramme &programme, std::optional<qint64> &selectedItemId, const QDate &today);
void deletePlannerRow(PlannerProgramme &programme, std::optional<qint64> &selectedItemId, qint64 rowId);
// Moves a row (a section with its rows) by grid rows; a refusal message under a filter.
std::optional<QString> moveRowBy(PlannerProgramme &programme, std::optional<qint64> &selectedItemId, qint64 rowId,
                                 int delta, const QDate &today);
// The row moved by working days, segments by the same calendar days; the caller stores it through
// the task update. None for a section.
std::optional<PlannerItem> rowMovedByWorkingDays(const PlannerProgramme &programme, const PlannerItem &row, int days);

// Calendar: every non-section row trimmed to the working days of its span under the calendar now in
// force, then successors realigned; no movement is recorded.
void normaliseProgrammeToWorkingCalendar(PlannerProgramme &programme);
void toggleExtraWorkingDate(PlannerProgramme &programme, const QDate &date);
void replaceNonWorkingPeriods(PlannerProgramme &programme, const QList<NonWorkingPeriod> &periods);
void replaceExtraWorkingDates(PlannerProgramme &programme, const QList<QDate> &dates);

// Trades. Adding ignores an empty or duplicate name silently.
bool addTradeStyle(PlannerProgramme &programme, const TradeStyle &style);
struct TradeEdit {
    QString name;
    quint32 color = 0;
    BarPattern pattern = BarPattern::solid;
    bool deleteRequested = false;
};
// Applies an edit to the trade named `oldName`; the message to show (a refusal or, on delete, what
// happened), none for a plain rename or restyle.
std::optional<QString> updateTradeStyle(PlannerProgramme &programme, std::optional<qint64> &selectedItemId,
                                        const QString &oldName, const TradeEdit &edit);
std::optional<QString> deleteTradeStyle(PlannerProgramme &programme, std::optional<qint64> &selectedItemId,
                                        const QString &name);
// The key replaced by the company standard (the default key when none); filter back to all trades.
void useStandardTradeKey(PlannerProgramme &programme, const std::optional<QList<TradeStyle>> &standard);

// Drawing a link on the chart: the handle of one end of a bar (or of one of its segments).
struct DependencyLinkPoint {
    qint64 itemId = 0;
    DependencyEndpoint endpoint = DependencyEndpoint::start;
    std::optional<int> segmentIndex;
    bool operator==(const DependencyLinkPoint &) const = default;
};
// What choosing a handle leads to.
struct DependencyLinkChoice {
    enum class Outcome { pending, sameRow, cancelled, loop, complete } outcome = Outcome::pending;
    qint64 predecessorId = 0;
    qint64 successorId = 0;
    std::optional<int> predecessorSegmentIndex;
    std::optional<int> successorSegmentIndex;
    DependencyType type = DependencyType::finishStart;
};
DependencyLinkChoice chooseDependencyLinkPoint(const PlannerProgramme &programme,
                                               const std::optional<DependencyLinkPoint> &pending,
                                               const DependencyLinkPoint &point);
QString dependencyTypeShortLabel(DependencyType type);
QString dependencyTypeLongLabel(DependencyType type);
// "A linked to B (FS, +3 working days)."
QString dependencyLinkedMessage(const QString &predecessor, const QString &successor, DependencyType type, int lag);
// The successor's dates with a candidate link in place of any link to the same predecessor.
QPair<QDate, QDate> previewDependencyLink(const PlannerProgramme &programme, qint64 successorId,
                                          const TaskDependency &link);

} // namespace pellorin::planner
