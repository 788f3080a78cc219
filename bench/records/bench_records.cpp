// Project records once their rows have arrived: reading 2,000 rows with their edit baselines,
// ordering them, re-basing queued edits onto server copies, and tidying the texts of a save.
// Targets: a 2,000-record project read and ordered in under 100 ms; a 1 KB text tidied in under
// 1 ms.

#include "model/records/data/project_action_items_repository.h"
#include "model/records/domain/action_merge.h"
#include "model/records/domain/record_text_tidy.h"

#include <benchmark/benchmark.h>

#include <QJsonArray>

using namespace pellorin;

namespace {

// One iteration of the row benchmarks below covers all 2,000 records, so the reported times are
// for a whole project and not for one record.
constexpr int recordCount = 2000;

// Builds every row from its index alone, with no clock or random source, so repeated runs measure
// the same input.
QList<QJsonObject> recordRows() {
    QList<QJsonObject> rows;
    for (int i = 0; i < recordCount; ++i) {
        // The fields cycle at different lengths so that their values mix. Row 12 is an RFI (12 % 3
        // is 0), Closed (12 % 4 is 0), due 2026-01-13 and costs 1250. Days stop at 28, so each
        // month gets a real date.
        rows.append(QJsonObject{
            {"id", QStringLiteral("action-%1").arg(i)},
            {"project_id", "00000000-0000-4000-8000-000000000001"},
            {"workspace_id", "11111111-1111-4111-8111-111111111111"},
            {"reference", QStringLiteral("ACT-%1").arg(i, 3, 10, QLatin1Char('0'))},
            {"category", i % 3 == 0 ? "RFI" : "Action"},
            {"title", QStringLiteral("Check the lintel over door %1").arg(i)},
            {"details", QStringLiteral("Engineer to confirm the bearing at level %1. Photos attached.").arg(i % 5)},
            {"status", i % 4 == 0 ? "Closed" : "Open"},
            {"due_at", QStringLiteral("2026-%1-%2")
                           .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                           .arg(1 + i % 28, 2, 10, QLatin1Char('0'))},
            {"raised_at", "2026-01-05"},
            {"cost_impact", i % 2 == 0 ? QJsonValue(1250) : QJsonValue(99.5)},
            {"photo_urls", QJsonArray{QStringLiteral("storage://project-media/p/mobile-evidence/%1-1.jpg").arg(i)}},
            {"tags", QJsonArray{"site-report", QStringLiteral("offline-write:create:action-%1").arg(i)}},
            {"client_journal",
             QJsonArray{QJsonObject{{"type", "client"}, {"comment", "Seen"}},
                        QJsonObject{{"type", "snag-meta"}, {"trade", "Joiner"}, {"list_title", "Level 2"}}}},
            {"created_at", "2026-01-05T10:00:00.123456+00:00"},
            {"updated_at", "2026-06-01T10:00:00.123456+00:00"},
        });
    }
    return rows;
}

void readAndOrder(benchmark::State &state) {
    const QList<QJsonObject> rows = recordRows();
    // A fixed day keeps the ordering's input the same on each run; the clock's date would move the
    // due dates from ahead to past as time goes on.
    const QDate today(2026, 6, 10);
    for (auto _ : state) {
        // A new list each time makes the sort start from row order. Reusing the list would hand it
        // records that are already sorted.
        QList<ProjectActionItem> records;
        records.reserve(rows.size());
        for (const QJsonObject &row : rows) {
            records.append(ProjectActionItem::fromJson(row));
        }
        actionsdata::sortActionRecords(records, today);
        benchmark::DoNotOptimize(records);
    }
}
BENCHMARK(readAndOrder)->Unit(benchmark::kMillisecond);

void rebaseQueuedEdits(benchmark::State &state) {
    QList<ProjectActionItem> server;
    QList<ProjectActionItem> local;
    for (const QJsonObject &row : recordRows()) {
        server.append(ProjectActionItem::fromJson(row));
        // The edit starts from the record just appended, so index i is the same record in both
        // lists, which the timed loop relies on. The edit then differs in one text and one list
        // entry.
        ProjectActionItem edit = server.last().editedCopy();
        edit.title += QStringLiteral(" (site)");
        edit.photoUrls.append(QStringLiteral("storage://project-media/p/mobile-evidence/new.jpg"));
        local.append(edit);
    }
    for (auto _ : state) {
        for (qsizetype i = 0; i < server.size(); ++i) {
            benchmark::DoNotOptimize(rebaseActionChanges(server.at(i), local.at(i)));
        }
    }
}
BENCHMARK(rebaseQueuedEdits)->Unit(benchmark::kMillisecond);

void tidyAKilobyte(benchmark::State &state) {
    QString text;
    // Whole sentences of 89 characters are added until the limit is passed: eleven give 979,
    // twelve give 1,068, so the tidied text is slightly over the target's 1 KB.
    while (text.size() < 1024) {
        text +=
            QStringLiteral("chase up the ENGINERE re rfi ,the conc pour at 10:30 needs done;see www.site.co.uk pls.  ");
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(tidyProjectRecordBlock(text));
    }
}
BENCHMARK(tidyAKilobyte)->Unit(benchmark::kMicrosecond);

// The two halves of a read: the rows alone, and the edit baselines alone.
void readOnly(benchmark::State &state) {
    const QList<QJsonObject> rows = recordRows();
    for (auto _ : state) {
        for (const QJsonObject &row : rows) {
            // Each record is dropped at once, so neither growing a list nor sorting counts here,
            // unlike in readAndOrder.
            benchmark::DoNotOptimize(ProjectActionItem::fromJson(row));
        }
    }
}
BENCHMARK(readOnly)->Unit(benchmark::kMillisecond);

void baselineOnly(benchmark::State &state) {
    QList<QCborMap> rows;
    for (const QJsonObject &row : recordRows()) {
        // Reading the row and turning it back into a database map happen before timing, which
        // leaves the capture alone in the loop.
        rows.append(ProjectActionItem::fromJson(row).toDatabaseJson());
    }
    for (auto _ : state) {
        for (const QCborMap &row : rows) {
            benchmark::DoNotOptimize(captureActionBaseline(row));
        }
    }
}
BENCHMARK(baselineOnly)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
