// A dashboard's portfolio: the commercial summary of 300 decoded documents, each with 150 lines
// and 24 CVR periods of 60 cost lines. Target: under 100 ms for the whole portfolio.

#include "model/commercial/domain/commercial_statement_summary.h"

#include "support/app_time_zone.h"

#include <benchmark/benchmark.h>

#include <QJsonArray>

using namespace pellorin;

namespace {

// Times the summary of many projects against one in-memory JSON document. The document is
// assembled once from generated lines and cost records, and every project is summarised from that
// same object, so building it is not measured. These sizes set the work per pass: 300 summaries,
// each given 150 lines and 24 records of 60 cost lines.
constexpr int documentCount = 300;
constexpr int lineCount = 150;
constexpr int recordCount = 24;
constexpr int cvrLineCount = 60;

QJsonObject portfolioLine(int i) {
    static const char *const statuses[] = {"Pending", "Approved", "Client review", "Rejected", "Withdrawn"};
    QJsonObject line{{"id", qint64(1700000000000000) + i},
                     {"item", QString::number(i + 1)},
                     {"description", QStringLiteral("Line %1").arg(i)},
                     {"add", i % 3 == 0 ? QStringLiteral("2 x 450") : QStringLiteral("1,250.50")},
                     {"omit", i % 7 == 0 ? QStringLiteral("100") : QString()},
                     {"status", statuses[i % 5]},
                     {"financial_statement_id", i % 2 ? "main-works" : "loi-works"}};
    if (i % 4 == 0) {
        line.insert("client_status", "Approved");
        line.insert("client_responder", "Cleo");
        line.insert("client_responded_at", QStringLiteral("2026-05-%1T10:15:00Z").arg(1 + i % 28, 2, 10, QChar('0')));
    }
    return line;
}

// Months wrap after twelve records, so record 23 repeats both the statement and the updated_at of
// record 11.
QJsonObject portfolioRecord(int r) {
    QJsonArray lines;
    for (int i = 0; i < cvrLineCount; ++i) {
        lines.append(QJsonObject{{"section", i % 2 ? "labour" : "materials"},
                                 {"actual_cost_pence", 100000 + i},
                                 {"accrued_cost", 20.5},
                                 {"forecast_to_complete", 300},
                                 {"committed_cost", 1500}});
    }
    QJsonObject record{{"financial_statement_id", r % 2 ? "main-works" : "loi-works"},
                       {"updated_at", QStringLiteral("2026-%1-01T00:00:00Z").arg(1 + r % 12, 2, 10, QChar('0'))},
                       {"sections", QJsonArray{QJsonObject{{"id", "labour"}, {"name", "Labour"}},
                                               QJsonObject{{"id", "materials"}, {"name", "Materials"}}}},
                       {"lines", lines}};
    // Leaves only records 22 and 23 without closed_at, one for each statement.
    if (r < recordCount - 2) {
        record.insert("closed_at", record["updated_at"]);
    }
    return record;
}

void BM_PortfolioSummaries(benchmark::State &state) {
    QJsonArray variations, provisional, records;
    // Multiples of three go to the provisional sums, giving 50 there and 100 variations. These are
    // the same lines that carry "2 x 450", so that form appears only among the provisional sums.
    for (int i = 0; i < lineCount; ++i) {
        (i % 3 ? variations : provisional).append(portfolioLine(i));
    }
    for (int r = 0; r < recordCount; ++r) {
        records.append(portfolioRecord(r));
    }
    const QJsonObject document{{"variations", variations},
                               {"provisional_sums", provisional},
                               {"cvr_records", records},
                               {"valuation_invoice_entries", QJsonArray{QJsonObject{{"value", "12,500"}}}}};
    QList<Project> projects;
    for (int p = 0; p < documentCount; ++p) {
        Project project;
        project.id = QString::number(p);
        project.purchaseOrderValue = 250000;
        project.letterOfIntentValue = 50000;
        projects.append(project);
    }
    // One pass covers the whole portfolio, so the reported time is for 300 summaries, not one.
    // Summing a field from each gives DoNotOptimize a result that depends on every call.
    for (auto _ : state) {
        double total = 0;
        for (const Project &project : projects) {
            total += CommercialStatementSummary::fromProjectAndJson(project, document).approvedMovement;
        }
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_PortfolioSummaries)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) { return pellorin::bench::runBenchmarksInAppTimeZone(argc, argv); }
