// The commercial panels as the member sees them: the CVR profitability panel and its dialog, the
// portfolio insight panel with its rings and client block, the client breakdown, the financial
// statement snapshot with its bridge texts, and the project commercial breakdown with its routes.

#include "dashboard_fixtures.h"
#include "event_turns.h"
#include "fake_navigation.h"

#include "async/wait_for.h"
#include "core/platform/app_settings.h"
#include "core/theme/pellorin_theme.h"
#include "core/theme/dashboard_palette.h"
#include "features/dashboard/presentation/commercial_charts.h"
#include "features/dashboard/presentation/dashboard_page.h"
#include "features/dashboard/presentation/dashboard_pages.h"
#include "features/dashboard/presentation/dashboard_view_pieces.h"
#include "features/dashboard/presentation/financial_snapshot.h"
#include "features/dashboard/presentation/money_section_views.h"
#include "features/dashboard/presentation/portfolio_insight_panel.h"
#include "features/dashboard/presentation/profitability_panel.h"

#include "test_registry.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

#include <memory>

using namespace pellorin;
using namespace pellorin::dashboard;
using pellorin::dashboard_testing::commercialSummaryOf;

namespace {

// Builds the dashboard's commercial panels and dialogs from small hand-made projects and compares
// the texts, colours, columns and routes they give. viewProject derives the id from the name, so
// "Mill" is reached at /projects/mill, and leaves an empty client or job unset; viewRow adds a
// contract sum and a forecast cost. Panels take figures through setters and ask for a breakdown
// through callbacks, which tests record in variables declared before the panel, as the callbacks
// refer to them. Dialogs send their routes to NavigationLog, so it must exist before a row is
// clicked.
Project viewProject(const QString &name, ProjectStatus status, const QString &client = {}, const QString &job = {}) {
    Project project;
    project.id = name.toLower().replace(QLatin1Char(' '), QLatin1Char('-'));
    project.projectName = name;
    project.status = status;
    if (!client.isEmpty()) {
        project.clientName = client;
    }
    if (!job.isEmpty()) {
        project.jobNumber = job;
    }
    return project;
}

// The same summary fills both summary fields of the row, and the last two stay unset. A forecast
// of nullopt makes a project without a CVR cost, which the profitability panel leaves out of its
// figures.
PeriodCommercialRow viewRow(const Project &project, double contract, std::optional<double> forecast) {
    CommercialStatementSummary summary = commercialSummaryOf(project, contract);
    summary.cvrForecastCost = forecast;
    return PeriodCommercialRow{project, summary, summary, std::nullopt, std::nullopt};
}

// An eliding label may show shortened text, so its full text is read and the result does not hang
// on font or width. qobject_cast passes a null pointer through, so a label that was not found
// reaches the last line and fails the comparison with a readable placeholder.
QString labelText(const QWidget *parent, const char *name) {
    const auto *label = parent->findChild<QLabel *>(QLatin1String(name));
    if (const auto *eliding = qobject_cast<const dashboard::ElidingLabel *>(label)) {
        return eliding->fullText();
    }
    return label ? label->text() : QStringLiteral("<missing>");
}

// Points the app's navigation at a log for the life of a test.
struct NavigationLog {
    testing::FakeNavigation navigation;
    NavigationLog() { AppNavigation::setCurrent(&navigation); }
    // The pointer is withdrawn in the destructor body, which runs while the navigation member is
    // still alive, so the app is not left pointing at a destroyed object. Tests declare the log
    // ahead of their dialog, which is therefore destroyed first.
    ~NavigationLog() { AppNavigation::setCurrent(nullptr); }
};

class TestCommercialPanelViews : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QtTest runs this slot once ahead of the tests, so the widgets below are created with the
    // dark theme in place.
    void initTestCase() { PellorinTheme::applyToApplication(*qApp, PellorinTheme::dark()); }

    void profitabilityShowsReportingRowsAndOffersTheirBreakdown() {
        QList<QList<PeriodCommercialRow>> opened;
        DashboardProfitabilityPanel panel([&opened](QWidget *, QList<PeriodCommercialRow> rows) { opened << rows; });
        panel.setRows({viewRow(viewProject("Alpha", ProjectStatus::active), 100000, 88000),
                       viewRow(viewProject("Beta", ProjectStatus::active), 50000, std::nullopt),
                       viewRow(viewProject("Gamma", ProjectStatus::planned), 100000, 95000)});
        // The panel is not shown in this test, so isVisible would be false for its children in any
        // case; isHidden tells whether the widget itself was hidden. The note is judged by its
        // parent, which is what gets hidden.
        QVERIFY(!panel.breakdownButton()->isHidden());
        QVERIFY(panel.emptyNote()->parentWidget()->isHidden());
        QStringList values;
        for (const dashboard::PortfolioSummaryMetric *metric : panel.metrics()) {
            values << metric->valueText()->fullText();
        }
        // Beta has no forecast and drops out of each sum: income is 100,000 + 100,000, cost 88,000
        // + 95,000 = 183,000, margin 17,000, and 17,000 / 200,000 = 8.5%. Gamma counts although it
        // is still planned.
        QCOMPARE(values, (QStringList{"2 of 3", "GBP 200,000.00", "GBP 183,000.00", "GBP 17,000.00", "8.5%"}));
        // The margin tiles take the margin's colour (8.5 %: amber).
        QVERIFY(
            panel.metrics().at(4)->valueText()->styleSheet().contains(statusToneColour(StatusTone::Warning).name()));
        panel.breakdownButton()->click();
        QCOMPARE(opened.size(), 1);
        // The callback receives the two rows behind the figures, not the three given, so Gamma has
        // moved from third place to second.
        QCOMPARE(opened.first().size(), 2);
        QCOMPARE(opened.first().at(1).project.projectName, QStringLiteral("Gamma"));
    }

    void profitabilityWithoutCvrsSaysSo() {
        DashboardProfitabilityPanel panel([](QWidget *, QList<PeriodCommercialRow>) {});
        // The row list is not empty; what is missing is a forecast, and that is enough to put the
        // note in place of the tiles and the button.
        panel.setRows({viewRow(viewProject("Beta", ProjectStatus::active), 50000, std::nullopt)});
        QVERIFY(panel.breakdownButton()->isHidden());
        QVERIFY(panel.tiles()->isHidden());
        QVERIFY(!panel.emptyNote()->parentWidget()->isHidden());
        QVERIFY(panel.emptyNote()->text().startsWith(QStringLiteral("No project CVRs have been saved yet.")));
    }

    void profitabilityTilesFiveToARowWhenWide() {
        DashboardProfitabilityPanel panel([](QWidget *, QList<PeriodCommercialRow>) {});
        panel.setRows({viewRow(viewProject("Alpha", ProjectStatus::active), 100000, 88000)});
        panel.resize(1300, 400);
        panel.show();
        // Retried, because the grid may settle in a later event turn. A width of 1300 gives five
        // columns and 1000 gives two; the test does not pin the width at which this changes.
        QTRY_COMPARE(panel.tiles()->columns(), 5);
        panel.resize(1000, 400);
        QTRY_COMPARE(panel.tiles()->columns(), 2);
    }

    // A long breakdown opens with its first rows and builds the rest as they scroll into view.
    void longBreakdownsBuildRowsAsTheyScroll_data() {
        QTest::addColumn<bool>("cvr");
        QTest::newRow("commercial breakdown") << false;
        QTest::newRow("CVR breakdown") << true;
    }
    void longBreakdownsBuildRowsAsTheyScroll() {
        QFETCH(bool, cvr);
        // Far more rows than the check below allows at opening, so a dialog that built them all at
        // once would fail it.
        constexpr int count = 400;
        QWidget window;
        window.resize(1400, 1000);
        window.show();
        QList<PeriodCommercialRow> rows;
        QList<CommercialStatementSummary> summaries;
        for (int i = 0; i < count; ++i) {
            const Project project = viewProject(QStringLiteral("Project %1").arg(i), ProjectStatus::active);
            rows << viewRow(project, 1000 + i, 900);
            summaries << commercialSummaryOf(project, 1000 + i);
        }
        // The dialogs are children of window and are also owned by these pointers. Declared after
        // window, they are destroyed before it and leave its child list; in the other order window
        // would delete them and the pointers would then delete them again.
        std::unique_ptr<CvrPortfolioDialog> cvrDialog;
        std::unique_ptr<FinancialBreakdownDialog> commercialDialog;
        DialogFrame *dialog = nullptr;
        if (cvr) {
            cvrDialog = std::make_unique<CvrPortfolioDialog>(&window, rows);
            dialog = cvrDialog.get();
        } else {
            commercialDialog = std::make_unique<FinancialBreakdownDialog>(&window, summaries);
            dialog = commercialDialog.get();
        }
        // One of the two pointers stays null, so the flag has to pick the dialog that was made.
        // The count is read afresh at each call, as it grows while rows are built.
        const auto built = [&] { return cvr ? cvrDialog->lines().size() : commercialDialog->rows().size(); };
        dialog->show();
        // Checked straight after show, before the loop handles events or scrolls.
        QVERIFY2(built() < 100, qPrintable(QString::number(built())));
        QScrollBar *bar = dialog->scrollArea()->verticalScrollBar();
        // Each turn lets pending work run and then moves to the end as it stands at that moment,
        // since the maximum grows with the rows added. The cap of 40 turns makes a dialog that
        // stops building fail on the count below instead of looping for ever.
        for (int turn = 0; turn < 40 && built() < count; ++turn) {
            QApplication::processEvents();
            bar->setValue(bar->maximum());
        }
        QCOMPARE(built(), qsizetype(count));
    }

    void cvrDialogLinesAndTheirRoute() {
        NavigationLog log;
        const Project even = viewProject("Even", ProjectStatus::active);
        const Project good = viewProject("Good", ProjectStatus::active);
        CvrPortfolioDialog dialog(nullptr, {viewRow(even, 100000, 100000), viewRow(good, 100000, 80000)});
        QCOMPARE(dialog.lines().size(), 2);
        QCOMPARE(labelText(dialog.lines().at(0), "cvrLineSubtitle"),
                 QStringLiteral("Agreed GBP 100,000.00 · Cost GBP 100,000.00"));
        // Income equal to cost leaves a margin of 0, written as Not set beside 0.0%, and the dot
        // takes the danger colour. For Good, 100,000 less 80,000 is 20,000, or 20.0%.
        QCOMPARE(labelText(dialog.lines().at(0), "cvrLineFigure"), QStringLiteral("Not set · 0.0%"));
        QCOMPARE(dialog.lines().at(0)->findChild<QLabel *>("marginDot")->property("marginColour").value<QColor>(),
                 statusToneColour(StatusTone::Danger));
        QCOMPARE(labelText(dialog.lines().at(1), "cvrLineFigure"), QStringLiteral("GBP 20,000.00 · 20.0%"));
        QCOMPARE(labelText(&dialog, "cvrPortfolioSubtitle"),
                 QStringLiteral("Approved income against each project’s latest forecast final cost."));
        // Shown before the click, so that the visibility check afterwards proves the click closed
        // it; a dialog that had not been shown would pass that check anyway.
        dialog.show();
        QTest::mouseClick(dialog.lines().at(1), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(log.navigation.log, QStringList{"go /projects/good/cvr"});
    }

    void insightWithoutProjectsIsEmptyEverywhere() {
        int opened = 0;
        PortfolioInsightPanel panel([&opened](QWidget *, QList<Project>) { ++opened; },
                                    [](QWidget *, QList<CommercialStatementSummary>) {});
        panel.setFigures({}, {}, false);
        // Both rings fall back to the same texts, so one loop covers the project count and the
        // money.
        for (const DonutChartBlock *ring : {panel.statusRing(), panel.valueRing()}) {
            QCOMPARE(ring->centreValue(), QStringLiteral("0"));
            QVERIFY(ring->empty());
            QCOMPARE(ring->emptyText(), QStringLiteral("Add authorised project values to populate this chart."));
        }
        ClientConcentrationBlock *clients = panel.clientBlock();
        QCOMPARE(clients->pillText(), QStringLiteral("0 clients"));
        QCOMPARE(clients->lineText(), QStringLiteral("Shows where the portfolio is concentrated by client."));
        QCOMPARE(clients->emptyText(), QStringLiteral("Add projects to populate client concentration."));
        QVERIFY(!clients->offersBreakdown());
        // Without projects there is no breakdown to offer, and activating the block has to do
        // nothing rather than call the opener with an empty list.
        clients->activate();
        QCOMPARE(opened, 0);
        QCOMPARE(panel.snapshot()->stateText(), QStringLiteral("Ready"));
    }

    void insightRingsClientsAndSnapshot() {
        QList<QList<Project>> opened;
        PortfolioInsightPanel panel([&opened](QWidget *, QList<Project> projects) { opened << projects; },
                                    [](QWidget *, QList<CommercialStatementSummary>) {});
        const Project a = viewProject("Alpha", ProjectStatus::active, "Acme");
        // The client name has blanks around it and still has to land in the same group as the
        // other two.
        const Project b = viewProject("Beta", ProjectStatus::onHold, " Acme ");
        const Project c = viewProject("Gamma", ProjectStatus::planned, "Acme");
        CommercialPortfolioSummary period;
        // Beta is on hold and stays out of the value figures: 12,345,678 - 45,678 = 12,300,000,
        // which gives the ring's centre, its caption and the snapshot's contract below.
        period.summaries << commercialSummaryOf(a, 12345678) << commercialSummaryOf(b, 500000)
                         << commercialSummaryOf(c, -45678, 0, 0, false);
        panel.setFigures({a, b, c}, period, false);
        QCOMPARE(panel.statusRing()->centreValue(), QStringLiteral("3"));
        QVERIFY(!panel.statusRing()->smallCentre());
        // Three projects in three statuses make three legend entries, the first with a count of 1.
        QCOMPARE(panel.statusRing()->legend().size(), 3);
        QCOMPARE(panel.statusRing()->legend().at(0)->value(), QStringLiteral("1"));
        // The negative contract lowers the live total but has no slice; the centre is smaller from 7
        // characters.
        QCOMPARE(panel.valueRing()->centreValue(), QStringLiteral("£12.30m"));
        QVERIFY(panel.valueRing()->smallCentre());
        // The one slice left is Alpha's at its full contract, so the legend and the centre differ
        // by Gamma's 45,678.
        QCOMPARE(panel.valueRing()->legend().size(), 1);
        QCOMPARE(panel.valueRing()->legend().at(0)->value(), QStringLiteral("GBP 12,345,678.00"));
        QCOMPARE(panel.valueRing()->caption(),
                 QStringLiteral("Total GBP 12,300,000.00 · Pre-start, active and defects projects."));
        QCOMPARE(panel.clientBlock()->pillText(), QStringLiteral("1 client"));
        QCOMPARE(panel.clientBlock()->lineText(),
                 QStringLiteral("All filtered projects currently sit with one client."));
        QCOMPARE(panel.clientBlock()->barTexts(), (QList<QStringList>{{"Acme", "3 projects"}}));
        panel.clientBlock()->activate();
        QCOMPARE(opened.size(), 1);
        // The client block takes projects whatever their status, so Beta, on hold, is among the
        // three handed over.
        QCOMPARE(opened.first().size(), 3);
        // The snapshot covers the live projects only; live once one has a document and nothing loads.
        QCOMPARE(panel.snapshot()->figures().contract, 12300000.0);
        QCOMPARE(panel.snapshot()->stateText(), QStringLiteral("Live"));
        // The same figures with the last argument, the loading flag, set: that alone takes the
        // state back to Ready.
        panel.setFigures({a, b, c}, period, true);
        QCOMPARE(panel.snapshot()->stateText(), QStringLiteral("Ready"));
    }

    // The rows stand on either side of both limits: 1320 is enough for three columns and 1319 is
    // not, 760 is enough for two and 759 is not.
    void insightBlocksFollowTheWidth_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("wide") << 1320 << 3;
        QTest::newRow("medium") << 1319 << 2;
        QTest::newRow("just two") << 760 << 2;
        QTest::newRow("narrow") << 759 << 1;
    }
    void insightBlocksFollowTheWidth() {
        QFETCH(int, width);
        QFETCH(int, columns);
        // blockColumns is called without a panel, so the limits are tested apart from any layout
        // or event turn.
        QCOMPARE(PortfolioInsightPanel::blockColumns(width), columns);
    }

    void clientBreakdownGroupsOnceAndOpensAProject() {
        NavigationLog log;
        const QList<Project> projects{viewProject("Mill", ProjectStatus::active, "Acme"),
                                      viewProject("Barn", ProjectStatus::completed, "Acme", " J-7 "),
                                      viewProject("Kiln", ProjectStatus::planned)};
        ClientBreakdownDialog dialog(nullptr, projects);
        // Kiln has no client and lands in a group of its own, which the Clients figure counts too:
        // Acme and the group without a name make 2.
        QCOMPARE(dialog.summaryPills(), (QStringList{"Clients: 2", "Projects: 3"}));
        QCOMPARE(dialog.clients(), (QStringList{"Acme", "No client recorded"}));
        // Groups start collapsed and without lines, so the group has to be expanded before one of
        // its rows can be clicked.
        QVERIFY(!dialog.expanded(0));
        QVERIFY(dialog.projectLines(0).isEmpty());
        dialog.setExpanded(0, true);
        // Barn comes before Mill though it was given second. Its job number is trimmed from " J-7
        // ", and Mill, which has none, reads TBC.
        QCOMPARE(dialog.projectLines(0),
                 (QList<QStringList>{{"Barn", "Job no. J-7 • Completed"}, {"Mill", "Job no. TBC • Active"}}));
        dialog.show();
        // Row 1 is Mill in the sorted order, so its id is the one expected in the route.
        QTest::mouseClick(dialog.projectRows(0).at(1), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(log.navigation.log, QStringList{"go /projects/mill"});
    }

    void clientBreakdownCompletesWhenClosed() {
        QWidget context;
        bool done = false;
        // The coroutine reaches context and done through captures held in the lambda object, not
        // in the coroutine frame, so run has to stay a named local that outlives the task.
        // projects lives in the frame and stays valid across the co_await.
        auto run = [&]() -> QCoro::Task<> {
            const QList<Project> projects{viewProject("Mill", ProjectStatus::active)};
            co_await showClientBreakdownDialog(&context, projects);
            done = true;
        };
        auto task = run();
        ClientBreakdownDialog *dialog = nullptr;
        // The lookup is repeated until the dialog turns up as a child of context, and the pointer
        // is kept for the reject below. done must still be false then, which shows that the
        // awaiting caller is held while the dialog is open.
        QTRY_VERIFY((dialog = context.findChild<ClientBreakdownDialog *>()));
        QVERIFY(!done);
        // Closing the dialog releases the co_await; the caller may resume in a later event turn,
        // hence the retried check.
        dialog->reject();
        QTRY_VERIFY(done);
    }

    void snapshotWithNothingLive() {
        FinancialStatementSnapshot snapshot([](QWidget *, QList<CommercialStatementSummary>) {});
        // With a contract of 0 there is nothing to take a percentage of, so both impacts read not
        // set and the invoiced share is 0%. The two ends of the bridge use the short money form,
        // the movements the long one.
        snapshot.setInputs({}, 0, 0, 0, false);
        QCOMPARE(snapshot.stateText(), QStringLiteral("Ready"));
        QCOMPARE(snapshot.note(), QStringLiteral("Commercial statements will populate this view for Pre-start, "
                                                 "active and defects-period projects."));
        QCOMPARE(snapshot.bridge()->columnTexts(), (QList<QStringList>{{"Contract / PO", "£0", ""},
                                                                       {"Approved move", "GBP 0.00", "Impact not set"},
                                                                       {"Pending move", "GBP 0.00", "Impact not set"},
                                                                       {"Potential final", "£0", ""}}));
        QCOMPARE(snapshot.invoiced()->label(), QStringLiteral("Net invoiced to date · 0% of approved"));
        QCOMPARE(snapshot.invoiced()->valueText(), QStringLiteral("Not set"));
        QCOMPARE(snapshot.invoiced()->fill(), 0.0);
    }

    void snapshotBridgeTextsAndTap() {
        QList<QList<CommercialStatementSummary>> opened;
        FinancialStatementSnapshot snapshot(
            [&opened](QWidget *, QList<CommercialStatementSummary> summaries) { opened << summaries; });
        CommercialStatementSummary summary = commercialSummaryOf(viewProject("Mill", ProjectStatus::active), 100000);
        // The net invoiced figure comes from here; the three amounts passed to setInputs do not
        // carry it.
        summary.currentValuation = -8000;
        // Each impact is measured against the total reached before it: -20,000 / 100,000 = -20%,
        // then 5,000 / 80,000 = 6.25%, which ends at 85,000.
        snapshot.setInputs({summary}, 100000, -20000, 5000, true);
        QCOMPARE(snapshot.stateText(), QStringLiteral("Live"));
        QCOMPARE(snapshot.bridge()->columnTexts(),
                 (QList<QStringList>{{"Contract / PO", "£100.0k", ""},
                                     {"Approved move", "-GBP 20,000.00", "-20.00% impact"},
                                     {"Pending move", "+GBP 5,000.00", "+6.25% impact"},
                                     {"Potential final", "£85.0k", ""}}));
        QCOMPARE(snapshot.bridge()->markerColours().at(1), QColor::fromRgba(dashboardpalette::snapshotDecrease));
        QCOMPARE(snapshot.bridge()->markerColours().at(2), QColor::fromRgba(dashboardpalette::snapshotPending));
        QCOMPARE(snapshot.bridge()->painter()->approved(), -20000.0);
        // A negative net invoiced shows 0 % while its bar is filled by its size.
        QCOMPARE(snapshot.invoiced()->label(), QStringLiteral("Net invoiced to date · 0% of approved"));
        QCOMPARE(snapshot.invoiced()->valueText(), QStringLiteral("-GBP 8,000.00"));
        // 8,000 / 100,000 = 0.08. The 80,000 reached on the bridge after the approved move would
        // give 0.1, so it is not the base of the fill.
        QCOMPARE(snapshot.invoiced()->fill(), 0.08);
        snapshot.activate();
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first().first().projectName, QStringLiteral("Mill"));
    }

    void commercialBreakdownGroupsSortsAndRoutes() {
        NavigationLog log;
        const Project zed = viewProject("Zed", ProjectStatus::active);
        const Project abbey = viewProject("Abbey", ProjectStatus::active);
        const Project kiln = viewProject("Kiln", ProjectStatus::completed);
        // Given out of order to exercise the sorting: the active projects come first, Abbey ahead
        // of Zed, then Kiln, under one heading for each of the two statuses.
        FinancialBreakdownDialog dialog(nullptr, {commercialSummaryOf(zed, 1000, 200, 0),
                                                  commercialSummaryOf(kiln, 0, 0, -50, false),
                                                  commercialSummaryOf(abbey, 500, 0, 25)});
        // Approved is the contract plus the approved movement, 500 + 1,200 + 0 = 1,700. Pending is
        // 25 - 50 = -25, and potential is the two together, 1,675.
        QCOMPARE(dialog.totalTexts(), (QStringList{"Contract GBP 1,500.00", "Approved GBP 1,700.00",
                                                   "Pending -GBP 25.00", "Potential GBP 1,675.00"}));
        QCOMPARE(dialog.findChildren<dashboard::BreakdownStatusHeader *>().size(), 2);
        QCOMPARE(dialog.rows().size(), 3);
        QCOMPARE(FinancialBreakdownDialog::rowTexts(dialog.rows().at(0)),
                 (QStringList{"Abbey", "GBP 500.00", "GBP 500.00", "+GBP 25.00", "GBP 525.00", "Live"}));
        QCOMPARE(FinancialBreakdownDialog::rowTexts(dialog.rows().at(1)),
                 (QStringList{"Zed", "GBP 1,000.00", "GBP 1,200.00", "GBP 0.00", "GBP 1,200.00", "Live"}));
        // A contract or approved total of 0 reads Not set, while a pending movement of 0 reads GBP
        // 0.00, as in Zed's row. Kiln has no document, so its state is Ready, and its potential is
        // just the pending -50.
        QCOMPARE(FinancialBreakdownDialog::rowTexts(dialog.rows().at(2)),
                 (QStringList{"Kiln", "Not set", "Not set", "-GBP 50.00", "-GBP 50.00", "Ready"}));
        QList<QColor> dots;
        for (const QLabel *label : dialog.rows().at(2)->findChildren<QLabel *>()) {
            // Labels without the dynamic property return an invalid variant and are passed over.
            // The comparison below takes the list whole, so a second dot in the row would fail it
            // as well.
            if (label->property("dotColour").isValid()) {
                dots << label->property("dotColour").value<QColor>();
            }
        }
        QCOMPARE(dots, QList<QColor>{statusToneColour(StatusTone::Warning)});
        dialog.show();
        // Row 1 is Zed once sorted. Besides the project's id, the route carries where it was
        // opened from and the type of view.
        QTest::mouseClick(dialog.rows().at(1), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(log.navigation.log,
                 QStringList{"go /projects/zed/commercial?from=dashboard-breakdown&type=commercial"});
    }

    void commercialBreakdownWithoutSummariesAndItsSize() {
        QWidget window;
        window.resize(1600, 1000);
        window.show();
        // Both objects are on the stack, so the dialog has to be declared after its parent and be
        // destroyed first; a parent that went first would try to delete it.
        FinancialBreakdownDialog dialog(&window, {});
        // An empty list brings up the note while the totals stay in place, with the sum of 0
        // written as Not set.
        QCOMPARE(labelText(&dialog, "financialBreakdownEmpty"), QStringLiteral("No projects are available yet."));
        QCOMPARE(dialog.totalTexts().first(), QStringLiteral("Contract Not set"));
        QCOMPARE(dialog.width(), 980);
        QCOMPARE(dialog.heightLimit(), 680);
    }

    void contentFeedsTheCommercialPanelsByRoleAndPeriod() {
        QTemporaryDir dir;
        pellorin::detail::resetAppPlatform(dir.path());
        async::waitForTask(initialiseAppPlatform());
        DashboardPanelFactories panels;
        // The factories return panels without a parent. findChild locates them below the content
        // later on, so they belong to its widget tree and are deleted with it.
        panels.portfolioInsight = []() -> DashboardSlotPanel * {
            return new PortfolioInsightPanel([](QWidget *, QList<Project>) {},
                                             [](QWidget *, QList<CommercialStatementSummary>) {});
        };
        panels.profitability = []() -> DashboardSlotPanel * {
            return new DashboardProfitabilityPanel([](QWidget *, QList<PeriodCommercialRow>) {});
        };
        {
            // The inner block ends the content's life, and that of its panels, before the platform
            // is reset after it.
            PortalDashboardContent content(DashboardContentParts{panels});
            content.resize(1400, 2400);
            content.show();
            // Ten days each, so a period of five of them halves the figures.
            Project mill = viewProject("Mill", ProjectStatus::active, "Acme");
            Project barn = viewProject("Barn", ProjectStatus::onHold, "Acme");
            // The loop changes mill and barn through pointers, so it has to run before they are
            // copied into the inputs.
            for (Project *project : {&mill, &barn}) {
                project->projectStartDate = QDate(2026, 3, 1);
                project->forecastHandoverDate = QDate(2026, 3, 10);
            }
            DashboardContentInputs inputs;
            inputs.workspaceId = QStringLiteral("w-1");
            inputs.projects = {mill, barn};
            CommercialStatementSummary millSummary = commercialSummaryOf(mill, 100000);
            // Barn gets no forecast, so Mill alone feeds the profitability panel.
            millSummary.cvrForecastCost = 80000;
            inputs.commercial.summaries = {millSummary, commercialSummaryOf(barn, 50000)};
            content.setInputs(inputs);
            auto *insight = content.findChild<PortfolioInsightPanel *>();
            auto *profitability = content.findChild<DashboardProfitabilityPanel *>();
            QVERIFY(insight && profitability);
            QVERIFY(!insight->isHidden() && !profitability->isHidden());
            // Barn is on hold, so its 50,000 is missing from the value ring, while the status ring
            // counts both projects.
            QCOMPARE(insight->valueRing()->centreValue(), QStringLiteral("£100k"));
            QCOMPARE(insight->statusRing()->centreValue(), QStringLiteral("2"));

            content.setFinancialPeriod(DashboardReportingPeriod{QDate(2026, 3, 1), QDate(2026, 3, 5)});
            // 1 to 5 March is five of the ten days, both ends counted, so Mill's 100,000 becomes
            // 50,000. The project counts in the status ring and the client bar are not shared out
            // by days.
            QCOMPARE(insight->valueRing()->centreValue(), QStringLiteral("£50k"));
            QCOMPARE(insight->statusRing()->centreValue(), QStringLiteral("2"));
            QCOMPARE(insight->clientBlock()->barTexts(), (QList<QStringList>{{"Acme", "2 projects"}}));
            // The income tile keeps the full 100,000, so the period that halves the value ring
            // does not scale this panel.
            QCOMPARE(profitability->metrics().at(1)->valueText()->fullText(), QStringLiteral("GBP 100,000.00"));

            // The pointers found earlier are still in use here, so the same two panels have to be
            // hidden in place when the role changes.
            inputs.isCompanyAdmin = true;
            content.setInputs(inputs);
            QVERIFY(insight->isHidden() && profitability->isHidden());
        }
        pellorin::detail::resetAppPlatform({});
    }

    void thePageOpensTheCommercialBreakdown() {
        const DashboardPagePorts ports = standardDashboardPagePorts();
        QVERIFY(ports.showFinancialBreakdown);
        QWidget context;
        ports.showFinancialBreakdown(&context, {commercialSummaryOf(viewProject("Mill", ProjectStatus::active), 10)});
        // Looked up right after the call with no event turn in between, so the port has to create
        // the dialog under context at once.
        auto *dialog = context.findChild<FinancialBreakdownDialog *>();
        QVERIFY(dialog);
        QCOMPARE(dialog->rows().size(), 1);
        dialog->close();
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestCommercialPanelViews)
#include "test_commercial_panel_views.moc"
