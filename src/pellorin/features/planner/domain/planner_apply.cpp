/*
 * Rebuilds the programme from a decoded document and, for a copy that returns while the user is
 * working, puts the user's own view back on top. The rows are replaced first, because the trade
 * filter, the fallback section, the anchor and the next id are all worked out from them. The
 * shared variant takes a snapshot, runs the full replacement and then restores the view fields
 * from the snapshot. A new view setting therefore has to be handled in both functions, or a
 * refresh will overwrite it.
 */
#include "features/planner/domain/planner_apply.h"

#include "model/programme/domain/planner_anchor.h"
#include "model/programme/domain/planner_sections.h"
#include "features/planner/domain/planner_trades.h"

#include <algorithm>

namespace pellorin::planner {

namespace {
// Absent text and text of spaces alone both count as blank. The fallback is returned as it stands,
// untrimmed.
QString trimmedTitleOr(const std::optional<QString> &text, const QString &fallback) {
    const QString trimmed = text.value_or(QString()).trimmed();
    return trimmed.isEmpty() ? fallback : trimmed;
}
} // namespace

// Columns already in the order keep their places and the missing ones follow in default order, so
// an order of trade, task gains start, duration, finish and actions behind them.
void normaliseColumnOrder(QList<PlannerColumn> &order) {
    for (const PlannerColumn column : PlannerProgramme::defaultColumns()) {
        if (!order.contains(column)) {
            order << column;
        }
    }
}

void applyProgrammeState(PlannerProgramme &programme, const SavedProgrammeState &saved,
                         const PlannerPageProject &page) {
    programme.tasks = saved.tasks;
    // A document without a key keeps the present one, so the restyling at the end still has trades
    // to work from.
    if (!saved.trades.isEmpty()) {
        programme.trades = saved.trades;
    }
    programme.projectName = trimmedTitleOr(saved.projectName, page.projectName);
    // The address falls back twice: from the document to the page, then to the address the
    // programme already holds.
    const QString pageAddress = page.siteAddress.value_or(QString()).trimmed();
    programme.projectAddress =
        trimmedTitleOr(saved.projectAddress, pageAddress.isEmpty() ? programme.projectAddress : pageAddress);
    programme.revision = trimmedTitleOr(saved.revision, QStringLiteral("Draft 1"));
    const QString trade = saved.selectedTrade.value_or(QString());
    programme.selectedTrade = tradeOptions(programme.tasks).contains(trade) ? trade : QStringLiteral("All trades");
    // The clamp runs on 64 bits before the cast, so a huge saved number cannot wrap: 3 becomes 5
    // and 9 becomes 7.
    programme.workingWeekDays =
        int(std::clamp<qint64>(saved.workingWeekDays.value_or(programme.workingWeekDays), 5, 7));
    programme.workBankHolidays = saved.workBankHolidays.value_or(programme.workBankHolidays);
    programme.showCritical = saved.showCritical.value_or(programme.showCritical);
    programme.showBaseline = saved.showBaseline.value_or(programme.showBaseline);
    programme.plannerMode = saved.plannerMode.value_or(programme.plannerMode);
    programme.compactTimeline = saved.compactTimeline.value_or(programme.compactTimeline);
    programme.visibleColumns = saved.visibleColumns.value_or(PlannerProgramme::defaultColumns());
    // The task column cannot be hidden by a saved list that leaves it out.
    if (!programme.visibleColumns.contains(PlannerColumn::task)) {
        programme.visibleColumns << PlannerColumn::task;
    }
    programme.columnOrder = saved.columnOrder.value_or(PlannerProgramme::defaultColumns());
    normaliseColumnOrder(programme.columnOrder);
    programme.columnWidths = saved.columnWidths;
    programme.collapsedSummaryIds = saved.collapsedSummaryIds;
    programme.extraWorkingDates = saved.extraWorkingDates;
    programme.nonWorkingPeriods = saved.nonWorkingPeriods;
    programme.programmeMovements = saved.programmeMovements;
    if (saved.selectedSummaryId) {
        programme.selectedSummaryId = saved.selectedSummaryId;
    } else {
        const QList<PlannerItem> sections = plannerSections(programme.tasks);
        programme.selectedSummaryId = sections.isEmpty() ? std::nullopt : std::optional<qint64>(sections.first().id);
    }
    programme.selectedSummaryFilterId = saved.selectedSummaryFilterId;
    if (saved.startOnSiteAnchorItemId && findPlannerItem(programme.tasks, *saved.startOnSiteAnchorItemId)) {
        programme.startOnSiteAnchorItemId = saved.startOnSiteAnchorItemId;
    } else {
        programme.startOnSiteAnchorItemId = suggestStartOnSiteAnchorId(programme.tasks);
    }
    // New ids must lie above those in use. With a highest row id of 14, a saved counter of 9 gives
    // 15, while a saved 40 stays 40.
    qint64 largest = 0;
    for (const PlannerItem &row : programme.tasks) {
        largest = std::max(largest, row.id);
    }
    programme.nextId = std::max(saved.nextId.value_or(0), largest + 1);
    // Restyling needs both the final rows and the final key, so it comes last.
    syncTasksToTradeStyles(programme);
}

void applySharedProgrammeData(PlannerProgramme &programme, const SavedProgrammeState &saved,
                              const PlannerPageProject &page) {
    // The copy must be taken before the next call, which overwrites the view fields.
    const PlannerProgramme view = programme;
    applyProgrammeState(programme, saved, page);
    programme.selectedTrade =
        tradeOptions(programme.tasks).contains(view.selectedTrade) ? view.selectedTrade : QStringLiteral("All trades");
    const QList<PlannerItem> sections = plannerSections(programme.tasks);
    const auto isSection = [&sections](qint64 id) {
        return std::any_of(sections.cbegin(), sections.cend(), [id](const PlannerItem &row) { return row.id == id; });
    };
    programme.selectedSummaryFilterId = view.selectedSummaryFilterId && isSection(*view.selectedSummaryFilterId)
                                            ? view.selectedSummaryFilterId
                                            : std::nullopt;
    // The calendar, key, titles, anchor and selected section stay as the call above left them.
    programme.plannerMode = view.plannerMode;
    programme.compactTimeline = view.compactTimeline;
    programme.showCritical = view.showCritical;
    programme.showBaseline = view.showBaseline;
    programme.visibleColumns = view.visibleColumns;
    programme.columnOrder = view.columnOrder;
    programme.columnWidths = view.columnWidths;
    programme.collapsedSummaryIds.clear();
    for (const qint64 id : view.collapsedSummaryIds) {
        if (isSection(id)) {
            programme.collapsedSummaryIds << id;
        }
    }
}

} // namespace pellorin::planner
