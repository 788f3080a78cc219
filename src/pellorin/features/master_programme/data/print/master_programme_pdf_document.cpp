/*
 * Rows are cut into groups of ten and resource columns into groups of four, and each pairing of
 * the two becomes one section of the document. A section stacks the manager colour key, a cover
 * date schedule when a row in the group has split cover, and the programme table. The table's last
 * column gets its geometry from ganttBar() and ganttProgress() and is drawn by painter callbacks,
 * which hold copies of what they need. The widths in programmeTable() and ganttColumnWidth()
 * depend on each other and have to change together.
 */
#include "core/theme/master_programme_pdf_palette.h"
#include "model/programme/data/print/master_programme_pdf_frame.h"
#include "features/master_programme/data/print/master_programme_pdf_gantt.h"
#include "model/programme/data/print/company_planning_pdf_service.h"
#include "model/programme/domain/master_programme_labels.h"
#include "pdfkit/pdfkit.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

// The master programme document: one fixed landscape page for every group of ten projects and every
// group of up to four resource columns.

namespace pellorin::master_programme::master_programme_pdf_document {
namespace {

namespace pk = pdfkit;
namespace pal = masterprogrammepdfpalette;
using mpdf::colour;

constexpr int rowsPerPage = 10;
constexpr int columnsPerPage = 4;
constexpr qreal headerHeight = 28;
constexpr qreal rowHeight = 27;
constexpr qreal resourceWidth = 45;
constexpr qreal bodySize = 6.2;
constexpr qreal boxPadding = 6;
const QString documentTitle = QStringLiteral("Master Programme");

// The Gantt column's width: 258 without resource columns, else what the full content width leaves.
qreal ganttColumnWidth(qsizetype resourceColumns) {
    // The other fixed columns in programmeTable() add up to 490, so the table is 797 wide with one
    // to four resource columns and 748 with none. Four columns leave 307 - 180 = 127 for the
    // Gantt; seven would make it negative, which columnsPerPage prevents.
    return resourceColumns == 0 ? 258 : 307 - resourceWidth * static_cast<qreal>(resourceColumns);
}

// An invalid date gives an empty string, so a row without a start or completion date gets a blank
// cell.
QString shortDate(const QDate &date) { return date.toString(QStringLiteral("dd MMM yy")); }

// Every manager named on any row, trimmed, once each, in character-code order.
QStringList keyNames(const QList<MasterProgrammePdfRow> &rows) {
    QStringList names;
    for (const MasterProgrammePdfRow &row : rows) {
        for (const MasterProgrammePdfPeriod &period : row.coverPeriods) {
            const QString name = period.managerName.trimmed();
            // Names are compared after trimming but with case kept, so "Ann " and "Ann" share one
            // entry while "ann" gets its own.
            if (!name.isEmpty() && !names.contains(name)) {
                names.append(name);
            }
        }
    }
    // Comparing by character code puts capitals before small letters ("Zoe" before "adam") and
    // does not depend on the machine's locale.
    std::sort(names.begin(), names.end(),
              [](const QString &a, const QString &b) { return QString::compare(a, b) < 0; });
    return names;
}

// The colour comes from the same function that fills the Gantt segments, which is what ties the
// key and the schedule to the bars.
pk::Block swatch(const QString &name, qreal side) {
    return pk::box(pk::Block(),
                   pk::BoxStyle().withBackground(siteManagerGanttColor(name)).withWidth(side).withHeight(side));
}

// Callers that lay out content to a given width must take boxPadding off both sides themselves, as
// managerKey() and coverSchedule() do.
pk::BoxStyle tintedBox() {
    pk::BoxStyle style = pk::BoxStyle()
                             .withBackground(colour(pal::frameShade))
                             .withBorder(pk::Border{0.6, colour(pal::frameBorder)})
                             .withPadding(boxPadding);
    style.radius = 4;
    return style;
}

pk::Block managerKey(const QStringList &names, qreal width) {
    const pk::TextStyle style{7, false, colour(pal::ink)};
    QList<pk::Block> items{pk::text(QStringLiteral("SITE MANAGER COLOUR KEY"), style.withBold())};
    // With no names the box still appears and says so, rather than showing a bare heading.
    if (names.isEmpty()) {
        items.append(pk::text(QStringLiteral("No Site Managers allocated"), style));
    }
    for (const QString &name : names) {
        items.append(pk::row({swatch(name, 8), pk::hspace(4), pk::text(mpdf::pdfSafe(name), style)},
                             pk::FlexOptions{pk::MainAlign::Start, pk::CrossAlign::Center, 0}));
    }
    return pk::box(mpdf::wrapped(items, width - 2 * boxPadding, 12, 5), tintedBox());
}

// Two periods count as split even when both name the same manager, because the dates still differ
// from a single run of cover.
bool hasSplitCover(const MasterProgrammePdfRow &row) { return row.coverPeriods.size() >= 2; }

pk::Block coverSchedule(const QList<MasterProgrammePdfRow> &rows, qreal width) {
    constexpr qreal nameWidth = 120;
    // What remains beside the project name: the box padding (12), the name column (120) and the
    // gap (7) come off, so the periods wrap at width - 139. The gap here must match the hspace(7)
    // in the row below.
    const qreal itemsWidth = width - 2 * boxPadding - nameWidth - 7;
    QList<pk::Block> lines{
        pk::text(QStringLiteral("SITE MANAGER COVER DATES"), pk::TextStyle{7, true, colour(pal::ink)}), pk::vspace(4)};
    const pk::TextStyle periodStyle{6.2, false, colour(pal::ink)};
    for (const MasterProgrammePdfRow &row : rows) {
        // A row with one period or none has no line here; its manager appears in the table alone.
        // The caller adds this block only if some row in the group passes the test, so the heading
        // never stands without lines.
        if (!hasSplitCover(row)) {
            continue;
        }
        QList<pk::Block> periods;
        for (const MasterProgrammePdfPeriod &period : row.coverPeriods) {
            const QString text = mpdf::pdfSafe(period.managerName) + QStringLiteral(": ") +
                                 shortDate(period.startDate) + QStringLiteral(" - ") + shortDate(period.endDate);
            periods.append(pk::row({swatch(period.managerName, 7), pk::hspace(3), pk::text(text, periodStyle)},
                                   pk::FlexOptions{pk::MainAlign::Start, pk::CrossAlign::Center, 0}));
        }
        lines.append(pk::row({pk::box(pk::text(mpdf::pdfSafe(row.projectName),
                                               pk::TextStyle{6.5, true, colour(pal::ink)}.withMaxLines(2)),
                                      pk::BoxStyle().withWidth(nameWidth)),
                              pk::hspace(7), pk::expanded(mpdf::wrapped(periods, itemsWidth, 10, 3))},
                             pk::FlexOptions{pk::MainAlign::Start, pk::CrossAlign::Start, 0}));
        lines.append(pk::vspace(3));
    }
    return pk::box(pk::column(lines), tintedBox());
}

// The fixed height keeps rows equal whatever the text length, with the text centred vertically.
// The padding set here is the only padding, since programmeTable() sets the table's own to zero.
pk::TableCell textCell(const QString &text, qreal height, const pk::TextStyle &style) {
    pk::BoxStyle box = pk::BoxStyle().withHeight(height);
    box.padding = QMarginsF(4, 1, 4, 1);
    return pk::TableCell(pk::box(
        pk::column({pk::text(text, style)}, pk::FlexOptions{pk::MainAlign::Center, pk::CrossAlign::Stretch, 0}), box));
}

pk::TableCell headerCell(const QString &text) {
    return textCell(text, headerHeight, pk::TextStyle{6.5, true, colour(pal::reverseInk)}.withMaxLines(3));
}

// Each week's Monday centred in its twelfth of the Gantt; on a narrow Gantt, where "dd MMM" is wider
// than its cell, the day above the month (a word is never broken).
pk::TableCell weekLabels(const QDate &windowStart, qreal width) {
    // Labels are windowStart plus multiples of seven days, so they fall on Mondays only if
    // windowStart is one; nothing here moves it to the start of a week.
    QStringList labels;
    for (int week = 0; week < 12; ++week) {
        labels << windowStart.addDays(7 * week).toString(QStringLiteral("dd MMM"));
    }
    const pk::TextStyle style{5.5, true, colour(pal::reverseInk), pk::TextAlign::Center};
    const qreal cell = width / 12;
    pk::Measurer measurer;
    // The first label decides for all twelve, so the header never mixes one-line and stacked
    // dates. With four resource columns a cell is 127 / 12, about 10.6 points, against 21.5 with
    // none.
    const bool stacked = measurer.textWidth(labels.first(), style) > cell - 1;
    pk::PainterOptions options;
    options.width = width;
    return pk::TableCell(pk::painter(
        headerHeight,
        [labels, stacked, cell](QPainter &painter, const QRectF &) {
            painter.setPen(colour(pal::reverseInk));
            painter.setFont(pk::pdfFont(5.5, true));
            for (int week = 0; week < labels.size(); ++week) {
                // Drawn unclipped beyond the cell's sides: a month name may be a little wider.
                const QRectF box(cell * week - 10, 0, cell + 20, headerHeight);
                QString text = labels.at(week);
                // The format puts a single space in each label, so the replacement gives exactly
                // two lines, day then month.
                if (stacked) {
                    text.replace(u' ', u'\n');
                }
                painter.drawText(box, Qt::AlignCenter, text);
            }
        },
        options));
}

// The switch has no default, so a compiler can warn when a new progress value is not handled;
// unknown falls through to the neutral colour after it.
QColor progressOutline(GanttProgress progress) {
    switch (progress) {
    case GanttProgress::behind: return colour(pal::behind);
    case GanttProgress::onPlan: return colour(pal::onPlan);
    case GanttProgress::unknown: break;
    }
    return colour(pal::noProgress);
}

// Two facts share one bar: the fill shows who covers which days, and the outline shows progress
// against plan. The geometry is worked out here, and the callback only draws it.
pk::TableCell ganttCell(const MasterProgrammePdfRow &row, const QDate &windowStart, qreal width) {
    const std::optional<GanttBar> bar = ganttBar(row, windowStart, width);
    const QColor outline = progressOutline(ganttProgress(row));
    const QString label = mpdf::pdfSafe(row.projectName);
    pk::PainterOptions options;
    options.width = width;
    return pk::TableCell(pk::painter(
        rowHeight,
        [bar, outline, label, width](QPainter &painter, const QRectF &) {
            const qreal stripe = width / 12;
            painter.setPen(Qt::NoPen);
            for (int week = 0; week < 12; ++week) {
                painter.fillRect(QRectF(stripe * week, 0, stripe, rowHeight),
                                 colour(week % 2 == 1 ? pal::weekTint : pal::paper));
            }
            painter.setPen(QPen(colour(pal::weekLine), 0.4));
            // Lines run from 1 to 12, so each stripe gets its right edge, the last one at the
            // cell's border; the cell's left edge gets none.
            for (int week = 1; week <= 12; ++week) {
                painter.drawLine(QPointF(stripe * week, 0), QPointF(stripe * week, rowHeight));
            }
            // The stripes are already painted, so a row with missing dates or a span outside the
            // window still shows the week grid.
            if (!bar) {
                return;
            }
            painter.setRenderHint(QPainter::Antialiasing);
            const QRectF barRect(bar->left, ganttBarTop, bar->width, ganttBarHeight);
            QPainterPath shape;
            shape.addRoundedRect(barRect, 4, 4);
            painter.setPen(Qt::NoPen);
            // This base fill stays visible wherever no cover period overlaps the bar, so gaps in
            // cover can be seen.
            painter.fillPath(shape, colour(pal::barFill));
            painter.save();
            // Segments are plain rectangles; the clip gives the first and last the bar's rounded
            // corners. It has to be lifted before the outline is drawn, or the outer half of the
            // 1.2 point stroke would be cut away.
            painter.setClipPath(shape, Qt::IntersectClip);
            for (const GanttSegment &segment : bar->segments) {
                painter.fillRect(QRectF(bar->left + segment.offset, ganttBarTop, segment.width, ganttBarHeight),
                                 siteManagerGanttColor(segment.managerName));
            }
            painter.restore();
            painter.setPen(QPen(outline, 1.2));
            // Without this a brush left on the painter would fill the path and hide the segments.
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(shape);
            const QRectF labelBox = bar->labelBox();
            // The label box is the bar less 3 points at each end, so a bar of 6 points or less
            // gets no label.
            if (labelBox.width() > 0) {
                pk::paintBlock(painter,
                               pk::box(pk::column({pk::text(label, pk::TextStyle{6, true, colour(pal::reverseInk),
                                                                                 pk::TextAlign::Center}
                                                                       .withMaxLines(1))},
                                                  pk::FlexOptions{pk::MainAlign::Center, pk::CrossAlign::Stretch, 0}),
                                       pk::BoxStyle().withHeight(labelBox.height())),
                               labelBox);
            }
        },
        options));
}

// Unlike keyNames(), this keeps the order of the cover periods and compares names untrimmed.
// Periods for A, B, A give "A / B".
QString siteManagers(const MasterProgrammePdfRow &row) {
    QStringList names;
    for (const MasterProgrammePdfPeriod &period : row.coverPeriods) {
        if (!names.contains(period.managerName)) {
            names.append(period.managerName);
        }
    }
    return mpdf::value(names.join(QStringLiteral(" / ")));
}

// A missing percentage shows "-", while a real zero shows "0%".
QString shownPercent(const std::optional<int> &percent) {
    return percent ? QString::number(*percent) + u'%' : QStringLiteral("-");
}

pk::Block programmeTable(const QList<MasterProgrammePdfRow> &rows, const QStringList &columns,
                         const QDate &windowStart) {
    const qreal ganttWidth = ganttColumnWidth(columns.size());
    pk::Table table;
    table.style = pk::TableStyle::ruled(0.6, colour(pal::rule));
    // Cells bring their own padding, and the Gantt cell needs none so that its stripes fill the
    // column.
    table.style.cellPadding = QMarginsF();
    table.style.headerBackground = colour(pal::headerBand);
    table.style.zebra = {colour(pal::paper), colour(pal::zebra)};
    // Widths, header labels and body cells are three separate lists matched by position alone. A
    // column added or moved in one must be changed in the others at the same place.
    QList<qreal> widths{94, 44, 53, 51, 51};
    for (qsizetype i = 0; i < columns.size(); ++i) {
        widths.append(resourceWidth);
    }
    widths << 53 << 40 << 40 << 32 << 32 << ganttWidth;
    for (qreal width : widths) {
        table.columns.append(pk::TableColumn::fixed(width));
    }
    pk::TableRow head;
    for (const QString &label :
         {QStringLiteral("Project / job no."), QStringLiteral("PO status"), QStringLiteral("Account Manager"),
          QStringLiteral("Project Manager"), QStringLiteral("QS")}) {
        head.cells.append(headerCell(label));
    }
    for (const QString &column : columns) {
        head.cells.append(headerCell(column));
    }
    for (const QString &label : {QStringLiteral("Site Manager"), QStringLiteral("Start"), QStringLiteral("Complete"),
                                 QStringLiteral("Proj."), QStringLiteral("Actual")}) {
        head.cells.append(headerCell(label));
    }
    head.cells.append(weekLabels(windowStart, ganttWidth));
    table.headerRows.append(head);

    const pk::TextStyle body = pk::TextStyle{bodySize, false, colour(pal::ink)}.withMaxLines(3);
    const pk::TextStyle centred = body.withAlign(pk::TextAlign::Center);
    for (const MasterProgrammePdfRow &row : rows) {
        // A job number of spaces alone counts as missing and shows "Not assigned". The name and
        // job number share one cell limited to three lines.
        const QString job = row.jobNumber.trimmed();
        const QString project = row.projectName + QStringLiteral("\nJob no. ") +
                                (job.isEmpty() ? QStringLiteral("Not assigned") : mpdf::pdfSafe(job));
        pk::TableRow line;
        line.cells.append(textCell(mpdf::value(project), rowHeight, body.withBold()));
        for (const QString &text : {row.poStatus, row.accountManager, row.projectManager, row.quantitySurveyor}) {
            line.cells.append(textCell(mpdf::value(text), rowHeight, body));
        }
        for (const QString &column : columns) {
            line.cells.append(textCell(mpdf::value(row.resourceValues.value(column)), rowHeight, body));
        }
        line.cells.append(textCell(siteManagers(row), rowHeight, body));
        line.cells.append(textCell(shortDate(row.startDate), rowHeight, body));
        line.cells.append(textCell(shortDate(row.completionDate), rowHeight, body));
        line.cells.append(textCell(shownPercent(row.plannedPercent), rowHeight, centred));
        line.cells.append(textCell(shownPercent(row.actualPercent), rowHeight, centred));
        line.cells.append(ganttCell(row, windowStart, ganttWidth));
        table.rows.append(line);
    }
    return pk::table(std::move(table));
}

} // namespace
} // namespace pellorin::master_programme::master_programme_pdf_document

namespace pellorin {

pdfkit::Document MasterProgrammePdfService::masterProgrammeDocument(const QByteArray &logo, const QString &companyName,
                                                                    const QStringList &resourceColumns,
                                                                    const QList<MasterProgrammePdfRow> &rows,
                                                                    const QDate &windowStart) const {
    using namespace master_programme::master_programme_pdf_document;
    const pk::PageFormat format = mpdf::landscapePage();
    const qreal width = format.contentWidth();
    // The last day is inclusive, hence the minus one: a window starting on a Monday ends on a
    // Sunday, 83 days later.
    const QDate windowEnd = windowStart.addDays(master_programme::ganttWindowDays - 1);
    QList<QList<MasterProgrammePdfRow>> rowGroups = mpdf::chunks(rows, rowsPerPage);
    // An empty group keeps the loops below running once, so a programme without projects still
    // yields a page with the table's header. The column groups get the same treatment.
    if (rowGroups.isEmpty()) {
        rowGroups.append(QList<MasterProgrammePdfRow>());
    }
    QList<QStringList> columnGroups;
    for (const QList<QString> &group : mpdf::chunks(QList<QString>(resourceColumns), columnsPerPage)) {
        columnGroups.append(QStringList(group));
    }
    if (columnGroups.isEmpty()) {
        columnGroups.append(QStringList());
    }
    const QString period = QStringLiteral("12-week company programme | ") +
                           windowStart.toString(QStringLiteral("dd MMM yyyy")) + QStringLiteral(" - ") +
                           windowEnd.toString(QStringLiteral("dd MMM yyyy"));
    // Built from all rows, not from one group, so every page carries the same key, including
    // managers whose projects are on other pages.
    const pk::Block key = managerKey(keyNames(rows), width);

    pk::Document doc;
    doc.format = format;
    doc.title = documentTitle;
    // All column groups of one set of rows come before the next set. With 23 rows and 6 resource
    // columns there are 3 x 2 = 6 sections, the last holding 3 rows and 2 columns.
    for (const QList<MasterProgrammePdfRow> &group : rowGroups) {
        const bool split = std::any_of(group.begin(), group.end(), hasSplitCover);
        for (qsizetype c = 0; c < columnGroups.size(); ++c) {
            mpdf::TitleBlock title{logo, documentTitle, companyName, period, today()};
            if (columnGroups.size() >= 2) {
                title.subtitle += QStringLiteral(" | Resource columns %1 of %2").arg(c + 1).arg(columnGroups.size());
            }
            pk::DocumentSection page;
            page.format = format;
            // The title is captured by value because it is local to this pass of the loop, while
            // the header callback is kept in the document.
            page.header = [title](const pk::PageInfo &info) { return mpdf::header(title, info); };
            page.headerSpacing = 7;
            page.footer = [](const pk::PageInfo &) { return mpdf::footer(documentTitle); };
            page.footerSpacing = 6;
            page.body.append(key);
            if (split) {
                page.body << pk::vspace(5) << coverSchedule(group, width);
            }
            page.body << pk::vspace(7) << programmeTable(group, columnGroups.at(c), windowStart);
            doc.sections.append(std::move(page));
        }
    }
    return doc;
}

} // namespace pellorin
