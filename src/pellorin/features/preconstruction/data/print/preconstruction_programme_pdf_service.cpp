/*
 * Turns programme rows into a paged PDF document that puts estimator workload above the tenders
 * with their bars. The data is worked out once into a Build, so that page builders read the same
 * weeks, names, colours and counts. The layout is measured before the first page is added, because
 * that decides whether the workload table shares the tender pages or goes ahead of them, and page
 * headers need the total. Each page is then a header, its content and a footnote in a box of fixed
 * height. Painter callbacks copy what they draw with, since the Build is gone by the time the PDF
 * is written.
 */
#include "features/preconstruction/data/print/preconstruction_programme_pdf_service.h"

#include "core/pdf/pdf_output.h"
#include "core/theme/board_palette.h"
#include "core/theme/document_palette.h"
#include "core/values/en_gb_format.h"
#include "pdfkit/pdfkit.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace pellorin::preconstruction {

namespace preconstruction_programme_pdf_service {
namespace {

const QColor masterInk = QColor::fromRgba(docpalette::masterProgramme::ink);
const QColor grey = QColor::fromRgba(docpalette::masterProgramme::grey);
const QColor footGrey = QColor::fromRgba(docpalette::masterProgramme::footGrey);
const QColor frame = QColor::fromRgba(docpalette::masterProgramme::frame);
const QColor shade = QColor::fromRgba(docpalette::masterProgramme::shade);
const QColor evenColumn = QColor::fromRgba(docpalette::masterProgramme::evenColumn);
const QColor oddColumn = QColor::fromRgba(docpalette::masterProgramme::oddColumn);
const QColor gridLine = QColor::fromRgba(docpalette::masterProgramme::gridLine);

// Width and height of A3 are swapped to get landscape.
constexpr qreal pageWidth = pdfkit::PageFormat::a3Height;
constexpr qreal pageHeight = pdfkit::PageFormat::a3Width;
// Left, top, right, bottom. The top 20 and bottom 18 are written out again in pageBody, so change
// them together.
const QMarginsF pageMargins(24, 20, 24, 18);
// A hair under the page's content height, so that rounding never spills a page onto the next.
constexpr qreal pageBody = pageHeight - 20 - 18 - 0.5;
// Must stay the sum of detailColumns: 180 + 66 + 82 + 72 + 36 + 39 + 35 + 35 = 545. With
// ganttWidth it gives the 1125 that the empty-programme box uses to match the table above it.
constexpr qreal detailsWidth = 545;
constexpr qreal ganttWidth = 580;
constexpr qreal lineHeight = 39;
const QList<qreal> detailColumns{180, 66, 82, 72, 36, 39, 35, 35};
// Paired with detailColumns by index, and in the same order as the cells that programmeTable()
// puts in a row.
const QStringList detailHeadings{"Project / scope", "Status", "Project value", "Estimator",
                                 "Duration",        "Return", "SOS",           "H/O"};
const QString unallocated = QStringLiteral("Unallocated");

// What every page of one build shares.
struct Build {
    // An absent logo and an empty one are treated alike: header() prints the company name instead.
    std::optional<QByteArray> logo;
    QString companyName;
    QList<PreconstructionProgrammeRow> rows;
    // Must hold at least one week: header() takes the first, and the bar area is divided by the
    // number of weeks.
    QList<QDate> weeks;
    QStringList estimators;
    bool unallocatedLast = false; // "Unallocated" ends the list: a row has no estimator, or no row has one
    // Holds nothing useful until document() fills it from the full row list. Taking all rows, not
    // one page's slice, keeps an estimator's colour the same from page to page.
    EstimatorColours colours{{}};
    QDate issued;
    QList<QList<int>> counts; // per estimator line, per week: the same on every page
};

pdfkit::TextStyle printStyle(qreal size, bool bold = false, QColor colour = masterInk) {
    pdfkit::TextStyle s;
    s.size = size;
    s.bold = bold;
    s.colour = colour;
    return s;
}

QString printDate(const QDate &day, const char16_t *pattern) { return formatDatePattern(day, pattern); }

// Both the logo and the company name go into the same 92 by 42 box, so the titles start 92 + 14 =
// 106 from the left edge either way, and the header keeps its height whichever is printed.
pdfkit::Block header(const Build &build, int page, int pages) {
    pdfkit::Block brand;
    if (build.logo && !build.logo->isEmpty()) {
        pdfkit::ImageOptions fit;
        fit.width = 92;
        fit.height = 42;
        fit.alignment = Qt::AlignLeft | Qt::AlignVCenter;
        brand = pdfkit::image(*build.logo, fit);
    } else {
        brand = pdfkit::text(build.companyName, printStyle(13, true).withMaxLines(2));
    }
    pdfkit::BoxStyle brandBox;
    brandBox.width = 92;
    brandBox.height = 42;
    const pdfkit::Block titles = pdfkit::column(
        {pdfkit::text(QStringLiteral("Pre-construction Master Programme"), printStyle(20, true)), pdfkit::vspace(3),
         pdfkit::text(QStringLiteral("Estimator capacity and 10-week tender programme from ") +
                          printDate(build.weeks.first(), u"dd MMM yyyy"),
                      printStyle(9, false, grey))});
    const pdfkit::TextStyle right = printStyle(8, false, grey).withAlign(pdfkit::TextAlign::Right);
    const pdfkit::Block issue =
        pdfkit::column({pdfkit::text(QStringLiteral("Issued ") + printDate(build.issued, u"dd MMM yyyy"), right),
                        pdfkit::text(QStringLiteral("Page %1 of %2").arg(page).arg(pages), right)},
                       pdfkit::FlexOptions{pdfkit::MainAlign::Start, pdfkit::CrossAlign::End, 0});
    // Right-aligned texts take all the width they are offered: the issue column gets a fixed one.
    pdfkit::BoxStyle issueBox;
    issueBox.width = 150;
    return pdfkit::row(
        {pdfkit::box(brand, brandBox), pdfkit::hspace(14), pdfkit::expanded(titles), pdfkit::box(issue, issueBox)});
}

pdfkit::Block tableCell(const QString &text, qreal size = 7.5, bool bold = true,
                        pdfkit::TextAlign align = pdfkit::TextAlign::Left) {
    return pdfkit::padding(pdfkit::text(text, printStyle(size, bold).withAlign(align)), QMarginsF(4, 4, 4, 4));
}

// The dot is a 7 by 7 painter centred against the name. The name takes the remaining width, so a
// long one wraps inside its own column rather than pushing the counts aside.
pdfkit::Block estimatorCell(const QString &name, const QColor &colour) {
    const pdfkit::Block dot = pdfkit::painter(
        7,
        [colour](QPainter &painter, const QRectF &box) {
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(colour);
            painter.drawEllipse(QRectF(box.left(), box.top(), 7, 7));
        },
        pdfkit::PainterOptions{7, pdfkit::PainterOverflow::Clip});
    return pdfkit::padding(
        pdfkit::row({dot, pdfkit::hspace(5), pdfkit::expanded(pdfkit::text(name, printStyle(7.5, true)))},
                    pdfkit::FlexOptions{pdfkit::MainAlign::Start, pdfkit::CrossAlign::Center, 0}),
        QMarginsF(4, 3, 4, 3));
}

// A pill badge: 3 above it, 16 of badge and 3 below make the cell height of 22, and the corner
// radius of 8 is half the badge height. Zero is drawn in neutral colours so that free weeks stand
// apart from busy ones.
pdfkit::Block countCell(int count, const QColor &colour) {
    return pdfkit::painter(22, [count, colour](QPainter &painter, const QRectF &box) {
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF badge(box.center().x() - 12, box.top() + 3, 24, 16);
        if (count == 0) {
            painter.setPen(QPen(frame, 0.6));
            painter.setBrush(QColor::fromRgba(docpalette::paper));
        } else {
            // Outline and fill are lighter tones of the text colour. A colour of lightness 0.5
            // gets an outline of 0.525 and a fill of 0.69; one of 0.8 would reach 1.104 for the
            // fill and is capped at 1, which is white.
            painter.setPen(QPen(detail::programmeLightened(colour, 1.05), 0.6));
            painter.setBrush(detail::programmeLightened(colour, 1.38));
        }
        painter.drawRoundedRect(badge, 8, 8);
        painter.setPen(count == 0 ? grey : colour);
        painter.setFont(pdfkit::pdfFont(8, true));
        painter.drawText(badge, Qt::AlignCenter, QString::number(count));
    });
}

// The workload table over some of the estimator list (all of it unless the list overflows).
pdfkit::Block workloadTable(const Build &build, qsizetype from, qsizetype count, bool continued) {
    pdfkit::Table table;
    // Widths are shares: with ten weeks the name column takes 2.1 of 12.1, about 17% of the table.
    table.columns.append(pdfkit::TableColumn::flex(2.1));
    pdfkit::TableRow heading;
    heading.cells.append(tableCell(QStringLiteral("Estimator")));
    for (const QDate &week : build.weeks) {
        table.columns.append(pdfkit::TableColumn::flex(1.0));
        heading.cells.append(
            tableCell(QStringLiteral("w/c ") + printDate(week, u"dd MMM"), 7.5, true, pdfkit::TextAlign::Center));
    }
    table.headerRows.append(heading.withBackground(shade));
    for (qsizetype i = from; i < from + count; ++i) {
        const QString &name = build.estimators.at(i);
        // The unallocated line is recognised by its position in the full list, not by its text or
        // its place on this page, so the test still holds when the list is split over several
        // pages.
        const bool isUnallocated = build.unallocatedLast && i == build.estimators.size() - 1;
        const QColor colour =
            isUnallocated ? boardpalette::estimatorColour(0) : boardpalette::estimatorColour(build.colours.index(name));
        pdfkit::TableRow line;
        line.cells.append(estimatorCell(name, colour));
        for (const int count : build.counts.at(i)) {
            line.cells.append(countCell(count, colour));
        }
        table.rows.append(line);
    }
    table.style = pdfkit::TableStyle::ruled(0.6, frame);
    table.style.cellPadding = QMarginsF(0, 0, 0, 0);
    table.style.verticalAlign = pdfkit::VerticalAlign::Middle;
    const QString title = continued ? QStringLiteral("Estimator workload · next 10 weeks (continued)")
                                    : QStringLiteral("Estimator workload · next 10 weeks");
    pdfkit::BoxStyle box;
    box = box.withBorder(pdfkit::Border{1, frame}).withPadding(8);
    box.radius = 5;
    return pdfkit::box(
        pdfkit::column({pdfkit::text(title, printStyle(10, true)), pdfkit::vspace(5), pdfkit::table(table)}), box);
}

// The height is fixed whatever the text, which makes table heights predictable: a full slice is 27
// for the heading plus 11 × 39 = 429 for the rows, before rules. document() relies on this when it
// measures one slice for all.
pdfkit::Block fixedBox(pdfkit::Block child, qreal height, std::optional<QColor> background = std::nullopt) {
    pdfkit::BoxStyle box;
    box.height = height;
    box.background = background;
    box.padding = QMarginsF(2, 2, 2, 2); // "dd/MM/yy" must fit the 35-point date columns
    return pdfkit::box(child, box);
}

pdfkit::Block bodyBox(const QString &text, bool bold = false) {
    return fixedBox(pdfkit::text(text, printStyle(6.7, bold).withMaxLines(2)), lineHeight);
}

pdfkit::Block headerBox(const QString &text, pdfkit::TextAlign align = pdfkit::TextAlign::Left) {
    return fixedBox(pdfkit::text(text, printStyle(6.5, true).withAlign(align).withMaxLines(2)), 27);
}

// Draws striped weeks with the tender's bar across them. Without a span only the stripes and grid
// appear. The span is counted from midnight on the first week's date, so the bar and the week
// headings share one origin.
pdfkit::Block ganttCell(const Build &build, const PreconstructionProgrammeRow &row) {
    const int weeks = int(build.weeks.size());
    const std::optional<ProgrammeBarSpan> span = programmeBarSpan(row, QDateTime(build.weeks.first(), QTime(0, 0)));
    const QColor colour = boardpalette::estimatorColour(build.colours.index(row.estimator));
    return pdfkit::painter(
        lineHeight,
        [weeks, span, colour](QPainter &painter, const QRectF &box) {
            const qreal w = box.width() / weeks;
            for (int i = 0; i < weeks; ++i) {
                painter.fillRect(QRectF(box.left() + i * w, box.top(), w, box.height()),
                                 i % 2 == 0 ? evenColumn : oddColumn);
            }
            painter.setPen(QPen(gridLine, 0.4));
            // Starts at 1 so that lines fall only between weeks; the outer edges are left to the
            // table's own rules.
            for (int i = 1; i < weeks; ++i) {
                painter.drawLine(QPointF(box.left() + i * w, box.top()), QPointF(box.left() + i * w, box.bottom()));
            }
            if (!span) {
                return;
            }
            // Days are scaled to the cell width: startDay 14 and dayCount 21 of totalDays 70 in a
            // width of 580 give left 116 and width 174. The casts to qreal come before the
            // division, as integer division would give 0 here. The minimum width of 2 keeps a very
            // short bar visible.
            const qreal left = box.left() + qreal(span->startDay) / span->totalDays * box.width();
            const qreal width = std::max<qreal>(qreal(span->dayCount) / span->totalDays * box.width(), 2);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(colour);
            // 12 above, 15 of bar and 12 below add up to lineHeight, 39. Change them together to
            // keep the bar centred.
            painter.drawRoundedRect(QRectF(left, box.top() + 12, width, 15), 4, 4);
        },
        pdfkit::PainterOptions{ganttWidth, pdfkit::PainterOverflow::Clip});
}

QString shortDate(const std::optional<QDate> &day) {
    return day ? printDate(*day, u"dd/MM/yy") : QStringLiteral("Not set");
}

pdfkit::Block programmeTable(const Build &build, const QList<PreconstructionProgrammeRow> &slice) {
    pdfkit::Table table;
    pdfkit::TableRow heading;
    for (qsizetype i = 0; i < detailColumns.size(); ++i) {
        table.columns.append(pdfkit::TableColumn::fixed(detailColumns.at(i)));
        heading.cells.append(headerBox(detailHeadings.at(i)));
    }
    // Ten weeks give columns of 58. The widths are fixed rather than shared out, so the headings
    // line up with the stripes that ganttCell() draws by the same division.
    const qreal weekWidth = ganttWidth / build.weeks.size();
    for (const QDate &week : build.weeks) {
        table.columns.append(pdfkit::TableColumn::fixed(weekWidth));
        heading.cells.append(headerBox(printDate(week, u"dd MMM"), pdfkit::TextAlign::Center));
    }
    table.headerRows.append(heading.withBackground(shade));
    for (const PreconstructionProgrammeRow &row : slice) {
        pdfkit::TableRow line;
        // The cells follow the order of detailHeadings. The last one spans all week columns, so a
        // bar can run across week boundaries in a single painter. The first cell is limited to two
        // lines, so a project name that wraps leaves no line for the scope.
        line.cells = {bodyBox(row.name + QLatin1Char('\n') + row.scope, true),
                      bodyBox(row.statusLabel),
                      bodyBox(programmePrintMoney(row.value)),
                      bodyBox(row.estimator.value_or(unallocated)),
                      bodyBox(QString::number(row.durationWeeks) + QStringLiteral("w")),
                      bodyBox(printDate(row.returnAt.date(), u"dd/MM/yy")),
                      bodyBox(shortDate(row.proposedStartDate)),
                      bodyBox(shortDate(row.proposedHandoverDate)),
                      pdfkit::TableCell(ganttCell(build, row)).withSpan(int(build.weeks.size()))};
        table.rows.append(line);
    }
    table.style = pdfkit::TableStyle::ruled(0.5, frame);
    table.style.cellPadding = QMarginsF(0, 0, 0, 0);
    QList<pdfkit::Block> parts{
        pdfkit::text(QStringLiteral("Tender programme · chronological tender return order"), printStyle(10, true)),
        pdfkit::vspace(5), pdfkit::table(table)};
    // Happens only when the programme has no rows at all, as chunks() then returns one empty
    // slice. The message box goes under the bare table heading.
    if (slice.isEmpty()) {
        pdfkit::BoxStyle empty;
        empty = empty.withBorder(pdfkit::Border{1, frame});
        empty.height = 38;
        empty.width = detailsWidth + ganttWidth;
        parts.append(
            pdfkit::box(pdfkit::column({pdfkit::text(QStringLiteral("No live tenders in this programme."),
                                                     printStyle(8, false, grey).withAlign(pdfkit::TextAlign::Center))},
                                       pdfkit::FlexOptions{pdfkit::MainAlign::Center, pdfkit::CrossAlign::Stretch, 0}),
                        empty));
    }
    return pdfkit::column(parts);
}

pdfkit::Block footnote() {
    return pdfkit::text(QStringLiteral("Tender durations run backwards from the recorded tender return date. Estimator "
                                       "workload counts include every tender whose duration overlaps that week."),
                        printStyle(7, false, footGrey));
}

// The expanding spacer takes up the height left over and so pushes the footnote to the bottom of
// the sheet, however short the content is.
pdfkit::Block printPage(QList<pdfkit::Block> content) {
    content.append(pdfkit::expanded(pdfkit::spacer(0, 0)));
    content.append(footnote());
    pdfkit::BoxStyle sheet;
    sheet.height = pageBody;
    return pdfkit::box(pdfkit::column(content), sheet);
}

// Splits the rows in order: 25 rows become slices of 11, 11 and 3. No rows still give one empty
// slice, so that a page is printed with the "no live tenders" message.
QList<QList<PreconstructionProgrammeRow>> chunks(const QList<PreconstructionProgrammeRow> &rows) {
    QList<QList<PreconstructionProgrammeRow>> slices;
    for (qsizetype i = 0; i < rows.size(); i += PreconstructionMasterProgrammePdfService::rowsPerPage) {
        slices.append(rows.mid(i, PreconstructionMasterProgrammePdfService::rowsPerPage));
    }
    if (slices.isEmpty()) {
        slices.append(QList<PreconstructionProgrammeRow>());
    }
    return slices;
}

// The page's workload names; with no rows at all, one "Unallocated" row of zeros.
QStringList estimatorList(const QList<PreconstructionProgrammeRow> &rows, bool &unallocatedLast) {
    QStringList names = programmeWorkloadNames(rows);
    if (names.isEmpty()) {
        names.append(unallocated);
    }
    unallocatedLast =
        std::any_of(rows.begin(), rows.end(),
                    [](const auto &row) { return !row.estimator || row.estimator->trimmed().isEmpty(); }) ||
        rows.isEmpty();
    return names;
}

} // namespace
} // namespace preconstruction_programme_pdf_service

using namespace preconstruction_programme_pdf_service;

QColor detail::programmeLightened(const QColor &colour, double factor) {
    const QColor hsl = colour.toHsl();
    // Qt reports a hue of -1 for greys. Zero serves as well, since their saturation is 0.
    const float hue = std::max(hsl.hslHueF(), 0.0f);
    // QColor::fromHslF() gives an invalid colour for a lightness above 1, hence the cap. Alpha is
    // not passed on, so the result is opaque.
    const float lightness = std::min(hsl.lightnessF() * float(factor), 1.0f);
    return QColor::fromHslF(hue, hsl.hslSaturationF(), lightness).toRgb();
}

pdfkit::Document PreconstructionMasterProgrammePdfService::document(const std::optional<QByteArray> &companyLogoBytes,
                                                                    const QString &companyName,
                                                                    QList<PreconstructionProgrammeRow> rows,
                                                                    const QDateTime &weekStart, const QDate &issued) {
    // Sorting comes first because the slices are cut from this order and the table title promises
    // tenders by return date.
    rows = programmeRowsByReturn(std::move(rows));
    Build build;
    build.logo = companyLogoBytes;
    build.companyName = companyName;
    build.rows = rows;
    build.weeks = programmeWindowWeeks(weekStart);
    // Also sets unallocatedLast, which the counting loop below needs.
    build.estimators = estimatorList(rows, build.unallocatedLast);
    build.colours = EstimatorColours(rows);
    build.issued = issued;
    for (qsizetype i = 0; i < build.estimators.size(); ++i) {
        const bool isUnallocated = build.unallocatedLast && i == build.estimators.size() - 1;
        QList<int> counts;
        for (const QDate &week : build.weeks) {
            const QDateTime at(week, QTime(0, 0));
            // Rows without an estimator have no name to match, so the last line is counted by a
            // function of its own. Both work on all rows, not on a page's slice.
            counts.append(isUnallocated ? unallocatedTenderCountForWeek(build.rows, at)
                                        : estimatorTenderCountForWeek(build.rows, build.estimators.at(i), at));
        }
        build.counts.append(counts);
    }

    const QList<QList<PreconstructionProgrammeRow>> slices = chunks(build.rows);
    const qreal width = pageWidth - pageMargins.left() - pageMargins.right();

    // How many workload rows fit beside a full slice of tenders, and on a page of their own.
    pdfkit::Measurer measure;
    // The first slice is as tall as any other, because rows have a fixed height and only the last
    // slice can be shorter. One measurement therefore settles the layout of every tender page.
    const QList<PreconstructionProgrammeRow> fullSlice = build.rows.mid(0, rowsPerPage);
    // The real page numbers are not known yet, so 1 of 1 is used to measure the header.
    const qreal fixedParts =
        measure.blockSize(header(build, 1, 1), width).height() + measure.blockSize(footnote(), width).height();
    const qreal tenders = measure.blockSize(programmeTable(build, fullSlice), width).height();
    const qsizetype estimators = build.estimators.size();
    const pdfkit::Block whole = workloadTable(build, 0, estimators, false);
    const qreal wholeHeight = measure.blockSize(whole, width).height();
    // The 10 is the gap that addPage puts under the header, and the 12 is the gap between the two
    // tables on a tender page. Keep them in step with those calls, or the test no longer matches
    // what is printed.
    const bool overflows = fixedParts + 10 + wholeHeight + 12 + tenders > pageBody;

    QList<QPair<qsizetype, qsizetype>> workloadPages; // first row, row count
    if (overflows) {
        const qreal empty = measure.blockSize(workloadTable(build, 0, 0, false), width).height();
        // One line's height is the difference between a table with one line and one with none, and
        // it stands for all lines. The lower limit of 1 rules out division by zero below.
        const qreal perRow =
            std::max<qreal>((measure.blockSize(workloadTable(build, 0, 1, false), width).height() - empty), 1);
        // Rounded down to whole lines, with 2 kept as slack: 640 of room at 22.6 a line gives 28.
        // At least 1, or the loop below would never advance.
        const qsizetype fit = std::max<qsizetype>(qsizetype((pageBody - fixedParts - 10 - empty - 2) / perRow), 1);
        // With 60 estimators and 28 to a page this gives {0, 28}, {28, 28} and {56, 4}.
        for (qsizetype from = 0; from < estimators; from += fit) {
            workloadPages.append({from, std::min(fit, estimators - from)});
        }
    }
    const int pages = int(workloadPages.size() + slices.size());

    pdfkit::Document document;
    document.format = pdfkit::PageFormat::custom(pageWidth, pageHeight).withMargins(pageMargins);
    document.title = QStringLiteral("Pre-construction Master Programme");
    int number = 0;
    const auto addPage = [&](QList<pdfkit::Block> content) {
        // The break goes before each page except the first, so the document does not end on a
        // blank page.
        if (number > 0) {
            document.body.append(pdfkit::pageBreak());
        }
        ++number;
        // Prepended in reverse: the gap goes in first, then the header above it.
        content.prepend(pdfkit::vspace(10));
        content.prepend(header(build, number, pages));
        document.body.append(printPage(content));
    };
    for (const auto &[from, count] : workloadPages) {
        addPage({workloadTable(build, from, count, from > 0)});
    }
    // When the table has pages of its own, one line pointing to them takes its place. They are
    // numbered from 1 because they are added before the tender pages.
    const pdfkit::Block workload =
        overflows
            ? pdfkit::text(
                  QStringLiteral("Estimator workload · next 10 weeks: see pages 1 to %1.").arg(workloadPages.size()),
                  printStyle(9, true, grey))
            : whole;
    for (const QList<PreconstructionProgrammeRow> &slice : slices) {
        addPage({workload, pdfkit::vspace(12), programmeTable(build, slice)});
    }
    return document;
}

// Parameters are taken by value because the coroutine can suspend, and references to the caller's
// objects might not outlive that.
QCoro::Task<QByteArray> PreconstructionMasterProgrammePdfService::build(std::optional<QByteArray> companyLogoBytes,
                                                                        QString companyName,
                                                                        QList<PreconstructionProgrammeRow> rows,
                                                                        QDateTime weekStart,
                                                                        std::optional<QDate> issued) {
    // Has to finish before document() runs, since the layout there depends on measuring text with
    // the loaded fonts.
    co_await pellorinPdfTheme();
    pdfkit::Document doc =
        document(companyLogoBytes, companyName, std::move(rows), weekStart, issued.value_or(QDate::currentDate()));
    co_return co_await pdfkit::buildPdf(std::move(doc));
}

} // namespace pellorin::preconstruction
