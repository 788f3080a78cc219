#pragma once

#include <QColor>

namespace pellorin {

// WCAG relative luminance of an opaque colour (sRGB, 0 to 1).
double luminanceOf(const QColor &colour);
// The WCAG contrast ratio of two opaque colours (1 to 21).
double contrastOf(const QColor &a, const QColor &b);
// `over` at its own opacity laid on the opaque `ground`: the colour a reader sees.
QColor laidOver(const QColor &over, const QColor &ground);
// A hue used as text on `ground` (opaque): the hue itself where it reads there at `ratio`, else the
// hue deepened (on a light ground) or lifted (on a dark one) step by step until it does, so that a
// category or a status keeps its colour and its text can still be read.
QColor readableInk(const QColor &hue, const QColor &ground, double ratio = 4.5);

} // namespace pellorin
