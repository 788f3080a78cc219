/*
 * Builds the portfolio performance PDF from lead, tender and project summaries: a cover, ten
 * numbered portrait sections and a landscape tender register. build() awaits the PDF theme and
 * then calls document(), which computes one set of figures, wraps it with the options and logo in
 * a Report and passes that to a function for each section. Those functions read the Report and
 * return blocks, changing no shared state. Headers and footers are closures drawn later, so they
 * share ownership of the figures and options. Rates travel as ratios (0.25) and margins as percent
 * values (12.5), and each kind has its own formatter. share() adds the file name and hands the
 * bytes to the PDF output.
 */
#include "model/preconstruction/data/print/preconstruction_report_pdf_service.h"

#include "core/values/date_forms.h"
#include "core/pdf/pdf_output.h"
#include "core/theme/document_palette.h"
#include "core/values/en_gb_format.h"
#include "pdfkit/pdfkit.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace pellorin {

namespace {
namespace reportpdf {

using ReportTender = PreconstructionTenderSummary;
using ReportTenders = QList<PreconstructionTenderSummary>;

// The colours of the report come from the document palette, so a change of shade belongs there.
// fromRgba keeps the alpha byte of the value, where fromRgb would make every colour opaque.
const QColor navy = QColor::fromRgba(docpalette::preconstruction::navy);
const QColor reportInk = QColor::fromRgba(docpalette::preconstruction::ink);
const QColor reportGrey = QColor::fromRgba(docpalette::preconstruction::grey);
const QColor rule = QColor::fromRgba(docpalette::preconstruction::rule);
const QColor reportShade = QColor::fromRgba(docpalette::preconstruction::shade);
const QColor green = QColor::fromRgba(docpalette::preconstruction::green);
const QColor reportAmber = QColor::fromRgba(docpalette::preconstruction::amber);
const QColor red = QColor::fromRgba(docpalette::preconstruction::red);
const QColor violet = QColor::fromRgba(docpalette::preconstruction::violet);
const QColor blue = QColor::fromRgba(docpalette::preconstruction::blue);

constexpr qreal a4Width = pdfkit::PageFormat::a4Width;
constexpr qreal a4Height = pdfkit::PageFormat::a4Height;
// QMarginsF takes left, top, right, bottom. The portrait sections lose 34 on either side, 68 of
// the page width in all, and the fixed widths in barChart have to fit in what is left.
const QMarginsF sectionMargins(34, 30, 34, 26);
const QMarginsF appendixMargins(30, 30, 30, 28);
constexpr int sectionCount = 10;
// A logo with fewer bytes than this is treated as no logo, and the company name is printed in its
// place; exactly 200 bytes is still accepted.
constexpr int logoMinimumBytes = 200;

// Starting point for the text styles in the report: size, weight and colour are set here and the
// rest stays at the pdfkit defaults. Callers add a line limit or an alignment to the returned
// copy.
pdfkit::TextStyle reportStyle(qreal size, bool bold = false, QColor colour = reportInk) {
    pdfkit::TextStyle s;
    s.size = size;
    s.bold = bold;
    s.colour = colour;
    return s;
}

// Converts to local time before taking the date. A time of 23:00 UTC during British Summer Time
// already belongs to the next day, and without the conversion it would print as the day before. No
// time gives "-".
QString reportShortDate(const std::optional<QDateTime> &time) {
    return time ? formatDateMedium(time->toLocalTime().date()) : QStringLiteral("-");
}

// Tells a missing margin from a margin of zero: 0 is a recorded value and is printed as a
// percentage, while the fallback text appears only when nothing is recorded.
QString marginOr(const std::optional<double> &margin, const QString &fallback) {
    return margin ? preconstructionReportMargin(*margin) : fallback;
}

// Both arguments are amounts, and the division happens here. 250,000 of 1,000,000 gives 0.25 and
// prints as 25%. A whole of zero gives "-", which avoids dividing by it.
QString share(double part, double whole) {
    return whole == 0 ? QStringLiteral("-") : preconstructionReportPercent(part / whole);
}

// A name made only of spaces counts as missing, because the trim comes before the test.
QString estimatorName(const ReportTender &tender) {
    const QString name = tender.estimator.value_or(QString()).trimmed();
    return name.isEmpty() ? QStringLiteral("Not allocated") : name;
}

// What every page of one build shares.
struct Report {
    // These are references, so a Report must not outlive the options and figures it was made from.
    // document() therefore stores a closure that makes a fresh Report, never a Report itself, in
    // the page decorations.
    const PreconstructionReportOptions &options;
    const PreconstructionReportFigures &figures;
    // Set only when the bytes passed the size test in document(), so page code needs to ask only
    // whether there is a logo.
    std::optional<QByteArray> logo;
};

pdfkit::Block logoOrName(const Report &report, qreal width, qreal height, const pdfkit::TextStyle &nameStyle) {
    if (report.logo) {
        pdfkit::ImageOptions fit;
        fit.width = width;
        fit.height = height;
        return pdfkit::image(*report.logo, fit);
    }
    return pdfkit::text(report.options.companyName, nameStyle.withMaxLines(2));
}

// Puts a light ground behind a logo that stands on the navy band. The padding takes 8 from the
// width and 6 from the height, so callers ask for a box that much larger than the logo: 84 by 24
// goes into 92 by 30, and 142 by 44 into 150 by 50. Change both sizes together.
pdfkit::Block whiteBox(pdfkit::Block child, qreal width, qreal height) {
    pdfkit::BoxStyle box;
    box.background = QColor::fromRgba(docpalette::paper);
    box.width = width;
    box.height = height;
    box.radius = 3;
    box.padding = QMarginsF(4, 3, 4, 3);
    return pdfkit::box(child, box);
}

// The dark band at the top of every section page.
pdfkit::Block titleBand(const Report &report, const QString &title) {
    // The title is expanded and takes the width the brand leaves free. The padding around the
    // finished band, 12 at the bottom, keeps the page body clear of it.
    pdfkit::BoxStyle band;
    band.background = navy;
    band.padding = QMarginsF(14, 10, 14, 10);
    band.radius = 4;
    const pdfkit::Block brand =
        report.logo
            ? whiteBox(logoOrName(report, 84, 24, reportStyle(8, true)), 92, 30)
            : pdfkit::text(
                  report.options.companyName,
                  reportStyle(8, true, QColor::fromRgba(docpalette::preconstruction::bandMuted)).withMaxLines(1));
    return pdfkit::padding(
        pdfkit::box(pdfkit::row({pdfkit::expanded(pdfkit::text(
                                     title, reportStyle(15, true, QColor::fromRgba(docpalette::reverseInk)))),
                                 brand},
                                pdfkit::FlexOptions{pdfkit::MainAlign::Start, pdfkit::CrossAlign::Center, 12}),
                    band),
        QMarginsF(0, 0, 0, 12));
}

// The page number and page count come from the PageInfo passed in when the footer is drawn, so
// this has to run per page and cannot be built once beforehand. The left text is held to one line,
// so a long company name cannot make the footer taller. The date shown is the end of the period,
// not the day of printing.
pdfkit::Block footer(const Report &report, const pdfkit::PageInfo &page, const QString &label) {
    const QString left = report.options.companyName + QStringLiteral(" | ") + label + QStringLiteral(" | ") +
                         formatDateMedium(report.options.periodEnd.toLocalTime().date());
    const QString right = QStringLiteral("Page %1 of %2").arg(page.pageNumber).arg(page.pageCount);
    return pdfkit::column(
        {pdfkit::divider(0.5, rule), pdfkit::vspace(4),
         pdfkit::row({pdfkit::expanded(pdfkit::text(left, reportStyle(7, false, reportGrey).withMaxLines(1))),
                      pdfkit::text(right, reportStyle(7, false, reportGrey))})});
}

// Heading inside a page. It has more space above (10) than below (5), so it reads as belonging to
// the block that follows.
pdfkit::Block reportSection(const QString &title) {
    return pdfkit::padding(pdfkit::text(title, reportStyle(11.5, true, navy)), QMarginsF(0, 10, 0, 5));
}

pdfkit::Block reportParagraph(const QString &text) {
    pdfkit::TextStyle s = reportStyle(9.2, false, reportInk);
    s.lineSpacing = 2.2;
    return pdfkit::padding(pdfkit::text(text, s), QMarginsF(0, 0, 0, 6));
}

// The dot is painted as a shape, so it needs no bullet character in the font. It is 3.5 across and
// starts 4 below the top of its box, which puts its centre at 5.75, level with the first line of
// the 9.2 size text even when that text wraps.
pdfkit::Block bullet(const QString &text) {
    const pdfkit::Block dot = pdfkit::painter(
        10,
        [](QPainter &painter, const QRectF &box) {
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(navy);
            painter.drawEllipse(QRectF(box.left() + 1, box.top() + 4, 3.5, 3.5));
        },
        pdfkit::PainterOptions{10, pdfkit::PainterOverflow::Clip});
    return pdfkit::padding(pdfkit::row({dot, pdfkit::expanded(pdfkit::text(text, reportStyle(9.2)))}),
                           QMarginsF(0, 0, 0, 4));
}

// One figure of a kpiGrid. The value arrives as finished text, so the caller chooses the formatter
// and the wording for a missing figure. The accent colours the short bar above the label.
struct Tile {
    QString label;
    QString value;
    QColor accent = navy;
};

// Lays the tiles out in a single row. Each is expanded, so the tiles share the width, and the row
// stretches them to one height when a label or value takes a second line. There is no wrapping to
// another row, so a longer list makes narrower tiles; the callers here pass four.
pdfkit::Block kpiGrid(const QList<Tile> &tiles) {
    QList<pdfkit::Block> cells;
    for (const Tile &tile : tiles) {
        // The accent bar is an empty box of fixed size, 26 by 3, with nothing but its background
        // to show.
        pdfkit::BoxStyle accentBar;
        accentBar.background = tile.accent;
        accentBar.width = 26;
        accentBar.height = 3;
        pdfkit::BoxStyle box;
        box.background = reportShade;
        box.radius = 4;
        box.padding = QMarginsF(9, 8, 9, 9);
        box = box.withBorder(pdfkit::Border{0.5, rule});
        cells.append(pdfkit::expanded(pdfkit::box(
            pdfkit::column({pdfkit::box(pdfkit::spacer(0, 0), accentBar), pdfkit::vspace(6),
                            pdfkit::text(tile.label.toUpper(), reportStyle(6.8, true, reportGrey).withMaxLines(2)),
                            pdfkit::vspace(3),
                            pdfkit::text(tile.value, reportStyle(11, true, reportInk).withMaxLines(2))}),
            box)));
    }
    return pdfkit::padding(
        pdfkit::row(cells, pdfkit::FlexOptions{pdfkit::MainAlign::Start, pdfkit::CrossAlign::Stretch, 8}),
        QMarginsF(0, 0, 0, 8));
}

// The body comes before the headline in the parameters although the headline is printed above it.
// Both are strings, so a swapped call would compile and print them in each other's place.
pdfkit::Block heroPanel(const QString &body, const QString &headline, const QColor &colour) {
    pdfkit::BoxStyle bar;
    bar.background = colour;
    // No height is given: the stretched row makes the bar as tall as the text beside it, however
    // many lines that takes.
    bar.width = 4;
    pdfkit::BoxStyle panel;
    panel.background = reportShade;
    panel.radius = 4;
    panel.padding = QMarginsF(12, 10, 12, 10);
    return pdfkit::padding(
        pdfkit::box(
            pdfkit::row({pdfkit::box(pdfkit::spacer(0, 0), bar), pdfkit::hspace(10),
                         pdfkit::expanded(pdfkit::column(
                             {pdfkit::text(QStringLiteral("PORTFOLIO POSITION"), reportStyle(7.5, true, colour)),
                              pdfkit::vspace(3), pdfkit::text(headline, reportStyle(15, true, reportInk)),
                              pdfkit::vspace(4), pdfkit::text(body, reportStyle(8.6, false, reportGrey))}))},
                        pdfkit::FlexOptions{pdfkit::MainAlign::Start, pdfkit::CrossAlign::Stretch, 0}),
            panel),
        QMarginsF(0, 0, 0, 10));
}

// Shared builder for the tables of the report. Each row has to bring one cell per header in the
// same order, since cells are matched to columns by position alone. `compact` lowers the text from
// 8 to 7 for tables with many columns.
pdfkit::Block table(const QStringList &headers, const QList<QStringList> &rows, bool compact) {
    pdfkit::Table t;
    for (qsizetype i = 0; i < headers.size(); ++i) {
        // The first column holds the name or label and gets 1.6 shares against 1 for the others.
        // With seven columns that is 1.6 of 7.6, about 21% of the width; with the eleven of the
        // tender register, about 14%.
        t.columns.append(pdfkit::TableColumn::flex(i == 0 ? 1.6 : 1));
    }
    pdfkit::TableRow heading;
    for (const QString &header : headers) {
        heading.cells.append(header);
    }
    t.headerRows.append(heading.withBackground(navy));
    for (const QStringList &cells : rows) {
        pdfkit::TableRow line;
        for (const QString &cell : cells) {
            line.cells.append(cell);
        }
        t.rows.append(line);
    }
    t.style = pdfkit::TableStyle::ruled(0.4, rule);
    t.style.text = reportStyle(compact ? 7 : 8);
    t.style.headerText = reportStyle(compact ? 7 : 8, true, QColor::fromRgba(docpalette::reverseInk));
    // Two alternating row grounds, paper and shade, keep long rows readable across the page.
    t.style.zebra = {QColor::fromRgba(docpalette::paper), reportShade};
    return pdfkit::padding(pdfkit::table(t), QMarginsF(0, 0, 0, 8));
}

// Horizontal bars scaled to the largest entry, in the order given. The result is one column that
// starts with its own section heading, so callers must not add another.
pdfkit::Block barChart(const QString &title, const QList<QPair<QString, double>> &entries) {
    // Starting from zero rather than from the first entry means that an empty list, or one without
    // a positive value, leaves zero here, and the scale below then skips the division.
    double largest = 0;
    for (const auto &entry : entries) {
        largest = std::max(largest, entry.second);
    }
    QList<pdfkit::Block> rows{reportSection(title)};
    for (const auto &[label, value] : entries) {
        // The largest entry gets a bar of 330 and the others a proportion of it: 500,000 beside a
        // largest of 2,000,000 gives 330 × 0.25 = 82.5. A negative value is raised to zero, so a
        // bar never runs to the left.
        const double length = largest > 0 ? std::max(0.0, 330.0 * value / largest) : 0;
        // The closure copies `length`, so it does not depend on the loop variables when the chart
        // is painted. It draws the grey track across the full width first and the violet bar over
        // it; the other order would hide the bar.
        const pdfkit::Block bar = pdfkit::painter(12, [length](QPainter &painter, const QRectF &box) {
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(reportShade);
            painter.drawRoundedRect(QRectF(box.left(), box.top() + 2, box.width(), 8), 3, 3);
            painter.setBrush(violet);
            // The bar is cut to the track in case the row is narrower than 330. On an A4 portrait
            // page of about 595 points, the margins (68), the label (75) and the value (55) leave
            // nearly 400 before gaps, so the full bar fits there.
            painter.drawRoundedRect(QRectF(box.left(), box.top() + 2, std::min<qreal>(length, box.width()), 8), 3, 3);
        });
        pdfkit::BoxStyle labelBox;
        // Fixed widths for label and value give every track the same start and end, without which
        // the bar lengths could not be compared between rows.
        labelBox.width = 75;
        pdfkit::BoxStyle valueBox;
        valueBox.width = 55;
        rows.append(pdfkit::padding(
            pdfkit::row({pdfkit::box(pdfkit::text(label, reportStyle(7.5).withMaxLines(1)), labelBox),
                         pdfkit::expanded(bar),
                         pdfkit::box(pdfkit::text(preconstructionReportMoney(value),
                                                  reportStyle(7.5, true).withAlign(pdfkit::TextAlign::Right)),
                                     valueBox)},
                        pdfkit::FlexOptions{pdfkit::MainAlign::Start, pdfkit::CrossAlign::Center, 6}),
            QMarginsF(0, 1, 0, 1)));
    }
    return pdfkit::column(rows);
}

// One tile per check, in a single row. Colour and wording both follow complete(): green with
// "Complete", or amber with the number of records missing, such as "3 missing".
pdfkit::Block dataQualityPanel(const QList<PreconstructionCompletenessCheck> &checks) {
    QList<pdfkit::Block> tiles;
    for (const PreconstructionCompletenessCheck &check : checks) {
        const QColor colour = check.complete() ? green : reportAmber;
        pdfkit::BoxStyle box;
        box.background = check.complete() ? QColor::fromRgba(docpalette::preconstruction::completeFill)
                                          : QColor::fromRgba(docpalette::preconstruction::openFill);
        box = box.withBorder(pdfkit::Border{0.8, colour});
        box.radius = 4;
        box.padding = QMarginsF(8, 7, 8, 7);
        tiles.append(pdfkit::expanded(
            pdfkit::box(pdfkit::column({pdfkit::text(check.item, reportStyle(7.5, true)), pdfkit::vspace(3),
                                        pdfkit::text(check.complete() ? QStringLiteral("Complete")
                                                                      : QStringLiteral("%1 missing").arg(check.missing),
                                                     reportStyle(8.5, true, colour))}),
                        box)));
    }
    return pdfkit::padding(
        pdfkit::row(tiles, pdfkit::FlexOptions{pdfkit::MainAlign::Start, pdfkit::CrossAlign::Stretch, 6}),
        QMarginsF(0, 0, 0, 8));
}

pdfkit::Block noteBox(const QString &text, bool bold) {
    pdfkit::BoxStyle box;
    box.background = reportShade;
    box.radius = 4;
    box.padding = QMarginsF(10, 8, 10, 8);
    return pdfkit::padding(pdfkit::box(pdfkit::text(text, reportStyle(8.6, bold, reportInk)), box),
                           QMarginsF(0, 4, 0, 8));
}

// The order of these seven cells is the order of the headers in breakdownTable; a change to one
// needs the same change in the other. Win rate and average margin arrive as finished text and pass
// through unformatted.
QStringList breakdownCells(const PreconstructionBreakdownRow &row) {
    return {row.label,
            QString::number(row.opportunities),
            preconstructionReportMoney(row.totalValue),
            QString::number(row.won),
            preconstructionReportMoney(row.securedValue),
            row.winRate,
            row.averageMargin};
}

// The three captions are given as first, last, value, but they stand in columns one, seven and
// three. The estimator table passes "Estimator", "Margin", "Tender value" in that order.
pdfkit::Block breakdownTable(const QList<PreconstructionBreakdownRow> &rows, const QString &first = "Group",
                             const QString &last = "Avg margin", const QString &value = "Total value") {
    QList<QStringList> cells;
    for (const auto &row : rows) {
        cells.append(breakdownCells(row));
    }
    // The breakdowns use the compact size because seven columns share the portrait width.
    return table({first, QStringLiteral("Opps"), value, QStringLiteral("Won"), QStringLiteral("Secured"),
                  QStringLiteral("Win rate"), last},
                 cells, true);
}

// The cover page, the whole sheet.
pdfkit::Block cover(const Report &report, const QDate &generated) {
    // The cover has no page header or footer and sits on a page without margins, so its parts
    // bring their own padding of 40 at the sides. That lets the navy band reach the edges of the
    // sheet.
    const PreconstructionReportOptions &o = report.options;
    const PreconstructionReportFigures &f = report.figures;
    const pdfkit::Block brand =
        report.logo ? whiteBox(logoOrName(report, 142, 44, reportStyle(10, true)), 150, 50)
                    : pdfkit::text(o.companyName, reportStyle(14, true, QColor::fromRgba(docpalette::reverseInk)));
    pdfkit::BoxStyle badge;
    badge = badge.withBorder(pdfkit::Border{0.8, QColor::fromRgba(docpalette::preconstruction::bandMuted)});
    badge.radius = 10;
    badge.padding = QMarginsF(9, 4, 9, 4);
    const pdfkit::Block coverBadge =
        pdfkit::box(pdfkit::text(QStringLiteral("MANAGEMENT REPORT"),
                                 reportStyle(7.5, true, QColor::fromRgba(docpalette::reverseInk))),
                    badge);
    pdfkit::BoxStyle band;
    band.background = navy;
    band.padding = QMarginsF(40, 36, 40, 34);
    const pdfkit::Block top = pdfkit::box(
        pdfkit::column({pdfkit::row({pdfkit::expanded(brand), coverBadge},
                                    pdfkit::FlexOptions{pdfkit::MainAlign::Start, pdfkit::CrossAlign::Center, 12}),
                        pdfkit::vspace(60),
                        pdfkit::text(QStringLiteral("Portfolio performance"),
                                     reportStyle(31, true, QColor::fromRgba(docpalette::reverseInk))),
                        pdfkit::vspace(6),
                        pdfkit::text(QStringLiteral("Selected-period management report"),
                                     reportStyle(19, true, QColor::fromRgba(docpalette::preconstruction::bandMuted)))}),
        band);
    // Both ends are turned into local dates first, so the period reads as the calendar days the
    // user works with.
    const QString period = formatDatePattern(o.periodStart.toLocalTime().date(), u"d MMMM yyyy") +
                           QStringLiteral(" - ") + formatDatePattern(o.periodEnd.toLocalTime().date(), u"d MMMM yyyy");
    // The "Delivery value" tile shows the approved final account of the figures, the same amount
    // that the delivery section calls "Approved final account".
    const pdfkit::Block middle = pdfkit::padding(
        pdfkit::column(
            {pdfkit::text(QStringLiteral("Company portfolio position"), reportStyle(21, true, navy)), pdfkit::vspace(4),
             pdfkit::text(period, reportStyle(11, false, reportGrey)), pdfkit::vspace(18),
             kpiGrid({{QStringLiteral("Leads"), QString::number(f.leadCount), violet},
                      {QStringLiteral("Tender value"), preconstructionReportMoney(f.tenderValue), blue},
                      {QStringLiteral("Secured value"), preconstructionReportMoney(f.securedValue), green},
                      {QStringLiteral("Delivery value"), preconstructionReportMoney(f.approvedFinalAccount), navy}}),
             pdfkit::vspace(10),
             noteBox(QStringLiteral("LIVE PELLORIN SOURCE\nCompiled from live lead, tender, programme, project, "
                                    "Financial Statement, valuation and CVR records across Pellorin. Historic tender "
                                    "activity is retained after a project moves into delivery."),
                     false)}),
        QMarginsF(40, 30, 40, 0));
    const pdfkit::Block foot = pdfkit::padding(
        pdfkit::row({pdfkit::expanded(pdfkit::text(o.companyName, reportStyle(9, true, reportGrey))),
                     pdfkit::text(QStringLiteral("Generated ") + formatDatePattern(generated, u"d MMMM yyyy"),
                                  reportStyle(9, false, reportGrey))}),
        QMarginsF(40, 0, 40, 30));
    pdfkit::BoxStyle sheet;
    sheet = sheet.withBorder(pdfkit::Border{1.2, navy});
    sheet.height = a4Height - 0.5; // a hair under the sheet, so rounding never adds a page
    // The expanded empty block takes up the height left over, which pushes the foot to the bottom
    // of the sheet whatever the length of the text above.
    return pdfkit::box(pdfkit::column({top, middle, pdfkit::expanded(pdfkit::spacer(0, 0)), foot}), sheet);
}

QList<pdfkit::Block> executiveOverview(const Report &report) {
    const PreconstructionReportOptions &o = report.options;
    const PreconstructionReportFigures &f = report.figures;
    const auto money = preconstructionReportMoney;
    // Counts the period's tenders once for both texts below, so the panel and the management
    // summary cannot disagree. The cast narrows Qt's 64-bit list size to int.
    const int periodCount = int(f.periodTenders.size());
    QList<pdfkit::Block> blocks;
    // The first arg() fills %1; the call with three arguments then fills %2 to %4 in one pass. The
    // bar turns green from a count win rate of one half upwards, and is amber below that.
    blocks.append(heroPanel(
        QStringLiteral("%1 opportunities worth %2 are represented in this reporting period. Secured work totals %3 "
                       "and the unresolved live pipeline totals %4.")
            .arg(periodCount)
            .arg(money(f.tenderValue), money(f.securedValue), money(f.liveValue)),
        QStringLiteral("%1 secured from %2 decided tenders").arg(f.secured.size()).arg(f.decided),
        f.countWinRate >= 0.5 ? green : reportAmber));
    // A period without dated returns has no rate and counts as green, so the absence of data is
    // not coloured as a warning. With a rate, 0.9 itself is still green and 0.89 is amber.
    const bool onTimeGreen = !f.onTimeRate || *f.onTimeRate >= 0.9;
    blocks.append(
        kpiGrid({{QStringLiteral("Count win rate"), preconstructionReportPercent(f.countWinRate), violet},
                 {QStringLiteral("Value win rate"), preconstructionReportPercent(f.valueWinRate), blue},
                 {QStringLiteral("Weighted margin"), marginOr(f.weightedMargin, "Not recorded"), navy},
                 {QStringLiteral("On-time submissions"),
                  f.onTimeRate ? preconstructionReportPercent(*f.onTimeRate) : QStringLiteral("No dated returns"),
                  onTimeGreen ? green : reportAmber}}));
    blocks.append(reportSection(QStringLiteral("Management summary")));
    blocks.append(reportParagraph(QStringLiteral("%1 opportunities with a combined tender value of %2 fall within the "
                                                 "reporting period. %3 projects worth %4 were secured, while %5 "
                                                 "opportunities worth %6 remain unresolved.")
                                      .arg(periodCount)
                                      .arg(money(f.tenderValue))
                                      .arg(f.secured.size())
                                      .arg(money(f.securedValue))
                                      .arg(f.unresolved.size())
                                      .arg(money(f.liveValue))));
    // A percent text put in by one arg() stays in the string for the next. That does no harm here
    // because its percent sign is followed by a space or a full stop, not by a digit, and so does
    // not look like a new marker.
    blocks.append(
        reportParagraph(QStringLiteral("Count conversion is %1 across %2 decided outcomes. Value conversion is %3. "
                                       "Both are reported because count conversion indicates bid consistency "
                                       "while value conversion is the stronger basis for turnover planning.")
                            .arg(preconstructionReportPercent(f.countWinRate))
                            .arg(f.decided)
                            .arg(preconstructionReportPercent(f.valueWinRate))));
    // Without a weighted margin the paragraph says so in words; the test also guards the
    // dereference in the other branch.
    if (!f.weightedMargin) {
        blocks.append(reportParagraph(QStringLiteral("Tender margin has not yet been recorded consistently enough to "
                                                     "calculate a weighted portfolio margin.")));
    } else {
        // The markers are followed by a literal percent sign, so "%1%" filled with 12.5 reads
        // "12.5%". The values are percent figures already and must not go through
        // preconstructionReportPercent, which would multiply them by 100.
        blocks.append(reportParagraph(
            QStringLiteral("The value-weighted tender margin is %1%. Secured work carries %2%, against the %3% "
                           "planning target.")
                .arg(formatDecimal(*f.weightedMargin, 1),
                     f.securedWeightedMargin ? formatDecimal(*f.securedWeightedMargin, 1) : QStringLiteral("-"),
                     formatDecimal(o.targetMarginPercent, 1))));
    }
    blocks.append(reportSection(QStringLiteral("Outcome position")));
    // Makes one row of the outcome table: count, total value and share of the period's tender
    // value. Shares are rounded one by one, so the column need not add up to 100%: three equal
    // parts print as 33% each. The captures are references, which is sound because the lambda is
    // used only inside this function.
    const auto outcome = [&f, &money](const QString &label, const ReportTenders &set) {
        const double total = preconstructionTotal(set);
        return QStringList{label, QString::number(set.size()), money(total), share(total, f.tenderValue)};
    };
    blocks.append(table({"Position", "Opportunities", "Value", "Portfolio share"},
                        {outcome(QStringLiteral("Secured"), f.secured), outcome(QStringLiteral("Lost"), f.lost),
                         outcome(QStringLiteral("Withdrawn"), f.withdrawn),
                         outcome(QStringLiteral("Submitted / awaiting outcome"), f.submittedStage),
                         outcome(QStringLiteral("Tendering"), f.tenderingStage)},
                        false));
    return blocks;
}

// Sets the stages side by side: leads, the two tender stages, then the delivery groups. The lead
// figures describe the current register, while the tender rows cover the selected period, as the
// last column of the table says.
QList<pdfkit::Block> lifecyclePosition(const Report &report) {
    const PreconstructionReportFigures &f = report.figures;
    const auto money = preconstructionReportMoney;
    QList<pdfkit::Block> blocks;
    blocks.append(
        reportParagraph(QStringLiteral("The lifecycle view separates current workload by stage. Tender activity "
                                       "remains in the selected-period figures after a won project transfers "
                                       "into Pre-start, Active, Defects or Completed delivery.")));
    blocks.append(kpiGrid({{QStringLiteral("Lead opportunities"), QString::number(f.leadCount), violet},
                           {QStringLiteral("Tendering"), QString::number(f.tenderingStage.size()), blue},
                           {QStringLiteral("Tender submitted"), QString::number(f.submittedStage.size()), reportAmber},
                           {QStringLiteral("Delivery projects"), QString::number(f.periodProjects.size()), green}}));
    blocks.append(reportSection(QStringLiteral("Lifecycle stage summary")));
    QList<QStringList> rows{{"Leads", QString::number(f.leadCount), money(f.leadValue), "Current manual lead register"},
                            {"Tendering", QString::number(f.tenderingStage.size()),
                             money(preconstructionTotal(f.tenderingStage)), "Tender activity in selected period"},
                            {"Tender submitted", QString::number(f.submittedStage.size()),
                             money(preconstructionTotal(f.submittedStage)), "Awaiting outcome in selected period"}};
    // The delivery stages follow the three fixed rows in the order the figures give them, so a new
    // lifecycle group appears here without a change to this function.
    for (const PreconstructionLifecycleGroup &group : f.lifecycle) {
        rows.append({group.stage, QString::number(group.projects.size()), money(group.approvedValue),
                     QStringLiteral("Project / commercial record")});
    }
    blocks.append(table({"Stage", "Records", "Value", "Reporting basis"}, rows, false));
    blocks.append(reportSection(QStringLiteral("Current lead priorities")));
    // With no leads a sentence takes the place of the table, which would otherwise be a header row
    // with nothing under it. The test uses the lead count, while the rows come from the priorities
    // list.
    if (f.leadCount == 0) {
        blocks.append(reportParagraph(QStringLiteral("No current lead opportunities are recorded.")));
    } else {
        QList<QStringList> leadRows;
        for (const PortfolioLeadReportSummary &lead : f.leadPriorities) {
            leadRows.append({lead.name, lead.client, lead.statusText, money(lead.value), lead.ownerName,
                             reportShortDate(lead.expectedTenderDate), reportShortDate(lead.nextFollowUpAt)});
        }
        blocks.append(table({"Lead", "Client", "Current status", "Value", "Owner", "Expected tender", "Next follow-up"},
                            leadRows, true));
    }
    return blocks;
}

QList<pdfkit::Block> monthlyPerformance(const Report &report) {
    const PreconstructionReportFigures &f = report.figures;
    QList<pdfkit::Block> blocks;
    blocks.append(
        reportParagraph(QStringLiteral("Monthly tender value and decisions are shown by tender return month. This "
                                       "makes bid workload, conversion and timing pressure directly comparable.")));
    // The table and the chart are filled in the same loop but keep different things: the table
    // gets a row for every month group, the chart one bar per label.
    QList<QStringList> rows;
    QList<QPair<QString, double>> chart;
    for (const PreconstructionMonthGroup &month : f.months) {
        // The label is the short month name without a year, so a period that reaches the same
        // month twice produces the same label twice. The table then shows two rows with that name,
        // in the order of the groups.
        const QString label = formatDatePattern(month.month, u"MMM");
        // The secured value is added up here from the month's own tenders, counting only those
        // won. With won tenders of 200,000 and 50,000 and a lost one of 400,000 the cell shows
        // 250,000, while the tender value column takes the group's total.
        double securedValue = 0;
        for (const ReportTender &tender : month.tenders) {
            securedValue += tender.isWon() ? tender.value : 0;
        }
        rows.append({label, QString::number(month.tenders.size()), preconstructionReportMoney(month.value),
                     QString::number(month.submitted), QString::number(month.wins),
                     preconstructionReportMoney(securedValue), QString::number(month.losses),
                     month.onTimeRate ? preconstructionReportPercent(*month.onTimeRate) : QStringLiteral("-")});
        // Keyed by label: a repeated month keeps the first one's place and the last one's value.
        const auto existing = std::find_if(chart.begin(), chart.end(),
                                           [&label](const QPair<QString, double> &e) { return e.first == label; });
        if (existing == chart.end()) {
            chart.append({label, month.value});
        } else {
            existing->second = month.value;
        }
    }
    blocks.append(
        table({"Month", "Activity", "Tender value", "Submitted", "Wins", "Secured", "Lost", "On time"}, rows, true));
    blocks.append(barChart(QStringLiteral("Monthly opportunity value"), chart));
    return blocks;
}

// The table and the chart use separate lists from the figures, so the bars need not cover the same
// clients as the rows.
QList<pdfkit::Block> clientPerformance(const Report &report) {
    return {
        reportParagraph(QStringLiteral("Client performance combines opportunity flow, secured value and conversion. "
                                       "Small samples should be interpreted alongside repeat opportunity volume and "
                                       "commercial quality.")),
        breakdownTable(report.figures.clientRows),
        barChart(QStringLiteral("Top clients by opportunity value"), report.figures.clientValues)};
}

// Two breakdowns of the same shape with the default captions. barChart brings its own heading but
// breakdownTable does not, hence the explicit section titles.
QList<pdfkit::Block> workstreamAndRegion(const Report &report) {
    return {reportSection(QStringLiteral("Workstream conversion")), breakdownTable(report.figures.workstreamRows),
            reportSection(QStringLiteral("Regional conversion")), breakdownTable(report.figures.regionRows)};
}

QList<pdfkit::Block> marginAndConversion(const Report &report) {
    const PreconstructionReportFigures &f = report.figures;
    const auto money = preconstructionReportMoney;
    QList<QStringList> bands;
    // The simple margin of a band is ready-made text, while the weighted one is an optional number
    // that is formatted here, with "-" when there is none.
    for (const PreconstructionMarginBand &band : f.marginBands) {
        bands.append({band.label, QString::number(band.tenders), money(band.totalValue), band.simpleMargin,
                      marginOr(band.weightedMargin, QStringLiteral("-"))});
    }
    return {
        reportParagraph(QStringLiteral("Simple and value-weighted margins are kept separate. Weighted margin exposes "
                                       "whether larger tenders are being priced below the company planning target.")),
        table({"Project value", "Opps", "Total value", "Simple avg margin", "Weighted margin"}, bands, false),
        reportSection(QStringLiteral("Estimator portfolio performance")),
        breakdownTable(f.estimatorRows, QStringLiteral("Estimator"), QStringLiteral("Margin"),
                       QStringLiteral("Tender value")),
        reportSection(QStringLiteral("Conversion measures")),
        table({"Measure", "Calculation", "Result"},
              {{"Count win rate", QStringLiteral("%1 secured / %2 decided").arg(f.secured.size()).arg(f.decided),
                preconstructionReportPercent(f.countWinRate)},
               {"Value win rate", money(f.securedValue) + QStringLiteral(" / ") + money(f.securedValue + f.lostValue),
                preconstructionReportPercent(f.valueWinRate)},
               {"Weighted tender margin", "Value-weighted recorded margins", marginOr(f.weightedMargin, "-")}},
              false)};
}

// Gathers three lists, stages, live opportunities and largest outcomes, into rows first, and then
// returns the page as one list in reading order.
QList<pdfkit::Block> pipeline(const Report &report) {
    const PreconstructionReportFigures &f = report.figures;
    const auto money = preconstructionReportMoney;
    QList<QStringList> stages;
    for (const PreconstructionStageGroup &stage : f.pipelineByStage) {
        stages.append({stage.label, QString::number(stage.tenders), money(stage.totalValue)});
    }
    QList<QStringList> live;
    // The control text is asked for as of the end of the period, not today, to match the period
    // the rest of the report describes.
    for (const ReportTender &t : f.liveOpportunities) {
        live.append({t.name, t.client, preconstructionStatusLabel(t.status), reportShortDate(t.returnDate),
                     money(t.value), estimatorName(t), preconstructionPipelineControl(t, report.options.periodEnd)});
    }
    QList<QStringList> outcomes;
    // A row pairs a secured tender with a lost one, and either side may be missing. The blanks,
    // three on the left or two on the right, keep the row at five cells; without them a lost
    // tender would slide into the secured columns.
    for (const PreconstructionOutcomeRow &row : f.largestOutcomes) {
        QStringList cells;
        if (row.secured) {
            cells << row.secured->name << money(row.secured->value)
                  << (row.secured->tenderMargin ? preconstructionReportMargin(*row.secured->tenderMargin) : QString());
        } else {
            cells << QString() << QString() << QString();
        }
        if (row.lost) {
            cells << row.lost->name << money(row.lost->value);
        } else {
            cells << QString() << QString();
        }
        outcomes.append(cells);
    }
    return {
        kpiGrid({{QStringLiteral("Live opportunities"), QString::number(f.unresolved.size()), navy},
                 {QStringLiteral("Live value"), money(f.liveValue), blue},
                 {QStringLiteral("Overdue follow-ups"), QString::number(f.overdueFollowUps.size()), red},
                 {QStringLiteral("Weighted forecast"), money(f.weightedForecast), violet}}),
        reportParagraph(QStringLiteral("The unresolved portfolio is reported separately from secured work. Provisional "
                                       "Master Programme forecasts remain planning assumptions and are not included as "
                                       "awards.")),
        table({"Stage", "Opportunities", "Value"}, stages, false),
        reportSection(QStringLiteral("Priority live opportunities")),
        table({"Opportunity", "Client", "Current status", "Return", "Value", "Estimator", "Control"}, live, true),
        reportSection(QStringLiteral("Largest secured and lost opportunities")),
        table({"Largest secured", "Value", "Margin", "Largest lost", "Value"}, outcomes, true)};
}

QList<pdfkit::Block> planningBasis(const Report &report) {
    const PreconstructionReportOptions &o = report.options;
    const PreconstructionReportFigures &f = report.figures;
    const auto money = preconstructionReportMoney;
    // A required annual value of zero means that no requirement could be worked out. The tiles and
    // the table then say that data is insufficient, or show "-", instead of printing amounts that
    // rest on it.
    const bool known = f.requiredAnnualTenderValue != 0;
    QList<QStringList> targets;
    // The share is a percent figure already, so it is printed as it stands with a percent sign
    // added. A month without an actual value lies outside the reporting period and says so, which
    // is different from a month in it with a value of zero.
    for (const PreconstructionWeightedTarget &row : f.weightedTargets) {
        targets.append({formatDatePattern(row.month, u"MMM yyyy"), QString::number(row.share) + QLatin1Char('%'),
                        row.target ? money(*row.target) : QStringLiteral("-"),
                        row.actual ? money(*row.actual) : QStringLiteral("Outside period"),
                        row.variance ? preconstructionReportSignedMoney(*row.variance) : QStringLiteral("-")});
    }
    return {kpiGrid({{QStringLiteral("Turnover target"), money(o.turnoverTarget), navy},
                     {QStringLiteral("Gross profit target"), money(f.grossProfitTarget), violet},
                     {QStringLiteral("Period tender target"),
                      known ? money(f.periodTenderTarget) : QStringLiteral("Insufficient data"), blue},
                     {QStringLiteral("Period tender variance"),
                      known ? preconstructionReportSignedMoney(f.periodTenderVariance) : QStringLiteral("-"),
                      f.varianceFavourable() ? green : red}}),
            reportParagraph(
                QStringLiteral("The planning basis translates the annual turnover objective into an indicative "
                               "tender requirement using the recorded value win rate. Opening order book, project "
                               "phasing and delivery margin remain separate controls.")),
            table({"Planning measure", "Requirement"},
                  {{"Turnover target", money(o.turnoverTarget)},
                   {"Gross margin target", formatDecimal(o.targetMarginPercent, 1) + QLatin1Char('%')},
                   {"Gross profit target", money(f.grossProfitTarget)},
                   {"Current value win rate", preconstructionReportPercent(f.valueWinRate)},
                   {"Required annual tender value",
                    known ? money(f.requiredAnnualTenderValue) : QStringLiteral("Insufficient outcome data")},
                   {"Average monthly tender value", known ? money(f.averageMonthlyTenderValue) : QStringLiteral("-")},
                   {"Phased target through report month",
                    QString::number(f.phasedShare) + QStringLiteral("% of annual tender requirement")}},
                  false),
            reportSection(QStringLiteral("Weighted monthly tender targets")),
            table({"Month", "Annual share", "Tender target", "Actual tender value", "Variance"}, targets, true),
            reportParagraph(
                QStringLiteral("Review the target on a rolling three-month basis. A single large opportunity can "
                               "distort one month while leaving the following period exposed."))};
}

QList<pdfkit::Block> deliveryPerformance(const Report &report) {
    const PreconstructionReportFigures &f = report.figures;
    const auto money = preconstructionReportMoney;
    // Keeps an unrecorded amount apart from a recorded zero: the first prints "-", the second an
    // amount. It is needed because valued amount, forecast cost and forecast profit are optional
    // per project, while approved value and pending movement are always there.
    const auto moneyOr = [&money](const std::optional<double> &value) {
        return value ? money(*value) : QStringLiteral("-");
    };
    QList<pdfkit::Block> blocks{
        kpiGrid({{QStringLiteral("Approved final account"), money(f.approvedFinalAccount), navy},
                 {QStringLiteral("Valued / invoiced"), money(f.valuedOrInvoiced), blue},
                 {QStringLiteral("Forecast profit"), money(f.forecastProfit), green},
                 {QStringLiteral("Forecast margin"), marginOr(f.forecastMargin, "Not available"), violet}}),
        reportParagraph(
            QStringLiteral("Live and completed project values are drawn from each project Financial Statement "
                           "and its authoritative live or latest closed CVR. Valuation entries, approved and "
                           "pending movements, forecast cost and forecast profit remain traceable to the "
                           "underlying project record.")),
        reportSection(QStringLiteral("Project commercial position"))};
    // A period without projects gets a sentence instead of an empty table. The coverage table
    // below is still printed in that case, with a total of zero passed on.
    if (f.periodProjects.isEmpty()) {
        blocks.append(reportParagraph(QStringLiteral("No delivery projects fall within the selected period.")));
    } else {
        QList<QStringList> rows;
        // The pending movement carries its sign, so an increase and a reduction can be told apart
        // at a glance; a movement of zero prints with a plus.
        for (const PortfolioProjectReportSummary &p : f.deliveryProjects) {
            rows.append({p.projectName, p.statusLabel, money(p.approvedValue),
                         preconstructionReportSignedMoney(p.pendingMovement), moneyOr(p.valuedAmount),
                         moneyOr(p.forecastCost), moneyOr(p.forecastProfit),
                         marginOr(p.forecastMarginPercent, QStringLiteral("-"))});
        }
        blocks.append(table(
            {"Project", "Stage", "Approved value", "Pending", "Valued", "Forecast cost", "Forecast profit", "Margin"},
            rows, true));
    }
    // The base of all three coverage rows is the number of projects in the period. Each control is
    // counted separately, so one project can appear in one row, in several or in none.
    const int total = int(f.periodProjects.size());
    blocks.append(reportSection(QStringLiteral("Financial record coverage")));
    blocks.append(table(
        {"Control", "Projects", "Coverage"},
        {{"Financial Statement", QString::number(f.withFinancialStatement),
          preconstructionCoverage(f.withFinancialStatement, total)},
         {"CVR forecast", QString::number(f.withForecastCost), preconstructionCoverage(f.withForecastCost, total)},
         {"Valuation / invoice position", QString::number(f.withValuation),
          preconstructionCoverage(f.withValuation, total)}},
        false));
    return blocks;
}

QList<pdfkit::Block> conclusions(const Report &report) {
    QList<pdfkit::Block> blocks{reportSection(QStringLiteral("Record completeness")),
                                dataQualityPanel(report.figures.completeness),
                                reportSection(QStringLiteral("Management conclusions"))};
    // The conclusions are fixed sentences and do not depend on the figures. A further literal in
    // this list becomes a further bullet; fromUtf8 lets it hold characters outside ASCII.
    for (const char *line :
         {"Track count conversion and value conversion separately.",
          "Review client and workstream results alongside sample size and secured value.",
          "Use a formal adjudication exception where tender margin is below the company target.",
          "Keep live, submitted, on-hold and provisional forecast values separate from secured work.",
          "Review monthly tender output against weighted and rolling three-month targets.",
          "Prioritise repeat clients and workstreams with proven conversion and sustainable margin."}) {
        blocks.append(bullet(QString::fromUtf8(line)));
    }
    blocks.append(noteBox(QStringLiteral("This report is generated from live Pellorin lead, pre-construction, project, "
                                         "Financial Statement, valuation and CVR records. Historic tender events "
                                         "remain reportable after a project transfers into construction."),
                          true));
    return blocks;
}

// Lighter than the title band of the other pages: an accent bar, a title and a rule on plain
// paper. The logo therefore needs no light box behind it. The "11." continues the hand-written
// numbers of the ten sections, so adding or removing a section means changing it here too.
pdfkit::Block appendixHeader(const Report &report) {
    pdfkit::BoxStyle accent;
    accent.background = violet;
    accent.width = 4;
    accent.height = 16;
    const pdfkit::Block brand = report.logo
                                    ? logoOrName(report, 72, 25, reportStyle(8, true, reportGrey))
                                    : pdfkit::text(report.options.companyName, reportStyle(8, true, reportGrey));
    return pdfkit::column({pdfkit::row({pdfkit::box(pdfkit::spacer(0, 0), accent), pdfkit::hspace(8),
                                        pdfkit::expanded(pdfkit::text(QStringLiteral("11. Detailed Tender Register"),
                                                                      reportStyle(13, true, navy))),
                                        brand},
                                       pdfkit::FlexOptions{pdfkit::MainAlign::Start, pdfkit::CrossAlign::Center, 0}),
                           pdfkit::vspace(6), pdfkit::divider(0.5, rule), pdfkit::vspace(8)});
}

// Builds one row of eleven cells per tender, in the order of the headers below. This is the widest
// table of the report, which is why document() puts it on landscape pages.
QList<pdfkit::Block> tenderRegister(const Report &report) {
    QList<QStringList> rows;
    for (const ReportTender &t : report.figures.tenderRegister) {
        rows.append({t.name, t.client, reportShortDate(t.returnDate), preconstructionStatusLabel(t.status),
                     preconstructionReportMoney(t.value),
                     t.tenderMargin ? preconstructionReportMargin(*t.tenderMargin) : QStringLiteral("-"),
                     estimatorName(t), t.workstream, t.region, preconstructionCodeLabel(t.bidGateStatus),
                     preconstructionLatestControl(t)});
    }
    return {reportSection(QStringLiteral("Detailed tender register")),
            reportParagraph(
                QStringLiteral("This appendix records every tender with a return, submission or outcome date in "
                               "the reporting period. Values and controls are drawn directly from the live "
                               "Pre-construction register.")),
            table({"Tender", "Client", "Return", "Status", "Value", "Margin", "Estimator", "Workstream", "Region",
                   "Bid gate", "Latest control"},
                  rows, true)};
}

} // namespace reportpdf
} // namespace

using namespace reportpdf;

// The size without its sign chooses the form: from one million upwards the amount is given in
// millions with two decimals, below that in pounds without decimals. So 1,250,000 prints as
// £1.25m, while 999,999 stays in full.
QString preconstructionReportMoney(double value) {
    if (std::abs(value) >= 1000000) {
        return QStringLiteral("£") + formatDecimal(value / 1000000, 2) + QLatin1Char('m');
    }
    return formatMoney(value, 0);
}

// Writes the sign itself and formats the amount without it, so the sign stands before the pound
// mark: a variance of -2,500,000 becomes a minus followed by £2.50m. Zero gets a plus.
QString preconstructionReportSignedMoney(double value) {
    return (value >= 0 ? QStringLiteral("+") : QStringLiteral("-")) + preconstructionReportMoney(std::abs(value));
}

// Expects a ratio, not a percentage, and rounds to a whole number: 0.256 becomes 25.6 and prints
// as 26%. std::round takes halves away from zero. A margin of 12.5 passed here by mistake would
// print as 1,250%.
QString preconstructionReportPercent(double ratio) {
    return formatGrouped(qint64(std::round(ratio * 100))) + QLatin1Char('%');
}

// Expects a value that is already in percent, so 12.5 prints as 12.5%. A ratio such as 0.125 would
// come out as 0.1%.
QString preconstructionReportMargin(double percent) { return formatDecimal(percent, 1) + QLatin1Char('%'); }

// Assembles the whole document without suspending: the figures first, then the cover as body, the
// ten sections and the appendix. The body blocks are made at once from the arguments, while
// headers and footers stay closures. The date comes in as an argument and is printed on the cover.
pdfkit::Document PreconstructionReportPdfService::document(const QList<PortfolioLeadReportSummary> &leads,
                                                           const PreconstructionReportOptions &options,
                                                           const QList<PortfolioProjectReportSummary> &projects,
                                                           const QList<PreconstructionTenderSummary> &tenders,
                                                           const QDate &generated) {
    // The figures and the options live in the decorations' captures: they run after this returns.
    auto figures = std::make_shared<const PreconstructionReportFigures>(
        PreconstructionReportFigures::compute(tenders, leads, projects, options));
    // The options are copied because the caller's object is held only by reference here and may be
    // gone when the page decorations run.
    auto opts = std::make_shared<const PreconstructionReportOptions>(options);
    std::optional<QByteArray> logo;
    // The presence test comes first, since size() may only be asked of bytes that are there.
    if (options.companyLogoBytes && options.companyLogoBytes->size() >= logoMinimumBytes) {
        logo = options.companyLogoBytes;
    }
    // Each call makes a new Report that points into the shared figures and options. A decoration
    // that copies this closure also holds the shared pointers, and so keeps alive what the
    // references in the Report point to.
    const auto report = [figures, opts, logo] { return Report{*opts, *figures, logo}; };
    const Report now = report();

    pdfkit::Document document;
    // The zero margin applies to the cover, which fills the sheet. The sections below set formats
    // of their own.
    document.format = pdfkit::PageFormat::a4(pdfkit::Orientation::Portrait, 0);
    document.title = QStringLiteral("Portfolio performance");
    document.body = {cover(now, generated)};

    // The numbers in the titles are plain text, and the list order is the page order. Moving a
    // section means renumbering the titles by hand.
    const QList<QPair<QString, QList<pdfkit::Block>>> pages{
        {QStringLiteral("1. Executive Overview"), executiveOverview(now)},
        {QStringLiteral("2. Portfolio Lifecycle Position"), lifecyclePosition(now)},
        {QStringLiteral("3. Monthly Period Performance"), monthlyPerformance(now)},
        {QStringLiteral("4. Client Performance"), clientPerformance(now)},
        {QStringLiteral("5. Workstream and Regional Performance"), workstreamAndRegion(now)},
        {QStringLiteral("6. Margin and Tender Conversion"), marginAndConversion(now)},
        {QStringLiteral("7. Pipeline and Key Opportunities"), pipeline(now)},
        {QStringLiteral("8. Business Planning Basis"), planningBasis(now)},
        {QStringLiteral("9. Delivery and Financial Performance"), deliveryPerformance(now)},
        {QStringLiteral("10. Conclusions and Actions"), conclusions(now)},
    };
    static_assert(sectionCount == 10);
    for (const auto &[title, blocks] : pages) {
        pdfkit::DocumentSection page;
        page.format = pdfkit::PageFormat::a4().withMargins(sectionMargins);
        // The header closure needs a title of its own, because `pages` is local and gone by the
        // time the headers are drawn. Copying it to a named variable also avoids capturing a
        // structured binding, which C++ allows only from C++20 on.
        const QString pageTitle = title;
        page.header = [report, pageTitle](const pdfkit::PageInfo &) { return titleBand(report(), pageTitle); };
        page.footer = [report](const pdfkit::PageInfo &info) {
            return footer(report(), info, QStringLiteral("Portfolio performance report"));
        };
        page.footerSpacing = 8;
        page.body = blocks;
        document.sections.append(page);
    }

    // The register gets its own section because it differs from the others in orientation, margins
    // and header. It is appended last, which puts it after the ten numbered sections.
    pdfkit::DocumentSection appendix;
    appendix.format = pdfkit::PageFormat::a4(pdfkit::Orientation::Landscape).withMargins(appendixMargins);
    appendix.header = [report](const pdfkit::PageInfo &) { return appendixHeader(report()); };
    appendix.footer = [report](const pdfkit::PageInfo &info) {
        return footer(report(), info, QStringLiteral("Tender register appendix"));
    };
    appendix.footerSpacing = 8;
    appendix.body = tenderRegister(now);
    document.sections.append(appendix);
    return document;
}

// The arguments are taken by value so that the coroutine owns them: it may suspend at the first
// co_await, and references to the caller's lists could dangle after that.
QCoro::Task<QByteArray> PreconstructionReportPdfService::build(QList<PortfolioLeadReportSummary> leads,
                                                               PreconstructionReportOptions options,
                                                               QList<PortfolioProjectReportSummary> projects,
                                                               QList<PreconstructionTenderSummary> tenders,
                                                               std::optional<QDate> generated) {
    // The theme has to be ready before a block is made, so it is awaited ahead of document().
    co_await pellorinPdfTheme();
    // Without a given date the report carries today's date, read when the theme is ready. Passing
    // a date makes the cover repeatable.
    pdfkit::Document doc = document(leads, options, projects, tenders, generated.value_or(QDate::currentDate()));
    co_return co_await pdfkit::buildPdf(std::move(doc));
}

// The dates are local and written year first, so files sorted by name also stand in order of their
// periods. The name holds the period alone: two reports for the same period get the same name,
// whatever the company.
QString PreconstructionReportPdfService::shareFileName(const PreconstructionReportOptions &options) {
    return QStringLiteral("portfolio-performance-") +
           formatDatePattern(options.periodStart.toLocalTime().date(), u"yyyy-MM-dd") + QStringLiteral("-to-") +
           formatDatePattern(options.periodEnd.toLocalTime().date(), u"yyyy-MM-dd") + QStringLiteral(".pdf");
}

QCoro::Task<> PreconstructionReportPdfService::share(SaveLocationChooser choose,
                                                     QList<PreconstructionTenderSummary> tenders,
                                                     QList<PortfolioLeadReportSummary> leads,
                                                     QList<PortfolioProjectReportSummary> projects,
                                                     PreconstructionReportOptions options) {
    // The name has to be worked out before the next statement, which moves the options into
    // build() and leaves nothing reliable to read.
    const QString name = shareFileName(options);
    // share() and build() take their lists in different orders. The element types differ, so a
    // mix-up fails to compile instead of swapping data. No date is passed, so a shared report is
    // stamped with the current day.
    const QByteArray bytes =
        co_await build(std::move(leads), std::move(options), std::move(projects), std::move(tenders));
    // The chooser is handed over after the PDF is finished, so an exception thrown while building
    // ends the coroutine before the output step is reached.
    co_await PdfOutput::sharePdf(std::move(choose), bytes, name);
}

} // namespace pellorin
