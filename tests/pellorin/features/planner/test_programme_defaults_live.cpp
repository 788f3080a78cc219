// The title-block defaults against the test backend: who may read and write the branding and
// settings rows, and an administrator's save reaching a colleague's app.

#include "async/wait_for.h"
#include "backend_http.h"
#include "core/backend/client_accounts_backend.h"
#include "core/platform/app_settings.h"
#include "core/session/auth_state.h"
#include "model/company/data/programme_defaults_providers.h"
#include "live_backend.h"
#include "state/provider_scope.h"

#include <QTemporaryDir>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::testing;

namespace {

// One person's app: a backend client signed in as them and a provider container over it.
struct App {
    // Declared before container and so destroyed after it. The remote and the accounts backend
    // held by the container were made from this client.
    std::unique_ptr<backend::BackendClient> client;
    std::unique_ptr<state::ProviderContainer> container;

    // The email picks the account the client signs in with and userId is what the providers
    // report, so both must belong to the same person. Two Apps in this process share one local
    // settings store, which matters when one of them is meant to start without a copy.
    App(const QString &email, const QString &userId) {
        client = liveClient(email);
        auto accounts = std::make_shared<ClientAccountsBackend>(*client);
        container = std::make_unique<state::ProviderContainer>();
        auto remote = std::make_shared<ClientProgrammeDefaultsRemote>(*client);
        auto storage = ProgrammeDefaultsStorage::create(remote);
        container->overrideProvider(
            programmeDefaultsStorageProvider,
            state::Provider<std::shared_ptr<ProgrammeDefaultsStorage>>([storage](state::Ref &) { return storage; }));
        // The accounts backend and the user id are set straight into the state, so no sign-in flow
        // has to run before the controller can be used.
        state::setState(*container, accountsBackendProvider, std::shared_ptr<AccountsBackend>(accounts));
        state::setState(*container, signedInUserIdProvider, std::optional<QString>(userId));
    }
    ProgrammeTitleDefaultsController &controller() {
        return state::notifierOf(*container, programmeTitleDefaultsProvider);
    }
};

} // namespace

// The tests build on one another in the order they are declared. The accounts, the project and the
// global row come from initTestCase(), and rows written by one data row are still there for the
// next. Reordering the data rows can therefore change what a refused write leaves behind.
class TestProgrammeDefaultsLive : public QObject {
    Q_OBJECT

    BackendHttp b;
    QTemporaryDir dir;
    // Access tokens for an administrator, a colleague in the same company without administrator
    // rights, and the administrator of another company.
    QByteArray admin, member, outsider;
    QString adminId, memberId, outsiderId, adminEmail, memberEmail;
    QString workspaceId, projectId;
    // Undefined stands for "there was no row", which differs from a row whose value is JSON null.
    // Cleanup deletes the row in the first case and writes the old value back in the second.
    QJsonValue globalDefaultsBefore = QJsonValue::Undefined; // the backend's own title defaults, if it had any

    // With merge-duplicates the POST inserts the row, or updates the one that has the same
    // onConflict column. One call therefore tests the right to insert or to update, depending on
    // what is already stored.
    Reply upsert(const QString &table, const QJsonObject &row, const QString &onConflict, const QByteArray &token) {
        return b.send("POST", "/rest/v1/" + table + "?on_conflict=" + onConflict, row, token,
                      "resolution=merge-duplicates,return=representation");
    }
    // A name outside the three, such as "anon", gives an empty token, which stands for a caller
    // who is not signed in.
    QByteArray tokenOf(const QString &who) {
        return who == "admin" ? admin : who == "member" ? member : who == "outsider" ? outsider : QByteArray();
    }

private Q_SLOTS:
    void initTestCase() {
        PELLORIN_NEED_TEST_BACKEND();
        pellorin::detail::resetAppPlatform(dir.path());
        adminEmail = uniqueEmail("brand.admin");
        memberEmail = uniqueEmail("brand.member");
        std::tie(admin, adminId) = b.signUp(adminEmail, {{"full_name", "Ann Admin"}, {"business_name", "Brand Build"}});
        // This email is not kept, because no App is made for the outsider. The token is enough for
        // the direct requests.
        std::tie(outsider, outsiderId) = b.signUp(uniqueEmail("brand.other"), {{"business_name", "Other Co"}});
        QVERIFY(!admin.isEmpty() && !outsider.isEmpty());
        workspaceId = b.workspaceOf(admin);
        // Joins the administrator's workspace with the company role user and project manager
        // access, so the member belongs to the company but may not change its branding.
        std::tie(member, memberId) = b.join(adminId, workspaceId, memberEmail, "Mo Member", "user", "project_manager");
        QVERIFY(!member.isEmpty());
        // Created by the administrator, and the member is not put on it. The project rows in
        // settingsRows() depend on that.
        const Reply p = b.send("POST", "/rest/v1/projects?select=id",
                               QJsonObject{{"workspace_id", workspaceId},
                                           {"project_name", "Brand Yard"},
                                           {"project_manager_name", "Pat"},
                                           {"status", "Planned"}},
                               admin);
        QVERIFY2(p.status == 201, p.body.constData());
        projectId = p.rows().first()["id"].toString();
        // A global row, as the service writes them. Every company that has not saved its own title
        // defaults reads it, so the one there before is put back when the test ends.
        const Reply before = b.get("/rest/v1/app_settings?select=value&id=eq.programme_title_defaults", b.serviceKey);
        QVERIFY2(before.status == 200, before.body.constData());
        // No row leaves the field Undefined, which is what tells cleanup to delete.
        if (!before.rows().isEmpty())
            globalDefaultsBefore = before.rows().first()["value"];
        QCOMPARE(upsert("app_settings",
                        {{"id", "programme_title_defaults"}, {"value", QJsonObject{{"companyName", "Global"}}}}, "id",
                        b.serviceKey)
                     .status,
                 201);
    }
    void cleanupTestCase() {
        // The request is sent first and its status checked last, so the local platform is reset
        // even when the restore fails.
        const Reply restored =
            globalDefaultsBefore.isUndefined()
                ? b.send("DELETE", "/rest/v1/app_settings?id=eq.programme_title_defaults", QJsonValue::Undefined,
                         b.serviceKey)
                : upsert("app_settings", {{"id", "programme_title_defaults"}, {"value", globalDefaultsBefore}}, "id",
                         b.serviceKey);
        pellorin::detail::resetAppPlatform({});
        QVERIFY2(restored.status < 300, restored.body.constData());
    }

    void brandingRows_data() {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("updatedBy"); // "self", "other" or "none"
        QTest::addColumn<bool>("writes");
        // The order matters. The two permitted writes come first, so the row exists by the time
        // the refused ones are tried and still holds the marker of the second.
        QTest::newRow("admin writes as self") << "admin"
                                              << "self" << true;
        QTest::newRow("admin writes without a writer") << "admin"
                                                       << "none" << true;
        QTest::newRow("admin names someone else") << "admin"
                                                  << "other" << false;
        QTest::newRow("member") << "member"
                                << "self" << false;
        QTest::newRow("other company's admin") << "outsider"
                                               << "self" << false;
        QTest::newRow("anonymous") << "anon"
                                   << "none" << false;
    }
    void brandingRows() {
        QFETCH(QString, who);
        QFETCH(QString, updatedBy);
        QFETCH(bool, writes);
        // An id is looked up for "self". The anonymous row asks for "none" instead, as it has no
        // id here.
        const QHash<QString, QString> ids{{"admin", adminId}, {"member", memberId}, {"outsider", outsiderId}};
        // "other" names the member, a real colleague of the administrator, so the refusal concerns
        // writing in another's name and not an unknown id. "none" sends JSON null.
        const QJsonValue writer = updatedBy == "self"    ? QJsonValue(ids.value(who))
                                  : updatedBy == "other" ? QJsonValue(memberId)
                                                         : QJsonValue();
        // The row's own tag is stored as the company name, which tells this write apart from those
        // before it.
        const QString marker = QTest::currentDataTag();
        const Reply w = upsert(
            "workspace_branding",
            {{"workspace_id", workspaceId}, {"settings", QJsonObject{{"companyName", marker}}}, {"updated_by", writer}},
            "workspace_id", tokenOf(who));
        // The kind of error is left open here, so a status of 400 or above counts as refused.
        QVERIFY2(writes ? w.status < 300 : w.status >= 400, w.body.constData());
        // Read with the service key, so the result does not depend on what the writer may see.
        const Reply stored =
            b.get("/rest/v1/workspace_branding?select=settings&workspace_id=eq." + workspaceId, b.serviceKey);
        // Holds in both directions. After the refused row "member" the stored name is still "admin
        // writes without a writer", so the comparison is false and matches writes.
        QCOMPARE(stored.rows().first()["settings"]["companyName"].toString() == marker, writes);

        // Members of the company read the row; nobody else does.
        QCOMPARE(b.get("/rest/v1/workspace_branding?workspace_id=eq." + workspaceId, member).rows().size(), 1);
        QCOMPARE(b.get("/rest/v1/workspace_branding?workspace_id=eq." + workspaceId, outsider).rows().size(), 0);
    }

    void settingsRows_data() {
        QTest::addColumn<QString>("id"); // WS, PROJECT, ME (the writer) stand for ids
        QTest::addColumn<QString>("who");
        QTest::addColumn<bool>("writes");
        QTest::addColumn<QStringList>("readers"); // who may read the row afterwards
        QTest::newRow("workspace row by admin") << "workspace:WS:programme_title_defaults"
                                                << "admin" << true << QStringList{"admin", "member"};
        // The member's write is refused, yet both may read, because the row above has already
        // created this id.
        QTest::newRow("workspace row by member") << "workspace:WS:programme_title_defaults"
                                                 << "member" << false << QStringList{"admin", "member"};
        QTest::newRow("workspace row by outsider") << "workspace:WS:x"
                                                   << "outsider" << false << QStringList{};
        // The member belongs to the company but is not on the project, so the administrator is the
        // one reader.
        QTest::newRow("project row by allocator") << "project:PROJECT:defects_workflow"
                                                  << "admin" << true << QStringList{"admin"};
        // This id and the outsider's are not written by a permitted row, so there is nothing to
        // read and the list of readers is empty.
        QTest::newRow("project row by unassigned member") << "project:PROJECT:y"
                                                          << "member" << false << QStringList{};
        QTest::newRow("own user row") << "user:ME:standard_trade_template"
                                      << "member" << true << QStringList{"member"};
        // Seeded by initTestCase(). Signed-in users of both companies may read it, while even a
        // company administrator may not change it.
        QTest::newRow("global row") << "programme_title_defaults"
                                    << "admin" << false << QStringList{"admin", "member", "outsider"};
        // The id has the right shape but holds no UUID. It has to be turned down as forbidden, and
        // another error status, such as one for a failed conversion, would not pass the check.
        QTest::newRow("malformed workspace id") << "workspace:not-a-uuid:x"
                                                << "admin" << false << QStringList{};
    }
    void settingsRows() {
        QFETCH(QString, id);
        QFETCH(QString, who);
        QFETCH(bool, writes);
        QFETCH(QStringList, readers);
        const QHash<QString, QString> ids{{"admin", adminId}, {"member", memberId}, {"outsider", outsiderId}};
        // The replacement is case-sensitive, so ME leaves the lower-case "me" in "programme"
        // alone. For the member, "user:ME:standard_trade_template" gets the member's own id in the
        // middle.
        id.replace("WS", workspaceId).replace("PROJECT", projectId).replace("ME", ids.value(who));
        const QString marker = QTest::currentDataTag();
        const Reply w =
            upsert("app_settings", {{"id", id}, {"value", QJsonObject{{"note", marker}}}}, "id", tokenOf(who));
        // Stricter than in brandingRows(): the refusal has to be 401 or 403, so a malformed
        // request cannot pass for a denied one.
        QVERIFY2(writes ? w.status < 300 : (w.status == 401 || w.status == 403), w.body.constData());
        // Reading is checked for all three people, whoever made the write.
        for (const char *reader : {"admin", "member", "outsider"}) {
            const Reply r = b.get("/rest/v1/app_settings?id=eq." + QString::fromLatin1(QUrl::toPercentEncoding(id)),
                                  tokenOf(reader));
            // A reader without access gets 200 and an empty list, not an error, so the number of
            // rows is what shows the difference.
            QVERIFY2(r.status == 200, r.body.constData());
            // Asked with the service key, so that a row hidden from the reader is not mistaken for
            // one that does not exist.
            const bool exists =
                !b.get("/rest/v1/app_settings?id=eq." + QString::fromLatin1(QUrl::toPercentEncoding(id)), b.serviceKey)
                     .rows()
                     .isEmpty();
            // The condition covers both parts: one row if it exists and the reader is listed,
            // otherwise none.
            QCOMPARE(r.rows().size(), exists && readers.contains(reader) ? 1 : 0);
        }
    }

    void administratorsSaveReachesColleagues() {
        App adminApp(adminEmail, adminId);
        ProgrammeTitleDefaults defaults = ProgrammeTitleDefaults::builtIn();
        defaults.companyName = "Brand Build Ltd";
        defaults.subtitle = "Contract Programme";
        defaults.companyLogoBase64 = "UE5HIGRhdGE=";
        const auto outcome = async::waitForTask(adminApp.controller().save(defaults));
        // A backend failure is reported in the outcome and not thrown, so this has to be checked
        // before the row is looked at.
        QVERIFY2(outcome.storedRemotely, qPrintable(outcome.failureMessage));
        // Read directly from the branding table to show where the save went and that it named the
        // administrator as the writer.
        const Reply row = b.get("/rest/v1/workspace_branding?select=settings,updated_by&workspace_id=eq." + workspaceId,
                                b.serviceKey);
        QCOMPARE(row.rows().first()["settings"]["companyName"].toString(), QString("Brand Build Ltd"));
        QCOMPARE(row.rows().first()["updated_by"].toString(), adminId);

        // The colleague's app has no local copy: it loads the company's document from the backend.
        async::waitForTask(removeAppSetting(ProgrammeDefaultsStorage::localKey(workspaceId)));
        // Created after the local copy is removed. Both apps use the same settings store, so
        // otherwise the load could be answered from the administrator's copy and would prove
        // nothing about the backend.
        App memberApp(memberEmail, memberId);
        // With no local copy to return at once, the load waits for the backend's answer, and the
        // state can be read directly afterwards.
        async::waitForTask(memberApp.controller().load());
        const ProgrammeTitleDefaults loaded = memberApp.container->read(programmeTitleDefaultsProvider);
        // The whole document is compared, so a value lost on the way through the backend shows
        // even if it is not one of the three set above.
        QCOMPARE(loaded, defaults);
        QCOMPARE(loaded.companyLogoBytes(), std::optional<QByteArray>("PNG data"));

        // The colleague may not change them.
        ProgrammeTitleDefaults changed = loaded;
        changed.companyName = "Mo's Build";
        // The missing right is thrown as an AppError, unlike a backend refusal, which comes back
        // in the outcome.
        QVERIFY_THROWS_EXCEPTION(AppError, async::waitForTask(memberApp.controller().save(changed)));
    }
};

PELLORIN_TEST_MAIN(TestProgrammeDefaultsLive)
#include "test_programme_defaults_live.moc"
