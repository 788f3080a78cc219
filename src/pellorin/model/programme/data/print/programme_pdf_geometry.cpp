/*
 * Works out the numbers and texts behind a printed Gantt programme, without painting anything.
 * Page metrics give the column widths and the rows per page; the tasks and options give a date
 * range, whose day count turns dates into x positions for the timeline, bars, shading, links and
 * overlays. Dates are inclusive at both ends, so a single day has a span of 1. Most functions
 * divide by range.dayCount and rely on programmeRange having made it at least 1. No state is kept
 * between calls apart from constant tables and patterns.
 */
#include "model/programme/data/print/programme_pdf_geometry.h"

#include "core/values/date_forms.h"
#include "core/theme/document_palette.h"
#include "core/values/calendar.h"
#include "core/values/en_gb_format.h"
#include "model/programme/domain/bank_holidays.h"
#include "model/programme/domain/planner_anchor.h"
#include "model/programme/domain/planner_document.h"
#include "model/programme/domain/programme_calendar_days.h"
#include "model/programme/domain/programme_progress.h"
#include "model/projects/domain/project.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTransform>

#include <algorithm>
#include <array>
#include <cmath>

namespace pellorin::detail {

namespace {

// Sizes for one class of sheet. The constants below fill it by position, so moving a field changes
// their meaning. The two reserves are the height kept free of rows on the first and on later
// pages.
struct MetricsClass {
    qreal margin, taskColumn, durationColumn, dateColumn, progressColumn, tradeKeyItem, rowHeight;
    qreal firstPageReserve, laterPageReserve;
    int portraitRowCap, landscapeRowCap;
};

// Read in field order: margin 18, task column 154, duration 42, date 39, progress 30, key item 88,
// row height 14.5, reserves 325 and 235, then at most 34 rows in portrait and 18 in landscape.
constexpr MetricsClass smallSheet{18, 154, 42, 39, 30, 88, 14.5, 325, 235, 34, 18};
constexpr MetricsClass mediumSheet{24, 205, 50, 46, 38, 108, 18.5, 285, 210, 46, 32};
constexpr MetricsClass largeSheet{32, 270, 68, 60, 48, 128, 24, 245, 180, 64, 64};

// Section rows are treated apart throughout: they stay when completed tasks are hidden, but are
// left out of the focus lists, the links and the trade key.
bool isSectionRow(const ProgrammeTask &task) { return task.taskType == QLatin1String("section"); }

bool hasBothDates(const ProgrammeTask &task) { return task.startDate.has_value() && task.endDate.has_value(); }

// Swaps the arguments so that calls read from left to right; positive when `to` is the later date.
qint64 daysFrom(const QDate &from, const QDate &to) { return programmeCalendarDayDifference(to, from); }

// Whole rows that fit, held between 8 and the cap. An A4 landscape first page, 595 high, gives
// (595 - 36 - 325) / 14.5 = 16.1, so 16 rows; a later page gives 22.3, which the cap brings down
// to 18.
int pageRows(qreal height, qreal margin, qreal reserve, qreal rowHeight, int cap) {
    return std::clamp(int(std::floor((height - 2 * margin - reserve) / rowHeight)), 8, cap);
}

// True for an empty text as well, so the caller tests the length first.
bool isHexDigits(const QString &text) {
    return std::all_of(text.cbegin(), text.cend(),
                       [](QChar c) { return std::isxdigit(c.unicode()) && c.unicode() < 128; });
}

// The six hex digits of a colour text after its first "#" is dropped, or none.
std::optional<QString> hexColourDigits(const std::optional<QString> &text) {
    if (!text) {
        return std::nullopt;
    }
    QString digits = *text;
    // One "#" is dropped, wherever it stands. "#1A2B3C" gives six digits; "##1A2B3C" still has
    // seven characters and gives none, as does the short form "#ABC".
    const qsizetype hash = digits.indexOf(QLatin1Char('#'));
    if (hash >= 0) {
        digits.remove(hash, 1);
    }
    if (digits.size() != 6 || !isHexDigits(digits)) {
        return std::nullopt;
    }
    return digits;
}

// Entries are compared as whole texts with the result of normaliseAnchorText, so a new one must be
// written in the form that function returns. The array size is part of the type and has to grow
// with the list; a size larger than the list would leave null pointers at the end.
const std::array<const char *, 19> &constructionStartNames() {
    static const std::array<const char *, 19> names{"start on site",
                                                    "sos",
                                                    "site setup",
                                                    "site set up",
                                                    "setup site",
                                                    "site establishment",
                                                    "site mobilisation",
                                                    "site mobilization",
                                                    "mobilisation",
                                                    "mobilization",
                                                    "commencement",
                                                    "site commencement",
                                                    "commence on site",
                                                    "start works",
                                                    "works commence",
                                                    "construction start",
                                                    "construction commencement",
                                                    "take possession",
                                                    "possession"};
    return names;
}

// A horizontal or vertical connector line as a filled rectangle; none when 0.5 long or shorter.
constexpr qreal connectorThickness = 1.15;

// Takes the ends in either order: from 40 to 25 gives a rectangle starting at 25 and 15 wide. The
// caller uses the empty result to learn that nothing was drawn.
std::optional<QRectF> horizontalLine(qreal y, qreal x1, qreal x2) {
    if (std::abs(x2 - x1) <= 0.5) {
        return std::nullopt;
    }
    return QRectF(std::min(x1, x2), y, std::abs(x2 - x1), connectorThickness);
}

std::optional<QRectF> verticalLine(qreal x, qreal y1, qreal y2) {
    if (std::abs(y2 - y1) <= 0.5) {
        return std::nullopt;
    }
    return QRectF(x, std::min(y1, y2), connectorThickness, std::abs(y2 - y1));
}

// A filled head with its tip at `tip`, pointing along `direction`.
QPolygonF arrowHead(const QPointF &tip, const QPointF &direction) {
    // The length matters only for the zero test; a direction of any size gives the same head.
    const qreal length = std::hypot(direction.x(), direction.y());
    if (length == 0) {
        return {};
    }
    // The angle pointing back from the tip. The other two corners lie 6 away at 0.58 radians to
    // each side of it, so a head pointing right has them about 5 behind the tip and 3.3 above and
    // below.
    const qreal back = std::atan2(-direction.y(), -direction.x());
    constexpr qreal spread = 0.58;
    constexpr qreal size = 6;
    return QPolygonF({tip, tip + QPointF(std::cos(back + spread), std::sin(back + spread)) * size,
                      tip + QPointF(std::cos(back - spread), std::sin(back - spread)) * size});
}

// Full dependency records win; the plain predecessor ids are used when there are none. Links made
// from ids set predecessorId and leave the rest at its defaults.
QList<ProgrammeTaskDependency> dependencyLinksOf(const ProgrammeTask &task) {
    if (!task.dependencies.isEmpty()) {
        return task.dependencies;
    }
    QList<ProgrammeTaskDependency> links;
    for (const QString &id : task.predecessorIds) {
        ProgrammeTaskDependency link;
        link.predecessorId = id;
        links << link;
    }
    return links;
}

// No index, a negative one or one past the end gives none, and the connector then falls back to
// the task's own dates.
std::optional<ProgrammeTaskSegment> dependencySegment(const ProgrammeTask &task, std::optional<int> index) {
    if (!index || *index < 0 || *index >= task.segments.size()) {
        return std::nullopt;
    }
    return task.segments.at(*index);
}

// Each polyline's points at a fixed step while below the limit.
template<typename Visit>
void stepWhileBelow(qreal first, qreal step, qreal limit, Visit visit) {
    // Each value is computed from the index rather than by repeated adding, so rounding errors do
    // not pile up over a long bar. The step must be positive or the loop would not end.
    for (int i = 0;; ++i) {
        const qreal value = first + step * i;
        if (value >= limit) {
            return;
        }
        visit(value);
    }
}

void addLine(QPainterPath &path, qreal x1, qreal y1, qreal x2, qreal y2) {
    path.moveTo(x1, y1);
    path.lineTo(x2, y2);
}

// Starts one height to the left of the bar so that slanted lines also cover its first corner. They
// run past both ends, and stay inside the bar only when the painter clips to it.
void addDiagonals(QPainterPath &path, qreal w, qreal h, bool reverse) {
    stepWhileBelow(-h, 5.4, w + h, [&](qreal x0) {
        if (reverse) {
            addLine(path, x0, 0, x0 + h, h);
        } else {
            addLine(path, x0, h, x0 + h, 0);
        }
    });
}

// Draws the curve as short straight pieces sampled at each step, the last at the final step below
// w: with step 3.5 and w 10 the points lie at 0, 3.5 and 7.
void addWave(QPainterPath &path, qreal y0, qreal step, qreal w, const std::function<qreal(qreal)> &yAt) {
    path.moveTo(0, y0);
    stepWhileBelow(step, step, w, [&](qreal x) { path.lineTo(x, yAt(x)); });
}

} // namespace

// ------------------------------------------------------------------ page and range

ProgrammePageMetrics ProgrammePageMetrics::forFormat(const QSizeF &orientedSize) {
    // The longer side picks the class, so turning the paper does not change it. In points, A4
    // (842) is small, A3 (1191) medium and A2 (1684) large.
    const qreal longSide = std::max(orientedSize.width(), orientedSize.height());
    const MetricsClass &sheet = longSide <= 1000 ? smallSheet : (longSide <= 1600 ? mediumSheet : largeSheet);
    // A square sheet counts as landscape.
    const bool portrait = orientedSize.height() > orientedSize.width();
    const int cap = portrait ? sheet.portraitRowCap : sheet.landscapeRowCap;
    ProgrammePageMetrics metrics;
    metrics.margin = sheet.margin;
    metrics.taskColumnWidth = sheet.taskColumn;
    metrics.durationColumnWidth = sheet.durationColumn;
    metrics.dateColumnWidth = sheet.dateColumn;
    metrics.progressColumnWidth = sheet.progressColumn;
    metrics.tradeKeyItemWidth = sheet.tradeKeyItem;
    metrics.rowHeight = sheet.rowHeight;
    // Reckoned as if all optional columns were shown, with two date and two progress columns;
    // programmeTableLayout gives the width of hidden ones back. A4 landscape leaves 842 - 36 - 154
    // - 42 - 78 - 60 = 472.
    metrics.timelineWidth = orientedSize.width() - 2 * sheet.margin - sheet.taskColumn - sheet.durationColumn -
                            2 * sheet.dateColumn - 2 * sheet.progressColumn;
    metrics.firstPageRows = pageRows(orientedSize.height(), sheet.margin, sheet.firstPageReserve, sheet.rowHeight, cap);
    metrics.laterPageRows = pageRows(orientedSize.height(), sheet.margin, sheet.laterPageReserve, sheet.rowHeight, cap);
    return metrics;
}

QList<ProgrammeTask> programmeTasksInRange(const QList<ProgrammeTask> &tasks, const ProgrammeReportOptions &options) {
    QList<ProgrammeTask> selected;
    for (const ProgrammeTask &task : tasks) {
        // Section rows stay even at 100 percent, so the headings do not vanish with their finished
        // tasks.
        if (options.hideCompletedTasks && !isSectionRow(task) && task.progressPercentage >= 100) {
            continue;
        }
        // A task lacking either date cannot be placed against the print dates, so it is kept. A
        // dated one is dropped when it lies wholly outside: with printing from the 10th, a task
        // ending on the 10th stays. Each limit applies by itself when the other is not set.
        if (hasBothDates(task)) {
            if (options.printStartDate && *task.endDate < *options.printStartDate) {
                continue;
            }
            if (options.printEndDate && *task.startDate > *options.printEndDate) {
                continue;
            }
        }
        selected << task;
    }
    return selected;
}

ProgrammeRange programmeRange(const QList<ProgrammeTask> &tasks, const ProgrammeReportOptions &options,
                              const QDateTime &now) {
    std::optional<QDate> earliest;
    std::optional<QDate> latest;
    for (const ProgrammeTask &task : tasks) {
        if (!hasBothDates(task)) {
            continue;
        }
        // The first dated task sets both limits, later ones widen them. Tasks with one date
        // missing have no say.
        earliest = earliest ? std::min(*earliest, *task.startDate) : *task.startDate;
        latest = latest ? std::max(*latest, *task.endDate) : *task.endDate;
    }
    ProgrammeRange range;
    // The print dates win over the tasks' dates, each on its own. With neither, the range runs
    // from today to 28 days ahead, so an empty programme still has a timeline.
    range.start = options.printStartDate.value_or(earliest.value_or(now.date()));
    range.end = options.printEndDate.value_or(latest.value_or(addProgrammeCalendarDays(now.date(), 28)));
    const qint64 span = programmeCalendarDaySpan(range.start, range.end);
    if (span < 1) {
        // Only a range that ends before it starts: one day keeps every width finite.
        range.end = range.start;
        range.dayCount = 1;
    } else {
        range.dayCount = int(span);
    }
    return range;
}

QList<QList<ProgrammeTask>> programmePageChunks(const QList<ProgrammeTask> &tasks,
                                                const ProgrammePageMetrics &metrics) {
    QList<QList<ProgrammeTask>> chunks;
    // One empty chunk rather than none, so the caller still gets a page to print.
    if (tasks.isEmpty()) {
        chunks << QList<ProgrammeTask>();
        return chunks;
    }
    qsizetype next = 0;
    // Ends because pageRows gives at least 8 rows; a row count of zero would loop for ever. With
    // 16 rows on the first page and 18 on later ones, 60 tasks split into 16, 18, 18 and 8.
    while (next < tasks.size()) {
        const int rows = chunks.isEmpty() ? metrics.firstPageRows : metrics.laterPageRows;
        chunks << tasks.mid(next, rows);
        next += rows;
    }
    return chunks;
}

// ------------------------------------------------------------------ timeline

TimelineScale programmeTimelineScale(int dayCount, qreal chartWidth) {
    // One candidate scale: the longest range it serves, the days in a cell, and the narrowest cell
    // that is still readable.
    struct Rule {
        TimelineScale scale;
        int maxDays;
        int daysPerCell;
        qreal minCellWidth;
    };
    // Ordered from fine to coarse, since the first rule that fits is taken.
    static constexpr std::array<Rule, 5> rules{{{TimelineScale::day, 70, 1, 6},
                                                {TimelineScale::week, 210, 7, 12},
                                                {TimelineScale::fortnight, 420, 14, 12},
                                                {TimelineScale::month, 1095, 30, 14},
                                                {TimelineScale::quarter, 2190, 91, 16}}};
    for (const Rule &rule : rules) {
        // Rounds up, so a part cell counts as a whole one. 60 days on a chart 300 wide would give
        // day cells of 5, below the 6 required; weeks give 9 cells of about 33, so the week scale
        // is chosen.
        const int cells = (dayCount + rule.daysPerCell - 1) / rule.daysPerCell;
        // The test for cells above zero also guards the division; a day count of zero or less
        // fails each rule and ends at the year scale.
        if (dayCount <= rule.maxDays && cells > 0 && chartWidth / cells >= rule.minCellWidth) {
            return rule.scale;
        }
    }
    return TimelineScale::year;
}

// Quarters and years are grouped under years, finer scales under months.
TimelineScale majorTimelineScale(TimelineScale scale) {
    return scale == TimelineScale::quarter || scale == TimelineScale::year ? TimelineScale::year : TimelineScale::month;
}

// The start of the cell that holds the date, which may lie before the range;
// programmeTimelineSegments cuts that part off.
QDate timelineCursor(const QDate &date, TimelineScale scale) {
    switch (scale) {
    case TimelineScale::day: return date;
    case TimelineScale::week:
    case TimelineScale::fortnight: return startOfWeek(date);
    case TimelineScale::month: return QDate(date.year(), date.month(), 1);
    // Integer division finds the quarter's first month: August gives (8 - 1) / 3 * 3 + 1 = 7,
    // July.
    case TimelineScale::quarter: return QDate(date.year(), (date.month() - 1) / 3 * 3 + 1, 1);
    case TimelineScale::year: return QDate(date.year(), 1, 1);
    }
    return date;
}

// Expects a cursor from timelineCursor. Months and quarters step from the first of the month, so
// addMonths has no 31st to shorten and cells do not drift.
QDate nextTimelineCursor(const QDate &cursor, TimelineScale scale) {
    switch (scale) {
    case TimelineScale::day: return addProgrammeCalendarDays(cursor, 1);
    case TimelineScale::week: return addProgrammeCalendarDays(cursor, 7);
    case TimelineScale::fortnight: return addProgrammeCalendarDays(cursor, 14);
    case TimelineScale::month: return QDate(cursor.year(), cursor.month(), 1).addMonths(1);
    case TimelineScale::quarter: return QDate(cursor.year(), cursor.month(), 1).addMonths(3);
    case TimelineScale::year: return QDate(cursor.year() + 1, 1, 1);
    }
    return addProgrammeCalendarDays(cursor, 1);
}

QString projectWeekLabel(const QDate &date, const QDate &startOnSiteDate) {
    // Both dates go back to the start of their week first, so the difference is a whole number of
    // weeks and the site start's weekday does not matter.
    const qint64 weeks = daysFrom(startOfWeek(startOnSiteDate), startOfWeek(date)) / 7;
    // There is no W0: the week of the site start is W1, the next W2, and the week before it W-1.
    return QStringLiteral("W%1").arg(weeks >= 0 ? weeks + 1 : weeks);
}

// The compact form is the short label: for a Tuesday the 4th it gives "4" and the full form the
// weekday's first letter; for a week "W3" against "W3 | 17 Mar". A year reads the same in both.
QString programmeTimelineLabel(const QDate &cursor, TimelineScale scale, bool compact, const QDate &startOnSiteDate) {
    switch (scale) {
    case TimelineScale::day:
        return compact ? QString::number(cursor.day()) : shortWeekdayName(cursor.dayOfWeek()).left(1);
    case TimelineScale::week:
    case TimelineScale::fortnight: {
        const QString week = projectWeekLabel(cursor, startOnSiteDate);
        return compact ? week : week + QStringLiteral(" | ") + formatDatePattern(cursor, u"d MMM");
    }
    case TimelineScale::month: return formatDatePattern(cursor, compact ? u"MMM" : u"MMM yyyy");
    case TimelineScale::quarter: {
        // August gives (8 - 1) / 3 + 1 = 3, so "Q3".
        const QString quarter = QStringLiteral("Q%1").arg((cursor.month() - 1) / 3 + 1);
        return compact ? quarter : quarter + QLatin1Char(' ') + QString::number(cursor.year());
    }
    case TimelineScale::year: return QString::number(cursor.year());
    }
    return QString();
}

QList<TimelineSegment> programmeTimelineSegments(bool compact, const ProgrammeRange &range, TimelineScale scale,
                                                 const QDate &startOnSiteDate, qreal chartWidth) {
    QList<TimelineSegment> segments;
    const qreal dayWidth = chartWidth / range.dayCount;
    // Walks whole calendar cells, the first of which may begin before the range.
    for (QDate cursor = timelineCursor(range.start, scale); cursor <= range.end;
         cursor = nextTimelineCursor(cursor, scale)) {
        const QDate next = nextTimelineCursor(cursor, scale);
        // Clips the cell to the range while the label keeps the full cell's date. In a range that
        // starts on a Wednesday, a Monday-based week cell sits at 0 and is five days wide, yet is
        // named after its Monday.
        const QDate first = std::max(cursor, range.start);
        const QDate last = std::min(addProgrammeCalendarDays(next, -1), range.end);
        segments << TimelineSegment{programmeTimelineLabel(cursor, scale, compact, startOnSiteDate),
                                    daysFrom(range.start, first) * dayWidth,
                                    programmeCalendarDaySpan(first, last) * dayWidth};
    }
    return segments;
}

// The left edge of the date, or its right edge with endOfDay. In a 10-day range drawn 100 wide
// from left = 50, the third day begins at 70 and ends at 80. Dates outside the range are not held
// back and land outside the chart.
qreal programmeDateX(const QDate &date, bool endOfDay, const ProgrammeRange &range, qreal width, qreal left) {
    return left + qreal(daysFrom(range.start, date) + (endOfDay ? 1 : 0)) / range.dayCount * width;
}

// ------------------------------------------------------------------ table

ProgrammeTableLayout programmeTableLayout(const ProgrammePageMetrics &metrics, const ProgrammeReportOptions &options) {
    ProgrammeTableLayout layout;
    layout.columns << ProgrammeTableColumn{QStringLiteral("Line Name"), metrics.taskColumnWidth};
    layout.chartWidth = metrics.timelineWidth;
    // A hidden column's width goes to the chart, so table and chart together keep the same total.
    // Hiding Duration on a small A4 landscape sheet widens the chart from 472 to 514.
    const auto optional = [&](bool shown, const char *title, qreal width) {
        if (shown) {
            layout.columns << ProgrammeTableColumn{QString::fromLatin1(title), width};
        } else {
            layout.chartWidth += width;
        }
    };
    // This order and these conditions must match programmeRowTexts, which fills the cells by
    // position.
    optional(options.showStartColumn, "Start", metrics.dateColumnWidth);
    optional(options.showDurationColumn, "Duration", metrics.durationColumnWidth);
    optional(options.showFinishColumn, "Finish", metrics.dateColumnWidth);
    optional(options.showPlannedColumn, "Plan %", metrics.progressColumnWidth);
    optional(options.showActualColumn, "Actual %", metrics.progressColumnWidth);
    for (const ProgrammeTableColumn &column : layout.columns) {
        layout.tableColumnsWidth += column.width;
    }
    return layout;
}

// The dash keeps the cell count equal to the column count when a date is missing.
QString programmeDateCellText(const std::optional<QDate> &date) {
    return date ? formatDateShortNumeric(*date) : QStringLiteral("-");
}

QString programmeDurationLabel(const std::optional<QDate> &start, const std::optional<QDate> &end) {
    if (!start || !end) {
        return QStringLiteral("-");
    }
    // Calendar days with both ends counted, in weeks of seven: the 3rd to the 12th is 10 days, "1w
    // 3d", and 14 days read "2w". An end before the start gives the dash.
    const qint64 days = programmeCalendarDaySpan(*start, *end);
    if (days <= 0) {
        return QStringLiteral("-");
    }
    if (days < 5) {
        return QStringLiteral("%1d").arg(days);
    }
    const qint64 weeks = days / 7;
    const qint64 rest = days % 7;
    return rest == 0 ? QStringLiteral("%1w").arg(weeks) : QStringLiteral("%1w %2d").arg(weeks).arg(rest);
}

QStringList programmeRowTexts(const ProgrammeTask &task, const ProgrammeReportOptions &options,
                              const QDateTime &today) {
    // One text for each column of programmeTableLayout, in the same order; adding a column means
    // changing both.
    QStringList texts{task.taskName};
    if (options.showStartColumn) {
        texts << programmeDateCellText(task.startDate);
    }
    if (options.showDurationColumn) {
        texts << programmeDurationLabel(task.startDate, task.endDate);
    }
    if (options.showFinishColumn) {
        texts << programmeDateCellText(task.endDate);
    }
    if (options.showPlannedColumn) {
        // arg() replaces "%1" and leaves the final "%", which has no digit after it, as the
        // percent sign.
        texts << QStringLiteral("%1%").arg(task.plannedProgressAsOf(today));
    }
    if (options.showActualColumn) {
        texts << QStringLiteral("%1%").arg(task.progressPercentage);
    }
    return texts;
}

// ------------------------------------------------------------------ header and focus

QString programmeHeadingAddress(const std::optional<QString> &address, const QString &projectName) {
    const QString trimmed = address.value_or(QString()).trimmed();
    const QString name = projectName.trimmed();
    // Drops the project's name from the front of the address, as the heading would otherwise show
    // it twice. "Mill House, 4 Dock Road" under the project "mill house" becomes "4 Dock Road"; an
    // address that is just the name becomes empty.
    if (trimmed.isEmpty() || name.isEmpty() || !trimmed.startsWith(name, Qt::CaseInsensitive)) {
        return trimmed;
    }
    // Takes one separator with the spaces around it, so the rest does not begin with a comma or
    // dash.
    static const QRegularExpression leadingSeparator(QStringLiteral("^\\s*[-,|/]\\s*"));
    QString rest = trimmed.mid(name.size());
    rest.remove(leadingSeparator);
    return rest.trimmed();
}

std::optional<QString> normalisedWeekNumber(const std::optional<QString> &weekNumber) {
    const QString trimmed = weekNumber.value_or(QString()).trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    // The first run of digits is taken out of any wording: "Week 07" gives "7". A text with no
    // digits, such as "TBC", is returned trimmed.
    static const QRegularExpression digits(QStringLiteral("[0-9]+"));
    const QRegularExpressionMatch match = digits.match(trimmed);
    if (!match.hasMatch()) {
        return trimmed;
    }
    QString number = match.captured();
    // Stops at one character, so "00" becomes "0" and not an empty text.
    while (number.size() > 1 && number.startsWith(QLatin1Char('0'))) {
        number.remove(0, 1);
    }
    return number;
}

// The subtitle replaces the standard title instead of joining it, and the week follows either:
// "Programme of Works | Week 7".
QString programmeHeaderTitle(const ProgrammeReportOptions &options) {
    const QString subtitle = options.subtitle.value_or(QString()).trimmed();
    QString title = subtitle.isEmpty() ? QStringLiteral("Programme of Works") : subtitle;
    if (const auto week = normalisedWeekNumber(options.weekNumber)) {
        title += QStringLiteral(" | Week ") + *week;
    }
    return title;
}

// The label appears only when at least one value is left after cleaning; otherwise the whole line
// is empty and programmeContactLines drops it.
QString programmeContactLine(const QString &label, const QList<std::optional<QString>> &values) {
    QStringList shown;
    for (const std::optional<QString> &value : values) {
        const QString cleaned = externalProjectTeamValue(value);
        if (!cleaned.isEmpty()) {
            shown << cleaned;
        }
    }
    return shown.isEmpty() ? QString() : label + QStringLiteral(": ") + shown.join(QStringLiteral(" | "));
}

QStringList programmeContactLines(const ProgrammeReportOptions &options) {
    // A blank custom title falls back to the standard one.
    const auto titleOr = [](const QString &title, const char *fallback) {
        return title.trimmed().isEmpty() ? QString::fromLatin1(fallback) : title.trimmed();
    };
    QStringList lines;
    for (const QString &line :
         {programmeContactLine(titleOr(options.projectManagerTitle, "Project Manager"),
                               {options.projectManagerName, options.projectManagerPhone, options.projectManagerEmail}),
          programmeContactLine(titleOr(options.siteManagerTitle, "Site Manager"),
                               {options.siteManagerName, options.siteManagerPhone, options.siteManagerEmail})}) {
        if (!line.isEmpty()) {
            lines << line;
        }
    }
    return lines;
}

// Gives three lines, or two when the revision is blank, so no empty "Revision" line is printed.
QString programmeIssueText(const ProgrammeReportOptions &options, const QDate &issued, int pageNumber, int pageCount) {
    const QString revision = options.revision.value_or(QString()).trimmed();
    return (revision.isEmpty() ? QString() : QStringLiteral("Revision ") + revision + QLatin1Char('\n')) +
           QStringLiteral("Issued ") + formatDateDotted(issued) +
           QStringLiteral("\nPage %1 of %2").arg(pageNumber).arg(pageCount);
}

// Portrait sheets narrower than 700: A4 at 595 qualifies, A3 at 842 does not, and landscape is
// excluded at any width.
bool usesCompactProgrammeHeader(const QSizeF &orientedSize) {
    return orientedSize.height() > orientedSize.width() && orientedSize.width() < 700;
}

ProgrammeVariance programmeVariance(int planned, int actual) {
    const int variance = actual - planned;
    // A negative number brings its own minus sign, while the plus has to be added. Planned 60 and
    // actual 45 gives "-15% variance"; equal values give "+0% variance" and count as on track.
    if (variance < 0) {
        return {QStringLiteral("%1% variance").arg(variance), QColor::fromRgba(docpalette::programme::behind)};
    }
    return {QStringLiteral("+%1% variance").arg(variance), QColor::fromRgba(docpalette::programme::onTrack)};
}

ProgrammeFocus programmeFocus(const QList<ProgrammeTask> &tasks, const QDate &today) {
    ProgrammeFocus focus;
    const QDate weekAhead = addProgrammeCalendarDays(today, 7);
    for (const ProgrammeTask &task : tasks) {
        // Finished tasks, sections and tasks without both dates belong to none of the three lists.
        if (isSectionRow(task) || !hasBothDates(task) || task.progressPercentage >= 100) {
            continue;
        }
        // The branches exclude one another, so a task lands in one list at most. Due today is
        // still live, not past due; the last list takes starts from tomorrow up to and including
        // the seventh day.
        if (*task.endDate < today) {
            focus.pastDue << task;
        } else if (*task.startDate <= today) {
            focus.liveNow << task;
        } else if (*task.startDate <= weekAhead) {
            focus.nextSevenDays << task;
        }
    }
    // The longest overdue comes first. Stable sorts keep the programme's order among equal dates.
    std::stable_sort(focus.pastDue.begin(), focus.pastDue.end(),
                     [](const ProgrammeTask &a, const ProgrammeTask &b) { return *a.endDate < *b.endDate; });
    // The soonest finish comes first; for the same finish, the earlier start.
    std::stable_sort(focus.liveNow.begin(), focus.liveNow.end(),
                     [&today](const ProgrammeTask &a, const ProgrammeTask &b) {
                         const qint64 left = daysFrom(today, *a.endDate);
                         const qint64 right = daysFrom(today, *b.endDate);
                         return left != right ? left < right : *a.startDate < *b.startDate;
                     });
    std::stable_sort(focus.nextSevenDays.begin(), focus.nextSevenDays.end(),
                     [](const ProgrammeTask &a, const ProgrammeTask &b) { return *a.startDate < *b.startDate; });
    return focus;
}

bool isConstructionStartName(const QString &name) {
    const QString key = normaliseAnchorText(name);
    // Compares whole names, so a longer name that merely contains an entry does not match.
    const auto &names = constructionStartNames();
    return std::any_of(names.cbegin(), names.cend(), [&key](const char *entry) { return key == QLatin1String(entry); });
}

QDate inferStartOnSiteDate(const QList<ProgrammeTask> &tasks, const QDateTime &now) {
    QList<ProgrammeTask> candidates;
    // The comparisons below read startDate without a check, so tasks that lack one are taken out
    // here.
    std::copy_if(tasks.cbegin(), tasks.cend(), std::back_inserter(candidates),
                 [](const ProgrammeTask &task) { return task.startDate.has_value(); });
    if (candidates.isEmpty()) {
        return now.date();
    }
    const auto byStart = [](const ProgrammeTask &a, const ProgrammeTask &b) { return *a.startDate < *b.startDate; };
    // Points into `candidates`, which must therefore stay unchanged until the function returns.
    const ProgrammeTask *best = nullptr;
    for (const ProgrammeTask &task : candidates) {
        if (!isConstructionStartName(task.taskName)) {
            continue;
        }
        // A task without a section order ranks as 9999, behind the usual numbers. Order counts
        // before date: a match in section 2 beats one in section 5 that starts earlier, and the
        // date decides within the same order.
        const auto order = [](const ProgrammeTask &t) { return t.sectionOrder.value_or(9999); };
        if (!best || order(task) < order(*best) || (order(task) == order(*best) && byStart(task, *best))) {
            best = &task;
        }
    }
    if (best) {
        return *best->startDate;
    }
    // Second choice, reached when no task name matched: the earliest start among tasks whose
    // summary section is a construction phase.
    for (const ProgrammeTask &task : candidates) {
        if (isConstructionPhaseName(task.summarySection.value_or(QString())) && (!best || byStart(task, *best))) {
            best = &task;
        }
    }
    if (best) {
        return *best->startDate;
    }
    // Last resort, the earliest start of all; the list is not empty here, so the iterator can be
    // read.
    return *std::min_element(candidates.cbegin(), candidates.cend(), byStart)->startDate;
}

// ------------------------------------------------------------------ colours and patterns

QColor programmePdfColor(const std::optional<QString> &text) {
    const auto digits = hexColourDigits(text);
    // A missing or unreadable colour still gives a visible bar, in the default colour.
    if (!digits) {
        return QColor::fromRgba(docpalette::programme::defaultBar);
    }
    return QColor::fromRgb(QRgb(0xFF000000u | digits->toUInt(nullptr, 16)));
}

QColor darkenPdfColor(const QColor &colour, qreal factor) {
    // The factor is the share taken away: 0.3 keeps 70 percent of each channel. The result is
    // opaque, whatever alpha came in.
    const qreal keep = 1 - std::clamp<qreal>(factor, 0, 1);
    return QColor::fromRgbF(float(colour.redF() * keep), float(colour.greenF() * keep), float(colour.blueF() * keep));
}

QColor lightenPdfColor(const QColor &colour, qreal factor) {
    const qreal f = std::clamp<qreal>(factor, 0, 1);
    // Moves each channel towards white by the share f: 0.5 with f = 0.4 becomes 0.5 + 0.5 * 0.4 =
    // 0.7.
    const auto lighten = [f](qreal x) { return float(x + (1 - x) * f); };
    return QColor::fromRgbF(lighten(colour.redF()), lighten(colour.greenF()), lighten(colour.blueF()));
}

QColor withPdfAlpha(const QColor &colour, qreal alpha) {
    QColor copy = colour;
    copy.setAlphaF(float(std::clamp<qreal>(alpha, 0, 1)));
    return copy;
}

QColor patternContrastInk(const std::optional<QString> &text) {
    const auto digits = hexColourDigits(text);
    // These are the texts for which programmePdfColor uses the default bar, so this ink is the one
    // drawn on that bar.
    if (!digits) {
        return QColor::fromRgba(docpalette::reverseInk);
    }
    const QColor colour = QColor::fromRgb(QRgb(0xFF000000u | digits->toUInt(nullptr, 16)));
    // Weighted because the eye takes green as brighter than red, and red as brighter than blue.
    // "FFD700" comes to about 0.79 and gets the dark ink; "1F4E79" comes to about 0.27 and gets
    // the light one.
    const qreal brightness = (0.299 * colour.red() + 0.587 * colour.green() + 0.114 * colour.blue()) / 255.0;
    return brightness >= 0.48 ? QColor::fromRgba(docpalette::programme::darkBarInk)
                              : QColor::fromRgba(docpalette::reverseInk);
}

PdfPatternShapes programmePatternShapes(BarPattern pattern, qreal w, qreal h) {
    PdfPatternShapes shapes;
    // An empty result for a solid bar or one without area, so the cases below can count on a
    // positive width and height.
    if (pattern == BarPattern::solid || w <= 0 || h <= 0) {
        return shapes;
    }
    QPainterPath &lines = shapes.strokes;
    switch (pattern) {
    case BarPattern::solid: break;
    case BarPattern::hatched: addDiagonals(lines, w, h, false); break;
    case BarPattern::crossHatched:
        addDiagonals(lines, w, h, false);
        addDiagonals(lines, w, h, true);
        break;
    case BarPattern::dotted:
        // Dots 7 apart across and 5.2 apart down, each 0.8 in radius.
        stepWhileBelow(3, 7, w, [&](qreal x) {
            stepWhileBelow(2.5, 5.2, h, [&](qreal y) { shapes.fills.addEllipse(QPointF(x, y), 0.8, 0.8); });
        });
        break;
    case BarPattern::checkered:
        stepWhileBelow(0, 4, w, [&](qreal x) {
            stepWhileBelow(0, 4, h, [&](qreal y) {
                // x and y are multiples of 4, and rounding turns them back into column and row
                // numbers. An even sum is filled, which alternates the squares; those at the far
                // edges can pass w or h by up to one square.
                if ((int(std::lround(x / 4)) + int(std::lround(y / 4))) % 2 == 0) {
                    shapes.fills.addRect(QRectF(x, y, 4, 4));
                }
            });
        });
        break;
    case BarPattern::brick:
        stepWhileBelow(3.6, 3.6, h, [&](qreal y) { addLine(lines, 0, y, w, y); });
        // Courses are 3.6 high. Even ones have joints at 0, 8, 16 and odd ones at 4, 12, 20, which
        // gives the staggered bond. The last course is cut off at h.
        for (int course = 0; 3.6 * course < h; ++course) {
            const qreal bottom = 3.6 * course;
            const qreal top = std::min(bottom + 3.6, h);
            stepWhileBelow(course % 2 == 0 ? 0 : 4, 8, w, [&](qreal x) { addLine(lines, x, bottom, x, top); });
        }
        break;
    case BarPattern::wood:
        shapes.strokeWidth = 0.55;
        stepWhileBelow(2, 3.2, h, [&](qreal y0) {
            // Adding y0 to the phase shifts each grain line against the next, so they do not run
            // in parallel waves.
            addWave(lines, y0, 3.5, w, [y0](qreal x) { return y0 + 0.95 * std::sin((x + y0) / 4.8); });
        });
        shapes.thinStrokeWidth = 0.5;
        // Knots along the middle, each made of two ellipses around one centre and drawn in the
        // thinner stroke.
        stepWhileBelow(6, 13, w, [&](qreal x) {
            const QPointF centre(x, h / 2 + 0.8 * std::sin(x / 4));
            shapes.thinStrokes.addEllipse(centre, 2.9, 1.15);
            shapes.thinStrokes.addEllipse(centre, 1.2, 0.45);
        });
        break;
    case BarPattern::tile:
        stepWhileBelow(0, 5.5, w, [&](qreal x) { addLine(lines, x, 0, x, h); });
        stepWhileBelow(0, 5.5, h, [&](qreal y) { addLine(lines, 0, y, w, y); });
        break;
    case BarPattern::water:
        stepWhileBelow(2.2, 3.8, h, [&](qreal y0) {
            addWave(lines, y0, 3, w, [y0](qreal x) { return y0 + 1.1 * std::sin(x / 3.2); });
        });
        break;
    case BarPattern::electric:
        // Each bolt is three strokes: down to the middle, a short step back, then on to the far
        // edge.
        stepWhileBelow(2.5, 9, w, [&](qreal x) {
            addLine(lines, x, 0.8, x + 3.5, h / 2);
            addLine(lines, x + 3.5, h / 2, x + 1.3, h / 2);
            addLine(lines, x + 1.3, h / 2, x + 5, h - 0.8);
        });
        break;
    case BarPattern::ducting:
        stepWhileBelow(2.4, 3.2, h, [&](qreal y) { addLine(lines, 0, y, w, y); });
        stepWhileBelow(3.5, 7, w, [&](qreal x) {
            addLine(lines, x, 0.5, x, h - 0.5);
            addLine(lines, x + 1.4, 0.5, x + 1.4, h - 0.5);
        });
        shapes.thinStrokeWidth = 0.38;
        // Starts left of the bar so that the first slanted line crosses its edge instead of
        // leaving a gap.
        stepWhileBelow(-3, 9, w, [&](qreal x) { addLine(shapes.thinStrokes, x, h - 0.4, x + 4.5, 0.4); });
        break;
    case BarPattern::vertical: stepWhileBelow(3.2, 4.8, w, [&](qreal x) { addLine(lines, x, 0, x, h); }); break;
    case BarPattern::horizontal: stepWhileBelow(2.8, 4.2, h, [&](qreal y) { addLine(lines, 0, y, w, y); }); break;
    }
    return shapes;
}

// ------------------------------------------------------------------ bars

QList<PdfBarSegment> visibleBarSegments(const ProgrammeRange &range, const ProgrammeTask &task, qreal dayWidth) {
    // Recorded stretches win over the task's own dates; a task without stretches is drawn as one
    // bar from start to end.
    QList<ProgrammeTaskSegment> stretches = task.segments;
    if (stretches.isEmpty()) {
        if (!hasBothDates(task)) {
            return {};
        }
        stretches << ProgrammeTaskSegment{*task.startDate, *task.endDate, std::nullopt};
    }
    // Both ends are inclusive, hence the minus one: 10 days from the 1st end on the 10th.
    const QDate rangeEnd = addProgrammeCalendarDays(range.start, range.dayCount - 1);
    QList<PdfBarSegment> visible;
    for (const ProgrammeTaskSegment &stretch : stretches) {
        if (stretch.endDate < range.start || stretch.startDate > rangeEnd) {
            continue;
        }
        const QDate first = std::max(stretch.startDate, range.start);
        const QDate last = std::min(stretch.endDate, rangeEnd);
        // At least 5 wide, so a short stretch can still be seen on a long timeline: two days at
        // 1.2 a day would be 2.4. The fill starts at 0 and is set by programmeBarLayout.
        visible << PdfBarSegment{daysFrom(range.start, first) * dayWidth,
                                 std::max<qreal>(programmeCalendarDaySpan(first, last) * dayWidth, 5), 0,
                                 stretch.label.value_or(QString())};
    }
    return visible;
}

ProgrammeBarLayout programmeBarLayout(const ProgrammeRange &range, const ProgrammeTask &task, qreal chartWidth) {
    ProgrammeBarLayout bar;
    // Both task dates are required even when the task has stretches; without them the default
    // layout, with no segments, is returned.
    if (!hasBothDates(task)) {
        return bar;
    }
    bar.section = isSectionRow(task);
    bar.baseColour = programmePdfColor(task.barColor);
    // Sections are drawn 30 percent darker; baseColour keeps the unchanged colour beside it.
    bar.colour = bar.section ? darkenPdfColor(bar.baseColour, 0.3) : bar.baseColour;
    bar.segments = visibleBarSegments(range, task, chartWidth / range.dayCount);
    if (bar.segments.isEmpty()) {
        return bar;
    }
    bar.minLeft = bar.segments.first().left;
    // The limits cover all stretches, because the trade label goes to the right of the last one.
    bar.maxRight = 0;
    for (const PdfBarSegment &segment : std::as_const(bar.segments)) {
        bar.minLeft = std::min(bar.minLeft, segment.left);
        bar.maxRight = std::max(bar.maxRight, segment.left + segment.width);
    }
    const QString trade = task.trade.value_or(QString()).trimmed();
    if (!bar.section && !trade.isEmpty() && trade != QLatin1String("Summary")) {
        bar.tradeLabel = trade;
    }
    // The room between the bar and the chart's end less a gap of 3, at most 78. On a chart 472
    // wide, a bar ending at 430 leaves 39; one that reaches the edge leaves 0.
    bar.labelWidth = std::clamp<qreal>(chartWidth - bar.maxRight - 3, 0, 78);
    // Either the task type or the trade can mark a milestone; the trade is compared without regard
    // to case.
    bar.milestone = task.taskType == QLatin1String("milestone") || trade.toLower() == QLatin1String("milestone");
    // Milestones leave before the progress is shared out, so their segments keep a fill of 0.
    if (bar.milestone) {
        return bar;
    }
    const int progress = std::clamp(task.progressPercentage, 0, 100);
    qreal total = 0;
    for (const PdfBarSegment &segment : std::as_const(bar.segments)) {
        total += segment.width;
    }
    // Progress is spread over the drawn width from left to right, and gaps between stretches do
    // not count. Stretches of 100 and 50 at 80 percent share 120: the first is filled whole, the
    // second by 20.
    qreal remaining = total * progress / 100.0;
    for (PdfBarSegment &segment : bar.segments) {
        segment.fillWidth = remaining <= 0 ? 0 : std::min(segment.width, remaining);
        // May go below zero, which the test above reads as nothing left for the later stretches.
        remaining -= segment.width;
    }
    bar.notStarted = task.progressPercentage < 1 && !bar.section;
    return bar;
}

// A thin strip set in by 1 from each side of the filled part: a fill of 20 gives a strip of 18,
// and a fill of 2 or less gives no width.
QRectF progressStripRect(const PdfBarSegment &segment) {
    const qreal height = std::max(1.2, programmeBarHeight * 0.22);
    const qreal top = std::max<qreal>(1, programmeBarHeight - height - 1);
    return QRectF(1, top, std::max<qreal>(0, segment.fillWidth - 2), height);
}

// 46 percent of the row within limits: a row of 14.5 gives 6.67, while rows of 18.5 and 24 both
// stop at 6.8.
qreal milestoneDiamondSide(qreal rowHeight) { return std::clamp(rowHeight * 0.46, 4.8, 6.8); }

// A square turned on its corner is 1.414 times its side across, so 1.46 leaves a little room. The
// row height less 1 keeps the box inside its row.
qreal milestoneBoxSize(qreal rowHeight) { return std::min(rowHeight - 1, milestoneDiamondSide(rowHeight) * 1.46); }

QPolygonF milestoneDiamond(const QPointF &centre, qreal side) {
    // Half the diagonal, the distance from the centre to each corner.
    const qreal half = side / std::sqrt(2.0);
    return QPolygonF(
        {centre + QPointF(0, -half), centre + QPointF(half, 0), centre + QPointF(0, half), centre + QPointF(-half, 0)});
}

// ------------------------------------------------------------------ chart cell shading

QList<BackdropShade> calendarBackdrop(const ProgrammeRange &range, const ProgrammeReportOptions &options,
                                      qreal chartWidth) {
    // A set, because it is looked up once for each day of the range.
    const QSet<QDate> extra(options.extraWorkingDates.cbegin(), options.extraWorkingDates.cend());
    const QColor extraShade = QColor::fromRgba(docpalette::programme::extraWorkingShade);
    const QColor holidayShade = QColor::fromRgba(docpalette::programme::holidayShade);
    const QColor weekShade = QColor::fromRgba(docpalette::programme::weekendShade);
    const qreal dayWidth = chartWidth / range.dayCount;
    QList<BackdropShade> shades;
    std::optional<QColor> previous;
    QDate day = range.start;
    for (int k = 0; k < range.dayCount; ++k, day = addProgrammeCalendarDays(day, 1)) {
        std::optional<QColor> shade;
        // The order decides: an extra working date beats a bank holiday, and a bank holiday beats
        // the weekly rule. A worked Saturday thus shows the extra shade rather than the weekend
        // one.
        if (extra.contains(day)) {
            shade = extraShade;
        } else if (isBankHoliday(day)) {
            shade = holidayShade;
        } else if (!isWorkedUnderWeekRule(day, options.workingWeekDays)) {
            shade = weekShade;
        }
        // Neighbouring days of one colour grow a single strip, so a free Saturday and Sunday
        // become one rectangle two days wide with no seam between them.
        if (shade && previous == shade && !shades.isEmpty()) {
            shades.last().width += dayWidth;
        } else if (shade) {
            shades << BackdropShade{k * dayWidth, dayWidth, *shade};
        }
        // Set for plain days too; the empty value keeps two weekends from joining across the week
        // between them.
        previous = shade;
    }
    return shades;
}

std::optional<qreal> todayLineX(const ProgrammeRange &range, const QDate &today, qreal width) {
    const qint64 days = daysFrom(range.start, today);
    if (days < 0 || days > range.dayCount - 1) {
        return std::nullopt;
    }
    // The half day puts the line in the middle of today. On the fourth day of 10, over a width of
    // 100, it stands at 35.
    return (days + 0.5) / range.dayCount * width;
}

// ------------------------------------------------------------------ over the rows

QList<ProgrammeConnector> programmeConnectors(const ProgrammeRange &range, const QList<ProgrammeTask> &pageRows,
                                              qreal chartWidth, qreal tableColumnsWidth, qreal rowHeight) {
    const qreal dayWidth = chartWidth / range.dayCount;
    // How far a link runs level before it turns; it grows with the day width but stays at 5 or
    // more, so the bend can be seen on long ranges.
    const qreal elbow = std::max(5.0, dayWidth * 0.65);
    const qreal tight = std::max(4.0, dayWidth * 0.35);
    // At most a third of a row, so the detour stays inside the successor's row instead of touching
    // the next one.
    const qreal lane = std::min(6.0, rowHeight / 3);
    const qreal minX = tableColumnsWidth + 2;
    const qreal maxX = tableColumnsWidth + chartWidth - 2;
    // Keeps the turns 2 inside the chart. The inner max keeps the bounds in order on a very narrow
    // chart, since std::clamp is undefined when the lower exceeds the upper.
    const auto clampX = [&](qreal x) { return std::clamp(x, minX, std::max(minX, maxX)); };
    const auto x = [&](const QDate &date, bool endOfDay) {
        return programmeDateX(date, endOfDay, range, chartWidth, tableColumnsWidth);
    };
    // Holds the rows of this page alone, so a link whose predecessor is printed on another page is
    // not drawn.
    QHash<QString, int> positions;
    for (int i = 0; i < pageRows.size(); ++i) {
        positions.insert(pageRows.at(i).id, i);
    }
    QList<ProgrammeConnector> connectors;
    for (int position = 0; position < pageRows.size(); ++position) {
        const ProgrammeTask &successor = pageRows.at(position);
        const QList<ProgrammeTaskDependency> links = dependencyLinksOf(successor);
        if (isSectionRow(successor) || links.isEmpty() || !hasBothDates(successor)) {
            continue;
        }
        // Links run between the middles of the rows, counted from the top of the first.
        const qreal yS = position * rowHeight + rowHeight / 2;
        for (const ProgrammeTaskDependency &link : links) {
            const auto found = positions.constFind(link.predecessorId);
            if (found == positions.cend()) {
                continue;
            }
            const ProgrammeTask &predecessor = pageRows.at(*found);
            if (isSectionRow(predecessor) || !hasBothDates(predecessor)) {
                continue;
            }
            const qreal yP = *found * rowHeight + rowHeight / 2;
            const auto fromSegment = dependencySegment(predecessor, link.predecessorSegmentIndex);
            const auto toSegment = dependencySegment(successor, link.successorSegmentIndex);
            // The type chooses the edges: the start_ types leave the predecessor's start, the
            // _finish types arrive at the successor's end. Any other text is drawn from finish to
            // start.
            const bool fromStart =
                link.type == QLatin1String("start_start") || link.type == QLatin1String("start_finish");
            const bool toEnd =
                link.type == QLatin1String("finish_finish") || link.type == QLatin1String("start_finish");
            const qreal xS = fromStart ? x(fromSegment ? fromSegment->startDate : *predecessor.startDate, false)
                                       : x(fromSegment ? fromSegment->endDate : *predecessor.endDate, true);
            const qreal xE = toEnd ? x(toSegment ? toSegment->endDate : *successor.endDate, true)
                                   : x(toSegment ? toSegment->startDate : *successor.startDate, false);
            const qreal gap = xE - xS;
            ProgrammeConnector connector;
            // Tells whether the line was long enough to be drawn, which decides the arrow's
            // direction further down.
            const auto add = [&connector](const std::optional<QRectF> &line) {
                if (line) {
                    connector.lines << *line;
                }
                return line.has_value();
            };
            QPointF direction;
            // The target begins too close to the source, or before it. The link goes right past
            // both, moves to a lane beside the successor's row middle, runs back and enters from
            // there. A task that starts the day after its predecessor ends has gap 0 and takes
            // this way.
            if (gap <= tight) {
                const qreal turnX = clampX(std::max(xS, xE) + elbow);
                // The lane lies on the predecessor's side of the row, so the final stroke goes on
                // in the direction the link came from.
                const qreal laneY = yS >= yP ? yS - lane : yS + lane;
                add(horizontalLine(yP, xS, turnX));
                add(verticalLine(turnX, yP, laneY));
                add(horizontalLine(laneY, turnX, xE));
                add(verticalLine(xE, laneY, yS));
                direction = QPointF(0, yS >= laneY ? 1 : -1);
            } else {
                // A middling gap is split in half; a wide one turns just before the target. At 8 a
                // day the elbow is 5.2: a gap of 8 turns 4 after the source, a gap of 40 turns 5.2
                // before the target.
                const qreal turnX = clampX(gap <= 2 * elbow ? xS + gap / 2 : xE - elbow);
                add(horizontalLine(yP, xS, turnX));
                add(verticalLine(turnX, yP, yS));
                if (add(horizontalLine(yS, turnX, xE))) {
                    direction = QPointF(xE > turnX ? 1 : -1, 0);
                } else {
                    // With no level stroke left to follow, the head points along the vertical one.
                    direction = QPointF(0, yS >= yP ? 1 : -1);
                }
            }
            connector.arrow = arrowHead(QPointF(xE, yS), direction);
            connectors << connector;
        }
    }
    return connectors;
}

QList<NonWorkingOverlay> nonWorkingOverlays(const ProgrammeRange &range,
                                            const QList<ProgrammeNonWorkingPeriod> &periods, int rowCount,
                                            qreal chartWidth, qreal tableColumnsWidth, qreal rowHeight) {
    QList<NonWorkingOverlay> overlays;
    if (periods.isEmpty() || rowCount <= 0 || range.dayCount <= 0) {
        return overlays;
    }
    const qreal dayWidth = chartWidth / range.dayCount;
    const qreal height = rowCount * rowHeight;
    for (const ProgrammeNonWorkingPeriod &period : periods) {
        if (period.endDate < range.start || period.startDate > range.end) {
            continue;
        }
        // Cut to the range, so a period that began earlier is drawn from the chart's left edge.
        const QDate first = std::max(period.startDate, range.start);
        const QDate last = std::min(period.endDate, range.end);
        const qint64 offset = daysFrom(range.start, first);
        // A difference, not a count: the 3rd to the 5th gives 2, and the block is days + 1 = 3
        // days wide.
        const qint64 days = daysFrom(first, last);
        if (days < 0) {
            continue;
        }
        NonWorkingOverlay overlay;
        overlay.block = QRectF(tableColumnsWidth + offset * dayWidth, 0, (days + 1) * dayWidth, height);
        // The grid lines are supplied again with the block, so they can be drawn on top of it: one
        // at the right edge of each covered day.
        for (qint64 i = 1; i <= days + 1; ++i) {
            const qreal lineX = overlay.block.left() + i * dayWidth - 0.35;
            overlay.grid << QLineF(lineX, 0, lineX, height);
        }
        // One line more than there are rows, for the top and bottom edges.
        for (int i = 0; i <= rowCount; ++i) {
            const qreal lineY = i * rowHeight - 0.35;
            overlay.grid << QLineF(overlay.block.left(), lineY, overlay.block.right(), lineY);
        }
        overlays << overlay;
    }
    return overlays;
}

// ------------------------------------------------------------------ trade key

QList<ProgrammeTradeKeyItem> programmeTradeLegend(const QList<ProgrammeTask> &tasks) {
    QList<ProgrammeTradeKeyItem> items;
    QSet<QString> seen;
    for (const ProgrammeTask &task : tasks) {
        const QString trade = task.trade.value_or(QString()).trimmed();
        if (isSectionRow(task) || trade.isEmpty() || trade == QLatin1String("Summary")) {
            continue;
        }
        // Trades that differ only in case share one entry. The first task met supplies the
        // spelling, colour and pattern, so the order of the tasks matters.
        const QString key = trade.toLower();
        if (seen.contains(key)) {
            continue;
        }
        seen.insert(key);
        const QString colourText = task.barColor.value_or(QString());
        // An item without a pattern is named "solid", so the key has a pattern for each trade.
        items << ProgrammeTradeKeyItem{trade, colourText, programmePdfColor(task.barColor),
                                       task.barPattern.value_or(QStringLiteral("solid"))};
    }
    return items;
}

QString nonWorkingPeriodKeyText(const ProgrammeNonWorkingPeriod &period) {
    return QStringLiteral("No working period - ") + period.reason + QStringLiteral(": ") +
           formatDatePattern(period.startDate, u"d MMM yy") + QStringLiteral(" - ") +
           formatDatePattern(period.endDate, u"d MMM yy");
}

// Flows the trade items and then the non-working periods into lines beside the title, and reports
// the height the panel needs.
TradeKeyLayout programmeTradeKeyLayout(int itemCount, int periodCount, const ProgrammePageMetrics &metrics,
                                       qreal panelWidth) {
    TradeKeyLayout layout;
    if (itemCount <= 0 && periodCount <= 0) {
        return layout;
    }
    constexpr qreal sidePadding = 8;
    constexpr qreal verticalPadding = 5;
    constexpr qreal titleWidth = 46;
    constexpr qreal titleHeight = 9;
    constexpr qreal entryGap = 6;
    constexpr qreal lineGap = 3;
    const qreal left = sidePadding + titleWidth;
    // Never left of the first entry's start, even in a panel narrower than its padding and title.
    const qreal right = std::max(left, panelWidth - sidePadding);
    qreal x = left;
    qreal y = verticalPadding;
    const auto place = [&](qreal width, int item, int period) {
        // The first test keeps an entry wider than the line at the line's start, instead of
        // leaving an empty line above it. On small sheets with a panel of 806, entries of 88 run
        // from 54 to 798: seven fit, as an eighth would reach 800.
        if (x > left && x + width > right) {
            x = left;
            y += tradeKeyEntryHeight + lineGap;
        }
        layout.entries << TradeKeyEntryPlacement{item, period, QRectF(x, y, width, tradeKeyEntryHeight)};
        x += width + entryGap;
    };
    // Each placement carries one real index and -1 for the other, which tells the painter which
    // list to read.
    for (int i = 0; i < itemCount; ++i) {
        place(metrics.tradeKeyItemWidth, i, -1);
    }
    // Periods go on along the same line, at 2.2 times the item width because their texts are
    // longer.
    for (int i = 0; i < periodCount; ++i) {
        place(2.2 * metrics.tradeKeyItemWidth, -1, i);
    }
    // The last line's bottom or the title's, whichever is lower, plus the padding below.
    layout.height = std::max(y + tradeKeyEntryHeight, verticalPadding + titleHeight) + verticalPadding;
    return layout;
}

} // namespace pellorin::detail
