/*
 * Builds the outline of a vertical slice of a rounded bar as one closed path, drawn clockwise:
 * along the top from left to right, then back along the bottom. Each side has up to three pieces,
 * a left corner arc, a straight run and a right corner arc, and a piece is added where the slice
 * overlaps it. The vertical cuts come from arcTo and lineTo joining on from the current point, and
 * from closing the path.
 */
#include "features/master_programme/presentation/gantt_bar_shape.h"

#include <QtMath>

#include <algorithm>
#include <cmath>

namespace pellorin::master_programme {

QPainterPath ganttBarStrip(const QRectF &bar, double radius, double from, double to) {
    from = std::max(from, bar.left());
    to = std::min(to, bar.right());
    QPainterPath strip;
    if (to <= from) {
        return strip;
    }
    // A rounded rectangle's ends are cut to half its width when it is narrow, as the painter's are.
    const double rx = std::min(radius, bar.width() / 2);
    const double ry = std::min(radius, bar.height() / 2);
    // With no radius or a flat bar there are no corners, and the angle helpers below would divide
    // by zero.
    if (rx <= 0 || ry <= 0) {
        strip.addRect(QRectF(from, bar.top(), to - from, bar.height()));
        return strip;
    }
    const double leftEnd = bar.left() + rx;
    const double rightEnd = bar.right() - rx;
    // Where x meets each end's quarter ellipses, as the angle from that end's centre (0 to the right).
    const auto leftAngle = [&](double x) {
        // For a bar from 0 with rx 10, x = 5 gives acos(-0.5) = 120 degrees; the clamp keeps
        // rounding from pushing acos out of its domain.
        return qRadiansToDegrees(std::acos(std::clamp((x - leftEnd) / rx, -1.0, 1.0)));
    };
    const auto rightAngle = [&](double x) {
        return qRadiansToDegrees(std::acos(std::clamp((x - rightEnd) / rx, -1.0, 1.0)));
    };
    const QRectF topLeft(bar.left(), bar.top(), 2 * rx, 2 * ry);
    const QRectF topRight(bar.right() - 2 * rx, bar.top(), 2 * rx, 2 * ry);
    const QRectF bottomLeft(bar.left(), bar.bottom() - 2 * ry, 2 * rx, 2 * ry);
    const QRectF bottomRight(bar.right() - 2 * rx, bar.bottom() - 2 * ry, 2 * rx, 2 * ry);
    // Along the top from left to right ...
    if (from < leftEnd) {
        const double end = std::min(to, leftEnd);
        strip.arcMoveTo(topLeft, leftAngle(from));
        strip.arcTo(topLeft, leftAngle(from), leftAngle(end) - leftAngle(from));
    } else if (from < rightEnd) {
        strip.moveTo(from, bar.top());
    } else {
        strip.arcMoveTo(topRight, rightAngle(from));
    }
    if (to > leftEnd && from < rightEnd) {
        strip.lineTo(std::min(to, rightEnd), bar.top());
    }
    if (to > rightEnd) {
        const double begin = std::max(from, rightEnd);
        strip.arcTo(topRight, rightAngle(begin), rightAngle(to) - rightAngle(begin));
    }
    // ... and back along the bottom.
    if (to > rightEnd) {
        const double begin = std::max(from, rightEnd);
        // Qt angles grow anticlockwise, so the bottom mirrors the top with negated angles, and the
        // negative sweep keeps the path clockwise.
        strip.arcTo(bottomRight, -rightAngle(to), rightAngle(to) - rightAngle(begin));
    } else if (to > leftEnd) {
        strip.lineTo(to, bar.bottom());
    }
    if (to > leftEnd && from < rightEnd) {
        strip.lineTo(std::max(from, leftEnd), bar.bottom());
    }
    if (from < leftEnd) {
        const double end = std::min(to, leftEnd);
        strip.arcTo(bottomLeft, -leftAngle(end), leftAngle(end) - leftAngle(from));
    }
    strip.closeSubpath();
    return strip;
}

} // namespace pellorin::master_programme
