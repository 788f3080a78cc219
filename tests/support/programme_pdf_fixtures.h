/*
 * Draws tables of programme rows into PDF bytes and gives, beside each sample table, the task
 * lines expected from importing it. A test renders a row list with programmePdf(), and the tasks
 * read from it, flattened by programmeTaskLines(), can be compared with the matching expected
 * list. Rows and expected lines are separate literals, so a change to one needs the same change in
 * the other.
 */
#pragma once

// Programme PDFs made with our own PDF layer, as planning tools print them: a title block, a table of
// activities (outline number, name, duration, start, finish, predecessors) and a bar chart beside it.

#include "model/programme/domain/programme_task.h"
#include "pdfkit/pdfkit.h"

#include <QFont>
#include <QPainter>
#include <QStringList>

namespace pellorin::testing {

// A task as one line: id|name|type|trade|section|start|end|links (predecessor:type:lag, comma-joined).
inline QString programmeTaskLine(const ProgrammeTask &task) {
    // A link to pdf-import-3 with a lag of two days reads "pdf-import-3:finish_start:2".
    QStringList links;
    for (const ProgrammeTaskDependency &link : task.dependencies) {
        // The first arg() fills %1 and %2 together and leaves %3 for the lag.
        links << QStringLiteral("%1:%2:%3").arg(link.predecessorId, link.type).arg(link.lagDays);
    }
    const auto date = [](const std::optional<QDate> &day) { return day ? day->toString(Qt::ISODate) : "-"; };
    // The line has eight fields whatever is missing: an absent trade, section or date becomes "-",
    // while a task without links ends in a bare "|".
    return QStringList{task.id,
                       task.taskName,
                       task.taskType,
                       task.trade.value_or("-"),
                       task.summarySection.value_or("-"),
                       date(task.startDate),
                       date(task.endDate),
                       links.join(',')}
        .join('|');
}

// Keeps the order of the tasks, so a comparison also checks their sequence.
inline QStringList programmeTaskLines(const QList<ProgrammeTask> &tasks) {
    QStringList lines;
    for (const ProgrammeTask &task : tasks) {
        lines << programmeTaskLine(task);
    }
    return lines;
}

// One table row as printed text, not parsed values; an empty string leaves its cell undrawn.
struct ProgrammePdfRow {
    QString outline;
    QString name;
    QString duration;
    QString start;
    QString finish;
    QString predecessors;
};

struct ProgrammePdfLayout {
    // Cells written column by column (every name, then every duration ...), as some tools store them.
    bool cellsByColumn = false;
    // The block prints dates of its own above the table, which are not task dates.
    bool titleBlock = true;
    int pages = 1; // the table again on each further page
};

// Seven activities with a summary row, two milestones, day-first and month-name dates, two-digit
// years, a duration in weeks and labelled predecessors.
inline QList<ProgrammePdfRow> sampleProgrammeRows() {
    // Row 4 is the summary row. The outline numbers are all single-level, so only its dates, 19
    // January to 20 February, show that it spans rows 5 to 7.
    return {
        {"1", "Site set-up", "5 days", "Mon 05/01/26", "Fri 09/01/26", ""},
        {"2", "Start on site", "0 days", "Mon 12/01/26", "Mon 12/01/26", ""},
        {"3", "Strip out", "5 days", "Mon 12/01/26", "Fri 16/01/26", "Predecessors: 2"},
        {"4", "Fit Out Works", "25 days", "Mon 19/01/26", "Fri 20/02/26", ""},
        {"5", "Partitions", "2 wks", "Mon 19/01/26", "Fri 30/01/26", "Predecessors: 3FS+2d"},
        {"6", "Suspended ceilings", "5 days", "2 Feb 26", "6 Feb 26", "Predecessors: 5SS"},
        {"7", "Handover", "0 days", "Fri 20/02/26", "Fri 20/02/26", ""},
    };
}

// The tasks sampleProgrammeRows() gives, as id|name|type|trade|section|start|end|links.
inline QStringList sampleProgrammeTaskLines() {
    // Seven rows give six tasks: summary row 4 becomes the section of the rows after it, so later
    // ids shift down by one. Row 5 is pdf-import-4, and the "5SS" of row 6 therefore reads
    // pdf-import-4:start_start:0. Rows above the summary fall under "Imported programme", and the
    // rows of "0 days" come out as milestones.
    return {
        "pdf-import-1|Site set-up|task|Preliminaries|Imported programme|2026-01-05|2026-01-09|",
        "pdf-import-2|Start on site|milestone|Milestone|Imported programme|2026-01-12|2026-01-12|",
        "pdf-import-3|Strip out|task|Demolition|Imported programme|2026-01-12|2026-01-16|pdf-import-2:finish_start:0",
        "pdf-import-4|Partitions|task|Drylining|Fit Out Works|2026-01-19|2026-01-30|pdf-import-3:finish_start:2",
        "pdf-import-5|Suspended ceilings|task|Ceilings|Fit Out Works|2026-02-02|2026-02-06|pdf-import-4:start_start:0",
        "pdf-import-6|Handover|milestone|Milestone|Fit Out Works|2026-02-20|2026-02-20|",
    };
}

// Outline-numbered phases with four-digit years, durations in weeks (one of them in part weeks),
// an anchor milestone, predecessors with a lag and a key date at the end.
inline QList<ProgrammePdfRow> phasedProgrammeRows() {
    // Here the outline numbers carry the nesting: rows 1 and 2 are the phases, and predecessors
    // name dotted numbers such as 1.1. The part-week "1.5w" runs from Tuesday 27 January to
    // Wednesday 4 February, seven weekdays counting both ends.
    return {
        {"1", "Preconstruction", "3 wks", "Mon 05/01/2026", "Fri 23/01/2026", ""},
        {"1.1", "Client consideration of tender", "1 wk", "Mon 05/01/2026", "Fri 09/01/2026", ""},
        {"1.2", "Long lead procurement", "2 wks", "Mon 12/01/2026", "Fri 23/01/2026", "Pred: 1.1"},
        {"2", "Construction Phase", "40 days", "Mon 26/01/2026", "Fri 20/03/2026", ""},
        {"2.1", "Site commencement", "0 days", "Mon 26/01/2026", "Mon 26/01/2026", "Pred: 1.2"},
        {"2.2", "Drainage & grease trap", "1.5w", "Tue 27/01/2026", "Wed 04/02/2026", "Pred: 2.1FS+1d"},
        {"2.3", "Practical completion", "0 days", "Fri 20/03/2026", "Fri 20/03/2026", ""},
    };
}

// The tasks phasedProgrammeRows() gives.
inline QStringList phasedProgrammeTaskLines() {
    // The two phases become sections, which leaves five tasks: 1.1 and 1.2 are pdf-import-1 and 2,
    // and 2.1 to 2.3 are 3 to 5. So "Pred: 2.1FS+1d" reads pdf-import-3:finish_start:1.
    // Neighbouring literals without a comma between them form one line.
    return {
        "pdf-import-1|Client consideration of tender|task|Client|Preconstruction|2026-01-05|2026-01-09|",
        "pdf-import-2|Long lead procurement|task|Procurement|Preconstruction|2026-01-12|2026-01-23|"
        "pdf-import-1:finish_start:0",
        "pdf-import-3|Site commencement|milestone|Milestone|Construction Phase|2026-01-26|2026-01-26|"
        "pdf-import-2:finish_start:0",
        "pdf-import-4|Drainage & grease trap|task|Drainage|Construction Phase|2026-01-27|2026-02-04|"
        "pdf-import-3:finish_start:1",
        "pdf-import-5|Practical completion|milestone|Milestone|Construction Phase|2026-03-20|2026-03-20|",
    };
}

// Places each cell at a fixed position instead of building a table element, so the PDF holds loose
// texts whose rows and columns show only in their coordinates.
inline QByteArray programmePdf(const QList<ProgrammePdfRow> &rows, ProgrammePdfLayout layout = {}) {
    using namespace pellorin::pdfkit;
    // Left edges relative to the painted box, one per heading and in the same order; the chart
    // starts to the right of the last column.
    const QList<qreal> columns{0, 28, 190, 240, 310, 380};
    const qreal rowHeight = 16;
    const qreal chartLeft = 520;
    // Two rows more than the data, for the headings and some room below the last baseline: seven
    // rows give 16 * 9 = 144.
    const qreal tableHeight = rowHeight * (rows.size() + 2);
    Document document;
    document.format = PageFormat::a3(Orientation::Landscape);
    document.title = QStringLiteral("Programme of Works");
    if (layout.titleBlock) {
        document.body << text(QStringLiteral("Programme of Works"), TextStyle{}.withSize(16).withBold())
                      << text(QStringLiteral("Revision B 01/03/26 02/03/26"))
                      << text(QStringLiteral("Printed 04/01/26")) << vspace(12);
    }
    // Everything is captured by value, so the callback does not depend on the lifetime of these
    // locals.
    document.body << painter(
        tableHeight, [rows, columns, rowHeight, chartLeft, layout](QPainter &p, const QRectF &box) {
            QFont font(QStringLiteral("Roboto"));
            font.setPointSizeF(7.5);
            p.setFont(font);
            const auto cell = [&](int row, int column, const QString &value) {
                if (!value.isEmpty()) {
                    // drawText() at a point takes the baseline, hence row + 1: the headings, row
                    // 0, sit 16 below the top of the box and the first data row 32.
                    p.drawText(QPointF(box.left() + columns.at(column), box.top() + rowHeight * (row + 1)), value);
                }
            };
            const QStringList headings{"ID", "Task Name", "Duration", "Start", "Finish", "Predecessors"};
            for (int c = 0; c < headings.size(); ++c) {
                cell(0, c, headings.at(c));
            }
            // The month labels share the baseline of the headings, so a reader working line by
            // line meets them after "Predecessors".
            p.drawText(QPointF(box.left() + chartLeft, box.top() + rowHeight), QStringLiteral("Jan 2026"));
            p.drawText(QPointF(box.left() + chartLeft + 160, box.top() + rowHeight), QStringLiteral("Feb 2026"));
            const auto value = [](const ProgrammePdfRow &r, int column) {
                const QStringList values{r.outline, r.name, r.duration, r.start, r.finish, r.predecessors};
                return values.at(column);
            };
            // Both branches put each cell in the same place; only the order in which the texts are
            // written differs. This one goes from the last column back to the first, so the
            // writing order matches neither the rows nor the headings.
            if (layout.cellsByColumn) {
                for (int c = headings.size() - 1; c >= 0; --c) {
                    for (int r = 0; r < rows.size(); ++r) {
                        cell(r + 1, c, value(rows.at(r), c));
                    }
                }
            } else {
                for (int r = 0; r < rows.size(); ++r) {
                    for (int c = 0; c < headings.size(); ++c) {
                        cell(r + 1, c, value(rows.at(r), c));
                    }
                }
            }
            // The bars: painted, no text of their own.
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0x2E, 0x7D, 0x32));
            for (int r = 0; r < rows.size(); ++r) {
                // Each bar is 60 wide and starts 20 further right than the one before; its
                // position does not come from the row's dates.
                p.drawRect(QRectF(box.left() + chartLeft + 20 * r, box.top() + rowHeight * (r + 1) - 9, 60, 8));
            }
        });
    return renderPdf(document);
}

// A page with drawing and no text, as a scanned programme reads.
inline QByteArray programmePdfWithoutText() {
    using namespace pellorin::pdfkit;
    // Still a valid PDF with a page, so it tests the absence of text and not unreadable bytes:
    // pdfPageTexts() can open it, whereas it returns an empty list for bytes that are not a PDF.
    Document document;
    document.body << painter(200, [](QPainter &p, const QRectF &box) {
        p.setBrush(QColor(0x55, 0x55, 0x55));
        p.drawRect(box.adjusted(10, 10, -10, -10));
    });
    return renderPdf(document);
}

} // namespace pellorin::testing
