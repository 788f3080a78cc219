// The project data stores over a recording backend: contract settings and their pending upload, the
// defects document (bulk read, completion), variations and their missing-table rule, resource
// estimates, site visits and progress updates.

#include "fake_project_data_remote.h"

#include "async/wait_for.h"
#include "core/platform/app_settings.h"
#include "model/projects/data/contract_settings_storage.h"
#include "model/projects/data/defects_workflow_storage.h"
#include "model/projects/data/projects_repository.h"
#include "model/projects/data/site_records_repository.h"
#include "model/projects/data/variations_repository.h"

#include <QJsonDocument>
#include <QTemporaryDir>

#include "fake_accounts_backend.h"

#include "test_registry.h"

using namespace pellorin;
using namespace projects_testing;
using async::waitForTask;

namespace {

// Compact output has no whitespace and QJsonObject keeps its keys sorted, so equal objects give
// equal text. The completion test depends on that when it compares the cached string with the text
// it saved.
QString jsonText(const QJsonObject &object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// The stage is "completed" whichever flag is passed; the flag only decides whether
// handoverDocuments holds one entry or is an empty array. The refused-completion test passes
// false, the successful one true.
QJsonObject completedWorkflow(bool withDocument) {
    QJsonArray documents;
    if (withDocument) {
        documents.append(QJsonObject{{"type", "handover"},
                                     {"fileName", "cert.pdf"},
                                     {"storagePath", "p1/cert.pdf"},
                                     {"uploadedAt", "2026-03-01T10:00:00Z"}});
    }
    return {{"stage", "completed"}, {"handoverDocuments", documents}};
}

// The stores over fake backends: contract settings in an in-memory settings store, the defects
// document in this machine's app settings through the shared project-state sync.
struct StorageFixture {
    // Declared first and therefore destroyed last: the fixture's destructor moves the app settings
    // off this directory before the directory is deleted.
    QTemporaryDir machine;
    std::shared_ptr<FakeProjectDataRemote> remote = std::make_shared<FakeProjectDataRemote>();
    std::shared_ptr<testing::FakeAccountsBackend> accounts = std::make_shared<testing::FakeAccountsBackend>();
    MemoryTextStore local;
    // Members are initialised in declaration order, so accounts has to stand above this line and
    // sync above defects. The fixture keeps its own pointer to the sync so that a test can ask for
    // the pending value of the same object the storage writes through.
    std::shared_ptr<DefectsDocumentSync> sync = sharedDefectsDocumentSync(accounts);
    DefectsWorkflowStorage defects{remote, sync, LocalTextStore::appSettings()};
    std::shared_ptr<ContractSettingsStorage> contract =
        std::make_shared<ContractSettingsStorage>(remote, local.store(), std::chrono::milliseconds(200));

    // The member initialisers have already run when this body starts, so the stores are built
    // before the app settings point at the temporary directory. A store that read a setting while
    // being built would read it from the earlier platform.
    StorageFixture() { pellorin::detail::resetAppPlatform(machine.path()); }
    ~StorageFixture() { pellorin::detail::resetAppPlatform({}); }

    // These two look into the in-memory store, where the contract settings live, while setting()
    // and keep() go to the app settings, where the defects caches and pending edits live. Asking
    // the wrong one finds nothing, so a negative check would pass without proving anything.
    bool has(const QString &key) const { return local.texts->contains(key); }
    QString text(const QString &key) const { return local.texts->value(key); }
    // The optional tells a missing key from a stored empty string, which the checks for a dropped
    // cache need.
    std::optional<QString> setting(const QString &key) const { return readAppSetting(key); }
    // Waits for the write to finish, so the value is in place before the code under test looks for
    // it.
    void keep(const QString &key, const QString &value) { waitForTask(writeAppSetting(key, value)); }
    // Plants a pending edit as the sync would have left it, so the key and the field names must
    // stay equal to the sync's own. The edited document is nested as text, not as an object. For
    // "p3" the key ends in "defects.p3". A null user is accepted as the current user's edit in the
    // bulk read, whereas a different user's name makes the edit be passed over.
    void pendDefects(const QString &projectId, const QString &value, const QJsonValue &user = QJsonValue()) {
        keep("pellorin.pendingProjectState.v1.defects." + projectId,
             jsonText({{"value", value}, {"base", QJsonValue()}, {"user", user}}));
    }
};

// Each test builds its own fixture or recording remote. Qt Test runs a slot ending in _data first
// and then calls the slot of the same name once per row, so the two names must change together.
class TestProjectRecordsStorage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void contractSettingsServerCopyWinsAndIsKept() {
        StorageFixture f;
        f.local.texts->insert(ContractSettingsStorage::localKey("p1"), R"({"windSafetyReviewThresholdMph":30})");
        // The server row carries its settings as JSON text with snake_case keys, while the local
        // copy uses camelCase and other tests here hand over settings_json as an object. Loading
        // has to accept all these shapes. The two values differ, 40 against 30, so the result
        // shows which copy was taken.
        f.remote->answer = [](const ProjectRowsRead &) {
            return QJsonArray{QJsonObject{{"settings_json", R"({"wind_safety_review_threshold_mph":40})"}}};
        };
        const ProjectContractSettings loaded = waitForTask(f.contract->load("p1"));
        QCOMPARE(loaded.windSafetyReviewThresholdMph, 40.0);
        QCOMPARE(f.remote->reads.first().filters.first().value.toString(), QStringLiteral("p1"));
        // The kept copy is parsed before it is compared, so this pins the settings it holds and
        // not the spelling of its keys or its spacing.
        QCOMPARE(ProjectContractSettings::fromJson(
                     QJsonDocument::fromJson(f.text(ContractSettingsStorage::localKey("p1")).toUtf8()).object()),
                 loaded);
    }

    void contractSettingsFallBackToTheLocalCopy_data() {
        QTest::addColumn<bool>("unreachable");
        QTest::addColumn<QString>("localCopy");
        QTest::addColumn<std::optional<double>>("wind");
        QTest::newRow("unreachable, local copy")
            << true << R"({"windSafetyReviewThresholdMph":30})" << std::optional(30.0);
        // The backend answers here, but with no row. That counts as having nothing to offer, not
        // as an instruction to forget, so the local 30 still stands.
        QTest::newRow("no row, local copy") << false << R"({"windSafetyReviewThresholdMph":30})" << std::optional(30.0);
        QTest::newRow("unreachable, nothing") << true << QString() << std::optional<double>();
        // Text that does not parse gives default settings with no threshold instead of an
        // exception.
        QTest::newRow("unreadable local copy") << true << "{oops" << std::optional<double>();
    }
    void contractSettingsFallBackToTheLocalCopy() {
        QFETCH(bool, unreachable);
        QFETCH(QString, localCopy);
        QFETCH(std::optional<double>, wind);
        StorageFixture f;
        // An empty string in the row means that no local copy is stored at all, which is a
        // different case from a stored copy that cannot be read.
        if (!localCopy.isEmpty()) {
            f.local.texts->insert(ContractSettingsStorage::localKey("p1"), localCopy);
        }
        f.remote->answer = [unreachable](const ProjectRowsRead &) -> QJsonArray {
            if (unreachable) {
                throw backend::NetworkError(backend::NetworkError::Kind::ConnectionRefused, "refused");
            }
            return {};
        };
        QCOMPARE(waitForTask(f.contract->load("p1")).windSafetyReviewThresholdMph, wind);
        // Falling back changes nothing on disk: the load does not store defaults where there was
        // no copy, and it leaves an unreadable copy where it was.
        QCOMPARE(f.has(ContractSettingsStorage::localKey("p1")), !localCopy.isEmpty());
    }

    void anUnsentSaveIsNotReplacedByTheOlderServerCopy() {
        StorageFixture f;
        // SQLSTATE 08006 is a connection failure, so the upload counts as not sent rather than
        // refused. The save below therefore finishes without an exception and leaves a pending
        // mark beside the local copy.
        f.remote->writeErrorCode = QStringLiteral("08006");
        f.remote->answer = [](const ProjectRowsRead &) {
            return QJsonArray{QJsonObject{{"settings_json", QJsonObject{{"windSafetyReviewThresholdMph", 20}}}}};
        };
        ProjectContractSettings edited;
        edited.windSafetyReviewThresholdMph = 35;
        waitForTask(f.contract->save("p1", edited));
        QVERIFY(f.has(ContractSettingsStorage::pendingKey("p1")));
        // Still offline: the local edit stands and the server copy is not even read.
        QCOMPARE(waitForTask(f.contract->load("p1")).windSafetyReviewThresholdMph, 35.0);
        QVERIFY(f.remote->reads.isEmpty());
        // Back online: the edit is uploaded first, then the server (now holding it) is read.
        f.remote->writeErrorCode.reset();
        // The server now echoes the last upload. If loading sent the older 20 or an empty object
        // instead of the edit, the comparison with 35 below would fail.
        f.remote->answer = [&f](const ProjectRowsRead &) {
            return QJsonArray{QJsonObject{{"settings_json", f.remote->upserts.last().second["settings_json"]}}};
        };
        QCOMPARE(waitForTask(f.contract->load("p1")).windSafetyReviewThresholdMph, 35.0);
        // The fake records failed attempts too. The three are the save, the offline load, which
        // tried the upload again before giving up on the server, and the online load, which got it
        // through.
        QCOMPARE(f.remote->upserts.size(), 3);
        // One settings row exists per project, so sending the same edit again overwrites that row
        // instead of adding a second one.
        QCOMPARE(f.remote->conflictKeys.last(), QStringLiteral("project_id"));
        QVERIFY(!f.has(ContractSettingsStorage::pendingKey("p1")));
    }

    void pendingContractSettingsGoUpWithTheRefresh() {
        StorageFixture f;
        f.remote->writeErrorCode = QStringLiteral("08006");
        ProjectContractSettings edited;
        edited.coldWeatherReviewThresholdC = -1;
        waitForTask(f.contract->save("p1", edited));
        waitForTask(f.contract->save("p2", edited));
        f.local.texts->remove(ContractSettingsStorage::localKey("p2")); // its copy has gone since
        // The result counts the uploads that succeeded. p1 fails again and keeps its mark for the
        // next round. p2 has a mark but no text left to send, so its mark is dropped; otherwise it
        // would be retried for ever.
        QCOMPARE(waitForTask(f.contract->uploadPending()), 0);
        QVERIFY(f.has(ContractSettingsStorage::pendingKey("p1")));
        QVERIFY(!f.has(ContractSettingsStorage::pendingKey("p2")));
        f.remote->writeErrorCode.reset();
        // Only p1 was still marked, so the count is 1 and the last upsert belongs to p1.
        QCOMPARE(waitForTask(f.contract->uploadPending()), 1);
        QVERIFY(!f.has(ContractSettingsStorage::pendingKey("p1")));
        QCOMPARE(f.remote->upserts.last().second["project_id"].toString(), QStringLiteral("p1"));
        QCOMPARE(f.remote->upserts.last().second["settings_json"].toObject()["coldWeatherReviewThresholdC"].toDouble(),
                 -1.0);
    }

    void contractSettingsLocalWriteFailureReachesTheCaller() {
        StorageFixture f;
        *f.local.failWrites = true;
        // The local write comes before the upload. When it fails, the exception reaches the caller
        // and nothing has been sent, so the server cannot end up with settings this machine failed
        // to keep.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, waitForTask(f.contract->save("p1", {})));
        QVERIFY(f.remote->upserts.isEmpty());
    }

    void bulkDefectsRead() {
        StorageFixture f;
        for (const char *id : {"p1", "p2", "p3"}) {
            // The three caches hold text that is not even JSON, so a value that came from a cache
            // is easy to tell from one that came from a row or a pending edit.
            f.keep(DefectsWorkflowStorage::cacheKey(id), QStringLiteral("cached %1").arg(id));
        }
        f.pendDefects("p3", R"({"stage":"snagging_arranged"})");
        // Only p1 has a row. Rows are matched to projects through the id,
        // "project:p1:defects_workflow", so the storage has to recover "p1" from it.
        f.remote->answer = [](const ProjectRowsRead &) {
            return QJsonArray{
                QJsonObject{{"id", "project:p1:defects_workflow"}, {"value", QJsonObject{{"stage", "completed"}}}}};
        };
        // Five ids go in: the blank one is dropped and the repeated p1 is folded, which leaves p1,
        // p2 and p3 in a single read.
        const auto loaded = waitForTask(f.defects.loadDefectsWorkflowsJson({"p1", " ", "p2", "p1", "p3"}));
        QCOMPARE(f.remote->reads.size(), 1);
        QCOMPARE(f.remote->reads.first().filters.first().value.toArray().size(), 3);
        // p1 comes from its row and p3 from its pending edit, although the answer had no row for
        // p3. p2 has neither, and its cache does not count because the server did answer.
        QCOMPARE(loaded.keys(), QStringList({"p1", "p3"}));
        QCOMPARE(QJsonDocument::fromJson(loaded["p1"].toUtf8()).object()["stage"].toString(),
                 QStringLiteral("completed"));
        // The cache receives the same text the caller gets, so a later offline read returns what
        // was shown online.
        QCOMPARE(f.setting(DefectsWorkflowStorage::cacheKey("p1")), loaded["p1"]);
        QVERIFY(!f.setting(DefectsWorkflowStorage::cacheKey("p2"))); // answered without its row
        QCOMPARE(loaded["p3"], QStringLiteral(R"({"stage":"snagging_arranged"})"));
    }

    void bulkDefectsReadKeepsCachesWhenTheBackendIsAway() {
        StorageFixture f;
        for (const char *id : {"p1", "p2"}) {
            f.keep(DefectsWorkflowStorage::cacheKey(id), QStringLiteral("cached %1").arg(id));
        }
        f.pendDefects("p2", "{}", "someone-else"); // another user's edit is not this user's
        // A failed read is not the same as an answer without rows. Here nothing is known about the
        // server's state, so the caches are served and not dropped, unlike p2's in the test above.
        f.remote->answer = [](const ProjectRowsRead &) -> QJsonArray {
            throw backend::NetworkError(backend::NetworkError::Kind::ConnectionRefused, "refused");
        };
        const auto loaded = waitForTask(f.defects.loadDefectsWorkflowsJson({"p1", "p2"}));
        QCOMPARE(loaded.value("p1"), QStringLiteral("cached p1"));
        QCOMPARE(loaded.value("p2"), QStringLiteral("cached p2"));
        // No ids give an empty result and no error, even while the backend is refusing.
        QVERIFY(waitForTask(f.defects.loadDefectsWorkflowsJson({})).isEmpty());
    }

    void completingTheWorkflowIsOneBackendStep() {
        StorageFixture f;
        // The answer has to name the project and the status "Completed". The storage checks both
        // the call and what comes back, as the "answer for another status" row of the next test
        // shows.
        f.remote->procedure = [](const QString &, const QJsonObject &params) -> QJsonValue {
            return QJsonObject{{"id", params["p_project_id"]}, {"status", "Completed"}};
        };
        const QString json = jsonText(completedWorkflow(true));
        waitForTask(f.defects.saveDefectsWorkflowJson("p1", json));
        QCOMPARE(f.remote->procedureCalls.size(), 1);
        QCOMPARE(f.remote->procedureCalls.first().first, QStringLiteral("complete_project_defects_workflow"));
        // The procedure receives the whole workflow document, so the hand-over documents and the
        // change of status reach the backend in the same call.
        QCOMPARE(f.remote->procedureCalls.first().second["p_workflow"].toObject(), completedWorkflow(true));
        QCOMPARE(f.setting(DefectsWorkflowStorage::cacheKey("p1")), json);
        // Besides the completion call the document is also written to the shared app settings,
        // under the id that the bulk read uses to find it.
        const testing::BackendCall *stored = f.accounts->last("insert app_settings");
        QVERIFY(stored);
        QCOMPARE(stored->values["id"].toString(), QStringLiteral("project:p1:defects_workflow"));

        // Any other stage is saved without the completion step.
        waitForTask(f.defects.saveDefectsWorkflowJson("p2", R"({"stage":"meeting_scheduled"})"));
        QCOMPARE(f.remote->procedureCalls.size(), 1);
    }

    void aRefusedCompletionSavesNothing_data() {
        // An empty code means that the procedure does not throw but answers with the status
        // "Defects Period". Only the check violation, 23514, is expected to surface as a
        // ProjectCompletionException with the backend's own wording; the other two arrive as some
        // other exception.
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("completionError");
        QTest::newRow("refused by the check") << "23514" << true;
        QTest::newRow("no permission") << "42501" << false;
        QTest::newRow("answer for another status") << "" << false;
    }
    void aRefusedCompletionSavesNothing() {
        QFETCH(QString, code);
        QFETCH(bool, completionError);
        StorageFixture f;
        f.keep(DefectsWorkflowStorage::cacheKey("p1"), R"({"stage":"snagging_arranged"})");
        f.remote->procedure = [code](const QString &, const QJsonObject &params) -> QJsonValue {
            if (!code.isEmpty()) {
                throw refusedWith(code.toLatin1().constData(), "Record the hand-over documents first.");
            }
            return QJsonObject{{"id", params["p_project_id"]}, {"status", "Defects Period"}};
        };
        // Handlers are tried in order, so the specific exception has to be caught ahead of the
        // general one. Both check the flag: a row that throws the wrong kind fails instead of
        // passing through the other handler.
        try {
            waitForTask(f.defects.saveDefectsWorkflowJson("p1", jsonText(completedWorkflow(false))));
            QFAIL("the completion was saved");
        } catch (const ProjectCompletionException &error) {
            QVERIFY(completionError);
            QCOMPARE(error.message(), QStringLiteral("Record the hand-over documents first."));
        } catch (const std::exception &) {
            QVERIFY(!completionError);
        }
        // The completion call goes first and everything else depends on it. After a refusal the
        // cache keeps the earlier stage, no document has been sent, and no pending edit is left
        // that a later load would upload behind the refusal.
        QCOMPARE(f.setting(DefectsWorkflowStorage::cacheKey("p1")), QStringLiteral(R"({"stage":"snagging_arranged"})"));
        QVERIFY(f.accounts->calls.isEmpty());
        QVERIFY(!f.setting("pellorin.pendingProjectState.v1.defects.p1"));
    }

    // An edit that cannot be sent waits and wins on load; once it goes, it is merged into the copy
    // that another editor changed meanwhile, under that copy's revision, keeping both changes.
    void defectsEditWaitsThenMergesWithAnotherEditors() {
        StorageFixture f;
        // The cached copy is the base of the later merge. Against it the user changes only the
        // stage and the server only the notes, so neither change touches the other's field.
        f.keep(DefectsWorkflowStorage::cacheKey("p1"), R"({"stage":"arrange_meeting","notes":"gate code 1234"})");
        const QJsonObject server{{"stage", "arrange_meeting"}, {"notes", "gate code 9876"}};
        bool writesFail = true;
        // Reads succeed throughout and only writes fail, so the load below could have taken the
        // server's copy and has to prefer the edit by rule. The lambda captures by reference,
        // which lets the test switch writesFail afterwards.
        f.accounts->answer = [&](const testing::BackendCall &call) -> QJsonValue {
            if (call.kind == QLatin1String("select")) {
                return QJsonArray{QJsonObject{{"value", server}, {"updated_at", "2026-04-01T09:00:00+00:00"}}};
            }
            if (writesFail) {
                throw backend::NetworkError(backend::NetworkError::Kind::ConnectionRefused, "refused");
            }
            return QJsonObject{{"id", "project:p1:defects_workflow"}};
        };
        waitForTask(
            f.defects.saveDefectsWorkflowJson("p1", R"({"stage":"meeting_scheduled","notes":"gate code 1234"})"));
        QCOMPARE(f.sync->pendingValue("p1"),
                 QStringLiteral(R"({"stage":"meeting_scheduled","notes":"gate code 1234"})"));
        // The user's own edit wins while it cannot be sent.
        QCOMPARE(waitForTask(f.defects.loadDefectsWorkflowJson("p1")),
                 QStringLiteral(R"({"stage":"meeting_scheduled","notes":"gate code 1234"})"));

        writesFail = false;
        // No separate upload call is needed: loading sends the waiting edit first.
        waitForTask(f.defects.loadDefectsWorkflowJson("p1"));
        QVERIFY(!f.sync->pendingValue("p1"));
        const testing::BackendCall *update = f.accounts->last("update app_settings");
        QVERIFY(update);
        // The stage differs from the base only in the user's edit, so "meeting_scheduled" is kept.
        // The notes differ only on the server, so 9876 replaces the 1234 that the user's text
        // still carried.
        QCOMPARE(update->values["value"].toObject(),
                 (QJsonObject{{"stage", "meeting_scheduled"}, {"notes", "gate code 9876"}}));
        // Only over the revision read.
        bool guarded = false;
        // The update must be filtered on the updated_at value that came with the select. If
        // someone saves in between, that filter matches no row, and their change is not
        // overwritten by a merge made from an older copy.
        for (const RowFilter &filter : update->query.filters) {
            guarded = guarded || (filter.column == QLatin1String("updated_at") &&
                                  filter.value.toString() == QLatin1String("2026-04-01T09:00:00+00:00"));
        }
        QVERIFY(guarded);
        // Text that is not JSON is rejected with an error instead of being cached or kept as
        // pending.
        QVERIFY_THROWS_EXCEPTION(AppError, waitForTask(f.defects.saveDefectsWorkflowJson("p1", "{not json")));
    }

    void missingTablesReadAsNoneButRefusalsAreErrors_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("empty");
        QTest::newRow("missing table") << "PGRST205"
                                       << "Could not find the table" << true;
        QTest::newRow("undefined relation") << "42P01"
                                            << "relation does not exist" << true;
        // This message names a table as the two above do, but the code means missing privilege.
        // The rule has to look at the code; matching on the message would turn a refusal into an
        // empty list.
        QTest::newRow("refusal naming the table") << "42501"
                                                  << "permission denied for table variation_logs" << false;
    }
    void missingTablesReadAsNoneButRefusalsAreErrors() {
        QFETCH(QString, code);
        QFETCH(QString, message);
        QFETCH(bool, empty);
        auto remote = std::make_shared<FakeProjectDataRemote>();
        remote->answer = [code, message](const ProjectRowsRead &) -> QJsonArray {
            throw refusedWith(code.toLatin1().constData(), message.toUtf8().constData());
        };
        VariationsRepository variations(remote);
        ProgressRepository progress(remote);
        SiteVisitsRepository visits(remote);
        if (empty) {
            QVERIFY(waitForTask(variations.listVariations("p1")).isEmpty());
            // The summary is an optional, so a missing table reads as "no summary" rather than as
            // a summary of zeros.
            QVERIFY(!waitForTask(variations.financialSummary("p1")));
            QVERIFY(waitForTask(progress.list("p1")).isEmpty());
        } else {
            QVERIFY_THROWS_EXCEPTION(backend::PostgrestError, waitForTask(variations.listVariations("p1")));
            QVERIFY_THROWS_EXCEPTION(backend::PostgrestError, waitForTask(variations.financialSummary("p1")));
            QVERIFY_THROWS_EXCEPTION(backend::PostgrestError, waitForTask(progress.list("p1")));
        }
        // Site visits have no such tolerance.
        QVERIFY_THROWS_EXCEPTION(backend::PostgrestError, waitForTask(visits.list("p1")));
    }

    void readsAskNewestFirstForTheProject() {
        auto remote = std::make_shared<FakeProjectDataRemote>();
        remote->answer = [](const ProjectRowsRead &read) -> QJsonArray {
            if (read.table == "site_visits") {
                return {QJsonObject{{"id", "s1"}, {"job_id", "p1"}, {"visit_date", "2026-02-01T09:00:00Z"}}};
            }
            return {};
        };
        const QList<SiteVisit> visits = waitForTask(SiteVisitsRepository(remote).list("p1"));
        QCOMPARE(visits.size(), 1);
        // The repositories are temporaries. Waiting inside the same expression keeps each one
        // alive until its task has finished.
        waitForTask(VariationsRepository(remote).listVariations("p1"));
        waitForTask(ProgressRepository(remote).list("p1"));
        // The indexes follow the order of the calls above: visits, variations, progress. Each list
        // names its own date column for the sort, so reordering the calls means reordering these
        // checks.
        QCOMPARE(remote->reads[0].filters.first().column, QStringLiteral("job_id"));
        QCOMPARE(remote->reads[0].newestFirstBy, QStringLiteral("visit_date"));
        QCOMPARE(remote->reads[1].newestFirstBy, QStringLiteral("submitted_date"));
        QCOMPARE(remote->reads[2].newestFirstBy, QStringLiteral("created_at"));
        QCOMPARE(remote->reads[2].filters.first().value.toString(), QStringLiteral("p1"));
    }

    void resourceEstimateWritesAndLiveMap() {
        auto remote = std::make_shared<FakeProjectDataRemote>();
        VariationResourceEstimatesRepository repository(remote);
        // An estimate with no lines and only blanks as notes holds nothing worth a row, so no
        // write is made.
        waitForTask(repository.upsert("Sam", {}, "   ", "p1", "a1", "w1"));
        QVERIFY(remote->upserts.isEmpty());

        VariationResourceItem line;
        line.quantity = 2;
        line.hoursPerPerson = 8;
        // Notes alone or lines alone are not tried here; this call has both, with blanks around
        // the name and the notes that must be trimmed before they are stored.
        waitForTask(repository.upsert(" Sam ", {line}, " check access ", "p1", "a1", "w1"));
        const QJsonObject written = remote->upserts.first().second;
        // The project and the source action together identify an estimate, so a second upsert for
        // the same action replaces the first.
        QCOMPARE(remote->conflictKeys.first(), QStringLiteral("project_id,source_action_key"));
        QCOMPARE(written["notes"].toString(), QStringLiteral("check access"));
        QCOMPARE(written["created_by_name"].toString(), QStringLiteral("Sam"));
        QCOMPARE(written["items"].toArray().first().toObject()["hours_per_person"].toDouble(), 8.0);

        waitForTask(repository.remove("p1", "a1"));
        QCOMPARE(remote->removals.first().second.size(), 2);

        QList<QMap<QString, VariationResourceEstimate>> seen;
        // The returned handle owns the subscription and has to be held for as long as updates are
        // wanted; the reset at the end shows that letting it go closes the feed.
        auto feed = repository.watchForProject(
            "p1", [&](auto map) { seen << map; }, [](const QString &) {});
        QCOMPARE(remote->watched, QStringLiteral("variation_internal_resource_estimates:project_id=p1"));
        // Each delivery is the full set of rows, not a change to the last one. The empty second
        // delivery therefore gives an empty map, and the first map still holds a1 with 2 people ×
        // 8 hours = 16 labour hours.
        remote->feed->onRows({QJsonObject{{"source_action_key", "a1"}, {"items", QJsonArray{line.toJson()}}}});
        remote->feed->onRows({});
        QCOMPARE(seen.size(), 2);
        QCOMPARE(seen[0]["a1"].totalLabourHours(), 16.0);
        QVERIFY(seen[1].isEmpty());
        feed.reset();
        QVERIFY(!remote->feedAlive);
    }
};

} // namespace

PELLORIN_TEST_GUILESS_MAIN(TestProjectRecordsStorage)
#include "test_project_records_storage.moc"
