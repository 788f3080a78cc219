#pragma once

#include "model/programme/domain/master_programme_pdf_records.h"

#include <QDate>
#include <QList>
#include <QRectF>
#include <QString>

#include <optional>

namespace pellorin::master_programme {

// Where the master programme PDF draws one row's Gantt cell, in points from the cell's left edge:
// twelve week stripes over an 84-day window, the bar of the project's visible span and, inside the
// bar, a segment for every cover period that overlaps it. Pure arithmetic on calendar days.

inline constexpr int ganttWindowDays = 84;
inline constexpr qreal ganttBarTop = 5;
inline constexpr qreal ganttBarHeight = 17;
inline constexpr qreal ganttMinimumBar = 4;
inline constexpr qreal ganttMinimumSegment = 2;
inline constexpr qreal ganttLabelInset = 3;

enum class GanttProgress { unknown, behind, onPlan };

struct GanttSegment {
    qreal offset = 0; // from the bar's left edge
    qreal width = 0;
    QString managerName;
    bool operator==(const GanttSegment &) const = default;
};

struct GanttBar {
    qreal left = 0;
    qreal width = 0;
    QList<GanttSegment> segments;
    // The label's box: the bar kept 3 points in from either end.
    QRectF labelBox() const;
    bool operator==(const GanttBar &) const = default;
};

// Calendar days from the window start to `date`, / 84 x `width`, clamped to 0 .. width.
qreal ganttPosition(const QDate &windowStart, const QDate &date, qreal width);

// The bar of the project's span within the window starting `windowStart` (84 days), none when the
// span misses the window. The bar is at least 4 points wide unless that would pass the cell's right
// edge, where it takes the width left; segments are at least 2 points and never wider than the bar.
std::optional<GanttBar> ganttBar(const MasterProgrammePdfRow &row, const QDate &windowStart, qreal width);

// Unknown when either percentage is missing, behind when actual < planned, else on plan.
GanttProgress ganttProgress(const MasterProgrammePdfRow &row);

} // namespace pellorin::master_programme
