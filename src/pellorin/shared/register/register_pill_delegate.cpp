/*
 * Draws a cell's text as a status pill when the model gives a valid mark colour, and hands the
 * cell to the text delegate otherwise. Painting and the size hint both take their geometry from
 * pillRect, so the room asked for matches what is drawn. The base class supplies the background,
 * and the focus ring follows the pill instead of the cell.
 */
#include "shared/register/register_pill_delegate.h"

#include "shared/register/register_roles.h"
#include "shared/register/register_view.h"

#include <QPainter>

namespace pellorin {

RegisterPillDelegate::RegisterPillDelegate(Look look, Pill pill, QObject *parent)
    : RegisterTextDelegate(std::move(look), parent), m_pill(pill) { }

// With the default Pill the fixed parts take 10 * 2 + 4 * 2 + 6 = 34 pixels, so a text 50 wide
// gives a pill of 84, cut to the padded cell's width. In a padded height of 40 the pill is 26 high
// and starts 7 down.
QRect RegisterPillDelegate::pillRect(const QRect &cell, const QFont &font, const QString &text) const {
    const QRect inner = cell.marginsRemoved(look().padding);
    const int width =
        m_pill.sidePadding * 2 + m_pill.dotRadius * 2 + m_pill.textGap + QFontMetrics(font).horizontalAdvance(text);
    const int height = std::min(m_pill.height, inner.height());
    return QRect(inner.left(), inner.top() + (inner.height() - height) / 2, std::min(width, inner.width()), height);
}

QSize RegisterPillDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const {
    // The probe cell is 10000 wide so that pillRect does not narrow the pill, and it is grown by
    // the padding that pillRect takes off again.
    const QRect pill = pillRect(QRect(0, 0, 10000, m_pill.height).marginsAdded(look().padding), option.font,
                                index.data(Qt::DisplayRole).toString());
    return pill.size().grownBy(look().padding);
}

void RegisterPillDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const {
    const QVariant mark = index.data(registerrole::markColour);
    // A value can be convertible to QColor and still yield an invalid colour, such as a string
    // naming none, so both are checked.
    if (!mark.canConvert<QColor>() || !mark.value<QColor>().isValid()) {
        RegisterTextDelegate::paint(painter, option, index);
        return;
    }
    paintBackground(painter, option, index);
    const QColor colour = mark.value<QColor>();
    const QString text = index.data(Qt::DisplayRole).toString();
    const QRect pill = pillRect(option.rect, option.font, text);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setClipRect(option.rect);
    QColor tint = colour;
    tint.setAlphaF(m_pill.tint);
    // The half-pixel inset keeps the antialiased edge inside the pill: 26 high becomes 25, with
    // end radii of 12.5.
    const QRectF box = QRectF(pill).adjusted(0.5, 0.5, -0.5, -0.5);
    painter->setPen(Qt::NoPen);
    painter->setBrush(tint);
    painter->drawRoundedRect(box, box.height() / 2, box.height() / 2);
    const QPointF centre(pill.left() + m_pill.sidePadding + m_pill.dotRadius, box.center().y());
    if (index.data(registerrole::busy).toBool()) {
        painter->setPen(QPen(colour, 1.6));
        painter->setBrush(Qt::NoBrush);
        const qreal r = m_pill.dotRadius + 1;
        // Angles are in sixteenths of a degree: the arc starts at 30 degrees and runs 270
        // counter-clockwise, leaving a quarter open. Its radius is one pixel more than the dot's.
        painter->drawArc(QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r), 30 * 16, 270 * 16);
    } else {
        painter->setBrush(colour);
        painter->drawEllipse(centre, m_pill.dotRadius, m_pill.dotRadius);
    }
    const QVariant foreground = index.data(Qt::ForegroundRole);
    painter->setPen(foreground.canConvert<QColor>() ? foreground.value<QColor>() : look().ink);
    painter->setFont(option.font);
    // For a default pill starting at x = 100 the dot's centre is at 114 and the text starts at
    // 124.
    const int textLeft = int(centre.x()) + m_pill.dotRadius + m_pill.textGap;
    painter->drawText(QRect(textLeft, pill.top(), pill.right() - textLeft - m_pill.sidePadding + 2, pill.height()),
                      Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                      QFontMetrics(option.font).elidedText(text, Qt::ElideRight, pill.right() - textLeft));
    if (RegisterView::hasKeyboardFocus(option, index)) {
        painter->setPen(QPen(look().focusRing, 2));
        painter->setBrush(Qt::NoBrush);
        // The radius grows by the same 2 pixels as the box, so the ring stays parallel to the
        // pill's round ends.
        painter->drawRoundedRect(box.adjusted(-2, -2, 2, 2), box.height() / 2 + 2, box.height() / 2 + 2);
    }
    painter->restore();
}

} // namespace pellorin
