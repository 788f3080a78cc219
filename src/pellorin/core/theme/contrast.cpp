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
    const double x = relativeLuminance(a) + 0.05;
    const double y = relativeLuminance(b) + 0.05;
    return std::max(x, y) / std::min(x, y);
}

QColor readableFace(QColor fill, const std::function<QColor(const QColor &)> &inkFor, double minimum) {
    // Each step keeps 94 % of the lightness; sixty steps reach black from any colour.
    for (int step = 0; step < 60 && ratio(fill, inkFor(fill)) < minimum; ++step) {
        fill = fill.darker(106);
    }
    return fill;
}

} // namespace pellorin::contrast
