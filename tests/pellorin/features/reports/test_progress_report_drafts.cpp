// Progress report drafts and snapshots over a recording backend and a real settings store: the
// last reported position carried over on save, a refused non-object draft, the snapshot reader's
// number rules, and where each project's snapshot comes from (unsent copy, backend row, cache).

#include "features/reports/data/progress_report_draft_storage_shared.h"

#include "async/wait_for.h"
#include "core/errors/app_error.h"
#include "core/platform/app_settings.h"
#include "fake_accounts_backend.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

#include <ctime>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::reports;
using namespace pellorin::testing;

namespace {

// The tests seed cached and unsent drafts directly in the settings store, under the keys the
// storage reads, then run one or more storage calls to their end with waitForTask. They judge the
// outcome from what the fake backend recorded, what the store now holds and which snapshots came
// back. The store outlives a single test, so tests that use it have their own project ids and
// clear them first. A backend's answer function is set before the storage call that needs it,
// because it decides whether a save inserts or updates and which rows a read sees.
QJsonObject draftJsonObject(const QString &text) { return QJsonDocument::fromJson(text.toUtf8()).object(); }

QString cacheKeyOf(const QString &projectId) { return progressReportDraftCachePrefix + projectId; }
// The key comes from the shared sync's own function, not from a literal here, so seeded copies
// stay where the storage looks if the key format changes.
QString pendingKeyOf(const QString &projectId) {
    return pendingProjectStateKey(progressReportDraftDocument(), projectId);
}

// A pending copy as the shared sync records it.
QString pendingCopy(const QString &value, const QString &user) {
    // The draft goes in as a JSON string inside the outer object, not as a nested object, so its
    // quotes are escaped once more. The user field decides who may read the copy back: "u1" is
    // accepted in the tests below and "someone-else" is not.
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"value", value}, {"base", QJsonValue()}, {"user", user}})
                                 .toJson(QJsonDocument::Compact));
}

// Planned comes first here, while saveLatestProgressReportSnapshot takes actual first.
// snapshotDraft(44, 45) therefore means planned 44 and actual 45, and reads as "44/45" in the
// source-order test.
QString snapshotDraft(int planned, int actual, const QString &at = "2026-03-22T00:00:00.000Z") {
    return QStringLiteral(R"({"lastReportedPlannedProgress":%1,"lastReportedActualProgress":%2,"lastReportedAt":"%3"})")
        .arg(planned)
        .arg(actual)
        .arg(at);
}

class TestProgressReportDrafts : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    // Both keys have to go: a leftover cached draft answers for a project without a backend row,
    // and a leftover unsent copy beats even an existing row.
    void clearProject(const QString &projectId) {
        async::waitForTask(removeAppSetting(cacheKeyOf(projectId)));
        async::waitForTask(removeAppSetting(pendingKeyOf(projectId)));
    }

private Q_SLOTS:
    void initTestCase() {
        // Snapshot times are written in UTC but chosen as local midnights, so the expected strings
        // hold only in a fixed zone. tzset makes the C library pick up the changed variable.
        qputenv("TZ", "Europe/London");
        tzset();
        pellorin::detail::resetAppPlatform(dir.path());
    }
    // This runs before the dir member is destroyed, so the platform is reset while the temporary
    // directory still exists.
    void cleanupTestCase() { pellorin::detail::resetAppPlatform({}); }

    void saveCarriesTheLastReportedKeysOver() {
        clearProject("p1");
        async::waitForTask(writeAppSetting(
            cacheKeyOf("p1"),
            R"({"issueStatus":"Rev A","lastReportedPlannedProgress":40,"lastReportedActualProgress":35,"lastReportedAt":null})"));
        auto backend = std::make_shared<FakeAccountsBackend>();
        backend->answer = [](const BackendCall &) { return QJsonValue(QJsonArray()); }; // no row yet: insert
        ProgressReportDraftStorage storage(backend);
        // The new draft gives its own planned figure; the other two come from the cached draft.
        async::waitForTask(
            storage.saveProgressReportDraftJson("p1", R"({"issueStatus":"Rev B","lastReportedPlannedProgress":55})"));
        const BackendCall *insert = backend->last("insert progress_report_drafts");
        QVERIFY(insert);
        const QJsonObject sent = insert->values.value("draft_json").toObject();
        QCOMPARE(sent.value("issueStatus").toString(), QString("Rev B"));
        // Both drafts hold a planned figure, 40 in the cache and 55 in the new text, and the new
        // one wins. The actual figure is missing from the new text, so the cached 35 fills it.
        QCOMPARE(sent.value("lastReportedPlannedProgress").toInt(), 55);
        QCOMPARE(sent.value("lastReportedActualProgress").toInt(), 35);
        // Carrying over goes by whether the key is present, not by its value: the cached null must
        // arrive as a null and not be dropped.
        QVERIFY(sent.contains("lastReportedAt"));
        QVERIFY(sent.value("lastReportedAt").isNull());
        // The cache must hold the merged draft that was sent, not the shorter text passed in.
        // Comparing objects keeps key order and spacing out of the result.
        const QJsonObject cached = draftJsonObject(*readCachedProgressReportDraftJson("p1"));
        QCOMPARE(cached, sent);
    }

    // The first two rows are well-formed JSON of the wrong kind, the third is cut off in the
    // middle and the last has no text. They must all end in the same refusal.
    void nonObjectDraftIsRefusedBeforeAnythingIsStored_data() {
        QTest::addColumn<QString>("json");
        QTest::newRow("list") << R"([{"issueStatus":"A"}])";
        QTest::newRow("text") << R"("draft")";
        QTest::newRow("broken") << R"({"issueStatus":)";
        QTest::newRow("empty") << "";
    }
    void nonObjectDraftIsRefusedBeforeAnythingIsStored() {
        QFETCH(QString, json);
        clearProject("p2");
        // A known cached draft makes an early write visible: had the save touched the cache before
        // checking the text, "Kept" would be gone.
        async::waitForTask(writeAppSetting(cacheKeyOf("p2"), R"({"issueStatus":"Kept"})"));
        auto backend = std::make_shared<FakeAccountsBackend>();
        ProgressReportDraftStorage storage(backend);
        QVERIFY_THROWS_EXCEPTION(AppError, async::waitForTask(storage.saveProgressReportDraftJson("p2", json)));
        QCOMPARE(readCachedProgressReportDraftJson("p2"), std::optional<QString>(R"({"issueStatus":"Kept"})"));
        // A refused draft must not be left as an unsent copy either, since such a copy takes
        // priority over the backend row when snapshots are read.
        QVERIFY(!readAppSetting(pendingKeyOf("p2")));
        QVERIFY(backend->calls.isEmpty());
    }

    void snapshotReading_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<int>("planned"); // -1: no snapshot
        QTest::addColumn<int>("actual");
        // The rows leave their object open, then append this time and the closing brace. The +
        // binds tighter than <<, so the joined text goes in as one column.
        const QString at = R"("lastReportedAt":"2026-03-22T00:00:00.000Z")";
        // Out-of-range figures are pulled to the nearest end of 0 to 100 and the snapshot is kept:
        // 130 becomes 100 and -5 becomes 0.
        QTest::newRow("clamped") << R"({"lastReportedPlannedProgress":130,"lastReportedActualProgress":-5,)" + at + "}"
                                 << 100 << 0;
        QTest::newRow("whole-number text")
            << R"({"lastReportedPlannedProgress":"57","lastReportedActualProgress":50,)" + at + "}" << 57 << 50;
        // One unusable figure discards the whole snapshot, even though the actual figure of 50
        // could be read.
        QTest::newRow("fractional text is unusable")
            << R"({"lastReportedPlannedProgress":"57.5","lastReportedActualProgress":50,)" + at + "}" << -1 << -1;
        // A JSON number may have a fraction where text may not: 57.5 rounds to 58 and 12.4 to 12,
        // while the text "57.5" in the row above is rejected.
        QTest::newRow("fractions round half away from zero")
            << R"({"lastReportedPlannedProgress":57.5,"lastReportedActualProgress":12.4,)" + at + "}" << 58 << 12;
        QTest::newRow("missing time") << R"({"lastReportedPlannedProgress":5,"lastReportedActualProgress":5})" << -1
                                      << -1;
        QTest::newRow("unreadable time")
            << R"({"lastReportedPlannedProgress":5,"lastReportedActualProgress":5,"lastReportedAt":"soon"})" << -1
            << -1;
        // A null must not be read as 0, nor a boolean as 1 in the next row; either would show
        // progress that nobody reported.
        QTest::newRow("null figure") << R"({"lastReportedPlannedProgress":null,"lastReportedActualProgress":5,)" + at +
                                            "}"
                                     << -1 << -1;
        QTest::newRow("boolean figure") << R"({"lastReportedPlannedProgress":true,"lastReportedActualProgress":5,)" +
                                               at + "}"
                                        << -1 << -1;
        QTest::newRow("not an object") << "[1,2,3]" << -1 << -1;
        QTest::newRow("blank") << "   " << -1 << -1;
    }
    void snapshotReading() {
        QFETCH(QString, json);
        QFETCH(int, planned);
        QFETCH(int, actual);
        const auto snapshot = progressReportSnapshotFromJson(json);
        // The -1 marker cannot clash with a real result, because a figure that is read is clamped
        // to 0 or more.
        QCOMPARE(snapshot.has_value(), planned >= 0);
        if (snapshot) {
            QCOMPARE(snapshot->plannedProgress, planned);
            QCOMPARE(snapshot->actualProgress, actual);
            // The trailing Z must be honoured, so the time is midnight UTC whatever zone the
            // process runs in.
            QCOMPARE(snapshot->reportedAt.toUTC(), QDateTime(QDate(2026, 3, 22), QTime(0, 0), Qt::UTC));
        }
    }

    // The seeded pairs differ between sources, so the figures alone show where a snapshot came
    // from: for project a, 10/11 means the backend row and 1/1 would mean the cache.
    void snapshotsComeFromTheUnsentCopyThenTheBackendThenTheCache() {
        for (const char *id : {"a", "b", "c", "d", "e", "f"}) {
            clearProject(id);
        }
        // a: backend row; its stale cache is not read.
        async::waitForTask(writeAppSetting(cacheKeyOf("a"), snapshotDraft(1, 1)));
        // b: backend row without the keys; the cache has them but is not used.
        async::waitForTask(writeAppSetting(cacheKeyOf("b"), snapshotDraft(2, 2)));
        // c: no backend row: the cache answers.
        async::waitForTask(writeAppSetting(cacheKeyOf("c"), snapshotDraft(30, 31)));
        // d: backend row and an unsent copy: the unsent copy wins.
        async::waitForTask(writeAppSetting(pendingKeyOf("d"), pendingCopy(snapshotDraft(44, 45), "u1")));
        // e: backend row without keys, unsent copy with them.
        async::waitForTask(writeAppSetting(pendingKeyOf("e"), pendingCopy(snapshotDraft(50, 51), "u1")));
        // f: another user's unsent copy is never read.
        async::waitForTask(writeAppSetting(pendingKeyOf("f"), pendingCopy(snapshotDraft(60, 61), "someone-else")));

        auto backend = std::make_shared<FakeAccountsBackend>();
        backend->answer = [](const BackendCall &call) -> QJsonValue {
            if (call.kind != "select") {
                return QJsonValue();
            }
            // The keys are the aliases of the column list checked below, not the names inside the
            // draft, because the backend returns the three values already picked out.
            const auto row = [](const char *id, QJsonValue planned, QJsonValue actual, QJsonValue at) {
                return QJsonObject{{"project_id", id}, {"planned", planned}, {"actual", actual}, {"reported", at}};
            };
            const QString at = "2026-03-22T00:00:00.000Z";
            // Project c is absent, which lets its cache answer. Projects b and e have rows full of
            // nulls, which is a different case: a row exists but its draft was never reported.
            return QJsonArray{row("a", 10, 11, at), row("b", QJsonValue(), QJsonValue(), QJsonValue()),
                              row("d", 20, 21, at), row("e", QJsonValue(), QJsonValue(), QJsonValue()),
                              row("f", 70, 71, at)};
        };
        ProgressReportDraftStorage storage(backend);
        const auto snapshots =
            async::waitForTask(storage.loadProgressReportSnapshots({"a", "b", "c", "d", "e", "f", "a"}));
        // Seven ids, one of them repeated, are served by a single request rather than one per
        // project.
        QCOMPARE(backend->calls.size(), 1);
        const BackendCall &read = backend->calls.first();
        QCOMPARE(read.query.columns, QString("project_id,planned:draft_json->lastReportedPlannedProgress,"
                                             "actual:draft_json->lastReportedActualProgress,"
                                             "reported:draft_json->lastReportedAt"));
        QCOMPARE(FakeAccountsBackend::filterValue(read, "project_id").toArray().size(), 6); // duplicates ignored
        QStringList found;
        for (auto it = snapshots.cbegin(); it != snapshots.cend(); ++it) {
            found << QStringLiteral("%1=%2/%3").arg(it.key()).arg(it->plannedProgress).arg(it->actualProgress);
        }
        // Sorting takes the container's iteration order out of the comparison.
        found.sort();
        // Project b is missing because its row exists without figures, which rules out its cached
        // 2/2. Project f shows the row's 70/71, since the 60/61 copy belongs to another user.
        QCOMPARE(found, QStringList({"a=10/11", "c=30/31", "d=44/45", "e=50/51", "f=70/71"}));
    }

    void noIdsMakeNoRequest() {
        auto backend = std::make_shared<FakeAccountsBackend>();
        ProgressReportDraftStorage storage(backend);
        // An empty list must be settled before any query is made, so the backend is given no
        // answer and its call list has to stay empty.
        QVERIFY(async::waitForTask(storage.loadProgressReportSnapshots({})).isEmpty());
        QVERIFY(backend->calls.isEmpty());
    }

    // A failed read is not passed on to the caller. Project g falls back to its cache, h prefers
    // its unsent copy over its cache, and i has neither and is left out.
    void backendFailureFallsBackToCachedAndUnsentCopies() {
        for (const char *id : {"g", "h", "i"}) {
            clearProject(id);
        }
        async::waitForTask(writeAppSetting(cacheKeyOf("g"), snapshotDraft(12, 13)));
        async::waitForTask(writeAppSetting(cacheKeyOf("h"), snapshotDraft(1, 1)));
        async::waitForTask(writeAppSetting(pendingKeyOf("h"), pendingCopy(snapshotDraft(14, 15), "u1")));
        auto backend = std::make_shared<FakeAccountsBackend>();
        backend->answer = [](const BackendCall &) -> QJsonValue { throw AppError("offline"); };
        ProgressReportDraftStorage storage(backend);
        const auto snapshots = async::waitForTask(storage.loadProgressReportSnapshots({"g", "h", "i"}));
        // The size is checked first because value() on a missing project returns a default
        // snapshot instead of failing.
        QCOMPARE(snapshots.size(), 2);
        QCOMPARE(snapshots.value("g").plannedProgress, 12);
        // 15 can only be from the unsent copy; the cached draft of h would give 1.
        QCOMPARE(snapshots.value("h").actualProgress, 15);
    }

    void snapshotIsSavedIntoTheLoadedDraft() {
        clearProject("s1");
        auto backend = std::make_shared<FakeAccountsBackend>();
        // This object plays the one backend row. An update replaces it whole, so the fields the
        // snapshot does not set survive only if the storage loaded the draft and sent it back
        // merged.
        QJsonObject stored{{"issueStatus", "Rev C"}, {"includeWeather", false}};
        backend->answer = [&stored](const BackendCall &call) -> QJsonValue {
            if (call.kind == "select") {
                return QJsonArray{
                    QJsonObject{{"draft_json", stored}, {"updated_at", "2026-06-01T10:00:00.000001+00:00"}}};
            }
            if (call.kind == "update") {
                stored = call.values.value("draft_json").toObject();
                return QJsonObject{{"project_id", "s1"}};
            }
            return QJsonValue();
        };
        ProgressReportDraftStorage storage(backend);
        // Local midnight in summer time is 23:00 UTC the day before.
        async::waitForTask(storage.saveLatestProgressReportSnapshot(-4, 130, "s1", QDate(2026, 6, 5).startOfDay()));
        QCOMPARE(stored.value("issueStatus").toString(), QString("Rev C"));
        // The defaults given to toBool and toInt are the opposite of what is expected, so a lost
        // key fails here instead of passing as false or 0.
        QCOMPARE(stored.value("includeWeather").toBool(true), false);
        QCOMPARE(stored.value("lastReportedPlannedProgress").toInt(), 100);
        QCOMPARE(stored.value("lastReportedActualProgress").toInt(-1), 0);
        QCOMPARE(stored.value("lastReportedAt").toString(), QString("2026-06-04T23:00:00.000Z"));
        QVERIFY(!readAppSetting(pendingKeyOf("s1")));
        const auto snapshot = progressReportSnapshotFromJson(readCachedProgressReportDraftJson("s1"));
        QVERIFY(snapshot);
        // Stored as 23:00 UTC on 4 June, the time must come back as 5 June locally; reading the
        // date in UTC would give the day before.
        QCOMPARE(snapshot->reportedAt.toLocalTime().date(), QDate(2026, 6, 5));
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestProgressReportDrafts)
#include "test_progress_report_drafts.moc"
