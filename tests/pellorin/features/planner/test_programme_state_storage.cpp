// The programme state storage against a recording backend: which copy a load gives, how a save
// merges into the server's copy, and the bulk loads' use of pending edits and caches.

#include "async/wait_for.h"
#include "core/platform/app_settings.h"
#include "fake_programme_remote.h"
#include "model/programme/data/programme_providers.h"
#include "model/programme/data/programme_state_storage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include "programme_test_helpers.h"
#include "test_registry.h"

using namespace pellorin;
using pellorin::testing::write;
using programme_testing::FakeProgrammeRemote;

namespace {

// Compact output has no spaces or line breaks, so records written with it take the same form as
// the literal JSON texts that the tests compare character by character.
QString compact(const QJsonObject &object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}
// Comparing parsed objects leaves key order and spacing out of a check. Text that is not a JSON
// object comes back as an empty object rather than an error.
QJsonObject parse(const QString &text) { return QJsonDocument::fromJson(text.toUtf8()).object(); }
// Plants a pending edit straight into the settings, without a save and so without any call to the
// remote. The value and base are JSON documents held as strings inside the record, not as nested
// objects, and the user decides whether the storage treats the edit as its own.
void writePending(const QString &projectId, const QString &value, const QString &base, const QString &user) {
    write(ProgrammeStateStorage::pendingKey(projectId), compact({{"value", value}, {"base", base}, {"user", user}}));
}

} // namespace

// Each test plants local copies through the settings, scripts what the remote answers, runs one
// storage task to its end, then checks both the calls the remote recorded and what is left in the
// settings. In these tests the storage acts for "user-1", so an edit recorded under "user-2" is
// somebody else's.
class TestProgrammeStateStorage : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Shared with the storage, so a test can change the answer or the error code after the storage
    // is created and still read back the calls it made.
    std::shared_ptr<FakeProgrammeRemote> remote;
    std::shared_ptr<ProgrammeStateStorage> storage;

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // Qt Test runs this before every test function and again before every data row. The path joins
    // the function name and the row tag, so no two rows share one, and copies written by one row
    // are not found by the next. The platform has to be ready before the storage is created and
    // before any test writes a setting.
    void init() {
        pellorin::detail::resetAppPlatform(m_dir.path() + "/" + QTest::currentTestFunction() + QTest::currentDataTag());
        async::waitForTask(initialiseAppPlatform());
        remote = std::make_shared<FakeProgrammeRemote>();
        storage = ProgrammeStateStorage::create(remote);
    }

    void singleLoad_data() {
        QTest::addColumn<QString>("pendingUser"); // empty: no pending edit
        QTest::addColumn<QString>("server");      // "row", "none" or "fail"
        QTest::addColumn<std::optional<QString>>("expected");
        QTest::addColumn<std::optional<QString>>("cacheAfter");
        const std::optional<QString> cached = QStringLiteral(R"({"v":"cached"})");
        const std::optional<QString> pending = QStringLiteral(R"({"v":"pending"})");
        const std::optional<QString> row = QStringLiteral(R"({"v":"row"})");
        // The failing read also stops the upload of the edit, so the load has only local copies to
        // choose from and must give the pending text, not an error.
        QTest::newRow("own pending edit wins when its upload fails") << "user-1"
                                                                     << "fail" << pending << pending;
        QTest::newRow("another user's pending edit is not shown") << "user-2"
                                                                  << "row" << row << row;
        QTest::newRow("row refreshes the cache") << ""
                                                 << "row" << row << row;
        // An answer without rows means that the programme is gone, so the cached copy goes too.
        // The row below differs only in that the read fails, which says nothing about the
        // programme, and there the cache has to survive.
        QTest::newRow("no row removes the cache") << ""
                                                  << "none" << std::optional<QString>() << std::optional<QString>();
        QTest::newRow("failed read gives the cache") << ""
                                                     << "fail" << cached << cached;
    }
    void singleLoad() {
        QFETCH(QString, pendingUser);
        QFETCH(QString, server);
        QFETCH(std::optional<QString>, expected);
        QFETCH(std::optional<QString>, cacheAfter);
        write(ProgrammeStateStorage::cacheKey("p1"), R"({"v":"cached"})");
        if (!pendingUser.isEmpty()) {
            writePending("p1", R"({"v":"pending"})", R"({"v":"cached"})", pendingUser);
            // For the user's own edit the cache starts out equal to the pending text, which is why
            // that row expects "pending" in the cache afterwards as well.
            if (pendingUser == QLatin1String("user-1")) {
                write(ProgrammeStateStorage::cacheKey("p1"), R"({"v":"pending"})");
            }
        }
        // Runs for each read the storage makes. Throwing stands for a failed read, while an empty
        // array is a successful read that found nothing; the storage must keep the two apart.
        remote->answer = [server](const ProgrammeRowRead &) -> QJsonArray {
            if (server == QLatin1String("fail")) {
                throw programme_testing::refusal("08006");
            }
            if (server == QLatin1String("none")) {
                return {};
            }
            return {QJsonObject{{"state_json", QJsonObject{{"v", "row"}}}, {"updated_at", "t1"}}};
        };
        QCOMPARE(async::waitForTask(storage->loadProgrammeStateJson("p1")), expected);
        QCOMPARE(ProgrammeStateStorage::readCachedProgrammeStateJson("p1"), cacheAfter);
        // Holds for both pending rows: the user's own edit fails at the read that comes before any
        // write, and the other user's edit must not be sent under this user.
        QVERIFY(remote->inserts.isEmpty() && remote->updates.isEmpty());
    }

    // A programme removed elsewhere is news to whoever still shows it: the load that finds the row
    // gone tells the programme's readers once, and only when the cache still held a copy.
    void loadThatFindsTheRowGoneTellsTheReaders_data() {
        QTest::addColumn<bool>("cached");
        QTest::addColumn<QString>("server"); // "row", "none" or "fail"
        QTest::addColumn<int>("notices");
        QTest::newRow("cached copy, row gone") << true << "none" << 1;
        QTest::newRow("nothing cached, no row") << false << "none" << 0;
        QTest::newRow("cached copy, row read") << true << "row" << 0;
        QTest::newRow("cached copy, read failed") << true << "fail" << 0;
    }
    void loadThatFindsTheRowGoneTellsTheReaders() {
        QFETCH(bool, cached);
        QFETCH(QString, server);
        QFETCH(int, notices);
        if (cached) {
            write(ProgrammeStateStorage::cacheKey("p1"), R"({"v":"cached"})");
        }
        remote->answer = [server](const ProgrammeRowRead &) -> QJsonArray {
            if (server == QLatin1String("fail")) {
                throw programme_testing::refusal("08006");
            }
            if (server == QLatin1String("none")) {
                return {};
            }
            return {QJsonObject{{"state_json", QJsonObject{{"v", "row"}}}}};
        };
        state::ProviderContainer container;
        QHash<QString, int> builds;
        // Counts its builds per project. The first listen builds once, and each change notice for
        // the watched project builds again, so the count is one plus the number of notices.
        const state::ProviderFamily<int, QString> reader{[&builds](state::Ref &ref, QString projectId) {
            programmeChanged.watch(ref, projectId);
            return ++builds[projectId];
        }};
        auto ours = container.listen(reader("p1"), [](const int &) {});
        // A second project acts as the control: its count must stay at 1, which shows that a
        // notice reaches only the readers of the programme that went.
        auto another = container.listen(reader("p2"), [](const int &) {});
        // Replaces the storage made in init, because the notifier needs the container that this
        // test has just created.
        storage = ProgrammeStateStorage::create(remote, {}, programmeChanged.notifier(container));
        async::waitForTask(storage->loadProgrammeStateJson("p1"));
        async::waitForTask(storage->loadProgrammeStateJson("p1")); // the cache is settled now
        // Rebuilds may wait for the event loop, so it is turned a few times before counting. A
        // fixed number of turns is used because the rows that expect no notice have no event to
        // wait for.
        for (int turn = 0; turn < 5; ++turn) {
            QCoreApplication::processEvents();
        }
        QCOMPARE(builds.value("p1"), 1 + notices);
        QCOMPARE(builds.value("p2"), 1);
    }

    // No base is passed, so the cached copy serves as one. Against {"a":1,"b":1} the edit changes
    // only a, so a becomes 5, while b takes the server's 2 and c, unknown locally, stays 3.
    void saveMergesIntoTheServerCopy() {
        write(ProgrammeStateStorage::cacheKey("p1"), R"({"a":1,"b":1})");
        remote->answer = [](const ProgrammeRowRead &) -> QJsonArray {
            return {QJsonObject{{"state_json", QJsonObject{{"a", 1}, {"b", 2}, {"c", 3}}},
                                {"updated_at", "2026-12-16T10:00:00.123456+00:00"}}};
        };
        async::waitForTask(storage->saveProgrammeStateJson("p1", R"({"a":5,"b":1})"));
        QCOMPARE(remote->updates.size(), 1);
        // The update is tied to the timestamp that was read, so it touches the row only if nobody
        // has written since. The timestamp must go back exactly as received, since losing its
        // microseconds would make the match fail.
        QCOMPARE(remote->updates.first().match,
                 (QJsonObject{{"project_id", "p1"}, {"updated_at", "2026-12-16T10:00:00.123456+00:00"}}));
        const QJsonObject merged{{"a", 5}, {"b", 2}, {"c", 3}};
        QCOMPARE(remote->updates.first().values, (QJsonObject{{"state_json", merged}}));
        QCOMPARE(parse(*ProgrammeStateStorage::readCachedProgrammeStateJson("p1")), merged);
        QCOMPARE(readAppSetting(ProgrammeStateStorage::pendingKey("p1")), std::nullopt);
    }

    // Zero updated rows is what a save sees when another writer changes the row between its read
    // and its update. The save tries three times and then ends without an error, leaving the edit
    // pending.
    void lostRacesKeepThePendingEdit() {
        remote->updatedRows = 0;
        remote->answer = [](const ProgrammeRowRead &) -> QJsonArray {
            return {QJsonObject{{"state_json", QJsonObject{{"a", 2}}}, {"updated_at", "t1"}}};
        };
        async::waitForTask(storage->saveProgrammeStateJson("p1", R"({"a":5})", QStringLiteral(R"({"a":1})")));
        QCOMPARE(remote->updates.size(), 3);
        QCOMPARE(storage->pendingProgrammeStateValue("p1"), std::optional<QString>(R"({"a":5})"));
        // The base stays the one the edit was made from, not the server's {"a":2}. With a base of
        // 1, a later merge still sees that the user changed a to 5.
        QCOMPARE(parse(*readAppSetting(ProgrammeStateStorage::pendingKey("p1"))).value("base").toString(),
                 QStringLiteral(R"({"a":1})"));
    }

    // With nothing cached and no row to merge into, the save must insert. The values hold only the
    // project and the document; no timestamp is sent.
    void firstSaveInsertsAndBadJsonIsRefused() {
        async::waitForTask(storage->saveProgrammeStateJson("p1", R"({"tasks":[]})"));
        QCOMPARE(remote->inserts.size(), 1);
        QCOMPARE(remote->inserts.first().second,
                 (QJsonObject{{"project_id", "p1"}, {"state_json", QJsonObject{{"tasks", QJsonArray()}}}}));
        QCOMPARE(readAppSetting(ProgrammeStateStorage::pendingKey("p1")), std::nullopt);

        // The unfinished array makes the text invalid JSON. It has to be refused before it reaches
        // the cache, or later loads could hand out a broken document.
        QVERIFY_THROWS_EXCEPTION(AppError, async::waitForTask(storage->saveProgrammeStateJson("p2", "{\"tasks\": [")));
        QCOMPARE(ProgrammeStateStorage::readCachedProgrammeStateJson("p2"), std::nullopt);
    }

    // The remote delete comes first and the local copies go only once it has succeeded. The other
    // order would lose the local copy while the programme still exists on the server.
    void clearingKeepsLocalCopiesWhenTheDeleteFails() {
        write(ProgrammeStateStorage::cacheKey("p1"), "{}");
        remote->writeErrorCode = "42501";
        QVERIFY_THROWS_EXCEPTION(backend::PostgrestError, async::waitForTask(storage->clearProgrammeStateJson("p1")));
        QCOMPARE(ProgrammeStateStorage::readCachedProgrammeStateJson("p1"), std::optional<QString>("{}"));
        remote->writeErrorCode.reset();
        writePending("p1", "{}", "{}", "user-2"); // another user's edit: not uploaded, still removed
        async::waitForTask(storage->clearProgrammeStateJson("p1"));
        QCOMPARE(remote->removals.last(),
                 qMakePair(QStringLiteral("programme_states"), QStringLiteral("project_id=p1")));
        QCOMPARE(ProgrammeStateStorage::readCachedProgrammeStateJson("p1"), std::nullopt);
        QCOMPARE(readAppSetting(ProgrammeStateStorage::pendingKey("p1")), std::nullopt);
    }

    void bulkLoadOfDocuments_data() {
        QTest::addColumn<bool>("answered");
        QTest::newRow("answered") << true;
        QTest::newRow("failed") << false;
    }
    // Each project covers one case: p1 has a row, p2 only a cached copy, p3 both a row and the
    // user's own pending edit, and p4 a row whose document is null. The last element of the answer
    // is not an object and must be skipped without upsetting the rest.
    void bulkLoadOfDocuments() {
        QFETCH(bool, answered);
        write(ProgrammeStateStorage::cacheKey("p2"), R"({"v":"cached p2"})");
        writePending("p3", R"({"v":"pending p3"})", "{}", "user-1");
        remote->answer = [answered](const ProgrammeRowRead &) -> QJsonArray {
            if (!answered) {
                throw programme_testing::refusal("57014");
            }
            return {QJsonObject{{"project_id", "p1"}, {"state_json", QJsonObject{{"v", "row p1"}}}},
                    QJsonObject{{"project_id", "p3"}, {"state_json", QJsonObject{{"v", "row p3"}}}},
                    QJsonObject{{"project_id", "p4"}, {"state_json", QJsonValue()}}, QJsonValue("not a row")};
        };
        const auto result =
            async::waitForTask(storage->loadProgrammeStatesJson({"", "  ", "p1", "p1", "p2", "p3", "p4"}));
        QCOMPARE(remote->reads.size(), 1);
        // Blank ids are dropped and the repeated p1 is asked for once, with the order of first
        // appearance kept. All the projects go out in a single read.
        QCOMPARE(remote->reads.first().keys, (QStringList{"p1", "p2", "p3", "p4"}));
        QVERIFY(remote->reads.first().keyIn);
        // Checked for both rows, since the pending edit wins over the server's row as well as over
        // a failed read.
        QCOMPARE(result.value("p3"), QStringLiteral(R"({"v":"pending p3"})"));
        if (answered) {
            QCOMPARE(result.value("p1"), QStringLiteral(R"({"v":"row p1"})"));
            QCOMPARE(ProgrammeStateStorage::readCachedProgrammeStateJson("p1"),
                     std::optional<QString>(result.value("p1")));
            // In an answered read, a project that was asked for but not returned counts as gone,
            // so p2 loses its cached copy as in the single load.
            QVERIFY(!result.contains("p2") && !result.contains("p4"));
            QCOMPARE(ProgrammeStateStorage::readCachedProgrammeStateJson("p2"), std::nullopt);
        } else {
            QCOMPARE(result.value("p2"), QStringLiteral(R"({"v":"cached p2"})"));
            QCOMPARE(ProgrammeStateStorage::readCachedProgrammeStateJson("p2"),
                     std::optional<QString>(R"({"v":"cached p2"})"));
            QVERIFY(!result.contains("p1"));
        }
        // Unlike a save, the bulk load only shows p3's pending edit and does not send it.
        QVERIFY(remote->inserts.isEmpty() && remote->updates.isEmpty());
    }

    void bulkLoadOfTaskDocuments() {
        write(ProgrammeStateStorage::cacheKey("p2"), R"({"v":"cached p2"})");
        remote->answer = [](const ProgrammeRowRead &) -> QJsonArray {
            return {QJsonObject{{"project_id", "p1"},
                                {"tasks", QJsonArray{QJsonObject{{"id", 1}}}},
                                {"workingWeekDays", 5},
                                {"workBankHolidays", QJsonValue()},
                                {"extraWorkingDates", QJsonArray{"2026-06-06"}},
                                {"nonWorkingPeriods", QJsonValue()}},
                    QJsonObject{{"project_id", "p2"}, {"tasks", QJsonValue()}}};
        };
        const auto result = async::waitForTask(storage->loadProgrammeTaskStatesJson({"p1", "p2"}));
        // The PostgREST form alias:column->key picks single fields out of the stored document, so
        // the whole document is not fetched.
        QVERIFY(remote->reads.first().columns.contains("tasks:state_json->tasks"));
        QVERIFY(remote->reads.first().columns.contains("nonWorkingPeriods:state_json->nonWorkingPeriods"));
        // The text is compared exactly. Null fields are left out, and the keys follow the order
        // tasks, workingWeekDays, extraWorkingDates, whereas a QJsonObject would write them
        // sorted, with extraWorkingDates first.
        QCOMPARE(result.value("p1"),
                 QStringLiteral(R"({"tasks":[{"id":1}],"workingWeekDays":5,"extraWorkingDates":["2026-06-06"]})"));
        QVERIFY(!result.contains("p2"));
        QCOMPARE(ProgrammeStateStorage::readCachedProgrammeStateJson("p2"), std::nullopt);
        // This text is only part of the programme. In the cache it would pass for the full
        // document, both for a later load and as the base of a merge.
        QCOMPARE(ProgrammeStateStorage::readCachedProgrammeStateJson("p1"), std::nullopt); // not cached
    }

    void stateProviderShowsTheCacheThenTheLoadedText_data() {
        QTest::addColumn<std::optional<QString>>("cached");
        QTest::addColumn<std::optional<QString>>("server");
        QTest::addColumn<QList<std::optional<QString>>>("seen");
        const std::optional<QString> a = QStringLiteral(R"({"v":"a"})");
        const std::optional<QString> b = QStringLiteral(R"({"v":"b"})");
        const std::optional<QString> none;
        // The values a listener sees, in order. An equal server copy adds no second value, an
        // older cache is followed by the server's text, and a blank cache is never shown as a
        // value.
        QTest::newRow("cache equal to the server") << a << a << QList<std::optional<QString>>{a};
        QTest::newRow("cache older than the server") << a << b << QList<std::optional<QString>>{a, b};
        QTest::newRow("no cache, no row") << none << none << QList<std::optional<QString>>{none};
        QTest::newRow("blank cache, no row")
            << std::optional<QString>("   ") << none << QList<std::optional<QString>>{none};
    }
    void stateProviderShowsTheCacheThenTheLoadedText() {
        QFETCH(std::optional<QString>, cached);
        QFETCH(std::optional<QString>, server);
        QFETCH(QList<std::optional<QString>>, seen);
        if (cached) {
            write(ProgrammeStateStorage::cacheKey("p1"), *cached);
        }
        remote->answer = [server](const ProgrammeRowRead &) -> QJsonArray {
            if (!server) {
                return {};
            }
            return {QJsonObject{{"state_json", QJsonDocument::fromJson(server->toUtf8()).object()}}};
        };
        state::ProviderContainer container;
        // The lambda needs a local copy of the pointer to capture. It makes the providers use the
        // storage with the fake remote instead of building their own.
        const auto shared = storage;
        container.overrideProvider(
            programmeStateStorageProvider,
            state::Provider<std::shared_ptr<ProgrammeStateStorage>>([shared](state::Ref &) { return shared; }));
        QList<std::optional<QString>> values;
        const auto provider = programmeStateJsonProvider("p1");
        auto subscription = container.listen(
            provider, this,
            [&values](const state::AsyncValue<std::optional<QString>> &v) {
                // Loading states without a value are passed over, and a value equal to the last is
                // not recorded, so the list holds only the changes a reader would notice.
                if (v.hasValue() && (values.isEmpty() || values.last() != v.value())) {
                    values << v.value();
                }
            },
            true);
        std::optional<bool> exists;
        const auto existence = programmeStateExistsProvider("p1");
        auto existenceSubscription = container.listen(
            existence, this,
            [&exists](const state::AsyncValue<bool> &v) {
                // Only a settled answer counts. A value that arrives while the load is still
                // running may rest on the cache and be overturned by the server.
                if (v.hasValue() && !v.isLoading()) {
                    exists = v.value();
                }
            },
            true);
        QTRY_COMPARE(remote->reads.size(), 1);
        QTRY_COMPARE(values, seen);
        // Read only after the values have settled, because the load is what brings the cache into
        // line with the server, including removing the blank copy.
        QCOMPARE(ProgrammeStateStorage::readCachedProgrammeStateJson("p1"), server);
        QTRY_COMPARE(exists, std::optional<bool>(server.has_value()));
    }

    // One key for each case: a was changed locally and takes the edit's 2; gone was deleted
    // locally and is dropped although the server still has it; same was left alone locally and
    // takes the server's 9; theirs exists only on the server and stays; new exists only in the
    // edit and is added.
    void keyLevelMerge() {
        const QJsonObject base{{"a", 1}, {"gone", 1}, {"same", 1}};
        const QJsonObject edited{{"a", 2}, {"same", 1}, {"new", 1}};
        const QJsonObject server{{"a", 1}, {"gone", 1}, {"same", 9}, {"theirs", 1}};
        QCOMPARE(pellorin::detail::mergeProgrammeState(base, edited, server).toObject(),
                 (QJsonObject{{"a", 2}, {"same", 9}, {"theirs", 1}, {"new", 1}}));
    }
};

// The test class is declared in a .cpp file, so the moc output has to be included here; without it
// the class's meta-object would be undefined at link time.
PELLORIN_TEST_MAIN(TestProgrammeStateStorage)
#include "test_programme_state_storage.moc"
