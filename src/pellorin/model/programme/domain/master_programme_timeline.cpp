/*
 * Places projects on a calendar window that starts on a Monday, and words their progress for
 * display. TimelineWindow converts dates to distances for whatever width it is given, and
 * ganttCellLayout uses it to cut one project's bar to the window, lay cover segments and progress
 * markers on that bar and compose the hover text. Cover segments and markers are measured from the
 * left edge of the bar, while the bar itself and the today line are measured from the left edge of
 * the cell. The remaining functions turn rows, projects and windows into short texts.
 */
#include "model/programme/domain/master_programme_timeline.h"

#include "model/programme/domain/master_programme_labels.h"

#include <QLocale>

#include <algorithm>

namespace pellorin {

namespace {

// The lower bound wins when the bounds cross, as on a bar too short for its markers.
double clampTo(double value, double low, double high) { return std::max(low, std::min(value, high)); }

// The C locale keeps month names in English whatever the user's settings are.
QString chartDate(const QDate &date, const QString &format) { return QLocale::c().toString(date, format); }

} // namespace

TimelineWindow TimelineWindow::fromStart(const QDate &anyDay) {
    TimelineWindow window;
    // Qt counts Monday as 1 and Sunday as 7, so a Wednesday steps back 2 days, a Sunday 6 and a
    // Monday none.
    window.start = anyDay.addDays(1 - anyDay.dayOfWeek());
    // The end is the last day inside the window, hence one less than the number of days.
    window.end = window.start.addDays(dayCount - 1);
    return window;
}

QList<QDate> TimelineWindow::weeks() const {
    QList<QDate> mondays;
    for (int week = 0; week < weekCount; ++week) {
        mondays.append(start.addDays(7 * week));
    }
    return mondays;
}

// Gives the left edge of the day. Dates outside the window land on its borders, and the upper
// bound is dayCount itself, so that the day after the last one marks the right border.
double TimelineWindow::position(const QDate &date, double width) const {
    const qint64 days = std::clamp<qint64>(start.daysTo(date), 0, dayCount);
    return width * double(days) / dayCount;
}

// The last day is included, so the right edge is the left edge of the day after it; without that a
// one-day span would have no width. The result is at least 1, which keeps short spans visible.
double TimelineWindow::spanWidth(const QDate &from, const QDate &to, double width) const {
    return clampTo(position(to.addDays(1), width) - position(from, width), 1, width);
}

double TimelineWindow::weekLeft(int week, double width) const { return position(start.addDays(7 * week), width); }

double TimelineWindow::weekWidth(int week, double width) const {
    const QDate monday = start.addDays(7 * week);
    return clampTo(position(monday.addDays(7), width) - position(monday, width), 1, width);
}

// Turns a lead or lag in percentage points into days of the bar's length, both end days counted.
// For 1 to 10 January and -25 this is 10 days, (250 + 50) / 100 = 3, so -3.
qint64 ganttDayVariance(const QDate &start, const QDate &finish, int variance) {
    const qint64 span = start.daysTo(finish);
    const qint64 days = (span < 0 ? -span : span) + 1;
    // Widened before the sign is turned, since the lowest int has no positive counterpart.
    const qint64 magnitude = variance < 0 ? -qint64(variance) : qint64(variance);
    qint64 shifted = (days * magnitude + 50) / 100; // halves away from zero
    // A small but real variance still shows as one day: 1 percent of 10 days would otherwise round
    // to 0.
    if (magnitude != 0 && shifted == 0) {
        shifted = 1;
    }
    return variance < 0 ? -shifted : shifted;
}

ProjectProgressPerformance projectProgressPerformance(const MasterProgrammeProjectRow &row) {
    if (!row.lastReportDate || !row.plannedProgress || !row.actualProgress) {
        return ProjectProgressPerformance::noReport;
    }
    return *row.actualProgress < *row.plannedProgress ? ProjectProgressPerformance::behind
                                                      : ProjectProgressPerformance::onOrAhead;
}

GanttCellLayout ganttCellLayout(const MasterProgrammeProjectRow &row, const QList<SiteManagerCoverPeriod> &cover,
                                const TimelineWindow &window, const QDate &today, double width) {
    GanttCellLayout cell;
    const QDate visibleStart = row.start < window.start ? window.start : row.start;
    const QDate visibleEnd = row.finish > window.end ? window.end : row.finish;
    // False when the project lies wholly before or after the window; bar, cover and markers are
    // then left out, but label and hover text are still filled.
    cell.hasBar = !(visibleEnd < visibleStart);
    cell.performance = projectProgressPerformance(row);

    std::optional<int> planned;
    std::optional<int> actual;
    if (row.plannedProgress) {
        planned = std::clamp(*row.plannedProgress, 0, 100);
    }
    if (row.actualProgress) {
        actual = std::clamp(*row.actualProgress, 0, 100);
    }
    if (planned && actual) {
        cell.variance = *actual - *planned;
        // Measured on the project's full dates, so the day figure does not change as the window
        // moves.
        cell.dayVariance = ganttDayVariance(row.start, row.finish, *cell.variance);
    }

    QStringList names;
    if (cell.hasBar) {
        cell.barLeft = window.position(visibleStart, width);
        const double room = clampTo(width - cell.barLeft, 0, width);
        // At least 8 wide, unless less room is left before the right edge. In a cell 100 wide, a
        // bar starting at 96 gets 4.
        cell.barWidth = clampTo(window.spanWidth(visibleStart, visibleEnd, width), std::min(room, 8.0), room);
        for (const SiteManagerCoverPeriod &period : cover) {
            if (!period.overlaps(visibleStart, visibleEnd)) {
                continue;
            }
            const QDate from = std::max(period.startDate, visibleStart);
            const QDate to = std::min(period.endDate, visibleEnd);
            const double left = window.position(from, width);
            cell.coverSegments.append(GanttCoverSegment{left - cell.barLeft,
                                                        clampTo(window.position(to.addDays(1), width) - left, 1, width),
                                                        period.managerName});
            // A manager with two separate periods gets two segments but is named once.
            if (!names.contains(period.managerName)) {
                names.append(period.managerName);
            }
        }
        cell.coverInView = !cell.coverSegments.isEmpty();
        if (row.lastReportDate && cell.dayVariance) {
            const QDate onBar = clampGanttDate(today, row.start, row.finish);
            // Bounded a second time because the shift can carry the date past the project's start
            // or finish. In a project of 1 to 31 May, with today 10 May and a variance of -3 days,
            // the progress marker stands at 7 May.
            const QDate progress = clampGanttDate(onBar.addDays(*cell.dayVariance), row.start, row.finish);
            cell.hasMarkers = true;
            // Keeps the marker inside the bar's edges. On a bar 8 wide the range is 2 to 4; on one
            // 5 wide the upper bound falls to 1 and the marker stays at 2.
            cell.todayMarker = clampTo(window.position(onBar, width) - cell.barLeft, 2, cell.barWidth - 4);
            cell.progressMarker = clampTo(window.position(progress, width) - cell.barLeft, 2, cell.barWidth - 4);
            cell.gapLeft = std::min(cell.todayMarker, cell.progressMarker);
            // Equal markers still get a gap of 3, so it does not vanish when progress is on plan.
            cell.gapWidth = clampTo(std::abs(cell.todayMarker - cell.progressMarker), 3, cell.barWidth);
        }
    }
    cell.siteManagerLabel =
        names.isEmpty() ? ganttSiteManagerLabel(row.project.siteManagerName) : names.join(QStringLiteral(" / "));
    if (window.contains(today)) {
        cell.todayLine = window.position(today, width);
    }

    QStringList lines{row.project.projectName, QStringLiteral("Site Manager: ") + cell.siteManagerLabel,
                      chartDate(row.start, QStringLiteral("dd MMM yyyy")) + QStringLiteral(" – ") +
                          chartDate(row.finish, QStringLiteral("dd MMM yyyy"))};
    // Both figures present means variance and dayVariance were set above, which the other branch
    // relies on when it reads them.
    if (!planned || !actual) {
        lines << QStringLiteral("Progress: No report issued");
    } else {
        // A negative number brings its own minus, so a sign is added only from zero up: 40 planned
        // and 35 actual read -5%, the reverse reads +5%.
        lines << QStringLiteral("Progress: %1% projected | %2% actual | %3%4% (%5)")
                     .arg(*planned)
                     .arg(*actual)
                     .arg(*cell.variance >= 0 ? QStringLiteral("+") : QString())
                     .arg(*cell.variance)
                     .arg(ganttDayVarianceLabel(*cell.dayVariance));
    }
    cell.hoverText = lines.join(QLatin1Char('\n'));
    return cell;
}

// Each figure shows a dash on its own when missing, but the position needs both. With 60 planned
// and 55 actual it reads "5% behind"; equal figures read "On plan" and share the tone of a lead.
ProgrammeHealthText programmeHealthText(const MasterProgrammeProjectRow &row) {
    const auto figure = [](const std::optional<int> &value) {
        return value ? QString::number(*value) + QLatin1Char('%') : QStringLiteral("—");
    };
    ProgrammeHealthText health{figure(row.plannedProgress), figure(row.actualProgress), QStringLiteral("No report"),
                               ProgrammeHealthText::Tone::noReport};
    if (row.plannedProgress && row.actualProgress) {
        const int variance = *row.actualProgress - *row.plannedProgress;
        if (variance < 0) {
            health.position = QString::number(-variance) + QStringLiteral("% behind");
            health.tone = ProgrammeHealthText::Tone::behind;
        } else {
            health.position = variance == 0 ? QStringLiteral("On plan") : QStringLiteral("+%1% ahead").arg(variance);
            health.tone = ProgrammeHealthText::Tone::onPlan;
        }
    }
    return health;
}

QString masterProgrammeJobNumber(const Project &project) {
    const QString number = project.jobNumber.value_or(QString()).trimmed();
    return number.isEmpty() ? QStringLiteral("TBC") : number;
}

QString masterProgrammePortfolioWindow(const QList<MasterProgrammeProjectRow> &rows) {
    // Must come before the dates are seeded from the first row, which an empty list does not have.
    if (rows.isEmpty()) {
        return QStringLiteral("No dates");
    }
    QDate first = rows.first().start;
    QDate last = rows.first().finish;
    for (const MasterProgrammeProjectRow &row : rows) {
        first = std::min(first, row.start);
        last = std::max(last, row.finish);
    }
    return chartDate(first, QStringLiteral("dd MMM yy")) + QStringLiteral(" – ") +
           chartDate(last, QStringLiteral("dd MMM yy"));
}

QString timelineWindowCaption(const TimelineWindow &window) {
    return chartDate(window.start, QStringLiteral("dd MMM")) + QStringLiteral(" – ") +
           chartDate(window.end, QStringLiteral("dd MMM yyyy"));
}

} // namespace pellorin
