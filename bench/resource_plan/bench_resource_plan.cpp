// The weekly resource plan of a busy company: 400 master programme rows (half of them with split
// site-manager cover), 60 site managers and 200 leave periods with cover, over twelve weeks. The
// loads are worked out whenever the rows, staff or leave change and on every role or week change
// (target under 30 ms); the grid of 60 lines is then laid out and painted (target under 200 ms).

#include "model/programme/domain/resource_plan.h"
#include "features/resource_plan/presentation/resource_plan_grid.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPixmap>

using namespace pellorin;

namespace {

// Times the two halves of showing a resource plan: working out each person's load, and laying out
// and painting a grid of those loads. The builders derive rows, staff and leave from an index
// alone, so repeated runs measure the same data, and they share one naming function so that people
// match across the three lists. Those lists are built before the timed loops. The Qt application
// must exist before the benchmarks run, because the second one creates a widget.
constexpr int planRowCount = 400;
constexpr int planPeople = 60;
constexpr int planLeavePeriods = 200;
const QDate planFirstMonday(2026, 6, 1);

QString planPerson(int i) { return QStringLiteral("Site Manager %1").arg(i % planPeople); }

QList<MasterProgrammeProjectRow> planRows() {
    QList<MasterProgrammeProjectRow> rows;
    for (int i = 0; i < planRowCount; ++i) {
        MasterProgrammeProjectRow row;
        row.project.id = QStringLiteral("project-%1").arg(i);
        row.project.workspaceId = QStringLiteral("w1");
        row.project.projectName = QStringLiteral("Project %1").arg(i);
        row.project.siteManagerName = planPerson(i);
        // Starts fall between 30 days before the first Monday and 59 days after it, so some rows
        // end before the plan's first week: row 0 runs from 2 May to 22 May 2026.
        row.start = planFirstMonday.addDays(-30 + (i * 7) % 90);
        row.finish = row.start.addDays(20 + (i * 13) % 120);
        if (i % 2 == 0) {
            // Integer division keeps the split on whole days. Row 0 lasts 20 days, so its first
            // cover ends on 12 May and the second begins on 13 May, with no gap and no shared day.
            const QDate middle = row.start.addDays((row.finish.toJulianDay() - row.start.toJulianDay()) / 2);
            row.siteManagerCoverPeriods = {{planPerson(i), row.start, middle},
                                           {planPerson(i + 17), middle.addDays(1), row.finish}};
        }
        rows.append(row);
    }
    return rows;
}

QStringList planStaff() {
    QStringList names;
    for (int i = 0; i < planPeople; ++i) {
        names.append(planPerson(i));
    }
    return names;
}

QList<ResourceLeavePeriod> planLeave() {
    QList<ResourceLeavePeriod> leave;
    for (int i = 0; i < planLeavePeriods; ++i) {
        // Starts spread over the 84 days of twelve weeks, and late periods run past the end:
        // period 67 starts on day 83 and ends on day 89.
        const QDate start = planFirstMonday.addDays((i * 5) % 84);
        // Every third period has no cover. The others name the person seven places on, who with 60
        // names is never the person on leave.
        leave.append({QStringLiteral("siteManager"), planPerson(i), start, start.addDays(2 + i % 7),
                      i % 3 == 0 ? std::nullopt : std::optional<QString>(planPerson(i + 7))});
    }
    return leave;
}

void resourcePlanLoads(benchmark::State &state) {
    const QList<MasterProgrammeProjectRow> rows = planRows();
    const QStringList staff = planStaff();
    const QList<ResourceLeavePeriod> leave = planLeave();
    const QList<QDate> weeks = resourceWeeks(planFirstMonday);
    qsizetype people = 0;
    for (auto _ : state) {
        const QList<ResourcePersonLoad> loads = resourceLoads(rows, weeks, ResourceRole::siteManager, staff, leave);
        people = loads.size();
        // Counting the clashes is part of the timed work, and handing the count to DoNotOptimize
        // keeps the compiler from dropping it.
        benchmark::DoNotOptimize(resourceClashCount(loads, ResourceRole::siteManager));
    }
    state.counters["people"] = double(people);
    state.SetLabel("target: under 30 ms");
}

void resourcePlanGridFirstLayout(benchmark::State &state) {
    const QList<ResourcePersonLoad> loads =
        resourceLoads(planRows(), resourceWeeks(planFirstMonday), ResourceRole::siteManager, planStaff(), planLeave());
    for (auto _ : state) {
        // A new grid in each pass keeps this a first layout. Its destruction at the end of the
        // pass is timed as well.
        resource_plan::ResourcePlanGrid grid;
        grid.setPlan(loads, resourceWeeks(planFirstMonday), true);
        grid.show();
        // grab() paints the widget into a pixmap at once, without waiting for the event loop to
        // deliver a paint event.
        const QPixmap frame = grid.grab();
        benchmark::DoNotOptimize(frame.cacheKey());
    }
    state.counters["lines"] = double(loads.size());
    state.SetLabel("target: under 200 ms");
}

} // namespace

BENCHMARK(resourcePlanLoads)->Unit(benchmark::kMillisecond);
BENCHMARK(resourcePlanGridFirstLayout)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
    // Qt chooses its platform plugin while QApplication is constructed, so the default has to be
    // in the environment before that. A value already set by the caller is kept.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
