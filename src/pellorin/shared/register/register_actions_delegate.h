#pragma once

#include "shared/register/register_text_delegate.h"

#include <QList>
#include <QRect>

namespace pellorin {

// The register kit's cell with buttons drawn in it (registerrole::actions): the cell's lines as a
// text cell draws them, and its buttons either in a row at the trailing edge, vertically centred
// (`trailing`: square symbol buttons), or across the foot of the cell (`below`: one labelled
// button per row of the cell's width). A button may carry its own colour, a badge with a count on its
// corner and be disabled (greyed, never pressed; see register_roles.h). The view hit-tests clicks
// with buttonRects() and presses a button by key (see RegisterView); the keyboard's button carries a
// focus ring.
class RegisterActionsDelegate : public RegisterTextDelegate {
    Q_OBJECT

public:
    enum class Placement { trailing, below };
    struct Buttons {
        Placement placement = Placement::trailing;
        int size = 28; // a trailing button's side, a button's height below
        QColor ink;    // a symbol's or a label's colour
        QColor border; // a labelled button's outline
        QColor danger; // a "danger" button's symbol
        QColor muted;  // a disabled button's symbol or label; without it, its own colour faded
        int labelPixelSize = 12;
    };

    RegisterActionsDelegate(Look look, Buttons buttons, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // Where the cell's `count` buttons lie in a cell at `cell`.
    virtual QList<QRect> buttonRects(const QRect &cell, int count) const;
    const Buttons &buttons() const { return m_buttons; }

protected:
    // Draws the cell's buttons at `rects`, the keyboard's one ringed.
    void paintButtons(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index,
                      const QList<QRect> &rects) const;

private:
    Buttons m_buttons;
};

} // namespace pellorin
