#pragma once

#include <QRgb>

namespace pellorin::brandpalette {

// The colours of the sign-in brand panel: what its marks, example figures and captions are drawn in.
// The panel's surfaces and text come from the style sheet; these are the few things it paints itself.

// The three marks under the headline, after the app's accent.
inline constexpr QRgb markBlue = 0xFF3D7CFF;
inline constexpr QRgb markCyan = 0xFF20C7F4;
// The dots of the example figures: money on track, actions waiting.
inline constexpr QRgb figureOnTrack = 0xFF22C55E;
inline constexpr QRgb figureWaiting = 0xFFF59E0B;
// The symbols beside the panel's closing captions, in the captions' muted ink.
inline constexpr QRgb captionSymbol = 0xFFC9CFDD;
// The soft shadow the sign-in card casts on the page.
inline constexpr QRgb cardShadow = 0x33000000;

} // namespace pellorin::brandpalette
