// The operations view of a large labour model: 20 labour types over 104 weeks, most weeks staffed.
// Targets: the body (introduction, figures, heading and schedule grid) built, laid out and first
// painted under 150 ms; one week edited, the body refreshed and the schedule and figures repainted
// under 30 ms.

#include "features/labour/presentation/labour_operations_body.h"
#include "features/labour/presentation/labour_page_pieces.h"
#include "features/labour/presentation/labour_schedule_grid.h"

#include "support/pdf_benchmarks.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>

using namespace pellorin;
using namespace pellorin::labour;

namespace {

// Builds a labour model in memory and times LabourOperationsBody painting it into an image,
// without a window ever being shown. scheduleModel and scheduleMondays feed both benchmarks and
// must agree on the Mondays, since the body takes its weeks separately from the model. One
// benchmark constructs the body anew on every pass; the other keeps one body, changes the model
// behind it and calls refresh before painting.
constexpr int scheduleRoles = 20;
constexpr int scheduleWeeks = 104;
const QDate scheduleFirstMonday(2026, 1, 5);

QList<QDate> scheduleMondays() {
    QList<QDate> weeks;
    for (int w = 0; w < scheduleWeeks; ++w) {
        weeks.append(scheduleFirstMonday.addDays(7 * w));
    }
    return weeks;
}

ProjectLabourModel scheduleModel() {
    ProjectLabourModel model;
    model.projectId = QStringLiteral("bench-schedule");
    for (int r = 0; r < scheduleRoles; ++r) {
        LabourRolePlan role;
        role.id = QStringLiteral("role-%1").arg(r);
        role.name = QStringLiteral("Trade %1").arg(r);
        for (int w = 0; w < scheduleWeeks; ++w) {
            // Leaves out one week in five for each role, shifted by a week from role to role: role
            // 0 skips weeks 0, 5 and 10, role 1 skips weeks 4 and 9.
            if ((r + w) % 5 != 0) {
                role.weeks.insert({scheduleFirstMonday.addDays(7 * w), 1 + (r + w) % 4,
                                   (w % 3 == 0) ? QList<int>{1, 2, 3, 4, 5, 6} : QList<int>{1, 2, 3, 4, 5}});
            }
        }
        model.roles.append(role);
    }
    model.planningWeeks = scheduleMondays();
    return model;
}

// The painter ends when the function returns, which frees the canvas for the next call, as an
// image takes one painter at a time.
void paintOnce(QWidget &widget, QImage &canvas) {
    QPainter painter(&canvas);
    widget.render(&painter);
}

void BM_LabourOperationsBodyFirstPaint(benchmark::State &state) {
    const ProjectLabourModel model = scheduleModel();
    const QList<QDate> weeks = scheduleMondays();
    QImage canvas(1280, 2000, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        LabourOperationsBody body([&model] { return &model; }, LabourProgrammeCalendar(), weeks);
        body.resize(1280, body.sizeHint().height());
        body.grid()->horizontalScrollBar()->setValue(0);
        paintOnce(body, canvas);
        benchmark::DoNotOptimize(canvas.constBits());
    }
}
BENCHMARK(BM_LabourOperationsBodyFirstPaint)->Unit(benchmark::kMillisecond);

void BM_LabourWeekEditRepaint(benchmark::State &state) {
    ProjectLabourModel model = scheduleModel();
    const QList<QDate> weeks = scheduleMondays();
    QImage canvas(1280, 2000, QImage::Format_ARGB32_Premultiplied);
    // The body reads the model through this reference, so it can see the edits made below. The
    // model is declared first and so outlives the body.
    LabourOperationsBody body([&model] { return &model; }, LabourProgrammeCalendar(), weeks);
    body.resize(1280, body.sizeHint().height());
    paintOnce(body, canvas);
    QWidget *figures = body.metrics().first()->parentWidget();
    int quantity = 1;
    for (auto _ : state) {
        // Steps through 2 to 9 and then 1, so each pass changes the value. Role 7 starts without
        // week 3, since (7 + 3) % 5 is 0, so the first pass adds that week.
        quantity = quantity % 9 + 1;
        model.roles[7].weeks.insert({weeks.at(3), quantity, {1, 2, 3, 4, 5}});
        body.refresh(weeks);
        // What the edit repaints: the schedule and the figures above it.
        paintOnce(*body.grid(), canvas);
        paintOnce(*figures, canvas);
        benchmark::DoNotOptimize(canvas.constBits());
    }
}
BENCHMARK(BM_LabourWeekEditRepaint)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) { return pellorin::bench::runGuiBenchmarks<QApplication>(argc, argv); }
