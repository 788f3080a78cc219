// The portfolio performance review at a large company's size: 2,000 tenders, 1,000 leads and 500
// projects with commercial summaries over a 24-month period. Targets: every figure worked out in
// under 30 ms; the review built, laid out and first painted in under 300 ms. Run with
// QT_QPA_PLATFORM=offscreen (the default here).

#include "features/reports/domain/portfolio_figures.h"
#include "features/reports/presentation/portfolio_performance_page/portfolio_review_view.h"

#include "support/pdf_benchmarks.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

using namespace pellorin;

namespace {

// Times the portfolio review in two stages: working out its figures, and turning finished figures
// into a painted view. portfolioData generates the same tenders, leads and projects on each call,
// using remainders of the row number to vary values, dates and gaps. Both cases compute over the
// same two-year period, but the paint case does so before its loop, so the two times do not
// overlap.
const QStringList portfolioStatuses{"estimating", "submitted", "won", "lost", "withdrawn", "internal_review"};

reports::PortfolioPerformanceData portfolioData() {
    reports::PortfolioPerformanceData data;
    const QDateTime start(QDate(2025, 1, 1), QTime(9, 0));
    for (int i = 0; i < 2000; ++i) {
        PreconstructionTenderSummary t;
        t.id = QString::number(i);
        t.name = QStringLiteral("Tender %1").arg(i);
        t.client = QStringLiteral("Client %1").arg(i % 60);
        // Spreads values between 50,000 and 3,049,999 without a random source: i = 1000 gives
        // 7,919,000, remainder 1,919,000, so 1,969,000. The largest product, about 15.8 million,
        // fits an int.
        t.value = 50000 + (i * 7919) % 3000000;
        t.status = portfolioStatuses.at(i % portfolioStatuses.size());
        t.estimator = QStringLiteral("Estimator %1").arg(i % 12);
        t.workstream = QStringLiteral("Workstream %1").arg(i % 9);
        t.region = QStringLiteral("Region %1").arg(i % 7);
        // 730 days is exactly 2025 and 2026, so return dates cover the whole reporting period:
        // offset 729 is 31 December 2026.
        t.returnDate = start.addDays(i % 730).toUTC();
        // Three divides the six statuses, so only estimating and lost tenders get a submission
        // date. Tender 0 gets 31 December 2024, one day before the period.
        if (i % 3 == 0) {
            t.submittedAt = start.addDays(i % 730 - 1).toUTC();
        }
        if (i % 7 == 0) {
            // The 20 added days take some outcomes past the period: i = 714 lands on 5 January
            // 2027.
            t.outcomeAt = start.addDays(i % 730 + 20).toUTC();
        }
        if (i % 4 == 0) {
            t.tenderMargin = 8 + i % 10;
        }
        if (i % 5 == 0) {
            t.nextFollowUpAt = start.addDays(i % 760).toUTC();
        }
        t.masterProgrammeProbability = 40 + i % 50;
        data.tenders << t;
    }
    for (int i = 0; i < 1000; ++i) {
        PortfolioLeadReportSummary lead;
        lead.name = QStringLiteral("Lead %1").arg(i);
        lead.client = QStringLiteral("Client %1").arg(i % 30);
        lead.value = 100000 + (i * 104729) % 2000000;
        lead.expectedTenderDate = QDateTime(QDate(2026, 2, 1).addDays(i % 300), QTime(0, 0));
        data.leads << lead;
    }
    const QStringList labels{"Pre-start", "Active", "Defects Period", "On-Hold", "Completed"};
    for (int i = 0; i < 500; ++i) {
        PortfolioProjectReportSummary p;
        p.projectName = QStringLiteral("Project %1").arg(i);
        p.clientName = QStringLiteral("Client %1").arg(i % 60);
        p.statusLabel = labels.at(i % labels.size());
        p.startDate = QDateTime(QDate(2024, 1, 1).addDays(i * 3), QTime(0, 0));
        // Handover stays later than the start for all 500 projects. The gap is 517 days for i = 0
        // and shrinks by one per project, to 18 days for i = 499.
        p.handoverDate = QDateTime(QDate(2025, 6, 1).addDays(i * 2), QTime(0, 0));
        p.approvedValue = 500000 + i * 10000;
        p.valuedAmount = p.approvedValue * 0.6;
        p.forecastCost = p.approvedValue * 0.85;
        // Keeps the money consistent with the 15 percent set below: 500,000 approved less 425,000
        // cost leaves 75,000.
        p.forecastProfit = p.approvedValue - *p.forecastCost;
        p.forecastMarginPercent = 15;
        p.hasFinancialStatement = i % 3 != 0;
        data.projects << p;
    }
    return data;
}

const reports::ReportPeriod twoYears{QDate(2025, 1, 1), QDate(2026, 12, 31)};

void portfolioFigures(benchmark::State &state) {
    const reports::PortfolioPerformanceData data = portfolioData();
    for (auto _ : state) {
        benchmark::DoNotOptimize(reports::PortfolioFigures::compute(data, twoYears, reports::PlanningTargets()));
    }
}
BENCHMARK(portfolioFigures)->Unit(benchmark::kMillisecond);

// From figures to a first frame: the ten sections built, laid out at 1,280 pixels and painted whole.
void portfolioReviewFirstPaint(benchmark::State &state) {
    const reports::PortfolioFigures figures =
        reports::PortfolioFigures::compute(portfolioData(), twoYears, reports::PlanningTargets());
    QWidget window;
    window.resize(1280, 900);
    window.show();
    int height = 0;
    for (auto _ : state) {
        auto *view = new reports::PortfolioReviewView(figures, &window);
        // The width is fixed before adjustSize so that the height is worked out for 1,280 pixels.
        view->setFixedWidth(1280);
        view->adjustSize();
        view->show();
        // Delivers queued events, layout requests among them, before the height is read and the
        // image is sized from it.
        QApplication::sendPostedEvents();
        height = view->height();
        QImage frame(view->size(), QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&frame);
        view->render(&painter);
        painter.end();
        benchmark::DoNotOptimize(frame.constBits());
        // Removes the view from the window within the pass; otherwise the views would pile up as
        // children until the window goes.
        delete view;
    }
    state.counters["height_px"] = height;
}
BENCHMARK(portfolioReviewFirstPaint)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

} // namespace

// The paint case creates widgets, which need a QApplication rather than a plainer application
// object.
int main(int argc, char **argv) { return pellorin::bench::runGuiBenchmarks<QApplication>(argc, argv); }
