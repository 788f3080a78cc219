#pragma once

#include <QRgb>

namespace pellorin {

// The company master programme's state colours: each project status, progress against plan, delivery
// role and purchase-order state has one colour on the table, its chart and its legend.
namespace masterprogrammepalette {
inline constexpr QRgb planned = 0xFF6C63FF;
inline constexpr QRgb active = 0xFF22C55E;
inline constexpr QRgb defectsPeriod = 0xFF20C7F4;
inline constexpr QRgb onHold = 0xFFF59E0B;
inline constexpr QRgb completed = 0xFF9CA3AF;

inline constexpr QRgb onOrAhead = 0xFF22C55E;
inline constexpr QRgb behind = 0xFFEF4444;
inline constexpr QRgb noReport = 0xFF64748B;
inline constexpr QRgb healthUnknown = 0xFF94A3B8;

inline constexpr QRgb accountManager = 0xFF6D5EF7;
inline constexpr QRgb projectManager = 0xFF1D8FFF;
inline constexpr QRgb quantitySurveyor = 0xFF00A88F;
inline constexpr QRgb unassignedManager = 0xFF64748B;

inline constexpr QRgb awaitingPo = 0xFFF59E0B;
inline constexpr QRgb loiReceived = 0xFF1D8FFF;
inline constexpr QRgb poReceived = 0xFF22C55E;

// The legend's dot for "Bar colour: Site Manager": the first of the site managers' colours.
inline constexpr QRgb siteManagerLegend = 0xFF2563EB;
inline constexpr QRgb todayLine = 0xFFFF4B55;
// The resource plan's footnote mark beside the overlap key.
inline constexpr QRgb footnoteMark = 0xFFF59E0B;
inline constexpr QRgb coveredBar = 0xFFE2E8F0;
inline constexpr QRgb onBar = 0xFFFFFFFF;
inline constexpr QRgb barShadow = 0xFF0F172A;
// The light grey of alternate rows and week columns, drawn translucent over either theme.
inline constexpr QRgb shade = 0x0F64748B;
inline constexpr QRgb rule = 0x2964748B;
} // namespace masterprogrammepalette

// The weekly resource plan's week cells: each state of a person's week has one colour.
namespace resourceplanpalette {
inline constexpr QRgb clash = 0xFFEF4444;   // a date clash, or leave nobody covers
inline constexpr QRgb onLeave = 0xFFF59E0B; // annual leave
inline constexpr QRgb single = 0xFF22C55E;  // one project
inline constexpr QRgb several = 0xFF6C63FF; // two or more projects
inline constexpr QRgb none = 0xFF64748B;    // no project
} // namespace resourceplanpalette

} // namespace pellorin
