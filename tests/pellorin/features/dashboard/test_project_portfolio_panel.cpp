// The projects panel in the dashboard content's slot: the pipeline and status groups for the
// chips, the search and its remembered expansion, rows built only once seen, the empty states,
// new inputs keeping the scroll and the rows they leave unchanged, and what the project, tender
// and lead rows show and open.

#include "dashboard_fixtures.h"
#include "event_turns.h"
#include "fake_navigation.h"

#include "async/wait_for.h"
#include "core/platform/app_settings.h"
#include "features/dashboard/presentation/dashboard_portfolio_panels.h"
#include "features/dashboard/presentation/pipeline_rows_view.h"
#include "features/dashboard/presentation/project_portfolio_panel.h"
#include "shared/kit/badges.h"

#include "test_registry.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

using namespace pellorin;
using namespace pellorin::dashboard;
using namespace pellorin::dashboard_testing;
using async::waitForTask;

namespace {

// Feeds small hand-made projects, tenders and leads to the projects panel and checks what it
// lists, which rows it builds and what a click reports. Tests that need the whole dashboard
// content change PortfolioContentFixture's inputs, call apply(), then drive the chips, search and
// rows. The two tests with 200 projects put a bare panel in a scroll area, where they can control
// how much is in view. Rows appear only once their group is open and they come into view, so
// checks on them wait or ask for the visible rows first. Ids come from names ("Site 007" gives
// "site-007"), so names within a test must differ.
Project panelTestProject(const QString &name, ProjectStatus status, double contract = 1000) {
    Project project;
    project.id = name.toLower().replace(QLatin1Char(' '), QLatin1Char('-'));
    project.projectName = name;
    project.status = status;
    project.contractValue = contract;
    project.clientName = QStringLiteral("Harbour Trust");
    return project;
}

// The id keeps its spaces and gains " #1" on purpose: "Won live" becomes "won live #1", which a
// link has to percent-encode. The return date of 5 March 2030 is the deadline the row's texts are
// measured against.
PreconstructionTenderSummary panelTestTender(const QString &name, const QString &status) {
    PreconstructionTenderSummary tender;
    tender.id = name.toLower() + QStringLiteral(" #1");
    tender.name = name;
    tender.client = QStringLiteral("Quay Estates");
    tender.workstream = QStringLiteral("Education");
    tender.status = status;
    tender.returnDate = londonTime(2030, 3, 5);
    return tender;
}

// Leaves the value and contact fields at their defaults, which is what brings out the "Value to
// confirm" and "Not contacted" texts. The id keeps the space, as in "school lead".
PotentialLeadSummary panelTestLead(const QString &name) {
    PotentialLeadSummary lead;
    lead.id = name.toLower();
    lead.name = name;
    lead.client = QStringLiteral("Riverside Homes");
    lead.workstream = QStringLiteral("Residential");
    lead.stage = QStringLiteral("qualified");
    return lead;
}

// Holds the dashboard content together with everything it reports to. `inputs` persists between
// calls, so a test alters one field and calls apply() again to send the whole set.
struct PortfolioContentFixture {
    QTemporaryDir dir;
    testing::FakeNavigation navigation;
    std::unique_ptr<PortalDashboardContent> content;
    DashboardContentInputs inputs;
    QList<Project> statusChanges;
    QStringList leadUpdates;
    int formsOpened = 0;

    // The platform is initialised and the fake navigation made current before the content exists,
    // so the content never runs without them.
    PortfolioContentFixture() {
        pellorin::detail::resetAppPlatform(dir.path());
        waitForTask(initialiseAppPlatform());
        AppNavigation::setCurrent(&navigation);
        DashboardPanelFactories panels;
        panels.projectPortfolio = []() -> DashboardSlotPanel * { return new ProjectPortfolioPanel; };
        content = std::make_unique<PortalDashboardContent>(DashboardContentParts{panels});
        inputs.workspaceId = QStringLiteral("w-1");
        inputs.maySeePreconstruction = true;
        inputs.mayManageProjects = true;
        // The callbacks keep `this`. The declared destructor and the unique_ptr member leave the
        // fixture neither movable nor copyable, so that pointer stays good for its lifetime.
        inputs.openProjectForm = [this] { ++formsOpened; };
        inputs.changeProjectStatus = [this](const Project &project) { statusChanges << project; };
        inputs.leadActionUpdate = [this](const PotentialLeadSummary &lead) { leadUpdates << lead.id; };
        // Given a size and shown before any inputs arrive, because which rows get built depends on
        // what is in view.
        content->resize(1400, 3000);
        content->show();
    }
    // Undoes the constructor in reverse: the content is destroyed while navigation and platform
    // are still in place, and only then is the pointer to the fake navigation cleared.
    ~PortfolioContentFixture() {
        content.reset();
        AppNavigation::setCurrent(nullptr);
        pellorin::detail::resetAppPlatform({});
    }
    ProjectPortfolioPanel *panel() const { return content->findChild<ProjectPortfolioPanel *>(); }
    void apply() { content->setInputs(inputs); }
    QStringList titles() const {
        QStringList names;
        for (const PortfolioGroup *group : panel()->groups()) {
            names << group->title();
        }
        return names;
    }
    // Finds a chip by its exact label and gives null when there is none. The tests call through
    // the result directly, so a changed label must be changed here too.
    DashboardStatusChip *chip(const QString &label) const {
        for (DashboardStatusChip *each : panel()->statusBar()->chips()) {
            if (each->model().label == label) {
                return each;
            }
        }
        return nullptr;
    }
    // The rows of a group once the list had its turn to build what is in view.
    template<typename Row>
    QList<Row *> rowsOf(const QString &title) {
        PortfolioGroup *group = panel()->group(title);
        // A group that has never been opened has no row list yet, so an unknown title and an
        // unopened group both give an empty result.
        if (!group || !group->rows()) {
            return {};
        }
        group->rows()->buildVisibleRows();
        // Direct children only, so a matching widget nested inside a row is not taken for a row of
        // the list.
        return group->rows()->findChildren<Row *>(Qt::FindDirectChildrenOnly);
    }
};

class TestProjectPortfolioPanel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The tender dates are made with londonTime, so the process is put on London time before any
    // test turns them into day texts.
    void initTestCase() { useLondonTime(); }

    void chipsChooseTheGroups() {
        PortfolioContentFixture f;
        f.inputs.projects = {panelTestProject("Beech", ProjectStatus::active),
                             panelTestProject("Alder", ProjectStatus::planned),
                             panelTestProject("Dormant", ProjectStatus::onHold)};
        f.inputs.tenders = {panelTestTender("Priced", "pricing"), panelTestTender("Won live", "won")};
        f.inputs.openLeads = {panelTestLead("School lead")};
        f.apply();
        QVERIFY(f.panel());
        // With no chip chosen, the on-hold project has no group in the list; it appears only when
        // its own status chip is tapped further down.
        QCOMPARE(f.titles(), (QStringList{"Leads", "Tendering", "Tender submitted", "Secured / Pre-start", "Active"}));
        // The Tendering chip counts both tenders, the won one included, and so Tender submitted
        // counts none, although the unfiltered list has a group of that name.
        QCOMPARE(f.chip("Tendering")->model().count, 2);
        QCOMPARE(f.chip("Tender submitted")->model().count, 0);
        QVERIFY(f.panel()->pipelineButton()->isHidden());

        f.chip("Tendering")->tap();
        QCOMPARE(f.titles(), QStringList{"Tendering"});
        QCOMPARE(f.panel()->pipelineButton()->text(), QStringLiteral("Tender tools"));
        QTest::mouseClick(f.panel()->pipelineButton(), Qt::LeftButton);
        QCOMPARE(f.navigation.log.last(), QStringLiteral("go /pre-construction"));
        f.chip("Leads")->tap();
        QCOMPARE(f.panel()->pipelineButton()->text(), QStringLiteral("View and manage leads"));

        // Pipeline and status choices exclude each other: tapping a status chip sets the content's
        // filter and clears the panel's pipeline choice, which had been Leads.
        f.chip(projectstatus::label(ProjectStatus::onHold))->tap();
        QCOMPARE(f.content->statusFilter(), std::optional(ProjectStatus::onHold));
        QVERIFY(!f.panel()->pipeline());
        QCOMPARE(f.titles(), QStringList{"On-Hold"});

        // A pipeline chip clears the status filter again.
        f.chip("Leads")->tap();
        QVERIFY(!f.content->statusFilter());
        QCOMPARE(f.titles(), QStringList{"Leads"});

        f.chip("All projects")->tap();
        // None of the three projects is completed, so no group is left and the no-match text has
        // to take their place.
        f.chip(projectstatus::label(ProjectStatus::completed))->tap();
        QVERIFY(f.titles().isEmpty());
        QVERIFY(!f.panel()->noMatchLabel()->isHidden());
    }

    // The panel keeps two memories of what is open, one for browsing and one for searching. The
    // steps below toggle the Active group in each mode and check that neither changes the other.
    void searchExpandsAndRemembers() {
        PortfolioContentFixture f;
        f.inputs.projects = {panelTestProject("Beech", ProjectStatus::active),
                             panelTestProject("Alder", ProjectStatus::planned)};
        f.apply();
        const auto expanded = [&f](const QString &title) { return f.panel()->group(title)->isExpanded(); };
        QVERIFY(!expanded("Active"));
        // The spaces show that the search is trimmed: "Beech" and "Alder" both contain "e", but
        // neither contains " e ".
        f.panel()->searchField()->setText(QStringLiteral(" e "));
        QVERIFY(expanded("Active"));
        QVERIFY(expanded("Secured / Pre-start"));
        // Closed during a search. Clearing the search returns to the browsing state, in which
        // Active had never been opened.
        f.panel()->group("Active")->toggle();
        f.panel()->searchField()->clear();
        QVERIFY(!expanded("Active"));
        // Opened while browsing, yet the next search shows it closed, because the search remembers
        // the earlier toggle. Secured / Pre-start was never toggled and opens as any match does.
        // Clearing the search brings back the open state.
        f.panel()->group("Active")->toggle();
        f.panel()->searchField()->setText(QStringLiteral("e"));
        QVERIFY(!expanded("Active"));
        QVERIFY(expanded("Secured / Pre-start"));
        f.panel()->searchField()->clear();
        QVERIFY(expanded("Active"));
        // A search that finds only a tender lists no project groups and no "no match" text.
        f.inputs.tenders = {panelTestTender("Priced", "pricing")};
        f.apply();
        // Matches the tender "Priced" whatever the case and neither project, so Tendering alone
        // remains.
        f.panel()->searchField()->setText(QStringLiteral("priced"));
        QCOMPARE(f.titles(), QStringList{"Tendering"});
        QVERIFY(f.panel()->noMatchLabel()->isHidden());
    }

    void rowsBuiltOnlyWhenSeen() {
        DashboardContentInputs page;
        for (int i = 0; i < 200; ++i) {
            // Padded to three digits so that name order is number order; unpadded, "Site 10" would
            // sort before "Site 2" and row 199 would not be the last site.
            page.projects << panelTestProject(QStringLiteral("Site %1").arg(i, 3, 10, QLatin1Char('0')),
                                              ProjectStatus::active);
        }
        page.projects << panelTestProject("Planned one", ProjectStatus::planned);
        const DashboardPortfolioView view =
            DashboardPortfolioView::build(page.projects, {}, {}, std::nullopt, std::nullopt);
        // Declared after `page` and `view`, so it is destroyed before them. The panel inputs hold
        // plain pointers to both.
        QScrollArea window;
        window.setWidgetResizable(true);
        auto *panel = new ProjectPortfolioPanel;
        // The scroll area takes ownership of the panel, hence the bare `new` with no delete.
        window.setWidget(panel);
        window.resize(1400, 900);
        DashboardPanelInputs inputs;
        inputs.page = &page;
        inputs.view = &view;
        panel->setInputs(inputs);
        window.show();
        // A closed group has no row list at all; opening it creates one, and the rows follow in
        // later event turns, hence the waiting check below.
        QVERIFY(!panel->group("Active")->rows());
        panel->group("Active")->toggle();
        PortfolioRowList *list = panel->group("Active")->rows();
        QTRY_VERIFY(list->builtCount() > 0);
        QCOMPARE(list->rowCount(), 200);
        // A window 900 px high has room for only a few of the 200 rows. The limit of 40 leaves
        // some slack but fails if the list builds them all.
        QVERIFY(list->builtCount() < 40);
        QVERIFY(!panel->group("Secured / Pre-start")->rows());
        QCOMPARE(qobject_cast<DashboardProjectRow *>(list->row(0))->project().projectName, QStringLiteral("Site 000"));
        // Scrolled to the end, the last rows are built as they come into view.
        QTRY_VERIFY(window.verticalScrollBar()->maximum() > 20000);
        window.verticalScrollBar()->setValue(window.verticalScrollBar()->maximum());
        QTRY_VERIFY(list->row(199));
        // Jumping to the end may add one more screenful but must not build the rows passed over on
        // the way.
        QVERIFY(list->builtCount() < 80);
    }

    // A keystroke keeps the groups and the rows still shown (moved to their new places) and drops
    // the rest; new inputs make a row again when what it shows changed, so no row shows data it was
    // not made from.
    void searchKeepsRowsUntilNewInputs() {
        PortfolioContentFixture f;
        f.inputs.projects = {panelTestProject("Alder", ProjectStatus::active),
                             panelTestProject("Birch", ProjectStatus::active),
                             panelTestProject("Alder Court", ProjectStatus::active)};
        f.apply();
        PortfolioGroup *active = f.panel()->group("Active");
        QVERIFY(active);
        // Toggled only when closed, since toggle() would shut a group that is already open.
        if (!active->isExpanded()) {
            active->toggle();
        }
        QTRY_COMPARE(active->rows()->builtCount(), 3);
        // Returns a QPointer, which turns null when the row is deleted. That lets the test tell a
        // kept row from one that was replaced.
        const auto rowFor = [&](const QString &name) -> QPointer<DashboardProjectRow> {
            for (DashboardProjectRow *row : f.rowsOf<DashboardProjectRow>("Active")) {
                if (row->project().projectName == name) {
                    return row;
                }
            }
            return nullptr;
        };
        const QPointer<DashboardProjectRow> alderCourt = rowFor("Alder Court");
        const QPointer<DashboardProjectRow> birch = rowFor("Birch");
        QVERIFY(alderCourt && birch);

        // "alder" keeps Alder and Alder Court and drops Birch. The group object must be the same
        // one as before, and Birch's row may be deleted a turn later, so that check waits.
        f.panel()->setSearch("alder");
        QCOMPARE(f.panel()->group("Active"), active);
        QTRY_VERIFY(!birch);
        QCOMPARE(rowFor("Alder Court"), alderCourt);
        PortfolioRowList *list = active->rows();
        QCOMPARE(list->rowCount(), 2);
        QCOMPARE(qobject_cast<DashboardProjectRow *>(list->row(1))->project().projectName,
                 QStringLiteral("Alder Court"));
        QCOMPARE(alderCourt->y(), list->row(1)->y());

        // The new name still matches the search "alder", so the old row can disappear only because
        // its data changed and not because it was filtered out.
        f.inputs.projects[2].projectName = QStringLiteral("Alder Court North");
        f.apply();
        QVERIFY(f.panel()->group("Active")->rows());
        QTRY_VERIFY(!alderCourt);
        QTRY_VERIFY(rowFor("Alder Court North"));
    }

    // New inputs (a status chosen, a project's figures or team changed) keep the scroll and every
    // built row whose project and cells stay; only a row whose inputs changed is made again.
    void newInputsKeepUnchangedRows_data() {
        // `middleKept` says whether row 100 must be the same widget afterwards.
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("middleKept");
        QTest::newRow("status chosen") << "status" << true;
        QTest::newRow("same inputs again") << "none" << true;
        QTest::newRow("contract value") << "contract" << false;
        QTest::newRow("account manager") << "manager" << false;
        // Even a field that is not printed remakes the row, because the row carries the whole
        // project and hands it on when clicked.
        QTest::newRow("field the row does not print") << "hidden" << false;
    }
    void newInputsKeepUnchangedRows() {
        QFETCH(QString, change);
        QFETCH(bool, middleKept);
        DashboardContentInputs page;
        for (int i = 0; i < 200; ++i) {
            // Each site gets its own contract value, 1000 + i, so site 100 starts at 1100 before
            // the "contract" case raises it to 250000.
            page.projects << panelTestProject(QStringLiteral("Site %1").arg(i, 3, 10, QLatin1Char('0')),
                                              ProjectStatus::active, 1000 + i);
        }
        page.changeProjectStatus = [](const Project &) {};
        std::optional<ProjectStatus> status;
        DashboardPortfolioView view = DashboardPortfolioView::build(page.projects, {}, {}, std::nullopt, status);
        QScrollArea window;
        window.setWidgetResizable(true);
        auto *panel = new ProjectPortfolioPanel;
        window.setWidget(panel);
        window.resize(1400, 900);
        DashboardPanelInputs inputs;
        inputs.page = &page;
        inputs.view = &view;
        panel->setInputs(inputs);
        window.show();
        panel->group("Active")->toggle();
        PortfolioRowList *list = panel->group("Active")->rows();
        QTRY_VERIFY(window.verticalScrollBar()->maximum() > 20000);
        QScrollBar *bar = window.verticalScrollBar();
        // The list's offset inside the panel is added because the bar scrolls the panel, whose
        // other contents stand above the list.
        bar->setValue(list->mapTo(panel, QPoint()).y() + list->height() / 2); // about row 100 at the top
        QTRY_VERIFY(list->row(100) && list->row(101));
        const int scrolled = bar->value();
        // Row 100 is the one a change may touch and row 101 is its unchanged neighbour. Both are
        // held by QPointer, so a deleted row reads as null.
        const QPointer<QWidget> middle = list->row(100);
        const QPointer<QWidget> next = list->row(101);
        const int built = int(list->builtCount());

        // Every project here is active, so this filter leaves the same 200 rows in the same order
        // and none has a reason to be remade.
        if (change == QLatin1String("status")) {
            status = ProjectStatus::active;
        } else if (change == QLatin1String("contract")) {
            page.projects[100].contractValue = 250000;
        } else if (change == QLatin1String("manager")) {
            page.accountManagerNames.insert(page.projects.at(100).id, QStringLiteral("Ana Ruiz"));
        } else if (change == QLatin1String("hidden")) {
            page.projects[100].updatedAt = QStringLiteral("2030-01-02T10:00:00Z");
        }
        // Rebuilt inside the object that inputs.view already points at, so the pointer stays
        // valid. The panel learns of the new content through the setInputs call that follows.
        view = DashboardPortfolioView::build(page.projects, {}, {}, std::nullopt, status);
        inputs.statusFilter = status;
        panel->setInputs(inputs);

        QCOMPARE(panel->group("Active")->rows(), list);
        // Checked at once, without waiting, so the scroll may not jump away and come back later.
        // Only row 100 is given time to be built again.
        QCOMPARE(bar->value(), scrolled);
        QTRY_VERIFY(list->row(100));
        QCOMPARE(list->row(101), next.data());
        QCOMPARE(list->row(100) == middle.data(), middleKept);
        // Holds in every case: whether kept or remade, the row must carry the project as it now
        // stands in the inputs.
        QCOMPARE(qobject_cast<DashboardProjectRow *>(list->row(100))->project().toCacheJson(),
                 page.projects.at(100).toCacheJson());
        // The same number of built rows shows that a remade row replaced the old one and that the
        // update built no extra rows.
        QCOMPARE(int(list->builtCount()), built);
    }

    void emptyStates() {
        PortfolioContentFixture f;
        f.apply();
        auto *empty = f.panel()->emptyState();
        QVERIFY(empty);
        QPushButton *add = empty->findChild<QPushButton *>();
        QVERIFY(add);
        QCOMPARE(add->text(), QStringLiteral("Add first project"));
        QTest::mouseClick(add, Qt::LeftButton);
        // The button has to reach the page's openProjectForm callback exactly once for one click.
        QCOMPARE(f.formsOpened, 1);

        // Without the right to manage projects the empty state stays, but it offers no button to
        // add one.
        f.inputs.mayManageProjects = false;
        f.apply();
        QVERIFY(!f.panel()->emptyState()->findChild<QPushButton *>());

        // One active project with the filter on completed: there are projects, but none to show.
        // The text must then speak of the filters and not of a first project.
        f.inputs.projects = {panelTestProject("Beech", ProjectStatus::active)};
        f.apply();
        f.content->setStatusFilter(ProjectStatus::completed);
        QVERIFY(f.panel()->emptyState());
        QVERIFY(f.panel()->emptyState()->findChild<QLabel *>());
        // Looks through all labels, as the empty state may hold others beside the message; one
        // exact match is enough.
        bool filterText = false;
        for (const QLabel *label : f.panel()->emptyState()->findChildren<QLabel *>()) {
            filterText |= label->text() == QStringLiteral("No projects match the current dashboard filters");
        }
        QVERIFY(filterText);
    }

    void projectRows() {
        PortfolioContentFixture f;
        Project split = panelTestProject("Split", ProjectStatus::active);
        Project plain = panelTestProject("Plain", ProjectStatus::active);
        // The padded job number must be printed trimmed, as "Job no. J-9". The missing address has
        // a text of its own.
        plain.jobNumber = QStringLiteral("  J-9 ");
        f.inputs.projects = {split, plain};
        // The summary is made from `split` so that it belongs to that project; its statements are
        // then replaced by three of the test's own. The row counts as multi-statement and shows
        // two strips, not three.
        CommercialStatementSummary summary = CommercialStatementSummary::fromProjectAndJson(split, std::nullopt);
        summary.statements = {
            {"a", "Phase A", 100, 0, 0, 0}, {"b", "Phase B", 200, 0, 0, 0}, {"c", "Phase C", 1, 0, 0, 0}};
        f.inputs.commercial.summaries = {summary};
        f.apply();
        f.panel()->group("Active")->toggle();
        QList<DashboardProjectRow *> rows;
        // The assignment sits inside the check so that each retry asks for the rows again, and
        // `rows` ends up holding the list that passed.
        QTRY_COMPARE((rows = f.rowsOf<DashboardProjectRow>("Active")).size(), 2);
        // Rows come in name order, so Plain stands before Split although the inputs list Split
        // first.
        DashboardProjectRow *plainRow = rows.at(0);
        DashboardProjectRow *splitRow = rows.at(1);
        QVERIFY(splitRow->isMultiStatement());
        QCOMPARE(splitRow->strips().size(), 2);
        QVERIFY(!plainRow->isMultiStatement());
        QVERIFY(plainRow->identityTexts().contains(QStringLiteral("Job no. J-9")));
        QVERIFY(plainRow->identityTexts().contains(QStringLiteral("No address recorded")));
        QCOMPARE(plainRow->statusBadge()->findChild<StatusBadge *>()->toolTip(),
                 QStringLiteral("Change project status"));

        // The badge has its own click, which reports the project to changeProjectStatus; a click
        // on the row itself opens the project instead.
        QTest::mouseClick(plainRow->statusBadge()->findChild<StatusBadge *>(), Qt::LeftButton);
        QCOMPARE(f.statusChanges.size(), 1);
        QCOMPARE(f.statusChanges.first().id, plain.id);
        QTest::mouseClick(plainRow, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(f.navigation.log.last(), QStringLiteral("replace /projects/plain with pellorin::Project"));

        // An empty callback stands for a user who may not change the status, and the badge's
        // tooltip then gives the reason. The rows are fetched again because the earlier pointers
        // may belong to deleted rows.
        f.inputs.changeProjectStatus = {};
        f.apply();
        QTRY_COMPARE((rows = f.rowsOf<DashboardProjectRow>("Active")).size(), 2);
        QCOMPARE(rows.first()->statusBadge()->findChild<StatusBadge *>()->toolTip(),
                 QStringLiteral("Admin or Manager access is required to change project status."));
    }

    void tenderAndLeadRows() {
        PortfolioContentFixture f;
        PreconstructionTenderSummary won = panelTestTender("Won live", "won");
        // Submitted on 4 March against a return date of 5 March, hence "1 day early". The margin
        // of 12.34 is printed with one decimal as 12.3%, and the probability of 130 is capped at
        // 100%.
        won.submittedAt = londonTime(2030, 3, 4);
        won.tenderMargin = 12.34;
        won.masterProgrammeProbability = 130;
        f.inputs.tenders = {won};
        f.inputs.openLeads = {panelTestLead("School lead")};
        f.apply();
        f.panel()->group("Tender submitted")->toggle();
        QList<PreconstructionTenderRow *> tenders;
        QTRY_COMPARE((tenders = f.rowsOf<PreconstructionTenderRow>("Tender submitted")).size(), 1);
        const QStringList texts = tenders.first()->texts();
        for (const char *expected :
             {"Won", "Tender deadline", "Submitted 4 Mar 2030 · 1 day early", "Proposed margin · 12.3%",
              "Status update required", "Next follow-up · Not set", "100%"}) {
            // On failure the message lists every text the row has, so a changed wording can be
            // found without a debugger.
            QVERIFY2(texts.contains(QString::fromUtf8(expected)),
                     qPrintable(QString::fromUtf8(expected) + QStringLiteral(" in ") + texts.join('|')));
        }
        QCOMPARE(tenders.first()->findChild<PipelinePill *>(QStringLiteral("tenderStagePill"))->fill(),
                 dashboardAccentColour(DashboardAccent::tendering));
        QVERIFY(tenders.first()->updateButton());
        tenders.first()->open();
        // The id "won live #1" arrives encoded as won%20live%20%231. Left as it is, the # would
        // start a fragment and cut the id short.
        QCOMPARE(f.navigation.log.last(), QStringLiteral("go /pre-construction?tender=won%20live%20%231"));

        f.panel()->group("Leads")->toggle();
        QList<PotentialLeadProjectRow *> leads;
        QTRY_COMPARE((leads = f.rowsOf<PotentialLeadProjectRow>("Leads")).size(), 1);
        QVERIFY(leads.first()->texts().contains(QStringLiteral("Value to confirm")));
        QVERIFY(leads.first()->texts().contains(QStringLiteral("Not contacted · qualification required")));
        QTest::mouseClick(leads.first()->updateActionButton(), Qt::LeftButton);
        // The callback gets the whole lead and the fixture notes its id, so this shows that the
        // button belongs to the right lead.
        QCOMPARE(f.leadUpdates, QStringList{"school lead"});

        // With no callback to call, the row must leave out both the button and its "Update action"
        // text, not just disable them.
        f.inputs.leadActionUpdate = {};
        f.apply();
        QTRY_COMPARE((leads = f.rowsOf<PotentialLeadProjectRow>("Leads")).size(), 1);
        QVERIFY(!leads.first()->updateActionButton());
        QVERIFY(!leads.first()->texts().contains(QStringLiteral("Update action")));
    }

    // Below 900 px a lead row stands its header above its fields (taller, no sideways scroll);
    // wider, they share one line.
    // The figure beside a readiness or likelihood bar is drawn whole, the bar taking what is left.
    void barFiguresAreShownWhole_data() {
        QTest::addColumn<QString>("figure");
        QTest::newRow("a percentage") << QStringLiteral("100%");
        QTest::newRow("none set") << QStringLiteral("Not set");
    }
    void barFiguresAreShownWhole() {
        QFETCH(QString, figure);
        PipelineBarStack stack(QStringLiteral("Likelihood of securing"), 0.4, figure, Qt::blue);
        // Laid out at its own size hint, so the test shows that the preferred size is already
        // enough for the figure.
        stack.resize(stack.sizeHint());
        QFont bold = stack.font();
        // Measured in bold because bold text is generally wider; a width taken from the normal
        // font could pass while the figure is cut.
        bold.setBold(true);
        const QRect drawn = stack.figureRect();
        QVERIFY(QFontMetrics(bold).horizontalAdvance(figure) <= drawn.width());
        // The figure ends flush with the widget's right edge, so the space it does not need falls
        // to the bar on its left.
        QCOMPARE(drawn.right(), stack.rect().right());
        QVERIFY(drawn.left() >= 48); // the bar keeps room to show its fill
    }

    void leadRowsStackWhenNarrow_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("stacked");
        // 820 and 1200 lie on either side of the 900 px limit, so each layout is checked once.
        QTest::newRow("narrow") << 820 << true;
        QTest::newRow("wide") << 1200 << false;
    }
    void leadRowsStackWhenNarrow() {
        QFETCH(int, width);
        QFETCH(bool, stacked);
        // leadRows returns a callable, and the second pair of parentheses runs it to get the rows
        // the list is made from.
        PortfolioRowList list(
            dashboard::leadRows({panelTestLead("School lead"), panelTestLead("Depot lead")}, {}, "lead:")());
        // The list must not ask for more width than it is given, or the page would have to scroll
        // sideways.
        QVERIFY(list.sizeHint().width() < width);
        list.resize(width, list.sizeHint().height());
        list.show();
        // The height hint is asked for again now that the list has its width, because stacked and
        // one-line rows differ in height.
        list.resize(width, list.sizeHint().height());
        QTRY_COMPARE(list.builtCount(), qsizetype(2));
        auto *row = qobject_cast<PotentialLeadProjectRow *>(list.row(0));
        QVERIFY(row);
        QCOMPARE(row->width(), width);
        QCOMPARE(row->stacked(), stacked);
        // Forces the pending layout now, so the positions measured below are final and not those
        // from before the resize.
        row->layout()->activate();
        QCOMPARE(row->height(),
                 stacked ? PotentialLeadProjectRow::stackedRowHeight : PotentialLeadProjectRow::rowHeight);
        // The second row has to start below the first row's actual height plus the gap; an offset
        // based on the other layout's height would make rows overlap or leave a hole.
        QCOMPARE(list.row(1)->y(), row->height() + PortfolioRowList::gap);
        QWidget *name = row->findChild<QWidget *>(QStringLiteral("leadName"));
        const QList<QWidget *> labels = row->findChildren<QWidget *>(QStringLiteral("leadFieldLabel"));
        QCOMPARE(labels.size(), 5);
        const int nameBottom = name->mapTo(row, QPoint(0, name->height())).y();
        const int firstFieldTop = labels.first()->mapTo(row, QPoint(0, 0)).y();
        // One check for both layouts: stacked, the first field starts at or below the bottom of
        // the name; on one line, it starts above it.
        QCOMPARE(firstFieldTop >= nameBottom, stacked);
        for (QWidget *label : labels) {
            // Mapped to the row's coordinates, the right edge of each label must stay within the
            // row's width.
            QVERIFY(label->mapTo(row, QPoint(label->width(), 0)).x() <= width);
            // Each title is shown whole, wrapped where its column is narrow, never cut short.
            auto *title = qobject_cast<QLabel *>(label);
            QVERIFY(title);
            // A wrapping title is whole when the height it needs at its width fits the height it
            // has; a title on one line is whole when its text is no wider than the label.
            const bool whole = title->wordWrap()
                                   ? title->heightForWidth(title->width()) <= title->height()
                                   : title->fontMetrics().horizontalAdvance(title->text()) <= title->width();
            QVERIFY2(whole && !title->text().endsWith(QChar(0x2026)), qPrintable(title->text()));
        }
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestProjectPortfolioPanel)
#include "test_project_portfolio_panel.moc"
