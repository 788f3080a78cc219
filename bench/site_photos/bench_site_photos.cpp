// The site photo log's two costly steps. Expanding a day of 60 photos (1024-pixel JPEG data
// addresses, as the picker stores them) decodes each at tile size on a pool of two worker threads:
// target under 500 ms for the day. Saving a mark-up of a 1024 x 768 photo drawn on a 900 x 560
// canvas renders the strokes at 2.5 pixels per point and stores the 1024-pixel JPEG: target under
// 400 ms.

#include "model/records/domain/photo_markup_rules.h"
#include "model/records/domain/photo_thumbnails.h"
#include "support/pdf_benchmarks.h"
#include "shared/markup/markup_engine.h"
#include "support/site_photo_images.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QThreadPool>
#include <QtConcurrent>

#include <benchmark/benchmark.h>

namespace {

using namespace pellorin;

// Times decoding a day's photos into tiles on a small thread pool, and flattening drawn strokes
// onto one photo and encoding the result as a JPEG data address. The photos are encoded once and
// shared through a function-local static, and the strokes come from a fixed random seed, so
// neither the cost of making input nor chance enters the timings. Both benchmarks report
// wall-clock time and publish a size or count from their last pass as a counter.
const QStringList &dayOfPhotos() {
    static const QStringList photos = [] {
        QStringList made;
        for (int index = 0; index < 60; ++index) {
            made << bench::jpegDataUrl(bench::sitePhoto(index + 1), 68);
        }
        return made;
    }();
    return photos;
}

void expandDayOf60Tiles(benchmark::State &state) {
    // The first call encodes all 60 photos, so it has to stay ahead of the timed loop.
    const QStringList &photos = dayOfPhotos();
    QThreadPool pool;
    pool.setMaxThreadCount(2);
    const QSize tile(165, 161);
    qsizetype decoded = 0;
    for (auto _ : state) {
        // Each pass has to start without the thumbnails of the pass before, or it could measure
        // lookups instead of decoding.
        site::detail::clearPhotoThumbnails();
        // The call returns once all photos are mapped, with the results in the order of the input.
        const QList<QImage> tiles = QtConcurrent::blockingMapped(
            &pool, photos, [tile](const QString &photo) { return site::photoThumbnail(photo, tile); });
        // An image that could not be decoded is null, so a "tiles" counter below 60 shows that the
        // timing covers less than the full day.
        decoded = std::count_if(tiles.cbegin(), tiles.cend(), [](const QImage &image) { return !image.isNull(); });
        benchmark::DoNotOptimize(tiles.constData());
    }
    state.counters["tiles"] = double(decoded);
    state.counters["dataUrlKB"] = double(photos.first().size()) / 1024;
}
// Decoding runs on pool threads, which the calling thread's CPU time would leave out, so real time
// is the figure to compare.
BENCHMARK(expandDayOf60Tiles)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

QList<markup::MarkupStroke> someStrokes() {
    QList<markup::MarkupStroke> strokes;
    QRandomGenerator random(11);
    const markup::MarkupMode modes[] = {markup::MarkupMode::freehand, markup::MarkupMode::highlighter,
                                        markup::MarkupMode::arrow, markup::MarkupMode::dimension};
    for (int index = 0; index < 40; ++index) {
        markup::MarkupStroke stroke;
        // The modes take turns, ten strokes of each. The divisor has to stay equal to the length
        // of the array.
        stroke.mode = modes[index % 4];
        stroke.width = stroke.mode == markup::MarkupMode::highlighter ? 24 : 5;
        stroke.smoothed = true;
        stroke.label = stroke.mode == markup::MarkupMode::dimension ? std::optional<QString>(QStringLiteral("2.5m"))
                                                                    : std::nullopt;
        // Starting points lie inside the 900 x 560 canvas that saveMarkupOf1024Photo passes to the
        // renderer, so the two sizes have to change together.
        QPointF at(random.bounded(900), random.bounded(560));
        stroke.points << at;
        // Freehand and highlighter strokes get 61 points, the start and 60 steps. Arrow and
        // dimension strokes get just a start and an end.
        const int count =
            stroke.mode == markup::MarkupMode::freehand || stroke.mode == markup::MarkupMode::highlighter ? 60 : 1;
        for (int step = 0; step < count; ++step) {
            // bounded(21) gives 0 to 20, so each step moves between -10 and 10 on either axis.
            // Nothing clamps the path, so a stroke may wander off the canvas.
            at += QPointF(random.bounded(21) - 10, random.bounded(21) - 10);
            stroke.points << at;
        }
        strokes << stroke;
    }
    return strokes;
}

void saveMarkupOf1024Photo(benchmark::State &state) {
    const QImage photo = bench::sitePhoto(99);
    const QList<markup::MarkupStroke> strokes = someStrokes();
    qsizetype stored = 0;
    for (auto _ : state) {
        const QImage flattened = markup::renderMarkup(photo, QSizeF(900, 560), strokes);
        const QString url = site::markupJpegDataUrl(flattened);
        stored = url.size();
        benchmark::DoNotOptimize(url.constData());
    }
    state.counters["storedKB"] = double(stored) / 1024;
}
BENCHMARK(saveMarkupOf1024Photo)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} // namespace

int main(int argc, char **argv) { return pellorin::bench::runGuiBenchmarks<QApplication>(argc, argv); }
