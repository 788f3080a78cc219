/*
 * Builds the weekly resource plan as a printable document, one section for each group of up to
 * eleven people. Rows are split into groups first, and each group becomes a page body of legend,
 * gap and table, while the header and footer come from callbacks run at layout time. For each
 * person and week one function picks the printed text and another picks the colours, and the table
 * joins the two. Nothing is kept between calls: the weeks passed in set both the columns and the
 * printed period.
 */
#include "core/theme/master_programme_pdf_palette.h"
#include "model/programme/data/print/master_programme_pdf_frame.h"
#include "model/programme/data/print/company_planning_pdf_service.h"
#include "pdfkit/pdfkit.h"

// The weekly resource plan document: one fixed landscape page for every eleven people, a column a
// week.

namespace pellorin {

namespace {

namespace pk = pdfkit;
namespace pal = masterprogrammepdfpalette;
using mpdf::colour;

// With the fixed heights below, a full table is 28 + 11 × 34 = 402 points high. Raising this count
// or either height makes every full page taller by that much, on top of the legend and the header.
constexpr int rpdocPeoplePerPage = 11;
constexpr qreal rpdocPersonWidth = 122;
// Week columns do not shrink to fit: twelve weeks need 122 + 12 × 52 = 746 points across, so the
// caller's number of weeks decides the table's width.
constexpr qreal rpdocWeekWidth = 52;
constexpr qreal rpdocHeaderHeight = 28;
constexpr qreal rpdocRowHeight = 34;

pk::Block rpdocLegend(qreal width) {
    const struct {
        const char *label;
        QRgb colour;
    } items[] = {{"Available", pal::available},
                 {"Allocated", pal::allocated},
                 {"Multiple / busy", pal::busy},
                 {"Clash", pal::clash},
                 {"AL - annual leave", pal::leave}};
    QList<pk::Block> blocks;
    for (const auto &item : items) {
        blocks.append(pk::row(
            {pk::box(pk::Block(), pk::BoxStyle().withBackground(colour(item.colour)).withWidth(8).withHeight(8)),
             pk::hspace(4), pk::text(QString::fromLatin1(item.label), pk::TextStyle{7, false, colour(pal::ink)})},
            pk::FlexOptions{pk::MainAlign::Start, pk::CrossAlign::Center, 0}));
    }
    // The entries are laid out against the page's content width, so the caller must pass the width
    // of the page the legend is placed on.
    return mpdf::wrapped(blocks, width, 14, 4);
}

// The printed text of a week: leave with who covers it, else the week's own label.
QString rpdocCellText(const ResourcePlanPdfCell &cell) {
    // Leave replaces the week's label altogether, so a label set on a leave week is not printed.
    if (!cell.onLeave) {
        return cell.label;
    }
    if (cell.coverNames.isEmpty()) {
        return QStringLiteral("AL - no cover");
    }
    // The line break puts the cover names under the code. Two names print as "AL", then "Cover: "
    // and both names with a comma between them.
    return QStringLiteral("AL\nCover: ") + mpdf::pdfSafe(cell.coverNames.join(QStringLiteral(", ")));
}

// Ground and text colour are chosen together so that a dark ground gets the light ink.
struct RpdocCellLook {
    QRgb ground;
    QRgb ink;
};

// The first match wins, so a clash shows even when the person is also on leave. The text is chosen
// separately: such a week prints its leave text on the clash colour.
RpdocCellLook rpdocCellLook(const ResourcePlanPdfCell &cell) {
    if (cell.clash) {
        return {pal::clash, pal::reverseInk};
    }
    if (cell.onLeave) {
        return {pal::leave, pal::reverseInk};
    }
    if (cell.projectNames.isEmpty()) {
        return {pal::freeCell, pal::ink};
    }
    // One project gives the single colour, two or more the several colour. An empty list has
    // already returned above.
    return {cell.projectNames.size() == 1 ? pal::singleCell : pal::severalCell, pal::ink};
}

// The box has a fixed height and centres its text vertically, which keeps every row equally high
// whatever its text.
pk::TableCell rpdocCell(const QString &text, qreal height, const pk::TextStyle &style, const QMarginsF &inset) {
    pk::BoxStyle box = pk::BoxStyle().withHeight(height);
    box.padding = inset;
    return pk::TableCell(pk::box(
        pk::column({pk::text(text, style)}, pk::FlexOptions{pk::MainAlign::Center, pk::CrossAlign::Stretch, 0}), box));
}

pk::Block rpdocTable(const QList<ResourcePlanPdfRow> &rows, const QList<QDate> &weeks) {
    pk::Table table;
    table.style = pk::TableStyle::ruled(0.6, colour(pal::rule));
    // Each cell's box brings its own inset. Padding from the table as well would make rows higher
    // than the fixed heights the page count relies on.
    table.style.cellPadding = QMarginsF();
    table.style.headerBackground = colour(pal::headerBand);
    // Week cells paint their own ground, which leaves the stripes to the person column.
    table.style.zebra = {colour(pal::paper), colour(pal::zebra)};
    table.columns.append(pk::TableColumn::fixed(rpdocPersonWidth));
    for (qsizetype i = 0; i < weeks.size(); ++i) {
        table.columns.append(pk::TableColumn::fixed(rpdocWeekWidth, pk::TextAlign::Center));
    }
    const pk::TextStyle head{6.5, true, colour(pal::reverseInk)};
    const QMarginsF headInset(4, 2, 4, 2);
    pk::TableRow heading;
    heading.cells.append(rpdocCell(QStringLiteral("Person / weekly workload"), rpdocHeaderHeight, head, headInset));
    for (const QDate &week : weeks) {
        heading.cells.append(rpdocCell(week.toString(QStringLiteral("dd MMM")), rpdocHeaderHeight,
                                       head.withAlign(pk::TextAlign::Center), headInset));
    }
    table.headerRows.append(heading);

    // The line limits keep text inside the 34-point row: its insets leave 30 points, and four week
    // lines at size 5.5 take 22 before line spacing.
    const pk::TextStyle person = pk::TextStyle{6.2, true, colour(pal::ink)}.withMaxLines(3);
    const pk::TextStyle week = pk::TextStyle{5.5, true, colour(pal::ink), pk::TextAlign::Center}.withMaxLines(4);
    for (const ResourcePlanPdfRow &row : rows) {
        pk::TableRow line;
        line.cells.append(rpdocCell(mpdf::value(row.name), rpdocRowHeight, person, QMarginsF(4, 2, 4, 2)));
        // One cell a week shown: a row with fewer cells is padded, extra cells are not printed.
        for (qsizetype i = 0; i < weeks.size(); ++i) {
            // value() gives a default-constructed cell past the end of the list, where at() would
            // be out of range.
            const ResourcePlanPdfCell cell = row.cells.value(i);
            const RpdocCellLook look = rpdocCellLook(cell);
            line.cells.append(
                rpdocCell(rpdocCellText(cell), rpdocRowHeight, week.withColour(colour(look.ink)), QMarginsF(2, 2, 2, 2))
                    .withBackground(colour(look.ground)));
        }
        table.rows.append(line);
    }
    return pk::table(std::move(table));
}

} // namespace

pdfkit::Document MasterProgrammePdfService::resourcePlanDocument(const QByteArray &logo, const QString &companyName,
                                                                 const QString &roleLabel,
                                                                 const QList<ResourcePlanPdfRow> &rows,
                                                                 const QList<QDate> &weeks) const {
    const pk::PageFormat format = mpdf::landscapePage();
    const QString title = QStringLiteral("Weekly Resource Plan - ") + roleLabel;
    // With no weeks both ends fall back to today, since first() and last() must not be called on
    // an empty list. Otherwise each entry is taken as a week's first day, so a last week starting
    // on the 3rd ends the period on the 9th.
    const QDate from = weeks.isEmpty() ? today() : weeks.first();
    const QDate to = weeks.isEmpty() ? today() : weeks.last().addDays(6);
    const QString period = from.toString(QStringLiteral("dd MMM yyyy")) + QStringLiteral(" - ") +
                           to.toString(QStringLiteral("dd MMM yyyy"));
    QList<QList<ResourcePlanPdfRow>> groups = mpdf::chunks(rows, rpdocPeoplePerPage);
    // A plan with nobody in it still prints one page, with its legend and heading row, rather than
    // a document without sections.
    if (groups.isEmpty()) {
        groups.append(QList<ResourcePlanPdfRow>());
    }
    const pk::Block legend = rpdocLegend(format.contentWidth());
    const mpdf::TitleBlock block{logo, title, companyName, period, today()};
    pk::Document doc;
    doc.format = format;
    doc.title = title;
    for (const QList<ResourcePlanPdfRow> &group : groups) {
        pk::DocumentSection page;
        page.format = format;
        // The callbacks run after this function has returned, so they hold copies of the title
        // block and title. Capturing by reference would leave them pointing at dead locals.
        page.header = [block](const pk::PageInfo &info) { return mpdf::header(block, info); };
        page.headerSpacing = 8;
        page.footer = [title](const pk::PageInfo &) { return mpdf::footer(title); };
        page.footerSpacing = 6;
        page.body << legend << pk::vspace(8) << rpdocTable(group, weeks);
        doc.sections.append(std::move(page));
    }
    return doc;
}

} // namespace pellorin
