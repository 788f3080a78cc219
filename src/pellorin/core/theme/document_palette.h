#pragma once

#include "core/theme/series_palette.h"
#include "core/theme/status_tones.h"

#include <QRgb>

namespace pellorin {

// The colours printed documents (PDFs and workbooks) use. Documents are read on white paper whatever
// the app's look, and a printed colour that a reader or a test relies on must not drift, so these
// are exact values under a name, not derived from the screen theme.
namespace docpalette {

// Paper and type.
inline constexpr QRgb paper = 0xFFFFFFFF;
inline constexpr QRgb ink = 0xFF000000;
inline constexpr QRgb reverseInk = 0xFFFFFFFF; // type and rings on a coloured chip or band
inline constexpr QRgb navy = 0xFF070B1F;       // the app's navy, for bands and headings
inline constexpr QRgb workbookAccent = 0xFF0F766E;

// The record documents (registers, snag lists, surveys, diaries).
namespace record {
inline constexpr QRgb navy = docpalette::navy;
inline constexpr QRgb green = 0xFF43A047;
inline constexpr QRgb red = 0xFFE53935;
inline constexpr QRgb amber = 0xFFF57C00;
inline constexpr QRgb blue = 0xFF1976D2;
inline constexpr QRgb sketchBlue = 0xFF1E88E5;
inline constexpr QRgb cyan = 0xFF00ACC1;
inline constexpr QRgb teal = 0xFF00897B;
inline constexpr QRgb lightBlue = 0xFF039BE5;
inline constexpr QRgb purple = 0xFF673AB7;
inline constexpr QRgb pink = 0xFFD81B60;
inline constexpr QRgb indigo = 0xFF3F51B5;
inline constexpr QRgb slate = 0xFF263238;
inline constexpr QRgb labelGrey = 0xFF546E7A;
inline constexpr QRgb muted = 0xFF607D8B;
inline constexpr QRgb outline = 0xFFCFD8DC;
inline constexpr QRgb strongOutline = 0xFFB0BEC5;
inline constexpr QRgb panelFill = 0xFFF5F5F5;
inline constexpr QRgb noteFill = 0xFFFAFAFA;
inline constexpr QRgb closedFill = 0xFFECEFF1;
inline constexpr QRgb overdueOutline = 0xFFE57373;
// A record's key marker when it has no place on the plan: a pale disc that reads as "not placed".
inline constexpr QRgb unplacedMarker = 0xFFE0E0E0;
inline constexpr QRgb surveyHeadingFill = 0xFFE0F2F1;
inline constexpr QRgb diaryTint = 0xFFF1F5F9;
inline constexpr QRgb diaryAnswerFill = 0xFFF5F7FA;
// A tone as the record documents print it.
constexpr QRgb toneRgb(StatusTone tone) {
    switch (tone) {
    case StatusTone::Success: return green;
    case StatusTone::Warning: return amber;
    case StatusTone::Danger: return red;
    case StatusTone::Info: return blue;
    case StatusTone::Neutral: return muted;
    case StatusTone::Accent: break;
    }
    return indigo;
}
// A category hue as the record documents print it (their own, deeper set of the same hues).
constexpr QRgb hueRgb(SeriesHue hue) {
    switch (hue) {
    case SeriesHue::Sky: return cyan;
    case SeriesHue::Amber: return amber;
    case SeriesHue::Red: return red;
    case SeriesHue::Teal: return teal;
    case SeriesHue::Ocean: return lightBlue;
    case SeriesHue::Purple: return purple;
    case SeriesHue::Pink: return pink;
    case SeriesHue::Green: return green;
    default: break;
    }
    return indigo;
}
} // namespace record

// The photo log and the progress meeting record.
namespace sharedRecord {
inline constexpr QRgb ink = 0xFF111827;
inline constexpr QRgb muted = 0xFF64748B;
inline constexpr QRgb line = 0xFFCBD5E1;
inline constexpr QRgb accent = 0xFF675BFF;
inline constexpr QRgb success = 0xFF16A34A;
inline constexpr QRgb warning = 0xFFF59E0B;
inline constexpr QRgb danger = 0xFFDC2626;
inline constexpr QRgb headingFill = 0xFFEEF2FF;
inline constexpr QRgb softFill = 0xFFF8FAFC;
} // namespace sharedRecord

// The programme print.
namespace programme {
inline constexpr QRgb ink = 0xFF0F172A;
inline constexpr QRgb mutedInk = 0xFF475569;
inline constexpr QRgb border = 0xFFCBD5E1;
inline constexpr QRgb rule = 0xFFE2E8F0;
inline constexpr QRgb darkHeader = 0xFF1E293B;
inline constexpr QRgb paleHeader = 0xFFE2E8F0;
inline constexpr QRgb chartCell = 0xFFFCFDFE;
inline constexpr QRgb panelGrey = 0xFFF1F5F9;
inline constexpr QRgb todayBlue = 0xFF2563EB;
inline constexpr QRgb connectorRed = 0xFFEF4444;
inline constexpr QRgb milestoneInk = 0xFF050A18;
inline constexpr QRgb tradeLabelInk = 0xFF334155;
inline constexpr QRgb overlayFill = 0xFFFFE4E6;
inline constexpr QRgb overlayGrid = 0xFFD8DEE9;
inline constexpr QRgb keyBorder = 0xFFD8DEEA;
inline constexpr QRgb keyFill = 0xFFF8FAFC;
inline constexpr QRgb keyInk = 0xFF111827;
inline constexpr QRgb closedPeriodEdge = 0xFFE11D48;
inline constexpr QRgb closedPeriodInk = 0xFF881337;
inline constexpr QRgb pastDue = 0xFFEF4444;
inline constexpr QRgb liveNow = 0xFF22C55E;
inline constexpr QRgb nextSevenDays = 0xFFF59E0B;
inline constexpr QRgb behind = 0xFFDC2626;
inline constexpr QRgb onTrack = 0xFF16A34A;
inline constexpr QRgb defaultBar = 0xFF6C63FF;
inline constexpr QRgb darkBarInk = 0xFF111827; // type on a light bar
inline constexpr QRgb extraWorkingShade = 0xFFE4FCEF;
inline constexpr QRgb holidayShade = 0xFFFFF3D7;
inline constexpr QRgb weekendShade = 0xFFF3F6FA;
} // namespace programme

// The project event record.
namespace eventRecord {
inline constexpr QRgb ink = 0xFF101828;
inline constexpr QRgb muted = 0xFF667085;
inline constexpr QRgb frame = 0xFFD0D5DD;
inline constexpr QRgb shade = 0xFFF4F6FA;
inline constexpr QRgb statusTint = 0xFFEEF2FF;
inline constexpr QRgb statusInk = 0xFF3538CD;
} // namespace eventRecord

// The delay log's Project Event Register.
namespace eventRegister {
inline constexpr QRgb navy = 0xFF070B1F;
inline constexpr QRgb muted = 0xFF64708A;
inline constexpr QRgb rule = 0xFFB0BEC5;
inline constexpr QRgb noteFill = 0xFFF1F4F8;
inline constexpr QRgb keyFill = 0xFFF2F4F7;
inline constexpr QRgb headingFill = 0xFFF0EFFF;
inline constexpr QRgb headingEdge = 0xFF6C63FF;
} // namespace eventRegister

// The weather report.
namespace weather {
inline constexpr QRgb ink = 0xFF1F2933;
inline constexpr QRgb muted = 0xFF5F6B7A;
inline constexpr QRgb rule = 0xFFB0BEC5;
inline constexpr QRgb shade = 0xFFECEFF1;
inline constexpr QRgb header = 0xFF263238;
inline constexpr QRgb red = 0xFFDC2626;
inline constexpr QRgb green = 0xFF22C55E;
inline constexpr QRgb amber = 0xFFF59E0B;
inline constexpr QRgb violet = 0xFF6C63FF;
inline constexpr QRgb blue = 0xFF0284C7;
inline constexpr QRgb nonWorkingRow = 0xFFB0BEC5;
inline constexpr QRgb reachedRow = 0xFFFFE4E6;
// A figure that reached its threshold, on the reached row's wash (the weather sheet's table shows
// the days as the report prints them, and the lighter red does not read on the wash).
inline constexpr QRgb reachedInk = 0xFFB91C1C;
} // namespace weather

// The project close-out review.
namespace closeOut {
inline constexpr QRgb ink = 0xFF101828;
inline constexpr QRgb muted = 0xFF667085;
inline constexpr QRgb frame = 0xFFD7DEE9;
inline constexpr QRgb panel = 0xFFF4F6FA;
inline constexpr QRgb band = 0xFF090D22;
inline constexpr QRgb bandMuted = 0xFFB8C0D9;
inline constexpr QRgb violet = 0xFF6C63FF;
inline constexpr QRgb tableHeader = 0xFF090D22;
inline constexpr QRgb zebraShade = 0xFFF7F9FC;
inline constexpr QRgb chipAmber = 0xFFFFF4DB;
inline constexpr QRgb chipAmberInk = 0xFF7A4B00;
// The marks of the review's measures: a tone's swatch, with a blue-grey for "not measured".
constexpr QRgb toneRgb(StatusTone tone) { return tone == StatusTone::Neutral ? 0xFF78909C : statusToneRgb(tone); }
} // namespace closeOut

// The progress report.
namespace progress {
inline constexpr QRgb ink = 0xFF111827;
inline constexpr QRgb navy = 0xFF070B1F;
inline constexpr QRgb muted = 0xFF667085;
inline constexpr QRgb border = 0xFFD8DEEA;
inline constexpr QRgb softBlue = 0xFFEEF4FF;
inline constexpr QRgb violet = 0xFF6C63FF;
inline constexpr QRgb green = 0xFF22C55E;
inline constexpr QRgb red = 0xFFEF4444;
inline constexpr QRgb blue = 0xFF0EA5E9;
inline constexpr QRgb orange = 0xFFF59E0B;
inline constexpr QRgb oddRowFill = 0xFFF8FAFC;
inline constexpr QRgb redRowFill = 0xFFFEE2E2;
inline constexpr QRgb greyRowFill = 0xFFE2E8F0;
inline constexpr QRgb emptyPanelFill = 0xFFF8FAFC;
inline constexpr QRgb noteFill = 0xFFFFFBEB;
inline constexpr QRgb noteOutline = 0xFFFDE68A;
} // namespace progress

// The tender master programme.
namespace masterProgramme {
inline constexpr QRgb ink = 0xFF101828;
inline constexpr QRgb grey = 0xFF475467;
inline constexpr QRgb footGrey = 0xFF667085;
inline constexpr QRgb frame = 0xFFD0D5DD;
inline constexpr QRgb shade = 0xFFF2F4F7;
inline constexpr QRgb evenColumn = 0xFFFCFCFD;
inline constexpr QRgb oddColumn = 0xFFF9FAFB;
inline constexpr QRgb gridLine = 0xFFEAECF0;
} // namespace masterProgramme

// The preconstruction management report.
namespace preconstruction {
inline constexpr QRgb navy = 0xFF0B1533;
inline constexpr QRgb ink = 0xFF101828;
inline constexpr QRgb grey = 0xFF667085;
inline constexpr QRgb rule = 0xFFD0D5DD;
inline constexpr QRgb shade = 0xFFF4F6FA;
inline constexpr QRgb green = 0xFF16A34A;
inline constexpr QRgb amber = 0xFFF59E0B;
inline constexpr QRgb red = 0xFFDC2626;
inline constexpr QRgb violet = 0xFF6C63FF;
inline constexpr QRgb blue = 0xFF1570EF;
inline constexpr QRgb bandMuted = 0xFFC9CFDD;
inline constexpr QRgb completeFill = 0xFFEAF8EF;
inline constexpr QRgb openFill = 0xFFFFF7E6;
} // namespace preconstruction

// The design register and the portfolio review (which shares its table look).
namespace design {
inline constexpr QRgb navy = 0xFF172033;
inline constexpr QRgb grey = 0xFF64748B;
inline constexpr QRgb purple = 0xFF6C63FF;
inline constexpr QRgb alternateRow = 0xFFF6F8FB;
inline constexpr QRgb rule = 0xFFD7DEE9;
inline constexpr QRgb panel = 0xFFF1F4FA;
inline constexpr QRgb ragGreen = 0xFF087F4F;
inline constexpr QRgb ragAmber = 0xFF946000;
inline constexpr QRgb ragRed = 0xFFB42332;
// A design record's status tone as the register shows it on screen and on paper.
constexpr QRgb statusRgb(StatusTone tone) {
    switch (tone) {
    case StatusTone::Success: return ragGreen;
    case StatusTone::Warning: return ragAmber;
    case StatusTone::Danger: return ragRed;
    case StatusTone::Neutral:
    case StatusTone::Info:
    case StatusTone::Accent: break;
    }
    return grey;
}
} // namespace design

// The financial statement and the register of review links sent.
namespace statement {
inline constexpr QRgb ink = 0xFF0F172A;
inline constexpr QRgb slate = 0xFF475569; // muted labels and notes
inline constexpr QRgb footerGrey = 0xFF64748B;
inline constexpr QRgb rule = 0xFFCBD5E1;      // borders and table rules
inline constexpr QRgb panelFill = 0xFFF1F5F9; // light grey panels, tiles and table headers
inline constexpr QRgb band = 0xFF1E293B;      // the dark header band of the registers, the dark tile
inline constexpr QRgb onBand = 0xFFFFFFFF;
inline constexpr QRgb subtotalFill = 0xFFE2E8F0;
inline constexpr QRgb breakdownFill = 0xFFF5F3FF; // lilac cards of the submitted breakdowns
inline constexpr QRgb breakdownBorder = 0xFFC4B5FD;
inline constexpr QRgb breakdownHeader = 0xFFDCE3EE; // blue-grey
inline constexpr QRgb fieldFill = 0xFFFFF7E6;       // the client's fillable boxes
inline constexpr QRgb fieldBorder = 0xFFF59E0B;
inline constexpr QRgb fieldCaption = 0xFF78716C;
} // namespace statement

// The client issue register of a project's issued PDFs.
namespace issueRegister {
inline constexpr QRgb ink = 0xFF111827;   // titles, near black
inline constexpr QRgb text = 0xFF374151;  // dark grey body text
inline constexpr QRgb muted = 0xFF6B7280; // labels and the footer
inline constexpr QRgb border = 0xFFD1D5DB;
inline constexpr QRgb panelFill = 0xFFF3F4F6; // the day strips, the issue date box and the details
inline constexpr QRgb badge = 0xFF1F2937;     // the dark time badge
inline constexpr QRgb accent = 0xFF0891B2;    // cyan: the day bar, the type tag's border and text
inline constexpr QRgb tagFill = 0xFFECFEFF;
} // namespace issueRegister

// The site visit notes.
namespace visitNotes {
inline constexpr QRgb done = 0xFF43A047; // done, accepted or signed off
inline constexpr QRgb overdue = 0xFFE53935;
inline constexpr QRgb open = 0xFFFF9800;        // open and not overdue
inline constexpr QRgb carriedFill = 0xFFFFF3E0; // a carried-forward action's block
inline constexpr QRgb text = 0xFF455A64;        // slate body text
inline constexpr QRgb heading = 0xFF263238;     // darker slate headings
inline constexpr QRgb bandFill = 0xFFE8EAF6;    // pale indigo section bands
inline constexpr QRgb bandBar = 0xFF3F51B5;     // their indigo bar
inline constexpr QRgb border = 0xFFCFD8DC;
inline constexpr QRgb reference = 0xFF546E7A; // the action block's small grey-blue reference
} // namespace visitNotes

// The Project Evidence Report.
namespace evidence {
inline constexpr QRgb ink = 0xFF263238;   // headings, strong text, highlighted rows' text
inline constexpr QRgb body = 0xFF455A64;  // body text
inline constexpr QRgb label = 0xFF607D8B; // labels and the footer's left side
inline constexpr QRgb pageCount = 0xFF546E7A;
inline constexpr QRgb rule = 0xFFCFD8DC;  // table rules, box borders
inline constexpr QRgb frame = 0xFFB0BEC5; // the title block's border
inline constexpr QRgb panel = 0xFFF5F5F5; // tiles and the generated panel
inline constexpr QRgb purposeFill = 0xFFF6F8FB;
inline constexpr QRgb header = 0xFF263238;  // table header rows
inline constexpr QRgb greyRow = 0xFFB0BEC5; // a non-working weather day
inline constexpr QRgb redRow = 0xFFFFE4E6;  // a weather day that reached a threshold
inline constexpr QRgb oddRow = 0xFFECEFF1;
inline constexpr QRgb redInk = 0xFFC62828;
inline constexpr QRgb exceptionFill = 0xFFFFF7ED;
inline constexpr QRgb exceptionBorder = 0xFFFED7AA;
inline constexpr QRgb clearFill = 0xFFECFDF5;
inline constexpr QRgb clearBorder = 0xFFA7F3D0;
} // namespace evidence

// The accountant's report, in its PDF and its workbook alike.
namespace accounting {
inline constexpr QRgb ink = 0xFF11162E;
inline constexpr QRgb headingFill = 0xFF6255FF; // header rows, type in white
inline constexpr QRgb headingInk = docpalette::reverseInk;
inline constexpr QRgb grid = 0xFFD9DDEA;
inline constexpr QRgb shade = 0xFFF1F3FA;
inline constexpr QRgb plainRow = docpalette::paper; // the rows between shaded ones
// A RAG cell's fill: "Red", "Amber" and "Green".
inline constexpr QRgb redFill = 0xFFFFDADD;
inline constexpr QRgb amberFill = 0xFFFFF0BE;
inline constexpr QRgb greenFill = 0xFFD5F6E3;
} // namespace accounting

} // namespace docpalette
} // namespace pellorin
