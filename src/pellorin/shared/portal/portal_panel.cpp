#include "shared/portal/portal_panel.h"

#include "core/theme/pellorin_theme.h"
#include "shared/portal/portal_theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QVBoxLayout>

namespace pellorin {

namespace {
// Room around the panel for its shadow.
constexpr int kShadowSide = 10;
constexpr int kShadowBottom = 16;
} // namespace

PortalPanel::PortalPanel(QWidget *child, std::optional<QMargins> padding, bool forceLight, QWidget *parent)
    : QWidget(parent), m_child(child), m_forceLight(forceLight) {
    // A light panel is light inside too: its texts, pills and controls take the light look's
    // colours, never the dark app's white text on the panel's white.
    if (forceLight) {
        PellorinTheme::applyTo(this, PellorinTheme::light());
        setStyleRole(this, "surface", QStringLiteral("lightPanel"));
    }
    auto *layout = new QVBoxLayout(this);
    const QMargins inner = padding.value_or(QMargins());
    layout->setContentsMargins(inner.left() + kShadowSide, inner.top() + 1, inner.right() + kShadowSide,
                               inner.bottom() + kShadowBottom);
    if (child) {
        layout->addWidget(child);
    }
}

void PortalPanel::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF panel = QRectF(rect()).adjusted(kShadowSide - 0.5, 0.5, -kShadowSide + 0.5, -kShadowBottom + 0.5);
    const bool darkShadow = !m_forceLight && PortalTheme::isDark(this);
    const QColor shadow = darkShadow ? QColor::fromRgba(0x33000000) : QColor::fromRgba(0x0F101828);
    const int blur = darkShadow ? 14 : 20;
    // A soft shadow offset 6 downwards, drawn as fading rings. The opaque body covers the rings'
    // middle, so only the band around it is filled: a tall panel would otherwise blend every ring
    // over its whole face on each paint. The cross kept out lies wholly inside the rounded body.
    const QColor background = PortalTheme::panelBackground(this, m_forceLight);
    if (background.alpha() == 255) {
        const QRect inner = panel.toRect();
        QRegion band(rect());
        band -= QRect(inner.left() + 2, inner.top() + 15, inner.width() - 4, inner.height() - 30);
        band -= QRect(inner.left() + 15, inner.top() + 2, inner.width() - 30, inner.height() - 4);
        painter.setClipRegion(band);
    }
    const int rings = blur / 2;
    for (int i = rings; i >= 1; --i) {
        QColor ring = shadow;
        ring.setAlphaF(shadow.alphaF() * (1.0 - double(i) / (rings + 1)) / 2.5);
        QPainterPath path;
        const double spread = i * 0.7;
        path.addRoundedRect(panel.translated(0, 6).adjusted(-spread, -spread, spread, spread), 14 + spread,
                            14 + spread);
        painter.fillPath(path, ring);
    }
    painter.setClipping(false);
    QPainterPath body;
    body.addRoundedRect(panel, 14, 14);
    painter.fillPath(body, background);
    painter.setPen(QPen(PortalTheme::divider(this, m_forceLight), 1));
    painter.drawPath(body);
}

} // namespace pellorin
