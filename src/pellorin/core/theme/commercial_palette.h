#pragma once

#include <QColor>
#include <QRgb>
#include <QString>

namespace pellorin::commercialpalette {

// The colours the financial statement screen draws its figures, registers and line statuses in,
// each named by what it marks. Surfaces, text and borders come from the style sheet.

// The headline figures and the registers' accent bars.
inline constexpr QRgb authorisedValue = 0xFF6C63FF;
inline constexpr QRgb agreedValue = 0xFF22C55E;
inline constexpr QRgb pendingValue = 0xFFF59E0B;
inline constexpr QRgb forecastValue = 0xFF0EA5E9;
inline constexpr QRgb allowancesRegister = 0xFF0EA5E9;
inline constexpr QRgb changeRegister = 0xFFF59E0B;

// Line statuses.
inline constexpr QRgb statusApproved = 0xFF22C55E;
inline constexpr QRgb statusDisputed = 0xFFF97316;
inline constexpr QRgb statusRefused = 0xFFEF4444;
inline constexpr QRgb statusReview = 0xFF0EA5E9;
inline constexpr QRgb statusPending = 0xFFF59E0B;
// A status drop-down's text: dark ink over the status's pale tint, whichever status it shows.
inline constexpr QRgb statusText = 0xFF111827;

// The lock of the page shown to a member without commercial access.
inline constexpr QRgb accessLock = 0xFFF59E0B;

// A failure shown in place of the page's body, and the notice of a document changed elsewhere.
inline constexpr QRgb failureText = 0xFFEF4444;
inline constexpr QRgb noticeFill = 0xFFFFFBEB;
inline constexpr QRgb noticeBorder = 0xFFF59E0B;
inline constexpr QRgb noticeText = 0xFF7C2D12;

// A line's action buttons: the breakdown (amber while the client asks for one), the internal site
// estimate, the variation evidence; and the pending variations' amber marks.
inline constexpr QRgb breakdownAction = 0xFF6C63FF;
inline constexpr QRgb breakdownRequestedAction = 0xFFF59E0B;
inline constexpr QRgb estimateAction = 0xFF0D9488;
inline constexpr QRgb evidenceAction = 0xFF0EA5E9;
inline constexpr QRgb pendingVariationMark = 0xFFF59E0B;

// A register's grid, light whatever the theme as its panel is: the dark header band and its labels,
// the cells' ground, ink and rules, the outline and label of a labelled button in a cell, the grey
// of the delete button and of a disabled button, the calculated value's pale ground and the totals row's band.
inline constexpr QRgb gridHeaderBand = 0xFF0A102A;
inline constexpr QRgb gridHeaderInk = 0xFFFFFFFF;
inline constexpr QRgb gridGround = 0xFFFFFFFF;
inline constexpr QRgb gridInk = 0xFF111827;
inline constexpr QRgb gridRule = 0xFFE4E7EC;
inline constexpr QRgb gridButtonBorder = 0xFFD0D5DD;
inline constexpr QRgb gridButtonInk = 0xFF4338CA;
inline constexpr QRgb gridMutedAction = 0xFF667085;
inline constexpr QRgb gridValueFill = 0xFFEAF5FF;
inline constexpr QRgb gridTotalsBand = 0xFFF2F4F7;

// A line's journal cards: the client answered since the contractor's latest entry, or not.
struct CardColours {
    QRgb fill;
    QRgb border;
    QRgb text;
};
inline constexpr CardColours clientUpdateCard{0xFFEEF2FF, 0xFF6C63FF, 0xFF3730A3};
inline constexpr CardColours contractorNoteCard{0xFFFFFBEB, 0xFFF59E0B, 0xFF7C2D12};

// The funding package cards: packages alternate, the combined project is its own.
inline constexpr QRgb packageEven = 0xFFF59E0B;
inline constexpr QRgb packageOdd = 0xFF0EA5E9;
inline constexpr QRgb packageCombined = 0xFF22C55E;
inline constexpr QRgb packageCardFace = 0xFFFFFFFF; // a card not chosen

// A line status's colour, tested in this order on the lower-cased text: approved or agreed, disputed,
// rejected or withdrawn, review, anything else (pending).
inline QColor statusColour(const QString &status) {
    const QString text = status.toLower();
    if (text.contains(QLatin1String("approved")) || text.contains(QLatin1String("agreed"))) {
        return QColor(statusApproved);
    }
    if (text.contains(QLatin1String("disputed"))) {
        return QColor(statusDisputed);
    }
    if (text.contains(QLatin1String("rejected")) || text.contains(QLatin1String("withdrawn"))) {
        return QColor(statusRefused);
    }
    if (text.contains(QLatin1String("review"))) {
        return QColor(statusReview);
    }
    return QColor(statusPending);
}

} // namespace pellorin::commercialpalette
