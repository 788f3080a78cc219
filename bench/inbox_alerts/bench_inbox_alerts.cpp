// The dashboard's inbox alerts over 500 projects of 150 records each (a tenth of them with a
// client journal of 10 entries) and 500 commercial summaries with review responses and CVR
// updates. Targets: the alerts worked out under 50 ms; asked again with unchanged inputs, through
// the memo the page keeps, under 0.1 ms.

#include "features/dashboard/data/inbox_alert_store.h"
#include "features/dashboard/domain/inbox_alerts.h"

#include <benchmark/benchmark.h>

#include <QCborArray>
#include <QCoreApplication>

using namespace pellorin;

namespace {

// Measures inbox alerts worked out from scratch, and the same request answered from a memo. Both
// benchmarks read one shared portfolio, built on first use and not changed afterwards, so building
// it falls outside the timed loops. Its times count back from benchNow in UTC, which is also
// passed as the current time, so ages stay the same from run to run. The memo is filled by one
// call before its loop, and its computation count is checked after it.
constexpr int projectCount = 500;
constexpr int recordsPerProject = 150;
const QDateTime benchNow = QDateTime(QDate(2026, 6, 10), QTime(12, 0), Qt::UTC);

struct Portfolio {
    QList<Project> projects;
    std::optional<dashboard::DashboardFeatureSummary> features;
    std::optional<dashboard::CommercialPortfolioSummary> commercial;
};

// The library may call a benchmark function several times while it settles the iteration count;
// the static keeps the 75,000 records from being built again each time.
const Portfolio &portfolio() {
    static const Portfolio built = [] {
        static const char *categories[] = {"Action", "RFI", "Snag", "Daily site diary", "Site note"};
        Portfolio p;
        QList<dashboard::DashboardFeatureProjectRow> rows;
        dashboard::CommercialPortfolioSummary commercial;
        for (int i = 0; i < projectCount; ++i) {
            Project project;
            project.id = QStringLiteral("p-%1").arg(i);
            project.projectName = QStringLiteral("Project %1").arg(i);
            p.projects << project;
            dashboard::DashboardFeatureProjectRow row;
            row.project = project;
            for (int r = 0; r < recordsPerProject; ++r) {
                ProjectActionItem record;
                record.id = QStringLiteral("%1-r%2").arg(project.id).arg(r);
                record.projectId = project.id;
                record.category = QString::fromLatin1(categories[r % 5]);
                record.title = QStringLiteral("Record %1").arg(r);
                // Hours back from benchNow, at most 1,499 or about 62 days. Record 3 of project 2
                // gets 14 + 39 = 53 hours, which is 8 June at 07:00.
                record.updatedAt = Instant::fromDateTime(benchNow.addSecs(-3600LL * ((i * 7 + r * 13) % 1500)));
                // 50 projects with 10 such records each give 5,000 entries; every journal holds 4
                // trade and 6 client ones.
                if (i % 10 == 0 && r < 10) {
                    for (int e = 0; e < 10; ++e) {
                        QCborMap entry;
                        entry.insert(QStringLiteral("type"),
                                     e % 3 == 0 ? QStringLiteral("trade") : QStringLiteral("client"));
                        entry.insert(QStringLiteral("status"), QStringLiteral("Reviewed"));
                        entry.insert(QStringLiteral("responder"), QStringLiteral("Client %1").arg(e));
                        // Minutes back from benchNow, stored as text. Project 10, record 2, entry
                        // 3 gets 10 + 100 + 3 = 113 minutes, so 10:07. Equal times occur across
                        // projects: i = 50 with r = 0 matches i = 0 with r = 1.
                        entry.insert(QStringLiteral("created_at"),
                                     benchNow.addSecs(-60LL * (i + r * 50 + e)).toString(Qt::ISODateWithMs));
                        record.clientJournal << entry;
                    }
                }
                row.records << record;
            }
            rows << row;
            CommercialStatementSummary summary;
            summary.projectId = project.id;
            summary.projectName = project.projectName;
            summary.clientSubmissions = {{QStringLiteral("Valuation %1").arg(i % 12), QStringLiteral("Approved"),
                                          QStringLiteral("Client QS"), benchNow.addSecs(-600LL * i)}};
            summary.cvrUpdatedAt = benchNow.addSecs(-900LL * i);
            summary.cvrForecastCost = 100000.0 + i;
            commercial.summaries << summary;
        }
        p.features = dashboard::DashboardFeatureSummary(rows);
        p.commercial = commercial;
        return p;
    }();
    return built;
}

void BM_InboxAlerts(benchmark::State &state) {
    const Portfolio &p = portfolio();
    for (auto _ : state) {
        benchmark::DoNotOptimize(dashboard::inboxAlerts(p.commercial, p.features, p.projects, {}, benchNow));
    }
}
BENCHMARK(BM_InboxAlerts)->Unit(benchmark::kMillisecond);

void BM_InboxAlertsUnchanged(benchmark::State &state) {
    const Portfolio &p = portfolio();
    // Local, so each call of this function starts with an unused memo and the count below covers
    // that call alone.
    dashboard::DashboardInboxAlertsMemo memo;
    memo.alerts(p.commercial, p.features, p.projects, QStringLiteral("w-1/u-1"), benchNow);
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            memo.alerts(p.commercial, p.features, p.projects, QStringLiteral("w-1/u-1"), benchNow));
    }
    // The one computation is the call before the loop. A higher count means the loop timed real
    // work, so the run is reported as an error rather than as a memo time.
    if (memo.computations() != 1) {
        state.SkipWithError("the memo worked the alerts out again");
    }
}
BENCHMARK(BM_InboxAlertsUnchanged)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
