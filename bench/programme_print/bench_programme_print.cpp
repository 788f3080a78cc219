// Throughput of the programme print on a large programme: 2,000 rows over three years with 1,500
// dependencies, every fill pattern and a non-working period, on A3 landscape (about 65 pages).
// Target: at least 20 pages a second. Run with QT_QPA_PLATFORM=offscreen.

#include "model/programme/data/print/programme_pdf_service.h"
#include "pdfkit/pdfkit.h"

#include "support/pdf_benchmarks.h"

#include <benchmark/benchmark.h>

#include <array>

#include <sys/resource.h>

using namespace pellorin;

namespace {

// ru_maxrss is the high-water mark of the whole process, which Linux gives in kilobytes. It does
// not fall when memory is freed, so the figure includes the fixture and the app itself.
long peakResidentKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Every value comes from the row index, so two runs print the same programme.
QList<ProgrammeTask> largeProgramme(int rows, int links) {
    static const std::array<const char *, 13> patterns{"solid",   "hatched",  "cross_hatched", "dotted", "checkered",
                                                       "brick",   "wood",     "tile",          "water",  "electric",
                                                       "ducting", "vertical", "horizontal"};
    static const std::array<const char *, 6> colours{"1E3A8A", "B7791F", "0E7C66", "B91C1C", "FFFF00", "6B7280"};
    const QDate start(2026, 1, 5);
    QList<ProgrammeTask> tasks;
    for (int i = 0; i < rows; ++i) {
        ProgrammeTask task;
        task.id = QStringLiteral("t%1").arg(i);
        task.taskName = QStringLiteral("Activity %1 second floor fit out works").arg(i + 1);
        // The two tests cannot meet on one row: i % 40 == 7 leaves 2 when divided by 5, while a
        // section index is a multiple of 25.
        task.taskType = i % 25 == 0 ? QStringLiteral("section")
                                    : (i % 40 == 7 ? QStringLiteral("milestone") : QStringLiteral("task"));
        task.trade = QStringLiteral("Trade %1").arg(i % 13);
        // Since 6 and 13 share no factor, the first 78 rows cover every pairing of colour and
        // pattern.
        task.barColor = QString::fromLatin1(colours.at(size_t(i % 6)));
        task.barPattern = QString::fromLatin1(patterns.at(size_t(i % 13)));
        // Spreads the rows over 1095 days, then wraps at 1060. With 2,000 rows, row 1000 starts on
        // day 547, row 1936 on day 1059 and row 1937 on day 0 again.
        const QDate first = start.addDays((i * 1095 / rows) % 1060);
        task.startDate = first;
        task.endDate = first.addDays(5 + i % 30);
        // A split bar has a gap between day 4 and day 10. The end date set above is replaced so
        // that it matches the last segment: row 27 would otherwise end on day 32, not day 20.
        if (i % 9 == 0) {
            task.segments = {{first, first.addDays(4), std::nullopt},
                             {first.addDays(10), first.addDays(20), std::nullopt}};
            task.endDate = first.addDays(20);
        }
        task.progressPercentage = (i * 7) % 101;
        // From row 3 on, three neighbouring rows share a predecessor: 3, 4 and 5 name t2, and 6, 7
        // and 8 name t5.
        if (i > 0 && i <= links) {
            ProgrammeTaskDependency link;
            link.predecessorId = QStringLiteral("t%1").arg(i - 1 - i % 3);
            task.dependencies << link;
        }
        tasks << task;
    }
    return tasks;
}

void programmePrintPages(benchmark::State &state) {
    const QList<ProgrammeTask> tasks = largeProgramme(int(state.range(0)), 1500);
    Project project;
    project.projectName = QStringLiteral("Riverside School");
    project.siteAddress = QStringLiteral("12 High Street");
    ProgrammeReportOptions options;
    options.nonWorkingPeriods = {{QDate(2026, 12, 21), QDate(2027, 1, 4), QStringLiteral("Christmas shutdown")}};
    // A fixed clock keeps the time given to the service the same in each run.
    const ProgrammePdfService service([] { return QDateTime(QDate(2027, 3, 10), QTime(9, 0)); });
    int pages = 0;
    qsizetype size = 0;
    for (auto _ : state) {
        const pdfkit::Document document =
            service.document(options, ProgrammePageOrientation::landscape, ProgrammePageSize::a3, project, tasks);
        const QByteArray bytes = pdfkit::renderPdf(document);
        benchmark::DoNotOptimize(bytes.data());
        pages = pellorin::bench::pdfPageCount(bytes);
        size = bytes.size();
    }
    state.counters["pages"] = pages;
    // pages is the count of one run, so it is multiplied by the iterations before the library
    // divides by the elapsed time. Without UseRealTime that is CPU time, not wall time.
    state.counters["pages_per_second"] =
        benchmark::Counter(double(pages) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["pdf_mb"] = double(size) / (1024.0 * 1024.0);
    state.counters["peak_rss_mb"] = double(peakResidentKilobytes()) / 1024.0;
}

} // namespace

// The argument is the row count read through state.range(0).
BENCHMARK(programmePrintPages)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv) { return pellorin::bench::runGuiBenchmarks(argc, argv); }
