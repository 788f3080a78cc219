// Opening and scheduling a large programme: a stored document of 5,000 rows (100 sections of 49
// tasks) with 4,000 finish-to-start links is decoded, laid over the planner, every linked row is
// aligned to its links, and a move of the first row is carried down every chain it starts.
// Target: under 300 ms for the whole. A second case carries a move down one chain of 5,000 rows.

#include "features/planner/domain/planner_apply.h"
#include "model/programme/domain/planner_document.h"
#include "features/planner/domain/planner_scheduling.h"
#include "features/planner/domain/planner_trades.h"

#include <benchmark/benchmark.h>

using namespace pellorin;
using namespace pellorin::planner;

namespace {

// Times four pieces of work on large programmes: opening and scheduling one, decoding its stored
// text, encoding it again, and following links down a single chain. largeProgrammeText supplies
// the text for the first three, while the chain case builds its own rows. openAndSchedule applies
// the decoded text to an empty programme, aligns the linked rows, then shifts the first task of
// each section and aligns what follows it. The section and task counts here also fix row
// positions, which openAndSchedule uses to find those first tasks.
constexpr int sectionCount = 100;
constexpr int tasksPerSection = 49;
constexpr int linkCount = 4000;
const QDate programmeStart(2026, 3, 2);

QString largeProgrammeText() {
    PlannerProgramme programme;
    programme.trades = defaultTradeKey();
    programme.nonWorkingPeriods = {{QDate(2026, 7, 27), QDate(2026, 8, 7), QStringLiteral("Summer shutdown")}};
    // Ids count up in list order, sections included, so a row's id is its index plus one.
    qint64 id = 1;
    int links = 0;
    for (int s = 0; s < sectionCount; ++s) {
        const qint64 sectionId = id++;
        programme.tasks << PlannerItem::make(sectionId, QStringLiteral("Section %1").arg(s), QStringLiteral("Summary"),
                                             ItemType::section, programmeStart, programmeStart.addDays(300), 0,
                                             sectionId, 0xFFDBEAFE);
        for (int t = 0; t < tasksPerSection; ++t) {
            // Starts step two days per task while durations run from 0 to 5 days, so some linked
            // tasks begin before their predecessor ends: in section 0, t = 5 covers days 10 to 15
            // and t = 6 starts on day 12. That gives the alignment real work.
            const QDate start = programmeStart.addDays((s * 3 + t * 2) % 280);
            PlannerItem row =
                PlannerItem::make(id, QStringLiteral("Task %1").arg(id), defaultTradeKey().at(t % 33).name,
                                  ItemType::task, start, start.addDays(t % 6), 0, id, 0xFF94A3B8);
            row.sectionId = sectionId;
            // A section's first task has no link, so chains stay inside their section and each
            // section can use 48 links. Sections 0 to 82 take 3,984, section 83 takes the last 16,
            // and later sections have none.
            if (t > 0 && links < linkCount) {
                row.dependencies = finishStartLinks({id - 1});
                ++links;
            }
            programme.tasks << row;
            ++id;
        }
    }
    return programmeStateText(programme);
}

void openAndSchedule(PlannerProgramme &programme, const QString &text) {
    const auto saved = decodeProgrammeState(text);
    applyProgrammeState(programme, *saved, PlannerPageProject{QStringLiteral("Bench"), std::nullopt});
    // Built only after applyProgrammeState has filled the tasks, because it is given those rows
    // and their calendar.
    DependencyScheduler scheduler(programme.tasks, programme.calendar());
    for (PlannerItem &row : programme.tasks) {
        if (!row.dependencies.isEmpty()) {
            row = scheduler.alignItemToDependencies(row);
        }
    }
    for (int s = 0; s < sectionCount; ++s) {
        // Steps over the section row: for s = 2 the section is at index 100 and its first task at
        // 101. This counts on the applied tasks keeping their stored order.
        const qsizetype first = qsizetype(s) * (tasksPerSection + 1) + 1;
        programme.tasks[first] = shiftPlannerItemToStart(
            programme.tasks.at(first), programme.tasks.at(first).startDate.addDays(5), programme.calendar());
        // The moved row is entered as visited, and each section starts with a new set so that one
        // chain's visits do not carry into the next.
        QSet<qint64> visited{programme.tasks.at(first).id};
        scheduler.alignSuccessors(programme.tasks.at(first).id, visited);
    }
}

void BM_OpenAndScheduleLargeProgramme(benchmark::State &state) {
    const QString text = largeProgrammeText();
    for (auto _ : state) {
        PlannerProgramme programme;
        openAndSchedule(programme, text);
        benchmark::DoNotOptimize(programme.tasks.size());
    }
}
BENCHMARK(BM_OpenAndScheduleLargeProgramme)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_DecodeLargeProgramme(benchmark::State &state) {
    const QString text = largeProgrammeText();
    for (auto _ : state) {
        benchmark::DoNotOptimize(decodeProgrammeState(text));
    }
}
BENCHMARK(BM_DecodeLargeProgramme)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_EncodeLargeProgramme(benchmark::State &state) {
    PlannerProgramme programme;
    // Prepared once through decode and apply, so the loop times the encoding alone.
    applyProgrammeState(programme, *decodeProgrammeState(largeProgrammeText()), {});
    for (auto _ : state) {
        benchmark::DoNotOptimize(programmeStateText(programme));
    }
}
BENCHMARK(BM_EncodeLargeProgramme)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_PropagateOneLongChain(benchmark::State &state) {
    const int length = int(state.range(0));
    QList<PlannerItem> chain;
    for (int id = 1; id <= length; ++id) {
        // Every row sits on the same day, so each link joins a predecessor and a successor that
        // start out together.
        PlannerItem row = PlannerItem::make(id, QStringLiteral("Link"), QStringLiteral("Joinery"), ItemType::task,
                                            programmeStart, programmeStart, 0, id, 0xFFB7791F);
        if (id > 1) {
            row.dependencies = finishStartLinks({id - 1});
        }
        chain << row;
    }
    ProgrammeWorkingCalendar calendar;
    for (auto _ : state) {
        // Each pass needs the unaligned rows again. QList shares its data until a write, so any
        // copying this causes falls inside the timed loop.
        QList<PlannerItem> rows = chain;
        DependencyScheduler scheduler(rows, calendar);
        QSet<qint64> visited{1};
        scheduler.alignSuccessors(1, visited);
        benchmark::DoNotOptimize(rows.last().startDate);
    }
    // Gives Complexity() the chain length for each of the three sizes, from which the library fits
    // a growth curve.
    state.SetComplexityN(length);
}
BENCHMARK(BM_PropagateOneLongChain)->Arg(1000)->Arg(5000)->Arg(20000)->Complexity()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
