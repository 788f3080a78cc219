#include "shared/register/register_actions_delegate.h"

#include "core/theme/metrics.h"
#include "shared/kit/material_symbols.h"
#include "shared/register/register_roles.h"
#include "shared/register/register_view.h"

#include <QPainter>

namespace pellorin {

RegisterActionsDelegate::RegisterActionsDelegate(Look look, Buttons buttons, QObject *parent)
    : RegisterTextDelegate(std::move(look), parent), m_buttons(std::move(buttons)) { }

QList<QRect> RegisterActionsDelegate::buttonRects(const QRect &cell, int count) const {
    QList<QRect> rects;
    const QRect inner = cell.marginsRemoved(look().padding);
    if (m_buttons.placement == Placement::trailing) {
        const int top = cell.top() + (cell.height() - m_buttons.size) / 2;
        int right = inner.right() + 1;
        for (int i = count - 1; i >= 0; --i) {
            rects.prepend(QRect(right - m_buttons.size, top, m_buttons.size, m_buttons.size));
            right -= m_buttons.size + space::tight;
        }
        return rects;
    }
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
    if (!rects.isEmpty()) {
        if (m_buttons.placement == Placement::trailing) {
            text.setRight(rects.first().left() - space::related);
        } else {
            text.setBottom(rects.first().top() - space::tight);
        }
    }
    paintLines(painter, option, index, text);
    const auto *view = qobject_cast<const RegisterView *>(option.widget);
    const bool focused = RegisterView::hasKeyboardFocus(option, index);
    const int focusedAction = focused ? (view ? view->focusedAction() : 0) : -1;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    for (qsizetype i = 0; i < actions.size(); ++i) {
        const QVariantMap action = actions.at(i).toMap();
        const QRect button = rects.at(i);
        const QColor ink = action.value(QStringLiteral("tone")).toString() == QLatin1String("danger") ? m_buttons.danger
                                                                                                      : m_buttons.ink;
        const QString label = action.value(QStringLiteral("text")).toString();
        if (!label.isEmpty()) {
            painter->setPen(m_buttons.border);
            painter->setBrush(Qt::NoBrush);
            painter->drawRoundedRect(QRectF(button).adjusted(0.5, 0.5, -0.5, -0.5), radius::control * 3 / 4,
                                     radius::control * 3 / 4);
            QFont font = option.font;
            font.setPixelSize(m_buttons.labelPixelSize);
            font.setWeight(QFont::DemiBold);
            painter->setFont(font);
            painter->setPen(ink);
            painter->drawText(button, Qt::AlignCenter | Qt::TextSingleLine, label);
        } else {
            const int glyph = m_buttons.size * 5 / 8;
            const QPixmap symbol = materialPixmap(action.value(QStringLiteral("symbol")).toString(), ink, glyph, ratio);
            painter->drawPixmap(button.center().x() - glyph / 2, button.center().y() - glyph / 2, symbol);
        }
        if (i == focusedAction) {
            painter->setPen(QPen(look().focusRing, 2));
            painter->setBrush(Qt::NoBrush);
            painter->drawRoundedRect(QRectF(button).adjusted(-1, -1, 1, 1), radius::control * 3 / 4,
                                     radius::control * 3 / 4);
        }
    }
    painter->restore();
    // The ring goes round the button the keyboard is on, not the whole cell.
    if (actions.isEmpty()) {
        paintFocus(painter, option, index);
    }
}

} // namespace pellorin
