/*
 * Paints a table cell as a rounded, filled tile with an optional outline and symbol, and the
 * cell's lines inside it. The base class supplies the background and the text, and takes over
 * whole cells that have no valid fill. The room shrinks in steps: cell, tile, tile less its inset,
 * then what is left beside the symbol.
 */
#include "shared/register/register_tile_delegate.h"

#include "shared/kit/material_symbols.h"
#include "shared/register/register_roles.h"
#include "shared/register/register_view.h"

#include <QPainter>
#include <QPainterPath>

namespace pellorin {

RegisterTileDelegate::RegisterTileDelegate(Look look, Tile tile, QObject *parent)
    : RegisterTextDelegate(std::move(look), parent), m_tile(std::move(tile)) { }

// A cell 100 by 40 with padding 4 all round and a trailingGap of 6 gives a tile 86 by 32 at (4,
// 4).
QRect RegisterTileDelegate::tileRect(const QRect &cell) const {
    return cell.marginsRemoved(look().padding).adjusted(0, 0, -m_tile.trailingGap, 0);
}

void RegisterTileDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const {
    const QVariant fill = index.data(registerrole::tileFill);
    if (!fill.canConvert<QColor>() || !fill.value<QColor>().isValid()) {
        RegisterTextDelegate::paint(painter, option, index);
        return;
    }
    paintBackground(painter, option, index);
    const QRect tile = tileRect(option.rect);
    const QColor border = index.data(registerrole::tileBorder).value<QColor>();
    const QVariant width = index.data(registerrole::tileBorderWidth);
    const int borderWidth = width.isValid() ? width.toInt() : 1;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // Half a pixel inwards puts a 1 pixel outline on whole pixels: an edge at 4 is stroked from 4
    // to 5, not blurred over two.
    path.addRoundedRect(QRectF(tile).adjusted(0.5, 0.5, -0.5, -0.5), m_tile.radius, m_tile.radius);
    painter->fillPath(path, fill.value<QColor>());
    if (border.isValid() && borderWidth > 0) {
        painter->setPen(QPen(border, borderWidth));
        painter->drawPath(path);
    }
    if (RegisterView::hasKeyboardFocus(option, index)) {
        painter->setPen(QPen(look().focusRing, 2));
        // The 2 pixel ring covers 0.5 to 2.5 pixels outside the tile, in the room the padding
        // leaves.
        painter->drawRoundedRect(QRectF(tile).adjusted(-1.5, -1.5, 1.5, 1.5), m_tile.radius + 1, m_tile.radius + 1);
    }
    painter->restore();

    QRect lines = tile.marginsRemoved(m_tile.inset);
    const QString symbol = index.data(registerrole::symbol).toString();
    if (!symbol.isEmpty()) {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        const QPixmap icon = materialPixmap(symbol, border.isValid() ? border : look().ink, m_tile.symbolSize, ratio);
        if (!icon.isNull()) {
            painter->drawPixmap(QPoint(lines.left(), lines.center().y() - m_tile.symbolSize / 2), icon);
        }
        // The lines move over even when no pixmap came back, so they start level with other cells'
        // lines: with symbolSize 17, from 10 to 32.
        lines.setLeft(lines.left() + m_tile.symbolSize + 5);
    }
    paintLines(painter, option, index, lines);
}

} // namespace pellorin
