// The owner portal's reads over a stand-in backend: whole tables behind a row cap, failures that
// count as empty, the traffic that never fails the summary, and the platform-administrator test.

#include "admin_fakes.h"
#include "fake_accounts_backend.h"

#include "features/admin/data/admin_providers.h"
#include "model/members/domain/account_settings.h"

#include "async/wait_for.h"
#include "core/errors/app_error.h"
#include "state/container.h"

#include "test_registry.h"

#include <QtTest>

using namespace pellorin;
using namespace pellorin::admin;
using namespace pellorin::testing;

namespace {

// Odd indexes go to "w1" and even ones to "w2", so three rows give w2, w1, w2. No row has a
// status, and a member without one counts as active; tablesAreReadWhole relies on that for its
// active total.
QJsonArray memberRows(int count) {
    QJsonArray rows;
    for (int index = 0; index < count; ++index) {
        rows.append(QJsonObject{{"id", QString::number(index)}, {"workspace_id", index % 2 ? "w1" : "w2"}});
    }
    return rows;
}

// The caller keeps its own pointer to the remote, so it can read the log and counters after the
// repository is done. The clock is fixed at 09:00 on 5 December 2026, which makes generatedAt an
// exact value to compare.
std::shared_ptr<AdminDashboardRepository> repositoryOver(std::shared_ptr<FakeAdminRemote> remote,
                                                         std::shared_ptr<FakeAccountsBackend> accounts = nullptr) {
    if (!accounts) {
        accounts = std::make_shared<FakeAccountsBackend>();
        // Answers true to every call, the administrator test included, so tests that are not about
        // access get past it without any setup.
        accounts->answer = [](const BackendCall &) { return QJsonValue(true); };
    }
    return std::make_shared<AdminDashboardRepository>(std::move(remote),
                                                      std::make_shared<WorkspaceRepository>(accounts),
                                                      [] { return QDateTime(QDate(2026, 12, 5), QTime(9, 0)); });
}

} // namespace

// Most tests call the repository directly through repositoryOver, with access already granted. The
// last one goes through a ProviderContainer instead, because it checks how the session, the access
// test and the summary work together. The fake remote is set up before the call and its log read
// afterwards; every task is awaited within its test, so nothing runs on into the next one.
class TestAdminRepository : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // 2,500 member rows behind a server that answers at most 1,000 a request are all counted, read
    // in a stable order page by page.
    void tablesAreReadWhole() {
        auto remote = std::make_shared<FakeAdminRemote>();
        remote->tables.insert("workspace_members", memberRows(2500));
        remote->tables.insert("platform_admins", QJsonArray{QJsonObject{{"user_id", "a"}}});
        const AdminDashboardSummary summary = async::waitForTask(repositoryOver(remote)->loadSummary());
        QCOMPARE(summary.totalMembers, 2500);
        QCOMPARE(summary.activeMembers, 2500);
        QCOMPARE(summary.platformAdmins, 1);
        // The tables are read at the same time, so their log entries can be interleaved. Filtering
        // by table leaves this table's pages in the order they were asked for.
        const QStringList pages = remote->log.filter("read workspace_members");
        // The ranges include both ends, so each page asks for 1,000 rows. The third returns only
        // 500, which marks the end: 1,000 + 1,000 + 500 = 2,500, with no fourth request. The id
        // breaks ties between equal created_at values; without it a row could be repeated or
        // missed at a page boundary.
        QCOMPARE(pages, (QStringList{"read workspace_members 0-999 by created_at,id",
                                     "read workspace_members 1000-1999 by created_at,id",
                                     "read workspace_members 2000-2999 by created_at,id"}));
        // These rows are ordered by user_id where the other tables use id, so the second sort key
        // depends on the table.
        QVERIFY(remote->log.contains("read platform_admins 0-999 by created_at,user_id"));
        QVERIFY(remote->log.contains("read account_deletion_requests 0-999 by requested_at,id"));
    }

    // A table the backend lacks (or refuses) counts as empty, and a failed traffic load gives the
    // empty traffic summary: the page still loads.
    void failuresCountAsEmpty_data() {
        QTest::addColumn<bool>("analyticsThrows");
        QTest::newRow("the traffic call fails") << true;
        QTest::newRow("the traffic answer is no object") << false;
    }
    void failuresCountAsEmpty() {
        QFETCH(bool, analyticsThrows);
        auto remote = std::make_shared<FakeAdminRemote>();
        // One missing table feeds the companies' billing details and the other is a list of its
        // own, so both uses of an empty result are checked below.
        remote->missing = {"subscription_accounts", "account_deletion_requests"};
        remote->tables.insert("workspaces", QJsonArray{QJsonObject{{"id", "w1"}, {"name", "Acme"}}});
        remote->tables.insert("workspace_members", memberRows(3));
        // For the first data row the procedure is left unregistered, and that is what makes the
        // call fail. The second row gets a valid JSON array, which is an answer of the wrong shape
        // and not an error.
        if (!analyticsThrows) {
            remote->procedures.insert("get_website_analytics_summary", [](const QJsonObject &) {
                return QJsonValue(QJsonArray{1, 2});
            });
        }
        const AdminDashboardSummary summary = async::waitForTask(repositoryOver(remote)->loadSummary());
        // A failed read must not be mistaken for a refusal: access stays granted while the missing
        // parts are empty.
        QVERIFY(summary.hasAdminAccess);
        QCOMPARE(summary.totalWorkspaces, 1);
        QCOMPARE(summary.subscribers[0].billingContactName, std::nullopt);
        QCOMPARE(summary.deletionRequests.size(), 0);
        QCOMPARE(summary.websiteAnalytics, WebsiteAnalyticsSummary());
        QCOMPARE(summary.generatedAt, QDateTime(QDate(2026, 12, 5), QTime(9, 0)));
    }

    // The seven reads and the traffic run at once: the summary waits for the slowest, not the sum.
    void readsRunTogether() {
        auto remote = std::make_shared<FakeAdminRemote>();
        // The delay keeps every call open long enough to overlap with the others. Without it each
        // could finish before the next began, and the peak would say nothing about running
        // together.
        remote->delayMs = 60;
        remote->procedures.insert("get_website_analytics_summary", [](const QJsonObject &) {
            return QJsonValue(QJsonObject{{"views_today", 3}});
        });
        const AdminDashboardSummary summary = async::waitForTask(repositoryOver(remote)->loadSummary());
        // Seven tables and one traffic call give a peak of 8; reads made one after another would
        // give 1.
        QCOMPARE(remote->mostAtOnce, 8);
        QCOMPARE(summary.websiteAnalytics.viewsToday, 3);
    }

    // In contrast to the summary, these two reads do not turn a bad answer into an empty one: the
    // error reaches the caller.
    void usageAndStorage() {
        auto remote = std::make_shared<FakeAdminRemote>();
        QJsonObject asked;
        // Captured by reference, which is sound because the task is awaited while the variable is
        // still in scope.
        remote->procedures.insert("admin_subscriber_usage", [&asked](const QJsonObject &params) {
            asked = params;
            // active_days is the text "2" while the other counts are numbers, and the row is
            // expected to be rejected, not converted.
            return QJsonValue(QJsonArray{QJsonObject{{"workspace_id", "w1"},
                                                     {"device_group", "desktop"},
                                                     {"active_days", "2"},
                                                     {"active_members", 1},
                                                     {"member_days", 2},
                                                     {"last_used_on", "2026-12-01"}}});
        });
        remote->procedures.insert("admin_storage_usage", [](const QJsonObject &) { return QJsonValue("busy"); });
        const auto repository = repositoryOver(remote);
        QVERIFY_THROWS_EXCEPTION(RowTypeError, async::waitForTask(repository->subscriberUsage(90)));
        // The parameters were recorded before the answer was rejected, so they can be checked
        // although the call threw.
        QCOMPARE(asked.value("p_days").toInt(), 90);
        QVERIFY_THROWS_EXCEPTION(RowTypeError, async::waitForTask(repository->storageUsage()));
    }

    // The test is the backend's answer alone: the owner's address passes nothing by itself.
    void platformAdministratorTest_data() {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("reply"); // "true", "false", "fail", "slow"
        QTest::addColumn<bool>("admin");
        // The built-in owner address is used when there is one. The fallback keeps the last two
        // rows meaningful in a build without it, as they need an address that is not blank.
        const QString owner = AccountSettings::built().platformOwnerEmail.isEmpty()
                                  ? QStringLiteral("owner@pellorin.test")
                                  : AccountSettings::built().platformOwnerEmail;
        // The backend would say yes here, so only the missing session can produce the refusal.
        QTest::newRow("no session") << false << "ann@x.test"
                                    << "true" << false;
        QTest::newRow("the backend says yes") << true << "ann@x.test"
                                              << "true" << true;
        QTest::newRow("the backend says no") << true << "ann@x.test"
                                             << "false" << false;
        QTest::newRow("the call fails") << true << "ann@x.test"
                                        << "fail" << false;
        QTest::newRow("the call is too slow") << true << "ann@x.test"
                                              << "slow" << false;
        QTest::newRow("the owner's address alone") << true << owner << "false" << false;
        QTest::newRow("the owner's address, spaced and capitalised") << true << " " + owner.toUpper() + " "
                                                                     << "false" << false;
    }
    void platformAdministratorTest() {
        QFETCH(bool, signedIn);
        QFETCH(QString, email);
        QFETCH(QString, reply);
        QFETCH(bool, admin);
        auto accounts = std::make_shared<FakeAccountsBackend>();
        accounts->user = SignedInUser{"u1", email};
        if (!signedIn) {
            accounts->user.reset();
        }
        // Only the administrator test gets a real answer; any other call receives JSON null.
        accounts->answer = [reply](const BackendCall &call) -> QJsonValue {
            if (call.target != QLatin1String("is_platform_admin")) {
                return QJsonValue();
            }
            if (reply == QLatin1String("fail")) {
                throw backend::PostgrestError("57014", "canceling statement", {}, {}, 500);
            }
            // "slow" also answers true. If the time limit were not applied, that row would
            // therefore pass as an administrator and the test would fail.
            return QJsonValue(reply == QLatin1String("true") || reply == QLatin1String("slow"));
        };
        // 400 ms against the 80 ms limit given to the repository below: far enough apart for the
        // result not to depend on a busy machine, and short enough to keep the test quick.
        accounts->delays.insert("rpc is_platform_admin", reply == QLatin1String("slow") ? 400 : 0);
        state::ProviderContainer container;
        state::setState(container, accountsBackendProvider, std::shared_ptr<AccountsBackend>(accounts));
        // The session is held in two places, here and in accounts->user, and both must agree on
        // whether anyone is signed in.
        state::setState(container, signedInUserIdProvider,
                        signedIn ? std::optional<QString>("u1") : std::optional<QString>());
        container.overrideProvider(workspaceRepositoryProvider,
                                   state::Provider<std::shared_ptr<WorkspaceRepository>>([accounts](state::Ref &) {
                                       return std::make_shared<WorkspaceRepository>(accounts,
                                                                                    std::chrono::milliseconds(80));
                                   }));
        auto remote = std::make_shared<FakeAdminRemote>();
        container.overrideProvider(adminDashboardRemoteProvider,
                                   state::Provider<std::shared_ptr<AdminDashboardRemote>>([remote](state::Ref &) {
                                       return std::shared_ptr<AdminDashboardRemote>(remote);
                                   }));
        // Held to the end of the test so that the provider keeps a listener during both waits and
        // is not dropped between them.
        const auto keep = container.listen(platformAdminAccessProvider, [](const state::AsyncValue<bool> &) {});
        QCOMPARE(async::waitForTask(container.future(platformAdminAccessProvider)), admin);
        // The summary makes the test again, and reads nothing for anyone but an administrator.
        const AdminDashboardSummary summary = async::waitForTask(container.future(adminDashboardSummaryProvider));
        QCOMPARE(summary.hasAdminAccess, admin && signedIn);
        // Both directions matter: an administrator's summary must have read something, and for
        // anyone else the log must be empty, so no table was even asked for.
        QCOMPARE(remote->log.isEmpty(), !(admin && signedIn));
    }
};

PELLORIN_TEST_MAIN(TestAdminRepository)
#include "test_admin_repository.moc"
