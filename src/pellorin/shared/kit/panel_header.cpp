/*
 * Draws a symbol on a rounded tile and puts such a tile beside a title and subtitle. A tile gets
 * its colours either from a theme tone, looked up at each paint, or from a fixed hue; whether the
 * hue is set decides which.
 */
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

// Glyph and rounding follow the size here: the default of 40 gives a glyph of 22 and a rounding of
// 11.
IconTile::IconTile(const QString &symbol, const QString &tone, int size, QWidget *parent)
    : QWidget(parent), m_symbol(symbol), m_tone(tone), m_size(size), m_glyph(qRound(size * 0.55)),
      m_rounding(qRound(size * 0.28)) {
    setFixedSize(size, size);
    setAccessibleName(symbol);
}

IconTile::IconTile(const QString &symbol, const QColor &hue, int size, int glyph, int rounding, QWidget *parent)
    : QWidget(parent), m_symbol(symbol), m_hue(hue), m_size(size), m_glyph(glyph), m_rounding(rounding) {
    setFixedSize(size, size);
    setAccessibleName(symbol);
}

void IconTile::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill;
    QColor ink;
    if (m_hue) {
        fill = *m_hue;
        // Scales the hue's own alpha, so a half-transparent hue gets a fill at 9 %.
        fill.setAlphaF(m_hue->alphaF() * 0.18);
        ink = *m_hue;
    } else {
        const PellorinTheme::Tone tone = PellorinTheme::of(this).tone(m_tone);
        fill = tone.fill;
        ink = tone.ink;
    }
    QPainterPath tile;
    tile.addRoundedRect(QRectF(0, 0, m_size, m_size), m_rounding, m_rounding);
    painter.fillPath(tile, fill);
    const QPixmap icon = materialPixmap(m_symbol, ink, m_glyph, devicePixelRatioF());
    if (!icon.isNull()) {
        // The tone tile drops the half pixel and the hue tile keeps it: a glyph of 22 in a tile of
        // 41 starts at 9 or at 9.5.
        const double inset = m_hue ? (m_size - m_glyph) / 2.0 : double((m_size - m_glyph) / 2);
        painter.drawPixmap(QPointF(inset, inset), icon);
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
    // A hidden label takes no room in the layout, so the title stands alone.
    m_subtitle->setVisible(!subtitle.isEmpty());
    layout->addLayout(texts, 1);
}

} // namespace pellorin
