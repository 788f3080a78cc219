#pragma once

#include <QRgb>

namespace pellorin {

// The owner portal's accents (each panel tints its icon and frame with one), the dark blue behind
// its full-window states, and the storage bar's warning amber.
namespace adminpalette {
inline constexpr QRgb violet = 0xFF6C63FF;
inline constexpr QRgb cyan = 0xFF20C7F4;
inline constexpr QRgb green = 0xFF22C55E;
inline constexpr QRgb greenInk = 0xFF4ADE80; // green type on a green-tinted dark surface
inline constexpr QRgb yellow = 0xFFFACC15;
inline constexpr QRgb red = 0xFFEF4444;
inline constexpr QRgb gateBackground = 0xFF0A102A;
inline constexpr QRgb warningAmber = 0xFFF59E0B;
} // namespace adminpalette

} // namespace pellorin
