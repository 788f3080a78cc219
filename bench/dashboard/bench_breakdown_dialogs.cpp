// The dashboard's commercial and CVR breakdown dialogs opened over 2,000 projects, laid out and
// painted once. Target: each opens in under 100 ms (rows are built as they scroll into view).

#include "features/dashboard/presentation/financial_snapshot.h"
#include "features/dashboard/presentation/profitability_panel.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "support/pdf_benchmarks.h"

using namespace pellorin;

namespace {

// Measures how long a breakdown dialog takes to be created, shown, laid out, painted into an image
// and destroyed. Both benchmarks go through openAndPaint and differ only in the dialog they hand
// it. Their rows come from lists that are built on first use and then shared by reference, the
// period rows being made from the same summaries as the commercial ones.
constexpr int breakdownLines = 2000;

CommercialStatementSummary benchSummary(int i) {
    CommercialStatementSummary summary;
    summary.projectId = QStringLiteral("p-%1").arg(i, 4, 10, QLatin1Char('0'));
    // Names count down while ids count up: p-0000 is Project 2000 and p-1999 is Project 1, so id
    // order and name order differ.
    summary.projectName = QStringLiteral("Project %1").arg(breakdownLines - i);
    summary.status = ProjectStatus(i % 5);
    summary.contractSum = 250000 + i * 1000;
    summary.approvedMovement = (i % 9) * 1500;
    summary.pendingMovement = (i % 4) * 800;
    summary.cvrForecastCost = summary.contractSum * 0.88;
    summary.hasStatement = i % 3 != 0;
    return summary;
}

const QList<CommercialStatementSummary> &benchSummaries() {
    static const QList<CommercialStatementSummary> summaries = [] {
        QList<CommercialStatementSummary> out;
        for (int i = 0; i < breakdownLines; ++i) {
            out << benchSummary(i);
        }
        return out;
    }();
    return summaries;
}

const QList<dashboard::PeriodCommercialRow> &benchPeriodRows() {
    static const QList<dashboard::PeriodCommercialRow> rows = [] {
        QList<dashboard::PeriodCommercialRow> out;
        for (const CommercialStatementSummary &summary : benchSummaries()) {
            dashboard::PeriodCommercialRow row;
            row.project.id = summary.projectId;
            row.project.projectName = summary.projectName;
            // Whole-life and period figures are the same summary here, so the dialog gets full
            // rows without any period being worked out.
            row.fullSummary = summary;
            row.periodSummary = summary;
            out << row;
        }
        return out;
    }();
    return rows;
}

// Open takes the parent window and returns a dialog made with new; this function owns that dialog
// and deletes it.
template<typename Open>
void openAndPaint(benchmark::State &state, Open open) {
    QImage frame(1200, 900, QImage::Format_ARGB32_Premultiplied);
    QWidget window;
    window.resize(1400, 1000);
    window.show();
    for (auto _ : state) {
        QWidget *dialog = open(&window);
        dialog->show();
        // Delivers the events that showing the dialog has queued, such as layout requests, because
        // no event loop runs here to do it before the render.
        QApplication::sendPostedEvents();
        QPainter painter(&frame);
        dialog->render(&painter);
        // The painter has to let go of the image before its pixels are read and before the next
        // pass starts another painter on it.
        painter.end();
        benchmark::DoNotOptimize(frame.constBits());
        // Deleted within the pass, so tearing down is timed too and dialogs don't pile up under
        // the window.
        delete dialog;
    }
}

void commercialBreakdown(benchmark::State &state) {
    openAndPaint(state,
                 [](QWidget *window) { return new dashboard::FinancialBreakdownDialog(window, benchSummaries()); });
}
// CPU time is taken for the whole process, so work on other threads counts, while wall-clock time
// decides how many passes run.
BENCHMARK(commercialBreakdown)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void cvrBreakdown(benchmark::State &state) {
    openAndPaint(state, [](QWidget *window) { return new dashboard::CvrPortfolioDialog(window, benchPeriodRows()); });
}
BENCHMARK(cvrBreakdown)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

} // namespace

int main(int argc, char **argv) { return pellorin::bench::runGuiBenchmarks<QApplication>(argc, argv); }
