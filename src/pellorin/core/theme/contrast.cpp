/*
 * Measures how far apart two colours read and shifts a fill or an ink until the pair is legible.
 * Both searches recheck ratio after each step and stop at a step limit. Alpha is ignored when
 * measuring, so a translucent colour counts as opaque.
 */
#include "core/theme/contrast.h"

#include <algorithm>
#include <cmath>

namespace pellorin::contrast {

double relativeLuminance(const QColor &colour) {
    const auto linear = [](double channel) {
        return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

double ratio(const QColor &a, const QColor &b) {
    // The 0.05 keeps the divisor above zero with black: white on black gives 1.05 / 0.05 = 21.
    const double x = relativeLuminance(a) + 0.05;
    const double y = relativeLuminance(b) + 0.05;
    return std::max(x, y) / std::min(x, y);
}

// The ink is asked for again at each face, since a darker face may get a different one.
QColor readableFace(QColor fill, const std::function<QColor(const QColor &)> &inkFor, double minimum) {
    // Each step keeps 94 % of the lightness; sixty steps reach black from any colour.
    for (int step = 0; step < 60 && ratio(fill, inkFor(fill)) < minimum; ++step) {
        fill = fill.darker(106);
    }
    return fill;
}

QColor laidOver(const QColor &over, const QColor &ground) {
    const double a = over.alphaF();
    const auto mix = [a](double top, double bottom) { return top * a + bottom * (1.0 - a); };
    return QColor::fromRgbF(float(mix(over.redF(), ground.redF())), float(mix(over.greenF(), ground.greenF())),
                            float(mix(over.blueF(), ground.blueF())));
}

QColor readableInk(const QColor &hue, const QColor &ground, double minimum) {
    QColor ink = hue;
    ink.setAlphaF(1.0);
    // Near 0.18 black and white contrast about equally: 0.23 / 0.05 = 4.6 against 1.05 / 0.23 =
    // 4.57.
    const bool lightGround = relativeLuminance(ground) > 0.18;
    // Each step moves the ink 8 % of the way to black or white; 40 steps reach either.
    QColor toward = lightGround ? QColor(Qt::black) : QColor(Qt::white);
    toward.setAlphaF(0.08);
    for (int step = 0; step < 40 && ratio(ink, ground) < minimum; ++step) {
        ink = laidOver(toward, ink);
    }
    return ink;
}

} // namespace pellorin::contrast
