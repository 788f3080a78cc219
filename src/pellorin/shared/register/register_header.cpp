#include "shared/register/register_header.h"

#include "core/theme/metrics.h"
#include "shared/register/register_roles.h"

#include <QPainter>

#include <cmath>

namespace pellorin {

RegisterHeader::RegisterHeader(RegisterHeaderLook look, QWidget *parent)
    : QHeaderView(Qt::Horizontal, parent), m_look(std::move(look)) {
    setSectionResizeMode(QHeaderView::Fixed);
    setHighlightSections(false);
    setSectionsClickable(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setMinimumSectionSize(1);
}

void RegisterHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const {
    painter->save();
    painter->fillRect(rect, m_look.band);
    const QAbstractItemModel *source = model();
    if (!source) {
        painter->restore();
        return;
    }
    const QStringList lines = source->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString().split(u'\n');
    const QVariantList colours = source->headerData(logicalIndex, orientation(), registerrole::lineColours).toList();
    const QVariantList sizes = source->headerData(logicalIndex, orientation(), registerrole::lineSizes).toList();
    const QVariantList weights = source->headerData(logicalIndex, orientation(), registerrole::lineWeights).toList();
    const QVariant aligned = source->headerData(logicalIndex, orientation(), Qt::TextAlignmentRole);
    const Qt::Alignment alignment = aligned.isValid() ? Qt::Alignment(aligned.toInt()) : defaultAlignment();
    QList<QFont> fonts;
    QList<int> heights;
    int total = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QFont font = this->font();
        if (i < sizes.size() && sizes.at(i).toInt() > 0) {
            font.setPixelSize(sizes.at(i).toInt());
        }
        font.setWeight(i < weights.size() ? QFont::Weight(weights.at(i).toInt())
                                          : (i == 0 ? QFont::Bold : QFont::Normal));
        fonts.append(font);
        heights.append(int(std::ceil(QFontMetrics(font).height() * 1.2)));
        total += heights.last();
    }
    const QRect area = rect.marginsRemoved(m_look.padding);
    int top = alignment & Qt::AlignTop ? area.top() : area.top() + (area.height() - total) / 2;
    painter->setClipRect(rect);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        painter->setFont(fonts.at(i));
        painter->setPen(i < colours.size() ? colours.at(i).value<QColor>() : (i == 0 ? m_look.ink : m_look.mutedInk));
        painter->drawText(QRect(area.left(), top, area.width(), heights.at(i)),
                          (alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter | Qt::TextSingleLine, lines.at(i));
        top += heights.at(i);
    }
    painter->restore();
}

RegisterHeaderLook registerHeaderLook(const QWidget *view) {
    RegisterHeaderLook look;
    const QPalette palette = view ? view->palette() : QPalette();
    look.band = palette.color(QPalette::Window);
    look.ink = palette.color(QPalette::WindowText);
    look.mutedInk = palette.color(QPalette::PlaceholderText);
    look.padding = QMargins(space::items, space::tight, space::items, space::tight);
    return look;
}

} // namespace pellorin
