/*
 * Paints a widget's shadow from a stored pixmap and renders it again only when that pixmap no
 * longer fits. An empty m_copy means "render at the next paint": signals, events and source
 * changes merely clear it through forget(), and draw() fills it.
 */
#include "shared/kit/cached_drop_shadow.h"

#include <QEvent>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QPaintDevice>
#include <QPainter>
#include <QWidget>

namespace pellorin {

namespace {

// `source` (the widget, padded to the shadow's reach) with the shadow Qt's own effect draws under
// it: the same effect, run once over a copy of the widget instead of over the widget on every paint.
QPixmap withShadow(const QPixmap &source, const QGraphicsDropShadowEffect &like) {
    QGraphicsScene scene;
    QGraphicsPixmapItem *item = scene.addPixmap(source);
    // Qt's plain effect, not the caching one, so rendering here does not come back into draw().
    // The item owns it and the scene owns the item, so both go when the scene does.
    auto *shadow = new QGraphicsDropShadowEffect;
    shadow->setBlurRadius(like.blurRadius());
    shadow->setOffset(like.offset());
    shadow->setColor(like.color());
    item->setGraphicsEffect(shadow);
    QPixmap drawn(source.size());
    drawn.setDevicePixelRatio(source.devicePixelRatio());
    drawn.fill(Qt::transparent);
    QPainter painter(&drawn);
    const QRectF area(QPointF(0, 0), source.deviceIndependentSize());
    // The same area as target and source keeps the scale at 1:1. At a pixel ratio of 2, a pixmap
    // of 400 by 200 has an area of 200 by 100.
    scene.render(&painter, area, area);
    return drawn;
}

} // namespace

CachedDropShadowEffect::CachedDropShadowEffect(QWidget *source) : QGraphicsDropShadowEffect(source) {
    source->installEventFilter(this);
    connect(this, &QGraphicsDropShadowEffect::colorChanged, this, &CachedDropShadowEffect::forget);
    connect(this, &QGraphicsDropShadowEffect::blurRadiusChanged, this, &CachedDropShadowEffect::forget);
    connect(this, &QGraphicsDropShadowEffect::offsetChanged, this, &CachedDropShadowEffect::forget);
}

void CachedDropShadowEffect::sourceLookChanged() {
    // forget() schedules no paint by itself, hence the update() after it.
    forget();
    update();
}

void CachedDropShadowEffect::forget() { m_copy = QPixmap(); }

void CachedDropShadowEffect::draw(QPainter *painter) {
    const QRect sourceRect = sourceBoundingRect(Qt::LogicalCoordinates).toAlignedRect();
    const qreal pixelRatio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    if (m_copy.isNull() || sourceRect != m_sourceRect || pixelRatio != m_pixelRatio) {
        QPoint origin;
        const QPixmap source = sourcePixmap(Qt::LogicalCoordinates, &origin, PadToEffectiveBoundingRect);
        if (source.isNull()) {
            // Nothing is recorded here, so the next paint tries again.
            return;
        }
        m_copy = withShadow(source, *this);
        m_origin = origin;
        m_sourceRect = sourceRect;
        m_pixelRatio = pixelRatio;
        ++m_drawn;
    }
    painter->drawPixmap(m_origin, m_copy);
}

void CachedDropShadowEffect::sourceChanged(ChangeFlags flags) {
    QGraphicsDropShadowEffect::sourceChanged(flags);
    forget();
}

bool CachedDropShadowEffect::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
    case QEvent::FontChange:
    case QEvent::EnabledChange:
    case QEvent::LayoutDirectionChange:
    case QEvent::ScreenChangeInternal: forget(); break;
    default: break;
    }
    // The events are only observed; the widget still receives them.
    return QGraphicsDropShadowEffect::eventFilter(watched, event);
}

} // namespace pellorin
