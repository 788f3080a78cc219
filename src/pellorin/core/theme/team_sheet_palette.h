#pragma once

#include <QColor>
#include <QLabel>

namespace pellorin::teamsheetlook {

// The team sheet's state colours. Each one means one state wherever it appears (a day cell, a key
// chip, a to-place cell, an availability line), so planners read a sheet printed, shared or on
// screen the same way; that is why they are fixed here rather than taken from the theme's tones.
inline constexpr QRgb dayShift = 0x22C55E;       // green: a day shift, an operative free all week
inline constexpr QRgb nightShift = 0x0284C7;     // blue: a night shift
inline constexpr QRgb splitShift = 0x6D5DFB;     // violet: a day shared between projects
inline constexpr QRgb toPlace = 0xF3C969;        // pale amber: a weekday still to place
inline constexpr QRgb training = 0x7C3AED;       // violet: training
inline constexpr QRgb trainingBorder = 0x6D28D9; // deep violet
inline constexpr QRgb annualLeave = 0xF59E0B;    // amber
inline constexpr QRgb annualLeaveFill = 0xFFE2A8;
inline constexpr QRgb sickLeave = 0xEF4444; // red
inline constexpr QRgb sickLeaveFill = 0xFEE2E2;
inline constexpr QRgb freeDay = 0xEEF2F6;       // light grey: nothing that day
inline constexpr QRgb neutralBorder = 0xD0D5DD; // grey
inline constexpr QRgb mutedInk = 0x667085;      // the dash of a day without allocation
inline constexpr QRgb lightInk = 0xFFFFFF;      // marks on a strong fill
inline constexpr QRgb dayShiftInk = 0x052E16;   // marks on the day shift's green, too light for white
inline constexpr QRgb accent = 0x6C63FF;        // a drop target under an accepted drag
// Laid over an inert cell of a sheet the member may not change: its colours stay, only paler.
inline constexpr QRgb inertVeil = 0x46FFFFFF;

// The bands of a project card: cyan in the defects period, green otherwise.
inline constexpr QRgb defectsBand = 0x06B6D4;
inline constexpr QRgb liveBand = 0x16A34A;
// Site-manager rows are tinted light blue, so they stand apart from the white operative rows.
inline constexpr QRgb managerRowTint = 0xEAF4FF;
inline constexpr QRgb operativeRow = 0xFFFFFF;

inline QColor colour(QRgb rgb) { return QColor::fromRgb(rgb); }

// The state colours as text: green, amber and red words on white need deeper shades to be read
// (4.5:1), so a text whose colour is its message is written in the deep shade of its state.
inline constexpr QRgb dayShiftText = 0x15803D;
inline constexpr QRgb annualLeaveText = 0xB45309;
inline constexpr QRgb sickLeaveText = 0xB91C1C;
inline QRgb textInk(QRgb state) {
    switch (state) {
    case dayShift:
    case liveBand: return dayShiftText;
    case annualLeave: return annualLeaveText;
    case sickLeave: return sickLeaveText;
    default: return state;
    }
}

// A text whose colour is its message (an availability line, the all-placed note). The team sheet's
// look paints every label black, so the label's own rule has to say it.
inline void setInk(QLabel *label, QRgb rgb) {
    label->setStyleSheet(QStringLiteral("color: %1;").arg(colour(textInk(rgb)).name()));
}

} // namespace pellorin::teamsheetlook
