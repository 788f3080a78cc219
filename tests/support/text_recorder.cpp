/*
 * Renders a window once into a paint device whose engine discards shapes and pictures and appends
 * each text item to a list. An application-wide event filter notes which widget is receiving a
 * paint event, and the engine stamps that widget on the texts that follow. Graphics effects are
 * switched off before the rendering, with opacity values handed to the engine, and switched on
 * again afterwards. The tracker and the list belong to the recording function and are held by the
 * engine as references, so both must outlive it.
 */
#include "text_recorder.h"

#include <QApplication>
#include <QGraphicsEffect>
#include <QGraphicsOpacityEffect>
#include <QHash>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QTextItem>
#include <QWidget>

#include <climits>
#include <cmath>

namespace pellorin::testing {

namespace {

// Follows the paint events the rendering sends: the widget that received the last one is the one
// painting now (Qt paints a widget whole before it paints its children).
class PaintTracker : public QObject {
public:
    QPointer<QWidget> current;
    // Counts paint events, not texts: two texts drawn in one paint event carry the same number,
    // and the first event gives 1.
    int order = 0;

protected:
    bool eventFilter(QObject *object, QEvent *event) override {
        if (event->type() == QEvent::Paint && object->isWidgetType()) {
            current = static_cast<QWidget *>(object);
            ++order;
        }
        // True would swallow the event, and the widget would never paint.
        return false;
    }
};

// Draws nothing; keeps every text item with the painter's state at the time. It reads the state
// from its painter when a text comes (the painters of the widgets rendered share one state), so it
// ignores the state updates themselves.
class RecordingEngine : public QPaintEngine {
public:
    RecordingEngine(const PaintTracker &tracker, qreal dpiY, QList<PaintedText> &texts)
        : QPaintEngine(AllFeatures), m_tracker(tracker), m_dpiY(dpiY), m_texts(texts) { }

    // QPainter becomes active only if this returns true.
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &) override { }
    Type type() const override { return User; }

    void drawTextItem(const QPointF &at, const QTextItem &item) override {
        const QPainter *p = painter();
        if (!p) {
            return;
        }
        const QTransform &toDevice = p->deviceTransform();
        PaintedText text;
        text.text = item.text();
        text.font = item.font();
        const qreal points = text.font.pointSizeF();
        // A font sized in points reports a pixel size of -1, so its size comes from the
        // resolution: 9 points at 96 dpi give 9 * 96 / 72 = 12 pixels.
        const qreal logicalPixels = text.font.pixelSize() > 0 ? text.font.pixelSize() : points * m_dpiY / 72.0;
        // (m21, m22) is where the transform sends a vertical unit step, so its length is the
        // vertical scale whatever the rotation: 12 pixels under a scale of 1.5 become 18, under a
        // quarter turn they stay 12.
        text.pixelSize = logicalPixels * std::hypot(toDevice.m21(), toDevice.m22());
        const QPen pen = p->pen();
        text.solidInk = pen.brush().style() == Qt::SolidPattern;
        text.ink = pen.color();
        // The factors multiply: a pen alpha of 0.8, painter opacity 0.5 and one effect at 0.5
        // leave 0.2.
        text.ink.setAlphaF(text.ink.alphaF() * p->opacity() * inheritedOpacity(m_tracker.current));
        // `at` lies on the baseline, so the box starts an ascent above it: baseline 20, ascent 11
        // and descent 3 give top 9 and height 14. Rotated text gets the upright box around it.
        text.rect =
            toDevice.mapRect(QRectF(at.x(), at.y() - item.ascent(), item.width(), item.ascent() + item.descent()))
                .normalized();
        if (p->hasClipping()) {
            // Only the bounding box is kept, so a clip of irregular shape comes out larger than it
            // is.
            text.clip = toDevice.mapRect(p->clipBoundingRect());
        }
        const QRegion system = systemClip();
        if (!system.isEmpty()) {
            // The system clip is taken as device coordinates already, hence no mapping; with both
            // clips present, their overlap counts.
            text.clip = text.clip.isNull() ? QRectF(system.boundingRect()) : text.clip & system.boundingRect();
        }
        text.widget = m_tracker.current;
        text.order = m_tracker.order;
        m_texts << text;
    }

    // The base class breaks several of these shapes down into other primitives; the empty
    // overrides end each call here.
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override { }
    void drawTiledPixmap(const QRectF &, const QPixmap &, const QPointF &) override { }
    void drawImage(const QRectF &, const QImage &, const QRectF &, Qt::ImageConversionFlags) override { }
    void drawRects(const QRect *, int) override { }
    void drawRects(const QRectF *, int) override { }
    void drawLines(const QLine *, int) override { }
    void drawLines(const QLineF *, int) override { }
    void drawEllipse(const QRectF &) override { }
    void drawEllipse(const QRect &) override { }
    void drawPath(const QPainterPath &) override { }
    void drawPoints(const QPointF *, int) override { }
    void drawPoints(const QPoint *, int) override { }
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override { }
    void drawPolygon(const QPoint *, int, PolygonDrawMode) override { }

    // The opacity of the opacity effects switched off above a widget.
    QHash<const QWidget *, qreal> effectOpacity;

private:
    qreal inheritedOpacity(const QWidget *w) const {
        qreal opacity = 1.0;
        // Opacity passes from parent to child but not across windows, so the walk includes the
        // window itself and stops there. Widgets without an entry count as 1.
        for (; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
            opacity *= effectOpacity.value(w, 1.0);
        }
        return opacity;
    }

    const PaintTracker &m_tracker;
    qreal m_dpiY;
    QList<PaintedText> &m_texts;
};

// A device the size of the window, laid out in the window's own resolution so that every text
// takes the place it takes on screen.
class RecordingDevice : public QPaintDevice {
public:
    RecordingDevice(const QWidget *window, RecordingEngine *engine) : m_window(window), m_engine(engine) { }

    QPaintEngine *paintEngine() const override { return m_engine; }

protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmWidth: return m_window->width();
        case PdmHeight: return m_window->height();
        // Millimetres follow from the logical resolution: 960 pixels at 96 dpi are 254 mm.
        case PdmWidthMM: return qRound(m_window->width() * 25.4 / m_window->logicalDpiX());
        case PdmHeightMM: return qRound(m_window->height() * 25.4 / m_window->logicalDpiY());
        case PdmNumColors: return INT_MAX;
        case PdmDepth: return 32;
        case PdmDpiX: return m_window->logicalDpiX();
        case PdmDpiY: return m_window->logicalDpiY();
        case PdmPhysicalDpiX: return m_window->physicalDpiX();
        case PdmPhysicalDpiY: return m_window->physicalDpiY();
        // This metric is a whole number, so 1.25 becomes 1; the scaled one below carries the
        // fraction.
        case PdmDevicePixelRatio: return qRound(m_window->devicePixelRatio());
        case PdmDevicePixelRatioScaled: return qRound(m_window->devicePixelRatio() * devicePixelRatioFScale());
        }
        return QPaintDevice::metric(metric);
    }

private:
    const QWidget *m_window;
    RecordingEngine *m_engine;
};

} // namespace

QList<PaintedText> recordPaintedTexts(QWidget *window) {
    QList<PaintedText> texts;
    PaintTracker tracker;
    RecordingEngine engine(tracker, window->logicalDpiY(), texts);
    // Effects paint their widgets into pixmaps of their own: off for the recording.
    QList<QPointer<QGraphicsEffect>> switchedOff;
    const auto consider = [&](QWidget *w) {
        QGraphicsEffect *effect = w->graphicsEffect();
        // An effect already disabled stays out of the list, so the restoring loop can't enable it
        // by mistake.
        if (!effect || !effect->isEnabled()) {
            return;
        }
        if (auto *fade = qobject_cast<QGraphicsOpacityEffect *>(effect)) {
            engine.effectOpacity.insert(w, fade->opacity());
        }
        effect->setEnabled(false);
        // The guarded pointer turns null if the effect is deleted during the rendering, which the
        // restoring loop checks.
        switchedOff << effect;
    };
    consider(window);
    for (QWidget *w : window->findChildren<QWidget *>()) {
        consider(w);
    }
    {
        // The painter is declared after the device and so is destroyed first, ending the painting
        // while device and engine still exist.
        RecordingDevice device(window, &engine);
        QPainter painter(&device);
        // render() sends its paint events before it returns, so the filter is needed only around
        // this call.
        QCoreApplication::instance()->installEventFilter(&tracker);
        window->render(&painter, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
        QCoreApplication::instance()->removeEventFilter(&tracker);
    }
    for (const QPointer<QGraphicsEffect> &effect : switchedOff) {
        if (effect) {
            effect->setEnabled(true);
        }
    }
    return texts;
}

} // namespace pellorin::testing
