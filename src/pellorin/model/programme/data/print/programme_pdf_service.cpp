/*
 * Builds a programme of works as PDF bytes and passes them to the output service for preview or
 * for saving. The tasks are first filtered, then one shared read-only record is computed from
 * them: range, columns, timeline cells, legend, focus lists and page chunks. The document holds
 * one painter block per chunk, and these blocks run later, when the PDF is written, so they keep
 * that record alive and read everything from it. A page measures its header, focus cards and trade
 * key before drawing, then paints downwards and ends with the table. Positions come from the
 * geometry functions; the code here places them on the sheet and chooses pens, brushes and layer
 * order.
 */
#include "model/programme/data/print/programme_pdf_service.h"

#include "core/pdf/pdf_output.h"
#include "core/theme/document_palette.h"
#include "model/programme/data/print/programme_pdf_geometry.h"
#include "model/programme/domain/planner_document.h"
#include "model/programme/domain/programme_progress.h"
#include "pdfkit/pdfkit.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <memory>

namespace pellorin {

namespace {

using namespace detail;

// The print's own palette: fixed colours of the document, not of the screen theme.
const QColor printInk = QColor::fromRgba(docpalette::programme::ink);
const QColor printMutedInk = QColor::fromRgba(docpalette::programme::mutedInk);
const QColor printBorder = QColor::fromRgba(docpalette::programme::border);
const QColor printRule = QColor::fromRgba(docpalette::programme::rule);
const QColor printDarkHeader = QColor::fromRgba(docpalette::programme::darkHeader);
const QColor printPaleHeader = QColor::fromRgba(docpalette::programme::paleHeader);
const QColor printChartCell = QColor::fromRgba(docpalette::programme::chartCell);
const QColor printPanelGrey = QColor::fromRgba(docpalette::programme::panelGrey);
const QColor printTodayBlue = QColor::fromRgba(docpalette::programme::todayBlue);
const QColor printConnectorRed = QColor::fromRgba(docpalette::programme::connectorRed);
const QColor printMilestoneInk = QColor::fromRgba(docpalette::programme::milestoneInk);
const QColor printTradeLabelInk = QColor::fromRgba(docpalette::programme::tradeLabelInk);
// Used both for the overlays across the table and for their mark in the trade key, so the two keep
// matching when the colour changes.
const QColor printOverlayFill = QColor::fromRgba(docpalette::programme::overlayFill);
const QColor printOverlayGrid = QColor::fromRgba(docpalette::programme::overlayGrid);

// Top to bottom: major cells, full labels, compact labels. The third row starts 18 + 15 = 33 below
// the table's top, and paintTableHeader places the column titles with that 33 and a height of 20
// written out. A change here therefore has to be made there and in tableHeaderHeight as well.
constexpr qreal headerRowHeights[3] = {18, 15, 20};
constexpr qreal tableHeaderHeight = 18 + 15 + 20;
constexpr qreal bodyTextSize = 7.2;
constexpr qreal headerTitleSize = 6.2;

// Everything one build computes once and every page reads.
struct ProgrammePrint {
    ProgrammeReportOptions options;
    // Carries the margin taken from the metrics, so its content rectangle is the area the pages
    // are painted in.
    pdfkit::PageFormat format;
    ProgrammePageMetrics metrics;
    ProgrammeTableLayout table;
    ProgrammeRange range;
    QDate startOnSite;
    QDateTime now;
    // The day of `now`, kept beside it because the today line and the focus lists work in whole
    // days while planned progress is worked out from the full time.
    QDate today;
    TimelineScale scale = TimelineScale::day;
    // These three lists fill the three header rows in this order. Their positions are in points
    // for the table's chart width and are valid for no other width.
    QList<TimelineSegment> majorCells;
    QList<TimelineSegment> fullCells;
    QList<TimelineSegment> compactCells;
    ProgrammeProgressPosition progress;
    ProgrammeFocus focus;
    QList<ProgrammeTradeKeyItem> legend;
    // One row's worth of shading, measured from the chart's left edge. paintTableBody stretches it
    // down over a run of rows instead of computing it again for each row.
    QList<BackdropShade> backdrop;
    QImage companyLogo; // null: none
    QImage clientLogo;
    QString projectName;
    QString address;
    // The position in this list is the page index, and its size is the page count printed in the
    // header. A programme without tasks still has one page, with no rows.
    QList<QList<ProgrammeTask>> pages;
};

// Fonts and their metrics, made once per page painter.
class PrintFonts {
public:
    // Measured on the device painted on, so that widths are in its points.
    explicit PrintFonts(QPaintDevice *device) : m_device(device) { }

    // The reference points into the entry vector, so it holds only until a call with a new size or
    // weight makes the vector grow. Hand it on at once, as drawLine does, and don't keep it across
    // other calls.
    const QFont &font(qreal size, bool bold) {
        Entry &entry = entryFor(size, bold);
        return entry.font;
    }
    // Unlike the font, the metrics lie behind a shared pointer, so this reference stays good when
    // the vector grows. paintTableBody relies on that when it passes the metrics on to
    // programmeNameLines.
    const QFontMetricsF &metrics(qreal size, bool bold) { return *entryFor(size, bold).metrics; }

private:
    struct Entry {
        qreal size;
        bool bold;
        QFont font;
        std::shared_ptr<QFontMetricsF> metrics;
    };
    Entry &entryFor(qreal size, bool bold) {
        for (Entry &entry : m_entries) {
            // Comparing the sizes exactly is enough because callers pass the same literals and
            // constants again and again. A size that came out of a calculation could miss its
            // entry and add another.
            if (entry.size == size && entry.bold == bold) {
                return entry;
            }
        }
        QFont font = pdfkit::pdfFont(size, bold);
        m_entries.push_back(Entry{size, bold, font, std::make_shared<QFontMetricsF>(font, m_device)});
        return m_entries.back();
    }
    QPaintDevice *m_device;
    std::vector<Entry> m_entries;
};

// Draws one line, centred vertically in its box, and draws nothing for an empty text or a box
// without width. It leaves its font and pen set on the painter, so a caller that draws an outline
// afterwards has to set its own pen. With `elide` off the text is passed on whole and the caller
// does the cutting.
void drawLine(QPainter &painter, PrintFonts &fonts, const QRectF &box, const QString &text, qreal size, bool bold,
              const QColor &colour, Qt::Alignment align = Qt::AlignLeft, bool elide = true) {
    if (box.width() <= 0 || text.isEmpty()) {
        return;
    }
    painter.setFont(fonts.font(size, bold));
    painter.setPen(colour);
    const QString shown = elide ? fonts.metrics(size, bold).elidedText(text, Qt::ElideRight, box.width()) : text;
    painter.drawText(box, int(align | Qt::AlignVCenter) | Qt::TextSingleLine, shown);
}

// The text broken at spaces onto at most two lines, the second cut with an ellipsis.
QStringList programmeNameLines(const QString &text, const QFontMetricsF &metrics, qreal width) {
    // A name that fits stays on one line, which lets the caller centre it by the number of lines
    // returned.
    if (metrics.horizontalAdvance(text) <= width) {
        return {text};
    }
    const QStringList words = text.split(QLatin1Char(' '));
    QString first;
    int used = 0;
    // Takes words for as long as the line still fits. With words 30, 25 and 40 wide, spaces of 2
    // and a width of 60, the first two make 57 and stay; the third would make 99, so it opens the
    // second line.
    for (; used < words.size(); ++used) {
        const QString candidate = first.isEmpty() ? words.at(used) : first + QLatin1Char(' ') + words.at(used);
        if (metrics.horizontalAdvance(candidate) > width) {
            break;
        }
        first = candidate;
    }
    // Not even the first word fits, so there is no space to break at. The whole text becomes one
    // shortened line instead of an empty first line above a shortened second.
    if (first.isEmpty()) {
        return {metrics.elidedText(text, Qt::ElideRight, width)};
    }
    const QString rest = words.mid(used).join(QLatin1Char(' '));
    return {first, metrics.elidedText(rest, Qt::ElideRight, width)};
}

// Draws over a shape the caller has already filled. The painter is restored afterwards, so the
// caller's pen, brush and clip are as they were.
void paintPattern(QPainter &painter, const QRectF &box, BarPattern pattern, const QColor &ink, qreal opacity) {
    const PdfPatternShapes shapes = programmePatternShapes(pattern, box.width(), box.height());
    if (shapes.isEmpty()) {
        return;
    }
    const QColor colour = withPdfAlpha(ink, opacity);
    painter.save();
    // The clip has to be set before the move and flip below, because `box` is in the page's own
    // coordinates. Intersecting keeps the clip the caller may have set around it.
    painter.setClipRect(box, Qt::IntersectClip);
    // Pattern shapes run from the box's lower-left corner with y upwards.
    painter.translate(box.left(), box.bottom());
    // After the move to the lower-left corner this turns y upwards: in a box 11 high, a pattern
    // point at y = 0 lands on the bottom edge and one at y = 11 on the top edge.
    painter.scale(1, -1);
    painter.setBrush(Qt::NoBrush);
    if (!shapes.strokes.isEmpty()) {
        painter.strokePath(shapes.strokes, QPen(colour, shapes.strokeWidth));
    }
    if (!shapes.thinStrokes.isEmpty()) {
        painter.strokePath(shapes.thinStrokes, QPen(colour, shapes.thinStrokeWidth));
    }
    if (!shapes.fills.isEmpty()) {
        painter.fillPath(shapes.fills, colour);
    }
    painter.restore();
}

// Shared by the table rows and the trade key so that a milestone looks the same in both. The pen
// and brush stay set to the milestone ink afterwards.
void paintDiamond(QPainter &painter, const QPointF &centre, qreal side) {
    painter.setPen(QPen(printMilestoneInk, 0.4));
    painter.setBrush(printMilestoneInk);
    painter.drawPolygon(milestoneDiamond(centre, side));
}

// ------------------------------------------------------------------ header and focus blocks

// The logo scaled to fit its box and centred. Every page paints the one decoded image, so the PDF
// holds it once.
pdfkit::Block logoBox(const QImage &logo, qreal width, qreal height) {
    pdfkit::PainterOptions size;
    // The padding of 2 on both sides takes 4 off the width, and the height below is cut the same
    // way, so a 74 × 38 box leaves 70 × 34 for the picture.
    size.width = width - 4;
    const pdfkit::Block picture = pdfkit::painter(
        height - 4,
        [logo](QPainter &painter, const QRectF &box) {
            // The scaling works both ways, so a small logo is enlarged too. In a 70 × 34 space a
            // 400 × 100 logo becomes 70 × 17.5, and centring leaves 8.25 above and below it.
            const QSizeF fitted = QSizeF(logo.size()).scaled(box.size(), Qt::KeepAspectRatio);
            const QRectF target(box.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(target, logo);
        },
        size);
    return pdfkit::box(picture, pdfkit::BoxStyle()
                                    .withBackground(QColor(docpalette::paper))
                                    .withBorder({0.5, printBorder})
                                    .withPadding(2)
                                    .withWidth(width)
                                    .withHeight(height));
}

// The compact form puts planned and actual on one line, giving three lines in place of four. The
// variance text and its colour come together from programmeVariance, so the wording and the colour
// can't disagree.
pdfkit::Block progressPanel(const ProgrammePrint &print, bool compact, qreal width) {
    const pdfkit::TextStyle line{compact ? 7.0 : 8.0, false, printInk};
    const ProgrammeVariance variance = programmeVariance(print.progress.planned, print.progress.actual);
    QList<pdfkit::Block> lines{pdfkit::text(QStringLiteral("Programme Progress"), line.withBold())};
    if (compact) {
        lines << pdfkit::text(
            QStringLiteral("Plan %1% | Actual %2%").arg(print.progress.planned).arg(print.progress.actual), line);
    } else {
        lines << pdfkit::text(QStringLiteral("Planned %1%").arg(print.progress.planned), line)
              << pdfkit::text(QStringLiteral("Actual %1%").arg(print.progress.actual), line);
    }
    lines << pdfkit::text(variance.text, line.withBold().withColour(variance.colour));
    return pdfkit::box(pdfkit::column(lines, {pdfkit::MainAlign::Start, std::nullopt, 1.5}),
                       pdfkit::BoxStyle().withBackground(printPanelGrey).withPadding(6).withWidth(width));
}

// Built afresh for each page, since the page number is part of the issue text. The title column is
// expanded and takes whatever width the logos, progress panel and issue text leave over.
pdfkit::Block headerPanel(const ProgrammePrint &print, int pageNumber) {
    const ProgrammeReportOptions &options = print.options;
    const bool compact = usesCompactProgrammeHeader(print.format.size);
    const bool hasCompanyLogo = !print.companyLogo.isNull();
    const bool hasClientLogo = !print.clientLogo.isNull();
    // The page total is the number of chunks, so the tasks must have been split into pages before
    // any header is built.
    const QString issue = programmeIssueText(options, print.now.date(), pageNumber, int(print.pages.size()));
    QList<pdfkit::Block> cells;
    QList<pdfkit::Block> main;
    if (compact) {
        if (hasCompanyLogo) {
            cells << logoBox(print.companyLogo, 74, 38) << pdfkit::hspace(10);
        }
        main << pdfkit::text(programmeHeaderTitle(options), {16, true, printInk, pdfkit::TextAlign::Left, 1, 0, 2})
             << pdfkit::text(print.projectName, {9, true, printInk, pdfkit::TextAlign::Left, 1, 0, 1});
        if (!print.address.isEmpty()) {
            main << pdfkit::text(print.address, {7.2, false, printMutedInk, pdfkit::TextAlign::Left, 1, 0, 1});
        }
        cells << pdfkit::expanded(pdfkit::column(main, {pdfkit::MainAlign::Start, std::nullopt, 2}))
              << pdfkit::hspace(8);
        // With a client logo the column is as wide as the logo's box, 82; without one the issue
        // text alone gets 78.
        const qreal issueWidth = hasClientLogo ? 82 : 78;
        QList<pdfkit::Block> right;
        if (options.showProgressPanel) {
            right << progressPanel(print, true, 122) << pdfkit::hspace(8);
        }
        QList<pdfkit::Block> issueColumn;
        if (hasClientLogo) {
            issueColumn << logoBox(print.clientLogo, 82, 28);
        }
        issueColumn << pdfkit::text(issue, {7.2, false, printMutedInk, pdfkit::TextAlign::Right});
        right << pdfkit::box(pdfkit::column(issueColumn, {pdfkit::MainAlign::Start, pdfkit::CrossAlign::End, 3}),
                             pdfkit::BoxStyle().withWidth(issueWidth));
        // The sum of what stands in the row: panel 122, gap 8 and issue column 82 make 212, or 208
        // with the 78 column. Changing one of those widths means changing these totals too.
        const qreal rightWidth = options.showProgressPanel ? (hasClientLogo ? 212 : 208) : issueWidth;
        cells << pdfkit::box(pdfkit::row(right, {pdfkit::MainAlign::End, pdfkit::CrossAlign::Start, 0}),
                             pdfkit::BoxStyle().withWidth(rightWidth));
    } else {
        if (hasCompanyLogo) {
            cells << logoBox(print.companyLogo, 88, 50) << pdfkit::hspace(14);
        }
        main << pdfkit::text(programmeHeaderTitle(options), {20, true, printInk})
             << pdfkit::text(print.projectName, {11, true, printInk});
        if (!print.address.isEmpty()) {
            main << pdfkit::text(print.address, {8.5, false, printMutedInk});
        }
        // The contact lines appear in this wide form alone; the compact header leaves them out, so
        // they add to the header's height on wide sheets and not on narrow ones.
        for (const QString &line : programmeContactLines(options)) {
            main << pdfkit::text(line, {8, true, printInk});
        }
        cells << pdfkit::expanded(pdfkit::column(main, {pdfkit::MainAlign::Start, std::nullopt, 2}));
        if (options.showProgressPanel) {
            cells << pdfkit::hspace(12) << progressPanel(print, false, 132);
        }
        cells << pdfkit::hspace(12);
        QList<pdfkit::Block> right;
        if (hasClientLogo) {
            right << logoBox(print.clientLogo, 96, 34);
        }
        right << pdfkit::text(issue, {8.5, false, printMutedInk, pdfkit::TextAlign::Right});
        cells << pdfkit::box(pdfkit::column(right, {pdfkit::MainAlign::Start, pdfkit::CrossAlign::End, 4}),
                             pdfkit::BoxStyle().withWidth(hasClientLogo ? 108 : 78));
    }
    return pdfkit::box(
        pdfkit::row(cells, {pdfkit::MainAlign::Start, pdfkit::CrossAlign::Start}),
        pdfkit::BoxStyle().withBackground(QColor(docpalette::paper)).withBorder({0.5, printBorder}).withPadding(8));
}

// The number in the heading counts the whole list while at most three tasks are shown beneath it,
// so five overdue tasks give a 5 above three names. The fixed height of 70 keeps the three cards
// level however many tasks they hold.
pdfkit::Block focusCard(const char *title, const QColor &colour, const QList<ProgrammeTask> &tasks,
                        const char *emptyText, const QDateTime &today) {
    const pdfkit::TextStyle line{6.8, false, printInk, pdfkit::TextAlign::Left, 1, 0, 1};
    QList<pdfkit::Block> rows;
    rows << pdfkit::row(
        {pdfkit::box(pdfkit::Block(), pdfkit::BoxStyle().withBackground(colour).withWidth(3).withHeight(9)),
         pdfkit::hspace(4), pdfkit::expanded(pdfkit::text(QString::fromLatin1(title), line.withBold().withSize(7.6))),
         pdfkit::text(QString::number(tasks.size()), line.withBold().withSize(7.6).withColour(colour))},
        {pdfkit::MainAlign::Start, pdfkit::CrossAlign::Center});
    if (tasks.isEmpty()) {
        rows << pdfkit::text(QString::fromLatin1(emptyText), line.withColour(printMutedInk));
    }
    for (const ProgrammeTask &task : tasks.mid(0, 3)) {
        // Recorded progress first, then planned progress at the print's own time: "40/55%" is a
        // task at 40 that should be at 55.
        const QString figures =
            QStringLiteral("%1/%2%").arg(task.progressPercentage).arg(task.plannedProgressAsOf(today));
        rows << pdfkit::row(
            {pdfkit::box(
                 pdfkit::Block(),
                 pdfkit::BoxStyle().withBackground(programmePdfColor(task.barColor)).withWidth(6).withHeight(6)),
             pdfkit::hspace(4), pdfkit::expanded(pdfkit::text(task.taskName, line)), pdfkit::hspace(4),
             pdfkit::text(figures, line.withColour(printMutedInk))},
            {pdfkit::MainAlign::Start, pdfkit::CrossAlign::Center});
    }
    return pdfkit::box(pdfkit::column(rows, {pdfkit::MainAlign::Start, std::nullopt, 3}),
                       pdfkit::BoxStyle()
                           .withBackground(QColor(docpalette::paper))
                           .withBorder({0.5, printRule})
                           .withPadding(6)
                           .withHeight(70));
}

pdfkit::Block focusStrip(const ProgrammePrint &print) {
    // This is the print's full time, not just its day. Passing it on makes the cards judge planned
    // progress at the same moment as the progress panel in the header.
    const QDateTime today = print.now;
    return pdfkit::row(
        {pdfkit::expanded(focusCard("Past due", QColor::fromRgba(docpalette::programme::pastDue), print.focus.pastDue,
                                    "Nothing overdue", today)),
         pdfkit::expanded(focusCard("Live now", QColor::fromRgba(docpalette::programme::liveNow), print.focus.liveNow,
                                    "No live activity", today)),
         pdfkit::expanded(focusCard("Next 7 days", QColor::fromRgba(docpalette::programme::nextSevenDays),
                                    print.focus.nextSevenDays, "Nothing due next week", today))},
        {pdfkit::MainAlign::Start, pdfkit::CrossAlign::Start, 8});
}

// ------------------------------------------------------------------ trade key

void paintTradeKey(QPainter &painter, PrintFonts &fonts, const ProgrammePrint &print, const QRectF &panel,
                   const TradeKeyLayout &layout, const QList<ProgrammeNonWorkingPeriod> &periods) {
    painter.setPen(QPen(QColor::fromRgba(docpalette::programme::keyBorder), 0.5));
    painter.setBrush(QColor::fromRgba(docpalette::programme::keyFill));
    painter.drawRect(panel);
    drawLine(painter, fonts, QRectF(panel.left() + 8, panel.top() + 5, 46, tradeKeyEntryHeight),
             QStringLiteral("Trade key"), 7, true, QColor::fromRgba(docpalette::programme::keyInk));
    for (const TradeKeyEntryPlacement &entry : layout.entries) {
        // The layout counts from the panel's corner, so each entry is moved to where the panel
        // lies on this page.
        const QRectF box = entry.box.translated(panel.topLeft());
        // An entry points either into the legend or into the periods. An index of zero or more
        // here means a trade; otherwise periodIndex is used, and `periods` must be the list whose
        // size the layout was made with.
        if (entry.itemIndex >= 0) {
            const ProgrammeTradeKeyItem &item = print.legend.at(entry.itemIndex);
            const QRectF swatch(box.left(), box.top(), 18, tradeKeyEntryHeight);
            // The milestone trade shows the diamond its rows carry instead of a bar, whatever the
            // letter case or outer spaces of its name.
            if (item.name.trimmed().toLower() == QLatin1String("milestone")) {
                paintDiamond(painter, swatch.center(), 5.6);
            } else {
                // A bar 7 high in an entry 10 high, so starting 3.5 above the middle leaves 1.5
                // free above and below.
                const QRectF bar(swatch.left(), swatch.center().y() - 3.5, 18, 7);
                painter.setPen(QPen(QColor::fromRgba(docpalette::programme::keyInk), 0.2));
                painter.setBrush(item.colour);
                painter.drawRoundedRect(bar, 1.5, 1.5);
                paintPattern(painter, bar, patternFromName(item.pattern), patternContrastInk(item.colourText), 1);
            }
            // The name starts 21 in: the swatch's 18 and a gap of 3. Period entries use a mark 16
            // wide and so start at 19.
            drawLine(painter, fonts, QRectF(box.left() + 21, box.top(), box.width() - 21, box.height()), item.name, 5.8,
                     false, printInk);
        } else {
            const ProgrammeNonWorkingPeriod &period = periods.at(entry.periodIndex);
            const QRectF mark(box.left(), box.center().y() - 3.5, 16, 7);
            painter.setPen(QPen(QColor::fromRgba(docpalette::programme::closedPeriodEdge), 0.6));
            painter.setBrush(printOverlayFill);
            painter.drawRect(mark);
            drawLine(painter, fonts, QRectF(box.left() + 19, box.top(), box.width() - 19, box.height()),
                     nonWorkingPeriodKeyText(period), 5.8, true,
                     QColor::fromRgba(docpalette::programme::closedPeriodInk));
        }
    }
}

// ------------------------------------------------------------------ table

void paintTimelineRow(QPainter &painter, PrintFonts &fonts, const ProgrammePrint &print, const QRectF &part,
                      const QList<TimelineSegment> &cells, qreal labelSize, const QColor &ink, const QColor &divider) {
    // The cells are placed relative to `part`, which covers the chart's share of the header row
    // and not the text columns to its left.
    for (int i = 0; i < cells.size(); ++i) {
        const TimelineSegment &cell = cells.at(i);
        const QRectF box(part.left() + cell.left, part.top(), cell.width, part.height());
        // Centred on one line; a label wider than its cell is cut at the cell's edges.
        painter.save();
        painter.setClipRect(box, Qt::IntersectClip);
        drawLine(painter, fonts, box, cell.label, labelSize, true, ink, Qt::AlignHCenter, false);
        painter.restore();
        // The first cell gets no divider, because its left side is the edge of the chart.
        if (i > 0) {
            painter.fillRect(QRectF(box.left(), part.top(), 0.4, part.height()), divider);
        }
    }
    // Painted after the cells so that it lies over their labels. `part` is as wide as the chart in
    // the body, so the same calculation gives the same x and the line carries on down through the
    // rows.
    if (const auto x = todayLineX(print.range, print.today, part.width())) {
        painter.fillRect(QRectF(part.left() + *x, part.top(), 0.9, part.height()), printTodayBlue);
    }
}

// Paints three bands over the full table width, but fills just the chart's share with timeline
// cells. The space left of it in the third band holds the column titles.
void paintTableHeader(QPainter &painter, PrintFonts &fonts, const ProgrammePrint &print, const QRectF &area) {
    const qreal chartLeft = area.left() + print.table.tableColumnsWidth;
    const bool days = print.scale == TimelineScale::day;
    qreal top = area.top();
    const QColor fills[3] = {printDarkHeader, printPaleHeader, printDarkHeader};
    const QColor inks[3] = {QColor(docpalette::reverseInk), printInk, QColor(docpalette::reverseInk)};
    const QList<TimelineSegment> *cells[3] = {&print.majorCells, &print.fullCells, &print.compactCells};
    // Labels are set smaller when a cell stands for a single day; the major row keeps one size at
    // every scale.
    const qreal sizes[3] = {7.4, days ? 5.9 : 6.8, days ? 6.2 : 6.8};
    for (int row = 0; row < 3; ++row) {
        const QRectF band(area.left(), top, area.width(), headerRowHeights[row]);
        painter.fillRect(band, fills[row]);
        const QRectF part(chartLeft, top, print.table.chartWidth, headerRowHeights[row]);
        const QColor divider = row == 1 ? printBorder : printMutedInk;
        paintTimelineRow(painter, fonts, print, part, *cells[row], sizes[row], inks[row], divider);
        top += headerRowHeights[row];
    }
    qreal x = area.left();
    const QRectF titles(area.left(), area.top() + 33, print.table.tableColumnsWidth, 20);
    for (const ProgrammeTableColumn &column : print.table.columns) {
        // The same inset as the body's cells, 2.5 on the left and 1.5 on the right, so a title
        // lines up with the texts below it. A column 100 wide gives its title the space from 2.5
        // to 98.5.
        drawLine(painter, fonts, QRectF(x + 2.5, titles.top(), column.width - 4, titles.height()), column.title,
                 headerTitleSize, true, QColor(docpalette::reverseInk));
        x += column.width;
    }
}

// Rows i..j-1 of a page that have both dates, as runs of consecutive rows.
QList<QPair<int, int>> datedRowRuns(const QList<ProgrammeTask> &rows) {
    // With rows 0, 1 and 3 dated and row 2 not, the result is (0, 2) and (3, 4). Calendar shading,
    // day dividers and today lines follow these runs, so a row lacking a date stays free of them.
    QList<QPair<int, int>> runs;
    for (int i = 0; i < rows.size(); ++i) {
        if (!rows.at(i).startDate || !rows.at(i).endDate) {
            continue;
        }
        // The second number is one past the run's last row, so it equals `i` exactly when this row
        // follows on directly.
        if (!runs.isEmpty() && runs.last().second == i) {
            runs.last().second = i + 1;
        } else {
            runs << qMakePair(i, i + 1);
        }
    }
    return runs;
}

// `cell` is the row's part of the chart, and the layout's positions count from its left edge. A
// layout without segments draws nothing, not even the trade label.
void paintBar(QPainter &painter, PrintFonts &fonts, const ProgrammePrint &print, const ProgrammeTask &task,
              const QRectF &cell) {
    const ProgrammeBarLayout bar = programmeBarLayout(print.range, task, cell.width());
    if (bar.segments.isEmpty()) {
        return;
    }
    const qreal rowHeight = cell.height();
    if (bar.milestone) {
        const qreal box = milestoneBoxSize(rowHeight);
        // The diamond sits in the middle of a square box that starts at the layout's left position
        // and is centred in the row's height. The label is placed from the right side of this box,
        // not from the diamond's tip.
        const QRectF group(cell.left() + bar.minLeft, cell.top() + (rowHeight - box) / 2, box, box);
        paintDiamond(painter, group.center(), milestoneDiamondSide(rowHeight));
        if (bar.showsLabel()) {
            drawLine(painter, fonts, QRectF(group.right() + 5, group.top(), bar.labelWidth, box), bar.tradeLabel, 6.4,
                     true, printTradeLabelInk);
        }
        return;
    }
    const BarPattern pattern = patternFromName(task.barPattern.value_or(QString()));
    // Sections are filled with a lighter form of their own colour and outlined from the already
    // darkened one, which sets them apart from ordinary bars of the same colour. Their pattern ink
    // is a darker shade of that colour, drawn weaker, where task bars use a contrasting ink.
    const QColor fill = bar.section ? lightenPdfColor(bar.baseColour, 0.22) : bar.colour;
    const QColor border = darkenPdfColor(bar.colour, bar.section ? 0.08 : 0.16);
    const QColor ink = bar.section ? darkenPdfColor(bar.colour, 0.12) : patternContrastInk(task.barColor);
    const qreal inkOpacity = bar.section ? 0.55 : 0.88;
    // Centres the bar in the row: in a row 16 high, a bar 11 high starts 2.5 below the row's top.
    const qreal top = cell.top() + (rowHeight - programmeBarHeight) / 2;
    for (const PdfBarSegment &segment : bar.segments) {
        // Nothing drawn here leaves the body but the pattern, which clips itself; a clip of its own per
        // segment would make the writer repeat the clip path with every later change of colour.
        const QRectF body(cell.left() + segment.left, top, segment.width, programmeBarHeight);
        painter.setPen(QPen(border, 0.7));
        painter.setBrush(fill);
        painter.drawRoundedRect(body, 2, 2);
        paintPattern(painter, body, pattern, ink, inkOpacity);
        // paintPattern has put the outline pen back, so without this the progress strip would get
        // a border too.
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(docpalette::paper));
        // The strip is given relative to the segment's body. A fill of 30 makes it 28 wide, and it
        // runs from 7.58 to 10 below the top, leaving 1 of the body's 11 beneath it.
        const QRectF strip = progressStripRect(segment).translated(body.topLeft());
        if (segment.fillWidth > 0) {
            painter.drawRoundedRect(strip, 1.2, 1.2);
        }
        // The mark takes just the strip's left, top and height, so it can be drawn on a segment
        // that has no fill and therefore no strip.
        if (bar.notStarted) {
            painter.fillRect(QRectF(strip.left(), strip.top(), 1.4, strip.height()), QColor(docpalette::reverseInk));
        }
    }
    // One label for the whole bar, placed 3 to the right of its last visible segment, however many
    // segments there are.
    if (bar.showsLabel()) {
        drawLine(painter, fonts,
                 QRectF(cell.left() + bar.maxRight + 3, cell.top() + (rowHeight - 8) / 2, bar.labelWidth, 8),
                 bar.tradeLabel, 6.4, true, printTradeLabelInk);
    }
}

// The body of one page, painted layer by layer across its rows.
void paintTableBody(QPainter &painter, PrintFonts &fonts, const ProgrammePrint &print, const QList<ProgrammeTask> &rows,
                    const QRectF &body) {
    // Later layers cover earlier ones: row tints, calendar shades, day dividers, bars, today
    // lines, rules and texts, connectors, then non-working periods. Moving a step changes what
    // hides what.
    const qreal rowHeight = print.metrics.rowHeight;
    const qreal chartLeft = body.left() + print.table.tableColumnsWidth;
    const qreal chartWidth = print.table.chartWidth;
    const QRectF chart(chartLeft, body.top(), chartWidth, body.height());
    const auto rowTop = [&](int i) { return body.top() + i * rowHeight; };
    painter.save();
    painter.setClipRect(body, Qt::IntersectClip);
    // Tints.
    for (int i = 0; i < rows.size(); ++i) {
        const ProgrammeTask &task = rows.at(i);
        const bool section = task.taskType == QLatin1String("section");
        const QColor tint =
            section ? lightenPdfColor(programmePdfColor(task.barColor), 0.52) : QColor(docpalette::paper);
        // The row is tinted in two parts because the chart side has a background of its own. A
        // section uses its tint on both, so it reads as one band across the page.
        painter.fillRect(QRectF(body.left(), rowTop(i), print.table.tableColumnsWidth, rowHeight), tint);
        painter.fillRect(QRectF(chartLeft, rowTop(i), chartWidth, rowHeight), section ? tint : printChartCell);
    }
    // Calendar backdrops and day dividers, one block and one path per run of dated rows.
    const QList<QPair<int, int>> runs = datedRowRuns(rows);
    // This second clip keeps the chart's layers out of the text columns. The matching restore
    // comes after the today lines, before the rules and texts, which have to reach outside the
    // chart.
    painter.save();
    painter.setClipRect(chart, Qt::IntersectClip);
    // The range counts at least one day, so this doesn't divide by zero. A chart 700 wide over 70
    // days gives 10 a day.
    const qreal dayWidth = chartWidth / print.range.dayCount;
    QPainterPath dividers;
    // One path per shade colour: a multi-year chart has hundreds of weekends a row.
    QList<QPair<QColor, QPainterPath>> shadePaths;
    for (const auto &[first, end] : runs) {
        const qreal top = rowTop(first);
        // A run is shaded as one tall block instead of row by row: three dated rows of 16 give a
        // single rectangle 48 high for each shade.
        const qreal height = (end - first) * rowHeight;
        for (const BackdropShade &shade : print.backdrop) {
            auto path = std::find_if(shadePaths.begin(), shadePaths.end(),
                                     [&shade](const auto &entry) { return entry.first == shade.colour; });
            if (path == shadePaths.end()) {
                shadePaths.append({shade.colour, QPainterPath()});
                // Appending may move the list's storage and make the old iterator useless, so it
                // is taken again from the new end.
                path = shadePaths.end() - 1;
            }
            // The path keeps Qt's default odd-even filling, under which overlapping rectangles
            // would cancel out. That is no problem here, because neither the day runs of the
            // backdrop nor the row runs overlap one another.
            path->second.addRect(QRectF(chartLeft + shade.left, top, shade.width, height));
        }
        // Starts at 1 because the chart's left edge needs no divider: seven days give six lines,
        // and a range of one day gives none, which is why the path may be empty below.
        for (int k = 1; k < print.range.dayCount; ++k) {
            dividers.moveTo(chartLeft + k * dayWidth, top);
            dividers.lineTo(chartLeft + k * dayWidth, top + height);
        }
    }
    for (const auto &[colour, path] : std::as_const(shadePaths)) {
        painter.fillPath(path, colour);
    }
    if (!dividers.isEmpty()) {
        painter.strokePath(dividers, QPen(printRule, 0.25));
    }
    // Bars: each stays inside its row's cell (11 high in a taller row, labels no wider than the room
    // left), so the chart's clip is the only one needed.
    for (int i = 0; i < rows.size(); ++i) {
        paintBar(painter, fonts, print, rows.at(i), QRectF(chartLeft, rowTop(i), chartWidth, rowHeight));
    }
    // Today lines.
    if (const auto x = todayLineX(print.range, print.today, chartWidth)) {
        // Drawn over the bars but only on dated rows, so the line is interrupted where a row has
        // no dates.
        for (const auto &[first, end] : runs) {
            painter.fillRect(QRectF(chartLeft + *x, rowTop(first), 0.9, (end - first) * rowHeight), printTodayBlue);
        }
    }
    painter.restore();
    // Texts and rules of the text columns.
    QPainterPath rules;
    // Goes one past the last row to draw the rule that closes it, so ten rows get eleven rules.
    for (int i = 0; i <= rows.size(); ++i) {
        rules.moveTo(body.left(), rowTop(i));
        rules.lineTo(body.right(), rowTop(i));
    }
    qreal columnX = body.left();
    for (const ProgrammeTableColumn &column : print.table.columns) {
        // The width is added first, so the rule falls on the column's right side. The last one
        // marks the border between the text columns and the chart.
        columnX += column.width;
        rules.moveTo(columnX, body.top());
        rules.lineTo(columnX, body.bottom());
    }
    painter.strokePath(rules, QPen(printRule, 0.3));
    for (int i = 0; i < rows.size(); ++i) {
        const ProgrammeTask &task = rows.at(i);
        const bool bold = task.taskType == QLatin1String("section");
        const QStringList texts = programmeRowTexts(task, print.options, print.now);
        qreal x = body.left();
        // Texts and columns are built from the same options and pair up by position. Checking both
        // sizes keeps the loop within the shorter list should a column be added to just one of
        // them.
        for (int c = 0; c < print.table.columns.size() && c < texts.size(); ++c) {
            const qreal width = print.table.columns.at(c).width;
            const QRectF cell(x + 2.5, rowTop(i), width - 4, rowHeight);
            // Only the first column, the line name, may take two lines; the others are shortened
            // to one.
            if (c == 0) {
                const QStringList lines =
                    programmeNameLines(texts.at(0), fonts.metrics(bodyTextSize, bold), cell.width());
                const qreal lineHeight = fonts.metrics(bodyTextSize, bold).height();
                // Centres the lines as a block: two lines of 9 in a row 22 high start 2 below its
                // top.
                const qreal textTop = cell.top() + (rowHeight - lineHeight * lines.size()) / 2;
                for (int l = 0; l < lines.size(); ++l) {
                    drawLine(painter, fonts, QRectF(cell.left(), textTop + l * lineHeight, cell.width(), lineHeight),
                             lines.at(l), bodyTextSize, bold, printInk);
                }
            } else {
                drawLine(painter, fonts, cell, texts.at(c), bodyTextSize, bold, printInk);
            }
            x += width;
        }
    }
    // Connectors, then the non-working overlays above them.
    painter.setPen(Qt::NoPen);
    painter.setBrush(printConnectorRed);
    // Connectors and overlays count from the body's top-left corner and already include the text
    // columns' width, whereas bars count from the chart's left edge. Moving these by `chartLeft`
    // would shift them too far.
    const QTransform toBody = QTransform::fromTranslate(body.left(), body.top());
    QPainterPath connectorLines;
    // Connector lines can cross or meet at corners. Winding fill keeps those overlaps solid, where
    // the default odd-even rule would leave holes in them.
    connectorLines.setFillRule(Qt::WindingFill);
    // Just this page's rows are passed in, so the row positions count from the top of this page's
    // table.
    for (const ProgrammeConnector &connector :
         programmeConnectors(print.range, rows, chartWidth, print.table.tableColumnsWidth, rowHeight)) {
        for (const QRectF &line : connector.lines) {
            connectorLines.addRect(toBody.mapRect(line));
        }
        if (!connector.arrow.isEmpty()) {
            painter.drawPolygon(toBody.map(connector.arrow));
        }
    }
    painter.fillPath(connectorLines, printConnectorRed);
    for (const NonWorkingOverlay &overlay :
         nonWorkingOverlays(print.range, print.options.nonWorkingPeriods, int(rows.size()), chartWidth,
                            print.table.tableColumnsWidth, rowHeight)) {
        const QRectF block = toBody.mapRect(overlay.block);
        painter.save();
        // Keeps the grid lines inside their own period. The clip is undone before the next
        // overlay, as intersecting the two would leave nothing of periods that lie apart.
        painter.setClipRect(block, Qt::IntersectClip);
        painter.fillRect(block, printOverlayFill);
        QPainterPath grid;
        for (const QLineF &line : overlay.grid) {
            const QLineF mapped = toBody.map(line);
            grid.moveTo(mapped.p1());
            grid.lineTo(mapped.p2());
        }
        painter.strokePath(grid, QPen(printOverlayGrid, 0.35));
        painter.restore();
    }
    painter.restore();
}

// Runs when the PDF is written, once for each page, and reads `print` without changing it. The
// first page alone has the focus cards and the non-working periods in its key.
void paintProgrammePage(QPainter &painter, const QRectF &box, const ProgrammePrint &print, int pageIndex) {
    PrintFonts fonts(painter.device());
    pdfkit::Measurer measurer;
    const qreal width = box.width();
    // Everything is measured first: the page's rows are fixed, so when the blocks above the table
    // take more room than the sheet's reserve (a long trade key, say), the whole page is drawn
    // smaller rather than its last rows cut off.
    const pdfkit::Block header = headerPanel(print, pageIndex + 1);
    const qreal headerHeight = measurer.blockSize(header, width).height();
    const bool showsFocus = pageIndex == 0 && print.options.showProgrammeFocus;
    const pdfkit::Block strip = showsFocus ? focusStrip(print) : pdfkit::Block();
    const qreal stripHeight = showsFocus ? measurer.blockSize(strip, width).height() : 0;
    const QList<ProgrammeNonWorkingPeriod> periods =
        pageIndex == 0 ? print.options.nonWorkingPeriods : QList<ProgrammeNonWorkingPeriod>();
    // Laid out with the same legend and the same periods that are painted below, as the entries
    // refer to both by index. On later pages the key holds trades only.
    const TradeKeyLayout key =
        print.options.showTradeKey
            ? programmeTradeKeyLayout(int(print.legend.size()), int(periods.size()), print.metrics, width)
            : TradeKeyLayout();
    const QList<ProgrammeTask> &rows = print.pages.at(pageIndex);
    const qreal tableHeight = tableHeaderHeight + rows.size() * print.metrics.rowHeight;
    // This sum has to match the steps `y` takes below, gap for gap. When the key is switched on
    // but has no height, its gap of 8 is counted here and also added there.
    const qreal needed = headerHeight + 12 + (showsFocus ? stripHeight + 8 : 0) +
                         (print.options.showTradeKey ? key.height + 8 : 0) + tableHeight;
    painter.save();
    if (needed > box.height()) {
        // Content 600 high on an area of 540 gives 0.9. Width shrinks by the same factor, so a
        // page 500 wide is drawn 450 wide and keeps its proportions.
        const qreal factor = box.height() / needed;
        painter.translate(box.topLeft());
        painter.scale(factor, factor);
        // With the two calls above, this scales about the area's top-left corner, so the page
        // shrinks towards that corner instead of drifting towards the sheet's origin.
        painter.translate(-box.topLeft());
    }
    qreal y = box.top();
    pdfkit::paintBlock(painter, header, QRectF(box.left(), y, width, headerHeight));
    y += headerHeight + 12;
    if (showsFocus) {
        pdfkit::paintBlock(painter, strip, QRectF(box.left(), y, width, stripHeight));
        y += stripHeight + 8;
    }
    if (print.options.showTradeKey) {
        if (key.height > 0) {
            paintTradeKey(painter, fonts, print, QRectF(box.left(), y, width, key.height), key, periods);
        }
        y += key.height + 8;
    }
    const QRectF table(box.left(), y, width, tableHeight);
    paintTableHeader(painter, fonts, print, table);
    paintTableBody(painter, fonts, print, rows,
                   QRectF(table.left(), table.top() + tableHeaderHeight, width, table.height() - tableHeaderHeight));
    // The frame comes last, once the body's clip is gone, so that neither row tints nor overlays
    // cover its inner half.
    painter.setPen(QPen(printBorder, 0.6));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(table);
    painter.restore();
}

// A finished document handed to the output service as its producer's result.
QCoro::Task<QByteArray> finishedProgrammeBytes(QByteArray bytes) { co_return bytes; }

// A logo that is given must be an image: refused before any page is laid out. None or empty bytes
// give no logo (a null image).
QImage programmeLogo(const std::optional<QByteArray> &bytes, const QString &which) {
    if (!bytes || bytes->isEmpty()) {
        return {};
    }
    // No format is named, so Qt works it out from the data itself and not from a file name.
    QImage image = QImage::fromData(*bytes);
    if (image.isNull()) {
        throw pdfkit::PdfError(QStringLiteral("The %1 logo could not be read. Choose a PNG or JPEG image.").arg(which));
    }
    return image;
}

// The order matters: metrics are needed for margin and columns, range and chart width for the
// scale, the scale for the header cells, and the final project name for the address. Later steps
// read fields set by earlier ones.
std::shared_ptr<const ProgrammePrint> preparePrint(const ProgrammeReportOptions &options,
                                                   const pdfkit::PageFormat &format, const Project &project,
                                                   const QList<ProgrammeTask> &tasks, const QDateTime &now) {
    auto print = std::make_shared<ProgrammePrint>();
    print->companyLogo = programmeLogo(options.companyLogoBytes, QStringLiteral("company"));
    print->clientLogo = programmeLogo(options.clientLogoBytes, QStringLiteral("client"));
    print->options = options;
    print->now = now;
    print->today = now.date();
    // From here on the filtered list stands in for `tasks`, so the progress figures, legend, focus
    // cards and inferred start describe the rows that are printed and not the ones left out.
    const QList<ProgrammeTask> selected = programmeTasksInRange(tasks, options);
    print->range = programmeRange(selected, options, now);
    print->metrics = ProgrammePageMetrics::forFormat(format.size);
    print->format = format.withMargin(print->metrics.margin);
    print->table = programmeTableLayout(print->metrics, options);
    // A start date given in the options wins; it sets where the project weeks in the header cells
    // are counted from.
    print->startOnSite = options.startOnSiteDate.value_or(inferStartOnSiteDate(selected, now));
    print->pages = programmePageChunks(selected, print->metrics);
    print->progress = programmeProgressPosition(selected, now);
    print->legend = programmeTradeLegend(selected);
    print->focus = programmeFocus(selected, print->today);
    print->scale = programmeTimelineScale(print->range.dayCount, print->table.chartWidth);
    const auto cells = [&](TimelineScale scale, bool compact) {
        return programmeTimelineSegments(compact, print->range, scale, print->startOnSite, print->table.chartWidth);
    };
    print->majorCells = cells(majorTimelineScale(print->scale), false);
    print->fullCells = cells(print->scale, false);
    print->compactCells = cells(print->scale, true);
    print->backdrop = calendarBackdrop(print->range, options, print->table.chartWidth);
    const QString optionName = options.projectName.trimmed();
    // A name of nothing but spaces counts as missing, and the project's own name is used.
    print->projectName = optionName.isEmpty() ? project.projectName : optionName;
    // Here an address that is set in the options wins even when it is blank, unlike the name
    // above. The chosen project name is passed along so that it isn't repeated at the front of the
    // address.
    print->address = programmeHeadingAddress(options.projectAddress ? options.projectAddress : project.siteAddress,
                                             print->projectName);
    return print;
}

} // namespace

ProgrammePdfService::ProgrammePdfService(Clock now) : m_now(std::move(now)) { }

// Without a clock of its own the service uses the system time. document reads it once per print,
// so all pages agree on the date even if midnight passes during the build.
QDateTime ProgrammePdfService::now() const { return m_now ? m_now() : QDateTime::currentDateTime(); }

// The oriented sheet without the print's margin, which preparePrint adds once the metrics are
// known.
pdfkit::PageFormat ProgrammePdfService::pageFormat(ProgrammePageOrientation orientation, ProgrammePageSize pageSize) {
    return applyOrientation(orientation, programmePageFormat(pageSize));
}

pdfkit::Document ProgrammePdfService::document(const ProgrammeReportOptions &options,
                                               ProgrammePageOrientation orientation, ProgrammePageSize pageSize,
                                               const Project &project, const QList<ProgrammeTask> &tasks) const {
    const std::shared_ptr<const ProgrammePrint> print =
        preparePrint(options, pageFormat(orientation, pageSize), project, tasks, now());
    pdfkit::Document document;
    document.format = print->format;
    document.title = QStringLiteral("Pellorin programme");
    // A hair under the page so that rounding never pushes a page's content onto a page of its own.
    const qreal pageHeight = print->format.contentRect().height() - 0.01;
    for (int index = 0; index < print->pages.size(); ++index) {
        if (index > 0) {
            document.body << pdfkit::pageBreak();
        }
        // The block is painted after this function has returned, so it holds its own share of the
        // print; a plain reference would point at nothing by then. The page index is copied for
        // the same reason.
        document.body << pdfkit::painter(
            pageHeight,
            [print, index](QPainter &painter, const QRectF &box) { paintProgrammePage(painter, box, *print, index); },
            {std::nullopt, pdfkit::PainterOverflow::Clip});
    }
    return document;
}

// The arguments are taken by value because the coroutine may pause and go on after the caller's
// own objects are gone. The service itself isn't copied and has to live until the task is
// finished.
QCoro::Task<QByteArray> ProgrammePdfService::build(ProgrammeReportOptions options, ProgrammePageOrientation orientation,
                                                   ProgrammePageSize pageSize, Project project,
                                                   QList<ProgrammeTask> tasks) const {
    // Awaited before the document is made, so that layout and measuring start with the theme in
    // place.
    co_await pellorinPdfTheme();
    pdfkit::Document doc = document(options, orientation, pageSize, project, tasks);
    QByteArray bytes = co_await pdfkit::buildPdf(std::move(doc));
    co_return bytes;
}

QCoro::Task<QByteArray> ProgrammePdfService::previewProgramme(ProgrammeReportOptions options,
                                                              ProgrammePageOrientation orientation,
                                                              ProgrammePageSize pageSize, Project project,
                                                              QList<ProgrammeTask> tasks) const {
    QCoro::Task<QByteArray> built =
        build(std::move(options), orientation, pageSize, std::move(project), std::move(tasks));
    const QByteArray bytes = co_await std::move(built);
    // The producer ignores the page format it is offered and returns the finished bytes, so what
    // is shown is exactly what this call returns. It copies the bytes and passes them by value to
    // a separate coroutine, which therefore doesn't depend on the lambda staying alive.
    PdfOutput::Layout producer = [bytes](pdfkit::PageFormat) { return finishedProgrammeBytes(bytes); };
    QCoro::Task<bool> shown = PdfOutput::layoutPdf(std::move(producer), pageFormat(orientation, pageSize),
                                                   QStringLiteral("Pellorin programme"));
    // Waits for the output service to finish, but its answer isn't passed on: the caller gets the
    // bytes either way.
    co_await std::move(shown);
    co_return bytes;
}

// The PDF is complete before the location chooser is handed over, so a logo that can't be read
// ends the call before sharing begins. As with the preview, the bytes are returned whatever
// sharePdf answers.
QCoro::Task<QByteArray> ProgrammePdfService::shareProgramme(SaveLocationChooser choose, ProgrammeReportOptions options,
                                                            ProgrammePageOrientation orientation,
                                                            ProgrammePageSize pageSize, Project project,
                                                            QList<ProgrammeTask> tasks) const {
    QCoro::Task<QByteArray> built =
        build(std::move(options), orientation, pageSize, std::move(project), std::move(tasks));
    const QByteArray bytes = co_await std::move(built);
    QCoro::Task<bool> shared =
        PdfOutput::sharePdf(std::move(choose), bytes, QStringLiteral("pellorin-programme-of-works.pdf"));
    co_await std::move(shared);
    co_return bytes;
}

} // namespace pellorin
