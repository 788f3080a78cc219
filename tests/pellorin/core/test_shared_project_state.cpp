/*
 * Checks how per-project JSON documents are saved, loaded and merged when several writers share
 * one backend and the connection can fail. SharedRowsServer plays the tables in memory, and
 * FakeAccountsBackend passes each call to it through its answer function, which the tests swap for
 * a throwing one to go offline. A typical test puts or loads a row, saves an edit, changes the row
 * behind the writer's back, then compares three places: the server row, the local cache and the
 * pending copy of an edit not yet uploaded. init must run before each test, since it builds the
 * backend and empties the server.
 */
#include "async/wait_for.h"
#include "core/errors/app_error.h"
#include "core/platform/app_settings.h"
#include "core/sync/shared_project_state.h"
#include "features/project_events/data/delay_eot_state_keys.h"
#include "features/reports/data/progress_report_draft_storage_shared.h"
#include "model/programme/data/programme_state_storage.h"
#include "model/projects/data/defects_workflow_storage.h"
#include "fake_accounts_backend.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "test_registry.h"
#include "condition_wait.h"

using namespace pellorin;
using pellorin::testing::BackendCall;
using pellorin::testing::FakeAccountsBackend;

namespace {

// Wrapping the text in brackets lets a bare scalar be parsed as well, since a JSON document is
// read here as an array: "7" becomes "[7]" and its element 0 is the number 7.
QJsonValue sharedJson(const char *text) { return QJsonDocument::fromJson(QByteArray("[") + text + "]").array().at(0); }
// The reverse of sharedJson: writes a one-element array and cuts off the first and last byte, the
// brackets. QJsonObject keeps its members sorted by name, so two texts differing only in member
// order or spacing compare equal, while the order of list elements still counts.
QString sharedText(const QJsonValue &value) {
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
}

// The rows of the shared document tables as the backend keeps them: each write stamps a new
// revision, and an update applies only where the revision read is still the row's.
struct SharedRowsServer {
    // A key looks like "programme_states/P" or "app_settings/project:P:defects_workflow".
    QHash<QString, QJsonObject> rows; // by table + key
    // One counter serves all tables and only grows, so a rewritten row never gets an earlier stamp
    // back.
    int revision = 0;
    // Runs once, inside the next update and ahead of its revision check, to let a test slip in
    // another writer's change.
    std::function<void()> beforeNextUpdate;
    QStringList projectsOfWorkspace;

    // An insert carries the key among its values, while other calls name it in a filter, so the
    // key is read from a different place for each.
    QString keyOf(const BackendCall &call, const QString &keyColumn) const {
        const QJsonValue key = call.kind == QLatin1String("insert") ? call.values.value(keyColumn)
                                                                    : FakeAccountsBackend::filterValue(call, keyColumn);
        return call.target + QLatin1Char('/') + key.toString();
    }
    // Pads the counter to six digits to fill the fraction of a second: revision 12 ends in
    // ".000012+00:00".
    QString stamp() { return QStringLiteral("2026-12-16T10:00:00.%1+00:00").arg(++revision, 6, 10, QLatin1Char('0')); }
    // Changes a row directly, without a backend call, so it works while the backend is offline and
    // adds nothing to its log. A null updatedAt, the default, is replaced by a fresh stamp.
    // Outside app_settings the document goes under state_json, so use this only for tables with
    // that column.
    void put(const QString &table, const QString &key, const QJsonValue &document, QJsonValue updatedAt = {}) {
        const QString column =
            table == QLatin1String("app_settings") ? QStringLiteral("value") : QStringLiteral("state_json");
        rows.insert(
            table + QLatin1Char('/') + key,
            QJsonObject{{column, document}, {"updated_at", updatedAt.isNull() ? QJsonValue(stamp()) : updatedAt}});
    }

    // Selects answer an array, empty when there is no row. An insert answers null and replaces a
    // row already there without a conflict. An update answers an object when applied and null when
    // refused, which is how the caller can tell a lost race.
    QJsonValue answer(const BackendCall &call) {
        const QString keyColumn =
            call.target == QLatin1String("app_settings") ? QStringLiteral("id") : QStringLiteral("project_id");
        // Handled before the key is worked out, because this query filters "id" by a list of ids
        // rather than one key.
        if (call.kind == QLatin1String("select") && call.target == QLatin1String("projects")) {
            QJsonArray found;
            // The array is held in the loop's own variable so that it lives as long as the
            // iteration over it.
            for (const auto ids = FakeAccountsBackend::filterValue(call, "id").toArray(); const QJsonValue &id : ids) {
                if (projectsOfWorkspace.contains(id.toString())) {
                    found.append(QJsonObject{{"id", id}});
                }
            }
            return found;
        }
        const QString key = keyOf(call, keyColumn);
        if (call.kind == QLatin1String("select")) {
            return rows.contains(key) ? QJsonArray{rows.value(key)} : QJsonArray();
        }
        if (call.kind == QLatin1String("insert")) {
            QJsonObject row = call.values;
            row.insert("updated_at", stamp());
            rows.insert(key, row);
            return QJsonValue();
        }
        if (call.kind == QLatin1String("update")) {
            // The exchange empties the hook before it is called, so a retry of the update finds
            // none and can succeed.
            if (auto change = std::exchange(beforeNextUpdate, nullptr)) {
                change();
            }
            // Compares and swaps: the update's updated_at filter holds the revision its writer
            // read, and a missing row or another revision leaves everything as it was.
            if (!rows.contains(key) ||
                rows.value(key).value("updated_at") != FakeAccountsBackend::filterValue(call, "updated_at")) {
                return QJsonValue();
            }
            // The sent values replace the whole row, so a column left out of the update is gone
            // afterwards.
            QJsonObject row = call.values;
            row.insert("updated_at", stamp());
            rows.insert(key, row);
            return QJsonObject{{keyColumn, row.value(keyColumn)}};
        }
        return QJsonValue();
    }
    // Answers an undefined value when there is no such row. Like put, it knows only the value and
    // state_json columns.
    QJsonValue document(const QString &table, const QString &key) const {
        const QJsonObject row = rows.value(table + QLatin1Char('/') + key);
        return row.value(table == QLatin1String("app_settings") ? "value" : "state_json");
    }
};

namespace {

// The app's shared document kinds as their owners describe them, with cache prefixes of the tests'
// own.
QString testDefectsRowKey(const QString &projectId) { return "project:" + projectId + ":defects_workflow"; }
SharedProjectDocument testProgramme() {
    return {.name = "programme",
            .cachePrefix = "pellorin.test.programme.v1.",
            .table = "programme_states",
            .column = "state_json",
            .keyColumn = "project_id"};
}
SharedProjectDocument testProgressDraft() {
    return {.name = "progressDraft",
            .cachePrefix = "pellorin.test.progressDraft.v1.",
            .table = "progress_report_drafts",
            .column = "draft_json",
            .keyColumn = "project_id"};
}
SharedProjectDocument testDelay() {
    return {.name = "delay",
            .cachePrefix = "pellorin.test.delay.v1.",
            .table = "delay_eot_states",
            .column = "state_json",
            .keyColumn = "project_id"};
}
// app_settings is keyed by id and not by project, so this kind derives its row key: project "P" is
// stored in the row "project:P:defects_workflow".
SharedProjectDocument testDefects() {
    return {.name = "defects",
            .cachePrefix = "pellorin.test.defects.v1.",
            .table = "app_settings",
            .column = "value",
            .keyColumn = "id",
            .rowKeyOf = &testDefectsRowKey};
}
// Each sync object in these tests is given this list as the kinds it handles.
QList<SharedProjectDocument> testKinds() { return {testProgramme(), testProgressDraft(), testDelay(), testDefects()}; }

// The owners' own descriptions, whose stored keys must not move.
SharedProjectDocument ownersDocument(const QString &name) {
    for (const SharedProjectDocument &document : {programmeStateDocument(), reports::progressReportDraftDocument(),
                                                  project_events::delayEotStateDocument(), defectsWorkflowDocument()}) {
        if (document.name == name) {
            return document;
        }
    }
    // An unknown name gives an empty description, which then fails the name comparison in
    // keysAndTables.
    return {};
}

} // namespace

class TestSharedProjectState : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Shared with the sync objects under test, so a change to its answer function or user takes
    // effect on a store that already exists.
    std::shared_ptr<FakeAccountsBackend> m_backend;
    // Outlives the switches between online and offline: rows stay in place while the backend's
    // answer function throws.
    SharedRowsServer m_server;

    // Needs the backend made by init. Tests keep the result in a local variable when several saves
    // and loads must go through the same object.
    SharedProjectStateSync sync() { return SharedProjectStateSync(m_backend, testKinds()); }
    template<typename T>
    T wait(QCoro::Task<T> task) {
        return async::waitForTask(std::move(task));
    }
    // Reads the stored setting itself, whoever made the edit. pendingProjectStateValue differs in
    // that it hides another user's copy.
    std::optional<QString> pendingRaw(const SharedProjectDocument &kind, const QString &project) {
        return readAppSetting(pendingProjectStateKey(kind, project));
    }
    // Counts update calls sent for the programme table, including those the server refused.
    int updates() const { return int(m_backend->log().count("update programme_states")); }

private Q_SLOTS:
    // Runs before every test function and every data row, so none of them sees another's rows,
    // calls or stored settings.
    void init() {
        // The folder is named after the function and its data row, with spaces turned into
        // underscores: the row "progress draft" of keysAndTables uses
        // "keysAndTables-progress_draft". Without a data row the name ends in the dash.
        detail::resetAppPlatform(m_dir.filePath(QString(QTest::currentTestFunction()) + "-" +
                                                QString(QTest::currentDataTag()).replace(' ', '_')));
        m_server = SharedRowsServer();
        m_backend = std::make_shared<FakeAccountsBackend>();
        // Looks up m_server at the time of each call, so installing the same lambda again after an
        // offline spell brings back the rows as they then are.
        m_backend->answer = [this](const BackendCall &call) { return m_server.answer(call); };
    }
    void cleanupTestCase() { detail::resetAppPlatform({}); }

    // Each row is a three-way merge: base is what the user started from, local the user's version,
    // remote the server's. A difference between base and local counts as the user's edit.
    void merge_data() {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("local");
        QTest::addColumn<QString>("remote");
        QTest::addColumn<QString>("merged");
        QTest::newRow("both sides' members kept") << R"({"a":1,"b":1})"
                                                  << R"({"a":2,"b":1})"
                                                  << R"({"a":1,"b":3})"
                                                  << R"({"a":2,"b":3})";
        // Member b is in the base but not in local, which reads as a deletion, and that beats the
        // server's change from 1 to 5.
        QTest::newRow("deleted locally stays deleted though the server changed it") << R"({"a":1,"b":1})"
                                                                                    << R"({"a":1})"
                                                                                    << R"({"a":1,"b":5})"
                                                                                    << R"({"a":1})";
        QTest::newRow("nothing changed locally: the server's value, even a scalar") << R"({"x":1})"
                                                                                    << R"({"x":1})"
                                                                                    << "7"
                                                                                    << "7";
        QTest::newRow("a scalar edit wins whole") << R"({"x":1})"
                                                  << "5"
                                                  << R"({"x":2})"
                                                  << "5";
        // Inside v, a is a local edit (1 to 2) and b a server edit (1 to 9), so both survive; w
        // was untouched locally and takes the server's 4.
        QTest::newRow("nested objects merge by member") << R"({"v":{"a":1,"b":1},"w":1})"
                                                        << R"({"v":{"a":2,"b":1},"w":1})"
                                                        << R"({"v":{"a":1,"b":9},"w":4})"
                                                        << R"({"v":{"a":2,"b":9},"w":4})";
        QTest::newRow("member added locally joins the server's") << "{}"
                                                                 << R"({"n":1})"
                                                                 << R"({"m":2})"
                                                                 << R"({"m":2,"n":1})";
        // With nothing to compare against, a counts as edited and local 1 beats the server's 2.
        // Member b is missing locally but was in no base, so it is not taken for a deletion and
        // stays.
        QTest::newRow("no base: every local member is an edit") << "null"
                                                                << R"({"a":1})"
                                                                << R"({"a":2,"b":2})"
                                                                << R"({"a":1,"b":2})";
        // The result follows the server's order 2, 1, 4. Id 2 is dropped as deleted locally, id 1
        // takes the local "c", id 4 stays as the server's addition, and the locally added id 3
        // goes to the end.
        QTest::newRow("lists by id: local delete, merge in place, server addition, local addition")
            << R"([{"id":1,"t":"a"},{"id":2,"t":"b"}])"
            << R"([{"id":1,"t":"c"},{"id":3,"t":"d"}])"
            << R"([{"id":2,"t":"b"},{"id":1,"t":"a"},{"id":4,"t":"e"}])"
            << R"([{"id":1,"t":"c"},{"id":4,"t":"e"},{"id":3,"t":"d"}])";
        // Deletion wins over an edit from this side too, so an edited element does not bring back
        // what someone else removed.
        QTest::newRow("deleted on the server stays deleted though edited locally") << R"([{"id":1,"t":"a"}])"
                                                                                   << R"([{"id":1,"t":"b"}])"
                                                                                   << "[]"
                                                                                   << "[]";
        // Elements can only be paired by id. One without it makes the whole list a single value,
        // so the server's added id 2 is lost to the local list.
        QTest::newRow("an element without id: local wins whole") << R"([{"id":1},{"t":"x"}])"
                                                                 << R"([{"id":1},{"t":"y"}])"
                                                                 << R"([{"id":1},{"id":2}])"
                                                                 << R"([{"id":1},{"t":"y"}])";
        QTest::newRow("list of objects inside an object") << R"({"tasks":[{"id":"a","n":1}]})"
                                                          << R"({"tasks":[{"id":"a","n":2}]})"
                                                          << R"({"tasks":[{"id":"a","n":1},{"id":"b","n":1}]})"
                                                          << R"({"tasks":[{"id":"a","n":2},{"id":"b","n":1}]})";
    }
    void merge() {
        QFETCH(QString, base);
        QFETCH(QString, local);
        QFETCH(QString, remote);
        QFETCH(QString, merged);
        const QJsonValue result = mergeSharedProjectChanges(sharedJson(base.toUtf8()), sharedJson(local.toUtf8()),
                                                            sharedJson(remote.toUtf8()));
        QCOMPARE(sharedText(result), sharedText(sharedJson(merged.toUtf8())));
    }

    // The expected keys are written out in full rather than built by the code under test, so a
    // changed prefix or name fails here. Edits and caches already on users' machines are found
    // only under these keys.
    void keysAndTables_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("rowKey");
        QTest::addColumn<QString>("pending");
        QTest::addColumn<QString>("cache");
        QTest::newRow("programme") << "programme"
                                   << "programme_states"
                                   << "P"
                                   << "pellorin.pendingProjectState.v1.programme.P"
                                   << "pellorin.programmeState.v1.P";
        QTest::newRow("progress draft") << "progressDraft"
                                        << "progress_report_drafts"
                                        << "P"
                                        << "pellorin.pendingProjectState.v1.progressDraft.P"
                                        << "pellorin.progressReportDraft.v1.P";
        QTest::newRow("delay") << "delay"
                               << "delay_eot_states"
                               << "P"
                               << "pellorin.pendingProjectState.v1.delay.P"
                               << "pellorin.delayEotState.v1.P";
        // Only the server row key has the longer form; the local pending and cache keys still end
        // in the plain project id.
        QTest::newRow("defects") << "defects"
                                 << "app_settings"
                                 << "project:P:defects_workflow"
                                 << "pellorin.pendingProjectState.v1.defects.P"
                                 << "pellorin.defectsWorkflow.v1.P";
    }
    void keysAndTables() {
        QFETCH(QString, kind);
        QFETCH(QString, table);
        QFETCH(QString, rowKey);
        QFETCH(QString, pending);
        QFETCH(QString, cache);
        const SharedProjectDocument k = ownersDocument(kind);
        QCOMPARE(k.name, kind);
        QCOMPARE(k.table, table);
        QCOMPARE(sharedProjectStateRemoteKey(k, "P"), rowKey);
        QCOMPARE(pendingProjectStateKey(k, "P"), pending);
        QCOMPARE(sharedProjectStateCacheKey(k, "P"), cache);
    }

    // A kind with an empty cache prefix must throw rather than share a bare project key with other
    // kinds.
    void cacheKeyOfAKindWithoutPrefixIsRefused() {
        SharedProjectDocument unprefixed = testProgramme();
        unprefixed.cachePrefix.clear();
        QCOMPARE(sharedProjectStateCacheKey(testProgressDraft(), "P"), QString("pellorin.test.progressDraft.v1.P"));
        QVERIFY_THROWS_EXCEPTION(std::logic_error, sharedProjectStateCacheKey(unprefixed, "P"));
        // Saving fails the same way, and the check after it shows that no pending copy was left
        // behind. The pending key can still be built, as it uses the kind's name and not the
        // prefix.
        QVERIFY_THROWS_EXCEPTION(
            std::logic_error,
            wait(SharedProjectStateSync(m_backend, {unprefixed}).saveSharedProjectState(unprefixed, "P", "{}")));
        QVERIFY(!pendingRaw(unprefixed, "P"));
    }

    void saveInsertsThenMergesIntoTheServerCopy() {
        auto store = sync();
        // No row exists yet, so this save inserts one, and its text becomes the base for the next
        // save.
        wait(store.saveSharedProjectState(testDelay(), "P", R"({"a":1,"b":1})"));
        QVERIFY(m_backend->log().contains("insert delay_eot_states"));
        QVERIFY(!pendingRaw(testDelay(), "P"));

        // Someone else changes b; this user changes a against the copy it has.
        m_server.put("delay_eot_states", "P", sharedJson(R"({"a":1,"b":3})"));
        // Base {"a":1,"b":1} against local {"a":2,"b":1} shows only a as edited, so the stale b
        // does not overwrite the server's 3.
        wait(store.saveSharedProjectState(testDelay(), "P", R"({"a":2,"b":1})"));
        QCOMPARE(sharedText(m_server.document("delay_eot_states", "P")), QString(R"({"a":2,"b":3})"));
        // The cache must hold the merged document and not the text passed to save; otherwise b
        // would look edited back to 1 at the next save.
        QCOMPARE(readAppSetting(sharedProjectStateCacheKey(testDelay(), "P")), QString(R"({"a":2,"b":3})"));
        QVERIFY(!pendingRaw(testDelay(), "P"));
    }

    void lostRaceMergesAgainstTheNewerRow() {
        m_server.put("programme_states", "P", sharedJson(R"({"a":1,"b":1,"c":1})"));
        auto store = sync();
        // The load gives the save below its base.
        QCOMPARE(wait(store.loadSharedProjectState(testProgramme(), "P")), QString(R"({"a":1,"b":1,"c":1})"));
        // Between this writer's read and its update another writer saves c.
        m_server.beforeNextUpdate = [this] {
            m_server.put("programme_states", "P", sharedJson(R"({"a":1,"b":1,"c":9})"));
        };
        wait(store.saveSharedProjectState(testProgramme(), "P", R"({"a":2,"b":1,"c":1})"));
        // The first update is refused because the hook's put stamped a new revision; the second
        // follows a fresh read and merge, which keeps the other writer's c.
        QCOMPARE(updates(), 2);
        QCOMPARE(sharedText(m_server.document("programme_states", "P")), QString(R"({"a":2,"b":1,"c":9})"));
        QVERIFY(!pendingRaw(testProgramme(), "P"));
    }

    void saveDuringAnUploadIsNotLost() {
        m_server.put("programme_states", "P", sharedJson(R"({"a":0})"));
        // Holds the update in flight long enough for a second save to arrive before the first is
        // answered.
        m_backend->delays.insert("update programme_states", 60);
        auto store = sync();
        QVERIFY(wait(store.loadSharedProjectState(testProgramme(), "P")));
        auto first = store.saveSharedProjectState(testProgramme(), "P", R"({"a":1})");
        // The second save must start only after the first upload has been sent; sooner, the test
        // would not cover the overlap.
        PELLORIN_WAIT_FOR([this] { return updates() == 1; }, "the one update", 2000);
        auto second = store.saveSharedProjectState(testProgramme(), "P", R"({"a":2})");
        wait(std::move(first));
        wait(std::move(second));
        QCOMPARE(sharedText(m_server.document("programme_states", "P")), QString(R"({"a":2})"));
        // The end of the first upload must not pass for the delivery of the second edit: the
        // pending copy may go only once {"a":2} is on the server.
        QVERIFY(!pendingRaw(testProgramme(), "P"));
    }

    void offlineSavesKeepTheFirstBase() {
        m_server.put("programme_states", "P", sharedJson(R"({"a":1,"b":1})"));
        auto store = sync();
        QVERIFY(wait(store.loadSharedProjectState(testProgramme(), "P")));
        m_backend->answer = [](const BackendCall &) -> QJsonValue { throw std::runtime_error("offline"); };
        // A save with the backend failing ends normally instead of throwing, and leaves the edit
        // as a pending copy.
        wait(store.saveSharedProjectState(testProgramme(), "P", R"({"a":2,"b":1})"));
        wait(store.saveSharedProjectState(testProgramme(), "P", R"({"a":3,"b":1})"));
        QVERIFY(pendingRaw(testProgramme(), "P"));
        // Offline, a load answers the user's own edit.
        QCOMPARE(wait(store.loadSharedProjectState(testProgramme(), "P")), QString(R"({"a":3,"b":1})"));

        // Merging base {"a":1,"b":1}, local {"a":3,"b":1} and this row gives a from the user and b
        // from the server.
        m_server.put("programme_states", "P", sharedJson(R"({"a":1,"b":7})"));
        m_backend->answer = [this](const BackendCall &call) { return m_server.answer(call); };
        wait(store.syncSharedProjectState(testProgramme(), "P"));
        // Against the first base only a changed: b stays the server's.
        QCOMPARE(sharedText(m_server.document("programme_states", "P")), QString(R"({"a":3,"b":7})"));
    }

    // The settings store closed (as on a machine whose app has just started): the copies stored in
    // it still count, so a save merges against its base and a load shows the unsent edit.
    void storedCopiesCountBeforeTheStoreIsOpened() {
        // Taken before the resets so that each one returns to the same folder, closing the store
        // while keeping its files.
        const QString directory = appSupportDirectory();
        m_server.put("delay_eot_states", "P", sharedJson(R"({"a":1,"b":1})"));
        auto store = sync();
        QVERIFY(wait(store.loadSharedProjectState(testDelay(), "P")));
        detail::resetAppPlatform(directory);
        m_server.put("delay_eot_states", "P", sharedJson(R"({"a":1,"b":3})"));
        // The base {"a":1,"b":1} can come only from the stored copy here. Without it b would count
        // as a local edit and put the server's 3 back to 1.
        wait(store.saveSharedProjectState(testDelay(), "P", R"({"a":2,"b":1})"));
        QCOMPARE(sharedText(m_server.document("delay_eot_states", "P")), QString(R"({"a":2,"b":3})"));

        m_backend->answer = [](const BackendCall &) -> QJsonValue { throw std::runtime_error("offline"); };
        wait(store.saveSharedProjectState(testDelay(), "P", R"({"a":4,"b":3})"));
        detail::resetAppPlatform(directory);
        QCOMPARE(wait(store.loadSharedProjectState(testDelay(), "P")), QString(R"({"a":4,"b":3})"));
        detail::resetAppPlatform(directory);
        m_backend->answer = [this](const BackendCall &call) { return m_server.answer(call); };
        // Back online, a load also uploads the pending edit, so the server row checked next
        // already has a at 4.
        QCOMPARE(wait(store.loadSharedProjectState(testDelay(), "P")), QString(R"({"a":4,"b":3})"));
        QCOMPARE(sharedText(m_server.document("delay_eot_states", "P")), QString(R"({"a":4,"b":3})"));
    }

    void anotherUsersPendingEditIsNeitherShownNorUploaded() {
        m_server.put("programme_states", "P", sharedJson(R"({"a":1})"));
        m_backend->answer = [](const BackendCall &) -> QJsonValue { throw std::runtime_error("offline"); };
        auto store = sync();
        // The pending copy is kept under the user signed in at this moment, who comes back at the
        // end of the test.
        wait(store.saveSharedProjectState(testProgramme(), "P", R"({"a":2})"));

        m_backend->user = pellorin::SignedInUser{"u2", "bob@x.com"};
        m_backend->answer = [this](const BackendCall &call) { return m_server.answer(call); };
        QCOMPARE(store.pendingProjectStateValue(testProgramme(), "P"), std::nullopt);
        QCOMPARE(wait(store.loadSharedProjectState(testProgramme(), "P")), QString(R"({"a":1})"));
        QCOMPARE(updates(), 0);
        // The copy is hidden from the second user but not deleted, so its owner can still send it
        // later.
        QVERIFY(pendingRaw(testProgramme(), "P"));
        // Signed out, nobody's session uploads it either.
        m_backend->user.reset();
        wait(store.syncSharedProjectState(testProgramme(), "P"));
        QCOMPARE(updates(), 0);

        m_backend->user = pellorin::SignedInUser{"u1", "ann@x.com"};
        wait(store.syncSharedProjectState(testProgramme(), "P"));
        QCOMPARE(sharedText(m_server.document("programme_states", "P")), QString(R"({"a":2})"));
    }

    void copyWithoutAUserIsUploadedByWhoeverIsSignedIn() {
        // As the programme's own storage writes it: an empty user.
        const QJsonObject copy{{"value", "{\"a\":1}"}, {"base", QJsonValue()}, {"user", ""}};
        wait(writeAppSetting(pendingProjectStateKey(testProgramme(), "P"),
                             QString::fromUtf8(QJsonDocument(copy).toJson(QJsonDocument::Compact))));
        auto store = sync();
        QCOMPARE(store.pendingProjectStateValue(testProgramme(), "P"), QString(R"({"a":1})"));
        wait(store.syncSharedProjectState(testProgramme(), "P"));
        QCOMPARE(sharedText(m_server.document("programme_states", "P")), QString(R"({"a":1})"));
        QVERIFY(!pendingRaw(testProgramme(), "P"));
    }

    void rowWithoutRevisionIsNeverOverwritten() {
        m_server.put("programme_states", "P", sharedJson(R"({"a":1})"), QJsonValue());
        // Set by hand after put, because put replaces a null revision with a fresh stamp.
        m_server.rows["programme_states/P"].insert("updated_at", QJsonValue());
        auto store = sync();
        wait(store.saveSharedProjectState(testProgramme(), "P", R"({"a":2})", QString(R"({"a":1})")));
        // Without a revision an update could not be made conditional on what was read, so none is
        // sent and the edit waits as a pending copy.
        QCOMPARE(updates(), 0);
        QVERIFY(pendingRaw(testProgramme(), "P"));
    }

    void damagedTextFailsTheSaveBeforeWriting() {
        auto store = sync();
        QVERIFY_THROWS_EXCEPTION(AppError, wait(store.saveSharedProjectState(testDelay(), "P", "{oops")));
        QVERIFY(!pendingRaw(testDelay(), "P"));
        // The text is parsed before anything else happens: no pending copy is stored and the
        // backend is not even asked for the row.
        QVERIFY(m_backend->calls.isEmpty());
    }

    void refreshUploadsThreePendingDocumentsOfTheWorkspace() {
        m_backend->answer = [](const BackendCall &) -> QJsonValue { throw std::runtime_error("offline"); };
        auto store = sync();
        for (const char *project : {"p1", "p2", "p3", "p4", "x9"}) {
            wait(store.saveSharedProjectState(testProgressDraft(), project, R"({"d":1})"));
        }
        m_server.projectsOfWorkspace = {"p1", "p2", "p3", "p4"}; // x9 is another company's
        m_backend->answer = [this](const BackendCall &call) { return m_server.answer(call); };
        m_backend->calls.clear();
        wait(store.syncPendingProjectStates("W"));
        // One refresh uploads at most three documents. Four of the five pending belong to the
        // workspace, so the first call sends three and the second the remaining one, a total of
        // four.
        QCOMPARE(m_backend->log().count("insert progress_report_drafts"), 3);
        wait(store.syncPendingProjectStates("W"));
        QCOMPARE(m_backend->log().count("insert progress_report_drafts"), 4);
        // A document of a project outside the workspace stays pending instead of being sent or
        // dropped.
        QVERIFY(pendingRaw(testProgressDraft(), "x9"));
        QCOMPARE(FakeAccountsBackend::filterValue(*m_backend->last("select projects"), "workspace_id"),
                 QJsonValue("W"));
    }

    // A kind with an uploader of its own is uploaded by it alone: by the refresh, by loads and by
    // saves, never through the shared merge.
    void aKindWithItsOwnUploaderIsUploadedByItAlone() {
        // Declared before the store because the uploader writes to it by reference.
        QStringList uploaded;
        SharedProjectStateUploaders uploaders;
        // Uploaders are looked up by the kind's name. This one only records the project and leaves
        // the pending copy alone, so the programme stays due for upload throughout the test.
        uploaders[testProgramme().name] = [&uploaded](QString projectId) -> QCoro::Task<> {
            uploaded << projectId;
            co_return;
        };
        SharedProjectStateSync store(m_backend, testKinds(), {}, uploaders);
        m_server.projectsOfWorkspace = {"p1"};
        wait(store.saveSharedProjectState(testProgramme(), "p1", R"({"tasks":[]})"));
        wait(store.saveSharedProjectState(testDelay(), "p1", R"({"e":1})"));
        // Only the programme's save reached the uploader; the delay kind has none and went through
        // the shared merge.
        QCOMPARE(uploaded, QStringList{"p1"});
        QVERIFY(pendingRaw(testProgramme(), "p1")); // the fake uploader left it
        wait(store.syncPendingProjectStates("W"));
        QCOMPARE(uploaded, (QStringList{"p1", "p1"}));
        wait(store.loadSharedProjectState(testProgramme(), "p1"));
        // The three calls come from the save, the refresh and the load, one each.
        QCOMPARE(uploaded.size(), 3);
        // The delay document was delivered by its save, so the refresh had nothing left to send
        // for it.
        QCOMPARE(m_backend->log().count("insert delay_eot_states"), 1);
        QCOMPARE(m_backend->log().count("insert programme_states"), 0);
        QCOMPARE(updates(), 0);
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestSharedProjectState)
#include "test_shared_project_state.moc"
