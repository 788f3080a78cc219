// The commercial panels: the portfolio insight figures (status, client and authorised value slices,
// client groups, live summaries and the snapshot's figures) for 500 projects, the same handed to
// the panel's widgets, and one paint of each ring and of the value bridge. Targets: the figures
// under 20 ms, each paint under 1 ms.

#include "features/dashboard/domain/commercial_panels.h"
#include "features/dashboard/presentation/commercial_charts.h"
#include "features/dashboard/presentation/portfolio_insight_panel.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "support/pdf_benchmarks.h"

using namespace pellorin;

namespace {

// Times three stages of the same panels: working out the figures, handing the inputs to the live
// widget, and painting single charts into an image. The first two share one set of projects and
// summaries, built once on first use and only read afterwards. The chart benchmarks use small
// fixed values instead, so their times don't depend on the portfolio size. Each paint starts from
// a cleared image and ends its painter before the pixels are read.
constexpr int insightProjects = 500;

// Projects and summaries are filled in the same pass, so index i in both lists is the same
// project, with the same id, name and status.
struct InsightInputs {
    QList<Project> projects;
    dashboard::CommercialPortfolioSummary period;
};

const InsightInputs &insightInputs() {
    static const InsightInputs inputs = [] {
        InsightInputs made;
        for (int i = 0; i < insightProjects; ++i) {
            Project project;
            project.id = QStringLiteral("p-%1").arg(i, 4, 10, QLatin1Char('0'));
            project.projectName = QStringLiteral("Project %1").arg(insightProjects - i);
            project.status = ProjectStatus(i % 5);
            // Every ninth project keeps an empty client name. Among the rest, project 4 gets the
            // name with spaces around Client 4 and project 41 gets it without, so grouping has to
            // cope with both forms of one client.
            if (i % 9 != 0) {
                // Some names differ only by spaces around them.
                project.clientName =
                    (i % 4 == 0 ? QStringLiteral("  Client %1 ") : QStringLiteral("Client %1")).arg(i % 37);
            }
            CommercialStatementSummary summary;
            summary.projectId = project.id;
            summary.projectName = project.projectName;
            summary.status = project.status;
            summary.contractSum = 150000 + i * 1000;
            // Cycles through -2,500, 0 and 2,500, so the portfolio holds reductions as well as
            // additions.
            summary.approvedMovement = (i % 3 - 1) * 2500;
            summary.pendingMovement = (i % 4) * 1200;
            // Every sixth project has no valuation at all, which is not the same as a valuation of
            // zero.
            summary.currentValuation = i % 6 == 0 ? std::nullopt : std::optional<double>(40000 + i * 100);
            summary.hasStatement = i % 2 == 0;
            made.projects << project;
            made.period.summaries << summary;
        }
        return made;
    }();
    return inputs;
}

void insightFigures(benchmark::State &state) {
    const InsightInputs &inputs = insightInputs();
    for (auto _ : state) {
        const dashboard::PortfolioInsightFigures figures =
            dashboard::portfolioInsightFigures(inputs.projects, inputs.period);
        // The snapshot is worked out from the live part of the figures just made, so the two calls
        // can't be swapped, and the time covers both.
        const dashboard::SnapshotFigures snapshot =
            dashboard::snapshotFigures(figures.live.summaries, figures.live.contractSum(),
                                       figures.live.approvedMovement(), figures.live.pendingMovement());
        // One value from each result is marked as used, so the compiler can't drop either
        // calculation.
        benchmark::DoNotOptimize(figures.clientSegments.size());
        benchmark::DoNotOptimize(snapshot.invoicedShare);
    }
}
BENCHMARK(insightFigures)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void insightPanel(benchmark::State &state) {
    const InsightInputs &inputs = insightInputs();
    // The panel is built once, outside the timing, with callbacks that do nothing, as no pass
    // clicks anything.
    dashboard::PortfolioInsightPanel panel([](QWidget *, QList<Project>) {},
                                           [](QWidget *, QList<CommercialStatementSummary>) {});
    panel.resize(1400, 700);
    panel.show();
    QApplication::sendPostedEvents();
    bool loading = false;
    for (auto _ : state) {
        // Flipped before each call, so no call repeats the arguments of the one before, even
        // though the projects and summaries stay the same. The first pass sends true.
        loading = !loading;
        panel.setFigures(inputs.projects, inputs.period, loading);
        // Work that the panel puts off by posting events is carried out here, inside the timed
        // pass, and doesn't spill into the next one.
        QApplication::sendPostedEvents();
    }
}
BENCHMARK(insightPanel)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void paintRing(benchmark::State &state) {
    // Five slices of unequal size, 93 in all, so the ring has both a thin slice of 3 and a wide
    // one of 40.
    const QList<dashboard::DonutSegment> slices{{QStringLiteral("Pre-start"), 12, DashboardAccent::preStart},
                                                {QStringLiteral("Active"), 30, DashboardAccent::active},
                                                {QStringLiteral("Defects Period"), 8, DashboardAccent::defectsPeriod},
                                                {QStringLiteral("On-Hold"), 3, DashboardAccent::onHold},
                                                {QStringLiteral("Completed"), 40, DashboardAccent::completed}};
    QImage frame(116, 116, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // The image is reused, so without the clearing each ring would be blended over the last
        // one. The fill is part of the measured time.
        frame.fill(Qt::transparent);
        QPainter painter(&frame);
        dashboard::paintDonut(painter, QSizeF(116, 116), slices, false);
        painter.end();
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(paintRing)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime()->UseRealTime();

void paintEmptyRing(benchmark::State &state) {
    QImage frame(116, 116, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        frame.fill(Qt::transparent);
        QPainter painter(&frame);
        // The same paint call as in paintRing, but with no slices and the last flag set, at the
        // same size so that the two times can be compared.
        dashboard::paintDonut(painter, QSizeF(116, 116), {}, true);
        painter.end();
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(paintEmptyRing)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime()->UseRealTime();

void paintBridge(benchmark::State &state) {
    QImage frame(360, 82, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        frame.fill(Qt::transparent);
        QPainter painter(&frame);
        // One amount is negative and one positive, so the bridge is painted with steps both down
        // and up.
        dashboard::paintFinancialBridge(painter, QSizeF(360, 82), 1250000, -85000, 42000);
        painter.end();
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(paintBridge)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime()->UseRealTime();

} // namespace

int main(int argc, char **argv) { return pellorin::bench::runGuiBenchmarks<QApplication>(argc, argv); }
