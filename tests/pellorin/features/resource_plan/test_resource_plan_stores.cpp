// The leave, site-manager cover and tentative manager stores over a fake backend and the real
// settings store: the load fallbacks, what a save replaces, and failures that must reach the caller.

#include "features/dashboard/data/dashboard_sources.h"
#include "model/programme/data/master_programme_data_providers.h"
#include "model/programme/data/master_programme_resource_repository.h"
#include "model/programme/data/resource_leave_storage_shared.h"
#include "model/programme/data/site_manager_cover_storage_shared.h"
#include "model/programme/data/trial_manager_allocation_storage_shared.h"

#include "async/timeout.h"
#include "async/wait_for.h"
#include "backend/errors.h"
#include "core/platform/app_settings.h"
#include "state/provider_scope.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>
#include <utility>

#include "programme_test_helpers.h"
#include "test_registry.h"

using namespace pellorin;
using namespace std::chrono_literals;
using pellorin::testing::day;

namespace {

// The code is the one part a caller chooses; the message and the 403 are the same for each failure
// these fakes raise.
pellorin::backend::PostgrestError refusedWith(const QString &code) {
    return pellorin::backend::PostgrestError(code, QStringLiteral("refused"), {}, {}, 403);
}

// Answers each table read and the shared row from what a test sets; a missing answer is a failure.
class FakeResourcePlanRemote : public ResourcePlanRemote {
public:
    // Unset and empty differ: std::nullopt makes the read throw, while an empty array is a
    // successful answer of no rows. Several tests below turn on that difference.
    std::optional<QJsonArray> tableRows;   // none: the read fails
    bool tableHangs = false;               // the read never answers
    // Unlike the table rows, leaving this unset is not a failure: the read succeeds and reports
    // that there is no row. Use sharedFails to make it throw.
    std::optional<QJsonValue> sharedValue; // none: no row
    bool sharedFails = false;
    std::optional<QString> procedureErrorCode; // the procedure is refused with this code
    bool sharedWriteFails = false;

    // Calls are recorded before the refusal check, so a refused call is listed here too. The two
    // shared lists below hold accepted writes only.
    QList<QPair<QString, QJsonObject>> procedureCalls;
    QList<QPair<QString, QJsonValue>> sharedWrites;
    // Filled together with sharedWrites, so the same index in both lists belongs to one write.
    QStringList sharedStamps;

    // The arguments are ignored, so leave and cover reads get the same rows. A test must set
    // tableRows in the shape of the store it is about to load.
    QCoro::Task<QJsonArray> selectRows(QString, QString, QString, QString) override {
        if (tableHangs) {
            // Two seconds is ten times the 200ms limit the tests give the stores, so the limit
            // runs out first. When the delay does end, the read goes on to the tableRows check
            // like a normal one.
            co_await async::delay(2s);
        }
        if (!tableRows) {
            throw refusedWith(QStringLiteral("57014"));
        }
        co_return *tableRows;
    }
    QCoro::Task<std::optional<QJsonValue>> readSharedSetting(QString) override {
        if (sharedFails) {
            throw refusedWith(QStringLiteral("42501"));
        }
        // The const view means the member cannot be moved from, so a second read in the same test
        // gets the same answer.
        co_return std::as_const(sharedValue);
    }
    QCoro::Task<> writeSharedSetting(QString id, QJsonValue value, QString updatedAt) override {
        if (sharedWriteFails) {
            throw refusedWith(QStringLiteral("42501"));
        }
        sharedWrites.append({id, value});
        sharedStamps.append(updatedAt);
        co_return;
    }
    QCoro::Task<> callProcedure(QString name, QJsonObject params) override {
        // Recording comes before the throw so that a test can inspect what was sent even when the
        // call is refused.
        procedureCalls.append({name, params});
        if (procedureErrorCode) {
            throw refusedWith(*procedureErrorCode);
        }
        co_return;
    }
};

// Answers the column and value reads from what a test sets and records every write.
class FakeResourceColumnsRemote : public MasterProgrammeResourceRemote {
public:
    QJsonArray columns;
    QJsonArray values;
    // Lets a test prove that the value read was skipped, which the returned data alone could not
    // show.
    int valueReads = 0;
    // One list for the four kinds of write, so a single comparison checks their order as well as
    // their content.
    QStringList writes;

    QCoro::Task<QJsonArray> selectColumns(QString) override { co_return std::as_const(columns); }
    QCoro::Task<QJsonArray> selectValues(QString) override {
        ++valueReads;
        co_return std::as_const(values);
    }
    QCoro::Task<> insertColumn(QJsonObject row) override {
        // QJsonObject keeps its keys sorted, so the text does not depend on the order in which the
        // repository fills the row.
        writes << "insert " + QString::fromUtf8(QJsonDocument(row).toJson(QJsonDocument::Compact));
        co_return;
    }
    QCoro::Task<> deleteColumn(QString id) override {
        writes << "delete column " + id;
        co_return;
    }
    QCoro::Task<> upsertValue(QJsonObject row) override {
        // Just these three fields reach the record, for example "upsert c-3/p-1=Mobile". A field
        // that is null, missing or not a string shows as empty text.
        writes << "upsert " + row.value("column_id").toString() + "/" + row.value("project_id").toString() + "=" +
                      row.value("value").toString();
        co_return;
    }
    QCoro::Task<> deleteValue(QString column, QString project) override {
        writes << "delete value " + column + "/" + project;
        co_return;
    }
};

// Builds a row with the snake_case names of the table; the local and shared copies use camelCase
// names instead. Without a cover argument the row still carries cover_person_name, set to null.
QJsonObject leaveRow(const QString &role, const QString &person, const QString &start, const QString &end,
                     const QJsonValue &cover = QJsonValue()) {
    return {{"role_key", role},
            {"person_name", person},
            {"start_date", start},
            {"end_date", end},
            {"cover_person_name", cover}};
}

// Flattens periods to text such as "siteManager:Sam:2026-06-01", in list order, so a failed
// comparison is easy to read. End date and cover are left out, so a test that cares about them
// must check them separately.
QStringList people(const QList<ResourceLeavePeriod> &periods) {
    QStringList names;
    for (const auto &period : periods) {
        names << period.roleKey + ':' + period.personName + ':' + period.startDate.toString(Qt::ISODate);
    }
    return names;
}

} // namespace

// Qt Test runs the private slots as tests and calls init before each one, and again before each
// data row. Tests therefore start with their own settings location and a new fake, and can be read
// in isolation.
class TestResourcePlanStores : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Shared with the stores, so a test can change the answers between calls and read the records
    // afterwards.
    std::shared_ptr<FakeResourcePlanRemote> remote;
    const QString ws = QStringLiteral("ws-1");

    // The temporary store lives until the full expression ends, which is after waitForTask
    // returns, so the task never outlives it. A new store per call also means that what carries
    // over between two loads is the settings and the fake, not the store object.
    QList<ResourceLeavePeriod> loadLeave() {
        return async::waitForTask(ResourceLeaveStorage(remote, 200ms).loadResourceLeavePeriods(ws));
    }
    SiteManagerCoverMap loadCover() {
        return async::waitForTask(SiteManagerCoverStorage(remote, 200ms).loadSiteManagerCoverPeriods(ws));
    }

private Q_SLOTS:
    void init() {
        // The name joins test function and data tag, with spaces replaced: the row "table answers"
        // gives "leaveLoadChain-table_answers". Without that, a key saved by one test could answer
        // a load in another. It must run before a test touches the settings.
        pellorin::detail::resetAppPlatform(m_dir.filePath(QString(QTest::currentTestFunction()) + "-" +
                                                          QString(QTest::currentDataTag()).replace(' ', '_')));
        remote = std::make_shared<FakeResourcePlanRemote>();
    }

    // The table, the shared row and the local copy each hold a different role and person, so the
    // expected text shows which of them answered.
    void leaveLoadChain_data() {
        QTest::addColumn<int>("source"); // 0 table, 1 slow table, 2 failed table
        QTest::addColumn<bool>("sharedRow");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("localKept");
        QTest::newRow("table answers") << 0 << true << QStringList{"siteManager:Sam:2026-06-01"} << true;
        QTest::newRow("late table, shared row") << 1 << true << QStringList{"projectManager:Pat:2026-07-01"} << true;
        QTest::newRow("failed table, no shared row, local copy")
            << 2 << false << QStringList{"quantitySurveyor:Lou:2026-08-01"} << true;
    }
    void leaveLoadChain() {
        QFETCH(int, source);
        QFETCH(bool, sharedRow);
        // The local copy is seeded for each row, so in the first two it has to lose to a better
        // source. In the last it is the answer, and just Lou may come through: the "junk" string
        // and the entry with an empty role are dropped.
        testing::write(ResourceLeaveStorage::localKey(ws),
                       R"([{"roleKey":"quantitySurveyor","personName":"Lou","startDate":"2026-08-01",)"
                       R"("endDate":"2026-08-02"}, "junk", {"roleKey":"","personName":"X"}])");
        // The second row has a blank person name and must be dropped, which is why one period is
        // expected from two rows.
        if (source == 0) {
            remote->tableRows = QJsonArray{leaveRow("siteManager", "Sam", "2026-06-01", "2026-06-03"),
                                           leaveRow("siteManager", " ", "2026-06-01", "2026-06-03")};
        }
        remote->tableHangs = source == 1;
        // An empty answer waits behind the delay, so this case tests lateness and not failure. If
        // the time limit were not applied, the load would end with no periods instead of Pat. For
        // source 2 the rows stay unset and the read throws.
        if (source == 1) {
            remote->tableRows = QJsonArray{};
        }
        // The shared row carries full timestamps, and the expected "2026-07-01" shows that the
        // date is taken from them.
        if (sharedRow) {
            remote->sharedValue = QJsonArray{QJsonObject{{"roleKey", "projectManager"},
                                                         {"personName", "Pat"},
                                                         {"startDate", "2026-07-01T00:00:00.000"},
                                                         {"endDate", "2026-07-04T00:00:00.000"}}};
        }
        QTEST(people(loadLeave()), "expected");
        QTEST(readAppSetting(ResourceLeaveStorage::localKey(ws)).has_value(), "localKept");
    }

    // Counterpart to the failed read above: a table that answers with no rows is believed, so the
    // old local period is neither returned nor kept. Keeping it would bring deleted leave back on
    // the next failed read.
    void emptyLeaveTableRemovesTheLocalCopy() {
        testing::write(
            ResourceLeaveStorage::localKey(ws),
            R"([{"roleKey":"siteManager","personName":"Sam","startDate":"2026-06-01","endDate":"2026-06-02"}])");
        remote->tableRows = QJsonArray{};
        remote->sharedValue = QJsonArray{}; // never asked once the table answers
        QVERIFY(loadLeave().isEmpty());
        QVERIFY(!readAppSetting(ResourceLeaveStorage::localKey(ws)).has_value());
    }

    void saveReplacesOnePersonIgnoringCase() {
        // Three spellings are in play: "SAM" in the table, "sam" in the new period and "Sam" as
        // the argument. The first row matches on role and name and is replaced. The second has the
        // same name under another role, and the third another name under the same role, so both
        // must survive.
        remote->tableRows = QJsonArray{leaveRow("siteManager", "SAM", "2026-06-01", "2026-06-03"),
                                       leaveRow("projectManager", "Sam", "2026-06-10", "2026-06-12"),
                                       leaveRow("siteManager", "Kim", "2026-06-05", "2026-06-06")};
        const ResourceLeavePeriod fresh{"siteManager", "sam", day(2026, 7, 1), day(2026, 7, 2), "Lee"};
        async::waitForTask(
            ResourceLeaveStorage(remote, 200ms).saveResourceLeavePeriods({fresh}, "Sam", "siteManager", ws));
        const QString local = readAppSetting(ResourceLeaveStorage::localKey(ws)).value_or(QString());
        const auto stored = resourceLeaveFromList(QJsonDocument::fromJson(local.toUtf8()).array());
        QCOMPARE(people(*stored), (QStringList{"projectManager:Sam:2026-06-10", "siteManager:Kim:2026-06-05",
                                               "siteManager:sam:2026-07-01"}));
        // The local copy stores a full timestamp, while the procedure below is sent the plain date
        // "2026-07-01".
        QVERIFY(local.contains(QStringLiteral("\"startDate\":\"2026-07-01T00:00:00.000\"")));

        QCOMPARE(remote->procedureCalls.size(), 1);
        const QJsonObject params = remote->procedureCalls.first().second;
        QCOMPARE(remote->procedureCalls.first().first, QStringLiteral("replace_resource_leave"));
        QCOMPARE(params.value("p_person_name").toString(), QStringLiteral("Sam"));
        // The whole object is compared, so an extra field would fail. Just the new period is sent,
        // without its person, who travels as a separate parameter.
        QCOMPARE(params.value("p_periods").toArray().first().toObject(),
                 (QJsonObject{{"start_date", "2026-07-01"}, {"end_date", "2026-07-02"}, {"cover_person_name", "Lee"}}));
        QCOMPARE(remote->sharedWrites.size(), 1);
        QCOMPARE(remote->sharedWrites.first().first, QStringLiteral("resource-leave-ws-1"));
        // The shared row gets the merged list, two kept periods plus the new one, where the
        // procedure got the one person's periods.
        QCOMPARE(remote->sharedWrites.first().second.toArray().size(), 3);
        // The shared row's time carries its zone.
        QVERIFY(remote->sharedStamps.first().endsWith('Z'));
        QVERIFY(QDateTime::fromString(remote->sharedStamps.first(), Qt::ISODateWithMs).isValid());
    }

    // Saving no periods acts as a delete. Sam's row is the whole table, so the merged list is
    // empty and the key is removed instead of holding an empty list. The procedure must still be
    // called, as first() below needs a recorded call.
    void emptySaveRemovesTheKey() {
        remote->tableRows = QJsonArray{leaveRow("siteManager", "Sam", "2026-06-01", "2026-06-03")};
        async::waitForTask(ResourceLeaveStorage(remote, 200ms).saveResourceLeavePeriods({}, "sam", "siteManager", ws));
        QVERIFY(!readAppSetting(ResourceLeaveStorage::localKey(ws)).has_value());
        QCOMPARE(remote->procedureCalls.first().second.value("p_periods").toArray().size(), 0);
    }

    // Pins the order of a save: local copy, then procedure, then shared row. A refusal in the
    // middle reaches the caller with the local change already in place and the shared row
    // untouched.
    void refusedSavesFailAfterTheLocalWrite() {
        remote->tableRows = QJsonArray{};
        remote->procedureErrorCode = QStringLiteral("42501");
        const ResourceLeavePeriod fresh{"siteManager", "Sam", day(2026, 7, 1), day(2026, 7, 2), std::nullopt};
        QVERIFY_THROWS_EXCEPTION(
            backend::PostgrestError,
            async::waitForTask(
                ResourceLeaveStorage(remote, 200ms).saveResourceLeavePeriods({fresh}, "Sam", "siteManager", ws)));
        QVERIFY(readAppSetting(ResourceLeaveStorage::localKey(ws)).has_value());
        QVERIFY(remote->sharedWrites.isEmpty());

        // The refusal code is still set on the same fake, so the cover store meets the same
        // failure.
        QVERIFY_THROWS_EXCEPTION(backend::PostgrestError,
                                 async::waitForTask(SiteManagerCoverStorage(remote, 200ms)
                                                        .saveSiteManagerCoverPeriods(
                                                            {{"Kim", day(2026, 7, 1), day(2026, 7, 9)}}, "p-1", ws)));
        QVERIFY(readAppSetting(SiteManagerCoverStorage::localKey(ws)).value_or(QString()).contains("Kim"));

        // The shared row alone failing does not fail the save.
        remote->procedureErrorCode.reset();
        remote->sharedWriteFails = true;
        // No check macro is needed: an exception escaping from this wait would fail the test.
        async::waitForTask(
            ResourceLeaveStorage(remote, 200ms).saveResourceLeavePeriods({fresh}, "Sam", "siteManager", ws));
    }

    // The steps build on each other through the local key, so their order matters. The fake starts
    // with no rows set, which makes the first load a failed read.
    void coverReads() {
        const QString key = SiteManagerCoverStorage::localKey(ws);
        // Two kinds of damage: a stray string inside the list of p-9, and a string where p-8
        // should have a list. The first costs just that entry; the second leaves p-8 in the map
        // with an empty list.
        const QString local =
            R"({"p-9":[{"managerName":"Old","startDate":"2026-05-01","endDate":"2026-05-02"},"junk"],"p-8":"x"})";
        testing::write(key, local);

        // A failed read falls back to the local copy.
        auto cover = loadCover();
        QCOMPARE(cover.value("p-9").size(), 1);
        QVERIFY(cover.contains("p-8"));
        QVERIFY(cover.value("p-8").isEmpty());

        // An empty answer is the answer: cover deleted elsewhere does not come back.
        remote->tableRows = QJsonArray{};
        QVERIFY(loadCover().isEmpty());
        QVERIFY(!readAppSetting(key).has_value());

        // Of the three rows, the one with a null project is dropped. The other two share p-1 and
        // are grouped under it in row order, with " Kim " trimmed to "Kim".
        remote->tableRows = QJsonArray{QJsonObject{{"project_id", "p-1"},
                                                   {"manager_name", " Kim "},
                                                   {"start_date", "2026-06-01"},
                                                   {"end_date", "2026-06-09"}},
                                       QJsonObject{{"project_id", QJsonValue()},
                                                   {"manager_name", "Lee"},
                                                   {"start_date", "2026-06-01"},
                                                   {"end_date", "2026-06-09"}},
                                       QJsonObject{{"project_id", "p-1"},
                                                   {"manager_name", "Lee"},
                                                   {"start_date", "2026-06-10"},
                                                   {"end_date", "2026-06-19"}}};
        cover = loadCover();
        QCOMPARE(cover.size(), 1);
        QCOMPARE(cover.value("p-1"), (QList<SiteManagerCoverPeriod>{{"Kim", day(2026, 6, 1), day(2026, 6, 9)},
                                                                    {"Lee", day(2026, 6, 10), day(2026, 6, 19)}}));
        // The read fails again and no shared row is set, so the two periods can come only from the
        // local copy that the previous load wrote.
        remote->tableRows.reset();
        QCOMPARE(loadCover().value("p-1").size(), 2);
    }

    // A save for p-2 merges with the p-1 cover already in the table: the local copy ends up with
    // both projects, while the procedure is sent p-2 alone.
    void coverSaveReplacesOneProject() {
        remote->tableRows = QJsonArray{QJsonObject{
            {"project_id", "p-1"}, {"manager_name", "Kim"}, {"start_date", "2026-06-01"}, {"end_date", "2026-06-09"}}};
        SiteManagerCoverStorage storage(remote, 200ms);
        async::waitForTask(storage.saveSiteManagerCoverPeriods({{"Lee", day(2026, 7, 1), day(2026, 7, 3)}}, "p-2", ws));
        const auto call = remote->procedureCalls.last();
        QCOMPARE(call.first, QStringLiteral("replace_project_site_manager_cover"));
        QCOMPARE(call.second.value("p_project_id").toString(), QStringLiteral("p-2"));
        QCOMPARE(call.second.value("p_periods").toArray().first().toObject().value("start_date").toString(),
                 QStringLiteral("2026-07-01"));
        const QString local = readAppSetting(SiteManagerCoverStorage::localKey(ws)).value_or(QString());
        QVERIFY(local.contains("p-1") && local.contains("p-2"));

        // With the table now empty, p-1 is gone as well. Saving nothing for p-2 leaves an empty
        // map, and the key is removed, as it is for leave.
        remote->tableRows = QJsonArray{};
        async::waitForTask(storage.saveSiteManagerCoverPeriods({}, "p-2", ws));
        QVERIFY(!readAppSetting(SiteManagerCoverStorage::localKey(ws)).has_value());
    }

    void resourceColumns() {
        auto columnsRemote = std::make_shared<FakeResourceColumnsRemote>();
        MasterProgrammeResourceRepository repository(columnsRemote);
        // A column whose name is blank is dropped. As it is the only one, the repository has no
        // columns left and skips the value read.
        columnsRemote->columns = QJsonArray{QJsonObject{{"id", "c-2"}, {"name", "  "}, {"position", 1}}};
        QVERIFY(async::waitForTask(repository.load(ws)).columns.isEmpty());
        QCOMPARE(columnsRemote->valueReads, 0); // nothing to read values for

        // The rows arrive with position 2 before position 1, and the result is expected in that
        // same order: the repository keeps the order it is given. The column with a null name is
        // dropped.
        columnsRemote->columns = QJsonArray{QJsonObject{{"id", "c-3"}, {"name", " Crane "}, {"position", 2}},
                                            QJsonObject{{"id", "c-2"}, {"name", QJsonValue()}, {"position", 1}},
                                            QJsonObject{{"id", "c-1"}, {"name", "Scaffold"}, {"position", 1}}};
        // A value without a project is dropped, so c-3 keeps one entry. A null value with a
        // project is kept as an entry whose text is empty.
        columnsRemote->values =
            QJsonArray{QJsonObject{{"column_id", "c-3"}, {"project_id", "p-1"}, {"value", "Tower"}},
                       QJsonObject{{"column_id", "c-3"}, {"project_id", QJsonValue()}, {"value", "Lost"}},
                       QJsonObject{{"column_id", "c-1"}, {"project_id", "p-1"}, {"value", QJsonValue()}}};
        const MasterProgrammeResourceData data = async::waitForTask(repository.load(ws));
        QCOMPARE(data.columns, (QList<MasterProgrammeResourceColumn>{{"c-3", "Crane"}, {"c-1", "Scaffold"}}));
        QCOMPARE(data.valueFor("c-3", "p-1"), QStringLiteral("Tower"));
        QCOMPARE(data.values.value("c-3").size(), 1);
        // valueFor returns empty text both for this stored null and for the unknown column c-9, so
        // contains is what proves that the entry exists.
        QVERIFY(data.values.value("c-1").contains("p-1"));
        QCOMPARE(data.valueFor("c-1", "p-1"), QString());
        QCOMPARE(data.valueFor("c-9", "p-1"), QString());

        // Names and values are trimmed before writing. A value that is blank after trimming
        // becomes a delete, so "   " for p-2 is recorded as "delete value c-3/p-2" and not as an
        // upsert of empty text.
        async::waitForTask(repository.addColumn(" Plant ", 2, ws));
        async::waitForTask(repository.setValue("c-3", "p-1", " Mobile ", ws));
        async::waitForTask(repository.setValue("c-3", "p-2", "   ", ws));
        async::waitForTask(repository.removeColumn("c-1"));
        QCOMPARE(columnsRemote->writes,
                 (QStringList{R"(insert {"name":"Plant","position":2,"workspace_id":"ws-1"})", "upsert c-3/p-1=Mobile",
                              "delete value c-3/p-2", "delete column c-1"}));
    }

    // The leave provider reads the active workspace's leave through the bound store; without a
    // workspace it is empty, and without a backend client the columns fail rather than look empty.
    void providers() {
        // Written once, before both rounds, so the empty result without a workspace cannot be put
        // down to missing data.
        testing::write(
            ResourceLeaveStorage::localKey(ws),
            R"([{"roleKey":"siteManager","personName":"Sam","startDate":"2026-06-01","endDate":"2026-06-02"}])");
        for (const bool withWorkspace : {false, true}) {
            state::ProviderContainer container;
            // The remote is a null pointer here, so the leave expected in the second round has to
            // come from the local copy.
            container.overrideProvider(resourcePlanRemoteProvider,
                                       state::Provider<std::shared_ptr<ResourcePlanRemote>>(
                                           [](state::Ref &) { return std::shared_ptr<ResourcePlanRemote>(); }));
            container.overrideProvider(
                activeWorkspaceProvider,
                state::FutureProvider<std::optional<Workspace>>(
                    [withWorkspace, this](state::Ref &) -> QCoro::Task<std::optional<Workspace>> {
                        if (!withWorkspace) {
                            co_return std::nullopt;
                        }
                        co_return Workspace{ws, "Acme", {}, {}};
                    }));
            const auto leave = async::waitForTask(container.future(companyResourceLeaveProvider));
            QCOMPARE(people(leave), withWorkspace ? QStringList{"siteManager:Sam:2026-06-01"} : QStringList{});
            if (withWorkspace) {
                QVERIFY_THROWS_EXCEPTION(AppError,
                                         async::waitForTask(container.future(masterProgrammeResourceDataProvider)));
            }
        }
    }

    void tentativeManagersAreLocalAndReadByTheDashboard() {
        QVERIFY(loadTrialManagerAllocations(ws).isEmpty());
        async::waitForTask(saveTrialManagerAllocation("TBC", "p-1", ws));
        async::waitForTask(saveTrialManagerAllocation("Ann", "p-2", ws));
        QCOMPARE(loadTrialManagerAllocations(ws), (QMap<QString, QString>{{"p-1", "TBC"}, {"p-2", "Ann"}}));
        // The key is spelled out here instead of calling trialManagerAllocationsKey. A change to
        // its format would fail this line, where the other checks would follow the change and
        // still pass.
        QCOMPARE(readAppSetting(QStringLiteral("pellorin.masterProgramme.trialManagers.v1.ws-1")).has_value(), true);
        async::waitForTask(clearTrialManagerAllocation("p-1", ws));
        // Clearing the last allocation removes the key itself and does not leave an empty object
        // behind.
        async::waitForTask(clearTrialManagerAllocation("p-2", ws));
        QVERIFY(!readAppSetting(trialManagerAllocationsKey(ws)).has_value());
        // A stored number is read as its text, 12 becoming "12", and content that is not JSON
        // gives an empty map instead of an error.
        testing::write(trialManagerAllocationsKey(ws), R"({"p-3": 12})");
        QCOMPARE(loadTrialManagerAllocations(ws).value("p-3"), QStringLiteral("12"));
        testing::write(trialManagerAllocationsKey(ws), "not json");
        QVERIFY(loadTrialManagerAllocations(ws).isEmpty());
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is declared in a source file
// and not in a header. Without it the meta-object code that lets Qt Test find the slots would not
// be built in.
PELLORIN_TEST_MAIN(TestResourcePlanStores)
#include "test_resource_plan_stores.moc"
