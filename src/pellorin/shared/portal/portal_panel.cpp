/*
 * Wraps one child in a rounded panel: the layout margins keep the child clear of the border and
 * shadow, and each paint draws the frame into that room.
 */
#include "shared/portal/portal_panel.h"

#include "core/theme/pellorin_theme.h"
#include "shared/portal/portal_panel_frame.h"
#include "shared/portal/portal_theme.h"

#include <QPainter>
#include <QPaintEvent>
#include <QVBoxLayout>

namespace pellorin {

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
    // The shadow's room is added to the caller's padding: 16 on every side becomes 26 left and
    // right, 17 on top (1 for the border) and 32 below.
    layout->setContentsMargins(inner.left() + kPortalPanelShadowSide, inner.top() + 1,
                               inner.right() + kPortalPanelShadowSide, inner.bottom() + kPortalPanelShadowBottom);
    if (child) {
        layout->addWidget(child);
    }
}

void PortalPanel::paintEvent(QPaintEvent *event) {
    // A forced light panel keeps the light shadow in a dark app. The blur sets the ring count,
    // half of it: 7 when dark, 10 when light.
    const bool darkShadow = !m_forceLight && PortalTheme::isDark(this);
    const PortalPanelLook look{darkShadow ? QColor::fromRgba(0x33000000) : QColor::fromRgba(0x0F101828),
                               darkShadow ? 14 : 20, PortalTheme::panelBackground(this, m_forceLight),
                               PortalTheme::divider(this, m_forceLight)};
    QPainter painter(this);
    paintPortalPanelFrameFromPieces(painter, rect(), look, event->rect(), devicePixelRatioF());
}

} // namespace pellorin
