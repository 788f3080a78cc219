/*
 * Supplies the fixed colours of the portal screens and the record forms, one set for each look.
 * Both functions build their two palettes once, on the first call, and return a reference to a
 * shared constant that callers may keep. The look comes in as an argument; the theme in force is
 * not consulted.
 */
#include "core/theme/portal_palette.h"

#include "core/theme/pellorin_theme.h"

namespace pellorin {

const PortalPalette &portalPalette(bool dark) {
    // Values follow the field order in the header; since every field is a QColor, reordering them
    // there would still compile and silently swap colours.
    static const PortalPalette darkLook{QColor::fromRgba(0xFF070B1F), QColor::fromRgba(0xFF111832),
                                        QColor::fromRgba(0xFF283251), QColor::fromRgba(0xFFFFFFFF),
                                        QColor::fromRgba(0xFFFFFFFF), QColor::fromRgba(0xFF151D37),
                                        QColor::fromRgba(0xFF1A2442)};
    // softSurface and hoverSurface share one value here, unlike in the dark look.
    static const PortalPalette lightLook{QColor::fromRgba(0xFFF4F6FA), QColor::fromRgba(0xFFFFFFFF),
                                         QColor::fromRgba(0xFFE1E5EE), QColor::fromRgba(0xFF111827),
                                         QColor::fromRgba(0xFF000000), QColor::fromRgba(0xFFF8FAFC),
                                         QColor::fromRgba(0xFFF8FAFC)};
    return dark ? darkLook : lightLook;
}

const RecordFormPalette &recordFormPalette(bool dark) {
    static const RecordFormPalette darkLook{QColor::fromRgba(0xFF0B122B), QColor::fromRgba(0xFF8B83FF),
                                            QColor::fromRgba(0xFF33405F), QColor::fromRgba(0xFFFFFFFF),
                                            QColor::fromRgba(0xFFC4CADB)};
    static const RecordFormPalette lightLook{QColor::fromRgba(0xFFFFFFFF), QColor::fromRgba(PellorinTheme::accent),
                                             QColor::fromRgba(0xFFD6DCE8), QColor::fromRgba(0xFF101828),
                                             QColor::fromRgba(0xFF000000)};
    return dark ? darkLook : lightLook;
}

} // namespace pellorin
