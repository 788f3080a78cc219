// The pipeline's live load and tender saves against the test backend, through the app's providers:
// margins reach only members who may see them, a save keeps a step status another member stored
// after the load, and a submission's journal entry carries no margin.

#include "async/wait_for.h"
#include "backend_http.h"
#include "composed_app.h"
#include "core/platform/app_settings.h"
#include "core/session/active_workspace.h"
#include "core/session/backend_client_provider.h"
#include "features/preconstruction/domain/tender_planning_steps.h"
#include "features/preconstruction/presentation/pipeline_controller.h"
#include "model/preconstruction/data/preconstruction_repository.h"
#include "live_backend.h"

#include "test_registry.h"

#include <QTemporaryDir>

using namespace pellorin;
using namespace pellorin::preconstruction;
using namespace pellorin::testing;
using async::waitForTask;

namespace {

// A controller over a composed container signed in as one member of the workspace.
struct LivePipeline {
    // The controller is attached to this container, so it must go first at the end of a test.
    // Members are destroyed in reverse order of declaration, and the destructor's two resets spell
    // out the same order.
    std::unique_ptr<AppContainer> container = std::make_unique<AppContainer>();
    std::unique_ptr<PipelineController> controller;

    // Both overrides are in place before attach, so the controller finds this client and workspace
    // from the start. The client is a borrowed pointer: the test class owns it and has to keep it
    // alive longer than this object.
    LivePipeline(backend::BackendClient *client, const QString &workspaceId) {
        container->overrideProvider(backendClientProvider, state::Provider<backend::BackendClient *>(
                                                               [client](state::Ref &) { return client; }));
        container->overrideProvider(activeWorkspaceProvider,
                                    state::FutureProvider<std::optional<Workspace>>(
                                        [workspaceId](state::Ref &) -> QCoro::Task<std::optional<Workspace>> {
                                            // There is no co_await before this return, so the
                                            // captured id is read while the provider's function is
                                            // still being called. A suspension point added above
                                            // it would need the lambda, which holds the captures,
                                            // to live until the coroutine resumes.
                                            co_return Workspace{workspaceId, QStringLiteral("Live Build"), {}, {}};
                                        }));
        controller = std::make_unique<PipelineController>(true, true, PipelineQuery(), [] { return true; });
        controller->attach(*container);
    }
    ~LivePipeline() {
        controller.reset();
        container.reset();
    }
    // Finds a loaded tender by id, or gives null when the load did not bring it. The pointer
    // refers into the controller's state, so tests look the tender up again after a load or a save
    // instead of keeping an old pointer.
    const TenderRecord *held(const QString &id) const {
        for (const TenderRecord &tender : controller->state().liveTenders) {
            if (tender.id == id)
                return &tender;
        }
        return nullptr;
    }
};

// The tests share one workspace and one tender made in initTestCase, and Qt Test runs them in the
// order declared. The submission test has to stay last: it moves the tender to submitted with a
// margin of 12, while the earlier ones still expect 11.5.
class TestPipelineLive : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    BackendHttp b;
    QByteArray admin;
    QString adminId, workspaceId, estimatorMemberId, tenderId;
    std::unique_ptr<backend::BackendClient> adminClient, estimatorClient;

    // Reads the row over HTTP with the service key instead of asking the controller, so the checks
    // see what the database holds rather than what the page believes it saved.
    QJsonObject storedTender() {
        return b
            .get("/rest/v1/intelligence_tenders?select=workflow_exceptions,lead_estimator_name,tender_margin,status"
                 "&id=eq." +
                     tenderId,
                 b.serviceKey)
            .rows()
            .first()
            .toObject();
    }

private Q_SLOTS:
    void initTestCase() {
        PELLORIN_NEED_TEST_BACKEND();
        pellorin::detail::resetAppPlatform(m_dir.filePath("pipeline"));
        const QString adminEmail = uniqueEmail("pipe.admin");
        const QString estimatorEmail = uniqueEmail("pipe.estimator");
        std::tie(admin, adminId) = b.signUp(adminEmail, {{"full_name", "Ada Admin"}, {"business_name", "Pipe Build"}});
        workspaceId = b.workspaceOf(admin);
        // join gives the new member's token first and user id second; the id is what leads to the
        // membership row that is patched next and later stored as the lead estimator.
        const auto joined = b.join(adminId, workspaceId, estimatorEmail, "Eve Estimator", "user");
        QVERIFY(!joined.first.isEmpty());
        estimatorMemberId = b.memberRowOf(joined.second);
        QCOMPARE(b.send("PATCH", "/rest/v1/workspace_members?id=eq." + estimatorMemberId,
                        QJsonObject{{"job_title", "Estimator"}}, b.serviceKey)
                     .status,
                 200);
        adminClient = liveClient(adminEmail);
        estimatorClient = liveClient(estimatorEmail);

        ExternalTenderInput input;
        input.workspaceId = workspaceId;
        input.name = QStringLiteral("Quay depot");
        input.clientName = QStringLiteral("Harbour Estates");
        input.value = 480000;
        input.returnAt = QDateTime(QDate(2031, 3, 1), QTime(12, 0), Qt::UTC);
        input.status = QStringLiteral("estimating");
        input.progress = 0.25;
        tenderId = waitForTask(PreconstructionRepository(*adminClient).createExternalTender(input)).id;
        QVERIFY(!tenderId.isEmpty());
        // The margin is set by a separate update as the administrator. 11.5 is the value the later
        // tests expect to be shown, hidden or left alone.
        waitForTask(PreconstructionRepository(*adminClient)
                        .updateTender(tenderId, {{"tender_margin", 11.5}}, QString("update"), QString("Margin")));
    }
    void cleanupTestCase() { pellorin::detail::resetAppPlatform({}); }

    // Through the page's live records: a received tender comes back as the register reads it, with its
    // planning project and its lead moved on to tendering; once handed over it reloads won with its
    // project, in neither register, and a second hand-over answers the same project.
    void aReceivedTenderIsHandedOverAndReloadsWon() {
        // The lead starts as qualified, so finding it at tendering later shows that receiving the
        // tender moved it.
        const Reply lead = b.send("POST", "/rest/v1/intelligence_opportunities",
                                  QJsonObject{{"workspace_id", workspaceId},
                                              {"canonical_name", "Quay stores"},
                                              {"stage", "qualified"},
                                              {"origin", "manual_client"}},
                                  b.serviceKey);
        QCOMPARE(lead.status, 201);
        const QString leadId = lead.rows().first()["id"].toString();
        LivePipeline live(adminClient.get(), workspaceId);
        // The load runs asynchronously, and the records and tenders are not looked at until
        // loading turns false; ten seconds without that fails the test.
        QTRY_VERIFY_WITH_TIMEOUT(!live.controller->state().loading, 10000);
        const std::shared_ptr<PipelineRecords> records = live.controller->records();
        QVERIFY(records);
        LeadTenderInput input;
        input.workspaceId = workspaceId;
        input.leadId = leadId;
        input.name = QStringLiteral("Quay stores");
        input.clientName = QStringLiteral("Harbour Estates");
        input.value = 320000;
        input.returnAt = QDateTime(QDate(2031, 5, 1), QTime(17, 0));
        const TenderRegisterRow received = waitForTask(records->receiveTender(input));
        const TenderRecord tender = TenderRecord::fromRegisterRow(received, QDateTime::currentDateTime());
        QCOMPARE(tender.opportunityId, leadId);
        QCOMPARE(tender.status, TenderWorkStatus::received);
        // A UUID written as text has 32 hex digits and 4 hyphens, 36 characters. The first half of
        // the condition keeps the optional from being read when it is empty.
        QVERIFY(tender.planningProjectId && tender.planningProjectId->size() == 36);
        QVERIFY(tender.marginVisible);
        QCOMPARE(b.get("/rest/v1/intelligence_opportunities?select=stage&id=eq." + leadId, b.serviceKey)
                     .rows()
                     .first()["stage"]
                     .toString(),
                 QStringLiteral("tendering"));

        TenderAward award;
        award.projectManager = QStringLiteral("To be confirmed");
        award.programmeSource = QStringLiteral("blank");
        award.note = QStringLiteral("Tender secured.");
        QCOMPARE(waitForTask(records->promoteToPlanned(tender.id, award)), *tender.planningProjectId);
        QCOMPARE(waitForTask(records->promoteToPlanned(tender.id, award)), *tender.planningProjectId);
        // The hand-over went through the records object, so the controller is asked to load again
        // before its state is checked.
        waitForTask(live.controller->load(true));
        const TenderRecord *reloaded = live.held(tender.id);
        QVERIFY(reloaded);
        QCOMPARE(reloaded->status, TenderWorkStatus::won);
        // Being won would by itself still leave the tender in the submitted register; the created
        // project is what takes it out of both.
        QVERIFY(reloaded->plannedProjectCreated);
        QVERIFY(!isTenderingRecord(*reloaded) && !isSubmittedRecord(*reloaded));
    }

    void marginsReachOnlyMembersWhoMaySeeThem_data() {
        QTest::addColumn<bool>("asAdmin");
        QTest::addColumn<bool>("visible");
        QTest::newRow("administrator") << true << true;
        QTest::newRow("estimator") << false << false;
    }
    void marginsReachOnlyMembersWhoMaySeeThem() {
        QFETCH(bool, asAdmin);
        QFETCH(bool, visible);
        LivePipeline live(asAdmin ? adminClient.get() : estimatorClient.get(), workspaceId);
        QTRY_VERIFY_WITH_TIMEOUT(!live.controller->state().loading, 10000);
        // Checked before the tender is looked up, so that a failed load reports its own error and
        // is not mistaken for a missing tender. value_or supplies a text for the case without an
        // error.
        QVERIFY2(!live.controller->state().persistenceError,
                 qPrintable(live.controller->state().persistenceError.value_or(QString())));
        const TenderRecord *tender = live.held(tenderId);
        QVERIFY(tender);
        QCOMPARE(tender->marginVisible, visible);
        // A hidden margin has to be an empty optional, not 0, which would read as a real margin.
        QCOMPARE(tender->tenderMargin, visible ? std::optional<double>(11.5) : std::nullopt);
        QVERIFY(tender->planningProjectId);
    }

    // The estimator allocates themself as lead estimator while another member marks the site visit.
    void aSaveKeepsAStepStatusStoredAfterTheLoad() {
        LivePipeline live(estimatorClient.get(), workspaceId);
        QTRY_VERIFY_WITH_TIMEOUT(!live.controller->state().loading, 10000);
        const TenderRecord *held = live.held(tenderId);
        QVERIFY(held);
        // This write goes past the controller, so the record it loaded stays without the completed
        // step. That makes the copy in held out of date when the estimator saves.
        waitForTask(PreconstructionRepository(*adminClient)
                        .updateTender(tenderId, {}, std::nullopt, std::nullopt,
                                      TenderWorkflowPatch{{{"step:isv:status", "completed"}}, {}}));

        // The map starts from the out-of-date copy and gains one key. It is later sent whole as
        // the column, so storing it as it stands would lose step:isv:status.
        QMap<QString, QString> workflow = held->workflowExceptions;
        workflow.insert(QStringLiteral("lead_estimator_member_id"), estimatorMemberId);
        const TenderRecord changed = copyWith(
            *held, TenderChanges{.estimator = QStringLiteral("Eve Estimator"), .workflowExceptions = workflow});
        QJsonObject columns;
        columns.insert("lead_estimator_name", "Eve Estimator");
        QJsonObject map;
        for (auto it = workflow.cbegin(); it != workflow.cend(); ++it)
            map.insert(it.key(), it.value());
        columns.insert("workflow_exceptions", map);
        // A margin the estimator cannot see is not sent back, so the stored one stays.
        columns.insert("tender_margin", QJsonValue());
        QVERIFY(waitForTask(live.controller->saveTenderUpdate(changed, columns, "estimator_allocated",
                                                              "Eve Estimator allocated as lead estimator.")));

        const QJsonObject stored = storedTender();
        QCOMPARE(stored["workflow_exceptions"]["step:isv:status"].toString(), QStringLiteral("completed"));
        QCOMPARE(stored["workflow_exceptions"]["lead_estimator_member_id"].toString(), estimatorMemberId);
        QCOMPARE(stored["lead_estimator_name"].toString(), QStringLiteral("Eve Estimator"));
        // The columns carried a null margin, because a default QJsonValue is null; 11.5 here shows
        // the null was not written over the stored value.
        QCOMPARE(stored["tender_margin"].toDouble(), 11.5);
        // The controller's own state must show the new estimator too, without another load from
        // the test.
        QCOMPARE(live.held(tenderId)->estimator, std::optional<QString>(QStringLiteral("Eve Estimator")));
    }

    // A read-back that found nothing saves its column and no journal entry at all.
    void aSaveWithoutAnEventRecordsNone() {
        LivePipeline live(adminClient.get(), workspaceId);
        QTRY_VERIFY_WITH_TIMEOUT(!live.controller->state().loading, 10000);
        const TenderRecord *held = live.held(tenderId);
        QVERIFY(held);
        const auto events = [this] {
            return b.get("/rest/v1/intelligence_tender_events?select=event_type&tender_id=eq." + tenderId, b.serviceKey)
                .rows()
                .size();
        };
        // The tender may already have journal entries from setup and earlier tests, so the count
        // is compared before and after instead of with zero.
        const qsizetype before = events();
        const TenderUpdate update = initialSiteVisitUpdate(*held, false);
        QVERIFY(update.eventType.isEmpty());
        QVERIFY(waitForTask(
            live.controller->saveTenderUpdate(update.tender, update.columns, update.eventType, update.summary)));
        QCOMPARE(b.get("/rest/v1/intelligence_tenders?select=initial_site_visit_status&id=eq." + tenderId, b.serviceKey)
                     .rows()
                     .first()["initial_site_visit_status"]
                     .toString(),
                 QStringLiteral("not_started"));
        QCOMPARE(events(), before);
    }

    void aSubmissionsJournalEntryCarriesNoMargin() {
        LivePipeline live(adminClient.get(), workspaceId);
        QTRY_VERIFY_WITH_TIMEOUT(!live.controller->state().loading, 10000);
        const TenderRecord *held = live.held(tenderId);
        QVERIFY(held);
        // Without this the later margin check could pass merely because the member had no margin
        // to send.
        QVERIFY(held->marginVisible);
        const TenderRecord changed = copyWith(
            *held, TenderChanges{.status = TenderWorkStatus::submitted, .progress = 1.0, .tenderMargin = 12.0});
        QVERIFY(waitForTask(live.controller->saveTenderUpdate(
            changed, QJsonObject{{"status", "submitted"}, {"progress", 1.0}, {"tender_margin", 12.0}},
            "tender_submitted", "Tender submitted.")));
        const QJsonObject stored = storedTender();
        QCOMPARE(stored["status"].toString(), QStringLiteral("submitted"));
        QCOMPARE(stored["tender_margin"].toDouble(), 12.0);
        // Newest first, with the id settling entries recorded at the same moment, so the single
        // row returned is the entry of this save.
        const QJsonObject event =
            b.get("/rest/v1/intelligence_tender_events?select=event_type,new_values&tender_id=eq." + tenderId +
                      "&order=recorded_at.desc,id.desc&limit=1",
                  b.serviceKey)
                .rows()
                .first()
                .toObject();
        QCOMPARE(event["event_type"].toString(), QStringLiteral("tender_submitted"));
        QCOMPARE(event["new_values"]["status"].toString(), QStringLiteral("submitted"));
        // 12.0 was among the saved columns and reached the tender row, as checked above, but
        // journal readers include people who may not see margins, so it must stay out of the
        // entry.
        QVERIFY(!event["new_values"].toObject().contains("tender_margin"));
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestPipelineLive)
#include "test_pipeline_live.moc"
