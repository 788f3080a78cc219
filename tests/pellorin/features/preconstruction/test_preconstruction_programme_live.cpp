// The master programme against the test backend: the workflow merge procedure sets and removes only
// its entries, is refused for another company, and an edit made from rows read earlier keeps an
// entry another member stored meanwhile; the rows provider's shaping of real tender rows.

#include "async/wait_for.h"
#include "backend_http.h"
#include "features/preconstruction/data/preconstruction_programme_writes.h"
#include "model/preconstruction/data/preconstruction_repository.h"
#include "live_backend.h"

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::preconstruction;
using namespace pellorin::testing;

namespace {

// Signs up two users in separate workspaces and works as the first. Tests change tenders through
// the repository or the merge procedure, then read the stored map back over plain HTTP, so the
// code under test does not vouch for itself.
class TestMasterProgrammeLive : public QObject {
    Q_OBJECT

    BackendHttp b;
    // Access tokens from signUp, passed with the raw requests to choose which user is asking.
    QByteArray admin, stranger;
    QString workspaceId;
    std::unique_ptr<backend::BackendClient> adminClient;

    // Reads the column directly, without the repository's shaping. It takes the first row
    // unchecked, so the tender must exist and be readable by the admin.
    QJsonObject storedWorkflow(const QString &tenderId) {
        return b.get("/rest/v1/intelligence_tenders?select=workflow_exceptions&id=eq." + tenderId, admin)
            .rows()
            .first()["workflow_exceptions"]
            .toObject();
    }

    // Creates a separate tender for the calling test and returns its id, so one test's workflow
    // entries do not reach another's. It needs the client and workspace id that initTestCase sets.
    QString newTender(const QString &name) {
        PreconstructionRepository repo(*adminClient);
        ExternalTenderInput input;
        input.workspaceId = workspaceId;
        input.name = name;
        input.clientName = "County";
        input.value = 250000;
        input.returnAt = QDateTime(QDate(2030, 2, 1), QTime(12, 0), Qt::UTC);
        input.status = "received";
        input.progress = 0.12;
        return async::waitForTask(repo.createExternalTender(input)).id;
    }

private Q_SLOTS:
    void initTestCase() {
        PELLORIN_NEED_TEST_BACKEND();
        // The address is kept because liveClient needs it again below. The raw requests and the
        // repository then act as the same user.
        const QString adminEmail = uniqueEmail("mp.admin");
        QString adminId;
        std::tie(admin, adminId) = b.signUp(adminEmail, {{"full_name", "Ava Admin"}, {"business_name", "Programme"}});
        workspaceId = b.workspaceOf(admin);
        stranger = b.signUp(uniqueEmail("mp.stranger"), {{"full_name", "Sal"}, {"business_name", "Elsewhere"}}).first;
        adminClient = liveClient(adminEmail);
    }

    void mergeSetsAndRemovesOnlyItsEntries() {
        const QString tenderId = newTender("Merge School");
        // The PATCH writes the whole column, which gives the merge a known start of three entries:
        // two to leave alone and one to remove.
        QCOMPARE(b.send("PATCH", "/rest/v1/intelligence_tenders?select=id&id=eq." + tenderId,
                        QJsonObject{{"workflow_exceptions", QJsonObject{{"step:design", "done"},
                                                                        {"bid_decision", "{\"go\":true}"},
                                                                        {"lead_estimator_member_id", "old"}}}},
                        admin)
                     .status,
                 200);
        // One key to remove is stored and the other is not. The call must still succeed, so
        // removing an absent key is not an error.
        const QJsonObject args{{"p_tender_id", tenderId},
                               {"p_set", QJsonObject{{"preconstruction_programme_duration_weeks", "5"}}},
                               {"p_remove", QJsonArray{"lead_estimator_member_id", "not_there"}}};

        // Another company's member is refused and changes nothing.
        QCOMPARE(b.rpc("merge_tender_workflow_exceptions", args, stranger).status, 403);
        QCOMPARE(storedWorkflow(tenderId).value("lead_estimator_member_id").toString(), QString("old"));

        // Only text entries are taken.
        QJsonObject notText = args;
        // Replaces p_set in the copy alone, with the number 5 instead of the text "5"; args stays
        // valid for the real call below.
        notText.insert("p_set", QJsonObject{{"preconstruction_programme_duration_weeks", 5}});
        QCOMPARE(b.rpc("merge_tender_workflow_exceptions", notText, admin).status, 400);

        // Integer division accepts any 2xx status, so 200 and 204 both pass.
        QCOMPARE(b.rpc("merge_tender_workflow_exceptions", args, admin).status / 100, 2);
        QCOMPARE(storedWorkflow(tenderId), (QJsonObject{{"step:design", "done"},
                                                        {"bid_decision", "{\"go\":true}"},
                                                        {"preconstruction_programme_duration_weeks", "5"}}));
    }

    void editKeepsWhatOthersStoredMeanwhile() {
        const QString tenderId = newTender("Edit School");
        PreconstructionRepository repo(*adminClient);
        // The page reads its rows, then another member records a design step.
        const auto rows = preconstructionProgrammeRows(async::waitForTask(repo.listTenders(workspaceId)), {}, {});
        // The workspace may also hold the other test's tender, so the row is looked up by id. The
        // iterator points into rows, which must outlive its uses below.
        const auto found = std::find_if(rows.begin(), rows.end(), [&](const auto &row) { return row.id == tenderId; });
        QVERIFY(found != rows.end());
        // Stored after rows was read, so *found knows nothing of "step:pricing".
        QCOMPARE(b.send("PATCH", "/rest/v1/intelligence_tenders?select=id&id=eq." + tenderId,
                        QJsonObject{{"workflow_exceptions", QJsonObject{{"step:pricing", "in_progress"}}}}, admin)
                     .status,
                 200);

        EditProgrammeEntry entry = EditProgrammeEntry::initial(*found, {});
        entry.scope = "Roofing";
        entry.duration = "6";
        // Passes the earlier row on purpose; reading it again here would remove the conflict being
        // tested. With no members offered, the estimator is unallocated.
        const auto checked = checkProgrammeEdit(*found, entry, {});
        QVERIFY(std::holds_alternative<EditProgrammeWrite>(checked));
        RepositoryTenderProgrammeWrites writes(std::make_shared<PreconstructionRepository>(*adminClient));
        async::waitForTask(writes.updateProgramme(std::get<EditProgrammeWrite>(checked)));

        // Sending back the whole map from the earlier row would have wiped "step:pricing". It
        // survives because the write carries just the keys to set and remove.
        QCOMPARE(storedWorkflow(tenderId), (QJsonObject{{"step:pricing", "in_progress"},
                                                        {"preconstruction_programme_scope", "Roofing"},
                                                        {"preconstruction_programme_duration_weeks", "6"}}));
        const QJsonObject event =
            b.get("/rest/v1/intelligence_tender_events?select=event_type,summary,new_values&tender_id=eq." + tenderId +
                      "&event_type=eq.preconstruction_programme_updated",
                  admin)
                .rows()
                .first()
                .toObject();
        QVERIFY(event["summary"].toString().startsWith("Pre-construction programme updated. Estimator unallocated;"));
        QCOMPARE(event["new_values"].toObject()["workflow_exceptions"].toObject()["preconstruction_programme_scope"],
                 QJsonValue("Roofing"));

        // The rows read again carry the edit: a manual duration of six weeks.
        const auto again = preconstructionProgrammeRows(async::waitForTask(repo.listTenders(workspaceId)), {}, {});
        const auto edited =
            std::find_if(again.begin(), again.end(), [&](const auto &row) { return row.id == tenderId; });
        QVERIFY(edited != again.end());
        // The stored duration entry is what marks the duration as manual; its text "6" comes back
        // as the number 6.
        QVERIFY(edited->hasManualDuration);
        QCOMPARE(edited->durationWeeks, 6);
        QCOMPARE(edited->scope, QString("Roofing"));
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestMasterProgrammeLive)
#include "test_preconstruction_programme_live.moc"
