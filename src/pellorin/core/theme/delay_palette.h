#pragma once

#include <QRgb>

namespace pellorin::delaypalette {

// The colours the delay log marks its signals and linked commercial rows with, each named by what
// it marks. Surfaces, text and borders come from the style sheet.

// Potential delay signals, by the record set they were read from.
inline constexpr QRgb actionsSource = 0xFF6C63FF;
inline constexpr QRgb earlyWarningSource = 0xFFFFB020;
inline constexpr QRgb programmeSource = 0xFF20A7DB;
inline constexpr QRgb programmeChangesSource = 0xFF4ECDC4;
inline constexpr QRgb progressSource = 0xFF22C55E;
inline constexpr QRgb siteVisitSource = 0xFFFFA000;
inline constexpr QRgb weatherSource = 0xFF38BDF8;
inline constexpr QRgb otherSource = 0xFF64748B;

// The panels' header icons.
inline constexpr QRgb reviewQueueIcon = 0xFFFFA000;
inline constexpr QRgb linkedItemsIcon = 0xFF20A7DB;

// Linked commercial rows, by their status.
inline constexpr QRgb linkedApproved = 0xFF22C55E;
inline constexpr QRgb linkedRejected = 0xFFFF4D4F;
inline constexpr QRgb linkedDisputed = 0xFFF97316;
inline constexpr QRgb linkedReview = 0xFF20A7DB;
inline constexpr QRgb linkedPending = 0xFFFFA000;

// Submission and notice statuses, by what they say of the matter.
inline constexpr QRgb statusAgreed = 0xFF22C55E;
inline constexpr QRgb statusRefused = 0xFFFF4D4F;
inline constexpr QRgb statusInReview = 0xFF20A7DB;
inline constexpr QRgb statusAwaiting = 0xFFFFA000;
inline constexpr QRgb statusOther = 0xFF6C63FF;

// The register: the selected submission's tint and bar, the mini pills and their alert, the status
// menu, the impact panel's icon and the potential events' accent.
inline constexpr QRgb registerAccent = 0xFF6C63FF;
inline constexpr QRgb registerAlert = 0xFFFF4D4F;
inline constexpr QRgb statusMenuBackground = 0xFF211D43;
inline constexpr QRgb impactIcon = 0xFF22C55E;
inline constexpr QRgb potentialEventsTab = 0xFFFFA000;
inline constexpr QRgb formalSubmissionsTab = 0xFF6C63FF;
inline constexpr QRgb dateFieldInk = 0xFF101828;
// The date button's light face and quiet border.
inline constexpr QRgb dateFieldFace = 0xFFF8FAFC;
inline constexpr QRgb dateFieldBorder = 0xFFD8DEE9;

} // namespace pellorin::delaypalette
