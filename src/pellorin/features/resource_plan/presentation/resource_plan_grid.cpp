/*
 * Paints a table of people against weeks and turns mouse positions on it back into lines and
 * weeks. setPlan stores the loads and weeks, works out one cell state per person and week, fixes
 * the widget's size and rebuilds the two buttons of each line. Painting, hover, cursor and clicks
 * then read those stored states, so m_cells and the button lists must stay index for index with
 * m_loads. cellRect and cellAt are inverse to each other and share the same fixed sizes. Presses
 * leave as signals carrying indices into the current plan.
 */
#include "features/resource_plan/presentation/resource_plan_grid.h"

#include "core/theme/contrast.h"
#include "core/theme/master_programme_palette.h"
#include "core/theme/metrics.h"
#include "core/theme/pellorin_theme.h"
#include "core/values/en_gb_format.h"
#include "shared/portal/portal_theme.h"
#include "shared/kit/buttons.h"
#include "shared/kit/material_symbols.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QToolTip>

namespace pellorin::resource_plan {

namespace {

namespace rpp = resourceplanpalette;

// Compared with each person's name after trimming and without regard to case, so " unassigned "
// also counts as this line.
const QString unassignedLine = QStringLiteral("Unassigned");
const QString managerRequired = QStringLiteral("Admin or Manager access is required");

// Both kinds of clash share one colour. The switch has no default, which lets a compiler warn when
// a tone is added; the return after it covers values outside the enum.
QColor resourceToneColour(ResourceCellTone tone) {
    switch (tone) {
    case ResourceCellTone::leaveClash:
    case ResourceCellTone::clash: return QColor::fromRgba(rpp::clash);
    case ResourceCellTone::onLeave: return QColor::fromRgba(rpp::onLeave);
    case ResourceCellTone::single: return QColor::fromRgba(rpp::single);
    case ResourceCellTone::several: return QColor::fromRgba(rpp::several);
    case ResourceCellTone::none: return QColor::fromRgba(rpp::none);
    }
    return QColor::fromRgba(rpp::none);
}

QColor withOpacity(QColor colour, double opacity) {
    colour.setAlphaF(float(opacity));
    return colour;
}

} // namespace

ResourcePlanGrid::ResourcePlanGrid(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("resourcePlanGrid"));
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
}

// Loads and weeks are stored first because the cell states, sizeHint() and the buttons are all
// derived from them. The states are kept so that painting and mouse moves need not work them out
// again.
void ResourcePlanGrid::setPlan(QList<ResourcePersonLoad> loads, QList<QDate> weeks, bool canManage) {
    m_loads = std::move(loads);
    m_weeks = std::move(weeks);
    m_cells.clear();
    m_cells.reserve(m_loads.size());
    for (const ResourcePersonLoad &load : std::as_const(m_loads)) {
        QList<ResourceCellState> line;
        line.reserve(load.weeks.size());
        for (const ResourceWeekLoad &week : load.weeks) {
            line.append(resourceCellState(week));
        }
        m_cells.append(std::move(line));
    }
    setFixedSize(sizeHint());
    rebuildButtons(canManage);
    update();
}

// Four weeks and three people give 330 + 4 * 76 = 634 by 40 + 3 * 58 = 214 pixels. With no plan
// only the person column's header remains.
QSize ResourcePlanGrid::sizeHint() const {
    return {personWidth + weekWidth * int(m_weeks.size()), headerHeight + lineHeight * lineCount()};
}

QRect ResourcePlanGrid::cellRect(int line, int week) const {
    const int top = headerHeight + line * lineHeight;
    if (week < 0) {
        return {0, top, personWidth, lineHeight};
    }
    return {personWidth + week * weekWidth, top, weekWidth, lineHeight};
}

// Out of range gives a default state. The week is checked against the person's own list, which may
// be shorter than the header's weeks, so callers can pass what cellAt returns.
ResourceCellState ResourcePlanGrid::cellState(int line, int week) const {
    if (line < 0 || line >= m_cells.size() || week < 0 || week >= m_cells.at(line).size()) {
        return {};
    }
    return m_cells.at(line).at(week);
}

QString ResourcePlanGrid::peakText(int line) const {
    return line >= 0 && line < m_loads.size() ? resourcePeakText(m_loads.at(line)) : QString();
}

// QList::value gives a null pointer for a line outside the plan. The pointers last only until the
// next setPlan, which deletes the buttons.
QToolButton *ResourcePlanGrid::leaveButton(int line) const { return m_leaveButtons.value(line); }
QToolButton *ResourcePlanGrid::allocateButton(int line) const { return m_allocateButtons.value(line); }

void ResourcePlanGrid::rebuildButtons(bool canManage) {
    qDeleteAll(m_leaveButtons);
    qDeleteAll(m_allocateButtons);
    m_leaveButtons.clear();
    m_allocateButtons.clear();
    for (int line = 0; line < lineCount(); ++line) {
        const QString name = m_loads.at(line).name;
        const bool enabled = canManage && name.trimmed().compare(unassignedLine, Qt::CaseInsensitive) != 0;
        QToolButton *leave =
            symbolButton(QStringLiteral("beach_access"),
                         enabled ? QStringLiteral("Manage annual leave for ") + name : managerRequired);
        leave->setObjectName(QStringLiteral("resourceLeaveButton"));
        QToolButton *allocate = symbolButton(
            QStringLiteral("add"), enabled ? QStringLiteral("Allocate a project to ") + name : managerRequired);
        allocate->setObjectName(QStringLiteral("resourceAllocateButton"));
        // Buttons are placed from the right edge inwards, so allocate ends up outermost and leave
        // to its left, both centred vertically in the line.
        const QRect person = cellRect(line, -1);
        int right = person.right() - space::related;
        for (QToolButton *button : {allocate, leave}) {
            button->setParent(this);
            button->setEnabled(enabled);
            // A disabled button still says why on hover.
            button->setAttribute(Qt::WA_AlwaysShowToolTips);
            const QSize size = button->sizeHint();
            // QRect::right() is the last pixel inside the rectangle, hence the + 1: a button 36
            // wide ending at pixel 320 starts at 285.
            button->setGeometry(right - size.width() + 1, person.center().y() - size.height() / 2, size.width(),
                                size.height());
            right -= size.width() + space::tight;
            // A child added to a parent that is already visible stays hidden until it is shown.
            button->show();
        }
        // The captured index stays right because every setPlan replaces the buttons along with the
        // loads.
        connect(leave, &QToolButton::clicked, this, [this, line] { Q_EMIT leavePressed(line); });
        connect(allocate, &QToolButton::clicked, this, [this, line] { Q_EMIT allocatePressed(line); });
        m_leaveButtons.append(leave);
        m_allocateButtons.append(allocate);
    }
}

std::pair<int, int> ResourcePlanGrid::cellAt(const QPoint &point) const {
    // Tested before dividing, because integer division rounds towards zero: y = 10 would give (10
    // - 40) / 58 = 0 and pass for the first line.
    if (point.y() < headerHeight || point.x() < 0) {
        return {-1, -1};
    }
    const int line = (point.y() - headerHeight) / lineHeight;
    if (line >= lineCount()) {
        return {-1, -1};
    }
    if (point.x() < personWidth) {
        return {line, -1};
    }
    // The point (500, 100) gives line (100 - 40) / 58 = 1 and week (500 - 330) / 76 = 2. Right of
    // the last week the line is kept and the week is -1, as in the person cell.
    const int week = (point.x() - personWidth) / weekWidth;
    return {line, week < m_weeks.size() ? week : -1};
}

void ResourcePlanGrid::mouseReleaseEvent(QMouseEvent *event) {
    const auto [line, week] = cellAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && line >= 0 && week >= 0 && cellState(line, week).hasProjects) {
        Q_EMIT weekPressed(line, week);
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void ResourcePlanGrid::mouseMoveEvent(QMouseEvent *event) {
    const auto [line, week] = cellAt(event->position().toPoint());
    // Uses the same condition as the release handler, so the hand shows just where a click opens
    // something. It follows the pointer without a held button because the constructor turns mouse
    // tracking on.
    setCursor(line >= 0 && week >= 0 && cellState(line, week).hasProjects ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QWidget::mouseMoveEvent(event);
}

bool ResourcePlanGrid::event(QEvent *event) {
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const auto [line, week] = cellAt(help->pos());
        if (line >= 0 && week >= 0) {
            // Passing the cell's rectangle makes Qt hide the tip once the pointer leaves that
            // cell, so the next cell can show its own text.
            QToolTip::showText(help->globalPos(), cellState(line, week).hoverText, this, cellRect(line, week));
        } else {
            QToolTip::hideText();
        }
        return true;
    }
    return QWidget::event(event);
}

// Paints back to front: line shading, then the person's mark and texts, then the week boxes, and
// the rules last so that no fill covers them.
void ResourcePlanGrid::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const PellorinTheme &theme = PellorinTheme::of(this);
    const QColor rule = QColor::fromRgba(masterprogrammepalette::rule);
    const QColor shade = QColor::fromRgba(masterprogrammepalette::shade);
    const QColor text = theme.onSurface;
    const QColor muted = theme.mutedText;
    const QColor page = PortalTheme::pageBackground(this);
    // Rendered on the first paint and reused by later ones.
    if (m_personMark.isNull()) {
        m_personMark = materialPixmap(u"account_circle", muted, 26, devicePixelRatioF());
    }

    // The header.
    QFont bold = font();
    bold.setBold(true);
    painter.setFont(bold);
    painter.fillRect(QRect(0, 0, width(), headerHeight), shade);
    painter.setPen(text);
    painter.drawText(QRect(space::items, 0, personWidth - 2 * space::items, headerHeight),
                     Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Person / weekly project count"));
    for (int week = 0; week < m_weeks.size(); ++week) {
        const QRect cell(personWidth + week * weekWidth, 0, weekWidth, headerHeight);
        painter.drawText(cell, Qt::AlignCenter, formatDatePattern(m_weeks.at(week), u"dd MMM"));
    }

    QFont small = font();
    small.setPointSizeF(font().pointSizeF() - 1);
    for (int line = 0; line < lineCount(); ++line) {
        const QRect person = cellRect(line, -1);
        if (line % 2 == 1) {
            painter.fillRect(QRect(0, person.top(), width(), lineHeight), shade);
        }
        painter.drawPixmap(person.left() + space::items, person.center().y() - 13, m_personMark);
        const int textLeft = person.left() + space::items + 26 + space::related;
        const int buttonsRoom = 2 * 36 + space::items;
        // The name ends where the peak text begins: it spans 8 to 8 + (29 - 6) = 31 below the
        // line's top, and the peak text starts at 29 + 2 = 31. Both stop short of the buttons and
        // are elided to fit.
        const QRect nameRect(textLeft, person.top() + 8, person.width() - (textLeft - person.left()) - buttonsRoom,
                             lineHeight / 2 - 6);
        painter.setFont(bold);
        painter.setPen(text);
        painter.drawText(nameRect, Qt::AlignLeft | Qt::AlignBottom,
                         painter.fontMetrics().elidedText(m_loads.at(line).name, Qt::ElideRight, nameRect.width()));
        const ResourcePersonLoad &load = m_loads.at(line);
        // The grid lies on the page: its words keep their hues, lifted or deepened as far as the
        // line's ground needs for them to read.
        const QColor ground = line % 2 == 1 ? contrast::laidOver(shade, page) : page;
        painter.setFont(small);
        painter.setPen(contrast::readableInk(load.peak() >= 1 ? muted : QColor::fromRgba(rpp::single), ground));
        const QRect peakRect(nameRect.left(), person.top() + lineHeight / 2 + 2, nameRect.width(), lineHeight / 2 - 8);
        painter.drawText(peakRect, Qt::AlignLeft | Qt::AlignTop,
                         painter.fontMetrics().elidedText(peakText(line), Qt::ElideRight, peakRect.width()));

        painter.setFont(bold);
        for (int week = 0; week < m_cells.at(line).size(); ++week) {
            const ResourceCellState &state = m_cells.at(line).at(week);
            const QRect cell = cellRect(line, week);
            const QColor colour = resourceToneColour(state.tone);
            // Leaves a box of 56 by 30 pixels within the 76 by 58 cell.
            const QRectF box = QRectF(cell).adjusted(10, 14, -10, -14);
            // Weeks with projects get a stronger tint and an outline; the others get a faint fill
            // alone.
            const QColor tint = withOpacity(colour, state.hasProjects ? 0.22 : 0.08);
            painter.setPen(state.hasProjects ? QPen(withOpacity(colour, 0.7), 1.2) : Qt::NoPen);
            painter.setBrush(tint);
            painter.drawRoundedRect(box, 8, 8);
            // The text lies on the tint, which lies on the line's ground, so readability is judged
            // against both combined.
            painter.setPen(contrast::readableInk(colour, contrast::laidOver(tint, ground)));
            painter.drawText(box, Qt::AlignCenter, state.text);
        }
    }

    // The rules: right of every cell, under every line.
    painter.setPen(QPen(rule, 1));
    // One rule more than there are weeks: column 0 closes the person cell at x = 329. The - 1
    // keeps the last rule inside the widget, at 633 of 634 pixels with four weeks.
    for (int column = 0; column <= m_weeks.size(); ++column) {
        const int x = personWidth + column * weekWidth - 1;
        painter.drawLine(x, 0, x, height());
    }
    for (int line = 0; line <= lineCount(); ++line) {
        const int y = headerHeight + line * lineHeight - 1;
        painter.drawLine(0, y, width(), y);
    }
}

} // namespace pellorin::resource_plan
