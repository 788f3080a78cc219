// Shaping preconstruction lists once their rows have arrived: 2,000 tender rows with embedded
// leads and merged margins into sorted summaries, and 1,000 leads with 5,000 journal rows into lead
// summaries. Target: each under 20 ms.
// The time is wall time; the CPU column counts every thread of the process.

#include "model/preconstruction/domain/lead_records.h"
#include "model/preconstruction/domain/tender_records.h"
#include "support/app_time_zone.h"

#include <benchmark/benchmark.h>

#include <QDateTime>
#include <QJsonArray>
#include <QTimeZone>

using namespace pellorin;

namespace {

// Times the step from raw JSON rows to sorted tender summaries and to lead summaries. The rows are
// joined by ids made from a number padded to twelve digits, so 7 ends in 000000000007 wherever it
// is used. Separate number ranges keep the kinds apart: opportunities start at 10000, planning
// projects at 20000, owners at 50000 and actions at 60000, while tenders and leads each count from
// 0 in their own case. All rows are built before the timed loops.
QString benchId(int i) { return QStringLiteral("00000000-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0')); }

QJsonArray tenderRows() {
    static const char *const statuses[] = {"received", "estimating", "submitted", "won", "lost", "withdrawn"};
    QJsonArray rows;
    for (int i = 0; i < 2000; ++i) {
        QJsonObject row{
            {"id", benchId(i)},
            {"opportunity_id", i % 3 ? QJsonValue(benchId(10000 + i)) : QJsonValue()},
            {"planning_project_id", benchId(20000 + i)},
            {"origin", i % 3 ? "pellorin" : "external"},
            {"tender_name", i % 7 ? QJsonValue(QStringLiteral("Tender %1 Yard").arg(2000 - i)) : QJsonValue(" ")},
            {"client_name", QStringLiteral("Client %1").arg(i % 41)},
            {"tender_value", 100000 + i * 250},
            {"status", statuses[i % 6]},
            {"progress", 0.12 + (i % 8) * 0.1},
            {"bid_gate_status", i % 4 ? "bid" : "not_requested"},
            {"workstream", i % 5 ? QJsonValue("Education") : QJsonValue()},
            {"master_programme_status", "provisional"},
            {"master_programme_probability", 62.5},
            {"follow_up_status", i % 9 ? QJsonValue() : QJsonValue("Reopened for revision")},
            {"submitted_at", "2026-05-04T09:00:00Z"},
            {"intelligence_opportunities",
             QJsonObject{{"canonical_name", "Lead name"},
                         {"sector", "Health"},
                         {"region", "North"},
                         {"tender_date", QStringLiteral("2026-%1-%2")
                                             .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                                             .arg(1 + i % 28, 2, 10, QLatin1Char('0'))}}}};
        // Here the key is absent altogether, unlike the null values above, for 182 of the rows.
        // Days stop at 28 so that every month is valid: i = 30 gives 3 July at 12:30 UTC.
        if (i % 11) {
            row.insert(
                "tender_return_at",
                QDateTime(QDate(2026, 1 + i % 12, 1 + i % 28), QTime(12, i % 60), Qt::UTC).toString(Qt::ISODateWithMs));
        }
        rows.append(row);
    }
    return rows;
}

QJsonArray marginRows() {
    QJsonArray rows;
    // Only even-numbered tenders have a margin, so the merge meets both matched and unmatched
    // rows. Tender 14 gets 5 + 4 = 9.
    for (int i = 0; i < 2000; i += 2) {
        rows.append(QJsonObject{{"tender_id", benchId(i)}, {"tender_margin", 5 + i % 10}});
    }
    return rows;
}

void BM_TenderSummaries(benchmark::State &state) {
    const QJsonArray rows = tenderRows();
    const QJsonArray margins = marginRows();
    for (auto _ : state) {
        // The merge and the sort are timed together, from the same unchanged input in each pass.
        const auto summaries = sortedTenderSummaries(withTenderMargins(rows, margins));
        benchmark::DoNotOptimize(summaries.size());
    }
}
BENCHMARK(BM_TenderSummaries)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_LeadSummaries(benchmark::State &state) {
    QJsonArray leads;
    QMap<QString, QString> owners;
    for (int i = 0; i < 1000; ++i) {
        leads.append(QJsonObject{{"id", benchId(i)},
                                 {"canonical_name", QStringLiteral("Lead %1").arg(i)},
                                 {"client_name", "Client"},
                                 {"estimated_value", 250000},
                                 {"stage", "qualified"},
                                 {"origin", "manual_client"},
                                 {"lead_contact_name", "Nia"},
                                 {"lead_contact_phone", "0161 000 0000"},
                                 {"expected_tender_at", "2026-07-01T12:00:00Z"},
                                 {"owner_member_id", benchId(50000 + i % 20)}});
    }
    for (int i = 0; i < 20; ++i) {
        // The same 20 ids that the leads point to through i % 20, so each owner has 50 leads and
        // no lookup misses.
        owners.insert(benchId(50000 + i), QStringLiteral("Owner %1").arg(i));
    }
    QJsonArray actions;
    // Counts down so the journal arrives newest first, as created_at grows with i.
    for (int i = 4999; i >= 0; --i) {
        actions.append(QJsonObject{
            {"id", benchId(60000 + i)},
            {"opportunity_id", benchId(i % 1000)},
            {"activity_type", i % 2 ? "contact" : "status_update"},
            {"summary", encodeLeadActivitySummary(QStringLiteral("Action %1").arg(i), QString("Zoë"))},
            {"due_at", "2026-07-02T09:00:00Z"},
            {"created_at",
             QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC).addSecs(i * 60).toString(Qt::ISODateWithMs)}});
    }
    // Read once, so every pass works against the same moment and the clock call is not timed.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (auto _ : state) {
        const auto summaries = leadSummaries(leads, owners, actions, now);
        benchmark::DoNotOptimize(summaries.size());
    }
}
BENCHMARK(BM_LeadSummaries)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

} // namespace

int main(int argc, char **argv) { return pellorin::bench::runBenchmarksInAppTimeZone(argc, argv); }
