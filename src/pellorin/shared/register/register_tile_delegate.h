#pragma once

#include "shared/register/register_text_delegate.h"

namespace pellorin {

// The register kit's tile cell: the cell's lines (as a text cell draws them) on a rounded tile inset
// in the cell, filled with registerrole::tileFill and outlined with registerrole::tileBorder (as wide
// as registerrole::tileBorderWidth, 1 without it), with registerrole::symbol drawn before the lines
// in the border's colour. A cell without a fill is drawn as a text cell. The tile leaves the look's
// padding around it and `trailingGap` more at its trailing edge, so that tiles side by side stand
// apart; the keyboard's cell carries a focus ring around its tile.
class RegisterTileDelegate : public RegisterTextDelegate {
    Q_OBJECT

public:
    struct Tile {
        int radius = 9;
        int trailingGap = 0;
        QMargins inset; // the lines' room inside the tile
        int symbolSize = 17;
    };

    RegisterTileDelegate(Look look, Tile tile, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // Where the tile of a cell at `cell` lies.
    QRect tileRect(const QRect &cell) const;
    const Tile &tile() const { return m_tile; }

private:
    Tile m_tile;
};

} // namespace pellorin
