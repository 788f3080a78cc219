#include "shared/register/register_line_fit.h"

#include <QFontInfo>
#include <QFontMetrics>

#include <algorithm>
#include <cmath>

namespace pellorin {

RegisterFittedLine registerFittedLine(const QFont &font, const QString &text, int width) {
    RegisterFittedLine fitted{font, text};
    if (width <= 0) {
        fitted.text.clear();
        return fitted;
    }
    const int advance = QFontMetrics(font).horizontalAdvance(text);
    if (advance <= width) {
        return fitted;
    }
    const int size = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    if (size > registerLeastLinePixels) {
        // Glyphs do not scale exactly with the size (hinting rounds them), so the proportional size
        // is where the search starts, not where it ends.
        int next = std::clamp(int(std::floor(size * double(width) / advance)), registerLeastLinePixels, size - 1);
        fitted.font.setPixelSize(next);
        while (next > registerLeastLinePixels && QFontMetrics(fitted.font).horizontalAdvance(text) > width) {
            fitted.font.setPixelSize(--next);
        }
    }
    const QFontMetrics metrics(fitted.font);
    if (metrics.horizontalAdvance(text) > width) {
        fitted.text = metrics.elidedText(text, Qt::ElideRight, width);
    }
    return fitted;
}

} // namespace pellorin
