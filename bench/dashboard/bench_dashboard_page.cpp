// The dashboard's content opened from the offline copies of 500 projects, 2,000 tenders and 1,000
// leads with the stored project-control totals: decoded, laid out and first painted at 1600 by 1000.
// Then a status change and a reporting-period change, each laid out and painted again. Targets:
// first paint under 500 ms, a change under 100 ms.

#include "features/dashboard/domain/dashboard_copies.h"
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
        QList<Project> projects;
        for (int i = 0; i < projectCount; ++i) {
            Project project;
            project.id = QStringLiteral("p-%1").arg(i, 4, 10, QLatin1Char('0'));
            project.workspaceId = QStringLiteral("w-1");
            project.projectName = QStringLiteral("Project %1").arg(i);
            project.clientName = QStringLiteral("Client %1").arg(i % 40);
            project.status = allProjectStatuses[std::size_t(i % 5)];
            project.projectStartDate = today.addDays(i % 400 - 200);
            project.proposedHandoverDate = project.projectStartDate->addDays(60 + i % 300);
            project.defectsEndDate = today.addDays(i % 60 - 10);
            project.contractValue = 250000 + i * 1000;
            project.currentValuation = 100000 + i * 500;
            project.retentionPercentage = 3;
            projects << project;
        }
        static const char *statuses[] = {"received", "estimating", "submitted", "won", "lost", "withdrawn"};
        QList<PreconstructionTenderSummary> tenders;
        for (int i = 0; i < tenderCount; ++i) {
            PreconstructionTenderSummary tender;
            tender.id = QStringLiteral("t-%1").arg(i);
            tender.name = QStringLiteral("Tender %1").arg(i);
            tender.client = QStringLiteral("Client %1").arg(i % 60);
            tender.workstream = QStringLiteral("Workstream %1").arg(i % 9);
            tender.value = 50000 + i * 250;
            tender.status = QString::fromLatin1(statuses[i % 6]);
            tender.bidGateStatus = i % 3 == 0 ? QStringLiteral("approved") : QStringLiteral("not_requested");
            tender.returnDate = QDateTime(today.addDays(i % 120 - 40), QTime(12, 0));
            tender.submittedAt = QDateTime(today.addDays(i % 90 - 60), QTime(9, 0), Qt::UTC);
            if (i % 4 == 0) {
                tender.estimator = QStringLiteral("Estimator %1").arg(i % 7);
            }
            tenders << tender;
        }
        QList<PotentialLeadSummary> leads;
        for (int i = 0; i < leadCount; ++i) {
            PotentialLeadSummary lead;
            lead.id = QStringLiteral("l-%1").arg(i);
            lead.name = QStringLiteral("Lead %1").arg(i);
            lead.client = QStringLiteral("Client %1").arg(i % 50);
            lead.value = 10000.0 * (i % 30);
            lead.stage = QStringLiteral("discovered");
            lead.workstream = QStringLiteral("Unclassified");
            lead.contactRoute = QStringLiteral("Contact route to confirm");
            leads << lead;
        }
        return Copies{site::encodeSiteProjectCopy(projects), dashboardcopies::encodeTenders(tenders),
                      dashboardcopies::encodeLeads(leads)};
    }();
    return made;
}

DashboardContentInputs inputsFromCopies() {
    DashboardContentInputs inputs;
    inputs.workspaceId = QStringLiteral("w-bench");
    inputs.projects = site::decodeSiteProjectCopy(copies().projects).value_or(QList<Project>());
    inputs.tenders = dashboardcopies::decodeTenders(copies().tenders).value_or(QList<PreconstructionTenderSummary>());
    inputs.openLeads = dashboardcopies::decodeLeads(copies().leads).value_or(QList<PotentialLeadSummary>());
    inputs.commercial = dashboardcommercial::blankCommercialSummary(inputs.projects);
    inputs.commercialLoading = true;
    inputs.featureLoading = true;
    inputs.cachedFeatureTotals = DashboardFeatureTotals{};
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
        auto window = std::make_unique<PortalDashboardContent>();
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
    PortalDashboardContent window;
    window.setInputs(inputsFromCopies());
    window.resize(1600, 1000);
    window.show();
    paint(window, frame);
    const QDate today = QDate::currentDate();
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        if (period) {
            window.setFinancialPeriod(flip ? std::optional<DashboardReportingPeriod>({today.addDays(-90), today})
                                           : std::nullopt);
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

int main(int argc, char **argv) { return pellorin::bench::runGuiBenchmarks<QApplication>(argc, argv); }
