/*
 * Paints a week cell from the back to the front: background, rounded box, text, grid rules and
 * finally the keyboard ring. The count and the days come from LabourScheduleModel's own
 * quantityRole and daysRole, so the display text never has to be split. The order matters, because
 * each layer covers what lies under it.
 */
#include "features/labour/presentation/labour_week_cell_delegate.h"

#include "core/theme/labour_palette.h"
#include "core/theme/metrics.h"
#include "core/theme/pellorin_theme.h"
#include "features/labour/presentation/labour_schedule_model.h"
#include "shared/register/register_view.h"

#include <QPainter>

namespace pellorin::labour {

namespace lp = labourpalette;

namespace week_cell {
namespace {

QColor colour(QRgb rgb) { return QColor::fromRgba(rgb); }

// The gap between the cell's edge and its box on all four sides; a cell of 116 by 72 leaves a box
// of 108 by 64.
constexpr int inset = 4;

} // namespace
} // namespace week_cell

void LabourWeekCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const {
    // Pen, brush, font and render hints are all changed below, and the view goes on to paint other
    // cells with the same painter, so restore() has to be reached at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect cell = option.rect;
    painter->fillRect(cell, week_cell::colour(lp::roleCell));
    const QRectF inner =
        QRectF(cell).adjusted(week_cell::inset, week_cell::inset, -week_cell::inset, -week_cell::inset);
    const int quantity = index.data(LabourScheduleModel::quantityRole).toInt();
    const QFont &base = option.font;
    if (quantity >= 1) {
        painter->setPen(QPen(week_cell::colour(lp::plannedCellBorder), 1.2));
        painter->setBrush(week_cell::colour(lp::plannedCellFill));
        painter->drawRoundedRect(inner, radius::control, radius::control);
        QFont quantityFont = base;
        quantityFont.setBold(true);
        quantityFont.setPointSizeF(base.pointSizeF() * 1.6);
        painter->setFont(quantityFont);
        painter->setPen(week_cell::colour(lp::plannedInk));
        // The count takes the upper part of the box and the days the lower. In a box 64 high the
        // count's area runs from 4 to 38 and the days' area from 36 to 60; a different row height
        // moves both, as they are worked out from half the height.
        painter->drawText(inner.adjusted(0, 4, 0, -inner.height() / 2 + 6), Qt::AlignCenter, QString::number(quantity));
        QFont daysFont = base;
        daysFont.setPointSizeF(base.pointSizeF() * 0.75);
        painter->setFont(daysFont);
        painter->setPen(week_cell::colour(lp::plannedDaysInk));
        painter->drawText(inner.adjusted(0, inner.height() / 2 + 4, 0, -4), Qt::AlignHCenter | Qt::AlignTop,
                          index.data(LabourScheduleModel::daysRole).toString());
    } else {
        painter->setPen(Qt::NoPen);
        painter->setBrush(week_cell::colour(lp::emptyCell));
        painter->drawRoundedRect(inner, radius::control, radius::control);
        QFont plusFont = base;
        plusFont.setPointSizeF(base.pointSizeF() * 1.5);
        painter->setFont(plusFont);
        painter->setPen(week_cell::colour(lp::emptyCellMark));
        painter->drawText(inner, Qt::AlignCenter, QStringLiteral("+"));
    }
    painter->setPen(QPen(week_cell::colour(lp::gridLine), 1));
    // Smoothing is switched off for the rules so that lines one pixel wide stay sharp. Only the
    // right and lower edges are drawn, so neighbouring cells don't double a line.
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->drawLine(cell.topRight(), cell.bottomRight());
    painter->drawLine(cell.bottomLeft(), cell.bottomRight());
    if (RegisterView::hasKeyboardFocus(option, index)) {
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(QColor::fromRgba(PellorinTheme::accent), 2));
        painter->setBrush(Qt::NoBrush);
        // A pen 2 wide centred 1.5 inside the edge covers 0.5 to 2.5, so the ring stays within the
        // cell and isn't cut off by its neighbours.
        painter->drawRoundedRect(QRectF(cell).adjusted(1.5, 1.5, -1.5, -1.5), radius::control, radius::control);
    }
    painter->restore();
}

} // namespace pellorin::labour
