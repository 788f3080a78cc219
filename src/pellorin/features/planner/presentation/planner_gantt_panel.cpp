/*
 * Shows the planner's programme as a Gantt chart beside a table of the same rows, with scrollbars,
 * header, link banner and footer around them. The panel's relayout pulls state from the page,
 * sizes the table and hands the chart one content value; the chart paints from that value and
 * keeps just scroll offsets, drag state and caches of its own. Painting and hit testing share the
 * same geometry helpers, so a press lands on what is drawn. Edits go back to the page, and a later
 * refresh brings the changed rows in. The table must be refreshed before its rows are read, and
 * the content set before the scroll ranges are worked out.
 */
#include "features/planner/presentation/planner_gantt_panel.h"
#include <QCoreApplication>

#include "async/detach.h"
#include "model/programme/data/programme_logging.h"
#include "model/programme/domain/bank_holidays.h"
#include "model/programme/domain/planner_sections.h"
#include "features/planner/presentation/planner_grid.h"
#include "features/planner/presentation/planner_look.h"
#include "features/planner/presentation/programme_planner_page.h"
#include "shared/kit/buttons.h"
#include "shared/kit/text_labels.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QIcon>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScreen>
#include <QAbstractScrollArea>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolTip>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include "core/theme/metrics.h"

namespace pellorin::planner {

namespace {

using namespace look;

// Splits the header into months above and day cells below; hitAt uses the same boundary, so a
// press in the month band hits nothing.
constexpr double monthBandHeight = 24;
constexpr double handleSize = 20;

// Fixed to UK English so weekday letters and the today label do not follow the machine's language.
// The locale is built on the first call and shared afterwards.
const QLocale &plannerLocale() {
    static const QLocale locale(QLocale::English, QLocale::UnitedKingdom);
    return locale;
}

// x is the bar edge the handle marks and hitTop the top of the 26-high hit band. With x 100 the
// square runs from 92 to 112, and vertically from 3 to 23 inside the band, so it is centred on the
// band's height. Drawing and hit testing both call this.
QRectF handleRect(double x, double hitTop) { return QRectF(x - 8, hitTop + 3, handleSize, handleSize); }

// Top of the 26-high band a bar is drawn and pressed in: a row at 100 gives 113 for an ordinary
// bar and 128 for a section. barRect, paintBar, paintHandles and hitAt all take it from here, so a
// change moves the picture and the press area together.
double hitTopOf(bool section, double rowTop) { return rowTop + 13 + (section ? 15 : 0); }

} // namespace

PlannerGanttChart::PlannerGanttChart(ProgrammePlannerPage *page, QWidget *parent) : QWidget(parent), m_page(page) {
    setObjectName(QStringLiteral("programme-chart-scroll"));
    // Without tracking, move events arrive only while a button is down, and the pointing-hand
    // cursor could not follow the hover.
    setMouseTracking(true);
    // Qt no longer clears the background before painting, so paintTo has to fill the whole exposed
    // area itself, which it does first of all.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // This child holds the accessible description of the arrows; the strokes themselves are
    // painted by paintBody on the chart.
    m_arrowLayer = new QWidget(this);
    m_arrowLayer->setObjectName(QStringLiteral("programme-dependency-arrows"));
    // The layer lies over the chart body, so it has to let the mouse through or bars and handles
    // beneath it could not be pressed.
    m_arrowLayer->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_arrowLayer->hide();
    // Runs from 0 to 1 after the chosen link handle changes. Each step repaints the chart, and
    // handleSelection turns the value into a blend for the old and the new handle.
    m_handleFade = new QVariantAnimation(this);
    m_handleFade->setStartValue(0.0);
    m_handleFade->setEndValue(1.0);
    m_handleFade->setDuration(handleFadeMs);
    connect(m_handleFade, &QVariantAnimation::valueChanged, this, [this]() { update(); });
    // Started by a press on a task bar and stopped by a drag or a release, so the timeout means
    // the bar was held still for half a second.
    m_longPress.setSingleShot(true);
    m_longPress.setInterval(500);
    connect(&m_longPress, &QTimer::timeout, this, [this]() {
        if (m_dragRow && !m_dragged && m_page) {
            const qint64 id = *m_dragRow;
            // Dropping the row before the split dialog opens ends the drag: the release that
            // follows finds no row and moves nothing.
            m_dragRow.reset();
            async::detach(m_page->splitTask(id), QCoreApplication::instance(), lcProgramme);
        }
    });
}

// Replaces everything the chart draws and rebuilds what depends on it: the handle fade, the arrow
// signature and names, and the bank holiday set. Scroll offsets are left alone; the panel sets
// them afterwards.
void PlannerGanttChart::setContent(PlannerChartContent content) {
    // Read before the move below overwrites the old content. A pending point counts as chosen only
    // while link mode is on.
    const std::optional<DependencyLinkPoint> chosenBefore =
        m_content.linking ? m_content.pendingLinkPoint : std::nullopt;
    m_content = std::move(content);
    const std::optional<DependencyLinkPoint> chosen = m_content.linking ? m_content.pendingLinkPoint : std::nullopt;
    // The fade restarts only when the chosen point differs, so an ordinary refresh does not make
    // the handle flash. Going from handle A to handle B remembers A as the one fading out while B
    // fades in.
    if (chosen != chosenBefore) {
        m_handleFadingOut = chosenBefore;
        m_handleFade->stop();
        m_handleFade->start();
    }
    // Worked out once per content, so that arrows() can tell on each repaint whether the rows
    // changed by comparing strings.
    m_contentSignature = dependencyPaintSignature(m_content.rows);
    // The names are built only while the arrows are shown, and set only when they differ, which
    // spares assistive technology needless change notices.
    if (m_content.showCritical) {
        const QString names = dependencyArrowsDescription(m_content.rows);
        if (names != m_arrowNames) {
            m_arrowNames = names;
            m_arrowLayer->setAccessibleName(names);
        }
    }
    m_arrowLayer->setVisible(m_content.showCritical);
    // Collected for each year the window touches, so painting a day is a set lookup. A window from
    // December 2024 to January 2026 loads 2024, 2025 and 2026.
    m_bankHolidays.clear();
    for (int year = m_content.window.start.year(); year <= m_content.window.end.year(); ++year) {
        for (const QDate &date : englandAndWalesBankHolidays(year)) {
            m_bankHolidays.insert(date);
        }
    }
    update();
}

// How strongly a handle is drawn as chosen, from 0 to 1. When the fade stands at 0.3 the new
// handle gives 0.3 and the previous one 0.7; once it has stopped, the chosen handle gives 1 and
// the others 0.
double PlannerGanttChart::handleSelection(const DependencyLinkPoint &point) const {
    const bool fading = m_handleFade->state() == QAbstractAnimation::Running;
    const double progress = fading ? m_handleFade->currentValue().toDouble() : 1.0;
    if (m_content.linking && m_content.pendingLinkPoint == point) {
        return progress;
    }
    if (fading && m_handleFadingOut == point) {
        return 1.0 - progress;
    }
    return 0.0;
}

// Keeps the arrow layer below the header. The height is held at zero when the chart is shorter
// than its header.
void PlannerGanttChart::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    m_arrowLayer->setGeometry(0, headerHeight, width(), std::max(0, height() - headerHeight));
}

// Takes the scrollbar values in pixels. Equal offsets return early, as both the scrollbars and
// relayout call this, often with nothing changed.
void PlannerGanttChart::setOffsets(double horizontal, double vertical) {
    if (horizontal == m_h && vertical == m_v) {
        return;
    }
    m_h = horizontal;
    m_v = vertical;
    update();
}

// Full unscrolled width of the date window; the horizontal scroll range and the arrow routing are
// based on it.
double PlannerGanttChart::contentWidth() const { return double(m_content.window.dayCount()) * m_content.dayWidth; }

double PlannerGanttChart::contentHeight() const { return double(m_content.rows.size()) * plannerRowHeight; }

// Left edge of a date's column in widget coordinates, with the scroll already taken off. Dates
// before the window's start or scrolled past give negative values.
double PlannerGanttChart::xForDate(const QDate &date) const {
    return double(m_content.window.start.daysTo(date)) * m_content.dayWidth - m_h;
}

// Top of a row in widget coordinates. A scrolled-away row gives a value above the header's lower
// edge, which the body clip then hides.
double PlannerGanttChart::yForRow(int rowIndex) const { return headerHeight + rowIndex * plannerRowHeight - m_v; }

// In content coordinates, unlike xForDate: callers take m_h off themselves.
double PlannerGanttChart::barLeft(const PlannerItem &row) const {
    return double(m_content.window.start.daysTo(row.startDate)) * m_content.dayWidth;
}

// A milestone is 24 wide at any zoom, so it stays visible and pressable when a day is only a few
// pixels. Other bars scale with the day width.
double PlannerGanttChart::barWidth(const PlannerItem &row) const {
    if (drawnAsMilestone(row)) {
        return 24;
    }
    return double(barDaySpan(row.startDate, row.endDate)) * m_content.dayWidth;
}

// Rounds to the nearest whole day, halves away from zero. At 20 per day, 29 pixels is 1 day, 30 is
// 2 and -30 is -2. A day width of zero or less gives no movement instead of a division by zero.
int PlannerGanttChart::dragDays(double dx, double dayWidth) {
    return dayWidth > 0 ? int(std::lround(dx / dayWidth)) : 0;
}

// The band of a row's bar in widget coordinates, without the 12 of slack that hitAt allows at each
// end. A row that is not listed gives an empty rectangle, while one scrolled out of sight still
// gives its place outside the view.
QRectF PlannerGanttChart::barRect(qint64 rowId) const {
    for (int i = 0; i < m_content.rows.size(); ++i) {
        const PlannerItem &row = m_content.rows[i];
        if (row.id == rowId) {
            const double top = hitTopOf(m_content.sectionIds.contains(row.id), yForRow(i));
            return QRectF(barLeft(row) - m_h, top, barWidth(row), 26);
        }
    }
    return {};
}

// The first period holding the date, both end dates included, or null. The pointer refers into the
// current content and must not be kept past the next setContent.
const NonWorkingPeriod *PlannerGanttChart::periodAt(const QDate &date) const {
    for (const NonWorkingPeriod &period : m_content.periods) {
        if (date >= period.startDate && date <= period.endDate) {
            return &period;
        }
    }
    return nullptr;
}

// The order decides which colour wins: a worked override, then a closed period, then a bank
// holiday, then an ordinary non-working day. A bank holiday keeps its colour even if the calendar
// works on it, because it is tested before the calendar.
QColor PlannerGanttChart::dayHeaderFill(const QDate &date) const {
    if (m_content.calendar.extraWorkingDates.contains(date)) {
        return QColor::fromRgba(workedOverrideCell);
    }
    if (periodAt(date)) {
        return QColor::fromRgba(closedPeriod);
    }
    if (m_bankHolidays.contains(date)) {
        return QColor::fromRgba(bankHolidayCell);
    }
    if (!m_content.calendar.isWorkingDate(date)) {
        return QColor::fromRgba(nonWorkingCell);
    }
    return QColor::fromRgba(workingCell);
}

// Keeps the same precedence as dayHeaderFill, so a column and its header cell agree; change both
// together. The plain surface colour as the answer tells paintBody that nothing needs filling.
QColor PlannerGanttChart::dayBodyFill(const QDate &date) const {
    if (m_content.calendar.extraWorkingDates.contains(date)) {
        return QColor::fromRgba(workedOverrideBody);
    }
    if (periodAt(date)) {
        return QColor::fromRgba(closedPeriod);
    }
    if (m_bankHolidays.contains(date)) {
        return QColor::fromRgba(bankHolidayBody);
    }
    if (!m_content.calendar.isWorkingDate(date)) {
        return QColor::fromRgba(nonWorkingBody);
    }
    return QColor::fromRgba(chartSurface);
}

// Says whether a day cell can be pressed to toggle its worked override. A date already overridden
// stays pressable, even inside a closed period, so the override can be removed; other dates in a
// closed period are not. Of the rest, those off by the week or the holiday setting qualify. Press,
// cursor and tooltip all ask here.
bool PlannerGanttChart::isDateButton(const QDate &date) const {
    if (m_content.calendar.extraWorkingDates.contains(date)) {
        return true;
    }
    if (periodAt(date)) {
        return false;
    }
    // Not a working day by the week and the holiday setting alone.
    PlannerCalendar weekOnly;
    // Only these two settings are copied, so the calendar's other exceptions cannot influence the
    // answer.
    weekOnly.workingWeekDays = m_content.calendar.workingWeekDays;
    weekOnly.workBankHolidays = m_content.calendar.workBankHolidays;
    return !weekOnly.isWorkingDate(date);
}

// Cached by colour and pattern, as drawing the tile for every bar on every repaint would be
// wasteful. The caller sets the brush origin, since the tile itself knows nothing of the bar's
// position.
QBrush PlannerGanttChart::patternBrush(quint32 color, BarPattern pattern) {
    const QPair<quint32, int> key{color, int(pattern)};
    const auto found = m_patterns.constFind(key);
    if (found != m_patterns.constEnd()) {
        return *found;
    }
    // One tile per colour and pattern, drawn once and repeated along every bar of that style.
    const qreal ratio = devicePixelRatioF();
    // Allocated in device pixels and then tagged with the ratio: at a ratio of 2 the pixmap is 144
    // by 48 but still draws as 72 by 24, with sharp lines.
    QPixmap tile(QSize(72, 24) * ratio);
    tile.setDevicePixelRatio(ratio);
    tile.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the pixmap goes into a brush; a pixmap should
        // not be shared while a painter is still active on it.
        QPainter painter(&tile);
        painter.setRenderHint(QPainter::Antialiasing);
        PatternPainter(color, pattern).paint(painter, QSizeF(72, 24));
    }
    const QBrush brush(tile);
    m_patterns.insert(key, brush);
    return brush;
}

// Routes the dependency arrows and caches them until the rows' signature, the date window or the
// day width changes. Scrolling changes none of these, so it reuses the routes. Paths are in
// content coordinates, and the returned list is valid until the next routing.
const QList<DependencyArrow> &PlannerGanttChart::arrows() {
    const QString &signature = m_contentSignature;
    if (signature != m_arrowSignature || !(m_arrowWindow == m_content.window) ||
        m_arrowDayWidth != m_content.dayWidth) {
        auto window =
            std::make_shared<PlannerDateWindow>(PlannerDateWindow{m_content.window.start, m_content.window.end});
        // The arrow router reads sections from the row type; roll-up rows are sections already.
        m_arrows = DependencyArrowPainter(m_content.rows, window, m_content.dayWidth).arrows(contentWidth());
        // m_arrowBounds runs parallel to m_arrows: entry i is the box around arrow i, and
        // paintBody relies on the matching index.
        m_arrowBounds.clear();
        for (const DependencyArrow &arrow : m_arrows) {
            // Each point counts as a one-pixel square. A perfectly straight arrow would otherwise
            // have a box with no width or height, which never intersects anything, and it would be
            // skipped when painting.
            QRectF bounds(arrow.tip, QSizeF(1, 1));
            for (const QPointF &point : arrow.path) {
                bounds = bounds.united(QRectF(point, QSizeF(1, 1)));
            }
            m_arrowBounds << bounds;
        }
        // The three keys are stored together after routing; leaving one out would route again on
        // each repaint or keep stale arrows.
        m_arrowSignature = signature;
        m_arrowWindow = m_content.window;
        m_arrowDayWidth = m_content.dayWidth;
        ++m_arrowRoutings;
    }
    return m_arrows;
}

void PlannerGanttChart::paintEvent(QPaintEvent *event) {
    QPainter painter(this);
    paintTo(painter, event->rect());
}

// Fills the area, finds the visible days and rows, then paints the clipped body and the header
// last. Only the visible range reaches the painting loops, so the cost follows the view's size and
// not the programme's length.
void PlannerGanttChart::paintTo(QPainter &painter, const QRect &area) {
    painter.fillRect(area, QColor::fromRgba(chartSurface));
    const double dw = m_content.dayWidth;
    const int dayCount = int(m_content.window.dayCount());
    // An empty window or a zero day width would make the clamps below run with an upper bound
    // under the lower one, and divide by zero. The plain background is then all that is drawn.
    if (dayCount <= 0 || dw <= 0) {
        return;
    }
    // With a scroll of 250, 20 per day and a width of 600, days 12 to 43 are painted: floor and
    // ceil keep the partly shown days at both edges.
    const int firstDay = std::clamp(int(std::floor(m_h / dw)), 0, dayCount - 1);
    const int lastDay = std::clamp(int(std::ceil((m_h + width()) / dw)), 0, dayCount - 1);
    const int rowCount = int(m_content.rows.size());
    const int firstRow = std::max(0, int(std::floor(m_v / plannerRowHeight)));
    // With no rows this is -1, so the loops over rows do not run.
    const int lastRow = std::min(rowCount - 1, int(std::ceil((m_v + height() - headerHeight) / plannerRowHeight)));
    painter.save();
    // Rows scrolled upwards would otherwise be painted over the header.
    painter.setClipRect(QRectF(0, headerHeight, width(), height() - headerHeight));
    paintBody(painter, firstRow, lastRow, firstDay, lastDay);
    painter.restore();
    paintHeader(painter, firstDay, lastDay);
}

// Draws the month band for the segments in view, then one cell per visible day. It scrolls
// sideways with the body but takes no vertical offset, so it stays at the top.
void PlannerGanttChart::paintHeader(QPainter &painter, int firstDay, int lastDay) {
    const double dw = m_content.dayWidth;
    painter.fillRect(QRectF(0, 0, width(), headerHeight), QColor::fromRgba(workingCell));
    QFont font = painter.font();
    font.setPixelSize(12);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor::fromRgba(ink));
    for (const MonthHeaderSegment &segment : monthSegments(m_content.window, dw)) {
        const QRectF box(segment.left - m_h, 0, segment.width, monthBandHeight);
        // Segments cover the whole window, so those scrolled out on either side are passed over.
        if (box.right() < 0 || box.left() > width()) {
            continue;
        }
        painter.drawText(box, Qt::AlignCenter,
                         painter.fontMetrics().elidedText(segment.label, Qt::ElideRight, int(box.width()) - 4));
        // The pen turns to the grid colour for the divider and back to ink, because the next
        // month's label uses whatever pen is set here.
        painter.setPen(QColor::fromRgba(gridLine));
        painter.drawLine(QPointF(box.left(), 0), QPointF(box.left(), monthBandHeight));
        painter.setPen(QColor::fromRgba(ink));
    }
    font.setBold(false);
    font.setPixelSize(11);
    painter.setFont(font);
    for (int day = firstDay; day <= lastDay; ++day) {
        const QDate date = m_content.window.start.addDays(day);
        const QRectF cell(day * dw - m_h, monthBandHeight, dw, headerHeight - monthBandHeight);
        painter.fillRect(cell, dayHeaderFill(date));
        painter.setPen(QColor::fromRgba(gridLine));
        painter.drawLine(cell.topRight(), cell.bottomRight());
        const bool worked = m_content.calendar.extraWorkingDates.contains(date);
        // A worked override gets a green line along the top and a tick as well as its fill, so it
        // can be told apart without relying on the cell colour.
        if (worked) {
            painter.fillRect(QRectF(cell.left(), cell.top(), cell.width(), 2), QColor::fromRgba(success));
            painter.setPen(QColor::fromRgba(success));
            painter.drawText(cell.adjusted(0, 0, -1, 0), Qt::AlignRight | Qt::AlignBottom, QStringLiteral("✓"));
        }
        painter.setPen(QColor::fromRgba(weekdayText));
        // The first letter of the short name: Wed becomes W, which fits a narrow cell.
        const QString weekday = plannerLocale().toString(date, QStringLiteral("ddd")).left(1);
        painter.drawText(QRectF(cell.left(), cell.top() + 6, cell.width(), 18), Qt::AlignCenter, weekday);
        painter.setPen(QColor::fromRgba(ink));
        painter.drawText(QRectF(cell.left(), cell.top() + 24, cell.width(), 18), Qt::AlignCenter,
                         QString::number(date.day()));
    }
    painter.setPen(QColor::fromRgba(gridLine));
    // The half pixel centres the line in the header's last pixel row instead of straddling header
    // and body.
    painter.drawLine(QPointF(0, headerHeight - 0.5), QPointF(width(), headerHeight - 0.5));
}

// Paints in layers, later ones covering earlier ones: day columns and grid, baselines, bars,
// dependency arrows, non-working periods and the today line. Moving a block changes what hides
// what.
void PlannerGanttChart::paintBody(QPainter &painter, int firstRow, int lastRow, int firstDay, int lastDay) {
    const double dw = m_content.dayWidth;
    const double bodyTop = headerHeight - m_v;
    // Columns end at the last row or at the widget's bottom, whichever comes first, so a short
    // programme has no coloured days under its rows.
    const double bottom = std::min<double>(height(), bodyTop + contentHeight());
    // Off for the grid, so one-pixel lines stay crisp; switched on again below for rounded bars,
    // diamonds and arrows.
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (int day = firstDay; day <= lastDay; ++day) {
        const QDate date = m_content.window.start.addDays(day);
        const double x = day * dw - m_h;
        const QColor fill = dayBodyFill(date);
        // paintTo has already laid the surface colour, so ordinary working days need no second
        // fill.
        if (fill.rgba() != chartSurface) {
            painter.fillRect(QRectF(x, headerHeight, dw, bottom - headerHeight), fill);
        }
        painter.setPen(QColor::fromRgba(gridLine));
        painter.drawLine(QPointF(x + dw - 0.5, headerHeight), QPointF(x + dw - 0.5, bottom));
    }
    painter.setPen(QColor::fromRgba(gridLine));
    // One more line than there are rows, to close the last row at its bottom.
    for (int row = firstRow; row <= lastRow + 1; ++row) {
        const double y = bodyTop + row * plannerRowHeight;
        painter.drawLine(QPointF(0, y), QPointF(width(), y));
    }
    painter.setRenderHint(QPainter::Antialiasing, true);

    // Only a bar being dragged is drawn where the pointer has taken it.
    const int dragDaysNow = m_dragRow && m_dragged ? dragDays(m_dragDx, dw) : 0;
    if (m_content.showBaseline) {
        for (int i = firstRow; i <= lastRow; ++i) {
            const PlannerItem &row = m_content.rows[i];
            const double top = bodyTop + i * plannerRowHeight;
            // Placed by the baseline dates and without any drag shift, so the baseline stays put
            // while its bar is dragged.
            const double left = double(m_content.window.start.daysTo(row.baselineStartDate)) * dw - m_h;
            const double w = double(barDaySpan(row.baselineStartDate, row.baselineEndDate)) * dw;
            painter.setPen(Qt::NoPen);
            if (m_content.sectionIds.contains(row.id)) {
                painter.setBrush(withAlpha(QColor::fromRgba(baselineSection), 0.42));
                painter.drawRoundedRect(QRectF(left, top + 40, w, 4), 2, 2);
            } else if (drawnAsMilestone(row)) {
                painter.setPen(QPen(QColor::fromRgba(baselineSection), 1));
                painter.setBrush(withAlpha(QColor::fromRgba(baselineTaskEdge), 0.56));
                painter.save();
                // The origin moves to the diamond's centre, 9 right of the baseline start and 45
                // below the row top, before turning; the square drawn around zero then rotates in
                // place.
                painter.translate(left + 3 + 6, top + 39 + 6);
                painter.rotate(45);
                painter.drawRect(QRectF(-6, -6, 12, 12));
                painter.restore();
            } else {
                painter.setPen(QPen(QColor::fromRgba(baselineTaskEdge), 1));
                painter.setBrush(withAlpha(QColor::fromRgba(baselineTaskFill), 0.72));
                painter.drawRoundedRect(QRectF(left, top + 40, w, 7), 3.5, 3.5);
            }
        }
    }
    for (int i = firstRow; i <= lastRow; ++i) {
        const PlannerItem &row = m_content.rows[i];
        const bool dragging = m_dragRow == row.id;
        // The shift is a whole number of days, so the bar snaps as it moves: with 20 per day, a
        // pointer 47 away draws it 40 away, which is where a release there would put it.
        paintBar(painter, row, bodyTop + i * plannerRowHeight, dragging ? dragDaysNow * dw : 0);
    }
    if (m_content.showCritical) {
        const QColor stroke = withAlpha(QColor::fromRgba(arrowRed), 0.86);
        QPen pen(stroke);
        pen.setWidthF(1.55);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        painter.save();
        // Routes are in content coordinates, so moving the painter by the scroll is enough to
        // place them, and the cache survives scrolling.
        painter.translate(-m_h, bodyTop);
        const QList<DependencyArrow> &routed = arrows();
        // The visible part in the same content coordinates, widened by 10 each way so strokes and
        // heads at the edge are not dropped early.
        const QRectF view(m_h - 10, m_v - 10, width() + 20, height() + 20);
        for (qsizetype i = 0; i < routed.size(); ++i) {
            if (!m_arrowBounds[i].intersects(view)) {
                continue;
            }
            const DependencyArrow &arrow = routed[i];
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            painter.drawPolyline(arrow.path.constData(), int(arrow.path.size()));
            painter.setPen(Qt::NoPen);
            painter.setBrush(stroke);
            painter.drawPath(DependencyArrowPainter::arrowHead(arrow.tip, arrow.headFrom));
        }
        painter.restore();
    }
    // Non-working periods lie over the bars, with their reason read upwards.
    for (const NonWorkingPeriod &period : m_content.periods) {
        if (period.endDate < m_content.window.start || period.startDate > m_content.window.end) {
            continue;
        }
        // A period may begin before or run beyond the window; only the shared part is drawn, which
        // also centres its reason within the chart's dates.
        const QDate from = std::max(period.startDate, m_content.window.start);
        const QDate to = std::min(period.endDate, m_content.window.end);
        const double x = double(m_content.window.start.daysTo(from)) * dw - m_h;
        // Both end dates count: Monday to Friday is 4 days apart but covers 5 columns.
        const double w = double(from.daysTo(to) + 1) * dw;
        const QRectF box(x, headerHeight, w, bottom - headerHeight);
        painter.fillRect(box, QColor::fromRgba(closedPeriod));
        painter.setPen(QColor::fromRgba(gridLine));
        // The period's fill lies over the grid, so its lines are drawn again on top. The extra
        // half pixel in the limit keeps rounding in the repeated addition from losing the last
        // line.
        for (double line = x + dw; line <= x + w + 0.5; line += dw) {
            painter.drawLine(QPointF(line - 0.5, headerHeight), QPointF(line - 0.5, bottom));
        }
        for (int row = firstRow; row <= lastRow + 1; ++row) {
            const double y = bodyTop + row * plannerRowHeight;
            painter.drawLine(QPointF(x, y), QPointF(x + w, y));
        }
        painter.save();
        painter.setPen(QColor::fromRgba(closedPeriodText));
        // The painter turns about the box's centre, so width and height swap: the text may run
        // along the box's height, at most 600, and has the period's width as its line height.
        // Longer reasons are elided.
        painter.translate(box.center());
        painter.rotate(-90);
        const double along = std::min(box.height(), 600.0);
        painter.drawText(QRectF(-along / 2, -w / 2, along, w), Qt::AlignCenter,
                         painter.fontMetrics().elidedText(period.reason, Qt::ElideRight, int(along)));
        painter.restore();
    }
    if (m_content.today >= m_content.window.start && m_content.today <= m_content.window.end) {
        // Half a day less half the line's width of 2 puts the line in the middle of today's
        // column; outside the window it is not drawn.
        const double x = double(m_content.window.start.daysTo(m_content.today)) * dw + dw / 2 - 1 - m_h;
        painter.fillRect(QRectF(x, headerHeight, 2, bottom - headerHeight), QColor::fromRgba(todayBlue));
    }
}

// Draws one row's bar in its pieces, each with fill, pattern, outline, progress strip and label,
// and then the link handles. A drag shift moves the picture only; the row's dates are untouched.
void PlannerGanttChart::paintBar(QPainter &painter, const PlannerItem &row, double top, double dragShift) {
    const bool section = m_content.sectionIds.contains(row.id);
    const double left = barLeft(row) - m_h + dragShift;
    const double width = barWidth(row);
    const double hitTop = hitTopOf(section, top);
    // The margin of 30 keeps bars just off the edge from vanishing while their handles, which
    // reach 8 left and 12 right of the edge they mark, could still show.
    if (left > this->width() + 30 || left + width < -30) {
        return;
    }
    // A milestone is a diamond centred in its 24 by 26 band and has no pieces, progress or label.
    // Because it returns early, it has to draw its own handles here.
    if (!section && drawnAsMilestone(row)) {
        painter.save();
        painter.translate(left + 12, hitTop + 13);
        painter.rotate(45);
        painter.setPen(QPen(QColor::fromRgba(milestoneInk), 1.5));
        painter.setBrush(QColor::fromRgba(milestoneInk));
        painter.drawRect(QRectF(-7, -7, 14, 14));
        painter.restore();
        if (m_content.linking) {
            paintHandles(painter, row, top);
        }
        return;
    }
    const double bandHeight = section ? 18 : 24;
    // Centres the band in the 26-high hit area: an 18-high section bar sits 4 below hitTop, a
    // 24-high bar 1 below.
    const double bandTop = hitTop + (26 - bandHeight) / 2;
    const QColor colour = QColor::fromRgba(row.color);
    // A row without an entry counts as 0 planned.
    const int planned = m_content.plannedProgress.value(row.id);
    const ProgrammeStatus status = programmeStatusFor(section, row.actual, planned);
    // Critical wins, but only while critical display is on; a section otherwise takes its own
    // accent, and any other row the tone of its progress status.
    const QColor outline = m_content.showCritical && row.critical ? QColor::fromRgba(criticalRed)
                           : section                              ? sectionAccent(row.color)
                                                                  : statusToneColour(status.tone);
    const QColor strip =
        section ? withAlpha(sectionAccent(row.color), 0.72) : withAlpha(QColor::fromRgba(look::onBar), 0.82);
    // Piece positions are relative to the bar's left edge, so the drag shift carries all pieces
    // along together.
    for (const RenderedTaskSegment &piece : renderedSegments(row, m_content.dayWidth, width)) {
        const QRectF box(left + piece.left, bandTop, piece.width, bandHeight);
        const double radius = section ? 3 : bandHeight / 2;
        QPainterPath shape;
        shape.addRoundedRect(box, radius, radius);
        painter.fillPath(shape, section ? over(colour, 0.54, QColor::fromRgba(look::onBar)) : colour);
        if (row.pattern != BarPattern::solid) {
            // Anchors the tile to the piece's corner. Without it the pattern would be fixed to the
            // widget and slide through the bar while scrolling.
            painter.setBrushOrigin(box.topLeft());
            painter.fillPath(shape, patternBrush(row.color, row.pattern));
        }
        QPainterPath inner;
        // Inset by half the 1.8 pen width, so the whole stroke falls inside the filled shape. The
        // radius shrinks to match, never below zero.
        inner.addRoundedRect(box.adjusted(0.9, 0.9, -0.9, -0.9), std::max(0.0, radius - 0.9),
                             std::max(0.0, radius - 0.9));
        painter.setPen(QPen(outline, 1.8));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(inner);
        const double stripHeight = section ? 4 : 5;
        if (piece.progressWidth > 0) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(strip);
            // The strip is kept 2 clear of the piece at either side, hence 4 less; very small
            // progress is held at zero width instead of going negative.
            painter.drawRoundedRect(QRectF(box.left() + 2, box.bottom() - 2 - stripHeight,
                                           std::max(0.0, piece.progressWidth - 4), stripHeight),
                                    stripHeight / 2, stripHeight / 2);
        } else if (row.actual == 0 && !section) {
            // A task with no progress yet gets a small mark at the lower left, showing where the
            // strip will start.
            painter.setPen(Qt::NoPen);
            painter.setBrush(strip);
            painter.drawRect(QRectF(box.left() + 2, box.bottom() - 2 - 5, 3, 5));
        }
        // Blank labels and pieces of 46 or narrower are left without text, as hardly a letter
        // would fit between the margins.
        if (!piece.label.trimmed().isEmpty() && piece.width > 46) {
            QFont font = painter.font();
            font.setPixelSize(11);
            font.setWeight(QFont::Black);
            painter.setFont(font);
            painter.setPen(labelColourFor(row.color));
            const QRectF text = box.adjusted(6, 0, -6, 0);
            painter.drawText(
                text, Qt::AlignCenter,
                painter.fontMetrics().elidedText(piece.label.trimmed(), Qt::ElideRight, int(text.width())));
        }
    }
    // Drawn after all the pieces, so a neighbouring piece cannot cover a handle. Sections take no
    // links, which hitAt mirrors by skipping them.
    if (m_content.linking && !section) {
        paintHandles(painter, row, top);
    }
}

// Each piece of a split bar has its own start and finish handle, identified by row, end and piece
// index. The positions must follow the same sums as in hitAt, or a handle would be drawn where it
// cannot be pressed.
void PlannerGanttChart::paintHandles(QPainter &painter, const PlannerItem &row, double top) {
    const double left = barLeft(row) - m_h;
    const double hitTop = hitTopOf(false, top);
    const double width = barWidth(row);
    for (const RenderedTaskSegment &piece : renderedSegments(row, m_content.dayWidth, width)) {
        // A milestone's finish handle sits at its drawn width of 24, the same figure barWidth
        // uses.
        const double pieceWidth = drawnAsMilestone(row) ? 24 : piece.width;
        for (DependencyEndpoint endpoint : {DependencyEndpoint::start, DependencyEndpoint::finish}) {
            const double x = left + piece.left + (endpoint == DependencyEndpoint::start ? 0 : pieceWidth);
            const DependencyLinkPoint point{row.id, endpoint, piece.segmentIndex};
            // Chosen: accent fill, thick white ring and letter; otherwise the reverse, thinner.
            const double chosen = handleSelection(point);
            const QColor accentColour = QColor::fromRgba(accent);
            const QColor letter = over(QColor::fromRgba(look::onBar), chosen, accentColour);
            const QRectF circle = handleRect(x, hitTop);
            // The ring grows from 2 to 3 with the fade, in step with the swap of fill and letter
            // colours.
            painter.setPen(QPen(letter, 2 + chosen));
            painter.setBrush(over(accentColour, chosen, QColor::fromRgba(look::onBar)));
            painter.drawEllipse(circle);
            painter.setPen(letter);
            painter.drawText(circle, Qt::AlignCenter,
                             endpoint == DependencyEndpoint::start ? QStringLiteral("S") : QStringLiteral("F"));
        }
    }
}

// Turns a widget position into what lies there, testing the header first, then the handles in link
// mode, then the bar. Handles come before bars because they overlap the bars' ends. Everything
// else gives kind none, including the month band and the empty part of a row.
PlannerChartHit PlannerGanttChart::hitAt(const QPointF &point) const {
    PlannerChartHit hit;
    const double dw = m_content.dayWidth;
    if (point.y() < headerHeight) {
        if (point.y() >= monthBandHeight) {
            // With a scroll of 250 and 20 per day, x 130 is day 19. Floor gives -1 just left of
            // the window, where truncation would give day 0.
            const qint64 day = qint64(std::floor((point.x() + m_h) / dw));
            if (day >= 0 && day < m_content.window.dayCount()) {
                hit.kind = PlannerChartHit::Kind::dateCell;
                hit.date = m_content.window.start.addDays(day);
            }
        }
        return hit;
    }
    const int index = int(std::floor((point.y() - headerHeight + m_v) / plannerRowHeight));
    // Handles stick out of their row; the rows either side are looked at too.
    if (m_content.linking) {
        for (int i = std::max(0, index - 1); i <= std::min(int(m_content.rows.size()) - 1, index + 1); ++i) {
            const PlannerItem &row = m_content.rows[i];
            if (m_content.sectionIds.contains(row.id)) {
                // No handles are drawn on sections, so none may be hit.
                continue;
            }
            const double left = barLeft(row) - m_h;
            const double hitTop = hitTopOf(false, yForRow(i));
            for (const RenderedTaskSegment &piece : renderedSegments(row, dw, barWidth(row))) {
                const double pieceWidth = drawnAsMilestone(row) ? 24 : piece.width;
                for (DependencyEndpoint endpoint : {DependencyEndpoint::start, DependencyEndpoint::finish}) {
                    const double x = left + piece.left + (endpoint == DependencyEndpoint::start ? 0 : pieceWidth);
                    if (handleRect(x, hitTop).contains(point)) {
                        hit.kind = PlannerChartHit::Kind::handle;
                        hit.rowId = row.id;
                        hit.handle = DependencyLinkPoint{row.id, endpoint, piece.segmentIndex};
                        return hit;
                    }
                }
            }
        }
    }
    if (index < 0 || index >= m_content.rows.size()) {
        return hit;
    }
    const PlannerItem &row = m_content.rows[index];
    const bool section = m_content.sectionIds.contains(row.id);
    const double hitTop = hitTopOf(section, yForRow(index));
    const double left = barLeft(row) - m_h;
    // The 12 of slack at each end makes a bar a day or less wide easy to catch.
    if (QRectF(left - 12, hitTop, barWidth(row) + 24, 26).contains(point)) {
        hit.kind = PlannerChartHit::Kind::bar;
        hit.rowId = row.id;
    }
    return hit;
}

// The left button acts on what hitAt finds: a day cell toggles its override, a handle picks a link
// end, and a bar is selected and may start a drag. Nothing moves until the release.
void PlannerGanttChart::mousePressEvent(QMouseEvent *event) {
    const PlannerChartHit hit = hitAt(event->position());
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    switch (hit.kind) {
    case PlannerChartHit::Kind::dateCell:
        if (isDateButton(hit.date)) {
            m_page->toggleExtraWorkingDate(hit.date);
        }
        break;
    // hitAt fills in the handle whenever it reports this kind, so it can be read without a test.
    case PlannerChartHit::Kind::handle: m_page->selectDependencyLinkPoint(*hit.handle); break;
    case PlannerChartHit::Kind::bar: {
        m_page->selectItem(hit.rowId);
        // A section can be selected, but it is neither dragged nor held for splitting.
        if (m_content.sectionIds.contains(hit.rowId)) {
            break;
        }
        // From here the row is only a candidate: m_dragged stays false until the pointer has
        // travelled far enough, so a plain click leaves the dates alone.
        m_dragRow = hit.rowId;
        m_pressX = event->position().x();
        m_dragDx = 0;
        m_dragged = false;
        const PlannerItem *row = findPlannerItem(m_page->programme().tasks, hit.rowId);
        // Holding opens the split dialog for tasks alone; other rows outside sections can still be
        // dragged.
        if (row && row->type == ItemType::task) {
            m_longPress.start();
        }
        break;
    }
    case PlannerChartHit::Kind::none: break;
    }
    event->accept();
}

// Without a drag it just sets the cursor, by the same rules as a press. During one it tracks the
// distance from the press.
void PlannerGanttChart::mouseMoveEvent(QMouseEvent *event) {
    if (!m_dragRow) {
        const PlannerChartHit hit = hitAt(event->position());
        setCursor(hit.kind == PlannerChartHit::Kind::bar || hit.kind == PlannerChartHit::Kind::handle ||
                          (hit.kind == PlannerChartHit::Kind::dateCell && isDateButton(hit.date))
                      ? Qt::PointingHandCursor
                      : Qt::ArrowCursor);
        return;
    }
    m_dragDx = event->position().x() - m_pressX;
    // Small jitters below the platform's drag distance keep the long press alive. Once passed, the
    // drag stays a drag even if the pointer returns to where it began.
    if (!m_dragged && std::abs(m_dragDx) >= QApplication::startDragDistance()) {
        m_dragged = true;
        m_longPress.stop();
    }
    update();
}

// Ends the press and asks the page to move the row by whole days. A drag that rounds to no days,
// such as 9 pixels at 20 per day, changes nothing.
void PlannerGanttChart::mouseReleaseEvent(QMouseEvent *event) {
    m_longPress.stop();
    if (!m_dragRow) {
        return;
    }
    // The id and day count are taken before the drag state is cleared, and the state is cleared
    // before the page is called. The bar is then drawn at its own dates until new content arrives.
    const qint64 id = *m_dragRow;
    const int days = m_dragged ? dragDays(event->position().x() - m_pressX, m_content.dayWidth) : 0;
    m_dragRow.reset();
    m_dragged = false;
    m_dragDx = 0;
    update();
    if (days != 0) {
        async::detach(m_page->moveTaskDays(id, days), QCoreApplication::instance(), lcProgramme);
    }
}

// Offers link and split editing on task bars; milestones, sections and empty space open no menu.
void PlannerGanttChart::contextMenuEvent(QContextMenuEvent *event) {
    const PlannerChartHit hit = hitAt(event->pos());
    if (hit.kind != PlannerChartHit::Kind::bar) {
        return;
    }
    const PlannerItem *row = findPlannerItem(m_page->programme().tasks, hit.rowId);
    if (!row || row->type != ItemType::task || m_content.sectionIds.contains(row->id)) {
        return;
    }
    // The actions run later, when the row pointer may no longer be valid, so they capture the id.
    const qint64 id = row->id;
    // Shown without blocking: the menu belongs to the chart and goes with it, and deletes itself once
    // closed; a choice reaches the page only while the chart still exists.
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setObjectName(QStringLiteral("programme-bar-menu"));
    QAction *links = menu->addAction(QStringLiteral("Edit links, type or lag"));
    QAction *split = menu->addAction(row->segments.isEmpty() ? QStringLiteral("Split / label bar")
                                                             : QStringLiteral("Edit split / labels"));
    connect(links, &QAction::triggered, this,
            [this, id] { async::detach(m_page->editDependencies(id), m_page, lcProgramme); });
    connect(split, &QAction::triggered, this,
            [this, id] { async::detach(m_page->splitTask(id), m_page, lcProgramme); });
    menu->popup(event->globalPos());
}

// The chart does not scroll itself: it reports the distance and the panel moves the scrollbars,
// which then set the offsets. A usual notch of 120 towards the top gives -60 vertically. Shift
// turns a purely vertical wheel sideways.
void PlannerGanttChart::wheelEvent(QWheelEvent *event) {
    QPoint delta = event->angleDelta();
    if (event->modifiers().testFlag(Qt::ShiftModifier) && delta.x() == 0) {
        delta = QPoint(delta.y(), 0);
    }
    Q_EMIT wheelScrolled(-delta.x() / 2, -delta.y() / 2);
    // Accepted so that a scroll area around the chart does not move as well.
    event->accept();
}

// Tooltips depend on the spot under the pointer, so they are worked out per request from hitAt
// instead of being set on the widget. A spot with nothing to say hides the tooltip still showing.
bool PlannerGanttChart::event(QEvent *event) {
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const PlannerChartHit hit = hitAt(help->pos());
        QString tip;
        if (hit.kind == PlannerChartHit::Kind::dateCell && isDateButton(hit.date)) {
            tip = m_content.calendar.extraWorkingDates.contains(hit.date)
                      ? QStringLiteral("Remove worked-day override")
                      : QStringLiteral("Mark this weekend/bank holiday as worked");
        } else if (hit.kind == PlannerChartHit::Kind::handle) {
            const PlannerItem *row = findPlannerItem(m_page->programme().tasks, hit.rowId);
            const QString suffix = linkPieceSuffix(hit.handle->segmentIndex);
            // The row is looked up by id and may be gone, in which case its name is left blank.
            tip = QStringLiteral("Use ") +
                  (hit.handle->endpoint == DependencyEndpoint::start ? QStringLiteral("start")
                                                                     : QStringLiteral("finish")) +
                  QStringLiteral(" of ") + (row ? row->name : QString()) + suffix;
        }
        if (tip.isEmpty()) {
            QToolTip::hideText();
        } else {
            QToolTip::showText(help->globalPos(), tip, this);
        }
        return true;
    }
    return QWidget::event(event);
}

// The base slider holds range, page step and value; this class adds the drawing and the mouse
// handling.
GanttHorizontalScrollbar::GanttHorizontalScrollbar(QWidget *parent) : QAbstractSlider(parent) {
    setObjectName(QStringLiteral("programme-horizontal-scroll"));
    setOrientation(Qt::Horizontal);
    setAccessibleName(QStringLiteral("Scroll the Gantt chart left or right"));
    setFixedHeight(barHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize GanttHorizontalScrollbar::sizeHint() const { return {200, barHeight}; }

QSize GanttHorizontalScrollbar::minimumSizeHint() const { return {int(minimumThumb), barHeight}; }

// Gives the thumb's left edge and width. With track 500, viewport 500 and maximum offset 1500 the
// thumb is 125 wide, unless minimumThumb is larger, and an offset of 750 puts it at 187.5 of its
// 375 travel. Nothing to scroll fills the track. The lower bound is capped at the track, so the
// clamp's limits stay in order on a very narrow bar.
QPair<double, double> GanttHorizontalScrollbar::thumbSpan(double track, double viewport, double maxOffset,
                                                          double offset) {
    if (maxOffset <= 0) {
        return {0, track};
    }
    const double thumb = std::clamp(track * viewport / (viewport + maxOffset), std::min(minimumThumb, track), track);
    const double travel = std::max(0.0, track - thumb);
    return {travel * std::clamp(offset / maxOffset, 0.0, 1.0), thumb};
}

// The page step stands for the visible width, as relayout sets it; before that the bar's own width
// serves.
QRectF GanttHorizontalScrollbar::thumbRect() const {
    const double maxOffset = maximum() - minimum();
    const double viewport = pageStep() > 0 ? pageStep() : width();
    const auto [left, thumb] = thumbSpan(width(), viewport, maxOffset, value() - minimum());
    return {left, double(inset), thumb, double(barHeight - 2 * inset)};
}

QColor GanttHorizontalScrollbar::thumbColour() const { return QColor::fromRgba(canScroll() ? scrollThumb : paleThumb); }

void GanttHorizontalScrollbar::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const double radius = (barHeight - 2 * inset) / 2.0;
    painter.setBrush(QColor::fromRgba(gridLine));
    painter.drawRoundedRect(QRectF(0, inset, width(), barHeight - 2 * inset), radius, radius);
    painter.setBrush(thumbColour());
    painter.drawRoundedRect(thumbRect(), radius, radius);
}

// The inverse of thumbSpan, with the thumb's middle at x. In a track of 500 with a thumb of 125
// and a maximum offset of 1500, x 250 gives 187.5 of 375 and so an offset of 750. Positions near
// the ends are clamped, and a bar without travel returns before dividing by it.
void GanttHorizontalScrollbar::jumpTo(double x) {
    const double maxOffset = maximum() - minimum();
    const double thumb = thumbRect().width();
    if (maxOffset <= 0 || width() - thumb <= 0) {
        return;
    }
    const double offset = std::clamp((x - thumb / 2) / (width() - thumb) * maxOffset, 0.0, maxOffset);
    setValue(minimum() + int(std::lround(offset)));
}

void GanttHorizontalScrollbar::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton || !canScroll()) {
        event->ignore();
        return;
    }
    // A press anywhere, the thumb included, brings the thumb's middle to the pointer.
    const double x = event->position().x();
    jumpTo(x);
    m_dragging = true;
    m_lastX = x;
    // The drag starts from the offset the jump reached, kept as a fraction from here on.
    m_dragOffset = value() - minimum();
    event->accept();
}

// Adds each movement to a fractional offset. With 100 to scroll over 500 of travel, one pixel is
// 0.2; adding that to the rounded value would never move it. The offset is clamped at the ends, so
// turning back after overshooting moves the thumb at once.
void GanttHorizontalScrollbar::mouseMoveEvent(QMouseEvent *event) {
    const double maxOffset = maximum() - minimum();
    const double travel = width() - thumbRect().width();
    if (!m_dragging || maxOffset <= 0 || travel <= 0) {
        return;
    }
    const double x = event->position().x();
    m_dragOffset = std::clamp(m_dragOffset + (x - m_lastX) / travel * maxOffset, 0.0, maxOffset);
    m_lastX = x;
    setValue(minimum() + int(std::lround(m_dragOffset)));
}

void GanttHorizontalScrollbar::mouseReleaseEvent(QMouseEvent *) { m_dragging = false; }

// The base class calls this when the range, value or steps change, so the cursor and the thumb
// follow when relayout changes what can be scrolled.
void GanttHorizontalScrollbar::sliderChange(SliderChange change) {
    QAbstractSlider::sliderChange(change);
    setCursor(canScroll() ? Qt::SizeHorCursor : Qt::ArrowCursor);
    update();
}

// Builds the widgets once and wires the scrolling; texts, widths and ranges are left to refresh
// and relayout. Widgets made without a parent are adopted through the layouts.
PlannerGanttPanel::PlannerGanttPanel(ProgrammePlannerPage *page, QWidget *parent) : QWidget(parent), m_page(page) {
    setObjectName(QStringLiteral("ganttPanel"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::related);

    auto *titleBox = new QWidget;
    auto *titles = new QVBoxLayout(titleBox);
    titles->setContentsMargins(insets::flush);
    m_title = roleLabel(QString(), QStringLiteral("title"));
    m_subtitle = roleLabel(QString(), QStringLiteral("muted"), false);
    titles->addWidget(m_title);
    titles->addWidget(m_subtitle);
    m_modePill = new Pill(QString(), QStringLiteral("accent"));
    m_today = textButton(QString());
    m_today->setObjectName(QStringLiteral("programme-jump-today"));
    m_today->setToolTip(QStringLiteral("Jump to today on the programme"));
    // The legend's mark is the today line itself: a short blue bar.
    QPixmap mark(2, 24);
    mark.fill(QColor::fromRgba(todayBlue));
    m_today->setIcon(QIcon(mark));
    m_today->setIconSize(mark.size());
    // A lambda because clicked passes a bool: connected directly, it would arrive as the animate
    // argument and turn the animation off.
    connect(m_today, &QPushButton::clicked, this, [this]() { jumpToToday(); });
    m_header = new QBoxLayout(QBoxLayout::LeftToRight);
    m_header->setSpacing(space::related);
    // The titles must stay the first item, as arrangeHeader changes the stretch of index 0.
    m_header->addWidget(titleBox, 1);
    m_header->addWidget(m_modePill);
    m_header->addWidget(m_today);
    column->addLayout(m_header);

    m_banner = new QWidget;
    m_banner->setObjectName(QStringLiteral("dependencyLinkBanner"));
    auto *bannerRow = new QHBoxLayout(m_banner);
    m_bannerText = wrappedLabel(QString());
    bannerRow->addWidget(m_bannerText, 1);
    auto *cancel = outlinedButton(QStringLiteral("Cancel link mode"));
    connect(cancel, &QPushButton::clicked, this, [this]() { m_page->cancelDependencyLinking(); });
    bannerRow->addWidget(cancel);
    column->addWidget(m_banner);

    m_clampNotice = roleLabel(QStringLiteral("The chart shows the first 1,000 days of the programme. Check the dates "
                                             "of the rows that run beyond it."),
                              QStringLiteral("note"));
    column->addWidget(m_clampNotice);

    auto *body = new QHBoxLayout;
    body->setSpacing(space::none);
    m_grid = new PlannerGrid(page);
    m_chart = new PlannerGanttChart(page);
    m_vbar = new QScrollBar(Qt::Vertical);
    m_vbar->setObjectName(QStringLiteral("programme-vertical-scroll"));
    body->addWidget(m_grid);
    body->addWidget(m_chart, 1);
    body->addWidget(m_vbar);
    column->addLayout(body, 1);

    auto *footer = new QHBoxLayout;
    footer->setSpacing(space::none);
    // relayout fixes this box to the table's width, so the buttons sit under the table and the
    // dates' scrollbar starts at its edge.
    m_footerButtons = new QWidget;
    auto *buttons = new QHBoxLayout(m_footerButtons);
    buttons->setContentsMargins(space::related, space::related, space::related, space::related);
    auto *addRow = primaryButton(QStringLiteral("Add row"), QStringLiteral("add"));
    addRow->setObjectName(QStringLiteral("footerAddRow"));
    auto *addSummary = outlinedButton(QStringLiteral("Summary"), QStringLiteral("vertical_split"));
    addSummary->setObjectName(QStringLiteral("footerAddSummary"));
    connect(addRow, &QPushButton::clicked, this, [this]() { m_page->addTask(); });
    connect(addSummary, &QPushButton::clicked, this, [this]() { m_page->addSection(); });
    buttons->addWidget(addRow, 1);
    buttons->addWidget(addSummary, 1);
    footer->addWidget(m_footerButtons);
    auto *chartFooter = new QVBoxLayout;
    // The dates' scrollbar runs from the table's edge to the vertical scrollbar.
    chartFooter->setContentsMargins(space::none, space::none, m_vbar->sizeHint().width(), space::none);
    m_hbar = new GanttHorizontalScrollbar;
    chartFooter->addWidget(m_hbar);
    chartFooter->addWidget(
        roleLabel(QStringLiteral("Scroll dates only. Row details stay fixed on the left."), QStringLiteral("muted")));
    footer->addLayout(chartFooter, 1);
    column->addLayout(footer);

    // The vertical bar drives both halves, which keeps table rows and chart bars level.
    connect(m_vbar, &QScrollBar::valueChanged, this, [this](int value) {
        m_grid->verticalScrollBar()->setValue(value);
        m_chart->setOffsets(m_hbar->value(), value);
    });
    // The table can also scroll by itself, so its movement is passed back. The two connections do
    // not loop for ever, because setValue signals only when the value changes.
    connect(m_grid->verticalScrollBar(), &QScrollBar::valueChanged, m_vbar, &QScrollBar::setValue);
    connect(m_hbar, &QAbstractSlider::valueChanged, this,
            [this](int value) { m_chart->setOffsets(value, m_vbar->value()); });
    // The scrollbars hold the new values within their ranges, so the chart may report any
    // distance.
    connect(m_chart, &PlannerGanttChart::wheelScrolled, this, [this](int dx, int dy) {
        m_hbar->setValue(m_hbar->value() + dx);
        m_vbar->setValue(m_vbar->value() + dy);
    });

    const QScreen *screen = QGuiApplication::primaryScreen();
    const int screenHeight = screen ? screen->availableGeometry().height() : 900;
    // A screen with 900 available gives 615 and one with 1080 is capped at 740; small screens stop
    // at 390. Without a screen, 900 is assumed.
    setMinimumHeight(std::clamp(screenHeight - 285, 390, 740));
}

// Reads everything again from the page, so the page can call it after any change. The texts are
// set first and relayout then rebuilds the table and the chart.
void PlannerGanttPanel::refresh() {
    const PlannerProgramme &programme = m_page->programme();
    const bool build = programme.plannerMode == PlannerMode::build;
    m_title->setText(build ? QStringLiteral("Build programme") : QStringLiteral("Update progress"));
    m_subtitle->setText(build ? QStringLiteral("Activities, milestones and dependencies")
                              : QStringLiteral("Planned and actual site progress"));
    m_modePill->setText(build ? QStringLiteral("Build view") : QStringLiteral("Progress view"));
    m_today->setText(QStringLiteral("Today ") + plannerLocale().toString(m_page->today(), QStringLiteral("d MMM")));
    m_banner->setVisible(m_page->dependencyLinking());
    m_bannerText->setText(bannerText());
    relayout();
}

// The prompt for the current step of linking. The predecessor is looked up among the visible rows;
// if it is not there, the plain word Predecessor stands in for its name.
QString PlannerGanttPanel::bannerText() const {
    const auto pending = m_page->pendingLinkPoint();
    if (!pending) {
        return QStringLiteral("1. Select the start or finish handle on the predecessor bar.");
    }
    QString name = QStringLiteral("Predecessor");
    for (const PlannerItem &row : m_page->visibleItems()) {
        if (row.id == pending->itemId) {
            name = row.name;
            break;
        }
    }
    return QStringLiteral("2. ") + name + QLatin1Char(' ') +
           (pending->endpoint == DependencyEndpoint::start ? QStringLiteral("start") : QStringLiteral("finish")) +
           QStringLiteral(" selected. Now select the start or finish handle on the successor bar.");
}

void PlannerGanttPanel::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    relayout();
}

// The window is known for certain only once the panel is shown, and may differ after a move to
// another parent. The event filter therefore moves from the old window to the new one.
void PlannerGanttPanel::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // The panel can be wider than a narrow window (the page then scrolls sideways), so the header
    // follows the window's width, not its own.
    if (m_window != window()) {
        if (m_window) {
            m_window->removeEventFilter(this);
        }
        m_window = window();
        m_window->installEventFilter(this);
    }
    arrangeHeader();
}

// Listens to the window's resizes without consuming them; the event goes on as usual.
bool PlannerGanttPanel::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_window && event->type() == QEvent::Resize) {
        arrangeHeader();
        relayout(); // the shown width may change while the panel keeps its own
    }
    return QWidget::eventFilter(watched, event);
}

bool PlannerGanttPanel::headerStacked() const { return m_header->direction() == QBoxLayout::TopToBottom; }

// Switches the header between one line and a stack by the window's width. It returns early when
// the arrangement already fits, so resizing does not disturb the layout needlessly.
void PlannerGanttPanel::arrangeHeader() {
    const bool stacked = window()->width() < stackedHeaderWidth;
    if (stacked == headerStacked()) {
        return;
    }
    m_header->setDirection(stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    // Side by side, the titles take the spare width; stacked, the same stretch would apply to
    // height, so it is removed.
    m_header->setStretch(0, stacked ? 0 : 1);
    const Qt::Alignment aside = stacked ? Qt::AlignLeft : Qt::AlignVCenter;
    m_header->setAlignment(m_modePill, aside);
    m_header->setAlignment(m_today, aside);
}

// How much of the panel's width can be seen, never negative. A panel 1400 wide that starts 16 into
// a view of 1000 shows 984.
int PlannerGanttPanel::shownWidth() const {
    // Every view the panel sits in clips it: the planner's own sideways scroll and, around it, the
    // app's page view, whose vertical scroll bar takes its width off the right. What shows is the
    // least room any of them leaves right of where the panel starts in its content (the same
    // whichever way the page has been scrolled).
    int shown = width();
    // Walks up to and including the window, then stops, so views in another window do not count.
    for (const QWidget *w = parentWidget(); w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        const auto *area = qobject_cast<const QAbstractScrollArea *>(w);
        if (!area) {
            continue;
        }
        const auto *scroll = qobject_cast<const QScrollArea *>(area);
        const QWidget *content = scroll ? scroll->widget() : nullptr;
        // mapTo needs an ancestor, hence the test. A scrolling widget without such a content
        // widget counts as starting at 0.
        const int left = content && content->isAncestorOf(this) ? mapTo(content, QPoint(0, 0)).x() : 0;
        shown = std::min(shown, area->viewport()->width() - left);
    }
    return std::max(0, shown);
}

// The one place where widths, chart content and scroll ranges are worked out, in that order, since
// each step uses the one before. It runs after a refresh and on resizes, so it must bear being
// called repeatedly with nothing changed.
void PlannerGanttPanel::relayout() {
    const PlannerProgramme &programme = m_page->programme();
    // The columns give up their room down to their minimums for the chart's least width; what the
    // two then need beyond the shown width the page scrolls sideways, so the chart always shows.
    const double shown = shownWidth() - m_vbar->sizeHint().width();
    // The header ends where the shown part of the panel ends, as the chart does, so the today
    // legend at its right is never under a view's edge or scroll bar.
    const int beyond = std::max(0, width() - shownWidth());
    if (m_header->contentsMargins().right() != beyond) {
        m_header->setContentsMargins(0, 0, beyond, 0);
    }
    // With 1000 shown the chart keeps 180 and the columns may take 820; with 1200 it keeps 320 and
    // leaves 880.
    const double minimumChart = shown < 1140 ? 180 : 320;
    m_chart->setMinimumWidth(int(minimumChart));
    const double available = width() - m_vbar->sizeHint().width();
    m_layout = ganttLayoutFor(programme, std::max(0.0, shown - minimumChart));
    // Has to come before the records are read below, or the chart would list the previous rows.
    m_grid->refresh(m_layout);
    m_footerButtons->setFixedWidth(int(std::ceil(m_layout.tableWidth)));

    // The chart lists the grid's rows, worked out once for both.
    const QList<PlannerGridRow> &listed = m_grid->gridModel()->records();
    QList<PlannerItem> rows;
    rows.reserve(listed.size());
    PlannerChartContent content;
    content.plannedProgress.reserve(listed.size());
    for (const PlannerGridRow &row : listed) {
        rows << row.item;
        content.plannedProgress.insert(row.item.id, row.plannedProgress);
    }
    content.rows = rows;
    for (const PlannerItem &section : plannerSections(programme.tasks)) {
        content.sectionIds.insert(section.id);
    }
    content.today = m_page->today();
    content.dayWidth = m_page->dayWidth();
    // Worked out from the new table width, because the chart's own width may still be the old one
    // until the layout runs.
    const double viewport = std::max(minimumChart, available - m_layout.tableWidth);
    // With no rows listed the window falls back to all the programme's tasks, so the chart still
    // shows sensible dates.
    const PlannerDateRange window = plannerDateWindow(rows.isEmpty() ? programme.tasks : rows, content.today);
    // The range is first stretched to fill the viewport and then cut to the chart's limit. The cut
    // reports through m_clamped, which decides below whether the notice shows.
    content.window = clampDateWindow(fillDateWindow(window, viewport, content.dayWidth), &m_clamped);
    content.calendar = programme.calendar();
    content.periods = programme.nonWorkingPeriods;
    content.showCritical = programme.showCritical;
    content.showBaseline = programme.showBaseline;
    content.linking = m_page->dependencyLinking();
    content.pendingLinkPoint = m_page->pendingLinkPoint();
    content.selectedItemId = m_page->selectedItemId();
    m_chart->setContent(std::move(content));
    m_clampNotice->setVisible(m_clamped);

    const int bodyHeight = std::max(0, m_chart->height() - PlannerGanttChart::headerHeight);
    // Only what does not fit can be scrolled: 1000 of rows in a body of 600 gives a range of 400,
    // and rows that fit give 0.
    m_vbar->setRange(0, std::max(0, int(std::ceil(m_chart->contentHeight())) - bodyHeight));
    m_vbar->setPageStep(std::max(1, bodyHeight));
    m_vbar->setSingleStep(int(plannerRowHeight / 2));
    m_hbar->setRange(0, std::max(0, int(std::ceil(m_chart->contentWidth())) - m_chart->width()));
    m_hbar->setPageStep(std::max(1, m_chart->width()));
    m_hbar->setSingleStep(int(m_page->dayWidth()));
    // Set outright, because the scrollbars signal only when their value changes.
    m_chart->setOffsets(m_hbar->value(), m_vbar->value());
}

// Scrolls so that today starts a third of the way across, leaving some past in view. Day 40 at 20
// per day is 800; in a chart 900 wide the target is 500. Near either end of the window the value
// is clamped to the range.
void PlannerGanttPanel::jumpToToday(bool animate) {
    const PlannerChartContent &content = m_chart->content();
    const double target =
        double(content.window.start.daysTo(m_page->today())) * content.dayWidth - double(m_chart->width()) / 3.0;
    const int value = std::clamp(int(std::lround(target)), 0, m_hbar->maximum());
    if (!animate) {
        m_hbar->setValue(value);
        return;
    }
    // No start value is given, so the animation begins wherever the bar stands. It passes through
    // the bar's value property, so the chart follows as in a manual scroll, and it deletes itself
    // when done.
    auto *animation = new QPropertyAnimation(m_hbar, "value", this);
    animation->setDuration(250);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animation->setEndValue(value);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace pellorin::planner
