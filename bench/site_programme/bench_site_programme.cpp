// The site app's programme of a large project: a state document of 2,000 rows in 300 sections, a
// quarter of the tasks split into three bars, 2,500 links, read from the device's copy. Measured: the
// site rows read from it, the programme PDF's rows (the snapshot's rows) built from it, and the
// snapshot entry written from those rows. Target: under 60 ms each.

#include "model/programme/domain/programme_progress.h"
#include "model/records/data/site_programme_tasks.h"
#include "model/records/domain/programme_snapshots.h"
#include "support/app_time_zone.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace pellorin;

namespace {

// Builds one large programme state as JSON text and times three uses of it: reading the site's
// rows, building the snapshot rows, and writing a journal entry from such rows. The first two
// parse the same text in every pass, while the third prepares its rows beforehand so that just the
// writing is timed. The benchmarks share one constant fixture, created at first use. The time zone
// is set at the start of main, before that fixture or any date and time is made.
QString dayText(const QDate &day) { return programmeStateDateText(day); }

QString largeState() {
    const QDate start(2026, 1, 5);
    QJsonArray tasks;
    int links = 0;
    for (int i = 0; i < 2000; ++i) {
        // Rows 0, 7, 14 and so on are sections, and the six rows after each one belong to it.
        const bool section = i % 7 == 0 && i / 7 < 300;
        QJsonObject row{{"id", QString::number(i + 1)},
                        {"type", section ? "section" : (i % 50 == 1 ? "milestone" : "task")},
                        {"name", section ? QStringLiteral("Section %1").arg(i / 7) : QStringLiteral("Task %1").arg(i)},
                        {"sectionId", QString::number((i / 7) * 7 + 1)},
                        {"order", i / 7},
                        {"trade", QStringLiteral("Trade %1").arg(i % 17)},
                        {"color", 0xFF0000 + i},
                        {"actual", (i * 13) % 101},
                        {"startDate", dayText(start.addDays(i % 200))},
                        {"endDate", dayText(start.addDays(i % 200 + 10))}};
        if (!section && i % 4 == 0) {
            QJsonArray segments;
            for (int s = 0; s < 3; ++s) {
                // The bars cover days 0 to 2, 4 to 6 and 8 to 10 from the row's start, so the last
                // one ends on the row's own end date.
                segments.append(QJsonObject{{"startDate", dayText(start.addDays(i % 200 + s * 4))},
                                            {"endDate", dayText(start.addDays(i % 200 + s * 4 + 2))}});
            }
            row.insert("segments", segments);
        }
        // Starting at row 3 keeps both predecessor ids at 1 or above: row 3 refers to ids 2 and 1.
        if (!section && i > 2 && links < 2500) {
            QJsonArray dependencies{QJsonObject{{"predecessorId", QString::number(i - 1)}, {"lagDays", 1}}};
            ++links;
            if (i % 3 == 0 && links < 2500) {
                // The second link differs on purpose in shape from the first: another spelling of
                // the key, a number instead of a string for the id, and an explicit type. The
                // reader therefore meets both forms in one document.
                dependencies.append(QJsonObject{{"predecessor_id", i - 2}, {"type", "start_start"}});
                ++links;
            }
            row.insert("dependencies", dependencies);
        }
        tasks.append(row);
    }
    const QJsonObject document{{"tasks", tasks}, {"workingWeekDays", 5}};
    return QString::fromUtf8(QJsonDocument(document).toJson(QJsonDocument::Compact));
}

struct Fixture {
    QString state = largeState();
    Project project;
    // A fixed day keeps results independent of when the benchmark runs. It lies 58 days after the
    // first start, so the document holds finished, running and future tasks.
    QDate today{2026, 3, 4};
    Fixture() {
        project.id = QStringLiteral("p-1");
        project.workspaceId = QStringLiteral("w-1");
    }
};

const Fixture &fixture() {
    // Built on the first call and not at program start, which leaves main time to set the time
    // zone first.
    static const Fixture shared;
    return shared;
}

void BM_SiteRowsFromTheDevicesCopy(benchmark::State &state) {
    const Fixture &f = fixture();
    for (auto _ : state) {
        benchmark::DoNotOptimize(site::mobileProgrammeTasksFromState(f.state, f.today));
    }
}
BENCHMARK(BM_SiteRowsFromTheDevicesCopy)->Unit(benchmark::kMillisecond);

void BM_ProgrammePdfRows(benchmark::State &state) {
    const Fixture &f = fixture();
    for (auto _ : state) {
        benchmark::DoNotOptimize(site::programmeStateSnapshotTasks(f.project, f.state, f.today));
    }
}
BENCHMARK(BM_ProgrammePdfRows)->Unit(benchmark::kMillisecond);

void BM_SnapshotEntryWritten(benchmark::State &state) {
    const Fixture &f = fixture();
    const QList<ProgrammeTask> rows = site::programmeStateSnapshotTasks(f.project, f.state, f.today);
    // This constructor takes the time as local time, so the instant depends on the zone set in
    // main.
    const QDateTime saved(f.today, QTime(10, 0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            site::programmeSnapshotJournalEntry(saved, QStringLiteral("mobile-site-report-1"), rows, saved, 9));
    }
}
BENCHMARK(BM_SnapshotEntryWritten)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    bench::useAppTimeZone();
    // No widget is created here, so the core application is enough and no platform plugin is
    // needed.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
