// The financial period exports of a large portfolio: the workbook for 500 projects and 40 CVR
// summary lines with a company logo (written, read back from its temporary folder) and the PDF for
// 500 projects. Targets: the workbook under 300 ms, the PDF under 1.5 s.

#include "features/dashboard/data/financial_period_pdf.h"
#include "features/dashboard/data/financial_period_workbook.h"
#include "pdfkit/pdfkit.h"
#include "shared/kit/kit_views.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include "support/pdf_benchmarks.h"

using namespace pellorin;

namespace {

constexpr int periodProjects = 500;
constexpr int periodSections = 40;

// Makes the rows on the first call and returns the kept list from then on; QList shares its data,
// so handing out a copy is cheap. The period fixed in here is repeated in both benchmarks below,
// so a change of dates has to be made in all three places.
QList<dashboard::PeriodCommercialRow> periodBenchRows() {
    static const QList<dashboard::PeriodCommercialRow> rows = [] {
        const dashboard::DashboardReportingPeriod period{QDate(2026, 1, 1), QDate(2026, 3, 31)};
        QList<dashboard::PeriodCommercialRow> made;
        for (int i = 0; i < periodProjects; ++i) {
            Project project;
            project.id = QStringLiteral("p-%1").arg(i, 4, 10, QLatin1Char('0'));
            // Names count down while ids count up: p-0000 is Project 500, so id order is not name
            // order. The ampersand is a character that the XML inside a workbook must escape.
            project.projectName = QStringLiteral("Project %1 & Partners").arg(periodProjects - i);
            project.jobNumber = QStringLiteral("J-%1").arg(i);
            project.projectManagerName = QStringLiteral("Manager %1").arg(i % 17);
            // Projects whose index divides by 11 have no dates. The others start between June and
            // mid December 2025 and hand over from 1 February 2026 on, so each overlaps the
            // period; i = 59 hands over on 1 April, the day after it ends.
            if (i % 11 != 0) {
                project.projectStartDate = QDate(2025, 6, 1).addDays(i % 200);
                project.proposedHandoverDate = QDate(2026, 2, 1).addDays(i % 300);
            }
            CommercialStatementSummary summary;
            summary.contractSum = 250000 + i * 1375.5;
            summary.approvedMovement = (i % 7) * 1250.25;
            summary.pendingMovement = (i % 5) * 800;
            if (i % 3 != 0) {
                double forecast = 0;
                // The stride depends on the project: i = 4 steps by 1 and has all 40 sections, i =
                // 1 steps by 2 and has 20, i = 7 steps by 4 and has 10. Projects like i = 4 are
                // what put every section in the portfolio. The forecast cost adds up these same
                // lines, so the two agree.
                for (int s = 0; s < periodSections; s += 1 + i % 4) {
                    const double actual = 1000 + s * 37.5;
                    const double remaining = 2000 + s * 12.25;
                    summary.cvrSections.append({QStringLiteral("s%1").arg(s), QStringLiteral("Section %1").arg(s),
                                                actual, remaining, actual + remaining});
                    forecast += actual + remaining;
                }
                summary.cvrForecastCost = forecast;
            }
            made << dashboard::periodCommercialRow(project, summary, period);
        }
        return made;
    }();
    return rows;
}

void financialPeriodWorkbook(benchmark::State &state) {
    const dashboard::DashboardReportingPeriod period{QDate(2026, 1, 1), QDate(2026, 3, 31)};
    const dashboard::DashboardFinancialPeriodXlsxData data =
        dashboard::period_workbook::workbookData({}, period, periodBenchRows(), ProgrammeTitleDefaults::builtIn(),
                                                 PellorinLogo::reportPng(), QDateTime::currentDateTime());
    // The projects hold thousands of section lines between them but only 40 distinct sections. Any
    // other count here ends the run with an error before the loop, so no time is reported for a
    // workbook of a different shape.
    if (data.sections.size() != periodSections) {
        state.SkipWithError("the data does not hold 40 CVR summary lines");
        return;
    }
    qint64 bytes = 0;
    for (auto _ : state) {
        const QByteArray workbook = dashboard::buildDashboardFinancialPeriodXlsx(data);
        bytes = workbook.size();
        benchmark::DoNotOptimize(workbook.constData());
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(financialPeriodWorkbook)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void financialPeriodPdf(benchmark::State &state) {
    dashboard::FinancialPeriodPdfRequest request;
    request.period = dashboard::DashboardReportingPeriod{QDate(2026, 1, 1), QDate(2026, 3, 31)};
    request.rows = periodBenchRows();
    request.fallbackLogo = PellorinLogo::reportPng();
    // Called before the loop, so whatever its first call sets up is not charged to an iteration.
    pdfkit::pdfTheme();
    int pages = 0;
    for (auto _ : state) {
        // The document is built from the request again in each iteration, so the time covers
        // composing it as well as rendering it.
        const QByteArray pdf = pdfkit::renderPdf(dashboard::period_pdf::document(request));
        pages = bench::pdfPageCount(pdf);
        benchmark::DoNotOptimize(pdf.constData());
    }
    state.counters["pages"] = pages;
}
BENCHMARK(financialPeriodPdf)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

} // namespace

int main(int argc, char **argv) { return pellorin::bench::runGuiBenchmarks<QApplication>(argc, argv); }
