#pragma once

#include <QColor>
#include <QRect>

class QPainter;

namespace pellorin {

// Room a panel leaves around its face for the shadow: at each side and below.
inline constexpr int kPortalPanelShadowSide = 10;
inline constexpr int kPortalPanelShadowBottom = 16;

// How a portal panel's frame looks: its soft shadow (the colour at its darkest and how far it
// fades), its face and its border.
struct PortalPanelLook {
    QColor shadow;
    int blur = 20;
    QColor face;
    QColor border;

    bool operator==(const PortalPanelLook &) const = default;
};

// Paints the frame of a panel filling `bounds` in one pass: the shadow's fading rings offset 6
// downwards in the room left at the sides and below, the rounded face (14 radius) and its 1 px
// border.
void paintPortalPanelFrame(QPainter &painter, const QRect &bounds, const PortalPanelLook &look);

// The same frame where `exposed` needs it, put together from pieces painted once per look and
// scale: the four corners, tiles of the four edges and the plain face. A repaint of a tall panel
// then blits a few small images and fills one rectangle instead of blending every ring down its
// whole height. Paints in one pass where the pieces cannot stand in for it: a panel smaller than
// its corners, a face that lets the shadow through, a fractional scale.
void paintPortalPanelFrameFromPieces(QPainter &painter, const QRect &bounds, const PortalPanelLook &look,
                                     const QRect &exposed, qreal scale);

} // namespace pellorin
