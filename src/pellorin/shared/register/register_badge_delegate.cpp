/*
 * Draws a cell's text on a coloured rounded badge, or hands the whole cell to the text delegate
 * when there is no text or no usable colour. badgeRect() measures with badgeFont() and paint()
 * draws with that same font, so a change of font must go through badgeFont() or the text will no
 * longer fit its badge. The background is painted first and the focus ring last, outside the saved
 * painter state and its clip.
 */
#include "shared/register/register_badge_delegate.h"

#include "shared/register/register_roles.h"

#include <QPainter>

namespace pellorin {

RegisterBadgeDelegate::RegisterBadgeDelegate(Look look, Badge badge, QObject *parent)
    : RegisterTextDelegate(std::move(look), parent), m_badge(badge) { }

QFont RegisterBadgeDelegate::badgeFont(const QFont &base) const {
    QFont font = base;
    font.setPixelSize(m_badge.pixelSize);
    font.setWeight(QFont::DemiBold);
    return font;
}

// `font` is the cell's own font; the badge font is derived here, so passing a font already derived
// is not needed. With the default inset, a text 30 wide and 13 high gives a badge of 42 by 17,
// which starts 11 below the top of a padded area 40 high. Both sides are capped at that area, so a
// long text narrows the room rather than widening the badge.
QRect RegisterBadgeDelegate::badgeRect(const QRect &cell, const QFont &font, const QString &text) const {
    const QRect inner = cell.marginsRemoved(look().padding);
    const QFontMetrics metrics(badgeFont(font));
    const QSize size = QSize(metrics.horizontalAdvance(text), metrics.height()).grownBy(m_badge.inset);
    const int height = std::min(size.height(), inner.height());
    return QRect(inner.left(), inner.top() + (inner.height() - height) / 2, std::min(size.width(), inner.width()),
                 height);
}

void RegisterBadgeDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                  const QModelIndex &index) const {
    const QVariant mark = index.data(registerrole::markColour);
    const QString text = index.data(Qt::DisplayRole).toString();
    // A string counts as convertible to QColor even when it names no colour, so the converted
    // value is tested as well.
    if (text.isEmpty() || !mark.canConvert<QColor>() || !mark.value<QColor>().isValid()) {
        RegisterTextDelegate::paint(painter, option, index);
        return;
    }
    paintBackground(painter, option, index);
    const QFont font = badgeFont(option.font);
    const QRect badge = badgeRect(option.rect, option.font, text);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setClipRect(option.rect);
    painter->setPen(Qt::NoPen);
    painter->setBrush(mark.value<QColor>());
    painter->drawRoundedRect(QRectF(badge), m_badge.radius, m_badge.radius);
    const QVariant foreground = index.data(Qt::ForegroundRole);
    painter->setPen(foreground.canConvert<QColor>() ? foreground.value<QColor>() : look().ink);
    painter->setFont(font);
    const QRect room = badge.marginsRemoved(m_badge.inset);
    painter->drawText(room, Qt::AlignCenter | Qt::TextSingleLine,
                      QFontMetrics(font).elidedText(text, Qt::ElideRight, room.width()));
    painter->restore();
    paintFocus(painter, option, index);
}

} // namespace pellorin
