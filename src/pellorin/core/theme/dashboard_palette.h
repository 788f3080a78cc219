#pragma once

#include <QRgb>

namespace pellorin::dashboardpalette {

// The colours the dashboard paints its figures, lists and charts in, each named by what it marks.
// Surfaces, text and borders come from the style sheet; these are the accents a panel draws itself.

// Today's portfolio: the four lists of what is due in the next 14 days.
inline constexpr QRgb tenderReturns = 0xFFF59E0B;
inline constexpr QRgb starts = 0xFF6C63FF;
inline constexpr QRgb handovers = 0xFF22C55E;
inline constexpr QRgb retentionReleases = 0xFF20C7F4;

// The financial overview's figures.
inline constexpr QRgb currentAgreed = 0xFF20C7F4;
inline constexpr QRgb valuedInvoiced = 0xFF2563EB;
inline constexpr QRgb agreedOutstanding = 0xFF0EA5E9;
inline constexpr QRgb agreedVariations = 0xFF22C55E;
inline constexpr QRgb pendingVariations = 0xFFF59E0B;
inline constexpr QRgb retentionOwed = 0xFF8B5CF6;

// The pre-construction overview and the portfolio performance figures.
inline constexpr QRgb tendering = 0xFFF79009;
inline constexpr QRgb submitted = 0xFF1570EF;
inline constexpr QRgb pipelineValue = 0xFF6C63FF;
inline constexpr QRgb liveTenders = 0xFF12B76A;
inline constexpr QRgb securedValue = 0xFF12B76A;
inline constexpr QRgb forecastProfit = 0xFF1570EF;
inline constexpr QRgb onTrack = 0xFF12B76A;
inline constexpr QRgb overdue = 0xFFD92D20;
// A caution symbol beside a notice (data that needs a look).
inline constexpr QRgb caution = 0xFFF79009;

// The portfolio insight panel's two charts.
inline constexpr QRgb insightStatus = 0xFF6C63FF;
inline constexpr QRgb insightValue = 0xFF22C55E;

// The money sections: profit and income accents; the financial period's incomings and outgoings.
inline constexpr QRgb profit = 0xFF8060D8;
inline constexpr QRgb income = 0xFF159C9F;
inline constexpr QRgb periodIncome = 0xFF16A34A;
inline constexpr QRgb periodOutgoings = 0xFF2563EB;
// The period breakdown's highlighted row.
inline constexpr QRgb breakdownHighlight = 0xFFE0F7FA;

// Commercial charts: the zero line and the connectors between bars.
inline constexpr QRgb chartZeroLine = 0xFFD8DEE8;
inline constexpr QRgb chartConnector = 0xFF94A3B8;

// Value not allocated to a project, and the "provisional" pill of a pipeline row.
inline constexpr QRgb unallocatedInk = 0xFFB54708;
inline constexpr QRgb provisionalFill = 0xFFFEF0C7;
inline constexpr QRgb provisionalInk = 0xFFB54708;
// Text and symbols drawn on a saturated accent fill (a stage pill, a coloured banner).
inline constexpr QRgb inkOnAccent = 0xFFFFFFFF;

// The portfolio summary frame: its gradient's two ends and its border, in each look.
struct SummaryFrame {
    QRgb from;
    QRgb to;
    QRgb border;
};
inline constexpr SummaryFrame summaryFrameDark{0xFF29223F, 0xFF201C37, 0xFF65528F};
inline constexpr SummaryFrame summaryFrameLight{0xFFF0EBFF, 0xFFF7F4FF, 0xFFD5C8F1};

} // namespace pellorin::dashboardpalette
