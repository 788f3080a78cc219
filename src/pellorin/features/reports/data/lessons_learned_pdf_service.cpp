/*
 * Builds the project close-out review as an A4 landscape PDF. Control starts in build(), which
 * waits for the PDF theme, narrows the records to one project and hands them to document(). There
 * the records are analysed and turned into a LessonsReportContent, and the helpers above it turn
 * parts of that content into pdfkit blocks. The order in which blocks are appended to the document
 * body is the printed order, and sections whose data is absent are left out along with their
 * headings. The helpers share only constant colours, sizes and wording, so a block depends on
 * nothing but its arguments and those constants.
 */
#include "features/reports/data/lessons_learned_pdf_service.h"

#include "core/pdf/pdf_output.h"
#include "core/theme/document_palette.h"
#include "model/company/domain/programme_title_defaults.h"
#include "model/projects/domain/project.h"
#include "features/reports/domain/lessons_report_content.h"
#include "pdfkit/pdfkit.h"

#include <cmath>

namespace pellorin::reports {

namespace lessons_learned_pdf_service {
namespace {

// fromRgba keeps the alpha byte of the palette value, where fromRgb would ignore it. A palette
// entry used here therefore needs its alpha set: with zero alpha the colour would be fully
// transparent.
const QColor ink = QColor::fromRgba(docpalette::closeOut::ink);
const QColor muted = QColor::fromRgba(docpalette::closeOut::muted);
const QColor frame = QColor::fromRgba(docpalette::closeOut::frame);
const QColor panel = QColor::fromRgba(docpalette::closeOut::panel);
const QColor band = QColor::fromRgba(docpalette::closeOut::band);
const QColor bandMuted = QColor::fromRgba(docpalette::closeOut::bandMuted);
const QColor violet = QColor::fromRgba(docpalette::closeOut::violet);
const QColor tableHeader = QColor::fromRgba(docpalette::closeOut::tableHeader);
const QColor zebraShade = QColor::fromRgba(docpalette::closeOut::zebraShade);
const QColor chipAmber = QColor::fromRgba(docpalette::closeOut::chipAmber);
const QColor chipAmberInk = QColor::fromRgba(docpalette::closeOut::chipAmberInk);

// QMarginsF takes left, top, right, bottom, so the larger 34 is at the foot of the page.
// contentWidth() repeats the left and right values as a plain number and must change with them.
const QMarginsF pageMargins(26, 26, 26, 34);
constexpr qreal tileSpacing = 8;
constexpr qreal panelPadding = 10;
constexpr qreal positionTileWidth = 139;
constexpr qreal commercialTileWidth = 122;
// A tile value of this many characters or more prints smaller so it stays on one line.
constexpr int longTileValue = 18;

// Adjacent literals are joined with nothing between them, so each piece but the last ends in a
// space; dropping one would run two words together. The text is read as UTF-8 when printed.
const char *const purposeText =
    "A factual review of delivery performance and turnaround times recorded in Pellorin. It highlights what "
    "affected the project, how quickly decisions were reached and the practical changes that could improve future "
    "projects. Where available, the close-out also records the CVR position and compares planned labour with "
    "actual labour used. The report supports a team review; it does not assign contractual liability.";

const char *const coverageText =
    "Turnaround figures use calendar days between the dates recorded in Pellorin. A dash means the relevant date or "
    "link was not available. Daily diary coverage compares distinct diary dates with elapsed Monday-to-Friday "
    "project days; weekends are excluded. The report should be reviewed with the delivery team so that context, "
    "causes and agreed actions can be confirmed.";

pdfkit::TextStyle style(qreal size, bool bold = false, QColor colour = ink) {
    pdfkit::TextStyle s;
    s.size = size;
    s.bold = bold;
    s.colour = colour;
    return s;
}

// Callers that work out how much width is left inside the panel, as fieldPanel() does, subtract
// panelPadding twice. That sum holds only while they take the default padding here.
pdfkit::BoxStyle lightPanel(qreal padding = panelPadding) {
    pdfkit::BoxStyle b = pdfkit::BoxStyle{}.withBackground(panel).withPadding(padding);
    b.radius = 6;
    return b;
}

pdfkit::Block stack(QList<pdfkit::Block> children, qreal spacing = 0) {
    return pdfkit::column(std::move(children), pdfkit::FlexOptions{pdfkit::MainAlign::Start, {}, spacing});
}

// The violet bar is an empty block given a size and a background. The title carries its own space,
// 14 above and 8 below, which is why document() adds no gaps between titled sections.
pdfkit::Block sectionTitle(const QString &title) {
    pdfkit::BoxStyle bar = pdfkit::BoxStyle{}.withBackground(violet).withWidth(4).withHeight(18);
    bar.radius = 2;
    return pdfkit::padding(pdfkit::row({pdfkit::box(pdfkit::Block(), bar), pdfkit::text(title, style(15, true))},
                                       pdfkit::FlexOptions{pdfkit::MainAlign::Start, pdfkit::CrossAlign::Center, 8}),
                           QMarginsF(0, 14, 0, 8));
}

// Fixed-width tiles in rows that wrap within `width`.
pdfkit::Block wrapped(const QList<pdfkit::Block> &tiles, qreal tileWidth, qreal width) {
    // n tiles need n widths but only n - 1 gaps, so one gap is added to the width before dividing.
    // On A4 landscape, about 842 points wide, a panel has roughly 770 inside: 139-point tiles give
    // 778 / 147 = 5.29, so 5 to a row, and 122-point tiles give 778 / 130 = 5.98, also 5. The
    // floor of 1 matters because a tile wider than the panel would give 0, and the loop below
    // would never advance.
    const int perRow = std::max(1, int(std::floor((width + tileSpacing) / (tileWidth + tileSpacing))));
    QList<pdfkit::Block> rows;
    for (qsizetype i = 0; i < tiles.size(); i += perRow) {
        QList<pdfkit::Block> cells;
        // The last row stops at the end of the list, and its tiles keep their width because each
        // is boxed to tileWidth. No fillers are needed here, unlike in grid().
        for (qsizetype j = i; j < std::min<qsizetype>(i + perRow, tiles.size()); ++j) {
            cells << pdfkit::box(tiles[j], pdfkit::BoxStyle{}.withWidth(tileWidth));
        }
        rows << pdfkit::row(cells, pdfkit::FlexOptions{pdfkit::MainAlign::Start, {}, tileSpacing});
    }
    return stack(rows, tileSpacing);
}

// Equal tiles, `perRow` to a row; a short last row keeps the tile width.
pdfkit::Block grid(const QList<pdfkit::Block> &tiles, int perRow) {
    // `perRow` must be at least 1, since it is the loop's step and a zero would never end. An
    // empty list gives an empty stack.
    QList<pdfkit::Block> rows;
    for (qsizetype i = 0; i < tiles.size(); i += perRow) {
        QList<pdfkit::Block> cells;
        // This runs to a full row even past the end of the list, and the missing places become
        // empty expanded cells. Six tiles at 4 to a row give a second row of two tiles and two
        // blanks; without the blanks those two would each stretch to half the width.
        for (qsizetype j = i; j < i + perRow; ++j) {
            cells << pdfkit::expanded(j < tiles.size() ? tiles[j] : pdfkit::Block());
        }
        rows << pdfkit::row(cells,
                            pdfkit::FlexOptions{pdfkit::MainAlign::Start, pdfkit::CrossAlign::Stretch, tileSpacing});
    }
    return stack(rows, tileSpacing);
}

// The 52 is the left and right page margins, 26 each.
qreal contentWidth() { return pdfkit::PageFormat::a4(pdfkit::Orientation::Landscape).size.width() - 52; }

// Lays out one dark band from left to right: the logo if there is one, the report and project
// lines, then the issue box. Logo and issue box have fixed widths and the lines between them take
// the rest.
pdfkit::Block titleBlock(const ProgrammeTitleDefaults &defaults, const LessonsReportContent &c) {
    QList<pdfkit::Block> cells;
    // A logo that is unset and one that is set but has no bytes are treated alike: no white box is
    // drawn and the text starts at the left edge of the band.
    if (const std::optional<QByteArray> logo = defaults.companyLogoBytes(); logo && !logo->isEmpty()) {
        pdfkit::ImageOptions fit;
        // The image must fit inside the padding of its box: 118 x 62 less 6 on each side leaves
        // 106 x 50. Change the padding and these two figures together.
        fit.width = 118 - 12;
        fit.height = 62 - 12;
        pdfkit::BoxStyle white = pdfkit::BoxStyle{}
                                     .withBackground(QColor::fromRgba(docpalette::paper))
                                     .withWidth(118)
                                     .withHeight(62)
                                     .withPadding(6);
        white.radius = 4;
        cells << pdfkit::box(pdfkit::image(*logo, fit), white);
    }
    QList<pdfkit::Block> lines{
        pdfkit::text(QStringLiteral("Project Close-Out Review"),
                     style(25, true, QColor::fromRgba(docpalette::reverseInk))),
        pdfkit::text(QStringLiteral("Performance analysis and lessons learned"), style(10, false, bandMuted)),
        pdfkit::vspace(4), pdfkit::text(c.projectName, style(16, true, QColor::fromRgba(docpalette::reverseInk)))};
    // Empty lines are skipped rather than printed blank, so the band is shorter when the address
    // or the job line is missing.
    if (!c.siteAddress.isEmpty()) {
        lines << pdfkit::text(c.siteAddress, style(9, false, bandMuted));
    }
    if (!c.jobClientLine.isEmpty()) {
        lines << pdfkit::text(c.jobClientLine, style(9, false, bandMuted));
    }
    cells << pdfkit::expanded(stack(lines, 2));
    pdfkit::BoxStyle issuedBox =
        pdfkit::BoxStyle{}.withBorder(pdfkit::Border{0.6, bandMuted}).withPadding(8).withWidth(150);
    issuedBox.radius = 4;
    cells << pdfkit::box(stack({pdfkit::text(lessons_report_content::safe(defaults.companyName.trimmed()),
                                             style(9.5, true, QColor::fromRgba(docpalette::reverseInk))),
                                pdfkit::text(QStringLiteral("Issued ") + c.reportDate, style(8.5, false, bandMuted))},
                               3),
                         issuedBox);
    pdfkit::BoxStyle dark = pdfkit::BoxStyle{}.withBackground(band).withPadding(16);
    dark.radius = 8;
    return pdfkit::box(
        pdfkit::row(cells, pdfkit::FlexOptions{pdfkit::MainAlign::Start, pdfkit::CrossAlign::Center, 14}), dark);
}

// Has no section title to space it from the title block, so it brings its own 10 points of top
// padding.
pdfkit::Block purposePanel() {
    pdfkit::TextStyle body = style(8.5);
    body.lineSpacing = 1.5;
    return pdfkit::padding(pdfkit::box(pdfkit::text(QString::fromUtf8(purposeText), body), lightPanel()),
                           QMarginsF(0, 10, 0, 0));
}

pdfkit::Block glanceTile(const LessonsTile &tile) {
    pdfkit::BoxStyle marker = pdfkit::BoxStyle{}
                                  .withBackground(QColor::fromRgba(docpalette::closeOut::toneRgb(tile.tone)))
                                  .withWidth(26)
                                  .withHeight(4);
    marker.radius = 2;
    // A 17-character value prints at 13 and an 18-character one at 10.5. The value is also limited
    // to one line, so the smaller size is what gives a long value room before that limit cuts it.
    const qreal valueSize = tile.value.size() < longTileValue ? 13 : 10.5;
    pdfkit::BoxStyle b = pdfkit::BoxStyle{}.withBorder(pdfkit::Border{0.6, frame}).withPadding(9);
    b.radius = 6;
    return pdfkit::box(
        stack({pdfkit::row({pdfkit::box(pdfkit::Block(), marker)}), pdfkit::text(tile.label, style(7.5, false, muted)),
               pdfkit::text(tile.value, style(valueSize, true).withMaxLines(1))},
              5),
        b);
}

pdfkit::Block glanceSection(const LessonsReportContent &c) {
    QList<pdfkit::Block> tiles;
    for (const LessonsTile &tile : c.glance) {
        tiles << glanceTile(tile);
    }
    // Heading and tiles are kept on one page as a unit. This suits a short block of tiles; the
    // sections that can hold long tables use a room check in document() instead, so that they may
    // run over several pages.
    return pdfkit::keepTogether(stack({sectionTitle(QStringLiteral("Performance at a glance")), grid(tiles, 4)}));
}

// `maxLines` limits only the value, not the label. Close-out position values get two lines and
// commercial values, in narrower tiles, get one.
pdfkit::Block fieldTile(const LessonsField &field, int maxLines) {
    pdfkit::BoxStyle b = pdfkit::BoxStyle{}.withBackground(QColor::fromRgba(docpalette::paper)).withPadding(7);
    b.radius = 4;
    return pdfkit::box(stack({pdfkit::text(field.label, style(7, false, muted)),
                              pdfkit::text(field.value, style(9, true).withMaxLines(maxLines))},
                             3),
                       b);
}

// The width given to wrapped() is what remains inside the panel, the page content less the panel's
// padding on both sides. Passing the full content width could fit one tile too many in a row.
pdfkit::Block fieldPanel(const QString &title, const QList<LessonsField> &fields, qreal tileWidth, int maxLines) {
    QList<pdfkit::Block> tiles;
    for (const LessonsField &field : fields) {
        tiles << fieldTile(field, maxLines);
    }
    return stack(
        {sectionTitle(title), pdfkit::box(wrapped(tiles, tileWidth, contentWidth() - 2 * panelPadding), lightPanel())});
}

// Sits under the close-out position without a section title, so its gap from the tiles above comes
// from its own top padding.
pdfkit::Block notePanel(const QString &note) {
    pdfkit::TextStyle body = style(8.5);
    body.lineSpacing = 1.5;
    return pdfkit::padding(
        pdfkit::box(stack({pdfkit::text(QStringLiteral("Project delay / handover note"), style(10, true)),
                           pdfkit::text(note, body)},
                          5),
                    lightPanel()),
        QMarginsF(0, 12, 0, 0));
}

// Numbers the findings in list order, starting at 1, so the order of the list is the order of
// priority the reader sees.
pdfkit::Block findingsSection(const QStringList &findings) {
    QList<pdfkit::Block> items;
    for (qsizetype i = 0; i < findings.size(); ++i) {
        // The divider goes before every item but the first, which leaves no stray rule under the
        // heading or after the last item.
        if (i > 0) {
            items << pdfkit::divider(0.5, frame, 9);
        }
        // A radius of half the 20-point side turns the square into a circle. The top padding of 4
        // brings the 9-point number down to the middle, and the finding's own 3 points of top
        // padding keep its first line level with it.
        pdfkit::BoxStyle badge = pdfkit::BoxStyle{}.withBackground(violet).withWidth(20).withHeight(20);
        badge.radius = 10;
        badge.padding = QMarginsF(0, 4, 0, 0);
        pdfkit::TextStyle body = style(9);
        body.lineSpacing = 1.2;
        items << pdfkit::row(
            {pdfkit::box(pdfkit::text(QString::number(i + 1), style(9, true, QColor::fromRgba(docpalette::reverseInk))
                                                                  .withAlign(pdfkit::TextAlign::Center)),
                         badge),
             pdfkit::expanded(pdfkit::padding(pdfkit::text(findings[i], body), QMarginsF(0, 3, 0, 0)))},
            pdfkit::FlexOptions{pdfkit::MainAlign::Start, pdfkit::CrossAlign::Start, 10});
    }
    return stack({sectionTitle(QStringLiteral("Priority lessons and improvement actions")), stack(items)});
}

// Shared by every table in the report, so a change of style here shows in all of them. Cells are
// matched to columns by position and nothing here checks the counts, so each row should hold as
// many cells as there are shares.
pdfkit::Block tableBlock(const LessonsTable &source) {
    pdfkit::Table t;
    // Shares are relative, not points: shares of 2, 1 and 1 give the first column half the table's
    // width.
    for (const qreal share : source.shares) {
        t.columns << pdfkit::TableColumn::flex(share);
    }
    t.style = pdfkit::TableStyle::ruled(0.5, frame);
    t.style.text = style(7.2);
    t.style.headerText = style(7.2, true, QColor::fromRgba(docpalette::reverseInk));
    t.style.headerBackground = tableHeader;
    t.style.zebra = {QColor::fromRgba(docpalette::paper), zebraShade};
    t.style.cellPadding = QMarginsF(4, 3.5, 4, 3.5);
    QList<pdfkit::TableCell> header;
    for (const QString &title : source.headers) {
        header << pdfkit::TableCell(title);
    }
    t.headerRows << pdfkit::TableRow(header);
    for (const QStringList &cells : source.rows) {
        QList<pdfkit::TableCell> row;
        for (const QString &cell : cells) {
            row << pdfkit::TableCell(cell);
        }
        t.rows << pdfkit::TableRow(row);
    }
    return pdfkit::table(std::move(t));
}

pdfkit::Block subHeading(const QString &title) {
    return pdfkit::padding(pdfkit::text(title, style(10, true)), QMarginsF(0, 0, 0, 5));
}

// Sub-headed tables, with a gap between those present.
pdfkit::Block subTables(const QList<std::pair<QString, const std::optional<LessonsTable> *>> &parts) {
    QList<pdfkit::Block> blocks;
    for (const auto &[title, table] : parts) {
        // One star reaches the optional and asks whether it holds a table; the two stars further
        // down reach the table itself.
        if (!*table) {
            continue;
        }
        // The test is on what has been added, not on the position in the list. If the first table
        // is missing, the second starts directly under the section title with no gap.
        if (!blocks.isEmpty()) {
            blocks << pdfkit::vspace(10);
        }
        blocks << subHeading(title) << tableBlock(**table);
    }
    return stack(blocks);
}

// Draws the pill for both the amber themes and the coverage counts. It sets no width, since grid()
// stretches the chips in a row to equal width and height.
pdfkit::Block chip(const QString &text, QColor background, QColor colour) {
    pdfkit::BoxStyle b = pdfkit::BoxStyle{}.withBackground(background);
    b.radius = 8;
    b.padding = QMarginsF(9, 5, 9, 5);
    return pdfkit::box(pdfkit::text(text, style(8, true, colour)), b);
}

// Works with chips alone, a table alone or both. document() calls it only when at least one is
// present, so the title does not stand over nothing.
pdfkit::Block delaySection(const LessonsReportContent &c) {
    QList<pdfkit::Block> blocks{sectionTitle(QStringLiteral("Delay causes and recurring themes"))};
    if (!c.themeChips.isEmpty()) {
        QList<pdfkit::Block> chips;
        for (const QString &theme : c.themeChips) {
            chips << chip(theme, chipAmber, chipAmberInk);
        }
        blocks << grid(chips, 4);
    }
    if (c.delays) {
        // The gap belongs between chips and table, so it is added only when both are there.
        if (!c.themeChips.isEmpty()) {
            blocks << pdfkit::vspace(10);
        }
        blocks << tableBlock(*c.delays);
    }
    return stack(blocks);
}

// The coverage chips use the paper colour so that they stand out from the tinted panel behind
// them.
pdfkit::Block coverageSection(const LessonsReportContent &c) {
    QList<pdfkit::Block> chips;
    for (const LessonsField &field : c.coverage) {
        chips << chip(field.label + QStringLiteral(": ") + field.value, QColor::fromRgba(docpalette::paper), ink);
    }
    pdfkit::TextStyle note = style(7.5, false, muted);
    note.lineSpacing = 1.4;
    return stack({sectionTitle(QStringLiteral("Data coverage and review notes")),
                  pdfkit::box(stack({pdfkit::text(QStringLiteral("Records analysed"), style(10, true)), grid(chips, 4),
                                     pdfkit::text(QString::fromUtf8(coverageText), note)},
                                    8),
                              lightPanel())});
}

// The project name takes the width left by the date and is held to one line. If it wrapped, the
// header would grow and take height from every page it appears on.
pdfkit::Block pageHeader(const QString &projectName, const QString &reportDate) {
    const pdfkit::TextStyle small = style(7.5, false, muted);
    return stack({pdfkit::row({pdfkit::expanded(pdfkit::text(
                                   projectName + QStringLiteral(" | Project Close-Out Review"), small.withMaxLines(1))),
                               pdfkit::text(reportDate, small)},
                              pdfkit::FlexOptions{pdfkit::MainAlign::Start, {}, 8}),
                  pdfkit::vspace(4), pdfkit::divider(0.5, frame), pdfkit::vspace(10)});
}

// Built afresh for each page because the page number and total, as in "Page 2 of 7", come from the
// layout and are not known while document() runs.
pdfkit::Block pageFooter(const QString &company, const pdfkit::PageInfo &page) {
    const pdfkit::TextStyle small = style(7.5, false, muted);
    return stack(
        {pdfkit::divider(0.5, frame), pdfkit::vspace(4),
         pdfkit::row({pdfkit::expanded(
                          pdfkit::text(company + QStringLiteral(" | Internal project review"), small.withMaxLines(1))),
                      pdfkit::text(QStringLiteral("Page %1 of %2").arg(page.pageNumber).arg(page.pageCount), small)},
                     pdfkit::FlexOptions{pdfkit::MainAlign::Start, {}, 8})});
}

} // namespace
} // namespace lessons_learned_pdf_service

// Expects records already narrowed to `project`, as build() passes them, because it does no
// filtering itself. It takes the report time as an argument rather than reading the clock, so the
// caller decides which moment the figures are worked out for.
pdfkit::Document LessonsLearnedPdfService::document(const ProgrammeTitleDefaults &defaults, const Project &project,
                                                    const LessonsLearnedInputs &kept, const QDateTime &reportTime) {
    using namespace lessons_learned_pdf_service;
    const LessonsAnalysis analysis(kept.records, reportTime, kept.delays, kept.movements, kept.programmeRows,
                                   kept.variations);
    // The content is drawn from the analysis, so the analysis has to come first. From here on the
    // sections read only `c`, apart from the company name and logo.
    const LessonsReportContent c = LessonsReportContent::of(project, kept, analysis);

    pdfkit::Document doc;
    doc.format = pdfkit::PageFormat::a4(pdfkit::Orientation::Landscape).withMargins(pageMargins);
    doc.title = QStringLiteral("Project Close-Out Review - ") + c.projectName;
    // The title block takes the running header's place on the first page.
    doc.firstPageHeader = [](const pdfkit::PageInfo &) { return pdfkit::Block(); };
    // The name and date are copied into the lambda because it is called during layout, after this
    // function has returned and `c` is gone. The footer holds its own copy of the company name for
    // the same reason.
    doc.header = [name = c.projectName, date = c.reportDate](const pdfkit::PageInfo &) {
        return pageHeader(name, date);
    };
    const QString company = lessons_report_content::safe(defaults.companyName.trimmed());
    doc.footer = [company](const pdfkit::PageInfo &page) { return pageFooter(company, page); };
    doc.footerSpacing = 10;

    QList<pdfkit::Block> &body = doc.body;
    // These four blocks are added without conditions or room checks, since they open the report.
    body << titleBlock(defaults, c) << purposePanel() << glanceSection(c)
         << fieldPanel(QStringLiteral("Close-out position"), c.closeOutPosition, positionTileWidth, 2);
    if (!c.delayNote.isEmpty()) {
        body << notePanel(c.delayNote);
    }
    // Puts a conditional page break before a section: it moves to a new page unless `room` points
    // are left. This keeps a title from being stranded at the foot of a page with its table on the
    // next. The figure is the space needed to make a start, not the section's full height, so a
    // long table may still continue on later pages.
    const auto section = [&body](qreal room, const pdfkit::Block &block) {
        body << pdfkit::pageBreakUnlessRoom(room) << block;
    };
    if (!c.commercial.isEmpty()) {
        section(175, fieldPanel(QStringLiteral("Commercial close-out"), c.commercial, commercialTileWidth, 1));
    }
    if (c.labour) {
        section(180, stack({sectionTitle(QStringLiteral("Labour plan versus actual")), tableBlock(*c.labour)}));
    }
    // Findings are added whether or not there are any, as is the coverage section at the end,
    // while the sections around them depend on their data.
    section(170, findingsSection(c.findings));
    if (c.programme) {
        section(160, stack({sectionTitle(QStringLiteral("Programme performance")), tableBlock(*c.programme)}));
    }
    if (c.variations) {
        section(180, stack({sectionTitle(QStringLiteral("Variation turnaround")), tableBlock(*c.variations)}));
    }
    // One table is enough for the section to appear; subTables() passes over the other. With
    // neither, the title is dropped too.
    if (c.rfis || c.actions) {
        section(170, stack({sectionTitle(QStringLiteral("RFI and action close-out")),
                            subTables({{QStringLiteral("RFIs"), &c.rfis}, {QStringLiteral("Actions"), &c.actions}})}));
    }
    if (c.snags) {
        section(170, stack({sectionTitle(QStringLiteral("Snagging and handover close-out")), tableBlock(*c.snags)}));
    }
    if (c.delays || !c.themeChips.isEmpty()) {
        section(160, delaySection(c));
    }
    if (c.progressUpdates || c.siteVisits) {
        section(170, stack({sectionTitle(QStringLiteral("Progress and site evidence")),
                            subTables({{QStringLiteral("Recorded progress updates"), &c.progressUpdates},
                                       {QStringLiteral("Site visit evidence"), &c.siteVisits}})}));
    }
    section(150, coverageSection(c));
    return doc;
}

// The arguments are taken by value because the coroutine can be suspended while the caller moves
// on; references could then point at objects that no longer exist.
QCoro::Task<QByteArray> LessonsLearnedPdfService::build(LessonsLearnedInputs inputs, ProgrammeTitleDefaults defaults,
                                                        Project project, std::optional<QDateTime> reportTime) {
    // Awaited before document() is called, so that no layout work starts until the theme is ready.
    // An exception thrown here reaches the awaiting caller and no document is built.
    co_await pellorinPdfTheme();
    // Filtering happens once, here, so the analysis, the content and the printed sections all work
    // from the same set of records.
    const LessonsLearnedInputs kept = inputs.keptFor(project.id);
    // When no time is given, the clock is read once, after the theme has loaded, and that single
    // value serves the whole report. Its figures and its issue date therefore cannot fall on
    // different sides of midnight.
    pdfkit::Document doc = document(defaults, project, kept, reportTime.value_or(QDateTime::currentDateTime()));
    co_return co_await pdfkit::buildPdf(std::move(doc));
}

} // namespace pellorin::reports
