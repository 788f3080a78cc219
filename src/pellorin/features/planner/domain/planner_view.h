#pragma once

#include "core/theme/status_tones.h"
#include "model/programme/domain/planner_document.h"
#include "model/programme/domain/planner_item.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace pellorin::planner {

// What the planner screen shows of a programme: the grid's columns and their geometry, the rows the
// trade and section filters leave with a roll-up row per section, planned progress and status, the
// chart's date window and the status strip's figures. Pure functions of the programme and today.

inline constexpr double plannerRowHeight = 56;
inline constexpr int plannerLongestBarDays = 1000;
inline const QString allTradesOption = QStringLiteral("All trades");

struct PlannerColumnSpec {
    QString menuLabel;   // the columns menu
    QString headerTitle; // the grid header
    double defaultWidth;
    double minWidth;
    double maxWidth;
};
const PlannerColumnSpec &plannerColumnSpec(PlannerColumn column);
QList<PlannerColumn> allPlannerColumns();
// Progress mode shows a fixed set in a fixed order.
QList<PlannerColumn> progressModeColumns();

// The shown columns: the mode's set, in the mode's order, then any of the set the order lacks.
QList<PlannerColumn> activeColumnOrder(const PlannerProgramme &programme);
QList<PlannerColumn> activeVisibleColumns(const PlannerProgramme &programme);
double storedColumnWidth(const PlannerProgramme &programme, PlannerColumn column);
// Column commands; each leaves the programme unchanged outside build mode where the screen says so.
void resizePlannerColumn(PlannerProgramme &programme, PlannerColumn column, double delta);
void reorderPlannerColumn(PlannerProgramme &programme, PlannerColumn moved, PlannerColumn target);
void togglePlannerColumn(PlannerProgramme &programme, PlannerColumn column);
void resetPlannerColumns(PlannerProgramme &programme);

// Filters.
QString activeTradeFilter(const PlannerProgramme &programme);
// -1 (all sections) then each section id in section order.
QList<qint64> summaryFilterOptions(const PlannerProgramme &programme);
QString summaryFilterLabel(const PlannerProgramme &programme, qint64 option);
// "Drylining · Level 1": the filters in force, for the printed programme.
QString plannerFilterContentLabel(const PlannerProgramme &programme);

// Planned progress of a row at a date under the programme's calendar, 0..100.
int plannedProgress(const PlannerProgramme &programme, const PlannerItem &row, const QDate &asOf);
// The same under a working-day test made once for many rows.
int plannedProgress(const ProgrammeWorkingDayTest &working, const PlannerItem &row, const QDate &asOf);
// The rows the grid and chart list: sections with their roll-up rows and their children (children of
// collapsed sections left out when collapse is honoured), then rows outside every section.
QList<PlannerItem> filteredProgrammeItems(const PlannerProgramme &programme, bool honourCollapse, const QDate &today);
PlannerItem sectionSummary(const PlannerProgramme &programme, const PlannerItem &section,
                           const QList<PlannerItem> &children, const QDate &today);
// Unfinished and finishing within a week of today (overdue rows included).
bool isPlannerRowDueSoon(const PlannerItem &row, const QDate &today);
// Integer mean, halves away from zero; 0 for none.
int roundedAverage(const QList<int> &values);

// Row status against planned progress.
struct ProgrammeStatus {
    QString label;
    StatusTone tone = StatusTone::Accent;
};
ProgrammeStatus programmeStatusFor(bool section, int actual, int planned);

// Selection: the row, and the section it belongs to (or is).
void selectPlannerItem(PlannerProgramme &programme, std::optional<qint64> &selectedItemId, const PlannerItem &row);
void toggleSummaryCollapsed(PlannerProgramme &programme, std::optional<qint64> &selectedItemId, qint64 sectionId);

// The grid's column geometry for an available width: every column gives up the same share of its
// room above its minimum, never going below it.
struct GanttLayout {
    QList<PlannerColumn> columns;
    QHash<PlannerColumn, double> lefts;
    QHash<PlannerColumn, double> widths;
    double tableWidth = 0;

    bool isVisible(PlannerColumn column) const { return widths.contains(column); }
    double left(PlannerColumn column) const { return lefts.value(column); }
    double width(PlannerColumn column) const { return widths.value(column); }
};
GanttLayout ganttLayout(const QList<PlannerColumn> &visibleColumns, const QList<QPair<PlannerColumn, double>> &widths,
                        const QList<PlannerColumn> &order, double availableWidth);
GanttLayout ganttLayoutFor(const PlannerProgramme &programme, double availableWidth);

// The dates the chart shows, both ends included.
struct PlannerDateRange {
    QDate start;
    QDate end;
    qint64 dayCount() const { return end < start ? 0 : start.daysTo(end) + 1; }
    bool operator==(const PlannerDateRange &) const = default;
};
PlannerDateRange plannerDateWindow(const QList<PlannerItem> &rows, const QDate &today);
// Lengthened at its end so that it fills the viewport and shows at least 14 days.
PlannerDateRange fillDateWindow(const PlannerDateRange &window, double viewportWidth, double dayWidth);
// The longest a chart runs: a far-future date typed by mistake would otherwise give tens of
// thousands of day columns.
PlannerDateRange clampDateWindow(const PlannerDateRange &window, bool *clamped = nullptr);

struct MonthHeaderSegment {
    QString label;
    double left = 0;
    double width = 0;
    bool operator==(const MonthHeaderSegment &) const = default;
};
QList<MonthHeaderSegment> monthSegments(const PlannerDateRange &window, double dayWidth);

// A bar's calendar span in days, 1..1000.
qint64 barDaySpan(const QDate &start, const QDate &end);

// One drawn piece of a bar: offsets in pixels from the bar's left edge.
struct RenderedTaskSegment {
    QDate start;
    std::optional<int> segmentIndex;
    double left = 0;
    double width = 0;
    double progressWidth = 0;
    QString label;
};
// The row's valid segments, or one over the whole row (always one for a section).
QList<TaskSegment> segmentsForBar(const PlannerItem &row);
QList<RenderedTaskSegment> renderedSegments(const PlannerItem &row, double dayWidth, double barWidth);
// Drawn as a diamond: a milestone, or a row whose trade reads "milestone".
bool drawnAsMilestone(const PlannerItem &row);

// The status strip's figures: over the filtered rows (collapse ignored) that are not sections, except
// the activity count, which counts every non-section row.
struct PlannerStatusFigures {
    double plannedMean = 0;
    double actualMean = 0;
    double variance = 0;
    int dueCount = 0;
    int activityCount = 0;
};
PlannerStatusFigures plannerStatusFigures(const PlannerProgramme &programme, const QDate &today);
// "12.5%", with "+" for a positive variance.
QString percentText(double value, bool signPositive = false);

// The site focus panel: unfinished rows past due, live today, and starting within a week.
struct SiteFocusColumns {
    QList<PlannerItem> pastDue;
    QList<PlannerItem> liveNow;
    QList<PlannerItem> nextSevenDays;
};
SiteFocusColumns siteFocusColumns(const QList<PlannerItem> &rows, const QDate &today);

// "#rrggbb" in lower case: red, green and blue, alpha dropped.
QString plannerHexColor(quint32 color);

} // namespace pellorin::planner
