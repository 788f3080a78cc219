// The title-block defaults storage (local copy, refresh throttle, backend fallbacks, save outcomes)
// and the controller that holds them for the app, against a fake backend and a settable clock.

#include "async/timeout.h"
#include "async/wait_for.h"
#include "core/platform/app_settings.h"
#include "event_turns.h"
#include "fake_defaults_remote.h"
#include "core/session/current_member.h"
#include "model/company/data/programme_defaults_providers.h"
#include "core/session/active_workspace.h"
#include "store/store_error.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <utility>

#include "programme_test_helpers.h"
#include "test_registry.h"

using namespace pellorin;
using pellorin::testing::write;
using namespace std::chrono_literals;
using pellorin::testing::FakeDefaultsRemote;
using pellorin::testing::FakeRead;

// Lets a FakeRead be a column of the test table, since QTest carries the values in QVariants. It
// has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(pellorin::testing::FakeRead)

namespace {

// Keys of the fake backend, made of the table and the row id. They select the prepared answers in
// reads and are what readLog records, listed here in the order the storage asks for them.
const QString brandingW1 = "workspace_branding/w1";
const QString scopedW1 = "app_settings/workspace:w1:programme_title_defaults";
const QString global = "app_settings/programme_title_defaults";
// The key of a workspace's copy is the bare key, a dot and the workspace id. The bare key holds
// the older copy that belongs to no workspace.
const QString keyW1 = "pellorin.programmeTitleDefaults.v1.w1";
const QString bareKey = "pellorin.programmeTitleDefaults.v1";

QJsonObject doc(const QString &companyName) { return QJsonObject{{"companyName", companyName}}; }
// Compact, because the tests compare the stored setting as text and a difference in spacing would
// count as a mismatch.
QString text(const QString &companyName) {
    return QString::fromUtf8(QJsonDocument(doc(companyName)).toJson(QJsonDocument::Compact));
}

// Waits for the workspace's refresh to end; false when it does not.
[[nodiscard]] bool settle(const std::shared_ptr<ProgrammeDefaultsStorage> &storage, const QString &workspaceId) {
    // Runs the event loop while it waits, which the refresh needs in order to finish. The result
    // must be checked, or a stuck refresh would go on into the following assertions.
    return QTest::qWaitFor([&] { return !storage->isRefreshing(workspaceId); }, 5000);
}

WorkspaceMember memberWithRole(CompanyRole role) {
    WorkspaceMember m;
    m.id = "member-1";
    m.workspaceId = "w1";
    m.userId = "user-1";
    m.companyRole = role;
    return m;
}

// What the providers of the signed-in user answer in the controller tests.
std::optional<WorkspaceMember> g_member;
// Holds the workspace id as state, so a test can move the user to another workspace while the
// container is running.
inline const state::StateProvider<QString> testWorkspaceIdProvider{[](state::Ref &) { return QStringLiteral("w1"); }};

} // namespace

class TestProgrammeDefaultsStorage : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::shared_ptr<FakeDefaultsRemote> remote;
    // The storage asks for the time through a lambda that reads this field, so assigning to it
    // moves the clock without waiting.
    QDateTime now;
    std::shared_ptr<ProgrammeDefaultsStorage> storage;
    std::unique_ptr<state::ProviderContainer> container;

    // Limits short enough for a test to run into. A prepared delay of 1000 ms overruns a single
    // read at 100 ms, and a write or the whole refresh at 400 ms.
    std::shared_ptr<ProgrammeDefaultsStorage> makeStorage() {
        ProgrammeDefaultsLimits limits;
        limits.read = 100ms;
        limits.refresh = 400ms;
        limits.write = 400ms;
        return ProgrammeDefaultsStorage::create(
            remote, [this] { return now; }, limits);
    }

    std::optional<QString> load(const QString &workspaceId) {
        return async::waitForTask(storage->loadProgrammeDefaultsJson(workspaceId));
    }

    // A container whose signed-in user works in the workspace of testWorkspaceIdProvider as g_member.
    void makeContainer() {
        container = std::make_unique<state::ProviderContainer>();
        // The storage is a member, which a lambda cannot capture by name, so it is copied into s.
        // The provider then shares ownership of it.
        container->overrideProvider(
            programmeDefaultsStorageProvider,
            state::Provider<std::shared_ptr<ProgrammeDefaultsStorage>>([s = storage](state::Ref &) { return s; }));
        container->overrideProvider(activeWorkspaceProvider,
                                    state::FutureProvider<std::optional<Workspace>>(
                                        [](state::Ref &ref) -> QCoro::Task<std::optional<Workspace>> {
                                            // Watching the id, and not just reading it, makes the
                                            // workspace follow when a test sets another one.
                                            const QString id = ref.watch(testWorkspaceIdProvider);
                                            co_return Workspace{id, "Acme", {}, {}};
                                        }));
        container->overrideProvider(
            currentWorkspaceMemberProvider,
            state::FutureProvider<std::optional<WorkspaceMember>>(
                [](state::Ref &) -> QCoro::Task<std::optional<WorkspaceMember>> { co_return std::as_const(g_member); },
                state::Lifetime::AutoDispose));
    }
    // The first read also starts the load, so it can give the built-in defaults for a moment.
    // Tests that need stored values wait with QTRY_COMPARE.
    ProgrammeTitleDefaults current() { return container->read(programmeTitleDefaultsProvider); }
    ProgrammeTitleDefaultsController &controller() {
        return state::notifierOf(*container, programmeTitleDefaultsProvider);
    }

private Q_SLOTS:
    void init() {
        pellorin::detail::resetAppPlatform(m_dir.filePath(QString(QTest::currentTestFunction()) + "-" +
                                                          QString(QTest::currentDataTag()).replace(' ', '_')));
        remote = std::make_shared<FakeDefaultsRemote>();
        // A fixed UTC time. saveOutcomes() expects exactly this instant in the updated_at of the
        // rows.
        now = QDateTime(QDate(2026, 12, 16), QTime(9, 0), Qt::UTC);
        // Comes after the remote is made, because the storage takes hold of the one that exists
        // now.
        storage = makeStorage();
        g_member = memberWithRole(CompanyRole::companyAdmin);
    }
    void cleanup() {
        // The container goes first, then the work still queued is run, so that it does not spill
        // into the next test.
        container.reset();
        pellorin::testing::runQueuedWork();
    }
    void cleanupTestCase() { pellorin::detail::resetAppPlatform({}); }

    void nothingStoredAnywhereGivesNone() {
        // None of the three places has a document, so all are asked in turn, and the miss leaves
        // no local copy behind.
        QCOMPARE(load("w1"), std::nullopt);
        QCOMPARE(remote->readLog, (QStringList{brandingW1, scopedW1, global}));
        QCOMPARE(readAppSetting(keyW1), std::nullopt);

        // Without a workspace only the global row is asked for.
        remote->readLog.clear();
        QCOMPARE(load(""), std::nullopt);
        QCOMPARE(remote->readLog, QStringList{global});
    }

    // The clock runs 0, 60, 120 and 121 seconds. The load at 0 refreshes, those at 60 and 120 do
    // not, and the one at 121 does, so a copy exactly two minutes old still counts as fresh.
    void localCopyIsRefreshedAtMostEveryTwoMinutes() {
        write(keyW1, text("Local"));
        remote->reads[brandingW1] = FakeRead{doc("Remote"), false, 0};

        QCOMPARE(load("w1"), text("Local")); // the copy at once; the refresh runs behind it
        QVERIFY(settle(storage, "w1"));
        QCOMPARE(remote->readLog, QStringList{brandingW1});
        QCOMPARE(readAppSetting(keyW1), text("Remote"));

        remote->readLog.clear();
        now = now.addSecs(60);
        QCOMPARE(load("w1"), text("Remote"));
        now = now.addSecs(60);
        QCOMPARE(load("w1"), text("Remote"));
        QVERIFY(!storage->isRefreshing("w1"));
        QVERIFY(remote->readLog.isEmpty());

        // The 50 ms delay keeps the refresh going long enough for isRefreshing() to be seen as
        // true below.
        remote->reads[brandingW1] = FakeRead{doc("Newer"), false, 50};
        now = now.addSecs(1);
        // Still the old text: a load that starts a refresh returns the copy it has, and the new
        // document is for the next load.
        QCOMPARE(load("w1"), text("Remote"));
        QVERIFY(storage->isRefreshing("w1"));
        QVERIFY(settle(storage, "w1"));
        QCOMPARE(remote->readLog, QStringList{brandingW1});
        QCOMPARE(readAppSetting(keyW1), text("Newer"));
    }

    void callersWithoutACopyShareOneRefresh() {
        remote->reads[brandingW1] = FakeRead{doc("Remote"), false, 50};
        // Both loads are started before either is awaited, and the delayed answer keeps the first
        // one open when the second arrives. The blanks around the second id have to be trimmed, or
        // it would count as another workspace and cause a second read.
        auto first = storage->loadProgrammeDefaultsJson("w1");
        auto second = storage->loadProgrammeDefaultsJson(" w1 ");
        QCOMPARE(async::waitForTask(std::move(first)), text("Remote"));
        QCOMPARE(async::waitForTask(std::move(second)), text("Remote"));
        QCOMPARE(remote->readLog, QStringList{brandingW1});
    }

    // The bare copy is a substitute while the workspace has none. A refresh writes to the
    // workspace's own key and leaves the bare one as it is, so other workspaces can still use it.
    void olderUnscopedCopyIsUsedThenReplacedByTheWorkspaceCopy() {
        write(bareKey, text("Bare"));
        remote->reads[brandingW1] = FakeRead{doc("Remote"), false, 0};
        QCOMPARE(load("w1"), text("Bare"));
        QVERIFY(settle(storage, "w1"));
        QCOMPARE(readAppSetting(keyW1), text("Remote"));
        QCOMPARE(readAppSetting(bareKey), text("Bare"));

        // No backend document: the workspace copy stays absent and the bare one is still read.
        remote->reads.clear();
        QCOMPARE(load("w2"), text("Bare"));
        QVERIFY(settle(storage, "w2"));
        QCOMPARE(readAppSetting(bareKey + ".w2"), std::nullopt);
    }

    // The reads are tried in the order branding, scoped, global. A FakeRead holds the answer,
    // whether the read is refused, and the delay in milliseconds. The 1000 ms of slow pass the 100
    // ms read limit and still leave about 300 ms of the refresh for the other reads.
    void backendFallbacks_data() {
        QTest::addColumn<FakeRead>("branding");
        QTest::addColumn<FakeRead>("scoped");
        QTest::addColumn<FakeRead>("global");
        QTest::addColumn<QStringList>("expectedReads");
        QTest::addColumn<QString>("expected"); // empty: none
        const QString docText = text("Remote");
        const FakeRead none;
        const FakeRead found{doc("Remote"), false, 0};
        const FakeRead slow{doc("Too late"), false, 1000};
        const FakeRead refused{std::nullopt, true, 0};
        const FakeRead nullSettings{QJsonValue(), false, 0};
        QTest::newRow("branding row") << found << none << none << QStringList{brandingW1} << docText;
        QTest::newRow("branding times out, scoped row")
            << slow << found << none << QStringList{brandingW1, scopedW1} << docText;
        QTest::newRow("branding times out, global row")
            << slow << none << found << QStringList{brandingW1, scopedW1, global} << docText;
        QTest::newRow("branding refused, global row")
            << refused << none << found << QStringList{brandingW1, scopedW1, global} << docText;
        // A row whose settings are null counts as having no document, so the search goes on.
        QTest::newRow("branding settings null")
            << nullSettings << found << none << QStringList{brandingW1, scopedW1} << docText;
        // Unlike a refused branding read, a refused scoped read ends the search. The global
        // document is there but is not asked for, and the result is none.
        QTest::newRow("scoped read refused") << none << refused << found << QStringList{brandingW1, scopedW1} << "";
        QTest::newRow("global read times out")
            << none << none << slow << QStringList{brandingW1, scopedW1, global} << "";
        // The storage does not check the shape. A JSON string comes back as its JSON text,
        // quotation marks included, and it is the controller that ignores it.
        QTest::newRow("settings not an object") << FakeRead{QJsonValue("plain text"), false, 0} << none << none
                                                << QStringList{brandingW1} << "\"plain text\"";
    }
    void backendFallbacks() {
        QFETCH(FakeRead, branding);
        QFETCH(FakeRead, scoped);
        QFETCH(FakeRead, global);
        QFETCH(QStringList, expectedReads);
        QFETCH(QString, expected);
        remote->reads[brandingW1] = branding;
        remote->reads[scopedW1] = scoped;
        // The fetched column hides the constant of the same name, so the key needs the leading
        // colons.
        remote->reads[::global] = global;
        const auto result = load("w1");
        QCOMPARE(result, expected.isEmpty() ? std::nullopt : std::optional<QString>(expected));
        QCOMPARE(remote->readLog, expectedReads);
        // The local copy equals the result in every row, and where there is no result no copy is
        // written.
        QCOMPARE(readAppSetting(keyW1), result);
    }

    // With 90 ms for a read the three would end at 90, 180 and 270 ms. None reaches the read limit
    // of 150, but the third passes the refresh limit of 200, so its document comes too late.
    void wholeRefreshHasATimeLimit() {
        // Each read keeps within its own limit, but together they run past the refresh's.
        remote->reads[brandingW1] = FakeRead{std::nullopt, false, 90};
        remote->reads[scopedW1] = FakeRead{std::nullopt, false, 90};
        ProgrammeDefaultsLimits limits;
        limits.read = 150ms;
        limits.refresh = 200ms;
        // Replaces the storage from init(), whose read limit of 100 ms is too close to the 90 ms
        // delay.
        storage = ProgrammeDefaultsStorage::create(
            remote, [this] { return now; }, limits);
        remote->reads[global] = FakeRead{doc("Late"), false, 90};
        QCOMPARE(load("w1"), std::nullopt);
        QTRY_COMPARE(*remote->finishedReads, int(remote->readLog.size())); // the abandoned reads end here
    }

    // The refresh is still waiting for its answer when the save writes the local copy. The older
    // remote document arrives afterwards and must be dropped, or it would undo what the user has
    // just saved.
    void saveDuringARefreshWins() {
        write(keyW1, text("Old"));
        remote->reads[brandingW1] = FakeRead{doc("Remote"), false, 60};
        QCOMPARE(load("w1"), text("Old"));
        QVERIFY(storage->isRefreshing("w1"));
        const auto outcome = async::waitForTask(storage->saveProgrammeDefaultsJson(text("Saved"), "w1"));
        QVERIFY(outcome.storedRemotely);
        QVERIFY(settle(storage, "w1"));
        QCOMPARE(readAppSetting(keyW1), text("Saved"));
    }

    void saveOutcomes_data() {
        QTest::addColumn<QString>("workspaceId");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QStringList>("refused");
        QTest::addColumn<QStringList>("expectedWrites"); // table:id of each write
        QTest::addColumn<bool>("storedRemotely");
        QTest::addColumn<QString>("failure");
        const QString brandingRow = "workspace_branding:w1";
        const QString scopedRow = "app_settings:workspace:w1:programme_title_defaults";
        QTest::newRow("branding stored") << "w1" << true << QStringList{} << QStringList{brandingRow} << true << "";
        // The settings row is the second choice. When it takes the document the save counts as
        // stored, and the refusal before it is not reported.
        QTest::newRow("branding refused, settings row stored")
            << "w1" << true << QStringList{"workspace_branding"} << QStringList{brandingRow, scopedRow} << true << "";
        // With both refused, the message is that of the first table, branding.
        QTest::newRow("both refused") << "w1" << true << QStringList{"workspace_branding", "app_settings"}
                                      << QStringList{brandingRow, scopedRow} << false
                                      << "refused by workspace_branding";
        // Without a workspace there is no branding row to write, so the global settings row is the
        // one attempt.
        QTest::newRow("no workspace") << "" << true << QStringList{"app_settings"}
                                      << QStringList{"app_settings:programme_title_defaults"} << false
                                      << "refused by app_settings";
        // No write is sent without a user, and the reason is given in the outcome.
        QTest::newRow("signed out") << "w1" << false << QStringList{} << QStringList{} << false
                                    << "You are not signed in.";
    }
    void saveOutcomes() {
        QFETCH(QString, workspaceId);
        QFETCH(bool, signedIn);
        QFETCH(QStringList, refused);
        QFETCH(QStringList, expectedWrites);
        QFETCH(bool, storedRemotely);
        QFETCH(QString, failure);
        if (!signedIn) {
            remote->userId.reset();
        }
        for (const QString &table : refused) {
            remote->refusedWrites[table] = "refused by " + table;
        }
        const auto outcome = async::waitForTask(storage->saveProgrammeDefaultsJson(text("Saved"), workspaceId));
        QCOMPARE(outcome.storedRemotely, storedRemotely);
        QCOMPARE(outcome.failureMessage, failure);
        // There is a message for the user exactly when the backend did not store the document. It
        // contains the failure text, and in the successful rows that text is empty, which the next
        // check accepts.
        QCOMPARE(outcome.userMessage().isEmpty(), storedRemotely);
        QVERIFY(outcome.userMessage().contains(failure));
        // The local copy is written in every case.
        QCOMPARE(readAppSetting(ProgrammeDefaultsStorage::localKey(workspaceId)), text("Saved"));

        QStringList writes;
        for (const auto &w : remote->writes) {
            // The two tables name their columns differently: workspace_id and settings for
            // branding, id and value for the settings table.
            const bool branding = w.table == "workspace_branding";
            writes << w.table + ":" + w.row.value(branding ? "workspace_id" : "id").toString();
            QCOMPARE(w.row.value(branding ? "settings" : "value").toObject(), doc("Saved"));
            QCOMPARE(w.onConflict, QString(branding ? "workspace_id" : "id"));
            QCOMPARE(w.row.value("updated_at").toString(), QString("2026-12-16T09:00:00.000Z"));
            // The writer is checked for branding rows alone.
            if (branding) {
                QCOMPARE(w.row.value("updated_by").toString(), QString("user-1"));
            }
        }
        QCOMPARE(writes, expectedWrites);
    }

    // A plain file stands where the settings directory would have to be created, so the local
    // write fails. The error is thrown to the caller, and since the local copy comes first, the
    // backend is not written to at all.
    void localStoreFailureReachesTheCaller() {
        const QString blocker = m_dir.filePath("blocker");
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        pellorin::detail::resetAppPlatform(blocker + "/support");
        QVERIFY_THROWS_EXCEPTION(store::StoreError,
                                 async::waitForTask(storage->saveProgrammeDefaultsJson(text("Saved"), "w1")));
        QVERIFY(remote->writes.isEmpty());
    }

    // Each write would take 1000 ms against a limit of 400. The first timeout does not end the
    // save: the settings row is tried too, which makes two writes, before the failure is reported.
    void hangingWriteIsReportedAsAFailure() {
        remote->writeDelayMs = 1000;
        const auto outcome = async::waitForTask(storage->saveProgrammeDefaultsJson(text("Saved"), "w1"));
        QVERIFY(!outcome.storedRemotely);
        QVERIFY(outcome.failureMessage.contains("timed out"));
        QCOMPARE(remote->writes.size(), 2);
    }

    // --- the controller and its provider

    void providerLoadsOnFirstUseAndWhenTheWorkspaceChanges() {
        write(keyW1, text("One"));
        write(bareKey + ".w2", text("Two"));
        makeContainer();
        // Reading does not wait for the load, so the built-in defaults come first and the stored
        // name follows.
        QCOMPARE(current(), ProgrammeTitleDefaults::builtIn());
        QTRY_COMPARE(current().companyName, QString("One"));
        // Nothing calls load() here. The change of workspace alone has to bring in the other copy.
        state::setState(*container, testWorkspaceIdProvider, QString("w2"));
        QTRY_COMPARE(current().companyName, QString("Two"));
    }

    // Text that cannot be read as a document resets the state to the built-in defaults, while a
    // blank or valid JSON that is not an object leaves it untouched.
    void loadReplacesTheState_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expectedName"); // "Pellorin": the built-in defaults
        QTest::newRow("another document") << text("Second") << "Second";
        // One value of the wrong type rejects the whole document. The name "Typo" would be valid
        // by itself and is still not taken over.
        QTest::newRow("wrong types fall back to built-in defaults")
            << QString(R"({"companyName":"Typo","showTradeKey":"no"})") << "Pellorin";
        QTest::newRow("unreadable text falls back to built-in defaults") << "{not json"
                                                                         << "Pellorin";
        QTest::newRow("a list leaves the state") << "[1,2]"
                                                 << "First";
        QTest::newRow("a text value leaves the state") << "\"First?\""
                                                       << "First";
        QTest::newRow("blank leaves the state") << "   "
                                                << "First";
    }
    void loadReplacesTheState() {
        QFETCH(QString, stored);
        QFETCH(QString, expectedName);
        write(keyW1, text("First"));
        makeContainer();
        // The state has to hold "First" before the second load, or an untouched state could not be
        // told from the built-in defaults.
        QTRY_COMPARE(current().companyName, QString("First"));
        write(keyW1, stored);
        async::waitForTask(controller().load());
        QCOMPARE(current().companyName, expectedName);
        // The name alone could match by chance, so the other values are compared with the built-in
        // ones too.
        if (expectedName == "Pellorin") {
            QCOMPARE(current(), ProgrammeTitleDefaults::builtIn());
        }
    }

    void nonAdministratorCannotSave() {
        write(keyW1, text("Stored"));
        makeContainer();
        QTRY_COMPARE(current().companyName, QString("Stored"));
        ProgrammeTitleDefaults changed = current();
        changed.companyName = "Hijack";

        // A manager and a user with no membership are refused alike. The member changes while the
        // container is running, so the controller has to look at the current one when it saves.
        for (const auto &member :
             {std::optional<WorkspaceMember>(memberWithRole(CompanyRole::manager)), std::optional<WorkspaceMember>()}) {
            g_member = member;
            try {
                async::waitForTask(controller().save(changed));
                // Reached when save() returns normally. Without it a save that went through would
                // pass unnoticed.
                QFAIL("the save was not refused");
            } catch (const AppError &e) {
                QCOMPARE(e.message(),
                         QString("Only a company administrator can change company branding and report defaults."));
            }
            // The refusal comes before anything is changed: the state, the local copy and the
            // backend are as they were.
            QCOMPARE(current().companyName, QString("Stored"));
            QCOMPARE(readAppSetting(keyW1), text("Stored"));
            QVERIFY(remote->writes.isEmpty());
        }
    }

    void administratorSaveTakesEffectAtOnce_data() {
        QTest::addColumn<bool>("backendRefuses");
        QTest::newRow("backend stores") << false;
        QTest::newRow("backend refuses") << true;
    }
    void administratorSaveTakesEffectAtOnce() {
        QFETCH(bool, backendRefuses);
        makeContainer();
        pellorin::testing::runQueuedWork();
        remote->writeDelayMs = 300; // within the write limit, and long enough to look before it ends
        if (backendRefuses) {
            remote->refusedWrites["workspace_branding"] = "permission denied for table workspace_branding";
            remote->refusedWrites["app_settings"] = "permission denied for table app_settings";
        }
        ProgrammeTitleDefaults changed = current();
        changed.companyName = "Acme Build";
        changed.companyLogoBase64 = "UE5H";
        // Kept without waiting, so the state can be looked at while the write is still on its way.
        auto saving = controller().save(changed);
        QTRY_COMPARE(current(), changed);
        // A count of zero shows that the new values were in force without the backend's answer.
        QCOMPARE(*remote->finishedWrites, 0); // before the backend has answered
        const auto outcome = async::waitForTask(std::move(saving));
        QCOMPARE(outcome.storedRemotely, !backendRefuses);
        QCOMPARE(outcome.failureMessage,
                 backendRefuses ? QString("permission denied for table workspace_branding") : QString());
        // A refusal by the backend does not take the change back. The outcome reports it, while
        // the state and the local copy keep the new values.
        QCOMPARE(current(), changed);
        // A missing copy is read as empty text and so as an empty object, which fails the
        // comparison below instead of reading an empty optional.
        const QJsonObject local = QJsonDocument::fromJson(readAppSetting(keyW1).value_or("").toUtf8()).object();
        QCOMPARE(ProgrammeTitleDefaults::fromJson(local), changed);
    }
};

// These tests create no widgets, so the entry point without a GUI is enough.
PELLORIN_TEST_GUILESS_MAIN(TestProgrammeDefaultsStorage)
#include "test_programme_defaults_storage.moc"
