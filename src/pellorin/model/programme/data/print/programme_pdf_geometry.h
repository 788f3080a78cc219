#pragma once

// The numbers and shapes of a programme print, kept apart from the painting so that they can be
// checked on their own: page metrics, the printed range and its paging, the timeline scale with its
// labelled cells, dates to x, the table's columns and cell texts, the header texts, the focus lists,
// the start-on-site inference, bar segments with their progress fill, milestone sizes, calendar
// shading, connectors, non-working overlays, the trade key's layout, colours and fill patterns.

#include "model/programme/domain/planner_item.h"
#include "model/programme/domain/programme_report_options.h"
#include "model/programme/domain/programme_task.h"

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QLineF>
#include <QList>
#include <QPainterPath>
#include <QPolygonF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <optional>

namespace pellorin::detail {

// ------------------------------------------------------------------ page and range

// The fixed geometry of every page of one print, chosen by the long side of the oriented sheet.
struct ProgrammePageMetrics {
    qreal margin = 0;
    qreal taskColumnWidth = 0;
    qreal durationColumnWidth = 0;
    qreal dateColumnWidth = 0;
    qreal progressColumnWidth = 0;
    qreal timelineWidth = 0; // the chart's width with all five optional columns shown
    qreal tradeKeyItemWidth = 0;
    qreal rowHeight = 0;
    int firstPageRows = 0;
    int laterPageRows = 0;

    static ProgrammePageMetrics forFormat(const QSizeF &orientedSize);
};

// The tasks a print shows, in their given order: completed rows go when asked (sections stay), and
// dated rows wholly outside the print range go.
QList<ProgrammeTask> programmeTasksInRange(const QList<ProgrammeTask> &tasks, const ProgrammeReportOptions &options);

// The timeline's first and last day, and its days with both ends counted (at least 1).
struct ProgrammeRange {
    QDate start;
    QDate end;
    int dayCount = 1;
};

// The print range when given; otherwise the earliest start and latest end of the tasks with both
// dates, or `now`'s day to 28 days after `today` when there are none.
ProgrammeRange programmeRange(const QList<ProgrammeTask> &tasks, const ProgrammeReportOptions &options,
                              const QDateTime &now);

// The tasks of each page: `firstPageRows`, then `laterPageRows` a page; one empty page for none.
QList<QList<ProgrammeTask>> programmePageChunks(const QList<ProgrammeTask> &tasks, const ProgrammePageMetrics &metrics);

// ------------------------------------------------------------------ timeline

enum class TimelineScale { day, week, fortnight, month, quarter, year };

// The finest scale whose cells stay wide enough on the chart.
TimelineScale programmeTimelineScale(int dayCount, qreal chartWidth);
// The scale of the top header row: months over days to months, years over quarters and years.
TimelineScale majorTimelineScale(TimelineScale scale);
// The step boundary at or before the date (weeks and fortnights from Monday).
QDate timelineCursor(const QDate &date, TimelineScale scale);
QDate nextTimelineCursor(const QDate &cursor, TimelineScale scale);

// One labelled cell of a timeline header row, in points from the chart's left edge.
struct TimelineSegment {
    QString label;
    qreal left = 0;
    qreal width = 0;
    bool operator==(const TimelineSegment &) const = default;
};

QList<TimelineSegment> programmeTimelineSegments(bool compact, const ProgrammeRange &range, TimelineScale scale,
                                                 const QDate &startOnSiteDate, qreal chartWidth);
QString programmeTimelineLabel(const QDate &cursor, TimelineScale scale, bool compact, const QDate &startOnSiteDate);
// "W1" for the week holding the start on site, "W2" after it, "W-1" before it; there is no W0.
QString projectWeekLabel(const QDate &date, const QDate &startOnSiteDate);

// The x of a day's start (or end) on a chart `width` wide that begins at `left`.
qreal programmeDateX(const QDate &date, bool endOfDay, const ProgrammeRange &range, qreal width, qreal left = 0);

// ------------------------------------------------------------------ table

struct ProgrammeTableColumn {
    QString title;
    qreal width = 0;
};

// The text columns shown, "Line Name" first; hidden columns give their width to the chart.
struct ProgrammeTableLayout {
    QList<ProgrammeTableColumn> columns;
    qreal tableColumnsWidth = 0;
    qreal chartWidth = 0;
};

ProgrammeTableLayout programmeTableLayout(const ProgrammePageMetrics &metrics, const ProgrammeReportOptions &options);

// "dd/MM/yy", or "-".
QString programmeDateCellText(const std::optional<QDate> &date);
// Calendar days with both ends counted: "4d" under five days, else weeks and days ("0w 5d", "2w").
QString programmeDurationLabel(const std::optional<QDate> &start, const std::optional<QDate> &end);
// The text cells of one row, in the order of the layout's columns.
QStringList programmeRowTexts(const ProgrammeTask &task, const ProgrammeReportOptions &options, const QDateTime &today);

// ------------------------------------------------------------------ header and focus

// The address without the project's name in front of it; empty when nothing else is left.
QString programmeHeadingAddress(const std::optional<QString> &address, const QString &projectName);
// The first run of digits without leading zeros, or the trimmed text when it has none.
std::optional<QString> normalisedWeekNumber(const std::optional<QString> &weekNumber);
QString programmeHeaderTitle(const ProgrammeReportOptions &options);
// The label, ": " and the confirmed values joined by " | "; empty when no value is left.
QString programmeContactLine(const QString &label, const QList<std::optional<QString>> &values);
// The project manager and site manager lines that have something to show.
QStringList programmeContactLines(const ProgrammeReportOptions &options);
// Revision, issue date and "Page n of N", one a line.
QString programmeIssueText(const ProgrammeReportOptions &options, const QDate &issued, int pageNumber, int pageCount);
// Narrow portrait sheets (A4 portrait) get the compact header.
bool usesCompactProgrammeHeader(const QSizeF &orientedSize);

struct ProgrammeVariance {
    QString text;
    QColor colour;
};
ProgrammeVariance programmeVariance(int planned, int actual);

// The open tasks past due, live now and starting within seven days, each list in display order.
struct ProgrammeFocus {
    QList<ProgrammeTask> pastDue;
    QList<ProgrammeTask> liveNow;
    QList<ProgrammeTask> nextSevenDays;
};
ProgrammeFocus programmeFocus(const QList<ProgrammeTask> &tasks, const QDate &today);

// Whether a row's name, normalised as the planner's anchor names are, says the works start there
// (set-up, mobilisation, possession and the like).
bool isConstructionStartName(const QString &name);
// The start date of the start-on-site row, else of the construction phase, else the earliest start;
// `now`'s day when no task has a start.
QDate inferStartOnSiteDate(const QList<ProgrammeTask> &tasks, const QDateTime &now);

// ------------------------------------------------------------------ colours and patterns

// Six hex digits with or without "#"; anything else is the default bar violet.
QColor programmePdfColor(const std::optional<QString> &text);
QColor darkenPdfColor(const QColor &colour, qreal factor);
QColor lightenPdfColor(const QColor &colour, qreal factor);
QColor withPdfAlpha(const QColor &colour, qreal alpha);
// Dark ink on light bar colours, white on dark ones and on unreadable text.
QColor patternContrastInk(const std::optional<QString> &text);

// What a fill pattern draws over a w × h box, in coordinates from the box's lower-left corner with y
// upwards: stroked lines in up to two widths and filled shapes.
struct PdfPatternShapes {
    QPainterPath strokes;
    qreal strokeWidth = 0.45;
    QPainterPath thinStrokes;
    qreal thinStrokeWidth = 0.45;
    QPainterPath fills;
    bool isEmpty() const { return strokes.isEmpty() && thinStrokes.isEmpty() && fills.isEmpty(); }
};
PdfPatternShapes programmePatternShapes(BarPattern pattern, qreal width, qreal height);

// ------------------------------------------------------------------ bars

// One visible segment of a bar, in points from the chart cell's left edge.
struct PdfBarSegment {
    qreal left = 0;
    qreal width = 0;
    qreal fillWidth = 0;
    QString label;
    bool operator==(const PdfBarSegment &) const = default;
};

QList<PdfBarSegment> visibleBarSegments(const ProgrammeRange &range, const ProgrammeTask &task, qreal dayWidth);

constexpr qreal programmeBarHeight = 11;

// Everything one row's bar draws: segments with their progress fill, or a milestone diamond, and the
// trade label beside it.
struct ProgrammeBarLayout {
    QList<PdfBarSegment> segments; // empty: nothing is drawn
    bool milestone = false;
    bool section = false;
    bool notStarted = false; // the white start mark on each segment
    QColor colour;           // the bar colour handed on (darkened for sections)
    QColor baseColour;       // the row's own bar colour
    QString tradeLabel;
    qreal labelWidth = 0;
    qreal minLeft = 0;
    qreal maxRight = 0;
    bool showsLabel() const { return !tradeLabel.isEmpty() && labelWidth > 22; }
};
ProgrammeBarLayout programmeBarLayout(const ProgrammeRange &range, const ProgrammeTask &task, qreal chartWidth);

// The progress strip of a segment: `fillWidth` less 2 wide, 2.42 high, 7.58 below the body's top.
QRectF progressStripRect(const PdfBarSegment &segment);
// The diamond's side and its square box on a row of the height.
qreal milestoneDiamondSide(qreal rowHeight);
qreal milestoneBoxSize(qreal rowHeight);
QPolygonF milestoneDiamond(const QPointF &centre, qreal side);

// ------------------------------------------------------------------ chart cell shading

// A run of consecutive days of one shade, in points from the chart's left edge.
struct BackdropShade {
    qreal left = 0;
    qreal width = 0;
    QColor colour;
    bool operator==(const BackdropShade &) const = default;
};
// Extra working days green, bank holidays amber (worked or not), days off under the week rule grey;
// consecutive days of one shade merged. Non-working periods are not part of it.
QList<BackdropShade> calendarBackdrop(const ProgrammeRange &range, const ProgrammeReportOptions &options,
                                      qreal chartWidth);
// The left edge of the today line, or none when today lies outside the range.
std::optional<qreal> todayLineX(const ProgrammeRange &range, const QDate &today, qreal width);

// ------------------------------------------------------------------ over the rows

// One dependency connector over a page's rows: lines as filled 1.15-thick rectangles and the arrow.
struct ProgrammeConnector {
    QList<QRectF> lines;
    QPolygonF arrow;
};
QList<ProgrammeConnector> programmeConnectors(const ProgrammeRange &range, const QList<ProgrammeTask> &pageRows,
                                              qreal chartWidth, qreal tableColumnsWidth, qreal rowHeight);

// One non-working period drawn over the table body, cut to the chart, with its grid lines.
struct NonWorkingOverlay {
    QRectF block;
    QList<QLineF> grid;
};
QList<NonWorkingOverlay> nonWorkingOverlays(const ProgrammeRange &range,
                                            const QList<ProgrammeNonWorkingPeriod> &periods, int rowCount,
                                            qreal chartWidth, qreal tableColumnsWidth, qreal rowHeight);

// ------------------------------------------------------------------ trade key

struct ProgrammeTradeKeyItem {
    QString name;
    QString colourText;
    QColor colour;
    QString pattern; // as stored, "solid" when none
};
// Each trade once (by lower-cased name), from its first row; sections and "Summary" left out.
QList<ProgrammeTradeKeyItem> programmeTradeLegend(const QList<ProgrammeTask> &tasks);

// "No working period - reason: 3 Aug 26 - 14 Aug 26".
QString nonWorkingPeriodKeyText(const ProgrammeNonWorkingPeriod &period);

// Where each entry of the key sits, in points from the panel's top-left corner.
struct TradeKeyEntryPlacement {
    int itemIndex = -1;   // into the items, or
    int periodIndex = -1; // into the periods
    QRectF box;
};
struct TradeKeyLayout {
    QList<TradeKeyEntryPlacement> entries;
    qreal height = 0; // none: the key is left out
};
constexpr qreal tradeKeyEntryHeight = 10;
TradeKeyLayout programmeTradeKeyLayout(int itemCount, int periodCount, const ProgrammePageMetrics &metrics,
                                       qreal panelWidth);

} // namespace pellorin::detail
