// A tender's general-arrangement plans through the intake: a generated four-page A1 drawing PDF
// becomes four plans, each page rendered at 144 dpi on a worker, encoded as PNG and turned into its
// data URL. Targets: under 3 s a page ("ms_per_page") and under 400 MB peak resident memory
// ("peak_rss_mb", the process's high-water mark, the generated PDF and the app's start included).

#include "features/preconstruction/data/tender_ga_intake.h"

#include "async/wait_for.h"
#include "support/pdf_benchmarks.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QElapsedTimer>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <sys/resource.h>

using namespace pellorin;
using namespace pellorin::preconstruction;

namespace {

constexpr int sheets = 4;

// A1 landscape plans with a grid of rooms, walls, doors and labels, so every page has vector work.
const QByteArray &a1Plans() {
    static const QByteArray pdf = [] {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A1));
        writer.setPageOrientation(QPageLayout::Landscape);
        writer.setResolution(72);
        QPainter painter(&writer);
        for (int page = 0; page < sheets; ++page) {
            if (page > 0) {
                writer.newPage();
            }
            painter.setPen(QPen(Qt::black, 2));
            for (int row = 0; row < 12; ++row) {
                for (int column = 0; column < 18; ++column) {
                    const QRect room(60 + column * 125, 60 + row * 130, 120, 125);
                    painter.drawRect(room);
                    painter.drawArc(room.x() + 10, room.bottom() - 40, 60, 60, 0, 90 * 16);
                    painter.drawText(room, Qt::AlignCenter,
                                     QStringLiteral("Level %1 / %2").arg(page + 1).arg(row * 18 + column));
                }
            }
        }
        painter.end();
        return bytes;
    }();
    return pdf;
}

double peakResidentMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024; // kilobytes on Linux
}

void gaIntakeOfFourA1Sheets(benchmark::State &state) {
    const QByteArray &pdf = a1Plans();
    const double before = peakResidentMegabytes();
    double elapsedMs = 0;
    qint64 urlBytes = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const QList<preconstruction::PendingGaDrawing> plans = async::waitForTask(
            preconstruction::gaDrawingsFromFiles({PickedFile{QStringLiteral("Level plans.pdf"), pdf}}));
        elapsedMs += double(timer.nsecsElapsed()) / 1e6;
        if (plans.size() != sheets) {
            state.SkipWithError("the plans were not made");
            return;
        }
        urlBytes = 0;
        for (const preconstruction::PendingGaDrawing &plan : plans) {
            urlBytes += plan.dataUrl.size();
        }
    }
    state.counters["ms_per_page"] = elapsedMs / double(state.iterations()) / sheets;
    state.counters["data_url_mb"] = double(urlBytes) / (1024 * 1024);
    state.counters["rss_before_mb"] = before;
    state.counters["peak_rss_mb"] = peakResidentMegabytes();
}
BENCHMARK(gaIntakeOfFourA1Sheets)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char **argv) { return pellorin::bench::runGuiBenchmarks(argc, argv); }
