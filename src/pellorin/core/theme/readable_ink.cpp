/*
 * Finds text colours by measured contrast: readableInk blends the ink toward black or white with
 * laidOver until contrastOf reports the ratio or the steps run out. Luminance ignores alpha, so a
 * translucent colour must be laid over its ground before it is measured. No state is kept.
 */
#include "core/theme/readable_ink.h"

#include <algorithm>
#include <cmath>

namespace pellorin {

double luminanceOf(const QColor &colour) {
    const auto channel = [](double value) {
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

double contrastOf(const QColor &a, const QColor &b) {
    // The 0.05 keeps the divisor above zero: white on black gives 1.05 / 0.05 = 21.
    const double x = luminanceOf(a) + 0.05;
    const double y = luminanceOf(b) + 0.05;
    return std::max(x, y) / std::min(x, y);
}

QColor laidOver(const QColor &over, const QColor &ground) {
    const double a = over.alphaF();
    const auto mix = [a](double top, double bottom) { return top * a + bottom * (1.0 - a); };
    return QColor::fromRgbF(float(mix(over.redF(), ground.redF())), float(mix(over.greenF(), ground.greenF())),
                            float(mix(over.blueF(), ground.blueF())));
}

QColor readableInk(const QColor &hue, const QColor &ground, double ratio) {
    QColor ink = hue;
    ink.setAlphaF(1.0);
    // Above 0.18 black gives at least 0.23 / 0.05 = 4.6; otherwise white gives at least 1.05 /
    // 0.23, about 4.57, so the default 4.5 is within reach.
    const bool lightGround = luminanceOf(ground) > 0.18;
    // Each step moves the ink 8 % of the way to black or white; 40 steps reach either.
    const QColor end = lightGround ? QColor(Qt::black) : QColor(Qt::white);
    for (int step = 0; step < 40 && contrastOf(ink, ground) < ratio; ++step) {
        QColor toward = end;
        toward.setAlphaF(0.08);
        ink = laidOver(toward, ink);
    }
    return ink;
}

} // namespace pellorin
