// The design register PDF of a large register: 2,000 records, a tenth of them with updates long
// enough for the update appendix, with the record details appendix. Target: at least 50 pages per
// second (the "pages_per_second" counter).
// The "Portfolio Review & Action Report" of the action log's loaded groups: 200 live projects of 40
// rows each (30 design records and 10 project records), with the outstanding actions by person.
// Target: at least 40 pages per second.
// The design workspace's visible rows of the same register worked out again for one keystroke of a
// search (filters, search and register order). Target: under 5 ms.

#include "features/action_log/data/portfolio_review_pdf.h"
#include "model/records/data/design_register_pdf_service.h"
#include "features/design/domain/design_workspace_rules.h"
#include "pdfkit/pdfkit.h"

#include "support/pdf_benchmarks.h"

#include <benchmark/benchmark.h>

using namespace pellorin;
using namespace pellorin::design;

namespace {

QList<DesignRecord> largeRegister(const QString &projectId) {
    QList<DesignRecord> records;
    for (int i = 0; i < 2000; ++i) {
        DesignRecord record;
        record.id = QStringLiteral("design-%1").arg(i);
        record.projectId = projectId;
        record.title = QStringLiteral("Coordinated services layout for level %1, riser %2").arg(i % 12).arg(i % 7);
        record.kind = static_cast<DesignRecordKind>(i % 12);
        record.status = static_cast<DesignRecordStatus>(i % 8);
        record.ribaStage = i % 9 == 8 ? std::nullopt : std::optional(static_cast<DesignStage>(i % 8));
        record.owner = QStringLiteral("Designer %1").arg(i % 40);
        record.reference = QStringLiteral("M-%1").arg(100 + i);
        record.revision = QStringLiteral("P%1").arg(i % 5);
        record.dueDate = QDate(2026, 1, 1).addDays(i % 300);
        record.notes = QStringLiteral("Coordinate with the structural engineer before release.");
        record.currentUpdate =
            i % 10 == 0
                ? QStringLiteral("Comments received from the client's adviser; revised issue due. ").repeated(14)
                : QStringLiteral("Issued for comment, awaiting the engineer's response.");
        records << record;
    }
    return records;
}

void registerPdf(benchmark::State &state) {
    Project project;
    project.id = QStringLiteral("bench-project");
    project.projectName = QStringLiteral("Benchmark Quarter");
    project.jobNumber = QStringLiteral("J-001");
    const QList<DesignRecord> records = largeRegister(project.id);
    DesignRegisterPdfOptions options;
    options.combined = true;
    options.groupByStage = true;
    options.reportTitle = QStringLiteral("Design Management Register");
    qint64 pages = 0;
    for (auto _ : state) {
        const QByteArray pdf = pdfkit::renderPdf(
            DesignRegisterPdfService::document(ProgrammeTitleDefaults::builtIn(), project, records, options));
        pages = pellorin::bench::pdfPageCount(pdf);
        benchmark::DoNotOptimize(pdf.size());
    }
    state.counters["pages"] = double(pages);
    state.counters["pages_per_second"] =
        benchmark::Counter(double(pages) * double(state.iterations()), benchmark::Counter::kIsRate);
}

// The log's loaded groups, as the portfolio report receives them.
QList<action_log::DesignActionGroup> portfolioGroups() {
    QList<action_log::DesignActionGroup> groups;
    const QDate today(2026, 6, 1);
    for (int p = 0; p < 200; ++p) {
        action_log::DesignActionGroup group;
        group.project.id = QStringLiteral("00000000-0000-4000-8000-%1").arg(p, 12, 10, QLatin1Char('0'));
        group.project.projectName = QStringLiteral("Project %1").arg(p);
        group.project.jobNumber = QStringLiteral("J-%1").arg(1000 + p);
        group.project.status = ProjectStatus::active;
        for (int r = 0; r < 30; ++r) {
            DesignRecord row;
            row.id = QStringLiteral("d-%1-%2").arg(p).arg(r);
            row.projectId = group.project.id;
            row.title = QStringLiteral("Design item %1 of project %2").arg(r).arg(p);
            row.owner = QStringLiteral("Owner %1").arg(r % 12);
            row.currentUpdate = QStringLiteral("Waiting for the engineer's comments on revision %1").arg(r);
            row.kind = static_cast<DesignRecordKind>(r % 12);
            row.status = r % 5 == 0 ? DesignRecordStatus::complete : DesignRecordStatus::open;
            row.ribaStage = static_cast<DesignStage>(r % 8);
            row.dueDate = today.addDays(r - 15);
            group.records << row;
        }
        for (int r = 0; r < 10; ++r) {
            ProjectActionItem record;
            record.id = QStringLiteral("r-%1-%2").arg(p).arg(r);
            record.projectId = group.project.id;
            record.title = QStringLiteral("Site action %1").arg(r);
            record.source = QStringLiteral("Project Action Log");
            record.ownerName = QStringLiteral("Owner %1").arg(r);
            record.dueAt = Instant::parse(today.addDays(r - 5).toString(Qt::ISODate));
            group.actions << record;
        }
        groups << group;
    }
    return groups;
}

void portfolioReviewPdf(benchmark::State &state) {
    const QList<action_log::DesignActionGroup> groups = portfolioGroups();
    const QDateTime now(QDate(2026, 6, 1), QTime(9, 0));
    const std::optional<QString> viewLabel = QStringLiteral("All projects");
    qint64 pages = 0;
    for (auto _ : state) {
        const QByteArray pdf = pdfkit::renderPdf(
            action_log::PortfolioReviewPdf::document(ProgrammeTitleDefaults::builtIn(), groups, true, viewLabel, now));
        pages = pellorin::bench::pdfPageCount(pdf);
        benchmark::DoNotOptimize(pdf.size());
    }
    state.counters["pages"] = double(pages);
    state.counters["pages_per_second"] =
        benchmark::Counter(double(pages) * double(state.iterations()), benchmark::Counter::kIsRate);
}

// Each iteration is one keystroke: the search grows by a letter and the rows are worked out again
// from the whole register, as the page does on every rebuild.
void visibleRowsPerKeystroke(benchmark::State &state) {
    const QList<DesignRecord> records = largeRegister(QStringLiteral("bench-project"));
    const QDateTime now(QDate(2026, 6, 1), QTime(9, 0));
    const QStringList keystrokes{QString(),
                                 QStringLiteral("r"),
                                 QStringLiteral("ri"),
                                 QStringLiteral("ris"),
                                 QStringLiteral("rise"),
                                 QStringLiteral("riser")};
    DesignRegisterView view;
    view.viewFilter = QStringLiteral("Outstanding");
    qsizetype shown = 0;
    int key = 0;
    for (auto _ : state) {
        view.searchText = keystrokes.at(key++ % keystrokes.size());
        const QList<DesignRecord> visible = visibleDesignRecords(records, view, now);
        shown = visible.size();
        benchmark::DoNotOptimize(shown);
    }
    state.counters["rows"] = double(shown);
}

} // namespace

BENCHMARK(registerPdf)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(visibleRowsPerKeystroke)->Unit(benchmark::kMillisecond);
BENCHMARK(portfolioReviewPdf)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char **argv) { return pellorin::bench::runGuiBenchmarks(argc, argv); }
