#pragma once

#include <QPainterPath>
#include <QRectF>

namespace pellorin::master_programme {

// The part of a Gantt bar with rounded ends (`radius` as a rounded rectangle's) between the x
// positions `from` and `to`: what filling that strip clipped to the bar's shape would paint, as a
// shape of its own, since a clip path costs far more to paint than a filled shape. Empty where the
// strip misses the bar.
QPainterPath ganttBarStrip(const QRectF &bar, double radius, double from, double to);

} // namespace pellorin::master_programme
