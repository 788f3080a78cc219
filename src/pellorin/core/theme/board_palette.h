#pragma once

#include <QColor>
#include <QRgb>

#include <array>

namespace pellorin {

// The tender master programme board: a light planning board with a colour per estimator and per
// tender stage, drawn alike on screen and in its PDF.
namespace boardpalette {
inline constexpr QRgb ink = 0xFF101828;
inline constexpr QRgb muted = 0xFF475467;
inline constexpr QRgb faintIcon = 0xFF667085;
inline constexpr QRgb border = 0xFFD0D5DD;
inline constexpr QRgb softBorder = 0xFFEAECF0;
inline constexpr QRgb headerFill = 0xFF101828;
inline constexpr QRgb surface = 0xFFFFFFFF;
inline constexpr QRgb onBar = 0xFFFFFFFF; // type and symbols on an estimator's bar
inline constexpr QRgb evenWeek = 0xFFF9FAFB;
inline constexpr QRgb oddWeek = 0xFFF2F4F7;
inline constexpr QRgb chipFill = 0xFFF9FAFB;
inline constexpr QRgb warning = 0xFFB54708;
inline constexpr QRgb error = 0xFFB42318;
// Tender stages.
inline constexpr QRgb stageSubmitted = 0xFF027A48;
inline constexpr QRgb stageInternalReview = 0xFF6941C6;
inline constexpr QRgb stageEstimating = 0xFFB54708;
inline constexpr QRgb stageOther = 0xFF175CD3;
// The summary tiles.
inline constexpr QRgb liveTenders = 0xFF6C63FF;
inline constexpr QRgb dueSoon = 0xFFF79009;
inline constexpr QRgb pipelineValue = 0xFF12B76A;
inline constexpr QRgb unallocated = 0xFF2E90FA;
// Estimators take these in turn; the first is the unallocated grey.
inline constexpr std::array<QRgb, 9> estimators{0xFF667085, 0xFF6C63FF, 0xFF0E9384, 0xFFD92D20, 0xFFDC6803,
                                                0xFF1570EF, 0xFF7A5AF8, 0xFFDD2590, 0xFF039855};
// The colour at an estimator's index; the unallocated grey outside the palette.
inline QColor estimatorColour(int index) {
    return QColor::fromRgba(index >= 0 && index < int(estimators.size()) ? estimators[std::size_t(index)]
                                                                         : estimators[0]);
}
} // namespace boardpalette

} // namespace pellorin
