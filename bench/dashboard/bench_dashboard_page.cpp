// The dashboard's content, with the panels the app places, opened from the offline copies of 500 projects, 2,000 tenders and 1,000
// leads with the stored project-control totals: decoded, laid out and first painted at 1600 by 1000.
// Then a status change and a reporting-period change, each laid out and painted again. Targets:
// first paint under 500 ms, a change under 100 ms.

#include "dashboard_bench_data.h"
#include "features/dashboard/domain/dashboard_copies.h"
#include "features/dashboard/presentation/dashboard_pages.h"
#include "features/dashboard/presentation/portal_dashboard_content.h"
#include "features/site/domain/site_projects.h"
#include "support/pdf_benchmarks.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <memory>

using namespace pellorin;

namespace {

constexpr int projectCount = 500;
constexpr int tenderCount = 2000;
constexpr int leadCount = 1000;

struct Copies {
    QString projects;
    QString tenders;
    QString leads;
};

const Copies &copies() {
    static const Copies made = [] {
        const QDate today = QDate::currentDate();
        const QList<Project> projects = bench::dashboardBenchProjects(projectCount, today);
        const QList<PreconstructionTenderSummary> tenders = bench::dashboardBenchTenders(tenderCount, today);
        const QList<PotentialLeadSummary> leads = bench::dashboardBenchLeads(leadCount);
        return Copies{site::encodeSiteProjectCopy(projects), dashboard::encodeTenders(tenders),
                      dashboard::encodeLeads(leads)};
    }();
    return made;
}

dashboard::DashboardContentInputs inputsFromCopies() {
    dashboard::DashboardContentInputs inputs;
    inputs.workspaceId = QStringLiteral("w-bench");
    inputs.projects = site::decodeSiteProjectCopy(copies().projects).value_or(QList<Project>());
    inputs.tenders = dashboard::decodeTenders(copies().tenders).value_or(QList<PreconstructionTenderSummary>());
    inputs.openLeads = dashboard::decodeLeads(copies().leads).value_or(QList<PotentialLeadSummary>());
    inputs.commercial = dashboard::blankCommercialSummary(inputs.projects);
    inputs.commercialLoading = true;
    inputs.featureLoading = true;
    inputs.cachedFeatureTotals = dashboard::DashboardFeatureTotals{};
    inputs.maySeePreconstruction = true;
    inputs.mayManageProjects = true;
    return inputs;
}

// One turn of the event loop (widgets shown, layouts done, replaced panels deleted), then the
// window painted whole, as the first frame after a change.
void paint(QWidget &window, QImage &frame) {
    QApplication::sendPostedEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QPainter painter(&frame);
    window.render(&painter);
}

void firstPaint(benchmark::State &state) {
    QImage frame(1600, 1000, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        auto window = std::make_unique<dashboard::PortalDashboardContent>();
        window->setInputs(inputsFromCopies());
        window->resize(1600, 1000);
        window->show();
        paint(*window, frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(firstPaint)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void change(benchmark::State &state, bool period) {
    QImage frame(1600, 1000, QImage::Format_ARGB32_Premultiplied);
    dashboard::PortalDashboardContent window;
    window.setInputs(inputsFromCopies());
    window.resize(1600, 1000);
    window.show();
    paint(window, frame);
    const QDate today = QDate::currentDate();
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        if (period) {
            window.setFinancialPeriod(
                flip ? std::optional<dashboard::DashboardReportingPeriod>({today.addDays(-90), today}) : std::nullopt);
        } else {
            window.setStatusFilter(flip ? std::optional<ProjectStatus>(ProjectStatus::active) : std::nullopt);
        }
        paint(window, frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK_CAPTURE(change, status, false)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK_CAPTURE(change, period, true)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

} // namespace

int main(int argc, char **argv) {
    // The content with the panels the app places in its slots.
    return pellorin::bench::runGuiBenchmarks<QApplication>(argc, argv,
                                                           [] { pellorin::dashboard::registerDashboardPages(); });
}
