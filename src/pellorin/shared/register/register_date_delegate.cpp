/*
 * Shows a date as one line of text, with a calendar symbol when the register can open the cell.
 * textOf() decides the wording for both paint() and sizeHint(), so the measured and the drawn text
 * match. paint() draws the background, then the symbol, then the text in the width that is left,
 * and the focus ring last.
 */
#include "shared/register/register_date_delegate.h"

#include "core/theme/metrics.h"
#include "shared/kit/material_symbols.h"
#include "shared/register/register_roles.h"

#include <QPainter>

namespace pellorin {

RegisterDateDelegate::RegisterDateDelegate(Look look, Dates dates, QObject *parent)
    : RegisterTextDelegate(std::move(look), parent), m_dates(std::move(dates)) { }

// An invalid QVariant means there is no date field and gives no text, whereas a QVariant holding a
// null QDate is a valid variant and goes on to the empty texts. A model must therefore return
// QDate() rather than QVariant() for a date still to be filled in.
QString RegisterDateDelegate::textOf(const QModelIndex &index) const {
    const QVariant value = index.data(Qt::EditRole);
    if (!value.isValid()) {
        return {};
    }
    const QDate date = value.toDate();
    if (date.isValid()) {
        // Calling an empty std::function throws, so a missing format falls back to ISO, such as
        // 2024-03-09.
        return m_dates.format ? m_dates.format(date) : date.toString(Qt::ISODate);
    }
    const bool opens = index.data(registerrole::opens).toBool();
    return opens && !m_dates.emptyToOpen.isEmpty() ? m_dates.emptyToOpen : m_dates.empty;
}

QSize RegisterDateDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const {
    const QFontMetrics metrics(option.font);
    const int symbol = index.data(registerrole::opens).toBool() ? m_dates.symbolSize + space::tight : 0;
    return QSize(metrics.horizontalAdvance(textOf(index)) + symbol, metrics.height()).grownBy(look().padding);
}

// Without an editor widget the view has nothing to open, even for a cell flagged editable.
QWidget *RegisterDateDelegate::createEditor(QWidget *, const QStyleOptionViewItem &, const QModelIndex &) const {
    return nullptr;
}

void RegisterDateDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const {
    paintBackground(painter, option, index);
    QRect area = option.rect.marginsRemoved(look().padding);
    const bool valid = index.data(Qt::EditRole).toDate().isValid();
    const QVariant foreground = index.data(Qt::ForegroundRole);
    const QColor ink = foreground.canConvert<QColor>() ? foreground.value<QColor>() : look().ink;
    const QColor muted = m_dates.mutedInk.isValid() ? m_dates.mutedInk : ink;
    const QString text = textOf(index);
    // No text also means no symbol, even if the cell is marked as one that opens; the background
    // and the focus ring remain.
    if (text.isEmpty()) {
        paintFocus(painter, option, index);
        return;
    }
    painter->save();
    painter->setClipRect(option.rect);
    if (index.data(registerrole::opens).toBool()) {
        // The pixmap is made for the device's pixel ratio so that it stays sharp on a scaled
        // screen.
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        const QPixmap symbol = materialPixmap(QStringLiteral("calendar_today"), muted, m_dates.symbolSize, ratio);
        const int lineHeight = QFontMetrics(option.font).height();
        if (!symbol.isNull()) {
            // right() is the last column inside the area, hence the + 1: with right() at 99 and a
            // size of 16 the symbol covers 84 to 99. It is centred on the text line, not on the
            // cell's height.
            painter->drawPixmap(area.right() + 1 - m_dates.symbolSize,
                                area.top() + (lineHeight - m_dates.symbolSize) / 2, symbol);
        }
        // The text gives up this room even when the symbol's pixmap is null, so it is elided at
        // the same place either way.
        area.setRight(area.right() - m_dates.symbolSize - space::tight);
    }
    painter->setFont(option.font);
    painter->setPen(valid ? ink : muted);
    const QFontMetrics metrics(option.font);
    painter->drawText(QRect(area.left(), area.top(), area.width(), metrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      metrics.elidedText(text, Qt::ElideRight, area.width()));
    painter->restore();
    paintFocus(painter, option, index);
}

} // namespace pellorin
