/*
 * Lets the user draw strokes over a photo and paints the result. Mouse, touch and pen input all
 * lead to beginStroke(), moveStroke() and endStroke(), which work on the one active stroke in the
 * model. A finished stroke is handed out through strokeEnded; commit() is what puts a stroke into
 * the model and redraws the two cached layers. Painting combines the scaled photo, those layers,
 * and the pending and active strokes, which are drawn afresh each time.
 */
#include "shared/markup/markup_canvas.h"

#include "core/theme/portal_palette.h"
#include "shared/kit/kit_views.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTabletEvent>
#include <QTouchEvent>

#include <algorithm>

namespace pellorin {

MarkupCanvas::MarkupCanvas(QImage photo, QWidget *parent) : QWidget(parent), m_photo(std::move(photo)) {
    setObjectName(QStringLiteral("desktop-markup-canvas"));
    // Qt then skips clearing the background, so paintEvent() has to fill the exposed area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(false);
    setAttribute(Qt::WA_AcceptTouchEvents);
    // The grid is a child widget above the canvas, so exportImage(), which renders from the photo
    // and the strokes, leaves it out.
    m_grid = new SketchGridGuide(this);
    m_grid->setObjectName(QStringLiteral("desktop-sketch-grid-guide"));
}

// The values are read when a stroke begins: a change during a drag applies from the next stroke
// on.
void MarkupCanvas::setTool(QRgb colour, qreal sliderWidth, markup::MarkupMode mode) {
    m_colour = colour;
    m_width = sliderWidth;
    m_mode = mode;
}

void MarkupCanvas::setGridVisible(bool visible) { m_grid->setVisible(visible); }

// isVisible() would also be false while the canvas itself is not shown; isHidden() tells the
// grid's own setting.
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
    // The old tail is measured before the point is added, because its pixels must be repainted
    // too: a line whose end moves would otherwise leave its former position behind.
    const QRect before = activeTailRect();
    m_model.extend(position);
    // Only the end of the stroke changed: repaint around it, not the whole canvas.
    update(before | activeTailRect());
}

// Bounds the last three points at most: with 10 points it covers indexes 7 to 9, with two it
// starts at 0. An empty rectangle means there is nothing to repaint.
QRect MarkupCanvas::activeTailRect() const {
    const std::optional<markup::MarkupStroke> &active = m_model.active();
    if (!active || active->points.isEmpty()) {
        return {};
    }
    // A smoothed stroke's last piece runs from the midpoint of its last three points to its end; a
    // line or dimension is redrawn whole (two points). The margin holds half the pen, the 14-pixel
    // dimension caps and the antialiased edge.
    const qsizetype from = std::max<qsizetype>(0, active->points.size() - 3);
    qreal left = active->points[from].x();
    qreal right = left;
    qreal top = active->points[from].y();
    qreal bottom = top;
    for (qsizetype index = from + 1; index < active->points.size(); ++index) {
        const QPointF &point = active->points[index];
        left = std::min(left, point.x());
        right = std::max(right, point.x());
        top = std::min(top, point.y());
        bottom = std::max(bottom, point.y());
    }
    // An arrow's open head reaches up to 34 back along the line and 18 to either side of it.
    const qreal margin = active->width / 2 + (active->mode == markup::MarkupMode::arrow ? 40 : 16);
    // Rounds outwards to whole pixels. For a pen width of 6 without an arrow the margin is 3 + 16
    // = 19, so a leftmost point at 10.4 gives -8.6 and the rectangle starts at -9.
    return QRectF(QPointF(left - margin, top - margin), QPointF(right + margin, bottom + margin)).toAlignedRect();
}

void MarkupCanvas::endStroke() {
    std::optional<markup::MarkupStroke> stroke = m_model.finish();
    update();
    // finish() may yield no stroke; the canvas is then repainted, but nothing is announced.
    if (stroke) {
        Q_EMIT strokeEnded(std::move(*stroke));
    }
}

void MarkupCanvas::cancelStroke() {
    // Forgetting the finger makes its later moves and its lift count for nothing, since a new
    // stroke by touch needs a fresh press.
    m_touchId.reset();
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

// The pending stroke is kept beside the model, so it is painted but does not appear in
// exportImage().
void MarkupCanvas::setPending(std::optional<markup::MarkupStroke> stroke) {
    m_pending = std::move(stroke);
    update();
}

void MarkupCanvas::setTracing(markup::MarkupTracing tracing) { m_model.setTracing(tracing); }

void MarkupCanvas::undo() {
    // A finger still down is let go, as in redo() and clear(), so it cannot go on drawing into the
    // changed state.
    m_touchId.reset();
    m_model.undo();
    rebuildLayers();
    Q_EMIT changed();
}

void MarkupCanvas::redo() {
    m_touchId.reset();
    m_model.redo();
    rebuildLayers();
    Q_EMIT changed();
}

void MarkupCanvas::clear() {
    m_touchId.reset();
    m_model.clear();
    rebuildLayers();
    Q_EMIT changed();
}

QImage MarkupCanvas::exportImage(qreal pixelRatio) const {
    return markup::renderMarkup(m_photo, size(), m_model.strokes(), pixelRatio);
}

// Sized in device pixels but painted in widget coordinates: a canvas of 800 x 600 at ratio 2 gets
// an image of 1600 x 1200. The fill is needed because a new QImage holds undefined pixels.
QImage MarkupCanvas::blankLayer() const {
    const qreal ratio = devicePixelRatioF();
    QImage layer(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    return layer;
}

void MarkupCanvas::rebuildLayers() {
    // A painter cannot work on an image without size. resizeEvent() calls this again once there is
    // one.
    if (size().isEmpty()) {
        return;
    }
    // Highlighter and ink are kept apart so that paintEvent() can put the loose highlighter
    // strokes between them, under the finished ink.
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
    // Cleared first, so a canvas without area or photo keeps no pixmap of the former size. Scaling
    // here once spares each repaint the smooth scaling.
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
    painter.fillRect(rect(), QColor::fromRgba(overlaypalette::imageBackdrop));
    if (!m_fittedPhoto.isNull()) {
        painter.drawPixmap(markup::fittedImageRect(m_photo.size(), size()).topLeft(), m_fittedPhoto);
    }
    painter.setClipRect(rect() & event->rect());
    // The finished strokes (cached), then the pending one, then the one under the pointer; each
    // highlighter under every line.
    QList<markup::MarkupStroke> loose;
    if (m_pending) {
        loose.append(*m_pending);
    }
    if (const std::optional<markup::MarkupStroke> &active = m_model.active()) {
        loose.append(*active);
    }
    painter.drawImage(QPointF(0, 0), m_highlighterLayer);
    markup::paintStrokeLayer(painter, loose, true);
    painter.drawImage(QPointF(0, 0), m_inkLayer);
    markup::paintStrokeLayer(painter, loose, false);
}

bool MarkupCanvas::event(QEvent *event) {
    switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    // Returning true claims the touch sequence; if its begin were refused, Qt would not deliver
    // the updates and the end.
    case QEvent::TouchCancel: touch(static_cast<QTouchEvent *>(event)); return true;
    default: return QWidget::event(event);
    }
}

void MarkupCanvas::touch(QTouchEvent *event) {
    // The first finger draws; every other finger is ignored, also when it lifts.
    event->accept();
    if (event->type() == QEvent::TouchCancel) {
        if (m_touchId) {
            m_touchId.reset();
            cancelStroke();
        }
        return;
    }
    for (const QEventPoint &point : event->points()) {
        if (!m_touchId) {
            // The finger is claimed only if a stroke can start, so not during a mouse or pen
            // stroke or with drawing off. When the drawing finger lifts, a second one still down
            // does not take over: its state is not Pressed, so it has to lift and press again.
            if (point.state() == QEventPoint::Pressed && !m_model.active() && m_drawingEnabled) {
                m_touchId = point.id();
                beginStroke(point.position());
            }
            continue;
        }
        if (point.id() != *m_touchId) {
            continue;
        }
        if (point.state() == QEventPoint::Updated) {
            moveStroke(point.position());
        } else if (point.state() == QEventPoint::Released) {
            m_touchId.reset();
            endStroke();
        }
    }
}

void MarkupCanvas::mousePressEvent(QMouseEvent *event) {
    // While a finger or another device draws, the mouse is kept from starting a second stroke over
    // the active one.
    if (event->button() == Qt::LeftButton && !m_touchId && !m_model.active()) {
        beginStroke(event->position());
        event->accept();
    }
}

void MarkupCanvas::mouseMoveEvent(QMouseEvent *event) {
    if ((event->buttons() & Qt::LeftButton) && !m_touchId) {
        moveStroke(event->position());
    }
}

void MarkupCanvas::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton && !m_touchId) {
        endStroke();
    }
}

void MarkupCanvas::tabletEvent(QTabletEvent *event) {
    switch (event->type()) {
    case QEvent::TabletPress:
        if (!m_touchId && !m_model.active()) {
            beginStroke(event->position());
        }
        break;
    case QEvent::TabletMove:
        // A pen hovering above the surface also sends moves, with no button down.
        if (event->buttons() != Qt::NoButton) {
            moveStroke(event->position());
        }
        break;
    case QEvent::TabletRelease: endStroke(); break;
    default: return;
    }
    // Qt turns an unaccepted pen event into a mouse event, which would feed the same movement in
    // again.
    event->accept();
}

void MarkupCanvas::changeEvent(QEvent *event) {
    // A drag whose window lost the pointer (another window, a popup) is dropped, not finished.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow()) {
        cancelStroke();
    }
    QWidget::changeEvent(event);
}

// A hidden canvas may not get the release that would end the drag. Finished and pending strokes
// stay.
void MarkupCanvas::hideEvent(QHideEvent *) { cancelStroke(); }

} // namespace pellorin
