/*
 * Calendar dates become horizontal positions in a Gantt cell, with spans cut to the window before
 * they are measured. End dates are inclusive, so a right edge is the position of the following
 * day.
 */
#include "features/master_programme/data/print/master_programme_pdf_gantt.h"

#include <algorithm>

namespace pellorin::master_programme {

QRectF GanttBar::labelBox() const {
    // Stops at zero, so a bar narrower than both insets gives an empty box, not a negative width.
    const qreal inner = std::max<qreal>(0, width - 2 * ganttLabelInset);
    return QRectF(left + ganttLabelInset, ganttBarTop, inner, ganttBarHeight);
}

qreal ganttPosition(const QDate &windowStart, const QDate &date, qreal width) {
    const qreal days = static_cast<qreal>(windowStart.daysTo(date));
    return std::clamp(days / ganttWindowDays * width, qreal(0), width);
}

std::optional<GanttBar> ganttBar(const MasterProgrammePdfRow &row, const QDate &windowStart, qreal width) {
    if (!row.startDate.isValid() || !row.completionDate.isValid() || !windowStart.isValid()) {
        return std::nullopt;
    }
    const QDate windowEnd = windowStart.addDays(ganttWindowDays - 1);
    const QDate start = std::max(row.startDate, windowStart);
    const QDate end = std::min(row.completionDate, windowEnd);
    if (end < start) {
        return std::nullopt;
    }
    GanttBar bar;
    bar.left = ganttPosition(windowStart, start, width);
    const qreal room = width - bar.left;
    // At width 168 a day takes 2 points. A one-day span on day 10 is raised from 2 to 4; on day 83
    // it starts at 166, and the room left keeps it at 2.
    bar.width = std::min(std::max(ganttPosition(windowStart, end.addDays(1), width) - bar.left, ganttMinimumBar), room);
    for (const MasterProgrammePdfPeriod &period : row.coverPeriods) {
        if (!period.startDate.isValid() || !period.endDate.isValid() || period.startDate > end ||
            period.endDate < start) {
            continue;
        }
        // Cut to the visible span, so cover outside the project's dates is not drawn.
        const QDate from = std::max(period.startDate, start);
        const QDate to = std::min(period.endDate, end);
        const qreal at = ganttPosition(windowStart, from, width);
        GanttSegment segment;
        segment.offset = at - bar.left;
        segment.width =
            std::min(std::max(ganttPosition(windowStart, to.addDays(1), width) - at, ganttMinimumSegment), bar.width);
        segment.managerName = period.managerName;
        bar.segments.append(segment);
    }
    return bar;
}

GanttProgress ganttProgress(const MasterProgrammePdfRow &row) {
    if (!row.plannedPercent || !row.actualPercent) {
        return GanttProgress::unknown;
    }
    // Equal percentages count as on plan.
    return *row.actualPercent < *row.plannedPercent ? GanttProgress::behind : GanttProgress::onPlan;
}

} // namespace pellorin::master_programme
