#pragma once

// Every text a window paints, as its widgets paint it: the window is rendered once through a paint
// engine that draws nothing and keeps each text item handed to it, whoever drew it (a label, a
// style drawing an item view's cell, a header, a line edit's text or placeholder, a widget's own
// paintEvent). Glyph runs without their characters (QPainter::drawGlyphRun) are kept with an empty
// text.
//
// Widgets under a graphics effect are painted by the effect into a pixmap of its own, out of the
// engine's sight: the effects are switched off for the recording (an opacity effect's opacity is
// kept in the ink's alpha instead).

#include <QColor>
#include <QFont>
#include <QList>
#include <QPointer>
#include <QRectF>
#include <QString>

class QWidget;

namespace pellorin::testing {

struct PaintedText {
    QString text;
    QFont font;
    qreal pixelSize = 0;      // the font's size in window pixels, the painter's scale included
    QColor ink;               // the pen's colour, its alpha times the painter's (and effects') opacity
    bool solidInk = true;     // false for a gradient or textured pen, whose colour is not one
    QRectF rect;              // the text's box (advance by ascent + descent) in window coordinates
    QRectF clip;              // the painter's clip at the time, in window coordinates (null when none)
    QPointer<QWidget> widget; // the widget whose paint event drew it
    int order = 0;            // its place in the order of painting
};

// The texts `window` (a top-level widget, shown) paints, in the order they are painted.
QList<PaintedText> recordPaintedTexts(QWidget *window);

} // namespace pellorin::testing
