#pragma once

#include <Qt>

namespace pellorin::registerrole {

// The item data roles the register kit's delegates and view read beyond Qt's own. A register's
// model answers them for the cells that need them; a cell that answers none is plain text.
enum : int {
    // A QVariantList of QColor, one per line of the cell's DisplayRole text (lines split at '\n');
    // a line without an entry takes the cell's ForegroundRole, else the theme's text colour.
    lineColours = Qt::UserRole + 0x400,
    // A QVariantList of int pixel sizes, one per line; a line without an entry takes the view's font.
    lineSizes,
    // A QVariantList of int font weights (QFont::Weight), one per line; without one, the view's weight.
    lineWeights,
    // The cell's buttons, a QVariantList of QVariantMap with "name" (the accessible name, also the
    // tooltip), "text" (a label drawn in the button, optional) and "symbol" (a material symbol,
    // optional) and "tone" ("danger" for a destructive one), and optionally "colour" (a QColor for
    // the symbol or label in place of the delegate's ink), "badge" (a short count drawn on the
    // button's corner) and "enabled" (false: drawn greyed and never pressed). A cell with buttons is
    // interactive: Tab stops at it and Space or Enter presses its focused button.
    actions,
    // true on a cell the register opens itself (a dialog over the record) rather than an editor in
    // the cell: Enter, F2 and a click ask the view to open it. Such a cell is interactive.
    opens,
    // A tile cell's ground (QColor): the cell is drawn as a rounded tile inset in it (see
    // register_tile_delegate.h); without one, as plain text.
    tileFill,
    // The tile's outline (QColor), and its width in pixels (int, 1 without it; 0 for none).
    tileBorder,
    tileBorderWidth,
    // A material symbol drawn before the cell's lines, in the tile's outline colour.
    symbol,
    // A pill or badge cell's colour (QColor): a pill's dot and, faintly, its ground; a badge's ground.
    // See register_pill_delegate.h and register_badge_delegate.h.
    markColour,
    // true while the record the cell stands for is being saved: a pill draws a ring for its dot.
    busy,
    // An editable text cell's longest text (int, characters); without one, any length.
    maxLength,
    // The hint an editable text cell's editor shows while empty (QString).
    placeholder,
    // A cell's cards (register_cards_delegate.h): a QVariantList of QStringList, one per card, each
    // the card's lines; the first line is its heading. A line that starts with a `cardStrongPrefix`
    // is drawn heavier than the others under the heading.
    cards,
    cardStrongPrefix,
    // The ground, outline and ink (QColor) of every card of the cell.
    cardFill,
    cardBorder,
    cardInk,
};

} // namespace pellorin::registerrole
