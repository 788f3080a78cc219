// The input kit's heavy steps: turning a camera-sized photo into its stored form (decode, turn
// upright, shrink to 1024 on the longer side, JPEG at quality 68) and decoding a stored photo for
// the gallery. Photos are encoded on a worker one at a time, so a batch of ten costs ten of these.

#include "shared/input/site_photo_image.h"
#include "shared/input/site_photo_picker.h"

#include "support/pdf_benchmarks.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>

using namespace pellorin;

namespace {

// A camera-like photo: gradients and edges, so the JPEG coder has real work.
QByteArray cameraPhoto(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, size.width(), size.height());
    sky.setColorAt(0, QColor(90, 140, 200));
    sky.setColorAt(1, QColor(200, 170, 120));
    painter.fillRect(image.rect(), sky);
    for (int i = 0; i < 200; ++i) {
        painter.fillRect((i * 97) % size.width(), (i * 53) % size.height(), 80, 40, QColor::fromHsv(i % 360, 160, 200));
    }
    painter.end();
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return jpeg;
}

void encodeCameraPhoto(benchmark::State &state) {
    const QByteArray photo = cameraPhoto(QSize(int(state.range(0)), int(state.range(0)) * 3 / 4));
    for (auto _ : state) {
        benchmark::DoNotOptimize(detail::encodeEvidencePhoto(photo));
    }
}
BENCHMARK(encodeCameraPhoto)->Arg(2048)->Arg(4000)->Unit(benchmark::kMillisecond);

void decodeStoredPhoto(benchmark::State &state) {
    const QString address = detail::encodeEvidencePhoto(cameraPhoto(QSize(4000, 3000)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(detail::decodePhotoDataAddress(address));
    }
}
BENCHMARK(decodeStoredPhoto)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) { return pellorin::bench::runGuiBenchmarks(argc, argv); }
