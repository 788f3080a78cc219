#pragma once

#include <QColor>

#include <functional>

namespace pellorin::contrast {

// The share of white a colour sends to the eye (0 black .. 1 white), as legibility checks count it:
// the sRGB channels made linear, then weighted by how bright each looks.
double relativeLuminance(const QColor &colour);

// How far apart two colours read, from 1 (the same) to 21 (black on white). Text reads at 4.5.
double ratio(const QColor &a, const QColor &b);

// The least legible ratio the app accepts for a label on its fill.
inline constexpr double readableText = 4.5;

// The face of a filled control whose fill comes from data (a status, a project's accent): the fill
// itself where the ink chosen for it reads, else the fill deepened in small steps until it does, so
// the hue the user knows stays. `inkFor` picks the label's ink for a face; the deepening stops at the
// first face whose ink reads, or at black.
QColor readableFace(QColor fill, const std::function<QColor(const QColor &)> &inkFor, double minimum = readableText);

// `over` at its own opacity laid on the opaque `ground`: the colour a reader sees.
QColor laidOver(const QColor &over, const QColor &ground);

// A hue used as text on `ground` (opaque): the hue itself where it reads there at `minimum`, else the
// hue deepened (on a light ground) or lifted (on a dark one) step by step until it does, so that a
// category or a status keeps its colour and its text can still be read.
QColor readableInk(const QColor &hue, const QColor &ground, double minimum = readableText);

} // namespace pellorin::contrast
