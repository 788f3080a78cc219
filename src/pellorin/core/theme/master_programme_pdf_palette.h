#pragma once

#include <QRgb>

namespace pellorin {

// The colours of the master programme, weekly resource plan and Team Plan PDFs. Each coded colour
// means one state to a reader of the paper (a progress outline, a week's load, a shift), so they are
// exact values; the tints of bands, boxes and zebra rows only separate things.
namespace masterprogrammepdfpalette {

// The shared frame.
inline constexpr QRgb ink = 0xFF0F172A;
inline constexpr QRgb mutedInk = 0xFF64748B;
inline constexpr QRgb reverseInk = 0xFFFFFFFF;
inline constexpr QRgb paper = 0xFFFFFFFF;
inline constexpr QRgb frameBorder = 0xFFD7DEE9;
inline constexpr QRgb frameShade = 0xFFF1F5F9;
inline constexpr QRgb headerBand = 0xFF0B1B34; // the dark navy of table heads and card strips
inline constexpr QRgb zebra = 0xFFF6F8FB;      // the very light blue-grey of alternate rows
inline constexpr QRgb rule = 0xFFD5DDE8;       // the light blue-grey of cell borders

// The master programme's Gantt.
inline constexpr QRgb barFill = 0xFFCBD5E1;
inline constexpr QRgb noProgress = 0xFF64748B;
inline constexpr QRgb behind = 0xFFEF4444;
inline constexpr QRgb onPlan = 0xFF16A766;
inline constexpr QRgb weekTint = 0xFFF3F6FA;
inline constexpr QRgb weekLine = 0xFFE2E8F0;

// The weekly resource plan's legend and week cells.
inline constexpr QRgb available = 0xFF94A3B8;
inline constexpr QRgb allocated = 0xFF16A766;
inline constexpr QRgb busy = 0xFF695CFF;
inline constexpr QRgb clash = 0xFFEF4444;
inline constexpr QRgb leave = 0xFFF59E0B;
inline constexpr QRgb freeCell = 0xFFF1F5F9;
inline constexpr QRgb singleCell = 0xFFCFF3DF;
inline constexpr QRgb severalCell = 0xFFD9D4FF;

// The Team Plan.
inline constexpr QRgb liveSites = 0xFF6D5DFB; // also the section bar and a split day
inline constexpr QRgb peopleDeployed = 0xFF16A766;
inline constexpr QRgb shiftsPlanned = 0xFF1EA7D7;
inline constexpr QRgb nightShifts = 0xFF173A63;
inline constexpr QRgb requiringReview = 0xFFF59E0B;
inline constexpr QRgb cardSubtitle = 0xFFB9D4F5; // the light blue under a card's name
inline constexpr QRgb weekendHead = 0xFFFFF1CF;
inline constexpr QRgb weekendGround = 0xFFFFF8E8;
inline constexpr QRgb nightShift = 0xFF0284C7;
inline constexpr QRgb dayShift = 0xFF22C55E;
inline constexpr QRgb toPlace = 0xFFFFE7B0;
inline constexpr QRgb training = 0xFF7C3AED;
inline constexpr QRgb annualLeave = 0xFFF59E0B;
inline constexpr QRgb sickLeave = 0xFFEF4444;
inline constexpr QRgb summaryTint = 0xFFF4F6FB;

} // namespace masterprogrammepdfpalette

} // namespace pellorin
