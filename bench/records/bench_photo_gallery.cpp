// The records register's photo gallery: opening days that hold 200 photos (1024-pixel JPEG data
// addresses, as the site app stores them) decodes each to its 480-pixel tile on a pool of two
// worker threads. Target: under 1.5 s for the 200 tiles.

#include "model/records/domain/cover_tile.h"
#include "model/records/domain/inline_images.h"
#include "features/project_records/presentation/photo_evidence_gallery.h"
#include "support/pdf_benchmarks.h"
#include "support/site_photo_images.h"

#include <QThreadPool>
#include <QtConcurrent>

#include <benchmark/benchmark.h>

namespace {

using namespace pellorin;

constexpr int photoCount = 200;

const QStringList &galleryPhotos() {
    static const QStringList photos = [] {
        QStringList made;
        for (int index = 0; index < photoCount; ++index) {
            made << bench::jpegDataUrl(bench::sitePhoto(index + 1), 68);
        }
        return made;
    }();
    return photos;
}

void decode200GalleryTiles(benchmark::State &state) {
    const QStringList &photos = galleryPhotos();
    QThreadPool pool;
    pool.setMaxThreadCount(2);
    qsizetype decoded = 0;
    for (auto _ : state) {
        const QList<QImage> tiles = QtConcurrent::blockingMapped(&pool, photos, [](const QString &photo) {
            const std::optional<QByteArray> bytes = records::inlineImageBytes(photo);
            return bytes ? records::decodeCoverTile(*bytes, project_records::PhotoEvidenceTile::decodedSize) : QImage();
        });
        decoded = std::count_if(tiles.cbegin(), tiles.cend(), [](const QImage &image) { return !image.isNull(); });
        benchmark::DoNotOptimize(tiles.constData());
    }
    state.counters["tiles"] = double(decoded);
}
BENCHMARK(decode200GalleryTiles)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} // namespace

int main(int argc, char **argv) { return pellorin::bench::runGuiBenchmarks(argc, argv); }
