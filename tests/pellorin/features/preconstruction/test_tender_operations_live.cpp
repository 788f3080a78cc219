// A tender's operations against the test backend, each one step: a failure part-way leaves the
// tender, its lead, its planning project and its journal as they were; two callers at once leave one
// consistent result; a caller without the right changes nothing.

#include "async/wait_for.h"
#include "backend/errors.h"
#include "backend_http.h"
#include "model/preconstruction/data/preconstruction_repository.h"
#include "live_backend.h"

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::testing;
using async::waitForTask;

namespace {

// "ok", or "code " and the backend's error code.
template<typename T>
QString operationOutcome(QCoro::Task<T> task) {
    // Waits for the task to finish and turns a backend refusal into text that can be compared.
    // Other exceptions are not caught, so a different kind of failure still fails the case instead
    // of passing as a refusal.
    try {
        waitForTask(std::move(task));
        return QStringLiteral("ok");
    } catch (const backend::PostgrestError &error) {
        return QStringLiteral("code ") + error.code();
    }
}

// The cases share one workspace and its members, made once in initTestCase, but each receives a
// tender of its own, so they do not disturb one another's counts. Changes go through a repository,
// or a direct call, signed in as a particular member. State is read back over plain HTTP with the
// service key, so what a check sees does not depend on the member's rights.
class TestTenderOperationsLive : public QObject {
    Q_OBJECT

    BackendHttp b;
    QByteArray admin;
    QString adminId, workspaceId;
    QString adminEmail, estimatorEmail, secondEstimatorEmail, userEmail, outsiderEmail;
    // Filled by initTestCase. Repositories are built on the dereferenced pointers, so these
    // clients have to exist before a case runs.
    std::unique_ptr<backend::BackendClient> adminClient, estimatorClient, secondEstimatorClient;

    // Gives an empty id unless the insert answers 201. The stage starts at "qualified", so a later
    // "tendering" shows that receiving the tender moved it.
    QString newLead(const QString &name) {
        const Reply r = b.send(
            "POST", "/rest/v1/intelligence_opportunities",
            QJsonObject{{"workspace_id", workspaceId}, {"canonical_name", name}, {"stage", "qualified"}}, b.serviceKey);
        return r.status == 201 ? r.rows().first()["id"].toString() : QString();
    }
    // The return is fixed in UTC so that the lead's tender_date reads 2031-02-01 whatever the
    // machine's zone; several cases compare against that date.
    LeadTenderInput tenderFor(const QString &leadId, const QString &name) const {
        LeadTenderInput input;
        input.workspaceId = workspaceId;
        input.leadId = leadId;
        input.name = name;
        input.clientName = "County";
        input.value = 120000;
        input.returnAt = QDateTime(QDate(2031, 2, 1), QTime(12, 0), Qt::UTC);
        input.proposedStart = QDate(2031, 4, 1);
        return input;
    }
    // A lead with its tender received by the estimator: the tender row.
    PreconstructionTenderSummary receivedTender(const QString &name) {
        // The temporary repository lives until the end of the full expression, which includes the
        // wait. Keep both in one statement, or hold the repository in a variable as the concurrent
        // cases do.
        return waitForTask(
            PreconstructionRepository(*estimatorClient).receiveTenderFromLead(tenderFor(newLead(name), name)));
    }
    // Gives an empty object when no row has that id.
    QJsonObject row(const QString &table, const QString &columns, const QString &id) {
        const QJsonArray rows = b.get("/rest/v1/" + table + "?select=" + columns + "&id=eq." + id, b.serviceKey).rows();
        return rows.isEmpty() ? QJsonObject() : rows.first().toObject();
    }
    // Before-and-after comparisons use this whole object, so they notice changes in these columns
    // and no others. A column added here is watched by each case that compares tender rows.
    QJsonObject tenderRow(const QString &id) {
        return row("intelligence_tenders",
                   "status,tender_name,tender_margin,workflow_exceptions,won_project_id,outcome_at,planning_project_id,"
                   "opportunity_id",
                   id);
    }
    QJsonObject leadRow(const QString &id) {
        return row("intelligence_opportunities", "stage,tender_date,canonical_name", id);
    }
    // The visibility tells the two lives of a project apart: "tender_workspace" while it belongs
    // to a tender, "delivery" after an award.
    QJsonObject projectRow(const QString &id) {
        return row("projects", "project_name,project_visibility,project_manager_name", id);
    }
    // Receiving a tender adds nothing to this count, so a fresh tender has 0 and each number
    // expected below comes from the case's own operations.
    qsizetype eventCount(const QString &tenderId) {
        return b.get("/rest/v1/intelligence_tender_events?select=id&tender_id=eq." + tenderId, b.serviceKey)
            .rows()
            .size();
    }
    // An award writes one baseline and a repeated award adds none.
    qsizetype baselineCount(const QString &tenderId) {
        return b.get("/rest/v1/intelligence_tender_award_baselines?select=id&tender_id=eq." + tenderId, b.serviceKey)
            .rows()
            .size();
    }
    TenderAward award() const {
        TenderAward a;
        a.projectManager = "Pat";
        a.note = "Tender secured.";
        // Differs from the 1 April start given when the tender was received.
        a.proposedStart = QDate(2031, 5, 5);
        return a;
    }

private Q_SLOTS:
    // Order matters: the workspace comes from the admin's sign-up, members join that workspace,
    // and the clients are made once the members and their job titles are in place.
    void initTestCase() {
        PELLORIN_NEED_TEST_BACKEND();
        adminEmail = uniqueEmail("tops.admin");
        estimatorEmail = uniqueEmail("tops.estimator");
        secondEstimatorEmail = uniqueEmail("tops.second");
        userEmail = uniqueEmail("tops.user");
        outsiderEmail = uniqueEmail("tops.outsider");
        std::tie(admin, adminId) = b.signUp(adminEmail, {{"full_name", "Ava Admin"}, {"business_name", "Ops Build"}});
        workspaceId = b.workspaceOf(admin);
        // Two estimators are needed so that the concurrent cases can act as two different members.
        for (const QString &email : {estimatorEmail, secondEstimatorEmail}) {
            const auto joined = b.join(adminId, workspaceId, email, "Eli Estimator", "user");
            QVERIFY(!joined.first.isEmpty());
            // The estimators join with the plain "user" role and get their job title here. The
            // member below keeps that role without the title and is refused in the rights cases,
            // so this step is what lets the estimators work on tenders.
            QCOMPARE(b.send("PATCH", "/rest/v1/workspace_members?id=eq." + b.memberRowOf(joined.second),
                            QJsonObject{{"job_title", "Estimator"}}, b.serviceKey)
                         .status,
                     200);
        }
        QVERIFY(!b.join(adminId, workspaceId, userEmail, "Ulla User", "user").first.isEmpty());
        // Signs up with a business of its own instead of joining this workspace, which makes it
        // the caller from another company.
        QVERIFY(!b.signUp(outsiderEmail, {{"full_name", "Otto Outsider"}, {"business_name", "Other Build"}})
                     .first.isEmpty());
        adminClient = liveClient(adminEmail);
        estimatorClient = liveClient(estimatorEmail);
        secondEstimatorClient = liveClient(secondEstimatorEmail);
    }

    // Receiving -------------------------------------------------------------------------------

    void twoReceivesOfOneLeadMakeOneTender() {
        // Both callers must get the same answer, and the lead must end with one tender and one
        // planning project.
        const QString leadId = newLead("Twin Clicks");
        PreconstructionRepository first(*estimatorClient);
        PreconstructionRepository second(*secondEstimatorClient);
        // A QCoro task starts running when it is called, so both requests are under way before the
        // first wait. The repositories are named variables because the tasks outlive the
        // statements that start them.
        auto a = first.receiveTenderFromLead(tenderFor(leadId, "Twin Clicks"));
        auto c = second.receiveTenderFromLead(tenderFor(leadId, "Twin Clicks"));
        const PreconstructionTenderSummary one = waitForTask(std::move(a));
        const PreconstructionTenderSummary other = waitForTask(std::move(c));
        // Which call came first is not known, so the two answers are compared with each other and
        // not with a fixed id.
        QCOMPARE(other.id, one.id);
        QCOMPARE(other.planningProjectId, one.planningProjectId);
        QVERIFY(one.planningProjectId.has_value());
        QCOMPARE(one.status, QStringLiteral("received"));
        const QJsonArray tenders =
            b.get("/rest/v1/intelligence_tenders?select=id&opportunity_id=eq." + leadId, b.serviceKey).rows();
        QCOMPARE(tenders.size(), 1);
        // Counts projects by name, because a second project left unattached would not show in
        // either tender summary.
        QCOMPARE(b.get("/rest/v1/projects?select=id&project_name=eq.Twin%20Clicks&workspace_id=eq." + workspaceId,
                       b.serviceKey)
                     .rows()
                     .size(),
                 1);
        QCOMPARE(leadRow(leadId)["stage"].toString(), QStringLiteral("tendering"));
        // The calendar day of the tender's return, 1 February 2031 at 12:00 UTC.
        QCOMPARE(leadRow(leadId)["tender_date"].toString(), QStringLiteral("2031-02-01"));

        // The database holds the rule for every writer: a second row for the lead is refused.
        const Reply twin = b.send("POST", "/rest/v1/intelligence_tenders",
                                  QJsonObject{{"workspace_id", workspaceId}, {"opportunity_id", leadId}}, b.serviceKey);
        // 23505 is PostgreSQL's unique violation. The insert uses the service key and bypasses the
        // receive operation, so the refusal comes from the table itself.
        QCOMPARE(twin.code(), QStringLiteral("23505"));
    }

    // A won tender is not received again: neither the tender nor its lead changes.
    void receivingAWonTenderChangesNothing() {
        const PreconstructionTenderSummary tender = receivedTender("Won Once");
        const QString tenderId = tender.id;
        const QString leadId = tender.opportunityId.value_or(QString());
        waitForTask(PreconstructionRepository(*estimatorClient).promoteToPlanned(tenderId, award()));
        // Taken after the award, because the comparison is with the won state and not with the
        // tender as first received.
        const QJsonObject wonTender = tenderRow(tenderId);
        const QJsonObject wonLead = leadRow(leadId);
        // A new name and no return date, so a write that slipped through would show in the
        // tender's name or the lead's tender_date.
        LeadTenderInput again = tenderFor(leadId, "Renamed After Winning");
        again.returnAt.reset();
        // 55000 is PostgreSQL's code for an object not in the required state; the award and
        // archive cases expect it too when a tender is already closed.
        QCOMPARE(operationOutcome(PreconstructionRepository(*estimatorClient).receiveTenderFromLead(again)),
                 QStringLiteral("code 55000"));
        QCOMPARE(tenderRow(tenderId), wonTender);
        QCOMPARE(leadRow(leadId), wonLead);
    }

    // Editing ---------------------------------------------------------------------------------

    // The columns are written before the workflow entries are checked; a bad entry leaves the columns,
    // the lead's date and the journal untouched.
    void updateFailingPartWayWritesNothing() {
        // Both field changes are valid by themselves, so the refusal has to come from the workflow
        // entry. The call is made directly with an estimator's token, which lets it send a number
        // where the other cases send text such as "completed".
        const PreconstructionTenderSummary tender = receivedTender("Half Edit");
        const QString tenderId = tender.id;
        const QString leadId = tender.opportunityId.value_or(QString());
        const QJsonObject before = tenderRow(tenderId);
        const Reply bad = b.rpc("update_tender",
                                QJsonObject{{"p_tender_id", tenderId},
                                            {"p_fields", QJsonObject{{"tender_name", "Half Edit renamed"},
                                                                     {"tender_return_at", "2031-03-09T09:00:00Z"}}},
                                            {"p_event_type", "update"},
                                            {"p_summary", "Renamed"},
                                            {"p_workflow_set", QJsonObject{{"step:design:status", 3}}}},
                                b.signIn(estimatorEmail, testPassword).first);
        // 22023 is PostgreSQL's invalid parameter value.
        QCOMPARE(bad.code(), QStringLiteral("22023"));
        QCOMPARE(tenderRow(tenderId), before);
        // Still the date set on receiving; the refused call asked for 9 March.
        QCOMPARE(leadRow(leadId)["tender_date"].toString(), QStringLiteral("2031-02-01"));
        // The planning project took its name from the tender, so a rename that was half applied
        // would show here.
        QCOMPARE(projectRow(tender.planningProjectId.value_or(QString()))["project_name"].toString(),
                 QStringLiteral("Half Edit"));
        QCOMPARE(eventCount(tenderId), 0);
    }

    // Each row pairs a valid rename with one field the caller may not write. If the valid part
    // were applied and the rest dropped, the name would differ from the row read before.
    void updateRefusesWhatIsNotTheCallers_data() {
        QTest::addColumn<QJsonObject>("fields");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("the margin, without commercial access")
            << QJsonObject{{"tender_name", "Margin Grab"}, {"tender_margin", 12.5}} << "code 42501";
        // The value is null, so even clearing the link is refused, not just pointing it at another
        // project.
        QTest::newRow("the tender's projects")
            << QJsonObject{{"tender_name", "Project Grab"}, {"won_project_id", QJsonValue()}} << "code 22023";
        QTest::newRow("the workflow map, bypassing the merge")
            << QJsonObject{{"tender_name", "Map Grab"}, {"workflow_exceptions", QJsonObject()}} << "code 22023";
        // The misspelt key is the case itself: an unknown column must be refused, not skipped.
        QTest::newRow("a column the table does not have")
            << QJsonObject{{"tender_name", "Typo"}, {"tender_nmae", "x"}} << "code 22023";
    }
    // The whole edit fails or none of it: after the refusal the row equals the one read before,
    // and the journal has no entry.
    void updateRefusesWhatIsNotTheCallers() {
        QFETCH(QJsonObject, fields);
        QFETCH(QString, outcome);
        const PreconstructionTenderSummary tender = receivedTender("Guarded Edit");
        const QString tenderId = tender.id;
        const QJsonObject before = tenderRow(tenderId);
        QCOMPARE(operationOutcome(PreconstructionRepository(*estimatorClient)
                                      .updateTender(tenderId, fields, QString("update"), QString("Edit"))),
                 outcome);
        QCOMPARE(tenderRow(tenderId), before);
        QCOMPARE(eventCount(tenderId), 0);
    }

    // Two estimators editing different workflow entries at once both keep theirs; the journal holds
    // the map as stored, never the margin.
    void twoEditsAtOnceKeepBothEntries() {
        // Both edits also write progress, 0.4 and 0.5. The final figure is not checked, since
        // either edit may come last.
        const QString tenderId = receivedTender("Busy Tender").id;
        TenderWorkflowPatch design;
        design.set.insert("step:design:status", "completed");
        TenderWorkflowPatch costs;
        costs.set.insert("step:costs:status", "open");
        PreconstructionRepository first(*estimatorClient);
        PreconstructionRepository second(*secondEstimatorClient);
        // Each patch names its own entry alone. If the server replaced the map instead of merging
        // into it, the later edit would remove the other one.
        auto a = first.updateTender(tenderId, {{"progress", 0.4}}, QString("update"), QString("Design"), design);
        auto c = second.updateTender(tenderId, {{"progress", 0.5}}, QString("update"), QString("Costs"), costs);
        QCOMPARE(operationOutcome(std::move(a)), QStringLiteral("ok"));
        QCOMPARE(operationOutcome(std::move(c)), QStringLiteral("ok"));
        const QJsonObject map = tenderRow(tenderId)["workflow_exceptions"].toObject();
        QCOMPARE(map["step:design:status"].toString(), QStringLiteral("completed"));
        QCOMPARE(map["step:costs:status"].toString(), QStringLiteral("open"));
        // Newest first, with the id deciding between entries of the same time, so that first() is
        // well defined.
        const QJsonArray events =
            b.get("/rest/v1/intelligence_tender_events?select=new_values,recorded_by&tender_id=eq." + tenderId +
                      "&order=recorded_at.desc,id.desc",
                  b.serviceKey)
                .rows();
        QCOMPARE(events.size(), 2);
        // The later entry must hold the merged map with both estimators' keys, not just the patch
        // that was sent with it.
        QCOMPARE(events.first()["new_values"]["workflow_exceptions"].toObject(), map);

        // Done as the admin, because an estimator's attempt to set the margin is refused with
        // 42501 in the table above.
        waitForTask(PreconstructionRepository(*adminClient)
                        .updateTender(tenderId, {{"tender_margin", 9.0}}, QString("update"), QString("Margin")));
        QCOMPARE(tenderRow(tenderId)["tender_margin"].toDouble(), 9.0);
        const QJsonObject newest = b.get("/rest/v1/intelligence_tender_events?select=new_values&tender_id=eq." +
                                             tenderId + "&order=recorded_at.desc,id.desc&limit=1",
                                         b.serviceKey)
                                       .rows()
                                       .first()
                                       .toObject();
        // The key must be absent altogether; a null would still reveal that the margin was part of
        // the edit.
        QVERIFY(!newest["new_values"].toObject().contains("tender_margin"));
    }

    // Awarding and archiving ------------------------------------------------------------------

    // An archived tender is not won: no baseline, no journal entry, the project stays a tender's.
    void awardOfAnArchivedTenderWritesNothing() {
        // Archives first and then tries to award, so each check after the refusal compares with
        // the archived state.
        const PreconstructionTenderSummary tender = receivedTender("Lost Then Won");
        const QString tenderId = tender.id;
        PreconstructionRepository repo(*estimatorClient);
        waitForTask(repo.archiveTender("lost", "Tender recorded as lost.", tenderId));
        const QJsonObject archived = tenderRow(tenderId);
        QCOMPARE(operationOutcome(repo.promoteToPlanned(tenderId, award())), QStringLiteral("code 55000"));
        QCOMPARE(tenderRow(tenderId), archived);
        QCOMPARE(baselineCount(tenderId), 0);
        // The one entry is the archive's own; the refused award must not add a second.
        QCOMPARE(eventCount(tenderId), 1);
        QCOMPARE(projectRow(tender.planningProjectId.value_or(QString()))["project_visibility"].toString(),
                 QStringLiteral("tender_workspace"));
    }

    // An award leaves the stored tender won with its project, so a reload reads what the page showed;
    // a second award (a retry after a failure) answers the same project and journals once more.
    void anAwardLeavesTheTenderWonAndARetryAnswersTheSameProject() {
        const PreconstructionTenderSummary tender = receivedTender("Handed Over");
        const QString planningId = tender.planningProjectId.value_or(QString());
        // The answers below are compared with this id, so an empty one must stop the case before
        // they mean anything.
        QVERIFY(!planningId.isEmpty());
        PreconstructionRepository repo(*estimatorClient);
        // The award answers with the planning project's own id: that project becomes the delivery
        // project and no new one is made.
        QCOMPARE(waitForTask(repo.promoteToPlanned(tender.id, award())), planningId);
        QJsonObject stored = tenderRow(tender.id);
        QCOMPARE(stored["status"].toString(), QStringLiteral("won"));
        QCOMPARE(stored["won_project_id"].toString(), planningId);
        // Reads through the repository as well as the raw row, which checks that status and
        // project also survive the mapping into TenderRegisterRow.
        const TenderRegisterRow reloaded = waitForTask(repo.readTender(tender.id));
        QCOMPARE(reloaded.status, std::optional<QString>(QStringLiteral("won")));
        QCOMPARE(reloaded.wonProjectId, std::optional<QString>(planningId));

        QCOMPARE(waitForTask(repo.promoteToPlanned(tender.id, award())), planningId);
        stored = tenderRow(tender.id);
        QCOMPARE(stored["status"].toString(), QStringLiteral("won"));
        QCOMPARE(stored["won_project_id"].toString(), planningId);
        // Each award adds a journal entry, giving 2, while the baseline of the first is kept as
        // the single one.
        QCOMPARE(eventCount(tender.id), 2);
        QCOMPARE(baselineCount(tender.id), 1);
    }

    // An award and an archive of one tender at once: exactly one goes through, and the tender, its
    // lead and its project tell the same story.
    void awardAndArchiveRacingOneWins() {
        // Either call may win, so the case first establishes that exactly one did and then checks
        // the state that belongs to that winner.
        const PreconstructionTenderSummary tender = receivedTender("Contested");
        const QString tenderId = tender.id;
        const QString leadId = tender.opportunityId.value_or(QString());
        const QString planningId = tender.planningProjectId.value_or(QString());
        PreconstructionRepository first(*estimatorClient);
        PreconstructionRepository second(*secondEstimatorClient);
        auto winning = first.promoteToPlanned(tenderId, award());
        auto archiving = second.archiveTender("withdrawn", "Tender withdrawn.", tenderId);
        // Both tasks are already running, so waiting for the award first does not make it the
        // winner.
        const QString won = operationOutcome(std::move(winning));
        const QString withdrawn = operationOutcome(std::move(archiving));
        QCOMPARE(QStringList({won, withdrawn}).count("ok"), 1);
        // The loser must be refused for the tender's state. Another code, or two refusals, would
        // fail here.
        QCOMPARE(QStringList({won, withdrawn}).count("code 55000"), 1);
        const QJsonObject stored = tenderRow(tenderId);
        // One entry in total, so the losing call has left no trace in the journal.
        QCOMPARE(eventCount(tenderId), 1);
        if (won == QLatin1String("ok")) {
            QCOMPARE(stored["won_project_id"].toString(), planningId);
            QCOMPARE(stored["status"].toString(), QStringLiteral("won"));
            QCOMPARE(projectRow(planningId)["project_visibility"].toString(), QStringLiteral("delivery"));
            QCOMPARE(projectRow(planningId)["project_manager_name"].toString(), QStringLiteral("Pat"));
            QCOMPARE(baselineCount(tenderId), 1);
            // Winning leaves the lead where receiving had put it, whereas an archive moves it to
            // "lost".
            QCOMPARE(leadRow(leadId)["stage"].toString(), QStringLiteral("tendering"));
        } else {
            // isNull() is false for a key that is not there, so this also shows that the row was
            // read.
            QVERIFY(stored["won_project_id"].isNull());
            QCOMPARE(stored["status"].toString(), QStringLiteral("withdrawn"));
            QCOMPARE(projectRow(planningId)["project_visibility"].toString(), QStringLiteral("tender_workspace"));
            QCOMPARE(baselineCount(tenderId), 0);
            // The lead's stage is "lost" although the tender itself is "withdrawn".
            QCOMPARE(leadRow(leadId)["stage"].toString(), QStringLiteral("lost"));
        }
    }

    // "won" is a real tender status but not an archive outcome, so archiving cannot be used to get
    // round the award with its project and baseline.
    void archiveTakesAnOutcomeOnly() {
        const QString tenderId = receivedTender("Odd Outcome").id;
        const QJsonObject before = tenderRow(tenderId);
        QCOMPARE(operationOutcome(PreconstructionRepository(*estimatorClient).archiveTender("won", "No.", tenderId)),
                 QStringLiteral("code 22023"));
        QCOMPARE(tenderRow(tenderId), before);
        QCOMPARE(eventCount(tenderId), 0);
    }

    // Rights ----------------------------------------------------------------------------------

    void operationsRefusedWithoutTheRight_data() {
        // Two callers and four operations give eight rows; addRow builds the names so that a
        // failure tells which pair it was.
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("operation");
        for (const char *operation : {"receive", "update", "award", "archive"}) {
            QTest::addRow("user-role member, %s", operation) << userEmail << QString(operation);
            QTest::addRow("member of another company, %s", operation) << outsiderEmail << QString(operation);
        }
    }
    // An estimator receives the tender first, so the refused caller always has an existing tender,
    // lead and project to aim at. All three are read beforehand and compared afterwards.
    void operationsRefusedWithoutTheRight() {
        QFETCH(QString, email);
        QFETCH(QString, operation);
        const PreconstructionTenderSummary tender = receivedTender("Out Of Reach");
        const QString tenderId = tender.id;
        const QString leadId = tender.opportunityId.value_or(QString());
        const QJsonObject tenderBefore = tenderRow(tenderId);
        const QJsonObject leadBefore = leadRow(leadId);
        const QJsonObject projectBefore = projectRow(tender.planningProjectId.value_or(QString()));
        // Signed in afresh for each row, since initTestCase makes clients for the admin and the
        // estimators alone.
        auto client = liveClient(email);
        PreconstructionRepository repo(*client);
        QString outcome;
        if (operation == QLatin1String("receive")) {
            // A second receive by a member with the right answers with the existing tender, so a
            // refusal here is about the caller and not about the lead already having one.
            outcome = operationOutcome(repo.receiveTenderFromLead(tenderFor(leadId, "Taken Over")));
        } else if (operation == QLatin1String("update")) {
            outcome = operationOutcome(
                repo.updateTender(tenderId, {{"tender_name", "Taken Over"}}, QString("update"), QString("Mine")));
        } else if (operation == QLatin1String("award")) {
            outcome = operationOutcome(repo.promoteToPlanned(tenderId, award()));
        } else {
            outcome = operationOutcome(repo.archiveTender("lost", "Gone.", tenderId));
        }
        // 42501 is PostgreSQL's insufficient privilege. It must come before a state or parameter
        // error, and it is the same for both kinds of caller.
        QCOMPARE(outcome, QStringLiteral("code 42501"));
        QCOMPARE(tenderRow(tenderId), tenderBefore);
        QCOMPARE(leadRow(leadId), leadBefore);
        QCOMPARE(projectRow(tender.planningProjectId.value_or(QString())), projectBefore);
        // A fresh tender has no journal entries, so one written for the refused attempt would show
        // as 1.
        QCOMPARE(eventCount(tenderId), 0);
        QCOMPARE(baselineCount(tenderId), 0);
    }
};

} // namespace

// As in the rules test, the .moc include has to stay in this source because the Q_OBJECT class is
// declared here.
PELLORIN_TEST_MAIN(TestTenderOperationsLive)
#include "test_tender_operations_live.moc"
