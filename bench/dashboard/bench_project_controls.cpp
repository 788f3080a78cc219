// The project controls: the feature breakdown dialog opened over 500 projects (the defects kind with
// its retention columns and the programme kind with 20 tasks a project), laid out and painted once;
// and the panel given new totals. Targets: a breakdown under 100 ms, a panel rebuild under 5 ms.

#include "features/dashboard/presentation/feature_breakdown_dialog.h"
#include "features/dashboard/presentation/project_controls_panel.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "support/pdf_benchmarks.h"

using namespace pellorin;

namespace {

constexpr int breakdownProjects = 500;

// Built on the first call and then shared by reference, so the defects and programme runs open the
// dialog over the same rows.
const dashboard::DashboardFeatureSummary &breakdownSummary() {
    static const dashboard::DashboardFeatureSummary summary = [] {
        const QDate today = QDate::currentDate();
        QList<dashboard::DashboardFeatureProjectRow> rows;
        for (int i = 0; i < breakdownProjects; ++i) {
            dashboard::DashboardFeatureProjectRow row;
            row.project.id = QStringLiteral("p-%1").arg(i, 4, 10, QLatin1Char('0'));
            row.project.projectName = QStringLiteral("Project %1").arg(breakdownProjects - i);
            // Most rows in their defects period, so both kinds list about 500 rows.
            row.project.status = i % 10 == 0 ? ProjectStatus::active : ProjectStatus::defectsPeriod;
            if (i % 7 != 0) {
                // Runs from 100 days ago to 199 days ahead, which mixes ended and running defects
                // periods: i = 1 ended 99 days ago, i = 150 ends in 50 days. Projects whose index
                // divides by 7 keep no end date.
                row.project.defectsEndDate = today.addDays(i % 300 - 100);
            }
            row.project.retentionPercentage = i % 4 == 0 ? 2.5 : 5;
            row.project.contractValue = 150000 + i * 1000;
            // The cast takes the numbers 0, 1 and 2, so renumbering the enum changes which stages
            // the rows hold.
            row.defectsWorkflow.stage = DefectsWorkflowStage(i % 3);
            row.defectsWorkflow.scheduledDate = today.addDays(i % 20);
            for (int t = 0; t < 20; ++t) {
                ProgrammeTask task;
                task.id = QStringLiteral("t-%1").arg(t);
                // Each task lasts 20 days and starts 3 days after the one before. Tasks 0 to 3
                // have ended, 4 to 10 span today and 11 to 19 are still to start. Progress never
                // reaches 100 (its highest is 98, at t = 14), so the ended tasks are all
                // unfinished.
                task.startDate = today.addDays(t * 3 - 30);
                task.endDate = today.addDays(t * 3 - 10);
                task.progressPercentage = (t * 7) % 100;
                row.tasks << task;
            }
            rows << row;
        }
        return dashboard::DashboardFeatureSummary(rows);
    }();
    return summary;
}

// Times a dialog's whole life: construction, showing, layout, one painting into the image and
// destruction. The parent window is made once, outside the loop.
void openBreakdown(benchmark::State &state, dashboard::DashboardFeatureBreakdown kind) {
    QImage frame(1200, 900, QImage::Format_ARGB32_Premultiplied);
    QWidget window;
    window.resize(1400, 1000);
    window.show();
    dashboard::FeatureBreakdownOptions options;
    options.mayChangeStage = true;
    options.followSummary = false;
    for (auto _ : state) {
        auto *dialog = new dashboard::FeatureBreakdownDialog(&window, breakdownSummary(), kind, options);
        dialog->show();
        // No event loop runs here, so the events posted by showing the dialog are delivered by
        // hand before it is painted.
        QApplication::sendPostedEvents();
        QPainter painter(&frame);
        dialog->render(&painter);
        // Ends painting before the pixels are read; an image can have only one active painter at a
        // time.
        painter.end();
        benchmark::DoNotOptimize(frame.constBits());
        // Deleted at once, not with deleteLater, so the cost of teardown falls in the same
        // iteration and dialogs do not pile up under the parent window.
        delete dialog;
    }
}
BENCHMARK_CAPTURE(openBreakdown, defects, dashboard::DashboardFeatureBreakdown::defects)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK_CAPTURE(openBreakdown, programme, dashboard::DashboardFeatureBreakdown::programme)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

void panelRebuild(benchmark::State &state) {
    dashboard::ProjectControlsPanel panel(
        [](QWidget *, dashboard::DashboardFeatureSummary, dashboard::DashboardFeatureBreakdown) {});
    panel.resize(1600, 700);
    panel.show();
    QApplication::sendPostedEvents();
    dashboard::DashboardFeatureTotals totals;
    int step = 0;
    for (auto _ : state) {
        // Consecutive steps differ in all three figures, so the panel never gets the same totals
        // twice running: step 49 gives 49, 19 and 49, step 50 gives 0, 20 and 50.
        ++step;
        totals.openActions = step % 50;
        totals.outstandingSnags = step % 30;
        totals.actualProgress = step % 100;
        panel.setFigures(dashboard::DashboardFeatureSummary(), true, totals);
        // Delivers what the new figures posted, such as layout requests, within the iteration that
        // caused it. Nothing is rendered to an image here.
        QApplication::sendPostedEvents();
    }
}
BENCHMARK(panelRebuild)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime()->UseRealTime();

} // namespace

int main(int argc, char **argv) { return pellorin::bench::runGuiBenchmarks<QApplication>(argc, argv); }
