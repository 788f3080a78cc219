/*
 * Turns a programme and the page's view switches into finished grid rows. Section names, collapsed
 * ids and trade styles are held in hashes for the length of one call, so a single pass over the
 * listed rows can fill each row by lookup. Sections and tasks then fill different fields, and the
 * rest keep their defaults.
 */
#include "features/planner/domain/planner_grid_rows.h"

#include "model/programme/domain/planner_calendar.h"
#include "model/programme/domain/planner_sections.h"

#include <QHash>
#include <QSet>

namespace pellorin::planner {

TradeStyle shownTradeStyle(const QList<TradeStyle> &trades, const QString &name) {
    const TradeStyle *first = nullptr;
    for (const TradeStyle &trade : trades) {
        // An exact, case-sensitive match wins even after a fallback has been noted.
        if (trade.name == name) {
            return trade;
        }
        // A to Z ignoring case; of equal names the earlier in the key.
        if (!first || QString::compare(trade.name, first->name, Qt::CaseInsensitive) < 0) {
            first = &trade;
        }
    }
    return first ? *first : TradeStyle{};
}

QList<PlannerGridRow> plannerGridRows(const PlannerProgramme &programme, const PlannerGridView &view) {
    const QList<PlannerItem> listed = filteredProgrammeItems(programme, true, view.today);
    const PlannerCalendar calendar = programme.calendar();
    const ProgrammeWorkingDayTest working = calendar.workingDayTest();
    QHash<qint64, QString> sectionNames;
    // Names come from the whole stored list, not the filtered one, so a task keeps its section's
    // name when the section itself is not listed.
    for (const PlannerItem &section : plannerSections(programme.tasks)) {
        sectionNames.insert(section.id, section.name);
    }
    const QSet<qint64> collapsed(programme.collapsedSummaryIds.cbegin(), programme.collapsedSummaryIds.cend());
    // Rows of one trade share its entry; the key is looked up once per trade name.
    QHash<QString, TradeStyle> trades;
    QList<PlannerGridRow> rows;
    rows.reserve(listed.size());
    for (const PlannerItem &item : listed) {
        PlannerGridRow row;
        row.item = item;
        row.section = sectionNames.contains(item.id);
        row.plannedProgress = plannedProgress(working, item, view.today);
        // With nothing selected the optional is empty and equals no id.
        row.selected = view.selectedItemId == item.id;
        row.linking = view.linking;
        if (row.section) {
            row.activeSummary = programme.selectedSummaryId == item.id;
            row.collapsed = collapsed.contains(item.id);
        } else {
            row.durationDays = programmeDurationFor(calendar, item);
            // A section id that matches no section reads the same as having none.
            row.summaryName = item.sectionId ? sectionNames.value(*item.sectionId, QStringLiteral("No summary"))
                                             : QStringLiteral("No summary");
            auto trade = trades.constFind(item.trade);
            if (trade == trades.cend()) {
                trade = trades.insert(item.trade, shownTradeStyle(programme.trades, item.trade));
            }
            row.trade = *trade;
        }
        rows.append(row);
    }
    return rows;
}

} // namespace pellorin::planner
