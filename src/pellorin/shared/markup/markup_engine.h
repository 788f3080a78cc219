#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QRgb>
#include <QSizeF>
#include <QString>

#include <optional>

class QPainter;
class QPen;

namespace pellorin::markup {

// Drawing over a photo or a blank sketch page: the strokes a user drags, kept in canvas pixels
// (origin top-left), painted highlighters first, and flattened into a new image. The desktop markup
// dialog and the site app's markup sheet share this model and painter.

enum class MarkupMode { freehand, highlighter, line, dimension };

struct MarkupStroke {
    QList<QPointF> points;
    QRgb colour = 0xFFE11D48;
    qreal width = 5;
    MarkupMode mode = MarkupMode::freehand;
    std::optional<QString> label; // dimensions only: trimmed, never blank
};

inline constexpr qreal highlighterWidthFactor = 4;
inline constexpr qreal highlighterOpacity = 0.22;
inline constexpr qreal dimensionCapHalfLength = 14;
inline constexpr qreal exportPixelRatio = 2.5;

// The strokes, the redo stack and the stroke being dragged. Undo history is unlimited.
class MarkupModel {
public:
    // A new active stroke at `position`; a highlighter takes four times `sliderWidth`.
    void start(QPointF position, QRgb colour, qreal sliderWidth, MarkupMode mode);
    // Freehand and highlighter strokes gain the point; lines and dimensions keep their first point
    // and the latest one.
    void extend(QPointF position);
    // Ends the drag: the active stroke when it has two points or more (it is not added yet: a
    // dimension still needs its label), none otherwise. The active stroke is cleared either way.
    std::optional<MarkupStroke> finish();
    void cancelActive() { m_active.reset(); }
    // Adds a finished stroke and empties the redo stack.
    void commit(MarkupStroke stroke);
    void undo();
    void redo();
    // Empties strokes and redo stack; it cannot be undone.
    void clear();

    bool canUndo() const { return !m_strokes.isEmpty(); }
    bool canRedo() const { return !m_redo.isEmpty(); }
    const QList<MarkupStroke> &strokes() const { return m_strokes; }
    const QList<MarkupStroke> &redoStack() const { return m_redo; }
    const std::optional<MarkupStroke> &active() const { return m_active; }

private:
    QList<MarkupStroke> m_strokes;
    QList<MarkupStroke> m_redo;
    std::optional<MarkupStroke> m_active;
};

// The smoothed path through freehand points: a quadratic curve to each midpoint, controlled by the
// point before it, then a straight line to the last point.
QPainterPath smoothedStrokePath(const QList<QPointF> &points);
// The pen of a stroke: round caps and joins, the stroke's width, its colour (a highlighter's at 0.22).
QPen strokePen(const MarkupStroke &stroke);
// One stroke as it looks; fewer than two points draw nothing.
void paintStroke(QPainter &painter, const MarkupStroke &stroke);
// Highlighters first in list order, then the others in list order.
void paintStrokes(QPainter &painter, const QList<MarkupStroke> &strokes);
// Strokes of one layer only (highlighters, or everything else), in list order.
void paintStrokeLayer(QPainter &painter, const QList<MarkupStroke> &strokes, bool highlighters);

// The end caps of a dimension: a 28-pixel line across each end, at right angles to the line;
// nothing when the ends coincide.
void drawDimensionCaps(QPainter &painter, QPointF start, QPointF end, const QPen &pen);
// The label of a dimension in a rounded box of `colour`, centred on the line's midpoint: the app
// font at 18 pixels, heaviest weight, black on light colours and white on the others.
void drawDimensionLabel(QPainter &painter, QPointF start, QPointF end, const QString &label, QColor colour);
// The sRGB relative luminance (linearised channels) of a colour, 0..1.
double relativeLuminance(QColor colour);
bool dimensionLabelTextIsBlack(QColor colour);

// Where a picture of `imageSize` sits inside `canvas` when fitted whole and centred.
QRectF fittedImageRect(QSizeF imageSize, QSizeF canvas);
// The flattened picture: white, the photo fitted at full resolution, then the strokes, at
// `pixelRatio` device pixels per canvas pixel (never the guide grid). A null photo leaves white.
QImage renderMarkup(const QImage &photo, QSizeF canvasSize, const QList<MarkupStroke> &strokes,
                    qreal pixelRatio = exportPixelRatio);
// "data:image/png;base64,..." of the image; none when it cannot be encoded.
std::optional<QString> pngDataUrl(const QImage &image);

// A blank sketch page: a white 1400 x 1000 RGB PNG as a data address.
QString blankSketchDataUrl();

} // namespace pellorin::markup
