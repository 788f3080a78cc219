/*
 * Decodes logo bytes into a pixmap and paints it centred in a rounded box, or paints a short text
 * when there is no pixmap. setLogo decodes once and asks for a repaint; paintEvent then works from
 * the kept pixmap alone.
 */
#include "features/settings/presentation/logo_preview.h"

#include "shared/portal/portal_theme.h"

#include <QPainter>
#include <QPainterPath>

namespace pellorin::settings {

LogoPreview::LogoPreview(QWidget *parent) : QWidget(parent) {
    setFixedSize(220, 128);
    setAccessibleName(QStringLiteral("Company logo"));
}

void LogoPreview::setLogo(const std::optional<QByteArray> &bytes) {
    // Cleared first, so missing, empty or undecodable bytes all end as a null pixmap and not as
    // the previous logo.
    m_pixmap = QPixmap();
    if (bytes && !bytes->isEmpty()) {
        m_pixmap.loadFromData(*bytes);
    }
    update();
}

void LogoPreview::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on each side, so the one-pixel outline is not cut off at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath outline;
    outline.addRoundedRect(box, 12, 12);
    painter.fillPath(outline, PortalTheme::softSurface(this));
    painter.setPen(PortalTheme::divider(this));
    painter.drawPath(outline);
    if (m_pixmap.isNull()) {
        painter.setPen(PortalTheme::bodyText(this));
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("No company logo saved"));
        return;
    }
    const QRect inner = rect().adjusted(12, 12, -12, -12);
    // The inner area is 196 by 104. A 400 by 100 logo becomes 196 by 49 and is drawn at x 12, y 12
    // + 55 / 2 = 39. Smaller logos are enlarged in the same way.
    const QSize fitted = m_pixmap.size().scaled(inner.size(), Qt::KeepAspectRatio);
    const QRect target(inner.x() + (inner.width() - fitted.width()) / 2,
                       inner.y() + (inner.height() - fitted.height()) / 2, fitted.width(), fitted.height());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(target, m_pixmap);
}

} // namespace pellorin::settings
