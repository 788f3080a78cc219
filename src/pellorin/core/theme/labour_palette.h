#pragma once

#include <QRgb>

namespace pellorin::labourpalette {

// The colours the labour model draws itself: its schedule grid on screen and its printed schedule.
// Surfaces and text of the page's other widgets come from the style sheet.

// The schedule grid.
inline constexpr QRgb headerBand = 0xFF172033;
inline constexpr QRgb headerInk = 0xFFFFFFFF;
inline constexpr QRgb headerMutedInk = 0xFFCBD5E1;
inline constexpr QRgb gridLine = 0xFFD7DEE9;
inline constexpr QRgb roleCell = 0xFFFFFFFF;
inline constexpr QRgb roleInk = 0xFF111827;
inline constexpr QRgb roleMutedInk = 0xFF64748B;
inline constexpr QRgb emptyCell = 0xFFF8FAFC;
inline constexpr QRgb emptyCellMark = 0xFF5B6473; // a grey that still reads on the light cell
inline constexpr QRgb plannedCellFill = 0xFFEDE9FE;
inline constexpr QRgb plannedCellBorder = 0xFF8B5CF6;
inline constexpr QRgb plannedInk = 0xFF5B21B6;
inline constexpr QRgb plannedDaysInk = 0xFF6D28D9;
inline constexpr QRgb deleteAction = 0xFFE11D48;
inline constexpr QRgb introAccent = 0xFF6C63FF;

// The commercial weekly plan's status lines and an over-booked count.
inline constexpr QRgb statusAmber = 0xFF9A6700;
inline constexpr QRgb statusRed = 0xFFBE123C;
inline constexpr QRgb statusGreen = 0xFF047857;
inline constexpr QRgb totalsBand = 0xFFF1F5F9;

// The printed schedule.
inline constexpr QRgb pdfAccentRule = 0xFF6C63FF;
inline constexpr QRgb pdfTitle = 0xFF111827;
inline constexpr QRgb pdfBody = 0xFF111827;
inline constexpr QRgb pdfMeta = 0xFF475569;
inline constexpr QRgb pdfCardLabel = 0xFF6D28D9;
inline constexpr QRgb pdfCardFill = 0xFFF5F3FF;
inline constexpr QRgb pdfCardBorder = 0xFFDDD6FE;
inline constexpr QRgb pdfRule = 0xFFD7DEE9;
inline constexpr QRgb pdfHeaderGround = 0xFF172033;
inline constexpr QRgb pdfHeaderInk = 0xFFFFFFFF;
inline constexpr QRgb pdfRowWhite = 0xFFFFFFFF;
inline constexpr QRgb pdfRowAlternate = 0xFFF8FAFC;
inline constexpr QRgb pdfMuted = 0xFF64748B;
inline constexpr QRgb pdfQuantity = 0xFF5B21B6;
inline constexpr QRgb pdfDays = 0xFF6D28D9;
inline constexpr QRgb pdfNone = 0xFF9E9E9E;
inline constexpr QRgb pdfPlannedGround = 0xFFEDE9FE;

} // namespace pellorin::labourpalette
