#pragma once

#include "model/programme/domain/master_programme_row.h"
#include "model/programme/domain/resource_cover_periods.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace pellorin {

// The master programme's chart window: twelve whole weeks from a Monday, counted in calendar days.
struct TimelineWindow {
    static constexpr int dayCount = 84;
    static constexpr int weekCount = 12;

    QDate start; // a Monday
    QDate end;   // the Sunday of the twelfth week, included

    // The window whose first week holds the day.
    static TimelineWindow fromStart(const QDate &anyDay);
    QList<QDate> weeks() const;
    // Where the day begins across a chart `width` wide: 0 before the window, `width` after it.
    double position(const QDate &date, double width) const;
    // From the start of `from` to the end of `to`, at least 1 and at most `width`.
    double spanWidth(const QDate &from, const QDate &to, double width) const;
    // Left edge and width of week column k (0..11).
    double weekLeft(int week, double width) const;
    double weekWidth(int week, double width) const;
    bool contains(const QDate &date) const { return !(date < start) && !(date > end); }
};

// How a project's reported progress stands against its plan.
enum class ProjectProgressPerformance { onOrAhead, behind, noReport };

// One stretch of site-manager cover drawn inside a bar, offsets from the bar's left edge.
struct GanttCoverSegment {
    double left = 0;
    double width = 0;
    QString managerName;
};

// Everything a Gantt cell draws for one row, in the cell's own coordinates; painting only reads it.
struct GanttCellLayout {
    static constexpr double barTop = 15;
    static constexpr double barHeight = 34;

    bool hasBar = false;
    double barLeft = 0;
    double barWidth = 0;
    ProjectProgressPerformance performance = ProjectProgressPerformance::noReport;
    // Filled with the project's own manager colour when false, else light grey under the segments.
    bool coverInView = false;
    QList<GanttCoverSegment> coverSegments;
    std::optional<int> variance;       // actual less planned, both clamped to 0..100
    std::optional<qint64> dayVariance; // the variance as days of the project, signed like it
    // The today and progress markers and the band between them, offsets inside the bar.
    bool hasMarkers = false;
    double todayMarker = 0;
    double progressMarker = 0;
    double gapLeft = 0;
    double gapWidth = 0;
    std::optional<double> todayLine; // x of today's line across the whole cell
    QString siteManagerLabel;
    QString hoverText;
};

// Planned and actual as the percentages of the project's own days, at least one day when they differ.
qint64 ganttDayVariance(const QDate &start, const QDate &finish, int variance);
ProjectProgressPerformance projectProgressPerformance(const MasterProgrammeProjectRow &row);

// The cell of `row` in `window`, `width` wide, as of `today`, with the line's effective cover.
GanttCellLayout ganttCellLayout(const MasterProgrammeProjectRow &row, const QList<SiteManagerCoverPeriod> &cover,
                                const TimelineWindow &window, const QDate &today, double width);

// The programme health cell: both figures ("—" when absent) and the position against plan.
struct ProgrammeHealthText {
    enum class Tone { behind, onPlan, noReport };
    QString planned;
    QString actual;
    QString position;
    Tone tone = Tone::noReport;
};
ProgrammeHealthText programmeHealthText(const MasterProgrammeProjectRow &row);

// The job number trimmed, "TBC" when there is none.
QString masterProgrammeJobNumber(const Project &project);
// "01 Mar 25 – 27 Jun 25" over the earliest start and the latest finish; "No dates" without rows.
QString masterProgrammePortfolioWindow(const QList<MasterProgrammeProjectRow> &rows);
// The window button: "06 Jan – 30 Mar 2025".
QString timelineWindowCaption(const TimelineWindow &window);

} // namespace pellorin
