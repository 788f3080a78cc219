#pragma once

#include "shared/register/register_text_delegate.h"

namespace pellorin {

// The register kit's status pill: the cell's DisplayRole text on a fully rounded pill sized to it,
// standing at the cell's leading edge and centred in its height. The pill's ground is a faint tint of
// registerrole::markColour, a dot in that colour stands before the text (a ring while
// registerrole::busy is true), and the text is in the look's ink, which stays readable on every tint
// (a status colour as small text on its own tint does not). A cell without a colour is drawn as a
// text cell. The keyboard's cell carries a focus ring around its pill; a pill that opens a menu is a
// cell the register opens (registerrole::opens), so Enter, F2 and a click ask for it.
class RegisterPillDelegate : public RegisterTextDelegate {
    Q_OBJECT

public:
    struct Pill {
        int height = 26;
        int dotRadius = 4;
        int textGap = 6; // between the dot and the text
        int sidePadding = 10;
        qreal tint = 0.16; // the ground's opacity of the colour
    };

    RegisterPillDelegate(Look look, Pill pill, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // Where the pill of `text` lies in a cell at `cell`, drawn in `font`.
    QRect pillRect(const QRect &cell, const QFont &font, const QString &text) const;

private:
    Pill m_pill;
};

} // namespace pellorin
