#pragma once

#include "core/theme/series_palette.h"
#include "shared/markup/markup_engine.h"

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <optional>

class QTouchEvent;

namespace pellorin {

class SketchGridGuide;

// The drawing surface of the markup screens: the photo fitted on white, the finished strokes and the
// stroke being dragged, with the guide grid over it (never part of an export). Mouse and tablet
// drags draw; a drag that loses the pointer is dropped. The fitted photo and the finished strokes
// are kept as cached layers (highlighters, then the rest, rebuilt when the strokes or the size
// change), so a pointer move repaints only the active stroke between them. One pointer draws at a
// time: the mouse, a tablet pen or the first finger that touches (by its id); the others are ignored.
class MarkupCanvas : public QWidget {
    Q_OBJECT

public:
    explicit MarkupCanvas(QImage photo, QWidget *parent = nullptr);

    const markup::MarkupModel &model() const { return m_model; }
    const QImage &photo() const { return m_photo; }
    // The tool strokes started from now on take.
    void setTool(QRgb colour, qreal sliderWidth, markup::MarkupMode mode);
    void setGridVisible(bool visible);
    bool gridVisible() const;
    void setDrawingEnabled(bool enabled);
    // How freehand and highlighter strokes gather and smooth their points (every point, unsmoothed,
    // unless set).
    void setTracing(markup::MarkupTracing tracing);

    // The drag, in canvas pixels; endStroke() hands a stroke of two points or more to strokeEnded.
    void beginStroke(QPointF position);
    void moveStroke(QPointF position);
    void endStroke();
    void cancelStroke();
    // A finished stroke waiting to be added (its label being asked) stays on screen meanwhile.
    void setPending(std::optional<markup::MarkupStroke> stroke);
    const std::optional<markup::MarkupStroke> &pending() const { return m_pending; }
    // A finished stroke joins the drawing (the redo stack empties).
    void commit(markup::MarkupStroke stroke);
    void undo();
    void redo();
    void clear();

    // The flattened picture at the export ratio: the full-resolution photo and the strokes.
    QImage exportImage(qreal pixelRatio = markup::exportPixelRatio) const;

Q_SIGNALS:
    void strokeEnded(markup::MarkupStroke stroke);
    void changed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void tabletEvent(QTabletEvent *event) override;
    void changeEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void rebuildLayers();
    void touch(QTouchEvent *event);
    // The part of the canvas the end of the stroke being dragged covers.
    QRect activeTailRect() const;
    QImage blankLayer() const;

    QImage m_photo;
    markup::MarkupModel m_model;
    QRgb m_colour = seriesRgb(SeriesHue::Rose);
    qreal m_width = 5;
    markup::MarkupMode m_mode = markup::MarkupMode::freehand;
    bool m_drawingEnabled = true;
    QPixmap m_fittedPhoto;
    QImage m_highlighterLayer;
    QImage m_inkLayer;
    SketchGridGuide *m_grid = nullptr;
    std::optional<int> m_touchId;
    std::optional<markup::MarkupStroke> m_pending;
};

} // namespace pellorin
