// The records register's work on every refresh of a 5,000-record project: the section tab counts,
// the page's section and workflow filter, the four metrics and the grouping of the shown records
// by day. Target: all of it in under 20 ms.

#include "model/records/domain/record_register.h"
#include "model/records/domain/record_sections.h"

#include <benchmark/benchmark.h>

#include <QCborMap>

using namespace pellorin;
using namespace pellorin::records;

namespace {

constexpr int recordCount = 5000;

// Categories repeat every ten records, which ties them to the other cycles. Closed needs an index
// divisible by 4, so only categories at even places, such as RFI and Snag, have closed records,
// and Action or Variation stay Open.
QList<ProjectActionItem> projectRecords() {
    static const QStringList categories{"RFI",       "Action", "Site note",   "Daily site diary", "H&S",
                                        "Variation", "Snag",   "Site survey", "Photo evidence",   "Project drawing"};
    QList<ProjectActionItem> records;
    for (int i = 0; i < recordCount; ++i) {
        ProjectActionItem record;
        record.id = QStringLiteral("record-%1").arg(i);
        record.projectId = QStringLiteral("p-1");
        record.category = categories[i % categories.size()];
        record.reference = QStringLiteral("REF-%1").arg(i, 4, 10, QLatin1Char('0'));
        record.status = i % 4 == 0 ? QStringLiteral("Closed") : QStringLiteral("Open");
        // Even records get a date as text, odd ones a moment in microseconds. The even ones fall
        // on 42 different dates, about 60 records to a date; the odd ones are two hours apart,
        // twelve to a day. The grouping thus meets both crowded and thin days. The parsed value is
        // used unchecked, so the text must stay a valid date.
        record.raisedAt = i % 2 == 0 ? *Instant::parse(QStringLiteral("2026-%1-%2")
                                                           .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                                                           .arg(1 + i % 28, 2, 10, QLatin1Char('0')))
                                     : Instant::fromUtcMicroseconds(1767225600000000LL + qint64(i) * 3600000000LL);
        // Due dates run from 1 to 28 June, on both sides of the 10 June used as today below, so
        // some are past, one day's are due today and the rest lie ahead.
        record.dueAt = Instant::parse(QStringLiteral("2026-06-%1").arg(1 + i % 28, 2, 10, QLatin1Char('0')));
        if (i % 3 == 0) {
            record.photoUrls = {QStringLiteral("storage://project-media/p-1/%1.jpg").arg(i)};
        }
        // With ten categories, an index divisible by 5 is always an RFI or a Variation, so the
        // snag-list tag never lands on a record of category Snag.
        if (i % 5 == 0) {
            record.tags = {QStringLiteral("mobile"), QStringLiteral("snag-list")};
        }
        records.append(record);
    }
    return records;
}

void refreshRegister(benchmark::State &state) {
    const QList<ProjectActionItem> records = projectRecords();
    const QDate today(2026, 6, 10);
    for (auto _ : state) {
        const QList<int> counts = sectionCounts(records, siteNotesRecordSections());
        const QList<ProjectActionItem> shown =
            filteredItems(records, QStringLiteral("All"), QStringLiteral("All"), today);
        // Counts and metrics read the full list; only the grouping below takes the filtered one,
        // so the filter must run before it.
        const ActionMetrics metrics = ActionMetrics::forSection(records, siteNotesRegister(), today);
        const QList<ProjectRecordDateGroup> groups = recordDateGroups(shown);
        benchmark::DoNotOptimize(counts);
        benchmark::DoNotOptimize(metrics);
        benchmark::DoNotOptimize(groups);
    }
}
BENCHMARK(refreshRegister)->Unit(benchmark::kMillisecond);

// The parts of a refresh on their own, to see where the time goes.
void tabCounts(benchmark::State &state) {
    const QList<ProjectActionItem> records = projectRecords();
    for (auto _ : state) {
        benchmark::DoNotOptimize(sectionCounts(records, siteNotesRecordSections()));
    }
}
BENCHMARK(tabCounts)->Unit(benchmark::kMillisecond);

void metricsOfTheRegister(benchmark::State &state) {
    const QList<ProjectActionItem> records = projectRecords();
    const QDate today(2026, 6, 10);
    for (auto _ : state) {
        benchmark::DoNotOptimize(ActionMetrics::forSection(records, siteNotesRegister(), today));
    }
}
BENCHMARK(metricsOfTheRegister)->Unit(benchmark::kMillisecond);

void dayGroups(benchmark::State &state) {
    // Filtering is done once, before timing, with the same arguments as in refreshRegister, so the
    // grouping gets the same input there and here.
    const QList<ProjectActionItem> shown =
        filteredItems(projectRecords(), QStringLiteral("All"), QStringLiteral("All"), QDate(2026, 6, 10));
    for (auto _ : state) {
        benchmark::DoNotOptimize(recordDateGroups(shown));
    }
}
BENCHMARK(dayGroups)->Unit(benchmark::kMillisecond);

void filterRfis(benchmark::State &state) {
    const QList<ProjectActionItem> records = projectRecords();
    const QDate today(2026, 6, 10);
    for (auto _ : state) {
        // Names a section and a workflow, where the full refresh passes All for both.
        benchmark::DoNotOptimize(filteredItems(records, QStringLiteral("RFIs"), QStringLiteral("Due 7 days"), today));
    }
}
BENCHMARK(filterRfis)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
