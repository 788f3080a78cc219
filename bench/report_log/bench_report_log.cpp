// The report export log of a busy project: 2,000 issues recorded on this computer, each with a
// 300 KB PDF in the local store, merged with 2,000 backend rows (an in-memory backend answering at
// once). Targets: loading the log under 150 ms and under 50 MB more memory than before the load;
// recording a 5 MB PDF on this computer (revision, PDF store, entry list) under 60 ms, the PDF
// written once, to a file beside the store's database. The memory
// figure is the resident size while the loaded log is held, less the resident size before the
// load (after malloc_trim). Run with QT_QPA_PLATFORM=offscreen (the default here).

#include "async/wait_for.h"
#include "core/platform/app_settings.h"
#include "core/values/canonical_json.h"
#include "model/report_log/data/report_export_log.h"
#include "model/report_log/data/report_export_remote.h"
#include "support/pdf_benchmarks.h"

#include <benchmark/benchmark.h>

#include <QCborArray>
#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <malloc.h>

using namespace pellorin;

namespace {

constexpr int entryCount = 2000;
const QString project = QStringLiteral("p-busy");

double residentMb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    static const QRegularExpression rss(QStringLiteral("VmRSS:\\s+(\\d+) kB"));
    const auto match = rss.match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toDouble() / 1024 : 0;
}

// The backend's rows of the project, served from memory: one row per local entry, uploaded.
class RowsRemote : public ReportExportRemote {
public:
    QJsonArray rows;
    std::optional<QString> signedInUserId() const override { return QStringLiteral("user-a"); }
    QCoro::Task<> uploadPdf(QString, QByteArray) override { co_return; }
    QCoro::Task<QByteArray> downloadPdf(QString) override { co_return QByteArray(); }
    QCoro::Task<> removePdf(QString) override { co_return; }
    QCoro::Task<std::optional<QString>> insertRow(QJsonObject) override { co_return std::nullopt; }
    QCoro::Task<std::optional<QString>> updateRow(QString, QJsonObject) override { co_return std::nullopt; }
    QCoro::Task<QJsonArray> readPage(QString, QString projectId, qint64 from, qint64 to) override {
        QJsonArray page;
        if (projectId == QLatin1String("p-record")) {
            co_return page;
        }
        for (qint64 index = from; index <= to && index < rows.size(); ++index) {
            page.append(rows[index]);
        }
        co_return page;
    }
};

struct Fixture {
    QTemporaryDir dir;
    std::shared_ptr<RowsRemote> remote = std::make_shared<RowsRemote>();

    Fixture() {
        detail::resetAppPlatform(dir.path());
        async::waitForTask(initialiseAppPlatform());
        store::DatabaseFactory factory = async::waitForTask(localDatabaseFactory());
        auto database = factory.open(QString::fromLatin1(reportExportPdfDatabaseName), 1);
        QByteArray pdf(300 * 1024, 'x');
        QCborArray list;
        for (int index = 0; index < entryCount; ++index) {
            ReportExportLogEntry entry;
            entry.id = QStringLiteral("pdf-%1").arg(1700000000000000LL + index);
            entry.projectId = project;
            entry.workspaceId = QStringLiteral("ws-1");
            entry.reportType = QStringLiteral("Progress Report");
            entry.title = QStringLiteral("Progress Report %1").arg(index);
            entry.reference = QStringLiteral("PR-%1").arg(index);
            entry.revisionSequence = 1;
            entry.fileName = QStringLiteral("progress-%1.pdf").arg(index);
            entry.generatedAt = Instant::fromUtcMicroseconds(1700000000000000LL + qint64(index) * 1000000);
            pdf[0] = char('a' + index % 26);
            entry.fileSizeBytes = pdf.size();
            entry.recordedBy = QStringLiteral("user-a");
            entry.remoteStoragePath = project + QLatin1Char('/') + entry.id + QStringLiteral("/progress.pdf");
            database->store(QString::fromLatin1(reportExportPdfStoreName)).putBytes(entry.id, pdf);
            list.append(entry.toLocalJson());
            remote->rows.append(QJsonObject{{"id", QStringLiteral("row-%1").arg(index)},
                                            {"client_entry_id", entry.id},
                                            {"project_id", project},
                                            {"workspace_id", "ws-1"},
                                            {"report_type", "Progress Report"},
                                            {"title", entry.title},
                                            {"reference", entry.reference},
                                            {"file_name", entry.fileName},
                                            {"file_size_bytes", entry.fileSizeBytes.value_or(0)},
                                            {"storage_path", *entry.remoteStoragePath},
                                            {"generated_at", entry.generatedAt.toIsoUtc()}});
        }
        const QString text = QString::fromUtf8(kindedJsonText(list));
        async::waitForTask(writeAppSetting(QString::fromLatin1(reportExportLogSettingsPrefix) + project, text));
    }
};

Fixture &fixture() {
    static Fixture made;
    return made;
}

void loadBusyLog(benchmark::State &state) {
    fixture();
    double extraMb = 0;
    for (auto _ : state) {
        state.PauseTiming();
        malloc_trim(0);
        const double before = residentMb();
        state.ResumeTiming();
        const QList<ReportExportLogEntry> log = async::waitForTask(loadReportExportLog(fixture().remote, project));
        state.PauseTiming();
        extraMb = std::max(extraMb, residentMb() - before);
        if (log.size() != entryCount) {
            state.SkipWithError("the log is not whole");
        }
        state.ResumeTiming();
    }
    state.counters["extra_MB"] = extraMb;
}
BENCHMARK(loadBusyLog)->Unit(benchmark::kMillisecond)->Iterations(10);

// The parts on their own, to see where the time goes: the local list alone (no backend),
// and the backend's rows alone.
void loadLocalPart(benchmark::State &state) {
    fixture();
    for (auto _ : state) {
        benchmark::DoNotOptimize(async::waitForTask(loadReportExportLog(nullptr, project)));
    }
}
BENCHMARK(loadLocalPart)->Unit(benchmark::kMillisecond)->Iterations(10);

void readBackendRows(benchmark::State &state) {
    fixture();
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            async::waitForTask(loadReportExportLog(fixture().remote, QStringLiteral("p-elsewhere"))));
    }
}
BENCHMARK(readBackendRows)->Unit(benchmark::kMillisecond)->Iterations(10);

// The local part of recording: assign the revision against the project's log, keep the 5 MB PDF
// and write the list. Nobody counts as signed in, so nothing is queued or sent.
void recordLargePdfLocally(benchmark::State &state) {
    fixture();
    const QByteArray pdf(5 * 1024 * 1024, 'y');
    int issue = 0;
    for (auto _ : state) {
        PdfReportExport export_;
        export_.bytes = pdf;
        export_.fileName = QStringLiteral("statement.pdf");
        export_.projectId = QStringLiteral("p-record");
        export_.reference = QStringLiteral("FS-%1").arg(++issue);
        export_.reportType = QStringLiteral("Commercial");
        export_.title = QStringLiteral("Commercial Financial Statement");
        export_.workspaceId = QStringLiteral("ws-1");
        benchmark::DoNotOptimize(async::waitForTask(recordPdfReportExport(nullptr, export_)));
    }
}
BENCHMARK(recordLargePdfLocally)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char **argv) { return pellorin::bench::runGuiBenchmarks(argc, argv); }
