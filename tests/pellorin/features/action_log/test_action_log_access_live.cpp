// Who gets which action log from the test backend: the administrator every project, a manager the
// assigned ones and every tender workspace, a plain user and an inactive manager nothing; a large
// portfolio read a hundred projects at a time; commercial documents kept from members without
// commercial access by the database itself; and a won tender's margin shown, on the portfolio and
// on the project's own log, exactly to those who may see it.

#include "action_log_fixtures.h"

#include "async/wait_for.h"
#include "backend_http.h"
#include "core/errors/app_error.h"
#include "features/action_log/data/action_log_providers.h"
#include "live_backend.h"
#include "state/container.h"

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::action_log;
using namespace pellorin::testing;
using async::waitForTask;

namespace {

// The client's reads, passed on and counted by table.
class CountingLiveRemote : public ActionLogRemote {
public:
    // The inner remote is built on the caller's client, which therefore has to outlive this
    // object.
    explicit CountingLiveRemote(backend::BackendClient &client) : m_inner(client) { }
    QHash<QString, QList<int>> batches; // table -> project ids per read

    QCoro::Task<QJsonArray> readPage(ActionLogRead read, qint64 from, qint64 to) override {
        // Only reads whose first filter is on project_id are counted, and what is kept is the
        // number of ids asked for, not the number of rows returned. Each page is a call of its
        // own, so a batch that needed a second page would appear twice. The counting has to come
        // before the read is moved into the inner call.
        if (!read.within.isEmpty() && read.within.first().first == QLatin1String("project_id")) {
            batches[read.table] << int(read.within.first().second.size());
        }
        auto page = m_inner.readPage(std::move(read), from, to);
        co_return co_await std::move(page);
    }
    QCoro::Task<bool> allowed(QString procedure, QJsonObject params) override {
        auto asking = m_inner.allowed(std::move(procedure), std::move(params));
        co_return co_await std::move(asking);
    }
    QCoro::Task<QHash<QString, double>> tenderMargins(QStringList tenderIds) override {
        auto asking = m_inner.tenderMargins(std::move(tenderIds));
        co_return co_await std::move(asking);
    }

private:
    ClientActionLogRemote m_inner;
};

// One workspace serves most of the tests. It has an administrator, two managers assigned to the
// same project with different commercial rights, a plain user and a suspended manager, next to an
// assigned, an unassigned and a tender project. These tests only read that data, and the large
// portfolio gets a workspace of its own so that the project counts here stay at three.
class TestActionLogAccessLive : public QObject {
    Q_OBJECT

    BackendHttp b;
    QString workspaceId, adminId, assignedProject, otherProject, tenderProject;
    QString adminEmail, managerEmail, userEmail, inactiveEmail, commercialEmail;
    QByteArray adminToken, managerToken;

    // The service key is used so that the caller's rights play no part in setting up the data. A
    // refused insert gives an empty id, which initTestCase checks for all three projects at once.
    QString createProject(const QJsonObject &row) {
        const Reply r = b.send("POST", "/rest/v1/projects", row, b.serviceKey);
        return r.status == 201 ? r.rows().first()["id"].toString() : QString();
    }

    // A log's view as `email` sees it, through the app's own providers over a client of its own.
    struct Seen {
        bool access = false;
        QStringList portfolio;
        int groups = 0;
        QHash<QString, QList<int>> batches;
        int statements = 0;
    };
    // The margin line of the assigned project's group as `email` sees it on the portfolio and on
    // the project's own log: "-" without one, "no group" when the log shows none, else the failure.
    QPair<QString, QString> marginsSeenBy(const QString &email) {
        // The client is declared before the container, so it is destroyed after it. The provider
        // override hands out only the raw pointer and does not keep the client alive.
        auto client = liveClient(email);
        state::ProviderContainer container;
        backend::BackendClient *raw = client.get();
        container.overrideProvider(backendClientProvider,
                                   state::Provider<backend::BackendClient *>([raw](state::Ref &) { return raw; }));
        // Three cases are kept apart: a group with a visible margin gives its label, a group
        // without a summary or without commercial access gives "-", and a log that does not
        // contain the assigned project gives "no group".
        const auto labelOf = [this](const QList<DesignActionGroup> &groups) {
            for (const DesignActionGroup &group : groups) {
                if (group.project.id == assignedProject) {
                    return group.summary && group.summary->canViewCommercial ? group.summary->marginLabel()
                                                                             : QStringLiteral("-");
                }
            }
            return QStringLiteral("no group");
        };
        // The listener is held while the result is awaited, so the provider stays in use until it
        // has answered. A failure is turned into its message and returned like a label, which lets
        // the data table expect an error text in the same column as a margin.
        const auto outcome = [&container, &labelOf](const auto &provider) {
            auto listening = container.listen(provider, [](const auto &) {});
            try {
                return labelOf(waitForTask(container.future(provider)));
            } catch (const AppError &error) {
                return error.message();
            } catch (const std::exception &error) {
                return QString::fromUtf8(error.what());
            }
        };
        // Braced initialisers are evaluated from left to right, so the portfolio is read first and
        // the project's own log second, both in the same container.
        return {outcome(globalDesignActionsProvider(false)),
                outcome(projectDesignActionsProvider(qMakePair(assignedProject, false)))};
    }

    // Opens the providers as one person would and gathers what they deliver. The remote is
    // replaced by the counting one, so the result also tells which tables were asked for and with
    // how many project ids each time.
    Seen seenBy(const QString &email) {
        auto client = liveClient(email);
        auto remote = std::make_shared<CountingLiveRemote>(*client);
        Seen seen;
        {
            // The inner block ends the listeners and the container before the counts are copied.
            // The client and the remote are declared outside it, so they are still alive while the
            // container is torn down.
            state::ProviderContainer container;
            backend::BackendClient *raw = client.get();
            container.overrideProvider(backendClientProvider,
                                       state::Provider<backend::BackendClient *>([raw](state::Ref &) { return raw; }));
            container.overrideProvider(actionLogRemoteProvider,
                                       state::Provider<std::shared_ptr<ActionLogRemote>>([remote](state::Ref &) {
                                           // The provider's type is a pointer to the interface, so
                                           // the counting remote is converted explicitly to make
                                           // the lambda return exactly that type.
                                           return std::shared_ptr<ActionLogRemote>(remote);
                                       }));
            // All four listeners are opened before the first wait and kept to the end of the
            // block, so none of the providers is without a listener while another is awaited.
            auto listenAccess = container.listen(projectActionLogAccessProvider, [](const auto &) {});
            auto listenPortfolio = container.listen(designPortfolioProjectsProvider, [](const auto &) {});
            const auto statements = portfolioStatementsBatchProvider;
            auto listenStatements = container.listen(statements, [](const auto &) {});
            const auto groups = globalDesignActionsProvider(false);
            auto listenGroups = container.listen(groups, [](const auto &) {});
            seen.access = waitForTask(container.future(projectActionLogAccessProvider));
            for (const Project &project : waitForTask(container.future(designPortfolioProjectsProvider))) {
                seen.portfolio << project.projectName;
            }
            seen.statements = int(waitForTask(container.future(statements)).size());
            seen.groups = int(waitForTask(container.future(groups)).size());
        }
        seen.batches = remote->batches;
        return seen;
    }

private Q_SLOTS:
    // Data is built in the order its references need: accounts and workspace, projects, members,
    // then the rows that point at them. Each step is checked on the spot with the server's reply
    // as the message, so a setup failure is not mistaken later for a missing right.
    void initTestCase() {
        PELLORIN_NEED_TEST_BACKEND();
        adminEmail = uniqueEmail("al.admin");
        managerEmail = uniqueEmail("al.manager");
        userEmail = uniqueEmail("al.user");
        inactiveEmail = uniqueEmail("al.inactive");
        std::tie(adminToken, adminId) =
            b.signUp(adminEmail, {{"full_name", "Ada Admin"}, {"business_name", "Log Build"}});
        workspaceId = b.workspaceOf(adminToken);
        assignedProject = createProject({{"workspace_id", workspaceId}, {"project_name", "Assigned Yard"}});
        otherProject = createProject({{"workspace_id", workspaceId}, {"project_name", "Other Yard"}});
        tenderProject = createProject({{"workspace_id", workspaceId},
                                       {"project_name", "Tender Yard"},
                                       {"project_visibility", "tender_workspace"}});
        // The check has to come before these ids are used, since an empty one would otherwise go
        // into the assignments and the tender below.
        QVERIFY(!assignedProject.isEmpty() && !otherProject.isEmpty() && !tenderProject.isEmpty());

        QString managerId;
        std::tie(managerToken, managerId) = b.join(adminId, workspaceId, managerEmail, "Mia Manager", "manager");
        QVERIFY(!b.join(adminId, workspaceId, userEmail, "Uri User", "user").first.isEmpty());
        const QString inactiveId = b.join(adminId, workspaceId, inactiveEmail, "Ina Inactive", "manager").second;
        QVERIFY(!managerId.isEmpty() && !inactiveId.isEmpty());
        // A manager who may allocate projects sees the whole register; this one sees only assignments.
        const Reply narrowed =
            b.send("PATCH", "/rest/v1/workspace_members?id=eq." + b.memberRowOf(managerId),
                   QJsonObject{{"can_assign_projects", false}, {"can_manage_users", false}}, b.serviceKey);
        QVERIFY2(narrowed.status == 200, narrowed.body.constData());
        // The manager's assignment carries the commercial flag of the project; the member does not.
        const Reply assigned = b.send("POST", "/rest/v1/project_assignments",
                                      QJsonObject{{"project_id", assignedProject},
                                                  {"workspace_id", workspaceId},
                                                  {"member_id", b.memberRowOf(managerId)},
                                                  {"assignment_scope", "primary_manager"},
                                                  {"can_view", true},
                                                  {"can_view_commercial", true}},
                                      b.serviceKey);
        QVERIFY2(assigned.status == 201, assigned.body.constData());
        // This account keeps the manager role and loses only its active status. An active manager
        // would at least see the tender project, as managerSeesAssignedProjectsAndTenders shows,
        // so the empty log expected later comes from the suspension and not from the lack of an
        // assignment.
        const Reply suspended = b.send("PATCH", "/rest/v1/workspace_members?id=eq." + b.memberRowOf(inactiveId),
                                       QJsonObject{{"status", "suspended"}}, b.serviceKey);
        QVERIFY2(suspended.status == 200, suspended.body.constData());
        // A manager with commercial access of the member's own, assigned to the same project.
        commercialEmail = uniqueEmail("al.commercial");
        const QString commercialId = b.join(adminId, workspaceId, commercialEmail, "Cora Commercial", "manager").second;
        QVERIFY(!commercialId.isEmpty());
        // This is the reverse of the first manager: here the member row carries the commercial
        // flag and the assignment below does not. Together the two accounts show that the member's
        // own flag decides whether the margin is seen.
        const Reply widened = b.send(
            "PATCH", "/rest/v1/workspace_members?id=eq." + b.memberRowOf(commercialId),
            QJsonObject{{"can_assign_projects", false}, {"can_manage_users", false}, {"can_view_commercial", true}},
            b.serviceKey);
        QVERIFY2(widened.status == 200, widened.body.constData());
        const Reply commercialAssigned = b.send("POST", "/rest/v1/project_assignments",
                                                QJsonObject{{"project_id", assignedProject},
                                                            {"workspace_id", workspaceId},
                                                            {"member_id", b.memberRowOf(commercialId)},
                                                            {"assignment_scope", "primary_manager"},
                                                            {"can_view", true}},
                                                b.serviceKey);
        QVERIFY2(commercialAssigned.status == 201, commercialAssigned.body.constData());
        // The assigned project is live and was won as a tender with a margin.
        const Reply live = b.send("PATCH", "/rest/v1/projects?id=eq." + assignedProject,
                                  QJsonObject{{"status", "Active"}}, b.serviceKey);
        QVERIFY2(live.status == 200, live.body.constData());
        // The tender ties the planning project to the project it became. Its margin of 12.5 is
        // what appears as "12.5% proposed" in the expected label, and no forecast is given, hence
        // "Not set forecast".
        const Reply tender = b.send("POST", "/rest/v1/intelligence_tenders",
                                    QJsonObject{{"workspace_id", workspaceId},
                                                {"tender_name", "Assigned Yard tender"},
                                                {"planning_project_id", tenderProject},
                                                {"won_project_id", assignedProject},
                                                {"status", "won"},
                                                {"tender_margin", 12.5}},
                                    b.serviceKey);
        QVERIFY2(tender.status == 201, tender.body.constData());
        // This is the only statement in the workspace, so a count of 1 means that a person can see
        // it and 0 that they cannot.
        const Reply statement = b.send(
            "POST", "/rest/v1/commercial_statements",
            QJsonObject{{"project_id", assignedProject}, {"statement_json", QJsonObject{{"variations", QJsonArray{}}}}},
            b.serviceKey);
        QVERIFY2(statement.status == 201, statement.body.constData());
    }

    // The comparison covers the order of the names as well as the names. Three groups are expected
    // although no records were created, so a project without actions still has its group.
    void administratorSeesEveryProject() {
        const Seen seen = seenBy(adminEmail);
        QVERIFY(seen.access);
        QCOMPARE(seen.portfolio, (QStringList{"Assigned Yard", "Other Yard", "Tender Yard"}));
        QCOMPARE(seen.groups, 3);
        QCOMPARE(seen.statements, 1);
    }

    void managerSeesAssignedProjectsAndTenders() {
        const Seen seen = seenBy(managerEmail);
        QVERIFY(seen.access);
        QCOMPARE(seen.portfolio, (QStringList{"Assigned Yard", "Tender Yard"}));
        // No commercial access of the member's own: the app does not ask ...
        QCOMPARE(seen.statements, 0);
        // An empty answer and a question never sent both give 0 statements. The missing table in
        // the batches shows that it was the second.
        QVERIFY(!seen.batches.contains("commercial_statements"));
        // ... and the database does not answer either, whatever the assignment says.
        const Reply direct = b.get("/rest/v1/commercial_statements?select=project_id", managerToken);
        QCOMPARE(direct.status, 200);
        QCOMPARE(direct.rows().size(), 0);
        // The administrator's single row proves that the statement exists, so the manager's empty
        // reply above is a matter of access and not of missing data.
        QCOMPARE(b.get("/rest/v1/commercial_statements?select=project_id", adminToken).rows().size(), 1);
    }

    // Both the portfolio and the project's own log open without an error; the margin shows to the
    // administrator and to a member with commercial access, and to nobody else.
    void tenderMarginShownToThoseAllowed_data() {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("portfolio");
        QTest::addColumn<QString>("single");
        const QString margin = "Margin: 12.5% proposed / Not set forecast";
        QTest::newRow("administrator") << "admin" << margin << margin;
        QTest::newRow("manager with commercial access") << "commercial" << margin << margin;
        QTest::newRow("manager without it") << "manager"
                                            << "-"
                                            << "-";
        // The two logs refuse in different ways. The portfolio loads without the assigned project,
        // which gives "no group", while the project's own log ends in an error, whose message
        // marginsSeenBy returns as the label.
        QTest::newRow("plain user") << "user"
                                    << "no group"
                                    << "Project review is unavailable";
    }
    void tenderMarginShownToThoseAllowed() {
        QFETCH(QString, who);
        QFETCH(QString, portfolio);
        QFETCH(QString, single);
        // The table names people by a short key because the addresses are generated at run time. A
        // key that is not in this map would give an empty address.
        const QHash<QString, QString> emails{
            {"admin", adminEmail}, {"commercial", commercialEmail}, {"manager", managerEmail}, {"user", userEmail}};
        const QPair<QString, QString> seen = marginsSeenBy(emails.value(who));
        QCOMPARE(seen.first, portfolio);
        QCOMPARE(seen.second, single);
    }

    void othersGetAnEmptyLog_data() {
        QTest::addColumn<QString>("who");
        QTest::newRow("user role") << "user";
        QTest::newRow("inactive manager") << "inactive";
    }
    void othersGetAnEmptyLog() {
        QFETCH(QString, who);
        const Seen seen = seenBy(who == "user" ? userEmail : inactiveEmail);
        QVERIFY(!seen.access);
        QVERIFY(seen.portfolio.isEmpty());
        QCOMPARE(seen.groups, 0);
        // No read filtered by project id was sent at all, so the log is empty because nothing was
        // asked for, not because the answers were thrown away.
        QVERIFY(seen.batches.isEmpty());
    }

    // A hundred ids per read splits 250 projects into 100, 100 and 50. The new account is the
    // administrator of its own workspace, so all the projects are visible without assignments.
    void largePortfolioIsReadInBatches() {
        const QString email = uniqueEmail("al.large");
        const QByteArray token = b.signUp(email, {{"full_name", "Lars Large"}, {"business_name", "Large Build"}}).first;
        const QString workspace = b.workspaceOf(token);
        QJsonArray rows;
        for (int i = 0; i < 250; ++i) {
            // The number is padded to three digits so that the order by name is also the order by
            // number: "Plot 002" comes before "Plot 010", and "Plot 000" must be first.
            rows.append(QJsonObject{{"workspace_id", workspace},
                                    {"project_name", QString("Plot %1").arg(i, 3, 10, QChar('0'))}});
        }
        const Reply created = b.send("POST", "/rest/v1/projects", rows, b.serviceKey);
        QVERIFY2(created.status == 201, created.body.constData());
        const Seen seen = seenBy(email);
        QCOMPARE(seen.portfolio.size(), 250);
        QCOMPARE(seen.portfolio.first(), QString("Plot 000"));
        // The new projects have no action items, so one page answers each batch and the list holds
        // one entry per batch. The order of the sizes counts too: the short batch comes last.
        QCOMPARE(seen.batches.value("project_action_items"), (QList<int>{100, 100, 50}));
        QCOMPARE(seen.batches.value("programme_states"), (QList<int>{100, 100, 50}));
        QCOMPARE(seen.groups, 250);
    }
};

} // namespace

// These tests use providers and the network but no widgets, so the variant without a graphical
// application is enough.
PELLORIN_TEST_GUILESS_MAIN(TestActionLogAccessLive)
#include "test_action_log_access_live.moc"
