// The PDF issue log of a busy project and its client issue register. Targets: the panel's view of
// 2,000 logged issues (the current set, the report types, the filter, the day groups and the
// superseded labels, all worked out afresh as on every refresh of the log) under 30 ms; the client
// issue register of 1,000 issues built (laid out and written) under 3 s. The panel's own refresh
// with its widgets is measured beside the view, for where the rest of the time goes. Run with
// QT_QPA_PLATFORM=offscreen (the default here).

#include "features/reports/data/client_issue_register_pdf.h"
#include "features/reports/domain/pdf_issue_log.h"
#include "features/reports/presentation/pdf_issue_log_panel.h"

#include "async/wait_for.h"
#include "support/pdf_benchmarks.h"

#include <benchmark/benchmark.h>

#include <QApplication>

using namespace pellorin;

namespace {

const QStringList types{QStringLiteral("Progress Report"), QStringLiteral("Programme"),
                        QStringLiteral("Potential Event Record"), QStringLiteral("Weather and Rainfall Report"),
                        QStringLiteral("Formal Submission Record")};

// `count` issues over ten weeks, newest first: five types, each reference issued four times, so
// three in four are superseded; every issue fingerprinted and uploaded, one in three held here.
QList<ReportExportLogEntry> busyLog(int count) {
    QList<ReportExportLogEntry> log;
    log.reserve(count);
    for (int index = count - 1; index >= 0; --index) {
        ReportExportLogEntry entry;
        entry.id = QStringLiteral("pdf-%1").arg(1760000000000000LL + index);
        entry.projectId = QStringLiteral("p-busy");
        entry.workspaceId = QStringLiteral("ws-1");
        entry.reportType = types.at(index % types.size());
        entry.reference = QStringLiteral("REF-%1").arg(index / 4);
        entry.title = entry.reportType + QStringLiteral(" ") + entry.reference;
        entry.revisionSequence = index % 4 + 1;
        entry.issuedTo = QStringLiteral("Harbour Trust");
        entry.issuedBy = QStringLiteral("Northgate Build");
        entry.fileName = QStringLiteral("issue-%1.pdf").arg(index);
        entry.fileSizeBytes = 180000 + index;
        entry.fileSha256 = QStringLiteral("%1").arg(index, 64, 16, QLatin1Char('0'));
        entry.remoteStoragePath = QStringLiteral("ws-1/p-busy/%1.pdf").arg(entry.id);
        entry.generatedAt = Instant::fromUtcMicroseconds(1760000000000000LL + qint64(index) * 3000000000LL);
        if (index % 3 == 0) {
            entry.pdfBytes = QByteArray("%PDF-held");
        }
        if (index % 7 == 0) {
            entry.periodStart = entry.generatedAt;
            entry.periodEnd = entry.generatedAt;
        }
        log << entry;
    }
    return log;
}

void issueLogView(benchmark::State &state) {
    const QList<ReportExportLogEntry> log = busyLog(2000);
    const bool filtered = state.range(0) == 1;
    for (auto _ : state) {
        const reports::pdf_issue_log::PdfIssueLogView view = reports::pdf_issue_log::PdfIssueLogView::of(
            log, filtered ? std::optional<QString>(types.at(1)) : std::nullopt, filtered);
        benchmark::DoNotOptimize(view.groups.size());
    }
}
BENCHMARK(issueLogView)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(20);

// The parts on their own, to see where the time goes.
void issueLogParts(benchmark::State &state) {
    const QList<ReportExportLogEntry> log = busyLog(2000);
    for (auto _ : state) {
        switch (state.range(0)) {
        case 0: benchmark::DoNotOptimize(currentReportRevisionEntryIds(log).size()); break;
        case 1: benchmark::DoNotOptimize(reports::pdf_issue_log::dateGroups(log).size()); break;
        case 2: benchmark::DoNotOptimize(reports::pdf_issue_log::SupersededLabels::over(log).of(log.first())); break;
        default: benchmark::DoNotOptimize(reports::pdf_issue_log::reportTypes(log).size()); break;
        }
    }
}
BENCHMARK(issueLogParts)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(20);

// The panel given a reloaded log, its rows made afresh (not painted).
void issueLogPanelRefresh(benchmark::State &state) {
    const QList<ReportExportLogEntry> log = busyLog(2000);
    reports::PdfIssueLog panel;
    panel.resize(1100, 800);
    for (auto _ : state) {
        panel.setLog(state::AsyncValue<QList<ReportExportLogEntry>>::data(log));
        benchmark::DoNotOptimize(panel.view().groups.size());
    }
}
BENCHMARK(issueLogPanelRefresh)->Unit(benchmark::kMillisecond)->Iterations(3);

void clientIssueRegister(benchmark::State &state) {
    const QList<ReportExportLogEntry> log = busyLog(1000);
    Project project;
    project.id = QStringLiteral("p-busy");
    project.projectName = QStringLiteral("Harbour View Flats");
    project.clientName = QStringLiteral("Harbour Trust");
    ProgrammeTitleDefaults defaults;
    for (auto _ : state) {
        const QByteArray bytes =
            async::waitForTask(reports::client_issue_register_pdf::buildClientIssueRegisterPdf(defaults, log, project));
        state.counters["MB"] = double(bytes.size()) / (1024.0 * 1024.0);
    }
}
BENCHMARK(clientIssueRegister)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv) { return pellorin::bench::runGuiBenchmarks<QApplication>(argc, argv); }
