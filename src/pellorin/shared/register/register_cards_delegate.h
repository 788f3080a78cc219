#pragma once

#include "shared/register/register_actions_delegate.h"

namespace pellorin {

// The register kit's note cell: its text at the top (the DisplayRole lines, in a band `Cards::head`
// high), its labelled buttons under it (registerrole::actions, one per row of the cell's width,
// `Buttons::size` high), then its cards (registerrole::cards), one under another `Cards::gap` apart.
// A card is a rounded box in the cell's registerrole::cardFill, outlined in cardBorder, its lines in
// cardInk at the cards' pixel size: the first, its heading, in the heaviest weight, a later line that
// starts with registerrole::cardStrongPrefix heavier than the rest. A card's line too wide for the
// card ends in "…" (the whole text belongs in the cell's tooltip). heightFor() is the height that
// shows the cell whole, for the register to size the row by. An editable cell is edited as the
// live text cell is (register_live_text_delegate.h), in the text band.
class RegisterCardsDelegate : public RegisterActionsDelegate {
    Q_OBJECT

public:
    struct Cards {
        int head = 24;      // the text band's height
        int gap = 4;        // between the buttons and the cards, and between cards
        int pixelSize = 11; // the cards' type
        int radius = 6;
        QMargins inset{8, 4, 8, 4}; // a card's lines inside it
    };

    RegisterCardsDelegate(Look look, Buttons buttons, Cards cards, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QList<QRect> buttonRects(const QRect &cell, int count) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

    // Where the cell's cards lie in a cell at `cell`, drawn in `font`.
    QList<QRect> cardRects(const QRect &cell, const QModelIndex &index, const QFont &font) const;
    // The height of a cell that shows its text, its buttons and every card.
    int heightFor(const QModelIndex &index, const QFont &font) const;

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    int cardLineHeight(const QFont &font) const;
    Cards m_cards;
};

} // namespace pellorin
