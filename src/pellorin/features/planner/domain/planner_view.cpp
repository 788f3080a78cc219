/*
 * Turns a programme into what the planner shows: columns and their widths, the filtered list of
 * rows, the timeline window with its bars, and the status figures. Most functions only read the
 * programme and return new values, while the column, selection and collapse functions change it in
 * place. The filtered list is central: it resolves the trade and section filters, groups rows
 * under their sections and rolls each section up, and the status figures are taken from it. Column
 * layout runs from the active visible set through the active order to widths shrunk to the
 * available space.
 */
#include "features/planner/domain/planner_view.h"

#include "features/planner/domain/planner_apply.h"
#include "model/programme/domain/planner_sections.h"
#include "features/planner/domain/planner_trades.h"
#include "model/programme/domain/programme_progress.h"

#include <QLocale>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace pellorin::planner {

namespace {

const QList<PlannerColumn> &buildModeDefaultColumns() {
    static const QList<PlannerColumn> columns = PlannerProgramme::defaultColumns();
    return columns;
}

// Labels are dropped, as planned progress needs just the dates.
QList<ProgrammeDateRange> spansOf(const PlannerItem &row) {
    QList<ProgrammeDateRange> spans;
    for (const TaskSegment &segment : row.segments) {
        spans << ProgrammeDateRange{segment.startDate, segment.endDate};
    }
    return spans;
}

bool matchesTrade(const QString &filter, const PlannerItem &row) {
    return filter == allTradesOption || row.trade == filter;
}

// Rows of equal order compare as equal, so it is used with a stable sort to keep them in programme
// order.
bool byOrder(const PlannerItem &a, const PlannerItem &b) { return a.order < b.order; }

} // namespace

// The three numbers are the default, minimum and maximum width. Every column needs an entry here,
// because the lookup does not test for a missing one. The table is static, so the returned
// reference stays valid.
const PlannerColumnSpec &plannerColumnSpec(PlannerColumn column) {
    static const QHash<PlannerColumn, PlannerColumnSpec> specs{
        {PlannerColumn::type, {QStringLiteral("Type"), QStringLiteral("Type"), 72, 70, 180}},
        {PlannerColumn::summary, {QStringLiteral("Summary"), QStringLiteral("Summary"), 110, 70, 180}},
        {PlannerColumn::task, {QStringLiteral("Task / summary"), QStringLiteral("Task / summary"), 260, 190, 420}},
        {PlannerColumn::trade, {QStringLiteral("Trade"), QStringLiteral("Trade"), 150, 120, 240}},
        {PlannerColumn::start, {QStringLiteral("Start"), QStringLiteral("Start"), 112, 104, 145}},
        {PlannerColumn::duration, {QStringLiteral("Duration"), QStringLiteral("Dur"), 62, 56, 100}},
        {PlannerColumn::finish, {QStringLiteral("Finish"), QStringLiteral("Finish"), 112, 104, 145}},
        {PlannerColumn::progress, {QStringLiteral("Actual / planned"), QStringLiteral("A / P"), 122, 70, 180}},
        {PlannerColumn::status, {QStringLiteral("Status"), QStringLiteral("Status"), 96, 70, 180}},
        {PlannerColumn::actions, {QStringLiteral("Actions"), QStringLiteral("Tools"), 150, 140, 190}},
    };
    return specs.find(column).value();
}

// The fixed order here also decides where visible columns go when a stored order leaves them out,
// so a new column must be added to this list as well.
QList<PlannerColumn> allPlannerColumns() {
    return {PlannerColumn::type,   PlannerColumn::summary,  PlannerColumn::task,   PlannerColumn::trade,
            PlannerColumn::start,  PlannerColumn::duration, PlannerColumn::finish, PlannerColumn::progress,
            PlannerColumn::status, PlannerColumn::actions};
}

QList<PlannerColumn> progressModeColumns() {
    return {PlannerColumn::task, PlannerColumn::trade, PlannerColumn::progress, PlannerColumn::status,
            PlannerColumn::actions};
}

QList<PlannerColumn> activeVisibleColumns(const PlannerProgramme &programme) {
    return programme.plannerMode == PlannerMode::progress ? progressModeColumns() : programme.visibleColumns;
}

// The first pass follows the stored order, skipping hidden columns and repeats. The second appends
// visible columns the order lacks. With task, trade and start visible and a stored order of start,
// task, the result is start, task, trade.
QList<PlannerColumn> activeColumnOrder(const PlannerProgramme &programme) {
    const QList<PlannerColumn> visible = activeVisibleColumns(programme);
    const QList<PlannerColumn> order =
        programme.plannerMode == PlannerMode::progress ? progressModeColumns() : programme.columnOrder;
    QList<PlannerColumn> result;
    for (PlannerColumn column : order) {
        if (visible.contains(column) && !result.contains(column)) {
            result << column;
        }
    }
    for (PlannerColumn column : allPlannerColumns()) {
        if (visible.contains(column) && !result.contains(column)) {
            result << column;
        }
    }
    return result;
}

// Returns the stored width as it is, without limits; callers that need it within the column's
// range clamp it themselves.
double storedColumnWidth(const PlannerProgramme &programme, PlannerColumn column) {
    for (const auto &entry : programme.columnWidths) {
        if (entry.first == column) {
            return entry.second;
        }
    }
    return plannerColumnSpec(column).defaultWidth;
}

void resizePlannerColumn(PlannerProgramme &programme, PlannerColumn column, double delta) {
    if (programme.plannerMode != PlannerMode::build) {
        return;
    }
    const PlannerColumnSpec &spec = plannerColumnSpec(column);
    // The delta is added to the stored width, or to the default if none is stored, and not to a
    // width shrunk by the layout. A trade column at its default 150 dragged by 200 stops at its
    // maximum of 240.
    const double width = std::clamp(storedColumnWidth(programme, column) + delta, spec.minWidth, spec.maxWidth);
    for (auto &entry : programme.columnWidths) {
        if (entry.first == column) {
            entry.second = width;
            return;
        }
    }
    programme.columnWidths.append({column, width});
}

void reorderPlannerColumn(PlannerProgramme &programme, PlannerColumn moved, PlannerColumn target) {
    if (moved == target || programme.plannerMode != PlannerMode::build) {
        return;
    }
    QList<PlannerColumn> &order = programme.columnOrder;
    normaliseColumnOrder(order);
    // The moved column is taken out before the target is looked up, so it lands directly before
    // the target in either direction. In task, trade, start, moving task onto start gives trade,
    // task, start. If the target is not in the order, the moved column goes to the end.
    order.removeAll(moved);
    const qsizetype at = order.indexOf(target);
    order.insert(at < 0 ? order.size() : at, moved);
    normaliseColumnOrder(order);
}

void togglePlannerColumn(PlannerProgramme &programme, PlannerColumn column) {
    // The task column can't be switched off, and the check further down puts it back if the stored
    // list had lost it.
    if (column == PlannerColumn::task) {
        return;
    }
    if (programme.visibleColumns.contains(column)) {
        programme.visibleColumns.removeAll(column);
    } else {
        // Appending at the end is enough, since the place on screen comes from the column order
        // and not from this list.
        programme.visibleColumns << column;
    }
    if (!programme.visibleColumns.contains(PlannerColumn::task)) {
        programme.visibleColumns << PlannerColumn::task;
    }
    normaliseColumnOrder(programme.columnOrder);
}

// Resetting also returns the planner to build mode, the mode in which the stored visible columns
// and order apply.
void resetPlannerColumns(PlannerProgramme &programme) {
    programme.visibleColumns = buildModeDefaultColumns();
    programme.columnOrder = buildModeDefaultColumns();
    programme.columnWidths.clear();
    programme.plannerMode = PlannerMode::build;
}

// A stored trade that no longer appears among the options is treated as all trades. The stored
// choice itself is left alone, so it takes effect again once a row has that trade.
QString activeTradeFilter(const PlannerProgramme &programme) {
    return tradeOptions(programme.tasks).contains(programme.selectedTrade) ? programme.selectedTrade : allTradesOption;
}

QList<qint64> summaryFilterOptions(const PlannerProgramme &programme) {
    // The value -1 stands for all sections; in the programme the same choice is an empty optional,
    // which plannerFilterContentLabel maps to -1.
    QList<qint64> options{-1};
    for (const PlannerItem &section : plannerSections(programme.tasks)) {
        options << section.id;
    }
    return options;
}

QString summaryFilterLabel(const PlannerProgramme &programme, qint64 option) {
    if (option == -1) {
        return QStringLiteral("All sections");
    }
    for (const PlannerItem &section : plannerSections(programme.tasks)) {
        if (section.id == option) {
            return section.name.trimmed();
        }
    }
    // Reached when the id belongs to no current section, for example a filter left over from one
    // that was deleted.
    return QStringLiteral("Section");
}

QString plannerFilterContentLabel(const PlannerProgramme &programme) {
    return activeTradeFilter(programme) + QStringLiteral(" · ") +
           summaryFilterLabel(programme, programme.selectedSummaryFilterId.value_or(-1));
}

// Convenient for a single row, but it makes a new working-day test per call. Loops over many rows
// can make the test once and use the other overload.
int plannedProgress(const PlannerProgramme &programme, const PlannerItem &row, const QDate &asOf) {
    return plannedProgress(programme.calendar().workingDayTest(), row, asOf);
}

// The row's plannedOverride is handed on with its dates, which is how a rolled-up section carries
// its averaged planned figure.
int plannedProgress(const ProgrammeWorkingDayTest &working, const PlannerItem &row, const QDate &asOf) {
    return calculateProgrammePlannedProgress(asOf, row.startDate, row.endDate, spansOf(row),
                                             row.type == ItemType::milestone, working, row.plannedOverride);
}

int roundedAverage(const QList<int> &values) {
    if (values.isEmpty()) {
        return 0;
    }
    double total = 0;
    for (int value : values) {
        total += value;
    }
    // Halves round away from zero: 10 and 15 average 12.5 and give 13.
    return int(std::round(total / double(values.size())));
}

namespace {

// The roll-up under a working-day test made once for every section of a listing.
PlannerItem rolledUpSection(const ProgrammeWorkingDayTest &working, const PlannerItem &section,
                            const QList<PlannerItem> &children, const QDate &today) {
    // A section without children keeps its own dates and figures.
    if (children.isEmpty()) {
        return section;
    }
    PlannerItem summary = section;
    // The dates start from the first child and not from the section, so the section's stored dates
    // can't widen the range its children span.
    summary.startDate = children.first().startDate;
    summary.endDate = children.first().endDate;
    summary.baselineStartDate = children.first().baselineStartDate;
    summary.baselineEndDate = children.first().baselineEndDate;
    QList<int> planned;
    QList<int> actual;
    bool critical = false;
    for (const PlannerItem &child : children) {
        summary.startDate = std::min(summary.startDate, child.startDate);
        summary.endDate = std::max(summary.endDate, child.endDate);
        summary.baselineStartDate = std::min(summary.baselineStartDate, child.baselineStartDate);
        summary.baselineEndDate = std::max(summary.baselineEndDate, child.baselineEndDate);
        planned << plannedProgress(working, child, today);
        actual << child.actual;
        critical = critical || child.critical;
    }
    // Both figures are plain means of the children, whatever their length: planned values of 40
    // and 75 give 57.5, stored as 58. The planned mean goes into the override because the section
    // has no planned figure of its own computed from its dates here.
    summary.plannedOverride = roundedAverage(planned);
    summary.actual = roundedAverage(actual);
    summary.critical = critical;
    return summary;
}

} // namespace

PlannerItem sectionSummary(const PlannerProgramme &programme, const PlannerItem &section,
                           const QList<PlannerItem> &children, const QDate &today) {
    return rolledUpSection(programme.calendar().workingDayTest(), section, children, today);
}

// Rows are first sorted into one list per section and one for rows without a section, then the
// sections are walked in order and each is followed by its own rows. Rows without a section come
// last.
QList<PlannerItem> filteredProgrammeItems(const PlannerProgramme &programme, bool honourCollapse, const QDate &today) {
    const QList<PlannerItem> sections = plannerSections(programme.tasks);
    QSet<qint64> sectionIds;
    for (const PlannerItem &section : sections) {
        sectionIds.insert(section.id);
    }
    const QString trade = activeTradeFilter(programme);
    const std::optional<qint64> filter = programme.selectedSummaryFilterId;
    const ProgrammeWorkingDayTest working = programme.calendar().workingDayTest();
    QHash<qint64, QList<PlannerItem>> children;
    QList<PlannerItem> loose;
    for (const PlannerItem &row : programme.tasks) {
        // Section rows are left out here because they are added as roll-ups below. The trade test
        // comes before grouping, so a section's dates and averages cover only the rows that match
        // the trade filter.
        if (sectionIds.contains(row.id) || !matchesTrade(trade, row)) {
            continue;
        }
        if (row.sectionId) {
            // Rows without a section are listed only while no section filter is set.
            children[*row.sectionId] << row;
        } else if (!filter) {
            loose << row;
        }
    }
    QList<PlannerItem> result;
    for (const PlannerItem &section : sections) {
        if (filter && section.id != *filter) {
            continue;
        }
        QList<PlannerItem> own = children.value(section.id);
        std::stable_sort(own.begin(), own.end(), byOrder);
        // Under a trade filter, sections with no matching row disappear. A section picked by the
        // section filter stays even when it is empty.
        if (!filter && trade != allTradesOption && own.isEmpty()) {
            continue;
        }
        // The roll-up uses the children before the collapse test, so a collapsed section still
        // shows their dates and progress.
        result << rolledUpSection(working, section, own, today);
        if (honourCollapse && programme.collapsedSummaryIds.contains(section.id)) {
            continue;
        }
        result << own;
    }
    std::stable_sort(loose.begin(), loose.end(), byOrder);
    result << loose;
    return result;
}

bool isPlannerRowDueSoon(const PlannerItem &row, const QDate &today) {
    // There is no lower limit, so unfinished rows already past their end count too. The seventh
    // day from today is included.
    return row.actual < 100 && row.endDate <= today.addDays(7);
}

ProgrammeStatus programmeStatusFor(bool section, int actual, int planned) {
    // The gap is in percentage points. Sections know two states: 60 actual against 65 planned is
    // -5 and still live, while -6 is behind. Other rows are on plan from -5 to 5, behind from -6
    // down and ahead from 6 up.
    const int delta = actual - planned;
    if (section) {
        return delta >= -5 ? ProgrammeStatus{QStringLiteral("Live"), StatusTone::Success}
                           : ProgrammeStatus{QStringLiteral("Behind"), StatusTone::Danger};
    }
    if (delta <= -6) {
        return {QStringLiteral("Behind"), StatusTone::Danger};
    }
    if (delta >= 6) {
        return {QStringLiteral("Ahead"), StatusTone::Success};
    }
    return {QStringLiteral("On plan"), StatusTone::Accent};
}

void selectPlannerItem(PlannerProgramme &programme, std::optional<qint64> &selectedItemId, const PlannerItem &row) {
    selectedItemId = row.id;
    if (isSectionRow(programme.tasks, row)) {
        // Selecting a row also makes its section the selected one. A row without a section leaves
        // the earlier section selection in place.
        programme.selectedSummaryId = row.id;
    } else if (row.sectionId) {
        programme.selectedSummaryId = row.sectionId;
    }
}

void toggleSummaryCollapsed(PlannerProgramme &programme, std::optional<qint64> &selectedItemId, qint64 sectionId) {
    if (programme.collapsedSummaryIds.contains(sectionId)) {
        programme.collapsedSummaryIds.removeAll(sectionId);
    } else {
        programme.collapsedSummaryIds << sectionId;
    }
    // Collapsing or expanding moves the selection to the section, so it does not stay on a row
    // that has just been hidden.
    selectedItemId = sectionId;
}

// Columns are ordered first, then given their preferred widths, and finally shrunk together if
// they do not fit. The task column is shown even when the caller's set lacks it.
GanttLayout ganttLayout(const QList<PlannerColumn> &visibleColumns, const QList<QPair<PlannerColumn, double>> &widths,
                        const QList<PlannerColumn> &order, double availableWidth) {
    QList<PlannerColumn> shownSet = visibleColumns;
    if (!shownSet.contains(PlannerColumn::task)) {
        shownSet << PlannerColumn::task;
    }
    GanttLayout layout;
    for (PlannerColumn column : order) {
        if (shownSet.contains(column) && !layout.columns.contains(column)) {
            layout.columns << column;
        }
    }
    for (PlannerColumn column : allPlannerColumns()) {
        if (shownSet.contains(column) && !layout.columns.contains(column)) {
            layout.columns << column;
        }
    }
    QHash<PlannerColumn, double> preferred;
    double total = 0;
    double slack = 0;
    for (PlannerColumn column : layout.columns) {
        const PlannerColumnSpec &spec = plannerColumnSpec(column);
        double width = spec.defaultWidth;
        for (const auto &entry : widths) {
            if (entry.first == column) {
                width = entry.second;
                break;
            }
        }
        width = std::clamp(width, spec.minWidth, spec.maxWidth);
        preferred.insert(column, width);
        total += width;
        // Slack is what the columns can give up in total before all of them reach their minimum.
        slack += width - spec.minWidth;
    }
    // Each column gives up the same share of its own slack. Task at 260 (minimum 190) and trade at
    // 150 (minimum 120) need 410 with a slack of 100; with 360 available the ratio is 0.5, giving
    // 225 and 135. Spare room does not stretch columns, and at ratio 1 the table may still be
    // wider than the space. The zero test avoids dividing by no slack.
    const double ratio = slack <= 0 ? 0 : std::clamp(std::max(0.0, total - availableWidth) / slack, 0.0, 1.0);
    double left = 0;
    for (PlannerColumn column : layout.columns) {
        const double width =
            preferred.value(column) - (preferred.value(column) - plannerColumnSpec(column).minWidth) * ratio;
        layout.lefts.insert(column, left);
        layout.widths.insert(column, width);
        left += width;
    }
    layout.tableWidth = left;
    return layout;
}

GanttLayout ganttLayoutFor(const PlannerProgramme &programme, double availableWidth) {
    // Widths are shared by both modes, so those set in build mode also apply to the progress
    // columns.
    return ganttLayout(activeVisibleColumns(programme), programme.columnWidths, activeColumnOrder(programme),
                       availableWidth);
}

PlannerDateRange plannerDateWindow(const QList<PlannerItem> &rows, const QDate &today) {
    // Without rows there are no dates to span, so the window starts today. Otherwise it runs from
    // the earliest start to seven days past the latest end.
    if (rows.isEmpty()) {
        return {today, today.addDays(7)};
    }
    QDate start = rows.first().startDate;
    QDate last = rows.first().endDate;
    for (const PlannerItem &row : rows) {
        start = std::min(start, row.startDate);
        last = std::max(last, row.endDate);
    }
    return {start, last.addDays(7)};
}

PlannerDateRange fillDateWindow(const PlannerDateRange &window, double viewportWidth, double dayWidth) {
    const qint64 visibleDays = dayWidth > 0 ? qint64(std::ceil(viewportWidth / dayWidth)) : 0;
    // The end day is included, hence the minus one. A viewport of 1000 at 30 per day shows 34
    // days, so the end is at least start plus 33. Fewer than 15 visible days, or a day width of
    // zero, still give 14 days. A longer window is returned unchanged.
    const QDate minimumEnd = window.start.addDays(visibleDays < 15 ? 13 : visibleDays - 1);
    return window.end < minimumEnd ? PlannerDateRange{window.start, minimumEnd} : window;
}

PlannerDateRange clampDateWindow(const PlannerDateRange &window, bool *clamped) {
    // The limit counts both end days. When the window is too long its start is kept and its end
    // moves in; the optional flag is written in both cases.
    const QDate last = window.start.addDays(plannerLongestBarDays - 1);
    const bool tooLong = window.end > last;
    if (clamped) {
        *clamped = tooLong;
    }
    return tooLong ? PlannerDateRange{window.start, last} : window;
}

QList<MonthHeaderSegment> monthSegments(const PlannerDateRange &window, double dayWidth) {
    QList<MonthHeaderSegment> segments;
    const qint64 count = window.dayCount();
    if (count <= 0) {
        return segments;
    }
    const QLocale locale(QLocale::English, QLocale::UnitedKingdom);
    qint64 first = 0;
    // The index runs one past the last day so that the final month is closed as well. Four days
    // from 30 January give January at 0, two days wide, and February at two days, also two days
    // wide.
    for (qint64 index = 1; index <= count; ++index) {
        const QDate firstDate = window.start.addDays(first);
        const QDate date = window.start.addDays(index);
        if (index == count || date.month() != firstDate.month() || date.year() != firstDate.year()) {
            segments << MonthHeaderSegment{locale.toString(firstDate, QStringLiteral("MMMM yyyy")),
                                           double(first) * dayWidth, double(index - first) * dayWidth};
            first = index;
        }
    }
    return segments;
}

qint64 barDaySpan(const QDate &start, const QDate &end) {
    // Both ends count, so Monday to Friday is 5 and a single day is 1. An end before the start
    // also gives 1.
    return std::clamp<qint64>(start.daysTo(end) + 1, 1, plannerLongestBarDays);
}

QList<TaskSegment> segmentsForBar(const PlannerItem &row) {
    QList<TaskSegment> result;
    if (row.type != ItemType::section) {
        for (const TaskSegment &segment : row.segments) {
            // Segments that end before they start are left out. The span of the whole row is used
            // only for sections and for rows stored without segments.
            if (segment.endDate >= segment.startDate) {
                result << segment;
            }
        }
    }
    if (row.type == ItemType::section || row.segments.isEmpty()) {
        result = {TaskSegment{row.startDate, row.endDate, QString()}};
    }
    return result;
}

QList<RenderedTaskSegment> renderedSegments(const PlannerItem &row, double dayWidth, double barWidth) {
    const QList<TaskSegment> segments = segmentsForBar(row);
    QList<RenderedTaskSegment> rendered;
    double total = 0;
    for (const TaskSegment &segment : segments) {
        RenderedTaskSegment piece;
        piece.start = segment.startDate;
        // A piece is at least 5 wide so that short ones stay visible at a small day width, and
        // otherwise no wider than the bar.
        piece.width =
            std::clamp(double(segment.startDate.daysTo(segment.endDate) + 1) * dayWidth, 5.0, std::max(5.0, barWidth));
        piece.left = double(row.startDate.daysTo(segment.startDate)) * dayWidth;
        piece.label = segment.label;
        if (row.type != ItemType::section && !row.segments.isEmpty()) {
            // The index is looked up in the row's own segments, because skipped segments would
            // make the position in the drawn list differ from the stored one.
            const qsizetype index = row.segments.indexOf(segment);
            if (index >= 0) {
                piece.segmentIndex = int(index);
            }
        }
        total += piece.width;
        rendered << piece;
    }
    // Progress fills the pieces from left to right and leaves out the gaps between them. Pieces of
    // 100 and 50 at 80% have a budget of 120: the first is filled fully and the second gets 20.
    // Once the budget is spent, later pieces get 0.
    double budget = total * double(std::clamp(row.actual, 0, 100)) / 100.0;
    for (RenderedTaskSegment &piece : rendered) {
        piece.progressWidth = budget <= 0 ? 0 : std::min(piece.width, budget);
        budget -= piece.width;
    }
    return rendered;
}

// The trade name is compared without regard to case or surrounding spaces, so a row of another
// type can be drawn as a milestone too.
bool drawnAsMilestone(const PlannerItem &row) {
    return row.type == ItemType::milestone || row.trade.trimmed().toLower() == QLatin1String("milestone");
}

PlannerStatusFigures plannerStatusFigures(const PlannerProgramme &programme, const QDate &today) {
    PlannerStatusFigures figures;
    const PlannerSectionIndex sections(programme.tasks);
    double planned = 0;
    double actual = 0;
    int count = 0;
    // Collapse is ignored, so folding a section does not change the figures. Section roll-ups are
    // skipped, as their children are already counted one by one.
    for (const PlannerItem &row : filteredProgrammeItems(programme, false, today)) {
        if (row.type == ItemType::section) {
            continue;
        }
        planned += plannedProgress(programme, row, today);
        actual += row.actual;
        ++count;
        if (isPlannerRowDueSoon(row, today)) {
            ++figures.dueCount;
        }
    }
    if (count > 0) {
        figures.plannedMean = planned / count;
        figures.actualMean = actual / count;
    }
    figures.variance = figures.actualMean - figures.plannedMean;
    // The activity count covers the whole programme, whatever filters are set, unlike the means
    // and the due count above.
    for (const PlannerItem &row : programme.tasks) {
        if (!sections.isSectionRow(row)) {
            ++figures.activityCount;
        }
    }
    return figures;
}

QString percentText(double value, bool signPositive) {
    // One decimal, and never "-0.0".
    double rounded = std::round(value * 10.0) / 10.0;
    // Negative zero compares equal to zero, so the assignment swaps it for a plain zero: -0.04
    // becomes 0.0%. The plus sign is decided on the rounded value, so 0.04 gets none, while 2.25
    // becomes +2.3% when signs are asked for.
    if (rounded == 0) {
        rounded = 0;
    }
    const QString text = QString::number(rounded, 'f', 1) + QLatin1Char('%');
    return signPositive && rounded > 0 ? QLatin1Char('+') + text : text;
}

SiteFocusColumns siteFocusColumns(const QList<PlannerItem> &rows, const QDate &today) {
    SiteFocusColumns columns;
    for (const PlannerItem &row : rows) {
        if (row.type == ItemType::section || row.actual >= 100) {
            continue;
        }
        // The tests run in this order so that a row lands in at most one column. With today the
        // 10th, a row ending on the 9th is past due, one running on the 10th is live, and one
        // starting from the 11th to the 17th is in the next seven days. Later starts appear
        // nowhere.
        if (row.endDate < today) {
            columns.pastDue << row;
        } else if (row.startDate <= today) {
            columns.liveNow << row;
        } else if (row.startDate <= today.addDays(7)) {
            columns.nextSevenDays << row;
        }
    }
    std::stable_sort(columns.pastDue.begin(), columns.pastDue.end(),
                     [](const PlannerItem &a, const PlannerItem &b) { return a.endDate < b.endDate; });
    std::stable_sort(columns.liveNow.begin(), columns.liveNow.end(), [](const PlannerItem &a, const PlannerItem &b) {
        // Live rows ending on the same day are listed by earlier start; remaining ties keep the
        // order of the input.
        return a.endDate != b.endDate ? a.endDate < b.endDate : a.startDate < b.startDate;
    });
    std::stable_sort(columns.nextSevenDays.begin(), columns.nextSevenDays.end(),
                     [](const PlannerItem &a, const PlannerItem &b) { return a.startDate < b.startDate; });
    return columns;
}

QString plannerHexColor(quint32 color) {
    // The mask drops the alpha byte and the padding keeps six digits: 0xFF94A3B8 gives #94a3b8.
    return QLatin1Char('#') + QStringLiteral("%1").arg(color & 0xFFFFFFu, 6, 16, QLatin1Char('0')).toLower();
}

} // namespace pellorin::planner
