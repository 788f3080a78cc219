// The procurement schedule's save snapshot, built on every save: 400 supplier rows over 40 trades
// reconciled with the programme, written into the document, and their placed orders applied to 12
// open CVR periods of 150 lines each. Target: under 30 ms.

#include "features/procurement/data/procurement_schedule_session.h"

#include "support/app_time_zone.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>

using namespace pellorin;

namespace {

// Times building the save snapshot of a loaded procurement session. Generated schedule and
// programme text is served through in-memory store callbacks, the session loads it once, and only
// the snapshot call is repeated. The generators depend on each other through trade names, line ids
// and these counts: tradeCount must not exceed linesPerPeriod, or some rows would name a cost line
// that does not exist.
constexpr int tradeCount = 40;
constexpr int rowsPerTrade = 10;
constexpr int periodCount = 12;
constexpr int linesPerPeriod = 150;

QString snapshotTrade(int t) { return QStringLiteral("Trade package %1").arg(t); }

QString snapshotDocument() {
    QJsonArray rows;
    for (int t = 0; t < tradeCount; ++t) {
        for (int r = 0; r < rowsPerTrade; ++r) {
            ProcurementScheduleRow row = ProcurementScheduleRow::blank(QDate(2026, 6, 1).addDays(t), snapshotTrade(t));
            row.companyName = QStringLiteral("Supplier %1").arg(r);
            row.leadTime = r;
            row.leadTimeUnit = r % 2 ? ProcurementLeadTimeUnit::weeks : ProcurementLeadTimeUnit::days;
            // Rows 0, 3, 6 and 9 of each trade have placed orders, with row 3 worth 4002. With row
            // 1 below, that makes five per trade and 200 in all.
            if (r % 3 == 0) {
                row.status = ProcurementQuoteStatus::orderPlaced;
                row.orderValue = 1000.5 * (r + 1);
            }
            // The one row per trade tied to a cost line by id: trade 7 points at line-0-7, in the
            // first period only. Its value has three decimals, so it cannot be written exactly in
            // whole pennies.
            if (r == 1) {
                row.cvrFinancialStatementId = QStringLiteral("main-works");
                row.cvrLineId = QStringLiteral("line-0-%1").arg(t);
                row.status = ProcurementQuoteStatus::orderPlaced;
                row.orderValue = 12345.675;
            }
            rows.append(row.toJson());
        }
    }
    QJsonArray periods;
    for (int p = 0; p < periodCount; ++p) {
        QJsonArray lines;
        for (int l = 0; l < linesPerPeriod; ++l) {
            QJsonObject line{{"id", QStringLiteral("line-%1-%2").arg(p).arg(l)},
                             {"section", l % 3 ? "subcontractors" : "materials"},
                             {"description", l < tradeCount ? snapshotTrade(l) : QStringLiteral("Line %1").arg(l)},
                             {"original_budget", 100.0 * l},
                             {"actual_cost", 50.0 * l}};
            if (l < tradeCount) {
                line.insert("source_key", QStringLiteral("trade:trade package %1").arg(l));
                line.insert("source_managed", true);
            }
            lines.append(line);
        }
        periods.append(QJsonObject{{"id", QStringLiteral("period-%1").arg(p)},
                                   {"financial_statement_id", "main-works"},
                                   {"period_ending", QStringLiteral("2026-%1-28").arg(1 + p, 2, 10, QChar('0'))},
                                   {"updated_at", "2026-01-01T00:00:00.000Z"},
                                   {"lines", lines}});
    }
    // The excluded trade matches none of the generated names, so it does not cover any of the 400
    // rows.
    const QJsonObject document{{"procurement_schedule", rows},
                               {"procurement_excluded_trades", QJsonArray{"scaffolding"}},
                               {"cvr_records", periods},
                               {"__pellorin_read_revision", "2026-01-01T00:00:00.000000+00:00"}};
    return QString::fromUtf8(QJsonDocument(document).toJson(QJsonDocument::Compact));
}

// Gives each trade one task, starting on the date its rows were created with: trade 0 on 1 June
// 2026 and trade 39 on 10 July.
QString snapshotProgramme() {
    QJsonArray tasks;
    for (int t = 0; t < tradeCount; ++t) {
        tasks.append(QJsonObject{{"trade", snapshotTrade(t)},
                                 {"startDate", QDate(2026, 6, 1).addDays(t).toString(Qt::ISODate) + "T00:00:00.000"}});
    }
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"tasks", tasks}}).toJson(QJsonDocument::Compact));
}

void BM_ProcurementSaveSnapshot(benchmark::State &state) {
    const QString document = snapshotDocument();
    const QString programme = snapshotProgramme();
    procurement::ProcurementScheduleStore store;
    // The cached readers and the asynchronous loaders return the same text, so the session gets
    // the same content from either source. The loaders finish without waiting on anything, which
    // keeps disk and network out of the setup.
    store.readCachedDocument = [document](const QString &) { return std::optional<QString>(document); };
    store.readCachedProgramme = [programme](const QString &) { return std::optional<QString>(programme); };
    store.loadDocument = [document](QString) -> QCoro::Task<std::optional<QString>> { co_return document; };
    store.loadProgramme = [programme](QString) -> QCoro::Task<std::optional<QString>> { co_return programme; };
    store.saveDocument = [](QString, QString) -> QCoro::Task<QString> { co_return QString(); };
    procurement::ProcurementScheduleSession::Options options;
    options.projectId = QStringLiteral("p-1");
    auto session = procurement::ProcurementScheduleSession::create(options, store, nullptr);
    session->ensureLoaded();
    // Lets work queued by the load run before the check below. This needs the application object
    // that main creates first.
    QCoreApplication::processEvents();
    // Without this check, a failed or partial load would be timed as a fast snapshot. All 400 rows
    // must be present and the sources applied, or the run is reported as an error.
    if (!session->sourcesApplied() || session->rows().size() != tradeCount * rowsPerTrade) {
        state.SkipWithError("the schedule did not load");
        return;
    }
    // The session is neither reloaded nor edited between passes, so each one builds from the same
    // loaded state. Destroying the snapshot is part of the measured time.
    for (auto _ : state) {
        const procurement::ProcurementScheduleSession::Snapshot snapshot = session->buildSaveSnapshot();
        benchmark::DoNotOptimize(snapshot.document);
    }
}
BENCHMARK(BM_ProcurementSaveSnapshot)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    pellorin::bench::useAppTimeZone(); // before anything reads the zone
    QCoreApplication app(argc, argv);
    return pellorin::bench::runBenchmarksInAppTimeZone(argc, argv);
}
