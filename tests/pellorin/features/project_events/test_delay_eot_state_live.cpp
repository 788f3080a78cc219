// The delay and extension-of-time document against the test backend: a save reaches the project's
// row as an object and another machine loads it back; a save made offline stays pending and is
// what the user loads, until a later load uploads it; another company loads nothing.

#include "async/wait_for.h"
#include "backend_http.h"
#include "core/backend/client_accounts_backend.h"
#include "core/platform/app_settings.h"
#include "fake_accounts_backend.h"
#include "features/project_events/data/delay_eot_state_storage_shared.h"
#include "features/project_events/domain/delay_eot_state.h"
#include "live_backend.h"

#include <QTemporaryDir>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::project_events;
using namespace pellorin::testing;
using async::waitForTask;

namespace {

// One signed-in person on the live backend. The accounts backend is built from *client, so client
// is declared first: members are constructed in that order and released in reverse. A storage
// receives the shared backend but not the client, so the tests keep the member in scope while its
// tasks run.
struct DelayLiveMember {
    std::unique_ptr<backend::BackendClient> client;
    std::shared_ptr<ClientAccountsBackend> backend;
    explicit DelayLiveMember(const QString &email) : client(liveClient(email)) {
        backend = std::make_shared<ClientAccountsBackend>(*client);
    }
    // Builds a new storage on each call. In the tests that temporary lives to the end of the full
    // expression, so waitForTask has finished with it before it is destroyed.
    DelayEotStateStorage storage() const { return DelayEotStateStorage(backend); }
};

// Fills both the event list and the dismissed keys, so comparing whole documents after a round
// trip covers more than the events. The reference also makes the id: "EOT-01" gives "e-EOT-01".
DelayEotState documentWith(const QString &reference, double cost) {
    DelayEotEvent event;
    event.id = "e-" + reference;
    event.reference = reference;
    event.potentialCost = cost;
    event.eventDate = QDate(2026, 4, 1);
    DelayEotState state;
    state.events = {event};
    state.dismissedSignalKeys = {"weather:2026-04-01"};
    return state;
}

class TestDelayEotStateLive : public QObject {
    Q_OBJECT

    BackendHttp b;
    QTemporaryDir dir;
    QByteArray admin, outsider;
    QString adminId, adminEmail, outsiderEmail, workspaceId;

    // Creates the project as the admin and returns its id, or an empty string for any answer other
    // than 201. Callers check for the empty string before they use the id.
    QString newProject(const char *name) {
        const Reply p =
            b.send("POST", "/rest/v1/projects?select=id",
                   QJsonObject{{"workspace_id", workspaceId}, {"project_name", name}, {"status", "Planned"}}, admin);
        return p.status == 201 ? p.rows().first()["id"].toString() : QString();
    }
    // Reads the row over REST as the admin, going round the storage class under test. Without a
    // row the result is a null value, which the offline test uses to show that nothing was
    // uploaded yet.
    QJsonValue storedDocument(const QString &projectId) {
        const Reply r = b.get("/rest/v1/delay_eot_states?select=state_json&project_id=eq." + projectId, admin);
        return r.rows().isEmpty() ? QJsonValue() : r.rows().first().toObject().value("state_json");
    }
    // Another machine: nothing cached, nothing pending.
    void forgetLocalCopies(const QString &projectId) {
        // Both copies have to go. A pending copy is what a load returns while the backend cannot
        // be reached, so one left behind could stand in for the project's row.
        waitForTask(removeAppSetting(delayEotStateCachePrefix + projectId));
        waitForTask(removeAppSetting(pendingProjectStateKey(delayEotStateDocument(), projectId)));
    }

private Q_SLOTS:
    void initTestCase() {
        PELLORIN_NEED_TEST_BACKEND();
        pellorin::detail::resetAppPlatform(dir.path());
        adminEmail = uniqueEmail("delay.admin");
        outsiderEmail = uniqueEmail("delay.outsider");
        // The first value returned is the credential sent with later requests, and the second is
        // the user id, which the offline test needs for its fake user. The outsider signs up under
        // another business name, and that id is not kept.
        std::tie(admin, adminId) = b.signUp(adminEmail, {{"full_name", "Dee Admin"}, {"business_name", "Delay Build"}});
        QVERIFY(!admin.isEmpty());
        workspaceId = b.workspaceOf(admin);
        std::tie(outsider, std::ignore) =
            b.signUp(outsiderEmail, {{"full_name", "Otto Outsider"}, {"business_name", "Other Build"}});
    }
    void cleanupTestCase() { pellorin::detail::resetAppPlatform({}); }

    void savedDocumentLoadsOnAnotherMachine() {
        const QString projectId = newProject("Delay Yard");
        QVERIFY(!projectId.isEmpty());
        const DelayEotState document = documentWith("EOT-01", 1250.5);
        DelayLiveMember dee(adminEmail);
        waitForTask(dee.storage().saveDelayEotStateJson(projectId, document.toJsonText()));
        // toObject() gives an empty object for a JSON string, so the next comparison also fails if
        // the document was stored as text instead of an object.
        const QJsonObject stored = storedDocument(projectId).toObject();
        QCOMPARE(stored.value("events").toArray().first().toObject().value("reference").toString(), QString("EOT-01"));
        QVERIFY(!readAppSetting(pendingProjectStateKey(delayEotStateDocument(), projectId)));

        forgetLocalCopies(projectId);
        DelayLiveMember again(adminEmail);
        const std::optional<QString> loaded = waitForTask(again.storage().loadDelayEotStateJson(projectId));
        const DelayEotStateReading reading = readDelayEotState(loaded);
        QCOMPARE(reading.source, DelayEotStateSource::stored);
        QCOMPARE(reading.state, document);
        // The load puts the text it returned back into the cache that was emptied above.
        QCOMPARE(readAppSetting(delayEotStateCachePrefix + projectId), loaded);

        // Text that is not JSON is refused before anything is kept.
        QVERIFY_THROWS_EXCEPTION(std::exception, waitForTask(again.storage().saveDelayEotStateJson(projectId, "{x")));
        QVERIFY(!readAppSetting(pendingProjectStateKey(delayEotStateDocument(), projectId)));

        DelayLiveMember otto(outsiderEmail);
        // The local keys are made from the project id without a user, so the copy cached by the
        // previous load is dropped before the outsider asks. The empty result then has to come
        // from the backend.
        forgetLocalCopies(projectId);
        QVERIFY(!waitForTask(otto.storage().loadDelayEotStateJson(projectId)));
    }

    void offlineSaveStaysPendingUntilALaterLoad() {
        const QString projectId = newProject("Offline Yard");
        QVERIFY(!projectId.isEmpty());
        forgetLocalCopies(projectId);
        auto offline = std::make_shared<FakeAccountsBackend>();
        // The fake user has the id and email of the live member below, so the pending copy comes
        // from the same account that uploads it later.
        offline->user = SignedInUser{adminId, adminEmail};
        // The return type is written out because a lambda that only throws would otherwise be
        // deduced as returning void.
        offline->answer = [](const BackendCall &) -> QJsonValue { throw std::runtime_error("network unreachable"); };
        DelayEotStateStorage offlineStorage(offline);
        const QString text = documentWith("EOT-02", 80).toJsonText();
        // The save has to finish without an exception although each backend call throws;
        // waitForTask would pass one on, as the refused save in the test above shows.
        waitForTask(offlineStorage.saveDelayEotStateJson(projectId, text));
        QVERIFY(readAppSetting(pendingProjectStateKey(delayEotStateDocument(), projectId)));
        QCOMPARE(storedDocument(projectId), QJsonValue());
        QCOMPARE(waitForTask(offlineStorage.loadDelayEotStateJson(projectId)), std::optional<QString>(text));

        // Back online, the next load uploads the pending copy first.
        DelayLiveMember dee(adminEmail);
        const std::optional<QString> loaded = waitForTask(dee.storage().loadDelayEotStateJson(projectId));
        QVERIFY(!readAppSetting(pendingProjectStateKey(delayEotStateDocument(), projectId)));
        QCOMPARE(readDelayEotState(loaded).state.events.first().reference, QString("EOT-02"));
        QCOMPARE(
            storedDocument(projectId).toObject().value("events").toArray().first().toObject().value("potentialCost"),
            QJsonValue(80));
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestDelayEotStateLive)
#include "test_delay_eot_state_live.moc"
