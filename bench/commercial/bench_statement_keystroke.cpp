// One keystroke in a large financial statement: 400 provisional sums and 600 variations, each with
// a six-entry journal and a two-item breakdown, and 24 CVR records of 60 lines. A keystroke changes
// one line in place and hands a copy to the draft writer (target: under 10 ms on the UI thread);
// the writer turns it into the draft text on its own thread; a save writes the text it stores and
// its compared form once.

#include "core/values/json_text_writer.h"
#include "model/commercial/domain/commercial_document.h"
#include "model/commercial/domain/commercial_statement_text.h"

#include "support/app_time_zone.h"

#include <benchmark/benchmark.h>

#include <QJsonArray>

using namespace pellorin;

namespace {

QJsonObject keystrokeLine(int i) {
    QJsonArray journal;
    for (int e = 0; e < 6; ++e) {
        journal.append(QJsonObject{
            {"role", e % 2 ? "contractor" : "client"},
            {"status", e % 2 ? "Contractor comment" : "Approved"},
            {"comment", QStringLiteral("Comment %1 on line %2").arg(e).arg(i)},
            {"responder", e % 2 ? "Contractor" : "Cleo Client"},
            {"created_at",
             QStringLiteral("2026-05-%1T10:%2:00Z").arg(1 + e, 2, 10, QChar('0')).arg(10 + e, 2, 10, QChar('0'))}});
    }
    QJsonArray items;
    for (int b = 0; b < 2; ++b) {
        items.append(QJsonObject{{"id", QString::number(1700000000000000LL + i * 10 + b)},
                                 {"category", b ? "Materials" : "Labour"},
                                 {"description", "Breakdown"},
                                 {"quantity", "2"},
                                 {"unit", "hours"},
                                 {"rate", "45.50"}});
    }
    return QJsonObject{{"id", 1700000000000000LL + i},
                       {"item", QString::number(i + 1)},
                       {"description", QStringLiteral("Line %1 with a longer description of the work").arg(i)},
                       {"quantity", "1"},
                       {"rate", "1,250.50"},
                       {"add", "2 x 450"},
                       {"omit", i % 7 ? "" : "100"},
                       {"status", "Pending"},
                       {"client_status", i % 4 ? "" : "Approved"},
                       {"financial_statement_id", "main-works"},
                       {"breakdown_items", items},
                       {"communication_journal", journal}};
}

QJsonObject keystrokeDocument() {
    QJsonArray provisional, variations, records;
    for (int i = 0; i < 400; ++i) {
        provisional.append(keystrokeLine(i));
    }
    for (int i = 400; i < 1000; ++i) {
        variations.append(keystrokeLine(i));
    }
    for (int r = 0; r < 24; ++r) {
        QJsonArray lines;
        for (int l = 0; l < 60; ++l) {
            lines.append(QJsonObject{{"id", QStringLiteral("cvr-%1-%2").arg(r).arg(l)},
                                     {"description", "Cost line"},
                                     {"original_budget", 1500.5},
                                     {"accrued_cost", 20.5},
                                     {"forecast_to_complete", 300}});
        }
        records.append(QJsonObject{{"id", QStringLiteral("record-%1").arg(r)}, {"lines", lines}});
    }
    return QJsonObject{{"__pellorin_read_revision", "2026-12-16T09:00:00.000001+00:00"},
                       {"vat_rate", "20"},
                       {"provisional_sums", provisional},
                       {"variations", variations},
                       {"cvr_records", records}};
}

// On the UI thread, per keystroke: the change in place and the copy handed to the draft writer.
void BM_StatementKeystroke(benchmark::State &state) {
    CommercialDocument document = CommercialDocument::fromJson(keystrokeDocument());
    // The writer still holds the previous copy, so each change first detaches the shared lists.
    CommercialDocument handedOver = document;
    int key = 0;
    for (auto _ : state) {
        CommercialLine &line = document.variations[300];
        line.add = QStringLiteral("2 x 45") + QString::number(key++ % 10);
        line.contractorUpdatedAt = QStringLiteral("2026-12-17T10:00:00.000000Z");
        handedOver = document;
        benchmark::DoNotOptimize(handedOver);
    }
}
BENCHMARK(BM_StatementKeystroke)->Unit(benchmark::kMillisecond);

// On the draft writer's thread, per keystroke: the whole document as draft text.
void BM_StatementDraftText(benchmark::State &state) {
    CommercialDocument document = CommercialDocument::fromJson(keystrokeDocument());
    QString draft;
    for (auto _ : state) {
        draft = compactJsonText(document.toJson());
        benchmark::DoNotOptimize(draft);
    }
    state.counters["draft_kb"] = double(draft.size()) / 1024;
}
BENCHMARK(BM_StatementDraftText)->Unit(benchmark::kMillisecond);

// On the UI thread, once per save: the text stored and its compared form, from one writing.
void BM_StatementSaveText(benchmark::State &state) {
    CommercialDocument document = CommercialDocument::fromJson(keystrokeDocument());
    for (auto _ : state) {
        const QJsonObject json = document.toJson();
        const QString text = compactJsonText(json);
        const QByteArray normalised = commercial::normalisedStatementJson(json);
        benchmark::DoNotOptimize(text);
        benchmark::DoNotOptimize(normalised);
    }
}
BENCHMARK(BM_StatementSaveText)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) { return pellorin::bench::runBenchmarksInAppTimeZone(argc, argv); }
