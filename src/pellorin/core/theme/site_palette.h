#pragma once

#include <QColor>

namespace pellorin {

// The colours of the site app, by role. The site app is a dark, touch-sized workspace: its screens,
// cards and sheets sit on these surfaces, and its records, stages and screens are told apart by the
// hues below. Domain code names a role from here (a record kind's hue, a stage's hue); presentation
// paints it. Nothing outside core/theme spells out a colour value of the site app.
namespace siteRole {

// ---- surfaces ----
inline constexpr QRgb sheet = 0xFF0B1228;      // a bottom sheet's and a screen's ground
inline constexpr QRgb panel = 0xFF151D36;      // the default card and panel fill
inline constexpr QRgb groupCard = 0xFF121A32;  // a card that groups rows (a category of records)
inline constexpr QRgb rowCard = 0xFF171F3A;    // a single record's row card
inline constexpr QRgb onSurface = 0xFFFFFFFF;  // icons, strokes and hairlines on the dark surfaces
inline constexpr QRgb shade = 0xFF000000;      // the veil behind overlays (used at an opacity)
inline constexpr QRgb lightField = 0xFFFFFFFF; // a white input face
inline constexpr QRgb fieldIcon = 0xFF64748B;  // a symbol inside a white input face (4.8:1 on it)

// ---- inks ----
inline constexpr QRgb mutedText = 0xFFA8B3CF;      // hints, captions and empty-state messages
inline constexpr QRgb supportingText = 0xFFB8C0D4; // a card's secondary line, a screen's meta text
inline constexpr QRgb metaText = 0xFFCBD5E1;       // the picker's project meta
inline constexpr QRgb neutralChip = 0xFF9FB6C9;    // a chip without a status
inline constexpr QRgb recordLabel = 0xFF8EA5FF;    // the label above a record's detail
inline constexpr QRgb brokenImage = 0xFF98A2B3;    // the icon of a picture that did not load
inline constexpr QRgb inkOnLight = 0xFF071126;     // text on a light accent
inline constexpr QRgb softDanger = 0xFFFCA5A5;     // a remove action on a dark card

// ---- notices ----
inline constexpr QRgb warningStrip = 0xFFFFF4D6;
inline constexpr QRgb warningInk = 0xFF3D2E00;
inline constexpr QRgb syncingBanner = 0xFF0F766E;
inline constexpr QRgb waitingBanner = 0xFFB45309;
inline constexpr QRgb destructive = 0xFFB91C1C;

// ---- statuses ----
inline constexpr QRgb accent = 0xFF6C63FF;
inline constexpr QRgb success = 0xFF22C55E;     // done, signed off, approved
inline constexpr QRgb information = 0xFF20C7F4; // RFIs, totals, submitted, waiting on others
inline constexpr QRgb pending = 0xFFFACC15;     // open, carried forward, needing an answer
inline constexpr QRgb alert = 0xFFEF4444;       // rejected, an alert past its date
inline constexpr QRgb overdue = 0xFFFF4D4F;     // overdue items and delete actions
inline constexpr QRgb urgent = 0xFFFF4B55;      // an overdue snag, its pin and its removal
inline constexpr QRgb readyForSignOff = 0xFF2563EB;
inline constexpr QRgb openSnag = 0xFFB8BED2;

// ---- record kinds ----
inline constexpr QRgb variationKind = 0xFF14B8A6; // variations, survey items and plans
inline constexpr QRgb healthAndSafetyKind = 0xFFEC4899;

// ---- defects workflow stages ----
inline constexpr QRgb arrangeMeetingStage = 0xFFF59E0B;
inline constexpr QRgb meetingScheduledStage = 0xFF8B7CFF;
inline constexpr QRgb snaggingArrangedStage = 0xFF2DD4BF;

// ---- screens (the hub's tiles and each screen's accent) ----
inline constexpr QRgb surveyTile = 0xFF2DD4BF;
inline constexpr QRgb notesTile = 0xFF38BDF8;
inline constexpr QRgb snagTile = 0xFFFBBF24;
inline constexpr QRgb programmeTile = 0xFF4ADE80;
inline constexpr QRgb diaryTile = 0xFF5B7CFA;
inline constexpr QRgb photoLogTile = 0xFFA78BFA;
inline constexpr QRgb variationsTile = 0xFFF472B6;
inline constexpr QRgb reportsTile = 0xFFFB7185;
inline constexpr QRgb surveyAccent = 0xFF60A5FA;
inline constexpr QRgb diaryAccent = 0xFF34D399;
inline constexpr QRgb markupAccent = 0xFF8B5CF6;
inline constexpr QRgb notesAction = 0xFF66AFC4;

// ---- the programme screen's workforce and procurement views ----
inline constexpr QRgb dayShift = information;        // a day chip of a member (used at 13 %)
inline constexpr QRgb nightShift = accent;           // a night day chip (used at 22 %)
inline constexpr QRgb overAllowance = 0xFFF472B6;    // a balance above the labour allowance
inline constexpr QRgb orderPlaced = 0xFF4ADE80;      // a package whose order is placed
inline constexpr QRgb orderOutstanding = 0xFFFBBF24; // a package still to order; the offline line
inline constexpr QRgb siteDate = 0xFF2DD4BF;         // a package's date on site

// ---- programme progress: a row's band against its plan, and its darker ink ----
inline constexpr QRgb progressOnPlan = success;
inline constexpr QRgb progressSlightlyBehind = 0xFFF59E0B;
inline constexpr QRgb progressBehind = alert;
inline constexpr QRgb progressOnPlanInk = 0xFF047857;
inline constexpr QRgb progressSlightlyBehindInk = 0xFF9A6700;
inline constexpr QRgb progressBehindInk = 0xFFB42318;
inline constexpr QRgb labourArea = 0xFF9A8CFF;
inline constexpr QRgb procurementArea = 0xFF2DD4BF;

// ---- project filters and tiles of the project picker ----
inline constexpr QRgb allProjects = 0xFFB9C6FF;
inline constexpr QRgb plannedProjects = 0xFF8278FF;
inline constexpr QRgb activeTile = 0xFF35C987;
inline constexpr QRgb defectsTile = 0xFF45A9C5;

// ---- photo mark-up pens, in the order the picker offers them ----
inline constexpr QRgb markupPens[] = {0xFFE11D48,      arrangeMeetingStage, success,
                                      readyForSignOff, 0xFFFFFFFF,          0xFF000000};

// ---- the drawing pack's page ----
inline constexpr QRgb documentPaper = 0xFFFFFFFF;

} // namespace siteRole

// A role's colour, at full strength or at a share of its opacity.
inline QColor siteColour(QRgb role, double opacity = 1.0) {
    QColor colour = QColor::fromRgba(role);
    colour.setAlphaF(colour.alphaF() * opacity);
    return colour;
}

} // namespace pellorin
