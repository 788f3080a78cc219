#pragma once

#include <QColor>

namespace pellorin {

// How a rounded panel is painted: its fill, a one-pixel border and the corner radius. The colours
// come from the theme's roles (a site card's fill, a status's hue at an opacity).
struct PanelLook {
    QColor fill;
    QColor border;
    int radius = 18;
    bool operator==(const PanelLook &) const = default;
};

} // namespace pellorin
