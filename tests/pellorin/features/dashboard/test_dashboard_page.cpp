// The dashboard page over a stand-in for its sources: the page states, the header for the member,
// the breakdown named by the address, the first-administrator prompt, opening an inbox alert,
// retries, log-out and the support view's refused writes.

#include "dashboard_fixtures.h"
#include "event_turns.h"
#include "fake_navigation.h"

#include "async/wait_for.h"
#include "backend/errors.h"
#include "core/platform/app_settings.h"
#include "features/dashboard/data/dashboard_page_data.h"
#include "features/dashboard/presentation/dashboard_page.h"
#include "features/dashboard/presentation/dashboard_page_views.h"
#include "shared/kit/badges.h"
#include "shared/kit/buttons.h"
#include "shared/kit/transient_message.h"
#include "state/container.h"

#include "composed_app.h"
#include "state/provider_scope.h"

#include "test_registry.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>
#include <QToolButton>
#include <utility>

using namespace pellorin;
using namespace pellorin::dashboard;
using namespace pellorin::dashboard_testing;
using async::waitForTask;

namespace {

// The page's sources as a test sets them; every call the page makes is logged.
class PageTestData : public DashboardPageData {
public:
    // What snapshot() returns. Assigning it directly changes the data without telling the page,
    // which suits a value set before a new page is opened; use set() for a page that is already
    // showing.
    DashboardPageSnapshot value;
    QStringList calls;
    // Read when signOut() runs, so a test may set it after the page exists.
    bool signOutFails = false;

    DashboardPageSnapshot snapshot() const override { return value; }
    void retryAll() override { calls << "retry all"; }
    void retrySupplementary() override { calls << "retry supplementary"; }
    void exitSupportView() override { calls << "exit support"; }
    // The call is logged before it can fail, so calls also records refused sign-outs. Because this
    // is a coroutine, the error is kept in the task and reaches whoever awaits it.
    QCoro::Task<> signOut() override {
        calls << "sign out";
        if (signOutFails) {
            throw AppError(QStringLiteral("The session could not be closed."));
        }
        co_return;
    }
    // The value is stored before changed() is emitted, since a listener that calls snapshot() on
    // the signal would otherwise get the old one.
    void set(const DashboardPageSnapshot &snapshot) {
        value = snapshot;
        Q_EMIT changed();
    }
};

// The workspace and user ids match those in loadedSnapshot, and the stored-settings keys checked
// further down are built from the same two ids.
WorkspaceMember pageTestMember(CompanyRole role) {
    WorkspaceMember member;
    member.id = QStringLiteral("m-1");
    member.workspaceId = QStringLiteral("w-1");
    member.userId = QStringLiteral("u-1");
    member.companyRole = role;
    return member;
}

Project pageTestProject(const QString &id) {
    Project project;
    project.id = id;
    project.projectName = QStringLiteral("Project ") + id;
    return project;
}

DashboardPageSnapshot loadedSnapshot(CompanyRole role = CompanyRole::manager, QList<Project> projects = {}) {
    DashboardPageSnapshot s;
    s.workspace = state::AsyncValue<std::optional<Workspace>>::data(Workspace{"w-1", "Quay Build", {}, {}});
    s.member = state::AsyncValue<std::optional<WorkspaceMember>>::data(pageTestMember(role));
    s.userId = QStringLiteral("u-1");
    s.projects =
        state::AsyncValue<QList<Project>>::data(projects.isEmpty() ? QList<Project>{pageTestProject("p-1")} : projects);
    s.commercial = state::AsyncValue<CommercialPortfolioSummary>::loading();
    s.feature = state::AsyncValue<DashboardFeatureSummary>::loading();
    return s;
}

// An error with no earlier value behind it. That differs from reloading(), which the refresh case
// uses to keep the value already loaded.
template<typename T>
state::AsyncValue<T> failed() {
    return state::AsyncValue<T>::error(std::make_exception_ptr(AppError(QStringLiteral("offline"))));
}

// Puts a page over PageTestData in its own container, with fake navigation and a temporary
// settings directory. Navigation and the app platform are set for the whole process, so when two
// fixtures are alive the later one's are in force; finish the checks on the first before making
// the second.
struct PageFixture {
    // Declared first and so destroyed last, after the destructor has pointed the platform away
    // from it. QTemporaryDir then removes the directory.
    QTemporaryDir dir;
    testing::FakeNavigation navigation;
    std::shared_ptr<PageTestData> data = std::make_shared<PageTestData>();
    QStringList opened; // breakdowns and prompts the page opened
    // The prompt reads this when it is shown, so a test can set the answer after the fixture has
    // been built.
    bool promptAnswer = false;
    // The page's ties, bound in the container each page is placed in.
    DashboardPagePorts ports;
    std::unique_ptr<state::ProviderContainer> container;
    std::unique_ptr<DashboardPage> page;

    // The order matters: the platform, navigation, ports and data are in place before open() makes
    // the page, which reads them from then on. The port functions hold this, so a fixture must not
    // be moved.
    explicit PageFixture(const QString &breakdown = {}) {
        pellorin::detail::resetAppPlatform(dir.path());
        waitForTask(initialiseAppPlatform());
        navigation.at = QStringLiteral("/dashboard");
        AppNavigation::setCurrent(&navigation);
        // Logs the breakdown's enum value as a number, so expected entries are built from the same
        // enum, as in "feature " plus the number for snags.
        ports.showFeatureBreakdown = [this](QWidget *, DashboardFeatureSummary, DashboardFeatureBreakdown kind) {
            opened << QStringLiteral("feature ") + QString::number(int(kind));
        };
        ports.showFinancialBreakdown = [this](QWidget *, QList<CommercialStatementSummary> summaries) {
            opened << QStringLiteral("commercial ") + QString::number(summaries.size());
        };
        ports.setupPrompt = [this](QWidget *) -> QCoro::Task<bool> {
            opened << QStringLiteral("setup prompt");
            co_return std::as_const(promptAnswer);
        };
        data->value = loadedSnapshot();
        open(breakdown);
    }
    // A new page over the data, in a new composed container that binds `ports`.
    void open(const QString &breakdown = {}) {
        // The page goes first because it is attached to the container that the next line replaces.
        page.reset();
        container = testing::composedContainer();
        bindPort(*container, dashboardPagePort, ports);
        page = std::make_unique<DashboardPage>(breakdown, data);
        // Attached before the page is shown, so its providers and ports can be reached by the time
        // it appears.
        state::attachProviderContainer(page.get(), container.get());
        page->resize(1280, 800);
        page->show();
    }
    // The page goes before the container it reads from. Navigation is then cleared because it
    // points at a member of this fixture that is about to be destroyed.
    ~PageFixture() {
        page.reset();
        container.reset();
        AppNavigation::setCurrent(nullptr);
        pellorin::detail::resetAppPlatform({});
    }
};

// Counts how often each source the page retries was built; `failing` names those that fail.
struct RetrySources {
    // Declared first, so it outlives the subscriptions in kept, which are destroyed before it.
    state::ProviderContainer container;
    // Build counts by source name. QMap sorts its keys, which is why the expected lists of rebuilt
    // sources are in alphabetical order.
    QMap<QString, int> builds;
    // Looked up at each build, so a test can make a source fail between two reads.
    QSet<QString> failing;
    // Holding a listener on the sources means that an invalidated one is built again when queued
    // work runs, with no read needed.
    std::vector<state::Subscription> kept;

    // A source that counts its reads; one that `follows` the supported workspace reads again when
    // it changes, as the real workspace, projects and summaries do.
    template<typename T>
    state::FutureProvider<T> counted(const QString &name, T value, bool follows = false) {
        // The provider's function holds this, so a RetrySources has to stay where it was created.
        return state::FutureProvider<T>([this, name, value, follows](state::Ref &ref) -> QCoro::Task<T> {
            if (follows) {
                ref.watch(supportWorkspaceIdProvider);
            }
            // Counted before the failure check, so a build that fails is counted too.
            ++builds[name];
            if (failing.contains(name)) {
                throw AppError(name + QStringLiteral(" failed"));
            }
            co_return value;
        });
    }
    // The callback does nothing; the subscription is wanted for keeping the source listened to.
    template<typename P>
    void keep(const P &provider) {
        kept.push_back(container.listen(
            provider, [](const auto &) {}, false));
    }

    // The overrides come before the first listener, so the counted sources are what gets built
    // from the start. After settle() each of the seven has a count of one, the baseline that
    // rebuilt() relies on.
    RetrySources() {
        // No backend: a sign-out cannot be made.
        container.overrideProvider(accountsBackendProvider,
                                   state::StateProvider<std::shared_ptr<AccountsBackend>>(
                                       [](state::Ref &) { return std::shared_ptr<AccountsBackend>(); }));
        container.overrideProvider(activeWorkspaceProvider,
                                   counted<std::optional<Workspace>>("workspace", std::nullopt, true));
        container.overrideProvider(currentWorkspaceMemberProvider,
                                   counted<std::optional<WorkspaceMember>>("member", std::nullopt));
        container.overrideProvider(projectsProvider, counted<QList<Project>>("projects", {}, true));
        container.overrideProvider(workspacePreconstructionTendersProvider,
                                   counted<QList<PreconstructionTenderSummary>>("tenders", {}));
        container.overrideProvider(workspacePotentialLeadsProvider, counted<QList<PotentialLeadSummary>>("leads", {}));
        container.overrideProvider(commercialPortfolioSummaryProvider,
                                   counted<CommercialPortfolioSummary>("commercial", {}, true));
        container.overrideProvider(dashboardFeatureSummaryProvider,
                                   counted<DashboardFeatureSummary>("feature", {}, true));
        keep(activeWorkspaceProvider);
        keep(currentWorkspaceMemberProvider);
        keep(projectsProvider);
        keep(workspacePreconstructionTendersProvider);
        keep(workspacePotentialLeadsProvider);
        keep(commercialPortfolioSummaryProvider);
        keep(dashboardFeatureSummaryProvider);
        settle();
    }
    void settle() { testing::runQueuedWork(); }
    // The sources built again since the last call, by name.
    QStringList rebuilt() {
        // Rebuilds are queued, so they have to run before the counts mean anything.
        settle();
        QStringList names;
        for (auto it = builds.cbegin(); it != builds.cend(); ++it) {
            // One is the count at rest, so anything above it was built again. A source built
            // several times since the last call is still listed once.
            if (it.value() > 1) {
                names << it.key();
            }
        }
        // Back to one and not to zero: the next rebuild then gives two, which passes the check
        // above.
        for (auto it = builds.begin(); it != builds.end(); ++it) {
            it.value() = 1;
        }
        return names;
    }
};

class TestDashboardPage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { useLondonTime(); }

    // An empty change leaves the loaded snapshot as it is. The last row differs from "projects
    // loading" in that the earlier list is still held, so the page keeps its content on screen.
    void bodyFollowsTheSources_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("shown");
        QTest::newRow("loaded") << ""
                                << "content";
        QTest::newRow("workspace failed") << "workspace failed"
                                          << "error";
        QTest::newRow("member failed") << "member failed"
                                       << "error";
        QTest::newRow("workspace loading") << "workspace loading"
                                           << "loading";
        QTest::newRow("projects loading") << "projects loading"
                                          << "loading";
        QTest::newRow("projects failed without a value") << "projects failed"
                                                         << "error";
        QTest::newRow("a kept value while refreshing") << "projects refreshing"
                                                       << "content";
    }
    void bodyFollowsTheSources() {
        QFETCH(QString, change);
        QFETCH(QString, shown);
        PageFixture f;
        DashboardPageSnapshot s = loadedSnapshot();
        if (change == "workspace failed") {
            s.workspace = failed<std::optional<Workspace>>();
        } else if (change == "member failed") {
            s.member = failed<std::optional<WorkspaceMember>>();
        } else if (change == "workspace loading") {
            s.workspace = state::AsyncValue<std::optional<Workspace>>::loading();
        } else if (change == "projects loading") {
            s.projects = state::AsyncValue<QList<Project>>::loading();
        } else if (change == "projects failed") {
            s.projects = failed<QList<Project>>();
        } else if (change == "projects refreshing") {
            // Takes the loaded list into a refreshing state, whereas loading() would start with no
            // value.
            s.projects = s.projects.reloading();
        }
        f.data->set(s);
        // isHidden() reports whether the panel itself was hidden, whatever the state of its
        // parents. Content is concluded when neither the error panel nor the loading state is
        // shown.
        const QString got = !f.page->errorPanel()->isHidden()     ? "error"
                            : !f.page->loadingState()->isHidden() ? "loading"
                                                                  : "content";
        QCOMPARE(got, shown);
        // Whichever source failed, the panel's one button asks for a full retry, and one click
        // makes exactly one call.
        if (shown == "error") {
            QTest::mouseClick(f.page->errorPanel()->retryButton(), Qt::LeftButton);
            QCOMPARE(f.data->calls, QStringList{"retry all"});
        }
    }

    // The header keeps to one row beside the title: in a small window the page links fold into one
    // menu (listing the same entries) and the notifications entry shows its symbol alone, named by
    // its tooltip; nothing wraps below the title or runs off the right edge.
    void headerKeepsToOneRow_data() {
        // The links are folded at widths of 900 and 1280 and laid out in full at 1600. The inbox
        // rows repeat the narrow and the wide case with a badge around the button, which takes up
        // room of its own.
        QTest::addColumn<QSize>("window");
        QTest::addColumn<bool>("folded");
        QTest::addColumn<bool>("inbox"); // the inbox entry with its count badge, as the app binds it
        QTest::newRow("900x640") << QSize(900, 640) << true << false;
        QTest::newRow("1280x800") << QSize(1280, 800) << true << false;
        QTest::newRow("1600x1000") << QSize(1600, 1000) << false << false;
        QTest::newRow("900x640, inbox") << QSize(900, 640) << true << true;
        QTest::newRow("1600x1000, inbox") << QSize(1600, 1000) << false << true;
    }
    void headerKeepsToOneRow() {
        QFETCH(QSize, window);
        QFETCH(bool, folded);
        QFETCH(bool, inbox);
        PageFixture f;
        if (inbox) {
            // The first page was built without this port, hence the open() below. The entry wraps
            // the button in a badge and a layout, so the button is a descendant of the entry and
            // not the entry itself, and the function that receives alerts ignores them.
            f.ports.notificationsButton = [](const QString &, auto, auto) {
                auto *entry = new QWidget;
                auto *badge = new HeaderCountBadge(
                    3, outlinedButton(QStringLiteral("Notifications"), QStringLiteral("notifications_none")));
                auto *row = new QHBoxLayout(entry);
                row->setContentsMargins({});
                row->addWidget(badge);
                return DashboardNotificationsEntry{entry, [](QList<DashboardAlertNotification>) {}};
            };
            f.open();
            // As at start-up: the page is laid out before the workspace is known, then made again.
            DashboardPageSnapshot starting = loadedSnapshot(CompanyRole::companyAdmin);
            starting.workspace = state::AsyncValue<std::optional<Workspace>>::loading();
            f.data->set(starting);
            f.page->resize(window);
            QVERIFY(QTest::qWaitForWindowExposed(f.page.get()));
            testing::runQueuedWork();
        }
        f.data->set(loadedSnapshot(CompanyRole::companyAdmin));
        f.page->resize(window);
        QVERIFY(QTest::qWaitForWindowExposed(f.page.get()));
        // Folding may take further turns of the event loop after the resize, so the check is
        // retried until it holds or times out.
        QTRY_COMPARE(f.page->navigationIsCompact(), folded);
        testing::runQueuedWork();
        // Nested layouts can ask their parents for another pass as sizes change. The requests are
        // sent repeatedly so that geometry has settled before it is measured; a round with nothing
        // pending does nothing.
        for (int level = 0; level < 12; ++level) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        }
        auto *title = f.page->findChild<QLabel *>(QStringLiteral("portalTitle"));
        QVERIFY(title);
        // The title and the entries may have different parents, so their places are mapped into
        // the page's coordinates before they are compared.
        const int titleBottom = title->mapTo(f.page.get(), QPoint(0, title->height())).y();
        QList<QWidget *> entries{f.page->addProjectButton(), f.page->settingsButton(), f.page->notificationsEntry()};
        // One of these two stands for the page links: the menu button when they are folded, the
        // portfolio review link when they are not.
        entries << (folded ? static_cast<QWidget *>(f.page->moreLinksButton())
                           : static_cast<QWidget *>(f.page->portfolioReviewButton()));
        QList<QRect> places;
        for (QWidget *entry : entries) {
            QVERIFY2(entry->isVisible(), qPrintable(entry->objectName()));
            const QRect place(entry->mapTo(f.page.get(), QPoint()), entry->size());
            // An entry that starts above the title's bottom edge shares its row; one that wrapped
            // would start at or below it.
            QVERIFY2(place.top() < titleBottom, qPrintable(entry->objectName() + " is below the title's row"));
            QVERIFY2(place.right() <= window.width(), qPrintable(entry->objectName() + " runs off the right edge"));
            // Compared with the entries already placed, so each pair is checked once.
            for (const QRect &other : std::as_const(places)) {
                QVERIFY2(!place.intersects(other), qPrintable(entry->objectName() + " lies over another entry"));
            }
            places << place;
            // Each entry is as wide as what it shows: a folded entry leaves no blank beside it.
            QVERIFY2(entry->width() <= entry->sizeHint().width() + 1, qPrintable(entry->objectName()));
        }
        QCOMPARE(f.page->portfolioReviewButton()->isVisible(), !folded);
        if (folded) {
            // The menu lists the links the member is offered, by their names.
            QMenu *menu = f.page->moreLinksButton()->menu();
            QVERIFY(menu);
            // Sends the menu's signal without opening a popup, so that whatever fills the menu on
            // aboutToShow has run before its actions are read.
            QMetaObject::invokeMethod(menu, "aboutToShow");
            QStringList names;
            for (QAction *action : menu->actions()) {
                // Qt takes a single ampersand in an action's text as a shortcut marker and shows a
                // doubled one as "&", so the text is turned back into what the user sees.
                names << QString(action->text()).replace(QStringLiteral("&&"), QStringLiteral("&")); // as shown
            }
            QCOMPARE(names,
                     QStringList({"Portfolio Review & Actions", "Master Programme", "Team Plan", "Team Access"}));
            // findChild searches descendants and not the entry itself. That finds the button
            // inside the inbox's wrapper; where the entry is the button, the cast below picks it
            // up.
            auto *notifications = f.page->notificationsEntry()->findChild<PellorinButton *>();
            if (!notifications) {
                notifications = qobject_cast<PellorinButton *>(f.page->notificationsEntry());
            }
            QVERIFY(notifications);
            QVERIFY(notifications->text().isEmpty());
            QCOMPARE(notifications->toolTip(), QStringLiteral("Notifications"));
        }
    }

    // While the member is loading the role is unknown, so the entries are shown but cannot be
    // used. Once the plain user role is known they disappear, which shows that the disabled state
    // was temporary and not a sign of access.
    void loadingOffersTheMainEntriesDisabled() {
        PageFixture f;
        DashboardPageSnapshot s = loadedSnapshot(CompanyRole::user);
        s.member = state::AsyncValue<std::optional<WorkspaceMember>>::loading();
        f.data->set(s);
        QVERIFY(!f.page->addProjectButton()->isHidden() && !f.page->addProjectButton()->isEnabled());
        QVERIFY(!f.page->portfolioReviewButton()->isHidden() && !f.page->portfolioReviewButton()->isEnabled());
        // Loaded, a plain member is offered neither.
        f.data->set(loadedSnapshot(CompanyRole::user));
        QVERIFY(f.page->addProjectButton()->isHidden());
        QVERIFY(f.page->portfolioReviewButton()->isHidden());
        QVERIFY(f.page->teamAccessButton()->isHidden());
        QVERIFY(f.page->adminButton()->isHidden());
    }

    void supportViewShowsItsNoticeAndLeaves() {
        PageFixture f;
        DashboardPageSnapshot s = loadedSnapshot(CompanyRole::user);
        // This is a loaded answer saying there is no member, unlike loading(). The support view
        // has to work without a membership, so the entries checked below come from the platform
        // administrator's standing.
        s.member = state::AsyncValue<std::optional<WorkspaceMember>>::data(std::nullopt);
        // A name of spaces counts as missing, and the banner shows "Subscriber company" in its
        // place.
        s.workspace = state::AsyncValue<std::optional<Workspace>>::data(Workspace{"w-1", "  ", {}, {}});
        s.platformAdmin = true;
        s.supportWorkspaceId = QStringLiteral("w-1");
        f.data->set(s);
        QVERIFY(!f.page->supportBanner()->isHidden());
        QCOMPARE(f.page->supportBanner()->companyName(), QStringLiteral("Subscriber company"));
        QVERIFY(!f.page->adminButton()->isHidden());
        QVERIFY(!f.page->addProjectButton()->isHidden());
        QTest::mouseClick(f.page->supportBanner()->exitButton(), Qt::LeftButton);
        QCOMPARE(f.data->calls, QStringList{"exit support"});

        // A write the database refuses in support view reads as read-only.
        waitForTask(f.page->runWrite(QStringLiteral("Project status could not be updated. "), []() -> QCoro::Task<> {
            // 42501 is PostgreSQL's code for insufficient privilege, here with HTTP status 403.
            // The same error is thrown in both cases, so the difference in the messages comes from
            // the snapshot alone.
            throw backend::PostgrestError(QStringLiteral("42501"), QStringLiteral("permission denied"), {}, {}, 403);
            // Not reached, but it makes the lambda a coroutine. Without it the error would be
            // thrown at the call itself and not stored in the task that runWrite awaits.
            co_return;
        }));
        // runWrite turns the failure into a message on the page; if it let the error out,
        // waitForTask would throw and the test would stop before this check.
        QVERIFY(TransientMessage::current(f.page.get()));
        QCOMPARE(TransientMessage::current(f.page.get())->text(), QStringLiteral("Support view is read-only."));

        // At home, the same refusal keeps its lead text.
        f.data->set(loadedSnapshot());
        waitForTask(f.page->runWrite(QStringLiteral("Project status could not be updated. "), []() -> QCoro::Task<> {
            throw backend::PostgrestError(QStringLiteral("42501"), QStringLiteral("permission denied"), {}, {}, 403);
            co_return;
        }));
        // The lead text ends in a space because the error's own message is put straight after it.
        QCOMPARE(TransientMessage::current(f.page.get())->text(),
                 QStringLiteral("Project status could not be updated. permission denied"));
    }

    void breakdownOpensOnceItsSummaryArrives() {
        PageFixture f(QStringLiteral("commercial"));
        // Gives the page a chance to open the breakdown too early, which the next check would
        // catch.
        testing::runQueuedWork();
        QVERIFY(f.opened.isEmpty()); // the summary is still loading
        DashboardPageSnapshot s = loadedSnapshot();
        CommercialPortfolioSummary summary;
        // Two summaries, so the fixture logs "commercial 2" and shows that the loaded list reached
        // the breakdown.
        summary.summaries = {CommercialStatementSummary{}, CommercialStatementSummary{}};
        s.commercial = state::AsyncValue<CommercialPortfolioSummary>::data(summary);
        f.data->set(s);
        QTRY_COMPARE(f.opened, QStringList{"commercial 2"});
        // Setting the same snapshot again signals a change each time, and the breakdown must not
        // open a second time. Queued work is run before the check because a late opening would
        // otherwise go unnoticed.
        f.data->set(s);
        f.data->set(s);
        testing::runQueuedWork();
        QCOMPARE(f.opened, QStringList{"commercial 2"});
    }

    void breakdownNamesAreExact() {
        PageFixture f(QStringLiteral("Programme"));
        DashboardPageSnapshot s = loadedSnapshot();
        // Both summaries are loaded, so nothing but the name can hold the breakdown back:
        // "Programme" with a capital matches none, while "snags" opens with the same snapshot.
        s.feature = state::AsyncValue<DashboardFeatureSummary>::data(DashboardFeatureSummary());
        s.commercial = state::AsyncValue<CommercialPortfolioSummary>::data({});
        f.data->set(s);
        testing::runQueuedWork();
        QVERIFY(f.opened.isEmpty());

        PageFixture snags(QStringLiteral("snags"));
        snags.data->set(s);
        QTRY_COMPARE(snags.opened, QStringList{"feature " + QString::number(int(DashboardFeatureBreakdown::snags))});
    }

    void setupPromptRememberedUnderTheFormerKeyStaysDismissed() {
        PageFixture f;
        // Written before the data is set. The page so far has a project and a plain manager, so it
        // has had no cause to ask or to look for the flag.
        waitForTask(writeAppFlag(QStringLiteral("pellorin.workspace.w-1.setupPromptDismissed")));
        DashboardPageSnapshot empty = loadedSnapshot(CompanyRole::companyAdmin);
        // Assigned here because loadedSnapshot turns an empty list into one project. A company
        // administrator without projects is the case in which the prompt would open.
        empty.projects = state::AsyncValue<QList<Project>>::data({});
        f.data->set(empty);
        testing::runQueuedWork();
        QVERIFY(f.opened.isEmpty());
        // The dismissal is carried over, not just honoured: it is now stored under the key that
        // ends in the workspace id, and the former key is gone.
        QCOMPARE(readAppFlag(QStringLiteral("pellorin.workspace.setupPromptDismissed.v1.w-1")),
                 std::optional<bool>(true));
        QVERIFY(!appSettingKeys().contains(QStringLiteral("pellorin.workspace.w-1.setupPromptDismissed")));
    }

    void setupPromptIsShownOnceAndRemembered() {
        PageFixture f;
        // Accepting the prompt is what leads to "go /settings" in the navigation log below.
        f.promptAnswer = true;
        f.data->set(loadedSnapshot(CompanyRole::companyAdmin));
        testing::runQueuedWork();
        QVERIFY(f.opened.isEmpty()); // projects exist

        DashboardPageSnapshot empty = loadedSnapshot(CompanyRole::companyAdmin);
        empty.projects = state::AsyncValue<QList<Project>>::data({});
        f.data->set(empty);
        QTRY_COMPARE(f.opened, QStringList{"setup prompt"});
        // The flag is stored asynchronously, so it is retried and not read once.
        QTRY_COMPARE(readAppFlag(QStringLiteral("pellorin.workspace.setupPromptDismissed.v1.w-1")),
                     std::optional<bool>(true));
        QVERIFY(f.navigation.log.contains("go /settings"));
        // The same page gets the same data again and must not repeat the prompt; the new page
        // further down relies on the stored flag alone.
        f.data->set(empty);
        testing::runQueuedWork();
        QCOMPARE(f.opened.size(), 1);

        // A new page on the same device finds the flag and asks nothing.
        f.open();
        testing::runQueuedWork();
        QCOMPARE(f.opened.size(), 1);
    }

    void alertsOpenFromNotifications() {
        PageFixture f;
        f.data->set(loadedSnapshot(CompanyRole::manager, {pageTestProject("abc"), pageTestProject("xyz")}));
        // The address keeps its tab while its from value changes from dashboard to notifications.
        // Since it names a project in the snapshot, that Project is handed over as well.
        f.page->openAlert(QStringLiteral("/projects/abc/cvr?tab=2&from=dashboard"));
        // With no query the from value is added, and with no project in the path nothing is handed
        // over.
        f.page->openAlert(QStringLiteral("/projects"));
        QCOMPARE(f.navigation.log,
                 (QStringList{"push /projects/abc/cvr?tab=2&from=notifications with pellorin::Project",
                              "push /projects?from=notifications"}));
        QCOMPARE(f.navigation.handedOver.first().value<Project>().id, QStringLiteral("abc"));
    }

    void inboxAlertsReachTheNotificationsEntryAndOpenOnce_data() {
        QTest::addColumn<bool>("reviewedUnderFormerScope");
        QTest::newRow("nothing reviewed yet") << false;
        QTest::newRow("reviewed while the scope was workspace/user") << true;
    }
    // One accepted client response yields one alert. The first case opens it and expects it to be
    // marked as reviewed; the second starts from a review stored under the former key and expects
    // the alert to be left out and the record moved.
    void inboxAlertsReachTheNotificationsEntryAndOpenOnce() {
        QFETCH(bool, reviewedUnderFormerScope);
        PageFixture f;
        // Every list the page gives the notifications entry, in order, so the last one is what the
        // entry shows now.
        QList<QList<DashboardAlertNotification>> handed;
        std::function<QCoro::Task<>(DashboardAlertNotification)> open;
        f.ports.notificationsButton = [&handed, &open](const QString &, auto openAlert, auto) {
            // Keeps the page's own function for opening an alert, so the test can call it as the
            // inbox would.
            open = std::move(openAlert);
            return DashboardNotificationsEntry{
                new QWidget, [&handed](QList<DashboardAlertNotification> alerts) { handed << alerts; }};
        };
        DashboardPageSnapshot s = loadedSnapshot();
        DashboardFeatureProjectRow row;
        row.project = pageTestProject("p-1");
        // The response is dated one day before the test runs, so it stays recent however late the
        // test is run, while updated_at is a fixed date.
        row.records = {ProjectActionItem::fromJson(
            QJsonObject{{"id", "r-1"},
                        {"project_id", "p-1"},
                        {"title", "Door ironmongery"},
                        {"client_status", "Accepted"},
                        {"client_responded_at", QDateTime::currentDateTimeUtc().addDays(-1).toString(Qt::ISODate)},
                        {"updated_at", "2025-01-01T00:00:00Z"}})};
        s.feature = state::AsyncValue<DashboardFeatureSummary>::data(DashboardFeatureSummary({row}));
        // Assigned without a signal, since the page now showing is about to be replaced by one
        // that has the notifications port.
        f.data->value = s;
        // The two keys differ in how the scope joins workspace and user: "w-1-u-1" now, "w-1/u-1"
        // formerly.
        const QString scopeKey = dashboard::reviewedSubmissionStorageKey(QStringLiteral("w-1-u-1"));
        const QString formerKey = dashboard::reviewedSubmissionStorageKey(QStringLiteral("w-1/u-1"));
        if (reviewedUnderFormerScope) {
            // The alert is worked out with the same function the dashboard offers, so the test
            // gets its key without spelling out how keys are formed.
            const QList<DashboardInboxAlert> alerts =
                dashboard::inboxAlerts(std::nullopt, *s.feature.valuePtr(), s.projects.valueOr({}), {});
            QCOMPARE(alerts.size(), 1);
            // Stored as a JSON list holding that one key, and before open(), so the new page finds
            // it.
            waitForTask(writeAppSetting(formerKey, QStringLiteral("[\"") + alerts.first().notification.key +
                                                       QStringLiteral("\"]")));
            f.open();
            testing::runQueuedWork();
            QVERIFY(!handed.isEmpty() && handed.last().isEmpty());
            // The key must turn up under the present scope and the former setting must be gone, so
            // later starts need no further move.
            QVERIFY(readAppSetting(scopeKey).value_or(QString()).contains(alerts.first().notification.key));
            QCOMPARE(readAppSetting(formerKey), std::nullopt);
            return;
        }
        f.open();
        testing::runQueuedWork();
        QVERIFY(!handed.isEmpty() && handed.last().size() == 1);
        QVERIFY(handed.last().first().title.contains("Door ironmongery"));
        QVERIFY(open);
        // Not awaited on purpose. A QCoro task runs at once up to its first suspension, so the
        // navigation is already logged on the next line. The task is kept in a variable so that
        // its state can be checked later.
        QCoro::Task<> opening = open(handed.last().first());
        QCOMPARE(f.navigation.log.size(), 1);
        QVERIFY(f.navigation.log.first().startsWith("push /projects/p-1/actions"));
        // The alert is withdrawn as soon as it is opened, without waiting for the opened page to
        // close.
        QVERIFY(handed.last().isEmpty()); // reviewed: it is not offered again
        // The opening ends only when the opened page closes, so the inbox waits for the user.
        testing::runQueuedWork();
        QVERIFY(!opening.isReady());
        QCOMPARE(f.navigation.openPages.size(), 1);
        // Calls the stored function that closes the opened page, which is what lets the task
        // finish.
        f.navigation.openPages.first()();
        QVERIFY(opening.isReady());
        // Kept under the workspace and user joined by "-".
        QVERIFY(readAppSetting(scopeKey).has_value());
        QCOMPARE(readAppSetting(formerKey), std::nullopt);
    }

    void supplementaryBannerRetriesData() {
        PageFixture f;
        DashboardPageSnapshot s = loadedSnapshot();
        // Failed totals leave the page's content in place and bring up the banner. Its button asks
        // for the supplementary retry, not the full one that the error panel uses.
        s.commercial = failed<CommercialPortfolioSummary>();
        f.data->set(s);
        auto *banner = f.page->findChild<DashboardSupplementaryDataBanner *>();
        QVERIFY(banner && !banner->isHidden());
        QVERIFY(banner->text().contains(QStringLiteral("but commercial totals could not be refreshed")));
        QTest::mouseClick(banner->retryButton(), Qt::LeftButton);
        QCOMPARE(f.data->calls, QStringList{"retry supplementary"});
    }

    // Three refresh requests give two retries: the dashboard's address counts with or without a
    // query, and the one made on a project page is ignored.
    void requestedRefreshRetriesOnlyOnTheDashboard() {
        PageFixture f;
        Q_EMIT f.data->manualRefresh();
        f.navigation.at = QStringLiteral("/dashboard?breakdown=site");
        Q_EMIT f.data->manualRefresh();
        f.navigation.at = QStringLiteral("/projects/p-1");
        Q_EMIT f.data->manualRefresh();
        QCOMPARE(f.data->calls, (QStringList{"retry all", "retry all"}));
    }

    void retriesReloadTheListedSources() {
        RetrySources sources;
        QCOMPARE(sources.builds.size(), 7);
        // The result is dropped; the call is there to settle the sources and put the counts back
        // to one.
        sources.rebuilt();
        retryDashboardData(sources.container);
        QCOMPARE(sources.rebuilt(),
                 (QStringList{"commercial", "feature", "leads", "member", "projects", "tenders", "workspace"}));

        // "Retry data" reloads the lookups only where they failed.
        sources.failing = {"workspace"};
        sources.container.invalidate(activeWorkspaceProvider);
        sources.rebuilt();
        QVERIFY(sources.container.read(activeWorkspaceProvider).hasError());
        // The two summaries are reloaded in any case and the workspace because it failed. Member
        // and projects hold values and are left alone, as are leads and tenders.
        retrySupplementaryDashboardData(sources.container);
        QCOMPARE(sources.rebuilt(), (QStringList{"commercial", "feature", "workspace"}));

        // Entering the support view already rebuilds the sources that follow the workspace id.
        // Those builds are cleared first, so the list after leaving shows what leaving caused.
        state::setState(sources.container, supportWorkspaceIdProvider, std::optional<QString>("w-9"));
        sources.rebuilt();
        exitDashboardSupportView(sources.container);
        QCOMPARE(sources.container.read(supportWorkspaceIdProvider), std::optional<QString>());
        // The four sources that follow the supported workspace; member, leads and tenders do not
        // watch it and are not built again.
        QCOMPARE(sources.rebuilt(), (QStringList{"commercial", "feature", "projects", "workspace"}));

        // Signing out drops the sources before it asks the backend; a sign-out that cannot be made
        // reaches the caller with them already dropped.
        bool refused = false;
        try {
            waitForTask(signOutFromDashboard(sources.container));
        } catch (const AppError &) {
            refused = true;
        }
        // The overridden accounts backend is null, so the sign-out ends in an AppError, and it
        // must come through to the caller.
        QVERIFY(refused);
        QCOMPARE(sources.rebuilt(),
                 (QStringList{"commercial", "feature", "leads", "member", "projects", "tenders", "workspace"}));
    }

    // The two logs are separate and do not show the order by themselves. The second fixture does:
    // when signing out fails, no navigation is logged, so leaving for the login page has to wait
    // for a successful sign-out.
    void logOutSignsOutBeforeLeaving() {
        PageFixture f;
        waitForTask(f.page->logOut());
        QCOMPARE(f.data->calls, QStringList{"sign out"});
        QCOMPARE(f.navigation.log, QStringList{"go /login"});

        PageFixture failing;
        failing.data->signOutFails = true;
        // logOut() deals with the failure itself and shows it on the page; an error passed on
        // would be thrown here.
        waitForTask(failing.page->logOut());
        QVERIFY(failing.navigation.log.isEmpty());
        QVERIFY(TransientMessage::current(failing.page.get()));
        // The ending is compared, which leaves room for a lead text before the error's own
        // message.
        QVERIFY(TransientMessage::current(failing.page.get())->text().endsWith("The session could not be closed."));
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestDashboardPage)
#include "test_dashboard_page.moc"
