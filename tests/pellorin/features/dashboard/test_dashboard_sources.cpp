// The dashboard's sources over controllable live sources and a real settings store: what passes
// through, when a copy stands in, what is written, and what a sign-out removes.

#include "condition_wait.h"
#include "dashboard_fixtures.h"
#include "event_turns.h"
#include "fake_accounts_backend.h"

#include "async/timeout.h"
#include "async/wait_for.h"
#include "core/platform/app_settings.h"
#include "features/action_log/data/action_log_providers.h"
#include "features/dashboard/data/dashboard_page_data.h"
#include "features/dashboard/data/dashboard_sources.h"
#include "model/members/data/permissions_providers.h"
#include "features/dashboard/domain/dashboard_copies.h"
#include "features/site/domain/site_projects.h"
#include "core/session/roles.h"
#include "state/container.h"

#include "test_registry.h"

#include <QJsonDocument>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThreadPool>

#include <chrono>

using namespace pellorin;
using namespace pellorin::dashboard;
using namespace pellorin::dashboard_testing;
using async::waitForTask;

namespace {

// Runs the dashboard's source providers in a real container whose upstream providers are
// overridden, so each test decides whether a live read answers, fails or stays loading. An
// override reads its mode and value from the fixture when its provider builds, so a test sets them
// before the first read or invalidates the provider afterwards. Stored copies come from a direct
// write to the settings store, or from an earlier fixture on the same folder whose writes were
// flushed before it went out of scope. The settings platform is shared by the process and each
// fixture resets it, so a test lets one fixture end before it makes the next.
enum class SourceMode { value, fails, loading };

// Both arguments are taken by value, so a suspended read keeps the mode and value it started with;
// changing the fixture later affects only the next build. A failure is thrown inside the
// coroutine, so it reaches whoever awaits the task, not the line that calls this function.
template<typename T>
QCoro::Task<T> liveSourceAnswer(SourceMode mode, T value) {
    if (mode == SourceMode::fails) {
        throw AppError(QStringLiteral("The live read failed."));
    }
    if (mode == SourceMode::loading) {
        // An hour is far beyond what a test waits, so the read stays pending for as long as the
        // test looks at it.
        co_await async::delay(std::chrono::hours(1));
    }
    co_return value;
}

// Projects differ only in their id, the name built from it, and whether `archivedAt` is set. That
// last field is what separates p-2, which a live list shows, from p-1, which a stored copy shows
// as well.
Project sourceProject(const QString &id, bool archived = false) {
    Project project;
    project.id = id;
    project.workspaceId = QStringLiteral("w-1");
    project.projectName = QStringLiteral("Project ") + id;
    if (archived) {
        project.archivedAt = QDateTime(QDate(2026, 5, 1), QTime(9, 0), Qt::UTC);
    }
    return project;
}

// The ids match the rest of the fixture: u-1 is the signed-in user and m-1 is the member named by
// the assignment row in the account manager test. Only the workspace varies, which lets a test
// answer with a member of the wrong one.
WorkspaceMember sourceMember(const QString &workspaceId) {
    WorkspaceMember member;
    member.id = QStringLiteral("m-1");
    member.workspaceId = workspaceId;
    member.userId = QStringLiteral("u-1");
    member.storedDisplayName = QStringLiteral("Ann Admin");
    return member;
}

// One container over the settings store in `folder`; fixtures made one after another on the same
// folder see the copies the earlier ones wrote, as a restarted app would.
struct SourcesFixture {
    state::ProviderContainer container;
    std::shared_ptr<testing::FakeAccountsBackend> backend = std::make_shared<testing::FakeAccountsBackend>();
    // The clock stands still at this moment, noon on 10 June 2026, so a copy's age is exactly what
    // a test stamps on it.
    QDateTime now = londonTime(2026, 6, 10);
    SourceMode projectsMode = SourceMode::value;
    QList<Project> projects{sourceProject("p-1"), sourceProject("p-2", true)};
    SourceMode workspaceMode = SourceMode::value;
    SourceMode memberMode = SourceMode::value;
    WorkspaceMember member = sourceMember(QStringLiteral("w-1"));
    SourceMode tendersMode = SourceMode::value;
    QList<PreconstructionTenderSummary> tenders;

    // The platform is pointed at the folder and its initialisation waited for first, because tests
    // read and write settings as soon as the fixture exists. The overrides capture `this`, so a
    // fixture has to stay where it was made and must not be copied or moved.
    explicit SourcesFixture(const QString &folder) {
        pellorin::detail::resetAppPlatform(folder);
        waitForTask(initialiseAppPlatform());
        // This is a state provider and not a fixed value, so a test can sign the user out with
        // `setState` halfway through.
        container.overrideProvider(
            signedInUserIdProvider,
            state::StateProvider<std::optional<QString>>([](state::Ref &) { return std::optional<QString>("u-1"); }));
        container.overrideProvider(dashboardClockProvider,
                                   state::Provider<std::function<QDateTime()>>([this](state::Ref &) {
                                       // The inner function looks at `now` each time it is called,
                                       // so a changed `now` is seen without rebuilding the
                                       // provider.
                                       return std::function<QDateTime()>([this] { return now; });
                                   }));
        // The mode and list are read when the provider builds. Changing `projectsMode` after that
        // shows nothing until `projectsProvider` is invalidated.
        container.overrideProvider(projectsProvider, state::FutureProvider<QList<Project>>([this](state::Ref &) {
                                       return liveSourceAnswer(projectsMode, projects);
                                   }));
        container.overrideProvider(
            activeWorkspaceProvider, state::FutureProvider<std::optional<Workspace>>([this](state::Ref &) {
                return liveSourceAnswer(workspaceMode,
                                        std::optional<Workspace>(Workspace{"w-1", "Quay Build", {}, {}}));
            }));
        container.overrideProvider(currentWorkspaceMemberProvider,
                                   state::FutureProvider<std::optional<WorkspaceMember>>([this](state::Ref &) {
                                       return liveSourceAnswer(memberMode, std::optional<WorkspaceMember>(member));
                                   }));
        container.overrideProvider(workspacePreconstructionTendersProvider,
                                   state::FutureProvider<QList<PreconstructionTenderSummary>>(
                                       [this](state::Ref &) { return liveSourceAnswer(tendersMode, tenders); }));
        // The repository itself is the real one and only the backend below it is fake, so a test
        // steers its reads by setting `backend->answer`.
        container.overrideProvider(permissionsRepositoryProvider,
                                   state::Provider<std::shared_ptr<PermissionsRepository>>([this](state::Ref &) {
                                       return std::make_shared<PermissionsRepository>(backend);
                                   }));
    }
    // The reset runs before the members are destroyed. Copies that a later fixture should find
    // have to be flushed with `flushWrites` before this point.
    ~SourcesFixture() { pellorin::detail::resetAppPlatform({}); }

    // The source's state once its live source has settled (a loading one is read at once).
    template<typename P>
    auto settled(const P &provider, bool waitForLive = true) {
        // The subscription is held until the function returns, so the provider is listened to
        // throughout the repeated reads below.
        auto listening = container.listen(provider, [](const auto &) {});
        auto state = container.read(provider);
        // At most 200 turns of about 5 ms each, so roughly a second. A source still loading after
        // that is returned as it is and fails the caller's check instead of hanging the test. With
        // `waitForLive` false the loop is skipped and the first state read is the answer.
        for (int turn = 0; waitForLive && turn < 200 && state.isLoading(); ++turn) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            state = container.read(provider);
        }
        return state;
    }

    // Waits for the write to finish, so a source read on the next line already finds the text.
    void store(const QString &key, const QString &text) { waitForTask(writeAppSetting(key, text)); }
    // Lets the copies started without waiting reach the store, those made on a worker included.
    void flushWrites() {
        // The order matters: the workers finish first, then the work they queued for this thread
        // runs, and the awaited marker write comes last, after the writes those steps started.
        // Draining the queue first would miss a worker that finishes later.
        QThreadPool::globalInstance()->waitForDone();
        testing::runQueuedWork();
        waitForTask(writeAppSetting(QStringLiteral("pellorin.test.flush"), QStringLiteral("1")));
    }
};

// Keeps the order of the list, so comparing the result checks the order of the projects as well as
// which ones are present.
QStringList sourceIds(const QList<Project> &projects) {
    QStringList ids;
    for (const Project &project : projects) {
        ids << project.id;
    }
    return ids;
}

// The id w-copy and the name Copied Build differ from the live w-1 and Quay Build, so a test can
// tell which of the two it was given.
QString stampedWorkspaceCopy(const QDateTime &stamp) {
    const QJsonObject copy{{"cached_at", dashboard::cachedAtText(stamp)},
                           {"workspace", QJsonObject{{"id", "w-copy"}, {"name", "Copied Build"}}}};
    return QString::fromUtf8(QJsonDocument(copy).toJson(QJsonDocument::Compact));
}

class TestDashboardSources : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Named after the running test function, so tests do not find each other's copies. Rows of one
    // data-driven test share that name and have to add something of their own.
    QString folder() const { return m_dir.filePath(QString::fromLatin1(QTest::currentTestFunction())); }

private Q_SLOTS:
    // The stamps compared later are clock texts without an offset, so the time zone has to be
    // settled before any fixture is made.
    void initTestCase() { useLondonTime(); }

    // Covers both forms of being signed out, no id at all and an empty id. The first half checks
    // that no copy is read and the second that none is written.
    void signedOutPassesThroughAndFormsNoKey() {
        {
            SourcesFixture fixture(folder());
            state::setState(fixture.container, signedInUserIdProvider, std::optional<QString>());
            // A readable list under the key an empty id would form: it must not stand in.
            fixture.store(dashboard::projectsKey(QString()), QStringLiteral("[]"));
            // A list can be decoded from the store at this point, so an error here shows that the
            // source did not look for it, not that nothing was there.
            fixture.projectsMode = SourceMode::fails;
            QVERIFY(fixture.settled(dashboardProjectsProvider).hasError());
            fixture.workspaceMode = SourceMode::fails;
            QVERIFY(fixture.settled(dashboardActiveWorkspaceProvider).hasError());
        }
        SourcesFixture writing(folder() + QStringLiteral("-writing"));
        // The empty id is a present value, so a check for a missing optional alone would let it
        // through and form a key from it.
        state::setState(writing.container, signedInUserIdProvider, std::optional<QString>(""));
        QCOMPARE(sourceIds(writing.settled(dashboardProjectsProvider).value()), (QStringList{"p-1", "p-2"}));
        QVERIFY(writing.settled(dashboardActiveWorkspaceProvider).isData());
        writing.flushWrites();
        // Goes through all stored keys by prefix instead of asking for known ones, so a key built
        // from an empty id is caught whatever its form. The marker written by `flushWrites` starts
        // with `pellorin.test.` and does not count.
        for (const auto keys = appSettingKeys(); const QString &key : keys) {
            QVERIFY2(!key.startsWith("pellorin.dashboard."), qPrintable(key));
        }
    }

    void failedListShowsTheCopyWithoutArchivedProjects() {
        {
            SourcesFixture fixture(folder());
            // The live list passes through whole, archived p-2 included; the archived project is
            // missing only from the copy read back below.
            QCOMPARE(sourceIds(fixture.settled(dashboardProjectsProvider).value()), (QStringList{"p-1", "p-2"}));
            fixture.flushWrites();
        }
        {
            SourcesFixture restarted(folder());
            restarted.projectsMode = SourceMode::fails;
            const auto shown = restarted.settled(dashboardProjectsProvider);
            QVERIFY(shown.isData());
            // p-1 alone comes back: p-2 was in the live list of the first fixture but is archived,
            // so the copy does not show it.
            QCOMPARE(sourceIds(shown.value()), QStringList{"p-1"});
        }
        // An unreadable copy is ignored as a whole: the failure shows.
        SourcesFixture unreadable(folder());
        // Overwrites the copy left by the first fixture. The text is valid JSON, so it is the
        // entry with nothing but an id that gets refused, not the parsing.
        unreadable.store(dashboard::projectsKey("u-1"), R"([{"id": "p-9"}])");
        unreadable.projectsMode = SourceMode::fails;
        QVERIFY(unreadable.settled(dashboardProjectsProvider).hasError());
    }

    // While the live list loads, every build of the source hands on the copy it decoded the first
    // time, shared: the dashboard sees the same list and decodes nothing again.
    void aCopyIsDecodedOnceWhileTheListLoads() {
        {
            SourcesFixture fixture(folder());
            QCOMPARE(sourceIds(fixture.settled(dashboardProjectsProvider).value()), (QStringList{"p-1", "p-2"}));
            fixture.flushWrites();
        }
        SourcesFixture restarted(folder());
        restarted.projectsMode = SourceMode::loading;
        // Held for the rest of the test, so the source stays listened to across the invalidations
        // below.
        auto listening = restarted.container.listen(dashboardProjectsProvider, [](const auto &) {});
        // Holding this list keeps its buffer allocated, which the pointer comparison further down
        // relies on.
        const QList<Project> first = restarted.container.read(dashboardProjectsProvider).value();
        QCOMPARE(sourceIds(first), QStringList{"p-1"});
        // Forces a new build while the live read is still loading, so the source has to hand on a
        // copy a second time.
        restarted.container.invalidate(projectsProvider);
        testing::runQueuedWork();
        const QList<Project> again = restarted.container.read(dashboardProjectsProvider).value();
        QCOMPARE(sourceIds(again), QStringList{"p-1"});
        // QList shares its buffer between copies, so equal pointers mean the same decoded list was
        // handed out twice. A second decode would have its own buffer, since `first` still
        // occupies the old one. Comparing ids alone could not tell the two apart.
        QVERIFY(again.constData() == first.constData());
        // Another copy under the key is decoded anew.
        restarted.store(dashboard::projectsKey("u-1"), site::encodeSiteProjectCopy({sourceProject("p-3")}));
        restarted.container.invalidate(projectsProvider);
        testing::runQueuedWork();
        QCOMPARE(sourceIds(restarted.container.read(dashboardProjectsProvider).value()), QStringList{"p-3"});
    }

    void supportViewReadsAndWritesNoProjectCopy() {
        {
            SourcesFixture fixture(folder());
            // Set before the first read, so the source is never built without the support
            // workspace. The live list still passes through, archived project included.
            state::setState(fixture.container, supportWorkspaceIdProvider, std::optional<QString>("w-customer"));
            QCOMPARE(sourceIds(fixture.settled(dashboardProjectsProvider).value()), (QStringList{"p-1", "p-2"}));
            fixture.flushWrites();
            QCOMPARE(readAppSetting(dashboard::projectsKey("u-1")), std::nullopt);
        }
        SourcesFixture fixture(folder());
        state::setState(fixture.container, supportWorkspaceIdProvider, std::optional<QString>("w-customer"));
        // A readable list is put in place, so the error below shows that the copy was left alone
        // during a support view.
        fixture.store(dashboard::projectsKey("u-1"), QStringLiteral("[]"));
        fixture.projectsMode = SourceMode::fails;
        QVERIFY(fixture.settled(dashboardProjectsProvider).hasError());
        fixture.memberMode = SourceMode::loading;
        // This copy is stamped with the current time and belongs to the workspace asked for, so
        // neither age nor key can be the reason it is passed over. Outside a support view such a
        // copy stands in while the lookup loads, as
        // `memberOfAnotherWorkspacePassesThroughUnwritten` shows.
        fixture.store(dashboard::memberKey("w-1", "u-1"),
                      QStringLiteral(R"({"cached_at": "%1", "member": %2})")
                          .arg(dashboard::cachedAtText(fixture.now),
                               QString::fromUtf8(QJsonDocument(dashboard::memberJson(fixture.member)).toJson())));
        QVERIFY(fixture.settled(dashboardCurrentMemberProvider("w-1"), false).isLoading());
    }

    // The first two rows sit one second either side of 900 seconds, the 15-minute limit; the exact
    // limit is not pinned down. A negative age gives a stamp ahead of the clock, which counts as
    // fresh.
    void workspaceCopyFreshness_data() {
        QTest::addColumn<int>("ageSeconds");
        QTest::addColumn<bool>("shown");
        QTest::newRow("14 min 59 s") << 899 << true;
        QTest::newRow("15 min 1 s") << 901 << false;
        QTest::newRow("stamped in the future") << -600 << true;
    }
    void workspaceCopyFreshness() {
        QFETCH(int, ageSeconds);
        QFETCH(bool, shown);
        // The age is part of the folder name because all rows run under the same test function and
        // would otherwise share a store.
        SourcesFixture fixture(folder() + QString::number(ageSeconds));
        fixture.workspaceMode = SourceMode::loading;
        // With the clock at 12:00:00, an age of 899 stamps the copy 11:45:01, 901 stamps it
        // 11:44:59, and -600 stamps it 12:10:00.
        fixture.store(dashboard::workspaceKey("u-1"), stampedWorkspaceCopy(fixture.now.addSecs(-ageSeconds)));
        const auto state = fixture.settled(dashboardActiveWorkspaceProvider, false);
        QCOMPARE(state.isData(), shown);
        // A copy that is too old leaves the source loading; it does not turn into an error or an
        // empty answer.
        QCOMPARE(state.isLoading(), !shown);
        if (shown) {
            QCOMPARE(state.value()->id, QStringLiteral("w-copy"));
        }
    }

    // The workspace lookup differs from the project list here: a copy may bridge the time it
    // loads, but a failure is shown even when a copy exists.
    void failedLookupNeverTakesItsCopy() {
        {
            SourcesFixture fixture(folder());
            fixture.workspaceMode = SourceMode::fails;
            // Stamped with the current time, so the copy is as fresh as it can be and its age
            // cannot explain the error.
            fixture.store(dashboard::workspaceKey("u-1"), stampedWorkspaceCopy(fixture.now));
            QVERIFY(fixture.settled(dashboardActiveWorkspaceProvider).hasError());
        }
        // Works on the same folder, where the copy named Copied Build is still stored. Finding
        // Quay Build afterwards shows that a successful lookup replaces it.
        SourcesFixture fixture(folder());
        QCOMPARE(fixture.settled(dashboardActiveWorkspaceProvider).value()->id, QStringLiteral("w-1"));
        fixture.flushWrites();
        const QJsonObject written =
            QJsonDocument::fromJson(readAppSetting(dashboard::workspaceKey("u-1"))->toUtf8()).object();
        QCOMPARE(written.value("workspace").toObject().value("name").toString(), QStringLiteral("Quay Build"));
        // The stamp is the fixture's fixed noon, so it was taken from `dashboardClockProvider` and
        // not from the system clock.
        QCOMPARE(written.value("cached_at").toString(), QStringLiteral("2026-06-10T12:00:00.000"));
    }

    void memberOfAnotherWorkspacePassesThroughUnwritten() {
        {
            SourcesFixture fixture(folder());
            // The lookup is asked about w-1 but answers with a member of w-2, as can happen around
            // a change of workspace.
            fixture.member = sourceMember("w-2");
            const auto state = fixture.settled(dashboardCurrentMemberProvider("w-1"));
            QVERIFY(state.isData());
            QCOMPARE(state.value()->workspaceId, QStringLiteral("w-2"));
            fixture.flushWrites();
            QCOMPARE(readAppSetting(dashboard::memberKey("w-1", "u-1")), std::nullopt);
        }
        {
            // The counterpart with a matching member. Without it, the missing key above could also
            // mean that member copies are not written at all.
            SourcesFixture fixture(folder());
            QVERIFY(fixture.settled(dashboardCurrentMemberProvider("w-1")).isData());
            fixture.flushWrites();
            QVERIFY(readAppSetting(dashboard::memberKey("w-1", "u-1")));
        }
        // While the next lookup loads, the fresh copy stands in.
        SourcesFixture restarted(folder());
        restarted.memberMode = SourceMode::loading;
        const auto copied = restarted.settled(dashboardCurrentMemberProvider("w-1"), false);
        QVERIFY(copied.isData());
        QCOMPARE(copied.value()->displayName(), QStringLiteral("Ann Admin"));
        // The stored copy belongs to w-1. The workspace is part of the key, so the same user's
        // lookup for w-2 finds nothing and goes on loading.
        QVERIFY(restarted.settled(dashboardCurrentMemberProvider("w-2"), false).isLoading());
    }

    // The key of this copy names a workspace but no user, and `signOutRemovesTheUsersCopies`
    // expects it to outlast a sign-out. The margin therefore has to be gone from the stored text
    // itself, not just hidden when it is shown.
    void tenderCopyHoldsNoMargin() {
        {
            SourcesFixture fixture(folder());
            PreconstructionTenderSummary tender;
            tender.id = QStringLiteral("t-1");
            tender.name = QStringLiteral("Quay Works");
            tender.tenderMargin = 14.0;
            fixture.tenders = {tender};
            // The live answer keeps its margin of 14; only the stored copy loses it.
            QCOMPARE(fixture.settled(dashboardPreconstructionTendersProvider("w-1")).value().first().tenderMargin,
                     std::optional<double>(14.0));
            fixture.flushWrites();
            // Checks the raw text, so a margin that was stored and then dropped on reading would
            // still be caught. The field stays in the copy with the value null.
            QVERIFY(readAppSetting(dashboard::tendersKey("w-1"))->contains("\"tender_margin\":null"));
        }
        {
            SourcesFixture restarted(folder());
            restarted.tendersMode = SourceMode::fails;
            const auto copied = restarted.settled(dashboardPreconstructionTendersProvider("w-1"));
            QVERIFY(copied.isData());
            QCOMPARE(copied.value().first().name, QStringLiteral("Quay Works"));
            QCOMPARE(copied.value().first().tenderMargin, std::nullopt);
        }
        SourcesFixture unreadable(folder());
        // Valid JSON again, but the entry has no name and gives its value as text. The copy is
        // refused and the live failure shows.
        unreadable.store(dashboard::tendersKey("w-1"), R"([{"id": "t-1", "value": "12"}])");
        unreadable.tendersMode = SourceMode::fails;
        QVERIFY(unreadable.settled(dashboardPreconstructionTendersProvider("w-1")).hasError());
    }

    // The names come from two places: assignments and members read through the backend, and
    // tentative allocations kept in the settings store. The test follows the merged map first with
    // both available, then with the backend failing.
    void accountManagersWithTentativeAllocations() {
        SourcesFixture fixture(folder());
        const QJsonObject managerRow{
            {"id", "a-1"},
            {"project_id", "p-1"},
            {"workspace_id", "w-1"},
            {"member_id", "m-1"},
            {"assignment_scope", roles::databaseValue(ProjectAssignmentScope::primaryManager)}};
        // Answers by the target of the call, so the order of the reads does not matter. The
        // assignment row ties p-1 to m-1 and the member row gives m-1 the name Ann Admin; other
        // targets get an empty list. The row and member are captured by value, so later changes to
        // the fixture do not reach this answer.
        fixture.backend->answer = [managerRow, member = fixture.member](const testing::BackendCall &call) {
            if (call.target == QLatin1String("project_assignments")) {
                return QJsonValue(QJsonArray{managerRow});
            }
            if (call.target == QLatin1String("workspace_members")) {
                return QJsonValue(QJsonArray{dashboard::memberJson(member)});
            }
            return QJsonValue(QJsonArray());
        };
        // p-2 has no assignment row, so its name can come only from this allocation.
        fixture.store(trialManagerAllocationsKey("w-1"), R"({"p-2": "Tentative Tia"})");
        QCOMPARE(fixture.settled(dashboardAccountManagerNamesProvider("w-1")).value(),
                 (QMap<QString, QString>{{"p-1", "Ann Admin"}, {"p-2", "Tentative Tia"}}));

        // A failing read keeps what could be gathered; the remote source never fails.
        fixture.backend->answer = [](const testing::BackendCall &) -> QJsonValue {
            throw AppError(QStringLiteral("offline"));
        };
        // Now names p-1, which the backend had given to Ann Admin. Seeing Tentative Tom shows that
        // the earlier remote answer is not carried over once the read fails.
        fixture.store(trialManagerAllocationsKey("w-1"), R"({"p-1": "Tentative Tom"})");
        // The remote source is the one invalidated, because it did the reading; the merged source
        // is then expected to follow it.
        fixture.container.invalidate(dashboardAccountManagerNamesRemoteProvider("w-1"));
        auto listening = fixture.container.listen(dashboardAccountManagerNamesProvider("w-1"), [](const auto &) {});
        // Retried while events run, because the failed read settles only after some turns.
        // `valueOr({})` gives an empty map until there is a value, which simply counts as not yet
        // equal.
        QTRY_COMPARE(fixture.container.read(dashboardAccountManagerNamesProvider("w-1")).valueOr({}),
                     (QMap<QString, QString>{{"p-1", "Tentative Tom"}}));
        // Valid JSON of the wrong shape: an array where an object is expected gives an empty map
        // and does not throw.
        fixture.store(trialManagerAllocationsKey("w-1"), R"(["not an object"])");
        QVERIFY(loadTrialManagerAllocations("w-1").isEmpty());
    }

    // What the dashboard keeps loaded for the screens it leads to (the tender and lead registers,
    // the members, the design actions) is asked for only once both summaries have answered, and a
    // reload of a summary does not let it go.
    void screensBehindTheDashboardLoadAfterItsSummaries() {
        SourcesFixture fixture(folder());
        // The role has to allow managing preconstruction. Otherwise the screens might stay
        // unloaded for lack of permission, and the checks for no reads would prove nothing.
        fixture.member.companyRole = CompanyRole::manager;
        SourceMode commercialMode = SourceMode::loading;
        SourceMode featureMode = SourceMode::loading;
        QHash<QString, int> reads;
        state::ProviderContainer &container = fixture.container;
        container.overrideProvider(commercialPortfolioSummaryProvider,
                                   state::FutureProvider<CommercialPortfolioSummary>([&](state::Ref &) {
                                       return liveSourceAnswer(commercialMode, CommercialPortfolioSummary());
                                   }));
        container.overrideProvider(dashboardFeatureSummaryProvider,
                                   state::FutureProvider<DashboardFeatureSummary>([&](state::Ref &) {
                                       return liveSourceAnswer(featureMode, DashboardFeatureSummary());
                                   }));
        container.overrideProvider(workspacePotentialLeadsProvider,
                                   state::FutureProvider<QList<PotentialLeadSummary>>([](state::Ref &) {
                                       return liveSourceAnswer(SourceMode::value, QList<PotentialLeadSummary>());
                                   }));
        // Makes a family builder that counts how often it is built, per name. The unnamed `auto`
        // parameter takes the family's argument, a QString for three of them and a bool for the
        // design actions, and `empty` fixes the type of the answer.
        const auto counted = [&reads](const QString &name, auto empty) {
            return [&reads, name, empty](state::Ref &, auto) {
                ++reads[name];
                return liveSourceAnswer(SourceMode::value, empty);
            };
        };
        container.overrideFamily(preconstructionRegisterTendersProvider,
                                 state::FutureProviderFamily<QList<TenderRegisterRow>, QString>(
                                     counted("tenders", QList<TenderRegisterRow>())));
        container.overrideFamily(
            preconstructionRegisterLeadsProvider,
            state::FutureProviderFamily<QList<ManualLeadRow>, QString>(counted("leads", QList<ManualLeadRow>())));
        container.overrideFamily(workspaceMembersProvider, state::FutureProviderFamily<QList<WorkspaceMember>, QString>(
                                                               counted("members", QList<WorkspaceMember>())));
        container.overrideFamily(action_log::globalDesignActionsProvider,
                                 state::FutureProviderFamily<QList<action_log::DesignActionGroup>, bool>(
                                     counted("design", QList<action_log::DesignActionGroup>())));
        const QStringList all{"design", "leads", "members", "tenders"};
        // Runs a fixed number of turns instead of waiting for a condition, because several of the
        // checks after it are that nothing was asked for.
        const auto settle = [] {
            for (int turn = 0; turn < 20; ++turn) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            }
        };

        auto watching = container.listen(dashboardPageSnapshotProvider, [](const DashboardPageSnapshot &) {});
        settle();
        const DashboardPageSnapshot shown = container.read(dashboardPageSnapshotProvider);
        QCOMPARE(shown.workspaceId(), std::optional<QString>("w-1"));
        // Confirms that the workspace and a member with the needed permission have arrived, so the
        // empty `reads` below can only be due to the summaries still loading.
        QVERIFY(shown.memberValue() && shown.memberValue()->canManagePreconstruction());
        QVERIFY(reads.isEmpty());

        commercialMode = SourceMode::value;
        container.invalidate(commercialPortfolioSummaryProvider);
        settle();
        QVERIFY2(reads.isEmpty(), "one summary is still loading");

        featureMode = SourceMode::fails; // a failed summary has answered too
        container.invalidate(dashboardFeatureSummaryProvider);
        settle();
        // The size shows that all four were asked for, and the loop that none was asked for twice.
        QCOMPARE(reads.size(), all.size());
        for (const QString &name : all) {
            QCOMPARE(reads.value(name), 1);
        }

        // Puts an already answered summary back to loading. The check after settling makes sure
        // the reload is really under way; a screen asked for again would then show a count of 2.
        commercialMode = SourceMode::loading;
        container.invalidate(commercialPortfolioSummaryProvider);
        settle();
        QVERIFY(container.read(commercialPortfolioSummaryProvider).isLoading());
        for (const QString &name : all) {
            QVERIFY2(reads.value(name) == 1, qPrintable(name));
        }
    }

    // A copy made on a worker is stored only when nothing later was asked of its key: an older list
    // that takes longer does not replace a newer one, and a copy removed by a sign-out while it was
    // being made is not written back.
    void copiesMadeOnAWorkerKeepTheLastWord() {
        SourcesFixture fixture(folder());
        const QString key = dashboard::projectsKey("u-1");
        // Both semaphores start at zero, so a worker that acquires one stops until the test
        // releases it. This fixes the order in which the copies finish without relying on timing.
        QSemaphore older;
        QSemaphore removed;
        // Whatever the test's outcome, no worker is left waiting on a semaphore that is gone.
        const auto unblock = qScopeGuard([&older, &removed] {
            older.release();
            removed.release();
            QThreadPool::globalInstance()->waitForDone();
        });
        // Asked for first but held back, so it finishes after the newer copy although it was
        // requested before it.
        dashboard::detail::keepDashboardCopyMadeAside(key, [&older] {
            older.acquire();
            return QStringLiteral("[\"older\"]");
        });
        dashboard::detail::keepDashboardCopyMadeAside(key, [] { return QStringLiteral("[\"newer\"]"); });
        // The older worker is released only once the newer text is in the store, so the older
        // result certainly arrives last and would overwrite it if nothing prevented that.
        QVERIFY(testing::waitFor([&key] { return readAppSetting(key) == QStringLiteral("[\"newer\"]"); },
                                 "the newer copy"));
        older.release();
        fixture.flushWrites();
        QCOMPARE(readAppSetting(key), QStringLiteral("[\"newer\"]"));

        dashboard::detail::keepDashboardCopyMadeAside(key, [&removed] {
            removed.acquire();
            return QStringLiteral("[\"after sign-out\"]");
        });
        // The removal comes after the copy was asked for and before it is finished, so the removal
        // is the later request for this key and has to win.
        dashboard::detail::removeUserCopies("u-1");
        removed.release();
        fixture.flushWrites();
        QCOMPARE(readAppSetting(key), std::nullopt);
    }

    void signOutRemovesTheUsersCopies() {
        SourcesFixture fixture(folder());
        QVERIFY(fixture.settled(dashboardProjectsProvider).isData());
        QVERIFY(fixture.settled(dashboardActiveWorkspaceProvider).isData());
        QVERIFY(fixture.settled(dashboardCurrentMemberProvider("w-1")).isData());
        QVERIFY(fixture.settled(dashboardPreconstructionTendersProvider("w-1")).isData());
        // Copies of another user, one of them for the same workspace. They catch a removal that
        // goes by workspace or by a prefix that is too wide.
        fixture.store(dashboard::projectsKey("u-2"), "[]");
        fixture.store(dashboard::memberKey("w-1", "u-2"), "{}");
        fixture.flushWrites();
        const QStringList mine{dashboard::projectsKey("u-1"), dashboard::workspaceKey("u-1"),
                               dashboard::memberKey("w-1", "u-1")};
        // The copies have to exist first, or finding them gone after the sign-out would prove
        // nothing.
        for (const QString &key : mine) {
            QVERIFY2(readAppSetting(key), qPrintable(key));
        }

        state::setState(fixture.container, signedInUserIdProvider, std::optional<QString>());
        // `settled` let go of its subscriptions when it returned, so the source is read once more
        // here to have it evaluated without a user.
        fixture.container.read(dashboardProjectsProvider);
        fixture.flushWrites();
        for (const QString &key : mine) {
            QVERIFY2(!readAppSetting(key), qPrintable(key));
        }
        // What stays: both copies of u-2, and the tenders of w-1, whose key belongs to the
        // workspace and not to a user.
        QVERIFY(readAppSetting(dashboard::projectsKey("u-2")));
        QVERIFY(readAppSetting(dashboard::memberKey("w-1", "u-2")));
        QVERIFY(readAppSetting(dashboard::tendersKey("w-1")));
    }
};

} // namespace

// The moc include that follows is needed because the Q_OBJECT class is defined in this source file
// and not in a header.
PELLORIN_TEST_GUILESS_MAIN(TestDashboardSources)
#include "test_dashboard_sources.moc"
