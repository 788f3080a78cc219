// Who may change a project's delay document, asked of the backend the way the page asks: the
// answer agrees with the document's own row policies, so a company manager who sees the project
// may write it without the delay flag, while a member who only views the project may not.

#include "async/wait_for.h"
#include "backend_http.h"
#include "core/backend/client_accounts_backend.h"
#include "features/project_events/data/delay_log_services.h"
#include "live_backend.h"

#include <QTest>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::project_events;
using namespace pellorin::testing;

namespace {

// Setup signs up two companies and gives the first one a project with three members. Each data row
// then builds a client from one person's email to ask canWriteDelayDocument, and repeats the write
// by plain request with that person's token. The maps are keyed by the short name the rows carry
// in who, so a new row needs an entry in both.
class TestDelayWriteRightLive : public QObject {
    Q_OBJECT

    BackendHttp b;
    QString adminId, workspaceId, projectId;
    QMap<QString, QByteArray> tokens;
    QMap<QString, QString> emails;

    // Needs adminId, workspaceId, projectId and the admin token filled in already, so it can run
    // only after the project has been created.
    void member(const QString &who, const QString &companyRole, bool delayFlag) {
        emails[who] = uniqueEmail("delay.right." + who);
        QString userId;
        std::tie(tokens[who], userId) = b.join(adminId, workspaceId, emails[who], "Member " + who, companyRole);
        QJsonObject row{{"project_id", projectId}, {"workspace_id", workspaceId}, {"user_id", userId}};
        // Without the flag the column is left out rather than sent as false, so those members get
        // whatever the database gives by default.
        if (delayFlag) {
            row.insert("can_manage_delays", true);
        }
        const Reply assigned = b.send("POST", "/rest/v1/project_assignments", row, tokens["admin"]);
        QCOMPARE(assigned.status, 201);
    }

private Q_SLOTS:
    void initTestCase() {
        PELLORIN_NEED_TEST_BACKEND();
        emails["admin"] = uniqueEmail("delay.right.admin");
        std::tie(tokens["admin"], adminId) =
            b.signUp(emails["admin"], {{"full_name", "Ada Admin"}, {"business_name", "Right Build"}});
        QVERIFY(!tokens["admin"].isEmpty());
        workspaceId = b.workspaceOf(tokens["admin"]);
        const Reply p =
            b.send("POST", "/rest/v1/projects?select=id",
                   QJsonObject{{"workspace_id", workspaceId}, {"project_name", "Right Yard"}}, tokens["admin"]);
        // Checked before the rows are read: a refused insert would leave no first row to take the
        // id from.
        QCOMPARE(p.status, 201);
        projectId = p.rows().first()["id"].toString();
        member("manager", "manager", false);
        member("delays", "user", true);
        member("viewer", "user", false);
        // The outsider signs up with a separate business and is not assigned to the project, so
        // the token is genuine but belongs to another company.
        emails["outsider"] = uniqueEmail("delay.right.outsider");
        tokens["outsider"] =
            b.signUp(emails["outsider"], {{"full_name", "Otto Outsider"}, {"business_name", "Other Build"}}).first;
    }

    void theAnswerFollowsThePolicy_data() {
        QTest::addColumn<QString>("who");
        QTest::addColumn<bool>("mayWrite");
        QTest::newRow("company admin") << "admin" << true;
        QTest::newRow("manager without the delay flag") << "manager" << true;
        QTest::newRow("user with the delay flag") << "delays" << true;
        QTest::newRow("user who only views") << "viewer" << false;
        QTest::newRow("another company") << "outsider" << false;
    }
    void theAnswerFollowsThePolicy() {
        QFETCH(QString, who);
        QFETCH(bool, mayWrite);
        auto client = liveClient(emails[who]);
        auto accounts = std::make_shared<ClientAccountsBackend>(*client);
        QCOMPARE(async::waitForTask(project_events::canWriteDelayDocument(accounts, projectId)), mayWrite);

        // The document's own policy says the same.
        const QJsonObject document{{"version", 1}, {"events", QJsonArray()}, {"dismissedSignalKeys", QJsonArray()}};
        // An upsert on project_id: the first permitted person creates the row and later ones
        // overwrite it, so the data rows do not depend on their order.
        const Reply written = b.send("POST", "/rest/v1/delay_eot_states?on_conflict=project_id",
                                     QJsonObject{{"project_id", projectId}, {"state_json", document}}, tokens[who],
                                     "return=representation,resolution=merge-duplicates");
        // Both 200 and 201 count as written, since an upsert may update or insert. For the viewer
        // and the outsider any other status passes, and the body is printed on a mismatch.
        QVERIFY2((written.status == 200 || written.status == 201) == mayWrite, written.body.constData());
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestDelayWriteRightLive)
#include "test_delay_write_right_live.moc"
