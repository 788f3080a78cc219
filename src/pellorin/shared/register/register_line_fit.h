#pragma once

#include <QFont>
#include <QString>

namespace pellorin {

// The smallest pixel size a register draws a line at to make it fit: below it figures and words
// stop being read at a glance, so a line too long for this size is cut with "…" instead.
inline constexpr int registerLeastLinePixels = 10;

// A line as it is drawn in a given width: the font it takes and the text it shows.
struct RegisterFittedLine {
    QFont font;
    QString text;
};

// Fits one line of `text` drawn in `font` into `width` pixels without wrapping it: a line that fits
// is kept as it is; a wider one is drawn smaller, in proportion to how much too wide it is and then
// a pixel at a time until it fits, but never below registerLeastLinePixels, where what still does
// not fit is cut with "…" (a font already that small is only cut). The size shrunk from is the
// font's real pixel size (QFontInfo), so a font given in points shrinks from what it draws at. In a
// width of 0 or less nothing is shown: the text is empty.
//
// The kit's text cells fit their lines by it, and so does a strip drawn along a register's columns
// (a totals row): one floor for both, since a figure there is read as a cell's figure is.
RegisterFittedLine registerFittedLine(const QFont &font, const QString &text, int width);

} // namespace pellorin
