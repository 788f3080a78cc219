// The dashboard's projects panel over 500 projects in five statuses, 2,000 tenders and 1,000 open
// leads, every group expanded, inside a 1600 by 1000 scrolling page: one search keystroke, the
// lists worked out again, the groups rebuilt, laid out, the rows in view built and the window
// painted. Target: under 50 ms. Then a status chosen and cleared with the rows in view kept.

#include "dashboard_bench_data.h"
#include "features/dashboard/presentation/project_portfolio_panel.h"
#include "support/pdf_benchmarks.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>

#include <memory>

using namespace pellorin;

namespace {

constexpr int projectCount = 500;
constexpr int tenderCount = 2000;
constexpr int leadCount = 1000;

dashboard::DashboardContentInputs panelInputs() {
    dashboard::DashboardContentInputs inputs;
    const QDate today = QDate::currentDate();
    inputs.projects = bench::dashboardBenchProjects(projectCount, today);
    for (qsizetype i = 0; i < inputs.projects.size(); ++i) {
        Project &project = inputs.projects[i];
        project.jobNumber = QStringLiteral("J-%1").arg(1000 + i);
        project.siteAddress = QStringLiteral("%1 Harbour Road, Bristol").arg(i);
        project.projectManagerName = QStringLiteral("Manager %1").arg(i % 12);
    }
    inputs.tenders = bench::dashboardBenchTenders(tenderCount, today);
    for (qsizetype i = 0; i < inputs.tenders.size(); ++i) {
        inputs.tenders[i].progress = double(i % 10) / 10;
    }
    inputs.openLeads = bench::dashboardBenchLeads(leadCount);
    for (qsizetype i = 0; i < inputs.openLeads.size(); ++i) {
        inputs.openLeads[i].expectedTenderDate = QDateTime(today.addDays(i % 200), QTime(12, 0));
    }
    inputs.commercial = dashboard::blankCommercialSummary(inputs.projects);
    inputs.maySeePreconstruction = true;
    inputs.mayManageProjects = true;
    inputs.changeProjectStatus = [](const Project &) {};
    inputs.leadActionUpdate = [](const PotentialLeadSummary &) {};
    return inputs;
}

// The event loop's turns until the new groups are shown and laid out, the rows in view built and
// laid out too, then the window painted whole.
void settleAndPaint(QWidget &window, dashboard::ProjectPortfolioPanel &panel, QImage &frame) {
    const auto turns = [] {
        for (int i = 0; i < 3; ++i) {
            QApplication::sendPostedEvents();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QApplication::processEvents();
        }
    };
    turns();
    for (dashboard::PortfolioGroup *group : panel.groups()) {
        if (group->rows()) {
            group->rows()->buildVisibleRows();
        }
    }
    turns();
    QPainter painter(&frame);
    window.render(&painter);
}

void searchKeystroke(benchmark::State &state) {
    const dashboard::DashboardContentInputs page = panelInputs();
    const dashboard::DashboardPortfolioView view =
        dashboard::DashboardPortfolioView::build(page.projects, page.commercial, {}, std::nullopt, std::nullopt);
    QScrollArea window;
    window.setWidgetResizable(true);
    auto *panel = new dashboard::ProjectPortfolioPanel;
    window.setWidget(panel);
    window.resize(1600, 1000);
    dashboard::DashboardPanelInputs inputs;
    inputs.page = &page;
    inputs.view = &view;
    panel->setInputs(inputs);
    window.show();
    QImage frame(1600, 1000, QImage::Format_ARGB32_Premultiplied);
    panel->searchField()->setText(QStringLiteral("1"));
    for (dashboard::PortfolioGroup *group : panel->groups()) {
        group->setExpanded(true);
    }
    settleAndPaint(window, *panel, frame);
    bool flip = false;
    qsizetype built = 0;
    for (auto _ : state) {
        flip = !flip;
        // Typing a second character, then taking it back.
        panel->searchField()->setText(flip ? QStringLiteral("12") : QStringLiteral("1"));
        settleAndPaint(window, *panel, frame);
        benchmark::DoNotOptimize(frame.constBits());
        built = 0;
        for (dashboard::PortfolioGroup *group : panel->groups()) {
            built += group->rows() ? group->rows()->builtCount() : 0;
        }
    }
    state.counters["groups"] = double(panel->groups().size());
    state.counters["rowsBuilt"] = double(built);
}
BENCHMARK(searchKeystroke)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// A status chosen and cleared again with every group open and the page scrolled into the active
// projects: the rows still shown keep their widgets, the groups of other statuses go and come back.
void statusChange(benchmark::State &state) {
    const dashboard::DashboardContentInputs page = panelInputs();
    const dashboard::DashboardPortfolioView all =
        dashboard::DashboardPortfolioView::build(page.projects, page.commercial, {}, std::nullopt, std::nullopt);
    const dashboard::DashboardPortfolioView active = dashboard::DashboardPortfolioView::build(
        page.projects, page.commercial, {}, std::nullopt, ProjectStatus::active);
    QScrollArea window;
    window.setWidgetResizable(true);
    auto *panel = new dashboard::ProjectPortfolioPanel;
    window.setWidget(panel);
    window.resize(1600, 1000);
    dashboard::DashboardPanelInputs inputs;
    inputs.page = &page;
    inputs.view = &all;
    panel->setInputs(inputs);
    window.show();
    QImage frame(1600, 1000, QImage::Format_ARGB32_Premultiplied);
    for (dashboard::PortfolioGroup *group : panel->groups()) {
        group->setExpanded(true);
    }
    settleAndPaint(window, *panel, frame);
    if (dashboard::PortfolioGroup *group = panel->group(QStringLiteral("Active"))) {
        window.ensureVisible(0, group->mapTo(panel, QPoint()).y() + group->height() / 2, 0, 0);
    }
    settleAndPaint(window, *panel, frame);
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        inputs.view = flip ? &active : &all;
        inputs.statusFilter = flip ? std::optional<ProjectStatus>(ProjectStatus::active) : std::nullopt;
        panel->setInputs(inputs);
        settleAndPaint(window, *panel, frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
    state.counters["groups"] = double(panel->groups().size());
}
BENCHMARK(statusChange)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

} // namespace

int main(int argc, char **argv) { return pellorin::bench::runGuiBenchmarks<QApplication>(argc, argv); }
