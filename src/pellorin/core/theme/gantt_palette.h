#pragma once

#include <QRgb>

#include <array>

namespace pellorin {

// The programme chart (the planner's grid and Gantt): it keeps a fixed light look whatever the app's
// theme, so that a printed screen and the PDF read alike.
namespace ganttpalette {
inline constexpr QRgb accent = 0xFF6C63FF;
inline constexpr QRgb todayBlue = 0xFF2563EB;
inline constexpr QRgb arrowRed = 0xFFE11D48;
inline constexpr QRgb criticalRed = 0xFFEF4444;
inline constexpr QRgb success = 0xFF22C55E;
inline constexpr QRgb warning = 0xFFF59E0B;
inline constexpr QRgb sky = 0xFF0EA5E9;
inline constexpr QRgb ink = 0xFF111827;
inline constexpr QRgb milestoneInk = 0xFF050A18;
inline constexpr QRgb mutedIcon = 0xFF98A2B3;
inline constexpr QRgb mutedText = 0xFF667085;
// The weekday initials of the date header, dark enough for the bank holidays' amber cells too.
inline constexpr QRgb weekdayText = 0xFF475467;
inline constexpr QRgb scrollThumb = 0xFF667085;
inline constexpr QRgb paleThumb = 0xFFAAB3C2;
inline constexpr QRgb gridLine = 0xFFE4E7EC;
inline constexpr QRgb chartSurface = 0xFFFFFFFF;
// Day columns of the chart body, and the cells of the date header above them.
inline constexpr QRgb workedOverrideBody = 0xFFEAFBF1;
inline constexpr QRgb workedOverrideCell = 0xFFDDFBE8;
inline constexpr QRgb closedPeriod = 0xFFFFE4E6;
inline constexpr QRgb closedPeriodText = 0xFF9F1239;
inline constexpr QRgb bankHolidayBody = 0xFFFFF7E6;
inline constexpr QRgb bankHolidayCell = 0xFFFFEBC2;
inline constexpr QRgb nonWorkingBody = 0xFFF7F8FB;
inline constexpr QRgb nonWorkingCell = 0xFFF2F4F7;
inline constexpr QRgb workingCell = 0xFFF8FAFC;
inline constexpr QRgb baselineSection = 0xFF64748B;
inline constexpr QRgb baselineTaskFill = 0xFFCBD5E1;
inline constexpr QRgb baselineTaskEdge = 0xFF94A3B8;
inline constexpr QRgb warningText = 0xFFB45309;
inline constexpr QRgb onBar = 0xFFFFFFFF; // type, rings and sheens drawn on a coloured bar
inline constexpr QRgb shade = 0xFF000000; // the dark strokes of a bar pattern
// The pale colours new sections take in turn.
inline constexpr std::array<QRgb, 12> sectionPastels{0xFFDBEAFE, 0xFFE0E7FF, 0xFFF3E8FF, 0xFFFCE7F3,
                                                     0xFFFFE4E6, 0xFFFFEDD5, 0xFFFEF3C7, 0xFFDCFCE7,
                                                     0xFFCCFBF1, 0xFFE0F2FE, 0xFFE2E8F0, 0xFFF5F3FF};
} // namespace ganttpalette

} // namespace pellorin
