// Reading a programme PDF for import: parsing the text of a 5,000-activity programme, rebuilding
// rows from 30,000 positioned text fragments (5,000 rows of six cells, stored column by column), and the whole
// extraction of a generated 20-page programme (engine, both readings, both parses). Targets in the
// development build: parsing under 500 ms, rebuilding under 200 ms, the 20-page extraction under 1 s.

#include "features/planner/data/programme_pdf_import.h"
#include "features/planner/domain/programme_text_parser.h"

#include "async/wait_for.h"
#include "programme_pdf_fixtures.h"

#include <benchmark/benchmark.h>

#include <QApplication>

using namespace pellorin;

namespace {

constexpr int activityCount = 5000;

QString programmeText() {
    QString text;
    const QDate first(2026, 1, 5);
    for (int i = 0; i < activityCount; ++i) {
        if (i % 50 == 0) {
            text += QStringLiteral("Fit Out Works %1 %2\n")
                        .arg(first.addDays(i).toString("dd/MM/yy"), first.addDays(i + 60).toString("dd/MM/yy"));
        }
        const QDate start = first.addDays(i % 400);
        text += QStringLiteral("%1 Level %2 partitions and ceilings 5 days Mon %3 %4 Predecessors: %5FS+2d\n")
                    .arg(i + 1)
                    .arg(i % 9)
                    .arg(start.toString("dd/MM/yy"), start.addDays(4).toString("dd/MM/yy"))
                    .arg(std::max(1, i));
    }
    return text;
}

planner::PdfPageText positionedPage() {
    planner::PdfPageText page;
    page.fullText = QStringLiteral("text");
    const QStringList cells{"12", "Partitions", "5 days", "Mon 12/01/26", "Fri 16/01/26", "Predecessors: 11"};
    for (int row = 0; row < activityCount; ++row) {
        for (int column = cells.size() - 1; column >= 0; --column) {
            const qreal centre = 100000 - row * 12.0 + (column % 2) * 0.7; // cells a little off the line
            page.fragments << planner::PdfTextFragment{cells.at(column), column * 80.0, centre + 4, column * 80.0 + 60,
                                                       centre - 4};
        }
    }
    return page;
}

void BM_ParseProgrammeText(benchmark::State &state) {
    const QString text = programmeText();
    for (auto _ : state) {
        benchmark::DoNotOptimize(planner::parseExtractedText(text, QStringLiteral("p1")));
    }
}
BENCHMARK(BM_ParseProgrammeText)->Unit(benchmark::kMillisecond);

void BM_RebuildRows(benchmark::State &state) {
    const planner::PdfPageText page = positionedPage();
    for (auto _ : state) {
        benchmark::DoNotOptimize(planner::detail::reconstructRowsFromPositions(page));
    }
}
BENCHMARK(BM_RebuildRows)->Unit(benchmark::kMillisecond);

void BM_ExtractGeneratedProgramme(benchmark::State &state) {
    const QByteArray pdf = testing::programmePdf(testing::sampleProgrammeRows(), {false, true, 20});
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            async::waitForTask(planner::ProgrammePdfImportService::extract(pdf, "bench.pdf", "p1")));
    }
}
BENCHMARK(BM_ExtractGeneratedProgramme)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv); // the PDF layer needs fonts
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
