// The company master programme page of a busy company: 400 projects, each with three site-manager
// cover periods, and six custom resource columns filled in for every project. Targets: first layout
// and paint under 400 ms; one search keystroke under 60 ms; repainting every Gantt cell in view
// under 8 ms.

#include "app/app_composition.h"
#include "core/session/active_workspace.h"
#include "core/session/current_member.h"
#include "model/programme/data/company_programme_providers.h"
#include "model/programme/data/master_programme_data_providers.h"
#include "features/master_programme/presentation/master_programme_cells.h"
#include "features/master_programme/presentation/company_master_programme_page.h"
#include "features/master_programme/presentation/master_programme_table.h"
#include "state/container.h"
#include "state/provider_scope.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QRegion>
#include <QHeaderView>
#include <QLineEdit>
#include <QPixmap>

using namespace pellorin;

namespace {

// Times three uses of the company page on generated projects: opening it, typing in its search
// field and painting its Gantt column. PageSample replaces the app's reads with providers that
// answer from memory, opens a page once so that those answers are in, and then hands out pages
// through open, each a child of the same host. The caller deletes each page when done, since two
// pages left on the host would both take part in its layout and painting time.
constexpr int pageProjects = 400;
constexpr int pageColumns = 6;

QString pageManager(int i) { return QStringLiteral("Site Manager %1").arg(i % 60); }

QList<MasterProgrammeProjectRow> pageRows() {
    // Goes back to this week's Monday: on a Wednesday dayOfWeek is 3, so two days are taken off.
    // The dates hang on today, so the plan stays around the current date whenever the benchmark
    // runs.
    const QDate monday = QDate::currentDate().addDays(1 - QDate::currentDate().dayOfWeek());
    QList<MasterProgrammeProjectRow> rows;
    for (int i = 0; i < pageProjects; ++i) {
        MasterProgrammeProjectRow row;
        row.project.id = QStringLiteral("project-%1").arg(i);
        row.project.workspaceId = QStringLiteral("w1");
        row.project.projectName = QStringLiteral("Project %1 Riverside Refurbishment").arg(i);
        row.project.jobNumber = QStringLiteral("J-%1").arg(1000 + i);
        row.project.status = i % 7 == 0 ? ProjectStatus::planned : ProjectStatus::active;
        row.project.siteManagerName = pageManager(i);
        row.project.projectManagerName = QStringLiteral("Project Manager %1").arg(i % 20);
        row.allocatedManager = QStringLiteral("Account Manager %1").arg(i % 10);
        // Starts fall from 60 days before that Monday to 29 after it, and lengths run from 60 to
        // 259 days.
        row.start = monday.addDays(-60 + (i * 7) % 90);
        row.finish = row.start.addDays(60 + (i * 13) % 200);
        row.plannedProgress = 20 + i % 60;
        row.actualProgress = 15 + i % 70;
        row.lastReportDate = QDateTime(monday.addDays(-3), QTime(9, 0));
        // Cuts the project into three periods that neither overlap nor leave a gap, the last
        // taking what the division leaves over. Project 1 lasts 73 days, so third is 24 and the
        // periods cover days 0 to 24, 25 to 48 and 49 to 73.
        const qint64 third = row.start.daysTo(row.finish) / 3;
        row.siteManagerCoverPeriods = {
            {pageManager(i), row.start, row.start.addDays(third)},
            {pageManager(i + 11), row.start.addDays(third + 1), row.start.addDays(2 * third)},
            {pageManager(i + 23), row.start.addDays(2 * third + 1), row.finish}};
        rows.append(row);
    }
    return rows;
}

MasterProgrammeResourceData pageResources() {
    MasterProgrammeResourceData data;
    for (int column = 0; column < pageColumns; ++column) {
        const QString id = QStringLiteral("column-%1").arg(column);
        data.columns.append({id, QStringLiteral("Field %1").arg(column)});
        for (int i = 0; i < pageProjects; ++i) {
            // Values are stored by column id and then project id, so this text must match the id
            // that pageRows gives. All 2,400 cells are filled, from 17 different texts.
            data.values[id][QStringLiteral("project-%1").arg(i)] = QStringLiteral("Value %1").arg(i % 17);
        }
    }
    return data;
}

// The app's container holding the rows, the columns and an editor, as once its reads arrived.
class PageSample {
public:
    // Declared before host because members are destroyed in reverse order: the host and any page
    // left on it go first, while the container still exists.
    state::ProviderContainer container;
    QWidget host;

    PageSample() {
        // The overrides follow on the container composeApp has prepared, and all of them are in
        // place before it is attached and a page opened, so the first page already meets the
        // sample's answers.
        composeApp(container);
        const QList<MasterProgrammeProjectRow> rows = pageRows();
        const MasterProgrammeResourceData resources = pageResources();
        container.overrideProvider(
            activeWorkspaceProvider,
            state::FutureProvider<std::optional<Workspace>>([](state::Ref &) -> QCoro::Task<std::optional<Workspace>> {
                Workspace workspace;
                workspace.id = QStringLiteral("w1");
                co_return std::optional<Workspace>(workspace);
            }));
        container.overrideProvider(currentWorkspaceMemberProvider,
                                   state::FutureProvider<std::optional<WorkspaceMember>>(
                                       [](state::Ref &) -> QCoro::Task<std::optional<WorkspaceMember>> {
                                           WorkspaceMember member;
                                           member.id = QStringLiteral("m1");
                                           member.companyRole = CompanyRole::manager;
                                           co_return std::optional<WorkspaceMember>(member);
                                       }));
        container.overrideProvider(companyMasterProgrammeProvider,
                                   state::FutureProvider<QList<MasterProgrammeProjectRow>>(
                                       [rows](state::Ref &) -> QCoro::Task<QList<MasterProgrammeProjectRow>> {
                                           co_return QList<MasterProgrammeProjectRow>(rows);
                                       }));
        container.overrideProvider(companyResourceLeaveProvider,
                                   state::FutureProvider<QList<ResourceLeavePeriod>>(
                                       [](state::Ref &) -> QCoro::Task<QList<ResourceLeavePeriod>> {
                                           co_return QList<ResourceLeavePeriod>();
                                       }));
        container.overrideProvider(masterProgrammeResourceDataProvider,
                                   state::FutureProvider<MasterProgrammeResourceData>(
                                       [resources](state::Ref &) -> QCoro::Task<MasterProgrammeResourceData> {
                                           co_return MasterProgrammeResourceData(resources);
                                       }));
        state::attachProviderContainer(&host, &container);
        host.resize(1600, 1000);
        host.show();
        // The reads answer on the event loop; the first open is not what is measured.
        auto *page = open();
        delete page;
    }

    master_programme::MasterProgrammePage *open() {
        auto *page = new master_programme::MasterProgrammePage(&host);
        // No layout manages the host, so the page is given the host's size by hand. A child added
        // to a visible parent also stays hidden until it is shown.
        page->resize(host.size());
        page->show();
        // Turns the event loop until every project has a line. There is no time limit, so the page
        // has to start without a filter that hides a project, or the loop does not end.
        while (page->shownProjectIds().size() < pageProjects) {
            QCoreApplication::processEvents();
        }
        return page;
    }
};

void masterProgrammePageFirstLayout(benchmark::State &state) {
    PageSample sample;
    for (auto _ : state) {
        master_programme::MasterProgrammePage *page = sample.open();
        const QPixmap frame = sample.host.grab();
        benchmark::DoNotOptimize(frame.cacheKey());
        // Deleting the page is kept out of the time but has to happen in each pass, before the
        // next page opens on the host.
        state.PauseTiming();
        delete page;
        state.ResumeTiming();
    }
    state.SetLabel("target: under 400 ms");
}

void masterProgrammePageSearchKeystroke(benchmark::State &state) {
    PageSample sample;
    master_programme::MasterProgrammePage *page = sample.open();
    const QStringList texts{QStringLiteral("Site Manager 1"), QStringLiteral("Site Manager 12")};
    qsizetype shown = 0;
    int turn = 0;
    for (auto _ : state) {
        // Alternates two texts that differ by one character, like a key typed or deleted.
        // QLineEdit signals a change only when the text differs, so repeating one text would give
        // the page nothing to filter.
        page->searchField()->setText(texts.at(turn++ % 2));
        // repaint paints at once, where update would wait for the event loop and fall outside the
        // pass.
        sample.host.repaint();
        shown = page->shownProjectIds().size();
    }
    // The count comes from the last pass: it belongs to the shorter text after an odd number of
    // passes and to the longer one after an even number.
    state.counters["lines"] = double(shown);
    state.SetLabel("target: under 60 ms");
    delete page;
}

void masterProgrammePageGanttRepaint(benchmark::State &state) {
    PageSample sample;
    master_programme::MasterProgrammePage *page = sample.open();
    master_programme::MasterProgrammeTableView *table = page->table();
    // The enum value serves as the header's section number, so its order must match the table's
    // columns.
    const int column = int(master_programme::MasterProgrammeColumn::gantt);
    // The lines a 1000-high window shows: the table is as tall as all of its lines, the page scrolls.
    const QRect gantt(table->horizontalHeader()->sectionViewportPosition(column), 0,
                      table->horizontalHeader()->sectionSize(column),
                      std::min(table->viewport()->height(), sample.host.height()));
    QPixmap canvas(gantt.size());
    for (auto _ : state) {
        // render moves the top left of the region to the given point, so the column fills the
        // canvas from its corner wherever it lies in the table.
        table->viewport()->render(&canvas, QPoint(), QRegion(gantt));
    }
    // The frame itself, to compare what a change to the painting draws before and after it.
    if (const QString frame = qEnvironmentVariable("PELLORIN_BENCH_GANTT_FRAME"); !frame.isEmpty()) {
        canvas.save(frame);
    }
    state.counters["lines"] = double(gantt.height()) / master_programme::masterProgrammeLineHeight;
    state.SetLabel("target: under 8 ms");
    delete page;
}

} // namespace

BENCHMARK(masterProgrammePageFirstLayout)->Unit(benchmark::kMillisecond);
BENCHMARK(masterProgrammePageSearchKeystroke)->Unit(benchmark::kMillisecond);
BENCHMARK(masterProgrammePageGanttRepaint)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
    // Has to come before QApplication, which picks its platform plugin when constructed; a value
    // already set is kept.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
