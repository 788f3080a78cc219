// The preconstruction repository against the test backend: leads and their journal, tenders from
// leads and external ones, the lead copies, archiving, award with its baseline, the listings with
// their order, site-survey marking and margins, and lists longer than one page.

#include "async/wait_for.h"
#include "backend/errors.h"
#include "backend_http.h"
#include "model/preconstruction/data/preconstruction_repository.h"
#include "live_backend.h"

#include <QNetworkReply>
#include <QNetworkRequest>

#include <algorithm>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::testing;

namespace {

// Sends every request whose path ends with one of `failing` to a closed port, so that exactly those
// calls fail with a network error.
class FailingPathsNetwork : public QNetworkAccessManager {
public:
    explicit FailingPathsNetwork(QStringList failing) : m_failing(std::move(failing)) { }

protected:
    // QNetworkAccessManager sends get, post and the other verbs through this virtual, so one
    // override covers all traffic of a client built on this manager.
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request, QIODevice *data) override {
        for (const QString &path : m_failing) {
            // QUrl::path() leaves out host and query, so an entry matches on whatever host the
            // backend runs and whatever filters the request carries.
            if (request.url().path().endsWith(path)) {
                // The request comes in const, so a copy is changed. It keeps the headers and
                // attributes, and the caller still gets an ordinary reply object that reports the
                // failure when it finishes.
                QNetworkRequest refused = request;
                QUrl url = request.url();
                url.setPort(1);
                refused.setUrl(url);
                return QNetworkAccessManager::createRequest(op, refused, data);
            }
        }
        return QNetworkAccessManager::createRequest(op, request, data);
    }

private:
    QStringList m_failing;
};

// Qt Test runs the slots in the order they are declared, and they share the one workspace made in
// initTestCase. Rows left by an earlier slot stay visible to later ones, so list checks look rows
// up by id or compare positions and do not expect exact totals for the workspace.
class TestPreconstructionRepositoryLive : public QObject {
    Q_OBJECT

    BackendHttp b;
    // admin goes with the raw BackendHttp calls that read or prepare rows without the repository.
    // The estimator acts through estimatorClient instead, so that value is only checked for being
    // non-empty.
    QByteArray admin, estimator;
    // Two kinds of id are kept apart here. adminId is a user id, the kind a baseline stores in
    // captured_by, while estimatorRow is the id of a workspace_members row, the kind a lead's
    // owner is named by. memberRowOf turns the first kind into the second.
    QString adminId, adminEmail, estimatorEmail, workspaceId, estimatorRow;
    // Both stay null until the end of initTestCase. asAdmin and asEstimator dereference them, so
    // neither may be called earlier.
    std::unique_ptr<backend::BackendClient> adminClient, estimatorClient;

    PreconstructionRepository asAdmin() { return PreconstructionRepository(*adminClient); }
    PreconstructionRepository asEstimator() { return PreconstructionRepository(*estimatorClient); }

    // Reads the stored row directly, so a check sees what the backend holds and not what the
    // repository reports. For an unknown id the array is empty, first() gives an undefined value
    // and toObject() an empty object, so the comparison in the test fails without a crash here.
    QJsonObject leadRow(const QString &id) {
        return b
            .get("/rest/v1/intelligence_opportunities?select=stage,tender_status,tender_date,expected_start,"
                 "next_action,canonical_name&id=eq." +
                     id,
                 admin)
            .rows()
            .first()
            .toObject();
    }
    // Creates a lead as the estimator and returns just its id. Without a date expectedTenderAt
    // stays unset, which is how the undated lead of the ordering check comes about.
    QString newLead(const QString &name, const char *expectedTenderAt = nullptr) {
        ManualLeadInput lead;
        lead.workspaceId = workspaceId;
        lead.name = name;
        if (expectedTenderAt) {
            lead.expectedTenderAt = QDateTime::fromString(expectedTenderAt, Qt::ISODate);
        }
        return async::waitForTask(asEstimator().createManualLead(lead)).id;
    }

private Q_SLOTS:
    void initTestCase() {
        PELLORIN_NEED_TEST_BACKEND();
        // The addresses are kept in members because the clients sign in with them later, and
        // leadListOutlivesFailingExtras signs in as the estimator once more by hand.
        adminEmail = uniqueEmail("pr.admin");
        estimatorEmail = uniqueEmail("pr.estimator");
        // The admin has to sign up first: the workspace read from this account is the one the
        // estimator then joins.
        std::tie(admin, adminId) = b.signUp(adminEmail, {{"full_name", "Ava Admin"}, {"business_name", "Repo Build"}});
        workspaceId = b.workspaceOf(admin);
        const auto joined = b.join(adminId, workspaceId, estimatorEmail, "Eli Estimator", "user");
        estimator = joined.first;
        QVERIFY(!estimator.isEmpty());
        estimatorRow = b.memberRowOf(joined.second);
        // Blanks the estimator's display name and clears the invited e-mail, so that the job title
        // is the name left to show. The checks that expect "Estimator" as a lead's owner depend on
        // this row, and the service key is used for the write.
        QCOMPARE(
            b.send("PATCH", "/rest/v1/workspace_members?id=eq." + estimatorRow,
                   QJsonObject{{"job_title", "Estimator"}, {"display_name", " "}, {"invited_email", QJsonValue::Null}},
                   b.serviceKey)
                .status,
            200);
        // The clients come last, once both accounts and the membership exist.
        adminClient = liveClient(adminEmail);
        estimatorClient = liveClient(estimatorEmail);
    }

    // Takes one lead through creation, journal, listing, owner and stage changes, and uses a
    // second, undated lead for ordering and deletion. The steps build on each other: the listing,
    // for example, expects the action text left by the second journal entry.
    void leadsAndTheirJournal() {
        PreconstructionRepository repo = asEstimator();
        ManualLeadInput input;
        input.workspaceId = workspaceId;
        input.name = "Quarry Road";
        input.contactName = "Nia";
        // The padding is deliberate input: the contact route checked further down must read "Nia ·
        // 0161", with the spaces gone.
        input.contactPhone = " 0161 ";
        input.ownerMemberId = estimatorRow;
        input.procurementRoute = QStringLiteral("designBuild");
        input.expectedTenderAt = QDateTime(QDate(2030, 1, 5), QTime(12, 0), Qt::UTC);
        const StoredLead created = async::waitForTask(repo.createManualLead(input));
        const QString leadId = created.id;
        // The input names neither a status nor a stage, so these two values are what creation
        // itself chose for a lead with these details.
        QCOMPARE(created.leadStatus, std::optional<QString>("contactable_lead"));
        QCOMPARE(created.stage, QStringLiteral("qualified"));
        QCOMPARE(created.procurementRoute, std::optional<QString>("designBuild"));
        QCOMPARE(created.ownerMemberId, std::optional<QString>(estimatorRow));
        const QString undated = newLead("Undated Lane");

        // The last argument backdates the entry to 2025, and recordedAt must return that time and
        // not the time of the call. The contact name is padded and has accented letters, so the
        // check covers both trimming and an intact round trip.
        const auto first = async::waitForTask(repo.addLeadActionJournalEntry(
            true, QDateTime(QDate(2030, 1, 2), QTime(9, 0), Qt::UTC), leadId, "Rang the client", workspaceId,
            QString(" Zoë Ó Briain "), QDateTime(QDate(2025, 12, 1), QTime(8, 0), Qt::UTC)));
        QCOMPARE(first.summary, QStringLiteral("Rang the client"));
        QCOMPARE(first.contactName, std::optional<QString>("Zoë Ó Briain"));
        QVERIFY(first.contacted);
        QCOMPARE(first.recordedAt, QDateTime(QDate(2025, 12, 1), QTime(8, 0), Qt::UTC));
        // Leaves out the contact name and the recorded time and has no date either. A summary
        // alone is enough to replace the lead's next_action.
        async::waitForTask(repo.addLeadActionJournalEntry(false, std::nullopt, leadId, "Sent the pack", workspaceId));
        QCOMPARE(leadRow(leadId)["next_action"].toString(), QStringLiteral("Sent the pack"));

        const auto journal = async::waitForTask(repo.listLeadActionJournal(leadId));
        // A failed QCOMPARE leaves the slot, so first() and last() below are not reached with an
        // empty list.
        QCOMPARE(journal.size(), 2);
        QCOMPARE(journal.first().summary, QStringLiteral("Rang the client")); // oldest first
        QCOMPARE(journal.last().contacted, false);

        const auto summaries = async::waitForTask(repo.listPotentialLeadSummaries(workspaceId));
        // Holds the ids in listing order, so that an index found here is also the index of the
        // matching entry in summaries.
        QStringList order;
        for (const auto &s : summaries) {
            order.append(s.id);
        }
        // indexOf gives -1 for a missing id. The first half rejects a missing dated lead, and the
        // second then rejects a missing undated one too, since 0 or more is never below -1. It
        // also makes the at() that follows valid.
        QVERIFY(order.indexOf(leadId) >= 0 && order.indexOf(leadId) < order.indexOf(undated));
        const PotentialLeadSummary &summary = summaries.at(order.indexOf(leadId));
        QCOMPARE(summary.ownerName.value_or("none"), QStringLiteral("Estimator")); // blank name and e-mail give way
        QCOMPARE(summary.latestActionSummary, std::optional<QString>("Sent the pack"));
        QCOMPARE(summary.contactRoute, QStringLiteral("Nia · 0161"));

        // Only open stages are accepted, before any request.
        try {
            // waitForTask passes the task's exception on to the caller. If nothing is thrown,
            // QFAIL ends the slot, so the checks in the catch block cannot be skipped unnoticed.
            async::waitForTask(repo.updatePotentialLeadStage(leadId, "won"));
            QFAIL("a closed stage was accepted");
        } catch (const LeadArgumentError &e) {
            QCOMPARE(e.name(), QStringLiteral("stage"));
            QCOMPARE(e.message(), QStringLiteral("Unsupported lead stage"));
        }
        // The owner must be an active member of the lead's workspace.
        async::waitForTask(repo.updatePotentialLeadOwner(leadId, b.memberRowOf(adminId)));
        // This member row does exist, but in another company's workspace. The refusal is therefore
        // about the workspace and not about an unknown id, and the admin's row was accepted just
        // before by the same call.
        const QString stranger = b.memberRowOf(
            b.signUp(uniqueEmail("pr.stranger"), {{"full_name", "Sal"}, {"business_name", "Elsewhere"}}).second);
        try {
            async::waitForTask(repo.updatePotentialLeadOwner(leadId, stranger));
            QFAIL("another company's member became the owner");
        } catch (const backend::PostgrestError &e) {
            // 23514 is PostgreSQL's code for a check violation, so here the database refuses. The
            // unsupported stage above was refused by the repository's own argument check.
            QCOMPARE(e.code(), QStringLiteral("23514"));
        }
        // Called without a stage, the update moves the lead to pursuing.
        async::waitForTask(repo.updatePotentialLeadStage(leadId));
        QCOMPARE(leadRow(leadId)["stage"].toString(), QStringLiteral("pursuing"));

        // Deleting asks with all four conditions: another workspace id removes nothing, and says so.
        QVERIFY(
            !async::waitForTask(repo.deleteManualLead(undated, QUuid::createUuid().toString(QUuid::WithoutBraces))));
        // The false answer alone would not show that the lead survived, so the row is counted
        // directly as well.
        QCOMPARE(b.get("/rest/v1/intelligence_opportunities?select=id&id=eq." + undated, admin).rows().size(), 1);
        QVERIFY(async::waitForTask(repo.deleteManualLead(undated, workspaceId)));
        QCOMPARE(b.get("/rest/v1/intelligence_opportunities?select=id&id=eq." + undated, admin).rows().size(), 0);
        // Deleting a lead that is already gone answers false and does not throw.
        QVERIFY(!async::waitForTask(repo.deleteManualLead(undated, workspaceId)));
    }

    // A lead carries copies of its tender's state, here its stage and tender_date. The test
    // changes the tender through the repository and reads the lead back after the steps that
    // matter: received, received again, new return time, status only, archived. Each step starts
    // from what the one before left.
    void tendersFromLeadsAndTheirCopies() {
        PreconstructionRepository repo = asEstimator();
        const QString leadId = newLead("Mill Lane");
        LeadTenderInput input;
        input.workspaceId = workspaceId;
        input.leadId = leadId;
        input.name = "Mill Lane School";
        input.clientName = "County";
        input.value = 250000;
        input.proposedStart = QDate(2030, 3, 4);
        // The lead keeps only the day of this time: noon UTC on 1 February 2030 becomes the
        // tender_date "2030-02-01".
        input.returnAt = QDateTime(QDate(2030, 2, 1), QTime(12, 0), Qt::UTC);
        const PreconstructionTenderSummary received = async::waitForTask(repo.receiveTenderFromLead(input));
        const QString tenderId = received.id;
        // A missing project id becomes an empty string here, which the next check rejects before
        // the id is used in any query.
        const QString planningId = received.planningProjectId.value_or(QString());
        QVERIFY(!planningId.isEmpty());
        QCOMPARE(received.name, QStringLiteral("Mill Lane School"));
        QCOMPARE(received.opportunityId, std::optional<QString>(leadId));
        QCOMPARE(leadRow(leadId)["stage"].toString(), QStringLiteral("tendering"));
        QCOMPARE(leadRow(leadId)["tender_date"].toString(), QStringLiteral("2030-02-01"));

        // Received again for the same lead: the same row, reset, with the same planning project.
        async::waitForTask(repo.updateTender(tenderId, {{"status", "estimating"}, {"progress", 0.5}}));
        // Dropping the return time checks that a second receipt also clears values. Both the
        // tender's return date and the lead's tender_date must end up empty and not keep 1
        // February.
        input.returnAt.reset();
        const PreconstructionTenderSummary again = async::waitForTask(repo.receiveTenderFromLead(input));
        QCOMPARE(again.id, tenderId);
        QCOMPARE(again.planningProjectId, std::optional<QString>(planningId));
        // The update just before set "estimating" and 0.5, so "received" and 0.12 can only come
        // from the reset.
        QCOMPARE(again.status, QStringLiteral("received"));
        QCOMPARE(again.progress, 0.12);
        QVERIFY(!again.returnDate);
        // isNull() is false for an undefined value, so this passes only if the lead was found and
        // its column holds a real JSON null.
        QVERIFY(leadRow(leadId)["tender_date"].isNull());

        // A return time of 23:30 UTC gives the lead that UTC day; a status alone copies nothing
        // and journals nothing.
        async::waitForTask(repo.updateTender(tenderId, {{"tender_return_at", "2030-02-10T23:30:00Z"}}));
        // The late hour makes the time zone matter: one hour ahead of UTC, 23:30 is already 00:30
        // on 11 February, so a conversion through such a local time would store the wrong day.
        QCOMPARE(leadRow(leadId)["tender_date"].toString(), QStringLiteral("2030-02-10"));
        async::waitForTask(repo.updateTender(tenderId, {{"status", "internal_review"}}, QString("update")));
        QCOMPARE(leadRow(leadId)["tender_date"].toString(), QStringLiteral("2030-02-10"));
        // An empty list also shows that neither the two receipts nor the earlier updates wrote an
        // event. That is why the count after archiving can be exactly one.
        QVERIFY(async::waitForTask(repo.listTenderEvents(tenderId)).isEmpty());
        // The planning project follows the tender.
        async::waitForTask(repo.updateTender(tenderId, {{"tender_name", "Mill Lane Academy"}}));
        QCOMPARE(
            b.get("/rest/v1/projects?select=project_name&id=eq." + planningId, admin).rows().first()["project_name"],
            QJsonValue("Mill Lane Academy"));
        QCOMPARE(async::waitForTask(repo.findTenderIdForProject(planningId)), std::optional<QString>(tenderId));
        // A project without a tender is an ordinary answer, an empty optional and not an
        // exception.
        QCOMPARE(async::waitForTask(repo.findTenderIdForProject(QUuid::createUuid().toString(QUuid::WithoutBraces))),
                 std::nullopt);
        // The planning project's programme moves the tender's proposed start and handover.
        async::waitForTask(repo.updateTenderProposedDates(tenderId, QDate(2030, 4, 1), QDate(2030, 9, 30)));
        const QJsonObject dates =
            b.get("/rest/v1/intelligence_tenders?select=proposed_start_date,proposed_handover_date"
                  "&id=eq." +
                      tenderId,
                  admin)
                .rows()
                .first()
                .toObject();
        QCOMPARE(dates["proposed_start_date"], QJsonValue("2030-04-01"));
        QCOMPARE(dates["proposed_handover_date"], QJsonValue("2030-09-30"));

        // Archived as withdrawn: journaled, out of the open list, and the lead is lost.
        async::waitForTask(repo.archiveTender("withdrawn", "Tender withdrawn.", tenderId));
        QCOMPARE(leadRow(leadId)["stage"].toString(), QStringLiteral("lost"));
        const auto events = async::waitForTask(repo.listTenderEvents(tenderId));
        QCOMPARE(events.size(), 1);
        QCOMPARE(events.first().eventType, QStringLiteral("tender_archived"));
        // Tenders from other slots may or may not be listed, so the loop only demands that the
        // archived one is absent; an empty list passes too.
        for (const TenderRegisterRow &row : async::waitForTask(repo.listTenders(workspaceId))) {
            QVERIFY(row.id != tenderId);
        }
    }

    // Fills the planning project of an external tender, promotes the tender, and compares the
    // stored baseline and the project with what went in. It then changes the data and promotes
    // again. It runs as the admin, whose user id must turn up in captured_by.
    void awardCapturesTheBaseline() {
        PreconstructionRepository repo = asAdmin();
        ExternalTenderInput input;
        input.workspaceId = workspaceId;
        input.name = "Depot";
        input.status = "submitted";
        input.progress = 1.0;
        const PreconstructionTenderSummary tender = async::waitForTask(repo.createExternalTender(input));
        const QString tenderId = tender.id;
        const QString planningId = tender.planningProjectId.value_or(QString());
        // The baseline is taken at promotion, so the programme has to be in place before it. The
        // version number serves as a marker: 1 in the first baseline, 2 after the later change.
        QCOMPARE(b.send("POST", "/rest/v1/programme_states",
                        QJsonObject{{"project_id", planningId}, {"state_json", QJsonObject{{"version", 1}}}}, admin, "")
                     .status,
                 201);
        QCOMPARE(b.send("POST", "/rest/v1/programme_tasks",
                        QJsonObject{{"project_id", planningId}, {"workspace_id", workspaceId}, {"task_name", "Dig"}},
                        admin, "")
                     .status,
                 201);
        TenderAward award;
        award.projectManager = "Pat";
        award.note = "Tender secured.";
        award.proposedStart = QDate(2030, 5, 6);
        // Promotion answers the id of the planning project itself: the same project becomes the
        // delivery project and no second one is made.
        QCOMPARE(async::waitForTask(repo.promoteToPlanned(tenderId, award)), planningId);
        const QJsonObject baseline =
            b.get("/rest/v1/intelligence_tender_award_baselines?select=project_id,programme_state,programme_tasks,"
                  "labour_model,captured_by&tender_id=eq." +
                      tenderId,
                  admin)
                .rows()
                .first()
                .toObject();
        QCOMPARE(baseline["project_id"].toString(), planningId);
        QCOMPARE(baseline["programme_state"].toObject()["version"].toInt(), 1);
        QCOMPARE(baseline["programme_tasks"].toArray().first()["task_name"].toString(), QStringLiteral("Dig"));
        // No labour model has been saved at this point, so the column must be a stored null. An
        // undefined value would not pass isNull().
        QVERIFY(baseline["labour_model"].isNull());
        QCOMPARE(baseline["captured_by"].toString(), adminId);
        const QJsonObject project =
            b.get("/rest/v1/projects?select=project_visibility,project_manager_name,project_start_date&id=eq." +
                      planningId,
                  admin)
                .rows()
                .first()
                .toObject();
        // The project has changed from planning to delivery and has taken its manager and start
        // date from the award.
        QCOMPARE(project["project_visibility"].toString(), QStringLiteral("delivery"));
        QCOMPARE(project["project_manager_name"].toString(), QStringLiteral("Pat"));
        QCOMPARE(project["project_start_date"].toString(), QStringLiteral("2030-05-06"));

        // A second promotion answers the same project and replaces the baseline, now with the labour
        // model saved since; a renamed tender no longer renames the delivery project.
        b.send("PATCH", "/rest/v1/programme_states?project_id=eq." + planningId,
               QJsonObject{{"state_json", QJsonObject{{"version", 2}}}}, admin, "");
        // Saved through the database function under /rpc/ and not by a write to a table. The whole
        // object is compared later, so nested roles must come back unchanged.
        const QJsonObject labourModel{{"roles", QJsonArray{QJsonObject{{"name", "Groundworker"}, {"count", 4}}}}};
        QCOMPARE(b.send("POST", "/rest/v1/rpc/save_project_labour_model",
                        QJsonObject{{"p_project_id", planningId}, {"p_model_json", labourModel}}, admin, "")
                     .status,
                 200);
        QCOMPARE(async::waitForTask(repo.promoteToPlanned(tenderId, award)), planningId);
        // All matching rows are kept, without first(), because their number is what tells a
        // replaced baseline from an added one.
        const QJsonArray baselines =
            b.get("/rest/v1/intelligence_tender_award_baselines?select=programme_state,labour_model&tender_id=eq." +
                      tenderId,
                  admin)
                .rows();
        QCOMPARE(baselines.size(), 1);
        QCOMPARE(baselines.first()["programme_state"].toObject()["version"].toInt(), 2);
        QCOMPARE(baselines.first()["labour_model"].toObject(), labourModel);
        async::waitForTask(repo.updateTender(tenderId, {{"tender_name", "Depot renamed"}}));
        // The project keeps "Depot", the name it had at the award. The planning project in the
        // Mill Lane test, not yet promoted, did follow its tender's new name.
        QCOMPARE(
            b.get("/rest/v1/projects?select=project_name&id=eq." + planningId, admin).rows().first()["project_name"],
            QJsonValue("Depot"));
        const auto events = async::waitForTask(repo.listTenderEvents(tenderId));
        // Only the first event is looked at, so the check does not depend on how many events two
        // promotions leave.
        QCOMPARE(events.first().eventType, QStringLiteral("tender_won"));
    }

    // The names are chosen so that no other order passes by chance. By name the three would run
    // aa, mm, zz, and by creation zz, aa, mm. By return time, with undated last, they must run mm,
    // zz, aa.
    void listingsOrderMarkAndMerge() {
        const QString workspace = workspaceId;
        PreconstructionRepository repo = asAdmin();
        // Returns the whole summary and not just the id, because the early tender's planning
        // project is needed for the site survey below.
        const auto external = [&](const QString &name, std::optional<QDateTime> returnAt) {
            ExternalTenderInput input;
            input.workspaceId = workspace;
            input.name = name;
            input.status = "received";
            input.returnAt = returnAt;
            return async::waitForTask(repo.createExternalTender(input));
        };
        const QString late = external("zz Late", QDateTime(QDate(2031, 6, 1), QTime(9, 0), Qt::UTC)).id;
        const QString undated = external("aa Undated", std::nullopt).id;
        const PreconstructionTenderSummary earlyTender =
            external("mm Early", QDateTime(QDate(2031, 1, 1), QTime(9, 0), Qt::UTC));
        const QString early = earlyTender.id;
        // Only the late tender gets a margin, so that a row with a margin and one without can be
        // compared for the same reader.
        async::waitForTask(repo.updateTender(late, {{"tender_margin", 7.5}}));
        // An action item of category "Site survey" on the planning project is what makes the
        // register show the early tender's first site visit as completed. The tender itself is not
        // touched.
        QCOMPARE(b.send("POST", "/rest/v1/project_action_items",
                        QJsonObject{{"id", "survey-" + early},
                                    {"project_id", earlyTender.planningProjectId.value_or(QString())},
                                    {"category", "Site survey"}},
                        admin, "")
                     .status,
                 201);

        QStringList ids;
        TenderRegisterRow earlyRow, lateRow;
        bool undatedSeen = false;
        for (const TenderRegisterRow &row : async::waitForTask(repo.listTenders(workspace))) {
            ids.append(row.id);
            // Covers tenders left by other slots as well. Dated, dated, undated passes, while
            // undated followed by dated fails at the second row.
            QVERIFY2(!undatedSeen || !row.returnAt, "a dated tender after an undated one");
            undatedSeen = undatedSeen || !row.returnAt;
            if (row.id == early) {
                earlyRow = row;
            }
            if (row.id == late) {
                lateRow = row;
            }
        }
        QVERIFY(ids.indexOf(early) < ids.indexOf(late));
        QVERIFY(ids.indexOf(late) < ids.indexOf(undated));
        QCOMPARE(earlyRow.initialSiteVisitStatus, std::optional<QString>(QStringLiteral("completed")));
        QCOMPARE(lateRow.margin, std::optional<double>(7.5));
        // marginVisible tells a margin that is not recorded from one that is withheld. For the
        // admin it is true on the late row with 7.5 and on the early row with none; for the
        // estimator it is false on each row.
        QVERIFY(lateRow.marginVisible);
        QVERIFY(earlyRow.marginVisible); // answered, though with no margin
        // Without margin access the rows come without margins and unmarked, so nothing sends one back.
        for (const TenderRegisterRow &row : async::waitForTask(asEstimator().listTenders(workspace))) {
            QVERIFY(!row.margin);
            QVERIFY(!row.marginVisible);
        }

        // The estimator lists the same summaries in the same order, without margins.
        const auto mine = async::waitForTask(asAdmin().listTenderSummaries(workspace));
        const auto theirs = async::waitForTask(asEstimator().listTenderSummaries(workspace));
        // The loop indexes both lists up to the size of the first, so equal sizes have to be
        // settled beforehand.
        QCOMPARE(mine.size(), theirs.size());
        for (qsizetype i = 0; i < mine.size(); ++i) {
            QCOMPARE(theirs.at(i).id, mine.at(i).id);
            QVERIFY(!theirs.at(i).tenderMargin);
            // The test for i == 0 comes first so that at(i - 1) is not called with -1. A result of
            // 0 is allowed, because tenders may tie in priority.
            QVERIFY(i == 0 || compareTenderPriority(mine.at(i - 1), mine.at(i)) <= 0);
        }
        const auto lateSummary = std::find_if(mine.cbegin(), mine.cend(), [&](const auto &s) { return s.id == late; });
        QCOMPARE(lateSummary->tenderMargin, std::optional<double>(7.5));
    }

    // The owners' names and the newest actions only add to a lead list: when their lookups fail the
    // leads still arrive, without either.
    void leadListOutlivesFailingExtras() {
        // This lead gets both an owner and a journal entry, so values missing from the first list
        // can only be due to the failed lookups. The second list, read over a working network,
        // confirms that the data was there.
        ManualLeadInput input;
        input.workspaceId = workspaceId;
        input.name = "Extras Yard";
        input.ownerMemberId = estimatorRow;
        const QString leadId = async::waitForTask(asEstimator().createManualLead(input)).id;
        async::waitForTask(
            asEstimator().addLeadActionJournalEntry(false, std::nullopt, leadId, "Walked the site", workspaceId));

        backend::BackendClientOptions options = liveClientOptions();
        // The two endings cover the members and the journal entries. Sign-in and the query for the
        // leads themselves are not in the list and go through as usual.
        options.makeNetwork = [] {
            return new FailingPathsNetwork({"/rest/v1/workspace_members", "/rest/v1/intelligence_pursuit_activities"});
        };
        backend::BackendClient client(TestBackend::url(), TestBackend::anonKey(), options);
        async::waitForTask(client.auth().signInWithPassword(estimatorEmail, testPassword));
        const auto summaries =
            async::waitForTask(PreconstructionRepository(client).listPotentialLeadSummaries(workspaceId));
        const auto lead = std::find_if(summaries.cbegin(), summaries.cend(),
                                       [&leadId](const PotentialLeadSummary &s) { return s.id == leadId; });
        // Must come before the iterator is dereferenced, and it is the main point too: the lead
        // has arrived despite the failures.
        QVERIFY(lead != summaries.cend());
        QCOMPARE(lead->name, QStringLiteral("Extras Yard"));
        QCOMPARE(lead->ownerName, std::nullopt);
        QCOMPARE(lead->latestActionSummary, std::nullopt);

        // The same list through a working network carries both.
        const auto whole = async::waitForTask(asEstimator().listPotentialLeadSummaries(workspaceId));
        const auto named = std::find_if(whole.cbegin(), whole.cend(),
                                        [&leadId](const PotentialLeadSummary &s) { return s.id == leadId; });
        QVERIFY(named != whole.cend());
        QCOMPARE(named->ownerName, std::optional<QString>("Estimator"));
        QCOMPARE(named->latestActionSummary, std::optional<QString>("Walked the site"));
    }

    void listsLongerThanOnePage() {
        QJsonArray leads;
        // Five rows more than a page holds, so one page cannot contain them and the repository has
        // to go on reading.
        for (int i = 0; i < PreconstructionRepository::pageSize + 5; ++i) {
            leads.append(QJsonObject{{"workspace_id", workspaceId},
                                     {"canonical_name", QStringLiteral("Bulk %1").arg(i)},
                                     {"origin", "imported"},
                                     {"stage", "discovered"}});
        }
        // The array is posted in one request, so a single status covers the insertion of the whole
        // batch.
        QCOMPARE(b.send("POST", "/rest/v1/intelligence_opportunities", leads, admin, "").status, 201);
        const QList<ManualLeadRow> rows = async::waitForTask(asEstimator().listManualLeads(workspaceId));
        QSet<QString> distinct;
        for (const ManualLeadRow &row : rows) {
            distinct.insert(row.id);
        }
        // At least, and not exactly, this many: other slots have left leads of their own in the
        // workspace.
        QVERIFY(rows.size() >= PreconstructionRepository::pageSize + 5);
        // A row returned by two pages would be counted twice in rows but once in the set, leaving
        // the set one smaller.
        QCOMPARE(distinct.size(), rows.size());
    }
};

} // namespace

// The class has Q_OBJECT but is defined in this source file and not in a header, so its moc output
// has to be included below, after the class is complete.
PELLORIN_TEST_MAIN(TestPreconstructionRepositoryLive)
#include "test_preconstruction_repository_live.moc"
