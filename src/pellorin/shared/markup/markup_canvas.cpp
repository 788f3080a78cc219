#include "shared/markup/markup_canvas.h"

#include "shared/kit/kit_views.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTabletEvent>

namespace pellorin {

MarkupCanvas::MarkupCanvas(QImage photo, QWidget *parent) : QWidget(parent), m_photo(std::move(photo)) {
    setObjectName(QStringLiteral("desktop-markup-canvas"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(false);
    m_grid = new SketchGridGuide(this);
    m_grid->setObjectName(QStringLiteral("desktop-sketch-grid-guide"));
}

void MarkupCanvas::setTool(QRgb colour, qreal sliderWidth, markup::MarkupMode mode) {
    m_colour = colour;
    m_width = sliderWidth;
    m_mode = mode;
}

void MarkupCanvas::setGridVisible(bool visible) { m_grid->setVisible(visible); }

bool MarkupCanvas::gridVisible() const { return !m_grid->isHidden(); }

void MarkupCanvas::setDrawingEnabled(bool enabled) {
    m_drawingEnabled = enabled;
    if (!enabled) {
        cancelStroke();
    }
}

void MarkupCanvas::beginStroke(QPointF position) {
    if (!m_drawingEnabled) {
        return;
    }
    m_model.start(position, m_colour, m_width, m_mode);
    update();
}

void MarkupCanvas::moveStroke(QPointF position) {
    if (!m_model.active()) {
        return;
    }
    m_model.extend(position);
    update();
}

void MarkupCanvas::endStroke() {
    std::optional<markup::MarkupStroke> stroke = m_model.finish();
    update();
    if (stroke) {
        Q_EMIT strokeEnded(std::move(*stroke));
    }
}

void MarkupCanvas::cancelStroke() {
    if (m_model.active()) {
        m_model.cancelActive();
        update();
    }
}

void MarkupCanvas::commit(markup::MarkupStroke stroke) {
    m_model.commit(std::move(stroke));
    rebuildLayers();
    Q_EMIT changed();
}

void MarkupCanvas::undo() {
    m_model.undo();
    rebuildLayers();
    Q_EMIT changed();
}

void MarkupCanvas::redo() {
    m_model.redo();
    rebuildLayers();
    Q_EMIT changed();
}

void MarkupCanvas::clear() {
    m_model.clear();
    rebuildLayers();
    Q_EMIT changed();
}

QImage MarkupCanvas::exportImage(qreal pixelRatio) const {
    return markup::renderMarkup(m_photo, size(), m_model.strokes(), pixelRatio);
}

QImage MarkupCanvas::blankLayer() const {
    const qreal ratio = devicePixelRatioF();
    QImage layer(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    return layer;
}

void MarkupCanvas::rebuildLayers() {
    if (size().isEmpty()) {
        return;
    }
    m_highlighterLayer = blankLayer();
    m_inkLayer = blankLayer();
    {
        QPainter painter(&m_highlighterLayer);
        markup::paintStrokeLayer(painter, m_model.strokes(), true);
    }
    {
        QPainter painter(&m_inkLayer);
        markup::paintStrokeLayer(painter, m_model.strokes(), false);
    }
    update();
}

void MarkupCanvas::resizeEvent(QResizeEvent *) {
    m_grid->setGeometry(rect());
    m_fittedPhoto = QPixmap();
    if (!m_photo.isNull() && !size().isEmpty()) {
        const QRectF target = markup::fittedImageRect(m_photo.size(), size());
        const qreal ratio = devicePixelRatioF();
        QImage fitted =
            m_photo.scaled((target.size() * ratio).toSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        fitted.setDevicePixelRatio(ratio);
        m_fittedPhoto = QPixmap::fromImage(fitted);
    }
    rebuildLayers();
}

void MarkupCanvas::paintEvent(QPaintEvent *event) {
    QPainter painter(this);
    painter.setClipRect(event->rect());
    painter.fillRect(rect(), Qt::white);
    if (!m_fittedPhoto.isNull()) {
        painter.drawPixmap(markup::fittedImageRect(m_photo.size(), size()).topLeft(), m_fittedPhoto);
    }
    painter.setClipRect(rect() & event->rect());
    const std::optional<markup::MarkupStroke> &active = m_model.active();
    const bool activeHighlighter = active && active->mode == markup::MarkupMode::highlighter;
    painter.drawImage(QPointF(0, 0), m_highlighterLayer);
    if (activeHighlighter) {
        markup::paintStroke(painter, *active);
    }
    painter.drawImage(QPointF(0, 0), m_inkLayer);
    if (active && !activeHighlighter) {
        markup::paintStroke(painter, *active);
    }
}

void MarkupCanvas::mousePressEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton) {
        beginStroke(event->position());
        event->accept();
    }
}

void MarkupCanvas::mouseMoveEvent(QMouseEvent *event) {
    if (event->buttons() & Qt::LeftButton) {
        moveStroke(event->position());
    }
}

void MarkupCanvas::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton) {
        endStroke();
    }
}

void MarkupCanvas::tabletEvent(QTabletEvent *event) {
    switch (event->type()) {
    case QEvent::TabletPress: beginStroke(event->position()); break;
    case QEvent::TabletMove:
        if (event->buttons() != Qt::NoButton) {
            moveStroke(event->position());
        }
        break;
    case QEvent::TabletRelease: endStroke(); break;
    default: return;
    }
    event->accept();
}

void MarkupCanvas::changeEvent(QEvent *event) {
    // A drag whose window lost the pointer (another window, a popup) is dropped, not finished.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow()) {
        cancelStroke();
    }
    QWidget::changeEvent(event);
}

void MarkupCanvas::hideEvent(QHideEvent *) { cancelStroke(); }

} // namespace pellorin
