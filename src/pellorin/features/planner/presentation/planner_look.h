/*
 * Mixes theme palette colours into section shades and picks a readable text colour; the section
 * helpers go through over(), which blends channel by channel.
 */
#pragma once

#include "core/theme/gantt_palette.h"

#include <QColor>
#include <QRgb>

#include <cmath>

namespace pellorin::planner::look {

// The chart's palette lives with the theme's roles; these helpers derive its blends.
using namespace ganttpalette;

// The result is opaque: an alpha carried by either input is ignored, and only opacity weighs the
// two.
inline QColor over(QColor top, double opacity, QColor bottom) {
    return QColor::fromRgbF(float(top.redF() * opacity + bottom.redF() * (1 - opacity)),
                            float(top.greenF() * opacity + bottom.greenF() * (1 - opacity)),
                            float(top.blueF() * opacity + bottom.blueF() * (1 - opacity)));
}
inline QColor withAlpha(QColor colour, double opacity) {
    colour.setAlphaF(float(opacity));
    return colour;
}
// A section's colours from its row colour.
inline QColor sectionBand(QRgb colour) { return over(QColor::fromRgba(colour), 0.30, QColor::fromRgba(chartSurface)); }
inline QColor sectionBorder(QRgb colour) {
    return over(QColor::fromRgba(colour), 0.48, QColor::fromRgba(chartSurface));
}
inline QColor sectionAccent(QRgb colour) { return over(QColor::fromRgba(colour), 0.82, QColor::fromRgba(ink)); }
// Text drawn on a colour.
inline QColor labelColourFor(QRgb colour) {
    const QColor c = QColor::fromRgba(colour);
    // Undoes the sRGB gamma, as the luminance weights below hold for linear light only.
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    const double luminance = 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    // Pure green scores 0.7152 and gets ink; pure red scores 0.2126 and gets onBar.
    return luminance > 0.45 ? QColor::fromRgba(ink) : QColor::fromRgba(onBar);
}

} // namespace pellorin::planner::look
