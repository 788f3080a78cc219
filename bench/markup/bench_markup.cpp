// Drawing over a 12-megapixel photo on a 1000 x 500 canvas that already holds 300 finished strokes
// (a third of them highlighters): each frame moves the pointer of the stroke being dragged and
// repaints what changed through the event loop, as the screen does. Target: under 16 ms a frame.
// Beside it, the whole canvas painted on every move, and the flattened export at 2.5 pixels per
// point with its PNG encoding.

#include "shared/markup/markup_canvas.h"
#include "shared/markup/markup_engine.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

namespace {

using namespace pellorin;

QImage largePhoto() {
    QImage photo(4000, 3000, QImage::Format_RGB32);
    QPainter painter(&photo);
    QLinearGradient shade(0, 0, 4000, 3000);
    shade.setColorAt(0, QColor(0xFF8AA1B1));
    shade.setColorAt(1, QColor(0xFF3B4A52));
    painter.fillRect(photo.rect(), shade);
    return photo;
}

// A canvas with 300 finished strokes of 40 points each, scattered over it.
void fillCanvas(MarkupCanvas &canvas) {
    QRandomGenerator random(7);
    const markup::MarkupMode modes[] = {markup::MarkupMode::freehand, markup::MarkupMode::highlighter,
                                        markup::MarkupMode::line};
    for (int index = 0; index < 300; ++index) {
        canvas.setTool(0xFFE11D48, 2 + index % 8 * 2, modes[index % 3]);
        QPointF at(random.bounded(1000), random.bounded(500));
        canvas.beginStroke(at);
        for (int step = 0; step < 40; ++step) {
            at += QPointF(random.bounded(21) - 10, random.bounded(21) - 10);
            canvas.moveStroke(at);
        }
        canvas.endStroke(); // hands the stroke over; committing is the dialog's call
    }
}

MarkupCanvas &preparedCanvas() {
    static MarkupCanvas *canvas = [] {
        auto *made = new MarkupCanvas(largePhoto());
        made->resize(1000, 500);
        QObject::connect(made, &MarkupCanvas::strokeEnded, made,
                         [made](markup::MarkupStroke stroke) { made->commit(std::move(stroke)); });
        fillCanvas(*made);
        return made;
    }();
    return *canvas;
}

void pointerMoveRepaint(benchmark::State &state) {
    MarkupCanvas &canvas = preparedCanvas();
    canvas.show();
    QCoreApplication::processEvents();
    canvas.setTool(0xFF2563EB, 5, markup::MarkupMode::freehand);
    canvas.beginStroke(QPointF(500, 250));
    QCoreApplication::processEvents();
    double x = 500;
    for (auto _ : state) {
        x = x > 900 ? 100 : x + 3;
        // The move asks for a repaint of the stroke's end; the event loop paints it into the
        // window's backing store, as on screen.
        canvas.moveStroke(QPointF(x, 250 + (int(x) % 40)));
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    canvas.cancelStroke();
    canvas.hide();
    state.counters["strokes"] = double(canvas.model().strokes().size());
}

// For comparison: the whole canvas painted into an image on every move.
void wholeCanvasRepaint(benchmark::State &state) {
    MarkupCanvas &canvas = preparedCanvas();
    canvas.setTool(0xFF2563EB, 5, markup::MarkupMode::freehand);
    QImage frame(canvas.size(), QImage::Format_ARGB32_Premultiplied);
    canvas.beginStroke(QPointF(500, 250));
    double x = 500;
    for (auto _ : state) {
        x = x > 900 ? 100 : x + 3;
        canvas.moveStroke(QPointF(x, 250 + (int(x) % 40)));
        canvas.render(&frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
    canvas.cancelStroke();
}
BENCHMARK(wholeCanvasRepaint)->Unit(benchmark::kMillisecond)->MinTime(1.0);

BENCHMARK(pointerMoveRepaint)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void exportAndEncode(benchmark::State &state) {
    MarkupCanvas &canvas = preparedCanvas();
    for (auto _ : state) {
        const QImage flattened = canvas.exportImage();
        const std::optional<QString> encoded = markup::pngDataUrl(flattened);
        benchmark::DoNotOptimize(encoded);
    }
}
BENCHMARK(exportAndEncode)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
