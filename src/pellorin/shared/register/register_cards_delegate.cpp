/*
 * Stacks a text band, a column of buttons and a column of cards from the top of the cell down, and
 * computes the row height that fits them. buttonRects() and cardRects() hold the whole vertical
 * layout; paint() and heightFor() both read it from them, so what is drawn and what is measured
 * agree. Editing is passed on to the registerlive functions, except for the editor's place, which
 * is the text band.
 */
#include "shared/register/register_cards_delegate.h"

#include "shared/register/register_live_text_delegate.h"
#include "shared/register/register_roles.h"

#include <QLineEdit>
#include <QPainter>

#include <cmath>

namespace pellorin {

RegisterCardsDelegate::RegisterCardsDelegate(Look look, Buttons buttons, Cards cards, QObject *parent)
    : RegisterActionsDelegate(std::move(look), std::move(buttons), parent), m_cards(std::move(cards)) { }

// Buttons start under the text band and step by height plus gap: with a padded top of 10, a head
// of 24, a size of 28 and a gap of 4 they start at 34, 66 and so on. The cell's bottom is not
// consulted, so in a row that is too short the rectangles run past it.
QList<QRect> RegisterCardsDelegate::buttonRects(const QRect &cell, int count) const {
    const QRect inner = cell.marginsRemoved(look().padding);
    QList<QRect> rects;
    int top = inner.top() + m_cards.head;
    for (int i = 0; i < count; ++i) {
        rects.append(QRect(inner.left(), top, inner.width(), buttons().size));
        top += buttons().size + m_cards.gap;
    }
    return rects;
}

// One card line is the font height at the cards' pixel size times 1.2, rounded up: 13 gives 15.6,
// hence 16. cardRects() reserves this height and paint() steps by it, so both must take it from
// here.
int RegisterCardsDelegate::cardLineHeight(const QFont &font) const {
    QFont small = font;
    small.setPixelSize(m_cards.pixelSize);
    return int(std::ceil(QFontMetrics(small).height() * 1.2));
}

// Cards follow the last button, or the text band when there are no buttons. QRect::bottom() is the
// last row inside the rectangle, hence the + 1: a button at 66 that is 28 high has its bottom at
// 93, so with a gap of 4 the first card starts at 98. Three lines of 16 with insets of 4 and 4
// make it 56 high, and the next card starts at 158.
QList<QRect> RegisterCardsDelegate::cardRects(const QRect &cell, const QModelIndex &index, const QFont &font) const {
    const QVariantList cards = index.data(registerrole::cards).toList();
    const QList<QRect> buttons = buttonRects(cell, int(index.data(registerrole::actions).toList().size()));
    const QRect inner = cell.marginsRemoved(look().padding);
    int top = buttons.isEmpty() ? inner.top() + m_cards.head : buttons.last().bottom() + 1 + m_cards.gap;
    const int line = cardLineHeight(font);
    QList<QRect> rects;
    for (const QVariant &card : cards) {
        const int height = int(card.toStringList().size()) * line + m_cards.inset.top() + m_cards.inset.bottom();
        rects.append(QRect(inner.left(), top, inner.width(), height));
        top += height + m_cards.gap;
    }
    return rects;
}

// Lays the cell out at top 0 and reads where its lowest part ends. The positions run down from the
// top, so the zero height does no harm and the width of 100 does not affect the result. The lowest
// part is the last card, else the last button, else the text band; the bottom padding is then
// added.
int RegisterCardsDelegate::heightFor(const QModelIndex &index, const QFont &font) const {
    const QRect cell(0, 0, 100, 0);
    const QList<QRect> cards = cardRects(cell, index, font);
    const QList<QRect> buttons = buttonRects(cell, int(index.data(registerrole::actions).toList().size()));
    const int bottom = !cards.isEmpty()     ? cards.last().bottom() + 1
                       : !buttons.isEmpty() ? buttons.last().bottom() + 1
                                            : look().padding.top() + m_cards.head;
    return bottom + look().padding.bottom();
}

void RegisterCardsDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                  const QModelIndex &index) const {
    paintBackground(painter, option, index);
    const QRect inner = option.rect.marginsRemoved(look().padding);
    paintLines(painter, option, index, QRect(inner.left(), inner.top(), inner.width(), m_cards.head));
    const QVariantList actions = index.data(registerrole::actions).toList();
    paintButtons(painter, option, index, buttonRects(option.rect, int(actions.size())));

    const QVariantList cards = index.data(registerrole::cards).toList();
    const QList<QRect> rects = cardRects(option.rect, index, option.font);
    // A role the model leaves out converts to an invalid colour, which below means no fill or no
    // outline.
    const QColor fill = index.data(registerrole::cardFill).value<QColor>();
    const QColor border = index.data(registerrole::cardBorder).value<QColor>();
    const QVariant inkValue = index.data(registerrole::cardInk);
    const QColor ink = inkValue.canConvert<QColor>() ? inkValue.value<QColor>() : look().ink;
    const QString strong = index.data(registerrole::cardStrongPrefix).toString();
    const int line = cardLineHeight(option.font);
    painter->save();
    // A row lower than heightFor() cuts the cards off at the cell's edge instead of letting them
    // paint over the next row.
    painter->setClipRect(option.rect);
    for (qsizetype c = 0; c < cards.size() && c < rects.size(); ++c) {
        const QRect box = rects.at(c);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(border.isValid() ? QPen(border, 1) : QPen(Qt::NoPen));
        painter->setBrush(fill.isValid() ? QBrush(fill) : QBrush(Qt::NoBrush));
        // The half pixel inwards puts the centre of the one pixel pen on pixel centres, so the
        // outline stays sharp and inside the box.
        painter->drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), m_cards.radius, m_cards.radius);
        const QStringList lines = cards.at(c).toStringList();
        const QRect room = box.marginsRemoved(m_cards.inset);
        for (qsizetype i = 0; i < lines.size(); ++i) {
            QFont font = option.font;
            font.setPixelSize(m_cards.pixelSize);
            // The empty prefix is ruled out first because startsWith() is true for an empty
            // string, which would make all the later lines heavier.
            const bool heavier = i > 0 && !strong.isEmpty() && lines.at(i).startsWith(strong);
            font.setWeight(i == 0 ? QFont::Black : heavier ? QFont::DemiBold : QFont::Normal);
            const QFontMetrics metrics(font);
            painter->setFont(font);
            painter->setPen(ink);
            painter->drawText(QRect(room.left(), room.top() + int(i) * line, room.width(), line),
                              Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                              metrics.elidedText(lines.at(i), Qt::ElideRight, room.width()));
        }
    }
    painter->restore();
    // With buttons in the cell the ring belongs to the keyboard's button, drawn by paintButtons();
    // the cell's own ring is for a cell without them.
    if (actions.isEmpty()) {
        paintFocus(painter, option, index);
    }
}

QWidget *RegisterCardsDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                             const QModelIndex &index) const {
    return registerlive::createEditor(this, parent, index);
}

void RegisterCardsDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const {
    registerlive::setEditorData(editor, index);
}

void RegisterCardsDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const {
    registerlive::setModelData(editor, model, index);
}

// The Escape handler is asked first, and the base filter sees the event only if that handler did
// not claim it.
bool RegisterCardsDelegate::eventFilter(QObject *object, QEvent *event) {
    return registerlive::handleEscape(this, object, event) || RegisterActionsDelegate::eventFilter(object, event);
}

// The same rectangle paint() gives to the text lines, so the buttons and cards stay in view under
// the editor.
void RegisterCardsDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                                 const QModelIndex &) const {
    const QRect inner = option.rect.marginsRemoved(look().padding);
    editor->setGeometry(inner.left(), inner.top(), inner.width(), m_cards.head);
}

} // namespace pellorin
