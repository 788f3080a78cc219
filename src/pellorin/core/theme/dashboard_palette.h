#pragma once

#include "core/theme/pellorin_theme.h"
#include "core/theme/status_tones.h"

#include <QColor>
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

// The financial statement snapshot's bridge: the contract, approved and pending movements, the
// potential final account, and the bars' empty track.
inline constexpr QRgb snapshotContract = 0xFF6C63FF;
inline constexpr QRgb snapshotApproved = 0xFF20C7F4;
inline constexpr QRgb snapshotPending = 0xFFF59E0B;
inline constexpr QRgb snapshotPotential = 0xFF0EA5E9;
inline constexpr QRgb snapshotTrack = 0xFFE4E7EC;
// A movement that lowers the account.
inline constexpr QRgb snapshotDecrease = 0xFFEF4444;
// The light grey a pipeline group's header tints with its stage colour.
inline constexpr QRgb stageHeaderBase = 0xFFFAFBFD;

} // namespace pellorin::dashboardpalette

// The financial period report the dashboard prints and exports: exact colours on white paper, shared
// by its PDF and its workbook.
namespace pellorin::docpalette::financialPeriod {
inline constexpr QRgb ink = 0xFF111827;
inline constexpr QRgb blueGrey = 0xFF475569; // sub-headings, box labels, the outgoings' header band
inline constexpr QRgb grey = 0xFF6B7280;     // the footer, and the workbook's second header band
inline constexpr QRgb rule = 0xFFD7DEE9;
inline constexpr QRgb boxFill = 0xFFF8FAFC;
inline constexpr QRgb onBand = 0xFFFFFFFF; // type on a header band
// The workbook's own: a heading's ink, the ink on an amber cell, the darker header band, the four
// tinted cell fills, and the rules around a total.
inline constexpr QRgb headingInk = 0xFF374151;
inline constexpr QRgb amberInk = 0xFF92400E;
inline constexpr QRgb darkBand = 0xFF4B5563;
inline constexpr QRgb slateFill = 0xFFF1F5F9;
inline constexpr QRgb skyFill = 0xFFE0F2FE;
inline constexpr QRgb amberFill = 0xFFFFF7ED;
inline constexpr QRgb blueFill = 0xFFEFF6FF;
inline constexpr QRgb totalRule = 0xFF64748B;
} // namespace pellorin::docpalette::financialPeriod

namespace pellorin {

// What the dashboard's rules mark: its domain code chooses one of these, its views and documents ask
// dashboardAccentRgb for the colour, so one meaning keeps one colour on every panel.
enum class DashboardAccent {
    // A project's delivery stage (the theme's stage colours).
    preStart,
    active,
    defectsPeriod,
    onHold,
    completed,
    // The status bar's "All projects" chip and its pipeline chips.
    allProjects,
    leads,
    tendering,       // also a tender row still being priced
    tenderSubmitted, // also a submitted or won tender row
    // The pipeline's lead rows and their group.
    leadRows,
    // The client ring: the four clients with most projects, then the rest; an empty ring.
    firstClient,
    secondClient,
    thirdClient,
    fourthClient,
    otherClients,
    noData,
    // A tender return in the portfolio's list: due within two days, within the week, later.
    dueNow,
    dueThisWeek,
    dueLater,
    // A tender row's timing: submitted on time or early, late or overdue, due within the week, not
    // due yet (or without a return date).
    onTime,
    overdue,
    dueSoon,
    notYetDue,
    // The project control cards.
    programmeCard,
    siteNotesCard,
    eventsCard,
    siteRecordsCard,
    snagsCard,
    defectsCard,
};

constexpr QRgb dashboardAccentRgb(DashboardAccent accent) {
    using A = DashboardAccent;
    switch (accent) {
    case A::preStart: return PellorinTheme::projectStageColours[0];
    case A::active: return PellorinTheme::projectStageColours[1];
    case A::defectsPeriod: return PellorinTheme::projectStageColours[2];
    case A::onHold: return PellorinTheme::projectStageColours[3];
    case A::completed: return PellorinTheme::projectStageColours[4];
    case A::allProjects: return dashboardpalette::pipelineValue;
    case A::leads: return dashboardpalette::liveTenders;
    case A::tendering: return dashboardpalette::tendering;
    case A::tenderSubmitted: return dashboardpalette::submitted;
    case A::leadRows: return 0xFF0E9384;
    case A::firstClient: return 0xFF6C63FF;
    case A::secondClient: return 0xFF0EA5E9;
    case A::thirdClient: return statusToneRgb(StatusTone::Success);
    case A::fourthClient: return statusToneRgb(StatusTone::Warning);
    case A::otherClients: return statusToneRgb(StatusTone::Neutral);
    case A::noData: return 0xFF475467;
    case A::dueNow: return dashboardpalette::overdue;
    case A::dueThisWeek: return dashboardpalette::tendering;
    case A::dueLater: return dashboardpalette::pipelineValue;
    case A::onTime: return 0xFF067647;
    case A::overdue: return dashboardpalette::overdue;
    case A::dueSoon: return 0xFFB54708;
    case A::notYetDue: return 0xFF475467;
    case A::programmeCard: return 0xFF38BDF8;
    case A::siteNotesCard: return 0xFF6C63FF;
    case A::eventsCard: return 0xFFF59E0B;
    case A::siteRecordsCard: return 0xFF4ECDC4;
    case A::snagsCard: return 0xFFE11D48;
    case A::defectsCard: return 0xFF20C7F4;
    }
    return statusToneRgb(StatusTone::Neutral);
}
inline QColor dashboardAccentColour(DashboardAccent accent) { return QColor::fromRgba(dashboardAccentRgb(accent)); }

} // namespace pellorin
