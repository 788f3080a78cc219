/*
 * Stretches a picture over a fixed-size button and marks keyboard focus with a ring; a picture set
 * later only triggers a repaint.
 */
#include "shared/kit/picture_button.h"

#include <QPainter>

namespace pellorin {

PictureButton::PictureButton(const QPixmap &picture, QSize size, QWidget *parent)
    : QAbstractButton(parent), m_picture(picture), m_size(size) {
    setFixedSize(size);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void PictureButton::setPicture(const QPixmap &picture) {
    m_picture = picture;
    update();
}

void PictureButton::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(rect(), m_picture);
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        // The pen is 2 wide and centred on its line, so an inset of 1 keeps the ring inside the
        // button.
        painter.drawRect(rect().adjusted(1, 1, -1, -1));
    }
}

} // namespace pellorin
