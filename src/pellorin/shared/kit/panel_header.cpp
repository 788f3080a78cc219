#include "shared/kit/panel_header.h"

#include "core/theme/pellorin_theme.h"
#include "shared/kit/material_symbols.h"
#include "shared/kit/text_labels.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include "core/theme/metrics.h"

namespace pellorin {

IconTile::IconTile(const QString &symbol, const QString &tone, int size, QWidget *parent)
    : QWidget(parent), m_symbol(symbol), m_tone(tone), m_size(size) {
    setFixedSize(size, size);
    setAccessibleName(symbol);
}

void IconTile::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const PellorinTheme::Tone tone = PellorinTheme::of(this).tone(m_tone);
    QPainterPath tile;
    tile.addRoundedRect(QRectF(rect()), m_size * 0.28, m_size * 0.28);
    painter.fillPath(tile, tone.fill);
    const int glyph = qRound(m_size * 0.55);
    const QPixmap icon = materialPixmap(m_symbol, tone.ink, glyph, devicePixelRatioF());
    if (!icon.isNull()) {
        painter.drawPixmap(QPoint((m_size - glyph) / 2, (m_size - glyph) / 2), icon);
    }
}

PanelHeader::PanelHeader(const QString &symbol, const QString &title, const QString &subtitle, QWidget *parent)
    : QWidget(parent), m_title(headingLabel(title)), m_subtitle(roleLabel(subtitle, QStringLiteral("muted"))) {
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(insets::flush);
    layout->setSpacing(space::items);
    layout->addWidget(new IconTile(symbol), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(space::hairline);
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    m_subtitle->setVisible(!subtitle.isEmpty());
    layout->addLayout(texts, 1);
}

} // namespace pellorin
