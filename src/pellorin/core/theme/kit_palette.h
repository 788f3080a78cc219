#pragma once

#include <QColor>

namespace pellorin {

// The colours the shared kit paints itself (what the style sheet cannot reach: icons drawn into
// pixmaps, swatches, the spinner's track, the logo), by role.
namespace kitRole {

// Inks of icons and drawn text on a light face and on a dark one.
inline constexpr QRgb inkOnLight = 0xFF111827;
inline constexpr QRgb inkOnDark = 0xFFFFFFFF;
// A button in a hue of its own (see PellorinButton::setHue): its ink on a light hue, and its face
// and ink while disabled (white at 5.5 % and at 38 % over the dark surfaces).
inline constexpr QRgb inkOnLightHue = 0xFF071126;
inline constexpr QRgb disabledHueFace = 0x0EFFFFFF;
inline constexpr QRgb disabledHueInk = 0x61FFFFFF;
// A secondary button's symbol: the outlined button's text colour in each look.
inline constexpr QRgb secondarySymbolOnDark = 0xFFC7C9FF;
inline constexpr QRgb secondarySymbolOnLight = 0xFF4F46E5;
// The value-key button's palette symbol on a dark page.
inline constexpr QRgb valueKeySymbolOnDark = 0xFFD6D8FF;
// The date field's mode toggle on a light dialog.
inline constexpr QRgb dialogIcon = 0xFF344054;

// A form's inline error on a dark surface: a deep rose panel edged in rose, its symbol light rose.
inline constexpr QRgb errorNoticeFill = 0xFF4B1F2D;
inline constexpr QRgb errorNoticeBorder = 0xFFFF718B;
inline constexpr QRgb errorNoticeSymbol = 0xFFFFA3B4;
// A field's secondary symbol on a dark face (the date box's edit symbol).
inline constexpr QRgb fieldHint = 0xFFA8B3CF;
// A photo tile: the faint tile under a picture, the broken-image symbol and the remove badge's
// shade behind its white cross (each a share of white or black over the dark surfaces).
inline constexpr QRgb photoTile = 0x14FFFFFF;
inline constexpr QRgb brokenPhotoSymbol = 0x99FFFFFF;
inline constexpr QRgb photoBadgeShade = 0x8A000000;

// The fills of the value kinds (what a field's colour says about where its value comes from).
inline constexpr QRgb manualValue = 0xFFFFFFFF;
inline constexpr QRgb calculatedValue = 0xFFE2E8F0;
inline constexpr QRgb linkedValue = 0xFFEAF9F0;
inline constexpr QRgb attentionValue = 0xFFFFEBEE;
inline constexpr QRgb lockedValue = 0xFFF1F5F9;
inline constexpr QRgb swatchBorder = 0xFFCBD5E1;
inline constexpr QRgb swatchSymbol = 0xFF334155;

// The spinner's track, the ambient glow of dark pages and the sketch grid's lines.
inline constexpr QRgb spinnerTrack = 0x33475569;
inline constexpr QRgb ambientGlow = 0xFF20C7F4;
inline constexpr QRgb sketchGridLine = 0x1864748B;

} // namespace kitRole

} // namespace pellorin
