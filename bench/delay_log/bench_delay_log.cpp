// The delay log's potential delay signals of one large project, from rows already read: 2,000
// project records, 3,000 programme rows, 500 programme movements, 400 site visits, 800 progress
// updates and 1,000 weather days through the six builders, joined and sorted. The page does this
// again after every change of a potential event. Target: under 60 ms.
// Also the review queue of those signals against a register of 60 submissions, worked out again on
// every change of the register (no target).

#include "features/project_events/domain/delay_signal_queue.h"
#include "features/project_events/domain/delay_signal_sources.h"
#include "support/app_time_zone.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

using namespace pellorin;
using namespace pellorin::project_events;

namespace {

// Times two steps: deriving delay signals from rows, and filtering those signals against a
// register. The rows come from index arithmetic, so every run gets the same input, and they are
// built before the timed loops. The first benchmark derives the signals on each pass; the second
// derives them once, registers 60 and times only the filter. benchToday is passed as the current
// date, so the split between past and future dates does not shift with the day of the run.
const QDate benchToday(2026, 6, 15);

// Each field cycles on a modulus of the row index, which mixes the cases without random numbers.
// Moduli that share a factor are tied together: i % 3 gives due dates to just Action and Client
// decision rows, and i % 4 links an activity to just Action, Variation and Weather rows. Changing
// a modulus changes which combinations occur.
DelaySignalRecords largeProject() {
    static const char *categories[] = {"Action", "RFI", "Variation", "Client decision", "Weather", "Delay risk"};
    DelaySignalRecords rows;
    const QDateTime base(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC);
    for (int i = 0; i < 2000; ++i) {
        ProjectActionItem record;
        record.id = QStringLiteral("r%1").arg(i);
        record.projectId = QStringLiteral("p1");
        record.reference = QStringLiteral("ACT-%1").arg(i);
        record.category = QString::fromLatin1(categories[i % 6]);
        record.title = QStringLiteral("Record %1 about access to level %2").arg(i).arg(i % 9);
        record.details = QStringLiteral("Details of record %1: awaiting information from the design team.").arg(i);
        record.raisedAt = Instant::fromDateTime(base.addDays(i % 160));
        // Offsets run from 0 to 199 days, so due dates reach 23 July and lie on both sides of
        // benchToday, which is offset 161.
        if (i % 3 == 0) {
            record.dueAt = Instant::fromDateTime(base.addDays(i % 200));
        }
        record.delayDaysClaimed = i % 7 == 0 ? 3 : 0;
        record.requiresClientResponse = i % 5 == 0;
        record.linkedProgrammeActivity = i % 4 == 0 ? std::optional<QString>(QStringLiteral("Frame")) : std::nullopt;
        record.costImpact = i % 11 == 0 ? QCborValue(2500.5) : QCborValue(qint64(0));
        rows.records << record;
    }
    for (int i = 0; i < 3000; ++i) {
        ProgrammeTask task;
        task.id = QStringLiteral("t%1").arg(i);
        task.taskName = QStringLiteral("Activity %1").arg(i);
        task.taskType = i % 40 == 0 ? QStringLiteral("section") : QStringLiteral("task");
        task.startDate = QDate(2026, 1, 5).addDays(i % 300);
        task.endDate = task.startDate->addDays(10 + i % 30);
        // 7 and 101 share no factor, so progress takes every whole value from 0 to 100.
        task.progressPercentage = (i * 7) % 101;
        task.isCritical = i % 9 == 0;
        rows.tasks << task;
    }
    for (int i = 0; i < 500; ++i) {
        ProgrammeMovement movement;
        movement.id = QStringLiteral("m%1").arg(i);
        movement.taskId = i;
        movement.taskName = QStringLiteral("Activity %1").arg(i);
        movement.oldStartDate = QDate(2026, 2, 2).addDays(i % 90);
        movement.oldEndDate = movement.oldStartDate.addDays(12);
        // The new dates are worked out from these deltas, so the two agree. Row 4 gets deltas 0
        // and 2: 6 to 18 February becomes 6 to 20 February.
        movement.startDeltaDays = i % 3 - 1;
        movement.finishDeltaDays = i % 5 - 2;
        movement.newStartDate = movement.oldStartDate.addDays(movement.startDeltaDays);
        movement.newEndDate = movement.oldEndDate.addDays(movement.finishDeltaDays);
        movement.reason = i % 2 ? QStringLiteral("Late steel delivery") : QString();
        movement.changedAt = Instant::fromDateTime(base.addSecs(qint64(i) * 5000));
        rows.movements << movement;
    }
    for (int i = 0; i < 400; ++i) {
        SiteVisit visit;
        visit.jobId = QStringLiteral("p1");
        // Newest first from 14 June back to 6 January, then round again, so dates repeat and the
        // whole list is not in date order.
        visit.visitDate = base.addDays(160 - i % 160);
        visit.createdAt = base.addDays(160 - i % 160);
        visit.notes = QStringLiteral("Visit %1: steel plate over the trench, compound tidy").arg(i);
        visit.requirements = i % 2 ? QStringLiteral("Awaiting client approval") : QStringLiteral("None");
        visit.risksIssues = i % 3 == 0 ? std::optional<QString>(QStringLiteral("Neighbour complaint")) : std::nullopt;
        rows.siteVisits << visit;
    }
    for (int i = 0; i < 800; ++i) {
        ProgressUpdate update;
        update.projectId = QStringLiteral("p1");
        update.progressPercentage = i % 100;
        update.summary = QStringLiteral("Week %1 summary").arg(i);
        update.workInProgress = QStringLiteral("Frame and envelope");
        update.issuesRisks = i % 2 ? std::optional<QString>(QStringLiteral("Crane breakdown")) : std::nullopt;
        update.createdAt = base.addSecs(qint64(800 - i) * 20000);
        rows.progressUpdates << update;
    }
    for (int i = 0; i < 1000; ++i) {
        reports::ProjectWeatherDay day;
        day.id = QStringLiteral("w%1").arg(i);
        day.projectId = QStringLiteral("p1");
        // Midnight in local time, unlike the UTC base, so the instant depends on the zone set in
        // main. The days run back to 6 September 2023, most of them before the first task starts.
        day.weatherDate = QDateTime(QDate(2026, 6, 1).addDays(-i), QTime(0, 0));
        day.rainfallMm = (i % 13) * 0.7;
        day.windGustMph = 10.0 + i % 20;
        day.temperatureMinC = -2.0 + i % 15;
        day.stationName = QStringLiteral("Heathrow");
        rows.weatherDays << day;
    }
    return rows;
}

void BM_PotentialDelaySignals(benchmark::State &state) {
    const DelaySignalRecords rows = largeProject();
    qsizetype count = 0;
    for (auto _ : state) {
        const QList<project_events::PotentialDelaySignal> signals = potentialDelaySignals(rows, benchToday);
        count = signals.size();
        benchmark::DoNotOptimize(signals);
    }
    state.counters["signals"] = double(count);
}
BENCHMARK(BM_PotentialDelaySignals)->Unit(benchmark::kMillisecond);

void BM_SignalsAwaitingReview(benchmark::State &state) {
    const QList<project_events::PotentialDelaySignal> signals = potentialDelaySignals(largeProject(), benchToday);
    project_events::DelayEotState register_;
    // The stride of 37 spreads the picks over the list. The last index is 59 * 37 = 2183, so the
    // rows must yield at least 2,184 signals. Each call takes the state the previous one returned,
    // which is how the register grows.
    for (qsizetype i = 0; i < 60; ++i) {
        register_ = withEventFromDelaySignal(register_, signals.at(i * 37), Instant::now());
    }
    qsizetype waiting = 0;
    for (auto _ : state) {
        const QList<project_events::PotentialDelaySignal> shown = delaySignalsAwaitingReview(signals, register_.events);
        waiting = shown.size();
        benchmark::DoNotOptimize(shown);
    }
    state.counters["waiting"] = double(waiting);
}
BENCHMARK(BM_SignalsAwaitingReview)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    // Has to come before the benchmarks run, because the weather rows are built in local time.
    pellorin::bench::useAppTimeZone();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
