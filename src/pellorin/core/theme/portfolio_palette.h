#pragma once

#include <QRgb>

namespace pellorin {

// The portfolio performance review's fixed light look: white section cards on the page, the
// accent and the three judgement colours (good, watch, poor), and the period pickers' own calendar.
namespace portfoliopalette {
inline constexpr QRgb accent = 0xFF6C63FF;
inline constexpr QRgb good = 0xFF16A34A;
inline constexpr QRgb watch = 0xFFF59E0B;
inline constexpr QRgb poor = 0xFFDC2626;

inline constexpr QRgb surface = 0xFFFFFFFF;
inline constexpr QRgb border = 0xFFE2E8F0;
inline constexpr QRgb title = 0xFF0F172A;
inline constexpr QRgb body = 0xFF334155;
// The grey of small labels and captions, dark enough to read on the tiles' tints and the heading row.
inline constexpr QRgb muted = 0xFF475569;
inline constexpr QRgb headingRow = 0xFFF1F5F9;
inline constexpr QRgb emptySurface = 0xFFF8FAFC;
inline constexpr QRgb errorSurface = 0xFFFEF2F2;

// Stage dots and outcome labels.
inline constexpr QRgb leads = 0xFF0EA5E9;
inline constexpr QRgb tendering = 0xFF6C63FF;
inline constexpr QRgb submitted = 0xFF8B5CF6;
inline constexpr QRgb preStart = 0xFF6366F1;
inline constexpr QRgb active = 0xFF22C55E;
inline constexpr QRgb defects = 0xFF20C7F4;
inline constexpr QRgb onHold = 0xFFF59E0B;
inline constexpr QRgb completed = 0xFF64748B;
inline constexpr QRgb withdrawn = 0xFF64748B;

// The period pickers.
inline constexpr QRgb calendarHeader = 0xFF0F1B3D;
inline constexpr QRgb calendarHeaderText = 0xFFFFFFFF;
inline constexpr QRgb calendarText = 0xFF000000;
inline constexpr QRgb calendarDisabled = 0x61000000; // faint black
} // namespace portfoliopalette

} // namespace pellorin
