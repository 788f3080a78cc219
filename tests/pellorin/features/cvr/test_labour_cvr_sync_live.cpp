// A labour model saved through the app's composition against the test backend: a member with
// commercial access brings the open CVR record's labour lines in line with it, a member without
// stores the plan and leaves the commercial document alone.

#include "async/wait_for.h"
#include "backend/backend_client.h"
#include "composed_app.h"
#include "core/platform/app_settings.h"
#include "cvr_fake_commercial.h"
#include "cvr_live_workspace.h"
#include "features/cvr/data/cvr_storage.h"
#include "model/labour/data/project_labour_model_provider.h"
#include "live_backend.h"

#include <QTemporaryDir>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::cvr;
using namespace pellorin::testing;

namespace {

// "description|budget" of each labour-trade line of the stored open record.
QStringList labourLinesOf(const QJsonArray &records) {
    QStringList out;
    for (const QJsonValue &item : records) {
        const CvrRecord record = CvrRecord::fromJson(item.toObject());
        if (record.isClosed()) {
            continue;
        }
        for (const CvrCostLine &line : record.lines) {
            if (line.sourceKey.value_or(QString()).startsWith(QStringLiteral("labour-trade:"))) {
                out << line.description + u'|' + QString::number(line.originalBudget);
            }
        }
    }
    return out;
}

ProjectLabourModel joinersAt(const QString &projectId, double rate) {
    ProjectLabourModel model = ProjectLabourModel::blank(projectId);
    LabourRolePlan joiner;
    joiner.id = QStringLiteral("r-joiner");
    joiner.name = QStringLiteral("Joiner");
    joiner.costings.insert(QStringLiteral("main-works"), {rate, 8, 0});
    joiner.weeks.insert({QDate(2027, 5, 3), 2, {1, 2, 3, 4, 5}});
    model.roles = {joiner};
    return model;
}

class TestLabourCvrSyncLive : public QObject {
    Q_OBJECT

    CvrLiveWorkspace w;
    QTemporaryDir m_dir;
    backend::BackendClient *m_client = nullptr; // the process's client, which the app's providers reach

    // The labour model storage of the composed app, signed in as `email`.
    std::shared_ptr<ProjectLabourModelStorage> signedInStorage(state::ProviderContainer &container,
                                                               const QString &email) {
        if (!m_client) {
            m_client = liveProcessClient();
        }
        async::waitForTask(m_client->auth().signOut());
        async::waitForTask(m_client->auth().signInWithPassword(email, testPassword));
        QTest::qWait(50); // the session reaches the providers
        return container.read(projectLabourModelStorageProvider);
    }

private Q_SLOTS:
    void initTestCase() {
        PELLORIN_NEED_TEST_BACKEND();
        w.setUp(QStringLiteral("labour.cvr"));
        QVERIFY(w.ready());
        pellorin::detail::resetAppPlatform(m_dir.path());
        async::waitForTask(initialiseAppPlatform());
    }
    void cleanupTestCase() {
        if (backend::BackendClient::hasInstance()) {
            pellorin::testing::endProcessClient();
        }
        pellorin::detail::resetAppPlatform({});
    }

    void onlyCommercialSavesReachTheCvrLines() {
        const QString projectId = w.project("Labour Sync Yard", false);
        QCOMPARE(w.b.send("PATCH", "/rest/v1/project_assignments?project_id=eq." + projectId,
                          QJsonObject{{"can_edit", true}}, w.admin)
                     .status,
                 200);
        {
            auto client = liveClient(w.adminEmail);
            CvrStorage cvr(std::make_shared<CommercialStatementStorage>(
                std::make_shared<ClientCommercialStatementsRemote>(*client), cvrMemoryTextStore()));
            CvrRecord open = CvrRecord::blank(QStringLiteral("main-works"));
            async::waitForTask(cvr.saveCvrRecord(projectId, open));
        }
        QVERIFY(labourLinesOf(w.storedRecords(projectId)).isEmpty());
        auto container = composedContainer();

        const auto commercial = signedInStorage(*container, w.commercialEmail);
        const SavedProjectLabourModel first =
            async::waitForTask(commercial->saveProjectLabourModel(joinersAt(projectId, 25)));
        QVERIFY(first.commercial);
        // Two joiners, five days of 8 hours at 25.
        QCOMPARE(labourLinesOf(w.storedRecords(projectId)), QStringList{QStringLiteral("Joiner|2000")});

        const auto plain = signedInStorage(*container, w.plainEmail);
        const SavedProjectLabourModel second =
            async::waitForTask(plain->saveProjectLabourModel(joinersAt(projectId, 40)));
        QVERIFY(!second.commercial);
        QCOMPARE(labourLinesOf(w.storedRecords(projectId)), QStringList{QStringLiteral("Joiner|2000")});
        // The plan is stored, the rate is the one the commercial member set.
        const auto reread = signedInStorage(*container, w.commercialEmail);
        const ProjectLabourModel stored = async::waitForTask(reread->loadProjectLabourModel(projectId));
        QCOMPARE(stored.roles.first().costing(QStringLiteral("main-works")).hourlyRate, 25.0);
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestLabourCvrSyncLive)
#include "test_labour_cvr_sync_live.moc"
