// What the repository reads of a tender's planning project (the existence checks and its dates) and
// of the tender a delivery project came from, against the test backend, as the administrator, an
// estimator (reads tenders, not baselines or margins) and a colleague outside both audiences.

#include "async/wait_for.h"
#include "backend_http.h"
#include "model/preconstruction/data/preconstruction_repository.h"
#include "live_backend.h"

#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QUuid>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::testing;

namespace {

// Refuses every request, so any request made fails.
class RefusingNetwork : public QNetworkAccessManager {
protected:
    // Keeps scheme, host and path but swaps the port to 1, then lets the base class build the
    // reply. The caller still gets a real QNetworkReply that finishes through the normal error
    // path, which a null return would not give.
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request, QIODevice *data) override {
        QNetworkRequest refused = request;
        QUrl url = request.url();
        url.setPort(1);
        refused.setUrl(url);
        return QNetworkAccessManager::createRequest(op, refused, data);
    }
};

// Qt Test runs initTestCase once before the other slots and skips them if it fails, so they can
// rely on the accounts and clients it fills in. The tests share those accounts and the workspace,
// but any test that needs a tender creates its own, so rows written by one do not change what
// another reads.
class TestPreconstructionPlanningLive : public QObject {
    Q_OBJECT

    BackendHttp b;
    // The admin's access token, passed to raw requests that must run under the admin's own rights;
    // b.serviceKey is used instead where the setup writes as the service.
    QByteArray admin;
    QString adminId, adminEmail, estimatorEmail, outsiderEmail, workspaceId;
    std::unique_ptr<backend::BackendClient> adminClient, estimatorClient, outsiderClient;

    // Dereferences adminClient, so it must not be called before initTestCase has assigned it.
    PreconstructionRepository asAdmin() { return PreconstructionRepository(*adminClient); }

    // Creates a real tender on the backend through the repository. The fixed value of 2400000 is
    // what retainedRecordByReader later expects to read back, so change both together.
    PreconstructionTenderSummary newTender(const QString &name) {
        ExternalTenderInput input;
        input.workspaceId = workspaceId;
        input.name = name;
        input.status = "submitted";
        input.value = 2400000;
        return async::waitForTask(asAdmin().createExternalTender(input));
    }
    // Joins a new user to the admin's workspace, then patches that user's membership row with the
    // given fields, here the job title that sets the readers apart. Needs adminId and workspaceId
    // to be set. Returns the email for signing in, or an empty string if the join failed.
    QString colleague(const QString &key, const QString &name, const QJsonObject &membership) {
        const QString email = uniqueEmail("pp." + key);
        const auto joined = b.join(adminId, workspaceId, email, name, "user");
        // QVERIFY cannot be used here because it expands to a bare return, which does not compile
        // in a function returning QString. The empty result carries the failure to the QVERIFY in
        // initTestCase.
        if (joined.first.isEmpty()) {
            return {};
        }
        b.send("PATCH", "/rest/v1/workspace_members?id=eq." + b.memberRowOf(joined.second), membership, b.serviceKey);
        return email;
    }

private Q_SLOTS:
    void initTestCase() {
        PELLORIN_NEED_TEST_BACKEND();
        adminEmail = uniqueEmail("pp.admin");
        std::tie(admin, adminId) = b.signUp(adminEmail, {{"full_name", "Ava Admin"}, {"business_name", "Plan Build"}});
        // Must come before the colleague calls, which join their users to this workspace.
        workspaceId = b.workspaceOf(admin);
        estimatorEmail = colleague("estimator", "Eli Estimator", {{"job_title", "Estimator"}});
        outsiderEmail = colleague("site", "Sid Site", {{"job_title", "Site Manager"}});
        QVERIFY(!estimatorEmail.isEmpty() && !outsiderEmail.isEmpty());
        adminClient = liveClient(adminEmail);
        estimatorClient = liveClient(estimatorEmail);
        outsiderClient = liveClient(outsiderEmail);
    }

    // Only a "Site survey" record counts as the initial visit; a programme exists once its state does.
    void existenceChecks() {
        const QString planningId = newTender("Checks").planningProjectId.value_or(QString());
        PreconstructionRepository repo = asAdmin();
        // Both checks start false on a fresh tender, so a later true can only come from the row
        // inserted in between.
        QVERIFY(!async::waitForTask(repo.hasInitialSiteVisit(planningId)));
        QVERIFY(!async::waitForTask(repo.hasProgramme(planningId)));
        // An action item on the same project but of another category: a check that merely looked
        // for any item would turn true here.
        QCOMPARE(b.send("POST", "/rest/v1/project_action_items",
                        QJsonObject{{"id", "snag-" + planningId}, {"project_id", planningId}, {"category", "Snag"}},
                        admin, "")
                     .status,
                 201);
        QVERIFY(!async::waitForTask(repo.hasInitialSiteVisit(planningId)));
        QCOMPARE(
            b.send("POST", "/rest/v1/project_action_items",
                   QJsonObject{{"id", "visit-" + planningId}, {"project_id", planningId}, {"category", "Site survey"}},
                   admin, "")
                .status,
            201);
        QVERIFY(async::waitForTask(repo.hasInitialSiteVisit(planningId)));
        QCOMPARE(b.send("POST", "/rest/v1/programme_states",
                        QJsonObject{{"project_id", planningId}, {"state_json", QJsonObject{{"version", 1}}}}, admin, "")
                     .status,
                 201);
        QVERIFY(async::waitForTask(repo.hasProgramme(planningId)));

        QVERIFY(!async::waitForTask(repo.hasLabourModel(planningId)));
        // Who saved is recorded by the database, whatever the client claims.
        QCOMPARE(b.send("POST", "/rest/v1/rpc/save_project_labour_model",
                        QJsonObject{{"p_project_id", planningId},
                                    {"p_model_json",
                                     QJsonObject{{"roles", QJsonArray()},
                                                 {"updated_by", QUuid::createUuid().toString(QUuid::WithoutBraces)}}}},
                        admin, "")
                     .status,
                 200);
        QVERIFY(async::waitForTask(repo.hasLabourModel(planningId)));
        // Taking the first row needs a non-empty result; the hasLabourModel check just above has
        // already shown that the admin can see one.
        QCOMPARE(b.get("/rest/v1/project_labour_models?select=updated_by&project_id=eq." + planningId, admin)
                     .rows()
                     .first()["updated_by"]
                     .toString(),
                 adminId);
        // A colleague who cannot see the planning project neither finds nor writes its labour model.
        PreconstructionRepository outsider(*outsiderClient);
        // By now the visit, the programme and the labour model all exist, so a false answer here
        // comes from the reader's access and not from missing rows.
        QVERIFY(!async::waitForTask(outsider.hasLabourModel(planningId)));
        QVERIFY(!async::waitForTask(outsider.hasProgramme(planningId)));
        QVERIFY(!async::waitForTask(outsider.hasInitialSiteVisit(planningId)));
        // The raw request needs a token of its own, so the outsider signs in again. Reads hide the
        // rows and answer false, while the write is refused openly with 403.
        const QByteArray outsiderToken = b.signIn(outsiderEmail, testPassword).first;
        QCOMPARE(b.send("POST", "/rest/v1/rpc/save_project_labour_model",
                        QJsonObject{{"p_project_id", planningId}, {"p_model_json", QJsonObject()}}, outsiderToken, "")
                     .status,
                 403);
    }

    void planningDates_data() {
        QTest::addColumn<QJsonValue>("start");
        QTest::addColumn<QJsonValue>("proposed");
        QTest::addColumn<QJsonValue>("forecast");
        QTest::addColumn<QDate>("startDate");
        QTest::addColumn<QDate>("handover");
        // An explicit JSON null, so the patch clears the column instead of leaving it out.
        const QJsonValue none = QJsonValue::Null;
        // Both handover dates are set and differ: 3 September is proposed, 1 October is forecast,
        // and 1 October must come back.
        QTest::newRow("forecast wins") << QJsonValue("2027-01-04") << QJsonValue("2027-09-03")
                                       << QJsonValue("2027-10-01") << QDate(2027, 1, 4) << QDate(2027, 10, 1);
        QTest::newRow("proposed without a forecast")
            << none << QJsonValue("2027-09-03") << none << QDate() << QDate(2027, 9, 3);
        QTest::newRow("nothing") << none << none << none << QDate() << QDate();
    }
    void planningDates() {
        QFETCH(QJsonValue, start);
        QFETCH(QJsonValue, proposed);
        QFETCH(QJsonValue, forecast);
        const QString planningId = newTender("Dates").planningProjectId.value_or(QString());
        // All three dates are written for every row, nulls included, so the result does not depend
        // on what tender creation put there.
        QCOMPARE(b.send("PATCH", "/rest/v1/projects?id=eq." + planningId,
                        QJsonObject{{"project_start_date", start},
                                    {"proposed_handover_date", proposed},
                                    {"forecast_handover_date", forecast}},
                        b.serviceKey, "")
                     .status,
                 204);
        const PlanningProjectDates dates = async::waitForTask(asAdmin().planningProjectDates(planningId));
        // An absent date is mapped to an invalid QDate, which equals the QDate() in the data rows.
        // In the "nothing" row both sides are invalid and the comparison passes.
        QTEST(dates.start ? dates.start->date() : QDate(), "startDate");
        QTEST(dates.handover ? dates.handover->date() : QDate(), "handover");
        if (dates.start) {
            // The start must be in local time to keep its calendar day. Midnight UTC on 4 January,
            // converted for display in a zone behind UTC, would fall on 3 January.
            QCOMPARE(dates.start->timeSpec(), Qt::LocalTime);
        }
    }

    void datesOfAMissingProject() {
        // A well-formed id that matches no project gives two empty dates, not an error.
        const PlanningProjectDates dates =
            async::waitForTask(asAdmin().planningProjectDates(QUuid::createUuid().toString(QUuid::WithoutBraces)));
        QCOMPARE(dates.start, std::nullopt);
        QCOMPARE(dates.handover, std::nullopt);
    }

    // The won project finds its tender with the captured baseline; the estimator reads the tender but
    // neither baseline nor margin; a colleague outside both audiences reads nothing.
    void retainedRecordByReader() {
        const PreconstructionTenderSummary tender = newTender("Riverside Depot");
        const QString tenderId = tender.id;
        const QString planningId = tender.planningProjectId.value_or(QString());
        QCOMPARE(b.send("PATCH", "/rest/v1/intelligence_tenders?id=eq." + tenderId,
                        QJsonObject{{"tender_margin", 12.5}, {"lead_estimator_name", "Eli"}}, admin, "")
                     .status,
                 204);
        // Added before the promotion so that the captured baseline has one task to hold.
        QCOMPARE(b.send("POST", "/rest/v1/programme_tasks",
                        QJsonObject{{"project_id", planningId}, {"workspace_id", workspaceId}, {"task_name", "Dig"}},
                        admin, "")
                     .status,
                 201);
        TenderAward award;
        award.projectManager = "Pat";
        // Promotion returns the planning project's own id: the same project goes on as the
        // delivery project, so planningId serves for the lookups below.
        QCOMPARE(async::waitForTask(asAdmin().promoteToPlanned(tenderId, award)), planningId);

        const auto mine = async::waitForTask(asAdmin().loadRetainedRecordForProject(planningId));
        QVERIFY(mine);
        QCOMPARE(mine->tenderName, QStringLiteral("Riverside Depot"));
        QCOMPARE(mine->tenderValue, std::optional<double>(2400000));
        QCOMPARE(mine->tenderMargin, std::optional<double>(12.5));
        QCOMPARE(mine->leadEstimator, std::optional<QString>("Eli"));
        QVERIFY(mine->capturedAt);
        QCOMPARE(mine->programmeTasks.size(), 1);
        QCOMPARE(mine->programmeTasks.first()["task_name"].toString(), QStringLiteral("Dig"));

        const auto estimators =
            async::waitForTask(PreconstructionRepository(*estimatorClient).loadRetainedRecordForProject(planningId));
        QVERIFY(estimators);
        QCOMPARE(estimators->tenderName, QStringLiteral("Riverside Depot"));
        // The admin read 12.5 for this same tender, so the empty margin is withheld by access. It
        // arrives as no value, not as zero.
        QCOMPARE(estimators->tenderMargin, std::nullopt);
        QCOMPARE(estimators->capturedAt, std::nullopt);
        QVERIFY(estimators->programmeTasks.isEmpty());

        // An outsider gets the same answer as for an id that names no project, checked next, so
        // the result does not reveal that the project exists.
        QCOMPARE(
            async::waitForTask(PreconstructionRepository(*outsiderClient).loadRetainedRecordForProject(planningId)),
            std::nullopt);
        QCOMPARE(async::waitForTask(
                     asAdmin().loadRetainedRecordForProject(QUuid::createUuid().toString(QUuid::WithoutBraces))),
                 std::nullopt);
    }

    // An id that is not a UUID cannot add filter terms: it names nothing and no request is made.
    void addressTextNamesNothing_data() {
        QTest::addColumn<QString>("projectId");
        // In PostgREST filters a comma separates the terms inside brackets, so unchecked text like
        // this could add a condition matching any tender with a won project.
        QTest::newRow("extra filter") << "x,won_project_id.not.is.null";
        QTest::newRow("closing bracket") << "a)";
        QTest::newRow("empty") << "";
        // QUuid parses the braced form too, so a check that only asks whether the text parses
        // would let this one through.
        QTest::newRow("braced uuid") << "{11111111-2222-3333-4444-555555555555}";
    }
    void addressTextNamesNothing() {
        QFETCH(QString, projectId);
        backend::BackendClientOptions options = liveClientOptions();
        // The factory is set before the client is constructed from these options. The client has
        // only the URL and anonymous key, with no sign-in, as nothing should reach the network.
        options.makeNetwork = [] { return new RefusingNetwork; };
        backend::BackendClient client(TestBackend::url(), TestBackend::anonKey(), options);
        QCOMPARE(async::waitForTask(PreconstructionRepository(client).loadRetainedRecordForProject(projectId)),
                 std::nullopt);
    }
};

} // namespace

// The moc include that follows is needed because a class with Q_OBJECT is defined in this .cpp and
// not in a header.
PELLORIN_TEST_MAIN(TestPreconstructionPlanningLive)
#include "test_preconstruction_planning_live.moc"
