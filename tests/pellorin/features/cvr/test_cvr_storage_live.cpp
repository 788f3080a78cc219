// CVR records through the real commercial table: the first save creates the document, colleagues
// with commercial access read and replace the open record and close the period, and members without
// that access can neither read nor write it.

#include "async/wait_for.h"
#include "cvr_fake_commercial.h"
#include "cvr_live_workspace.h"
#include "features/cvr/data/cvr_storage.h"
#include "live_backend.h"

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::cvr;
using namespace pellorin::testing;

namespace {

// Signs in one user and gives them their own storage, so that a test can act as several users in
// turn. The client is declared before the storage, so it is built before the storage made from it
// and destroyed after it.
struct LiveCvrApp {
    std::unique_ptr<backend::BackendClient> client;
    std::unique_ptr<CvrStorage> storage;

    explicit LiveCvrApp(const QString &email) : client(liveClient(email)) {
        storage = std::make_unique<CvrStorage>(std::make_shared<CommercialStatementStorage>(
            std::make_shared<ClientCommercialStatementsRemote>(*client), cvrMemoryTextStore()));
    }
};

class TestCvrStorageLive : public QObject {
    Q_OBJECT

    CvrLiveWorkspace w;

    QString project(const QString &name) { return w.project(name, false); }
    QJsonArray storedRecords(const QString &projectId) { return w.storedRecords(projectId); }

private Q_SLOTS:
    // The backend check stands before setUp, so the workspace is built after it. A failure here
    // makes Qt Test skip the test functions, which all rely on the users' emails in w.
    void initTestCase() {
        PELLORIN_NEED_TEST_BACKEND();
        w.setUp(QStringLiteral("cvr"));
        QVERIFY(w.ready());
    }

    // Two signed-in users work on one project in turn: the admin creates the record, the colleague
    // edits it and the admin closes it. The stored JSON is read back through the workspace helper,
    // not through either storage.
    void periodsLiveInTheCommercialDocument() {
        const QString projectId = project("Ledger Yard");
        LiveCvrApp adminApp(w.adminEmail);
        CvrRecord record = CvrRecord::blank(QStringLiteral("main-works"));
        CvrCostLine line;
        line.description = QStringLiteral("Groundworks");
        // 1250.005 is 125000.5 pence. The stored amount is whole pence and must be 125001, so the
        // half penny goes up and is not cut off to 125000.
        line.originalBudget = 1250.005;
        record.lines.append(line);
        async::waitForTask(adminApp.storage->saveCvrRecord(projectId, record));
        QCOMPARE(storedRecords(projectId).size(), 1);
        QCOMPARE(storedRecords(projectId).first()["lines"][0]["original_budget_pence"].toInteger(), 125001);

        LiveCvrApp colleague(w.commercialEmail);
        CvrProjectPayload payload = async::waitForTask(colleague.storage->loadCvrProjectPayload(projectId));
        QCOMPARE(payload.records.size(), 1);
        CvrRecord open = payload.records.first();
        QCOMPARE(open.lines.first().id, line.id);
        open.lines.first().notes = QStringLiteral("Re-measured");
        // This save must replace the open record. If it appended one, the close below would leave
        // three stored records and not two.
        async::waitForTask(colleague.storage->saveCvrRecord(projectId, open));

        CvrPeriodSnapshot snapshot;
        snapshot.statementName = QStringLiteral("Main works");
        snapshot.currentAgreedValue = 90000;
        // The close takes the colleague's edited copy, stores it as the closed record and returns
        // the record that follows it.
        const CvrRecord next =
            async::waitForTask(adminApp.storage->closeCvrPeriod(projectId, open, snapshot, QDate(2027, 1, 31)));
        const QJsonArray stored = storedRecords(projectId);
        QCOMPARE(stored.size(), 2);
        // The closed record stays first and the new one comes after it, carrying the date passed
        // to the close as its period ending.
        QVERIFY(stored[0].toObject().contains("closed_at"));
        QCOMPARE(stored[0]["lines"][0]["notes"].toString(), QStringLiteral("Re-measured"));
        QCOMPARE(stored[1]["period_ending"].toString(), QStringLiteral("2027-01-31"));
        // Lines keep their ids from one period to the next, so a line can be followed across
        // records.
        QCOMPARE(next.lines.first().id, line.id);
    }

    void membersWithoutCommercialAccessAreRefused() {
        const QString projectId = project("Private Yard");
        LiveCvrApp adminApp(w.adminEmail);
        CvrRecord record = CvrRecord::blank(QStringLiteral("main-works"));
        async::waitForTask(adminApp.storage->saveCvrRecord(projectId, record));

        LiveCvrApp outsiderApp(w.plainEmail);
        // Reading without access does not throw. It yields a payload with no records, unlike the
        // save below, which must throw.
        QVERIFY(async::waitForTask(outsiderApp.storage->loadCvrProjectPayload(projectId)).records.isEmpty());
        CvrRecord mine = CvrRecord::blank(QStringLiteral("main-works"));
        bool refused = false;
        try {
            async::waitForTask(outsiderApp.storage->saveCvrRecord(projectId, mine));
        } catch (const std::exception &) {
            refused = true;
        }
        QVERIFY(refused);
        // The exception alone would not show that the document was left as it was, so the stored
        // records are counted again.
        const QJsonArray stored = storedRecords(projectId);
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first()["lines"].toArray().size(), 0);
    }
};

} // namespace

// The test class has Q_OBJECT and is defined in this .cpp, so the .moc file must be included at
// the end. Without it the meta-object code would be missing at link time.
PELLORIN_TEST_MAIN(TestCvrStorageLive)
#include "test_cvr_storage_live.moc"
