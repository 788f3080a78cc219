// The company procurement preference stored in the test backend: who reads it, who may set it.

#include "async/wait_for.h"
#include "backend_http.h"
#include "model/projects/data/company_procurement_repository.h"
#include "live_backend.h"

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::testing;

// Works with three accounts on one workspace: its administrator, a manager who joined it, and the
// administrator of another company. The workspace and its stored mode are shared by the slots, so
// a test that needs a certain mode stores it first.
class TestCompanyProcurementLive : public QObject {
    Q_OBJECT

    BackendHttp b;
    QString workspaceId;
    QString adminEmail, memberEmail, outsiderEmail;
    std::unique_ptr<backend::BackendClient> adminClient, memberClient, outsiderClient;

    // Reads through a new repository each time, so nothing held by an earlier instance can stand
    // in for the backend's answer.
    CompanyProcurementMode modeFor(backend::BackendClient &client) {
        CompanyProcurementRepository repository(&client);
        return async::waitForTask(repository.companyMode(workspaceId));
    }
    // Writes with the service key instead of as one of the three users. Merging on workspace_id
    // makes it work whether or not a row exists, so tests need not care what ran before them.
    void storeDirectly(const QString &mode) {
        const Reply r = b.send("POST", "/rest/v1/workspace_procurement_preferences?on_conflict=workspace_id",
                               QJsonObject{{"workspace_id", workspaceId}, {"mode", mode}}, b.serviceKey,
                               "resolution=merge-duplicates,return=minimal");
        // A failure here leaves only this helper: the test is marked failed, but the calling slot
        // runs on.
        QVERIFY2(r.status == 201 || r.status == 200 || r.status == 204, r.body.constData());
    }

private Q_SLOTS:
    void initTestCase() {
        PELLORIN_NEED_TEST_BACKEND();
        adminEmail = uniqueEmail("design.admin");
        memberEmail = uniqueEmail("design.member");
        outsiderEmail = uniqueEmail("design.outsider");
        QString adminId;
        QByteArray adminToken;
        std::tie(adminToken, adminId) =
            b.signUp(adminEmail, {{"full_name", "Ada Admin"}, {"business_name", "Mode Build"}});
        b.signUp(outsiderEmail, {{"full_name", "Olly Outsider"}, {"business_name", "Elsewhere Ltd"}});
        // Needs the administrator's token, so it has to follow that sign-up. All later steps use
        // this id.
        workspaceId = b.workspaceOf(adminToken);
        QVERIFY(!workspaceId.isEmpty());
        // The join is the one step that is given the member's address, so it has to come before
        // liveClient() uses that address.
        QVERIFY(!b.join(adminId, workspaceId, memberEmail, "Mo Manager", "manager").first.isEmpty());
        adminClient = liveClient(adminEmail);
        memberClient = liveClient(memberEmail);
        outsiderClient = liveClient(outsiderEmail);
    }

    // Relies on standing before the slots that store a mode, as Qt Test runs slots in the order
    // they are declared.
    void noRowReadsAsBoth() { QCOMPARE(modeFor(*adminClient), CompanyProcurementMode::both); }

    void administratorSetsModeForEveryMember() {
        CompanyProcurementRepository repository(adminClient.get());
        async::waitForTask(repository.saveCompanyMode(workspaceId, CompanyProcurementMode::traditional));
        QCOMPARE(modeFor(*adminClient), CompanyProcurementMode::traditional);
        QCOMPARE(modeFor(*memberClient), CompanyProcurementMode::traditional);
        // A second save replaces the one row.
        async::waitForTask(repository.saveCompanyMode(workspaceId, CompanyProcurementMode::designBuild));
        QCOMPARE(modeFor(*memberClient), CompanyProcurementMode::designBuild);
        // Looks at the table itself: the repository returns one mode and could not show a second
        // row, nor the exact spelling that is stored.
        const Reply rows = b.get(
            "/rest/v1/workspace_procurement_preferences?select=mode&workspace_id=eq." + workspaceId, b.serviceKey);
        QCOMPARE(rows.rows().size(), 1);
        QCOMPARE(rows.rows().first()["mode"].toString(), QString("designBuild"));
    }

    // One account is inside the company without being its administrator, the other is an
    // administrator but of a different company.
    void othersCannotSetIt_data() {
        QTest::addColumn<QString>("who");
        QTest::newRow("manager of the company") << "member";
        QTest::newRow("another company's administrator") << "outsider";
    }
    void othersCannotSetIt() {
        QFETCH(QString, who);
        // Differs from the designBuild tried below, so a write that slipped through would show in
        // the last comparison.
        storeDirectly("traditional");
        backend::BackendClient &client = who == "member" ? *memberClient : *outsiderClient;
        CompanyProcurementRepository repository(&client);
        // Any standard exception satisfies this line, so the read after it is what shows that the
        // stored mode stayed.
        QVERIFY_THROWS_EXCEPTION(std::exception, async::waitForTask(repository.saveCompanyMode(
                                                     workspaceId, CompanyProcurementMode::designBuild)));
        QCOMPARE(modeFor(*adminClient), CompanyProcurementMode::traditional);
    }

    void outsiderSeesNoPreference() {
        storeDirectly("designBuild");
        // A row the reader may not see gives the same result as no row. Storing designBuild first
        // keeps the two apart from a mode that was really read.
        QCOMPARE(modeFor(*outsiderClient), CompanyProcurementMode::both);
    }

    void unknownModeNamesAreRefused_data() {
        QTest::addColumn<QString>("mode");
        QTest::newRow("other letter case") << "DesignBuild";
        QTest::newRow("snake case") << "design_build";
    }
    void unknownModeNamesAreRefused() {
        QFETCH(QString, mode);
        storeDirectly("traditional");
        // Sent as a plain request because the repository takes an enum value and could not express
        // a wrong name.
        const Reply r = b.send("POST", "/rest/v1/workspace_procurement_preferences?on_conflict=workspace_id",
                               QJsonObject{{"workspace_id", workspaceId}, {"mode", mode}}, b.serviceKey,
                               "resolution=merge-duplicates,return=minimal");
        // This is PostgreSQL's code for a violated check constraint, so the refusal comes from the
        // table and not from the client.
        QCOMPARE(r.code(), QString("23514"));
        QCOMPARE(modeFor(*memberClient), CompanyProcurementMode::traditional);
    }
};

PELLORIN_TEST_MAIN(TestCompanyProcurementLive)
#include "test_company_procurement_live.moc"
