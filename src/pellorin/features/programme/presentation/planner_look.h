#pragma once

#include <QColor>
#include <QRgb>

#include <cmath>

namespace pellorin::plannerlook {

// The planner's own palette: the chart and its grid keep a fixed light look whatever the app's
// theme, so that a printed screen and the PDF read alike.
inline constexpr QRgb accent = 0xFF6C63FF;
inline constexpr QRgb todayBlue = 0xFF2563EB;
inline constexpr QRgb arrowRed = 0xFFE11D48;
inline constexpr QRgb criticalRed = 0xFFEF4444;
inline constexpr QRgb success = 0xFF22C55E;
inline constexpr QRgb warning = 0xFFF59E0B;
inline constexpr QRgb sky = 0xFF0EA5E9;
inline constexpr QRgb ink = 0xFF111827;
inline constexpr QRgb milestoneInk = 0xFF050A18;
inline constexpr QRgb mutedIcon = 0xFF98A2B3;
inline constexpr QRgb mutedText = 0xFF667085;
inline constexpr QRgb scrollThumb = 0xFF667085;
inline constexpr QRgb paleThumb = 0xFFAAB3C2;
inline constexpr QRgb gridLine = 0xFFE4E7EC;
inline constexpr QRgb chartSurface = 0xFFFFFFFF;
// Day columns of the chart body, and the cells of the date header above them.
inline constexpr QRgb workedOverrideBody = 0xFFEAFBF1;
inline constexpr QRgb workedOverrideCell = 0xFFDDFBE8;
inline constexpr QRgb closedPeriod = 0xFFFFE4E6;
inline constexpr QRgb closedPeriodText = 0xFF9F1239;
inline constexpr QRgb bankHolidayBody = 0xFFFFF7E6;
inline constexpr QRgb bankHolidayCell = 0xFFFFEBC2;
inline constexpr QRgb nonWorkingBody = 0xFFF7F8FB;
inline constexpr QRgb nonWorkingCell = 0xFFF2F4F7;
inline constexpr QRgb workingCell = 0xFFF8FAFC;
inline constexpr QRgb baselineSection = 0xFF64748B;
inline constexpr QRgb baselineTaskFill = 0xFFCBD5E1;
inline constexpr QRgb baselineTaskEdge = 0xFF94A3B8;
inline constexpr QRgb warningText = 0xFFB45309;

inline QColor over(QColor top, double opacity, QColor bottom) {
    return QColor::fromRgbF(float(top.redF() * opacity + bottom.redF() * (1 - opacity)),
                            float(top.greenF() * opacity + bottom.greenF() * (1 - opacity)),
                            float(top.blueF() * opacity + bottom.blueF() * (1 - opacity)));
}
inline QColor withAlpha(QColor colour, double opacity) {
    colour.setAlphaF(float(opacity));
    return colour;
}
// A section's colours from its row colour.
inline QColor sectionBand(QRgb colour) { return over(QColor::fromRgba(colour), 0.30, Qt::white); }
inline QColor sectionBorder(QRgb colour) { return over(QColor::fromRgba(colour), 0.48, Qt::white); }
inline QColor sectionAccent(QRgb colour) { return over(QColor::fromRgba(colour), 0.82, QColor::fromRgba(ink)); }
// Text drawn on a colour.
inline QColor labelColourFor(QRgb colour) {
    const QColor c = QColor::fromRgba(colour);
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    const double luminance = 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    return luminance > 0.45 ? QColor::fromRgba(ink) : QColor(Qt::white);
}

} // namespace pellorin::plannerlook
