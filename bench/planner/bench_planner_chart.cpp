// Painting the visible part of a 5,000-row programme's chart while it scrolls: 100 sections of 49
// tasks over a year, every pattern in use, 4,000 finish-to-start links, split bars and a shutdown.
// Each frame scrolls three rows down and five days across and paints the 1200 x 800 viewport into an
// image, as the screen does. Target: under 8 ms a frame.

#include "model/programme/domain/planner_sections.h"
#include "features/planner/domain/planner_trades.h"
#include "features/planner/domain/planner_view.h"
#include "features/planner/presentation/planner_gantt_panel.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

using namespace pellorin;
using namespace pellorin::planner;

namespace {

// Times the painting of a Gantt chart viewport as it scrolls over a large generated programme. The
// generator's rows are filtered and turned into chart content once, together with section ids,
// planned progress and the date window, and a single chart object keeps that content for the whole
// run. Each timed pass then only moves the offsets and paints into the same image. The main
// function picks the offscreen platform before it creates the application, which the chart needs.
PlannerProgramme largeProgramme() {
    PlannerProgramme programme;
    programme.trades = defaultTradeKey();
    programme.nonWorkingPeriods = {{QDate(2026, 7, 27), QDate(2026, 8, 7), QStringLiteral("Summer shutdown")}};
    const QDate start(2026, 3, 2);
    qint64 id = 1;
    int links = 0;
    for (int s = 0; s < 100; ++s) {
        const qint64 sectionId = id++;
        programme.tasks << PlannerItem::make(sectionId, QStringLiteral("Section %1").arg(s), QStringLiteral("Summary"),
                                             ItemType::section, start, start, 0, sectionId, 0xFFDBEAFE);
        for (int t = 0; t < 49; ++t) {
            const TradeStyle &trade = programme.trades.at(t % programme.trades.size());
            const QDate first = start.addDays((s * 3 + t * 2) % 330);
            // Bars last 3 to 11 days beyond their start while starts step by two, so a linked bar
            // usually begins before its predecessor ends, and its arrow has to run backwards.
            PlannerItem row = PlannerItem::make(id, QStringLiteral("Task %1").arg(id), trade.name, ItemType::task,
                                                first, first.addDays(3 + t % 9), (t * 7) % 100, id, trade.color);
            row.pattern = trade.pattern;
            row.sectionId = sectionId;
            // Picks t = 3, 13, 23, 33 and 43, so 500 bars are split. Their ends lie 6 to 10 days
            // after the start, so the second segment, ending on day 6, stays within the row.
            if (t % 10 == 3) {
                row.segments = {{first, first.addDays(1), QStringLiteral("Install")},
                                {first.addDays(4), first.addDays(6), QStringLiteral("Commission")}};
            }
            if (t > 0 && links < 4000) {
                row.dependencies = finishStartLinks({id - 1});
                ++links;
            }
            programme.tasks << row;
            ++id;
        }
    }
    return programme;
}

void paintScrollingViewport(benchmark::State &state) {
    const PlannerProgramme programme = largeProgramme();
    const QDate today(2026, 6, 15);
    PlannerChartContent content;
    content.rows = filteredProgrammeItems(programme, true, today);
    for (const PlannerItem &section : plannerSections(programme.tasks)) {
        content.sectionIds.insert(section.id);
    }
    for (const PlannerItem &row : content.rows) {
        // Worked out here for each visible row and keyed by its id, so its cost stays out of the
        // frame time.
        content.plannedProgress.insert(row.id, plannedProgress(programme, row, today));
    }
    content.window = clampDateWindow(plannerDateWindow(content.rows, today));
    content.today = today;
    // The horizontal step of 110 in the loop is five of these days, so the two numbers have to
    // change together.
    content.dayWidth = 22;
    content.calendar = programme.calendar();
    content.periods = programme.nonWorkingPeriods;
    content.showBaseline = true;

    PlannerGanttChart chart(nullptr);
    chart.resize(1200, 800);
    chart.setContent(content);
    QImage frame(1200, 800, QImage::Format_ARGB32_Premultiplied);
    // The floor of zero keeps the offsets from going negative when the content is smaller than the
    // viewport.
    const double maxX = std::max(0.0, chart.contentWidth() - 1200);
    const double maxY = std::max(0.0, chart.contentHeight() - 726);
    double x = 0;
    double y = 0;
    for (auto _ : state) {
        // Each axis returns to zero by itself when its next step would pass the limit, so the
        // pairs of offsets vary from frame to frame. The first frame is already one step in, if
        // there is room for it.
        x = x + 110 > maxX ? 0 : x + 110;
        y = y + 168 > maxY ? 0 : y + 168;
        chart.setOffsets(x, y);
        QPainter painter(&frame);
        chart.paintTo(painter, QRect(0, 0, 1200, 800));
        // Ends the painting before the pixels are read; constBits then reads them without
        // detaching the image.
        painter.end();
        benchmark::DoNotOptimize(frame.constBits());
    }
    state.counters["rows"] = double(content.rows.size());
    state.counters["arrowRoutings"] = chart.arrowRoutings();
}
BENCHMARK(paintScrollingViewport)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char **argv) {
    // Has to come before QApplication, which chooses its platform plugin on construction. It
    // replaces any value already set.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
