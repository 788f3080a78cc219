// Company checklist templates and health check writes against the test backend: who may read and
// save a template, the version guard of a replacement, the older design sheets, and the guarded
// writes of checks, each refused to a member without the right and to another company.

#include "backend_http.h"
#include "live_backend.h"

#include "async/wait_for.h"
#include "backend/backend_client.h"
#include "core/backend/client_accounts_backend.h"
#include "core/errors/app_error.h"
#include "features/health/data/checklist_templates_repository.h"
#include "features/health/data/health_check_repository.h"
#include "model/projects/data/projects_repository.h"

#include <QUuid>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::health;
using namespace pellorin::testing;
using async::waitForTask;

namespace {

// The key is the lower-cased title, so "Alpha" is stored under "alpha", the key the check tests
// later pass to healthCheckId. Phase and role are fixed, which lets two lists compare equal
// exactly when their titles and order match.
QList<QJsonObject> liveEntries(const QStringList &titles) {
    QList<QJsonObject> entries;
    for (const QString &title : titles) {
        entries.append(QJsonObject{{"key", title.toLower()}, {"title", title}, {"phase", 2}, {"role", "Estimator"}});
    }
    return entries;
}

// The failure message of a template save, or empty when it saved.
QString liveSaveFailure(ChecklistTemplatesRepository &repository, const QString &workspaceId, const QString &sheet,
                        const QList<QJsonObject> &entries, std::optional<CompanyChecklistTemplate> replacing) {
    // Only an AppError becomes a message; another exception type leaves the helper and fails the
    // calling test. The new version that save returns is dropped here, so tests that need it call
    // save directly.
    try {
        waitForTask(repository.save(workspaceId, sheet, entries, std::move(replacing)));
    } catch (const AppError &error) {
        return error.message();
    }
    return {};
}

// Qt Test runs the slots in the order they are declared, after initTestCase, and they share one
// company and its three accounts. Each template test therefore keeps to its own sheet key and each
// check test makes its own project; a sheet key used twice would break the expectation that a
// first save returns version 1.
class TestHealthCheckLive : public QObject {
    Q_OBJECT

    BackendHttp b;
    QString workspaceId, adminId, memberUserId;
    // Declared before the repositories and remotes that are built from them: members are destroyed
    // in reverse order, so the clients go last.
    std::unique_ptr<backend::BackendClient> adminClient, memberClient, outsiderClient;
    std::unique_ptr<ChecklistTemplatesRepository> adminTemplates, memberTemplates, outsiderTemplates;
    std::shared_ptr<ActionRecordsRemote> adminRecords, memberRecords, outsiderRecords;

    // Creates the project as the admin, on the traditional route and in the shared company. The
    // detail override store is a pair of empty functions: it finds no value and drops what is
    // written, so nothing carries over between runs.
    Project newProject(const QString &name) {
        const auto repository = std::make_shared<ProjectsRepository>(
            std::make_shared<ClientAccountsBackend>(*adminClient),
            DetailOverrideStore{[](const QString &) { return std::optional<QString>(); },
                                [](const QString &, const QString &) {}});
        ProjectDraft draft;
        draft.requestId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        draft.values.workspaceId = workspaceId;
        draft.values.projectName = name;
        draft.values.procurementRoute = ProcurementRoute::traditional;
        return waitForTask(repository->createProject(draft));
    }
    // Returns each record of the project, including checks that carry the removed marker. Tests
    // set its count against that of healthChecksOf to tell a hidden row from a deleted one.
    QList<ProjectActionItem> recordsOf(ActionRecordsRemote &remote, const QString &projectId) {
        ActionRowMatch match;
        match.eq("project_id", projectId);
        QList<ProjectActionItem> records;
        // The result is held in the loop's own initialiser so that it lives as long as the
        // iteration over it.
        for (const auto list = waitForTask(remote.select("project_action_items", match));
             const QJsonValue &row : list) {
            records.append(ProjectActionItem::fromJson(row.toObject()));
        }
        return records;
    }
    // Written with the service key, since the member's own login is the one whose rights are being
    // tested.
    void setProcurementRight(bool allowed) {
        const Reply reply = b.send("PATCH", "/rest/v1/workspace_members?user_id=eq." + memberUserId,
                                   QJsonObject{{"can_manage_procurement", allowed}}, b.serviceKey);
        // Integer division accepts the whole 2xx range: 204 / 100 is 2, while 403 / 100 is 4.
        QVERIFY2(reply.status / 100 == 2, reply.body.constData());
    }

private Q_SLOTS:
    // The order matters: the admin's sign-up yields the token that finds the company and the id
    // that join needs, and the clients come after the sign-ups because they are made from the
    // emails of accounts that must already exist.
    void initTestCase() {
        PELLORIN_NEED_TEST_BACKEND();
        const QString adminEmail = uniqueEmail("health.admin");
        const QString memberEmail = uniqueEmail("health.member");
        const QString outsiderEmail = uniqueEmail("health.outsider");
        QByteArray adminToken;
        std::tie(adminToken, adminId) =
            b.signUp(adminEmail, {{"full_name", "Ada Admin"}, {"business_name", "Yard Co"}});
        workspaceId = b.workspaceOf(adminToken);
        b.signUp(outsiderEmail, {{"full_name", "Otto Other"}, {"business_name", "Other Co"}});
        // The id goes into the filter of setProcurementRight, where an empty one would match no
        // member, so it is checked before any test runs.
        memberUserId = b.join(adminId, workspaceId, memberEmail, "Mo Member", "user").second;
        QVERIFY(!memberUserId.isEmpty());
        adminClient = liveClient(adminEmail);
        memberClient = liveClient(memberEmail);
        outsiderClient = liveClient(outsiderEmail);
        // One repository per client, so that the same call can be made under each of the three
        // logins.
        const auto templatesOf = [](backend::BackendClient &client) {
            return std::make_unique<ChecklistTemplatesRepository>(std::make_shared<ClientAccountsBackend>(client));
        };
        adminTemplates = templatesOf(*adminClient);
        memberTemplates = templatesOf(*memberClient);
        outsiderTemplates = templatesOf(*outsiderClient);
        adminRecords = std::make_shared<ClientActionRecordsRemote>(*adminClient);
        memberRecords = std::make_shared<ClientActionRecordsRemote>(*memberClient);
        outsiderRecords = std::make_shared<ClientActionRecordsRemote>(*outsiderClient);
    }

    // Follows one sheet from no row to version 1 and then 2. The template read at version 1 is
    // kept and used for two saves: the first matches the stored version and wins, the second still
    // says 1 when the row is at 2 and is refused.
    void templateReplacementIsGuardedByItsVersion() {
        const QString sheet = QStringLiteral("health-check:traditional");
        QVERIFY(!waitForTask(adminTemplates->load(workspaceId, sheet)));
        QCOMPARE(waitForTask(adminTemplates->save(workspaceId, sheet, liveEntries({"One"}), std::nullopt)), 1);

        const auto read = waitForTask(adminTemplates->load(workspaceId, sheet));
        QVERIFY(read && !read->legacy);
        QCOMPARE(read->version, std::optional<qint64>(1));
        QCOMPARE(read->entries, liveEntries({"One"}));

        // Saving "new" again loses to the stored row; replacing what was read wins once.
        const QString failed = QString::fromUtf8(health::checklist_templates::saveFailedMessage);
        QCOMPARE(liveSaveFailure(*adminTemplates, workspaceId, sheet, liveEntries({"Again"}), std::nullopt), failed);
        QCOMPARE(waitForTask(adminTemplates->save(workspaceId, sheet, liveEntries({"Two", "Three"}), read)), 2);
        QCOMPARE(liveSaveFailure(*adminTemplates, workspaceId, sheet, liveEntries({"Stale"}), read), failed);
        const auto latest = waitForTask(adminTemplates->load(workspaceId, sheet));
        QCOMPARE(latest->version, std::optional<qint64>(2));
        QCOMPARE(latest->entries, liveEntries({"Two", "Three"}));

        // Another company sees nothing and changes nothing.
        QVERIFY(!waitForTask(outsiderTemplates->load(workspaceId, sheet)));
        QVERIFY(!waitForTask(outsiderTemplates->canManage(workspaceId)));
        // The outsider passes the current version 2, so a stale version cannot be the reason for
        // the refusal; it must come from the missing right.
        QCOMPARE(liveSaveFailure(*outsiderTemplates, workspaceId, sheet, liveEntries({"Hostile"}), latest), failed);
        QCOMPARE(waitForTask(adminTemplates->load(workspaceId, sheet))->version, std::optional<qint64>(2));
    }

    void onlyProcurementManagersSaveTemplates() {
        const QString sheet = QStringLiteral("tender:bid-no-bid");
        const QString failed = QString::fromUtf8(health::checklist_templates::saveFailedMessage);
        QVERIFY(waitForTask(adminTemplates->canManage(workspaceId)));
        QVERIFY(!waitForTask(memberTemplates->canManage(workspaceId)));
        // The sheet has no row yet, so this is refused for the right and not for a conflict. The
        // admin's save on the next line returning 1 shows that the refused one left nothing
        // behind.
        QCOMPARE(liveSaveFailure(*memberTemplates, workspaceId, sheet, liveEntries({"Mine"}), std::nullopt), failed);
        QCOMPARE(waitForTask(adminTemplates->save(workspaceId, sheet, liveEntries({"Gate"}), std::nullopt)), 1);
        const auto read = waitForTask(memberTemplates->load(workspaceId, sheet)); // members read
        QVERIFY(read);
        QCOMPARE(liveSaveFailure(*memberTemplates, workspaceId, sheet, liveEntries({"Mine"}), read), failed);

        setProcurementRight(true);
        QVERIFY(waitForTask(memberTemplates->canManage(workspaceId)));
        // The same template and version that were refused above are accepted here, so the right is
        // the only thing that changed.
        QCOMPARE(waitForTask(memberTemplates->save(workspaceId, sheet, liveEntries({"Mine"}), read)), 2);
        // Later tests use the same member account, so the right is taken back.
        setProcurementRight(false);
    }

    // Two older rows, one entry each, stand in for a newer design sheet until that sheet is saved
    // itself. The result is marked legacy and joins both rows, hence two entries.
    void olderDesignSheetsFillInUntilTheSheetHasItsOwn() {
        // The team row is inserted first on purpose: "Plans" still comes out first below, because
        // "design:deliverable" sorts before "design:team" whatever the order of insertion.
        const QJsonArray older{
            QJsonObject{{"workspace_id", workspaceId},
                        {"sheet_key", "design:team"},
                        {"entries", QJsonArray{QJsonObject{{"kind", "team"}, {"title", "Architect"}}}}},
            QJsonObject{{"workspace_id", workspaceId},
                        {"sheet_key", "design:deliverable"},
                        {"entries", QJsonArray{QJsonObject{{"kind", "deliverable"}, {"title", "Plans"}}}}},
        };
        const Reply inserted = b.send("POST", "/rest/v1/company_checklist_templates", older, b.serviceKey);
        QVERIFY2(inserted.status == 201, inserted.body.constData());

        const QString teamSheet = QStringLiteral("design:team-register");
        const auto legacy = waitForTask(adminTemplates->load(workspaceId, teamSheet));
        QVERIFY(legacy && legacy->legacy);
        QCOMPARE(legacy->entries.size(), 2);
        const auto management = waitForTask(adminTemplates->load(workspaceId, "design:management"));
        QVERIFY(management && management->legacy);
        QCOMPARE(management->entries.first().value("title").toString(), QStringLiteral("Plans")); // ordinal order

        // Saving over a legacy template creates the sheet's own row and keeps the old ones.
        QCOMPARE(waitForTask(adminTemplates->save(workspaceId, teamSheet, liveEntries({"Own"}), legacy)), 1);
        const auto own = waitForTask(adminTemplates->load(workspaceId, teamSheet));
        QVERIFY(own && !own->legacy);
        QCOMPARE(own->entries, liveEntries({"Own"}));
        QStringList sheets;
        for (const auto list =
                 b.get("/rest/v1/company_checklist_templates?select=sheet_key&workspace_id=eq." + workspaceId,
                       b.serviceKey)
                     .rows();
             const QJsonValue &row : list) {
            const QString sheet = row.toObject().value("sheet_key").toString();
            // The company also holds the sheets saved by the earlier tests, so only the design
            // keys are compared.
            if (sheet.startsWith("design:")) {
                sheets.append(sheet);
            }
        }
        // The query asks for no order, so the keys are sorted before the comparison.
        sheets.sort();
        QCOMPARE(sheets, (QStringList{"design:deliverable", "design:team", "design:team-register"}));
    }

    // Each write is checked against the revision of the record passed in, so the test keeps old
    // copies on purpose: alpha dates from before the first classify, and current from before the
    // marker is set.
    void checksAreWrittenOnlyWhileUnchanged() {
        const Project project = newProject("Health Yard");
        HealthCheckRepository checks(adminRecords);
        const QList<QJsonObject> entries = liveEntries({"Alpha", "Beta"});
        waitForTask(checks.apply(project, entries, recordsOf(*adminRecords, project.id)));
        QList<ProjectActionItem> stored = healthChecksOf(recordsOf(*adminRecords, project.id));
        QCOMPARE(stored.size(), 2);
        // The id follows from the project id and the entry's key, which is how a repeated apply
        // can find the row it wrote earlier.
        QCOMPARE(stored.first().id, healthCheckId(project.id, "alpha"));

        // Applying again adds nothing.
        waitForTask(checks.apply(project, entries, stored));
        QCOMPARE(recordsOf(*adminRecords, project.id).size(), 2);

        // An update guarded by an old revision fails; by the current one it lands.
        const ProjectActionItem alpha = stored.first();
        waitForTask(checks.classify(alpha, " Alpha checked ", "Director", 3, "design"));
        try {
            waitForTask(checks.classify(alpha, "Lost race", "Director", 3, "design"));
            QFAIL("a stale check was saved");
        } catch (const AppError &error) {
            QCOMPARE(error.message(), QStringLiteral("Record changed"));
        }
        // Alpha came first while both checks were at stage 2; moved to stage 3 it now follows
        // Beta, so it is read from the end.
        const ProjectActionItem current = healthChecksOf(recordsOf(*adminRecords, project.id)).last();
        QCOMPARE(current.title, QStringLiteral("Alpha checked"));
        QCOMPARE(healthMilestone(current), 3);
        QCOMPARE(healthTag(current, "area"), QStringLiteral("design"));

        // Removed with the marker, a later apply brings the same row back.
        QStringList removedTags = current.tags;
        // The patch carries the whole tag list, so the present tags are copied and the marker is
        // added to them; sending the marker alone would lose the stage and area.
        removedTags.append(QString::fromUtf8(health::removedTag));
        waitForTask(checks.patch(current, QJsonObject{{"tags", QJsonArray::fromStringList(removedTags)}}));
        QCOMPARE(healthChecksOf(recordsOf(*adminRecords, project.id)).size(), 1);
        waitForTask(checks.apply(project, entries, recordsOf(*adminRecords, project.id)));
        stored = healthChecksOf(recordsOf(*adminRecords, project.id));
        QCOMPARE(stored.size(), 2);
        // Still two rows in the table, so the marked row was revived and no third one inserted.
        QCOMPARE(recordsOf(*adminRecords, project.id).size(), 2);

        // Removing needs the current revision too.
        QVERIFY_THROWS_EXCEPTION(AppError, waitForTask(checks.remove(current)));
        // This copy was read after the last write, so its revision is current. Unlike the marker,
        // remove takes the row out of the table: two become one.
        waitForTask(checks.remove(stored.first()));
        QCOMPARE(recordsOf(*adminRecords, project.id).size(), 1);
    }

    void checksAreRefusedWithoutTheEditRight() {
        const Project project = newProject("Guarded Yard");
        HealthCheckRepository adminChecks(adminRecords);
        waitForTask(adminChecks.apply(project, liveEntries({"Kept"}), {}));
        // Read back after the write, so it has the current revision and the refusals below cannot
        // come from a stale copy.
        const ProjectActionItem kept = healthChecksOf(recordsOf(*adminRecords, project.id)).first();

        for (const auto &remote : {memberRecords, outsiderRecords}) {
            HealthCheckRepository theirs(remote);
            // The list of existing checks is empty, so apply has to attempt a write. Any
            // std::exception counts as a refusal here, while the two calls below must fail with an
            // AppError.
            QVERIFY_THROWS_EXCEPTION(std::exception, waitForTask(theirs.apply(project, liveEntries({"Theirs"}), {})));
            QVERIFY_THROWS_EXCEPTION(AppError, waitForTask(theirs.classify(kept, "Changed", "Director", 2, "cvr")));
            QVERIFY_THROWS_EXCEPTION(AppError, waitForTask(theirs.remove(kept)));
        }
        // Read as the admin, so that a row the other two accounts could not see would still be
        // counted.
        const QList<ProjectActionItem> after = recordsOf(*adminRecords, project.id);
        QCOMPARE(after.size(), 1);
        QCOMPARE(after.first().title, QStringLiteral("Kept"));
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestHealthCheckLive)
#include "test_health_check_live.moc"
