/*
 * Paints the cells of one master programme line and tells, for a point in a cell, what lies there
 * and which hover text it gets. Painting, pressing and hovering read the same rectangles, counted
 * from the cell's top left corner, so a part is pressed where it is drawn.
 * paintMasterProgrammeCell moves the painter to that corner, hands over to the column's own
 * painter and draws the rule below. The chart column takes its shapes from a GanttCellLayout and
 * keeps its pictures in QPixmapCache, which ties this code to the application's main thread.
 */
#include "features/master_programme/presentation/master_programme_cells.h"

#include "core/theme/contrast.h"
#include "core/theme/master_programme_palette.h"
#include "core/theme/metrics.h"
#include "model/programme/domain/master_programme_labels.h"
#include "model/programme/domain/master_programme_people.h"
#include "features/master_programme/presentation/gantt_bar_shape.h"
#include "features/master_programme/presentation/master_programme_resource_cells.h"

#include <QHash>
#include <QLinearGradient>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPixmapCache>
#include <QStaticText>
#include <QStyleOptionViewItem>
#include <QTextLayout>

#include <cmath>
#include <optional>

namespace pellorin::master_programme {

namespace mpp = masterprogrammepalette;

namespace {

// Each cell's parts, from the cell's top left corner.
constexpr QRect statusBarRect{12, 14, 4, 60};
// The name, job number and pill are stacked: 8 to 44, 44 to 60 and 62 to 82. The name ends at x
// 266 and the actions button starts at 272, so the rectangles never overlap and the order in which
// they are tested does not matter.
constexpr QRect nameRect{24, 8, 242, 36};
constexpr QRect jobRect{24, 44, 242, 16};
constexpr QRect statusPillRect{24, 62, 136, 20};
constexpr QRect actionsRect{272, 8, 28, 28};
constexpr QRect purchaseOrderRect{9, 32, 100, 24};
constexpr std::array<QRect, 4> chipRects{QRect{12, 10, 199, 30}, QRect{219, 10, 199, 30}, QRect{12, 48, 199, 30},
                                         QRect{219, 48, 199, 30}};
// Goes index by index with chipRects: index 2, the quantity surveyor, is the lower left chip at
// 12, 48. masterProgrammeTargetRect repeats this pairing with written-out indices, so a new order
// has to be made in both places.
constexpr std::array<MasterProgrammeTarget, 4> chips{
    MasterProgrammeTarget::accountManager, MasterProgrammeTarget::projectManager,
    MasterProgrammeTarget::quantitySurveyor, MasterProgrammeTarget::siteManager};

// The column's enum value is its index in the width table. A value past the table's end throws
// from at() instead of reading outside it.
int columnWidth(MasterProgrammeColumn column) { return masterProgrammeColumnWidths.at(size_t(column)); }

// The C locale keeps the month names in English whatever language the system is set to.
QString cellDate(const QDate &date, const QString &format) { return QLocale::c().toString(date, format); }

// The site manager is the default branch, so any target outside the other three would also read
// SM. Callers pass entries of chips.
QString chipCode(MasterProgrammeTarget chip) {
    switch (chip) {
    case MasterProgrammeTarget::accountManager: return QStringLiteral("AM");
    case MasterProgrammeTarget::projectManager: return QStringLiteral("PM");
    case MasterProgrammeTarget::quantitySurveyor: return QStringLiteral("QS");
    default: return QStringLiteral("SM");
    }
}

// The first three roles have a fixed colour each, while the site manager's chip takes the colour
// of a person, from the same function that colours the chart's bars. The first cover entry wins
// over the project's own site manager.
QColor chipColor(MasterProgrammeTarget chip, const MasterProgrammeLine &line) {
    switch (chip) {
    case MasterProgrammeTarget::accountManager: return QColor::fromRgba(mpp::accountManager);
    case MasterProgrammeTarget::projectManager: return QColor::fromRgba(mpp::projectManager);
    case MasterProgrammeTarget::quantitySurveyor: return QColor::fromRgba(mpp::quantitySurveyor);
    default: break;
    }
    if (!line.cover.isEmpty()) {
        return siteManagerGanttColor(line.cover.first().managerName);
    }
    // A name of nothing but spaces counts as no name. Trimming serves this test alone; the colour
    // is looked up with the name as it is stored.
    if (!line.row.project.siteManagerName.value_or(QString()).trimmed().isEmpty()) {
        return siteManagerGanttColor(line.row.project.siteManagerName);
    }
    return QColor::fromRgba(mpp::unassignedManager);
}

QColor purchaseOrderColor(PurchaseOrderStatus status) {
    switch (status) {
    case PurchaseOrderStatus::awaitingPo: return QColor::fromRgba(mpp::awaitingPo);
    case PurchaseOrderStatus::loiReceived: return QColor::fromRgba(mpp::loiReceived);
    case PurchaseOrderStatus::poReceived: return QColor::fromRgba(mpp::poReceived);
    }
    // Reached only by a value outside the enum, which is shown as awaiting. Leaving out a default
    // branch lets a compiler warn when a new status has no case.
    return QColor::fromRgba(mpp::awaitingPo);
}

// Replaces the colour's alpha rather than multiplying it. The colour comes by value, so the
// caller's own stays as it was.
QColor cellOpacity(QColor color, double alpha) {
    color.setAlphaF(float(alpha));
    return color;
}

QFont sized(const QFont &base, double scale, bool bold = false) {
    QFont font = base;
    // A font set in pixels reports a point size of -1, so the scale goes to whichever unit the
    // font uses. Pixels are cut to whole numbers and kept at 1 or more: 13 px at 0.85 gives 11.
    if (font.pointSizeF() > 0) {
        font.setPointSizeF(font.pointSizeF() * scale);
    } else {
        font.setPixelSize(std::max(1, int(font.pixelSize() * scale)));
    }
    // Weight is set outright, so a bold base font turns regular unless bold is asked for.
    font.setBold(bold);
    return font;
}

// The text in up to `lines` lines of the rectangle, the last one cut with an ellipsis.
void drawWrapped(QPainter &painter, const QRectF &rect, const QString &text, int lines) {
    const QFontMetricsF metrics(painter.font());
    QTextLayout layout(text, painter.font());
    layout.beginLayout();
    double y = rect.top();
    for (int index = 0; index < lines; ++index) {
        QTextLine line = layout.createLine();
        // No line is left once the text is used up, so a short name ends the loop before its
        // allowance.
        if (!line.isValid()) {
            break;
        }
        // Setting the width is what breaks the line; its start and length can be relied on only
        // after this.
        line.setLineWidth(rect.width());
        // A line is the last one if the allowance ends or if another would not fit below it, with
        // one pixel of grace. In nameRect, from 8 to 44, a spacing of 17 leaves room (8 + 34 =
        // 42), while a spacing of 20 (8 + 40 = 48, past 45) cuts the name on its first line.
        const bool last = index == lines - 1 || y + 2 * metrics.lineSpacing() > rect.bottom() + 1;
        if (last) {
            // Takes everything from here to the end of the text, not just what fits, since the
            // ellipsis appears only if the text is too long. simplified() turns line breaks into
            // spaces, so the rest stays on one line.
            const QString rest = text.mid(line.textStart());
            painter.drawText(QPointF(rect.left(), y + metrics.ascent()),
                             metrics.elidedText(rest.simplified(), Qt::ElideRight, rect.width()));
            break;
        }
        painter.drawText(QPointF(rect.left(), y + metrics.ascent()), text.mid(line.textStart(), line.textLength()));
        y += metrics.lineSpacing();
    }
    layout.endLayout();
}

// A state colour deepened toward the text colour, so that words written in it stay readable on a
// tint of it in either look.
QColor stateInk(const QColor &state, const QPalette &palette) {
    const QColor text = palette.color(QPalette::Text);
    // Works per channel. A state channel of 200 becomes 90 against black text (0) and 230 against
    // white text (255), so it moves the right way in both looks.
    const auto mix = [](int a, int b) { return int(a * 0.45 + b * 0.55); };
    return QColor(mix(state.red(), text.red()), mix(state.green(), text.green()), mix(state.blue(), text.blue()));
}

// Secondary words of a cell: quieter than the text, still readable.
QColor quietInk(const QPalette &palette) {
    const QColor text = palette.color(QPalette::Text);
    const QColor base = palette.color(QPalette::Base);
    // Three parts text to one part base: black on white gives 63, white on black gives 191.
    const auto mix = [](int a, int b) { return int(a * 0.75 + b * 0.25); };
    return QColor(mix(text.red(), base.red()), mix(text.green(), base.green()), mix(text.blue(), base.blue()));
}

// Writes in the font the painter already has, so the caller sets it first. Pen and brush are left
// changed.
void drawPill(QPainter &painter, const QRectF &rect, const QColor &color, const QString &text, bool dropDown,
              const QPalette &palette) {
    painter.setPen(QPen(cellOpacity(color, 0.55), 1));
    painter.setBrush(cellOpacity(color, 0.14));
    // Half a pixel inwards puts the one pixel border on pixel centres and keeps it wholly within
    // the rectangle.
    painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), rect.height() / 2, rect.height() / 2);
    painter.setPen(stateInk(color, palette));
    // With an arrow, the right margin is space::groups instead of space::related, and the text is
    // elided to what remains.
    QRectF textRect = rect.adjusted(space::related, 0, dropDown ? -space::groups : -space::related, 0);
    painter.drawText(textRect, Qt::AlignCenter,
                     painter.fontMetrics().elidedText(text, Qt::ElideRight, int(textRect.width())));
    if (dropDown) {
        // The arrow is 8 wide and 4 high, with its tip 10 from the right edge. In the status pill,
        // whose middle is at y 72, it runs from 70 to 74 and so sits centred.
        const QPointF tip(rect.right() - 10, rect.center().y() + 2);
        painter.setBrush(stateInk(color, palette));
        painter.setPen(Qt::NoPen);
        painter.drawPolygon(QPolygonF{tip + QPointF(-4, -4), tip + QPointF(4, -4), tip});
    }
}

// Asked both when painting the date's mark and when resolving a press, so the calendar mark
// appears exactly where a press opens the picker.
bool startClickable(const MasterProgrammeCellContext &context) { return context.canEdit; }
bool finishClickable(const MasterProgrammeLine &line, const MasterProgrammeCellContext &context) {
    // A finish date can be set by hand only while the project has no programme of its own; the
    // hover text tells the two cases apart by the same flag.
    return context.canEdit && !line.row.hasProgramme;
}

// Lays the bar out anew on each call. Painting without a ready layout, the bar's rectangle and its
// hover text all come through here, with the same window, day and column width, so they agree.
GanttCellLayout ganttOf(const MasterProgrammeLine &line, const MasterProgrammeCellContext &context) {
    return ganttCellLayout(line.row, line.cover, context.window, context.today,
                           columnWidth(MasterProgrammeColumn::gantt));
}

void paintProjectCell(QPainter &painter, const QStyleOptionViewItem &option, const MasterProgrammeLine &line,
                      const MasterProgrammeCellContext &context) {
    const QColor status = masterProgrammeStatusColor(line.row.project.status);
    // The tint fades to nothing at x 120, where the filled rectangle ends too, so no edge shows.
    // The coordinates are the cell's, as the painter has already been moved.
    QLinearGradient tint(0, 0, 120, 0);
    tint.setColorAt(0, cellOpacity(status, 0.12));
    tint.setColorAt(1, cellOpacity(status, 0));
    painter.fillRect(QRect(0, 0, 120, masterProgrammeLineHeight), tint);
    painter.setPen(Qt::NoPen);
    painter.setBrush(status);
    painter.drawRoundedRect(statusBarRect, 2, 2);

    painter.setPen(option.palette.color(QPalette::Text));
    painter.setFont(sized(option.font, 1.0, true));
    drawWrapped(painter, nameRect, line.row.project.projectName, 2);
    painter.setFont(sized(option.font, 0.85));
    painter.setPen(quietInk(option.palette));
    painter.drawText(jobRect, Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Job no. ") + masterProgrammeJobNumber(line.row.project));
    painter.setFont(sized(option.font, 0.8, true));
    // The arrow depends on canEdit, as the pill's target does in masterProgrammeTargetAt, so a
    // reader sees a plain pill.
    drawPill(painter, statusPillRect, status, masterProgrammeStatusLabel(line.row.project.status), context.canEdit,
             option.palette);

    // The actions menu's three dots.
    painter.setPen(Qt::NoPen);
    painter.setBrush(option.palette.color(QPalette::PlaceholderText));
    // Converted to QRectF first because QRect::center() rounds down: this gives 286, 22 and not
    // 285, 21. The dots then stand at y 16, 22 and 28.
    const QPointF centre = QRectF(actionsRect).center();
    for (int dot = -1; dot <= 1; ++dot) {
        painter.drawEllipse(centre + QPointF(0, 6 * dot), 2, 2);
    }
}

void paintTeamCell(QPainter &painter, const QStyleOptionViewItem &option, const MasterProgrammeLine &line) {
    for (size_t index = 0; index < chips.size(); ++index) {
        const MasterProgrammeTarget chip = chips.at(index);
        const QRectF rect = chipRects.at(index);
        const QColor color = chipColor(chip, line);
        painter.setPen(QPen(cellOpacity(color, 0.3), 1));
        painter.setBrush(cellOpacity(color, 0.06));
        painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius::hairline * 4, radius::hairline * 4);
        // The badge is inset by 4 on three sides, which makes it 22 high in a chip of 30. It ends
        // 32 from the chip's left and the name starts at 38, so 6 pixels lie between them.
        const QRectF badge(rect.left() + 4, rect.top() + 4, 28, rect.height() - 8);
        painter.setPen(Qt::NoPen);
        painter.setBrush(cellOpacity(color, 0.18));
        painter.drawRoundedRect(badge, 4, 4);
        painter.setFont(sized(option.font, 0.75, true));
        painter.setPen(stateInk(color, option.palette));
        painter.drawText(badge, Qt::AlignCenter, chipCode(chip));
        const QString name = masterProgrammeChipName(chip, line);
        // Compares with the words masterProgrammeChipName gives for an empty name, so the two must
        // be changed together or empty roles lose their quieter colour.
        const bool unassigned = name == QStringLiteral("Not assigned");
        painter.setFont(sized(option.font, 0.9));
        painter.setPen(unassigned ? quietInk(option.palette) : option.palette.color(QPalette::Text));
        const QRectF textRect = rect.adjusted(badge.width() + 10, 0, -space::related, 0);
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                         painter.fontMetrics().elidedText(name, Qt::ElideRight, int(textRect.width())));
    }
}

void paintHealthCell(QPainter &painter, const QStyleOptionViewItem &option, const MasterProgrammeLine &line) {
    const ProgrammeHealthText health = programmeHealthText(line.row);
    // Draws a small label with its large value below. Each figure is 76 wide, so the first, from
    // 16, ends at 92 and leaves 8 before the second at 100.
    const auto figure = [&](int left, const QString &label, const QString &value) {
        painter.setFont(sized(option.font, 0.75, true));
        painter.setPen(option.palette.color(QPalette::PlaceholderText));
        painter.drawText(QRect(left, 12, 76, 14), Qt::AlignLeft | Qt::AlignVCenter, label);
        painter.setFont(sized(option.font, 1.25, true));
        painter.setPen(option.palette.color(QPalette::Text));
        painter.drawText(QRect(left, 26, 76, 24), Qt::AlignLeft | Qt::AlignVCenter, value);
    };
    figure(16, QStringLiteral("PLAN"), health.planned);
    figure(100, QStringLiteral("ACTUAL"), health.actual);
    // Stays unknown unless the health text says behind or on plan, so a tone without a branch here
    // gets the neutral colour.
    QColor tone = QColor::fromRgba(mpp::healthUnknown);
    if (health.tone == ProgrammeHealthText::Tone::behind) {
        tone = QColor::fromRgba(mpp::behind);
    } else if (health.tone == ProgrammeHealthText::Tone::onPlan) {
        tone = QColor::fromRgba(mpp::onOrAhead);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(tone);
    // The dot's middle, y 65, is also the middle of the words' rectangle, which runs from 56 to
    // 74.
    painter.drawEllipse(QPointF(20, 65), 4, 4);
    painter.setFont(sized(option.font, 0.85, true));
    // The dot keeps the position's own colour; its words take the same hue deepened (or lifted) as
    // far as the line's ground needs for them to read.
    QColor ground = option.palette.color(QPalette::Base);
    // Must match what paintMasterProgrammeCell has put under the text: on alternate lines the
    // shade lies over the base. Measured against the base alone, the ink could come out too weak
    // there.
    if (option.features.testFlag(QStyleOptionViewItem::Alternate)) {
        ground = contrast::laidOver(QColor::fromRgba(mpp::shade), ground);
    }
    painter.setPen(contrast::readableInk(tone, ground));
    painter.drawText(QRect(30, 56, 150, 18), Qt::AlignLeft | Qt::AlignVCenter, health.position);
}

// clickable chooses the mark and nothing else; whether a press does anything is settled in
// masterProgrammeTargetAt.
void paintDateCell(QPainter &painter, const QStyleOptionViewItem &option, const QDate &date, bool clickable,
                   int width) {
    painter.setFont(sized(option.font, 0.95, true));
    painter.setPen(option.palette.color(QPalette::Text));
    const QRect textRect(8, 0, width - 16, masterProgrammeLineHeight / 2 + 8);
    painter.drawText(textRect, Qt::AlignHCenter | Qt::AlignBottom, cellDate(date, QStringLiteral("dd MMM yy")));
    // A calendar mark when the cell opens its picker, a lock when it cannot.
    const QRectF mark(width / 2.0 - 6, masterProgrammeLineHeight / 2.0 + 14, 12, 10);
    painter.setPen(QPen(option.palette.color(QPalette::PlaceholderText), 1.2));
    painter.setBrush(Qt::NoBrush);
    if (clickable) {
        painter.drawRoundedRect(mark, 2, 2);
        painter.drawLine(mark.topLeft() + QPointF(0, 3), mark.topRight() + QPointF(0, 3));
    } else {
        painter.drawRoundedRect(mark.adjusted(1, 4, -1, 0), 1, 1);
        // Angles are in sixteenths of a degree, counterclockwise from three o'clock, so this is
        // the upper half of the ellipse: the lock's shackle above its body.
        painter.drawArc(QRectF(mark.left() + 3, mark.top() - 1, 6, 8), 0, 180 * 16);
    }
}

// A fill inside the bar: a plain rectangle away from the ends, cut to the bar's shape near them.
void fillInBar(QPainter &painter, const QRectF &bar, const QPainterPath &frame, const QRectF &part,
               const QColor &color) {
    // Has to equal the corner radius that paintGanttBar gives the frame, or fills near the ends
    // would not follow the bar's outline.
    constexpr double radius = 8;
    // In a bar from 100 to 300, a part from 120 to 180 lies clear of both corners and needs no
    // shaping, while one from 100 to 105 goes on to the branches below.
    if (part.left() >= bar.left() + radius && part.right() <= bar.right() - radius) {
        painter.fillRect(part, color);
    } else if (part.top() <= bar.top() && part.bottom() >= bar.bottom()) {
        // A part of the bar's full height that reaches an end is described by its left and right
        // edges alone, so the strip's outline can be built directly.
        painter.fillPath(ganttBarStrip(bar, radius, part.left(), part.right()), color);
    } else {
        QPainterPath shape;
        shape.addRect(part);
        // Parts short of the full height, such as the today marker near an end, are cut by
        // intersecting them with the frame.
        painter.fillPath(frame.intersected(shape), color);
    }
}

// A bar's label, elided to its room once: the same few names are drawn on every repaint.
struct BarLabel {
    // Font and width are kept to check a later request: a label made for another font or room is
    // replaced, not reused.
    QFont font;
    int width = 0;
    QStaticText text;
    // The size of the text as laid out, which can be larger than the width asked for;
    // paintGanttBar tests for that.
    QSizeF size;
};

// The label of the painter's font for `name` in `width` pixels.
const BarLabel &barLabel(QPainter &painter, const QString &name, int width) {
    // Holds one label per name, so two bars of the same name but different widths replace each
    // other's. The map is shared by all calls without a lock. The returned reference is good only
    // until the next call, which may clear the map or move its entries.
    static QHash<QString, BarLabel> kept;
    auto found = kept.find(name);
    if (found != kept.end() && found->width == width && found->font == painter.font()) {
        return *found;
    }
    // Drops all labels at once when a new one is needed and more than 4000 are held. It comes
    // before the insertion, so the label returned below is not lost.
    if (kept.size() > 4000) {
        kept.clear();
    }
    BarLabel label{
        painter.font(), width, QStaticText(painter.fontMetrics().elidedText(name, Qt::ElideRight, width)), {}};
    // QStaticText otherwise guesses the format, and a project name that looks like markup would be
    // drawn as rich text.
    label.text.setTextFormat(Qt::PlainText);
    label.text.setPerformanceHint(QStaticText::AggressiveCaching);
    // Comes before the size is read: it gives the text the painter's font, without which the size
    // would be that of the default font.
    label.text.prepare(painter.transform(), painter.font());
    label.size = label.text.size();
    return *kept.insert(name, label);
}

// A bar with its cover, markers and label, in the cell's coordinates.
void paintGanttBar(QPainter &painter, const QFont &font, const MasterProgrammeLine &line, const GanttCellLayout &cell) {
    // One colour ties together the gap, the progress marker, the strip at the left end and the
    // outline.
    const QColor progress = projectProgressColor(cell.performance);
    const QRectF bar(cell.barLeft, GanttCellLayout::barTop, cell.barWidth, GanttCellLayout::barHeight);
    QPainterPath frame;
    frame.addRoundedRect(bar, 8, 8);
    // With cover in view the bar starts in a neutral colour and the segments below add each
    // person's; otherwise the whole bar takes the project's site manager's colour.
    painter.fillPath(frame, cell.coverInView
                                ? QColor::fromRgba(mpp::coveredBar)
                                : cellOpacity(siteManagerGanttColor(line.row.project.siteManagerName), 0.76));
    for (const GanttCoverSegment &segment : cell.coverSegments) {
        // Segments, gap and markers are measured from the bar's left edge, hence the addition each
        // time.
        fillInBar(painter, bar, frame, QRectF(bar.left() + segment.left, bar.top(), segment.width, bar.height()),
                  cellOpacity(siteManagerGanttColor(segment.managerName), 0.78));
    }
    // The gap goes first so that the markers stay visible on it. Each marker is centred on its
    // position: a progress marker at 50 covers 48.5 to 51.5. Where the two meet, progress covers
    // today.
    if (cell.hasMarkers) {
        fillInBar(painter, bar, frame, QRectF(bar.left() + cell.gapLeft, bar.top(), cell.gapWidth, bar.height()),
                  cellOpacity(progress, 0.9));
        fillInBar(painter, bar, frame, QRectF(bar.left() + cell.todayMarker - 1, bar.top() + 3, 2, bar.height() - 6),
                  QColor::fromRgba(mpp::onBar));
        fillInBar(painter, bar, frame,
                  QRectF(bar.left() + cell.progressMarker - 1.5, bar.top() + 1, 3, bar.height() - 2), progress);
    }
    fillInBar(painter, bar, frame, QRectF(bar.left(), bar.top(), 5, bar.height()), progress);
    // The extra 5 on the left keeps the label off the strip just drawn there.
    const QRectF room = bar.adjusted(space::related + 5, 0, -space::related, 0);
    painter.setFont(font);
    const BarLabel &label = barLabel(painter, line.row.project.projectName, int(room.width()));
    // Centred in the label's room as a centred text line is; a name too long even once elided
    // (a bar of a day or two) is cut at the bar's ends.
    const QPointF at(room.left() + (room.width() - label.size.width()) / 2,
                     room.top() + (room.height() - label.size.height()) / 2);
    // Clipping is set up only for a label that overflows, and the save and restore keep it from
    // cutting the outline drawn afterwards.
    const bool fits = label.size.width() <= room.width();
    if (!fits) {
        painter.save();
        painter.setClipPath(frame);
    }
    // The same text one pixel lower serves as a shadow, so it has to be drawn before the label
    // itself.
    painter.setPen(cellOpacity(QColor::fromRgba(mpp::barShadow), 0.6));
    painter.drawStaticText(at + QPointF(0, 1), label.text);
    painter.setPen(QColor::fromRgba(mpp::onBar));
    painter.drawStaticText(at, label.text);
    if (!fits) {
        painter.restore();
    }
    painter.setPen(QPen(progress, 2));
    painter.setBrush(Qt::NoBrush);
    // A 2 pixel pen on a rectangle inset by 1 covers exactly the outer two pixels, and the radius
    // of 7 is the frame's 8 less that inset. It comes last so that no fill hides it.
    painter.drawRoundedRect(bar.adjusted(1, 1, -1, -1), 7, 7);
}

// Everything a bar's picture depends on, so that a kept picture is drawn only for the same bar.
QString barKey(const MasterProgrammeLine &line, const GanttCellLayout &cell, const QFont &font, double offset,
               qreal ratio) {
    // Whatever paintGanttBar reads from the line or the layout has to be part of this key; a value
    // left out would bring back a picture of another state. Colours are covered by the names and
    // the performance they come from.
    QString key = QStringLiteral("master-programme-bar|") + line.row.project.projectName + QLatin1Char('|') +
                  line.row.project.siteManagerName.value_or(QString()) + QLatin1Char('|') + font.key();
    // 17 digits tell any two different doubles apart. The bar's position enters only as the
    // fraction in offset, so bars at 40.25 and 140.25 that are otherwise alike share one picture.
    for (const double value :
         {offset, cell.barWidth, double(ratio), double(cell.performance), double(cell.coverInView),
          double(cell.hasMarkers), cell.gapLeft, cell.gapWidth, cell.todayMarker, cell.progressMarker}) {
        key += QLatin1Char('|') + QString::number(value, 'g', 17);
    }
    for (const GanttCoverSegment &segment : cell.coverSegments) {
        key += QLatin1Char('|') + QString::number(segment.left, 'g', 17) + QLatin1Char(',') +
               QString::number(segment.width, 'g', 17) + QLatin1Char(',') + segment.managerName;
    }
    return key;
}

// The chart's background of one line: every other week shaded and a rule at each week's start.
QPixmap weeksPicture(const MasterProgrammeCellContext &context, QPainter::RenderHints hints, qreal ratio) {
    const int width = columnWidth(MasterProgrammeColumn::gantt);
    // The window's first day fixes the weeks, so moving the window makes a new picture, as does a
    // screen with another ratio.
    const QString key = QStringLiteral("master-programme-weeks|") + context.window.start.toString(Qt::ISODate) +
                        QLatin1Char('|') + QString::number(ratio) + QLatin1Char('|') + QString::number(int(hints));
    QPixmap picture;
    if (QPixmapCache::find(key, &picture)) {
        return picture;
    }
    // Sized in device pixels, twice as wide and high at a ratio of 2. Setting the ratio before the
    // painter opens lets the drawing below keep to the cell's coordinates.
    picture = QPixmap((QSizeF(width, masterProgrammeLineHeight) * ratio).toSize());
    picture.setDevicePixelRatio(ratio);
    // A new pixmap's contents are undefined. Transparent ground lets the alternate line's shade
    // show through.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHints(hints);
    for (int week = 0; week < TimelineWindow::weekCount; ++week) {
        const QRectF column(context.window.weekLeft(week, width), 0, context.window.weekWidth(week, width),
                            masterProgrammeLineHeight);
        // Odd weeks counted from the window's start are shaded, so the first week is plain.
        if (week % 2 == 1) {
            painter.fillRect(column, QColor::fromRgba(mpp::shade));
        }
        painter.setPen(QPen(QColor::fromRgba(mpp::rule), 1));
        painter.drawLine(column.topLeft(), column.bottomLeft());
    }
    // Ends the painting before the pixmap is shared with the cache, since copying one that is
    // still being painted on makes a full copy.
    painter.end();
    QPixmapCache::insert(key, picture);
    return picture;
}

void paintGanttCell(QPainter &painter, const QStyleOptionViewItem &option, const MasterProgrammeLine &line,
                    const MasterProgrammeCellContext &context, const GanttCellLayout &cell) {
    // The weeks' shading and rules and today's line are the same on every line: kept as pictures
    // and copied, instead of filling their antialiased lines again for each line (Qt hands each
    // such fill to its thread pool, and waiting for it costs more than the fill).
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // Goes down first: the bar covers the weeks and today's line covers the bar.
    painter.drawPixmap(0, 0, weeksPicture(context, painter.renderHints(), ratio));
    if (cell.hasBar) {
        // The bar is kept as a picture: its many antialiased shapes cost far more to fill on every
        // repaint (hover, selection, scrolling) than copying the picture does.
        const QFont font = sized(option.font, 0.85, true);
        const QRectF bar(cell.barLeft, GanttCellLayout::barTop, cell.barWidth, GanttCellLayout::barHeight);
        // Grown outwards to whole pixels, so that the picture can be copied without resampling at
        // its place. A bar from 40.25 to 140.75 gives an area from 40 to 141 and an offset of
        // 0.25.
        const QRect area = bar.toAlignedRect();
        const QString key = barKey(line, cell, font, bar.left() - area.left(), ratio);
        QPixmap picture;
        if (!QPixmapCache::find(key, &picture)) {
            picture = QPixmap((QSizeF(area.size()) * ratio).toSize());
            picture.setDevicePixelRatio(ratio);
            picture.fill(Qt::transparent);
            QPainter drawing(&picture);
            drawing.setRenderHints(painter.renderHints());
            // Moves the area's corner to the picture's origin, so paintGanttBar can draw in cell
            // coordinates as if straight into the cell.
            drawing.translate(-area.topLeft());
            paintGanttBar(drawing, font, line, cell);
            drawing.end();
            QPixmapCache::insert(key, picture);
        }
        painter.drawPixmap(area.topLeft(), picture);
    }
    if (cell.todayLine) {
        // Starts two pixels before the line's whole pixel, so the 1.5 wide stroke fits into a
        // picture 5 wide. At 120.4, left is 118 and the line stands at 2.4, covering 1.65 to 3.15.
        // The key holds that 2.4 and not the position.
        const int left = int(std::floor(*cell.todayLine)) - 2;
        const QString key = QStringLiteral("master-programme-today|") +
                            QString::number(*cell.todayLine - left, 'g', 17) + QLatin1Char('|') +
                            QString::number(ratio) + QLatin1Char('|') + QString::number(int(painter.renderHints()));
        QPixmap picture;
        if (!QPixmapCache::find(key, &picture)) {
            picture = QPixmap((QSizeF(5, masterProgrammeLineHeight) * ratio).toSize());
            picture.setDevicePixelRatio(ratio);
            picture.fill(Qt::transparent);
            QPainter drawing(&picture);
            drawing.setRenderHints(painter.renderHints());
            drawing.setPen(QPen(QColor::fromRgba(mpp::todayLine), 1.5));
            const double x = *cell.todayLine - left;
            drawing.drawLine(QPointF(x, 0), QPointF(x, masterProgrammeLineHeight));
            drawing.end();
            QPixmapCache::insert(key, picture);
        }
        painter.drawPixmap(left, 0, picture);
    }
}

// A resources mark, how many fields the project has filled in and the first two, and a chevron
// when there is a dialog to open.
void paintResourceCell(QPainter &painter, const QStyleOptionViewItem &option, const MasterProgrammeLine &line,
                       const MasterProgrammeCellContext &context) {
    const ResourceSummary summary = resourceSummary(context.resources, line.row.project.id);
    // The same test as in masterProgrammeTargetAt, so the chevron shows where a press opens the
    // dialog.
    const bool opens = !context.resources.columns.isEmpty();
    const int width = columnWidth(MasterProgrammeColumn::siteResources);
    const QPalette &colours = option.palette;
    const QRect mark(12, 22, 20, 20);
    painter.setPen(colours.color(QPalette::PlaceholderText));
    painter.setFont(sized(option.font, 1.0, true));
    painter.drawText(mark, Qt::AlignCenter, QStringLiteral("▤"));
    const int textLeft = 40;
    // Keeps 32 free on the right for the chevron, which starts 28 from the edge, or a margin of 12
    // without one.
    const int textWidth = width - textLeft - (opens ? 32 : 12);
    // Bold and the full text colour mark a project with at least one field filled in; the same
    // line is quiet when there is none.
    painter.setFont(sized(option.font, 0.9, summary.filled > 0));
    painter.setPen(colours.color(summary.filled > 0 ? QPalette::Text : QPalette::PlaceholderText));
    const QFontMetrics first(painter.font());
    painter.drawText(QRect(textLeft, 20, textWidth, 22), Qt::AlignLeft | Qt::AlignVCenter,
                     first.elidedText(summary.firstLine, Qt::ElideRight, textWidth));
    if (!summary.secondLine.isEmpty()) {
        painter.setFont(sized(option.font, 0.8));
        painter.setPen(colours.color(QPalette::PlaceholderText));
        const QFontMetrics second(painter.font());
        painter.drawText(QRect(textLeft, 44, textWidth, 20), Qt::AlignLeft | Qt::AlignVCenter,
                         second.elidedText(summary.secondLine, Qt::ElideRight, textWidth));
    }
    if (opens) {
        painter.setFont(sized(option.font, 1.0, true));
        painter.setPen(colours.color(QPalette::PlaceholderText));
        painter.drawText(QRect(width - 28, 0, 20, masterProgrammeLineHeight), Qt::AlignCenter, QStringLiteral("›"));
    }
}

} // namespace

QColor masterProgrammeStatusColor(ProjectStatus status) {
    switch (status) {
    case ProjectStatus::planned: return QColor::fromRgba(mpp::planned);
    case ProjectStatus::active: return QColor::fromRgba(mpp::active);
    case ProjectStatus::defectsPeriod: return QColor::fromRgba(mpp::defectsPeriod);
    case ProjectStatus::onHold: return QColor::fromRgba(mpp::onHold);
    case ProjectStatus::completed: return QColor::fromRgba(mpp::completed);
    }
    // A value outside the enum is coloured as completed.
    return QColor::fromRgba(mpp::completed);
}

QColor projectProgressColor(ProjectProgressPerformance performance) {
    switch (performance) {
    case ProjectProgressPerformance::onOrAhead: return QColor::fromRgba(mpp::onOrAhead);
    case ProjectProgressPerformance::behind: return QColor::fromRgba(mpp::behind);
    case ProjectProgressPerformance::noReport: return QColor::fromRgba(mpp::noReport);
    }
    // A value outside the enum is coloured as a missing report.
    return QColor::fromRgba(mpp::noReport);
}

// Lends the cell's own colours to other code, so that the pill and whatever else shows the status
// use one table.
QColor masterProgrammePurchaseOrderColor(PurchaseOrderStatus status) { return purchaseOrderColor(status); }

QString masterProgrammeChipName(MasterProgrammeTarget chip, const MasterProgrammeLine &line) {
    const auto named = [](const std::optional<QString> &name) {
        // Missing, empty and blank names all end up as the same words, which paintTeamCell looks
        // for to draw them quietly.
        const QString text = name.value_or(QString()).trimmed();
        return text.isEmpty() ? QStringLiteral("Not assigned") : text;
    };
    switch (chip) {
    case MasterProgrammeTarget::accountManager: return named(line.row.allocatedManager);
    case MasterProgrammeTarget::projectManager: return named(line.row.project.projectManagerName);
    case MasterProgrammeTarget::quantitySurveyor: return named(line.row.project.quantitySurveyorName);
    // The site manager's text is made from the line's cover as well as the project, so it does not
    // pass through the lambda above.
    default: return siteManagerCellLabel(line.row, line.cover);
    }
}

// The point is counted from the cell's corner, as in painting. The chart and health columns fall
// to the default, so a press on a bar is the line's; the bar and the project name are targets for
// masterProgrammeTargetRect only.
MasterProgrammeTarget masterProgrammeTargetAt(MasterProgrammeColumn column, const QPoint &point,
                                              const MasterProgrammeLine &line,
                                              const MasterProgrammeCellContext &context) {
    switch (column) {
    case MasterProgrammeColumn::project:
        if (actionsRect.contains(point)) {
            return MasterProgrammeTarget::actions;
        }
        // For a reader the pill is part of the line, and the press falls through to it.
        if (statusPillRect.contains(point) && context.canEdit) {
            return MasterProgrammeTarget::statusPill;
        }
        return MasterProgrammeTarget::line;
    case MasterProgrammeColumn::purchaseOrder:
        // The pill takes its press even when it cannot act.
        return purchaseOrderRect.contains(point) ? MasterProgrammeTarget::purchaseOrder : MasterProgrammeTarget::line;
    case MasterProgrammeColumn::start:
        // The whole cell is the target, not just the date or its mark; masterProgrammeTargetRect
        // returns the full cell to match.
        return startClickable(context) ? MasterProgrammeTarget::startDate : MasterProgrammeTarget::line;
    case MasterProgrammeColumn::finish:
        return finishClickable(line, context) ? MasterProgrammeTarget::finishDate : MasterProgrammeTarget::line;
    case MasterProgrammeColumn::deliveryTeam:
        // A chip opens its editor for programme editors; for a reader it is the line.
        if (context.canEdit) {
            for (size_t index = 0; index < chips.size(); ++index) {
                if (chipRects.at(index).contains(point)) {
                    return chips.at(index);
                }
            }
        }
        return MasterProgrammeTarget::line;
    case MasterProgrammeColumn::siteResources:
        // Without columns there is nothing to open: the press is the line's.
        return context.resources.columns.isEmpty() ? MasterProgrammeTarget::line : MasterProgrammeTarget::siteResources;
    default: return MasterProgrammeTarget::line;
    }
}

// Gives the rectangle within the target's own cell, so the caller adds that cell's corner. The
// line and context matter only for the bar, whose place depends on them.
QRect masterProgrammeTargetRect(MasterProgrammeTarget target, const MasterProgrammeLine &line,
                                const MasterProgrammeCellContext &context) {
    switch (target) {
    case MasterProgrammeTarget::projectName: return nameRect;
    case MasterProgrammeTarget::statusPill: return statusPillRect;
    case MasterProgrammeTarget::actions: return actionsRect;
    case MasterProgrammeTarget::purchaseOrder: return purchaseOrderRect;
    case MasterProgrammeTarget::accountManager: return chipRects.at(0);
    case MasterProgrammeTarget::projectManager: return chipRects.at(1);
    case MasterProgrammeTarget::quantitySurveyor: return chipRects.at(2);
    case MasterProgrammeTarget::siteManager: return chipRects.at(3);
    case MasterProgrammeTarget::startDate:
        return QRect(0, 0, columnWidth(MasterProgrammeColumn::start), masterProgrammeLineHeight);
    case MasterProgrammeTarget::finishDate:
        return QRect(0, 0, columnWidth(MasterProgrammeColumn::finish), masterProgrammeLineHeight);
    case MasterProgrammeTarget::siteResources:
        return QRect(0, 0, columnWidth(MasterProgrammeColumn::siteResources), masterProgrammeLineHeight);
    case MasterProgrammeTarget::bar: {
        const GanttCellLayout cell = ganttOf(line, context);
        // Without a bar the rectangle is empty and contains no point, so the hover test needs no
        // check of its own. Otherwise it is the same whole pixel area the bar's picture fills.
        return cell.hasBar ? QRectF(cell.barLeft, GanttCellLayout::barTop, cell.barWidth, GanttCellLayout::barHeight)
                                 .toAlignedRect()
                           : QRect();
    }
    case MasterProgrammeTarget::line: return QRect();
    }
    return QRect();
}

QString masterProgrammeHoverText(MasterProgrammeColumn column, const QPoint &point, const MasterProgrammeLine &line,
                                 const MasterProgrammeCellContext &context) {
    switch (column) {
    case MasterProgrammeColumn::project:
        if (actionsRect.contains(point)) {
            return QStringLiteral("Project actions");
        }
        // Tested before the right to edit, unlike for a press, so that readers learn why the pill
        // does nothing.
        if (statusPillRect.contains(point)) {
            return context.canEdit ? QStringLiteral("Change project status")
                                   : QStringLiteral("Admin or Manager access is required to change project status.");
        }
        if (nameRect.contains(point)) {
            return line.row.project.projectName + QStringLiteral("\nJob no. ") +
                   masterProgrammeJobNumber(line.row.project);
        }
        return QString();
    case MasterProgrammeColumn::purchaseOrder:
        if (!purchaseOrderRect.contains(point)) {
            return QString();
        }
        return context.canEdit ? QStringLiteral("Change PO status")
                               : QStringLiteral("Admin or Manager access is required to update this status.");
    case MasterProgrammeColumn::deliveryTeam:
        for (size_t index = 0; index < chips.size(); ++index) {
            if (chipRects.at(index).contains(point)) {
                // Gives the name in full, which the chip itself may show cut with an ellipsis, and
                // does so for readers too.
                return chipCode(chips.at(index)) + QStringLiteral(" • ") +
                       masterProgrammeChipName(chips.at(index), line);
            }
        }
        return QString();
    case MasterProgrammeColumn::start: return QStringLiteral("Change start date and move the full programme");
    case MasterProgrammeColumn::finish:
        return line.row.hasProgramme ? QStringLiteral("Controlled by the detailed project programme")
                                     : QStringLiteral("Set expected completion date");
    case MasterProgrammeColumn::gantt:
        // The bar is laid out once for its rectangle and once more for its text, the second time
        // only when the pointer is on it.
        return masterProgrammeTargetRect(MasterProgrammeTarget::bar, line, context).contains(point)
                   ? ganttOf(line, context).hoverText
                   : QString();
    default: return QString();
    }
}

// gantt may be null, and the layout is then worked out here. A layout passed in must belong to
// this line and context, as it is drawn without a check; it is only read during the call.
void paintMasterProgrammeCell(QPainter &painter, const QStyleOptionViewItem &option, MasterProgrammeColumn column,
                              const MasterProgrammeLine &line, const MasterProgrammeCellContext &context,
                              const GanttCellLayout *gantt) {
    const int width = columnWidth(column);
    // The column painters leave their pens, brushes and fonts behind, and this pair of save and
    // restore undoes them together with the move.
    painter.save();
    // Only the corner of option.rect is used. Width and height come from the column table and the
    // line height, so they match the rectangles used for presses.
    painter.translate(option.rect.topLeft());
    // Set before the chart is painted, as the render hints are copied into its pictures and are
    // part of the keys for the weeks and today's line.
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect cell(0, 0, width, masterProgrammeLineHeight);
    // Lies under everything else in the cell; paintHealthCell counts on it when choosing its ink.
    if (option.features.testFlag(QStyleOptionViewItem::Alternate)) {
        painter.fillRect(cell, QColor::fromRgba(mpp::shade));
    }
    switch (column) {
    case MasterProgrammeColumn::project: paintProjectCell(painter, option, line, context); break;
    case MasterProgrammeColumn::purchaseOrder: {
        // The pill's status is worked out from the stored reference each time, so colour and label
        // come from one value.
        const PurchaseOrderStatus status = purchaseOrderStatusFromStored(line.row.project.purchaseOrderReference);
        painter.setFont(sized(option.font, 0.8, true));
        drawPill(painter, purchaseOrderRect, purchaseOrderColor(status), purchaseOrderStatusLabel(status), false,
                 option.palette);
        break;
    }
    case MasterProgrammeColumn::deliveryTeam: paintTeamCell(painter, option, line); break;
    case MasterProgrammeColumn::siteResources: paintResourceCell(painter, option, line, context); break;
    case MasterProgrammeColumn::health: paintHealthCell(painter, option, line); break;
    case MasterProgrammeColumn::start:
        paintDateCell(painter, option, line.row.start, startClickable(context), width);
        break;
    case MasterProgrammeColumn::finish:
        paintDateCell(painter, option, line.row.finish, finishClickable(line, context), width);
        break;
    case MasterProgrammeColumn::gantt:
        paintGanttCell(painter, option, line, context, gantt ? *gantt : ganttOf(line, context));
        break;
    }
    painter.setPen(QPen(QColor::fromRgba(mpp::rule), 1));
    // A QRect's bottom is its last row of pixels, so the rule falls inside the cell. Drawn after
    // the contents, it stays on top of them.
    painter.drawLine(cell.bottomLeft(), cell.bottomRight());
    painter.restore();
}

} // namespace pellorin::master_programme
