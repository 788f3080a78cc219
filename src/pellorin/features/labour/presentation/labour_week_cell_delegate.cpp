#include "features/labour/presentation/labour_week_cell_delegate.h"

#include "core/theme/labour_palette.h"
#include "core/theme/metrics.h"
#include "core/theme/pellorin_theme.h"
#include "features/labour/presentation/labour_schedule_model.h"
#include "shared/register/register_view.h"

#include <QPainter>

namespace pellorin {

namespace {

namespace lp = labourpalette;

QColor lwcColour(QRgb rgb) { return QColor::fromRgba(rgb); }

constexpr int lwcInset = 4;

} // namespace

void LabourWeekCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect cell = option.rect;
    painter->fillRect(cell, lwcColour(lp::roleCell));
    const QRectF inner = QRectF(cell).adjusted(lwcInset, lwcInset, -lwcInset, -lwcInset);
    const int quantity = index.data(LabourScheduleModel::quantityRole).toInt();
    const QFont &base = option.font;
    if (quantity >= 1) {
        painter->setPen(QPen(lwcColour(lp::plannedCellBorder), 1.2));
        painter->setBrush(lwcColour(lp::plannedCellFill));
        painter->drawRoundedRect(inner, radius::control, radius::control);
        QFont quantityFont = base;
        quantityFont.setBold(true);
        quantityFont.setPointSizeF(base.pointSizeF() * 1.6);
        painter->setFont(quantityFont);
        painter->setPen(lwcColour(lp::plannedInk));
        painter->drawText(inner.adjusted(0, 4, 0, -inner.height() / 2 + 6), Qt::AlignCenter, QString::number(quantity));
        QFont daysFont = base;
        daysFont.setPointSizeF(base.pointSizeF() * 0.75);
        painter->setFont(daysFont);
        painter->setPen(lwcColour(lp::plannedDaysInk));
        painter->drawText(inner.adjusted(0, inner.height() / 2 + 4, 0, -4), Qt::AlignHCenter | Qt::AlignTop,
                          index.data(LabourScheduleModel::daysRole).toString());
    } else {
        painter->setPen(Qt::NoPen);
        painter->setBrush(lwcColour(lp::emptyCell));
        painter->drawRoundedRect(inner, radius::control, radius::control);
        QFont plusFont = base;
        plusFont.setPointSizeF(base.pointSizeF() * 1.5);
        painter->setFont(plusFont);
        painter->setPen(lwcColour(lp::emptyCellMark));
        painter->drawText(inner, Qt::AlignCenter, QStringLiteral("+"));
    }
    painter->setPen(QPen(lwcColour(lp::gridLine), 1));
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->drawLine(cell.topRight(), cell.bottomRight());
    painter->drawLine(cell.bottomLeft(), cell.bottomRight());
    if (RegisterView::hasKeyboardFocus(option, index)) {
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(QColor::fromRgba(PellorinTheme::accent), 2));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(QRectF(cell).adjusted(1.5, 1.5, -1.5, -1.5), radius::control, radius::control);
    }
    painter->restore();
}

} // namespace pellorin
