// A tender's pre-construction team saved against the test backend in one call: an estimator gives
// and takes plain access to the tender's planning project and the tender's team figures and journal
// entry follow; a change out of their reach anywhere in the list (a manager's row, the right to
// assign others, access once the project is a delivery project, a manager's row revoked, access for
// themselves) is refused with 42501 and nothing of the save is written. The planning project's plans
// are added and read back by the estimator, and by nobody outside pre-construction.

#include "backend_http.h"
#include "live_backend.h"

#include "async/wait_for.h"
#include "backend/errors.h"
#include "model/preconstruction/data/preconstruction_repository.h"

#include <QTest>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::testing;
using async::waitForTask;

namespace {
namespace tenderteamsavelive {

// "ok", or "code " and the backend's error code.
QString saveOutcome(QCoro::Task<> task) {
    // Blocks until the task ends, so that a save can be compared like a plain value. Just a
    // PostgrestError becomes text; another kind of exception leaves the function and fails the
    // test, so it cannot pass for a refusal.
    try {
        // QCoro::Task can be moved but not copied, so the parameter is handed on with std::move.
        waitForTask(std::move(task));
        return QStringLiteral("ok");
    } catch (const backend::PostgrestError &error) {
        return QStringLiteral("code ") + error.code();
    }
}

} // namespace tenderteamsavelive
} // namespace

using namespace tenderteamsavelive;

// One workspace with four people is shared by all the tests, but each test makes its own tender
// and planning project, so a save in one does not change the rows another compares. The fields are
// filled by initTestCase, and no test can work before it has run.
class TestTenderTeamSaveLive : public QObject {
    Q_OBJECT

    BackendHttp b;
    // The administrator's access token, sent with requests made in their name. In the fields
    // below, a name ending in Id is a user's id and one ending in Row is the id of that user's
    // workspace_members row; assignments need both, and they must not be swapped.
    QByteArray admin;
    QString adminId, adminRow, workspaceId, estimatorEmail, colleagueEmail;
    QString estimatorId, estimatorRow, colleagueId, colleagueRow, otherId, otherRow;

    // A tender of the workspace with its planning project: the tender's and the project's ids.
    std::pair<QString, QString> newTender(const QString &name) {
        const Reply made = b.send("POST", "/rest/v1/intelligence_tenders?select=id",
                                  QJsonObject{{"workspace_id", workspaceId}, {"tender_name", name}}, admin);
        // The body is logged here because callers see just a pair of empty strings. They check
        // projectId with QVERIFY before going on, which stops the test at this point and not at a
        // later, less clear failure.
        if (made.status != 201) {
            qWarning() << made.body;
            return {};
        }
        const QString tenderId = made.rows().first()["id"].toString();
        // The function returns the project's id as a bare JSON string, so a reply of another kind
        // reads as an empty id. Called as the administrator, it also leaves them as primary
        // manager of the project, which is the first row stored() lists.
        const Reply project = b.rpc("ensure_tender_planning_workspace", {{"p_tender_id", tenderId}}, admin);
        return {tenderId, project.json().toString()};
    }

    // A draft for plain access that an estimator may give. It has no id, so it adds a row, and
    // names no assigning member; the rows read back say "by Eve" all the same. Tests that need a
    // refusal start from this and widen one thing.
    members::AssignmentDraft draft(const QString &projectId, const QString &memberRow, const QString &userId,
                                   const QString &role) {
        members::AssignmentDraft d;
        d.projectId = projectId;
        d.workspaceId = workspaceId;
        d.memberId = memberRow;
        d.userId = userId;
        d.accessRole = AccessRole::qs;
        d.scope = ProjectAssignmentScope::assignedUser;
        // Follows the same rule as tenderRoleRights for this right, the one that stored() prints.
        d.canViewCommercial = role == QLatin1String("Quantity Surveyor");
        d.notes = QStringLiteral("Pre-construction role: ") + role;
        return d;
    }

    // The project's assignments ("<member> <scope> <notes> commercial=<0|1> by <member>[ revoked]")
    // and the tender's team figures and journal, read as the service.
    QStringList stored(const QString &tenderId, const QString &projectId) {
        // Revoked rows are listed too, and the rows are sorted by creation time, so two calls can
        // be compared as whole lists. Reading with the service key keeps the result independent of
        // what the user under test may see.
        QStringList lines;
        for (const auto values =
                 b.get("/rest/v1/project_assignments?select=member_id,assignment_scope,notes,can_view_commercial,"
                       "assigned_by_member_id,revoked_at&project_id=eq." +
                           projectId + "&order=created_at",
                       b.serviceKey)
                     .rows();
             const QJsonValue &value : values) {
            const QJsonObject row = value.toObject();
            // Missing notes read as an empty string, which leaves two spaces in the line: "Ada
            // primary_manager  commercial=1 by Ada".
            lines << name(row["member_id"].toString()) + " " + row["assignment_scope"].toString() + " " +
                         row["notes"].toString() +
                         " commercial=" + QString::number(row["can_view_commercial"].toBool()) + " by " +
                         name(row["assigned_by_member_id"].toString()) +
                         (row["revoked_at"].isNull() ? QString() : QStringLiteral(" revoked"));
        }
        const QJsonObject tender =
            b.get("/rest/v1/intelligence_tenders?select=team_allocated,team_member_count&id=eq." + tenderId,
                  b.serviceKey)
                .rows()
                .first()
                .toObject();
        // These values are a bool and a number, and QJsonValue::toString gives an empty string for
        // both. Going through QVariant prints them, as in "tender true 2".
        lines << "tender " + tender["team_allocated"].toVariant().toString() + " " +
                     tender["team_member_count"].toVariant().toString();
        // Filtered to the team's own event type, so other entries in the tender's journal do not
        // disturb the comparison.
        for (const auto values = b.get("/rest/v1/intelligence_tender_events?select=event_type,summary&tender_id=eq." +
                                           tenderId + "&event_type=eq.preconstruction_team_updated",
                                       b.serviceKey)
                                     .rows();
             const QJsonValue &value : values)
            lines << "event " + value.toObject()["summary"].toString();
        return lines;
    }
    // Row ids are not known when the expected lines are written, so they are turned into fixed
    // names. An id of none of the four is returned as it is, which makes an unexpected member
    // visible in a failed comparison.
    QString name(const QString &row) const {
        if (row == adminRow)
            return QStringLiteral("Ada");
        if (row == estimatorRow)
            return QStringLiteral("Eve");
        if (row == colleagueRow)
            return QStringLiteral("Cal");
        if (row == otherRow)
            return QStringLiteral("Ola");
        return row.isEmpty() ? QStringLiteral("nobody") : row;
    }
    // The live assignment id of the member on the project.
    QString assignmentOf(const QString &projectId, const QString &memberRow) {
        // Revoked rows are left out, so a member who was taken off and added again is found by the
        // current row. With no live row the result is an empty string.
        const Reply r = b.get("/rest/v1/project_assignments?select=id&revoked_at=is.null&project_id=eq." + projectId +
                                  "&member_id=eq." + memberRow,
                              b.serviceKey);
        return r.rows().isEmpty() ? QString() : r.rows().first()["id"].toString();
    }

private Q_SLOTS:
    // Qt Test runs this once before the other slots. The order matters: the token gives the
    // workspace, joining needs the workspace and the administrator's id, and the member rows exist
    // after joining.
    void initTestCase() {
        PELLORIN_NEED_TEST_BACKEND();
        std::tie(admin, adminId) =
            b.signUp(uniqueEmail("tts.admin"), {{"full_name", "Ada Admin"}, {"business_name", "Team Tender Build"}});
        QVERIFY(!admin.isEmpty());
        workspaceId = b.workspaceOf(admin);
        adminRow = b.memberRowOf(adminId);
        estimatorEmail = uniqueEmail("tts.estimator");
        // Eve, Cal and Ola all join with the same "user" role. The addresses of Eve and Cal are
        // kept because tests sign in as them later; nobody signs in as Ola.
        estimatorId = b.join(adminId, workspaceId, estimatorEmail, "Eve Estimator", "user").second;
        colleagueEmail = uniqueEmail("tts.colleague");
        colleagueId = b.join(adminId, workspaceId, colleagueEmail, "Cal Colleague", "user").second;
        otherId = b.join(adminId, workspaceId, uniqueEmail("tts.other"), "Ola Other", "user").second;
        QVERIFY(!estimatorId.isEmpty() && !colleagueId.isEmpty() && !otherId.isEmpty());
        estimatorRow = b.memberRowOf(estimatorId);
        colleagueRow = b.memberRowOf(colleagueId);
        otherRow = b.memberRowOf(otherId);
        // The job title is what sets Eve apart from Cal: with it her team saves are accepted, and
        // without one Cal's save is refused in aColleagueSavesNoTeam.
        QCOMPARE(b.send("PATCH", "/rest/v1/workspace_members?id=eq." + estimatorRow,
                        QJsonObject{{"job_title", "Senior Estimator"}}, admin)
                     .status,
                 200);
    }

    // The estimator adds Cal as quantity surveyor, then swaps Cal for Ola; the administrator's
    // manager row is never touched; the tender's figures and journal follow each save.
    void anEstimatorSavesTheTeam() {
        const auto [tenderId, projectId] = newTender("Quay team");
        QVERIFY(!projectId.isEmpty());
        // Signed in as Eve, so the backend judges each save by her rights and not by the
        // administrator's. The client is declared before the repository made from it and so
        // outlives it.
        auto client = liveClient(estimatorEmail);
        PreconstructionRepository repository(*client);
        // The count is 2 for one draft because the manager's row counts as well: Ada and Cal. The
        // summary passed here is the text that comes back as the journal entry.
        QCOMPARE(saveOutcome(repository.saveTenderTeam(
                     tenderId, {}, {draft(projectId, colleagueRow, colleagueId, "Quantity Surveyor")}, 2,
                     QStringLiteral("2 pre-construction team members allocated."))),
                 QStringLiteral("ok"));
        // The whole list is compared, so an extra row or a second journal entry would fail too.
        // Ada's row is first because it was made with the project.
        QCOMPARE(stored(tenderId, projectId),
                 (QStringList{"Ada primary_manager  commercial=1 by Ada",
                              "Cal assigned_user Pre-construction role: Quantity Surveyor commercial=1 by Eve",
                              "tender true 2", "event 2 pre-construction team members allocated."}));

        // Has to be read before the swap, since assignmentOf finds live rows and Cal's is revoked
        // by the next save.
        const QString cal = assignmentOf(projectId, colleagueRow);
        members::AssignmentDraft changed = draft(projectId, otherRow, otherId, "Operations");
        // Revoking and adding go in the same call. The count stays at 2, now Ada and Ola.
        QCOMPARE(saveOutcome(repository.saveTenderTeam(tenderId, {cal}, {changed}, 2,
                                                       QStringLiteral("2 pre-construction team members allocated."))),
                 QStringLiteral("ok"));
        const QStringList lines = stored(tenderId, projectId);
        // Revoking keeps the row with its role, right and assigning member, and just marks it, so
        // the earlier access can still be read. QStringList::contains compares whole lines, so the
        // ending " revoked" has to be there.
        QVERIFY2(
            lines.contains("Cal assigned_user Pre-construction role: Quantity Surveyor commercial=1 by Eve revoked"),
            qPrintable(lines.join('\n')));
        QVERIFY2(lines.contains("Ola assigned_user Pre-construction role: Operations commercial=0 by Eve"),
                 qPrintable(lines.join('\n')));
        QVERIFY(lines.contains("Ada primary_manager  commercial=1 by Ada"));

        // Written over by id: Ola's row becomes a quantity surveyor's.
        changed = draft(projectId, otherRow, otherId, "Quantity Surveyor");
        // With an id the draft replaces the row it names; without one, as in the save above, it
        // adds a row.
        changed.id = assignmentOf(projectId, otherRow);
        // Ada and Ola both still have live rows, yet 1 is sent and the tender then reads "tender
        // true 1": the figure stored is the one the caller passes, not a count made from the rows.
        QCOMPARE(saveOutcome(repository.saveTenderTeam(tenderId, {}, {changed}, 1,
                                                       QStringLiteral("1 pre-construction team member allocated."))),
                 QStringLiteral("ok"));
        QVERIFY(stored(tenderId, projectId)
                    .contains("Ola assigned_user Pre-construction role: Quantity Surveyor commercial=1 by Eve"));
        QVERIFY(stored(tenderId, projectId).contains("tender true 1"));
    }

    // Each save adds Cal first and then asks for what is out of reach: the whole save is refused
    // and nothing of it stays.
    void aRefusedChangeWritesNothing_data() {
        // The word in this column picks the branch of the test that sets up the refusal, so a new
        // row needs a branch of its own; otherwise it would run as an ordinary save that succeeds.
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("a primary manager's row") << "primary"
                                                 << "code 42501";
        QTest::newRow("the right to assign others") << "assign"
                                                    << "code 42501";
        QTest::newRow("a delivery project") << "delivery"
                                            << "code 42501";
        QTest::newRow("a manager's row revoked") << "revoke manager"
                                                 << "code 42501";
        QTest::newRow("access for themselves") << "self"
                                               << "code 42501";
        // Answered with 40001, PostgreSQL's code for a serialization failure, and not with 42501.
        // Eve had the right to make this change, but the row is no longer as she read it, so a
        // caller can tell a conflict from a missing right.
        QTest::newRow("access revoked since it was read") << "stale"
                                                          << "code 40001";
    }
    void aRefusedChangeWritesNothing() {
        QFETCH(QString, refusal);
        QFETCH(QString, outcome);
        const auto [tenderId, projectId] = newTender("Refused team");
        QVERIFY(!projectId.isEmpty());
        auto client = liveClient(estimatorEmail);
        PreconstructionRepository repository(*client);
        QStringList revoked;
        // This draft is acceptable on its own except in the delivery case. Its row missing
        // afterwards shows that the save was undone as a whole and not just cut short at the
        // refused item.
        QList<members::AssignmentDraft> saved{draft(projectId, colleagueRow, colleagueId, "ISV attendee")};
        if (refusal == "primary") {
            members::AssignmentDraft wider = draft(projectId, otherRow, otherId, "Project Manager");
            // Differs from an accepted draft just in its scope, so the refusal can be put down to
            // that.
            wider.scope = ProjectAssignmentScope::primaryManager;
            saved << wider;
        } else if (refusal == "assign") {
            members::AssignmentDraft wider = draft(projectId, otherRow, otherId, "Project Manager");
            wider.canAssignUsers = true;
            saved << wider;
        } else if (refusal == "delivery") {
            // Nothing is added to the list here: on a delivery project Cal's plain access is
            // itself out of Eve's reach. The change is made with the service key because it is
            // part of the setup and not under test.
            QCOMPARE(b.send("PATCH", "/rest/v1/projects?id=eq." + projectId,
                            QJsonObject{{"project_visibility", "delivery"}}, b.serviceKey)
                         .status,
                     200);
        } else if (refusal == "revoke manager") {
            // The row that ensure_tender_planning_workspace made for the administrator, with the
            // scope primary_manager.
            revoked << assignmentOf(projectId, adminRow);
        } else if (refusal == "self") {
            // The same plain access that Eve may give to Cal; what makes it refused is that the
            // member is Eve herself.
            saved << draft(projectId, estimatorRow, estimatorId, "Estimator");
        } else if (refusal == "stale") {
            // First gives Ola real access through an ordinary save, so that there is a valid
            // assignment id to read and hold.
            QCOMPARE(saveOutcome(
                         repository.saveTenderTeam(tenderId, {}, {draft(projectId, otherRow, otherId, "ISV attendee")},
                                                   1, QStringLiteral("1 pre-construction team member allocated."))),
                     QStringLiteral("ok"));
            const QString ola = assignmentOf(projectId, otherRow);
            // Plays the part of somebody else revoking Ola between Eve's reading and her saving.
            // The time is taken in UTC, so its ISO text ends in Z and cannot be read as local
            // time.
            QCOMPARE(b.send("PATCH", "/rest/v1/project_assignments?id=eq." + ola,
                            QJsonObject{{"revoked_at", QDateTime::currentDateTimeUtc().toString(Qt::ISODate)}},
                            b.serviceKey)
                         .status,
                     200);
            revoked << ola;
        }
        // Taken after the branch has done its setup, so Ola's added and revoked row and the
        // delivery setting are part of the starting state and do not count as changes.
        const QStringList before = stored(tenderId, projectId);
        // The count and summary differ from what is stored, so if the refused save still updated
        // the tender or its journal, the comparison below would show it.
        QCOMPARE(saveOutcome(repository.saveTenderTeam(tenderId, revoked, saved, 3,
                                                       QStringLiteral("3 pre-construction team members allocated."))),
                 outcome);
        QCOMPARE(stored(tenderId, projectId), before);
    }

    // The estimator adds a plan to the planning project and reads the project's plans; a colleague
    // outside pre-construction (and not on the team) reads none.
    void anEstimatorAddsAndReadsThePlans() {
        const auto [tenderId, projectId] = newTender("Plans team");
        QVERIFY(!projectId.isEmpty());
        // These tokens go on plain requests, without the repository, so what is tested is the
        // backend's own access rules for the two users.
        const QByteArray estimator = b.signIn(estimatorEmail, testPassword).first;
        const QByteArray colleague = b.signIn(colleagueEmail, testPassword).first;
        QVERIFY(!estimator.isEmpty() && !colleague.isEmpty());
        // Asking for the row back makes the insert depend on Eve being able to read it as well as
        // write it. She is not on this project's team; her access comes from pre-construction
        // work.
        const Reply added = b.send("POST", "/rest/v1/project_action_items",
                                   QJsonObject{{"id", "precon-ga-live-0"},
                                               {"project_id", projectId},
                                               {"workspace_id", workspaceId},
                                               {"reference", "GA-001"},
                                               {"title", "Ground floor"},
                                               {"tags", QJsonArray{"ga-drawing"}}},
                                   estimator, "return=representation");
        QVERIFY2(added.status == 201, added.body.constData());
        // Both users send the same query, so the different row counts come from their tokens
        // alone. Cal was put on the team of another tender's project, which must not open this
        // one.
        const QString plans = "/rest/v1/project_action_items?select=reference&project_id=eq." + projectId;
        QCOMPARE(b.get(plans, estimator).rows().size(), 1);
        QCOMPARE(b.get(plans, colleague).rows().size(), 0);
    }

    // A member who may not manage pre-construction saves no team at all.
    void aColleagueSavesNoTeam() {
        const auto [tenderId, projectId] = newTender("Colleague team");
        QVERIFY(!projectId.isEmpty());
        auto client = liveClient(colleagueEmail);
        PreconstructionRepository repository(*client);
        const QStringList before = stored(tenderId, projectId);
        // The same kind of draft that succeeds when Eve sends it, and it gives access to Ola and
        // not to Cal himself, so the refusal depends on who is asking and not on the content of
        // the save.
        QCOMPARE(
            saveOutcome(repository.saveTenderTeam(tenderId, {}, {draft(projectId, otherRow, otherId, "ISV attendee")},
                                                  1, QStringLiteral("1 pre-construction team member allocated."))),
            QStringLiteral("code 42501"));
        // Covers the tender's figures and journal as well as the rows, so a refused caller leaves
        // no trace in any of the three.
        QCOMPARE(stored(tenderId, projectId), before);
    }
};

PELLORIN_TEST_MAIN(TestTenderTeamSaveLive)
#include "test_tender_team_save_live.moc"
