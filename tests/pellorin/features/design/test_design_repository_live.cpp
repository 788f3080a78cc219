// The company procurement preference stored in the test backend: who reads it, who may set it.

#include "../permissions/backend_http.h"

#include "async/wait_for.h"
#include "backend/backend_client.h"
#include "features/design/data/design_repository.h"

#include "test_registry.h"

using namespace pellorin;
using namespace accounts_testing;

// Makes the enum known to Qt's meta-type system, so that a QVariant can hold it.
Q_DECLARE_METATYPE(CompanyProcurementMode)

class TestDesignRepositoryLive : public QObject {
    Q_OBJECT

    Backend b;
    // The administrator's workspace, found in initTestCase. All reads and writes below aim at it,
    // the outsider's included.
    QString workspaceId;
    QString adminEmail, memberEmail, outsiderEmail;
    std::unique_ptr<backend::BackendClient> adminClient, memberClient, outsiderClient;

    // Each client gets its own in-memory session storage, so the three accounts can be signed in
    // side by side without replacing one another's session.
    std::unique_ptr<backend::BackendClient> signedIn(const QString &email) {
        backend::BackendClientOptions options;
        options.sessionStorage = std::make_shared<backend::MemorySessionStorage>();
        auto client = std::make_unique<backend::BackendClient>(QUrl(b.url), QString::fromUtf8(b.anonKey), options);
        async::waitForTask(client->auth().signInWithPassword(email, "correct horse"));
        return client;
    }
    // Builds a new repository for each read, so nothing kept inside an earlier instance can answer
    // in place of the backend.
    CompanyProcurementMode modeFor(backend::BackendClient &client) {
        DesignRepository repository(&client);
        return async::waitForTask(repository.companyMode(workspaceId));
    }
    // Writes the row with the service key, past the repository and its enum. That lets a test set
    // a known starting value, or a name the enum does not have. The conflict on workspace_id is
    // merged, so repeated calls replace the one row.
    void storeDirectly(const QString &mode) {
        const Reply r = b.send("POST", "/rest/v1/workspace_procurement_preferences?on_conflict=workspace_id",
                               QJsonObject{{"workspace_id", workspaceId}, {"mode", mode}}, b.serviceKey,
                               "resolution=merge-duplicates,return=minimal");
        QVERIFY2(r.status == 201 || r.status == 200 || r.status == 204, r.body.constData());
    }

private Q_SLOTS:
    // The order matters: the administrator's sign-up provides the workspace, the invitation needs
    // that workspace and the administrator's id, and the member signs up with the invited address
    // and proves the mailbox before the clients sign in.
    void initTestCase() {
        if (b.url.isEmpty()) QSKIP("no test backend");
        adminEmail = uniqueEmail("design.admin");
        memberEmail = uniqueEmail("design.member");
        outsiderEmail = uniqueEmail("design.outsider");
        QString adminId;
        QByteArray adminToken;
        std::tie(adminToken, adminId) = b.signUp(adminEmail, {{"full_name", "Ada Admin"}, {"business_name", "Mode Build"}});
        b.signUp(outsiderEmail, {{"full_name", "Olly Outsider"}, {"business_name", "Elsewhere Ltd"}});
        workspaceId = b.get("/rest/v1/workspace_members?select=workspace_id", adminToken).rows().first()["workspace_id"].toString();
        QVERIFY(!workspaceId.isEmpty());
        // The member joins as a manager, not as an administrator, which is what othersCannotSetIt
        // relies on.
        const Reply invite = b.rpc("app_send_user_invite",
                                   {{"p_caller", adminId}, {"p_workspace_id", workspaceId}, {"p_email", memberEmail},
                                    {"p_display_name", QJsonValue::Null}, {"p_job_title", QJsonValue::Null},
                                    {"p_contact_phone", QJsonValue::Null}, {"p_company_role", "manager"},
                                    {"p_access_role", "site_manager"}},
                                   b.serviceKey);
        QCOMPARE(invite.status, 200);
        b.signUp(memberEmail, {{"full_name", "Mo Manager"}});
        // The invitation is accepted once the member shows that they read the invited mailbox.
        QVERIFY(!b.proveMailbox(memberEmail).isEmpty());
        adminClient = signedIn(adminEmail);
        memberClient = signedIn(memberEmail);
        outsiderClient = signedIn(outsiderEmail);
    }

    // Has to stay ahead of the tests that store a mode. Qt Test runs the slots in the order they
    // are declared, and the row is not removed between them.
    void noRowReadsAsBoth() { QCOMPARE(modeFor(*adminClient), CompanyProcurementMode::both); }

    void administratorSetsModeForEveryMember() {
        DesignRepository repository(adminClient.get());
        async::waitForTask(repository.saveCompanyMode(workspaceId, CompanyProcurementMode::traditional));
        QCOMPARE(modeFor(*adminClient), CompanyProcurementMode::traditional);
        // Read through another account's session, so the value has come from the backend and not
        // from the client that saved it.
        QCOMPARE(modeFor(*memberClient), CompanyProcurementMode::traditional);
        // A second save replaces the one row.
        async::waitForTask(repository.saveCompanyMode(workspaceId, CompanyProcurementMode::designBuild));
        QCOMPARE(modeFor(*memberClient), CompanyProcurementMode::designBuild);
        const Reply rows = b.get("/rest/v1/workspace_procurement_preferences?select=mode&workspace_id=eq." + workspaceId,
                                 b.serviceKey);
        // Had the second save inserted instead of replacing, there would be two rows here,
        // traditional and designBuild.
        QCOMPARE(rows.rows().size(), 1);
        QCOMPARE(rows.rows().first()["mode"].toString(), QString("designBuild"));
    }

    void othersCannotSetIt_data() {
        QTest::addColumn<QString>("who");
        QTest::newRow("manager of the company") << "member";
        QTest::newRow("another company's administrator") << "outsider";
    }
    void othersCannotSetIt() {
        QFETCH(QString, who);
        // Starts from a value other than the one the attempt tries to save, so a write that got
        // through would be visible.
        storeDirectly("traditional");
        backend::BackendClient &client = who == "member" ? *memberClient : *outsiderClient;
        DesignRepository repository(&client);
        // Accepts whatever exception the refusal raises. The read that follows is what shows the
        // stored value did not change.
        QVERIFY_THROWS_EXCEPTION(std::exception,
                                 async::waitForTask(repository.saveCompanyMode(workspaceId, CompanyProcurementMode::designBuild)));
        // Read as the administrator, because the outsider gets both whatever is stored.
        QCOMPARE(modeFor(*adminClient), CompanyProcurementMode::traditional);
    }

    void outsiderSeesNoPreference() {
        // Stores something other than the fallback, so an answer of both can only mean that the
        // row was not visible to the outsider.
        storeDirectly("designBuild");
        QCOMPARE(modeFor(*outsiderClient), CompanyProcurementMode::both);
    }

    // Names are matched by case: "DesignBuild" is not "designBuild". The unknown name falls back
    // to both and does not fail the read.
    void unknownStoredNameReadsAsBoth() {
        storeDirectly("DesignBuild");
        QCOMPARE(modeFor(*memberClient), CompanyProcurementMode::both);
    }
};

PELLORIN_TEST_MAIN(TestDesignRepositoryLive)
#include "test_design_repository_live.moc"
