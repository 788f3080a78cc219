#pragma once

#include <QColor>

namespace pellorin {

// Fixed colours that name a kind rather than a state (cost summaries, headline figures, report
// tabs); the same in both looks. States (good, caution, bad) take the theme's tones instead.
namespace namedColour {
inline constexpr QRgb violet = 0xFF7C3AED;
inline constexpr QRgb teal = 0xFF0D9488;
inline constexpr QRgb sky = 0xFF0EA5E9;
inline constexpr QRgb amber = 0xFFF59E0B;
inline constexpr QRgb rose = 0xFFF43F5E;
inline constexpr QRgb orange = 0xFFEA580C;
inline constexpr QRgb blue = 0xFF2563EB;
inline constexpr QRgb green = 0xFF16A34A;
inline constexpr QRgb indigo = 0xFF4F46E5;
inline constexpr QRgb slate = 0xFF64748B;
// The progress report's headline figures: actual, planned and past due (the week is sky).
inline constexpr QRgb progressActual = 0xFF22C55E;
inline constexpr QRgb progressPlanned = 0xFF6C63FF;
inline constexpr QRgb progressPastDue = 0xFFEF4444;
} // namespace namedColour

} // namespace pellorin
