// A large project's CVR refresh: a record of 800 lines with 6,000 cost entries, 300 transfers and
// 100 contra-charges; a commercial document of 400 provisional sums, 600 variations (200 with
// allocations) and 250 procurement rows; a 4,000-task programme state; labour sources for 40
// trades. The refresh reads every source (decoding the programme text), runs both syncs and writes
// the record's stored text. Targets: under 100 ms for the refresh, under 10 ms for the two syncs.

#include "features/cvr/domain/cvr_postings.h"
#include "features/cvr/domain/cvr_sources.h"
#include "features/cvr/domain/cvr_sync.h"

#include "support/app_time_zone.h"

#include <benchmark/benchmark.h>

#include <QJsonArray>
#include <QJsonDocument>

using namespace pellorin;

namespace {

constexpr int tradeCount = 150;
constexpr int labourTradeCount = 40;

QString benchTrade(int i) { return QStringLiteral("Trade %1 & Sons").arg(i % tradeCount); }

QJsonObject benchCommercialDocument() {
    QJsonArray provisional, variations, procurement;
    for (int i = 0; i < 400; ++i) {
        provisional.append(QJsonObject{{"financial_statement_id", "main-works"},
                                       {"id", i},
                                       {"description", QStringLiteral("Provisional sum %1").arg(i)},
                                       {"quantity", "2"},
                                       {"rate", i % 3 ? "125.50" : "0"},
                                       {"add", "1,250.00"}});
    }
    for (int i = 0; i < 600; ++i) {
        QJsonObject variation{{"financial_statement_id", i % 5 ? "main-works" : ""},
                              {"id", 10000 + i},
                              {"description", QStringLiteral("Variation %1").arg(i)},
                              {"status", i % 4 ? "Approved" : "Pending"},
                              {"cost_trade", benchTrade(i)},
                              {"add", "2,500.00"},
                              {"omit", "125.25"},
                              {"requested_date", "2026-06-01"}};
        if (i < 200) {
            variation.insert(
                "cvr_allocations",
                QJsonArray{
                    QJsonObject{{"id", "a"}, {"cvr_line_id", QStringLiteral("line-%1").arg(i)}, {"amount", 100.5}},
                    QJsonObject{
                        {"cvr_line_id", QStringLiteral("line-%1").arg(i + 1)}, {"amount", 50}, {"value_only", true}}});
        }
        variations.append(variation);
    }
    for (int i = 0; i < 250; ++i) {
        procurement.append(QJsonObject{{"trade", benchTrade(i + 100)},
                                       {"status", i % 2 ? "orderPlaced" : "quoteReceived"},
                                       {"order_value", 10000 + i}});
    }
    return QJsonObject{{"provisional_sums", provisional},
                       {"variations", variations},
                       {"procurement_schedule", procurement},
                       {"procurement_excluded_trades", QJsonArray{"trade 7 and sons"}}};
}

QString benchProgrammeState() {
    QJsonArray tasks;
    for (int i = 0; i < 4000; ++i) {
        const QDate start = QDate(2026, 1, 5).addDays(i % 300);
        tasks.append(QJsonObject{{"id", QStringLiteral("t%1").arg(i)},
                                 {"name", QStringLiteral("Task %1").arg(i)},
                                 {"type", i % 50 == 0 ? "section" : "task"},
                                 {"trade", benchTrade(i)},
                                 {"actual", i % 101},
                                 {"startDate", start.toString(Qt::ISODate) + "T00:00:00.000"},
                                 {"endDate", start.addDays(i % 20).toString(Qt::ISODate) + "T00:00:00.000"}});
    }
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"tasks", tasks}}).toJson(QJsonDocument::Compact));
}

QList<LabourCvrSource> benchLabourSources() {
    QList<LabourCvrSource> out;
    for (int i = 0; i < labourTradeCount; ++i) {
        const QString name = QStringLiteral("Labour trade %1").arg(i);
        out.append({"labour-trade:" + normaliseLabourTrade(name), name, 1000.0 + i, 500.25, 250.5});
    }
    return out;
}

CvrRecord benchRecord(const QJsonObject &document) {
    CvrRecord record = CvrRecord::blank(QStringLiteral("main-works"));
    const QList<CvrProvisionalSource> provisional = provisionalSourcesFromCommercial(document, "main-works");
    for (int i = 0; i < 800; ++i) {
        CvrCostLine line;
        line.id = QStringLiteral("line-%1").arg(i);
        if (i < 400) {
            line.section = CvrSection::provisionalSums;
            line.sourceKey = provisional[i].sourceKey;
            line.sourceManaged = true;
            line.description = provisional[i].description;
        } else if (i < 550) {
            line.section = CvrSection::subcontractors;
            line.description = benchTrade(i);
            line.sourceKey = "trade:" + normaliseCvrTrade(line.description);
            line.sourceManaged = true;
        } else if (i < 590) {
            line.section = CvrSection::labour;
            line.description = QStringLiteral("Labour trade %1").arg(i - 550);
            line.sourceKey = "labour-trade:" + normaliseLabourTrade(line.description);
            line.sourceManaged = true;
        } else {
            line.section = i % 2 ? CvrSection::materials : CvrSection::preliminaries;
            line.description = QStringLiteral("Manual line %1").arg(i);
        }
        line.originalBudget = 5000 + i;
        for (int e = 0; e < 7 + (i % 4 == 0 ? 2 : 0) && record.lines.size() * 7 < 6000; ++e) {
            CvrCostEntry entry;
            entry.amount = 12.34 + e;
            entry.supplier = QStringLiteral("Supplier %1").arg(e);
            line.addCostEntry(entry);
        }
        record.lines.append(line);
    }
    for (int i = 0; i < 300; ++i) {
        postCvrBudgetTransfer(record, record.lines[i].id, record.lines[799 - i].id, 10.5 + i, "move");
    }
    for (int i = 0; i < 100; ++i) {
        postCvrContraCharge(record, record.lines[i * 3].id, record.lines[i * 7 + 1].id,
                            i % 2 ? CvrContraChargeStatus::agreed : CvrContraChargeStatus::pending, 20, "damage");
    }
    return record;
}

struct BenchInputs {
    QJsonObject document = benchCommercialDocument();
    QString programme = benchProgrammeState();
    QList<LabourCvrSource> labour = benchLabourSources();
};

void benchSync(const BenchInputs &inputs, CvrRecord &record, const QStringList &trades,
               const QList<CvrProvisionalSource> &provisional) {
    CvrSourceSyncOptions options;
    options.excludedProcurementTrades = procurementExcludedTradeKeysFromCommercialJson(inputs.document);
    options.procurementScheduleTrades = procurementTradeKeysFromCommercial(inputs.document);
    options.subcontractorOrderValues = procurementOrderValuesFromCommercial(inputs.document);
    syncCvrSources(trades, provisional, record, options);
    syncCvrLabourSources(inputs.labour, record);
}

void BM_CvrRefresh(benchmark::State &state) {
    const BenchInputs inputs;
    CvrRecord record = benchRecord(inputs.document);
    for (auto _ : state) {
        const QJsonObject state = QJsonDocument::fromJson(inputs.programme.toUtf8()).object();
        const QStringList trades = programmeTradesFromState(state);
        const auto progress = programmeTradeProgressFromState(state);
        const auto provisional = provisionalSourcesFromCommercial(inputs.document, record.financialStatementId);
        const auto variations = approvedVariationSourcesFromCommercial(inputs.document, record.financialStatementId);
        const auto uncosted = uncostedApprovedVariations(variations, cvrCostedVariationSourceKeys(record));
        const double pending = pendingVariationMovementFromCommercial(inputs.document, record.financialStatementId);
        benchSync(inputs, record, trades, provisional);
        const QByteArray json = record.toJsonText(); // the stored form, as the save writes it
        benchmark::DoNotOptimize(json);
        benchmark::DoNotOptimize(progress);
        benchmark::DoNotOptimize(uncosted);
        benchmark::DoNotOptimize(pending);
    }
    state.counters["lines"] = double(record.lines.size());
}
BENCHMARK(BM_CvrRefresh)->Unit(benchmark::kMillisecond);

void BM_CvrSyncs(benchmark::State &state) {
    const BenchInputs inputs;
    CvrRecord record = benchRecord(inputs.document);
    const QStringList trades = programmeTradesFromState(inputs.programme);
    const auto provisional = provisionalSourcesFromCommercial(inputs.document, record.financialStatementId);
    for (auto _ : state) {
        benchSync(inputs, record, trades, provisional);
        benchmark::DoNotOptimize(record.lines.size());
    }
}
BENCHMARK(BM_CvrSyncs)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) { return pellorin::bench::runBenchmarksInAppTimeZone(argc, argv); }
