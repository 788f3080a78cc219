// The site app's project list: the delivery and tender lists joined, and the signed-in user's stored
// copy that lets a site open without network and keeps the list when a reload fails.

#include "features/site/data/site_project_lists.h"

#include "async/wait_for.h"
#include "core/errors/app_error.h"
#include "core/platform/app_settings.h"
#include "features/site/domain/site_projects.h"

#include "event_turns.h"

#include <QCoroTimer>
#include <QTemporaryDir>
#include <QTimeZone>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::site;
using namespace pellorin::testing;

namespace {

Project listProject(const QString &id, const QString &name) {
    Project project;
    project.id = id;
    project.projectName = name;
    project.status = ProjectStatus::active;
    return project;
}

// A value that is missing and a list that is empty both give no ids, so tests that care about the
// difference also ask for isData, isLoading or hasValue.
QStringList listIds(const state::AsyncValue<QList<Project>> &value) {
    QStringList ids;
    if (const QList<Project> *projects = value.valuePtr()) {
        for (const Project &project : *projects) {
            ids << project.id;
        }
    }
    return ids;
}

// A container whose delivery and tender lists the test answers; each reload of either reads the
// answers anew.
struct ListsFixture {
    // Declared before the container, so it is destroyed after it and the directory outlasts the
    // providers that may use the settings.
    QTemporaryDir dir;
    state::ProviderContainer container;
    QList<Project> delivery{listProject("p1", "One"), listProject("p2", "Two")};
    QList<Project> tender{listProject("t1", "Tender")};
    // This and the next flag are read when the provider runs, not when they are set. A change
    // after a load takes effect at the next reload.
    bool deliveryFails = false;
    bool deliveryHangs = false;
    state::AsyncValue<QList<Project>> last;

    // The settings are redirected before any provider is read, so no stored copy from elsewhere
    // can reach the list.
    ListsFixture() {
        pellorin::detail::resetAppPlatform(dir.path());
        container.overrideProvider(
            projectsProvider,
            state::FutureProvider<QList<Project>>([this](state::Ref &) -> QCoro::Task<QList<Project>> {
                if (deliveryHangs) {
                    // An hour is far longer than a test takes, so the delivery list stays in its
                    // loading state throughout, as it would without network.
                    co_await QCoro::sleepFor(std::chrono::hours(1));
                }
                if (deliveryFails) {
                    throw AppError(QStringLiteral("Loading the projects timed out."));
                }
                co_return QList<Project>(delivery);
            }));
        container.overrideProvider(
            mobileTenderProjectsProvider,
            state::FutureProvider<QList<Project>>(
                [this](state::Ref &) -> QCoro::Task<QList<Project>> { co_return QList<Project>(tender); }));
    }
    ~ListsFixture() { pellorin::detail::resetAppPlatform({}); }

    // No user id means signed out, which is a different case from a user without a stored copy.
    void signIn(const std::optional<QString> &userId) { state::setState(container, signedInUserIdProvider, userId); }
    // Keeps the project list watched while the test reloads or switches user, as an open page
    // would.
    void listen() {
        container.listen(
            mobileProjectsProvider, [this](const state::AsyncValue<QList<Project>> &value) { last = value; }, true);
    }
    // The list once the joined list has settled.
    state::AsyncValue<QList<Project>> settled() {
        try {
            // Waits for the joined list, while the value returned below comes from
            // mobileProjectsProvider, which is the one the tests judge.
            async::waitForTask(container.future(mobileCombinedProjectsProvider));
        } catch (const std::exception &) { }
        // Lets the work that was queued when the list settled run before the value is read.
        runQueuedWork();
        return container.read(mobileProjectsProvider);
    }
    void reload() {
        // Reloads the delivery list alone; the tender answers change only if that provider runs
        // again.
        container.invalidate(projectsProvider);
        runQueuedWork();
    }
    // Reads the setting itself and not a provider, so it shows what would be there at the next
    // start.
    std::optional<QString> storedCopy(const QString &userId) {
        return readAppSetting(site::siteProjectCopyKey(userId));
    }
};

class SiteProjectListsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void signedInJoinsTenderProjectsAndKeepsACopy() {
        ListsFixture fixture;
        // The same project is in both lists under two names. The result has it once, at its
        // delivery position, but with the tender's name: p1, p2, t1 and not four entries.
        Project tenderOfP2 = listProject("p2", "Two as a tender");
        fixture.tender = {listProject("t1", "Tender"), tenderOfP2};
        fixture.signIn(QStringLiteral("u1"));
        const auto list = fixture.settled();
        QCOMPARE(listIds(list), (QStringList{"p1", "p2", "t1"}));
        QCOMPARE(list.value().at(1).projectName, QStringLiteral("Two as a tender"));
        QVERIFY(list.isData());
        // A missing copy is turned into an empty text, so one check covers both a copy that was
        // never written and one that cannot be decoded.
        const std::optional<QList<Project>> copy = site::decodeSiteProjectCopy(fixture.storedCopy("u1").value_or(""));
        QVERIFY(copy);
        QCOMPARE(copy->size(), 3);
    }

    void signedOutListsDeliveryAloneAndTouchesNoCopy() {
        ListsFixture fixture;
        waitForStore();
        // An empty list is stored beforehand as a marker. A write while signed out would replace
        // it with p1 and p2, and using it would empty the list.
        async::waitForTask(writeAppSetting(site::siteProjectCopyKey("u1"), QStringLiteral("[]")));
        fixture.signIn(std::nullopt);
        // The tender project t1 is absent although its provider would answer: tenders are joined
        // for a signed-in user.
        QCOMPARE(listIds(fixture.settled()), (QStringList{"p1", "p2"}));
        QCOMPARE(fixture.storedCopy("u1"), std::optional<QString>(QStringLiteral("[]")));
    }

    void aFailedReloadKeepsTheListAndTheCopy() {
        ListsFixture fixture;
        fixture.signIn(QStringLiteral("u1"));
        // The list must be watched across the failure, since what is tested is that the value
        // already held survives a reload.
        fixture.listen();
        QCOMPARE(listIds(fixture.settled()), (QStringList{"p1", "p2", "t1"}));
        const auto stored = fixture.storedCopy("u1");
        // Set after the first load has succeeded, so there is a list and a copy to keep.
        fixture.deliveryFails = true;
        fixture.reload();
        const auto afterFailure = fixture.settled();
        // The failure is not passed on: the value is plain data and not an error with old data
        // attached.
        QVERIFY(afterFailure.isData());
        QCOMPARE(listIds(afterFailure), (QStringList{"p1", "p2", "t1"}));
        QCOMPARE(fixture.storedCopy("u1"), stored);
    }

    void theCopyFollowsAChangedList() {
        ListsFixture fixture;
        fixture.signIn(QStringLiteral("u1"));
        fixture.listen();
        fixture.settled();
        fixture.delivery.removeFirst();
        fixture.reload();
        QCOMPARE(listIds(fixture.settled()), (QStringList{"p2", "t1"}));
        // Polled, because writing the copy may finish after the list has changed. The size goes
        // from three to two.
        QTRY_COMPARE(
            site::decodeSiteProjectCopy(fixture.storedCopy("u1").value_or("")).value_or(QList<Project>()).size(), 2);
    }

    void anOfflineStartOpensOnTheUsersOwnCopy() {
        ListsFixture fixture;
        waitForStore();
        // The archived project is in the stored copy but must not be listed, so the expected
        // result is c1 alone.
        Project archived = listProject("p9", "Archived");
        archived.archivedAt = QDateTime(QDate(2026, 1, 2), QTime(9, 0), Qt::UTC);
        async::waitForTask(writeAppSetting(site::siteProjectCopyKey("u1"),
                                           site::encodeSiteProjectCopy({listProject("c1", "Copy of u1"), archived})));
        async::waitForTask(writeAppSetting(site::siteProjectCopyKey("u2"),
                                           site::encodeSiteProjectCopy({listProject("c2", "Copy of u2")})));
        // Set before the sign-in so that the lists never answer, which leaves the stored copy as
        // the sole source.
        fixture.deliveryHangs = true;
        fixture.signIn(QStringLiteral("u1"));
        fixture.listen();
        runQueuedWork();
        QCOMPARE(listIds(fixture.container.read(mobileProjectsProvider)), QStringList{"c1"});
        // Changing the user must change the copy as well; c1 belongs to u1 and may not stay on
        // screen for u2.
        fixture.signIn(QStringLiteral("u2"));
        runQueuedWork();
        QCOMPARE(listIds(fixture.container.read(mobileProjectsProvider)), QStringList{"c2"});
        fixture.signIn(QStringLiteral("u3"));
        runQueuedWork();
        const auto nothingStored = fixture.container.read(mobileProjectsProvider);
        // With no copy of their own, u3 sees a list still loading with no value, not the previous
        // user's projects and not an empty list.
        QVERIFY(nothingStored.isLoading());
        QVERIFY(!nothingStored.hasValue());
    }

    void aDamagedCopyIsIgnored() {
        ListsFixture fixture;
        waitForStore();
        async::waitForTask(writeAppSetting(site::siteProjectCopyKey("u1"), QStringLiteral("{not json")));
        // With the delivery list failing too there is nothing to fall back on. The damaged text
        // must end as an error without a value; an empty list would wrongly say that the user has
        // no projects.
        fixture.deliveryFails = true;
        fixture.signIn(QStringLiteral("u1"));
        fixture.listen();
        const auto failed = fixture.settled();
        QVERIFY(failed.hasError());
        QVERIFY(!failed.hasValue());
    }

private:
    // Tests that write a setting themselves call this first, so the store is ready before the
    // write.
    static void waitForStore() { async::waitForTask(initialiseAppPlatform()); }
};

} // namespace

// The providers and settings are tested without widgets, so no GUI application is needed.
PELLORIN_TEST_GUILESS_MAIN(SiteProjectListsTest)
#include "test_site_project_lists.moc"
