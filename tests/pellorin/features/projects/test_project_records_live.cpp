// The project data stores against the test backend: contract settings, completing a project from
// its defects workflow (asked again after a lost answer, and raced), the defects workflow merged
// between two editors, variations and their totals, live resource estimates, site visits and
// progress updates, each refused to a member of another company.

#include "backend_http.h"
#include "fake_project_data_remote.h"
#include "live_backend.h"

#include "async/timeout.h"
#include "async/wait_for.h"
#include "backend/backend_client.h"
#include "core/backend/client_accounts_backend.h"
#include "core/platform/app_settings.h"
#include "model/projects/data/contract_settings_storage.h"
#include "model/projects/data/defects_workflow_storage.h"
#include "model/projects/data/projects_repository.h"
#include "model/projects/data/site_records_repository.h"
#include "model/projects/data/variations_repository.h"

#include <QTemporaryDir>
#include <QUuid>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::testing;
using async::waitForTask;

namespace {

// Local copies in memory, one map per signed-in person.
LocalTextStore memoryStore(std::shared_ptr<QHash<QString, QString>> texts) {
    // The map is held through a shared pointer, so a test that keeps the same pointer can look for
    // a key the storage wrote, or clear the map to take the local copy away between two calls.
    projects_testing::MemoryTextStore store;
    store.texts = std::move(texts);
    return store.store();
}

// The defects document as the app keeps it: through the shared project-state sync of this person.
std::shared_ptr<DefectsDocumentSync> sharedSync(backend::BackendClient &client) {
    return sharedDefectsDocumentSync(std::make_shared<ClientAccountsBackend>(client));
}

// The backend as seen over a connection that drops the completion's answer once: the call reaches
// the backend and is carried out, then the answer is lost.
class LostAnswerRemote : public ProjectDataRemote {
public:
    explicit LostAnswerRemote(std::shared_ptr<ProjectDataRemote> inner) : m_inner(std::move(inner)) { }
    // Counts the rpc calls whose answer came back from the wrapped remote. It is raised after the
    // await, so a call that fails inside the wrapped remote is not counted.
    int completions = 0;

    // Signing in, reads, writes and watches go straight through to the wrapped remote; rpc is the
    // one place where this class behaves differently.
    std::optional<QString> signedInUserId() const override { return m_inner->signedInUserId(); }
    QCoro::Task<QJsonArray> select(ProjectRowsRead read) override { return m_inner->select(std::move(read)); }
    QCoro::Task<> upsert(QString table, QJsonObject row, QString onConflict) override {
        return m_inner->upsert(std::move(table), std::move(row), std::move(onConflict));
    }
    QCoro::Task<> remove(QString table, QList<RowFilter> filters) override {
        return m_inner->remove(std::move(table), std::move(filters));
    }
    QCoro::Task<QJsonValue> rpc(QString name, QJsonObject params) override {
        // The local copy keeps the wrapped remote alive while the coroutine is suspended. This
        // object must outlive the call as well, because the counter is touched after the await.
        const std::shared_ptr<ProjectDataRemote> inner = m_inner;
        // Awaiting the answer before throwing is what makes this a lost answer and not a lost
        // request: by the time the exception is raised the backend has already done the work.
        const QJsonValue answer = co_await inner->rpc(name, params);
        // The count takes no notice of the rpc's name: the first answer is dropped whatever was
        // called, and from the second on the real answer is handed back.
        if (++completions == 1) {
            throw async::TimeoutError(QStringLiteral("Completing the project timed out."));
        }
        co_return answer;
    }
    std::unique_ptr<LiveRows> watch(QString table, QString column, QJsonValue value,
                                    std::function<void(const QJsonArray &)> onRows,
                                    std::function<void(const QString &)> onError) override {
        return m_inner->watch(std::move(table), std::move(column), std::move(value), std::move(onRows),
                              std::move(onError));
    }

private:
    std::shared_ptr<ProjectDataRemote> m_inner;
};

// Both forms carry the stage "completed" and differ just in the list of handover documents, which
// is an empty array when withDocument is false. A different outcome between the two therefore
// comes from the document.
QString handoverWorkflow(bool withDocument) {
    QJsonArray documents;
    if (withDocument) {
        documents.append(QJsonObject{{"type", "practical_completion"},
                                     {"fileName", "pc.pdf"},
                                     {"storagePath", "p/pc.pdf"},
                                     {"uploadedAt", "2026-03-01T10:00:00Z"}});
    }
    return QString::fromUtf8(
        QJsonDocument(QJsonObject{{"stage", "completed"}, {"handoverDocuments", documents}}).toJson());
}

// Qt Test runs initTestCase first, the slots in the order they are declared, and cleanupTestCase
// last. The accounts and the two text maps are shared by the whole run; what keeps the tests apart
// is that each one creates its own projects and works under their ids.
class TestProjectRecordsLive : public QObject {
    Q_OBJECT

    BackendHttp b;
    // Each folder stands for the app's local data on one machine. Passing one of them to
    // resetAppPlatform switches the process to that machine.
    QTemporaryDir machine, secondMachine;
    QString workspaceId, adminId;
    // Declared before the remotes built from them: members are destroyed in reverse order, so the
    // remotes go first and the clients after.
    std::unique_ptr<backend::BackendClient> adminClient, outsiderClient, viewerClient;
    std::shared_ptr<ProjectDataRemote> admin, outsider, viewer;
    QString viewerId;
    std::shared_ptr<QHash<QString, QString>> adminTexts = std::make_shared<QHash<QString, QString>>();
    std::shared_ptr<QHash<QString, QString>> outsiderTexts = std::make_shared<QHash<QString, QString>>();

    // Creates a project as the admin and returns its id. The detail overrides are stubbed, with
    // reads finding nothing and writes being dropped, so nothing local colours the created
    // project.
    QString newProject(const QString &name) {
        const auto repository = std::make_shared<ProjectsRepository>(
            std::make_shared<ClientAccountsBackend>(*adminClient),
            DetailOverrideStore{[](const QString &) { return std::optional<QString>(); },
                                [](const QString &, const QString &) {}});
        ProjectDraft draft;
        // A fresh request id per call makes each draft a request of its own.
        draft.requestId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        draft.values.workspaceId = workspaceId;
        draft.values.projectName = name;
        draft.values.projectStartDate = QDate::currentDate().addDays(-30);
        // This is the base of the revised contract sum checked in variationsAndTotals, so changing
        // it changes the figure expected there.
        draft.values.contractValue = 100000;
        return waitForTask(repository->createProject(draft)).id;
    }
    // Reads with the service key instead of as one of the signed-in people, so a check on what is
    // stored does not pass through the repositories being tested.
    QJsonArray serviceRows(const QString &path) { return b.get(path, b.serviceKey).rows(); }
    // Puts rows in place without going through a repository and expects 201, the HTTP status for
    // created. QVERIFY2 returns from the function it stands in, so on a failure this helper ends
    // and the test is marked failed, but the caller carries on with its next line.
    void serviceInsert(const QString &table, const QJsonArray &rows) {
        const Reply reply = b.send("POST", "/rest/v1/" + table, rows, b.serviceKey);
        QVERIFY2(reply.status == 201, reply.body.constData());
    }

private Q_SLOTS:
    void initTestCase() {
        PELLORIN_NEED_TEST_BACKEND();
        // The local data folder is set before the first client or storage is made, so what they
        // keep locally lands in the temporary folder.
        pellorin::detail::resetAppPlatform(machine.path());
        const QString adminEmail = uniqueEmail("records.admin");
        const QString outsiderEmail = uniqueEmail("records.outsider");
        QByteArray adminToken;
        // The token is needed just to look up the workspace; the admin's id is kept because the
        // viewer is joined to the company through it.
        std::tie(adminToken, adminId) =
            b.signUp(adminEmail, {{"full_name", "Ada Admin"}, {"business_name", "Yard Co"}});
        workspaceId = b.workspaceOf(adminToken);
        b.signUp(outsiderEmail, {{"full_name", "Otto Other"}, {"business_name", "Other Co"}});
        adminClient = liveClient(adminEmail);
        outsiderClient = liveClient(outsiderEmail);
        const QString viewerEmail = uniqueEmail("records.viewer");
        // The viewer joins the admin's own company, unlike the outsider, who signs up with another
        // business. That separates the two kinds of refusal tested below: wrong company, and right
        // company with too few rights.
        viewerId = b.join(adminId, workspaceId, viewerEmail, "Vi Viewer", "user").second;
        QVERIFY(!viewerId.isEmpty());
        viewerClient = liveClient(viewerEmail);
        viewer = std::make_shared<ClientProjectDataRemote>(*viewerClient);
        admin = std::make_shared<ClientProjectDataRemote>(*adminClient);
        outsider = std::make_shared<ClientProjectDataRemote>(*outsiderClient);
    }
    void cleanupTestCase() { pellorin::detail::resetAppPlatform({}); }

    void contractSettingsAreSharedWithinTheCompanyOnly() {
        const QString projectId = newProject("Settings Yard");
        const auto mine = std::make_shared<ContractSettingsStorage>(admin, memoryStore(adminTexts));
        ProjectContractSettings settings;
        settings.coldWeatherReviewThresholdC = -2;
        settings.projectSetupDetails = {{"Sector", "Education"}};
        // The save returns normally whether or not the backend takes the settings, as the
        // outsider's save further down shows, so the pending key has to be checked to know which
        // it was.
        waitForTask(mine->save(projectId, settings));
        QVERIFY(!adminTexts->contains(ContractSettingsStorage::pendingKey(projectId)));
        // Without the local copy the next load has to get the settings from the backend, which
        // proves they were stored there.
        adminTexts->clear();
        QCOMPARE(waitForTask(mine->load(projectId)), settings);

        const auto theirs = std::make_shared<ContractSettingsStorage>(outsider, memoryStore(outsiderTexts));
        // A project of another company loads as default settings, not as an error, so a caller
        // cannot tell "not yours" from "nothing saved".
        QCOMPARE(waitForTask(theirs->load(projectId)), ProjectContractSettings{});
        ProjectContractSettings hostile;
        hostile.windSafetyReviewThresholdMph = 99;
        // The refused save does not throw. The change stays in the outsider's own map under the
        // pending key, and the admin's settings below are unchanged.
        waitForTask(theirs->save(projectId, hostile));
        QVERIFY(outsiderTexts->contains(ContractSettingsStorage::pendingKey(projectId)));
        QCOMPARE(waitForTask(mine->load(projectId)), settings);
    }

    void completingTheDefectsWorkflowCompletesTheProject() {
        const QString projectId = newProject("Handover Yard");
        DefectsWorkflowStorage storage(admin, sharedSync(*adminClient), memoryStore(adminTexts));
        // A completed stage with no handover document is refused. The two checks after it show
        // that nothing was half done: the project is still "Planned" and no workflow row was
        // written.
        QVERIFY_THROWS_EXCEPTION(ProjectCompletionException,
                                 waitForTask(storage.saveDefectsWorkflowJson(projectId, handoverWorkflow(false))));
        QCOMPARE(serviceRows("/rest/v1/projects?select=status&id=eq." + projectId).first()["status"].toString(),
                 QStringLiteral("Planned"));
        QVERIFY(
            serviceRows("/rest/v1/app_settings?select=id&id=eq.project:" + projectId + ":defects_workflow").isEmpty());

        // The intruder sends a workflow that does have its document, so the refusal can be put
        // down to who is asking and not to what is sent.
        DefectsWorkflowStorage intruder(outsider, sharedSync(*outsiderClient), memoryStore(outsiderTexts));
        try {
            // A try block is used here instead of the throws macro because the error's code is
            // checked too. An exception of another type is not caught and fails the test.
            waitForTask(intruder.saveDefectsWorkflowJson(projectId, handoverWorkflow(true)));
            QFAIL("another company completed the project");
        } catch (const backend::PostgrestError &error) {
            // 42501 is PostgreSQL's code for insufficient privilege.
            QCOMPARE(error.code(), QStringLiteral("42501"));
        }

        // The same storage object that was refused above is used again, so an earlier refusal must
        // not stop a later valid save.
        waitForTask(storage.saveDefectsWorkflowJson(projectId, handoverWorkflow(true)));
        QCOMPARE(serviceRows("/rest/v1/projects?select=status&id=eq." + projectId).first()["status"].toString(),
                 QStringLiteral("Completed"));
        // The bulk load answers with a map from project id to workflow text. For the outsider the
        // project is simply absent from that map, as the last check shows.
        const auto loaded = waitForTask(storage.loadDefectsWorkflowsJson({projectId}));
        QCOMPARE(defectsWorkflowStateFromJson(loaded.value(projectId)).handoverDocuments.size(), 1);
        QVERIFY(waitForTask(intruder.loadDefectsWorkflowsJson({projectId})).isEmpty());
    }

    // The answer of a completion that the backend carried out is lost: asking again finds it done,
    // so the save succeeds and the workflow stored is the one sent.
    void completionWhoseAnswerWasLostIsFoundDone() {
        const QString projectId = newProject("Lost Answer Yard");
        // Just the storage's remote loses an answer; the document sync talks to the backend
        // through the admin's client directly.
        const auto lossy = std::make_shared<LostAnswerRemote>(admin);
        DefectsWorkflowStorage storage(lossy, sharedSync(*adminClient), memoryStore(adminTexts));
        waitForTask(storage.saveDefectsWorkflowJson(projectId, handoverWorkflow(true)));
        // Two calls: the first was carried out and its answer dropped, the second was answered. A
        // count of 1 would mean the storage never asked again, and 3 or more that it kept asking
        // after an answer.
        QCOMPARE(lossy->completions, 2);
        QCOMPARE(serviceRows("/rest/v1/projects?select=status&id=eq." + projectId).first()["status"].toString(),
                 QStringLiteral("Completed"));
        const QJsonArray stored =
            serviceRows("/rest/v1/app_settings?select=value&id=eq.project:" + projectId + ":defects_workflow");
        QCOMPARE(stored.size(), 1);
        // The objects are compared after parsing, since the text sent is indented and its layout
        // need not survive storage.
        QCOMPARE(stored.first()["value"].toObject(), QJsonDocument::fromJson(handoverWorkflow(true).toUtf8()).object());
        // The local copy is looked up in the app settings of the current machine folder, not in
        // the in-memory map given to the storage.
        QCOMPARE(readAppSetting(DefectsWorkflowStorage::cacheKey(projectId)).has_value(), true);
        QCOMPARE(defectsWorkflowStateFromJson(readAppSetting(DefectsWorkflowStorage::cacheKey(projectId))).stage,
                 DefectsWorkflowStage::completed);
    }

    // Two completions of one project at once: the first stands, the second finds the project done
    // and takes the stored workflow instead of writing its own over it.
    void twoCompletionsRacingOneWins() {
        const QString projectId = newProject("Race Yard");
        // The two workflows differ in the file name and the path made from it, so the name found
        // in the stored row tells which completion won.
        const auto workflow = [](const QString &file) {
            const QJsonArray documents{QJsonObject{{"type", "practical_completion"},
                                                   {"fileName", file},
                                                   {"storagePath", "p/" + file},
                                                   {"uploadedAt", "2026-03-01T10:00:00Z"}}};
            return QString::fromUtf8(
                QJsonDocument(QJsonObject{{"stage", "completed"}, {"handoverDocuments", documents}}).toJson());
        };
        DefectsWorkflowStorage first(admin, sharedSync(*adminClient), memoryStore(adminTexts));
        // The second storage gets a remote object of its own, so the two saves do not meet in a
        // shared remote; they do share the admin's client and text map.
        DefectsWorkflowStorage second(std::make_shared<ClientProjectDataRemote>(*adminClient), sharedSync(*adminClient),
                                      memoryStore(adminTexts));
        // QCoro tasks start running when they are created, so making both before waiting for
        // either is what lets them overlap. Waiting for the first before starting the second would
        // turn the race into a plain sequence.
        auto a = first.saveDefectsWorkflowJson(projectId, workflow("first.pdf"));
        auto c = second.saveDefectsWorkflowJson(projectId, workflow("second.pdf"));
        // Neither wait may throw: the save that loses the race must end normally too.
        waitForTask(std::move(a));
        waitForTask(std::move(c));
        const QJsonArray stored =
            serviceRows("/rest/v1/app_settings?select=value&id=eq.project:" + projectId + ":defects_workflow");
        QCOMPARE(stored.size(), 1);
        // Which save wins is not fixed, so either name is accepted here and the local copy is then
        // compared with the name actually kept.
        const QString kept = stored.first()["value"]["handoverDocuments"][0]["fileName"].toString();
        QVERIFY2(kept == "first.pdf" || kept == "second.pdf", qPrintable(kept));
        // This machine's copy is the stored one, whichever of the two saves ended last.
        const DefectsWorkflowState local =
            defectsWorkflowStateFromJson(readAppSetting(DefectsWorkflowStorage::cacheKey(projectId)));
        QCOMPARE(local.handoverDocuments.size(), 1);
        QCOMPARE(local.handoverDocuments.first().fileName, kept);
        QCOMPARE(serviceRows("/rest/v1/projects?select=status&id=eq." + projectId).first()["status"].toString(),
                 QStringLiteral("Completed"));
    }

    // Two editors on two machines change different parts of one workflow from the same copy: each
    // save merges into the stored document under its revision, so both changes are kept.
    void twoEditorsKeepEachOthersDefectsChanges() {
        const QString projectId = newProject("Shared Defects Yard");
        // Starts from a fixed stage and date and lets the given members replace them. For example,
        // passing just a new stage gives that stage together with the original meeting date.
        const auto document = [](const QJsonObject &members) {
            QJsonObject workflow{{"stage", "meeting_scheduled"}, {"scheduledDate", "2026-04-01T00:00:00.000"}};
            for (auto it = members.begin(); it != members.end(); ++it) {
                workflow.insert(it.key(), it.value());
            }
            return QString::fromUtf8(QJsonDocument(workflow).toJson(QJsonDocument::Compact));
        };
        // App settings are used here instead of the in-memory map because they follow the folder
        // chosen with resetAppPlatform, which gives each machine its own local copy.
        DefectsWorkflowStorage one(admin, sharedSync(*adminClient), LocalTextStore::appSettings());
        waitForTask(one.saveDefectsWorkflowJson(projectId, document({})));
        // Both machines hold the stored copy.
        QVERIFY(waitForTask(one.loadDefectsWorkflowJson(projectId)));
        // From here the process acts as the second machine. The load two lines down gives it a
        // copy with the original date and stage, and that copy is the base its later save is
        // compared with.
        pellorin::detail::resetAppPlatform(secondMachine.path());
        DefectsWorkflowStorage two(admin, sharedSync(*adminClient), LocalTextStore::appSettings());
        QVERIFY(waitForTask(two.loadDefectsWorkflowJson(projectId)));

        // The first moves the meeting; the second, still on the older copy, records the snagging.
        pellorin::detail::resetAppPlatform(machine.path());
        // The folder must be switched back before this save, or the first editor would work from
        // the second machine's local copy.
        waitForTask(one.saveDefectsWorkflowJson(projectId, document({{"scheduledDate", "2026-04-08T00:00:00.000"}})));
        pellorin::detail::resetAppPlatform(secondMachine.path());
        // This document still carries the original date. It equals the date in the second
        // machine's copy, so it counts as unchanged and the date stored by the first editor stays;
        // the stage differs from the copy, so it is written.
        waitForTask(two.saveDefectsWorkflowJson(projectId, document({{"stage", "snagging_arranged"}})));
        // Later tests expect to run on the first machine's folder, so it is restored before the
        // checks, where a failure would leave the function early.
        pellorin::detail::resetAppPlatform(machine.path());

        const QJsonArray stored =
            serviceRows("/rest/v1/app_settings?select=value&id=eq.project:" + projectId + ":defects_workflow");
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first()["value"]["scheduledDate"].toString(), QStringLiteral("2026-04-08T00:00:00.000"));
        QCOMPARE(stored.first()["value"]["stage"].toString(), QStringLiteral("snagging_arranged"));
    }

    void variationsAndTotals() {
        const QString projectId = newProject("Variation Yard");
        const QJsonObject base{{"project_id", projectId}, {"workspace_id", workspaceId}};
        // The date is a QJsonValue so that a variation can be stored with a null submitted date.
        auto variation = [&](const char *title, const char *status, double add, double approved, QJsonValue date) {
            QJsonObject row = base;
            row.insert("title", title);
            row.insert("approval_status", status);
            row.insert("submitted_add_value", add);
            row.insert("approved_add_value", approved);
            row.insert("submitted_date", date);
            return row;
        };
        // The rows go in as undated, older, newer, the reverse of the order expected back, so the
        // listing has to do the sorting: latest submitted date first and undated rows last.
        serviceInsert("variation_logs", {variation("Undated", "Pending", 300, 0, QJsonValue()),
                                         variation("Older", "Approved", 1000, 900, "2026-01-10"),
                                         variation("Newer", "Part Approved", 500, 250.5, "2026-02-10")});
        VariationsRepository mine(admin);
        const QList<VariationLog> logs = waitForTask(mine.listVariations(projectId));
        QCOMPARE(logs.size(), 3);
        QCOMPARE(logs[0].title, QStringLiteral("Newer"));
        QCOMPARE(logs[0].approvalStatus, VariationApprovalStatus::partApproved);
        QCOMPARE(logs[2].title, QStringLiteral("Undated"));
        const auto summary = waitForTask(mine.financialSummary(projectId));
        QVERIFY(summary);
        // Approved totals use the approved values, not the submitted ones: 900 + 250.5 = 1150.5,
        // where the submitted 1000 and 500 would give 1500. A part approval counts with the part
        // approved.
        QCOMPARE(summary->approvedNetTotal(), 1150.5);
        // The pending total takes the submitted 300 of the undated row, whose approved value is
        // still 0.
        QCOMPARE(summary->pendingNetTotal, 300.0);
        // Contract value plus approved net: 100000 + 1150.5 = 101150.5. The pending 300 is left
        // out until it is approved.
        QCOMPARE(summary->revisedContractSum, 101150.5);
        // A project without variations has no summary at all, instead of one filled with zeros.
        // The outsider gets the same empty result below.
        QVERIFY(!waitForTask(mine.financialSummary(newProject("No Variations Yard"))));

        VariationsRepository theirs(outsider);
        QVERIFY(waitForTask(theirs.listVariations(projectId)).isEmpty());
        QVERIFY(!waitForTask(theirs.financialSummary(projectId)));
    }

    void resourceEstimatesLiveAndGuarded() {
        const QString projectId = newProject("Estimate Yard");
        VariationResourceEstimatesRepository mine(admin);
        // The feed's callback writes to these two by reference. They are declared before the feed,
        // so the feed is destroyed first when the test ends.
        QMap<QString, VariationResourceEstimate> latest;
        int snapshots = 0;
        auto feed = mine.watchForProject(
            projectId,
            [&](QMap<QString, VariationResourceEstimate> estimates) {
                latest = estimates;
                ++snapshots;
            },
            [](const QString &message) { qWarning() << "estimate feed:" << message; });
        // Snapshots are counted because the project has no estimates yet, so the first one may
        // well be an empty map. Waiting for it before writing means the later changes have to
        // arrive through the running feed.
        QTRY_VERIFY_WITH_TIMEOUT(snapshots > 0, 10000);

        VariationResourceItem labour;
        labour.quantity = 3;
        labour.hoursPerPerson = 8;
        waitForTask(mine.upsert("Ada", {labour}, "first", projectId, "note-1", workspaceId));
        // Same project and same note as the call before, so this replaces the first estimate
        // instead of adding another; the count of one row below confirms it.
        waitForTask(mine.upsert("Ada", {labour, labour}, "second", projectId, "note-1", workspaceId));
        QCOMPARE(
            serviceRows("/rest/v1/variation_internal_resource_estimates?select=id&project_id=eq." + projectId).size(),
            1);
        // The feed delivers some time after the save returns, so the check is repeated, with
        // events processed in between, for up to ten seconds.
        QTRY_COMPARE_WITH_TIMEOUT(latest.value("note-1").notes, QStringLiteral("second"), 10000);
        // Each labour item is 3 people at 8 hours, or 24 hours; the second save holds two such
        // items, so 48.
        QCOMPARE(waitForTask(mine.listForProject(projectId)).value("note-1").totalLabourHours(), 48.0);

        VariationResourceEstimatesRepository theirs(outsider);
        QVERIFY(waitForTask(theirs.listForProject(projectId)).isEmpty());
        // Reading another company's estimates gives an empty result, but writing one is an error
        // the caller must handle.
        QVERIFY_THROWS_EXCEPTION(backend::PostgrestError,
                                 waitForTask(theirs.upsert("Otto", {labour}, "", projectId, "note-2", workspaceId)));
        waitForTask(theirs.remove(projectId, "note-1")); // matches nothing it may see
        // The outsider's remove ended without an error, so this count is what shows that the
        // estimate is still there.
        QCOMPARE(waitForTask(mine.listForProject(projectId)).size(), 1);

        waitForTask(mine.remove(projectId, "note-1"));
        QTRY_VERIFY_WITH_TIMEOUT(latest.isEmpty(), 10000);
    }

    // A colleague whose assignment only lets them see the project reads its records but changes
    // none of them, and sees no commercial figures.
    void aViewOnlyColleagueReadsButCannotChange() {
        const QString projectId = newProject("Viewed Yard");
        // The assignment sets can_view and no other right, so the refusals below come from what is
        // not granted.
        serviceInsert("project_assignments", {QJsonObject{{"project_id", projectId},
                                                          {"workspace_id", workspaceId},
                                                          {"user_id", viewerId},
                                                          {"member_id", b.memberRowOf(viewerId)},
                                                          {"can_view", true}}});
        ProjectContractSettings settings;
        settings.inclementWeatherRainfallThresholdMm = 6;
        waitForTask(
            std::make_shared<ContractSettingsStorage>(admin, memoryStore(adminTexts))->save(projectId, settings));
        // Inserted with the service key, so the row surely exists and the empty list the viewer
        // gets further down means hidden, not missing.
        serviceInsert("variation_logs", {QJsonObject{{"project_id", projectId},
                                                     {"workspace_id", workspaceId},
                                                     {"title", "Hidden figures"},
                                                     {"submitted_add_value", 50}}});
        VariationResourceItem labour;
        labour.quantity = 1;
        labour.hoursPerPerson = 4;
        waitForTask(
            VariationResourceEstimatesRepository(admin).upsert("Ada", {labour}, "", projectId, "n1", workspaceId));

        // A new map gives the viewer no earlier local copy, so the threshold of 6 must come from
        // the backend.
        auto texts = std::make_shared<QHash<QString, QString>>();
        const auto theirs = std::make_shared<ContractSettingsStorage>(viewer, memoryStore(texts));
        QCOMPARE(waitForTask(theirs->load(projectId)).inclementWeatherRainfallThresholdMm, 6.0);
        ProjectContractSettings changed;
        changed.inclementWeatherRainfallThresholdMm = 1;
        // As with the outsider, the refused save does not throw but is kept as pending in the
        // viewer's own map.
        waitForTask(theirs->save(projectId, changed));
        QVERIFY(texts->contains(ContractSettingsStorage::pendingKey(projectId)));
        QCOMPARE(
            waitForTask(std::make_shared<ContractSettingsStorage>(admin, memoryStore(adminTexts))->load(projectId)),
            settings);

        QVERIFY(waitForTask(VariationsRepository(viewer).listVariations(projectId)).isEmpty());
        QVERIFY(!waitForTask(VariationsRepository(viewer).financialSummary(projectId)));
        VariationResourceEstimatesRepository estimates(viewer);
        // Unlike the variations, the resource estimate is readable to the viewer: 1 person at 4
        // hours gives 4.
        QCOMPARE(waitForTask(estimates.listForProject(projectId)).value("n1").totalLabourHours(), 4.0);
        // This aims at the existing estimate "n1" with two items, which would raise it from 4 to 8
        // hours if it were accepted.
        QVERIFY_THROWS_EXCEPTION(backend::PostgrestError, waitForTask(estimates.upsert("Vi", {labour, labour}, "",
                                                                                       projectId, "n1", workspaceId)));

        // The workflow sent has its handover document, so the error is about the viewer's rights
        // and not about an incomplete handover.
        DefectsWorkflowStorage defects(viewer, sharedSync(*viewerClient), memoryStore(texts));
        QVERIFY_THROWS_EXCEPTION(backend::PostgrestError,
                                 waitForTask(defects.saveDefectsWorkflowJson(projectId, handoverWorkflow(true))));
        QVERIFY(serviceRows("/rest/v1/projects?select=status&id=eq." + projectId).first()["status"].toString() !=
                QStringLiteral("Completed"));
    }

    void siteVisitsAndProgressUpdates() {
        const QString projectId = newProject("Visit Yard");
        auto visit = [&](QJsonValue date, QJsonValue photos) {
            return QJsonObject{{"job_id", projectId}, {"visit_date", date}, {"photo_urls", photos}};
        };
        // The undated visit is inserted first and the latest one last, while the list must return
        // the latest first and the undated one at the end.
        serviceInsert("site_visits",
                      {visit(QJsonValue(), QJsonValue()), visit("2026-02-01T09:00:00Z", QJsonArray{"a.jpg"}),
                       visit("2026-03-01T09:00:00Z", QJsonValue())});
        serviceInsert("project_progress_updates", {QJsonObject{{"project_id", projectId},
                                                               {"progress_percentage", 20},
                                                               {"created_at", "2026-01-01T00:00:00Z"}},
                                                   QJsonObject{{"project_id", projectId},
                                                               {"progress_percentage", 45},
                                                               {"created_at", "2026-02-01T00:00:00Z"}}});
        const QList<SiteVisit> visits = waitForTask(SiteVisitsRepository(admin).list(projectId));
        QCOMPARE(visits.size(), 3);
        QCOMPARE(visits[0].visitDate->date(), QDate(2026, 3, 1));
        QCOMPARE(visits[1].photos, QStringList({"a.jpg"}));
        // A null visit date is read as an empty optional, so code that uses visitDate has to check
        // it before dereferencing, as the first entry here can be but the last cannot.
        QVERIFY(!visits[2].visitDate);
        const QList<ProgressUpdate> updates = waitForTask(ProgressRepository(admin).list(projectId));
        QCOMPARE(updates.size(), 2);
        // Updates come newest first as well, so the 45 percent entry precedes the earlier one of
        // 20.
        QCOMPARE(updates[0].progressPercentage, 45);
        QVERIFY(waitForTask(SiteVisitsRepository(outsider).list(projectId)).isEmpty());
        QVERIFY(waitForTask(ProgressRepository(outsider).list(projectId)).isEmpty());
    }
};

} // namespace

// The test class is declared in a .cpp file, so the code moc generates for its Q_OBJECT macro has
// to be included at the end, after the class is complete.
PELLORIN_TEST_MAIN(TestProjectRecordsLive)
#include "test_project_records_live.moc"
