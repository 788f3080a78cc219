// The log's writes against the test backend: a lead follow-up is one step (attributed by the
// database, refused when the journal moved on, never half-written, one winner when two managers race),
// a lead's health project is made once and only for members who may work on the lead, and a record
// that names another company than its project's is refused.

#include "action_log_fixtures.h"

#include "async/wait_for.h"
#include "backend/errors.h"
#include "backend_http.h"
#include "core/errors/app_error.h"
#include "features/action_log/data/action_log_writer.h"
#include "live_backend.h"

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::action_log;
using namespace pellorin::testing;
using async::waitForTask;

namespace {

// "ok", the AppError's message, or "code " and the backend's error code.
template<typename T>
QString writeOutcome(QCoro::Task<T> task) {
    // Only these two exception types become text; anything else thrown by the task leaves this
    // function and fails the test that called it. Callers can therefore compare a refusal made by
    // the writer (a message) and one made by the database (a code) in the same way as a success.
    try {
        waitForTask(std::move(task));
        return QStringLiteral("ok");
    } catch (const AppError &error) {
        return error.message();
    } catch (const backend::PostgrestError &error) {
        return QStringLiteral("code ") + error.code();
    }
}

// Leads, projects and read-backs go through the service key, while the writes under test go
// through a client made for one person's email. What a test sees stored therefore does not depend
// on the rights of the person whose write it is checking.
class TestActionLogWritesLive : public QObject {
    Q_OBJECT

    BackendHttp b;
    // initTestCase fills all of these, and the tests only read them. The admin and manager ids are
    // user ids, as in a journal entry's created_by; a lead's owner_member_id holds a membership
    // row's id instead, so tests convert with memberRowOf before using or comparing an owner.
    QString workspaceId, otherWorkspaceId, adminId, managerId, secondManagerId, projectId;
    QString adminEmail, managerEmail, secondManagerEmail, userEmail, outsiderEmail;
    QByteArray adminToken;

    // Gives an empty id when the insert is not answered with 201. It does not fail the test
    // itself; the checks on the lead that follow do.
    QString createLead(const QString &name) {
        const Reply r = b.send("POST", "/rest/v1/intelligence_opportunities",
                               QJsonObject{{"workspace_id", workspaceId}, {"canonical_name", name}}, b.serviceKey);
        return r.status == 201 ? r.rows().first()["id"].toString() : QString();
    }
    // Newest entry first, with the id settling equal creation times, so first() is one definite
    // entry. followUp relies on this to name the entry a write is based on.
    QJsonArray journalOf(const QString &leadId) {
        return b
            .get("/rest/v1/intelligence_pursuit_activities?select=id,activity_type,summary,created_by,due_at,"
                 "completed_at&opportunity_id=eq." +
                     leadId + "&order=created_at.desc,id.desc",
                 b.serviceKey)
            .rows();
    }
    // A lead that is not found gives an empty object. Its values are then undefined, which
    // isNull() does not accept, so a test that expects a null column also proves that the row is
    // there.
    QJsonObject leadRow(const QString &leadId) {
        return b
            .get("/rest/v1/intelligence_opportunities?select=next_action,owner_member_id,health_project_id&id=eq." +
                     leadId,
                 b.serviceKey)
            .rows()
            .first()
            .toObject();
    }
    // Builds the write a page would send after reading the lead now: it carries the id of the
    // newest journal entry at this moment, or none when the journal is empty. Calling it again
    // after a save gives a write that is up to date; keeping the old value gives a stale one.
    LeadFollowUpWrite followUp(const QString &leadId, const QJsonObject &edits) {
        LeadMeetingAction lead;
        lead.leadId = leadId;
        lead.workspaceId = workspaceId;
        const QJsonArray journal = journalOf(leadId);
        if (!journal.isEmpty()) {
            lead.journalEntryId = journal.first()["id"].toString();
        }
        return leadFollowUpWrite(lead, edits, QDateTime::currentDateTimeUtc());
    }

private Q_SLOTS:
    // The order matters: the admin's sign-up yields the token from which the workspace is found,
    // and every join needs both the admin's id and that workspace.
    void initTestCase() {
        PELLORIN_NEED_TEST_BACKEND();
        managerEmail = uniqueEmail("alw.manager");
        secondManagerEmail = uniqueEmail("alw.second");
        userEmail = uniqueEmail("alw.user");
        outsiderEmail = uniqueEmail("alw.outsider");
        adminEmail = uniqueEmail("alw.admin");
        std::tie(adminToken, adminId) =
            b.signUp(adminEmail, {{"full_name", "Ava Admin"}, {"business_name", "Write Build"}});
        workspaceId = b.workspaceOf(adminToken);
        managerId = b.join(adminId, workspaceId, managerEmail, "Max Manager", "manager").second;
        secondManagerId = b.join(adminId, workspaceId, secondManagerEmail, "Sue Second", "manager").second;
        // Only this member's email is needed later, so the id is dropped and the non-empty first
        // half of the pair is enough to show that the join worked.
        QVERIFY(!b.join(adminId, workspaceId, userEmail, "Ulla User", "user").first.isEmpty());
        // The outsider signs up with a business of their own, which provides the second workspace.
        // It supplies the foreign owner and the foreign company used below.
        const QByteArray outsiderToken =
            b.signUp(outsiderEmail, {{"full_name", "Otto Outsider"}, {"business_name", "Other Build"}}).first;
        otherWorkspaceId = b.workspaceOf(outsiderToken);
        QVERIFY(!managerId.isEmpty() && !secondManagerId.isEmpty() && !otherWorkspaceId.isEmpty());
        const Reply project =
            b.send("POST", "/rest/v1/projects",
                   QJsonObject{{"workspace_id", workspaceId}, {"project_name", "Write Yard"}}, b.serviceKey);
        QVERIFY2(project.status == 201, project.body.constData());
        projectId = project.rows().first()["id"].toString();
    }

    void followUpIsOneAttributedStep() {
        const QString leadId = createLead("Harbour Offices");
        auto client = liveClient(managerEmail);
        ClientActionLogWriter writer(*client);
        // Neither these edits nor the lead built in followUp says who is writing, so the
        // created_by found below can only come from the client that saves.
        QJsonObject edits{{"current_update", "Call booked"}, {"owner_member_id", b.memberRowOf(secondManagerId)}};
        const QString entryId = waitForTask(writer.saveLeadFollowUp(followUp(leadId, edits)));
        const QJsonArray journal = journalOf(leadId);
        QCOMPARE(journal.size(), 1);
        // The id handed back by the save must be that of the stored entry.
        QCOMPARE(journal.first()["id"].toString(), entryId);
        QCOMPARE(journal.first()["created_by"].toString(), managerId);
        QCOMPARE(journal.first()["activity_type"].toString(), QStringLiteral("status_update"));
        QCOMPARE(leadRow(leadId)["next_action"].toString(), QStringLiteral("Call booked"));
        QCOMPARE(leadRow(leadId)["owner_member_id"].toString(), b.memberRowOf(secondManagerId));

        // Removing the follow-up: an empty entry without a due date, and an empty next action.
        const QJsonObject removed{{"removed", true}, {"current_update", ""}, {"due_date", QJsonValue()}};
        // followUp reads the journal again here, so this write is based on the entry just saved.
        // Reusing the first write would be refused as out of date.
        waitForTask(writer.saveLeadFollowUp(followUp(leadId, removed)));
        const QJsonObject newest = journalOf(leadId).first().toObject();
        QCOMPARE(newest["activity_type"].toString(), QStringLiteral("action_removed"));
        // A null summary would pass as well as an empty one, since Qt treats a null and an empty
        // string as equal; the same goes for the next action below.
        QCOMPARE(newest["summary"].toString(), QString());
        QVERIFY(newest["due_at"].isNull());
        QCOMPARE(leadRow(leadId)["next_action"].toString(), QString());
        // The owner stays when the edit does not name one.
        QCOMPARE(leadRow(leadId)["owner_member_id"].toString(), b.memberRowOf(secondManagerId));
    }

    void staleOrFailingFollowUpWritesNothing() {
        const QString leadId = createLead("Quay Stores");
        auto client = liveClient(managerEmail);
        ClientActionLogWriter writer(*client);
        // Based on the empty journal and sent twice. The first save finds the journal still empty
        // and goes through; the second finds an entry that this write does not know of.
        const LeadFollowUpWrite readBefore = followUp(leadId, {{"current_update", "First"}});
        waitForTask(writer.saveLeadFollowUp(readBefore));
        // The page still holds the journal as it was before that entry.
        QCOMPARE(writeOutcome(writer.saveLeadFollowUp(readBefore)), log_writer::leadChanged);
        QCOMPARE(journalOf(leadId).size(), 1);
        // The lead update fails after the entry would have gone in: an owner from another company.
        const Reply foreign =
            b.get("/rest/v1/workspace_members?select=id&workspace_id=eq." + otherWorkspaceId, b.serviceKey);
        // Built after the first save, so its journal entry is current and it passes the check for
        // a moved journal. That leaves the foreign owner as the reason for the refusal.
        const LeadFollowUpWrite badOwner = followUp(
            leadId, {{"current_update", "Second"}, {"owner_member_id", foreign.rows().first()["id"].toString()}});
        // 23514 is PostgreSQL's code for a violated check.
        QCOMPARE(writeOutcome(writer.saveLeadFollowUp(badOwner)), QStringLiteral("code 23514"));
        // Still one entry, and the next action is still "First": neither half of the failed step
        // stayed behind.
        QCOMPARE(journalOf(leadId).size(), 1);
        QCOMPARE(leadRow(leadId)["next_action"].toString(), QStringLiteral("First"));
    }

    void twoManagersRacingOneWins() {
        const QString leadId = createLead("Mill Lane");
        auto first = liveClient(managerEmail);
        auto second = liveClient(secondManagerEmail);
        ClientActionLogWriter firstWriter(*first);
        ClientActionLogWriter secondWriter(*second);
        // Both read the empty journal, then both send at once. Both reads come first: reading the
        // journal turns the event loop, which could carry the first save through before the second read.
        const LeadFollowUpWrite fromMax = followUp(leadId, {{"current_update", "From Max"}});
        const LeadFollowUpWrite fromSue = followUp(leadId, {{"current_update", "From Sue"}});
        // QCoro tasks start running when called, so both saves are under way before either is
        // waited for. Waiting for the first before calling the second would put them in sequence
        // and there would be no race.
        auto a = firstWriter.saveLeadFollowUp(fromMax);
        auto c = secondWriter.saveLeadFollowUp(fromSue);
        const QStringList outcomes{writeOutcome(std::move(a)), writeOutcome(std::move(c))};
        // Which manager wins is not fixed, so the outcomes are counted rather than compared by
        // position.
        QCOMPARE(outcomes.count("ok"), 1);
        QCOMPARE(outcomes.count(log_writer::leadChanged), 1);
        const QJsonArray journal = journalOf(leadId);
        QCOMPARE(journal.size(), 1);
        // The lead must show the text of the entry that was kept, whoever wrote it. A mixture,
        // such as Max's entry with Sue's next action, fails here.
        QCOMPARE(leadRow(leadId)["next_action"].toString(), journal.first()["summary"].toString());
    }

    void followUpRefusedWithoutTheRight_data() {
        // Qt Test calls this after initTestCase, so the generated emails are already set.
        QTest::addColumn<QString>("email");
        QTest::newRow("user-role member") << userEmail;
        QTest::newRow("member of another company") << outsiderEmail;
    }
    void followUpRefusedWithoutTheRight() {
        QFETCH(QString, email);
        const QString leadId = createLead("Refused Lead");
        auto client = liveClient(email);
        ClientActionLogWriter writer(*client);
        // The journal is read with the service key while the write is built, so the person under
        // test is refused at the save and not earlier. 42501 is PostgreSQL's code for insufficient
        // privilege.
        QCOMPARE(writeOutcome(writer.saveLeadFollowUp(followUp(leadId, {{"current_update", "Sneaky"}}))),
                 QStringLiteral("code 42501"));
        QVERIFY(journalOf(leadId).isEmpty());
        QVERIFY(leadRow(leadId)["next_action"].isNull());
    }

    void healthProjectIsMadeOnce() {
        const QString leadId = createLead("Station Yard");
        auto first = liveClient(managerEmail);
        auto second = liveClient(secondManagerEmail);
        ClientActionLogWriter firstWriter(*first);
        ClientActionLogWriter secondWriter(*second);
        // Both calls are started before either is waited for, so two managers ask for the same
        // lead's project at the same time. Unlike the racing follow-ups, neither is refused: both
        // must get the same id.
        auto a = firstWriter.ensureLeadHealthWorkspace(leadId);
        auto c = secondWriter.ensureLeadHealthWorkspace(leadId);
        const QString one = waitForTask(std::move(a));
        const QString other = waitForTask(std::move(c));
        QVERIFY(!one.isEmpty());
        QCOMPARE(other, one);
        // A later call, when the project already exists, must also return it instead of making
        // another.
        QCOMPARE(waitForTask(firstWriter.ensureLeadHealthWorkspace(leadId)), one);
        QCOMPARE(leadRow(leadId)["health_project_id"].toString(), one);
        // Only this company's projects: other tests share the backend and may name a project alike.
        const QJsonArray projects = b.get("/rest/v1/projects?select=id,project_visibility"
                                          "&project_name=eq.Station%20Yard&workspace_id=eq." +
                                              workspaceId,
                                          b.serviceKey)
                                        .rows();
        // Equal ids alone would not show a spare project left by the losing call; counting the
        // rows does.
        QCOMPARE(projects.size(), 1);
        QCOMPARE(projects.first()["id"].toString(), one);
        QCOMPARE(projects.first()["project_visibility"].toString(), QStringLiteral("tender_workspace"));
    }

    void healthProjectRefusedWithoutTheRight_data() {
        QTest::addColumn<QString>("email");
        QTest::newRow("user-role member") << userEmail;
        QTest::newRow("member of another company") << outsiderEmail;
    }
    void healthProjectRefusedWithoutTheRight() {
        QFETCH(QString, email);
        const QString leadId = createLead("Guarded Lead");
        auto client = liveClient(email);
        ClientActionLogWriter writer(*client);
        QCOMPARE(writeOutcome(writer.ensureLeadHealthWorkspace(leadId)), QStringLiteral("code 42501"));
        QVERIFY(leadRow(leadId)["health_project_id"].isNull());
    }

    void recordMustNameItsProjectsCompany() {
        auto client = liveClient(adminEmail);
        ClientActionLogWriter writer(*client);
        // Both rows name the same project and differ only in id and workspace, so the company is
        // what decides between refusal and success.
        auto rowFor = [&](const QString &id, const QString &workspace) {
            QJsonObject row{{"id", id}, {"project_id", projectId}, {"title", "Check edge protection"}};
            row.insert("workspace_id", workspace);
            return row;
        };
        const QString foreignId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        QCOMPARE(writeOutcome(writer.insertRecord(rowFor(foreignId, otherWorkspaceId))), QStringLiteral("code 42501"));
        const QString ownId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        QCOMPARE(writeOutcome(writer.insertRecord(rowFor(ownId, workspaceId))), QStringLiteral("ok"));
        // Asks for both ids with the service key, so a refused row that had been stored all the
        // same would show up as a second result.
        const QJsonArray stored =
            b.get("/rest/v1/project_action_items?select=id&id=in.(" + foreignId + "," + ownId + ")", b.serviceKey)
                .rows();
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first()["id"].toString(), ownId);
    }

    // Two reviewers saving one record: the second still holds the update time the first replaced.
    void recordWritesAreGuardedByTheirUpdateTime() {
        auto client = liveClient(adminEmail);
        ClientActionLogWriter writer(*client);
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        // This row names no workspace, and the insert accepts it.
        QCOMPARE(writeOutcome(writer.insertRecord(
                     QJsonObject{{"id", id}, {"project_id", projectId}, {"title", "Confirm crane lift plan"}})),
                 QStringLiteral("ok"));
        // Each call fetches the record anew, so its result carries the current update time, while
        // the copy kept in read goes stale with the first update.
        const auto readRecord = [&] {
            return ProjectActionItem::fromJson(
                b.get("/rest/v1/project_action_items?select=*&id=eq." + id, b.serviceKey).rows().first().toObject());
        };
        const ProjectActionItem read = readRecord();
        QCOMPARE(writeOutcome(writer.updateRecord(read, {{"owner_name", "First"}})), QStringLiteral("ok"));
        // The stale copy is refused for an update and for a delete, each with its own message.
        QCOMPARE(writeOutcome(writer.updateRecord(read, {{"owner_name", "Second"}})), log_writer::actionGone);
        QCOMPARE(writeOutcome(writer.deleteRecord(read)), log_writer::recordGone);
        // The owner from the first save is still there, so the second one overwrote nothing.
        QCOMPARE(readRecord().ownerName, std::optional<QString>("First"));
        // The same delete succeeds once it is based on a fresh read, which shows that only the
        // stale copy stood in its way.
        QCOMPARE(writeOutcome(writer.deleteRecord(readRecord())), QStringLiteral("ok"));
        QVERIFY(b.get("/rest/v1/project_action_items?select=id&id=eq." + id, b.serviceKey).rows().isEmpty());
    }
};

} // namespace

PELLORIN_TEST_GUILESS_MAIN(TestActionLogWritesLive)
#include "test_action_log_writes_live.moc"
