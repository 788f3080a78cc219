#pragma once

#include <QColor>
#include <QRgb>
#include <QString>

namespace pellorin {

// The surfaces of the desktop portal screens in each look: page, panels, dividers and type. The
// dark values are the app theme's own; the light values are the portal's light look.
struct PortalPalette {
    QColor pageBackground;
    QColor panelBackground;
    QColor divider;
    QColor titleText;
    QColor bodyText;
    QColor softSurface;
    QColor hoverSurface;
};
const PortalPalette &portalPalette(bool dark);

// The portal's top bar: the dashboard's deeper navy, the cyan the bar sweeps to, its bottom rule.
namespace topbarpalette {
inline constexpr QRgb dashboardBackground = 0xFF0C1226;
inline constexpr QRgb sweep = 0xFF20C7F4;
inline constexpr QRgb darkRule = 0xFF202844;
} // namespace topbarpalette

// The record forms (the register's content, the record editor, rename prompts, the review page):
// filled, outlined fields with the accent on focus.
struct RecordFormPalette {
    QColor fill;
    QColor accent;
    QColor idleBorder;
    QColor bodyText;
    QColor labelText;
};
const RecordFormPalette &recordFormPalette(bool dark);

// The client review page: light cards on a dark frame, with a colour for each kind of evidence.
namespace reviewpalette {
inline constexpr QRgb frame = 0xFF0B1220;
inline constexpr QRgb frameTile = 0xFF1F2937;
inline constexpr QRgb frameTileBorder = 0xFF374151;
inline constexpr QRgb panelFill = 0xFFF8FAFC;
inline constexpr QRgb border = 0xFFD8DEEA;
inline constexpr QRgb card = 0xFFFFFFFF;
inline constexpr QRgb ink = 0xFF101828;
inline constexpr QRgb muted = 0xFF667085;
inline constexpr QRgb referenceInk = 0xFF344054;
inline constexpr QRgb idleRing = 0xFFD0D5DD;
inline constexpr QRgb faint = 0xFF98A2B3;
inline constexpr QRgb brokenFill = 0xFFEFF3FA;
inline constexpr QRgb originalPhoto = 0xFFE11D48;
inline constexpr QRgb completionPhoto = 0xFF16A34A;
inline constexpr QRgb evidence = 0xFF0EA5E9;
inline constexpr QRgb locationPlan = 0xFF4F46E5;
inline constexpr QRgb addPhoto = 0xFF1D4ED8;
inline constexpr QRgb contractorAccent = 0xFFF59E0B;
inline constexpr QRgb contractorFill = 0xFFFFFBEB;
inline constexpr QRgb noteFill = 0xFFEEF2FF;
inline constexpr QRgb noteBorder = 0xFFE0E7FF;
inline constexpr QRgb darkPanel = 0xFF111827;
inline constexpr QRgb darkPanelBorder = 0xFF1F2937;
inline constexpr QRgb darkInk = 0xFFF9FAFB;
inline constexpr QRgb darkMuted = 0xFF9CA3AF;
} // namespace reviewpalette

// The client's review of a financial statement: light cards on the dark review page, the three
// response colours, the two register accents and the tints of the line cards' panels.
namespace commercialreviewpalette {
inline constexpr QRgb page = 0xFF070B1F;
inline constexpr QRgb headerCard = 0xFF111827;
inline constexpr QRgb headerBorder = 0xFF1F2937;
inline constexpr QRgb logoBox = 0xFF0F172A;
inline constexpr QRgb accent = 0xFF6C63FF;
inline constexpr QRgb green = 0xFF22C55E;
inline constexpr QRgb red = 0xFFEF4444;
inline constexpr QRgb amber = 0xFFF59E0B;
inline constexpr QRgb darkAmber = 0xFFB45309;
inline constexpr QRgb sky = 0xFF0EA5E9;
inline constexpr QRgb slate = 0xFF64748B;
inline constexpr QRgb card = 0xFFFFFFFF;
inline constexpr QRgb flaggedCard = 0xFFFFFBEB;
inline constexpr QRgb cardRule = 0xFFE4E7EC;
inline constexpr QRgb inputBorder = 0xFFD0D5DD;
inline constexpr QRgb ink = 0xFF101828;
inline constexpr QRgb muted = 0xFF667085;
inline constexpr QRgb darkInk = 0xFFF9FAFB;
inline constexpr QRgb darkMuted = 0xFF9CA3AF;
inline constexpr QRgb nearWhite = 0xFFF8FAFC;
inline constexpr QRgb greyBorder = 0xFFE4E7EC;
inline constexpr QRgb violetPanel = 0xFFF5F3FF;
inline constexpr QRgb violetBorder = 0xFFDDD6FE;
inline constexpr QRgb evidencePanel = 0xFFFFFBEB;
inline constexpr QRgb brokenFill = 0xFFEFF3FA;
inline constexpr QRgb enlargeCircle = 0xCC101828;
} // namespace commercialreviewpalette

// What is drawn over a photo or a plan whatever the look: a shadow under a marker, a dimming
// scrim behind a badge, and the white ring and type of a marker or badge.
namespace overlaypalette {
inline constexpr QRgb markerShadow = qRgba(0, 0, 0, 60);
inline constexpr QRgb badgeScrim = qRgba(16, 24, 40, 190);
inline constexpr QRgb onColour = 0xFFFFFFFF;
inline constexpr QRgb imageBackdrop = 0xFFFFFFFF; // behind a picture's transparent parts, as on paper
inline constexpr QRgb offColour = 0xFF000000;     // dark type on a light marker colour
inline constexpr QRgb toolScrim = qRgba(2, 6, 23, 184);
// The style sheet colour of an overlay value, alpha included.
inline QString overlayCss(QRgb value) {
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(qRed(value))
        .arg(qGreen(value))
        .arg(qBlue(value))
        .arg(qAlpha(value));
}
} // namespace overlaypalette

} // namespace pellorin
