// The record documents of a large project: the register of 2,000 records (a tenth with a photo),
// and a snag list of 150 snags pinned on 3 drawings of 3200 x 2263 px, with 300 photos between them
// (each build in seconds as "build_s"). Reported as pages per second
// (the "pages_per_second" counter), averaged over a first export and a second one that finds the
// photos already prepared, as the app's process-wide memo does. And a register of 400 records with
// 800 distinct photos (1024 px JPEG data URLs): the first build, which prepares every photo, and a
// second of the same records that reuses them, each in seconds ("first_build_s", "second_build_s"),
// with the process's peak resident memory ("peak_mb"). And the photo log of 400 photos (1024 px JPEG
// data URLs of about 180 KB, a third of them portrait), each with its note: the build in seconds
// ("build_s", of which "prepare_s" lays the document out with its photos prepared), its pages and
// the size of the PDF ("output_mb").

#include "model/records/data/pdf/action_register_document.h"
#include "pdfkit/pdfkit.h"

#include "support/pdf_benchmarks.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QCborMap>
#include <QFile>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>

using namespace pellorin;

namespace {

// Returns the picture as a JPEG data URL, the form in which the records of these benchmarks hold
// their photos. A flat fill with one diagonal line encodes to far fewer bytes than a real photo of
// that size; grainyPhoto() is there for when the byte size matters.
QString benchPicture(int width, int height, int seed) {
    QImage image(width, height, QImage::Format_RGB32);
    // The modulo keeps the hue within the 0 to 359 that fromHsv accepts: seed 10 gives 370, so hue
    // 10.
    image.fill(QColor::fromHsv(seed * 37 % 360, 90, 200));
    QPainter painter(&image);
    painter.drawLine(0, 0, width, height);
    // Painting has to end before the image is encoded.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(bytes.toBase64());
}

Project benchProject() {
    Project project;
    project.id = QStringLiteral("bench-project");
    project.projectName = QStringLiteral("Benchmark Quarter");
    project.jobNumber = QStringLiteral("J-001");
    project.siteAddress = QStringLiteral("1 Quay Street");
    return project;
}

QList<ProjectActionItem> largeRegister() {
    static const QStringList categories{QStringLiteral("Action"), QStringLiteral("RFI"), QStringLiteral("Site note"),
                                        QStringLiteral("Variation"), QStringLiteral("H&S")};
    // Twenty pictures serve the 200 records that have a photo, so each picture is used by ten
    // records.
    QList<QString> photos;
    for (int i = 0; i < 20; ++i) {
        photos << benchPicture(1600, 1200, i);
    }
    QList<ProjectActionItem> records;
    for (int i = 0; i < 2000; ++i) {
        ProjectActionItem record;
        record.id = QStringLiteral("rec-%1").arg(i);
        record.reference = QStringLiteral("ACT-%1").arg(i + 1);
        record.category = categories[i % categories.size()];
        record.title = QStringLiteral("Confirm the riser %1 fire-stopping detail on level %2").arg(i % 7).arg(i % 12);
        // One to four sentences by index, so the text blocks differ in length from record to
        // record.
        record.details =
            QStringLiteral("Awaiting the engineer's sign-off before the ceilings close. ").repeated(1 + i % 4);
        record.ownerName = QStringLiteral("Trade %1").arg(i % 30);
        record.status = i % 3 == 0 ? QStringLiteral("Closed") : QStringLiteral("Open");
        record.raisedAt = Instant::fromDateTime(QDateTime(QDate(2026, 1, 5).addDays(i % 90), QTime(8 + i % 9, 0)));
        // Due dates run for 120 days from 1 February, so they fall on both sides of 1 March, the
        // date registerPdf() passes to the document.
        record.dueAt = Instant::fromDateTime(QDateTime(QDate(2026, 2, 1).addDays(i % 120), QTime(12, 0)));
        if (i % 10 == 0) {
            // Dividing by 10 first lets the index step through all the pictures: record 10 takes
            // picture 1, record 190 picture 19 and record 200 picture 0 again. A plain i % 20
            // would reach only pictures 0 and 10.
            record.photoUrls = {photos[(i / 10) % photos.size()]};
        }
        records << record;
    }
    return records;
}

// The records are built once, outside the loop, and both iterations render the same list, which is
// what lets the second one meet photos it has already prepared. Counting the pages is inside the
// timed loop and so is part of the rate.
void registerPdf(benchmark::State &state) {
    const QList<ProjectActionItem> records = largeRegister();
    qint64 pages = 0;
    for (auto _ : state) {
        const QByteArray pdf = pdfkit::renderPdf(
            recordpdf::actionRegisterDocument(ProgrammeTitleDefaults::builtIn(), {}, records, benchProject(),
                                              QStringLiteral("Project records register"), false, QDate(2026, 3, 1)));
        pages = pellorin::bench::pdfPageCount(pdf);
        benchmark::DoNotOptimize(pdf.size());
    }
    state.counters["pages"] = double(pages);
    state.counters["pages_per_second"] =
        benchmark::Counter(double(pages) * double(state.iterations()), benchmark::Counter::kIsRate);
}

// Reports two kinds of time: build_s is wall time taken with steady_clock around the build alone,
// while pages_per_second uses the library's own CPU time for the whole loop body.
void snagListPdf(benchmark::State &state) {
    QList<ProjectActionItem> drawings;
    for (int d = 0; d < 3; ++d) {
        ProjectActionItem drawing;
        drawing.id = QStringLiteral("drawing-%1").arg(d);
        drawing.reference = QStringLiteral("DR-%1").arg(d);
        drawing.title = QStringLiteral("Level %1 general arrangement").arg(d);
        drawing.category = QStringLiteral("Project drawing");
        drawing.photoUrls = {benchPicture(3200, 2263, 100 + d)};
        drawings << drawing;
    }
    QList<ProjectActionItem> snags;
    for (int i = 0; i < 150; ++i) {
        ProjectActionItem snag;
        snag.id = QStringLiteral("snag-%1").arg(i);
        snag.reference = QStringLiteral("SG-%1").arg(i + 1);
        snag.category = QStringLiteral("Snag");
        snag.tags = {QStringLiteral("snag-list")};
        snag.title = QStringLiteral("Touch up paint to door frame %1").arg(i);
        snag.details = QStringLiteral("Fill, sand and repaint the frame; protect the floor.");
        snag.ownerName = QStringLiteral("Trade %1").arg(i % 6);
        // The snag points to its drawing by id, so this must match an id set in the loop above.
        // Each drawing gets 50 snags.
        snag.linkedCommercialReference = drawings[i % 3].id;
        // 15 is a multiple of 3, so a room stays on one drawing: room 4 has snags 4, 19, 34 and so
        // on, all on drawing 1.
        snag.linkedProgrammeActivity = QStringLiteral("Room %1").arg(i % 15);
        snag.photoUrls = {benchPicture(1200, 900, i), benchPicture(1200, 900, 1000 + i)};
        QCborMap meta;
        meta.insert(QStringLiteral("type"), QStringLiteral("snag-meta"));
        // The position is a fraction of the drawing, from 0.05 to 0.95 across and up to about 0.91
        // down. The divisors are doubles because integer division would give 0 each time. The pair
        // repeats after 70 snags, but 70 is not a multiple of 3, so the repeat lands on another
        // drawing and no two pins coincide.
        meta.insert(QStringLiteral("location_x"), (i % 10) / 10.0 + 0.05);
        meta.insert(QStringLiteral("location_y"), (i % 7) / 7.0 + 0.05);
        snag.clientJournal = {meta};
        snags << snag;
    }
    qint64 pages = 0;
    double seconds = 0;
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        const QByteArray pdf = pdfkit::renderPdf(
            recordpdf::actionRegisterDocument(ProgrammeTitleDefaults::builtIn(), drawings, snags, benchProject(),
                                              QStringLiteral("Handover snag list"), false, QDate(2026, 3, 1)));
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        pages = pellorin::bench::pdfPageCount(pdf);
        benchmark::DoNotOptimize(pdf.size());
    }
    state.counters["pages"] = double(pages);
    // The mean of the iterations, so the first build and the one that reuses its photos weigh the
    // same.
    state.counters["build_s"] = seconds / double(state.iterations());
    state.counters["pages_per_second"] =
        benchmark::Counter(double(pages) * double(state.iterations()), benchmark::Counter::kIsRate);
}

// The process's peak resident memory in MB (Linux), 0 where it cannot be read.
double peakResidentMb() {
    // If the file does not open, getline fails at once and the function falls through to 0.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            // Skips the six characters of the label; stod then passes over the blanks and stops at
            // the unit. A line with 524288 kB gives 512.
            return std::stod(line.substr(6)) / 1024.0;
        }
    }
    return 0;
}

void photoRegisterPdf(benchmark::State &state) {
    QList<ProjectActionItem> records;
    for (int i = 0; i < 400; ++i) {
        ProjectActionItem record;
        record.id = QStringLiteral("photo-rec-%1").arg(i);
        record.reference = QStringLiteral("ACT-%1").arg(i + 1);
        record.category = i % 4 == 0 ? QStringLiteral("Photo evidence") : QStringLiteral("Action");
        record.title = QStringLiteral("Record the fire-stopping at riser %1").arg(i % 9);
        record.details = QStringLiteral("Photographed before the ceiling closes; engineer to confirm.");
        record.status = i % 5 == 0 ? QStringLiteral("Closed") : QStringLiteral("Open");
        record.raisedAt = Instant::fromDateTime(QDateTime(QDate(2026, 1, 5).addDays(i % 60), QTime(8 + i % 9, 0)));
        record.photoUrls = {benchPicture(1024, 768, 1000 + 2 * i), benchPicture(1024, 768, 1001 + 2 * i)};
        records << record;
    }
    // Lays out and renders the register once and returns the wall time in seconds. The photos
    // prepared by one call remain for the next, so what it measures depends on the calls before
    // it.
    const auto build = [&records] {
        const auto started = std::chrono::steady_clock::now();
        const QByteArray pdf = pdfkit::renderPdf(
            recordpdf::actionRegisterDocument(ProgrammeTitleDefaults::builtIn(), {}, records, benchProject(),
                                              QStringLiteral("Project records register"), false, QDate(2026, 3, 1)));
        benchmark::DoNotOptimize(pdf.size());
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    };
    for (auto _ : state) {
        // The order matters: the first call has to prepare the photos and the second finds them
        // ready. The time the library prints for this benchmark is that of both builds together.
        state.counters["first_build_s"] = build();
        state.counters["second_build_s"] = build();
    }
    // The peak belongs to the whole process, so it also covers encoding the fixture pictures above
    // and any benchmark that ran earlier in the same process.
    state.counters["peak_mb"] = peakResidentMb();
}

// A photo-like picture: a soft gradient with grain, which encodes to about 180 KB at 1024 x 768.
QString grainyPhoto(int width, int height, int seed) {
    QImage image(width, height, QImage::Format_RGB32);
    // Unsigned arithmetic wraps at 32 bits by definition, so a seed gives the same grain, and the
    // same picture, on each run.
    quint32 noise = quint32(seed) * 2654435761u + 1;
    for (int y = 0; y < height; ++y) {
        // Format_RGB32 stores one QRgb per pixel, which is what allows the cast. The row pointer
        // is fetched for each line.
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            noise = noise * 1664525u + 1013904223u;
            // The top five bits give 0 to 31, scaled to 0 to 27 and shifted to -14 to 13. The high
            // bits are used because the low bits of such a generator repeat after a short cycle.
            const int grain = int(noise >> 27) * 7 / 8 - 14;
            // One grain value goes to all three channels, so the noise alters brightness. The
            // clamp is needed for the tall pictures: at y = 1023 green is 90 + 170 = 260 before
            // any grain, and qRgb keeps only the low eight bits, so 260 would turn into 4.
            line[x] = qRgb(std::clamp(60 + x / 6 + grain, 0, 255), std::clamp(90 + y / 6 + grain, 0, 255),
                           std::clamp(140 + (seed * 13) % 80 + grain, 0, 255));
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(bytes.toBase64());
}

void photoLogPdf(benchmark::State &state) {
    QList<ProjectActionItem> records;
    double photoBytes = 0;
    for (int i = 0; i < 200; ++i) {
        ProjectActionItem record;
        record.id = QStringLiteral("photo-log-%1").arg(i);
        record.reference = QStringLiteral("PH-%1").arg(i + 1);
        record.category = QStringLiteral("Photo evidence");
        record.title = QStringLiteral("Fire-stopping at riser %1, level %2").arg(i % 9).arg(i % 12);
        // Twenty records a day over ten days, with hour and minute kept in range by the modulos.
        // Record 25 falls on 6 January at 13:55.
        record.createdAt =
            Instant::fromDateTime(QDateTime(QDate(2026, 1, 5).addDays(i / 20), QTime(8 + i % 10, (i * 7) % 60)));
        for (int photo = 0; photo < 2; ++photo) {
            // Numbers the photos 0 to 399 across all records and serves as the seed. Every third
            // one is portrait, and it can be either photo of a record: number 2 is the first of
            // record 1, number 5 the second of record 2.
            const int n = 2 * i + photo;
            record.photoUrls << (n % 3 == 2 ? grainyPhoto(768, 1024, n) : grainyPhoto(1024, 768, n));
            // Four base64 characters carry three bytes, so 240,000 characters stand for about
            // 180,000 bytes. The short data URL prefix is counted too, which hardly moves the
            // average.
            photoBytes += double(record.photoUrls.last().size()) * 3 / 4;
        }
        // One line for each photo, in the order they were added to photoUrls.
        record.evidenceNote = QStringLiteral("Photo 1: Collars fitted to the soil stack before the ceiling closes.\n"
                                             "Photo 2: Gap above the door head still to be sealed by the dryliner.");
        records << record;
    }
    qint64 pages = 0;
    double outputMb = 0;
    double seconds = 0;
    double preparing = 0;
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        pdfkit::Document document = recordpdf::photoLogDocument({}, ProgrammeTitleDefaults::builtIn(), benchProject(),
                                                                records, QDateTime(QDate(2026, 3, 1), QTime(9, 0)));
        // Both sums are measured from the same start, so seconds includes the preparation, and
        // build_s less prepare_s is the time spent rendering.
        preparing += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        const QByteArray pdf = pdfkit::renderPdf(document);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        pages = pellorin::bench::pdfPageCount(pdf);
        outputMb = double(pdf.size()) / (1024.0 * 1024.0);
        // Setting the variable to a path keeps the PDF for inspection, replacing any file there.
        // Unset or empty, nothing is written, and a path that cannot be opened is passed over. The
        // write comes after seconds is taken, so it does not count in build_s, though it does in
        // the library's own time.
        if (const QByteArray keep = qgetenv("PELLORIN_BENCH_PDF_OUT"); !keep.isEmpty()) {
            QFile file(QString::fromLocal8Bit(keep));
            if (file.open(QIODevice::WriteOnly)) {
                file.write(pdf);
            }
        }
        benchmark::DoNotOptimize(pdf.size());
    }
    state.counters["pages"] = double(pages);
    state.counters["build_s"] = seconds / double(state.iterations());
    state.counters["prepare_s"] = preparing / double(state.iterations());
    state.counters["output_mb"] = outputMb;
    // 400 is the 200 records times two photos, so it has to change along with those loops.
    state.counters["photo_kb"] = photoBytes / 400 / 1024;
}

} // namespace

// The count is fixed because further iterations would all reuse prepared photos and pull the
// average towards the faster case.
BENCHMARK(registerPdf)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(snagListPdf)->Unit(benchmark::kMillisecond)->Iterations(2);
// Once: the first build is the only one that prepares the photos.
BENCHMARK(photoRegisterPdf)->Unit(benchmark::kMillisecond)->Iterations(1);
// A single iteration, so prepare_s is the cost of one layout and not an average with a repeat of
// the same photos.
BENCHMARK(photoLogPdf)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv) { return pellorin::bench::runGuiBenchmarks(argc, argv); }
