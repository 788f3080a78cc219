#pragma once

#include <QColor>
#include <QRgb>

namespace pellorin {

// The hues that tell categories apart where the category, not a status, is the meaning: record
// kinds, trades on a programme, chart series, markup pens. Each hue is a named role so a category
// keeps its colour on every screen and document; the names say what the hue is, the caller says
// what it stands for.
enum class SeriesHue {
    Violet,   // the app's accent
    Lavender, // the accent lifted for dark surfaces
    Grape,
    Purple,
    Orchid,
    Magenta,
    Pink,
    Rose,
    Red,
    Crimson,
    Orange,
    Amber,
    Gold,
    Yellow,
    Green,
    Forest,
    Olive,
    Teal,
    Sky,
    Ocean,
    Azure,
    Blue,
    Royal,
    Indigo,
    Slate,
    Graphite,
    Charcoal,
    Steel,
    Stone,
    Umber,
    Rust,
    Oak,
    Pine,
    Ink,
    Black,
    White,
    Cyan,
    Lagoon,
    Emerald,
    Lime,
    Chartreuse,
    Ember,
    Raspberry,
    Mahogany,
    Cornflower,
};

constexpr QRgb seriesRgb(SeriesHue hue) {
    switch (hue) {
    case SeriesHue::Violet: return 0xFF6C63FF;
    case SeriesHue::Lavender: return 0xFF8B83FF;
    case SeriesHue::Grape: return 0xFF7C3AED;
    case SeriesHue::Purple: return 0xFF8B5CF6;
    case SeriesHue::Orchid: return 0xFFA855F7;
    case SeriesHue::Magenta: return 0xFFD946EF;
    case SeriesHue::Pink: return 0xFFEC4899;
    case SeriesHue::Rose: return 0xFFE11D48;
    case SeriesHue::Red: return 0xFFEF4444;
    case SeriesHue::Crimson: return 0xFFDC2626;
    case SeriesHue::Orange: return 0xFFF97316;
    case SeriesHue::Amber: return 0xFFF59E0B;
    case SeriesHue::Gold: return 0xFFFFB020;
    case SeriesHue::Yellow: return 0xFFFACC15;
    case SeriesHue::Green: return 0xFF22C55E;
    case SeriesHue::Forest: return 0xFF16A34A;
    case SeriesHue::Olive: return 0xFF4D7C0F;
    case SeriesHue::Teal: return 0xFF14B8A6;
    case SeriesHue::Sky: return 0xFF38BDF8;
    case SeriesHue::Ocean: return 0xFF0EA5E9;
    case SeriesHue::Azure: return 0xFF0284C7;
    case SeriesHue::Blue: return 0xFF2563EB;
    case SeriesHue::Royal: return 0xFF1D4ED8;
    case SeriesHue::Indigo: return 0xFF4F46E5;
    case SeriesHue::Slate: return 0xFF64748B;
    case SeriesHue::Graphite: return 0xFF475467;
    case SeriesHue::Charcoal: return 0xFF334155;
    case SeriesHue::Steel: return 0xFF94A3B8;
    case SeriesHue::Stone: return 0xFF78716C;
    case SeriesHue::Umber: return 0xFF78350F;
    case SeriesHue::Rust: return 0xFF92400E;
    case SeriesHue::Oak: return 0xFFB7791F;
    case SeriesHue::Pine: return 0xFFC0842D;
    case SeriesHue::Ink: return 0xFF111827;
    case SeriesHue::Black: return 0xFF000000;
    case SeriesHue::White: return 0xFFFFFFFF;
    case SeriesHue::Cyan: return 0xFF06B6D4;
    case SeriesHue::Lagoon: return 0xFF0D9488;
    case SeriesHue::Emerald: return 0xFF10B981;
    case SeriesHue::Lime: return 0xFF84CC16;
    case SeriesHue::Chartreuse: return 0xFFA3E635;
    case SeriesHue::Ember: return 0xFFEA580C;
    case SeriesHue::Raspberry: return 0xFFDB2777;
    case SeriesHue::Mahogany: return 0xFF7C2D12;
    case SeriesHue::Cornflower: return 0xFF3B82F6;
    }
    return 0xFF64748B;
}
QColor seriesColour(SeriesHue hue);

} // namespace pellorin
