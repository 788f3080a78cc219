/*
 * Derives a bounded growth factor for sizes from the pixel size the application font resolves to.
 */
#include "shared/kit/text_scale.h"

#include <QFont>
#include <QFontInfo>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>

namespace pellorin {

double clampedTextScale(double scale) {
    // Clamping would not catch a NaN; infinities also give 1.
    if (!std::isfinite(scale)) {
        return 1;
    }
    return std::clamp(scale, 1.0, 2.0);
}

double pellorinTextScale() {
    QFont body = QGuiApplication::font();
    body.setPointSizeF(13);
    return clampedTextScale(QFontInfo(body).pixelSize() / 13.0);
}

} // namespace pellorin
