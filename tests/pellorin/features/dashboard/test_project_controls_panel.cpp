// The project controls panel in its slot of the dashboard content and the feature breakdown
// dialog: stored totals while loading, the filtered rows after, the card grid's columns, the
// status groups, the defects stage cell by role, the live defects rows and a row's route.

#include "dashboard_fixtures.h"
#include "event_turns.h"
#include "fake_navigation.h"

#include "async/wait_for.h"
#include "core/platform/app_settings.h"
#include "features/dashboard/presentation/breakdown_pieces.h"
#include "features/dashboard/presentation/dashboard_page_views.h"
#include "features/dashboard/presentation/feature_breakdown_dialog.h"
#include "features/dashboard/presentation/portal_dashboard_content.h"
#include "features/dashboard/presentation/project_controls_panel.h"

#include "test_registry.h"

#include <QApplication>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QPushButton>
#include <QTemporaryDir>

using namespace pellorin;
using namespace pellorin::dashboard;
using namespace pellorin::dashboard_testing;
using async::waitForTask;

namespace {

// Signing off changes the client status alone; the status stays "Open", as the outstanding count
// has to cope with that.
ProjectActionItem panelSnag(const QString &title, bool signedOff = false) {
    ProjectActionItem record;
    record.id = QStringLiteral("s-") + title;
    record.projectId = QStringLiteral("p");
    record.category = QStringLiteral("Snag");
    record.title = title;
    record.status = QStringLiteral("Open");
    record.clientStatus = signedOff ? QStringLiteral("Signed off") : QString();
    return record;
}

// Builds a row whose snags all count as outstanding. The number asked for is therefore both the
// total and the open count, which lets a test read a card's figure straight from its input.
DashboardFeatureProjectRow panelRow(const QString &name, ProjectStatus status, int openSnags = 0) {
    DashboardFeatureProjectRow row;
    row.project.id = name.toLower().replace(QLatin1Char(' '), QLatin1Char('-'));
    row.project.projectName = name;
    row.project.status = status;
    for (int i = 0; i < openSnags; ++i) {
        // The index is added to the row's name, so "Mill" with two snags has the records "Mill0"
        // and "Mill1", and no two ids in a row are alike.
        row.records << panelSnag(name + QString::number(i));
    }
    return row;
}

// Lets a test build the content's project list from its feature rows, so that ids and statuses
// agree on both sides.
Project panelProject(const DashboardFeatureProjectRow &row) { return row.project; }

// Opened breakdowns as the panel asks for them.
struct OpenedBreakdowns {
    // The two lists grow together: entry i of each belongs to the same opening.
    QList<DashboardFeatureBreakdown> kinds;
    QList<QStringList> names;
    ProjectControlsPanel::OpenBreakdown opener() {
        // The callback records what it was given and opens no dialog, so a click in a test returns
        // at once. It holds a pointer to this object, which must therefore stay in place for as
        // long as a panel can call it.
        return [this](QWidget *, DashboardFeatureSummary summary, DashboardFeatureBreakdown kind) {
            kinds << kind;
            QStringList rowNames;
            for (const DashboardFeatureProjectRow &row : summary.rows()) {
                rowNames << row.project.projectName;
            }
            names << rowNames;
        };
    }
};

// A dashboard content with the panel in its slot; the slot is emptied again afterwards, as the
// other content tests expect.
struct ControlsContentFixture {
    QTemporaryDir dir;
    // Declared before the content because the panel inside the content calls back into it. Members
    // are destroyed in reverse order, so the recorder outlives its caller.
    OpenedBreakdowns opened;
    std::unique_ptr<PortalDashboardContent> content;
    DashboardContentInputs inputs;

    ControlsContentFixture() {
        // The platform is pointed at the temporary folder and fully started before the content is
        // built, so the widgets find it ready and the tests keep away from the user's own
        // settings.
        pellorin::detail::resetAppPlatform(dir.path());
        waitForTask(initialiseAppPlatform());
        DashboardPanelFactories panels;
        // The factory captures the fixture itself, so the fixture must not be moved once the
        // content exists.
        panels.projectControls = [this]() -> DashboardSlotPanel * { return new ProjectControlsPanel(opened.opener()); };
        content = std::make_unique<PortalDashboardContent>(DashboardContentParts{panels});
        inputs.workspaceId = QStringLiteral("w-1");
        content->resize(1280, 2400);
        content->show();
    }
    ~ControlsContentFixture() {
        // The content goes first, while the platform it was built on is still set. The folder is a
        // member and is removed after this body has run, by which time the platform has been
        // reset.
        content.reset();
        pellorin::detail::resetAppPlatform({});
    }
    // Searches the content's children on each call and gives null when the slot holds no such
    // panel, so a test has to check the result first.
    ProjectControlsPanel *panel() const { return content->findChild<ProjectControlsPanel *>(); }
};

QStringList headlines(ProjectControlsPanel *panel) {
    QStringList values;
    for (const FeatureSummaryCard *card : panel->cards()) {
        values << card->headline();
    }
    return values;
}

QStringList groupHeaders(QWidget *root) {
    QStringList texts;
    for (const dashboard::BreakdownStatusHeader *header : root->findChildren<dashboard::BreakdownStatusHeader *>()) {
        // isHidden() is true for a header that was itself hidden. isVisible() would not do here:
        // it is false for each child of a dialog that is not on screen, and statusGroups() never
        // shows its dialog.
        if (!header->isHidden()) {
            // Gives one text for each header, such as "Active 2 projects", so a single compare
            // covers the label, the count and the order.
            texts << projectstatus::label(header->status()) + QLatin1Char(' ') + header->countText();
        }
    }
    return texts;
}

// Returns the first such label's text, or an empty string when there is none, so a missing label
// fails the compare and doesn't crash the test.
QString emptyText(QWidget *root) {
    for (const QLabel *label : root->findChildren<QLabel *>(QStringLiteral("breakdownEmpty"))) {
        return label->text();
    }
    return {};
}

// Two setups are used. The slot test drives the whole dashboard content through its inputs and
// reads the cards, with the opener recording the clicks. The dialog tests build the breakdown
// dialog directly from a summary, a kind and its options, and read back the names, cells and
// headers it made. Most of them never show the dialog, as its rows are there from construction.
class TestProjectControlsPanel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { useLondonTime(); }

    // Loading without a copy, loading with one, then the filtered rows; a card opens its kind with
    // the rows the filters kept.
    void panelInItsSlot() {
        ControlsContentFixture f;
        // The counts 2 and 5 are chosen so that the sum, 7, and the filtered figure, 2, can't be
        // mistaken for each other or for the stored 40.
        const DashboardFeatureProjectRow active = panelRow(QStringLiteral("Active Yard"), ProjectStatus::active, 2);
        const DashboardFeatureProjectRow planned = panelRow(QStringLiteral("Planned Yard"), ProjectStatus::planned, 5);
        f.inputs.projects = {panelProject(active), panelProject(planned)};
        f.inputs.featureLoading = true;
        f.content->setInputs(f.inputs);
        // The pointer is fetched once and used after each later change, so the content must update
        // the panel it has and not build a new one.
        ProjectControlsPanel *panel = f.panel();
        QVERIFY(panel);
        QVERIFY(f.content->shownPanels().contains(QStringLiteral("projectControlsPanel")));
        QCOMPARE(headlines(panel), QStringList(6, QStringLiteral("Loading")));
        QCOMPARE(panel->cards().at(4)->lines().first(), QStringLiteral("0 total snag items"));

        DashboardFeatureTotals stored;
        // One stored total is enough to end the loading state: the other cards then show their
        // defaults, not "Loading".
        stored.outstandingSnags = 40;
        f.inputs.cachedFeatureTotals = stored;
        f.content->setInputs(f.inputs);
        QCOMPARE(panel->cards().at(4)->headline(), QStringLiteral("40"));
        QVERIFY(!headlines(panel).contains(QStringLiteral("Loading")));

        // The stored copy stays in the inputs, so the 7 below shows that loaded rows take over
        // from it: 2 snags of one project and 5 of the other.
        f.inputs.featureLoading = false;
        f.inputs.feature = DashboardFeatureSummary({active, planned});
        f.content->setInputs(f.inputs);
        QCOMPARE(panel->cards().at(4)->headline(), QStringLiteral("7"));
        // No new inputs are set here. The filter alone drops the planned project, and the card
        // goes from 7 to 2.
        f.content->setStatusFilter(ProjectStatus::active);
        QCOMPARE(panel->cards().at(4)->headline(), QStringLiteral("2"));

        QTest::mouseClick(panel->cards().at(4), Qt::LeftButton);
        QCOMPARE(f.opened.kinds, QList<DashboardFeatureBreakdown>{DashboardFeatureBreakdown::snags});
        // The breakdown receives the filtered rows, so its list adds up to the figure on the card
        // that was clicked.
        QCOMPARE(f.opened.names, QList<QStringList>{QStringList{"Active Yard"}});
    }

    void cardColumns_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        // These are the same limits as in the rule's own test, checked here through the widget to
        // show that the grid applies them.
        QTest::newRow("1350") << 1350 << 3;
        QTest::newRow("1349") << 1349 << 2;
        QTest::newRow("759") << 759 << 1;
    }
    void cardColumns() {
        QFETCH(int, width);
        QFETCH(int, columns);
        // Nothing is clicked in this test, so an opener that does nothing will do.
        ProjectControlsPanel panel([](QWidget *, DashboardFeatureSummary, DashboardFeatureBreakdown) {});
        // The grid follows the width it is given, whatever the panel around it.
        QResizeEvent resized(QSize(width, 600), QSize(100, 600));
        // sendEvent() delivers the event before it returns, so the new column count can be read on
        // the next line without showing the panel or waiting for a layout.
        QApplication::sendEvent(panel.grid(), &resized);
        QCOMPARE(panel.grid()->columns(), columns);
    }

    void statusGroups() {
        const DashboardFeatureSummary summary({panelRow(QStringLiteral("beta"), ProjectStatus::active),
                                               panelRow(QStringLiteral("Alpha"), ProjectStatus::active),
                                               panelRow(QStringLiteral("Solo"), ProjectStatus::planned)});
        FeatureBreakdownDialog dialog(nullptr, summary, DashboardFeatureBreakdown::actions,
                                      FeatureBreakdownOptions{false, {}, false});
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Site Notes breakdown"));
        // The planned status is labelled "Pre-start". Statuses without projects show no header,
        // and the count's wording follows the number.
        QCOMPARE(groupHeaders(&dialog), (QStringList{"Pre-start 1 project", "Active 2 projects"}));
        // The names run across the groups: "Solo" comes first because planned projects precede
        // active ones, though it is last by name and last in the input.
        QCOMPARE(dialog.shownProjects(), (QStringList{"Solo", "Alpha", "beta"}));
        QStringList headings;
        for (const QLabel *cell : dialog.findChildren<QLabel *>(QStringLiteral("breakdownHeaderCell"))) {
            headings << cell->text();
        }
        // "Project" is fixed, and the four headings after it are those of the chosen kind.
        QCOMPARE(headings, (QStringList{"Project", "Open", "RFIs", "Overdue", "Potential events"}));
    }

    void emptyDefects_data() {
        QTest::addColumn<DashboardFeatureBreakdown>("kind");
        QTest::addColumn<bool>("withCompleted");
        QTest::addColumn<QString>("message");
        QTest::newRow("no defects projects")
            << DashboardFeatureBreakdown::defects << false << "No active defects-period projects.";
        QTest::newRow("all completed") << DashboardFeatureBreakdown::defects << true
                                       << "No active defects-period projects.";
        QTest::newRow("other kinds without rows")
            << DashboardFeatureBreakdown::programme << false << "No projects are available yet.";
    }
    void emptyDefects() {
        QFETCH(DashboardFeatureBreakdown, kind);
        QFETCH(bool, withCompleted);
        QFETCH(QString, message);
        QList<DashboardFeatureProjectRow> rows;
        // For the defects kind the summary is not empty: it holds an active project, which the
        // dialog has to leave out before it can say that there are none. The other kind gets no
        // rows at all, because it would list an active one.
        if (kind == DashboardFeatureBreakdown::defects) {
            rows << panelRow(QStringLiteral("Active"), ProjectStatus::active);
        }
        if (withCompleted) {
            DashboardFeatureProjectRow done = panelRow(QStringLiteral("Done"), ProjectStatus::defectsPeriod);
            // The project is still in the defects period. Its completed stage alone is what keeps
            // it out of the list.
            done.defectsWorkflow.stage = DefectsWorkflowStage::completed;
            rows << done;
        }
        FeatureBreakdownDialog dialog(nullptr, DashboardFeatureSummary(rows), kind,
                                      FeatureBreakdownOptions{false, {}, false});
        QCOMPARE(emptyText(&dialog), message);
        QVERIFY(dialog.shownProjects().isEmpty());
    }

    // A manager's stage cell is the button that changes the stage; a user's is plain text.
    void defectsStageCell_data() {
        QTest::addColumn<bool>("manager");
        QTest::newRow("user") << false;
        QTest::newRow("manager") << true;
    }
    void defectsStageCell() {
        QFETCH(bool, manager);
        DashboardFeatureProjectRow row = panelRow(QStringLiteral("Mill"), ProjectStatus::defectsPeriod, 1);
        row.defectsWorkflow.stage = DefectsWorkflowStage::meetingScheduled;
        row.defectsWorkflow.scheduledDate = QDate(2026, 3, 7);
        // Declared before the dialog, whose callback writes to it by reference, so it is still
        // there for as long as the dialog can call.
        QStringList changed;
        FeatureBreakdownOptions options{
            manager, [&](QWidget *, DashboardFeatureProjectRow pressed) { changed << pressed.project.id; }, false};
        FeatureBreakdownDialog dialog(nullptr, DashboardFeatureSummary({row}), DashboardFeatureBreakdown::defects,
                                      options);
        // The button's object name ends in the project id, which panelRow() made from "Mill" as
        // "mill".
        auto *button = dialog.findChild<QPushButton *>(QStringLiteral("defects-stage-mill"));
        QCOMPARE(button != nullptr, manager);
        QStringList cells;
        for (const QLabel *cell : dialog.findChildren<QLabel *>(QStringLiteral("breakdownCell"))) {
            cells << cell->text();
        }
        // The stage is shown once, as a text cell or as a button. For a manager no text cell may
        // carry it, and the button's accessible name has the same words.
        QCOMPARE(cells.contains(QStringLiteral("Meeting scheduled for 07/03/2026")), !manager);
        if (button) {
            QCOMPARE(button->accessibleName(), QStringLiteral("Meeting scheduled for 07/03/2026"));
            button->click();
            QCOMPARE(changed, QStringList{"mill"});
        }
    }

    // The defects dialog follows the dashboard's latest rows: a completed stage leaves it.
    void defectsFollowLiveRows() {
        DashboardFeatureProjectRow first = panelRow(QStringLiteral("First"), ProjectStatus::defectsPeriod);
        const DashboardFeatureProjectRow second = panelRow(QStringLiteral("Second"), ProjectStatus::defectsPeriod);
        FeatureBreakdownDialog dialog(nullptr, DashboardFeatureSummary({first, second}),
                                      DashboardFeatureBreakdown::defects, FeatureBreakdownOptions{false, {}, false});
        QCOMPARE(dialog.shownProjects(), (QStringList{"First", "Second"}));
        // This changes the local row alone. The dialog holds the rows it was given and learns of
        // the new stage through setLiveSummary().
        first.defectsWorkflow.stage = DefectsWorkflowStage::completed;
        dialog.setLiveSummary(DashboardFeatureSummary({first, second}));
        QCOMPARE(dialog.shownProjects(), QStringList{"Second"});

        FeatureBreakdownDialog snags(nullptr, DashboardFeatureSummary({second}), DashboardFeatureBreakdown::snags,
                                     FeatureBreakdownOptions{false, {}, false});
        snags.setLiveSummary(DashboardFeatureSummary({first, second}));
        // Other kinds keep the rows they were opened with. "First" is in the new summary and a
        // completed stage would not exclude it from snags, so its absence shows that the update
        // was ignored.
        QCOMPARE(snags.shownProjects(), QStringList{"Second"});
    }

    void rowGoesToItsScreen() {
        testing::FakeNavigation navigation;
        AppNavigation::setCurrent(&navigation);
        FeatureBreakdownDialog dialog(
            nullptr, DashboardFeatureSummary({panelRow(QStringLiteral("Mill"), ProjectStatus::active)}),
            DashboardFeatureBreakdown::site, FeatureBreakdownOptions{false, {}, false});
        // Shown first, because a dialog that was never on screen would pass the check that it has
        // closed.
        dialog.show();
        QCOMPARE(dialog.rows().size(), 1);
        QTest::mouseClick(dialog.rows().first(), Qt::LeftButton);
        AppNavigation::setCurrent(nullptr);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // The log entry starts with "replace", so the row's screen takes the place of the current
        // entry in the navigation. The route is built from the row's id and the dialog's kind.
        QCOMPARE(navigation.log, QStringList{"replace /projects/mill/reports?from=dashboard-breakdown&type=site"});
    }

    void breakdownFitsItsWindow() {
        QWidget window;
        window.resize(900, 640);
        window.show();
        FeatureBreakdownDialog dialog(
            &window, DashboardFeatureSummary({panelRow(QStringLiteral("Mill"), ProjectStatus::active)}),
            DashboardFeatureBreakdown::defects, FeatureBreakdownOptions{true, {}, false});
        dialog.show();
        // Work queued by showing the dialog has to run before its width is measured.
        testing::runQueuedWork();
        // The dialog must leave at least 48 pixels of the window's width free, so 852 is the
        // widest it may be here. On failure the real width is printed.
        QVERIFY2(dialog.width() <= 900 - 48, qPrintable(QString::number(dialog.width())));
    }

    // A long list shows its first rows at once and the rest as the end scrolls near.
    void longListsGrowAsTheyScroll() {
        QList<DashboardFeatureProjectRow> rows;
        for (int i = 0; i < 250; ++i) {
            // The number is padded to three digits so that the order by name is also the order by
            // number. Without that, "Project 10" would come before "Project 2" and the first and
            // last names checked below would be wrong.
            rows << panelRow(QStringLiteral("Project %1").arg(i, 3, 10, QLatin1Char('0')), ProjectStatus::active);
        }
        QWidget window;
        window.resize(1280, 800);
        window.show();
        FeatureBreakdownDialog dialog(&window, DashboardFeatureSummary(rows), DashboardFeatureBreakdown::snags,
                                      FeatureBreakdownOptions{false, {}, false});
        dialog.show();
        testing::runQueuedWork();
        // Only the first batch has been built, though the summary already holds 250 rows.
        QCOMPARE(dialog.rows().size(), FeatureBreakdownDialog::firstRows);
        QCOMPARE(dialog.shownProjects().first(), QStringLiteral("Project 000"));
        // The loop stops after ten rounds, so a list that no longer grows fails the size check
        // below and doesn't hang the test.
        for (int i = 0; i < 10 && dialog.rows().size() < rows.size(); ++i) {
            QScrollBar *bar = dialog.scrollArea()->verticalScrollBar();
            // The maximum is read afresh in each round, because it moves as rows are added. Queued
            // work then runs so that the next batch can appear.
            bar->setValue(bar->maximum());
            testing::runQueuedWork();
        }
        QCOMPARE(dialog.rows().size(), rows.size());
        QCOMPARE(dialog.shownProjects().last(), QStringLiteral("Project 249"));
    }

    void cells_data() {
        QTest::addColumn<DashboardFeatureBreakdown>("kind");
        QTest::addColumn<DashboardFeatureProjectRow>("row");
        QTest::addColumn<QStringList>("cells");
        DashboardFeatureProjectRow bare = panelRow(QStringLiteral("Bare"), ProjectStatus::active);
        // A project without programme data shows zeros, not blank cells.
        QTest::newRow("no programme rows")
            << DashboardFeatureBreakdown::programme << bare << QStringList{"0%", "0%", "0", "0"};
        DashboardFeatureProjectRow retained = panelRow(QStringLiteral("Kept"), ProjectStatus::defectsPeriod, 2);
        retained.project.retentionPercentage = 5;
        retained.project.contractValue = 200000;
        retained.project.defectsEndDate = QDate(2026, 3, 3);
        // The amount is 200000 * 5 / 100 = 10000, written with the currency, a thousands separator
        // and two decimals. The end date uses a short month name here, unlike the 07/03/2026 form
        // of a stage.
        QTest::newRow("retention owed") << DashboardFeatureBreakdown::defects << retained
                                        << QStringList{"3 Mar 2026", "Arrange meeting", "5%", "GBP 10,000.00"};
        // A copy of the row above that keeps its contract value. The last "Not set" therefore
        // comes from the missing percentage and not from a missing sum.
        DashboardFeatureProjectRow unset = retained;
        unset.project.retentionPercentage.reset();
        unset.project.defectsEndDate.reset();
        QTest::newRow("no retention") << DashboardFeatureBreakdown::defects << unset
                                      << QStringList{"Not set", "Arrange meeting", "Not set", "Not set"};
        // Both snags are open, so they show in the first two cells and leave the last two at 0.
        QTest::newRow("snag counts") << DashboardFeatureBreakdown::snags << retained << QStringList{"2", "2", "0", "0"};
    }
    void cells() {
        QFETCH(DashboardFeatureBreakdown, kind);
        QFETCH(DashboardFeatureProjectRow, row);
        QFETCH(QStringList, cells);
        QStringList texts;
        for (const dashboard::BreakdownColumn &column : dashboard::breakdownColumns(kind)) {
            // The time is passed in, so cells that depend on the current day would not change with
            // the day the test is run.
            texts << featureBreakdownCell(column, row, londonTime(2026, 6, 10));
        }
        QCOMPARE(texts, cells);
    }
};

} // namespace

// These tests create widgets, so they need the main with a full application object, unlike the
// rules' tests, which use the one without a GUI.
PELLORIN_TEST_MAIN(TestProjectControlsPanel)
#include "test_project_controls_panel.moc"
