// Tender workflow step statuses stored in the test backend: who may set them, what the procedure
// refuses, and that every other entry of the tender's workflow map stays as it was.

#include "async/wait_for.h"
#include "backend_http.h"
#include "model/records/data/design_repository.h"
#include "model/records/domain/tender_workflow.h"
#include "live_backend.h"

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::testing;

namespace {

// Runs the step-setting procedure against the test backend and compares the whole stored workflow
// map before and after. initTestCase creates an admin, a plain member of the same workspace and a
// stranger with a workspace elsewhere; the tests share these accounts but each call of
// newWorkflowTender makes a new tender. Writes go through DesignRepository where the app's path is
// under test and straight to the procedure where the refusal code matters. Stored maps are read
// back with the backend's service key, apart from the signed-in accounts.
class TestTenderWorkflowLive : public QObject {
    Q_OBJECT

    BackendHttp b;
    QByteArray admin, plain, stranger;
    QString workspaceId;
    // The repositories work through these signed-in clients, while the tokens above serve the
    // direct HTTP calls.
    std::unique_ptr<backend::BackendClient> adminClient, plainClient;

    // A tender of the admin's workspace (its planning project made by the database) whose workflow
    // map already holds entries of other screens.
    QPair<QString, QString> newWorkflowTender(const QString &name) {
        // The select part names the two columns wanted back, so the planning project's id arrives
        // with the insert and needs no second request.
        const Reply made = b.send("POST", "/rest/v1/intelligence_tenders?select=id,planning_project_id",
                                  QJsonObject{{"workspace_id", workspaceId},
                                              {"tender_name", name},
                                              {"workflow_exceptions", QJsonObject{{"bid_decision", "{\"go\":true}"},
                                                                                  {"programme", "client's own"},
                                                                                  {"step:isv:status", "completed"}}}},
                                  admin);
        // QVERIFY returns without a value and cannot be used in a function that returns a pair. A
        // failed insert is logged and gives two empty ids instead, which a caller can test for.
        if (made.status != 201) {
            qWarning() << made.body;
            return {};
        }
        const QJsonObject row = made.rows().first().toObject();
        return {row["id"].toString(), row["planning_project_id"].toString()};
    }

    QJsonObject storedWorkflowMap(const QString &tenderId) {
        // Reading with the service key keeps the check independent of the rights of the member
        // under test. The tender must exist, since the first row is taken without a test.
        return b.get("/rest/v1/intelligence_tenders?select=workflow_exceptions&id=eq." + tenderId, b.serviceKey)
            .rows()
            .first()["workflow_exceptions"]
            .toObject();
    }

private Q_SLOTS:
    void initTestCase() {
        PELLORIN_NEED_TEST_BACKEND();
        const QString adminEmail = uniqueEmail("tw.admin");
        const QString plainEmail = uniqueEmail("tw.plain");
        QString adminId;
        std::tie(admin, adminId) = b.signUp(adminEmail, {{"full_name", "Tia Admin"}, {"business_name", "Steps Ltd"}});
        // The workspace id is needed by the join below and by every tender made later, so it is
        // settled before anything else.
        workspaceId = b.workspaceOf(admin);
        QVERIFY(!workspaceId.isEmpty());
        // Joined to the admin's workspace with the role "user": a colleague, unlike the stranger,
        // so the two refusals cover different cases.
        plain = b.join(adminId, workspaceId, plainEmail, "Pat Plain", "user").first;
        QVERIFY(!plain.isEmpty());
        stranger = b.signUp(uniqueEmail("tw.stranger"), {{"full_name", "Sam"}, {"business_name", "Elsewhere"}}).first;
        // The clients are opened by email address, so both accounts must have been created first.
        adminClient = liveClient(adminEmail);
        plainClient = liveClient(plainEmail);
    }

    void memberSetsStatusAndNoteKeepingOtherEntries() {
        const auto [tenderId, projectId] = newWorkflowTender("Steps School");
        QVERIFY(!tenderId.isEmpty());
        DesignRepository repository(adminClient.get());
        // Each call is waited for before the next starts, so the second write meets a map that
        // already holds the first.
        async::waitForTask(repository.setTenderWorkflowStep(tenderId, "design:team", "na", "Client's designer"));
        async::waitForTask(repository.setTenderWorkflowStep(tenderId, "programme", "open", ""));
        // Comparing the complete map catches a lost entry as well as a wrong one: three seeded
        // entries plus a status and a note for each of two steps make seven. An empty note is
        // stored as an empty text, not left out.
        QCOMPARE(storedWorkflowMap(tenderId), (QJsonObject{{"bid_decision", "{\"go\":true}"},
                                                           {"programme", "client's own"},
                                                           {"step:isv:status", "completed"},
                                                           {"step:design:team:status", "na"},
                                                           {"step:design:team:note", "Client's designer"},
                                                           {"step:programme:status", "open"},
                                                           {"step:programme:note", ""}}));
        const TenderWorkflow workflow = async::waitForTask(repository.tenderWorkflow(tenderId));
        // The repository's read must agree with the map as stored, parsed by the same function.
        QCOMPARE(workflow, TenderWorkflow::fromJson(storedWorkflowMap(tenderId)));
        // The stored "open" wins over the bare key that meant not applicable.
        QCOMPARE(workflowStatus(workflow, "programme"), QString("open"));
        // The step's own colon survives the round trip through "step:design:team:status".
        QCOMPARE(workflowStatus(workflow, "design:team"), QString("na"));
        QCOMPARE(workflowStepNote(workflow, "design:team"), QStringLiteral("Client's designer"));
        // The planning project finds its tender.
        QCOMPARE(async::waitForTask(repository.projectTender(projectId)), tenderId);
        // A project without a tender is an ordinary answer, an empty optional, and not an error.
        QCOMPARE(async::waitForTask(repository.projectTender("00000000-0000-4000-8000-000000000000")), std::nullopt);
    }

    void refusedCallsChangeNothing_data() {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("noteLength");
        QTest::addColumn<QString>("code");
        // 42501 is PostgreSQL's code for insufficient privilege. Being in the right workspace is
        // not enough to set a step.
        QTest::newRow("member without preconstruction access") << "plain"
                                                               << "design:team"
                                                               << "na" << 3 << "42501";
        QTest::newRow("member of another company") << "stranger"
                                                   << "design:team"
                                                   << "na" << 3 << "42501";
        // 22023 is PostgreSQL's code for an invalid parameter value; malformed step keys and
        // unsupported statuses share it.
        QTest::newRow("step key with a quote") << "admin"
                                               << "design'team"
                                               << "na" << 3 << "22023";
        QTest::newRow("step key with a space") << "admin"
                                               << "design team"
                                               << "na" << 3 << "22023";
        QTest::newRow("empty step key") << "admin"
                                        << ""
                                        << "na" << 3 << "22023";
        QTest::newRow("unknown status") << "admin"
                                        << "design:team"
                                        << "done" << 3 << "22023";
        // Statuses are matched by exact case, so "NA" is as unknown as "done".
        QTest::newRow("status in capitals") << "admin"
                                            << "design:team"
                                            << "NA" << 3 << "22023";
        // One character over the limit. The code differs from the other bad inputs: 22001,
        // PostgreSQL's code for text that is too long.
        QTest::newRow("note over 4,000 characters") << "admin"
                                                    << "design:team"
                                                    << "na" << 4001 << "22001";
    }
    void refusedCallsChangeNothing() {
        QFETCH(QString, who);
        QFETCH(QString, step);
        QFETCH(QString, status);
        QFETCH(int, noteLength);
        QFETCH(QString, code);
        // The admin makes the tender whoever is about to call, so plain and stranger meet a tender
        // that exists and the refusal is about their rights.
        const QString tenderId = newWorkflowTender("Refused " + who).first;
        QVERIFY(!tenderId.isEmpty());
        const QJsonObject before = storedWorkflowMap(tenderId);
        const QByteArray &token = who == "plain" ? plain : who == "stranger" ? stranger : admin;
        // The procedure is called directly, not through DesignRepository, so the backend's own
        // checks are tested and its error code can be read.
        const Reply refused = b.rpc("set_tender_workflow_step",
                                    QJsonObject{{"p_tender_id", tenderId},
                                                {"p_step", step},
                                                {"p_status", status},
                                                {"p_note", QString(noteLength, QLatin1Char('n'))}},
                                    token);
        QCOMPARE(refused.code(), code);
        // A refusal must leave no trace: the seeded entries are the same and no half-written
        // status or note was added.
        QCOMPARE(storedWorkflowMap(tenderId), before);
    }

    void longestNoteIsKept() {
        const QString tenderId = newWorkflowTender("Long note").first;
        // A two-byte letter in UTF-8 tells the two ways of counting apart: a limit measured in
        // bytes would refuse this note, one measured in characters keeps it.
        const QString note(tenderWorkflowNoteLimit, QChar(0x00E9)); // 4,000 characters, 8,000 bytes
        DesignRepository repository(adminClient.get());
        async::waitForTask(repository.setTenderWorkflowStep(tenderId, "isv", "completed", note));
        QCOMPARE(storedWorkflowMap(tenderId).value("step:isv:note").toString(), note);
    }

    void plainMemberReadsNothingAndIsRefusedThroughTheApp() {
        const QString tenderId = newWorkflowTender("Plain reads").first;
        DesignRepository repository(plainClient.get());
        // The read throws instead of giving an empty workflow, so a member without access does not
        // see a tender whose steps all look untouched.
        QVERIFY_THROWS_EXCEPTION(std::exception, async::waitForTask(repository.tenderWorkflow(tenderId)));
        QVERIFY_THROWS_EXCEPTION(std::exception, async::waitForTask(repository.setTenderWorkflowStep(
                                                     tenderId, "design:team", "completed", "")));
        // The seeded map has no "design:team" entry, so an empty result shows that the refused
        // write stored nothing.
        QCOMPARE(workflowStatus(TenderWorkflow::fromJson(storedWorkflowMap(tenderId)), "design:team"), std::nullopt);
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestTenderWorkflowLive)
#include "test_tender_workflow_live.moc"
