// Who may give colleagues access to a tender's planning project: a member who may manage
// pre-construction writes plain assigned-user rows there while it is a tender workspace, and
// nothing wider; checked against a running test backend through its HTTP interface.

#include "backend_http.h"

#include "test_registry.h"

using namespace pellorin::testing;

// Signs up an admin, joins two members to the admin's workspace and creates two projects, then
// sends assignment writes with one member's token and checks which ones the backend accepts.
// initTestCase fills the tokens and ids that the later slots share, so none of them can run
// without it. The refusal cases start from the same row that the first slot gets accepted and
// change one thing at a time, so that a refusal points at that change. Where stored state matters,
// it is read back with the admin's token.
class TestTenderTeamPolicies : public QObject {
    Q_OBJECT

    BackendHttp b;
    QByteArray admin, estimator, colleague;
    QString adminId, estimatorId, colleagueId;
    // These are ids of workspace_members rows, not user ids. An assignment carries both, and the
    // two must belong to the same person.
    QString workspaceId, estimatorRowId, colleagueRowId, adminRowId;
    QString planningProjectId, deliveryProjectId, managerAssignmentId;

    // Posts as the admin, which makes the admin the creator whose assignment row initTestCase
    // looks up. A status other than 201 gives an empty string, so callers test for that before
    // using the id.
    QString newProject(const QString &name) {
        const Reply p =
            b.send("POST", "/rest/v1/projects?select=id",
                   QJsonObject{{"workspace_id", workspaceId}, {"project_name", name}, {"status", "Planned"}}, admin,
                   "return=representation");
        return p.status == 201 ? p.rows().first()["id"].toString() : QString();
    }

    // The narrowest row these tests use: plain scope and view only. Posted by the estimator for
    // the colleague on the planning project it is accepted with 201, so it serves as the baseline
    // for the refusals.
    QJsonObject assignment(const QString &projectId, const QString &memberRow, const QString &userId) {
        return QJsonObject{{"project_id", projectId},
                           {"workspace_id", workspaceId},
                           {"member_id", memberRow},
                           {"user_id", userId},
                           {"assignment_scope", "assigned_user"},
                           {"can_view", true},
                           {"notes", "Pre-construction role: ISV attendee"}};
    }

private Q_SLOTS:
    // Qt Test runs this once before the other slots and skips them if a check in here fails, so
    // they can rely on the ids being filled.
    void initTestCase() {
        PELLORIN_NEED_TEST_BACKEND();
        std::tie(admin, adminId) =
            b.signUp(uniqueEmail("admin"), {{"full_name", "Ann Admin"}, {"business_name", "Acme"}});
        QVERIFY(!admin.isEmpty());
        // Read before anyone else joins; first() needs a row, so signing up must already have
        // given the admin a membership.
        workspaceId =
            b.get("/rest/v1/workspace_members?select=workspace_id", admin).rows().first()["workspace_id"].toString();
        std::tie(estimator, estimatorId) =
            b.join(adminId, workspaceId, uniqueEmail("estimator"), "Eve Estimator", "user");
        std::tie(colleague, colleagueId) =
            b.join(adminId, workspaceId, uniqueEmail("colleague"), "Cal Colleague", "user");
        QVERIFY(!estimator.isEmpty() && !colleague.isEmpty());
        estimatorRowId = b.memberRowOf(estimatorId);
        colleagueRowId = b.memberRowOf(colleagueId);
        adminRowId = b.memberRowOf(adminId);
        // Both members join with the same "user" argument, so this job title is the only
        // difference set up between them. The later slots depend on it: the estimator may
        // allocate, the colleague may not. Counting one returned row proves that the update
        // reached the member.
        QCOMPARE(b.send("PATCH", "/rest/v1/workspace_members?id=eq." + estimatorRowId,
                        QJsonObject{{"job_title", "Senior Estimator"}}, admin)
                     .rows()
                     .size(),
                 1);

        planningProjectId = newProject("Tender workspace");
        deliveryProjectId = newProject("Delivery project");
        QVERIFY(!planningProjectId.isEmpty() && !deliveryProjectId.isEmpty());
        // Only the planning project gets this visibility. The delivery project keeps what it was
        // created with and so serves as the contrast in nothingWider.
        QCOMPARE(b.send("PATCH", "/rest/v1/projects?id=eq." + planningProjectId,
                        QJsonObject{{"project_visibility", "tender_workspace"}}, b.serviceKey)
                     .rows()
                     .size(),
                 1);
        // The creator's own row: a primary manager's.
        const Reply own =
            b.get("/rest/v1/project_assignments?select=id,assignment_scope&project_id=eq." + planningProjectId, admin);
        // newProject sends no assignment, so this single row came from creating the project
        // itself. Its id is kept as the target for managerRowsStayOutOfReach.
        QCOMPARE(own.rows().size(), 1);
        QCOMPARE(own.rows().first()["assignment_scope"].toString(), QStringLiteral("primary_manager"));
        managerAssignmentId = own.rows().first()["id"].toString();
    }

    // The estimator allocates a colleague, changes the role's rights and takes the access back.
    void anEstimatorManagesTheTenderTeam() {
        const Reply added =
            b.send("POST", "/rest/v1/project_assignments", assignment(planningProjectId, colleagueRowId, colleagueId),
                   estimator, "return=representation");
        QVERIFY2(added.status == 201, added.body.constData());
        const QString id = added.rows().first()["id"].toString();
        // An update that matches no permitted row can come back without an error and with an empty
        // list, so the row count is checked rather than the status.
        QCOMPARE(
            b.send("PATCH", "/rest/v1/project_assignments?id=eq." + id,
                   QJsonObject{{"can_update_programme", true}, {"notes", "Pre-construction role: Project Manager"}},
                   estimator)
                .rows()
                .size(),
            1);
        // Taking access back sets a timestamp instead of deleting, so the row still exists under
        // the same id for the widening attempt below.
        QCOMPARE(b.send("PATCH", "/rest/v1/project_assignments?id=eq." + id,
                        QJsonObject{{"revoked_at", QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)}},
                        estimator)
                     .rows()
                     .size(),
                 1);
        // Nor can the row be widened into a manager's afterwards.
        const Reply widened = b.send("PATCH", "/rest/v1/project_assignments?id=eq." + id,
                                     QJsonObject{{"assignment_scope", "shared_manager"}}, estimator);
        QVERIFY2(widened.status >= 400, widened.body.constData());
        const Reply kept = b.get("/rest/v1/project_assignments?select=assignment_scope&id=eq." + id, admin);
        QCOMPARE(kept.rows().first()["assignment_scope"].toString(), QStringLiteral("assigned_user"));
    }

    // What the same estimator may not write.
    void nothingWider_data() {
        QTest::addColumn<QString>("project");  // "planning" or "delivery"
        QTest::addColumn<QString>("assignee"); // "colleague" or "self"
        QTest::addColumn<QString>("field");
        // A QJsonValue column lets one table carry both strings and booleans.
        QTest::addColumn<QJsonValue>("value");
        QTest::newRow("a primary manager's row") << "planning"
                                                 << "colleague"
                                                 << "assignment_scope" << QJsonValue("primary_manager");
        QTest::newRow("the right to assign others") << "planning"
                                                    << "colleague"
                                                    << "can_assign_users" << QJsonValue(true);
        QTest::newRow("client links") << "planning"
                                      << "colleague"
                                      << "can_send_client_links" << QJsonValue(true);
        // An empty field name leaves the baseline row untouched, so the project is the only thing
        // that differs from the accepted write.
        QTest::newRow("a delivery project") << "delivery"
                                            << "colleague"
                                            << "" << QJsonValue();
        // Here the assignee is the only difference: the estimator's own member row and user id on
        // the planning project.
        QTest::newRow("granting themselves") << "planning"
                                             << "self"
                                             << "" << QJsonValue();
    }
    void nothingWider() {
        QFETCH(QString, project);
        QFETCH(QString, assignee);
        QFETCH(QString, field);
        QFETCH(QJsonValue, value);
        QJsonObject row = assignee == QLatin1String("self")
                              ? assignment(planningProjectId, estimatorRowId, estimatorId)
                              : assignment(project == QLatin1String("planning") ? planningProjectId : deliveryProjectId,
                                           colleagueRowId, colleagueId);
        // insert replaces an existing key and adds a missing one: assignment_scope turns from
        // "assigned_user" into "primary_manager", while can_assign_users joins the row as a new
        // key.
        if (!field.isEmpty())
            row.insert(field, value);
        const Reply r = b.send("POST", "/rest/v1/project_assignments", row, estimator);
        QVERIFY2(r.status >= 400, r.body.constData());
    }

    // A manager-scope row is out of reach: neither revoked nor demoted.
    void managerRowsStayOutOfReach_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QJsonValue>("value");
        QTest::newRow("revoked") << "revoked_at" << QJsonValue(QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
        QTest::newRow("demoted") << "assignment_scope" << QJsonValue("assigned_user");
    }
    void managerRowsStayOutOfReach() {
        QFETCH(QString, field);
        QFETCH(QJsonValue, value);
        const Reply r = b.send("PATCH", "/rest/v1/project_assignments?id=eq." + managerAssignmentId,
                               QJsonObject{{field, value}}, estimator);
        // A refusal may take either form: an error status, or a success that touched no rows. The
        // read below settles that the row is unchanged.
        QVERIFY(r.status >= 400 || r.rows().isEmpty());
        const Reply kept = b.get(
            "/rest/v1/project_assignments?select=assignment_scope,revoked_at&id=eq." + managerAssignmentId, admin);
        QCOMPARE(kept.rows().first()["assignment_scope"].toString(), QStringLiteral("primary_manager"));
        QVERIFY(kept.rows().first()["revoked_at"].isNull());
    }

    // A colleague who may not manage pre-construction allocates nobody.
    void aColleagueAllocatesNobody() {
        // The assignee is the estimator, not the sender, so the refusal cannot be put down to
        // someone granting access to themselves.
        const Reply r = b.send("POST", "/rest/v1/project_assignments",
                               assignment(planningProjectId, estimatorRowId, estimatorId), colleague);
        QVERIFY2(r.status >= 400, r.body.constData());
    }
};

PELLORIN_TEST_MAIN(TestTenderTeamPolicies)
#include "test_tender_team_policies.moc"
