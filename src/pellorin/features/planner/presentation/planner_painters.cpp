/*
 * Draws the textures on trade bars and the dependency links between chart rows, and puts those
 * links into words. PatternPainter picks a texture by pattern and strokes it straight onto the
 * painter. DependencyArrowPainter works in two steps: arrows() turns row positions and dates into
 * routed points, and paint() strokes what it returns. The signature taken at construction lets
 * shouldRepaint() compare two painters without walking their rows.
 */
#include "features/planner/presentation/planner_painters.h"

#include "core/theme/pellorin_theme.h"
#include "model/programme/domain/planner_document.h"
#include "model/programme/domain/programme_calendar_days.h"
#include "features/planner/presentation/planner_look.h"

#include <QDateTime>
#include <QHash>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace pellorin::planner {

namespace {

// Replaces the colour's alpha instead of multiplying it, so an alpha it already had is lost.
QColor paintWithOpacity(QColor color, double opacity) {
    color.setAlphaF(float(opacity));
    return color;
}

QPen patternStrokePen(const QColor &color, double width) {
    QPen pen(color);
    pen.setWidthF(width);
    return pen;
}

// A shape drawn with the line pen and again, in the same place, with the highlight pen.
template<typename Draw>
void strokeLineAndHighlight(QPainter &painter, const QPen &line, const QPen &highlight, Draw draw) {
    // The order puts the thinner highlight on top of the line. The callback runs twice, so it must
    // do nothing but draw, and the painter is left with the highlight pen.
    painter.setPen(line);
    draw();
    painter.setPen(highlight);
    draw();
}

} // namespace

// Each stroke runs h across and h down, which makes it 45 degrees at whatever height. Strokes may
// reach beyond both sides of the size, so keeping them inside the bar is up to the painter's clip.
void PatternPainter::drawDiagonal(QPainter &painter, const QSizeF &size, bool reverse) const {
    const double w = size.width();
    const double h = size.height();
    const QColor bar = QColor::fromRgba(m_color);
    const QPen line = patternStrokePen(paintWithOpacity(bar, 0.55), 2.1);
    const QPen highlight = patternStrokePen(paintWithOpacity(QColor::fromRgba(look::onBar), 0.72), 1.0);
    // Starting at -h covers the corner that strokes from x = 0 would miss. For a 30 by 18 bar the
    // strokes start at -18, -9, 0, 9, 18 and 27.
    for (double x = -h; x < w; x += 9) {
        strokeLineAndHighlight(painter, line, highlight, [&]() {
            if (reverse) {
                painter.drawLine(QPointF(x, 0), QPointF(x + h, h));
            } else {
                painter.drawLine(QPointF(x, h), QPointF(x + h, 0));
            }
        });
    }
}

void PatternPainter::paint(QPainter &painter, const QSizeF &size) const {
    // Leaves before save(), so this early return needs no restore(). A return from inside the
    // switch below would leave the painter's state stack unbalanced; cases must break instead.
    if (m_pattern == BarPattern::solid) {
        return;
    }
    const double w = size.width();
    const double h = size.height();
    const QColor bar = QColor::fromRgba(m_color);
    const QPen line = patternStrokePen(paintWithOpacity(bar, 0.55), 2.1);
    const QPen highlight = patternStrokePen(paintWithOpacity(QColor::fromRgba(look::onBar), 0.72), 1.0);
    const QColor fill = paintWithOpacity(bar, 0.42);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The outline patterns rely on this: with a brush set, their paths and ellipses would be
    // filled.
    painter.setBrush(Qt::NoBrush);
    switch (m_pattern) {
    case BarPattern::solid: break;
    case BarPattern::hatched: drawDiagonal(painter, size, false); break;
    case BarPattern::crossHatched:
        drawDiagonal(painter, size, false);
        drawDiagonal(painter, size, true);
        break;
    case BarPattern::dotted:
        painter.setPen(Qt::NoPen);
        // Centres lie 12 apart across and 9 apart down, from (5, 5). The small light dot goes on
        // after the larger one and would be hidden in the other order.
        for (double y = 5; y < h; y += 9) {
            for (double x = 5; x < w; x += 12) {
                painter.setBrush(fill);
                painter.drawEllipse(QPointF(x, y), 1.8, 1.8);
                painter.setBrush(paintWithOpacity(QColor::fromRgba(look::onBar), 0.75));
                painter.drawEllipse(QPointF(x, y), 0.8, 0.8);
            }
        }
        break;
    case BarPattern::checkered:
        painter.setPen(Qt::NoPen);
        // Squares whose column and row add up to an even number are filled. The last ones are not
        // cut to size: at a width of 20 the third column runs from 16 to 24.
        for (int j = 0; j * 8 < h; ++j) {
            for (int i = 0; i * 8 < w; ++i) {
                if ((i + j) % 2 == 0) {
                    painter.fillRect(QRectF(i * 8, j * 8, 8, 8), fill);
                }
            }
        }
        break;
    case BarPattern::brick:
        for (double y = 7; y < h; y += 7) {
            strokeLineAndHighlight(painter, line, highlight, [&]() { painter.drawLine(QPointF(0, y), QPointF(w, y)); });
        }
        // Joints are 16 apart and odd courses shift by 8, half a brick, so joints never line up
        // between neighbouring courses.
        for (int course = 0; 7 * course < h; ++course) {
            const double top = 7 * course;
            // Cuts the last course to the bar: at a height of 30, course 4 runs from 28 to 30 and
            // not to 35.
            const double bottom = std::min(top + 7, h);
            for (double x = course % 2 == 0 ? 0 : 8; x < w; x += 16) {
                strokeLineAndHighlight(painter, line, highlight,
                                       [&]() { painter.drawLine(QPointF(x, top), QPointF(x, bottom)); });
            }
        }
        break;
    case BarPattern::wood: {
        const QColor shaded = QColor::fromRgbF(bar.redF() * 0.82f, bar.greenF() * 0.82f, bar.blueF() * 0.82f);
        const QPen grain = patternStrokePen(paintWithOpacity(shaded, 0.62), 1.2);
        const QPen sheen = patternStrokePen(paintWithOpacity(QColor::fromRgba(look::onBar), 0.38), 0.7);
        for (double y = 3; y < h; y += 4.5) {
            QPainterPath path(QPointF(0, y));
            // The phase takes in y as well as x, so each grain line waves a little differently
            // from the next. Points are set 3 to the right of x, so a line ends within 3 pixels
            // either side of w.
            for (double x = 0; x <= w; x += 6) {
                path.lineTo(x + 3, y + 1.4 * std::sin((x + y) / 7));
            }
            painter.setPen(grain);
            painter.drawPath(path);
            painter.setPen(sheen);
            // The lighter stroke sits one pixel lower, so it shows beside the grain instead of
            // covering it.
            painter.drawPath(path.translated(0, 1));
        }
        // Knots every 26 pixels, their centres drifting up to 1.2 above or below the middle of the
        // bar.
        for (double x = 10; x < w; x += 26) {
            const QPointF centre(x, h / 2 + 1.2 * std::sin(x / 8));
            painter.setPen(grain);
            painter.drawEllipse(centre, 5.5, 2.5);
            painter.setPen(sheen);
            painter.drawEllipse(centre, 2.5, 1.0);
        }
        break;
    }
    case BarPattern::tile:
        // Both loops start at 0, so the grid also marks the left and top edges; the vertical and
        // horizontal patterns start 5 in.
        for (double x = 0; x < w; x += 11) {
            strokeLineAndHighlight(painter, line, highlight, [&]() { painter.drawLine(QPointF(x, 0), QPointF(x, h)); });
        }
        for (double y = 0; y < h; y += 11) {
            strokeLineAndHighlight(painter, line, highlight, [&]() { painter.drawLine(QPointF(0, y), QPointF(w, y)); });
        }
        break;
    case BarPattern::water:
        // The phase depends on x alone, so the waves run parallel and never cross, although each
        // swings 2.4 either way with only 6 between them.
        for (double y = 4; y < h; y += 6) {
            QPainterPath wave(QPointF(0, y));
            for (double x = 0; x <= w; x += 6) {
                wave.lineTo(x, y + 2.4 * std::sin(x / 5));
            }
            strokeLineAndHighlight(painter, line, highlight, [&]() { painter.drawPath(wave); });
        }
        break;
    case BarPattern::electric:
        for (double x = 4; x < w; x += 18) {
            // The zigzag drops 7 right to mid-height, steps 5 back, then drops 8 right to the
            // bottom. It is 10 wide in a step of 18, which leaves 8 clear between bolts.
            const QPolygonF bolt{QPointF(x, 1), QPointF(x + 7, h / 2), QPointF(x + 2, h / 2), QPointF(x + 10, h - 1)};
            strokeLineAndHighlight(painter, line, highlight, [&]() { painter.drawPolyline(bolt); });
        }
        break;
    case BarPattern::ducting: {
        const QPen duct = patternStrokePen(paintWithOpacity(QColor::fromRgba(look::shade), 0.2), 1.1);
        for (double y = 4; y < h; y += 6) {
            painter.setPen(duct);
            painter.drawLine(QPointF(0, y), QPointF(w, y));
            painter.setPen(highlight);
            painter.drawLine(QPointF(0, y), QPointF(w, y));
        }
        for (double x = 7; x < w; x += 14) {
            painter.setPen(line);
            painter.drawLine(QPointF(x, 1), QPointF(x, h - 1));
            painter.setPen(highlight);
            // Moved 2.8 to the right of the line, so each joint shows as a pair of strokes and not
            // one highlighted stroke.
            painter.drawLine(QPointF(x + 2.8, 1), QPointF(x + 2.8, h - 1));
        }
        painter.setPen(line);
        // Starts left of the bar so that a brace crosses the left edge: the first runs from x = -6
        // at the bottom to x = 3 at the top.
        for (double x = -6; x < w; x += 18) {
            painter.drawLine(QPointF(x, h - 1), QPointF(x + 9, 1));
        }
        break;
    }
    case BarPattern::vertical:
        for (double x = 5; x < w; x += 8) {
            strokeLineAndHighlight(painter, line, highlight, [&]() { painter.drawLine(QPointF(x, 0), QPointF(x, h)); });
        }
        break;
    case BarPattern::horizontal:
        for (double y = 5; y < h; y += 7) {
            strokeLineAndHighlight(painter, line, highlight, [&]() { painter.drawLine(QPointF(0, y), QPointF(w, y)); });
        }
        break;
    }
    painter.restore();
}

// Rows are added in list order, so moving a row changes the signature just as a new date does;
// that matters because a row's place sets the height of its arrows. Names are left out, as the
// arrows do not show them.
QString dependencyPaintSignature(const QList<PlannerItem> &rows) {
    QString signature;
    const auto millis = [](const QDate &date) { return QString::number(date.startOfDay().toMSecsSinceEpoch()); };
    for (const PlannerItem &row : rows) {
        // Row 7 with one link from row 3, a lag of 2 days, the whole predecessor and the
        // successor's second piece becomes "7:type:start-end:3/type/2/null/1,|", with the type
        // names and the dates in milliseconds filled in.
        signature += QString::number(row.id) + QLatin1Char(':') + itemTypeName(row.type) + QLatin1Char(':') +
                     millis(row.startDate) + QLatin1Char('-') + millis(row.endDate) + QLatin1Char(':');
        for (const TaskDependency &link : row.dependencies) {
            const auto index = [](const std::optional<int> &value) {
                return value ? QString::number(*value) : QStringLiteral("null");
            };
            signature += QString::number(link.predecessorId) + QLatin1Char('/') + dependencyTypeName(link.type) +
                         QLatin1Char('/') + QString::number(link.lagDays) + QLatin1Char('/') +
                         index(link.predecessorSegmentIndex) + QLatin1Char('/') + index(link.successorSegmentIndex) +
                         QLatin1Char(',');
        }
        signature += QLatin1Char('|');
    }
    return signature;
}

QString linkPieceSuffix(const std::optional<int> &segmentIndex) {
    return segmentIndex ? QStringLiteral(" split ") + QString::number(*segmentIndex + 1) : QString();
}

QString dependencyArrowsDescription(const QList<PlannerItem> &rows) {
    // Names are gathered in a pass of their own because a predecessor may stand below its
    // successor in the list.
    QHash<qint64, QString> names;
    for (const PlannerItem &row : rows) {
        names.insert(row.id, row.name);
    }
    QStringList entries;
    for (const PlannerItem &row : rows) {
        for (const TaskDependency &link : row.dependencies) {
            const auto predecessor = names.constFind(link.predecessorId);
            // A link to a row that is not in the list gets no entry, and arrows() draws none for
            // it either.
            if (predecessor == names.constEnd()) {
                continue;
            }
            entries << QStringLiteral("Dependency from ") + *predecessor +
                           linkPieceSuffix(link.predecessorSegmentIndex) + QStringLiteral(" to ") + row.name +
                           linkPieceSuffix(link.successorSegmentIndex);
        }
    }
    return entries.join(QStringLiteral(", "));
}

// The signature is built from m_rows, not from the moved-from parameter, so m_rows must stay
// declared before m_signature. The window must not be null, since xForDate() reads it unchecked.
DependencyArrowPainter::DependencyArrowPainter(QList<PlannerItem> rows, std::shared_ptr<const PlannerDateWindow> window,
                                               double dayWidth)
    : m_rows(std::move(rows)), m_window(std::move(window)), m_dayWidth(dayWidth),
      m_signature(dependencyPaintSignature(m_rows)) { }

bool DependencyArrowPainter::shouldRepaint(const DependencyArrowPainter &old) const {
    // Windows are compared by pointer: a new object holding equal dates still asks for a repaint.
    return !(old.m_signature == m_signature && old.m_window == m_window && old.m_dayWidth == m_dayWidth);
}

// With endOfDay the result is the right edge of the day, so a bar's end date counts in full. At a
// day width of 20, a difference of 2 days gives 40, or 60 with endOfDay. Dates before the window
// give a negative x, which arrows() clamps.
double DependencyArrowPainter::xForDate(const QDate &date, bool endOfDay) const {
    const qint64 days = programmeCalendarDayDifference(date, m_window->firstDay);
    return double(days + (endOfDay ? 1 : 0)) * m_dayWidth;
}

std::optional<TaskSegment> DependencyArrowPainter::segmentAt(const PlannerItem &row, std::optional<int> index) {
    // A missing or out-of-range index is no error: the callers then use the dates of the whole
    // row.
    if (!index || *index < 0 || *index >= row.segments.size()) {
        return std::nullopt;
    }
    return row.segments.at(*index);
}

// The link type picks the end of the bar: the finish-first types leave from the predecessor's
// right edge, the others from its left. The lag plays no part in either end of the arrow.
double DependencyArrowPainter::xForLinkStart(const PlannerItem &predecessor, const TaskDependency &link) const {
    const auto segment = segmentAt(predecessor, link.predecessorSegmentIndex);
    if (link.type == DependencyType::finishStart || link.type == DependencyType::finishFinish) {
        return xForDate(segment ? segment->endDate : predecessor.endDate, true);
    }
    return xForDate(segment ? segment->startDate : predecessor.startDate);
}

// Mirrors xForLinkStart() by the second half of the type: links ending in a start arrive at the
// left edge, the others at the right edge.
double DependencyArrowPainter::xForLinkEnd(const PlannerItem &successor, const TaskDependency &link) const {
    const auto segment = segmentAt(successor, link.successorSegmentIndex);
    if (link.type == DependencyType::finishStart || link.type == DependencyType::startStart) {
        return xForDate(segment ? segment->startDate : successor.startDate);
    }
    return xForDate(segment ? segment->endDate : successor.endDate, true);
}

QList<DependencyArrow> DependencyArrowPainter::arrows(double w) const {
    QHash<qint64, qsizetype> positions;
    // Walks backwards because insert() overwrites: should an id occur twice, the first row keeps
    // the position.
    for (qsizetype i = m_rows.size() - 1; i >= 0; --i) {
        positions.insert(m_rows.at(i).id, i);
    }
    // The y at which links meet a row: 25 for the first, 81 for the second, 137 for the third.
    const auto lineOf = [](qsizetype position) { return rowHeight * double(position) + 25; };
    const double d = m_dayWidth;
    // The distances grow with the day width within limits. At 20 pixels a day they are 8, 13 and
    // 14; at 40 they are 14, 18 and 28.
    const double nearGap = std::max(8.0, 0.35 * d);
    const double elbowOffset = std::min(18.0, std::max(10.0, 0.65 * d));
    const double loopOffset = std::max(12.0, 0.7 * d);
    // Never below 6, since std::clamp() needs its upper bound to be no less than the lower one,
    // even on a very narrow chart.
    const double right = std::max(6.0, w - 6);
    QList<DependencyArrow> result;
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const PlannerItem &successor = m_rows.at(i);
        if (successor.type == ItemType::section) {
            continue;
        }
        for (const TaskDependency &link : successor.dependencies) {
            const auto found = positions.constFind(link.predecessorId);
            if (found == positions.constEnd() || m_rows.at(*found).type == ItemType::section) {
                continue;
            }
            const PlannerItem &predecessor = m_rows.at(*found);
            const double sx = std::clamp(xForLinkStart(predecessor, link), 6.0, right);
            const double sy = lineOf(*found);
            // The tip stops 2 pixels left of the date's edge.
            const double ex = std::clamp(xForLinkEnd(successor, link) - 2, 6.0, right);
            const double ey = lineOf(i);
            // The last leg comes down from above when the predecessor is higher up or on the same
            // line, and up from below otherwise.
            const double approach = sy <= ey ? -12 : 12;
            DependencyArrow arrow;
            arrow.predecessorId = predecessor.id;
            arrow.successorId = successor.id;
            // The tip is too near the start, or left of it, for a plain elbow, so the line loops
            // round to the right and enters vertically. At 20 pixels a day, with the first row
            // ending at x = 100 and the second starting there, ex is 98 and the elbow 114: (100,
            // 25), (114, 25), (114, 69), (98, 69), (98, 81).
            if (ex <= sx + nearGap) {
                const double elbow = std::clamp(std::max(sx, ex) + loopOffset, 8.0, std::max(8.0, w - 6));
                arrow.path = {QPointF(sx, sy), QPointF(elbow, sy), QPointF(elbow, ey + approach),
                              QPointF(ex, ey + approach), QPointF(ex, ey)};
                arrow.headFrom = QPointF(ex, ey + approach);
            } else {
                // Short gaps bend halfway, longer ones just before the tip. At 20 pixels a day and
                // from sx = 100, a tip at 118 puts the elbow at 109, and a tip at 198 puts it at
                // 185.
                const double elbow = std::clamp(ex - sx <= 2 * elbowOffset ? (sx + ex) / 2 : ex - elbowOffset, 8.0,
                                                std::max(8.0, w - 2));
                arrow.path = {QPointF(sx, sy), QPointF(elbow, sy), QPointF(elbow, ey), QPointF(ex, ey)};
                arrow.headFrom =
                    std::abs(elbow - ex) > 0.5 ? QPointF(elbow, ey) : QPointF(ex, sy <= ey ? ey - 10 : ey + 10);
            }
            arrow.tip = QPointF(ex, ey);
            result << arrow;
        }
    }
    return result;
}

QPainterPath DependencyArrowPainter::arrowHead(const QPointF &tip, const QPointF &from) {
    // The two back corners lie 0.58 radians, about 33 degrees, either side of the line. For a tip
    // at (198, 81) reached from the left they fall near (192.1, 77.2) and (192.1, 84.8). Equal
    // points give angle 0, a head pointing right.
    const double angle = std::atan2(tip.y() - from.y(), tip.x() - from.x());
    QPainterPath head(tip);
    head.lineTo(tip - 7 * QPointF(std::cos(angle - 0.58), std::sin(angle - 0.58)));
    head.lineTo(tip - 7 * QPointF(std::cos(angle + 0.58), std::sin(angle + 0.58)));
    head.closeSubpath();
    return head;
}

void DependencyArrowPainter::paint(QPainter &painter, const QSizeF &size) const {
    const QColor stroke = paintWithOpacity(QColor::fromRgba(PellorinTheme::danger), 0.86);
    QPen pen(stroke);
    pen.setWidthF(1.55);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Only the width is used; heights come from the fixed row height. Pen and brush are set anew
    // for each arrow because drawing a head leaves the painter without a pen.
    for (const DependencyArrow &arrow : arrows(size.width())) {
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(arrow.path.constData(), int(arrow.path.size()));
        painter.setPen(Qt::NoPen);
        painter.setBrush(stroke);
        painter.drawPath(arrowHead(arrow.tip, arrow.headFrom));
    }
    painter.restore();
}

} // namespace pellorin::planner
