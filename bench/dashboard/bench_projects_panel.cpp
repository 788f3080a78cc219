// The dashboard's projects panel over 500 projects in five statuses, 2,000 tenders and 1,000 open
// leads, every group expanded, inside a 1600 by 1000 scrolling page: one search keystroke, the
// lists worked out again, the groups rebuilt, laid out, the rows in view built and the window
// painted. Target: under 50 ms.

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

DashboardContentInputs panelInputs() {
    DashboardContentInputs inputs;
    const QDate today = QDate::currentDate();
    for (int i = 0; i < projectCount; ++i) {
        Project project;
        project.id = QStringLiteral("p-%1").arg(i, 4, 10, QLatin1Char('0'));
        project.workspaceId = QStringLiteral("w-1");
        project.projectName = QStringLiteral("Project %1").arg(i);
        project.jobNumber = QStringLiteral("J-%1").arg(1000 + i);
        project.clientName = QStringLiteral("Client %1").arg(i % 40);
        project.siteAddress = QStringLiteral("%1 Harbour Road, Bristol").arg(i);
        project.status = allProjectStatuses[std::size_t(i % 5)];
        project.projectStartDate = today.addDays(i % 400 - 200);
        project.proposedHandoverDate = project.projectStartDate->addDays(60 + i % 300);
        project.defectsEndDate = today.addDays(i % 60 - 10);
        project.contractValue = 250000 + i * 1000;
        project.currentValuation = 100000 + i * 500;
        project.retentionPercentage = 3;
        project.projectManagerName = QStringLiteral("Manager %1").arg(i % 12);
        inputs.projects << project;
    }
    static const char *statuses[] = {"received", "estimating", "submitted", "won", "lost", "withdrawn"};
    for (int i = 0; i < tenderCount; ++i) {
        PreconstructionTenderSummary tender;
        tender.id = QStringLiteral("t-%1").arg(i);
        tender.name = QStringLiteral("Tender %1").arg(i);
        tender.client = QStringLiteral("Client %1").arg(i % 60);
        tender.workstream = QStringLiteral("Workstream %1").arg(i % 9);
        tender.value = 50000 + i * 250;
        tender.status = QString::fromLatin1(statuses[i % 6]);
        tender.returnDate = QDateTime(today.addDays(i % 120 - 40), QTime(12, 0));
        tender.submittedAt = QDateTime(today.addDays(i % 90 - 60), QTime(9, 0), Qt::UTC);
        tender.progress = (i % 10) / 10.0;
        inputs.tenders << tender;
    }
    for (int i = 0; i < leadCount; ++i) {
        PotentialLeadSummary lead;
        lead.id = QStringLiteral("l-%1").arg(i);
        lead.name = QStringLiteral("Lead %1").arg(i);
        lead.client = QStringLiteral("Client %1").arg(i % 50);
        lead.value = 10000.0 * (i % 30);
        lead.stage = QStringLiteral("discovered");
        lead.workstream = QStringLiteral("Residential");
        lead.contactRoute = QStringLiteral("Contact route to confirm");
        lead.expectedTenderDate = QDateTime(today.addDays(i % 200), QTime(12, 0));
        inputs.openLeads << lead;
    }
    inputs.commercial = dashboardcommercial::blankCommercialSummary(inputs.projects);
    inputs.maySeePreconstruction = true;
    inputs.mayManageProjects = true;
    inputs.changeProjectStatus = [](const Project &) {};
    inputs.leadActionUpdate = [](const PotentialLeadSummary &) {};
    return inputs;
}

// One turn of the event loop (replaced groups deleted, layouts done), the rows in view built, then
// the window painted whole.
void settleAndPaint(QWidget &window, ProjectPortfolioPanel &panel, QImage &frame) {
    QApplication::sendPostedEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (PortfolioGroup *group : panel.groups()) {
        if (group->rows()) {
            group->rows()->buildVisibleRows();
        }
    }
    QPainter painter(&frame);
    window.render(&painter);
}

void searchKeystroke(benchmark::State &state) {
    const DashboardContentInputs page = panelInputs();
    const DashboardPortfolioView view =
        DashboardPortfolioView::build(page.projects, page.commercial, {}, std::nullopt, std::nullopt);
    QScrollArea window;
    window.setWidgetResizable(true);
    auto *panel = new ProjectPortfolioPanel;
    window.setWidget(panel);
    window.resize(1600, 1000);
    DashboardPanelInputs inputs;
    inputs.page = &page;
    inputs.view = &view;
    panel->setInputs(inputs);
    window.show();
    QImage frame(1600, 1000, QImage::Format_ARGB32_Premultiplied);
    panel->searchField()->setText(QStringLiteral("1"));
    for (PortfolioGroup *group : panel->groups()) {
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
        for (PortfolioGroup *group : panel->groups()) {
            built += group->rows() ? group->rows()->builtCount() : 0;
        }
    }
    state.counters["groups"] = double(panel->groups().size());
    state.counters["rowsBuilt"] = double(built);
}
BENCHMARK(searchKeystroke)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

} // namespace

int main(int argc, char **argv) { return pellorin::bench::runGuiBenchmarks<QApplication>(argc, argv); }
