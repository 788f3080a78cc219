// The project providers screens watch: one project from the loaded register or read by id, the
// site app's tender projects limited to what the member may see, the pulse-driven site records
// and the live resource estimates.

#include "fake_accounts_backend.h"
#include "fake_project_data_remote.h"

#include "async/wait_for.h"
#include "backend/errors.h"
#include "model/programme/data/programme_providers.h"
#include "model/projects/data/project_data_providers.h"
#include "model/projects/data/projects_providers.h"
#include "state/container.h"

#include <QCoroTimer>

#include "project_rows.h"
#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::testing;
using namespace projects_testing;
using async::waitForTask;

namespace {

// Builds a project in w1, the workspace the fixture makes active. The name is derived from the id,
// so "p2" gives "Project p2", the text the register test compares.
Project projectNamed(const QString &id) {
    Project p;
    p.id = id;
    p.workspaceId = "w1";
    p.projectName = "Project " + id;
    return p;
}

// The ids tie in with the rest of the test data: u1 is the signed-in user and m1 is the member_id
// in the assignment rows. Changing one here without the other would leave the member with no
// assigned projects.
WorkspaceMember memberWith(CompanyRole role, const QString &status = QStringLiteral("active")) {
    WorkspaceMember m;
    m.id = "m1";
    m.workspaceId = "w1";
    m.userId = "u1";
    m.companyRole = role;
    m.status = status;
    return m;
}

// A raw row as the backend would return it, not a Project, so the provider's own row reading is
// exercised too. The visibility is the same value the tender test looks for among the query
// filters.
QJsonObject tenderRow(const QString &id) {
    return {{"id", id},
            {"workspace_id", "w1"},
            {"project_name", "Tender " + id},
            {"project_visibility", "tender_workspace"}};
}

// A container whose register, single-project read and access data are the fixture's.
struct ProvidersFixture {
    // The overrides put in by the constructor capture `this` and read the fields below only when a
    // provider runs. A test may therefore change a field after construction, but must do so before
    // the first read, and the fixture must stay where it was built.
    state::ProviderContainer container;
    // Shared with the container, so a test can set the answers and look at the recorded calls
    // while the providers use the same object.
    std::shared_ptr<FakeAccountsBackend> backend = std::make_shared<FakeAccountsBackend>();
    std::shared_ptr<FakeProjectDataRemote> remote = std::make_shared<FakeProjectDataRemote>();
    std::optional<QList<Project>> registerList; // none: the register never finishes loading
    std::optional<WorkspaceMember> member = memberWith(CompanyRole::companyAdmin);
    // The ids asked of the single-project read, in order. An empty list shows that a screen took
    // its project from the register.
    QStringList singleReads;

    // Reset by a test to stand for a user with no active workspace.
    std::optional<Workspace> workspace = Workspace{"w1", "Quay Build", std::nullopt, std::nullopt};

    // With `realRegister`, the register is read through the repository over the fake backend.
    explicit ProvidersFixture(bool realRegister = false) {
        // The explicit conversion hands over a pointer to the interface, not to the fake's own
        // type.
        state::setState(container, accountsBackendProvider, std::shared_ptr<AccountsBackend>(backend));
        state::setState(container, signedInUserIdProvider, std::optional<QString>(QStringLiteral("u1")));
        container.overrideProvider(projectDataRemoteProvider,
                                   state::Provider<std::shared_ptr<ProjectDataRemote>>(
                                       [r = remote](state::Ref &) { return std::shared_ptr<ProjectDataRemote>(r); }));
        // Only the register override is conditional. The single-project read, the workspace and
        // the member come from the fixture in both modes, so with the real register the tests
        // still decide who is looking.
        if (!realRegister) {
            container.overrideProvider(
                projectsProvider,
                state::FutureProvider<QList<Project>>([this](state::Ref &) -> QCoro::Task<QList<Project>> {
                    // An hour is far beyond the length of a test, so the register stays in its
                    // loading state and the screens have to fall back on the single read.
                    if (!registerList) {
                        co_await QCoro::sleepFor(std::chrono::hours(1));
                    }
                    const QList<Project> copy = registerList.value_or(QList<Project>());
                    co_return copy;
                }));
        }
        container.overrideFamily(projectProvider, state::FutureProviderFamily<Project, QString>(
                                                      [this](state::Ref &, QString id) -> QCoro::Task<Project> {
                                                          // Noted before the wait, so a read counts as soon as
                                                          // it starts. The short sleep then makes the result
                                                          // arrive later, which lets a listener see the
                                                          // loading state first.
                                                          singleReads << id;
                                                          co_await QCoro::sleepFor(std::chrono::milliseconds(1));
                                                          co_return projectNamed(id);
                                                      },
                                                      state::Lifetime::AutoDispose));
        container.overrideProvider(activeWorkspaceProvider,
                                   state::FutureProvider<std::optional<Workspace>>(
                                       [this](state::Ref &) -> QCoro::Task<std::optional<Workspace>> {
                                           const std::optional<Workspace> copy = workspace;
                                           co_return copy;
                                       }));
        container.overrideProvider(currentWorkspaceMemberProvider,
                                   state::FutureProvider<std::optional<WorkspaceMember>>(
                                       [this](state::Ref &) -> QCoro::Task<std::optional<WorkspaceMember>> {
                                           const std::optional<WorkspaceMember> copy = member;
                                           co_return copy;
                                       }));
    }

    // Keeps the order of the list, so comparing the result checks the order of the projects as
    // well as which ones are there.
    QStringList ids(const QList<Project> &projects) const {
        QStringList result;
        for (const Project &p : projects) {
            result << p.id;
        }
        return result;
    }
};

// Each test builds its own fixture, and with it a new container and new fakes, so no state passes
// from one test or data row to the next.
class TestProjectProviders : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aProjectInTheLoadedRegisterIsReadyAtOnce() {
        ProvidersFixture f;
        f.registerList = QList<Project>{projectNamed("p1"), projectNamed("p2")};
        // The register has to be loaded first. The reads below are single looks with no waiting,
        // so they hold data only if the providers can take the project from the register straight
        // away.
        waitForTask(f.container.future(projectsProvider));
        // Both screen providers must behave alike, so they go through the same checks.
        for (const auto *family : {&projectScreenProvider, &programmeProjectProvider}) {
            const state::AsyncValue<Project> value = f.container.read((*family)("p2"));
            QVERIFY(value.isData());
            QCOMPARE(value.value().projectName, QStringLiteral("Project p2"));
        }
        // Neither family asked for p2 by id, although the single read would have returned the same
        // name.
        QVERIFY(f.singleReads.isEmpty());
    }

    void otherwiseTheSingleReadIsFollowed() {
        // registerList is left unset here, so the register never loads and the project can only
        // come from the single read.
        ProvidersFixture f;
        QList<state::AsyncValue<Project>> seen;
        // The final `true` is needed because seen.first() is read right after this call, before
        // the event loop runs, so the listener must already have been called once with the current
        // value.
        auto subscription = f.container.listen(
            projectScreenProvider("p9"), [&](const state::AsyncValue<Project> &v) { seen << v; }, true);
        QVERIFY(seen.first().isLoading());
        QTRY_VERIFY(seen.last().isData());
        QCOMPARE(seen.last().value().id, QStringLiteral("p9"));
        // Exactly one read, even though the provider went from loading to data while being
        // listened to.
        QCOMPARE(f.singleReads, QStringList({"p9"}));

        // A loaded register without the project still reads it by id.
        ProvidersFixture g;
        g.registerList = QList<Project>{projectNamed("p1")};
        waitForTask(g.container.future(projectsProvider));
        // The single read is AutoDispose, so a listener is held while the check below polls.
        // Without one, each poll could start again from loading.
        auto held = g.container.listen(
            programmeProjectProvider("p9"), [](const auto &) {}, true);
        QTRY_VERIFY(g.container.read(programmeProjectProvider("p9")).isData());
        QCOMPARE(g.singleReads, QStringList({"p9"}));
    }

    void tenderProjectsFollowTheMembersAccess_data() {
        // The role is carried as an int and cast back in the test, which saves registering the
        // enum with Qt's meta-type system.
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QStringList>("visible");
        QTest::newRow("administrator sees all")
            << int(CompanyRole::companyAdmin) << "active" << QStringList({"t1", "t2"});
        QTest::newRow("assigned user sees one") << int(CompanyRole::user) << "active" << QStringList({"t2"});
        // The role here is administrator, which alone would show both projects, so the empty
        // result comes from the status. The spaces and the capital check that the status is not
        // compared letter by letter.
        QTest::newRow("inactive member sees none") << int(CompanyRole::companyAdmin) << " Suspended " << QStringList();
    }
    void tenderProjectsFollowTheMembersAccess() {
        QFETCH(int, role);
        QFETCH(QString, status);
        QFETCH(QStringList, visible);
        ProvidersFixture f;
        f.member = memberWith(static_cast<CompanyRole>(role), status);
        // Answers by target only and ignores the filters, so both tender rows come back whatever
        // was asked. The single assignment, m1 to t2, is what narrows the list for an ordinary
        // user.
        f.backend->answer = [](const BackendCall &call) -> QJsonValue {
            if (call.target == "projects") {
                return QJsonArray{tenderRow("t1"), tenderRow("t2")};
            }
            if (call.target == "project_assignments") {
                return QJsonArray{QJsonObject{{"id", "a1"},
                                              {"project_id", "t2"},
                                              {"workspace_id", "w1"},
                                              {"member_id", "m1"},
                                              {"can_view", true}}};
            }
            return QJsonValue();
        };
        QCOMPARE(f.ids(waitForTask(f.container.future(mobileTenderProjectsProvider))), visible);
        // The query is examined only in rows where something is visible. For the inactive member
        // the test does not say whether projects are read at all.
        if (!visible.isEmpty()) {
            const BackendCall *read = f.backend->last("select projects");
            QVERIFY(read);
            // Since the fake does not filter, the result alone could not show that the read is
            // limited to tender projects. The filter sent with the query is therefore checked
            // itself.
            QVERIFY(std::any_of(read->query.filters.begin(), read->query.filters.end(), [](const RowFilter &filter) {
                return filter.column == "project_visibility" && filter.value.toString() == "tender_workspace";
            }));
        }
    }

    void theRegisterShowsWhatTheMemberMaySee_data() {
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("supporting");
        QTest::addColumn<bool>("platformAdmin");
        QTest::addColumn<QStringList>("visible");
        QTest::newRow("administrator") << int(CompanyRole::companyAdmin) << QString() << false
                                       << QStringList({"p1", "p2"});
        QTest::newRow("assigned user") << int(CompanyRole::user) << QString() << false << QStringList({"p2"});
        // The role is plain user and only p2 is assigned, so seeing p1 as well depends on two
        // things together: w1 is the supported workspace and the platform right is confirmed. The
        // next two rows take away one of them each and fall back to p2.
        QTest::newRow("platform administrator supporting the company")
            << int(CompanyRole::user) << "w1" << true << QStringList({"p1", "p2"});
        QTest::newRow("supporting another company") << int(CompanyRole::user) << "w9" << true << QStringList({"p2"});
        QTest::newRow("support view without the platform right")
            << int(CompanyRole::user) << "w1" << false << QStringList({"p2"});
    }
    void theRegisterShowsWhatTheMemberMaySee() {
        QFETCH(int, role);
        QFETCH(QString, supporting);
        QFETCH(bool, platformAdmin);
        QFETCH(QStringList, visible);
        // `true` leaves the register provider in place, so the visibility rules run over the rows
        // answered below.
        ProvidersFixture f(true);
        f.member = memberWith(static_cast<CompanyRole>(role));
        // Must come before the first read of the register, which is when the supported workspace
        // is taken into account.
        if (!supporting.isEmpty()) {
            state::setState(f.container, supportWorkspaceIdProvider, std::optional<QString>(supporting));
        }
        f.backend->answer = [platformAdmin](const BackendCall &call) -> QJsonValue {
            if (call.target == "projects") {
                return QJsonArray{QJsonObject{{"id", "p1"}, {"workspace_id", "w1"}, {"project_name", "Alpha"}},
                                  QJsonObject{{"id", "p2"}, {"workspace_id", "w1"}, {"project_name", "Beta"}}};
            }
            if (call.target == "project_assignments") {
                return QJsonArray{QJsonObject{{"id", "a1"},
                                              {"project_id", "p2"},
                                              {"workspace_id", "w1"},
                                              {"member_id", "m1"},
                                              {"can_view", true}}};
            }
            // The platform right is a question put to the backend, so each data row sets it
            // through this answer and not through the member.
            if (call.target == "is_platform_admin") {
                return platformAdmin;
            }
            return QJsonValue();
        };
        QCOMPARE(f.ids(waitForTask(f.container.future(projectsProvider))), visible);

        // With no active workspace the register is an empty list, not an error, and the backend is
        // not called even once.
        ProvidersFixture none(true);
        none.workspace.reset();
        QVERIFY(waitForTask(none.container.future(projectsProvider)).isEmpty());
        QVERIFY(none.backend->calls.isEmpty());
    }

    // The stores tell the register they wrote: nobody invalidates it, and the next read is fresh.
    void aStatusWriteReadsTheRegisterAgain() {
        ProvidersFixture f(true);
        // Behind a shared pointer because a lambda that is not mutable cannot change its own
        // captures. The update writes through it and the next select returns the new status, so
        // the fake acts like a small table.
        auto stored = std::make_shared<QString>(QStringLiteral("Active"));
        f.backend->answer = [stored](const BackendCall &call) -> QJsonValue {
            if (call.kind == "select" && call.target == "projects") {
                return QJsonArray{row("p1", {{"status", *stored}})};
            }
            if (call.target == "update_project_status") {
                // Thrown before the stored status is changed, so a refused write leaves the row as
                // it was.
                if (call.values.value("p_status").toString() == QLatin1String("Completed")) {
                    throw backend::PostgrestError(QStringLiteral("23514"), QStringLiteral("refused"), {}, {}, 400);
                }
                *stored = call.values.value("p_status").toString();
                return QJsonObject{{"id", "p1"}, {"status", *stored}};
            }
            return QJsonValue();
        };
        // Keeps the register listened to for the whole test. The wait for the second read looks
        // only at the backend's log and does not ask the container for anything.
        auto held = f.container.listen(projectsProvider, [](const auto &) {});
        QCOMPARE(waitForTask(f.container.future(projectsProvider)).first().status, ProjectStatus::active);
        const auto reads = [&f] { return f.backend->log().count(QStringLiteral("select projects")); };
        QCOMPARE(reads(), 1);

        const auto repository = f.container.read(projectsRepositoryProvider);
        waitForTask(repository->updateStatus(QStringLiteral("p1"), ProjectStatus::onHold));
        QTRY_COMPARE(reads(), 2);
        // Polled separately from the read count, because the read may be logged before its result
        // has reached the container.
        QTRY_COMPARE(f.container.read(projectsProvider).valueOr({}).first().status, ProjectStatus::onHold);

        // A refused write tells nobody: the register keeps what it read.
        QVERIFY_THROWS_EXCEPTION(ProjectCompletionException,
                                 waitForTask(repository->updateStatus(QStringLiteral("p1"), ProjectStatus::completed)));
        // Nothing further may happen meanwhile: what follows checks that nothing did.
        QTest::qWait(20);
        // The two reads are the first load and the one after the change to on hold. The refused
        // completion adds none.
        QCOMPARE(reads(), 2);
    }

    // A store of another concept that the register follows: a revoked assignment hides the project
    // from the member at the next read, with no invalidation by the caller.
    void aRevokedAssignmentReadsTheRegisterAgain() {
        ProvidersFixture f(true);
        // An ordinary user, because an administrator sees projects without an assignment and the
        // revocation would then change nothing.
        f.member = memberWith(CompanyRole::user);
        auto revoked = std::make_shared<bool>(false);
        f.backend->answer = [revoked](const BackendCall &call) -> QJsonValue {
            if (call.kind == "select" && call.target == "projects") {
                return QJsonArray{row("p1"), row("p2")};
            }
            if (call.kind == "select" && call.target == "project_assignments") {
                if (*revoked) {
                    return QJsonArray();
                }
                return QJsonArray{QJsonObject{{"id", "a1"},
                                              {"project_id", "p2"},
                                              {"workspace_id", "w1"},
                                              {"member_id", "m1"},
                                              {"can_view", true}}};
            }
            // The revocation is expected as an update of the assignment row. From then on the
            // select above returns no assignments.
            if (call.kind == "update" && call.target == "project_assignments") {
                *revoked = true;
            }
            return QJsonValue();
        };
        auto held = f.container.listen(projectsProvider, [](const auto &) {});
        QCOMPARE(f.ids(waitForTask(f.container.future(projectsProvider))), QStringList{"p2"});

        const auto permissions = f.container.read(permissionsRepositoryProvider);
        waitForTask(permissions->revokeProjectAssignment(QStringLiteral("a1")));
        // hasValue() is tested first so that value() is not asked for before there is one. The
        // list ends up empty because p1 was not assigned and p2 no longer is.
        QTRY_VERIFY(f.container.read(projectsProvider).hasValue() &&
                    f.container.read(projectsProvider).value().isEmpty());
    }

    void siteRecordsAreReadAgainOnThePulse() {
        ProvidersFixture f;
        // Any table other than site_visits gets the progress row. The two rows name their project
        // differently, job_id for visits and project_id for progress.
        f.remote->answer = [](const ProjectRowsRead &read) -> QJsonArray {
            if (read.table == "site_visits") {
                return {QJsonObject{{"id", "s1"}, {"job_id", "p1"}}};
            }
            return {QJsonObject{{"id", "u1"}, {"project_id", "p1"}, {"progress_percentage", 30}}};
        };
        auto visits = f.container.listen(
            siteVisitsProvider("p1"), [](const auto &) {}, true);
        auto updates = f.container.listen(
            progressUpdatesProvider("p1"), [](const auto &) {}, true);
        QTRY_VERIFY(f.container.read(siteVisitsProvider("p1")).isData());
        QTRY_VERIFY(f.container.read(progressUpdatesProvider("p1")).isData());
        QCOMPARE(f.container.read(progressUpdatesProvider("p1")).value().first().progressPercentage, 30);
        // One read for each provider. Raising the pulse by one must repeat both, which gives the
        // four expected below.
        QCOMPARE(f.remote->reads.size(), 2);
        state::updateState(f.container, backgroundSyncPulseProvider, [](int pulse) { return pulse + 1; });
        QTRY_COMPARE(f.remote->reads.size(), 4);
        QTRY_VERIFY(f.container.read(siteVisitsProvider("p1")).isData());
    }

    void resourceEstimatesStreamByProject() {
        ProvidersFixture f;
        QList<state::AsyncValue<QMap<QString, VariationResourceEstimate>>> seen;
        auto subscription = f.container.listen(
            variationResourceEstimatesProvider("p1"), [&](const auto &value) { seen << value; }, true);
        // Checked with no waiting, so listening has to open the feed at once. The rows and the
        // error are then pushed in by hand, and each must reach the listener before the call
        // returns.
        QVERIFY(f.remote->feed);
        f.remote->feed->onRows({QJsonObject{{"source_action_key", "a1"}, {"notes", "scaffold"}}});
        QVERIFY(seen.last().isData());
        // The map is keyed by the row's source_action_key.
        QCOMPARE(seen.last().value()["a1"].notes, QStringLiteral("scaffold"));
        f.remote->feed->onError("channel closed");
        QVERIFY(seen.last().hasError());
        QVERIFY(seen.last().hasValue()); // the last map stays beside the error
        // This was the only listener, so closing it must also end the feed. The check polls
        // because the feed may be released a little later.
        subscription.close();
        QTRY_VERIFY(!f.remote->feedAlive);
    }
};

} // namespace

// The .moc include below is needed because the Q_OBJECT class is declared in this .cpp and not in
// a header.
PELLORIN_TEST_MAIN(TestProjectProviders)
#include "test_project_providers.moc"
