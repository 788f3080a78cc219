// The preconstruction portfolio report at a large company's size: the figures of 2,000 tenders,
// 500 leads and 500 projects over a twelve-month period (target under 50 ms), and the whole PDF with
// a 2,000-tender appendix, about 60 pages (target under 2 s). Run with QT_QPA_PLATFORM=offscreen (the
// default here). Like the app, it reads the local zone once.

#include "async/wait_for.h"
#include "core/pdf/pdf_output.h"
#include "model/preconstruction/data/print/preconstruction_report_pdf_service.h"
#include "pdfkit/pdfkit.h"

#include "support/pdf_benchmarks.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

using namespace pellorin;

namespace {

// Times the report's figures alone and then the whole PDF, with its size and the process's peak
// memory as counters. The bench functions build tenders, leads, projects and options from row
// numbers alone, so both cases get identical input, made before their loops. The PDF case first
// waits for the theme to load and then renders the document to bytes in each pass.
long peakResidentKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux reports this in kilobytes. It is a high-water mark for the whole process, so it never
    // falls and includes whatever ran earlier.
    return usage.ru_maxrss;
}

const QStringList benchStatuses{"estimating", "submitted", "won", "lost", "withdrawn", "internal_review"};

QList<PreconstructionTenderSummary> benchTenders(int count) {
    QList<PreconstructionTenderSummary> tenders;
    const QDateTime start(QDate(2025, 4, 1), QTime(9, 0));
    for (int i = 0; i < count; ++i) {
        PreconstructionTenderSummary t;
        t.id = QString::number(i);
        t.name = QStringLiteral("Tender %1").arg(i);
        t.client = QStringLiteral("Client %1").arg(i % 40);
        // The product stays within an int up to i = 271,181, far above the 2,000 used here.
        t.value = 50000 + (i * 7919) % 3000000;
        t.status = benchStatuses.at(i % benchStatuses.size());
        t.estimator = QStringLiteral("Estimator %1").arg(i % 12);
        t.workstream = QStringLiteral("Workstream %1").arg(i % 9);
        t.region = QStringLiteral("Region %1").arg(i % 7);
        t.bidGateStatus = i % 2 ? QStringLiteral("bid") : QStringLiteral("not_requested");
        // The report period has 365 days, so offsets 365 to 379 fall in April 2026, after its end.
        // That puts 75 of the 2,000 return dates outside the period.
        t.returnDate = start.addDays(i % 380).toUTC();
        if (i % 3 == 0) {
            t.submittedAt = start.addDays(i % 380 - 1).toUTC();
        }
        if (i % 4 == 0) {
            t.tenderMargin = 8 + i % 10;
        }
        if (i % 5 == 0) {
            t.nextFollowUpAt = start.addDays(i % 400).toUTC();
        }
        // Every sixth tender, the same ones whose status is estimating; the rest carry a null
        // string.
        t.masterProgrammeStatus = i % 6 == 0 ? QStringLiteral("provisional") : QString();
        t.masterProgrammeProbability = 40 + i % 50;
        tenders.append(t);
    }
    return tenders;
}

QList<PortfolioLeadReportSummary> benchLeads(int count) {
    QList<PortfolioLeadReportSummary> leads;
    for (int i = 0; i < count; ++i) {
        PortfolioLeadReportSummary lead;
        lead.name = QStringLiteral("Lead %1").arg(i);
        lead.client = QStringLiteral("Client %1").arg(i % 30);
        lead.value = 100000 + i * 1000;
        // Even leads have no follow-up. The odd ones fall between 2 January and 31 March 2026, the
        // last quarter of the period.
        if (i % 2) {
            lead.nextFollowUpAt = QDateTime(QDate(2026, 1, 1).addDays(i % 90), QTime(10, 0));
        }
        leads.append(lead);
    }
    return leads;
}

QList<PortfolioProjectReportSummary> benchProjects(int count) {
    const QStringList labels{"Pre-start", "Active", "Defects Period", "On-Hold", "Completed"};
    QList<PortfolioProjectReportSummary> projects;
    for (int i = 0; i < count; ++i) {
        PortfolioProjectReportSummary p;
        p.projectName = QStringLiteral("Project %1").arg(i);
        p.statusLabel = labels.at(i % labels.size());
        p.startDate = QDateTime(QDate(2024, 1, 1).addDays(i * 3), QTime(0, 0));
        // Handover gains two days per project and the start gains three, so the gap of 517 days
        // closes by one each time. With 500 projects it is still 18 days at the end; a count above
        // 518 would put handovers before starts.
        p.handoverDate = QDateTime(QDate(2025, 6, 1).addDays(i * 2), QTime(0, 0));
        p.approvedValue = 500000 + i * 10000;
        p.forecastCost = p.approvedValue * 0.85;
        p.forecastProfit = p.approvedValue - *p.forecastCost;
        // False for every third project, although its forecast values are filled in all the same.
        p.hasFinancialStatement = i % 3 != 0;
        projects.append(p);
    }
    return projects;
}

PreconstructionReportOptions benchOptions() {
    PreconstructionReportOptions o;
    o.companyName = "Sample Build Ltd";
    o.periodStart = QDateTime(QDate(2025, 4, 1), QTime(0, 0));
    o.periodEnd = QDateTime(QDate(2026, 3, 31), QTime(0, 0));
    o.turnoverTarget = 40000000;
    o.targetMarginPercent = 12;
    // Twelve shares, one per month of the period, that add up to 100: eight of 8 and four of 9.
    // Keep that total when changing one.
    o.monthlySharePercents = {8, 8, 8, 8, 8, 8, 8, 8, 9, 9, 9, 9};
    return o;
}

void preconstructionReportFigures(benchmark::State &state) {
    const auto tenders = benchTenders(2000);
    const auto leads = benchLeads(500);
    const auto projects = benchProjects(500);
    const auto options = benchOptions();
    for (auto _ : state) {
        benchmark::DoNotOptimize(PreconstructionReportFigures::compute(tenders, leads, projects, options));
    }
}

void preconstructionReportPdf(benchmark::State &state) {
    // Done before the loop so that loading the theme is not counted in the first pass.
    async::waitForTask(pellorinPdfTheme());
    const auto tenders = benchTenders(2000);
    const auto leads = benchLeads(500);
    const auto projects = benchProjects(500);
    const auto options = benchOptions();
    qsizetype bytes = 0;
    for (auto _ : state) {
        // The report date is a constant, two days after the period ends, so the document does not
        // depend on the day of the run.
        const QByteArray pdf = pdfkit::renderPdf(
            PreconstructionReportPdfService::document(leads, options, projects, tenders, QDate(2026, 4, 2)));
        // Keeping the size uses the result of each pass and feeds the counter below, which shows
        // the last one.
        bytes = pdf.size();
    }
    state.counters["pdf_kb"] = double(bytes) / 1024;
    state.counters["peak_mb"] = double(peakResidentKilobytes()) / 1024;
}

} // namespace

BENCHMARK(preconstructionReportFigures)->Unit(benchmark::kMillisecond);
// A fixed count instead of a minimum time, as one pass may take seconds: at the 2 s target the
// three take about 6 s.
BENCHMARK(preconstructionReportPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv) { return pellorin::bench::runGuiBenchmarks(argc, argv); }
