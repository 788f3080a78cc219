// The Team Plan's body for a busy week: 40 project cards holding 600 people's rows, and 200
// operatives in the pool. Targets: the page built over its loaded sources, laid out and first
// painted under 400 ms; one day cell tapped (the change, the rebuild of the board, pool and to-place
// panel, and the board's repaint) under 50 ms; one auto-scroll tick under 4 ms.

#include "core/session/active_workspace.h"
#include "core/session/current_member.h"
#include "model/members/data/permissions_providers.h"
#include "model/programme/data/company_programme_providers.h"
#include "model/programme/data/company_staff_provider.h"
#include "model/programme/data/master_programme_data_providers.h"
#include "model/programme/data/team_sheet_providers.h"
#include "features/team_plan/presentation/team_sheet_board.h"
#include "features/team_plan/presentation/team_sheet_page.h"
#include "features/team_plan/presentation/team_sheet_planning_panels.h"
#include "features/team_plan/presentation/team_sheet_pool.h"
#include "features/team_plan/presentation/team_sheet_ports.h"

#include "async/wait_for.h"
#include "composed_app.h"
#include "support/pdf_benchmarks.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace pellorin;

namespace {

// Times the team plan page under a busy week: opening and painting it, changing a day, and
// scrolling during a drag. BoardWeek replaces the page's data sources with fixed answers and owns
// the host widget that the pages live in. One BoardWeek serves the whole program and is built on
// first use, which must come after the application object exists. The first benchmark opens a new
// page in each iteration, while the other two share a single page, so changes made by one are
// still there for the next.
constexpr int boardProjects = 40;
constexpr int boardRows = 600;
constexpr int boardOperatives = 200;
// A Monday. It serves both as the week shown and as the page's idea of today, so results do not
// depend on the date of the run.
const QDate boardMonday(2026, 3, 9);

// Wraps a ready value as a task. A QCoro task starts running when called, so this one has finished
// by the time the caller receives it. The value is taken by copy, so it lives in the coroutine
// itself and not in the caller's temporary.
template<typename T>
QCoro::Task<T> boardAnswer(T value) {
    co_return value;
}

QCoro::Task<> boardStored() { co_return; }

// A container whose sources answer the busy week at once and whose stores keep nothing.
struct BoardWeek {
    // Declared before host so that it is destroyed after it: the host and the pages under it are
    // attached to this container.
    testing::AppContainer container;
    QWidget host;

    BoardWeek() {
        QList<MasterProgrammeProjectRow> projects;
        for (int p = 0; p < boardProjects; ++p) {
            MasterProgrammeProjectRow row;
            row.project.id = QStringLiteral("project-%1").arg(p);
            row.project.workspaceId = QStringLiteral("w1");
            row.project.projectName = QStringLiteral("Project %1 refurbishment").arg(p);
            // Every fifth project, 8 of the 40, is in its defects period and the rest are active.
            row.project.status = p % 5 ? ProjectStatus::active : ProjectStatus::defectsPeriod;
            row.project.siteManagerName = QStringLiteral("Manager %1").arg(p);
            // The project runs from 7 February to 7 July 2026, so the benchmark week lies well
            // inside it.
            row.start = boardMonday.addDays(-30);
            row.finish = boardMonday.addDays(120);
            projects << row;
        }
        QList<WorkspaceMember> people;
        for (int o = 0; o < boardOperatives; ++o) {
            WorkspaceMember member;
            member.id = QStringLiteral("operative-%1").arg(o);
            member.userId = member.id;
            member.workspaceId = QStringLiteral("w1");
            member.storedDisplayName = QStringLiteral("Operative %1 Surname%2").arg(o).arg(o % 37);
            member.jobTitle = QStringLiteral("Joiner");
            member.accessRole = AccessRole::siteOperative;
            people << member;
        }
        QList<TeamSheetAssignment> rows;
        // 600 rows over 200 people gives each person three rows, at r, r + 200 and r + 400. Those
        // three leave different remainders by 3, so each person has one row on days 1 and 2 and
        // two rows on days 3 and 4.
        for (int r = 0; r < boardRows; ++r) {
            const WorkspaceMember &person = people.at(r % boardOperatives);
            TeamSheetAssignment row;
            row.weekStart = boardMonday;
            // Each operative on three different projects: one row per (project, person), as the sheet
            // keeps them.
            row.projectId = projects.at((r % boardOperatives + r / boardOperatives) % boardProjects).project.id;
            // The dividend adds the person's number to the round, 0 to 2. Person 39 gets projects
            // 39, 0 and 1, and every project ends up with 15 rows.
            row.operativeId = person.id;
            row.operativeName = person.displayName();
            row.jobDescription = QStringLiteral("Joiner");
            // Friday left free for everyone: the whole staff stays in the pool (and in the to-place
            // table) beside their rows.
            row.days = r % 3 == 0 ? TeamSheetDaySet{1, 2} : TeamSheetDaySet{3, 4};
            // The night day is picked from the row's own days: row 21 works days 1 and 2 with
            // night 2, row 7 works days 3 and 4 with night 3.
            row.nightDays = r % 7 == 0 ? TeamSheetDaySet{r % 3 == 0 ? 2 : 3} : TeamSheetDaySet{};
            row.comments = r % 4 == 0 ? QStringLiteral("Second fix on level 2") : QString();
            rows << row;
        }
        Workspace workspace;
        workspace.id = QStringLiteral("w1");
        WorkspaceMember viewer;
        viewer.id = QStringLiteral("viewer");
        viewer.workspaceId = QStringLiteral("w1");
        viewer.companyRole = CompanyRole::companyAdmin;
        // The overrides have to be in place before a page is opened. Each lambda holds its own
        // copy of the data and hands it to boardAnswer, so the answers do not depend on the
        // constructor's locals, which are gone by then.
        container.overrideProvider(activeWorkspaceProvider,
                                   state::FutureProvider<std::optional<Workspace>>(
                                       [workspace](state::Ref &) { return boardAnswer(std::optional(workspace)); }));
        container.overrideProvider(currentWorkspaceMemberProvider,
                                   state::FutureProvider<std::optional<WorkspaceMember>>(
                                       [viewer](state::Ref &) { return boardAnswer(std::optional(viewer)); }));
        container.overrideProvider(companyTeamPlanProjectsProvider,
                                   state::FutureProvider<QList<MasterProgrammeProjectRow>>(
                                       [projects](state::Ref &) { return boardAnswer(projects); }));
        container.overrideProvider(
            companyStaffMembersProvider,
            state::FutureProvider<QList<WorkspaceMember>>([people](state::Ref &) { return boardAnswer(people); }));
        container.overrideProvider(
            companyTeamSheetAssignmentsProvider,
            state::FutureProvider<QList<TeamSheetAssignment>>([rows](state::Ref &) { return boardAnswer(rows); }));
        // Left empty on purpose of the data set: the 200 names that the first benchmark expects in
        // the pool come from the staff list.
        container.overrideProvider(companyTeamSheetOperativesProvider,
                                   state::FutureProvider<QList<TeamSheetOperative>>(
                                       [](state::Ref &) { return boardAnswer(QList<TeamSheetOperative>()); }));
        container.overrideProvider(companyResourceLeaveProvider,
                                   state::FutureProvider<QList<ResourceLeavePeriod>>(
                                       [](state::Ref &) { return boardAnswer(QList<ResourceLeavePeriod>()); }));
        container.overrideProvider(companyTeamSheetHoursProvider,
                                   state::FutureProvider<TeamSheetHoursSettings>(
                                       [](state::Ref &) { return boardAnswer(TeamSheetHoursSettings()); }));
        container.overrideFamily(workspaceMembersProvider,
                                 state::FutureProviderFamily<QList<WorkspaceMember>, QString>(
                                     [people](state::Ref &, QString) { return boardAnswer(people); }));
        container.overrideFamily(
            teamPlanPublicationProvider,
            state::FutureProviderFamily<std::optional<TeamPlanPublication>, TeamPlanPublicationKey>(
                [](state::Ref &, TeamPlanPublicationKey) {
                    return boardAnswer(std::optional<TeamPlanPublication>());
                }));
        // Hands over the reader during the subscribing call itself, so the page does not wait for
        // allowances. The reader gives the same figures for any date, and the returned
        // subscription is empty because no later change will be announced.
        bindPort(
            container, team_plan::teamSheetLabourAllowancesPort,
            team_plan::TeamSheetLabourAllowances([](state::ProviderContainer &, QObject *, QString,
                                                    std::function<void(team_plan::TeamSheetAllowanceReader)> onChange) {
                onChange([](QDate) {
                    return QMap<QString, int>{{QStringLiteral("Joiner"), 4}, {QStringLiteral("Labourer"), 2}};
                });
                return state::Subscription();
            }));
        // Done before any page is created, as pages are made as children of host.
        state::attachProviderContainer(&host, &container);
        host.resize(1600, 1000);
        host.show();
    }

    // Builds a page over the fixed answers and returns it once it is editable and its pending
    // events have run. The host owns the page, so callers hide it or keep using it and do not
    // delete it.
    team_plan::TeamSheetPage *open() {
        team_plan::TeamSheetPage::Options options;
        options.week = boardMonday.toString(Qt::ISODate);
        options.services.today = [] { return boardMonday; };
        options.services.routeIsCurrent = [] { return true; };
        options.services.showMessage = [](const QString &) {};
        // The save completes at once and keeps nothing, so no storage time enters the
        // measurements.
        options.services.stores.saveWeek = [](QList<TeamSheetAssignment>, QDate, QString) { return boardStored(); };
        auto *page = new team_plan::TeamSheetPage(std::move(options), &host);
        page->resize(host.size());
        page->show();
        team_plan::TeamSheetController *sheet = page->controller();
        // Runs the event loop while waiting, which lets the sources' answers reach the page. On a
        // timeout qFatal ends the whole program, so no later benchmark reports a figure either.
        if (!QTest::qWaitFor([sheet] { return sheet->canEdit(); }, 10000)) {
            qFatal(
                "The team sheet did not become editable within 10 s: its timings would measure a page still loading.");
        }
        // The body is rebuilt once the sources that arrived in a turn are in.
        settle();
        return page;
    }

    // What a rebuild leaves for later (widgets placed under a shown parent appear, and their layouts
    // run, on the next turns of the event loop) done, so that what is painted is the whole page.
    static void settle() {
        // A fixed number of turns, as work done in one turn can post more for the next. The second
        // call delivers what is still posted after the first.
        for (int turn = 0; turn < 4; ++turn) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents();
        }
    }
};

// Draws the widget and its children into memory, whether or not a window would repaint them. The
// painter ends with the function, so the caller can then read the canvas.
void paintInto(QWidget &widget, QImage &canvas) {
    QPainter painter(&canvas);
    widget.render(&painter);
}

// One week for every benchmark: a page of this size takes long to tear down, and the benchmarks
// leave theirs hidden rather than time their destruction.
BoardWeek &boardWeek() {
    // Held by a pointer that is never deleted, so no widget is destroyed after the application
    // object has gone.
    static auto *week = new BoardWeek;
    return *week;
}

void BM_TeamPlanFirstBuildAndPaint(benchmark::State &state) {
    // Fetched before the loop so that generating the data and filling the container is not timed.
    BoardWeek &week = boardWeek();
    QImage canvas(1600, 1000, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        team_plan::TeamSheetPage *page = week.open();
        // A page with missing cards or names would have less to lay out and paint, so its time
        // would mean nothing.
        if (page->board()->cards().size() != boardProjects || page->pool()->listedNames().size() != boardOperatives) {
            state.SkipWithError("the week did not load");
        }
        paintInto(*page, canvas);
        benchmark::DoNotOptimize(canvas.constBits());
        // Hiding is left out of the time. The page stays a child of the host, so three iterations
        // leave three hidden pages.
        state.PauseTiming();
        page->hide();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TeamPlanFirstBuildAndPaint)->Unit(benchmark::kMillisecond)->Iterations(3);

// Opened by whichever benchmark asks first, in its untimed setup, and reused afterwards. The
// library may call a benchmark function several times while it settles on an iteration count, and
// this avoids a new page for each call.
team_plan::TeamSheetPage *shownPage() {
    static team_plan::TeamSheetPage *page = boardWeek().open();
    return page;
}

void BM_TeamPlanDayCellTap(benchmark::State &state) {
    team_plan::TeamSheetPage *page = shownPage();
    QImage canvas(1600, 1000, QImage::Format_ARGB32_Premultiplied);
    // An untimed first paint, so the first tap does not also carry the cost of drawing the page
    // for the first time.
    paintInto(*page, canvas);
    team_plan::TeamSheetController *sheet = page->controller();
    int day = 1;
    for (auto _ : state) {
        // Steps through 2, 3, 4, 5, 1 and round again, so the ten iterations visit each day twice.
        day = day % 5 + 1;
        // Looked up again in every iteration, because the board is rebuilt after each tap and a
        // row pointer from before may no longer be valid.
        team_plan::TeamSheetBoardRow *row = page->board()->card(QStringLiteral("project-7"))->rows().last();
        async::waitForTask(sheet->toggleAssignmentDay(*row->assignment(), day));
        BoardWeek::settle(); // the rebuild
        // Only the pane holding the project cards is painted here, not the whole page as in the
        // first benchmark.
        paintInto(*page->panels()->projectsScroll(), canvas);
        benchmark::DoNotOptimize(canvas.constBits());
    }
}
BENCHMARK(BM_TeamPlanDayCellTap)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_TeamPlanAutoScrollTick(benchmark::State &state) {
    team_plan::TeamSheetPage *page = shownPage();
    team_plan::TeamSheetPlanningPanels *panels = page->panels();
    QScrollArea *scroll = panels->projectsScroll();
    QScrollBar *bar = scroll->verticalScrollBar();
    // Places the drag 4 pixels above the pane's lower edge, halfway across. The position is given
    // in global coordinates, hence the mapping.
    panels->dragUpdatedAt(scroll->mapToGlobal(QPoint(scroll->width() / 2, scroll->height() - 4)));
    for (auto _ : state) {
        // Starts again from the top once the end is reached, so the ticks still have somewhere to
        // scroll. The jump back falls inside the timed loop.
        if (bar->value() >= bar->maximum()) {
            bar->setValue(0);
        }
        // Called directly, so the loop measures the step itself and not a wait between steps. The
        // repaint after it draws at once, where update would only queue the drawing for later.
        panels->scrollAtPointer();
        // What the step shows: the pane's viewport drawn again.
        scroll->viewport()->repaint();
    }
    // The page is shared, so the drag must not outlast this call and go on scrolling under
    // whatever runs next.
    panels->stopDragScroll();
}
BENCHMARK(BM_TeamPlanAutoScrollTick)->Unit(benchmark::kMillisecond);

} // namespace

// Widgets need QApplication rather than the default QGuiApplication. No prepare step is passed,
// since the shared week is built by the first benchmark that asks for it, when the application
// already exists.
int main(int argc, char **argv) { return pellorin::bench::runGuiBenchmarks<QApplication>(argc, argv); }
