// The commercial weekly plan of a large labour model: 20 labour types over 104 weeks, 3,000 actual
// entries, 300 forecast overrides and 8,000 Team Plan assignments. Targets: the plan's cells built
// after a model change under 120 ms; one frame of sideways scrolling, as much of the plan as a
// 1280 x 800 window shows, painted under 16 ms; the panel built, laid out and first painted under
// 200 ms; one week edited, the plan set again and the window's view of it repainted under 150 ms.

#include "features/labour/presentation/commercial_labour_weekly_plan.h"

#include "support/pdf_benchmarks.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>

using namespace pellorin;
using namespace pellorin::labour;

namespace {

constexpr int planRoles = 20;
constexpr int planWeeks = 104;
// A Monday, and the origin of each week in the fixture: week w starts 7 * w days later, so week
// 103 starts on 27 December 2027.
const QDate planFirstMonday(2026, 1, 5);
// A Wednesday in week 49, counted from 0. The actual entries below fill weeks 0 to 49 and the
// forecast overrides start at week 52, so the two never share a week.
const QDate planToday(2026, 12, 16);
// The costings, planned weeks, baseline end, entries and overrides are all filed under this one
// id, and setPlan() is asked for the same one.
const QString planStatement = QStringLiteral("main-works");

QList<QDate> planMondays() {
    QList<QDate> weeks;
    for (int w = 0; w < planWeeks; ++w) {
        weeks.append(planFirstMonday.addDays(7 * w));
    }
    return weeks;
}

ProjectLabourModel planModel() {
    ProjectLabourModel model;
    model.projectId = QStringLiteral("bench-plan");
    for (int r = 0; r < planRoles; ++r) {
        LabourRolePlan role;
        role.id = QStringLiteral("role-%1").arg(r);
        role.name = QStringLiteral("Trade %1").arg(r);
        role.costings.insert(planStatement, {18.5 + r, 8, 0});
        for (int w = 0; w < planWeeks; ++w) {
            // Leaves one week in five empty, at a different place for neighbouring roles: role 0
            // misses weeks 0, 5 and 10, role 1 misses 4, 9 and 14. Planned quantities run from 1
            // to 4.
            if ((r + w) % 5 != 0) {
                role.commercialWeeks[planStatement].insert(
                    {planFirstMonday.addDays(7 * w), 1 + (r + w) % 4, {1, 2, 3, 4, 5}});
            }
        }
        model.roles.append(role);
    }
    // The baseline ends at week 90, which starts on 27 September 2027, so the last 13 weeks of the
    // plan lie beyond it.
    model.commercialBaselineEnds.insert(planStatement, labourWeekKey(planFirstMonday.addDays(7 * 90)));
    for (int i = 0; i < 3000; ++i) {
        LabourActualEntry entry;
        entry.id = QStringLiteral("entry-%1").arg(i);
        entry.statementId = planStatement;
        // Weeks repeat every 50 entries and trades every 20, so the pairs repeat every 100: the
        // 3,000 entries pile up 30 deep on 100 pairs of week and trade.
        entry.weekStart = planFirstMonday.addDays(7 * (i % 50));
        entry.tradeName = QStringLiteral("Trade %1").arg(i % planRoles);
        entry.hours = 8 + i % 30;
        entry.hourlyRate = 20;
        model.actualEntries.append(entry);
    }
    for (int i = 0; i < 300; ++i) {
        LabourForecastOverride item;
        item.id = QStringLiteral("override-%1").arg(i);
        item.statementId = planStatement;
        item.weekStart = planFirstMonday.addDays(7 * (52 + i % 52));
        item.tradeName = QStringLiteral("Extra %1").arg(i % 7);
        // Odd overrides name an existing role and even ones name none. As 20 is even, only
        // odd-numbered roles are ever named.
        item.sourceRoleId = i % 2 ? std::optional<QString>(QStringLiteral("role-%1").arg(i % planRoles)) : std::nullopt;
        item.quantity = 1 + i % 3;
        item.hoursPerPerson = 40;
        item.hourlyRate = 22;
        model.forecastOverrides.append(item);
    }
    return model;
}

QList<TeamSheetAssignment> planAssignments() {
    QList<TeamSheetAssignment> assignments;
    for (int i = 0; i < 8000; ++i) {
        TeamSheetAssignment assignment;
        // One assignment in four belongs to another project, leaving 6,000 for this one. Because
        // 20 and 104 both divide by 4, trades 0, 4, 8, 12 and 16 and the weeks whose number
        // divides by 4 occur only in the other project.
        assignment.projectId = i % 4 ? QStringLiteral("bench-plan") : QStringLiteral("elsewhere");
        assignment.operativeId = QStringLiteral("op-%1").arg(i % 400);
        assignment.operativeName = assignment.operativeId;
        assignment.jobDescription = QStringLiteral("Trade %1").arg(i % planRoles);
        assignment.weekStart = planFirstMonday.addDays(7 * (i % planWeeks));
        assignment.days = {1, 2, 3, 4, 5};
        assignments.append(assignment);
    }
    return assignments;
}

void BM_CommercialPlanBuild(benchmark::State &state) {
    const ProjectLabourModel model = planModel();
    const QList<QDate> weeks = planMondays();
    const QList<TeamSheetAssignment> assignments = planAssignments();
    CommercialLabourPlanGrid grid;
    for (auto _ : state) {
        // The same grid is used throughout, so from the second pass on this replaces a plan
        // already set.
        grid.setPlan(model, planStatement, weeks, assignments, planToday);
        benchmark::DoNotOptimize(grid.roleCount());
    }
}
BENCHMARK(BM_CommercialPlanBuild)->Unit(benchmark::kMillisecond);

void BM_CommercialPlanScrollFrame(benchmark::State &state) {
    const ProjectLabourModel model = planModel();
    CommercialLabourPlanGrid grid;
    // Sized before the plan is set; the scroll bar's range depends on this width.
    grid.resize(1280, 400);
    grid.setPlan(model, planStatement, planMondays(), planAssignments(), planToday);
    // What a 1280 x 800 window shows of the plan: a frame paints that much of it.
    const QRegion window(0, 0, 1280, 800);
    QImage canvas(1280, 800, QImage::Format_ARGB32_Premultiplied);
    QScrollBar *bar = grid.horizontalScrollBar();
    int offset = 0;
    for (auto _ : state) {
        // Moves 40 on and wraps at the end: with a maximum of 100 the offsets go 40, 80, 20, 60,
        // 0. The lower bound of 1 avoids a remainder by zero when there is nothing to scroll.
        offset = (offset + 40) % std::max(1, bar->maximum());
        bar->setValue(offset);
        QPainter painter(&canvas);
        grid.render(&painter, QPoint(), window);
        // Painting is ended before the pixels are read.
        painter.end();
        benchmark::DoNotOptimize(canvas.constBits());
    }
}
BENCHMARK(BM_CommercialPlanScrollFrame)->Unit(benchmark::kMillisecond);

void BM_CommercialPlanFirstPaint(benchmark::State &state) {
    const ProjectLabourModel model = planModel();
    const QList<QDate> weeks = planMondays();
    const QList<TeamSheetAssignment> assignments = planAssignments();
    QImage canvas(1280, 800, QImage::Format_ARGB32_Premultiplied);
    const QRegion window(0, 0, 1280, 800);
    for (auto _ : state) {
        // Built and destroyed within each pass, so both are timed. It is never shown: render() can
        // draw a hidden widget and settles its layout first.
        CommercialLabourWeeklyPlan plan;
        plan.grid()->setPlan(model, planStatement, weeks, assignments, planToday);
        // The height comes from the size hint, so it must be read after the plan is set.
        plan.resize(1280, plan.sizeHint().height());
        QPainter painter(&canvas);
        plan.render(&painter, QPoint(), window);
        painter.end();
        benchmark::DoNotOptimize(canvas.constBits());
    }
}
BENCHMARK(BM_CommercialPlanFirstPaint)->Unit(benchmark::kMillisecond);

void BM_CommercialPlanWeekEdit(benchmark::State &state) {
    ProjectLabourModel model = planModel();
    const QList<QDate> weeks = planMondays();
    const QList<TeamSheetAssignment> assignments = planAssignments();
    QImage canvas(1280, 800, QImage::Format_ARGB32_Premultiplied);
    const QRegion window(0, 0, 1280, 800);
    CommercialLabourWeeklyPlan plan;
    plan.grid()->setPlan(model, planStatement, weeks, assignments, planToday);
    plan.resize(1280, plan.sizeHint().height());
    int quantity = 1;
    for (auto _ : state) {
        // Goes 2, 3 and so on to 9, then 1, so the quantity differs from the one before on each
        // pass.
        quantity = quantity % 9 + 1;
        // Week 2 of role 3 is one of the gaps planModel() leaves, since (3 + 2) % 5 is 0, so the
        // first pass fills an empty week and later ones change its quantity.
        model.roles[3].commercialWeeks[planStatement].insert({weeks.at(2), quantity, {1, 2, 3, 4, 5}});
        // The grid is handed the whole plan again, not just the edited week, so the full rebuild
        // is part of the time.
        plan.grid()->setPlan(model, planStatement, weeks, assignments, planToday);
        QPainter painter(&canvas);
        plan.render(&painter, QPoint(), window);
        painter.end();
        benchmark::DoNotOptimize(canvas.constBits());
    }
}
BENCHMARK(BM_CommercialPlanWeekEdit)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) { return pellorin::bench::runGuiBenchmarks<QApplication>(argc, argv); }
