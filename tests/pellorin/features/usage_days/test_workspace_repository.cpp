/*
 * Runs the workspace repository, the provider on top of it and the usage day recorder against a
 * fake backend, without a network. A test sets the fake's answer function, lets the code under
 * test run to its end with waitForTask and then checks both the result and the recorded calls. The
 * recorded calls matter as much as the result, because several rules are about a request not being
 * made or coming last. Slow replies are made with the fake's delays and a repository time limit of
 * 100 ms. Each test function has its own fake, so the order of the tests does not matter.
 */
#include "fake_accounts_backend.h"

#include "async/wait_for.h"
#include "features/usage_days/data/usage_day_recorder.h"
#include "core/session/active_workspace.h"
#include "core/session/workspace_repository.h"

#include <QJsonDocument>

#include "json_text.h"
#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::usage_days;
using pellorin::async::waitForTask;
using pellorin::testing::arr;
using pellorin::testing::BackendCall;
using pellorin::testing::FakeAccountsBackend;

namespace {

// Membership rows newest first; `embedded` adds the joined workspace row.
QJsonArray memberships(const QStringList &ids, bool embedded = true) {
    QJsonArray rows;
    for (const QString &id : ids) {
        QJsonObject row{{"workspace_id", id}, {"status", "active"}};
        // With embedded false the key stays and holds null, which is the reply when the joined
        // workspace row can't be seen.
        row.insert("workspaces", embedded ? QJsonValue(QJsonObject{{"id", id}, {"name", "Company " + id}})
                                          : QJsonValue(QJsonValue::Null));
        rows.append(row);
    }
    return rows;
}

} // namespace

class TestWorkspaceRepository : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The rows cover the choice between several memberships: the first one in membership order
    // that has a project wins, and the first membership of all if none has.
    void activeWorkspaceChoice_data() {
        QTest::addColumn<QStringList>("memberIds");
        QTest::addColumn<QJsonArray>("projects");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("projectQuery");
        // With a single membership there is nothing to choose, so the projects must not be asked
        // for.
        QTest::newRow("one membership, no project query") << QStringList{"A"} << QJsonArray() << "A" << false;
        QTest::newRow("only C live") << QStringList{"A", "B", "C"} << arr(R"([{"workspace_id":"C"}])") << "C" << true;
        QTest::newRow("none live") << QStringList{"A", "B", "C"} << QJsonArray() << "A" << true;
        // The projects name C before B, but B comes first among the memberships and wins.
        QTest::newRow("B and C live") << QStringList{"A", "B", "C"}
                                      << arr(R"([{"workspace_id":"C"},{"workspace_id":"B"}])") << "B" << true;
    }
    void activeWorkspaceChoice() {
        QFETCH(QStringList, memberIds);
        QFETCH(QJsonArray, projects);
        QFETCH(QString, expected);
        QFETCH(bool, projectQuery);
        auto backend = std::make_shared<FakeAccountsBackend>();
        // The lambda refers to the fetched columns by reference, which works because they live
        // until the end of the slot, after the last call.
        backend->answer = [&](const BackendCall &c) -> QJsonValue {
            if (c.kind == "select" && c.target == "workspace_members")
                return memberships(memberIds);
            if (c.kind == "select" && c.target == "projects")
                return projects;
            // The repair call gets null, which the repository has to accept as a normal reply.
            return QJsonValue();
        };
        const auto repo = std::make_shared<WorkspaceRepository>(backend);
        const auto workspace = waitForTask(repo->activeWorkspace());
        QVERIFY(workspace);
        QCOMPARE(workspace->id, expected);
        QCOMPARE(workspace->name, "Company " + expected);
        QCOMPARE(backend->log().contains("select projects"), projectQuery);
        // Embedded rows are used; the repair runs for the chosen workspace every time.
        QVERIFY(!backend->log().contains("single workspaces"));
        // The repair is the last call because it needs the chosen id: for "only C live" it must
        // carry C and not the first membership A.
        const BackendCall repair = backend->calls.last();
        QCOMPARE(repair.kind + " " + repair.target, QStringLiteral("rpc ensure_self_serve_company_admin_access"));
        QCOMPARE(repair.values.value("p_workspace_id").toString(), expected);
        // The first call is the membership read, and it must be limited to the fake's signed-in
        // user, u1.
        QCOMPARE(FakeAccountsBackend::filterValue(backend->calls.first(), "user_id").toString(), QStringLiteral("u1"));
    }

    // Covers the two ways to have no workspace: memberships that are all removed, and nobody
    // signed in.
    void noWorkspace() {
        auto backend = std::make_shared<FakeAccountsBackend>();
        backend->answer = [](const BackendCall &) {
            // The status is compared without regard to case and outer spaces, so both rows count
            // as removed.
            return QJsonValue(
                arr(R"([{"workspace_id":"A","status":"Removed "},{"workspace_id":"B","status":" REMOVED"}])"));
        };
        const auto repo = std::make_shared<WorkspaceRepository>(backend);
        QVERIFY(!waitForTask(repo->activeWorkspace()));
        // One entry in the log means that neither the projects nor the repair were asked for.
        QCOMPARE(backend->log(), QStringList{"select workspace_members"});

        backend->user.reset();
        // The calls of the first half are cleared, so the empty list below speaks for the
        // signed-out run alone.
        backend->calls.clear();
        QVERIFY(!waitForTask(repo->activeWorkspace()));
        QVERIFY(backend->calls.isEmpty());
    }

    // When the membership row has no embedded workspace, the repository reads the workspace by its
    // id. The name "Read by id" exists in that reply only, so it shows which path was taken.
    void hiddenEmbeddedWorkspaceReadById() {
        auto backend = std::make_shared<FakeAccountsBackend>();
        backend->answer = [](const BackendCall &c) -> QJsonValue {
            if (c.kind == "select")
                return memberships({"A"}, false);
            if (c.kind == "single")
                return QJsonObject{{"id", "A"}, {"name", "Read by id"}};
            return QJsonValue();
        };
        const auto repo = std::make_shared<WorkspaceRepository>(backend);
        QCOMPARE(waitForTask(repo->activeWorkspace())->name, QStringLiteral("Read by id"));
        // Call 0 is the membership read and call 1 the read by id. The index would shift if
        // another request were added between them.
        QCOMPARE(FakeAccountsBackend::filterValue(backend->calls[1], "id").toString(), QStringLiteral("A"));
    }

    void repairFailureIsSwallowed() {
        auto backend = std::make_shared<FakeAccountsBackend>();
        backend->answer = [](const BackendCall &c) -> QJsonValue {
            // Only the repair fails here; the membership read answers normally, and its result
            // must still be returned.
            if (c.kind == "rpc")
                throw std::runtime_error("permission denied");
            return memberships({"A"});
        };
        const auto repo = std::make_shared<WorkspaceRepository>(backend);
        QCOMPARE(waitForTask(repo->activeWorkspace())->id, QStringLiteral("A"));
    }

    // Unlike a failed repair, a failed membership read must reach the caller, since without it
    // there is nothing to choose from. The original exception type has to survive, and a slow
    // reply has to end as TimeoutError.
    void membershipReadFailsOrTimesOut() {
        auto backend = std::make_shared<FakeAccountsBackend>();
        backend->answer = [](const BackendCall &) -> QJsonValue { throw std::runtime_error("network down"); };
        const auto repo = std::make_shared<WorkspaceRepository>(backend, std::chrono::milliseconds(100));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, waitForTask(repo->activeWorkspace()));

        backend->answer = [](const BackendCall &) { return QJsonValue(memberships({"A"})); };
        // The answer is good again by now, so the delay, which is longer than the 100 ms limit, is
        // the one cause left for an error.
        backend->delays.insert("select workspace_members", 1000);
        QVERIFY_THROWS_EXCEPTION(async::TimeoutError, waitForTask(repo->activeWorkspace()));
    }

    // A platform admin is someone for whom the backend replies with the JSON value true. Anything
    // else counts as no, including errors and time-outs, which are not passed on to the caller.
    void platformAdmin_data() {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<int>("behaviour"); // 0 reply, 1 throw, 2 too slow
        QTest::addColumn<QJsonValue>("reply");
        QTest::addColumn<bool>("expected");
        QTest::newRow("true") << true << 0 << QJsonValue(true) << true;
        // The reply would be true, so false can only come from the missing user.
        QTest::newRow("signed out") << false << 0 << QJsonValue(true) << false;
        QTest::newRow("null") << true << 0 << QJsonValue() << false;
        // The text "true" is not converted; it must be a JSON boolean.
        QTest::newRow("text true") << true << 0 << QJsonValue("true") << false;
        QTest::newRow("error") << true << 1 << QJsonValue(true) << false;
        QTest::newRow("time-out") << true << 2 << QJsonValue(true) << false;
    }
    void platformAdmin() {
        QFETCH(bool, signedIn);
        QFETCH(int, behaviour);
        QFETCH(QJsonValue, reply);
        QFETCH(bool, expected);
        auto backend = std::make_shared<FakeAccountsBackend>();
        if (!signedIn)
            backend->user.reset();
        backend->answer = [&](const BackendCall &) -> QJsonValue {
            if (behaviour == 1)
                throw std::runtime_error("boom");
            return reply;
        };
        if (behaviour == 2)
            backend->delays.insert("rpc is_platform_admin", 1000);
        const auto repo = std::make_shared<WorkspaceRepository>(backend, std::chrono::milliseconds(100));
        QCOMPARE(waitForTask(repo->isPlatformAdmin()), expected);
        // A signed-out user must not cause a request at all, while the other rows, failing ones
        // included, must have made one.
        QCOMPARE(backend->calls.isEmpty(), !signedIn);
    }

    // A support id takes effect when it is not blank and the user is a platform admin. Otherwise
    // the user's own workspace A is opened, without an error.
    void supportView_data() {
        QTest::addColumn<QString>("support");
        QTest::addColumn<bool>("admin");
        QTest::addColumn<QString>("expected");
        QTest::newRow("admin supporting") << "CUST" << true << "CUST";
        QTest::newRow("admin, blank support id") << "  " << true << "A";
        QTest::newRow("not an admin") << "CUST" << false << "A";
    }
    void supportView() {
        QFETCH(QString, support);
        QFETCH(bool, admin);
        QFETCH(QString, expected);
        auto backend = std::make_shared<FakeAccountsBackend>();
        backend->answer = [&](const BackendCall &c) -> QJsonValue {
            if (c.target == "is_platform_admin")
                return admin;
            // The reply repeats the id it was asked for, so the id of the result tells which
            // workspace the repository wanted to read.
            if (c.kind == "single")
                return QJsonObject{{"id", c.query.filters.first().value}, {"name", "x"}};
            if (c.kind == "select")
                return memberships({"A"});
            return QJsonValue();
        };
        const auto repo = std::make_shared<WorkspaceRepository>(backend);
        QCOMPARE(waitForTask(repo->resolveActiveWorkspace(support))->id, expected);
    }

    // The provider follows the signed-in user and the support view, and holds the repository's errors.
    void activeWorkspaceProviderFollowsState() {
        auto backend = std::make_shared<FakeAccountsBackend>();
        backend->answer = [&](const BackendCall &c) -> QJsonValue {
            if (c.target == "is_platform_admin")
                return true;
            if (c.kind == "single")
                return QJsonObject{{"id", c.query.filters.first().value}, {"name", "Customer"}};
            if (c.kind == "select")
                return memberships({"A"});
            return QJsonValue();
        };
        // The container starts without a backend, a user or a support id. The states are set one
        // after another, and the provider is read again after the changes to see that it does not
        // keep an old answer.
        state::ProviderContainer container;
        QCOMPARE(waitForTask(container.future(activeWorkspaceProvider)), std::nullopt); // no backend yet
        // The cast gives the state the interface type that the provider holds.
        state::setState(container, accountsBackendProvider, std::shared_ptr<AccountsBackend>(backend));
        state::setState(container, signedInUserIdProvider, std::optional<QString>("u1"));
        QCOMPARE(waitForTask(container.future(activeWorkspaceProvider))->id, QStringLiteral("A"));
        // The user and the backend stay the same, so the change from A to CUST comes from the
        // support id. It needs the true reply for is_platform_admin above.
        state::setState(container, supportWorkspaceIdProvider, std::optional<QString>("CUST"));
        QCOMPARE(waitForTask(container.future(activeWorkspaceProvider))->id, QStringLiteral("CUST"));
    }

    // record() returns whether a report was started. Several attempts are made close together, so
    // what changes the answer is the user, the workspace or the support view, and not the passing
    // of time.
    void usageDayReports() {
        auto backend = std::make_shared<FakeAccountsBackend>();
        // The second argument is the platform owner's address, whose own use is not reported. The
        // user set below has another address, so this rule does not interfere.
        UsageDayRecorder recorder(backend, "owner@pellorin.example");
        QVERIFY(!recorder.record()); // nothing signed in yet
        recorder.setUser(SignedInUser{"u1", "ann@x.com"});
        recorder.setActiveWorkspaceId(QString("w1"));
        QVERIFY(recorder.record());
        QVERIFY(!recorder.record()); // a burst sends one report
        // A different workspace is due at once, although the report for w1 was made a moment ago.
        recorder.setActiveWorkspaceId(QString("w2"));
        QVERIFY(recorder.record());
        QCOMPARE(backend->log(), (QStringList{"rpc record_subscriber_usage_day", "rpc record_subscriber_usage_day"}));
        QCOMPARE(backend->calls.last().values, (QJsonObject{{"p_workspace_id", "w2"}, {"p_device_group", "desktop"}}));
        recorder.setSupportWorkspaceSet(true);
        // w3 has not been reported yet and would be due at once like w2, so the refusal must come
        // from the support view.
        recorder.setActiveWorkspaceId(QString("w3"));
        QVERIFY(!recorder.record());
    }

    void usageDayFailureIsSilent() {
        auto backend = std::make_shared<FakeAccountsBackend>();
        backend->answer = [](const BackendCall &) -> QJsonValue { throw std::runtime_error("offline"); };
        UsageDayRecorder recorder(backend, {});
        recorder.setUser(SignedInUser{"u1", "ann@x.com"});
        recorder.setActiveWorkspaceId(QString("w1"));
        // True although the backend throws: the result says that a report was attempted, not that
        // it arrived. The error must not leave record().
        QVERIFY(recorder.record());
        // The failed attempt counts for the interval like a successful one, so being offline does
        // not lead to a burst of requests.
        QVERIFY(!recorder.record()); // not retried before the interval
    }
};

PELLORIN_TEST_GUILESS_MAIN(TestWorkspaceRepository)
#include "test_workspace_repository.moc"
