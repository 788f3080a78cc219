/*
 * Keeps markup strokes from the first press to the finished drawing and paints them, on a widget
 * or into an exported image. A drag runs through start(), extend() and finish(), which hands the
 * stroke back to the caller; it joins the drawing only through commit(), after which undo() and
 * redo() move it between two stacks. Painting goes through paintStroke() for each stroke, so
 * renderMarkup() draws strokes just as a caller of the paint functions does. Points and widths
 * stay in canvas pixels, and renderMarkup() scales them through the painter.
 */
#include "shared/markup/markup_engine.h"

#include "core/theme/contrast.h"
#include "core/theme/portal_palette.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImageWriter>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace pellorin::markup {

void MarkupModel::start(QPointF position, QRgb colour, qreal sliderWidth, MarkupMode mode) {
    MarkupStroke stroke;
    stroke.points = {position};
    stroke.colour = colour;
    // The factor is applied once, here, so the stored width is the painted one: a slider at 5
    // stores 20 for a highlighter. strokePen() must not apply it again.
    stroke.width = mode == MarkupMode::highlighter ? sliderWidth * highlighterWidthFactor : sliderWidth;
    stroke.mode = mode;
    // Copied when the stroke starts, so a later setTracing() doesn't change how this stroke looks,
    // though its spacing does apply to the next point.
    stroke.smoothed = m_tracing.smoothed;
    m_active = stroke;
}

void MarkupModel::extend(QPointF position) {
    if (!m_active) {
        return;
    }
    QList<QPointF> &points = m_active->points;
    const bool traced = m_active->mode == MarkupMode::freehand || m_active->mode == MarkupMode::highlighter;
    if (traced) {
        // The distance runs from the last stored point, not the last pointer position, so slow
        // movement adds up until a point is kept. With a spacing of 4 and (0, 0) stored, (2, 2) at
        // about 2.8 is dropped and (3, 3) at about 4.2 is kept.
        if (m_tracing.minimumSpacing > 0 && !points.isEmpty()) {
            const QPointF step = position - points.last();
            if (std::hypot(step.x(), step.y()) < m_tracing.minimumSpacing) {
                return;
            }
        }
        points.append(position);
    } else if (points.size() < 2) {
        points.append(position);
    } else {
        points[1] = position;
    }
}

std::optional<MarkupStroke> MarkupModel::finish() {
    // Emptied before the length check, so a press without movement, which leaves one point,
    // doesn't linger as the active stroke.
    std::optional<MarkupStroke> stroke = std::exchange(m_active, std::nullopt);
    if (!stroke || stroke->points.size() < 2) {
        return std::nullopt;
    }
    return stroke;
}

void MarkupModel::commit(MarkupStroke stroke) {
    m_strokes.append(std::move(stroke));
    m_redo.clear();
}

void MarkupModel::undo() {
    // A stroke still being dragged is discarded, and the last committed stroke is undone in the
    // same call.
    m_active.reset();
    if (!m_strokes.isEmpty()) {
        m_redo.append(m_strokes.takeLast());
    }
}

void MarkupModel::redo() {
    m_active.reset();
    if (!m_redo.isEmpty()) {
        m_strokes.append(m_redo.takeLast());
    }
}

void MarkupModel::clear() {
    m_active.reset();
    m_strokes.clear();
    m_redo.clear();
}

QPainterPath smoothedStrokePath(const QList<QPointF> &points) {
    QPainterPath path;
    if (points.isEmpty()) {
        return path;
    }
    path.moveTo(points.first());
    // The first control point is the start itself, so the path leaves it in a straight line. For
    // (0, 0), (10, 0), (10, 10) the curves end at (5, 0) and (10, 5), the second one bending round
    // (10, 0), and the closing line reaches (10, 10).
    for (qsizetype j = 1; j < points.size(); ++j) {
        const QPointF previous = points[j - 1];
        path.quadTo(previous, (previous + points[j]) / 2);
    }
    path.lineTo(points.last());
    return path;
}

QPen strokePen(const MarkupStroke &stroke) {
    QColor colour = QColor::fromRgba(stroke.colour);
    if (stroke.mode == MarkupMode::highlighter) {
        // Replaces any alpha in the stored colour instead of multiplying it.
        colour.setAlphaF(highlighterOpacity);
    }
    return QPen(colour, stroke.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void paintStroke(QPainter &painter, const MarkupStroke &stroke) {
    if (stroke.points.size() < 2) {
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QPen pen = strokePen(stroke);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const QPointF a = stroke.points.first();
    const QPointF b = stroke.points.last();
    switch (stroke.mode) {
    case MarkupMode::freehand:
    case MarkupMode::highlighter:
        // The stroke is drawn as one path, so a highlighter that crosses itself doesn't darken
        // there, while two separate highlighter strokes do where they overlap.
        painter.drawPath(smoothedStrokePath(stroke.smoothed ? smoothedMarkupPoints(stroke.points) : stroke.points));
        break;
    case MarkupMode::line: painter.drawLine(a, b); break;
    case MarkupMode::arrow:
        painter.drawLine(a, b);
        drawArrowHead(painter, a, b, pen);
        break;
    case MarkupMode::dimension:
        painter.drawLine(a, b);
        drawDimensionCaps(painter, a, b, pen);
        if (stroke.label && !stroke.label->trimmed().isEmpty()) {
            QColor solid = QColor::fromRgba(stroke.colour);
            // Made opaque so the dimension line, already drawn, doesn't show through behind the
            // text.
            solid.setAlpha(255);
            drawDimensionLabel(painter, a, b, *stroke.label, solid);
        }
        break;
    }
    painter.restore();
}

void paintStrokeLayer(QPainter &painter, const QList<MarkupStroke> &strokes, bool highlighters) {
    for (const MarkupStroke &stroke : strokes) {
        if ((stroke.mode == MarkupMode::highlighter) == highlighters) {
            paintStroke(painter, stroke);
        }
    }
}

void paintStrokes(QPainter &painter, const QList<MarkupStroke> &strokes) {
    paintStrokeLayer(painter, strokes, true);
    paintStrokeLayer(painter, strokes, false);
}

QList<QPointF> smoothedMarkupPoints(const QList<QPointF> &points) {
    if (points.size() < 3) {
        return points;
    }
    QList<QPointF> smoothed = points;
    for (qsizetype i = 1; i + 1 < points.size(); ++i) {
        // Reads from the untouched input, so a point already smoothed doesn't affect the next.
        // Heights 0, 10, 0 give 0 * 0.2 + 10 * 0.6 + 0 * 0.2 = 6 in the middle.
        smoothed[i] = points[i - 1] * 0.2 + points[i] * 0.6 + points[i + 1] * 0.2;
    }
    return smoothed;
}

std::optional<ArrowHead> arrowHead(QPointF start, QPointF end, qreal penWidth) {
    const QPointF d = end - start;
    const qreal distance = std::hypot(d.x(), d.y());
    // Equal ends have no direction, and the division below needs a distance above zero.
    if (distance == 0) {
        return std::nullopt;
    }
    const QPointF unit = d / distance;
    // A pen of 5 gives 16 (held up from its own value), 8 gives 25.6, and 12 gives 34 (held down
    // from 38.4).
    const qreal length = std::clamp(penWidth * 3.2, 16.0, 34.0);
    const QPointF base = end - unit * length;
    const QPointF side = QPointF(-unit.y(), unit.x()) * (0.52 * length);
    return ArrowHead{end, base + side, base - side, length};
}

void drawArrowHead(QPainter &painter, QPointF start, QPointF end, const QPen &pen) {
    const std::optional<ArrowHead> head = arrowHead(start, end, pen.widthF());
    if (!head) {
        return;
    }
    painter.save();
    painter.setPen(pen);
    painter.drawLine(head->tip, head->left);
    painter.drawLine(head->tip, head->right);
    painter.restore();
}

void drawDimensionCaps(QPainter &painter, QPointF start, QPointF end, const QPen &pen) {
    const QPointF d = end - start;
    const qreal length = std::hypot(d.x(), d.y());
    if (length == 0) {
        return;
    }
    // The line's direction turned by a quarter and brought to length 1. A horizontal line from (0,
    // 0) to (100, 0) gets its first cap from (0, -14) to (0, 14).
    const QPointF normal(-d.y() / length, d.x() / length);
    const QPointF half = normal * dimensionCapHalfLength;
    painter.save();
    painter.setPen(pen);
    painter.drawLine(start - half, start + half);
    painter.drawLine(end - half, end + half);
    painter.restore();
}

bool dimensionLabelTextIsBlack(QColor colour) { return contrast::relativeLuminance(colour) > 0.55; }

void drawDimensionLabel(QPainter &painter, QPointF start, QPointF end, const QString &label, QColor colour) {
    const QPointF middle = (start + end) / 2;
    QFont font = QGuiApplication::font();
    font.setPixelSize(18);
    font.setWeight(QFont::Black);
    const QFontMetricsF metrics(font);
    const qreal w = metrics.horizontalAdvance(label);
    const qreal h = metrics.height();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    // The padding is 8 at the sides and 5 above and below. Text 60 wide and 24 high gets a box of
    // 76 by 34.
    painter.drawRoundedRect(QRectF(middle.x() - w / 2 - 8, middle.y() - h / 2 - 5, w + 16, h + 10), 8, 8);
    painter.setFont(font);
    painter.setPen(dimensionLabelTextIsBlack(colour) ? QColor::fromRgba(overlaypalette::offColour)
                                                     : QColor::fromRgba(overlaypalette::onColour));
    painter.drawText(QRectF(middle.x() - w / 2, middle.y() - h / 2, w, h), Qt::AlignCenter | Qt::TextSingleLine, label);
    painter.restore();
}

QRectF fittedImageRect(QSizeF imageSize, QSizeF canvas) {
    if (imageSize.isEmpty() || canvas.isEmpty()) {
        return {};
    }
    // A 4000 x 3000 photo on an 800 x 800 canvas becomes 800 x 600 and starts at (0, 100).
    const QSizeF fitted = imageSize.scaled(canvas, Qt::KeepAspectRatio);
    return QRectF(QPointF((canvas.width() - fitted.width()) / 2, (canvas.height() - fitted.height()) / 2), fitted);
}

QImage renderMarkup(const QImage &photo, QSizeF canvasSize, const QList<MarkupStroke> &strokes, qreal pixelRatio) {
    // Rounded, not cut: a canvas 333 wide at 2.5 comes to 832.5 and gives 833 pixels.
    const QSize pixels(int(std::lround(canvasSize.width() * pixelRatio)),
                       int(std::lround(canvasSize.height() * pixelRatio)));
    if (pixels.isEmpty()) {
        return {};
    }
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        return {};
    }
    image.fill(QColor::fromRgba(overlaypalette::imageBackdrop));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // From here on the painter takes canvas pixels, so stored points and widths need no
    // conversion, and the photo goes from its own resolution to device pixels in one step.
    painter.scale(pixelRatio, pixelRatio);
    painter.setClipRect(QRectF(QPointF(0, 0), canvasSize));
    if (!photo.isNull()) {
        painter.drawImage(fittedImageRect(photo.size(), canvasSize), photo);
    }
    paintStrokes(painter, strokes);
    painter.end();
    return image;
}

std::optional<QString> pngDataUrl(const QImage &image) {
    if (image.isNull()) {
        return std::nullopt;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image) || bytes.isEmpty()) {
        return std::nullopt;
    }
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
}

QString blankSketchDataUrl() {
    // Encoded on the first call and reused by later ones.
    static const QString page = [] {
        QImage white(1400, 1000, QImage::Format_RGB888);
        white.fill(QColor::fromRgba(overlaypalette::imageBackdrop));
        return pngDataUrl(white).value_or(QString());
    }();
    return page;
}

} // namespace pellorin::markup
