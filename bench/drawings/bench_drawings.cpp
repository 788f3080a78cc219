// The drawings library's PDF steps on a generated 200-page A1 drawing pack: reading the page count
// and every page's size and rendering page 1's chooser thumbnail (what the user waits for before
// choosing pages), and rendering one A1 page at its resolution and encoding it as PNG (what each
// chosen page costs).

#include "model/records/data/drawing_pack.h"
#include "shared/input/drawing_page_selection.h"

#include "support/pdf_benchmarks.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

using namespace pellorin;

namespace {

// A1 landscape sheets with a grid of rooms, walls and labels, so every page has vector work.
const QByteArray &drawingPack() {
    static const QByteArray pdf = [] {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A1));
        writer.setPageOrientation(QPageLayout::Landscape);
        writer.setResolution(72);
        QPainter painter(&writer);
        for (int page = 0; page < 200; ++page) {
            if (page > 0) {
                writer.newPage();
            }
            painter.setPen(QPen(Qt::black, 2));
            for (int row = 0; row < 12; ++row) {
                for (int column = 0; column < 18; ++column) {
                    const QRect room(60 + column * 125, 60 + row * 130, 120, 125);
                    painter.drawRect(room);
                    painter.drawText(room, Qt::AlignCenter, QStringLiteral("L%1-%2").arg(page).arg(row * 18 + column));
                }
            }
        }
        painter.end();
        return bytes;
    }();
    return pdf;
}

void openPackWithFirstThumbnail(benchmark::State &state) {
    const QByteArray &pdf = drawingPack();
    for (auto _ : state) {
        const std::optional<DrawingPackInfo> info = readDrawingPack(pdf);
        const QByteArray thumbnail = popplerPagePreviewer(pdf)(0).result();
        if (!info || info->pageCount() != 200 || thumbnail.isEmpty()) {
            state.SkipWithError("the pack did not open");
            return;
        }
        benchmark::DoNotOptimize(thumbnail.size());
    }
}
BENCHMARK(openPackWithFirstThumbnail)->Unit(benchmark::kMillisecond)->UseRealTime();

void renderOneA1Page(benchmark::State &state) {
    const QByteArray &pdf = drawingPack();
    qint64 pngBytes = 0;
    for (auto _ : state) {
        const std::optional<QList<QByteArray>> pages = renderDrawingPackPages(pdf, {7});
        if (!pages) {
            state.SkipWithError("the page did not render");
            return;
        }
        pngBytes = pages->first().size();
    }
    state.counters["png_kb"] = double(pngBytes) / 1024;
}
BENCHMARK(renderOneA1Page)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv) { return pellorin::bench::runGuiBenchmarks(argc, argv); }
