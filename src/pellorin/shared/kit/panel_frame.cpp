/*
 * Paints a rounded panel from a stored look; replacing the look schedules a repaint.
 */
#include "shared/kit/panel_frame.h"

#include <QPainter>

namespace pellorin {

PanelFrame::PanelFrame(PanelLook look, QWidget *parent) : QFrame(parent), m_look(std::move(look)) { }

void PanelFrame::setDecoration(PanelLook look) {
    m_look = std::move(look);
    update();
}

void PanelFrame::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(m_look.border, 1));
    painter.setBrush(m_look.fill);
    // The half-pixel inset centres the 1-wide border on whole pixels, keeping it crisp and
    // unclipped.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_look.radius, m_look.radius);
}

} // namespace pellorin
