// The site app page at phone, phone-sideways and tablet sizes: what an address opens, where every
// choice of a project leads, the tablet's search and count line, and what survives a resize.

#include "features/site/presentation/mobile_site_app_page.h"

#include "core/navigation/app_navigation.h"
#include "core/platform/app_settings.h"
#include "features/site/data/site_project_lists.h"
#include "features/site/presentation/site_layout_views.h"
#include "features/site/presentation/site_status_views.h"
#include "state/provider_scope.h"

#include "event_turns.h"
#include "fake_navigation.h"
#include "site_fakes.h"

#include <QBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>

#include "composed_app.h"
#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::site;
using namespace pellorin::testing;

namespace {

Project pageProject(const QString &id, const QString &name, ProjectStatus status = ProjectStatus::active) {
    Project project;
    project.id = id;
    project.projectName = name;
    project.status = status;
    return project;
}

// Tests replace the project list through this provider. Its data feeds the counts below: "acme"
// fits the clients of p1 and p3 in different case, "quay" fits the address of p2, and p4 is on
// hold, which keeps it out of the tablet's list until it is selected.
const state::StateProvider<state::AsyncValue<QList<Project>>> pageProjectsAnswer{
    [](state::Ref &) {
        Project clinic = pageProject("p1", "Clinic");
        clinic.clientName = QStringLiteral("Acme Health");
        clinic.jobNumber = QStringLiteral("J-101");
        Project depot = pageProject("p2", "Depot", ProjectStatus::planned);
        depot.siteAddress = QStringLiteral("4 Quay Street");
        Project library = pageProject("p3", "Library", ProjectStatus::defectsPeriod);
        library.clientName = QStringLiteral("ACME Council");
        return state::AsyncValue<QList<Project>>::data(
            {clinic, depot, library, pageProject("p4", "Halted", ProjectStatus::onHold)});
    },
    state::Lifetime::KeepAlive, QStringLiteral("pageProjectsAnswer")};

// Members are destroyed in reverse order, so the window goes before the queue, the navigation and
// the container that its page uses. One fixture serves one page: open() gives the window its
// layout, and a QWidget takes no second layout while it has one.
struct PageFixture {
    QTemporaryDir dir;
    testing::AppContainer container;
    FakeNavigation navigation;
    std::shared_ptr<FakeQueuePort> queue = std::make_shared<FakeQueuePort>();
    std::shared_ptr<FakeFlushClock::State> clock;
    QWidget window;
    QPointer<MobileSiteAppPage> page;

    PageFixture() {
        // The temporary directory is removed with the fixture's members, after the destructor body
        // has reset the platform away from it.
        pellorin::detail::resetAppPlatform(dir.path());
        // Watching pageProjectsAnswer, rather than returning a fixed list, lets a later answer()
        // reach a page that is already open.
        container.overrideProvider(mobileProjectsProvider,
                                   state::Provider<state::AsyncValue<QList<Project>>>(
                                       [](state::Ref &ref) { return ref.watch(pageProjectsAnswer); }));
        AppNavigation::setCurrent(&navigation);
        state::attachProviderContainer(&window, &container);
    }
    ~PageFixture() {
        // The page goes first, while the navigation, the container and the services behind it
        // still exist. The QPointer is null if the page was never opened or is already destroyed,
        // and deleting null does nothing.
        delete page;
        AppNavigation::setCurrent(nullptr);
        pellorin::detail::resetAppPlatform({});
    }

    MobileSiteAppPage *open(QSize size, std::optional<QString> id) {
        MobileSiteAppPage::Services services;
        // Both services capture the fixture, so the page must not outlive it.
        services.queue = [this](state::ProviderContainer &) { return queue; };
        // The clock member stays null until the page asks for this service, so a test can move
        // time only after that. The page's clock and the queue port then share one state, which
        // puts the recorded flush times on the clock the test moves.
        services.clock = [this]() -> std::unique_ptr<SiteFlushClock> {
            auto fake = std::make_unique<FakeFlushClock>();
            clock = fake->state;
            queue->clock = clock;
            return fake;
        };
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        page = new MobileSiteAppPage(std::move(id), services);
        layout->addWidget(page);
        window.resize(size);
        window.show();
        runQueuedWork();
        return page;
    }
    void resize(QSize size) {
        window.resize(size);
        runQueuedWork();
    }
    // This works before open() too: the page then starts from this answer instead of the default
    // list.
    void answer(state::AsyncValue<QList<Project>> projects) {
        state::setState(container, pageProjectsAnswer, std::move(projects));
        runQueuedWork();
    }
    // The shown widget with this name once the page has settled: widgets a layout gains while it is
    // shown appear on the next turn of the event loop.
    template<typename T = QWidget>
    T *find(const QString &name) const {
        runQueuedWork();
        for (T *widget : page->findChildren<T *>(name)) {
            // Visibility is asked relative to the page, so a hidden widget of the same name is
            // passed over and the search goes on to the next one. With none shown the result is
            // null.
            if (widget->isVisibleTo(page)) {
                return widget;
            }
        }
        return nullptr;
    }
    QString emptyTitle() const {
        const MobileEmpty *empty = find<MobileEmpty>(QStringLiteral("mobileEmpty"));
        // An empty string stands for no shown empty view, so a comparison with an expected title
        // fails instead of crashing.
        return empty ? empty->title() : QString();
    }
    // False when no shown button has this name (the caller verifies it).
    [[nodiscard]] bool click(const QString &name) {
        QPushButton *button = find<QPushButton>(name);
        if (!button) {
            qWarning("no shown button %s", qPrintable(name));
            return false;
        }
        button->click();
        runQueuedWork();
        return true;
    }
};

class SitePageTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void anAddressOpensItsProjectOrTheChoice_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("id"); // empty: none
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("topBar");
        QTest::newRow("phone, listed project") << QSize(390, 844) << "p2"
                                               << "siteHubStandIn" << false;
        // An id that is not in the list ends like no id at all: the picker under the top bar on a
        // phone. On a tablet the content shows a message instead, and the top bar stays away.
        QTest::newRow("phone, missing project") << QSize(390, 844) << "gone"
                                                << "siteProjectPickerStandIn" << true;
        QTest::newRow("phone, no project") << QSize(390, 844) << ""
                                           << "siteProjectPickerStandIn" << true;
        QTest::newRow("tablet, listed project") << QSize(1024, 768) << "p1"
                                                << "siteHubStandIn" << false;
        QTest::newRow("tablet, missing project") << QSize(1024, 768) << "gone"
                                                 << "Choose a project" << false;
        // The tablet's list leaves p4 out while it is not selected, yet its address still opens
        // the hub.
        QTest::newRow("sideways, on-hold project by address") << QSize(844, 390) << "p4"
                                                              << "siteHubStandIn" << false;
    }
    void anAddressOpensItsProjectOrTheChoice() {
        QFETCH(QSize, size);
        QFETCH(QString, id);
        QFETCH(QString, shown);
        QFETCH(bool, topBar);
        PageFixture fixture;
        // An empty id in the data stands for an address without a project, which is passed to the
        // page as nullopt and not as an empty string.
        MobileSiteAppPage *page = fixture.open(size, id.isEmpty() ? std::nullopt : std::optional<QString>(id));
        QCOMPARE(page->view(), MobileSiteAppPage::View::projects);
        // This row names a title and not a widget, so it is checked through the empty view.
        if (shown == QLatin1String("Choose a project")) {
            QCOMPARE(fixture.emptyTitle(), shown);
        } else {
            QVERIFY(fixture.find(shown));
        }
        QCOMPARE(page->topBarShown(), topBar);
        // The screen is the hub even in the rows where no project is open.
        QCOMPARE(page->currentScreen(), site::SiteScreen::projectHub);
    }

    void everyChoiceEndsOnTheProjectsAddressAndHub_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("control");
        QTest::newRow("tablet list") << QSize(1024, 768) << "tablet-project-row-p3";
        QTest::newRow("simple navigation, phone sideways") << QSize(844, 390) << "simple-project-row-p3";
        QTest::newRow("picker on a phone") << QSize(390, 844) << "mobile-project-p3";
    }
    void everyChoiceEndsOnTheProjectsAddressAndHub() {
        QFETCH(QSize, size);
        QFETCH(QString, control);
        PageFixture fixture;
        // The picker shows while no project is open, so its row starts without one. The other rows
        // start on p1 and must switch to p3.
        const bool picker = control.startsWith(QLatin1String("mobile-project-"));
        MobileSiteAppPage *page = fixture.open(size, picker ? std::nullopt : std::optional<QString>("p1"));
        if (!picker) {
            // Starting away from the hub with an item selected gives the checks after the click
            // something to prove: choosing a project must reset the screen and drop the item.
            page->openScreen(site::SiteScreen::siteNotes);
            page->selectItem(QStringLiteral("note-1"));
            // The tablet's row is pressed in the opened project list, which the choice must close
            // again. At 844 wide the simple navigation offers its rows without this step.
            if (size.width() >= 1000) {
                page->setProjectListOpen(true);
            }
            runQueuedWork();
        }
        QVERIFY(fixture.click(control));
        // The address is replaced while the page stays, so the page itself has to move to p3; the
        // checks below read its own state.
        QCOMPARE(fixture.navigation.log.last(), QStringLiteral("replace keeping the page /mobile/projects/p3"));
        QCOMPARE(page->selectedProjectId(), std::optional<QString>("p3"));
        QCOMPARE(page->currentScreen(), site::SiteScreen::projectHub);
        QCOMPARE(page->selectedItemId(), std::nullopt);
        QVERIFY(!page->projectListOpen());
        QVERIFY(fixture.find(QStringLiteral("siteHubStandIn")));
    }

    // A long project name never widens the navigation pane past what is seen: its row ends in an
    // ellipsis inside the pane and names the project whole in its tooltip; a short one stays whole.
    void aLongProjectNameKeepsToTheNavigationPane() {
        PageFixture fixture;
        fixture.open(QSize(900, 640), std::nullopt);
        const QString name = QStringLiteral("Harbourside Medical Centre Refurbishment & Extension, Phase Two");
        fixture.answer(state::AsyncValue<QList<Project>>::data({pageProject("p1", name), pageProject("p2", "Depot")}));
        const auto *pane = fixture.find<QScrollArea>(QStringLiteral("mobileNavigationPane"));
        QPushButton *row = fixture.find<QPushButton>(QStringLiteral("tablet-project-row-p1"));
        QVERIFY(pane && row);
        // Content wider than the viewport would scroll sideways. The row's right edge is then
        // checked as well, mapped to viewport coordinates so that it can be compared with the
        // visible width.
        QVERIFY2(pane->widget()->width() <= pane->viewport()->width(),
                 qPrintable(QStringLiteral("%1 in %2").arg(pane->widget()->width()).arg(pane->viewport()->width())));
        QVERIFY(row->mapTo(pane->viewport(), QPoint(row->width(), 0)).x() <= pane->viewport()->width());
        QVERIFY2(row->text().endsWith(QChar(0x2026)), qPrintable(row->text()));
        QCOMPARE(row->toolTip(), name);
        QPushButton *depot = fixture.find<QPushButton>(QStringLiteral("tablet-project-row-p2"));
        QVERIFY(depot);
        QCOMPARE(depot->text(), QStringLiteral("Depot"));
        QVERIFY(depot->toolTip().isEmpty());
    }

    void leavingTheProjectGoesBackToTheChoice() {
        PageFixture fixture;
        MobileSiteAppPage *page = fixture.open(QSize(1024, 768), QStringLiteral("p1"));
        QVERIFY(fixture.click(QStringLiteral("siteHubChangeProject")));
        QCOMPARE(fixture.navigation.log.last(), QStringLiteral("replace keeping the page /mobile"));
        QCOMPARE(page->selectedProjectId(), std::nullopt);
        QCOMPARE(fixture.emptyTitle(), QStringLiteral("Choose a project"));
        // Choosing p2 first logs a project address in between, so the next check of the last log
        // entry cannot pass on the entry left by the hub's button.
        QVERIFY(fixture.click(QStringLiteral("tablet-project-row-p2")));
        QVERIFY(fixture.click(QStringLiteral("tablet-all-projects")));
        QCOMPARE(fixture.navigation.log.last(), QStringLiteral("replace keeping the page /mobile"));
        QVERIFY(page->projectListOpen());
    }

    void tabletSearchCountsWhatMatches_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("filter"); // control to press first, or empty
        QTest::addColumn<QString>("count");
        QTest::addColumn<bool>("noMatchText");
        // The three are p1, p2 and p3. A query adds "found" to the count line and a filter alone
        // does not; one is singular and zero is plural.
        QTest::newRow("no query") << ""
                                  << ""
                                  << "3 projects" << false;
        // The spaces around the query are dropped and case is ignored, so it fits both "Acme
        // Health" and "ACME Council".
        QTest::newRow("client, any case") << " acme "
                                          << ""
                                          << "2 projects found" << false;
        QTest::newRow("site address") << "quay"
                                      << ""
                                      << "1 project found" << false;
        QTest::newRow("filter alone") << ""
                                      << "tablet-filter-defects"
                                      << "1 project" << false;
        QTest::newRow("no match") << "nowhere"
                                  << ""
                                  << "0 projects found" << true;
    }
    void tabletSearchCountsWhatMatches() {
        QFETCH(QString, query);
        QFETCH(QString, filter);
        QFETCH(QString, count);
        QFETCH(bool, noMatchText);
        PageFixture fixture;
        MobileSiteAppPage *page = fixture.open(QSize(1024, 768), std::nullopt);
        if (!filter.isEmpty()) {
            QVERIFY(fixture.click(filter));
        }
        page->searchField()->setText(query);
        runQueuedWork();
        QCOMPARE(page->countLine(), count);
        bool saysNoMatch = false;
        for (QLabel *label : page->findChildren<QLabel *>()) {
            // The label is looked for by its text, and one that exists but is hidden must not
            // count as shown, hence the visibility test.
            saysNoMatch |= label->isVisibleTo(page) && label->text() == QLatin1String("No matching projects");
        }
        QCOMPARE(saysNoMatch, noMatchText);
        const QAction *clear = page->searchField()->findChild<QAction *>(QStringLiteral("clearProjectSearch"));
        QVERIFY(clear);
        // In these rows the clear action shows exactly when the query holds more than spaces.
        QCOMPARE(clear->isVisible(), !query.trimmed().isEmpty());
    }

    void anOnHoldProjectIsListedOnlyWhileSelected() {
        PageFixture fixture;
        MobileSiteAppPage *page = fixture.open(QSize(1024, 768), std::nullopt);
        QVERIFY(!fixture.find(QStringLiteral("tablet-project-row-p4")));
        page->selectProject(QStringLiteral("p4"));
        page->setProjectListOpen(true);
        QVERIFY(fixture.find(QStringLiteral("tablet-project-row-p4")));
        // The three listed projects plus the selected p4, which the count takes in as well.
        QCOMPARE(page->countLine(), QStringLiteral("4 projects"));
    }

    void theWayBackToTheHubShowsOnlyAwayFromIt() {
        PageFixture fixture;
        MobileSiteAppPage *page = fixture.open(QSize(1024, 768), QStringLiteral("p1"));
        QVERIFY(fixture.find(QStringLiteral("tablet-project-selector")));
        QVERIFY(!fixture.find(QStringLiteral("tablet-return-hub")));
        page->openScreen(site::SiteScreen::reports);
        QVERIFY(fixture.click(QStringLiteral("tablet-return-hub")));
        QCOMPARE(page->currentScreen(), site::SiteScreen::projectHub);
        QVERIFY(!fixture.find(QStringLiteral("tablet-return-hub")));
    }

    void theSimpleNavigationOpensEachScreen() {
        PageFixture fixture;
        MobileSiteAppPage *page = fixture.open(QSize(844, 390), QStringLiteral("p1"));
        // The wording in the control's name and the enum differ: "Change Control" opens
        // variations, and "Project overview" below opens projectHub.
        QVERIFY(fixture.click(QStringLiteral("simple-screen-Change Control")));
        QCOMPARE(page->currentScreen(), site::SiteScreen::variations);
        QVERIFY(fixture.find(QStringLiteral("siteScreenStandIn")));
        QVERIFY(fixture.click(QStringLiteral("simple-screen-Project overview")));
        QCOMPARE(page->currentScreen(), site::SiteScreen::projectHub);
    }

    void theLayoutFollowsTheWindow_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("twoPanes");
        QTest::addColumn<bool>("wide");
        QTest::addColumn<int>("navigationWidth");
        // Two panes need a width of 720; wide also needs the shorter side to be at least 600. So
        // 720 by 599 has two panes without being wide, and 719 by 900 has neither.
        QTest::newRow("720 wide") << QSize(720, 900) << true << true << 300;
        // The navigation width is 300 here although the pane is hidden, so that value does not
        // tell whether the pane is shown.
        QTest::newRow("719 wide") << QSize(719, 900) << false << false << 300;
        QTest::newRow("720 by 599") << QSize(720, 599) << true << false << 300;
        QTest::newRow("720 by 600") << QSize(720, 600) << true << true << 300;
        QTest::newRow("1024 by 768") << QSize(1024, 768) << true << true << 360;
    }
    void theLayoutFollowsTheWindow() {
        QFETCH(QSize, size);
        QFETCH(bool, twoPanes);
        QFETCH(bool, wide);
        QFETCH(int, navigationWidth);
        PageFixture fixture;
        MobileSiteAppPage *page = fixture.open(size, std::nullopt);
        QCOMPARE(page->panes()->twoPanes(), twoPanes);
        QCOMPARE(page->panes()->navigation()->isVisibleTo(page), twoPanes);
        // The content pane does not answer by its own width: at 720 by 900 the navigation takes
        // 300, which leaves at most 420 for the content, and it still counts as wide.
        QCOMPARE(MobileTwoPaneLayout::isWideOf(page->panes()->content()), wide);
        QCOMPARE(page->panes()->navigationWidth(), navigationWidth);
        // Outside the content pane the window alone decides.
        QCOMPARE(MobileTwoPaneLayout::isWideOf(page),
                 size.width() >= 720 && std::min(size.width(), size.height()) >= 600);
    }

    void theNavigationKeepsItsStateAcrossNarrowAndWide() {
        PageFixture fixture;
        MobileSiteAppPage *page = fixture.open(QSize(1024, 768), std::nullopt);
        QVERIFY(fixture.click(QStringLiteral("tablet-filter-planned")));
        // The planned filter keeps p2 alone of the sample projects and "dep" fits its name, Depot,
        // which gives the one project counted at the end.
        page->searchField()->setText(QStringLiteral("dep"));
        // A width of 600 is below the 720 that two panes need, so the navigation goes out of view;
        // the filter and the query must survive that.
        fixture.resize(QSize(600, 768));
        QVERIFY(!page->panes()->navigation()->isVisibleTo(page));
        fixture.resize(QSize(1024, 768));
        QVERIFY(page->panes()->navigation()->isVisibleTo(page));
        QCOMPARE(page->searchField()->text(), QStringLiteral("dep"));
        QCOMPARE(page->projectFilter(), site::SiteProjectFilter::planned);
        QCOMPARE(page->countLine(), QStringLiteral("1 project found"));
    }

    void statusViews_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("answer"); // 0 loading, 1 failed, 2 empty
        QTest::addColumn<int>("view");
        QTest::newRow("loading") << QSize(390, 844) << 0 << int(MobileSiteAppPage::View::loading);
        QTest::newRow("failed") << QSize(390, 844) << 1 << int(MobileSiteAppPage::View::error);
        QTest::newRow("loading on a desktop") << QSize(1280, 800) << 0 << int(MobileSiteAppPage::View::loading);
        QTest::newRow("failed on a desktop") << QSize(900, 640) << 1 << int(MobileSiteAppPage::View::error);
        QTest::newRow("empty on a phone") << QSize(390, 844) << 2 << int(MobileSiteAppPage::View::empty);
        QTest::newRow("empty on a tablet") << QSize(1024, 768) << 2 << int(MobileSiteAppPage::View::empty);
    }
    void statusViews() {
        QFETCH(QSize, size);
        QFETCH(int, answer);
        QFETCH(int, view);
        PageFixture fixture;
        // The answer column indexes this array, so its order must stay that of the numbers in the
        // data.
        const std::array<state::AsyncValue<QList<Project>>, 3> answers{
            state::AsyncValue<QList<Project>>::loading(),
            state::AsyncValue<QList<Project>>::error(std::make_exception_ptr(std::runtime_error("offline"))),
            state::AsyncValue<QList<Project>>::data({})};
        // The answer is set before the page is opened, so the first view is already the status
        // under test and not the default projects.
        fixture.answer(answers.at(answer));
        MobileSiteAppPage *page = fixture.open(size, std::nullopt);
        QCOMPARE(int(page->view()), view);
        // Nothing to navigate: no navigation pane on any size, so the bar holds the way out.
        QVERIFY(!page->panes() || !page->panes()->isVisibleTo(page));
        QVERIFY(page->topBarShown());
        QVERIFY(fixture.find(QStringLiteral("mobile-sign-out")));
        if (answer == 2) {
            QCOMPARE(fixture.emptyTitle(), QStringLiteral("No projects yet"));
        }
        if (answer == 1) {
            QCOMPARE(fixture.emptyTitle(), QStringLiteral("Connection interrupted"));
            QVERIFY(fixture.find(QStringLiteral("mobileRetry")));
        }
        // The list arriving brings the projects without leaving the page.
        fixture.answer(state::AsyncValue<QList<Project>>::data({pageProject("p1", "Clinic")}));
        QCOMPARE(page->view(), MobileSiteAppPage::View::projects);
    }

    void theOfflineBannerWaitsForStartUp() {
        PageFixture fixture;
        fixture.queue->writes << queuedWrite("r1", "p1");
        // The write stays queued through the first pass, so at 2 s there is still something for
        // the banner to report.
        fixture.queue->sends = false;
        MobileSiteAppPage *page = fixture.open(QSize(390, 844), QStringLiteral("p1"));
        QVERIFY(!fixture.find(QStringLiteral("mobileOfflineSyncBanner")));
        // This has to come after open(), which is where fixture.clock gets its state. Moving to
        // 2000 reaches the start-up pass.
        advanceFlushClock(fixture.clock, 2000);
        runQueuedWork();
        QVERIFY(page->startupDone());
        QCOMPARE(fixture.queue->flushTimes, QList<qint64>{2000});
        QVERIFY(fixture.find(QStringLiteral("mobileOfflineSyncBanner")));
    }
};

} // namespace

// The test class is declared in this .cpp with Q_OBJECT, so the code moc generates for it has to
// be included below, after the class.
PELLORIN_TEST_MAIN(SitePageTest)
#include "test_site_page.moc"
