#include "features/labour/presentation/labour_schedule_grid.h"

#include "core/theme/labour_palette.h"
#include "core/theme/metrics.h"
#include "core/theme/pellorin_theme.h"
#include "features/labour/domain/labour_operations_plan.h"
#include "shared/kit/material_symbols.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>

namespace pellorin {

namespace {

namespace lp = labourpalette;

QColor lsgColour(QRgb rgb) { return QColor::fromRgba(rgb); }

constexpr int cellInset = 4;

} // namespace

LabourScheduleGrid::LabourScheduleGrid(std::function<const ProjectLabourModel *()> model, QWidget *parent)
    : QAbstractScrollArea(parent), m_model(std::move(model)) {
    setObjectName(QStringLiteral("labourScheduleGrid"));
    setFrameShape(QFrame::NoFrame);
    // The panel behind shows past the last week.
    setStyleRole(this, "surface", QStringLiteral("clear"));
    viewport()->setAutoFillBackground(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    viewport()->setMouseTracking(true);
    horizontalScrollBar()->setSingleStep(weekWidth / 2);
    refresh();
}

void LabourScheduleGrid::setWeeks(QList<QDate> weeks) {
    m_weeks = std::move(weeks);
    refresh();
}

int LabourScheduleGrid::roleCount() const {
    const ProjectLabourModel *model = m_model ? m_model() : nullptr;
    return model ? int(model->roles.size()) : 0;
}

void LabourScheduleGrid::refresh() {
    const int height = headerHeight + rowHeight * roleCount();
    const int scrollBar = horizontalScrollBar()->sizeHint().height();
    setFixedHeight(height + scrollBar);
    updateScrollRange();
    viewport()->update();
}

QSize LabourScheduleGrid::sizeHint() const {
    return {std::min(tableWidth(), labelWidth + weekWidth * 8), headerHeight + rowHeight * roleCount()};
}

QSize LabourScheduleGrid::minimumSizeHint() const { return {labelWidth + weekWidth, headerHeight}; }

void LabourScheduleGrid::resizeEvent(QResizeEvent *event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollRange();
}

void LabourScheduleGrid::updateScrollRange() {
    const int visibleWeeks = std::max(0, viewport()->width() - labelWidth);
    const int weeksWidth = weekWidth * int(m_weeks.size());
    horizontalScrollBar()->setPageStep(visibleWeeks);
    horizontalScrollBar()->setRange(0, std::max(0, weeksWidth - visibleWeeks));
}

QRect LabourScheduleGrid::editRect(int roleIndex) const {
    const int top = headerHeight + rowHeight * roleIndex + (rowHeight - controlSize) / 2;
    return {labelWidth - space::related - 2 * controlSize - space::tight, top, controlSize, controlSize};
}

QRect LabourScheduleGrid::deleteRect(int roleIndex) const {
    const int top = headerHeight + rowHeight * roleIndex + (rowHeight - controlSize) / 2;
    return {labelWidth - space::related - controlSize, top, controlSize, controlSize};
}

LabourScheduleGrid::Hit LabourScheduleGrid::hitTest(const QPoint &point) const {
    Hit hit;
    if (point.y() < headerHeight || point.x() < 0) {
        return hit;
    }
    const int role = (point.y() - headerHeight) / rowHeight;
    if (role >= roleCount()) {
        return hit;
    }
    hit.role = role;
    if (point.x() < labelWidth) {
        hit.part = editRect(role).contains(point)     ? Part::edit
                   : deleteRect(role).contains(point) ? Part::remove
                                                      : Part::none;
        return hit;
    }
    const int week = (point.x() - labelWidth + horizontalScrollBar()->value()) / weekWidth;
    if (week < 0 || week >= m_weeks.size()) {
        return hit;
    }
    hit.part = Part::week;
    hit.week = week;
    return hit;
}

QPoint LabourScheduleGrid::cellCentre(int roleIndex, int weekIndex) {
    const int left = weekWidth * weekIndex;
    QScrollBar *bar = horizontalScrollBar();
    const int visible = std::max(weekWidth, viewport()->width() - labelWidth);
    if (left < bar->value() || left + weekWidth > bar->value() + visible) {
        bar->setValue(left);
    }
    return {labelWidth + left - bar->value() + weekWidth / 2, headerHeight + rowHeight * roleIndex + rowHeight / 2};
}

QPoint LabourScheduleGrid::editControl(int roleIndex) const { return editRect(roleIndex).center(); }
QPoint LabourScheduleGrid::deleteControl(int roleIndex) const { return deleteRect(roleIndex).center(); }

void LabourScheduleGrid::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    const ProjectLabourModel *model = m_model ? m_model() : nullptr;
    const Hit hit = hitTest(event->position().toPoint());
    if (!model || hit.role < 0 || hit.role >= model->roles.size()) {
        return;
    }
    const QString roleId = model->roles.at(hit.role).id;
    switch (hit.part) {
    case Part::week: Q_EMIT weekTapped(roleId, m_weeks.at(hit.week)); break;
    case Part::edit: Q_EMIT editRequested(roleId); break;
    case Part::remove: Q_EMIT deleteRequested(roleId); break;
    case Part::none: break;
    }
}

void LabourScheduleGrid::mouseMoveEvent(QMouseEvent *event) {
    const Hit hit = hitTest(event->position().toPoint());
    viewport()->setCursor(hit.part == Part::none ? Qt::ArrowCursor : Qt::PointingHandCursor);
    QAbstractScrollArea::mouseMoveEvent(event);
}

bool LabourScheduleGrid::viewportEvent(QEvent *event) {
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const Hit hit = hitTest(help->pos());
        const QString tip = hit.part == Part::edit     ? QStringLiteral("Edit labour type")
                            : hit.part == Part::remove ? QStringLiteral("Delete labour type")
                                                       : QString();
        if (tip.isEmpty()) {
            QToolTip::hideText();
        } else {
            QToolTip::showText(help->globalPos(), tip, viewport());
        }
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void LabourScheduleGrid::paintEvent(QPaintEvent *) {
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    const int offset = horizontalScrollBar()->value();
    const int firstWeek = std::max(0, offset / weekWidth);
    const int lastWeek =
        std::min(int(m_weeks.size()) - 1, (offset + std::max(0, viewport()->width() - labelWidth)) / weekWidth);
    paintHeader(painter, firstWeek, lastWeek);
    const ProjectLabourModel *model = m_model ? m_model() : nullptr;
    if (!model) {
        return;
    }
    // Cells first, in passes by font, so that the painter changes its font a few times per paint
    // rather than for every cell.
    struct Planned {
        QRectF inner;
        const LabourWeekPlan *plan;
    };
    QList<Planned> planned;
    QList<QRectF> empty;
    painter.save();
    painter.setClipRect(QRect(labelWidth, headerHeight, std::max(0, viewport()->width() - labelWidth),
                              rowHeight * int(model->roles.size())));
    const QColor line = lsgColour(lp::gridLine);
    // The table ends with its last week; the viewport may be wider.
    const int tableRight = std::min(viewport()->width(), tableWidth() - offset);
    for (int i = 0; i < model->roles.size(); ++i) {
        const LabourRolePlan &role = model->roles.at(i);
        const int top = headerHeight + rowHeight * i;
        painter.fillRect(QRect(labelWidth, top, tableRight - labelWidth, rowHeight), lsgColour(lp::roleCell));
        for (int w = firstWeek; w <= lastWeek; ++w) {
            const QRect cell(labelWidth + weekWidth * w - offset, top, weekWidth, rowHeight);
            const QRectF inner = QRectF(cell).adjusted(cellInset, cellInset, -cellInset, -cellInset);
            const LabourWeekPlan *plan = role.weeks.find(m_weeks.at(w));
            if (plan && plan->quantity >= 1) {
                planned.append({inner, plan});
            } else {
                empty.append(inner);
            }
        }
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(lsgColour(lp::emptyCell));
    for (const QRectF &inner : std::as_const(empty)) {
        painter.drawRoundedRect(inner, radius::control, radius::control);
    }
    painter.setPen(QPen(lsgColour(lp::plannedCellBorder), 1.2));
    painter.setBrush(lsgColour(lp::plannedCellFill));
    for (const Planned &cell : std::as_const(planned)) {
        painter.drawRoundedRect(cell.inner, radius::control, radius::control);
    }
    QFont plusFont = font();
    plusFont.setPointSizeF(font().pointSizeF() * 1.5);
    painter.setFont(plusFont);
    painter.setPen(lsgColour(lp::emptyCellMark));
    for (const QRectF &inner : std::as_const(empty)) {
        painter.drawText(inner, Qt::AlignCenter, QStringLiteral("+"));
    }
    QFont quantityFont = font();
    quantityFont.setBold(true);
    quantityFont.setPointSizeF(font().pointSizeF() * 1.6);
    painter.setFont(quantityFont);
    painter.setPen(lsgColour(lp::plannedInk));
    for (const Planned &cell : std::as_const(planned)) {
        painter.drawText(cell.inner.adjusted(0, 4, 0, -cell.inner.height() / 2 + 6), Qt::AlignCenter,
                         QString::number(cell.plan->quantity));
    }
    QFont daysFont = font();
    daysFont.setPointSizeF(font().pointSizeF() * 0.75);
    painter.setFont(daysFont);
    painter.setPen(lsgColour(lp::plannedDaysInk));
    for (const Planned &cell : std::as_const(planned)) {
        painter.drawText(cell.inner.adjusted(0, cell.inner.height() / 2 + 4, 0, -4), Qt::AlignHCenter | Qt::AlignTop,
                         labourDaysText(cell.plan->workingDays));
    }
    painter.setPen(QPen(line, 1));
    for (int w = firstWeek; w <= lastWeek; ++w) {
        const int right = labelWidth + weekWidth * (w + 1) - offset - 1;
        painter.drawLine(right, headerHeight, right, headerHeight + rowHeight * int(model->roles.size()));
    }
    painter.restore();
    for (int i = 0; i < model->roles.size(); ++i) {
        paintRole(painter, model->roles.at(i), i);
    }
}

void LabourScheduleGrid::paintHeader(QPainter &painter, int firstWeek, int lastWeek) const {
    const int offset = horizontalScrollBar()->value();
    const int tableRight = std::min(viewport()->width(), tableWidth() - offset);
    painter.fillRect(QRect(0, 0, std::max(labelWidth, tableRight), headerHeight), lsgColour(lp::headerBand));
    QFont bold = font();
    bold.setBold(true);
    bold.setPointSizeF(font().pointSizeF() * 0.85);
    QFont small = font();
    small.setPointSizeF(font().pointSizeF() * 0.8);
    painter.save();
    painter.setClipRect(QRect(labelWidth, 0, std::max(0, viewport()->width() - labelWidth), headerHeight));
    for (int w = firstWeek; w <= lastWeek; ++w) {
        const QRect cell(labelWidth + weekWidth * w - offset, 0, weekWidth, headerHeight);
        painter.setFont(bold);
        painter.setPen(lsgColour(lp::headerInk));
        painter.drawText(cell.adjusted(0, 8, 0, -headerHeight / 2), Qt::AlignHCenter | Qt::AlignBottom,
                         QStringLiteral("W/C ") + m_weeks.at(w).toString(QStringLiteral("d MMM")));
        painter.setFont(small);
        painter.setPen(lsgColour(lp::headerMutedInk));
        painter.drawText(cell.adjusted(0, headerHeight / 2 + 2, 0, 0), Qt::AlignHCenter | Qt::AlignTop,
                         m_weeks.at(w).toString(QStringLiteral("yyyy")));
    }
    painter.restore();
    painter.setFont(bold);
    painter.setPen(lsgColour(lp::headerInk));
    painter.drawText(QRect(space::groups, 0, labelWidth - space::groups, headerHeight),
                     Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("LABOUR TYPE"));
}

void LabourScheduleGrid::paintRole(QPainter &painter, const LabourRolePlan &role, int index) const {
    const int top = headerHeight + rowHeight * index;
    const QColor line = lsgColour(lp::gridLine);
    // The labour type column stays put over the scrolled weeks.
    const QRect label(0, top, labelWidth, rowHeight);
    painter.fillRect(label, lsgColour(lp::roleCell));
    QFont nameFont = font();
    nameFont.setBold(true);
    QFont noteFont = font();
    noteFont.setPointSizeF(font().pointSizeF() * 0.85);
    const int textWidth = editRect(index).left() - space::groups - space::tight;
    painter.setFont(nameFont);
    painter.setPen(lsgColour(lp::roleInk));
    const QString name = QFontMetrics(nameFont).elidedText(role.name, Qt::ElideRight, textWidth);
    painter.drawText(QRect(space::groups, top + space::groups, textWidth, rowHeight / 2 - space::groups),
                     Qt::AlignLeft | Qt::AlignBottom, name);
    painter.setFont(noteFont);
    painter.setPen(lsgColour(lp::roleMutedInk));
    painter.drawText(QRect(space::groups, top + rowHeight / 2 + space::hairline, textWidth, rowHeight / 2),
                     Qt::AlignLeft | Qt::AlignTop,
                     QString::number(role.totalOperativeDays()) + QStringLiteral(" operative days"));
    const int glyph = controlSize * 5 / 8;
    const QRect edit = editRect(index);
    const QRect remove = deleteRect(index);
    painter.drawPixmap(edit.center().x() - glyph / 2, edit.center().y() - glyph / 2,
                       materialPixmap(QStringLiteral("edit"), lsgColour(lp::roleMutedInk), glyph, devicePixelRatioF()));
    painter.drawPixmap(
        remove.center().x() - glyph / 2, remove.center().y() - glyph / 2,
        materialPixmap(QStringLiteral("delete"), lsgColour(lp::deleteAction), glyph, devicePixelRatioF()));
    painter.setPen(QPen(line, 1));
    painter.drawLine(label.topRight(), label.bottomRight());
    const int tableRight = std::min(viewport()->width(), tableWidth() - horizontalScrollBar()->value());
    painter.drawLine(QPoint(0, top + rowHeight - 1), QPoint(std::max(labelWidth, tableRight), top + rowHeight - 1));
}

} // namespace pellorin
