/*
 * Draws a register cell that holds text and a set of small buttons described by the actions the
 * model returns for the row. `paint` lays out the button rectangles first, gives the text what
 * room is left, then draws the buttons in those same rectangles. Each action is a map whose keys
 * choose its label or symbol, colour, badge and enabled state. The keyboard ring depends on the
 * owning RegisterView, which knows which button has the focus.
 */
#include "shared/register/register_actions_delegate.h"

#include "core/theme/metrics.h"
#include "shared/kit/material_symbols.h"
#include "shared/register/register_roles.h"
#include "shared/register/register_view.h"

#include <QPainter>

namespace pellorin {

RegisterActionsDelegate::RegisterActionsDelegate(Look look, Buttons buttons, QObject *parent)
    : RegisterTextDelegate(std::move(look), parent), m_buttons(std::move(buttons)) { }

// Returns one rectangle per action in the actions' order, so `first()` is the leftmost button or,
// when stacked, the topmost. `paint` relies on this to find where the text must end. A count of
// zero gives an empty list.
QList<QRect> RegisterActionsDelegate::buttonRects(const QRect &cell, int count) const {
    QList<QRect> rects;
    const QRect inner = cell.marginsRemoved(look().padding);
    if (m_buttons.placement == Placement::trailing) {
        const int top = cell.top() + (cell.height() - m_buttons.size) / 2;
        // `QRect::right()` is the last pixel inside, so 1 is added to get the edge. With
        // `inner.right()` at 199 and a size of 32, the last button starts at 168 and covers 168 to
        // 199.
        int right = inner.right() + 1;
        // Works back from the last action so that the group ends flush with the padding; `prepend`
        // restores the order.
        for (int i = count - 1; i >= 0; --i) {
            rects.prepend(QRect(right - m_buttons.size, top, m_buttons.size, m_buttons.size));
            right -= m_buttons.size + space::tight;
        }
        return rects;
    }
    // Stacked buttons fill the inner width and are built up from the bottom edge in the same
    // backward way.
    int bottom = inner.bottom() + 1;
    for (int i = count - 1; i >= 0; --i) {
        rects.prepend(QRect(inner.left(), bottom - m_buttons.size, inner.width(), m_buttons.size));
        bottom -= m_buttons.size + space::tight;
    }
    return rects;
}

void RegisterActionsDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const {
    paintBackground(painter, option, index);
    const QVariantList actions = index.data(registerrole::actions).toList();
    const QList<QRect> rects = buttonRects(option.rect, int(actions.size()));
    QRect text = option.rect.marginsRemoved(look().padding);
    // Without actions the text keeps the whole padded cell.
    if (!rects.isEmpty()) {
        if (m_buttons.placement == Placement::trailing) {
            text.setRight(rects.first().left() - space::related);
        } else {
            text.setBottom(rects.first().top() - space::tight);
        }
    }
    paintLines(painter, option, index, text);
    paintButtons(painter, option, index, rects);
    // The ring goes round the button the keyboard is on, not the whole cell.
    if (actions.isEmpty()) {
        paintFocus(painter, option, index);
    }
}

void RegisterActionsDelegate::paintButtons(QPainter *painter, const QStyleOptionViewItem &option,
                                           const QModelIndex &index, const QList<QRect> &rects) const {
    const QVariantList actions = index.data(registerrole::actions).toList();
    const auto *view = RegisterView::ownerOf(option.widget);
    const bool focused = RegisterView::hasKeyboardFocus(option, index);
    // -1 matches no button. Under a widget with no RegisterView the ring falls on the first
    // button.
    const int focusedAction = focused ? (view ? view->focusedAction() : 0) : -1;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    for (qsizetype i = 0; i < actions.size() && i < rects.size(); ++i) {
        const QVariantMap action = actions.at(i).toMap();
        const QRect button = rects.at(i);
        // An action that does not say is enabled.
        const bool enabled = action.value(QStringLiteral("enabled"), true).toBool();
        const QVariant colour = action.value(QStringLiteral("colour"));
        // The danger tone wins over an action's own colour, which wins over the delegate's usual
        // ink.
        QColor ink = action.value(QStringLiteral("tone")).toString() == QLatin1String("danger") ? m_buttons.danger
                     : colour.canConvert<QColor>()                                              ? colour.value<QColor>()
                                                                                                : m_buttons.ink;
        // A valid muted colour replaces even the danger one; without it the chosen ink is kept and
        // only faded.
        if (!enabled && m_buttons.muted.isValid()) {
            ink = m_buttons.muted;
        } else if (!enabled) {
            ink.setAlphaF(0.38); // the greyed look of a disabled control
        }
        const QString label = action.value(QStringLiteral("text")).toString();
        if (!label.isEmpty()) {
            painter->setPen(m_buttons.border);
            painter->setBrush(Qt::NoBrush);
            // The half-pixel inset centres a one-pixel line on whole pixels, so antialiasing does
            // not blur it.
            painter->drawRoundedRect(QRectF(button).adjusted(0.5, 0.5, -0.5, -0.5), radius::control * 3 / 4,
                                     radius::control * 3 / 4);
            QFont font = option.font;
            font.setPixelSize(m_buttons.labelPixelSize);
            font.setWeight(QFont::DemiBold);
            painter->setFont(font);
            painter->setPen(ink);
            const QFontMetrics metrics(font);
            const QRect room = button.adjusted(space::related, 0, -space::related, 0);
            painter->drawText(room, Qt::AlignCenter | Qt::TextSingleLine,
                              metrics.elidedText(label, Qt::ElideRight, room.width()));
        } else {
            // Five eighths of the button in whole pixels: 32 gives 20 and 28 gives 17. The
            // screen's pixel ratio is passed along so that the symbol stays sharp on dense
            // displays.
            const int glyph = m_buttons.size * 5 / 8;
            const QPixmap symbol = materialPixmap(action.value(QStringLiteral("symbol")).toString(), ink, glyph, ratio);
            painter->drawPixmap(button.center().x() - glyph / 2, button.center().y() - glyph / 2, symbol);
        }
        const QString badge = action.value(QStringLiteral("badge")).toString();
        if (!badge.isEmpty()) {
            // A small pill on the button's top trailing corner, in the button's colour.
            QFont font = option.font;
            // Two pixels below the label's size but never under 8: a label of 12 gives 10, one of
            // 9 gives 8.
            font.setPixelSize(std::max(8, m_buttons.labelPixelSize - 2));
            font.setWeight(QFont::Bold);
            const QFontMetrics metrics(font);
            const int height = metrics.height();
            // Never narrower than it is high, so a single digit sits in a circle and longer text
            // stretches it into a pill.
            const int width = std::max(height, metrics.horizontalAdvance(badge) + space::related);
            const QRect pill(button.right() + 1 - width, button.top(), width, height);
            painter->setPen(Qt::NoPen);
            painter->setBrush(ink);
            painter->drawRoundedRect(pill, height / 2.0, height / 2.0);
            painter->setFont(font);
            painter->setPen(Qt::white);
            painter->drawText(pill, Qt::AlignCenter | Qt::TextSingleLine, badge);
        }
        // Drawn after the label and badge so that neither covers it, and set one pixel outside the
        // button to stay clear of its border.
        if (i == focusedAction) {
            painter->setPen(QPen(look().focusRing, 2));
            painter->setBrush(Qt::NoBrush);
            painter->drawRoundedRect(QRectF(button).adjusted(-1, -1, 1, 1), radius::control * 3 / 4,
                                     radius::control * 3 / 4);
        }
    }
    // Gives back the pen, brush, font and antialiasing the painter came with, as the view goes on
    // to use it for other cells.
    painter->restore();
}

} // namespace pellorin
