// The design register stored in the test backend: versions, stale writes, paging, seeding, the
// issued view, the history the database keeps and who may read, edit and approve.

#include "async/wait_for.h"
#include "backend_http.h"
#include "core/errors/app_error.h"
#include "model/records/data/design_repository.h"
#include "model/records/domain/design_management_templates.h"
#include "live_backend.h"

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::testing;

namespace {

// Only the fields a plain deliverable needs are set; the rest keep their defaults, and the
// database assigns the version when the record is stored.
DesignRecord liveDesignRecord(const QString &projectId, const QString &id, const QString &title) {
    DesignRecord record;
    record.id = id;
    record.projectId = projectId;
    record.title = title;
    record.kind = DesignRecordKind::deliverable;
    return record;
}

// The record is taken by value, so the caller's copy stays as it was. Issuing needs more than a
// status: reference and revision are required, and owner and evidence are filled too.
DesignRecord issuedCopy(DesignRecord record) {
    record.status = DesignRecordStatus::issued;
    record.owner = "Ana Architect";
    record.evidence = "Transmittal 12";
    record.reference = "A-100";
    record.revision = "C1";
    return record;
}

// Returns the error's message, or "no failure" when the call succeeds, so a write that wrongly
// went through shows up as a readable mismatch. Exceptions of other types are not caught and fail
// the test.
QString stalenessOf(const std::function<void()> &call) {
    try {
        call();
    } catch (const AppError &error) {
        return error.message();
    }
    return "no failure";
}

// The slots run in the order they are declared and share one project, so the order matters.
// Seeding counts 72 records and needs the version test to leave none behind; the permission test
// needs a register that already has rows; the paged project is deleted last.
class TestDesignRecordsLive : public QObject {
    Q_OBJECT

    BackendHttp b;
    QString workspaceId, projectId, pagedProjectId, adminId;
    // Tokens serve the raw HTTP calls that go past the repository, while the clients below serve
    // the repository itself. The manager and the colleague act only through clients and so need no
    // token here.
    QByteArray adminToken, editorToken, outsiderToken;
    std::unique_ptr<backend::BackendClient> adminClient, managerClient, editorClient, colleagueClient, outsiderClient;

    // A failed creation gives an empty id, which the setup checks before anything uses it.
    QString createProject(const QString &name) {
        const Reply p = b.send("POST", "/rest/v1/projects?select=id",
                               QJsonObject{{"workspace_id", workspaceId}, {"project_name", name}}, adminToken);
        return p.status == 201 ? p.rows().first()["id"].toString() : QString();
    }
    // The assignment names the membership row, not the user id, so the person must have joined the
    // workspace first. Both assigned people may view and edit; the manager and the editor differ
    // in the role they joined with and in this scope.
    void assign(const QString &userId, const QString &scope) {
        const QJsonObject row{{"project_id", projectId},
                              {"workspace_id", workspaceId},
                              {"member_id", b.memberRowOf(userId)},
                              {"assignment_scope", scope},
                              {"can_view", true},
                              {"can_edit", true}};
        const Reply r = b.send("POST", "/rest/v1/project_assignments", row, b.serviceKey);
        QVERIFY2(r.status == 201, r.body.constData());
    }
    // The read is made as the given client, so the result is what that person may see, not all
    // that is stored.
    QList<DesignRecord> storedRecords(backend::BackendClient &client, const QString &project) {
        DesignRepository repository(&client);
        return async::waitForTask(repository.records(project));
    }
    // Each call reads the project afresh as the administrator, so it shows what was really stored
    // even when the person under test may not see it. A missing record comes back as a default one
    // with an empty id, which is how the tests recognise a deletion.
    DesignRecord stored(const QString &id) {
        for (const DesignRecord &record : storedRecords(*adminClient, projectId)) {
            if (record.id == id) {
                return record;
            }
        }
        return {};
    }
    // Rows are ordered by ascending id, so index 0 is the oldest change and a test can follow a
    // record's life step by step.
    QJsonArray historyOf(const QString &recordId) {
        return b
            .get("/rest/v1/project_design_history?select=record_id,changed_by,previous,current&order=id.asc"
                 "&record_id=eq." +
                     recordId,
                 adminToken)
            .rows();
    }

private Q_SLOTS:
    void initTestCase() {
        PELLORIN_NEED_TEST_BACKEND();
        const QString adminEmail = uniqueEmail("dr.admin");
        const QString managerEmail = uniqueEmail("dr.manager");
        const QString editorEmail = uniqueEmail("dr.editor");
        const QString outsiderEmail = uniqueEmail("dr.outsider");
        const QString colleagueEmail = uniqueEmail("dr.colleague");
        // Signing up gives the token first and the user id second, as joining does; below, first
        // and second pick whichever half is needed.
        std::tie(adminToken, adminId) =
            b.signUp(adminEmail, {{"full_name", "Ada Admin"}, {"business_name", "Design Build"}});
        // The outsider signs up with a business of their own and never joins the workspace, which
        // makes them a member of another company.
        outsiderToken =
            b.signUp(outsiderEmail, {{"full_name", "Olly Outsider"}, {"business_name", "Elsewhere Ltd"}}).first;
        workspaceId = b.workspaceOf(adminToken);
        projectId = createProject("Design Yard");
        pagedProjectId = createProject("Paged Yard");
        QVERIFY(!projectId.isEmpty() && !pagedProjectId.isEmpty());
        const QString managerId = b.join(adminId, workspaceId, managerEmail, "Mia Manager", "manager").second;
        QString editorId;
        std::tie(editorToken, editorId) = b.join(adminId, workspaceId, editorEmail, "Ed Editor", "user");
        QVERIFY(!managerId.isEmpty() && !editorToken.isEmpty());
        // The colleague joins the same workspace but is given no assignment, so they stand for
        // someone inside the company and off the project.
        QVERIFY(!b.join(adminId, workspaceId, colleagueEmail, "Cal Colleague", "user").first.isEmpty());
        assign(managerId, "primary_manager");
        assign(editorId, "assigned_user");
        // Clients are opened by email, so this can only happen once all the accounts exist.
        adminClient = liveClient(adminEmail);
        managerClient = liveClient(managerEmail);
        editorClient = liveClient(editorEmail);
        colleagueClient = liveClient(colleagueEmail);
        outsiderClient = liveClient(outsiderEmail);
    }

    void versionGuardsEveryWrite() {
        DesignRepository repository(adminClient.get());
        async::waitForTask(repository.save(liveDesignRecord(projectId, "v-1", "Structural layouts")));
        DesignRecord first = stored("v-1");
        // The first save creates the record at version 1. This copy is kept unchanged so it can
        // serve as the stale one later.
        QCOMPARE(first.version, qint64(1));

        DesignRecord edited = first;
        edited.owner = "Sam Structures";
        // The edit is sent with version 1 and matches what is stored, so it is accepted and the
        // stored version becomes 2.
        async::waitForTask(repository.save(edited));
        QCOMPARE(stored("v-1").version, qint64(2));
        QCOMPARE(stored("v-1").owner, QString("Sam Structures"));

        // The copy read at version 1 is stale now: neither its save nor its delete changes anything.
        DesignRecord stale = first;
        stale.owner = "Someone Else";
        QCOMPARE(stalenessOf([&] { async::waitForTask(repository.save(stale)); }), DesignRepository::staleSaveMessage);
        QCOMPARE(stalenessOf([&] { async::waitForTask(repository.deleteRecord(first)); }),
                 DesignRepository::staleDeleteMessage);
        // The owner and version are read again, because an error message alone would not prove
        // that the refused writes left the row untouched.
        QCOMPARE(stored("v-1").owner, QString("Sam Structures"));
        QCOMPARE(stored("v-1").version, qint64(2));

        // A record that fails validation is not sent at all.
        DesignRecord untitled = liveDesignRecord(projectId, "v-2", "  ");
        QCOMPARE(stalenessOf([&] { async::waitForTask(repository.save(untitled)); }), QString("Enter a title."));

        // The delete succeeds with a freshly read copy at version 2, where the copy at version 1
        // was refused just above.
        async::waitForTask(repository.deleteRecord(stored("v-1")));
        QCOMPARE(stored("v-1").id, QString());
    }

    void readsEveryPage() {
        QJsonArray rows;
        for (int i = 0; i < 500; ++i) {
            // Numbers are padded to three digits, so 7 gives page-007, and each of the 500 rows
            // has an id of its own.
            rows.append(
                liveDesignRecord(pagedProjectId, QString("page-%1").arg(i, 3, 10, QChar('0')), "Sheet").toJson());
        }
        // All rows go in with one request under the service key, as only the reading is under test
        // here; the last argument asks for no rows in the answer.
        const Reply inserted = b.send("POST", "/rest/v1/project_design_records", rows, b.serviceKey, "return=minimal");
        QVERIFY2(inserted.status == 201, inserted.body.constData());
        const QList<DesignRecord> records = storedRecords(*adminClient, pagedProjectId);
        QSet<QString> ids;
        for (const DesignRecord &record : records) {
            ids << record.id;
        }
        QCOMPARE(records.size(), 500);
        // The count alone is not enough: a row read twice at a page border while another is
        // skipped would still give 500 records, but only 499 different ids.
        QCOMPARE(ids.size(), 500);
        // Someone from another company gets an empty list here, not an error.
        QCOMPARE(storedRecords(*outsiderClient, pagedProjectId).size(), 0);
    }

    void seedingKeepsEditedRows() {
        DesignRepository repository(adminClient.get());
        const QList<DesignRecord> templates = designManagementTemplates(projectId);
        async::waitForTask(repository.addResponsibilities(templates));
        DesignRecord edited = stored(templates.at(5).id);
        // The untouched template row is at version 1, so the single edit that follows takes it to
        // 2.
        QCOMPARE(edited.version, qint64(1));
        edited.title = "Our own wording";
        edited.owner = "Pat Planner";
        edited.status = DesignRecordStatus::complete;
        async::waitForTask(repository.save(edited));

        // The same templates with the same ids are added a second time, which must neither
        // overwrite the edited row nor create a second set.
        async::waitForTask(repository.addResponsibilities(templates));
        const DesignRecord after = stored(templates.at(5).id);
        QCOMPARE(after.title, QString("Our own wording"));
        QCOMPARE(after.owner, QString("Pat Planner"));
        QCOMPARE(after.status, DesignRecordStatus::complete);
        // Still version 2: the repeated seeding did not even touch the row, as a rewrite with
        // equal values would have raised the number.
        QCOMPARE(after.version, qint64(2));
        // The count covers the whole project, so it holds only while no earlier test leaves a
        // record in it.
        QCOMPARE(storedRecords(*adminClient, projectId).size(), 72);
    }

    void issuedViewFollowsTheLatestIssue() {
        DesignRepository repository(adminClient.get());
        // Issues a new record, then takes it through the given statuses one save at a time.
        const auto walk = [&](const QString &id, const QList<DesignRecordStatus> &after) {
            async::waitForTask(repository.save(issuedCopy(liveDesignRecord(projectId, id, "Drawing " + id))));
            for (const DesignRecordStatus status : after) {
                // The record is read again before each step because every save raises its version;
                // a copy reused for the second step would be refused as stale.
                DesignRecord next = stored(id);
                next.status = status;
                async::waitForTask(repository.save(next));
            }
        };
        // Reopening and revising do not take back an issue: the last issued state stays in the
        // view until the record is withdrawn or deleted.
        walk("iss-reopened", {DesignRecordStatus::open, DesignRecordStatus::revise});
        walk("iss-withdrawn", {DesignRecordStatus::withdrawn});
        walk("iss-deleted", {});
        async::waitForTask(repository.deleteRecord(stored("iss-deleted")));
        walk("iss-plain", {});

        const QList<DesignRecord> issued = async::waitForTask(repository.issuedRecords(projectId));
        QStringList ids;
        for (const DesignRecord &record : issued) {
            ids << record.id;
        }
        // The order is compared too. The plain record comes first although it was issued last,
        // which makes index 1 the reopened one.
        QCOMPARE(ids, (QStringList{"iss-plain", "iss-reopened"}));
        // The view gives the record as it was issued, while the register itself has moved on to
        // Revise.
        QCOMPARE(issued.at(1).status, DesignRecordStatus::issued);
        QCOMPARE(stored("iss-reopened").status, DesignRecordStatus::revise);
        // The temporary repository lives until the end of the full expression, so it outlasts the
        // task being waited for.
        QVERIFY(async::waitForTask(DesignRepository(outsiderClient.get()).issuedRecords(projectId)).isEmpty());
    }

    void historyIsWrittenByTheDatabase() {
        DesignRepository repository(adminClient.get());
        async::waitForTask(repository.save(liveDesignRecord(projectId, "h-1", "Fire strategy")));
        DesignRecord changed = stored("h-1");
        changed.currentUpdate = "Issued to building control";
        async::waitForTask(repository.save(changed));
        async::waitForTask(repository.deleteRecord(stored("h-1")));

        const QJsonArray rows = historyOf("h-1");
        // One row for each of the three writes: creation, edit and deletion.
        QCOMPARE(rows.size(), 3);
        // A creation has nothing before it, so its previous side is null while its current side
        // already shows version 1.
        QVERIFY(rows.at(0)["previous"].isNull());
        QCOMPARE(rows.at(0)["current"]["version"].toInt(), 1);
        QCOMPARE(rows.at(1)["previous"]["current_update"].toString(), QString(""));
        QCOMPARE(rows.at(1)["current"]["current_update"].toString(), QString("Issued to building control"));
        // A deletion is recorded with a deleted mark on the current side, so the history outlives
        // the record itself.
        QCOMPARE(rows.at(2)["current"]["deleted"].toBool(), true);
        for (const QJsonValue &row : rows) {
            // The test never sends the author; the database has to take it from the signed-in
            // user, for the deletion as well.
            QCOMPARE(row["changed_by"].toString(), adminId);
        }

        // A change of the project's design stage goes into the same history, but without a record
        // id, which is what the filter below selects.
        const Reply staged = b.send("PATCH", "/rest/v1/projects?select=id&id=eq." + projectId,
                                    QJsonObject{{"design_stage", "Technical design"}}, adminToken);
        QCOMPARE(staged.status, 200);
        const QJsonArray projectRows = b.get("/rest/v1/project_design_history?select=previous,current"
                                             "&record_id=is.null&project_id=eq." +
                                                 projectId,
                                             adminToken)
                                           .rows();
        // Exactly one row means that creating the project and working on its records added none of
        // this kind, and that no earlier test changes the stage.
        QCOMPARE(projectRows.size(), 1);
        QCOMPARE(projectRows.at(0)["current"]["design_stage"].toString(), QString("Technical design"));

        // Nobody writes history but the database; another company does not read it.
        const Reply forged = b.send("POST", "/rest/v1/project_design_history",
                                    QJsonObject{{"project_id", projectId}, {"record_id", "h-1"}}, adminToken);
        // Any refusal will do here; the test does not depend on a particular status code.
        QVERIFY(forged.status >= 400);
        QCOMPARE(
            b.get("/rest/v1/project_design_history?select=id&project_id=eq." + projectId, outsiderToken).rows().size(),
            0);
    }

    // Each row gives the expected answer for approving and then for editing. A colleague off the
    // project gets the same two refusals as a stranger.
    void permissionsAnswer_data() {
        QTest::addColumn<QString>("who");
        QTest::addColumn<bool>("approve");
        QTest::addColumn<bool>("edit");
        QTest::newRow("company administrator") << "admin" << true << true;
        QTest::newRow("project's primary manager") << "manager" << true << true;
        QTest::newRow("assigned editor") << "editor" << false << true;
        QTest::newRow("colleague not on the project") << "colleague" << false << false;
        QTest::newRow("another company") << "outsider" << false << false;
    }
    void permissionsAnswer() {
        QFETCH(QString, who);
        QFETCH(bool, approve);
        QFETCH(bool, edit);
        // The last branch takes every name not matched above it, so a misspelt name in the data
        // would silently run as the outsider.
        backend::BackendClient *client = who == "admin"       ? adminClient.get()
                                         : who == "manager"   ? managerClient.get()
                                         : who == "editor"    ? editorClient.get()
                                         : who == "colleague" ? colleagueClient.get()
                                                              : outsiderClient.get();
        DesignRepository repository(client);
        QCOMPARE(async::waitForTask(repository.canApprove(projectId)), approve);
        QCOMPARE(async::waitForTask(repository.canEdit(projectId)), edit);
        // In this company only those who may edit see the project; the others read none of its register.
        QCOMPARE(async::waitForTask(repository.records(projectId)).isEmpty(), !edit);

        // The backend holds the same line as the answers: approval is refused, not just hidden.
        const QString id = "perm-" + who;
        // The service key creates the record, so there is something to approve even for people who
        // could not create it themselves. The id contains the name, which keeps the five runs
        // apart.
        const Reply made = b.send("POST", "/rest/v1/project_design_records",
                                  liveDesignRecord(projectId, id, "Release " + who).toJson(), b.serviceKey);
        QCOMPARE(made.status, 201);
        // Read as the administrator because the colleague and the outsider cannot see it. Version,
        // owner and evidence are all in order, so a refusal can only come from the missing right.
        DesignRecord approved = stored(id);
        approved.status = DesignRecordStatus::approved;
        approved.owner = "Ana";
        approved.evidence = "Minutes 4";
        // Assumed saved until an exception says otherwise; any standard exception counts as a
        // refusal, whatever its message.
        bool saved = true;
        try {
            async::waitForTask(repository.save(approved));
        } catch (const std::exception &) {
            saved = false;
        }
        QCOMPARE(saved, approve);
        // The stored row is checked as well as the outcome: after a refusal it must still be Open.
        const DesignRecord after = stored(id);
        QCOMPARE(after.status, approve ? DesignRecordStatus::approved : DesignRecordStatus::open);
        // The test never sets the review time, so its presence shows that the approval itself was
        // stamped, and its absence that a refused one was not.
        QCOMPARE(after.reviewedAt.has_value(), approve);
    }

    // These requests go straight to the table with the editor's token, past the repository and its
    // validation, so only the database can refuse them.
    void editorCannotApproveThroughTheTable() {
        const Reply direct = b.send("POST", "/rest/v1/project_design_records",
                                    QJsonObject{{"id", "direct-1"},
                                                {"project_id", projectId},
                                                {"kind", "deliverable"},
                                                {"title", "Sneaked approval"},
                                                {"status", "approved"},
                                                {"owner", "Ed"},
                                                {"evidence", "None"},
                                                {"version", 40}},
                                    editorToken);
        // 42501 is PostgreSQL's code for insufficient privilege. Owner and evidence are filled in,
        // so the refusal is about the right and not about missing fields.
        QCOMPARE(direct.code(), QString("42501"));
        const Reply open = b.send("POST", "/rest/v1/project_design_records",
                                  QJsonObject{{"id", "direct-2"},
                                              {"project_id", projectId},
                                              {"kind", "deliverable"},
                                              {"title", "Plain record"},
                                              {"version", 40},
                                              {"reviewed_at", "2020-01-01T00:00:00Z"}},
                                  editorToken);
        // An editor may create an ordinary record. The status is left out and the request is
        // accepted even though it carries a made-up version and review time.
        QCOMPARE(open.status, 201);
        // The database keeps versions and review marks, whatever the writer sends.
        QCOMPARE(open.rows().first()["version"].toInt(), 1);
        QVERIFY(open.rows().first()["reviewed_at"].isNull());
        // Withdrawing needs the approver right just as approving does, which matches the choices
        // the editor dialog offers without it.
        const Reply patched = b.send("PATCH", "/rest/v1/project_design_records?id=eq.direct-2",
                                     QJsonObject{{"status", "withdrawn"}}, editorToken);
        QCOMPARE(patched.code(), QString("42501"));
        const Reply outsider = b.send("POST", "/rest/v1/project_design_records",
                                      liveDesignRecord(projectId, "direct-3", "From outside").toJson(), outsiderToken);
        // A write from another company is refused with an error, unlike a read, which only comes
        // back empty.
        QCOMPARE(outsider.code(), QString("42501"));
    }

    void deletingAProjectTakesItsRegister() {
        // The register's rows go with the project; their history is not written for a project
        // that no longer exists.
        const Reply removed =
            b.send("DELETE", "/rest/v1/projects?id=eq." + pagedProjectId, QJsonValue::Undefined, b.serviceKey);
        // Both success codes are accepted, since a delete may answer with or without a body.
        QVERIFY2(removed.status == 200 || removed.status == 204, removed.body.constData());
        // Reading with the service key makes the zero meaningful: the rows are gone, not merely
        // hidden from the reader.
        QCOMPARE(b.get("/rest/v1/project_design_records?select=id&project_id=eq." + pagedProjectId, b.serviceKey)
                     .rows()
                     .size(),
                 0);
        // Removing 500 records could itself have written history, so the log is checked for
        // leftovers of the deleted project too.
        QCOMPARE(b.get("/rest/v1/project_design_history?select=id&project_id=eq." + pagedProjectId, b.serviceKey)
                     .rows()
                     .size(),
                 0);
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestDesignRecordsLive)
#include "test_design_records_live.moc"
