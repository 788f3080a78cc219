/*
 * Builds the rows a planner programme opens with and decides what the page does next.
 * openPlannerProgramme picks one source (task rows, a blank pair of rows or the starter table),
 * lays a duplicated document over it when one decodes, and then settles ids, anchor, dates and
 * trade styles in that order. Each builder gives section rows small ids and has the other rows
 * point to them through sectionId, while links name their predecessors by row id. The later steps
 * rely on the earlier ones: the anchor is looked for in the final rows, and the shift onto the
 * project start needs the anchor.
 */
#include "features/planner/domain/planner_sources.h"

#include "core/theme/gantt_palette.h"
#include "model/programme/domain/planner_anchor.h"
#include "features/planner/domain/planner_apply.h"
#include "features/planner/domain/planner_trades.h"
#include "model/programme/domain/programme_calendar_days.h"

#include <QHash>

#include <algorithm>
#include <array>

namespace pellorin::planner {

namespace {

// sectionPastelColor wraps its index to 0..11 before reading this palette, so the palette must
// keep at least twelve entries.
constexpr const auto &sectionPastelPalette = ganttpalette::sectionPastels;

// The starter table lists only months and days; the year is fixed here, so the whole table moves
// to another year by this one number. Its weekdays would then change, and the listed dates were
// laid out around weekends.
QDate starterDay(int month, int day) { return QDate(2026, month, day); }

// One row of the starter programme as it is listed.
struct StarterRowEntry {
    // Other entries name this id in sectionId, predecessors and links, so renumbering a row means
    // changing each of those too. It also picks a section's pastel colour.
    qint64 id;
    const char *name;
    int startMonth, startDay, endMonth, endDay;
    // "Milestone" here is what makes a row with a section a milestone; other values only choose
    // the colour and pattern.
    const char *trade;
    qint64 sectionId = 0; // 0: a section row
    bool critical = false;
    // Ids this row follows finish-to-start. Read only when links is empty.
    QList<qint64> predecessors = {};
    // Links of other types. When there are any they replace predecessors altogether, so an entry
    // that needs both kinds must list them all here.
    QList<TaskDependency> links = {};
    QList<TaskSegment> segments = {};
};

// The row starts the lag's number of working days after its predecessor starts. Row 67 follows row
// 60 with lag 3: from Monday 8 June that gives Thursday 11 June, the start the table lists. The
// table's dates are written by hand, so they must be kept in step with the links.
TaskDependency starterStartToStart(qint64 predecessor, int lag) {
    TaskDependency link;
    link.predecessorId = predecessor;
    link.type = DependencyType::startStart;
    link.lagDays = lag;
    return link;
}

// Turns a table entry into a planner row. The dates are taken as listed and are not worked out
// from the links.
PlannerItem starterPlannerItem(const StarterRowEntry &entry) {
    const QString trade = QString::fromUtf8(entry.trade);
    const bool section = entry.sectionId == 0;
    // The missing section decides first: an entry with sectionId 0 is a section whatever its trade
    // says.
    const ItemType type =
        section ? ItemType::section : (trade == QLatin1String("Milestone") ? ItemType::milestone : ItemType::task);
    // "Summary" is not in the default key, so section rows fall back to its first entry,
    // Preliminaries. They take only the pattern from it, as their colour comes from the pastel
    // palette. A misspelt trade in the table would take the same fallback without any sign of it.
    const TradeStyle style = defaultTradeStyle(trade).value_or(defaultTradeKey().first());
    PlannerItem row = PlannerItem::make(
        entry.id, QString::fromUtf8(entry.name), trade, type, starterDay(entry.startMonth, entry.startDay),
        starterDay(entry.endMonth, entry.endDay), 0, entry.id, section ? sectionPastelColor(entry.id) : style.color);
    row.pattern = style.pattern;
    if (!section) {
        row.sectionId = entry.sectionId;
    }
    // One list or the other, never both: row 28 has no predecessors and keeps its start-to-start
    // link to row 24, while row 34 gets a finish-to-start link to row 28.
    row.dependencies = entry.links.isEmpty() ? finishStartLinks(entry.predecessors) : entry.links;
    row.critical = entry.critical;
    row.segments = entry.segments;
    return row;
}

// Lists the starter programme and converts it entry by entry, keeping the table's order as the row
// order.
QList<PlannerItem> buildStarterItems() {
    // Apart from this one, the trade names below must be spelt as in defaultTradeKey, or their
    // rows lose their own colour and pattern.
    const char *summary = "Summary";
    const char *milestone = "Milestone";
    const char *prelims = "Preliminaries";
    const char *electrical = "Electrical";
    const char *joinery = "Joinery";
    const char *tiling = "Ceramic Tiling";
    const char *flooring = "Flooring";
    const char *demolition = "Demolition";
    const char *hvac = "HVAC";
    const char *firestopping = "Firestopping";
    const char *plastering = "Plastering";
    const char *decoration = "Decoration";
    const char *testing = "Testing & Commissioning";
    const char *cleaning = "Cleaning";
    const char *silicone = "Silicone";
    const char *plumbing = "Plumbing";
    // Ids run from 1 in table order, and a section stands before the rows that name it. Section
    // dates are written out rather than computed here, so moving a row beyond its section's span
    // means editing the section as well. In the rows with segments, the first segment starts and
    // the last one ends on the row's own dates: row 46 runs from 28 July to 3 August, with a gap
    // between its two segments.
    const QList<StarterRowEntry> table{
        {1, "Pre Commencement", 5, 22, 6, 5, summary},
        {2, "Tender Submission", 5, 22, 5, 22, milestone, 1, true},
        {3, "Client Consideration Period", 5, 26, 5, 28, prelims, 1},
        {4, "Instruction Received", 5, 29, 5, 29, milestone, 1, true, {2}},
        {5, "Mobilisation", 6, 1, 6, 5, prelims, 1, true, {4}},
        {6, "Key Procurement", 6, 1, 7, 27, summary},
        {7, "Electrical Design", 6, 1, 6, 12, electrical, 6},
        {8, "BWIC Design", 6, 1, 6, 12, prelims, 6},
        {9, "ROD Drawings & Sample Agreement", 6, 8, 6, 19, prelims, 6},
        {10, "Doors & Ironmongery", 6, 15, 7, 17, joinery, 6},
        {11, "Tiles", 6, 15, 7, 10, tiling, 6},
        {12, "Fixed Seating", 6, 15, 7, 24, joinery, 6},
        {13, "Silestone", 6, 22, 7, 17, joinery, 6},
        {14, "Joinery Manufacture", 6, 15, 7, 10, joinery, 6},
        {15, "Metalwork inc Brass", 6, 22, 7, 17, joinery, 6},
        {16, "Leather", 6, 22, 7, 10, joinery, 6},
        {17, "LVT & Soft Flooring", 6, 8, 6, 26, flooring, 6},
        {18, "Provisional Sums", 6, 1, 7, 27, prelims, 6},
        {19, "Additional Demolition / Alterations / Making Good", 6, 8, 6, 19, demolition, 6},
        {20, "Works to Electrical Cupboard in Gallery", 6, 15, 6, 26, electrical, 6},
        {21, "Minor Mechanical Alterations", 6, 22, 7, 3, hvac, 6},
        {22, "Construction Period", 6, 8, 8, 14, summary},
        {23, "Commencement Activities", 6, 8, 6, 9, summary},
        {24, "Start on Site", 6, 8, 6, 8, milestone, 23, true, {5}},
        {25, "Asbestos Deemed Not Present", 6, 8, 6, 8, prelims, 23},
        {26, "Site Set Up & Welfare", 6, 8, 6, 9, prelims, 23},
        {27, "Level 5", 6, 8, 8, 14, summary},
        {28, "Demolition & Strip Out", 6, 8, 6, 12, demolition, 27, true, {}, {starterStartToStart(24, 0)}},
        {29, "MEP Isolations & Strip Out", 6, 8, 6, 10, electrical, 27},
        {30, "Strip Existing Wall Coverings", 6, 9, 6, 12, demolition, 27},
        {31, "Strip Out Existing Ceilings", 6, 10, 6, 12, demolition, 27},
        {32, "Strip Existing Floor Finishes inc Adhesive", 6, 11, 6, 12, demolition, 27},
        {33, "Fit Out Works", 6, 15, 8, 10, summary},
        {34, "Electrical 1st Fix", 6, 15, 6, 19, electrical, 33, true, {28}},
        {35, "Firestopping", 6, 22, 6, 26, firestopping, 33},
        {36, "Make Good Existing Surfaces / Plastering", 6, 15, 6, 25, plastering, 33},
        {37, "Floor Levelling Screed", 6, 26, 6, 26, flooring, 33, true, {34}},
        {38, "Timberwork to Ceiling Coffer", 6, 22, 7, 3, joinery, 33},
        {39, "Mist Coat Decorations", 6, 29, 7, 3, decoration, 33},
        {40, "Suspended Ceiling Grid & Service Tiles", 6, 29, 7, 10, plastering, 33},
        {41, "LVT Flooring", 7, 6, 7, 8, flooring, 33, true, {37}},
        {42, "Bar Installations", 7, 13, 7, 17, joinery, 33, true, {41}},
        {43, "Skirtings", 7, 20, 7, 22, joinery, 33},
        {44, "Fixed Seating", 7, 20, 7, 24, joinery, 33},
        {45, "TV Surrounds", 7, 23, 7, 28, joinery, 33},
        {46,
         "Electrical 2nd Fix / Plumbing to Bars",
         7,
         28,
         8,
         3,
         electrical,
         33,
         false,
         {},
         {},
         {TaskSegment{starterDay(7, 28), starterDay(7, 30), QStringLiteral("Electrical")},
          TaskSegment{starterDay(8, 3), starterDay(8, 3), QStringLiteral("Plumbing")}}},
        {47, "Ironmongery", 7, 29, 7, 31, joinery, 33},
        {48, "Transition Strips", 7, 30, 7, 31, flooring, 33},
        {49, "Final Decorations inc Timberwork & Wallpaper", 7, 27, 8, 7, decoration, 33},
        {50, "Fixables / Furniture etc", 8, 4, 8, 10, joinery, 33},
        {51, "Level 5 Completion Activities", 8, 4, 8, 14, summary},
        {52, "Electrical Final Fix / Test & Commission", 8, 4, 8, 6, testing, 51},
        {53, "Builders Clean", 8, 5, 8, 6, cleaning, 51},
        {54, "Client Inspection / Practical Completion", 8, 7, 8, 7, milestone, 51, true, {42}},
        {55, "Sparkle Clean", 8, 10, 8, 11, cleaning, 51},
        {56, "Silicone", 8, 10, 8, 11, silicone, 51},
        {57, "Snagging", 8, 10, 8, 13, prelims, 51},
        {58, "Handover", 8, 14, 8, 14, milestone, 51, true, {54}},
        {59, "Level 3", 6, 8, 8, 14, summary},
        {60, "Demolition & Strip Out", 6, 8, 6, 18, demolition, 59, true, {}, {starterStartToStart(24, 0)}},
        {61, "MEP Isolations & Strip Out", 6, 8, 6, 10, electrical, 59},
        {62, "Soft Strip - Bars, Doors & Column Cladding", 6, 9, 6, 12, demolition, 59},
        {63, "Strip Existing Wall Coverings", 6, 10, 6, 15, demolition, 59},
        {64, "Strip Out Existing Ceilings", 6, 12, 6, 16, demolition, 59},
        {65, "Strip Existing Floor Finishes inc Adhesive", 6, 15, 6, 18, demolition, 59},
        {66, "Fit Out Works", 6, 11, 8, 7, summary},
        {67, "Electrical 1st Fix", 6, 11, 7, 8, electrical, 66, true, {}, {starterStartToStart(60, 3)}},
        {68, "Door Frames", 6, 22, 6, 24, joinery, 66},
        {69, "Make Good Existing Surfaces / Plasterwork", 6, 19, 6, 26, plastering, 66},
        {70, "Floor Levelling Screed", 6, 29, 7, 1, flooring, 66, true, {60}},
        {71, "Mist Coat Decorations", 6, 29, 7, 3, decoration, 66},
        {72, "Formica Ceiling Panels inc Brass & Bulkhead Detail", 7, 6, 7, 17, joinery, 66},
        {73, "Firestopping", 6, 22, 6, 26, firestopping, 66},
        {74, "Ceiling Decorations inc Wallpaper", 7, 13, 7, 17, decoration, 66},
        {75, "Vinyl & LVT Flooring", 7, 6, 7, 10, flooring, 66},
        {76,
         "Electrical 2nd Fix / Plumbing to Bar",
         7,
         13,
         7,
         31,
         plumbing,
         66,
         false,
         {},
         {},
         {TaskSegment{starterDay(7, 13), starterDay(7, 17), QStringLiteral("1st visit")},
          TaskSegment{starterDay(7, 27), starterDay(7, 31), QStringLiteral("2nd visit")}}},
        {77, "Bar Installations inc Mirrors", 7, 13, 7, 24, joinery, 66},
        {78, "Wine Display", 7, 20, 7, 24, joinery, 66},
        {79, "Wall & Column Tiling", 7, 6, 7, 17, tiling, 66},
        {80, "Skirtings & Architraves", 7, 20, 7, 22, joinery, 66},
        {81, "Fixed Seating", 7, 27, 7, 31, joinery, 66},
        {82, "Waiter & Maitre'D Stations", 7, 27, 7, 29, joinery, 66},
        {83, "Cloak Cupboard", 7, 27, 7, 28, joinery, 66},
        {84, "TV Surrounds / Units", 7, 29, 7, 31, joinery, 66},
        {85, "Timber Screens inc Picture Frames", 7, 20, 7, 24, joinery, 66},
        {86, "Transition Strips", 8, 3, 8, 4, flooring, 66},
        {87, "Doors & Ironmongery", 7, 27, 7, 31, joinery, 66},
        {88, "Final Decorations inc Timberwork", 7, 27, 8, 6, decoration, 66},
        {89, "Fixables / Furniture etc", 8, 3, 8, 7, joinery, 66},
        {90, "Level 3 Completion Activities", 8, 3, 8, 14, summary},
        {91, "Electrical Final Fix / Test & Commission", 8, 3, 8, 5, testing, 90},
        {92, "Builders Clean", 8, 5, 8, 6, cleaning, 90},
        {93, "Client Inspection / Practical Completion", 8, 7, 8, 7, milestone, 90, true, {70}},
        {94, "Sparkle Clean", 8, 10, 8, 11, cleaning, 90},
        {95, "Silicone", 8, 10, 8, 11, silicone, 90},
        {96, "Snagging", 8, 10, 8, 13, prelims, 90},
        {97, "Handover", 8, 14, 8, 14, milestone, 90, true, {93}},
    };
    QList<PlannerItem> rows;
    rows.reserve(table.size());
    for (const StarterRowEntry &entry : table) {
        rows << starterPlannerItem(entry);
    }
    return rows;
}

// Gives a task's section heading, never empty. The pass that collects headings and the pass that
// places rows both call this, so a row's heading is sure to be among those collected.
QString importedSectionName(const ProgrammeTask &task) {
    const QString name = task.summarySection.value_or(QString()).trimmed();
    return name.isEmpty() ? QStringLiteral("Programme") : name;
}

// Tells the tasks that stand for a heading from those that become rows. Case and outer spaces are
// ignored, so " Section " counts.
bool isImportedSectionTask(const ProgrammeTask &task) {
    return task.taskType.trimmed().toLower() == QLatin1String("section");
}

} // namespace

// The remainder of a negative number is negative in C++, so twelve is added and the remainder
// taken again: -1 gives 11, 12 gives 0 and 59 gives 11.
quint32 sectionPastelColor(qint64 index) { return sectionPastelPalette.at(size_t(((index % 12) + 12) % 12)); }

// The names stay empty for the user to fill in. Ids 1 and 2 are fixed, so the caller must keep its
// next id above 2 before adding rows.
QList<PlannerItem> blankProgrammeItems(const QDate &date) {
    PlannerItem section = PlannerItem::make(1, QString(), QStringLiteral("Summary"), ItemType::section, date, date, 0,
                                            0, ganttpalette::sectionPastels[0]);
    PlannerItem task = PlannerItem::make(2, QString(), QStringLiteral("Preliminaries"), ItemType::task, date, date, 0,
                                         1, ganttpalette::accent);
    // Matches the id given to the section just above.
    task.sectionId = 1;
    return {section, task};
}

// Built on the first call and kept for the life of the program. Callers get a const reference, so
// a programme that is to be shifted must take its own copy, as openPlannerProgramme does.
const QList<PlannerItem> &starterItems() {
    static const QList<PlannerItem> rows = buildStarterItems();
    return rows;
}

// Returns none rather than a default, so that the caller can fall back to the trade's colour.
std::optional<quint32> colourFromHex(const std::optional<QString> &text) {
    QString hex = text.value_or(QString()).trimmed();
    if (hex.isEmpty()) {
        return std::nullopt;
    }
    if (hex.startsWith(QLatin1Char('#'))) {
        hex = hex.mid(1);
    }
    // Six digits carry no alpha, so full opacity is put in front: "#1A2B3C" becomes "FF1A2B3C",
    // read as 0xFF1A2B3C.
    if (hex.size() == 6) {
        hex.prepend(QLatin1String("FF"));
    }
    bool ok = false;
    const quint64 value = hex.toULongLong(&ok, 16);
    // The number parser accepts a leading plus sign, which is no colour digit, so the first
    // character is checked as well. The empty test comes before front(), which must not be called
    // on an empty string.
    if (!ok || hex.isEmpty() || !hex.front().isLetterOrNumber()) {
        return std::nullopt;
    }
    return quint32(value & 0xFFFFFFFFu);
}

// Only rows that are not sections decide the move, though the whole list is handed over to be
// shifted. A list of sections alone is left as it is.
void rebasePlannerItems(QList<PlannerItem> &rows, const QDate &startDate) {
    QList<PlannerItem> working;
    for (const PlannerItem &row : rows) {
        if (row.type != ItemType::section) {
            working << row;
        }
    }
    if (working.isEmpty()) {
        return;
    }
    // The anchor date comes first; without one, the earliest start among the working rows is used.
    // A section band that begins earlier does not count.
    QDate anchor = programmeAnchorDate(rows).value_or(QDate());
    if (!anchor.isValid()) {
        anchor = std::min_element(working.cbegin(), working.cend(), [](const PlannerItem &a, const PlannerItem &b) {
                     return a.startDate < b.startDate;
                 })->startDate;
    }
    // The shift works on a programme, so the rows travel through a temporary one that holds
    // nothing else of use.
    PlannerProgramme moved;
    moved.tasks = rows;
    // With the anchor on 8 June and a start date of 15 June, the rows move by seven calendar days.
    // Spans in calendar days stay the same, but a move that is not a multiple of seven puts the
    // rows on other weekdays.
    shiftProgrammeDatesBy(moved, programmeCalendarDayDifference(startDate, anchor));
    rows = moved.tasks;
}

// Works in passes: sort the tasks, collect the headings, make the section rows, make the task
// rows, then attach the links. Links wait until the end because a predecessor may come later in
// the sorted order and have no row id before then.
QList<PlannerItem> plannerItemsFromProgrammeTasks(const QList<ProgrammeTask> &tasks,
                                                  const std::optional<QDate> &startDate, const QDate &today) {
    // The blank rows are placed straight on the wanted date, so they need no rebasing.
    if (tasks.isEmpty()) {
        return blankProgrammeItems(startDate.value_or(today));
    }
    QList<ProgrammeTask> sorted = tasks;
    // Tasks without a section order count as 9999 and those without a start as the year 2100,
    // which puts them after ordinary values. The sort is stable, so tasks that tie on both keep
    // the order they came in.
    std::stable_sort(sorted.begin(), sorted.end(), [](const ProgrammeTask &a, const ProgrammeTask &b) {
        const int orderA = a.sectionOrder.value_or(9999);
        const int orderB = b.sectionOrder.value_or(9999);
        if (orderA != orderB) {
            return orderA < orderB;
        }
        return a.startDate.value_or(QDate(2100, 1, 1)) < b.startDate.value_or(QDate(2100, 1, 1));
    });
    QStringList sectionNames;
    for (const ProgrammeTask &task : sorted) {
        // A heading task offers its own name, any other task the name of its section. Headings
        // keep the order in which they are first met, and the same name met twice makes one
        // section.
        const QString name = isImportedSectionTask(task) ? task.taskName.trimmed() : importedSectionName(task);
        if (!name.isEmpty() && !sectionNames.contains(name)) {
            sectionNames << name;
        }
    }
    // Reached only when all tasks are heading tasks with blank names, since other tasks always
    // yield a heading.
    if (sectionNames.isEmpty()) {
        sectionNames << QStringLiteral("Programme");
    }
    const QDate fallback = startDate.value_or(today);
    QList<PlannerItem> rows;
    QHash<QString, qint64> sectionIdByName;
    for (qsizetype k = 0; k < sectionNames.size(); ++k) {
        const QString &name = sectionNames.at(k);
        QDate first;
        QDate last;
        for (const ProgrammeTask &task : sorted) {
            // A heading task belongs to the section it names, so its own dates widen the band
            // together with those of the section's tasks.
            const bool member =
                isImportedSectionTask(task) ? task.taskName.trimmed() == name : importedSectionName(task) == name;
            if (!member) {
                continue;
            }
            if (task.startDate && (!first.isValid() || *task.startDate < first)) {
                first = *task.startDate;
            }
            if (task.endDate && (!last.isValid() || *task.endDate > last)) {
                last = *task.endDate;
            }
        }
        // A section without any start begins on the fallback date, and one without any end closes
        // on the day it begins.
        const QDate start = first.isValid() ? first : fallback;
        // Ids are one above the position: three sections get ids 1, 2 and 3, and the first task
        // row then gets 4.
        rows << PlannerItem::make(k + 1, name, QStringLiteral("Summary"), ItemType::section, start,
                                  last.isValid() ? last : start, 0, k, sectionPastelColor(k));
        sectionIdByName.insert(name, k + 1);
    }
    QHash<QString, qint64> rowIdByTaskId;
    // Pointers into `sorted`, one for each task row in row order. `sorted` must not change while
    // they are in use.
    QList<const ProgrammeTask *> converted;
    qint64 nextRowId = sectionNames.size() + 1;
    for (const ProgrammeTask &task : sorted) {
        if (isImportedSectionTask(task)) {
            continue;
        }
        const QString trade = task.trade.value_or(QString()).trimmed();
        const QDate start = task.startDate.value_or(fallback);
        // A task without an end lasts only its start day.
        const QDate end = task.endDate.value_or(start);
        // Either the type or the trade can mark a milestone, in any case.
        const bool milestone = task.taskType.trimmed().toLower() == QLatin1String("milestone") ||
                               trade.toLower() == QLatin1String("milestone");
        const auto style = defaultTradeStyle(trade, Qt::CaseInsensitive);
        // The bar colour is the task's own when readable, then the trade's, then the colour for
        // unknown trades. The pattern below follows the same order, ending with solid.
        PlannerItem row = PlannerItem::make(
            nextRowId, task.taskName, trade, milestone ? ItemType::milestone : ItemType::task, start, end, 0,
            nextRowId - 1, colourFromHex(task.barColor).value_or(style ? style->color : unknownTradeColor));
        // A missing baseline is filled from the planned date, so such a row starts out level with
        // its baseline.
        row.baselineStartDate = task.baselineStartDate.value_or(start);
        row.baselineEndDate = task.baselineEndDate.value_or(end);
        row.sectionId = sectionIdByName.value(importedSectionName(task));
        const QString pattern = task.barPattern.value_or(QString());
        row.pattern =
            !pattern.trimmed().isEmpty() ? patternFromName(pattern) : (style ? style->pattern : BarPattern::solid);
        for (const ProgrammeTaskSegment &segment : task.segments) {
            row.segments << TaskSegment{segment.startDate, segment.endDate, segment.label.value_or(QString())};
        }
        row.critical = task.isCritical;
        rows << normalisePlannerItemSegmentBounds(row);
        // If two tasks share an id, the later one replaces the earlier here, and links to that id
        // lead to the later row.
        rowIdByTaskId.insert(task.id, nextRowId);
        converted << &task;
        ++nextRowId;
    }
    // Section rows come first and each converted task added exactly one row, so converted[i]
    // belongs to rows[firstTaskRow + i]. With three sections, converted[0] is rows[3], whose id is
    // 4. Skipping a task in only one of the two lists would put links on the wrong rows.
    const qsizetype firstTaskRow = sectionNames.size();
    for (qsizetype i = 0; i < converted.size(); ++i) {
        const ProgrammeTask &task = *converted.at(i);
        QList<TaskDependency> links;
        // Detailed links win over the plain predecessor ids. The ids are read only when the task
        // has no detailed links, not when those fail to resolve.
        if (!task.dependencies.isEmpty()) {
            for (const ProgrammeTaskDependency &source : task.dependencies) {
                const auto found = rowIdByTaskId.constFind(source.predecessorId);
                // Heading tasks are never entered in the hash, so a link to one is dropped, as is
                // a link to an unknown id.
                if (found == rowIdByTaskId.constEnd()) {
                    continue;
                }
                TaskDependency link;
                link.predecessorId = *found;
                link.type = dependencyTypeFromName(source.type);
                link.lagDays = source.lagDays;
                link.predecessorSegmentIndex = source.predecessorSegmentIndex;
                link.successorSegmentIndex = source.successorSegmentIndex;
                links << link;
            }
        } else {
            for (const QString &predecessor : task.predecessorIds) {
                const auto found = rowIdByTaskId.constFind(predecessor);
                if (found != rowIdByTaskId.constEnd()) {
                    links << finishStartLinks({*found});
                }
            }
        }
        rows[firstTaskRow + i].dependencies = links;
    }
    // Done last, on the complete rows. Dates filled in from the fallback are by then ordinary
    // dates and are passed on with the rest.
    if (startDate) {
        rebasePlannerItems(rows, *startDate);
    }
    return rows;
}

void applyDuplicatedProgrammeState(PlannerProgramme &programme, const SavedProgrammeState &saved,
                                   const QString &projectName, const std::optional<QString> &siteAddress) {
    // The saved state goes in first, and everything below overwrites parts of it. In the other
    // order the source's progress, movements and filters would come back.
    applyProgrammeState(programme, saved, PlannerPageProject{projectName, siteAddress});
    for (PlannerItem &row : programme.tasks) {
        row.actual = 0;
    }
    // A blank name or address does not erase what the programme already holds.
    const QString name = projectName.trimmed();
    if (!name.isEmpty()) {
        programme.projectName = name;
    }
    const QString address = siteAddress.value_or(QString()).trimmed();
    if (!address.isEmpty()) {
        programme.projectAddress = address;
    }
    programme.revision = QStringLiteral("Draft 1");
    programme.selectedTrade = QStringLiteral("All trades");
    // The filters and movements belong to the source project's use of the document, so the copy
    // starts without them.
    programme.selectedSummaryFilterId.reset();
    programme.programmeMovements.clear();
}

// Loads and saves nothing itself: it returns the programme with flags that tell the page what to
// do.
PlannerOpening openPlannerProgramme(const PlannerOpeningInputs &inputs, const QDate &today) {
    PlannerOpening opening;
    PlannerProgramme &programme = opening.programme;
    programme.trades = defaultTradeKey();
    if (!inputs.programmeTasks.isEmpty()) {
        // When aligning to the project start, no date is passed, so the tasks keep their own dates
        // until the anchor is known and the block at the end moves them.
        programme.tasks = plannerItemsFromProgrammeTasks(
            inputs.programmeTasks, inputs.alignToProjectStart ? std::nullopt : inputs.projectStartDate, today);
    } else if (inputs.startBlank) {
        // A blank programme begins on a working day: counted from a weekend or a bank holiday, a typed
        // duration would give the first activity one working day fewer than asked for.
        programme.tasks =
            blankProgrammeItems(programme.calendar().nextWorkingDate(inputs.projectStartDate.value_or(today)));
    } else {
        programme.tasks = starterItems();
    }
    const QString name = inputs.projectName.trimmed();
    if (!name.isEmpty()) {
        programme.projectName = name;
    }
    const QString address = inputs.siteAddress.value_or(QString()).trimmed();
    if (!address.isEmpty()) {
        programme.projectAddress = address;
    }
    // A state that is absent or cannot be decoded leaves the rows chosen above in place, and the
    // opening does not count as duplicated.
    if (const auto saved = decodeProgrammeState(inputs.stateToDuplicate)) {
        applyDuplicatedProgrammeState(programme, *saved, inputs.projectName, inputs.siteAddress);
        opening.duplicated = true;
    }
    qint64 largest = 0;
    for (const PlannerItem &row : programme.tasks) {
        largest = std::max(largest, row.id);
    }
    // The next id is only ever raised. The 97 starter rows take it to at least 98, while a higher
    // value already in the programme is kept, so new rows cannot reuse an id.
    if (largest >= programme.nextId) {
        programme.nextId = largest + 1;
    }
    // Comes after the duplication so that an anchor already set is respected and a suggestion is
    // based on the final rows.
    if (!programme.startOnSiteAnchorItemId) {
        programme.startOnSiteAnchorItemId = suggestStartOnSiteAnchorId(programme.tasks);
    }
    // This leaves only the starter programme. Task rows were rebased when built, blank rows
    // already stand on their date, a duplicate keeps its dates, and alignment has its own shift
    // below.
    if (!inputs.startBlank && inputs.programmeTasks.isEmpty() && !opening.duplicated && !inputs.alignToProjectStart &&
        inputs.projectStartDate) {
        shiftProgrammeStartInPlace(programme, *inputs.projectStartDate, today);
    }
    programme.revision = QStringLiteral("Draft 1");
    // Needs the final rows and trades. A row whose trade matches exactly takes that trade's colour
    // and pattern, even over a bar colour that came with its task.
    syncTasksToTradeStyles(programme);
    if (inputs.loadStoredProgramme) {
        opening.loadStored = true;
    } else {
        // A duplicate keeps the trades it has by now instead of asking for the template.
        opening.loadTradeTemplate = !opening.duplicated;
        opening.saveAtOnce = true;
    }
    // Moves the programme by its anchor row. Without an anchor, or without a project start date,
    // nothing is moved and the chooser is offered instead.
    if (inputs.alignToProjectStart && !programme.tasks.isEmpty()) {
        if (programme.startOnSiteAnchorItemId && inputs.projectStartDate) {
            shiftProgrammeStartInPlace(programme, *inputs.projectStartDate, today);
            // Set even when the stored programme is to be loaded, so both flags can be true
            // together.
            opening.saveAtOnce = true;
            // The anchor id may match no row; the name then stays unset.
            if (const PlannerItem *anchor = findPlannerItem(programme.tasks, *programme.startOnSiteAnchorItemId)) {
                opening.alignedToAnchorName = anchor->name;
            }
        } else {
            opening.offerAnchorChooser = true;
        }
    }
    return opening;
}

} // namespace pellorin::planner
