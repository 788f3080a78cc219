// The site visit history of a busy project: 5,000 records with 3,000 photos and 150 site visits. The
// history lists and orders the visits and counts each one's notes, photos and carried-forward items
// and finds its programme snapshot on every refresh of the records. Target: under 50 ms. Run with
// QT_QPA_PLATFORM=offscreen (the default here).

#include "features/reports/domain/site_visit_selection.h"

#include "support/pdf_benchmarks.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCborArray>

using namespace pellorin;

namespace {

// 150 weekly visits; per visit about 12 linked notes and 20 photos, a programme update of its week,
// and open actions and RFIs raised between visits; the rest of the 5,000 are other records.
QList<ProjectActionItem> busyRecords() {
    QList<ProjectActionItem> records;
    const qint64 start = 1735725600000000LL; // 2025-01-01 10:00 UTC
    const qint64 day = 86400000000LL;
    int photos = 0;
    for (int visit = 0; visit < 150; ++visit) {
        const qint64 at = start + qint64(visit) * 2 * day;
        ProjectActionItem report;
        report.id = QStringLiteral("visit-%1").arg(visit);
        report.projectId = QStringLiteral("p-busy");
        report.title = QStringLiteral("Week %1 - Progress meeting").arg(visit + 1);
        report.category = QStringLiteral("Site meeting report");
        report.tags = {QStringLiteral("site-report")};
        report.raisedAt = report.createdAt = Instant::fromUtcMicroseconds(at);
        records << report;
        ProjectActionItem update;
        update.id = QStringLiteral("update-%1").arg(visit);
        update.projectId = report.projectId;
        update.category = QStringLiteral("Programme update");
        update.tags = {QStringLiteral("programme-update")};
        QCborMap snapshot;
        snapshot.insert(QStringLiteral("type"), QStringLiteral("programme_snapshot"));
        snapshot.insert(QStringLiteral("week_number"), visit + 1);
        update.clientJournal = {snapshot};
        update.raisedAt = update.createdAt = Instant::fromUtcMicroseconds(at - 3600000000LL);
        records << update;
        for (int note = 0; note < 12; ++note) {
            ProjectActionItem item;
            item.id = QStringLiteral("note-%1-%2").arg(visit).arg(note);
            item.projectId = report.projectId;
            item.category = note % 3 == 0 ? QStringLiteral("Action") : QStringLiteral("Site note");
            item.tags = {QStringLiteral("site-report:") + report.id};
            item.raisedAt = item.createdAt = Instant::fromUtcMicroseconds(at - qint64(note + 1) * 60000000LL);
            records << item;
        }
        for (int photo = 0; photo < 4 && photos < 3000; ++photo) {
            ProjectActionItem item;
            item.id = QStringLiteral("photo-%1-%2").arg(visit).arg(photo);
            item.projectId = report.projectId;
            item.category = QStringLiteral("Photo evidence");
            item.photoUrls = QStringList(5, QStringLiteral("storage://project-media/x.jpg"));
            photos += 5;
            if (photo % 2 == 0) {
                item.tags = {QStringLiteral("site-report:") + report.id};
            }
            item.raisedAt = item.createdAt = Instant::fromUtcMicroseconds(at - qint64(photo + 1) * 120000000LL);
            records << item;
        }
    }
    for (int other = 0; records.size() < 5000; ++other) {
        ProjectActionItem item;
        item.id = QStringLiteral("other-%1").arg(other);
        item.projectId = QStringLiteral("p-busy");
        item.category = other % 2 ? QStringLiteral("RFI") : QStringLiteral("Snag");
        item.status = other % 5 ? QStringLiteral("Open") : QStringLiteral("Closed");
        item.raisedAt = item.createdAt = Instant::fromUtcMicroseconds(start + qint64(other) * 3600000000LL);
        records << item;
    }
    return records;
}

void siteVisitHistoryRows(benchmark::State &state) {
    const QList<ProjectActionItem> records = busyRecords();
    for (auto _ : state) {
        const QList<reports::site_visit_selection::HistoryRow> rows =
            reports::site_visit_selection::historyRows(QStringLiteral("p-busy"), records);
        benchmark::DoNotOptimize(rows.size());
        state.counters["visits"] = double(rows.size());
    }
}
BENCHMARK(siteVisitHistoryRows)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv) { return pellorin::bench::runGuiBenchmarks<QApplication>(argc, argv); }
