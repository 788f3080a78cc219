#pragma once

#include "core/theme/series_palette.h"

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

enum class MarkupMode { freehand, highlighter, line, arrow, dimension };

struct MarkupStroke {
    QList<QPointF> points;
    QRgb colour = seriesRgb(SeriesHue::Rose);
    qreal width = 5;
    MarkupMode mode = MarkupMode::freehand;
    std::optional<QString> label; // dimensions only: trimmed, never blank
    // Freehand and highlighter points are smoothed when painted (the stored points stay as drawn).
    bool smoothed = false;
};

// How a traced stroke gathers its points: the least distance a new point keeps from the last one
// (0: every point), and whether the stroke is smoothed when painted.
struct MarkupTracing {
    qreal minimumSpacing = 0;
    bool smoothed = false;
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
    // Freehand and highlighter strokes gain the point (unless it lies closer than the tracing's
    // spacing to the last one); lines, arrows and dimensions keep their first point and the latest.
    void extend(QPointF position);
    void setTracing(MarkupTracing tracing) { m_tracing = tracing; }
    MarkupTracing tracing() const { return m_tracing; }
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
    MarkupTracing m_tracing;
};

// Each inner point becomes 0.2 x its predecessor + 0.6 x itself + 0.2 x its successor (from the
// unsmoothed points); the ends stay; fewer than three points come back unchanged.
QList<QPointF> smoothedMarkupPoints(const QList<QPointF> &points);

// An open arrow head at `end`: two strokes from the end back along the line, each 0.52 x the head
// length to one side of it. The length is 3.2 x the pen width, held within 16 .. 34.
struct ArrowHead {
    QPointF tip;
    QPointF left;
    QPointF right;
    qreal length = 0;
};
std::optional<ArrowHead> arrowHead(QPointF start, QPointF end, qreal penWidth);
void drawArrowHead(QPainter &painter, QPointF start, QPointF end, const QPen &pen);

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
