/*
 * Turns a hue's compile-time value into a QColor, alpha included.
 */
#include "core/theme/series_palette.h"

namespace pellorin {

QColor seriesColour(SeriesHue hue) { return QColor::fromRgba(seriesRgb(hue)); }

} // namespace pellorin
