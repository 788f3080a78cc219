#pragma once

#include <QColor>
#include <QRgb>

namespace pellorin {

// What a status means to the reader, independent of where it is drawn. Domain rules choose a tone;
// screens and documents ask for its colours here, so one meaning has one colour everywhere.
enum class StatusTone {
    Success, // done, on plan, in order
    Warning, // needs attention soon
    Danger,  // late, failed, at risk
    Info,    // open, informational
    Neutral, // not started, not applicable
    Accent,  // the app's own emphasis
};

// The swatch of a tone: status dots, bars, chips and counters on either surface.
constexpr QRgb statusToneRgb(StatusTone tone) {
    switch (tone) {
    case StatusTone::Success: return 0xFF22C55E;
    case StatusTone::Warning: return 0xFFF59E0B;
    case StatusTone::Danger: return 0xFFEF4444;
    case StatusTone::Info: return 0xFF38BDF8;
    case StatusTone::Neutral: return 0xFF94A3B8;
    case StatusTone::Accent: return 0xFF6C63FF;
    }
    return 0xFF94A3B8;
}
QColor statusToneColour(StatusTone tone);

// The deeper shade of a tone that stays readable as text or a thin line on a light surface (white
// paper, light panels).
constexpr QRgb statusToneDeepRgb(StatusTone tone) {
    switch (tone) {
    case StatusTone::Success: return 0xFF16A34A;
    case StatusTone::Warning: return 0xFFD97706;
    case StatusTone::Danger: return 0xFFDC2626;
    case StatusTone::Info: return 0xFF1D4ED8;
    case StatusTone::Neutral: return 0xFF64748B;
    case StatusTone::Accent: return 0xFF4F46E5;
    }
    return 0xFF64748B;
}
QColor statusToneDeepColour(StatusTone tone);

// A pale wash of a tone for the background of a light panel or table row.
QColor statusToneWash(StatusTone tone);

} // namespace pellorin
