/*
 * Carries out the planner's edits on a programme held in memory: adding, deleting and moving rows,
 * changing the calendar and the trade key, and working out dependency links. A row's place is its
 * order value rather than its index in the task list, and its section is named by sectionId, so
 * edits to the structure must keep both in step. Functions that take selectedItemId change the
 * caller's selection as well as the programme. Calendar edits finish by laying the rows out again
 * and realigning their successors. Choosing or previewing a link leaves the programme untouched.
 */
#include "features/planner/domain/planner_commands.h"

#include "model/programme/domain/planner_anchor.h"
#include "features/planner/domain/planner_editing.h"
#include "model/programme/domain/planner_sections.h"
#include "features/planner/domain/planner_sources.h"
#include "features/planner/domain/planner_trades.h"
#include "features/planner/domain/planner_view.h"

#include <QSet>

#include <algorithm>

namespace pellorin::planner {

namespace {

// The result points into the list passed in, so it is valid only while that list lives unchanged.
const PlannerItem *sectionById(const QList<PlannerItem> &sections, std::optional<qint64> id) {
    if (!id) {
        return nullptr;
    }
    for (const PlannerItem &section : sections) {
        if (section.id == *id) {
            return &section;
        }
    }
    return nullptr;
}

// The section row counts along with its tasks, so an empty section gives the place right under its
// heading. A section at 4 with tasks at 5 and 6 gives 7. If no row matches, the place is the end
// of the programme.
qint64 nextOrderWithinSummary(const QList<PlannerItem> &rows, qint64 sectionId) {
    std::optional<qint64> highest;
    for (const PlannerItem &row : rows) {
        if (row.id == sectionId || row.sectionId == sectionId) {
            highest = std::max(highest.value_or(row.order), row.order);
        }
    }
    return highest ? *highest + 1 : nextPlannerOrder(rows);
}

// Taking the larger of the stored counter and the highest id plus one keeps ids unique even when
// the counter lags behind. With rows 3 and 8 and a counter of 5, the new id is 9 and the counter
// becomes 10.
qint64 takeNextId(PlannerProgramme &programme) {
    qint64 highest = 0;
    for (const PlannerItem &row : programme.tasks) {
        highest = std::max(highest, row.id);
    }
    const qint64 id = std::max(programme.nextId, highest + 1);
    programme.nextId = id + 1;
    return id;
}

} // namespace

// The search starts from the first row's order rather than from zero, so negative orders work too:
// -5 and -3 give -2.
qint64 nextPlannerOrder(const QList<PlannerItem> &rows) {
    if (rows.isEmpty()) {
        return 0;
    }
    qint64 highest = rows.first().order;
    for (const PlannerItem &row : rows) {
        highest = std::max(highest, row.order);
    }
    return highest + 1;
}

// The section is looked for in this order: the anchor if it is a section itself, the anchor's
// section, the selected section, then the first section. The last is used only when no id was
// wanted; an id that matches no section gives no section at all.
std::optional<PlannerItem> sectionForNewTask(const PlannerProgramme &programme, const PlannerItem *anchor) {
    const QList<PlannerItem> sections = plannerSections(programme.tasks);
    if (anchor && isSectionRow(programme.tasks, *anchor)) {
        return *anchor;
    }
    const std::optional<qint64> wanted = anchor && anchor->sectionId ? anchor->sectionId : programme.selectedSummaryId;
    if (!wanted) {
        return sections.isEmpty() ? std::nullopt : std::optional<PlannerItem>(sections.first());
    }
    const PlannerItem *section = sectionById(sections, wanted);
    return section ? std::optional<PlannerItem>(*section) : std::nullopt;
}

// Below a task, the new one starts a working day after the anchor's finish and, if both share a
// section, sits directly under it. Below a section, or without an anchor, the start comes from the
// section's own start, or from the start on site when there is no section.
qint64 addTaskBelow(PlannerProgramme &programme, std::optional<qint64> &selectedItemId, const PlannerItem *anchorRow,
                    const QDate &today) {
    // The anchor may be a row of the list this call changes.
    const std::optional<PlannerItem> anchor = anchorRow ? std::optional<PlannerItem>(*anchorRow) : std::nullopt;
    const std::optional<PlannerItem> section = sectionForNewTask(programme, anchor ? &*anchor : nullptr);
    const PlannerCalendar calendar = programme.calendar();
    const bool anchorIsSection = anchor && isSectionRow(programme.tasks, *anchor);

    // Under a trade filter the new task takes the filtered trade, so that it matches the filter.
    // Without one it takes the first trade of the key.
    const QString tradeName = programme.selectedTrade == allTradesOption && !programme.trades.isEmpty()
                                  ? programme.trades.first().name
                                  : programme.selectedTrade;
    // The first trade is the default, so a filter name that is not in the key gives the row that
    // trade's name and colours.
    TradeStyle style = programme.trades.isEmpty() ? TradeStyle{tradeName, unknownTradeColor, BarPattern::solid}
                                                  : programme.trades.first();
    for (const TradeStyle &trade : programme.trades) {
        if (trade.name == tradeName) {
            style = trade;
            break;
        }
    }

    QDate start;
    if (!anchor || anchorIsSection) {
        start = calendar.nextWorkingDate(section ? section->startDate : startOnSiteDate(programme, today));
    } else {
        start = calendar.shiftWorkingDate(anchor->endDate, 1);
    }

    // A task at order 3 puts the new row at 4 when both share a section, or when no section was
    // found. An anchor in another section is passed over and the row goes to the end of the chosen
    // section.
    qint64 order = 0;
    if (anchorIsSection && section && section->id == anchor->id) {
        order = nextOrderWithinSummary(programme.tasks, section->id);
    } else if (anchor && (!section || anchor->sectionId == section->id)) {
        order = anchor->order + 1;
    } else {
        order = section ? nextOrderWithinSummary(programme.tasks, section->id) : nextPlannerOrder(programme.tasks);
    }

    const qint64 id = takeNextId(programme);
    selectedItemId = id;
    if (section) {
        programme.selectedSummaryId = section->id;
    }
    // Rows from the new place onwards move down by one to make room. This has to happen before the
    // new row is appended, or it would be pushed down as well.
    for (PlannerItem &row : programme.tasks) {
        if (row.order >= order) {
            ++row.order;
        }
    }
    PlannerItem row = PlannerItem::make(id, QString(), style.name, ItemType::task, start, start, 0, order, style.color);
    row.pattern = style.pattern;
    row.sectionId = section ? std::optional<qint64>(section->id) : std::nullopt;
    programme.tasks << row;
    return id;
}

// Finds the row to add below and leaves the rest to addTaskBelow. That row is the last task of the
// selected section, or of the first section when the selection matches none. Without sections it
// is the last task of the programme.
qint64 addTask(PlannerProgramme &programme, std::optional<qint64> &selectedItemId, const QDate &today) {
    const QList<PlannerItem> sections = plannerSections(programme.tasks);
    const PlannerItem *section = sectionById(sections, programme.selectedSummaryId);
    if (!section && !sections.isEmpty()) {
        section = &sections.first();
    }
    const PlannerSectionIndex index(programme.tasks);
    std::optional<PlannerItem> last;
    for (const PlannerItem &row : programme.tasks) {
        if (index.isSectionRow(row) || (section && row.sectionId != section->id)) {
            continue;
        }
        // Among rows of equal order the one later in the list wins.
        if (!last || row.order >= last->order) {
            last = row;
        }
    }
    // A section without tasks serves as the anchor itself. In an empty programme the anchor is
    // null, which addTaskBelow accepts.
    const PlannerItem *anchor = last ? &*last : section;
    return addTaskBelow(programme, selectedItemId, anchor, today);
}

// The new section goes to the end of the programme and is dated at the latest finish among the
// rows, or at the programme start when no row has a valid finish.
qint64 addSection(PlannerProgramme &programme, std::optional<qint64> &selectedItemId, const QDate &today) {
    const qsizetype sectionCount = plannerSections(programme.tasks).size();
    const qint64 order = nextPlannerOrder(programme.tasks);
    QDate date;
    for (const PlannerItem &row : programme.tasks) {
        if (!date.isValid() || row.endDate > date) {
            date = row.endDate;
        }
    }
    if (!date.isValid()) {
        date = programmeStartDate(programme.tasks, today);
    }
    const qint64 id = takeNextId(programme);
    selectedItemId = id;
    programme.selectedSummaryId = id;
    // The colour follows the number of sections counted before this one was added, and repeats
    // after twelve: the first and the thirteenth section both use index 0.
    PlannerItem section = PlannerItem::make(id, QString(), QStringLiteral("Summary"), ItemType::section, date, date, 0,
                                            order, sectionPastelColor(sectionCount % 12));
    programme.tasks << section;
    return id;
}

// Deleting a section keeps its tasks, which are left without a section. Deleting a task also drops
// the links in other rows that name it as predecessor. An unknown id changes nothing.
void deletePlannerRow(PlannerProgramme &programme, std::optional<qint64> &selectedItemId, qint64 rowId) {
    const PlannerItem *found = findPlannerItem(programme.tasks, rowId);
    if (!found) {
        return;
    }
    // This must be settled before the removal, because found points into the list that is about to
    // change.
    const bool section = isSectionRow(programme.tasks, *found);
    programme.tasks.removeIf([rowId](const PlannerItem &row) { return row.id == rowId; });
    if (section) {
        programme.collapsedSummaryIds.removeAll(rowId);
        for (PlannerItem &row : programme.tasks) {
            if (row.sectionId == rowId) {
                row.sectionId.reset();
            }
        }
        // A deleted section hands the selection to the first one left, whereas a filter on it is
        // simply cleared, so that the view is not narrowed to a section the user did not choose.
        if (programme.selectedSummaryId == rowId) {
            const QList<PlannerItem> sections = plannerSections(programme.tasks);
            programme.selectedSummaryId =
                sections.isEmpty() ? std::nullopt : std::optional<qint64>(sections.first().id);
        }
        if (programme.selectedSummaryFilterId == rowId) {
            programme.selectedSummaryFilterId.reset();
        }
    } else {
        for (PlannerItem &row : programme.tasks) {
            row.dependencies.removeIf([rowId](const TaskDependency &link) { return link.predecessorId == rowId; });
        }
    }
    if (selectedItemId == rowId) {
        selectedItemId.reset();
    }
}

// Moves a row by delta places among the visible rows, and a section together with its tasks. Text
// comes back only when a filter forbids the move; nullopt covers both a completed move and one
// that changes nothing.
std::optional<QString> moveRowBy(PlannerProgramme &programme, std::optional<qint64> &selectedItemId, qint64 rowId,
                                 int delta, const QDate &today) {
    if (delta == 0) {
        return std::nullopt;
    }
    // Under a filter the neighbours on screen need not be the row's real neighbours, so a step
    // between them would have no clear place in the full order.
    if (activeTradeFilter(programme) != allTradesOption) {
        return QStringLiteral("Clear the trade filter before moving rows.");
    }
    if (programme.selectedSummaryFilterId) {
        return QStringLiteral("Clear the section filter before moving rows between summaries.");
    }
    QSet<qint64> sectionIds;
    for (const PlannerItem &section : plannerSections(programme.tasks)) {
        sectionIds.insert(section.id);
    }
    const QList<PlannerItem> visible = filteredProgrammeItems(programme, true, today);
    qsizetype from = -1;
    for (qsizetype i = 0; i < visible.size(); ++i) {
        if (visible[i].id == rowId) {
            from = i;
            break;
        }
    }
    if (from < 0) {
        return std::nullopt;
    }
    // Moves past either end stop there: from index 1, a delta of -5 leads to 0. A row already at
    // that end stays put and the selection is left alone.
    const qsizetype to = std::clamp<qsizetype>(from + delta, 0, visible.size() - 1);
    if (to == from) {
        return std::nullopt;
    }
    const PlannerItem target = visible[to];
    const bool movingSection = sectionIds.contains(rowId);

    // Steps are counted in the visible list, but the new order is built from the full one, so that
    // rows not on screen keep their place and are renumbered too.
    QList<qint64> full;
    QHash<qint64, std::optional<qint64>> sectionOf;
    for (const PlannerItem &row : filteredProgrammeItems(programme, false, today)) {
        full << row.id;
        sectionOf.insert(row.id, row.sectionId);
    }
    // The section heads the block and its tasks follow in their present order.
    QList<qint64> block{rowId};
    if (movingSection) {
        for (qint64 id : full) {
            if (id != rowId && sectionOf.value(id) == rowId) {
                block << id;
            }
        }
    }
    // The block is taken out before the target is looked up, so the positions below are indexes
    // into the remaining rows.
    for (qint64 id : block) {
        full.removeAll(id);
    }

    qsizetype at = 0;
    if (movingSection) {
        // A target task stands for its whole section, so a moved section lands before or after
        // another one rather than among its tasks.
        const std::optional<qint64> targetSection =
            sectionIds.contains(target.id) ? std::optional<qint64>(target.id) : target.sectionId;
        // The target lies within the moved block, as when an open section is moved down one step
        // onto its own first task.
        if (targetSection == rowId) {
            return std::nullopt;
        }
        const qsizetype position = targetSection ? full.indexOf(*targetSection) : -1;
        if (position < 0) {
            at = delta < 0 ? 0 : full.size();
        } else if (delta > 0) {
            // Going down, the block must clear the target's tasks too. Moving A with a1 down onto
            // B, the remaining rows are B, b1, b2; the position runs from 1 to 3 and the result is
            // B, b1, b2, A, a1.
            at = position + 1;
            while (at < full.size() && sectionOf.value(full[at]) == targetSection) {
                ++at;
            }
        } else {
            at = position;
        }
    } else {
        // A task goes after its target when moving down and before it when moving up. For x, y, z
        // with x moved down by one, y is at 0 once x is taken out, so x goes in at 1 and the
        // result is y, x, z.
        const qsizetype position = full.indexOf(target.id);
        if (position < 0) {
            at = delta < 0 ? 0 : full.size();
        } else {
            at = delta > 0 ? position + 1 : position;
        }
    }
    at = std::clamp<qsizetype>(at, 0, full.size());
    for (qsizetype i = 0; i < block.size(); ++i) {
        full.insert(at + i, block[i]);
    }

    // The nearest section at or above the row's new place is the one it now belongs to; there is
    // none if the row sits above the first section.
    std::optional<qint64> destination;
    for (qsizetype i = full.indexOf(rowId); i >= 0; --i) {
        if (sectionIds.contains(full[i])) {
            destination = full[i];
            break;
        }
    }

    selectedItemId = rowId;
    // Orders are renumbered from 0 and membership is read from position: rows below a section
    // heading take its id, and rows above the first heading take none. A task moved above its own
    // heading thus joins the section before it. The task list itself is not rearranged.
    qint64 counter = 0;
    std::optional<qint64> current;
    for (qint64 id : full) {
        const qsizetype index = plannerItemIndex(programme.tasks, id);
        if (index < 0) {
            continue;
        }
        PlannerItem &row = programme.tasks[index];
        row.order = counter;
        if (sectionIds.contains(id)) {
            current = id;
        } else {
            row.sectionId = current;
        }
        ++counter;
    }
    // The section that was moved, or that received the task, is opened and selected, so the moved
    // row does not vanish into a collapsed section.
    const std::optional<qint64> open = movingSection ? std::optional<qint64>(rowId) : destination;
    if (open) {
        programme.collapsedSummaryIds.removeAll(*open);
        programme.selectedSummaryId = open;
    }
    return std::nullopt;
}

// Returns a shifted copy and leaves the programme as it is; the caller has to store the result.
// Section rows give nullopt.
std::optional<PlannerItem> rowMovedByWorkingDays(const PlannerProgramme &programme, const PlannerItem &row, int days) {
    if (isSectionRow(programme.tasks, row)) {
        return std::nullopt;
    }
    const PlannerCalendar calendar = programme.calendar();
    PlannerItem moved = row;
    moved.startDate = calendar.shiftWorkingDate(row.startDate, days);
    moved.endDate = calendar.shiftWorkingDate(row.endDate, days);
    // Segments follow the start by calendar days, which keeps their lengths and gaps. In a Monday
    // to Friday week, one working day on from a Friday is three calendar days, so the segments
    // move by three.
    const qint64 shift = row.startDate.daysTo(moved.startDate);
    for (TaskSegment &segment : moved.segments) {
        segment.startDate = segment.startDate.addDays(shift);
        segment.endDate = segment.endDate.addDays(shift);
    }
    return moved;
}

// Lays tasks out again after a calendar change. The caller must have updated the programme's
// calendar settings first, since the calendar is built from them here.
void normaliseProgrammeToWorkingCalendar(PlannerProgramme &programme) {
    const PlannerCalendar calendar = programme.calendar();
    const PlannerSectionIndex sections(programme.tasks);
    QList<qint64> rowIds;
    for (PlannerItem &row : programme.tasks) {
        if (sections.isSectionRow(row)) {
            continue;
        }
        // Working days are counted in the changed calendar, and the finish is then rebuilt from
        // the new start with that count.
        const int days = calendar.workingDurationBetween(row.startDate, row.endDate);
        row.startDate = calendar.nextWorkingDate(row.startDate);
        row.endDate = finishFromDuration(row.startDate, days, calendar);
        rowIds << row.id;
    }
    // Successors are aligned in a second pass, once the rows have their new dates; doing it within
    // the loop would align some of them to dates not yet corrected.
    DependencyScheduler scheduler(programme.tasks, calendar);
    for (qint64 id : rowIds) {
        QSet<qint64> visited{id};
        scheduler.alignSuccessors(id, visited);
    }
}

// Calling this twice with the same date adds it and takes it away again; the rows are laid out
// anew both times.
void toggleExtraWorkingDate(PlannerProgramme &programme, const QDate &date) {
    if (programme.extraWorkingDates.contains(date)) {
        programme.extraWorkingDates.removeAll(date);
    } else {
        programme.extraWorkingDates << date;
    }
    normaliseProgrammeToWorkingCalendar(programme);
}

namespace {

// A day inside a non-working period is never worked, so it cannot be an extra working day either.
bool insideAnyPeriod(const QList<NonWorkingPeriod> &periods, const QDate &date) {
    return std::any_of(periods.cbegin(), periods.cend(),
                       [&date](const NonWorkingPeriod &period) { return period.contains(date); });
}

} // namespace

void replaceNonWorkingPeriods(PlannerProgramme &programme, const QList<NonWorkingPeriod> &periods) {
    programme.nonWorkingPeriods = periods;
    // Extra days that the new periods cover are dropped before the rows are laid out, so the two
    // settings do not contradict each other.
    programme.extraWorkingDates.removeIf([&periods](const QDate &date) { return insideAnyPeriod(periods, date); });
    normaliseProgrammeToWorkingCalendar(programme);
}

// Dates inside a non-working period and repeated dates are passed over without notice, so the
// stored list may be shorter than the one given.
void replaceExtraWorkingDates(PlannerProgramme &programme, const QList<QDate> &dates) {
    programme.extraWorkingDates.clear();
    for (const QDate &date : dates) {
        if (!insideAnyPeriod(programme.nonWorkingPeriods, date) && !programme.extraWorkingDates.contains(date)) {
            programme.extraWorkingDates << date;
        }
    }
    normaliseProgrammeToWorkingCalendar(programme);
}

// Answers false for a blank name or one already in the key. Case and outer spaces are ignored, so
// " plumber " is refused beside "Plumber"; an accepted name is stored trimmed.
bool addTradeStyle(PlannerProgramme &programme, const TradeStyle &style) {
    const QString name = style.name.trimmed();
    if (name.isEmpty()) {
        return false;
    }
    for (const TradeStyle &trade : programme.trades) {
        if (trade.name.compare(name, Qt::CaseInsensitive) == 0) {
            return false;
        }
    }
    programme.trades << TradeStyle{name, style.color, style.pattern};
    return true;
}

// Gives text when the edit is refused, and nullopt when it is done or when oldName is not in the
// key. A delete request passes on the text of deleteTradeStyle, which is also set when the
// deletion succeeds.
std::optional<QString> updateTradeStyle(PlannerProgramme &programme, std::optional<qint64> &selectedItemId,
                                        const QString &oldName, const TradeEdit &edit) {
    if (edit.deleteRequested) {
        return deleteTradeStyle(programme, selectedItemId, oldName);
    }
    const QString name = edit.name.trimmed();
    if (name.isEmpty()) {
        return QStringLiteral("Enter a trade name before saving.");
    }
    // The trade being edited is left out of the comparison, so changing just the case of its name,
    // "Joiner" to "joiner", is allowed.
    for (const TradeStyle &trade : programme.trades) {
        if (trade.name != oldName && trade.name.compare(name, Qt::CaseInsensitive) == 0) {
            return QStringLiteral("A trade named ") + name + QStringLiteral(" already exists.");
        }
    }
    const auto found = std::find_if(programme.trades.begin(), programme.trades.end(),
                                    [&oldName](const TradeStyle &trade) { return trade.name == oldName; });
    if (found == programme.trades.end()) {
        return std::nullopt;
    }
    *found = TradeStyle{name, edit.color, edit.pattern};
    // Rows refer to their trade by name and hold their own copy of its colour and pattern, so a
    // rename must reach them and the filter below, or they would go on naming a trade that is
    // gone.
    for (PlannerItem &row : programme.tasks) {
        if (row.trade == oldName) {
            row.trade = name;
            row.color = edit.color;
            row.pattern = edit.pattern;
        }
    }
    if (programme.selectedTrade == oldName) {
        programme.selectedTrade = name;
    }
    selectedItemId.reset();
    return std::nullopt;
}

// The returned text is meant for the user in both outcomes, so its presence does not tell a
// refusal from a success.
std::optional<QString> deleteTradeStyle(PlannerProgramme &programme, std::optional<qint64> &selectedItemId,
                                        const QString &name) {
    if (programme.trades.size() <= 1) {
        return QStringLiteral("Keep at least one trade in the trade key.");
    }
    // Uses are counted before the loop below clears the names, since afterwards no row would
    // match.
    qsizetype used = 0;
    for (const PlannerItem &row : programme.tasks) {
        if (row.trade == name) {
            ++used;
        }
    }
    programme.trades.removeIf([&name](const TradeStyle &trade) { return trade.name == name; });
    for (PlannerItem &row : programme.tasks) {
        if (row.trade == name) {
            row.trade.clear();
            row.color = unknownTradeColor;
            row.pattern = BarPattern::solid;
        }
    }
    // A filter on the removed trade would match none of its former rows, so it goes back to
    // showing all trades.
    if (programme.selectedTrade == name) {
        programme.selectedTrade = allTradesOption;
    }
    selectedItemId.reset();
    const QString removed = name + QStringLiteral(" removed from this programme.");
    if (used == 0) {
        return removed;
    }
    // One use reads "1 programme row is", three read "3 programme rows are".
    return removed + QLatin1Char(' ') + QString::number(used) + QStringLiteral(" programme ") +
           (used == 1 ? QStringLiteral("row is") : QStringLiteral("rows are")) +
           QStringLiteral(" now unassigned and shown in grey.");
}

// An empty standard key counts as none and gives way to the default. The filter is reset because
// its trade may not be in the new key, and the rows are restyled once the key is in place.
void useStandardTradeKey(PlannerProgramme &programme, const std::optional<QList<TradeStyle>> &standard) {
    programme.trades = standard && !standard->isEmpty() ? *standard : defaultTradeKey();
    programme.selectedTrade = allTradesOption;
    syncTasksToTradeStyles(programme);
}

// Without a pending point the choice comes back with its default values. A second point on the
// same row, on a section or on a missing row ends the attempt with its own outcome; otherwise the
// two points become a link whose direction follows their dates.
DependencyLinkChoice chooseDependencyLinkPoint(const PlannerProgramme &programme,
                                               const std::optional<DependencyLinkPoint> &pending,
                                               const DependencyLinkPoint &point) {
    DependencyLinkChoice choice;
    if (!pending) {
        return choice;
    }
    if (pending->itemId == point.itemId) {
        choice.outcome = DependencyLinkChoice::Outcome::sameRow;
        return choice;
    }
    const PlannerItem *first = findPlannerItem(programme.tasks, pending->itemId);
    const PlannerItem *second = findPlannerItem(programme.tasks, point.itemId);
    if (!first || !second || isSectionRow(programme.tasks, *first) || isSectionRow(programme.tasks, *second)) {
        choice.outcome = DependencyLinkChoice::Outcome::cancelled;
        return choice;
    }
    DependencyLinkPoint predecessorPoint = *pending;
    DependencyLinkPoint successorPoint = point;
    const PlannerItem *predecessor = first;
    const PlannerItem *successor = second;
    // The earlier point becomes the predecessor, whichever was picked first. Picking the start of
    // B on the 12th and then the finish of A on the 10th makes A the predecessor with a finish to
    // start link. Equal dates keep the order of picking. Points and rows must be swapped together.
    if (dependencyEndpointDate(*first, pending->endpoint, pending->segmentIndex) >
        dependencyEndpointDate(*second, point.endpoint, point.segmentIndex)) {
        std::swap(predecessorPoint, successorPoint);
        std::swap(predecessor, successor);
    }
    // The programme is const here, so the scheduler is given a copy of the rows.
    QList<PlannerItem> rows = programme.tasks;
    DependencyScheduler scheduler(rows, programme.calendar());
    // If the predecessor already depends on the successor, the new link would close a circle.
    if (scheduler.dependsOn(predecessor->id, successor->id)) {
        choice.outcome = DependencyLinkChoice::Outcome::loop;
        return choice;
    }
    const bool fromFinish = predecessorPoint.endpoint == DependencyEndpoint::finish;
    const bool toStart = successorPoint.endpoint == DependencyEndpoint::start;
    choice.type = fromFinish ? (toStart ? DependencyType::finishStart : DependencyType::finishFinish)
                             : (toStart ? DependencyType::startStart : DependencyType::startFinish);
    choice.outcome = DependencyLinkChoice::Outcome::complete;
    choice.predecessorId = predecessor->id;
    choice.successorId = successor->id;
    choice.predecessorSegmentIndex = predecessorPoint.segmentIndex;
    choice.successorSegmentIndex = successorPoint.segmentIndex;
    return choice;
}

// The finishStart case leaves the switch and shares the final return with values outside the enum.
// Having no default label lets compilers warn when a new type is not handled.
QString dependencyTypeShortLabel(DependencyType type) {
    switch (type) {
    case DependencyType::startStart: return QStringLiteral("SS");
    case DependencyType::finishFinish: return QStringLiteral("FF");
    case DependencyType::startFinish: return QStringLiteral("SF");
    case DependencyType::finishStart: break;
    }
    return QStringLiteral("FS");
}

QString dependencyTypeLongLabel(DependencyType type) {
    switch (type) {
    case DependencyType::startStart: return QStringLiteral("Start → Start");
    case DependencyType::finishFinish: return QStringLiteral("Finish → Finish");
    case DependencyType::startFinish: return QStringLiteral("Start → Finish");
    case DependencyType::finishStart: break;
    }
    return QStringLiteral("Finish → Start");
}

// A lag of 3 reads "+3 working days", -2 reads "-2 working days" and 0 reads "no lag". The plus is
// added by hand because QString::number writes just the minus.
QString dependencyLinkedMessage(const QString &predecessor, const QString &successor, DependencyType type, int lag) {
    const QString lagText = lag == 0  ? QStringLiteral("no lag")
                            : lag > 0 ? QLatin1Char('+') + QString::number(lag) + QStringLiteral(" working days")
                                      : QString::number(lag) + QStringLiteral(" working days");
    return predecessor + QStringLiteral(" linked to ") + successor + QStringLiteral(" (") +
           dependencyTypeShortLabel(type) + QStringLiteral(", ") + lagText + QStringLiteral(").");
}

// Shows the dates the successor would take with this link, without changing the programme. An
// unknown successor gives a pair of invalid dates.
QPair<QDate, QDate> previewDependencyLink(const PlannerProgramme &programme, qint64 successorId,
                                          const TaskDependency &link) {
    QList<PlannerItem> rows = programme.tasks;
    const qsizetype index = plannerItemIndex(rows, successorId);
    if (index < 0) {
        return {};
    }
    PlannerItem successor = rows[index];
    // An existing link to the same predecessor is replaced rather than joined, so that editing a
    // link previews its new values without the old ones still applying.
    successor.dependencies.removeIf(
        [&link](const TaskDependency &existing) { return existing.predecessorId == link.predecessorId; });
    successor.dependencies << link;
    const DependencyScheduler scheduler(rows, programme.calendar());
    const PlannerItem aligned = scheduler.alignItemToDependencies(successor);
    return {aligned.startDate, aligned.endDate};
}

} // namespace pellorin::planner
