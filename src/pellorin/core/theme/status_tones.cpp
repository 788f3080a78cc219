/*
 * Turns a tone into a ready QColor: the swatch and the deep shade wrap the header's constexpr
 * tables, while the pale washes are listed here alone.
 */
#include "core/theme/status_tones.h"

namespace pellorin {

QColor statusToneColour(StatusTone tone) { return QColor::fromRgba(statusToneRgb(tone)); }

QColor statusToneDeepColour(StatusTone tone) { return QColor::fromRgba(statusToneDeepRgb(tone)); }

QColor statusToneWash(StatusTone tone) {
    switch (tone) {
    case StatusTone::Success: return QColor::fromRgba(0xFFDCFCE7);
    case StatusTone::Warning: return QColor::fromRgba(0xFFFFFBEB);
    case StatusTone::Danger: return QColor::fromRgba(0xFFFFE4E6);
    case StatusTone::Info: return QColor::fromRgba(0xFFE0F2FE);
    case StatusTone::Neutral: return QColor::fromRgba(0xFFF1F5F9);
    case StatusTone::Accent: return QColor::fromRgba(0xFFEEF2FF);
    }
    // Reached only by a value outside the enum, which gets the Neutral wash.
    return QColor::fromRgba(0xFFF1F5F9);
}

} // namespace pellorin
