// A lead's and a tender's procurement route and a lead's health project in the test backend: which
// table and columns the route write reaches, who may write it, and the health project made once
// for members who may work on the lead and refused to everyone else.

#include "async/wait_for.h"
#include "backend_http.h"
#include "core/errors/app_error.h"
#include "model/records/data/design_repository.h"
#include "live_backend.h"

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::testing;

namespace {

// The accounts and the workspace are made once and shared by the tests, while each test makes its
// own lead or tender. The repository under test runs over a signed-in client, and the results are
// checked by reading the stored rows directly.
class TestPreconstructionRouteLive : public QObject {
    Q_OBJECT

    BackendHttp b;
    // Tokens are for direct requests; the e-mail addresses below are for signing in the clients
    // that the repository uses. Admin and plain belong to the same workspace, stranger to another.
    QByteArray admin, plain, stranger;
    QString workspaceId, adminEmail, plainEmail, strangerEmail;

    // Makes a row with just a workspace and a name, whose column differs between the two tables.
    // On failure it logs the reply and returns an empty id, because QVERIFY cannot be used in a
    // function that returns a value; callers have to check the id before using it.
    QString newRow(bool isLead, const QString &name) {
        const Reply made = isLead ? b.send("POST", "/rest/v1/intelligence_opportunities?select=id",
                                           QJsonObject{{"workspace_id", workspaceId}, {"canonical_name", name}}, admin)
                                  : b.send("POST", "/rest/v1/intelligence_tenders?select=id",
                                           QJsonObject{{"workspace_id", workspaceId}, {"tender_name", name}}, admin);
        if (made.status != 201) {
            qWarning() << made.body;
            return {};
        }
        return made.rows().first()["id"].toString();
    }
    // Reads with the service key and not a member's token, so the check does not depend on the
    // account under test. The row must exist, since the first result is taken without looking at
    // the count.
    QJsonObject storedRow(bool isLead, const QString &id) {
        const QString table = isLead ? "intelligence_opportunities" : "intelligence_tenders";
        return b.get("/rest/v1/" + table + "?select=*&id=eq." + id, b.serviceKey).rows().first().toObject();
    }

private Q_SLOTS:
    void initTestCase() {
        PELLORIN_NEED_TEST_BACKEND();
        adminEmail = uniqueEmail("pr.admin");
        plainEmail = uniqueEmail("pr.plain");
        strangerEmail = uniqueEmail("pr.stranger");
        QString adminId;
        // The admin's id is needed only to add the second member, so it stays local while the
        // token is kept.
        std::tie(admin, adminId) = b.signUp(adminEmail, {{"full_name", "Pia Admin"}, {"business_name", "Routes Ltd"}});
        workspaceId = b.workspaceOf(admin);
        QVERIFY(!workspaceId.isEmpty());
        // Joins the admin's workspace in the "user" role, which the refusal tests rely on as a
        // member without preconstruction access.
        plain = b.join(adminId, workspaceId, plainEmail, "Pat Plain", "user").first;
        QVERIFY(!plain.isEmpty());
        // Signing up with another business name gives this account a workspace of its own, so it
        // is no member of the one holding the rows.
        stranger = b.signUp(strangerEmail, {{"full_name", "Sam"}, {"business_name", "Elsewhere"}}).first;
        QVERIFY(!stranger.isEmpty());
    }

    // The route column has a different name in each table, while contractor_design is named the
    // same in both.
    void routeIsWrittenToItsOwnTableAndReadBack_data() {
        QTest::addColumn<bool>("isLead");
        QTest::addColumn<QString>("routeColumn");
        QTest::newRow("tender") << false << "procurement_route";
        QTest::newRow("lead") << true << "workflow_procurement_route";
    }
    void routeIsWrittenToItsOwnTableAndReadBack() {
        QFETCH(bool, isLead);
        QFETCH(QString, routeColumn);
        const QString id = newRow(isLead, "Route row");
        QVERIFY(!id.isEmpty());
        const auto client = liveClient(adminEmail);
        DesignRepository repository(client.get());
        async::waitForTask(repository.savePreconstructionRoute(id, isLead, ProcurementRoute::designBuild, true));
        // The raw columns are checked before the repository reads the row back; a save and a read
        // that shared the same wrong column would otherwise agree with each other.
        const QJsonObject stored = storedRow(isLead, id);
        QCOMPARE(stored[routeColumn].toString(), QString("designBuild"));
        QCOMPARE(stored["contractor_design"].toBool(), true);

        const std::optional<PreconstructionRouteRow> read =
            async::waitForTask(repository.preconstructionRoute(id, isLead));
        QVERIFY(read);
        QCOMPARE(read->id, id);
        QCOMPARE(read->route, ProcurementRoute::designBuild);
        QCOMPARE(read->contractorDesign, true);
        // A new tender already has a planning project and a status, though newRow sends neither. A
        // lead's row yields none of the two.
        QCOMPARE(read->planningProjectId.has_value(), !isLead);
        QCOMPARE(read->status.has_value(), !isLead);

        // A row that is not there reads as none.
        const QString missing = QStringLiteral("00000000-0000-4000-8000-00000000abcd");
        // A well-formed id without a row gives an empty optional and no exception.
        QCOMPARE(async::waitForTask(repository.preconstructionRoute(missing, isLead)), std::nullopt);
    }

    void routeWriteIsRefusedToAnyoneButPreconstructionMembers_data() {
        QTest::addColumn<bool>("isLead");
        QTest::addColumn<QString>("who");
        QTest::newRow("tender, member without preconstruction access") << false << "plain";
        QTest::newRow("tender, member of another company") << false << "stranger";
        QTest::newRow("lead, member without preconstruction access") << true << "plain";
        QTest::newRow("lead, member of another company") << true << "stranger";
    }
    void routeWriteIsRefusedToAnyoneButPreconstructionMembers() {
        QFETCH(bool, isLead);
        QFETCH(QString, who);
        const QString id = newRow(isLead, "Guarded row");
        QVERIFY(!id.isEmpty());
        // A copy of every column, so a refused write that touched anything in the row would show
        // in the comparison at the end.
        const QJsonObject before = storedRow(isLead, id);
        const auto client = liveClient(who == "plain" ? plainEmail : strangerEmail);
        DesignRepository repository(client.get());
        // Two things are required: the refusal reaches the caller as an exception, and the row
        // stays as it was. A write that quietly changed nothing would not pass.
        QVERIFY_THROWS_EXCEPTION(std::exception, async::waitForTask(repository.savePreconstructionRoute(
                                                     id, isLead, ProcurementRoute::designBuild, true)));
        QCOMPARE(storedRow(isLead, id), before);
    }

    void leadHealthProjectIsMadeOnceAndAnsweredAgain() {
        const QString leadId = newRow(true, "Health lead");
        QVERIFY(!leadId.isEmpty());
        const auto first = liveClient(adminEmail);
        const auto second = liveClient(adminEmail);
        DesignRepository one(first.get());
        DesignRepository two(second.get());
        // Two first calls at once make one project.
        auto asking = one.ensureLeadHealthWorkspace(leadId);
        // The second task is made before the first is waited for. Waiting in between would turn
        // this into the plain repeat call, which is tested further down.
        auto racing = two.ensureLeadHealthWorkspace(leadId);
        const QString made = async::waitForTask(std::move(asking));
        const QString raced = async::waitForTask(std::move(racing));
        QVERIFY(!made.isEmpty());
        QCOMPARE(raced, made);
        QCOMPARE(async::waitForTask(one.ensureLeadHealthWorkspace(leadId)), made);
        // The lead's row keeps the project's id, the same one that all three calls returned.
        QCOMPARE(storedRow(true, leadId)["health_project_id"].toString(), made);
        const QJsonArray projects =
            b.get("/rest/v1/projects?select=id,workspace_id&id=eq." + made, b.serviceKey).rows();
        QCOMPARE(projects.size(), 1);
        // The project belongs to the workspace of the lead.
        QCOMPARE(projects.first()["workspace_id"].toString(), workspaceId);
    }

    void leadHealthProjectIsRefusedToOthers_data() {
        QTest::addColumn<QString>("who");
        QTest::newRow("member without preconstruction access") << "plain";
        QTest::newRow("member of another company") << "stranger";
        QTest::newRow("signed out") << "anon";
    }
    void leadHealthProjectIsRefusedToOthers() {
        QFETCH(QString, who);
        const QString leadId = newRow(true, "Refused lead " + who);
        QVERIFY(!leadId.isEmpty());
        // Any name other than the two members, here "anon", gives an empty token and so a call
        // without a signed-in user.
        const QByteArray token = who == "plain" ? plain : who == "stranger" ? stranger : QByteArray();
        // The function is called directly, because the test needs the reply's status and error
        // code.
        const Reply refused = b.rpc("ensure_lead_health_workspace", {{"p_opportunity_id", leadId}}, token);
        QVERIFY2(refused.status >= 400, refused.body.constData());
        if (who != "anon") {
            // 42501 is PostgreSQL's code for insufficient privilege. The signed-out call is held
            // only to a failing status, as its code is not compared.
            QCOMPARE(refused.code(), QString("42501"));
        }
        // A refused call must not leave a project id behind on the lead.
        QVERIFY(storedRow(true, leadId)["health_project_id"].isNull());
        // A lead that does not exist is refused the same way, so its absence shows nothing.
        if (who == "stranger") {
            const Reply missing = b.rpc("ensure_lead_health_workspace",
                                        {{"p_opportunity_id", "00000000-0000-4000-8000-00000000abcd"}}, token);
            QCOMPARE(missing.code(), QString("42501"));
        }
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestPreconstructionRouteLive)
#include "test_preconstruction_route_live.moc"
