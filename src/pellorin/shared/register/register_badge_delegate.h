#pragma once

#include "shared/register/register_text_delegate.h"

namespace pellorin {

// The register kit's badge: the cell's DisplayRole text, small and bold, on a rounded badge sized to
// it with registerrole::markColour as its ground, at the cell's leading edge and centred in its
// height; the text takes the cell's ForegroundRole, else the look's ink. A badge too wide for the
// cell ends in "…". A cell without a colour, or without text, is drawn as a text cell. The
// keyboard's cell carries a focus ring as a text cell does.
class RegisterBadgeDelegate : public RegisterTextDelegate {
    Q_OBJECT

public:
    struct Badge {
        int pixelSize = 11;
        QMargins inset{6, 2, 6, 2}; // the text's room inside the badge
        int radius = 6;
    };

    RegisterBadgeDelegate(Look look, Badge badge, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // Where the badge of `text` lies in a cell at `cell`, drawn in `font`.
    QRect badgeRect(const QRect &cell, const QFont &font, const QString &text) const;

private:
    QFont badgeFont(const QFont &base) const;
    Badge m_badge;
};

} // namespace pellorin
